#pragma once
// The page shown on a phone in place of a page whose scene file is missing: it claims touches
// and does nothing with them.

#include "Pages/ORVTextPage.h"
#include "stage/loader/ClassReader.h"

class ORViPhoneNotFound : public ORVTextPage {
public:
    static ORViPhoneNotFound* create() { return stage::createRef<ORViPhoneNotFound>(); }
    bool init() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
};

using ORViPhoneNotFoundReader = stage::ClassReader<ORViPhoneNotFound>;
