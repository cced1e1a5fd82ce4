// A scene file's timeline as the prefab views use it: the file's tree is built and runs its own
// timeline, each clip in turn and then the whole range, while frames step.
#include "FuzzSupport.h"
#include "stage/core/Director.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/Node.h"
#include "stage/nodes/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::engine();
    static stage::Scene* stageScene = [] {
        stage::Scene* scene = stage::Scene::create();
        scene->retain();
        stage::Director::getInstance()->runWithScene(scene);
        return scene;
    }();
    const std::string path = orvfuzz::writeInput("timeline.csb", data, size);
    stage::Timeline* timeline = stage::SceneLoader::createTimeline(path);
    if (timeline) {
        // Kept: running its clone below stops it.
        stage::RefPtr<stage::Timeline> kept(timeline);
        stage::Node* tree = stage::SceneLoader::createNode(path);
        if (!tree) tree = stage::Node::create();
        stageScene->addChild(tree);
        tree->runAction(timeline);
        timeline->setFrameEventCallback([](const std::string&, int) {});
        for (const char* clip : {"animation", "animation1", "animation2", "animation3"}) {
            timeline->setClipEndCallback(clip, [timeline] { timeline->pause(); });
            if (timeline->play(clip, false)) orvfuzz::step(4);
        }
        timeline->playFrames(0, timeline->getDuration(), true);
        orvfuzz::step(4);
        timeline->setCurrentFrame(timeline->getDuration() / 2);
        timeline->pauseAtFrame(timeline->getDuration());
        if (stage::Timeline* copy = timeline->clone()) {
            tree->runAction(copy);
            copy->playFrames(timeline->getDuration() / 3, timeline->getDuration(), false);
            orvfuzz::step(2);
        }
        tree->removeFromParentAndCleanup(true);
    }
    orvfuzz::endInput();
    return 0;
}
