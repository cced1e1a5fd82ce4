#pragma once
// The base of the book's story pages (CRTP over the text page): creation, the page touch
// listener and the reader registrations in init, the audio step first in update, and the checked
// node lookup. A class holds only its own steps; what it may declare to change the base:
//
//     static constexpr bool TOUCH_CANCELLED = true;   // the listener also reports cancels
//     static void registerReaders() { ORVReaders::add<View_x, ORVMask>(); }

#include "Pages/ORVNodeLookup.h"
#include "Pages/ORVReaders.h"
#include "Pages/ORVTextPage.h"
#include "stage/base/Ref.h"

template <class T> class ORVStoryPage : public ORVTextPage {
public:
    static constexpr bool TOUCH_CANCELLED = false;
    static void registerReaders() {}

    // Null when init fails.
    static T* create() { return stage::createRef<T>(); }

    bool init() override {
        if (!ORVTextPage::init()) return false;
        installPageTouchListener(T::TOUCH_CANCELLED);
        T::registerReaders();
        return true;
    }

    // Pages with per-frame work of their own call this first.
    void update(float dt) override { ORVPage::update(dt); }

protected:
    // The node at `path` below the page, or below `from`; checked, and logged once when missing.
    template <class N = stage::Node> N* find(const std::string& path) { return lookup.find<N>(this, path); }
    template <class N = stage::Node> N* find(const stage::Node* from, const std::string& path) {
        return lookup.find<N>(from, path);
    }

    ORVNodeLookup lookup{orvClassName<T>()};
};
