/*
 * Sets a clock's pieces moving on entry and lights its pendulum. onEnter starts each piece it
 * finds, and only a scene with a lightPH goes on to setLight and the depth pulse. The light is
 * placed once, as there is no update here; afterwards depthUp and depthDown change just its depth.
 */
#include "Book/valdemar/valdemar_p11.h"

#include "Book/valdemar/ValdemarPendulum.h"
#include "Book/valdemar/View_valdemar_P11_spiral.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVPendulum.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

namespace {
constexpr float DEPTH_STEP = 1;
}

void valdemar_p11::registerReaders() {
    ORVReaders::add<View_valdemar_P11_spiral>();
}

void valdemar_p11::onEnter() {
    ORVTextPage::onEnter();
    Node* holder = find("pageHolder");
    if (!holder) return;
    // Every piece is optional: a missing one only skips its own step.
    if (Node* spiral = holder->getChildByName("miniSpiral"))
        spiral->runAction(RepeatForever::create(RotateBy::create(4, -360)));
    pendulum = holder->getChildByName<Sprite>("pendulum");
    if (pendulum) pendulum->runAction(valdemarPendulumSwing(manager->isIpad() ? 26 : 20));
    // One turn a second against one in 12 s for the hour hand: a clock's ratio of twelve to one.
    if (Node* minuter = holder->getChildByName("minuter"))
        minuter->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    if (Node* hourer = holder->getChildByName("hourer"))
        hourer->runAction(RepeatForever::create(RotateBy::create(12, 360)));
    if (holder->getChildByName("lightPH")) {
        setLight();
        if (light) runAction(valdemarDepthPulse(this));
    }
}

void valdemar_p11::setLight() {
    // Looked up again, so the method stands on its own and leaves light null without the
    // placeholder.
    Node* holder = getChildByName("pageHolder");
    Node* lightPH = holder ? holder->getChildByName("lightPH") : nullptr;
    if (!lightPH) return;
    ORVLighting lamp = ORVPendulum::lamp(20);
    lamp.sprites = {"pendulum"};
    lamp.ambient = Color3B(50, 50, 50);
    // In the holder's space, as the scene places it.
    lamp.position = lightPH->getPosition();
    light = lamp.apply(holder, this, lookup);
}

void valdemar_p11::depthUp(float) {
    // The first step takes depth from 10 to 11; the count goes on even without a light.
    depth += DEPTH_STEP;
    if (light) light->setDepth(depth);
}

void valdemar_p11::depthDown(float) {
    depth -= DEPTH_STEP;
    if (light) light->setDepth(depth);
}
