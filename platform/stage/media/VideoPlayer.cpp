#include "stage/media/VideoPlayer.h"

#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"

#include <algorithm>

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

void VideoPlayer::setFileName(const std::string& fileName) {
    _fileName = fileName;
    _state = State::Idle;
    _elapsed = 0;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(fileName);
    std::string error;
    _readable = !path.empty() && VideoFileInfo::read(path, _info, error);
    if (path.empty()) error = "file not found";
    _problem = _readable ? std::string() : error;
    if (!_readable) log("VideoPlayer: cannot play \"%s\": %s", fileName.c_str(), error.c_str());
}

void VideoPlayer::play() {
    if (!_readable) {
        if (_fileName.empty()) log("VideoPlayer: play without a file");
        post(EventType::ERROR);
        return;
    }
    if (_state == State::Playing) return;
    if (_state != State::Paused) _elapsed = 0;
    _state = State::Playing;
    post(EventType::PLAYING);
}

void VideoPlayer::pause() {
    if (_state != State::Playing) return;
    _state = State::Paused;
    post(EventType::PAUSED);
}

void VideoPlayer::stop() {
    if (_state != State::Playing && _state != State::Paused) return;
    _state = State::Idle;
    _elapsed = 0;
    post(EventType::STOPPED);
}

Rect VideoPlayer::getVideoRect() const {
    const Size& area = getContentSize();
    const Size video = getVideoSize();
    if (!_keepAspectRatio || video.width <= 0 || video.height <= 0 || area.width <= 0 || area.height <= 0)
        return Rect(Vec2::ZERO, area);
    const float scale = std::min(area.width / video.width, area.height / video.height);
    const Size shown(video.width * scale, video.height * scale);
    return Rect((area.width - shown.width) * 0.5f, (area.height - shown.height) * 0.5f, shown.width,
                shown.height);
}

void VideoPlayer::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void VideoPlayer::post(EventType type) {
    _pending.push_back(type);
}

void VideoPlayer::update(float dt) {
    if (_state == State::Playing) {
        _elapsed += dt;
        // A frame that ends within a microsecond of the end counts as reaching it (float steps).
        if (_elapsed + 1e-6 >= _info.getDuration()) {
            _elapsed = _info.getDuration();
            _state = State::Completed;
            post(EventType::COMPLETED);
        }
    }
    if (_pending.empty()) return;
    std::vector<EventType> events;
    events.swap(_pending);
    // The listener may drop the last reference to the player (a scene change).
    retain();
    for (EventType type : events)
        if (_listener) _listener(this, type);
    release();
}

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !renderer->isActive()) return;
    if (_state == State::Idle || !_readable) return;
    const Rect r = getVideoRect();
    if (r.size.width <= 0 || r.size.height <= 0) return;

    const Color4B black(0, 0, 0, getDisplayedOpacity());
    V3F_C4B_T2F_Quad quad;
    quad.bl.vertices = transform.transformPoint(Vec3(r.getMinX(), r.getMinY(), 0));
    quad.br.vertices = transform.transformPoint(Vec3(r.getMaxX(), r.getMinY(), 0));
    quad.tl.vertices = transform.transformPoint(Vec3(r.getMinX(), r.getMaxY(), 0));
    quad.tr.vertices = transform.transformPoint(Vec3(r.getMaxX(), r.getMaxY(), 0));
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = black;
    renderer->addQuad(quad, nullptr, ProgramCache::getInstance()->getStockState(stock::POSITION_COLOR_NO_MVP),
                      BlendFunc::ALPHA_PREMULTIPLIED);
}

} // namespace stage
