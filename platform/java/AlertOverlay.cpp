/*
 * Draws the front alert of NativeAlertQueue over the running scene and reports the tapped button
 * back to the queue. A queue change only sets an atomic flag; tick(), run by the scheduler, reads
 * it, rebuilds the panel when the front alert differs, and moves the overlay into the running
 * scene or out of it. An empty _shown.id means that nothing shows, and tick() and the touch
 * handlers all go by it. install() and uninstall() manage the single instance, whose own reference
 * keeps it alive while it has no parent.
 */
#include "java/AlertOverlay.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Scheduler.h"
#include "stage/core/Touch.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/Label.h"
#include "stage/nodes/Scene.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace java {

namespace {

AlertOverlay* instance = nullptr;
// Set from any thread when the queue changes; not a member, so a late call never meets a
// removed overlay.
std::atomic<bool> queueChanged{true};
// The per-frame check is keyed on this, not on the overlay: a node's own callbacks pause
// whenever it is out of a scene, and the overlay is out of one whenever no alert shows.
int tickKey = 0;
const char* const TICK_NAME = "java.alertOverlay";
// Before every listener of the book.
constexpr int TOUCH_PRIORITY = INT_MIN + 16;

const stage::Color4F DIM(0, 0, 0, 0.5f);
const stage::Color4F PANEL(0.96f, 0.96f, 0.96f, 1);
const stage::Color4F BUTTON(0.88f, 0.9f, 0.93f, 1);
const stage::Color4B TEXT(20, 20, 20, 255);
const stage::Color4B BUTTON_TEXT(20, 90, 190, 255);

} // namespace

AlertOverlay* AlertOverlay::install() {
    if (instance) return instance;
    auto* overlay = new AlertOverlay();
    if (!overlay->init() || !overlay->setUp()) {
        delete overlay;
        return nullptr;
    }
    instance = overlay;
    return instance;
}

void AlertOverlay::uninstall() {
    if (!instance) return;
    AlertOverlay* overlay = instance;
    // Cleared first, so getInstance() no longer hands out an overlay that is being taken down.
    instance = nullptr;
    NativeAlertQueue::getInstance()->setObserver(nullptr);
    if (stage::Director* director = stage::Director::existingInstance()) {
        // The scheduled callback and the touch listener hold a bare pointer to the overlay, so
        // both must be gone before it is released.
        director->getScheduler()->unschedule(TICK_NAME, &tickKey);
        if (overlay->_touches) director->getEventDispatcher()->removeEventListener(overlay->_touches);
    }
    if (overlay->_touches) overlay->_touches->release();
    overlay->_touches = nullptr;
    overlay->removeFromParentAndCleanup(true);
    // Drops the reference that came from new in install(); the parent's reference, if there was
    // one, went with the line above.
    overlay->release();
}

AlertOverlay* AlertOverlay::getInstance() {
    return instance;
}

AlertOverlay::~AlertOverlay() = default;

