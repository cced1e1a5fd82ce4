#pragma once
// The least form of a page class whose own behaviour is not written yet: the page contract of
// the text page base and a touch listener that claims touches and does nothing with them.

#include "Pages/ORVTextPage.h"
#include "stage/loader/ClassReader.h"

template <class T> class ORVPlaceholderPage : public ORVTextPage {
public:
    static T* create() { return stage::createRef<T>(); }
    bool init() override {
        if (!ORVTextPage::init()) return false;
        installPageTouchListener();
        return true;
    }
};
