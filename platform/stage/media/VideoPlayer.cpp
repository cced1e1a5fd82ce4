/*
 * A scene node that plays a video file with its sound. Setting a file opens it at once to learn
 * its size and duration; playing hands that decoder to a worker. Each update() advances the clock,
 * uploads the picture that is due into a texture and looks for the end, and draw() shows the
 * texture fitted into the node. Leaving the scene drops the worker but keeps state and time, so
 * entering again goes on from there. Events are collected and delivered later on the main thread.
 */
#include "stage/media/VideoPlayer.h"

#include "VideoWorker.h"
#include "stage/base/Log.h"
#include "stage/core/Clock.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/io/FileUtils.h"
#include "stage/media/AudioStream.h"
#include "stage/media/VideoDecoder.h"
#include "stage/nodes/Scene.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"

#include <algorithm>
#include <new>

namespace stage {

VideoPlayer* VideoPlayer::create() {
    auto* player = new (std::nothrow) VideoPlayer();
    if (player && player->init()) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

bool VideoPlayer::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() {
    stopDecoding(true);
}

void VideoPlayer::setFileName(const std::string& fileName) {
    // The worker goes first, since it was built for the old path, size and sound.
    stopDecoding(true);
    _fileName = fileName;
    _state = State::Idle;
    _elapsed = 0;
    _hasPicture = false;
    _probed.reset();
    _readable = false;
    _duration = 0;
    _width = _height = 0;
    _hasAudio = false;

    _fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    std::string error = "file not found";
    // The opened decoder is kept for the first start, which then need not open the file again.
    if (!_fullPath.empty()) _probed = VideoDecoder::open(_fullPath, error);
    if (!_probed) {
        log("VideoPlayer: cannot play \"%s\": %s", fileName.c_str(), error.c_str());
        return;
    }
    _readable = true;
    _duration = _probed->duration();
    _width = _probed->width();
    _height = _probed->height();
    _hasAudio = _probed->hasAudio();
}

void VideoPlayer::play() {
    if (!_readable) {
        if (_fileName.empty()) log("VideoPlayer: play without a file");
        post(EventType::ERROR);
        return;
    }
    // The base version on purpose: this class's resume() calls play() while paused and would come
    // back here.
    if (isPaused()) Node::resume();
    if (_state == State::Playing) return;
    if (_state == State::Paused) {
        _state = State::Playing;
        if (_voice) AudioMixer::shared().setPaused(_voice, false);
        // Does nothing when the worker is still there; it makes a new one if the node has left the
        // scene in the meantime.
        startDecoding();
        post(EventType::PLAYING);
        return;
    }
    // A fresh start from Idle or Completed. A completed run still has its worker, and
    // startDecoding would keep that one.
    stopDecoding(true);
    _elapsed = 0;
    _hasPicture = false;
    _state = State::Playing;
    startDecoding();
    post(EventType::PLAYING);
}

void VideoPlayer::pause() {
    Node::pause();
    // onEnter and onExit set the flag around the base calls, so a pause made from inside them
    // leaves the playback state alone.
    if (_changingScene || _state != State::Playing) return;
    _state = State::Paused;
    if (_voice) AudioMixer::shared().setPaused(_voice, true);
    post(EventType::PAUSED);
}

void VideoPlayer::resume() {
    Node::resume();
    if (!_changingScene && _state == State::Paused) play();
}

void VideoPlayer::stop() {
    if (_state != State::Playing && _state != State::Paused) return;
    stopDecoding(true);
    _state = State::Idle;
    _elapsed = 0;
    _hasPicture = false;
    post(EventType::STOPPED);
}

// Called when playing starts and when the node enters a scene, and acts once both hold: play() off
// the scene only sets the state, and onEnter() then starts the worker.
void VideoPlayer::startDecoding() {
    if (_worker || !_readable || !isRunning()) return;
    if (_state != State::Playing && _state != State::Paused) return;
    AudioMixer& mixer = AudioMixer::shared();
    if (_hasAudio) {
        _sound = AudioStream::createFed(mixer.sampleRate());
        // Silent until the first picture shows, so both start together.
        AudioMixer::PlayOptions options;
        options.paused = true;
        _voice = mixer.play(_sound, options);
    }
    // The move leaves _probed empty, so later starts pass null along with the path. _elapsed is
    // the time to go on from.
    _worker = std::make_unique<VideoWorker>(std::move(_probed), _fullPath, _width, _height, _elapsed, _sound);
    // The time stands still until the first update with this worker.
    _clockStarted = false;
}

void VideoPlayer::stopDecoding(bool stopSound) {
    // The worker goes before the stream, which it was given to fill.
    _worker.reset();
    if (_voice && stopSound) AudioMixer::shared().stop(_voice);
    _voice = AudioMixer::kNoHandle;
    _sound.reset();
}

void VideoPlayer::upload(const std::uint8_t* rgba) {
    const size_t size = static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4;
    if (!_texture) {
        auto* texture = new Texture2D();
        if (texture->initWithData(rgba, size, Texture2D::PixelFormat::RGBA8888, _width, _height))
            _texture = texture;
        // Gives up the reference from new; after a success _texture holds its own.
        texture->release();
    } else {
        _texture->updateWithData(rgba, size);
    }
    _hasPicture = _texture != nullptr;
}

Rect VideoPlayer::getVideoRect() const {
    const Size& area = getContentSize();
    const Size video = getVideoSize();
    if (!_keepAspectRatio || video.width <= 0 || video.height <= 0 || area.width <= 0 || area.height <= 0)
        return Rect(Vec2::ZERO, area);
    // The smaller factor fits both sides. A 1920 x 1080 video in a 400 x 400 area is scaled by
    // about 0.208 to 400 x 225 and starts at (0, 87.5).
    const float scale = std::min(area.width / video.width, area.height / video.height);
    const Size shown(video.width * scale, video.height * scale);
    return Rect((area.width - shown.width) * 0.5f, (area.height - shown.height) * 0.5f, shown.width,
                shown.height);
}

void VideoPlayer::onEnter() {
    _changingScene = true;
    Node::onEnter();
    _changingScene = false;
    scheduleUpdate();
    startDecoding();
}

void VideoPlayer::onExit() {
    // Off the scene nothing decodes; entering again goes on from the same time.
    stopDecoding(true);
    _changingScene = true;
    Node::onExit();
    _changingScene = false;
}

void VideoPlayer::post(EventType type) {
    _pending.push_back(type);
    // Only the first event of a batch queues a call, since deliver() takes all that have gathered
    // by then.
    if (_pending.size() > 1) return;
    // Through the main-thread queue: heard at the next frame even while the node is paused.
    WeakPtr<VideoPlayer> self(this);
    Director::getInstance()->getScheduler()->runOnMainThread([self] {
        if (VideoPlayer* player = self.get()) player->deliver();
    });
}

void VideoPlayer::deliver() {
    std::vector<EventType> events;
    // Taken out first: a listener that calls play() or stop() adds to a new batch with its own
    // call, not to the list being walked.
    events.swap(_pending);
    // The listener may drop the last reference to the player (a scene change).
    retain();
    for (EventType type : events)
        if (_listener) _listener(this, type);
    release();
}

void VideoPlayer::update(float dt) {
    if (_state == State::Playing && _worker) {
        // The first update adds no time and lets the sound go, so picture and sound begin together
        // at _elapsed.
        if (_clockStarted)
            _elapsed += dt;
        else if (_voice)
            AudioMixer::shared().setPaused(_voice, false);
        _clockStarted = true;

        // Headless runs on the simulated clock wait for the decoder, so every run shows the same.
        _worker->takeDue(_elapsed, Clock::isSimulated(),
                         [this](const std::uint8_t* rgba, double) { upload(rgba); });
        const VideoWorker::Status status = _worker->status();
        // Without a single picture the run is an error. A failure after some pictures counts as an
        // early end and is reported as completed below.
        if (status.failed && status.pictures == 0) {
            log("VideoPlayer: cannot play \"%s\": %s", _fileName.c_str(), status.error.c_str());
            stopDecoding(true);
            _state = State::Idle;
            _elapsed = 0;
            post(EventType::ERROR);
        } else if (status.ended && _worker->drained() && _elapsed + 1e-6 >= status.endTime) {
            if (status.failed)
                log("VideoPlayer: \"%s\" ends after its last good picture: %s", _fileName.c_str(),
                    status.error.c_str());
            // The texture is kept, so the last picture stays on screen until the player is stopped
            // or started again.
            _state = State::Completed;
            post(EventType::COMPLETED);
        }
    }
}

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !renderer->isActive()) return;
    if (_state == State::Idle || !_readable) return;
    const Rect r = getVideoRect();
    if (r.size.width <= 0 || r.size.height <= 0) return;

