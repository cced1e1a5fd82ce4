#include "Book/valdemar/View_valdemar_P26_skeleton.h"

#include "skeleton/BoundingBoxAttachment.h"
#include "stage/core/Touch.h"

using namespace stage;

void View_valdemar_P26_skeleton::onEnter() {
    Node::onEnter();
    // No animation: the skeleton stands in its setup pose until a reaction plays. The flags and
    // the track count are kept when the camera sway makes the view enter again.
    spine = loadSpine("spine_valdemar_p26_esqueleto");
    if (spine) addChild(spine);
    loadSound(fxSkeleton, "fx_valdemar_p26_esqueleto");
    loadSound(fxEye, "fx_valdemar_p26_ojo");
    loadSound(fxJaw, "fx_valdemar_p26_mandibula");
    loadSound(fxCreak, "fx_valdemar_p26_crujidos");
}

bool View_valdemar_P26_skeleton::onTouchBegan(Touch* touch, Event*) {
    if ((!eyeActive && !jawActive) || !spine) return true;
    const skeleton::BoundingBoxAttachment* box =
        spine->getBoundingBoxAttachmentAt(spine->convertToNodeSpace(touch->getLocation()));
    if (!box) return true;
    std::string reaction = box->getName();
    if (reaction == "hit_ojo") {
        reaction = "ojo";
        eyeActive = false;
        playSound(fxEye);
    } else if (reaction == "hit_mandibula") {
        reaction = "mandibula";
        jawActive = false;
        playSound(fxJaw);
    }
    if (spine->findAnimation(reaction)) {
        skeleton::TrackEntry* entry = spine->setAnimation(nextTrack, reaction, false);
        // The end comes before the entry is let go, so the entry may still be written to.
        spine->setTrackEndListener(entry, [](skeleton::TrackEntry* ending) { ending->setTimeScale(0); });
    }
    ++nextTrack;
    return true;
}

void View_valdemar_P26_skeleton::animate() {
    auto* stopReacting = CallFunc::create([this] { eyeActive = jawActive = false; });
    if (spine) spine->setAnimation(0, "reposo", false);
    runAction(Sequence::create(DelayTime::create(REACTIVE_SECONDS), stopReacting));
    playSound(fxSkeleton);
    playSound(fxCreak);
}
