#pragma once
// The promotion page: buttons to review this book, to sign up for the newsletter and to open the
// sponsorship page.

#include "Pages/ORVTextPage.h"
#include "stage/loader/ClassReader.h"

class ORVSpam : public ORVTextPage {
public:
    static ORVSpam* create() { return stage::createRef<ORVSpam>(); }
    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    // Opens the link of the button under the touch, if any. Never swallows: swiping still works.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;

    stage::Node* review = nullptr;
    stage::Node* subscribe = nullptr;
    stage::Node* sponsor = nullptr;

private:
    stage::Node* background = nullptr;
};

using ORVSpamReader = stage::ClassReader<ORVSpam>;
