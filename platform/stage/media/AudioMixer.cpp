/*
 * Mixes voices, fed by clips or streams, through a tree of groups into one stereo output. mix()
 * cuts the request into stretches at points where a fade bends or a delay window opens or closes,
 * renders the voices into their groups' buffers, and folds the groups from the leaves up to the
 * master. One mutex guards voices and groups. Handles carry a generation, so one to a freed slot
 * stops working. Voices that end while mixing are just marked; later calls free them and release
 * their sources after unlocking, and streams are refilled outside that mutex.
 */
#include "stage/media/AudioMixer.h"

#include "stage/media/AudioClip.h"
#include "stage/media/AudioNullSink.h"
#include "stage/media/AudioStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace stage {

namespace {

// Handle layout: bit 63 marks a group, bits 32 to 62 hold the generation and the low 32 bits the
// slot.
constexpr std::uint64_t kGroupBit = 1ull << 63;
constexpr std::uint32_t kGenerationMask = 0x7fffffffu;
// The most frames fetch() copies from a clip at once.
constexpr int kScratchFrames = 256;
constexpr int kChannelsMixed = 2;
// Frames a stream hands over at a time on the direct path.
constexpr int kStreamBlockFrames = 1024;

// The clock counts output frames of the mixer; the volume multiplies the control's own volume.
struct FadePoint {
    std::uint64_t clock;
    float volume;
};

// Volume, pause, fade curve and delay window: what voices and groups share.
struct Control {
    float volume = 1.0f;
    bool paused = false;
    std::vector<FadePoint> fades;
    // Clock values, where 0 means that this side of the window is open.
    std::uint64_t delayStart = 0;
    std::uint64_t delayEnd = 0;
    bool delayStops = false;
    // Gain reached at the end of the last stretch mixed: the next stretch ramps from it, so volume
    // changes between stretches do not click.
    float applied = 0.0f;
    bool hasApplied = false;

    void reset() {
        volume = 1.0f;
        paused = false;
        fades.clear();
        delayStart = delayEnd = 0;
        delayStops = false;
        // Enough to forget the last gain, since ramp() ignores it while this is false.
        hasApplied = false;
    }

    // With points (1000, 1.0) and (2000, 0.0) the result is 0.5 at 1500, 0 from 2000 on, and 1
    // before the first point.
    float fadeAt(std::uint64_t c) const {
        if (fades.empty() || c < fades.front().clock) return 1.0f;
        if (c >= fades.back().clock) return fades.back().volume;
        auto after = std::upper_bound(fades.begin(), fades.end(), c,
                                      [](std::uint64_t v, const FadePoint& p) { return v < p.clock; });
        const FadePoint& a = *(after - 1);
        const FadePoint& b = *after;
        const double t = static_cast<double>(c - a.clock) / static_cast<double>(b.clock - a.clock);
        return static_cast<float>(a.volume + (b.volume - a.volume) * t);
    }

    float gainAt(std::uint64_t c) const { return volume * fadeAt(c); }

    // The start belongs to the window and the end does not, so windows that meet at one clock
    // neither overlap nor leave a gap.
    bool running(std::uint64_t c) const {
        return !paused && (delayStart == 0 || c >= delayStart) && (delayEnd == 0 || c < delayEnd);
    }

    // Lowers `next` to the first clock after `c` where the curve bends or the window opens or closes.
    void boundary(std::uint64_t c, std::uint64_t& next) const {
        // The points are sorted, so the first one after `c` is the nearest. Within the stretch the
        // fade is then a straight line, which one linear gain ramp can follow.
        for (const FadePoint& p : fades)
            if (p.clock > c) {
                next = std::min(next, p.clock);
                break;
            }
        if (delayStart > c) next = std::min(next, delayStart);
        if (delayEnd > c) next = std::min(next, delayEnd);
    }

    // Keeps the points sorted with one per clock; a second point on the same clock replaces the
    // volume. fadeAt() depends on both for its search and its division.
    void addFade(std::uint64_t clock, float value) {
        auto at = std::lower_bound(fades.begin(), fades.end(), clock,
                                   [](const FadePoint& p, std::uint64_t v) { return p.clock < v; });
        if (at != fades.end() && at->clock == clock)
            at->volume = value;
        else
            fades.insert(at, FadePoint{clock, value});
    }

    // Replaces the future of the curve with a line from the present value. If the fade stands at
    // 0.5 at clock 1000, a ramp to 0 at 3000 leaves the points (1000, 0.5) and (3000, 0). A target
    // clock already past falls on `now`, where the second point overwrites the first and the fade
    // jumps.
    void rampFrom(std::uint64_t now, std::uint64_t clock, float value) {
        const float from = fadeAt(now);
        fades.erase(std::upper_bound(fades.begin(), fades.end(), now,
                                     [](std::uint64_t v, const FadePoint& p) { return v < p.clock; }),
                    fades.end());
        addFade(now, from);
        addFade(std::max(clock, now), value);
    }

