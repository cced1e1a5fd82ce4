#include "Book/sketchbook/sketchbook_p1.h"

#include "Pages/ORVLighting.h"
#include "stage/core/Director.h"

using namespace stage;

void sketchbook_p1::onEnter() {
    ORVTextPage::onEnter();
    // The drawing shows no text, whatever the language.
    removeText();
    light =
        ORVLighting::centredLamp({"background"}, 400, {0.07f, 0.12f, 0.8f, 1.1f}).apply(this, this, lookup);
}
