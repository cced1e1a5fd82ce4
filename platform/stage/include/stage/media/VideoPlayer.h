#pragma once
// The video player widget: plays an MP4 file at its rectangle on the engine clock, as a black
// picture kept to the video's aspect ratio, and reports what it does to its event listener.

#include "stage/media/VideoFileInfo.h"
#include "stage/nodes/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace stage {

class VideoPlayer : public Node {
public:
    // In this order of values; ERROR comes after the four playback events.
    enum class EventType { PLAYING = 0, PAUSED, STOPPED, COMPLETED, ERROR };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static VideoPlayer* create();
    bool init() override;

    // Found through the search paths; the header is read here. A file that cannot be read or
    // parsed is logged and makes every play() report ERROR.
    void setFileName(const std::string& fileName);
    const std::string& getFileName() const { return _fileName; }

    // Starts from the beginning, or goes on after pause(). Time runs while the player is in the
    // running scene, on the engine clock; COMPLETED follows when the header's duration has passed.
    void play();
    void pause();
    // Back to the beginning; no COMPLETED follows.
    void stop();
    bool isPlaying() const { return _state == State::Playing; }

    // Letterbox (or pillarbox) the picture inside the content rectangle instead of stretching it.
    void setKeepAspectRatioEnabled(bool enabled) { _keepAspectRatio = enabled; }
    bool isKeepAspectRatioEnabled() const { return _keepAspectRatio; }

    // One listener; events arrive on the main thread, from the frame after the call that caused
    // them (so a listener set right after play() still hears it).
    void addEventListener(const EventCallback& callback) { _listener = callback; }

    // Seconds, from the header; 0 without a readable file.
    double getDuration() const { return _info.getDuration(); }
    double getCurrentTime() const { return _elapsed; }
    // The picture size from the header (0 × 0 when it gives none).
    Size getVideoSize() const { return Size(_info.getWidth(), _info.getHeight()); }
    // Where the picture is shown, in this node's space: the content rectangle, or with the aspect
    // ratio kept, the largest rectangle of the video's shape centred in it.
    Rect getVideoRect() const;

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    VideoPlayer() = default;

private:
    enum class State { Idle, Playing, Paused, Completed };

    void post(EventType type);

    std::string _fileName;
    VideoFileInfo _info;
    bool _readable = false;
    std::string _problem = "no file set";
    bool _keepAspectRatio = false;
    State _state = State::Idle;
    double _elapsed = 0;
    EventCallback _listener;
    std::vector<EventType> _pending;
};

} // namespace stage
