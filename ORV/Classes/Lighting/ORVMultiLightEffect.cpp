/*
 * Holds the values of one light for others to read and, with a debug picture, lets it be dragged.
 * Positions arrive in the coordinates of a given node and are turned into world coordinates at
 * once, so moving that node later does not move the light. The frame update only matters for the
 * flicker, which overwrites the brightness. The bulb, its label and its touch handler exist
 * together or not at all, so code using them tests for null.
 */
#include "Lighting/ORVMultiLightEffect.h"

#include "Utils/ORVGestures.h"
#include "Utils/ORVTouch.h"
#include "Utils/mstd.h"
#include "stage/base/Log.h"
#include "stage/core/Touch.h"
#include "stage/nodes/Label.h"
#include "stage/nodes/Sprite.h"

#include <algorithm>

namespace {
const char* const BULB_FILE = "Images/lightbulb.png";
}

ORVMultiLightEffect* ORVMultiLightEffect::create(stage::Node* space) {
    return stage::createRefWith<ORVMultiLightEffect>([space](ORVMultiLightEffect& light) {
        // Set before init so the light knows its coordinate space from the beginning.
        light._space = space;
        return light.init();
    });
}

ORVMultiLightEffect::~ORVMultiLightEffect() = default;

bool ORVMultiLightEffect::init() {
    if (!Node::init()) return false;
    setLightColor(stage::Color3B::WHITE);
    setBrightness(1.0f);
    setLightCutoffRadius(500.0f);
    setLightHalfRadius(0.5f);
    setDepth(100.0f);
    _cracklingLight = std::make_unique<ORVCracklingLight>();

    // The bulb only serves debugging: without its picture the light works all the same.
    _bulb = stage::Sprite::create(BULB_FILE);
    if (_bulb) {
        addChild(_bulb, 1);
        _label = stage::Label::create();
        _label->setTextColor(stage::Color4B(255, 0, 0, 255));
        _label->setScale(2.5f);
        _bulb->addChild(_label);
        // The label is a child of the bulb; cascading makes the one opacity value hide and show
        // both.
        _bulb->setCascadeOpacityEnabled(true);
        _bulb->setOpacity(0);
        _bulbTouch = ORVGestures::createTouch(_bulb);
    } else {
        stage::log("ORVMultiLightEffect: no \"%s\"; the light has no debug bulb", BULB_FILE);
    }
    scheduleUpdate();
    return true;
}

void ORVMultiLightEffect::update(float dt) {
    Node::update(dt);
    // Both flags must be set: switching the flicker on before setupCrackling leaves the brightness
    // as it was.
    if (_crackling && _cracklingSetUp) setBrightness(_cracklingLight->update(dt));
}

void ORVMultiLightEffect::setLightPos(const stage::Vec2& p) {
    if (_bulb) _bulb->setPosition(p);
    // Without a space node, p is taken as world coordinates already. The label shows p itself, not
    // the converted value.
    _lightPos = _space ? _space->convertToWorldSpace(p) : p;
    if (_label) {
        const stage::Vec2& at = _bulb->getPosition();
        _label->setString("( x: " + mstd::to_string(at.x) + ", y: " + mstd::to_string(at.y) + " )");
    }
}

void ORVMultiLightEffect::setLightCutoffRadius(float radius) {
    _cutoffRadius = std::max(1.0f, radius);
}

void ORVMultiLightEffect::setLightHalfRadius(float halfRadius) {
    // The inner min caps at 0.99 and the outer max lifts to 0.01, so 1.5 becomes 0.99 and 0
    // becomes 0.01.
    _halfRadius = std::max(0.01f, std::min(0.99f, halfRadius));
}

void ORVMultiLightEffect::setupCrackling(float minPeriod, float maxPeriod, float minBrightness,
                                         float maxBrightness) {
    _cracklingLight->setup(minPeriod, maxPeriod, minBrightness, maxBrightness);
    _cracklingSetUp = true;
}

// Dragging goes through setLightPos, so the bulb, the stored world position and the label move
// together. Switching off removes the listener too, since an invisible bulb could otherwise still
// be dragged.
void ORVMultiLightEffect::setDebugMode(bool on) {
    if (!_bulb) return;
    if (on) {
        _bulb->setOpacity(255);
        if (_bulbTouch)
            _bulbTouch->setOnTouchMovedEventListener(
                [this](stage::Touch* touch, stage::Event*) { setLightPos(touch->getLocation()); });
    } else {
        _bulb->setOpacity(0);
        if (_bulbTouch) _bulbTouch->removeOnTouchMovedEventListener();
    }
}
