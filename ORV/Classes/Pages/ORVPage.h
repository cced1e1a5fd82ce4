#pragma once
// The base of every page: stops the effects of the page being left, re-allows turning on entry,
// resets the transition settings, fades the music in, and advances the audio every frame.

#include "stage/nodes/Node.h"

class ORVManager;

class ORVPage : public stage::Node {
public:
    ~ORVPage() override;
    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // Called when a music fade of the audio manager ends.
    virtual void fadeMusicDidEnd() {}
    virtual void showMenu();
    virtual void turnForwardPage();
    virtual void turnBackPage();

    static void turnFlashOff();

    ORVManager* manager = nullptr;
};
