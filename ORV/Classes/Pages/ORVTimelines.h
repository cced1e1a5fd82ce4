#pragma once
// The two ways pages and views play scene-file timelines. Direct: the file's timeline runs on a
// node and plays a clip. Cloned: a kept timeline is cloned for each replay (the engine stops an
// earlier clone of it on the same node). A clip the timeline does not have plays nothing and its
// end callback never comes.

#include <functional>
#include <string>

namespace stage {
class Node;
class Timeline;
} // namespace stage

class ORVTimelines {
public:
    // Runs the timeline of `path` on `on` and plays `clip`; the timeline, or null (logged by the
    // loader) when the file cannot be read.
    static stage::Timeline* play(stage::Node* on, const std::string& path, const std::string& clip,
                                 bool loop);
    // Runs a clone of `timeline` on `on`, plays `clip` and calls `onEnd` when it reaches its last
    // frame; the clone, or null without a timeline or a node.
    static stage::Timeline* replay(stage::Node* on, const stage::Timeline* timeline, const std::string& clip,
                                   bool loop, std::function<void()> onEnd = nullptr);
};
