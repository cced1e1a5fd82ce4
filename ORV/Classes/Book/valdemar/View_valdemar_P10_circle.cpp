/*
 * Each scheduler tick builds a fresh skeleton and leaves its removal to a delayed action on the
 * view, so once the first 3.9 s have passed, four to six circles overlap.
 */
#include "Book/valdemar/View_valdemar_P10_circle.h"

#include "stage/base/Random.h"

using namespace stage;

void View_valdemar_P10_circle::onEnter() {
    Node::onEnter();
    const float interval = 0.7f + 0.2f * static_cast<float>(Random::unit());
    schedule(scheduleSelector(&View_valdemar_P10_circle::addSpine), interval, REPEAT_FOREVER, 0);
}

void View_valdemar_P10_circle::addSpine(float) {
    skeleton::SkeletonAnimation* circle = loadSpine("spine_valdemar_p10_circulo");
    if (!circle) return;
    if (skeleton::TrackEntry* entry = circle->setAnimation(0, "reposo", false)) entry->setTimeScale(0.5f);
    circle->setRotation(120 * static_cast<float>(Random::unit()));
    addChild(circle);
    // The view runs this delay, not the circle, so the circle is held weakly: if it is already
    // gone when the time is up, nothing is removed.
    runAction(Sequence::create(DelayTime::create(3.9f),
                               CallFunc::create([gone = WeakPtr<skeleton::SkeletonAnimation>(circle)] {
                                   if (skeleton::SkeletonAnimation* c = gone.get()) c->removeFromParent();
                               })));
}

bool View_valdemar_P10_circle::onTouchBegan(Touch*, Event*) {
    return true;
}
