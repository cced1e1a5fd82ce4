#pragma once
// The first scene of every run: the intro video over black, while the page manager is built.

#include "stage/media/VideoPlayer.h"
#include "stage/nodes/Node.h"

class ORVManager;
namespace stage {
class Scene;
}

class ORVCustomizedVideoPlayer : public stage::VideoPlayer {
public:
    static ORVCustomizedVideoPlayer* create() { return stage::createRef<ORVCustomizedVideoPlayer>(); }
};

class ORVVideoIntro : public stage::Node {
public:
    static stage::Scene* createScene();
    static ORVVideoIntro* create() { return stage::createRef<ORVVideoIntro>(); }
    ~ORVVideoIntro() override;
    bool init() override;
    void onEnter() override;
    void videoEventCallback(stage::Ref* sender, stage::VideoPlayer::EventType event);

    ORVManager* manager = nullptr;
    ORVCustomizedVideoPlayer* player = nullptr;

private:
    // Goes on to the book once, whatever ends the intro.
    void leave();
    bool _left = false;
};
