#include "Book/valdemar/View_valdemar_P18_zombie.h"

#include "stage/core/Device.h"

void View_valdemar_P18_zombie::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p18_zombi");
    if (spine) {
        spine->setAnimation(0, "reposo", true);
        addChild(spine);
    }
    loadSound(fx, "fx_valdemar_p18_tap");
    loadSound(transformFx, "fx_valdemar_p18_transformacion");
}

bool View_valdemar_P18_zombie::onTouchBegan(stage::Touch* touch, stage::Event*) {
    if (!active || !takeTap(touchInSpine(touch))) return true;
    if (taps == 2) {
        animate();
    } else {
        // With no mix set, "reposo" takes over when "tap" ends, and that re-arms the zombie.
        rearmOnTrackEnd(spine->setAnimation(0, "tap", false));
        spine->addAnimation(0, "reposo", true, 0);
    }
    taps += 1;
    playSound(fx);
    stage::Device::vibrate(0.5f);
    return true;
}

void View_valdemar_P18_zombie::animate() {
    active = false;
    // Nothing follows: it holds the transformed pose.
    if (spine) spine->setAnimation(0, "transformacion", false);
    // A copy: the callback may set another one.
    if (std::function<void()> callback = onBlockAnimation) callback();
    playSound(transformFx);
}
