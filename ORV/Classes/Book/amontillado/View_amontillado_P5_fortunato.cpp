/*
 * Keeps a separate wine node attached to a moving bone and turns a bubble emitter up and down with
 * the reaction. react starts the bubbles and rearm stops them and allows the next tap.
 */
#include "Book/amontillado/View_amontillado_P5_fortunato.h"

#include "skeleton/Bone.h"
#include "stage/nodes/ParticleSystem.h"

void View_amontillado_P5_fortunato::onEnter() {
    Node::onEnter();
    if (loadCharacter("spine_amontillado_p5_fortunato")) {
        // The skeleton at 1 and the wine at 2 keep the glass in front of him.
        addChild(spine, 1);
        refBone = lookup.bone(spine, "ref");
        // After the skeleton's own update, so the wine stands where the bone is drawn this frame.
        scheduleUpdateWithPriority(1);
    }
    wine = find("wine");
    if (wine) wine->setLocalZOrder(2);
    bubbles = find<stage::ParticleSystem>("bobbles");
    if (bubbles) bubbles->setEmissionRate(0);
}

void View_amontillado_P5_fortunato::update(float) {
    // Bone coordinates are the skeleton's own, used here directly as the wine's position in its
    // parent.
    if (refBone && wine) wine->setPosition(refBone->getWorldX(), refBone->getWorldY() - WINE_BELOW_BONE);
}

void View_amontillado_P5_fortunato::react() {
    ORVAudioManager::sharedORVAudioManager()->loadAndPlayFX("fx_amontillado_p5_borracho", false, 1, "");
    if (bubbles) bubbles->setEmissionRate(BUBBLES_PER_SECOND);
}

void View_amontillado_P5_fortunato::rearm() {
    canAnimate = true;
    if (bubbles) bubbles->setEmissionRate(0);
}
