/*
 * On entry, calls setCanAnimate on two images found by name under pageHolder; a missing holder
 * ends the work, a missing image is skipped.
 */
#include "Book/valdemar/valdemar_p25_iphone.h"

#include "Book/valdemar/View_valdemar_P15_images.h"

using namespace stage;

void valdemar_p25_iphone::registerReaders() {
    ORVReaders::add<View_valdemar_P15_images>();
}

void valdemar_p25_iphone::onEnter() {
    ORVTextPage::onEnter();
    Node* holder = find("pageHolder");
    if (!holder) return;
    for (const char* name : {"mouthSpine", "eyeSpine"})
        if (auto* image = find<View_valdemar_P15_images>(holder, name)) image->setCanAnimate();
}