    V3F_C4B_T2F_Quad quad;
    // The corners are transformed here to go with the NO_MVP programs chosen below.
    quad.bl.vertices = transform.transformPoint(Vec3(r.getMinX(), r.getMinY(), 0));
    quad.br.vertices = transform.transformPoint(Vec3(r.getMaxX(), r.getMinY(), 0));
    quad.tl.vertices = transform.transformPoint(Vec3(r.getMinX(), r.getMaxY(), 0));
    quad.tr.vertices = transform.transformPoint(Vec3(r.getMaxX(), r.getMaxY(), 0));
    const uint8_t opacity = getDisplayedOpacity();
    RefPtr<Texture2D> texture = _hasPicture ? _texture : nullptr;
    ProgramState* state = nullptr;
    if (texture) {
        // The picture is opaque: premultiplied by the opacity it fades like any sprite.
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors =
            Color4B(opacity, opacity, opacity, opacity);
        // Rows from the top at v = 0.
        quad.tl.texCoords = Tex2F{0, 0};
        quad.tr.texCoords = Tex2F{1, 0};
        quad.bl.texCoords = Tex2F{0, 1};
        quad.br.texCoords = Tex2F{1, 1};
        state = ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_COLOR_NO_MVP);
    } else {
        // Black until the first picture is there.
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = Color4B(0, 0, 0, opacity);
        state = ProgramCache::getInstance()->getStockState(stock::POSITION_COLOR_NO_MVP);
    }
    // Everything is captured by value, the texture with a reference of its own, so the call can
    // run after draw() has returned.
    auto queue = [quad, texture, state](Renderer* target) {
        target->addQuad(quad, texture.get(), state, BlendFunc::ALPHA_PREMULTIPLIED);
    };
    Scene* scene = getScene();
    // The scene may take the call over; when it declines, or there is no scene, the quad is added
    // right away.
    if (!scene || !scene->drawOverScene(queue)) queue(renderer);
}

} // namespace stage
