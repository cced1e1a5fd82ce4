#pragma once
// The zombie of valdemar p18: two taps each play "tap" with its sound and a vibration; the third
// (or the page, through animate()) transforms it for the rest of the visit and tells the page.

#include "Pages/ORVStoryView.h"

#include <functional>

class View_valdemar_P18_zombie : public ORVStoryView<View_valdemar_P18_zombie> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The transformation: taps are ignored from now on, the callback (when set) is called.
    void animate();
    // Replaces the callback animate() calls.
    void setOnBlockAnimationEventListener(const std::function<void()>& callback) {
        onBlockAnimation = callback;
    }

    int taps = 0;
    // Whether taps are considered at all.
    bool active = true;
    std::function<void()> onBlockAnimation;
    FMOD::Sound* fx = nullptr;
    FMOD::Sound* transformFx = nullptr;
};

using View_valdemar_P18_zombieReader = stage::ClassReader<View_valdemar_P18_zombie>;
