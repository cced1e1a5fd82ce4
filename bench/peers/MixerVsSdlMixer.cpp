// Mixing, ours against SDL_mixer 2.6 in one run, 60 s of 48 kHz stereo audio each:
//   ten clips in memory: our mixer with clips at the output rate (and at 44.1 kHz, resampled),
//   against SDL_mixer's chunk mixing (its disk driver writing to /dev/null with no delay);
//   ten OGG streams: our streams (decoding and mixing), against libsndfile decoding the same
//   files alone (the floor) and SDL_mixer's music stream (it plays one: its time is taken ten times).
// Usage: peer_mixer [repetitions]

#include "PeerSupport.h"

#include "stage/media/AudioClip.h"
#include "stage/media/AudioMixer.h"
#include "stage/media/AudioStream.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <numbers>

namespace {

// Times sixty seconds of sound through each mixing path and prints ours beside the peer's.
// Generated sine tones become in-memory clips or temporary OGG files, each timed function returns
// milliseconds, and main gathers one value per repetition before summarising them into tables. Our
// mixer and the libsndfile decoding run on the calling thread, while SDL_mixer works on its own
// audio thread. The two sides meet in sdlCount, which sdlRun arms and countPostMix completes.
// SDL's driver settings have to be in the environment before SDL starts.
constexpr int RATE = 48000;
constexpr int SECONDS = 60;
constexpr int VOICES = 10;

// The samples are interleaved stereo with the same value left and right, so the vector holds two
// floats per frame. A whole number of hertz over a whole number of seconds ends on a full cycle,
// so a looped tone joins without a click.
std::vector<float> sine(int rate, int frames, double hertz, float amplitude) {
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i) * 2] = s[static_cast<size_t>(i) * 2 + 1] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * i / rate));
    return s;
}

// True once at least one frame is written; false if the file can't be opened. The length is given
// in frames, hence half the number of samples.
bool writeOgg(const std::string& path, int rate, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const bool ok = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2)) > 0;
    // Closing finishes the OGG file, which has to happen before a decoder reads it.
    sf_close(file);
    return ok;
}

// Each clip is one second long and loops. Making and starting the clips stays outside the measured
// time. At amplitude 0.05 the ten voices add up to at most 0.5, well within full scale.
double oursClips(int clipRate) {
    stage::AudioMixer mixer(RATE);
    const stage::AudioMixer::Handle group = mixer.createGroup();
    stage::AudioMixer::PlayOptions options;
    options.group = group;
    options.loop = true;
    for (int i = 0; i < VOICES; ++i)
        mixer.play(stage::AudioClip::fromFrames(sine(clipRate, clipRate, 220.0 + 55.0 * i, 0.05f), clipRate), options);
    std::vector<float> out(512 * 2);
    const auto start = std::chrono::steady_clock::now();
    // 2,880,000 frames in blocks of 512 make exactly 5625 calls, with the same block size as the
    // SDL device uses.
    for (int done = 0; done < RATE * SECONDS; done += 512)
        mixer.mix(out.data(), 512);
    return peers::seconds(start) * 1e3;
}

double oursStreams(const std::vector<std::string>& files) {
    stage::AudioMixer mixer(RATE);
    stage::AudioMixer::PlayOptions options;
    options.group = mixer.createGroup();
    // The clock starts before the files are opened, as it does in decodeFloor, so both figures
    // include opening.
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& f : files)
        mixer.play(stage::AudioStream::open(f, true), options);
    // 800 frames are a sixtieth of a second at 48 kHz, so the loop runs 3600 times.
    std::vector<float> out(800 * 2);
    // A frame of the book: decode ahead, then the sink's share of the frame.
    for (int done = 0; done < RATE * SECONDS; done += 800) {
        mixer.refillStreams();
        mixer.mix(out.data(), 800);
    }
    return peers::seconds(start) * 1e3;
}

double decodeFloor(const std::vector<std::string>& files) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<float> buffer(4096 * 2);
    for (const std::string& f : files) {
        SF_INFO info{};
        SNDFILE* file = sf_open(f.c_str(), SFM_READ, &info);
        if (!file) continue;
        // Counted at the file's own rate: 44,100 x 60 = 2,646,000 frames for each of the files
        // made here.
        sf_count_t left = static_cast<sf_count_t>(info.samplerate) * SECONDS;
        while (left > 0) {
            const sf_count_t got = sf_readf_float(file, buffer.data(), std::min<sf_count_t>(4096, left));
            // The files last three seconds, so reading comes to the end about twenty times. Each
            // time it rewinds and goes on without reducing what is left.
            if (got <= 0) {
                sf_seek(file, 0, SEEK_SET);
                continue;
            }
            left -= got;
        }
        sf_close(file);
    }
    return peers::seconds(start) * 1e3;
}

// SDL_mixer's output thread runs flat out on the disk driver; this waits for 60 s of it.
struct SdlCount {
    // Guards every other field, since the audio thread and the main thread both use them.
    std::mutex mutex;
    std::condition_variable reached;
    long long bytes = 0;
    // Bytes still to be reached in total; zero means no measurement is running, and is also what
    // sdlRun waits for.
    long long target = 0;
    std::chrono::steady_clock::time_point start;
    double ms = 0;
};
SdlCount sdlCount;

