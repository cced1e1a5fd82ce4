/*
 * Plays keyframed tracks on a node tree. Starting binds each track to the node carrying its action
 * tag; step() then turns seconds into frames, writes the interpolated values to the bound nodes
 * and fires the frame events it passed, and reachEnd() handles the end of the range and looping.
 * Callbacks may start, pause or move the same timeline, so calls that change playback bump
 * _generation, and code that has just run a callback compares it and gives up when it differs.
 * Clones share one retained data object, whose list of running timelines lets a new one stop an
 * older one on the same target.
 */
#include "stage/loader/Timeline.h"

#include "PictureSetter.h"
#include "TimelineData.h"
#include "stage/base/Log.h"
#include "stage/nodes/Node.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

namespace stage {

using namespace timeline;

namespace {

void collectTags(Node* node, std::unordered_map<int, Node*>& byTag) {
    byTag.emplace(node->getActionTag(), node); // the first in tree order keeps the tag
    for (Node* child : node->getChildren())
        collectTags(child, byTag);
    // Protected children come after the ordinary ones, so with emplace an ordinary descendant of
    // this node wins a tag that both use.
    for (Node* child : node->getProtectedChildren())
        collectTags(child, byTag);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// These values have no halfway state, so applyFrame() holds the earlier key's value until the next
// key is reached.
bool isDiscrete(Property p) {
    return p == Property::Visible || p == Property::Z || p == Property::Picture;
}

void applyValue(Node* node, Property property, const timeline::Value& v) {
    switch (property) {
    case Property::Position:
        node->setPosition(v.vec);
        break;
    case Property::Scale:
        node->setScale(v.vec.x, v.vec.y);
        break;
    case Property::Rotation:
        node->setRotation(v.number);
        break;
    case Property::Skew:
        node->setSkewX(v.vec.x);
        node->setSkewY(v.vec.y);
        break;
    case Property::Opacity:
        // An easing may overshoot its end: from 0 to 255 at t = 1.1 gives 280.5, which would wrap
        // to 25 as a byte; the clamp makes it 255.
        node->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v.number), 0L, 255L)));
        break;
    case Property::Color:
        node->setColor(v.color);
        break;
    case Property::Visible:
        node->setVisible(v.flag);
        break;
    case Property::Anchor:
        node->setAnchorPoint(v.vec);
        break;
    case Property::Z:
        node->setLocalZOrder(static_cast<int>(v.number));
        break;
    case Property::Picture:
        scenefile::setPicture(node, v.text);
        break;
    }
}

// Blends the vector, number and colour whatever the property is, since applyValue() reads just the
// one it needs. The flag and text stay those of the earlier key.
timeline::Value interpolate(const timeline::Value& a, const timeline::Value& b, float t) {
    timeline::Value out = a;
    out.vec = Vec2(lerp(a.vec.x, b.vec.x, t), lerp(a.vec.y, b.vec.y, t));
    out.number = lerp(a.number, b.number, t);
    auto channel = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::clamp(std::lround(lerp(x, y, t)), 0L, 255L));
    };
    out.color =
        Color3B(channel(a.color.r, b.color.r), channel(a.color.g, b.color.g), channel(a.color.b, b.color.b));
    return out;
}

} // namespace

// The data is retained here and released in the destructor. The range ends at the full duration
// until playFrames() sets another.
Timeline* Timeline::create(timeline::Data* data) {
    if (!data) return nullptr;
    Timeline* t = new (std::nothrow) Timeline();
    if (!t) return nullptr;
    data->retain();
    t->_data = data;
    t->_speed = data->speed;
    t->_end = data->duration;
    t->autorelease();
    return t;
}

Timeline::~Timeline() {
    if (_data) _data->release();
}

// Shares the data and takes over the current speed, which setTimeSpeed() may have changed;
// callbacks, position and clip are not carried over.
Timeline* Timeline::clone() const {
    Timeline* copy = create(_data);
    if (copy) copy->_speed = _speed;
    return copy;
}

int Timeline::getDuration() const {
    return _data ? _data->duration : 0;
}

bool Timeline::hasClip(const std::string& clipName) const {
    if (!_data) return false;
    for (const Clip& c : _data->clips)
        if (c.name == clipName) return true;
    return false;
}

