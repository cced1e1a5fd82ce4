/*
 * Moves the whole view with one long action while the skeleton walks in place inside it. The torch
 * is a separate node, placed again from a bone's position on each update.
 */
#include "Book/amontillado/View_amontillado_P15_characters.h"

#include "Managers/ORVManager.h"
#include "skeleton/Bone.h"
#include "stage/base/Log.h"
#include "stage/core/Director.h"

void View_amontillado_P15_characters::onEnter() {
    Node::onEnter();
    const std::string name = "spine_amontillado_p15_" + customProperty();
    spine = loadSpine(name);
    if (!spine) {
        stage::log("View_amontillado_P15_characters '%s': no skeleton '%s'; it walks without one",
                   getName().c_str(), name.c_str());
    } else {
        spine->setAnimation(0, "caminar", true);
        spine->setAnimation(1, "reposo", true);
        addChild(spine);
    }
    const float factor = ORVManager::sharedORVManager()->isIpad() ? TABLET_WALK_FACTOR : PHONE_WALK_FACTOR;
    const float width = stage::Director::getInstance()->getVisibleSize().width;
    // A visible width of 1000 gives 500 * 4.5 = 2250 points on the tablet and 3000 on the phone,
    // in the same 32 s, so the phone's walk is faster.
    runAction(stage::MoveBy::create(WALK_SECONDS, stage::Vec2(width / 2 * factor, 0)));
    if (!spine) return;
    refBone = lookup.bone(spine, "ref");
    fire = find("fire");
    if (fire) fire->setLocalZOrder(1);
    // After the skeleton's own update, so the torch stands where the bone is drawn this frame.
    scheduleUpdateWithPriority(1);
}

void View_amontillado_P15_characters::update(float) {
    if (!refBone || !fire) return;
    // Bone coordinates are in the skeleton's space, so they fit the torch while the skeleton sits
    // unscaled at the view's origin.
    fire->setPosition(refBone->getWorldX(), refBone->getWorldY() - FIRE_BELOW_BONE);
}

bool View_amontillado_P15_characters::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
