// The mixer under the book's heaviest load: ten looping effect streams (OGG, decoded and resampled) in
// the "general" group plus the music event, mixed at 48 kHz stereo. One iteration is one second of
// audio in 60 frames; "core_share" is the CPU time that second costs as a share of one core.

#include "AudioFixtures.h"

#include "fmod/FmodStudio.h"
#include "stage/io/FileUtils.h"
#include "stage/media/AudioClip.h"
#include "stage/media/AudioMixer.h"
#include "stage/media/AudioNullSink.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// reportShare reads one iteration as one second of audio, which holds because each timed loop runs
// this many frames of 1 / kFramesPerSecond seconds.
constexpr int kFramesPerSecond = 60;

std::string makeFolder() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string,
    // and it holds the real path afterwards. The slash added on success lets callers append
    // relative names directly; on failure the result is an empty string.
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-fmod-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

void reportShare(benchmark::State& state) {
    // kIsRate gives iterations per CPU second and kInvert turns that into CPU seconds per
    // iteration. As an iteration is one second of audio, 50 iterations in 2 s of CPU time give
    // 0.04, or 4 % of a core.
    state.counters["core_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TenStreamsAndMusic(benchmark::State& state) {
    const std::string root = makeFolder();
    stage::FileUtils::getInstance()->setDefaultResourceRootPath(root);
    std::filesystem::create_directories(root + "FX/bench");
    std::filesystem::create_directories(root + "BSO/music");
    // Ten different tones from 220 to 715 Hz, each 3 * 44100 frames long, which is three seconds
    // at 44.1 kHz.
    for (int i = 0; i < 10; ++i)
        stage::test::writeSine(root + "FX/bench/fx_bench_" + std::to_string(i) + ".ogg", 44100, 2, 3 * 44100,
                               220.0 + 55.0 * i, 0.05f);
    stage::test::writeSine(root + "BSO/music/theme.ogg", 44100, 2, 4 * 44100, 330.0, 0.3f);
    // The stream is a temporary, so the bank is flushed and closed at the end of this statement,
    // before loadBankFile reads it. The only cue asks for track 1, which is also the parameter's
    // default, so the music needs no parameter set.
    std::ofstream(root + "BSO/MasterBank.bank")
        << R"({ "version": 1, "events": [ { "path": "event:/Zandu3/Zandu3",
        "parameters": [ { "name": "track", "min": 0, "max": 10, "default": 1 } ],
        "music": { "crossfade": 1, "cues": [ { "when": { "track": 1 }, "file": "music/theme.ogg" } ] } } ] })";

    FMOD::Studio::System* studio = nullptr;
    FMOD::Studio::System::create(&studio, FMOD_VERSION);
    studio->initialize(16, FMOD_STUDIO_INIT_NORMAL, FMOD_INIT_NORMAL, nullptr);
    FMOD::Studio::Bank* bank = nullptr;
    studio->loadBankFile("file:///android_asset/BSO/MasterBank.bank", FMOD_STUDIO_LOAD_BANK_NORMAL, &bank);
    FMOD::Studio::EventDescription* description = nullptr;
    studio->getEvent("event:/Zandu3/Zandu3", &description);
    FMOD::Studio::EventInstance* music = nullptr;
    // Without a description or an instance the run goes on with the effect streams alone.
    if (description) description->createInstance(&music);
    if (music) music->start();

    FMOD::System* fx = nullptr;
    FMOD::System_Create(&fx);
    fx->init(10, FMOD_INIT_NORMAL, nullptr);
    FMOD::ChannelGroup* general = nullptr;
    fx->createChannelGroup("general", &general);
    for (int i = 0; i < 10; ++i) {
        FMOD::Sound* sound = nullptr;
        const std::string path = "file:///android_asset/FX/bench/fx_bench_" + std::to_string(i) + ".ogg";
        fx->createSound(path.c_str(), FMOD_CREATESTREAM, nullptr, &sound);
        // The tones last three seconds and the run can be far longer. Looping is set before
        // playSound so that the channel starts with it; a stream that ended would lighten the load
        // being measured.
        sound->setMode(FMOD_LOOP_NORMAL);
        FMOD::Channel* channel = nullptr;
        fx->playSound(sound, nullptr, false, &channel);
        channel->setChannelGroup(general);
    }

    stage::AudioNullSink* sink = stage::AudioMixer::shared().nullSink();
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerSecond; ++frame) {
            fx->update();
            studio->update();
            // At 48 kHz each step asks for 1/60 s, or 800 stereo frames.
            sink->advanceSeconds(1.0 / kFramesPerSecond);
        }
        benchmark::DoNotOptimize(sink->lastOutput().data());
    }
    reportShare(state);
    // Read while both systems still exist, so that the counter shows the load that was measured.
    state.counters["voices"] = static_cast<double>(stage::AudioMixer::shared().voiceCount());

    // Both systems go before the folder, since their streams read from the files in it.
    fx->release();
    studio->release();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_TenStreamsAndMusic)->Unit(benchmark::kMillisecond);

// The same eleven voices from memory: the mixing alone, without decoding.
void BM_ElevenClipsMixOnly(benchmark::State& state) {
    // A mixer of its own keeps the voices of the shared one out of this measurement.
    stage::AudioMixer mixer;
    auto owned = std::make_unique<stage::AudioNullSink>();
    // setSink takes the ownership, so the raw pointer is taken first and is used only while the
    // mixer lives.
    stage::AudioNullSink* sink = owned.get();
    mixer.setSink(std::move(owned));
    const stage::AudioMixer::Handle group = mixer.createGroup();
    stage::AudioMixer::PlayOptions options;
    options.group = group;
    options.loop = true;
    // Each clip is one second of ready samples, so it must loop to keep all eleven voices busy.
    for (int i = 0; i < 11; ++i)
        mixer.play(
            stage::AudioClip::fromFrames(stage::test::sine(44100, 2, 44100, 220.0 + 55.0 * i, 0.05f), 44100),
            options);
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerSecond; ++frame)
            sink->advanceSeconds(1.0 / kFramesPerSecond);
        benchmark::DoNotOptimize(sink->lastOutput().data());
    }
    reportShare(state);
}
BENCHMARK(BM_ElevenClipsMixOnly)->Unit(benchmark::kMillisecond);

} // namespace