bool AlertOverlay::setUp() {
    stage::Director* director = stage::Director::getInstance();
    // Any thread may queue an alert; the frame picks the change up.
    NativeAlertQueue::getInstance()->setObserver([] { queueChanged = true; });
    director->getScheduler()->schedule([this](float) { tick(); }, &tickKey, 0, false, TICK_NAME);

    _touches = stage::EventListenerTouchOneByOne::create();
    _touches->retain();
    // Works with touchBegan(): while an alert shows it claims the touch, which then goes no
    // further, and otherwise it returns false and the touch passes on to the scene.
    _touches->setSwallowTouches(true);
    _touches->onTouchBegan = [this](stage::Touch* touch, stage::Event*) {
        return touchBegan(touch->getLocation());
    };
    _touches->onTouchEnded = [this](stage::Touch* touch, stage::Event*) { touchEnded(touch->getLocation()); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(_touches, TOUCH_PRIORITY);
    // Alerts queued before the observer was set raised no flag, so the first tick is made to look
    // at the queue anyway.
    queueChanged = true;
    return true;
}

void AlertOverlay::tick() {
    // The flag is cleared before the queue is read, so a change arriving in between sets it again
    // and is seen on the next tick. Clearing it afterwards could lose that change.
    if (queueChanged.exchange(false)) {
        const std::vector<NativeAlert> pending = NativeAlertQueue::getInstance()->pending();
        if (pending.empty()) {
            rebuild(nullptr);
        } else if (pending.front().id != _shown.id) {
            // Compared by id, so an alert added behind the one showing does not rebuild the panel.
            rebuild(&pending.front());
        }
    }
    // Stay on top of whatever scene runs while an alert shows.
    stage::Scene* running = stage::Director::getInstance()->getRunningScene();
    stage::Node* wanted = _shown.id.empty() ? nullptr : running;
    // The parent changes when an alert appears, when the last one goes, or when another scene
    // starts running.
    if (getParent() != wanted) {
        retain();
        // No cleanup here, because the overlay is only being moved and will be used again.
        removeFromParentAndCleanup(false);
        if (wanted) wanted->addChild(this, INT_MAX);
        release();
    }
}

void AlertOverlay::rebuild(const NativeAlert* alert) {
    removeAllChildren();
    _buttons.clear();
    // Copied because alert points into a list local to tick(), while later touches still need the
    // id.
    _shown = alert ? *alert : NativeAlert();
    if (!alert) return;

    stage::Director* director = stage::Director::getInstance();
    const stage::Size visible = director->getVisibleSize();
    const stage::Vec2 origin = director->getVisibleOrigin();
    // Sizes follow the shorter side, so the panel keeps its proportions in portrait and landscape.
    // For a 1000 by 600 view, unit is 600, pad 24, the panel 480 wide and its text 432 wide.
    const float unit = std::min(visible.width, visible.height);
    const float pad = unit * 0.04f;
    const float panelWidth = unit * 0.8f;
    const float textWidth = panelWidth - 2 * pad;
    const float buttonHeight = unit * 0.09f;

    // Android order from the right: positive, negative; the neutral button on the left.
    std::vector<Button> buttons;
    // The code sent back belongs to the field, not to the position on screen: button1 is negative,
    // button2 positive and button3 neutral. Empty text means no such button.
    if (!alert->button3.empty()) buttons.push_back({alert->button3, NativeAlertQueue::BUTTON_NEUTRAL, {}});
    if (!alert->button1.empty()) buttons.push_back({alert->button1, NativeAlertQueue::BUTTON_NEGATIVE, {}});
    if (!alert->button2.empty()) buttons.push_back({alert->button2, NativeAlertQueue::BUTTON_POSITIVE, {}});

    // Only the width is fixed; the text wraps within it, and the resulting height goes into the
    // panel's height below.
    stage::Label* title = stage::Label::createWithSystemFont(
        alert->title, "", unit * 0.045f, stage::Size(textWidth, 0), stage::TextHAlignment::LEFT);
    stage::Label* message = stage::Label::createWithSystemFont(
        alert->message, "", unit * 0.035f, stage::Size(textWidth, 0), stage::TextHAlignment::LEFT);
    const float titleHeight = alert->title.empty() ? 0 : title->getContentSize().height;
    const float messageHeight = alert->message.empty() ? 0 : message->getContentSize().height;
    const float buttonsHeight = buttons.empty() ? 0 : buttonHeight + pad;
    // With pad 24, a title of 30, a message of 60 and a button row of 54 + 24, this gives 24 + 30
    // + 24 + 60 + 24 + 78 = 240.
    const float panelHeight =
        pad + titleHeight + (titleHeight > 0 ? pad : 0) + messageHeight + pad + buttonsHeight;

    const stage::Vec2 centre = origin + stage::Vec2(visible.width / 2, visible.height / 2);
    const stage::Vec2 panelOrigin = centre - stage::Vec2(panelWidth / 2, panelHeight / 2);

    stage::DrawNode* shapes = stage::DrawNode::create();
    shapes->drawSolidRect(origin, origin + stage::Vec2(visible.width, visible.height), DIM);
    shapes->drawSolidRect(panelOrigin, panelOrigin + stage::Vec2(panelWidth, panelHeight), PANEL);
    addChild(shapes);

    // The y axis points up, so the text starts at the panel's upper edge and top shrinks with each
    // label.
    float top = panelOrigin.y + panelHeight - pad;
    for (stage::Label* label : {title, message}) {
        if (label->getString().empty()) continue;
        label->setAnchorPoint(stage::Vec2(0, 1));
        label->setPosition(stage::Vec2(panelOrigin.x + pad, top));
        label->setTextColor(TEXT);
        addChild(label);
        top -= label->getContentSize().height + pad;
    }

    if (!buttons.empty()) {
        const float count = static_cast<float>(buttons.size());
        // The buttons share the text width with one pad between neighbours: for 432, a pad of 24
        // and three buttons, each is (432 - 48) / 3 = 128 wide.
        const float width = (textWidth - pad * (count - 1)) / count;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            Button& b = buttons[i];
            const stage::Vec2 at(panelOrigin.x + pad + static_cast<float>(i) * (width + pad),
                                 panelOrigin.y + pad);
            // Touch locations are tested directly against these bounds, which holds only as long
            // as the overlay itself is not moved or scaled.
            b.bounds = stage::Rect(at, stage::Size(width, buttonHeight));
            shapes->drawSolidRect(at, at + stage::Vec2(width, buttonHeight), BUTTON);
            stage::Label* text = stage::Label::createWithSystemFont(b.text, "", unit * 0.035f);
            text->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
            text->setPosition(at + stage::Vec2(width / 2, buttonHeight / 2));
            text->setTextColor(BUTTON_TEXT);
            addChild(text);
        }
    }
    _buttons = buttons;
}

stage::Rect AlertOverlay::getButtonBounds(const std::string& text) const {
    // The first button with this text wins, and an unknown text gives an empty rectangle.
    for (const Button& b : _buttons)
        if (b.text == text) return b.bounds;
    return stage::Rect();
}

bool AlertOverlay::touchBegan(const stage::Vec2&) {
    // Modal: every touch belongs to the alert while one shows.
    return !_shown.id.empty();
}

void AlertOverlay::touchEnded(const stage::Vec2& location) {
    if (_shown.id.empty()) return;
    // A copy, so the id stays valid even if _shown changes while dismiss() runs.
    const std::string id = _shown.id;
    // Without buttons a tap anywhere closes it, so it can never trap the reader.
    if (_buttons.empty()) {
        NativeAlertQueue::getInstance()->dismiss(id, NativeAlertQueue::BUTTON_NEUTRAL);
        return;
    }
    // What counts is where the touch ends: sliding off a button before lifting cancels it, and
    // ending outside the buttons leaves the alert open.
    for (const Button& b : _buttons) {
        if (b.bounds.containsPoint(location)) {
            NativeAlertQueue::getInstance()->dismiss(id, b.code);
            return;
        }
    }
}

} // namespace java
