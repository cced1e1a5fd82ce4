#pragma once
// A scene file's timeline: key-framed node properties and frame events, bound by action tag to
// the subtree of the node that runs it, played by clip or frame range. It runs as an action.

#include "stage/actions/Action.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace stage {

namespace timeline {
class Data;
}

class Timeline : public Action {
public:
    // Made by SceneLoader::createTimeline.
    static Timeline* create(timeline::Data* data);
    ~Timeline() override;

    // Plays the named clip from its first frame (or from a frame set just before with
    // setCurrentFrame, when it lies in the clip). A clip the timeline does not have plays nothing
    // and changes nothing.
    bool play(const std::string& clipName, bool loop);
    // Plays the frames from `start` to `end` (both within the duration).
    bool playFrames(int start, int end, bool loop);
    // Shows the frame and stops there.
    void pauseAtFrame(int frame);
    void pause();
    void resume();
    bool isPlaying() const { return _playing; }

    // Frames advance at 60 a second times this speed (the file's speed by default); a negative
    // speed stops them, one that is not a finite number is ignored.
    void setTimeSpeed(float speed);
    float getTimeSpeed() const { return _speed; }

    // Moves to the frame and shows it; a later play() of a clip holding the frame starts there.
    void setCurrentFrame(int frame);
    int getCurrentFrame() const;
    // The frame range being played, or the whole timeline before anything played.
    int getStartFrame() const { return _start; }
    int getEndFrame() const { return _end; }
    // Last frame of the timeline.
    int getDuration() const;
    bool hasClip(const std::string& clipName) const;
    // The clip being played, or "" for a frame range.
    const std::string& getCurrentClip() const { return _clip; }

    // Called each time the named clip reaches its last frame while it is the one playing
    // (every pass when it loops). Set it after or before play(); an empty function removes it.
    void setClipEndCallback(const std::string& clipName, std::function<void()> callback);
    // Called each time any play reaches the last frame of its range.
    void setLastFrameCallback(std::function<void()> callback) { _lastFrameCallback = std::move(callback); }
    // Called with the name and frame of each frame event the play passes.
    void setFrameEventCallback(std::function<void(const std::string& name, int frame)> callback) {
        _frameEventCallback = std::move(callback);
    }

    // A timeline over the same frames with its own play state; callbacks are not copied.
    Timeline* clone() const override;
    Timeline* reverse() const override { return clone(); }
    // Binds the tracks to the target's subtree; a clone of the same timeline already running on
    // the target is stopped, so replays do not pile up.
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // A timeline stays on its node until it is stopped.
    bool isDone() const override { return false; }

private:
    Timeline() = default;
    void bind(bool onlyMissing);
    void applyFrame(float frame);
    void fireEvents(int upTo);
    bool reachEnd();

    timeline::Data* _data = nullptr;
    std::vector<WeakPtr<Node>> _bound; // one per track
    float _speed = 1.0f;
    double _time = 0.0; // in frames
    int _start = 0;
    int _end = 0;
    bool _loop = false;
    bool _playing = false;
    std::string _clip;
    int _pendingStart = -1;
    int _lastEventFrame = -1;
    unsigned _generation = 0;
    std::map<std::string, std::function<void()>> _clipEndCallbacks;
    std::function<void()> _lastFrameCallback;
    std::function<void(const std::string&, int)> _frameEventCallback;
};

} // namespace stage