// SDL_mixer calls this on its audio thread after each mixed block, with the block's length in
// bytes. The clock starts at the first block counted rather than when sdlRun is called.
void countPostMix(void*, Uint8*, int len) {
    std::lock_guard<std::mutex> lock(sdlCount.mutex);
    if (sdlCount.target == 0) return;
    if (sdlCount.bytes == 0) sdlCount.start = std::chrono::steady_clock::now();
    sdlCount.bytes += len;
    if (sdlCount.bytes >= sdlCount.target) {
        sdlCount.ms = peers::seconds(sdlCount.start) * 1e3;
        // The result and the cleared target change under one lock, so a waiter that sees zero also
        // reads the finished time.
        sdlCount.target = 0;
        sdlCount.reached.notify_all();
    }
}

double sdlRun(const std::function<void()>& start, int seconds) {
    {
        // The lock is let go before start() runs. The callback takes this mutex while SDL holds
        // its audio lock, and the play functions need that audio lock, so keeping the mutex here
        // could deadlock.
        std::lock_guard<std::mutex> lock(sdlCount.mutex);
        sdlCount.bytes = 0;
        // 48,000 x 60 x 2 channels x 4 bytes = 23,040,000 bytes, or 5625 blocks of 512 frames.
        sdlCount.target = static_cast<long long>(RATE) * seconds * 2 * static_cast<long long>(sizeof(float));
    }
    start();
    std::unique_lock<std::mutex> lock(sdlCount.mutex);
    // The condition also covers a target reached before the wait begins, and spurious wake-ups.
    sdlCount.reached.wait(lock, [] { return sdlCount.target == 0; });
    return sdlCount.ms;
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
    std::string folder = (std::filesystem::temp_directory_path() / "orv-peer-mixer-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in the string itself.
    if (!::mkdtemp(folder.data())) return 1;
    std::vector<std::string> files;
    for (int i = 0; i < VOICES; ++i) {
        files.push_back(folder + "/loop" + std::to_string(i) + ".ogg");
        writeOgg(files.back(), 44100, sine(44100, 3 * 44100, 220.0 + 55.0 * i, 0.05f));
    }

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    const bool sdl = SDL_Init(SDL_INIT_AUDIO) == 0;
    // The device is open only while SDL_mixer is measured: its thread would spin otherwise.
    auto openSdl = [] {
        if (Mix_OpenAudio(RATE, AUDIO_F32SYS, 2, 512) != 0) return false;
        // Ten voices need more than SDL_mixer's default of eight channels.
        Mix_AllocateChannels(16);
        Mix_SetPostMix(countPostMix, nullptr);
        return true;
    };
    // Mix_QuickLoad_RAW neither copies nor converts, so this data must outlive the chunks and
    // already be 48 kHz stereo floats, the device's format.
    std::vector<std::vector<float>> chunkData;
    for (int i = 0; i < VOICES; ++i)
        chunkData.push_back(sine(RATE, RATE, 220.0 + 55.0 * i, 0.05f));

    std::vector<double> clips48, clips44, streams, floor, sdlChunks, sdlMusic;
    for (int r = 0; r < repetitions; ++r) {
        clips48.push_back(oursClips(RATE));
        clips44.push_back(oursClips(44100));
        streams.push_back(oursStreams(files));
        floor.push_back(decodeFloor(files));
        if (sdl && openSdl()) {
            std::vector<Mix_Chunk*> chunks;
            for (auto& data : chunkData)
                chunks.push_back(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(data.data()),
                                                   static_cast<Uint32>(data.size() * sizeof(float))));
            sdlChunks.push_back(sdlRun(
                [&] {
                    for (Mix_Chunk* c : chunks)
                        Mix_PlayChannel(-1, c, -1);
                },
                SECONDS));
            Mix_HaltChannel(-1);
            for (Mix_Chunk* c : chunks)
                Mix_FreeChunk(c);
            Mix_CloseAudio();
        }
        if (sdl && openSdl()) {
            if (Mix_Music* music = Mix_LoadMUS(files[0].c_str())) {
                sdlMusic.push_back(VOICES * sdlRun([&] { Mix_PlayMusic(music, -1); }, SECONDS));
                Mix_HaltMusic();
                Mix_FreeMusic(music);
            }
            Mix_CloseAudio();
        }
    }
    if (!sdl) std::fprintf(stderr, "peer_mixer: SDL audio did not start: %s\n", SDL_GetError());
    peers::header("Ten clips in memory, 60 s at 48 kHz | peer: SDL_mixer chunks", "ms");
    peers::row("clips at 48 kHz (the output rate)", peers::summarise(clips48), peers::summarise(sdlChunks));
    // Both clip rows are set against the same SDL figures, whose chunks are at the output rate.
    peers::row("clips at 44.1 kHz (resampled)", peers::summarise(clips44), peers::summarise(sdlChunks));
    peers::header("Ten OGG streams, 60 s | peer: libsndfile decoding alone (the floor)", "ms");
    peers::row("ten streams, decoded and mixed", peers::summarise(streams), peers::summarise(floor));
    peers::header("Ten OGG streams, 60 s | peer: SDL_mixer music, one stream's time x 10", "ms");
    peers::row("ten streams, decoded and mixed", peers::summarise(streams), peers::summarise(sdlMusic));
    if (sdl) SDL_Quit();
    std::filesystem::remove_all(folder);
    return 0;
}
