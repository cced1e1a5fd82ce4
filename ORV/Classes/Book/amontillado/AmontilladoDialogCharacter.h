#pragma once
// What the two characters of amontillado p5 share: an idle that mixes into "tap", and a tap on
// the skeleton that plays "tap" once, calls the page back and arms the view again when "tap"
// hands over to the idle. Each character adds its own steps in `react`.

#include "Book/amontillado/AmontilladoReactions.h"
#include "Pages/ORVStoryView.h"

#include <functional>

template <class T> class AmontilladoDialogCharacter : public ORVStoryView<T> {
public:
    bool onTouchBegan(stage::Touch* touch, stage::Event*) override {
        if (this->touchInSpine(touch)) animate();
        return true;
    }

    // The tap reaction, while the view is armed.
    void animate() {
        if (!this->spine || !this->takeTap(true)) return;
        skeleton::TrackEntry* entry = AmontilladoReactions::react(this->spine, "tap", "reposo");
        this->spine->setTrackEndListener(
            entry, [self = stage::WeakPtr<T>(static_cast<T*>(this))](skeleton::TrackEntry*) {
                if (T* view = self.get()) view->rearm();
            });
        if (haveToAppearDialogListener) haveToAppearDialogListener();
        static_cast<T*>(this)->react();
    }

    void setOnHaveToAppearDialogEventListener(const std::function<void()>& listener) {
        haveToAppearDialogListener = listener;
    }

    std::function<void()> haveToAppearDialogListener;

protected:
    // The character's own steps of a reaction, and of the re-arm.
    void react() {}
    void rearm() { this->canAnimate = true; }

    skeleton::SkeletonAnimation* loadCharacter(const std::string& name) {
        this->spine = ORVStoryView<T>::loadSpine(name);
        if (this->spine) AmontilladoReactions::idle(this->spine, "reposo", "tap");
        return this->spine;
    }
};