bool Timeline::play(const std::string& clipName, bool loop) {
    if (_data)
        for (const Clip& c : _data->clips) {
            if (c.name != clipName) continue;
            // A frame chosen with setCurrentFrame() is used if it lies in the clip: for a clip
            // from 10 to 40, a pending 25 starts at 25 and a pending 50 starts at 10. It must be
            // read before playFrames(), which resets it to -1.
            const int from = _pendingStart >= c.start && _pendingStart <= c.end ? _pendingStart : c.start;
            if (!playFrames(c.start, c.end, loop)) return false;
            // Set after playFrames(), which clears the clip name.
            _clip = clipName;
            if (from != c.start) {
                _time = from;
                _lastEventFrame = from - 1;
                applyFrame(static_cast<float>(_time));
            }
            return true;
        }
    log("Timeline: no clip named \"%s\"", clipName.c_str());
    return false;
}

// A bad range is refused before any state changes, so whatever was playing goes on.
bool Timeline::playFrames(int start, int end, bool loop) {
    if (!_data || start < 0 || start > end || end > _data->duration) {
        log("Timeline: frames %d to %d are not within 0 to %d", start, end, getDuration());
        return false;
    }
    ++_generation;
    _start = start;
    _end = end;
    _loop = loop;
    _clip.clear();
    _time = start;
    _pendingStart = -1;
    // One before the start, so an event on the start frame itself fires at the first step.
    _lastEventFrame = start - 1;
    _playing = true;
    bind(true);
    applyFrame(static_cast<float>(_time));
    return true;
}

void Timeline::pauseAtFrame(int frame) {
    ++_generation;
    _playing = false;
    _time = std::clamp(frame, 0, getDuration());
    bind(true);
    applyFrame(static_cast<float>(_time));
}

void Timeline::pause() {
    // Tells a callback's caller that playback was changed from inside the callback.
    if (_playing) ++_generation;
    _playing = false;
}

void Timeline::resume() {
    if (_playing || !_data) return;
    ++_generation;
    // A range that ran to its end without looping stays stopped, because the time then equals the
    // end.
    _playing = _time < _end || _loop;
}

void Timeline::setTimeSpeed(float speed) {
    if (std::isfinite(speed)) _speed = speed < 0.0f ? 0.0f : speed;
}

// Moves without changing whether the timeline plays. Events before the frame are skipped, one on
// the frame can still fire, and the frame is remembered for the next play().
void Timeline::setCurrentFrame(int frame) {
    frame = std::clamp(frame, 0, getDuration());
    ++_generation;
    _time = frame;
    _pendingStart = frame;
    _lastEventFrame = frame - 1;
    applyFrame(static_cast<float>(frame));
}

int Timeline::getCurrentFrame() const {
    return static_cast<int>(std::floor(_time));
}

// One callback is kept per clip name; an empty one removes the entry. reachEnd() looks it up by
// the current clip, so a range started with playFrames() has none.
void Timeline::setClipEndCallback(const std::string& clipName, std::function<void()> callback) {
    if (callback)
        _clipEndCallbacks[clipName] = std::move(callback);
    else
        _clipEndCallbacks.erase(clipName);
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Binds every track afresh, since links from an earlier target would be wrong here.
    bind(false);
    if (!_data || !target) return;
    // Replaying a clone must not leave the older clone running on the same node.
    for (WeakPtr<Timeline>& weak : std::vector<WeakPtr<Timeline>>(_data->running)) {
        Timeline* other = weak.get();
        // Stopping a timeline erases it from the running list in stop(), which is why the loop
        // walks a copy.
        if (other && other != this && other->getTarget() == target) target->stopAction(other);
    }
    _data->running.push_back(WeakPtr<Timeline>(this));
}

// Takes this timeline out of the shared list, along with entries whose timeline is gone.
void Timeline::stop() {
    if (_data) {
        auto& running = _data->running;
        running.erase(
            std::remove_if(running.begin(), running.end(),
                           [this](const WeakPtr<Timeline>& w) { return !w.get() || w.get() == this; }),
            running.end());
    }
    Action::stop();
}

