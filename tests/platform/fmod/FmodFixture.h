#pragma once
// Test fixture for the audio API layer: a fresh resource folder as the book's folder, the shared
// mixer's null sink, constant-valued sound files whose mixed samples read back exactly, and clean-up of
// every system a test makes.

#include "AudioFixtures.h"
#include "TempFolder.h"

#include "fmod/FmodStudio.h"
#include "stage/io/FileUtils.h"
#include "stage/media/AudioMixer.h"
#include "stage/media/AudioNullSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fmodtest {

class FmodTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::FileUtils::destroyInstance();
        stage::FileUtils::getInstance()->setDefaultResourceRootPath(folder.path());
        sink = stage::AudioMixer::shared().nullSink();
        ASSERT_NE(sink, nullptr);
    }

    void TearDown() override {
        for (FMOD::System* system : systems)
            system->release();
        for (FMOD::Studio::System* studio : studios)
            studio->release();
        stage::FileUtils::destroyInstance();
    }

    // A system set up as the book's effects system is.
    FMOD::System* makeSystem(int channels = 10) {
        FMOD::System* system = nullptr;
        EXPECT_EQ(FMOD::System_Create(&system), FMOD_OK);
        EXPECT_EQ(system->setSoftwareFormat(0, FMOD_SPEAKERMODE_STEREO, 0), FMOD_OK);
        EXPECT_EQ(system->init(channels, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
        systems.push_back(system);
        return system;
    }

    FMOD::Studio::System* makeStudio() {
        FMOD::Studio::System* studio = nullptr;
        EXPECT_EQ(FMOD::Studio::System::create(&studio, 0x10802), FMOD_OK);
        EXPECT_EQ(studio->initialize(16, FMOD_STUDIO_INIT_NORMAL, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
        studios.push_back(studio);
        return studio;
    }

    // A stereo file whose every sample is `value`, under the resource folder; returns its full path.
    std::string constantFile(const std::string& relative, float value, int frames = 48000, int rate = 48000) {
        const std::string path = folder / relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(stage::test::writeConstant(path, rate, 2, frames, value));
        return path;
    }

    FMOD::Sound* stream(FMOD::System* system, const std::string& path, bool loop) {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(path.c_str(), FMOD_CREATESTREAM, nullptr, &sound), FMOD_OK);
        if (sound) sound->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
        return sound;
    }

    // Plays as the book's effects do: no group, not paused, then into `group`; heard after update().
    FMOD::Channel* playIn(FMOD::System* system, FMOD::Sound* sound, FMOD::ChannelGroup* group) {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), FMOD_OK);
        if (channel && group) {
            EXPECT_EQ(channel->setChannelGroup(group), FMOD_OK);
        }
        return channel;
    }

    const std::vector<float>& advance(std::uint64_t frames) {
        sink->advanceFrames(frames);
        return sink->lastOutput();
    }
    // The left sample of the last frame mixed.
    float lastSample() const { return sink->lastOutput()[sink->lastOutput().size() - 2]; }

    stage::test::TempFolder folder;
    stage::AudioNullSink* sink = nullptr;
    std::vector<FMOD::System*> systems;
    std::vector<FMOD::Studio::System*> studios;
};

} // namespace fmodtest
