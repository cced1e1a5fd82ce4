/*
 * A node that fingers can drag and turn, with a sound that is heard while it is dragged. Its touch
 * listener counts the fingers on the node: one finger drags it, and with two the moves go to the
 * recogniser, which calls back into onGestureRotation. Siblings named imagen1 and imagen2 work as
 * a pair and switch each other's listeners on and off. Page swiping is turned off when a finger
 * lands on the node and comes back once all the counts are zero.
 */
#include "Gestures/prefab_gestures.h"

#include "Gestures/TGestureRotation.h"
#include "Gestures/TSimpleGestureRecognizer.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "fmod/Fmod.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"
#include "stage/core/Event.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Touch.h"
#include "stage/loader/NodeCustomProperty.h"

#include <cmath>

using namespace stage;

namespace {
constexpr int SOUND_ACTION_TAG = 1984;
constexpr float SOUND_HOLD = 0.1f;
constexpr float ROTATION_JUMP = 50.0f;
const char* const FIRST_NAME = "imagen1";
const char* const SECOND_NAME = "imagen2";
} // namespace

// Gesture ids start at 0, so -1 matches none and the first rotation takes a fresh base angle.
int prefab_gestures::seenRotationGestureID = -1;
float prefab_gestures::rotationBase = 0.0f;

prefab_gestures* prefab_gestures::create() {
    return createRef<prefab_gestures>();
}

prefab_gestures::~prefab_gestures() {
    // Its timers go with it.
    if (recognizer) recognizer->release();
}

bool prefab_gestures::init() {
    if (!Node::init()) return false;
    initGestureRecognizer();
    return true;
}

