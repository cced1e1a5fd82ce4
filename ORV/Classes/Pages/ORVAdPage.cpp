/*
 * Hangs the campaign picture on the scene's placeholder and sends the reader onward once. Two
 * flags carry the state: linkPending is spent by the first screen touch or by the close button,
 * and leaving latches when leave() first runs. init() registers the touch listener, while
 * onEnter() fetches the manager that leave() needs.
 */
#include "Pages/ORVAdPage.h"

#include "Managers/ORVInAppCampaignManager.h"
#include "Managers/ORVManager.h"
#include "stage/core/Application.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/nodes/Sprite.h"
#include "stage/ui/Button.h"

bool ORVAdPage::init() {
    if (!stage::Node::init()) return false;
    auto* listener = stage::EventListenerTouchOneByOne::create();
    // Unswallowed touches still reach other listeners, even though onTouchBegan() returns true.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](stage::Touch* t, stage::Event* e) { return onTouchBegan(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void ORVAdPage::onEnter() {
    stage::Node::onEnter();
    manager = ORVManager::sharedORVManager();
    stage::Node* placeholder = getChildByName("PH");
    auto* closeButton = getChildByName<stage::Widget>("closeButton");

    // A picture that cannot be loaded leaves the placeholder empty; the page still works.
    const ORVInAppCampaignManager* campaign = ORVInAppCampaignManager::existingInstance();
    stage::Sprite* picture = campaign ? stage::Sprite::create(campaign->getImagePath()) : nullptr;
    if (picture && placeholder) {
        picture->setScale(2.0f);
        // Off the iPad the anchor is the top centre, so the picture hangs down from the
        // placeholder's origin.
        if (!manager->isIpad()) picture->setAnchorPoint(stage::Vec2(0.5f, 1.0f));
        placeholder->addChild(picture);
    }
    if (closeButton) {
        closeButton->addTouchEventListener([this](stage::Ref*, stage::Widget::TouchEventType type) {
            if (type != stage::Widget::TouchEventType::BEGAN) return;
            // Spends the link, so if this same touch reaches onTouchBegan() afterwards it calls
            // leave(), which the latch ignores, instead of opening the link.
            linkPending = false;
            leave();
        });
    }
}

bool ORVAdPage::onTouchBegan(stage::Touch*, stage::Event*) {
    if (leaving) return true;
    if (linkPending) {
        linkPending = false;
        // Read now: the campaign manager may have been released since the page entered.
        const ORVInAppCampaignManager* campaign = ORVInAppCampaignManager::existingInstance();
        stage::Application::openURL(campaign ? campaign->getLink() : std::string());
    } else {
        leave();
    }
    return true;
}

void ORVAdPage::leave() {
    if (leaving) return;
    leaving = true;
    if (manager) manager->startupPage();
}
