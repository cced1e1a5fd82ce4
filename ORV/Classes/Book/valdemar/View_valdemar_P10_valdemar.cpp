/*
 * The lasting figure is kept in spine, while a repeating schedule makes ghosts from the same
 * skeleton data. Each ghost is a local object whose own action sequence moves it, fades it and
 * finally removes it.
 */
#include "Book/valdemar/View_valdemar_P10_valdemar.h"

#include "stage/base/Random.h"

using namespace stage;

namespace {
float r() {
    return static_cast<float>(Random::unit());
}
} // namespace

void View_valdemar_P10_valdemar::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p10_doctor");
    if (spine) {
        spine->setAnimation(0, "reposo", true);
        spine->setName("spine");
        spine->runAction(TintTo::create(30, 150, 150, 150));
        addChild(spine);
    }
    if (Node* arm = find("arm")) arm->setLocalZOrder(1);
    schedule(scheduleSelector(&View_valdemar_P10_valdemar::createDuplicate), 5 + 3 * r(), REPEAT_FOREVER, 0);
}

void View_valdemar_P10_valdemar::createDuplicate(float) {
    skeleton::SkeletonAnimation* ghost = loadSpine("spine_valdemar_p10_doctor");
    if (!ghost) return;
    // The ghost runs the action that holds this callback, so the callback keeps only a weak
    // pointer and does not keep the ghost alive.
    auto* remove = CallFunc::create([gone = WeakPtr<skeleton::SkeletonAnimation>(ghost)] {
        if (skeleton::SkeletonAnimation* g = gone.get()) g->removeFromParent();
    });
    if (skeleton::TrackEntry* entry = ghost->setAnimation(0, "reposo", true)) entry->setTimeScale(0.8f);
    ghost->setBlendFunc(BlendFunc{blend::SRC_ALPHA, blend::ONE});
    ghost->setOpacity(0);
    ghost->setScale(0.9f + 0.3f * r());
    // The ghost starts at x from -300 to 400 and y from -300 to 100, then drifts up to 60 points
    // either way on each axis.
    const float x = 700 * r() - 300;
    ghost->setPosition(x, 400 * r() - 300);
    const float dx = 120 * r() - 60;
    auto* drift = MoveBy::create(3, Vec2(dx, 120 * r() - 60));
    // The spawn lasts as long as its longest part, 3 s: the opacity reaches 110 at 1.5 s and holds
    // until the final 1.5 s fade.
    ghost->runAction(
        Sequence::create(Spawn::create(FadeTo::create(1.5f, 110), drift, ScaleTo::create(3, 1 + 0.15f * r())),
                         FadeOut::create(1.5f), remove));
    addChild(ghost);
}

bool View_valdemar_P10_valdemar::onTouchBegan(Touch* touch, Event*) {
    return tapWithoutEffect(touch);
}
