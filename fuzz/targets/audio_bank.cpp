// An audio bank of the FMOD layer, loaded by a Studio system set up as the audio manager sets it
// up, then its music event played through parameter changes while the mixer runs.
#include "FuzzSupport.h"
#include "fmod/Fmod.h"
#include "fmod/FmodStudio.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::engine();
    static const std::string path = [] {
        // Cue files name music beside the bank: the book's.
        const std::string folder = orvfuzz::scratch() + "BSO/";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        std::filesystem::create_directory_symlink(orvfuzz::bookDir() + "/BSO/music", folder + "music", ignored);
        return folder + "MasterBank.bank";
    }();
    orvfuzz::writeInput(path, data, size);

    FMOD::Studio::System* studio = nullptr;
    FMOD::Studio::System::create(&studio);
    if (!studio) return 0;
    FMOD::System* lowLevel = nullptr;
    studio->getLowLevelSystem(&lowLevel);
    if (lowLevel) lowLevel->setSoftwareFormat(0, FMOD_SPEAKERMODE_STEREO, 0);
    studio->initialize(16, FMOD_STUDIO_INIT_NORMAL, FMOD_INIT_NORMAL, nullptr);
    FMOD::Studio::Bank* bank = nullptr;
    FMOD::Studio::EventDescription* event = nullptr;
    FMOD::Studio::EventInstance* music = nullptr;
    if (studio->loadBankFile(path.c_str(), FMOD_STUDIO_LOAD_BANK_NORMAL, &bank) == FMOD_OK &&
        studio->getEvent("event:/Zandu3/Zandu3", &event) == FMOD_OK && event &&
        event->createInstance(&music) == FMOD_OK && music) {
        music->start();
        FMOD::Studio::ParameterInstance* track = nullptr;
        FMOD::Studio::ParameterInstance* chapter = nullptr;
        music->getParameter("track", &track);
        music->getParameter("track_amontillado", &chapter);
        for (int value = 0; value < 8; ++value) {
            if (track) track->setValue(static_cast<float>(value));
            if (chapter) chapter->setValue(static_cast<float>(7 - value));
            music->setVolume(value / 7.0f);
            studio->update();
            orvfuzz::step(2);
        }
    }
    studio->release();
    orvfuzz::endInput();
    return 0;
}