    // Drops points that no longer shape the curve: all before the last one at or before `now`.
    void prune(std::uint64_t now) {
        auto after = std::upper_bound(fades.begin(), fades.end(), now,
                                      [](std::uint64_t v, const FadePoint& p) { return v < p.clock; });
        // The last point at or before `now` stays, as the current segment starts there: of 100,
        // 200 and 300 at clock 250, just 100 goes.
        if (after - fades.begin() > 1) fades.erase(fades.begin(), after - 1);
    }

    // Gives the gains at both ends of a stretch. After setVolume() drops from 1 to 0.5 between two
    // stretches, the next one ramps from 1 to 0.5. The first stretch has nothing to continue from
    // and starts at its own gain. Call it once per stretch, because it stores the end gain.
    void ramp(std::uint64_t c0, int n, float& g0, float& g1) {
        g1 = gainAt(c0 + static_cast<std::uint64_t>(n));
        g0 = hasApplied ? applied : gainAt(c0);
        applied = g1;
        hasApplied = true;
    }
};

// A slot in the voice table, reused after the voice ends. Either the clip or the stream is set,
// not both.
struct Voice {
    std::uint32_t generation = 1;
    bool live = false;
    bool finished = false; // ended while mixing; the slot is freed on the main side
    std::uint32_t group = 0;
    // Start order, which slots cannot show because they are reused.
    std::uint64_t order = 0;
    Control ctl;
    float pan = 0.0f;
    // Source frames per output frame: a 22050 Hz clip on a 44100 Hz mixer at pitch 1 has 0.5.
    double step = 1.0;
    bool loop = false;
    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<AudioStream> stream;
    // The next clip frame to take; with interpolation it runs ahead of what is heard, since a
    // block has been copied already.
    std::int64_t clipPos = 0;
    // Linear interpolation between two source frames; `frac` is the position between them.
    double frac = 0.0;
    float cur[2] = {0, 0};
    float nxt[2] = {0, 0};
    bool primed = false;
    // The source is used up and `nxt` is silence; the voice finishes once it has moved past the
    // last real frame.
    bool sourceEnded = false;
    std::vector<float> scratch;
    int scratchPos = 0;
    int scratchLen = 0;
};

struct Group {
    std::uint32_t generation = 1;
    bool live = false;
    // Slot of the parent. The master in slot 0 is the top of every chain.
    std::uint32_t parent = 0;
    Control ctl;
    std::vector<float> buffer;
    // Worked out anew for each stretch and false whenever the parent is not running, so a pause
    // reaches all groups below.
    bool runningNow = false;
    float peak = 0.0f;
    double sumSquares = 0.0;
    std::uint64_t samples = 0;
};

// Skips 0 on wrapping: 0x7fffffff is followed by 1. A voice in slot 0 therefore cannot get a
// handle of 0.
std::uint32_t nextGeneration(std::uint32_t g) {
    g = (g + 1) & kGenerationMask;
    return g == 0 ? 1 : g;
}

// Group slot 3 with generation 2 becomes 0x8000000200000003.
AudioMixer::Handle encode(std::uint32_t slot, std::uint32_t generation, bool group) {
    return (group ? kGroupBit : 0) | (static_cast<std::uint64_t>(generation & kGenerationMask) << 32) | slot;
}

std::uint32_t slotOf(AudioMixer::Handle h) {
    return static_cast<std::uint32_t>(h & 0xffffffffu);
}
std::uint32_t generationOf(AudioMixer::Handle h) {
    // The mask also removes the group bit, which the shift leaves at bit 31.
    return static_cast<std::uint32_t>(h >> 32) & kGenerationMask;
}

// Sources released on the main side after the lock is dropped, so closing files never blocks mixing.
struct Garbage {
    std::vector<std::shared_ptr<const AudioClip>> clips;
    std::vector<std::shared_ptr<AudioStream>> streams;
};

// Takes one source frame, refilling the scratch block when it is used up. Returns false at the end
// of the source. A stream that is merely late yields a silent frame and true, so the voice lives
// on.
bool fetch(Voice& v, float* frame) {
    if (v.scratchPos >= v.scratchLen) {
        v.scratchPos = 0;
        v.scratchLen = 0;
        if (v.clip) {
            const std::int64_t total = v.clip->frames();
            if (v.clipPos >= total) {
                // An empty clip ends even when looping, as it has no frame to go back to.
                if (!v.loop || total == 0) return false;
                v.clipPos = 0;
            }
            const int take = static_cast<int>(std::min<std::int64_t>(kScratchFrames, total - v.clipPos));
            std::memcpy(v.scratch.data(), v.clip->data() + v.clipPos * 2,
                        static_cast<size_t>(take) * 2 * sizeof(float));
            v.clipPos += take;
            v.scratchLen = take;
        } else {
            v.scratchLen = v.stream->read(v.scratch.data(), kStreamBlockFrames);
            if (v.scratchLen == 0) {
                if (v.stream->drained()) return false;
                // The decoder fell behind: silence rather than a stall.
                frame[0] = frame[1] = 0.0f;
                return true;
            }
        }
    }
    frame[0] = v.scratch[static_cast<size_t>(v.scratchPos) * 2];
    frame[1] = v.scratch[static_cast<size_t>(v.scratchPos) * 2 + 1];
    ++v.scratchPos;
    return true;
}

// Adds `count` source frames to `out` with the gain ramp from output frame `first` of the stretch
// (the same per-frame arithmetic as the resampling path, in a loop the compiler vectorises).
void addSpan(float* __restrict out, const float* __restrict src, int count, int first, float g0,
             float gainStep, float panL, float panR) {
    for (int k = 0; k < count; ++k) {
        // Counting from first + k + 1 puts the last frame of the stretch exactly on the end gain:
        // over 4 frames from 0 to 1 the gains are 0.25, 0.5, 0.75 and 1. The next stretch carries
        // on from there without repeating a gain.
        const float g = g0 + gainStep * static_cast<float>(first + k + 1);
        out[2 * k] += src[2 * k] * g * panL;
        out[2 * k + 1] += src[2 * k + 1] * g * panR;
    }
}

// A source at the output rate: its frames are added as they are, straight from the clip or
// the stream's block, without interpolating.
void renderDirect(Voice& v, float* buffer, int n, float g0, float g1) {
    // Pan lowers the opposite side and leaves the other at full level: 0.5 gives left 0.5 and
    // right 1.
    const float panL = v.pan > 0.0f ? 1.0f - v.pan : 1.0f;
    const float panR = v.pan < 0.0f ? 1.0f + v.pan : 1.0f;
    const float gainStep = (g1 - g0) / static_cast<float>(n);
    int i = 0;
    for (;;) {
        // The end is noticed right after the last frame, as the resampling path does.
        const float* src = nullptr;
        int avail = 0;
        if (v.clip) {
            const std::int64_t total = v.clip->frames();
            if (v.clipPos >= total) {
                if (!v.loop || total == 0) {
                    v.finished = true;
                    return;
                }
                // A looping clip may wrap several times in a stretch: 100 frames fill a stretch of
                // 256 as 100, 100 and 56.
                v.clipPos = 0;
            }
            // Checked after the end test, so a clip whose last frame closes the stretch is marked
            // finished now and not one stretch later.
            if (i == n) return;
            avail = static_cast<int>(std::min<std::int64_t>(n - i, total - v.clipPos));
            src = v.clip->data() + v.clipPos * 2;
            v.clipPos += avail;
        } else {
            if (v.scratchPos >= v.scratchLen) {
                v.scratchPos = 0;
                v.scratchLen = v.stream->read(v.scratch.data(), kStreamBlockFrames);
                if (v.scratchLen == 0) {
                    if (v.stream->drained()) {
                        v.finished = true;
                        return;
                    }
                    // The decoder fell behind: a frame of silence, then try again.
                    if (i == n) return;
                    ++i;
                    continue;
                }
            }
            if (i == n) return;
            avail = std::min(n - i, v.scratchLen - v.scratchPos);
            src = v.scratch.data() + static_cast<std::size_t>(v.scratchPos) * 2;
            v.scratchPos += avail;
        }
        // Passing `i` keeps the gain ramp continuous across the spans of one stretch.
        addSpan(buffer + static_cast<std::size_t>(i) * 2, src, avail, i, g0, gainStep, panL, panR);
        i += avail;
    }
}

void renderVoice(Voice& v, float* buffer, int n, std::uint64_t c0) {
    float g0, g1;
    v.ctl.ramp(c0, n, g0, g1);
    // The step is fixed when the voice starts, so a voice stays on one path for its whole life.
    // That matters because the direct path does not maintain the interpolation state.
    if (v.step == 1.0) {
        renderDirect(v, buffer, n, g0, g1);
        return;
    }
    // Interpolation needs two frames before the first output. A source of one frame gets silence
    // as its second and is still heard; an empty one finishes at once.
    if (!v.primed) {
        v.primed = true;
        if (!fetch(v, v.cur)) {
            v.finished = true;
            return;
        }
        if (!fetch(v, v.nxt)) {
            v.nxt[0] = v.nxt[1] = 0.0f;
            v.sourceEnded = true;
        }
    }
    const float panL = v.pan > 0.0f ? 1.0f - v.pan : 1.0f;
    const float panR = v.pan < 0.0f ? 1.0f + v.pan : 1.0f;
    const float gainStep = (g1 - g0) / static_cast<float>(n);
    // The voice's state in locals while the stretch lasts: the output buffer cannot alias them.
    float* __restrict out = buffer;
    float c0l = v.cur[0], c0r = v.cur[1], n0l = v.nxt[0], n0r = v.nxt[1];
    double frac = v.frac;
    const double step = v.step;
    const float* block = v.scratch.data();
    int pos = v.scratchPos, len = v.scratchLen;
    bool ended = v.sourceEnded;
    int i = 0;
    for (; i < n; ++i) {
        const float g = g0 + gainStep * static_cast<float>(i + 1);
        const float t = static_cast<float>(frac);
        out[2 * i] += (c0l + (n0l - c0l) * t) * g * panL;
        out[2 * i + 1] += (c0r + (n0r - c0r) * t) * g * panR;
        frac += step;
        // Moves on one source frame per whole unit. With a step of 1.5 the position goes from 0 to
        // 1.5, taking one frame and leaving 0.5, then to 2.0, taking two and leaving 0.
        while (frac >= 1.0) {
            frac -= 1.0;
            // The silent frame after the last real one has been reached, so nothing is left to
            // play.
            if (ended) {
                v.finished = true;
                break;
            }
            c0l = n0l;
            c0r = n0r;
            if (pos < len) {
                n0l = block[pos * 2];
                n0r = block[pos * 2 + 1];
                ++pos;
            } else {
                // The block is used up: the voice's fetch refills it (or finds the end).
                v.scratchPos = pos;
                float next[2];
                if (fetch(v, next)) {
                    n0l = next[0];
                    n0r = next[1];
                } else {
                    n0l = n0r = 0.0f;
                    ended = true;
                }
                // fetch() has changed the voice's position and length, so the local copies are
                // read again.
                block = v.scratch.data();
                pos = v.scratchPos;
                len = v.scratchLen;
            }
        }
        // The break above leaves just the inner loop; this one ends the stretch.
        if (v.finished) break;
    }
    // Written back so the next stretch continues at the same source position.
    v.cur[0] = c0l;
    v.cur[1] = c0r;
    v.nxt[0] = n0l;
    v.nxt[1] = n0r;
    v.frac = frac;
    v.scratchPos = pos;
    v.scratchLen = len;
    v.sourceEnded = ended;
}

// Adds (or for the master, writes) a group's stretch with its gain ramp, and meters what it hands on.
// The group's buffer is its own scratch for the stretch, so it is scaled in place; each pass is a
// plain loop the compiler vectorises.
void fold(Group& g, float* dst, int n, float g0, float g1, bool assign) {
    const float gainStep = (g1 - g0) / static_cast<float>(n);
    float* __restrict src = g.buffer.data();
    for (int i = 0; i < n; ++i) {
        const float gain = g0 + gainStep * static_cast<float>(i + 1);
        src[2 * i] *= gain;
        src[2 * i + 1] *= gain;
    }
    // A stretch is at most 512 frames: float lanes lose nothing the levels show.
    const int samples = n * kChannelsMixed;
    // Four separate lanes avoid a chain of dependent additions. The peak so far enters through the
    // first lane.
    float peak[4] = {g.peak, 0, 0, 0}, sum[4] = {0, 0, 0, 0};
    int i = 0;
    for (; i + 4 <= samples; i += 4)
        for (int k = 0; k < 4; ++k) {
            peak[k] = std::max(peak[k], std::fabs(src[i + k]));
            sum[k] += src[i + k] * src[i + k];
        }
    // Picks up the samples that do not fill four lanes: 5 frames are 10 samples, 8 above and 2
    // here.
    for (; i < samples; ++i) {
        peak[0] = std::max(peak[0], std::fabs(src[i]));
        sum[0] += src[i] * src[i];
    }
    g.peak = std::max(std::max(peak[0], peak[1]), std::max(peak[2], peak[3]));
    g.sumSquares += static_cast<double>(sum[0]) + sum[1] + sum[2] + sum[3];
    float* __restrict out = dst;
    // The master overwrites the caller's buffer, so its old contents do not matter; other groups
    // add to a parent buffer that mix() has cleared.
    if (assign)
        std::memcpy(out, src, static_cast<std::size_t>(samples) * sizeof(float));
    else
        for (int j = 0; j < samples; ++j)
            out[j] += src[j];
}

} // namespace

