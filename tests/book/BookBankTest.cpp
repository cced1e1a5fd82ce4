// The book's music banks load through the audio layer and define what the page manager sets.

#include "BookReader.h"

#include "fmod/FmodStudio.h"
#include "stage/io/FileUtils.h"

#include <gtest/gtest.h>

TEST(BookBank, MusicEventAndItsParametersLoad) {
    stage::FileUtils::destroyInstance();
    stage::FileUtils::getInstance()->setDefaultResourceRootPath(booktest::bookDir() + "/");
    FMOD::Studio::System* studio = nullptr;
    ASSERT_EQ(FMOD::Studio::System::create(&studio, 0x10802), FMOD_OK);
    ASSERT_EQ(studio->initialize(16, FMOD_STUDIO_INIT_NORMAL, FMOD_INIT_NORMAL, nullptr), FMOD_OK);

    // As the audio manager asks for them when no expansion file is mounted.
    FMOD::Studio::Bank* bank = nullptr;
    EXPECT_EQ(studio->loadBankFile("file:///android_asset/BSO/MasterBank.bank", FMOD_STUDIO_LOAD_BANK_NORMAL,
                                   &bank),
              FMOD_OK);
    EXPECT_EQ(studio->loadBankFile("file:///android_asset/BSO/MasterBank.strings.bank",
                                   FMOD_STUDIO_LOAD_BANK_NORMAL, &bank),
              FMOD_OK);
    FMOD::Studio::EventDescription* description = nullptr;
    ASSERT_EQ(studio->getEvent("event:/Zandu3/Zandu3", &description), FMOD_OK);
    FMOD::Studio::EventInstance* music = nullptr;
    ASSERT_EQ(description->createInstance(&music), FMOD_OK);

    // Every "Audio" value of the book descriptions and every amontillado layer value fits the ranges.
    const std::pair<const char*, std::vector<float>> parameters[] = {
        {"track", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"track_amontillado", {1, 2, 3, 4, 6, 7}},
    };
    for (const auto& [name, values] : parameters) {
        FMOD::Studio::ParameterInstance* parameter = nullptr;
        ASSERT_EQ(music->getParameter(name, &parameter), FMOD_OK) << name;
        for (float v : values) {
            EXPECT_EQ(parameter->setValue(v), FMOD_OK);
            float read = -1;
            EXPECT_EQ(parameter->getValue(&read), FMOD_OK);
            EXPECT_FLOAT_EQ(read, v) << name;
        }
    }
    // The chapter names that pages with an empty "TrackName" set are not parameters of the event.
    FMOD::Studio::ParameterInstance* none = nullptr;
    EXPECT_NE(music->getParameter("valdemar", &none), FMOD_OK);
    studio->release();
    stage::FileUtils::destroyInstance();
}
