#pragma once
// The base of the book's story views (CRTP over the plain node): creation, a began-only touch
// listener that does not swallow, the skeleton member and the tap gate with its re-arm forms.
// A view holds only its own steps; a view that reacts only through its page declares
//
//     static constexpr bool TOUCH_LISTENER = false;

#include "Managers/ORVAudioManager.h"
#include "Pages/ORVNodeLookup.h"
#include "Utils/ORVSpine.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Ref.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/loader/ClassReader.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/Timeline.h"

#include <string>
#include <vector>

template <class T> class ORVStoryView : public stage::Node {
public:
    static constexpr bool TOUCH_LISTENER = true;

    // Null when init fails.
    static T* create() { return stage::createRef<T>(); }

    bool init() override {
        if (!stage::Node::init()) return false;
        if (T::TOUCH_LISTENER) {
            auto* listener = stage::EventListenerTouchOneByOne::create();
            listener->setSwallowTouches(false);
            listener->onTouchBegan = [this](stage::Touch* t, stage::Event* e) { return onTouchBegan(t, e); };
            getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        }
        return true;
    }

    virtual bool onTouchBegan(stage::Touch*, stage::Event*) { return true; }

    // The last skeleton made (a container that takes the view over makes it load a new one).
    skeleton::SkeletonAnimation* spine = nullptr;
    // Armed: a tap may start the reaction; cleared by that tap until the re-arm.
    bool canAnimate = true;

protected:
    // A skeleton of the book by name, at scale 1 (null, logged by the loader, when it is missing).
    static skeleton::SkeletonAnimation* loadSpine(const std::string& name) {
        return ORVSpine::loadSpineNamed(name, 1, "", "");
    }
    // `spine` made, looping `idle` on track 0 and added to the view; null (nothing added) when the
    // skeleton is missing.
    skeleton::SkeletonAnimation* showLooping(const std::string& name, const std::string& idle) {
        spine = loadSpine(name);
        if (!spine) return nullptr;
        spine->setAnimation(0, idle, true);
        addChild(spine);
        return spine;
    }
    const std::string& customProperty() const { return stage::NodeCustomProperty::getCustomProperty(this); }

    // The view touch rule: the touch, in the view's space, inside the skeleton's box.
    bool touchInSpine(const stage::Touch* touch) const {
        return spine && spine->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch));
    }
    // The tap gate: true once for a hit while armed, which makes the view busy.
    bool takeTap(bool hit) {
        if (!hit || !canAnimate) return false;
        canAnimate = false;
        return true;
    }

    // The no-effect form: a hit on the skeleton makes the view busy, and nothing else happens.
    bool tapWithoutEffect(const stage::Touch* touch) {
        takeTap(touchInSpine(touch));
        return true;
    }

    // The re-arm forms. Track end: when the reaction's entry stops being its track's current one.
    void rearmOnTrackEnd(skeleton::TrackEntry* entry) {
        if (!spine || !entry) return;
        spine->setTrackEndListener(entry, [self = stage::WeakPtr<T>(me())](skeleton::TrackEntry*) {
            if (T* view = self.get()) view->canAnimate = true;
        });
    }
    // Clip end: when the clip played on the timeline reaches its last frame.
    void rearmOnClipEnd(stage::Timeline* timeline, const std::string& clip) {
        if (!timeline) return;
        timeline->setClipEndCallback(clip, [self = stage::WeakPtr<T>(me())] {
            if (T* view = self.get()) view->canAnimate = true;
        });
    }
    // Sequence: the steps run on the view, then the view is armed again.
    void rearmAfter(std::vector<stage::FiniteTimeAction*> steps) {
        steps.push_back(stage::CallFunc::create([this] { canAnimate = true; }));
        runAction(stage::Sequence::create(steps));
    }

    // A sound the view plays: loaded once, also when a container makes the view enter again.
    static void loadSound(FMOD::Sound*& member, const std::string& name) {
        if (!member) member = ORVAudioManager::sharedORVAudioManager()->loadFX(name, false, "");
    }
    static void playSound(FMOD::Sound* sound) {
        if (sound) ORVAudioManager::sharedORVAudioManager()->playFX(sound, 1);
    }

    // The node at `path` below the view, or below `from`; checked, and logged once when missing.
    template <class N = stage::Node> N* find(const std::string& path) { return lookup.find<N>(this, path); }
    template <class N = stage::Node> N* find(const stage::Node* from, const std::string& path) {
        return lookup.find<N>(from, path);
    }

    ORVNodeLookup lookup{orvClassName<T>()};

private:
    T* me() { return static_cast<T*>(this); }
};