// The tables behind the handles, used with the mixer's mutex held, except for the refill list,
// which belongs to refillMutex_. A pointer returned by the lookups holds only until a table grows,
// so it must not be kept past the lock.
struct AudioMixer::State {
    std::vector<Voice> voices;
    std::vector<std::uint32_t> freeVoices;
    std::vector<Group> groups;
    std::vector<std::uint32_t> freeGroups;
    std::vector<std::uint32_t> groupOrder; // parents before children
    std::vector<std::shared_ptr<AudioStream>> refillList;
    std::uint64_t nextOrder = 1;

    Voice* voice(Handle h) {
        if (h & kGroupBit) return nullptr;
        const std::uint32_t slot = slotOf(h);
        if (slot >= voices.size()) return nullptr;
        Voice& v = voices[slot];
        // A voice that ended while mixing counts as gone at once, even before its slot is freed.
        if (!v.live || v.finished || v.generation != generationOf(h)) return nullptr;
        return &v;
    }

    Group* group(Handle h) {
        if (!(h & kGroupBit)) return nullptr;
        const std::uint32_t slot = slotOf(h);
        if (slot >= groups.size()) return nullptr;
        Group& g = groups[slot];
        if (!g.live || g.generation != generationOf(h)) return nullptr;
        return &g;
    }

