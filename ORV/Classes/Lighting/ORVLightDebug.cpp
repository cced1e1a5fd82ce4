/*
 * A panel of named buttons that tunes the point light of its parent node. onEnter finds the parent
 * and the buttons, so the buttons must already be children by then. A press changes one stored
 * value, after which updateInfo sends all four settings to ORVLight and rewrites the label. The
 * panel keeps its own numbers and never reads them back from the node, so initWithValues has to
 * supply the starting ones.
 */
#include "Lighting/ORVLightDebug.h"

#include "Lighting/ORVLight.h"
#include "Utils/mstd.h"
#include "stage/base/Log.h"
#include "stage/ui/Button.h"

#include <cmath>

ORVLightDebug* ORVLightDebug::create() {
    return stage::createRef<ORVLightDebug>();
}

bool ORVLightDebug::init() {
    return Node::init();
}

stage::Button* ORVLightDebug::button(const std::string& name) const {
    // The result is null both for a missing child and for a child that is not a button.
    return dynamic_cast<stage::Button*>(getChildByName(name));
}

void ORVLightDebug::onPress(const std::string& name, void (ORVLightDebug::*action)()) {
    stage::Button* b = button(name);
    if (!b) {
        stage::log("ORVLightDebug: no button '%s'", name.c_str());
        return;
    }
    b->addTouchEventListener([this, action](stage::Ref*, stage::Widget::TouchEventType type) {
        // Acting on BEGAN alone gives one step per touch, however long the finger stays down.
        if (type != stage::Widget::TouchEventType::BEGAN) return;
        (this->*action)();
        updateInfo();
    });
}

void ORVLightDebug::onEnter() {
    Node::onEnter();
    _target = getParent();
    _info = button("info");
    if (!_info) stage::log("ORVLightDebug: no button 'info'");
    onPress("halfplus", &ORVLightDebug::halfPlus);
    onPress("halfminus", &ORVLightDebug::halfMinus);
    onPress("cutplus", &ORVLightDebug::cutPlus);
    onPress("cutminus", &ORVLightDebug::cutMinus);
    onPress("depthplus", &ORVLightDebug::depthPlus);
    onPress("depthminus", &ORVLightDebug::depthMinus);
    onPress("intplus", &ORVLightDebug::intPlus);
    onPress("intminus", &ORVLightDebug::intMinus);
    setOpacity(127);
}

// Belongs after onEnter, which finds the node to light and sets the opacity to 127, replacing one
// given earlier.
void ORVLightDebug::initWithValues(const stage::Vec2& position, float cutoff, float half, float depth,
                                   float intensity, float opacity) {
    _lightPosition = position;
    _cutoffRadius = cutoff;
    _halfRadius = half;
    _depth = depth;
    _intensity = intensity;
    // Only the low 8 bits of the whole number count; a value beyond any integer counts as 0.
    const long long whole =
        std::isfinite(opacity) && std::fabs(opacity) < 9.0e18f ? static_cast<long long>(opacity) : 0;
    setOpacity(static_cast<uint8_t>(whole & 0xff));
    updateInfo();
}

void ORVLightDebug::updateInfo() {
    // The light is updated before the check, so the panel also works without an "info" button.
    setParameters();
    if (!_info) return;
    _info->setTitleText("Intensity: " + mstd::to_string(_intensity) + " Depth: " + mstd::to_string(_depth) +
                        " CutOff Radius: " + mstd::to_string(_cutoffRadius) +
                        " Half Radius: " + mstd::to_string(_halfRadius));
}

void ORVLightDebug::setParameters() {
    ORVLight::setLightCutoffRadius(_target, _cutoffRadius);
    ORVLight::setLightHalfRadius(_target, _halfRadius);
    ORVLight::setLightPos(_target, _lightPosition, _depth);
    ORVLight::setBrightness(_target, _intensity);
}

void ORVLightDebug::setTitleColor(const std::string& name, bool red) {
    if (stage::Button* b = button(name))
        b->setTitleColor(red ? stage::Color3B(255, 0, 0) : stage::Color3B(0, 0, 0));
}

// The limit is tested before the step, so 0.9 still goes to about 1.0, which ORVLight sends as
// 0.99. Only the next press turns the title red.
void ORVLightDebug::halfPlus() {
    if (_halfRadius < 0.99f) {
        _halfRadius = static_cast<float>(static_cast<double>(_halfRadius) + 0.1);
        setTitleColor("halfminus", false);
    } else {
        setTitleColor("halfplus", true);
    }
}

// A step may pass zero: 0.05 becomes about -0.05, and ORVLight then sends 0.01.
void ORVLightDebug::halfMinus() {
    if (_halfRadius > 0.0f) {
        _halfRadius = static_cast<float>(static_cast<double>(_halfRadius) - 0.1);
        setTitleColor("halfplus", false);
    } else {
        setTitleColor("halfminus", true);
    }
}

void ORVLightDebug::cutPlus() {
    _cutoffRadius += 100.0f;
    setTitleColor("cutminus", false);
}

// From 700, seven presses reach 0 and the eighth turns the title red. The shader gets 1 at the
// lowest, through the setter's own limit.
void ORVLightDebug::cutMinus() {
    if (_cutoffRadius > 0.0f)
        _cutoffRadius -= 100.0f;
    else
        setTitleColor("cutminus", true);
}

void ORVLightDebug::depthPlus() {
    _depth += 10.0f;
    setTitleColor("depthminus", false);
}

void ORVLightDebug::depthMinus() {
    if (_depth > 0.0f)
        _depth -= 10.0f;
    else
        setTitleColor("depthminus", true);
}

void ORVLightDebug::intPlus() {
    _intensity += 1.0f;
    setTitleColor("intminus", false);
}

// From 2, two presses reach 0 and the third only marks the button; intPlus clears the mark.
void ORVLightDebug::intMinus() {
    if (_intensity > 0.0f)
        _intensity -= 1.0f;
    else
        setTitleColor("intminus", true);
}
