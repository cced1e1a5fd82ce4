#pragma once
// The scratched face of dorado: a scratching sound that swells while the finger moves over the
// scratch-off layer and fades soon after it stops.

#include "Pages/ORVStoryPage.h"

namespace FMOD {
class Channel;
}

class dorado_p3 : public ORVStoryPage<dorado_p3> {
public:
    static constexpr float RISE_PER_SECOND = 1.5f;
    static constexpr float FALL_PER_SECOND = 2.5f;
    static constexpr float HOLD_SECONDS = 0.05f;

    static void registerReaders();

    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;

    FMOD::Channel* channel = nullptr;
    float volume = 0;
    float idleTime = 0;
    bool touched = false;

private:
    void setVolume(float value);
};

using dorado_p3Reader = stage::ClassReader<dorado_p3>;