    Control* control(Handle h) {
        if (Voice* v = voice(h)) return &v->ctl;
        if (Group* g = group(h)) return &g->ctl;
        return nullptr;
    }

    // A group counts as under itself. The walk ends because every chain of parents reaches slot 0.
    bool isUnder(std::uint32_t groupSlot, std::uint32_t ancestor) const {
        for (std::uint32_t g = groupSlot;; g = groups[g].parent) {
            if (g == ancestor) return true;
            if (g == 0) return false;
        }
    }

    void freeVoice(std::uint32_t slot, Garbage& garbage) {
        Voice& v = voices[slot];
        if (v.clip) garbage.clips.push_back(std::move(v.clip));
        if (v.stream) garbage.streams.push_back(std::move(v.stream));
        v.clip.reset();
        v.stream.reset();
        v.live = false;
        v.finished = false;
        // Makes handles to the old voice fail before the slot is given out again.
        v.generation = nextGeneration(v.generation);
        freeVoices.push_back(slot);
    }

    void reapFinished(Garbage& garbage) {
        for (std::uint32_t i = 0; i < voices.size(); ++i)
            if (voices[i].live && voices[i].finished) freeVoice(i, garbage);
    }

    // Includes voices in nested groups. With a garbage list the voices are freed at once; with
    // null they are marked, which frees no memory on the mixing thread.
    void stopVoicesUnder(std::uint32_t groupSlot, Garbage* garbage) {
        for (std::uint32_t i = 0; i < voices.size(); ++i) {
            Voice& v = voices[i];
            if (!v.live || v.finished || !isUnder(v.group, groupSlot)) continue;
            if (garbage)
                freeVoice(i, *garbage);
            else
                v.finished = true; // on the mixing thread: freed later on the main side
        }
    }

