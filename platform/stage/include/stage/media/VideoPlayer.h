#pragma once
// The video player widget: plays a video file at its rectangle, above the rest of its scene as a
// platform video view would lie over the GL surface, with the picture's aspect ratio kept if asked,
// and its sound through the engine's mixer. Decoding (FFmpeg's libraries) runs on a worker thread
// a few pictures ahead; the main thread uploads the newest due picture into one texture. Pictures
// are timed by their time stamps on the engine clock, so a simulated run shows the same picture at
// the same time every run; in real time a decoder that falls behind drops pictures.

#include "stage/base/Ref.h"
#include "stage/media/AudioMixer.h"
#include "stage/nodes/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class AudioStream;
class Texture2D;
class VideoDecoder;
class VideoWorker;

class VideoPlayer : public Node {
public:
    // In this order of values; ERROR comes after the four playback events.
    enum class EventType { PLAYING = 0, PAUSED, STOPPED, COMPLETED, ERROR };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static VideoPlayer* create();
    bool init() override;
    ~VideoPlayer() override;

    // Found through the search paths; the container's header is read here (no picture is decoded
    // on this thread). A file that cannot be read or is not a playable video is logged and makes
    // every play() report ERROR.
    void setFileName(const std::string& fileName);
    const std::string& getFileName() const { return _fileName; }

    // Starts from the beginning, or goes on after pause(). Time runs while the player is in the
    // running scene, on the engine clock; COMPLETED follows once the last picture has been shown
    // for its time. A file that fails while decoding reports ERROR if it showed nothing, else
    // COMPLETED after its last good picture.
    void play();
    // Holds the picture and the sound (and pauses the node, as Node::pause does); resume() goes
    // on like play(). Leaving and entering the scene change neither: off the scene time stops.
    void pause() override;
    void resume() override;
    // Back to the beginning: the picture goes, the sound stops; no COMPLETED follows.
    void stop();
    bool isPlaying() const { return _state == State::Playing; }

    // Letterbox (or pillarbox) the picture inside the content rectangle instead of stretching it.
    void setKeepAspectRatioEnabled(bool enabled) { _keepAspectRatio = enabled; }
    bool isKeepAspectRatioEnabled() const { return _keepAspectRatio; }

    // One listener; events arrive on the main thread, each once, from the frame after the call
    // that caused them (so a listener set right after play() still hears it).
    void addEventListener(const EventCallback& callback) { _listener = callback; }

    // Seconds, from the container; 0 without a readable file.
    double getDuration() const { return _duration; }
    // The playing time: the picture on show is the one due at this time.
    double getCurrentTime() const { return _elapsed; }
    // The picture size from the video stream (0 × 0 without a readable file).
    Size getVideoSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    // Where the picture is shown, in this node's space: the content rectangle, or with the aspect
    // ratio kept, the largest rectangle of the video's shape centred in it.
    Rect getVideoRect() const;
    // The mixer voice of the sound track while one plays (kNoHandle otherwise).
    AudioMixer::Handle getSoundVoice() const { return _voice; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    VideoPlayer();

private:
    enum class State { Idle, Playing, Paused, Completed };

    void post(EventType type);
    void deliver();
    // Decoding runs while the player is playing or paused in the running scene.
    void startDecoding();
    void stopDecoding(bool stopSound);
    void upload(const std::uint8_t* rgba);

    std::string _fileName;
    std::string _fullPath;
    // The decoder that read the header, handed to the first worker.
    std::unique_ptr<VideoDecoder> _probed;
    bool _readable = false;
    double _duration = 0;
    int _width = 0;
    int _height = 0;
    bool _hasAudio = false;
    bool _keepAspectRatio = false;

    State _state = State::Idle;
    double _elapsed = 0;
    bool _clockStarted = false;
    // The node's own pause and resume while it leaves or enters the scene.
    bool _changingScene = false;
    std::unique_ptr<VideoWorker> _worker;
    std::shared_ptr<AudioStream> _sound;
    AudioMixer::Handle _voice = AudioMixer::kNoHandle;
    RefPtr<Texture2D> _texture;
    bool _hasPicture = false;

    EventCallback _listener;
    std::vector<EventType> _pending;
};

} // namespace stage
