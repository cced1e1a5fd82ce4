/*
 * Sets up a text page that also listens for touches and can load scratch layers. The base's enter
 * renders the text each time, so removeText has to follow it.
 */
#include "Pages/ORVSketchbook.h"

#include "Utils/ORVScratch.h"
#include "stage/loader/SceneLoader.h"

ORVSketchbook* ORVSketchbook::create() {
    return stage::createRef<ORVSketchbook>();
}

bool ORVSketchbook::init() {
    if (!ORVTextPage::init()) return false;
    installPageTouchListener();
    stage::SceneLoader::registerReader("ORVScratchReader", &ORVScratchReader::getInstance);
    return true;
}

void ORVSketchbook::onEnter() {
    ORVTextPage::onEnter();
    removeText();
}

void ORVSketchbook::update(float dt) {
    ORVPage::update(dt);
}