    // mix() calls this after each stretch with the new clock. Stretches are cut at the window's
    // end, so the stop falls on that exact frame.
    void applyDelayStops(std::uint64_t now) {
        for (Voice& v : voices)
            if (v.live && !v.finished && v.ctl.delayStops && v.ctl.delayEnd != 0 && now >= v.ctl.delayEnd)
                v.finished = true;
        for (std::uint32_t slot : groupOrder) {
            Control& c = groups[slot].ctl;
            if (!c.delayStops || c.delayEnd == 0 || now < c.delayEnd) continue;
            stopVoicesUnder(slot, nullptr);
            // A group's stop at the end happens once; the group itself goes on.
            c.delayStart = c.delayEnd = 0;
            c.delayStops = false;
        }
    }
};

// Sets up the master group in slot 0. It stays there for good, because destroyGroup() refuses that
// slot.
AudioMixer::AudioMixer(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : kDefaultSampleRate), state_(std::make_unique<State>()) {
    Group master;
    master.live = true;
    master.buffer.assign(static_cast<size_t>(kMaxBlockFrames) * kChannels, 0.0f);
    state_->groups.push_back(std::move(master));
    state_->groupOrder.push_back(0);
}

AudioMixer::~AudioMixer() {
    // The sink may be mixing on its own thread, so it has to stop before the state goes away.
    if (sink_) sink_->stop();
}

AudioMixer& AudioMixer::shared() {
    // Never destroyed: FMOD systems and players may still use it while the program exits.
    static AudioMixer* mixer = [] {
        auto* m = new AudioMixer();
        m->setSink(std::make_unique<AudioNullSink>());
        return m;
    }();
    return *mixer;
}

// The old sink stops before the new one starts, so two never pull from the mixer together. If the
// new one fails, the old one is started again and false is returned. A null sink leaves the mixer
// without output.
bool AudioMixer::setSink(std::unique_ptr<AudioSink> sink) {
    if (sink_) sink_->stop();
    if (sink && !sink->start(*this)) {
        if (sink_) sink_->start(*this);
        return false;
    }
    sink_ = std::move(sink);
    return true;
}

