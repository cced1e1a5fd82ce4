/*
 * Joins a skeleton, a flame node and a scene timeline: update moves the flame to the bone, while
 * the timeline animates it. A tap swaps the idle for the cough, and the track entry of that cough
 * decides when the next tap counts.
 */
#include "Book/amontillado/View_amontillado_P9_fortunato.h"

#include "Book/amontillado/AmontilladoReactions.h"
#include "Pages/ORVTimelines.h"
#include "skeleton/Bone.h"

void View_amontillado_P9_fortunato::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_amontillado_p9_fortunato");
    if (spine) {
        AmontilladoReactions::idle(spine, "reposo", "tos");
        refBone = lookup.bone(spine, "ref");
    }
    fire = find("fire");
    // The skeleton is added later but at order 0, so the flame still draws over it.
    if (fire) fire->setLocalZOrder(1);
    timeline = ORVTimelines::play(this, TIMELINE, "animation", true);
    if (spine) {
        addChild(spine);
        // After the skeleton's own update, so the flame stands where the bone is drawn this frame.
        scheduleUpdateWithPriority(1);
    }
    loadSound(fx, "fx_amontillado_p9_tos");
}

void View_amontillado_P9_fortunato::update(float) {
    if (refBone && fire) fire->setPosition(refBone->getWorldX(), refBone->getWorldY());
}

bool View_amontillado_P9_fortunato::onTouchBegan(stage::Touch* touch, stage::Event*) {
    // Past this point the tap is accepted; a refused one is still reported as handled.
    if (!takeTap(touchInSpine(touch))) return true;
    rearmOnTrackEnd(AmontilladoReactions::react(spine, "tos", "reposo"));
    playSound(fx);
    return true;
}
