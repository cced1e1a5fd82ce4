/*
 * Starts a scene-file timeline on a node, either freshly read from its path or cloned from one the
 * caller keeps. In both cases the timeline is first run as an action on the node and then told
 * which clip to play.
 */
#include "Pages/ORVTimelines.h"

#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/Node.h"

stage::Timeline* ORVTimelines::play(stage::Node* on, const std::string& path, const std::string& clip,
                                    bool loop) {
    if (!on) return nullptr;
    stage::Timeline* timeline = stage::SceneLoader::createTimeline(path);
    if (!timeline) return nullptr;
    on->runAction(timeline);
    timeline->play(clip, loop);
    return timeline;
}

stage::Timeline* ORVTimelines::replay(stage::Node* on, const stage::Timeline* timeline,
                                      const std::string& clip, bool loop, std::function<void()> onEnd) {
    if (!on || !timeline) return nullptr;
    stage::Timeline* clone = timeline->clone();
    on->runAction(clone);
    clone->play(clip, loop);
    // The callback goes on the clone, so the kept timeline and later replays do not inherit it.
    if (onEnd) clone->setClipEndCallback(clip, std::move(onEnd));
    return clone;
}