AudioNullSink* AudioMixer::nullSink() const {
    return dynamic_cast<AudioNullSink*>(sink_.get());
}

AudioMixer::Handle AudioMixer::masterGroup() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return encode(0, state_->groups[0].generation, true);
}

// Without a parent handle the group goes below the master; a handle that no longer matches gives
// no group.
AudioMixer::Handle AudioMixer::createGroup(Handle parent) {
    std::lock_guard<std::mutex> lock(mutex_);
    State& s = *state_;
    std::uint32_t parentSlot = 0;
    if (parent != kNoHandle) {
        if (!s.group(parent)) return kNoHandle;
        parentSlot = slotOf(parent);
    }
    std::uint32_t slot;
    if (!s.freeGroups.empty()) {
        slot = s.freeGroups.back();
        s.freeGroups.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(s.groups.size());
        s.groups.emplace_back();
        s.groups.back().buffer.assign(static_cast<size_t>(kMaxBlockFrames) * kChannels, 0.0f);
    }
    Group& g = s.groups[slot];
    g.live = true;
    g.parent = parentSlot;
    g.ctl.reset();
    g.peak = 0.0f;
    g.sumSquares = 0.0;
    g.samples = 0;
    // The parent is already in the list, so appending keeps parents before children even when a
    // slot is reused.
    s.groupOrder.push_back(slot);
    return encode(slot, g.generation, true);
}

bool AudioMixer::destroyGroup(Handle group) {
    // Declared before the lock and so destroyed after it: the sources are released once mixing can
    // go on.
    Garbage garbage;
    std::lock_guard<std::mutex> lock(mutex_);
    State& s = *state_;
    if (!s.group(group) || slotOf(group) == 0) return false;
    const std::uint32_t root = slotOf(group);
    s.stopVoicesUnder(root, &garbage);
    std::vector<std::uint32_t> kept;
    for (std::uint32_t slot : s.groupOrder) {
        // Groups released earlier in this loop keep their parent link, so their descendants still
        // trace back to the root.
        if (!s.isUnder(slot, root)) {
            kept.push_back(slot);
            continue;
        }
        Group& g = s.groups[slot];
        g.live = false;
        g.generation = nextGeneration(g.generation);
        s.freeGroups.push_back(slot);
    }
    s.groupOrder = std::move(kept);
    return true;
}

AudioMixer::Handle AudioMixer::play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options) {
    if (!clip) return kNoHandle;
    // Read before the pointer is moved into the call.
    const int rate = clip->sampleRate();
    return playVoice(std::move(clip), nullptr, rate, options);
}

AudioMixer::Handle AudioMixer::play(std::shared_ptr<AudioStream> stream, const PlayOptions& options) {
    if (!stream) return kNoHandle;
    const int rate = stream->sampleRate();
    return playVoice(nullptr, std::move(stream), rate, options);
}

AudioMixer::Handle AudioMixer::playVoice(std::shared_ptr<const AudioClip> clip,
                                         std::shared_ptr<AudioStream> stream, int sourceRate,
                                         const PlayOptions& options) {
    // Rejects values that would spoil the arithmetic: a NaN would spread through the mix, and a
    // step of zero or less would not move forward.
    if (!std::isfinite(options.volume) || !std::isfinite(options.pitch) || options.pitch <= 0.0f ||
        !std::isfinite(options.pan) || sourceRate <= 0)
        return kNoHandle;
    // A 44100 Hz source at pitch 2 on a 48000 Hz mixer gets 1.8375.
    const double step = static_cast<double>(sourceRate) / sampleRate_ * options.pitch;
    if (step > kMaxSpeed) return kNoHandle;
    // Comes before the lock, since mix() takes the same non-recursive mutex and a sink that mixed
    // here would otherwise wait for itself.
    if (AudioNullSink* headless = nullSink()) headless->followEngineClock();
    Garbage garbage;
    std::lock_guard<std::mutex> lock(mutex_);
    State& s = *state_;
    std::uint32_t groupSlot = 0;
    if (options.group != kNoHandle) {
        if (!s.group(options.group)) return kNoHandle;
        groupSlot = slotOf(options.group);
    }
    // Keeps the table small when nobody calls update().
    s.reapFinished(garbage);
    std::uint32_t slot;
    if (!s.freeVoices.empty()) {
        slot = s.freeVoices.back();
        s.freeVoices.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(s.voices.size());
        s.voices.emplace_back();
    }
    Voice& v = s.voices[slot];
    v.live = true;
    v.finished = false;
    v.group = groupSlot;
    v.order = s.nextOrder++;
    v.ctl.reset();
    v.ctl.volume = std::max(options.volume, 0.0f);
    v.ctl.paused = options.paused;
    v.pan = std::clamp(options.pan, -1.0f, 1.0f);
    v.step = step;
    v.loop = options.loop;
    v.clip = std::move(clip);
    v.stream = std::move(stream);
    v.clipPos = 0;
    v.frac = 0.0;
    v.primed = false;
    v.sourceEnded = false;
    // Large enough for a stream block, which also covers the smaller clip blocks. A reused slot
    // keeps its memory.
    v.scratch.resize(static_cast<size_t>(kStreamBlockFrames) * kChannels);
    v.scratchPos = v.scratchLen = 0;
    return encode(slot, v.generation, false);
}

