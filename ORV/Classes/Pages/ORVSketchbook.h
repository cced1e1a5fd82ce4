#pragma once
// The sketchbook page kind: a text page without its text whose scene holds scratch-off layers.

#include "Pages/ORVTextPage.h"
#include "stage/loader/ClassReader.h"

class ORVSketchbook : public ORVTextPage {
public:
    static ORVSketchbook* create();
    // The text page's set-up, the page touch listener, and the scratch layers' reader.
    bool init() override;
    // The text page's enter; then its text goes again.
    void onEnter() override;
    void update(float dt) override;

protected:
    bool onTouchBegan(stage::Touch*, stage::Event*) override { return true; }
    void onTouchMoved(stage::Touch*, stage::Event*) override {}
    void onTouchEnded(stage::Touch*, stage::Event*) override {}
};

using ORVSketchbookReader = stage::ClassReader<ORVSketchbook>;