// Keeps _bound parallel to the tracks; a track whose tag is not found gets null and is skipped by
// applyFrame(). With onlyMissing, live links stay, and the tree is not walked if none is missing.
void Timeline::bind(bool onlyMissing) {
    if (!_data || !_target) return;
    _bound.resize(_data->tracks.size());
    if (onlyMissing &&
        std::all_of(_bound.begin(), _bound.end(), [](const WeakPtr<Node>& n) { return n.get(); }))
        return;
    std::unordered_map<int, Node*> byTag;
    collectTags(_target, byTag);
    for (std::size_t i = 0; i < _data->tracks.size(); ++i) {
        if (onlyMissing && _bound[i].get()) continue;
        auto found = byTag.find(_data->tracks[i].actionTag);
        _bound[i] = found == byTag.end() ? nullptr : found->second;
    }
}

void Timeline::applyFrame(float frame) {
    if (!_data || !_target) return;
    for (std::size_t i = 0; i < _data->tracks.size() && i < _bound.size(); ++i) {
        Node* node = _bound[i].get();
        const Track& track = _data->tracks[i];
        if (!node || track.keys.empty()) continue;
        auto after = std::upper_bound(track.keys.begin(), track.keys.end(), frame,
                                      [](float f, const Key& k) { return f < static_cast<float>(k.frame); });
        // Before the first key its value already holds; after the last key the last value stays.
        if (after == track.keys.begin()) {
            applyValue(node, track.property, track.keys.front().value);
            continue;
        }
        const Key& a = *(after - 1);
        if (after == track.keys.end() || isDiscrete(track.property) ||
            a.ease.mode == Easing::Mode::Constant) {
            applyValue(node, track.property, a.value);
            continue;
        }
        const Key& b = *after;
        // Keys at 0 and 10 give t = 0.4 at frame 4. The divisor is above zero because a track
        // holds one key per frame, in order.
        const float t = (frame - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
        applyValue(node, track.property, interpolate(a.value, b.value, applyEasing(a.ease, t)));
    }
}

// Fires events after the last handled frame up to and including upTo: with 4 handled and upTo 7,
// those on 5, 6 and 7. The mark moves before any callback runs, and also when none is set, so no
// event is repeated or saved up.
void Timeline::fireEvents(int upTo) {
    if (!_data || upTo <= _lastEventFrame) return;
    const int from = _lastEventFrame;
    _lastEventFrame = upTo;
    if (!_frameEventCallback) return;
    const unsigned generation = _generation;
    for (const FrameEvent& e : _data->events) {
        if (e.frame <= from || e.frame > upTo) continue;
        // Runs a copy, so the callback may replace itself while it is executing.
        auto callback = _frameEventCallback;
        callback(e.name, e.frame);
        if (generation != _generation || !_playing) return;
    }
}

// Shows the last frame of the range, tells the callbacks, and starts over when looping.
// Returns false when a callback changed what plays.
bool Timeline::reachEnd() {
    // A callback may drop the last reference to this timeline, and members are still read
    // afterwards.
    RefPtr<Timeline> keep(this);
    const unsigned generation = _generation;
    const double overshoot = _time - _end;
    _time = _end;
    applyFrame(static_cast<float>(_end));
    fireEvents(_end);
    if (generation != _generation) return false;
    // Cleared before the callbacks, so one that starts another clip is not overruled afterwards.
    if (!_loop) _playing = false;
    auto clipEnd = _clipEndCallbacks.find(_clip);
    if (!_clip.empty() && clipEnd != _clipEndCallbacks.end()) {
        auto callback = clipEnd->second;
        callback();
        if (generation != _generation) return false;
    }
    if (_lastFrameCallback) {
        auto callback = _lastFrameCallback;
        callback();
        if (generation != _generation) return false;
    }
    if (_loop && _playing) {
        const int range = _end - _start;
        // Carries the surplus into the next round: in the range 10 to 30, reaching 47 leaves 17
        // over and continues at 27. A range of one frame has no length to divide by and stays at
        // its start.
        _time = _start + (range > 0 ? std::fmod(overshoot, static_cast<double>(range)) : 0.0);
        _lastEventFrame = _start - 1;
        applyFrame(static_cast<float>(_time));
        fireEvents(getCurrentFrame());
    }
    return true;
}

void Timeline::step(float dt) {
    if (!_playing || !_data || !_target) return;
    _pendingStart = -1;
    // At speed 1, half a second advances 30 frames. The time is kept with its fraction, so short
    // steps add up.
    _time += static_cast<double>(dt) * FRAME_RATE * _speed;
    if (_time >= _end) {
        reachEnd();
        return;
    }
    applyFrame(static_cast<float>(_time));
    fireEvents(getCurrentFrame());
}

} // namespace stage