bool AudioMixer::setGroup(Handle voice, Handle group) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = state_->voice(voice);
    if (!v || !state_->group(group)) return false;
    // The voice keeps its own volume, fades and position and is mixed into the new group from the
    // next stretch on.
    v->group = slotOf(group);
    return true;
}

AudioMixer::Handle AudioMixer::groupOf(Handle voice) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = state_->voice(voice);
    if (!v) return kNoHandle;
    return encode(v->group, state_->groups[v->group].generation, true);
}

// Lists voices directly in the group, not those in nested groups, oldest first. A handle that no
// longer matches gives an empty list.
std::vector<AudioMixer::Handle> AudioMixer::voicesIn(Handle group) const {
    std::lock_guard<std::mutex> lock(mutex_);
    State& s = *state_;
    std::vector<std::pair<std::uint64_t, Handle>> found;
    if (s.group(group)) {
        const std::uint32_t slot = slotOf(group);
        for (std::uint32_t i = 0; i < s.voices.size(); ++i) {
            const Voice& v = s.voices[i];
            if (v.live && !v.finished && v.group == slot)
                found.emplace_back(v.order, encode(i, v.generation, false));
        }
    }
    // Sorts by start order, the first half of each pair.
    std::sort(found.begin(), found.end());
    std::vector<Handle> result;
    result.reserve(found.size());
    for (const auto& f : found)
        result.push_back(f.second);
    return result;
}

std::size_t AudioMixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(std::count_if(state_->voices.begin(), state_->voices.end(),
                                                  [](const Voice& v) { return v.live && !v.finished; }));
}

bool AudioMixer::isAlive(Handle handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_->control(handle) != nullptr;
}

// Stopping a group ends the voices in it and below it, but the groups remain and can be used
// again; the result is true even if nothing was playing.
bool AudioMixer::stop(Handle handle) {
    Garbage garbage;
    std::lock_guard<std::mutex> lock(mutex_);
    State& s = *state_;
    if (s.voice(handle)) {
        s.freeVoice(slotOf(handle), garbage);
        return true;
    }
    if (s.group(handle)) {
        s.stopVoicesUnder(slotOf(handle), &garbage);
        return true;
    }
    return false;
}

bool AudioMixer::setVolume(Handle handle, float volume) {
    if (!std::isfinite(volume)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Control* c = state_->control(handle);
    if (!c) return false;
    // Negative volumes become 0. The change is heard as a ramp over the next stretch, not as a
    // jump.
    c->volume = std::max(volume, 0.0f);
    return true;
}

bool AudioMixer::getVolume(Handle handle, float& volume) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Control* c = state_->control(handle);
    if (!c) return false;
    volume = c->volume;
    return true;
}

bool AudioMixer::setPaused(Handle handle, bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    Control* c = state_->control(handle);
    if (!c) return false;
    c->paused = paused;
    return true;
}

bool AudioMixer::getPaused(Handle handle, bool& paused) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Control* c = state_->control(handle);
    if (!c) return false;
    paused = c->paused;
    return true;
}

