#pragma once
// The Studio system: banks of events, their instances, and the low-level system they play on.

#include "fmod/Common.h"

namespace FMOD::Studio {

class System {
public:
    // headerversion must be FMOD_VERSION (FMOD_ERR_HEADER_MISMATCH otherwise, *system null).
    static FMOD_RESULT create(System** system, unsigned int headerversion = FMOD_VERSION);

    // The low-level system it plays on: set its software format before initialize().
    FMOD_RESULT getLowLevelSystem(FMOD::System** system) const;
    // maxchannels for the low-level system (its music channels count against it).
    FMOD_RESULT initialize(int maxchannels, FMOD_STUDIO_INITFLAGS studioflags, FMOD_INITFLAGS flags,
                           void* extradriverdata);
    // Stops every instance and releases the banks and the low-level system; the handles go stale.
    FMOD_RESULT release();
    // Once a frame: applies starts and parameter changes to the music, then updates the low-level system.
    FMOD_RESULT update();

    // A bank of the JSON bank format (platform/fmod/BANKS.md) from a path or a
    // "file:///android_asset/..." path. On failure *bank is null.
    FMOD_RESULT loadBankFile(const char* filename, FMOD_STUDIO_LOAD_BANK_FLAGS flags, Bank** bank);
    // An event of a loaded bank by its path ("event:/..."); FMOD_ERR_EVENT_NOTFOUND and null otherwise.
    FMOD_RESULT getEvent(const char* path, EventDescription** event) const;

protected:
    System() = default;
    ~System() = default;
};

} // namespace FMOD::Studio