void prefab_gestures::initGestureRecognizer() {
    recognizer = TSimpleGestureRecognizer::create();
    // Keeps the recogniser alive for as long as this node; the destructor gives the reference
    // back.
    recognizer->retain();
    recognizer->setGestureHandler(this);
    recognizer->setTapEnabled(true);
    recognizer->setDoubleTapEnabled(true);
    recognizer->setLongPressEnabled(true);
    recognizer->setPanEnabled(true);
    recognizer->setPinchEnabled(false);
    recognizer->setRotationEnabled(true);
    recognizer->setSwipeEnabled(true);
    // A single tap is delivered at once instead of waiting out the double-tap interval.
    recognizer->setTapRequiresDoubleTapRecognitionToFail(false);

    touchListener = EventListenerTouchOneByOne::create();
    // Touches go on to other listeners by default; TouchBegan stops them itself when a paired
    // image is hit.
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return TouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { TouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { TouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { TouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
    pageManager = ORVManager::sharedORVManager();
}

void prefab_gestures::onEnter() {
    Node::onEnter();
    const std::string& sound = NodeCustomProperty::getCustomProperty(this);
    ORVAudioManager* audio = pageManager ? pageManager->audioManager : nullptr;
    // A node without a sound name stays silent: soundChannel is not set here, and the volume and
    // drag code test it before use.
    if (sound.empty() || !audio) return;
    soundChannel = audio->loadAndPlayFX(sound, true, 1, "");
    // The sound is started muted on entry, so a drag only has to raise the volume.
    setSoundVolume(0.0f);
}

void prefab_gestures::setSoundVolume(float volume) {
    if (soundChannel) soundChannel->setVolume(volume);
}

// The hit area is the bounding box of the first child, in this node's own space. A node without
// children is never hit.
bool prefab_gestures::isInside(const Touch* touch) const {
    if (getChildren().empty()) return false;
    return getChildren().front()->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
}

bool prefab_gestures::TouchBegan(Touch* touch, Event* event) {
    // The pair is looked up on touch, when the node has a parent whose children can be searched,
    // and again on later touches while imagen1 has not been found. For a paired image, one of the
    // two results is the node itself.
    if (!firstImage && getParent()) {
        firstImage = dynamic_cast<prefab_gestures*>(getParent()->getChildByName(FIRST_NAME));
        secondImage = dynamic_cast<prefab_gestures*>(getParent()->getChildByName(SECOND_NAME));
    }
    if (firstImage && secondImage) paired = true;
    if (isInside(touch)) {
        // touchCount serves nodes outside a pair; paired images use the counters chosen by name
        // below.
        if (!paired) {
            ++touchCount;
            touched = true;
        }
        if (getName() == FIRST_NAME) {
            ++firstImageTouchCount;
            firstImageTouched = true;
            if (secondImageTouchCount != 0 && secondImage) secondImage->touchListener->setEnabled(false);
        } else if (getName() == SECOND_NAME) {
            ++secondImageTouchCount;
            secondImageTouched = true;
            if (firstImageTouchCount != 0 && firstImage) firstImage->touchListener->setEnabled(false);
        }
        // Keeps a drag on the node from turning the page; TouchEnded allows swiping again.
        if (pageManager) pageManager->setCanSwipe(false);
        // Stops a touch on one image of the pair from reaching listeners further down as well,
        // such as that of an overlapping partner.
        if (paired && event) event->stopPropagation();
    }
    // The recogniser is told of touches outside the node too, and returning true claims them, so
    // their moves and ends arrive here.
    recognizer->onTouchBegan(touch, event);
    return true;
}

void prefab_gestures::TouchMoved(Touch* touch, Event* event) {
    if (!isInside(touch)) return;
    // Exactly one counted finger drags; a second one ends dragging and opens the way to rotation
    // below.
    const bool draggable = (getName() == FIRST_NAME && firstImageTouchCount == 1) ||
                           (getName() == SECOND_NAME && secondImageTouchCount == 1) ||
                           (!paired && touchCount == 1);
    if (draggable) {
        if (touchCount <= 1) {
            const Vec2 to = getPosition() + (touch->getLocation() - touch->getPreviousLocation());
            const Size visible = Director::getInstance()->getVisibleSize();
            // Each axis is checked by itself, so the node slides along an edge instead of sticking
            // to it. With a visible width of 640, a step from x = 630 to 645 is dropped while the
            // y part of the same step still applies.
            const bool inX = to.x > 0 && to.x < visible.width;
            const bool inY = to.y > 0 && to.y < visible.height;
            if (inX && inY)
                setPosition(to);
            else if (inX)
                setPositionX(to.x);
            else if (inY)
                setPositionY(to.y);
        }
        if (soundChannel) {
            // Each move restarts the 0.1 second wait before silence. Without stopping the earlier
            // action by its tag, it would mute the sound in the middle of a drag.
            stopActionByTag(SOUND_ACTION_TAG);
            setSoundVolume(1.0f);
            Action* silence = Sequence::create(DelayTime::create(SOUND_HOLD),
                                               CallFunc::create([this] { setSoundVolume(0.0f); }));
            silence->setTag(SOUND_ACTION_TAG);
            runAction(silence);
        }
    }
    // The recogniser sees moves only once two fingers are counted, so dragging with one finger
    // makes it deliver no pans.
    if (touchCount == 2 || firstImageTouchCount == 2 || secondImageTouchCount == 2) {
        auto atTwo = [](const prefab_gestures* view) {
            return view->firstImageTouchCount == 2 || view->secondImageTouchCount == 2;
        };
        // With two fingers on both images of the pair at once, neither passes its moves on. The
        // lambda may use both pointers because paired is set only after both were found.
        if (!(paired && atTwo(firstImage) && atTwo(secondImage))) recognizer->onTouchMoved(touch, event);
    }
}

void prefab_gestures::TouchEnded(Touch* touch, Event* event) {
    if (firstImageTouchCount == 2 || (secondImage && secondImage->secondImageTouchCount == 0))
        firstImageReleaseAllowed = true;
    if (isInside(touch)) {
        if (getName() == FIRST_NAME) {
            if (firstImageTouched && firstImageTouchCount > 0) --firstImageTouchCount;
            if (firstImageTouchCount == 0) firstImageTouched = false;
            if (secondImage) secondImage->touchListener->setEnabled(true);
            if (secondImageTouchCount == 2) --secondImageTouchCount;
        } else if (getName() == SECOND_NAME) {
            if (secondImageTouched && secondImageTouchCount > 0) --secondImageTouchCount;
            if (secondImageTouchCount == 0) secondImageTouched = false;
            if (firstImage) firstImage->touchListener->setEnabled(true);
            if (firstImageTouchCount == 2) --firstImageTouchCount;
        } else {
            if (touched && touchCount > 0) --touchCount;
            if (touchCount == 0) touched = false;
        }
    } else if (touchCount >= 1) {
        // A finger can slide off the node before it lifts. Its count is lowered here, or the test
        // below would keep page swiping off.
        --touchCount;
    } else if (secondImageTouchCount >= 1) {
        --secondImageTouchCount;
    } else if (firstImageTouchCount > 1) {
        --firstImageTouchCount;
    } else if (firstImageTouchCount > 0 && firstImageReleaseAllowed) {
        firstImageReleaseAllowed = false;
        --firstImageTouchCount;
    }
    if (touchCount == 0 && firstImageTouchCount == 0 && secondImageTouchCount == 0 && pageManager)
        pageManager->setCanSwipe(true);
    // The correction belongs to the rotation that just ended; the next one starts from zero.
    rotationOffset = 0.0f;
    recognizer->onTouchEnded(touch, event);
}

void prefab_gestures::TouchCancelled(Touch* touch, Event* event) {
    recognizer->onTouchCancelled(touch, event);
}

// The gesture's angle is added to the angle the node had when the gesture began, so a new rotation
// continues from where the node stands. A node at 30 degrees and a gesture of 10 give 40.
bool prefab_gestures::onGestureRotation(TGestureRotation* rotation) {
    const float g = rotation->getRotation();
    if (rotation->getID() != seenRotationGestureID) {
        seenRotationGestureID = rotation->getID();
        rotationBase = getRotation();
    }
    // A jump of more than 50 degrees, as when the measured angle wraps from 180 to -180, is
    // absorbed instead of shown. With the node at 40, base 30 and offset 0, a gesture of 80 asks
    // for 110; the offset becomes -80 and the base 40, so the node stays at 40, and a following 85
    // turns it to 45.
    if (std::fabs(getRotation() - (g + rotationBase + rotationOffset)) > ROTATION_JUMP) {
        rotationOffset = -g;
        rotationBase = getRotation();
    }
    setRotation(g + rotationBase + rotationOffset);
    return false;
}