bool AudioMixer::addFadePoint(Handle handle, std::uint64_t clock, float volume) {
    if (!std::isfinite(volume)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Control* c = state_->control(handle);
    if (!c) return false;
    c->addFade(clock, std::max(volume, 0.0f));
    return true;
}

// Starts from the fade value at the current clock and discards later fade points, whereas
// addFadePoint() leaves the rest of the curve alone.
bool AudioMixer::rampTo(Handle handle, std::uint64_t clock, float volume) {
    if (!std::isfinite(volume)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Control* c = state_->control(handle);
    if (!c) return false;
    c->rampFrom(clock_.load(std::memory_order_acquire), clock, std::max(volume, 0.0f));
    return true;
}

// Times are absolute mixer clocks: at 48000 Hz, the current clock plus 48000 begins in one second.
// Both ends are replaced together, and stopAtEnd has no effect while the end is 0.
bool AudioMixer::setDelay(Handle handle, std::uint64_t start, std::uint64_t end, bool stopAtEnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    Control* c = state_->control(handle);
    if (!c) return false;
    c->delayStart = start;
    c->delayEnd = end;
    c->delayStops = stopAtEnd;
    return true;
}

// Regular upkeep away from the mixing thread: frees the slots and sources of finished voices and
// trims fade curves that would otherwise keep growing.
void AudioMixer::update() {
    if (AudioNullSink* headless = nullSink()) headless->followEngineClock();
    Garbage garbage;
    std::lock_guard<std::mutex> lock(mutex_);
    State& s = *state_;
    s.reapFinished(garbage);
    const std::uint64_t now = clock();
    for (Voice& v : s.voices)
        if (v.live) v.ctl.prune(now);
    for (Group& g : s.groups)
        if (g.live) g.ctl.prune(now);
}

void AudioMixer::refillStreams() {
    // Keeps two refills from sharing the list or decoding the same stream at once.
    std::lock_guard<std::mutex> refill(refillMutex_);
    std::vector<std::shared_ptr<AudioStream>>& list = state_->refillList;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Voice& v : state_->voices)
            if (v.live && !v.finished && v.stream) list.push_back(v.stream);
    }
    // Runs without the main mutex, so slow decoding does not hold up mix(). The shared pointers in
    // the list keep a stream alive if its voice is stopped meanwhile.
    for (const auto& stream : list)
        stream->refill();
    list.clear();
}

void AudioMixer::mix(float* out, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    State& s = *state_;
    int done = 0;
    while (done < frames) {
        const std::uint64_t c0 = clock_.load(std::memory_order_relaxed);
        // Starts from the largest allowed stretch and is then shortened: a fade point 100 frames
        // ahead cuts it to 100.
        std::uint64_t next = c0 + static_cast<std::uint64_t>(std::min(frames - done, kMaxBlockFrames));
        for (std::uint32_t slot : s.groupOrder)
            s.groups[slot].ctl.boundary(c0, next);
        for (const Voice& v : s.voices)
            if (v.live && !v.finished) v.ctl.boundary(c0, next);
        // At least 1, because boundary() considers clocks after `c0` alone; the loop therefore
        // always moves forward.
        const int n = static_cast<int>(next - c0);

        for (std::uint32_t slot : s.groupOrder) {
            Group& g = s.groups[slot];
            // Parents come first in the order, so the parent's state for this stretch is already
            // known.
            const bool parentRunning = slot == 0 || s.groups[g.parent].runningNow;
            g.runningNow = parentRunning && g.ctl.running(c0);
            if (g.runningNow) std::fill_n(g.buffer.begin(), static_cast<size_t>(n) * kChannels, 0.0f);
        }
        // A voice that is paused, or whose group is, is not rendered at all, so it keeps its place
        // in the source.
        for (Voice& v : s.voices)
            if (v.live && !v.finished && s.groups[v.group].runningNow && v.ctl.running(c0))
                renderVoice(v, s.groups[v.group].buffer.data(), n, c0);

        float* dst = out + static_cast<size_t>(done) * kChannels;
        // Backwards, so children are added to a parent's buffer before that buffer is scaled and
        // passed on.
        for (auto it = s.groupOrder.rbegin(); it != s.groupOrder.rend(); ++it) {
            Group& g = s.groups[*it];
            // Counted even when the group is not running, so paused time lowers the RMS level as
            // silence.
            g.samples += static_cast<std::uint64_t>(n) * kChannels;
            if (!g.runningNow) continue;
            float g0, g1;
            g.ctl.ramp(c0, n, g0, g1);
            const bool master = *it == 0;
            fold(g, master ? dst : s.groups[g.parent].buffer.data(), n, g0, g1, master);
        }
        // The master writes the output just when it runs; otherwise the caller's buffer still has
        // to be cleared.
        if (!s.groups[0].runningNow) std::fill_n(dst, static_cast<size_t>(n) * kChannels, 0.0f);

        // The clock advances through pauses too, so fades and delays run on output time. The
        // release store pairs with the acquire load in rampTo().
        clock_.store(c0 + static_cast<std::uint64_t>(n), std::memory_order_release);
        s.applyDelayStops(c0 + static_cast<std::uint64_t>(n));
        done += n;
    }
}

// Covers everything since resetLevels(), measured after the group's own gain. A handle that no
// longer matches gives a default level, and a group not yet mixed has an RMS of 0 without dividing
// by zero.
AudioLevel AudioMixer::level(Handle group) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Group* g = state_->group(group);
    if (!g) return AudioLevel{};
    AudioLevel result;
    result.peak = g->peak;
    result.rms =
        g->samples ? static_cast<float>(std::sqrt(g->sumSquares / static_cast<double>(g->samples))) : 0.0f;
    return result;
}

void AudioMixer::resetLevels() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Group& g : state_->groups) {
        g.peak = 0.0f;
        g.sumSquares = 0.0;
        g.samples = 0;
    }
}

} // namespace stage
