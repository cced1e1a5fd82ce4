/*
 * Installs the shared page touch listener and answers each touch with true, leaving the moved and
 * ended steps empty.
 */
#include "Pages/ORViPhoneNotFound.h"

bool ORViPhoneNotFound::init() {
    if (!ORVTextPage::init()) return false;
    installPageTouchListener();
    return true;
}

bool ORViPhoneNotFound::onTouchBegan(stage::Touch*, stage::Event*) {
    return true;
}
void ORViPhoneNotFound::onTouchMoved(stage::Touch*, stage::Event*) {}
void ORViPhoneNotFound::onTouchEnded(stage::Touch*, stage::Event*) {}
