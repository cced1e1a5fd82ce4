/*
 * Hangs a swinging pendulum from a figure's arm, leaves fading copies of it behind and keeps a
 * light with it. onEnter finds the nodes, starts the swing and the copy timer, sets up the
 * parallax and builds the light last. From then on update moves the light each frame, while
 * depthUp and depthDown change its depth.
 */
#include "Book/valdemar/valdemar_p10.h"

#include "Book/valdemar/ValdemarPendulum.h"
#include "Book/valdemar/View_valdemar_P10_background.h"
#include "Book/valdemar/View_valdemar_P10_circle.h"
#include "Book/valdemar/View_valdemar_P10_frame.h"
#include "Book/valdemar/View_valdemar_P10_valdemar.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Pages/ORVPendulum.h"
#include "Utils/ORVParallax2.h"
#include "stage/base/BlendFunc.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

namespace {
// Added or taken off per call: from the starting depth of 10, one depthUp gives 11.5.
constexpr float DEPTH_STEP = 1.5f;
}

void valdemar_p10::registerReaders() {
    ORVReaders::add<ORVParallax2, View_valdemar_P10_valdemar, View_valdemar_P10_frame,
                    View_valdemar_P10_background, View_valdemar_P10_circle>();
}

void valdemar_p10::onEnter() {
    ORVTextPage::onEnter();
    pageHolder = find("pageHolder");
    if (!pageHolder) return;
    auto* container = find<ORVParallax2>(pageHolder, "parallaxContainer");
    // Before the container takes its children over.
    valdemarNode = find(pageHolder, "valdemar");
    arm = valdemarNode ? find(valdemarNode, "arm") : nullptr;
    pendulum = arm ? find<Sprite>(arm, "pendulum") : nullptr;
    if (pendulum) {
        pendulum->runAction(valdemarPendulumSwing(26));
        // Above the afterimages, which addPendulumSprite puts in at order 0.
        pendulum->setLocalZOrder(1);
        // A copy every 0.04 s, each gone after 0.6 s, keeps about 15 in the arm at once.
        schedule(scheduleSelector(&valdemar_p10::addPendulumSprite), 0.04f, Node::REPEAT_FOREVER, 0);
    }
    if (container) {
        container->initWithRatios({Vec2(6, 6), Vec2(6, 6)}, 12, -12, 12, -12, false, false, 0.025f, 0.15f,
                                  true);
        container->setMultiplierXDevice(20);
        container->setMultiplierYDevice(20);
        container->setInvertXAxisDevice(true);
        container->setInvertYAxisDevice(true);
    }
    setLight();
    if (light) runAction(valdemarDepthPulse(this));
}

void valdemar_p10::setLight() {
    if (!arm) return;
    // Placed every frame by update.
    ORVLighting lamp = ORVPendulum::lamp(20);
    lamp.sprites = {"pendulum"};
    light = lamp.apply(arm, this, lookup);
}

void valdemar_p10::depthUp(float) {
    depth += DEPTH_STEP;
    if (light) light->setDepth(depth);
}

void valdemar_p10::depthDown(float) {
    depth -= DEPTH_STEP;
    if (light) light->setDepth(depth);
}

void valdemar_p10::addPendulumSprite(float) {
    if (!pendulum || !arm) return;
    Sprite* ghost = Sprite::createWithTexture(pendulum->getTexture());
    if (!ghost) return;
    // These values are read in the arm's space, so the copy must become the arm's child to lie on
    // the pendulum.
    ghost->setRotation(pendulum->getRotation());
    ghost->setScaleX(pendulum->getScaleX());
    ghost->setScaleY(pendulum->getScaleY());
    ghost->setAnchorPoint(pendulum->getAnchorPoint());
    ghost->setPosition(pendulum->getPosition());
    ghost->setOpacity(180);
    ghost->setBlendFunc(BlendFunc{blend::SRC_ALPHA, blend::ONE});
    arm->addChild(ghost, 0);
    // RemoveSelf takes the faded copy out of the arm; without it the timer would pile up nodes for
    // the whole visit.
    ghost->runAction(Sequence::create(FadeOut::create(0.6f), RemoveSelf::create()));
}

void valdemar_p10::update(float dt) {
    ORVPage::update(dt);
    if (!light || !valdemarNode || !arm) return;
    // Looked up each frame; a missing one is logged once and the light stays where it was.
    Node* lightPH = find(arm, "lightPH");
    if (!lightPH) return;
    // The placeholder's offset counts through both scales: 100 across, with the arm at 0.5 and the
    // figure at 0.8, adds 40.
    light->setLightPos(valdemarNode->getPosition() + arm->getPosition() +
                       lightPH->getPosition() * arm->getScale() * valdemarNode->getScale());
}
