/*
 * Lays arrow and menu buttons over a page and feeds touches to the shared swipe object. The
 * buttons look up the current page at the moment of the tap and fall back to the manager when
 * there is none. canSwipe gates all three touch methods and starts false, so swipes have no effect
 * until setCanSwipe(true).
 */
#include "Pages/ORVPageControls.h"

#include "Managers/ORVManager.h"
#include "Pages/ORVButtonsScene.h"
#include "Pages/ORVPage.h"
#include "Utils/ORVSwipe.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/loader/SceneLoader.h"
#include "stage/ui/Button.h"

using namespace stage;

namespace {
// Null when no manager exists yet or when its current node is not an ORVPage; asking here does not
// create a manager.
ORVPage* currentPage() {
    ORVManager* manager = ORVManager::existingInstance();
    return manager ? dynamic_cast<ORVPage*>(manager->currentPageNode) : nullptr;
}
} // namespace

ORVPageControls* ORVPageControls::create() {
    return createRef<ORVPageControls>();
}

bool ORVPageControls::init() {
    if (!Layer::init()) return false;
    auto* listener = EventListenerTouchOneByOne::create();
    // The page below must still receive the touches that this full-screen layer claims.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    createButtons();
    return true;
}

void ORVPageControls::createButtons() {
    // The loader finds the root's class through this registration, so it has to come before
    // createNode().
    SceneLoader::registerReader("ORVButtonsSceneReader", &ORVButtonsSceneReader::getInstance);
    ORVManager* manager = ORVManager::existingInstance();
    // The device name picks the layout file, so "ipad" loads buttons_ipad.csb; it is also the
    // fallback without a manager or model.
    const std::string device = manager && manager->model ? manager->model->getDevice() : "ipad";
    Node* root = SceneLoader::createNode("ORV/ui/buttons/buttons_" + device + ".csb");
    if (root) {
        rightButton = root->getChildByName<Button>("rightButton");
        leftButton = root->getChildByName<Button>("leftButton");
        menuButton = root->getChildByName<Button>("menuButton");
    }
    // Builds the same handler for both arrows. An arrow shows only while pressed: opacity goes to
    // 255 on touch and back to 0 on release or cancel, and only a release inside the button turns
    // the page.
    auto arrow = [this](Button* button, bool forward) {
        if (!button) return;
        button->addTouchEventListener([this, button, forward](Ref*, Widget::TouchEventType type) {
            switch (type) {
            case Widget::TouchEventType::BEGAN:
                button->setOpacity(255);
                break;
            case Widget::TouchEventType::ENDED:
                button->setOpacity(0);
                // Looked up for each tap, since the page may have changed since the last one and a
                // kept pointer could be stale.
                targetPage = currentPage();
                if (targetPage)
                    forward ? targetPage->turnForwardPage() : targetPage->turnBackPage();
                else if (ORVManager* manager = ORVManager::existingInstance())
                    // A scene without a page (nothing could be loaded): the manager turns.
                    forward ? manager->turnForwardPage() : manager->turnBackPage();
                break;
            case Widget::TouchEventType::CANCELED:
                button->setOpacity(0);
                break;
            default:
                break;
            }
        });
    };
    arrow(rightButton, true);
    arrow(leftButton, false);
    if (menuButton) {
        menuButton->addTouchEventListener([this](Ref*, Widget::TouchEventType type) {
            if (type != Widget::TouchEventType::ENDED) return;
            targetPage = currentPage();
            if (targetPage)
                targetPage->showMenu();
            else if (ORVManager* manager = ORVManager::existingInstance())
                manager->showMenu();
        });
    }
    // When the scene file cannot be loaded, the button pointers stay null and the layer still
    // handles swipes.
    if (root) addChild(root);
    setName("buttons");
}

bool ORVPageControls::onTouchBegan(Touch* touch, Event* event) {
    // The flag is tested in each phase, so clearing it during a touch keeps the remaining phases
    // from the swipe object.
    if (canSwipe) ORVSwipe::sharedORVSwipe()->onTouchBegan(touch, event);
    // Claimed even while swiping is off; a refused touch would bring no moved or ended calls.
    return true;
}

void ORVPageControls::onTouchMoved(Touch* touch, Event* event) {
    if (canSwipe) ORVSwipe::sharedORVSwipe()->onTouchMoved(touch, event);
}

void ORVPageControls::onTouchEnded(Touch* touch, Event* event) {
    if (canSwipe) ORVSwipe::sharedORVSwipe()->onTouchEnded(touch, event);
}
