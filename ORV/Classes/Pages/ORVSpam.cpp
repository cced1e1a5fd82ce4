/*
 * Turns a touch on one of three buttons into a link and opens it. Entering looks the buttons up
 * under "bg" and keeps the pointers; each touch is then tested against their boxes, and a button
 * that was not found is never hit.
 */
#include "Pages/ORVSpam.h"

#include "Managers/ORVManager.h"
#include "SharedConstants.h"
#include "Utils/ORVAppsLinks.h"
#include "stage/core/Application.h"
#include "stage/core/Touch.h"

bool ORVSpam::init() {
    if (!ORVTextPage::init()) return false;
    installPageTouchListener();
    return true;
}

void ORVSpam::onEnter() {
    ORVTextPage::onEnter();
    background = getChildByName("bg");
    review = background ? background->getChildByName("review") : nullptr;
    subscribe = background ? background->getChildByName("subscribe") : nullptr;
    sponsor = background ? background->getChildByName("sponsor") : nullptr;
}

void ORVSpam::update(float dt) {
    ORVTextPage::update(dt);
}

bool ORVSpam::onTouchBegan(stage::Touch* touch, stage::Event*) {
    if (!background) return true;
    // The buttons' boxes are in the space of their parent "bg": the touch is taken there too.
    const stage::Vec2 point = background->convertToNodeSpace(touch->getLocation());
    auto hit = [&point](const stage::Node* button) {
        return button && button->getBoundingBox().containsPoint(point);
    };
    const ORVBookModel* book = manager ? manager->model : nullptr;
    std::string link;
    // The first hit wins: where boxes overlap, review goes before subscribe and subscribe before
    // sponsor. Without a book the review link is asked for with an empty name and the sponsor link
    // is the English one.
    if (hit(review))
        link = ORVAppsLinks::getLink(book ? book->getBookName() : std::string());
    else if (hit(subscribe))
        link = sharedConstants.newsletterLink;
    else if (hit(sponsor))
        link = book && book->getLanguage() == "es" ? sharedConstants.sponsorshipLinkEs
                                                   : sharedConstants.sponsorshipLinkEn;
    // The link is still empty when no button was hit, and then nothing opens.
    if (!link.empty()) stage::Application::openURL(link);
    return true;
}

void ORVSpam::onTouchMoved(stage::Touch*, stage::Event*) {}

void ORVSpam::onTouchEnded(stage::Touch*, stage::Event*) {}
