/*
 * Runs the studio: it creates the low-level system along with it, loads banks into event
 * descriptions, finds events by path and advances the music on each update. The order is create(),
 * initialize(), then loadBankFile(), getEvent() and update(), which return FMOD_ERR_UNINITIALIZED
 * if called too early. StudioData lists the handles of its instances, events and banks, and
 * release() walks those lists to take them out of the registry. Handles are looked up and added
 * under the API lock.
 */
#include "Registry.h"

#include "stage/io/FileUtils.h"

#include <algorithm>

namespace FMOD::Studio {

using namespace FMOD::detail;

namespace {

// Gives null both for an unknown handle and for a studio not yet initialized; callers that report
// the two differently check the registry first.
StudioData* initializedStudio(const System* system) {
    StudioData* data = registry().studios.get(system);
    return data && data->initialized ? data : nullptr;
}

// Keeps the trailing slash: "music/main.bank" gives "music/", while a bare file name gives an
// empty string.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

FMOD_RESULT System::create(System** system, unsigned int headerversion) {
    if (!system) return FMOD_ERR_INVALID_PARAM;
    *system = nullptr;
    if (headerversion != FMOD_VERSION) return FMOD_ERR_HEADER_MISMATCH;
    Registry& r = registry();
    ApiLock lock(r.mutex);
    auto data = std::make_unique<StudioData>();
    data->lowLevel = createSystem(true);
    if (!data->lowLevel) return FMOD_ERR_MEMORY;
    // Kept apart because data is moved away on the next line, and the low-level system must still
    // be released if no handle can be made.
    FMOD::System* lowLevel = data->lowLevel;
    *system = r.studios.add(std::move(data));
    if (!*system) {
        releaseSystem(lowLevel);
        return FMOD_ERR_MEMORY;
    }
    return FMOD_OK;
}

FMOD_RESULT System::getLowLevelSystem(FMOD::System** system) const {
    ApiLock lock(registry().mutex);
    if (!system) return FMOD_ERR_INVALID_PARAM;
    StudioData* data = registry().studios.get(this);
    *system = data ? data->lowLevel : nullptr;
    return data ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT System::initialize(int maxchannels, FMOD_STUDIO_INITFLAGS, FMOD_INITFLAGS flags,
                               void* extradriverdata) {
    ApiLock lock(registry().mutex);
    StudioData* data = registry().studios.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if (data->initialized) return FMOD_ERR_INITIALIZED;
    const FMOD_RESULT result = data->lowLevel->init(maxchannels, flags, extradriverdata);
    // Set only on success, so a failed call does not make the next one return
    // FMOD_ERR_INITIALIZED.
    if (result == FMOD_OK) data->initialized = true;
    return result;
}

FMOD_RESULT System::release() {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    StudioData* data = r.studios.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    for (EventInstance* instance : data->instances)
        releaseInstance(instance);
    for (EventDescription* event : data->events)
        r.descriptions.remove(event);
    for (Bank* bank : data->banks)
        r.banks.remove(bank);
    releaseSystem(data->lowLevel);
    // Comes last because the steps above read their lists and the low-level system from data,
    // which must not be used after this.
    r.studios.remove(this);
    return FMOD_OK;
}

FMOD_RESULT System::update() {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    StudioData* data = r.studios.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if (!data->initialized) return FMOD_ERR_UNINITIALIZED;
    // Music goes first, so the fades and starts set up in this pass are in place when the
    // low-level system updates.
    for (EventInstance* instance : data->instances)
        updateMusic(*r.instances.get(instance));
    return data->lowLevel->update();
}

FMOD_RESULT System::loadBankFile(const char* filename, FMOD_STUDIO_LOAD_BANK_FLAGS, Bank** bank) {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    if (!bank) return FMOD_ERR_INVALID_PARAM;
    *bank = nullptr;
    if (!r.studios.get(this)) return FMOD_ERR_INVALID_HANDLE;
    StudioData* data = initializedStudio(this);
    if (!data) return FMOD_ERR_UNINITIALIZED;
    if (!filename || !*filename) return FMOD_ERR_INVALID_PARAM;
    const std::string path = resolvePath(filename);
    if (path.empty()) {
        report(FMOD_DEBUG_LEVEL_ERROR, "no bank file %s", filename);
        return FMOD_ERR_FILE_NOTFOUND;
    }
    // Compares resolved paths, so two file names that resolve to the same path count as one bank.
    for (Bank* loaded : data->banks)
        if (r.banks.get(loaded)->path == path) return FMOD_ERR_EVENT_ALREADY_LOADED;

    auto made = std::make_unique<BankData>();
    made->studio = this;
    made->path = path;
    std::string error;
    const std::int64_t size = stage::FileUtils::getInstance()->getFileSize(path);
    // Checked before the file is read, so an oversized bank is never pulled into memory. A size of
    // exactly MAX_BANK_BYTES still passes.
    if (size < 0 || static_cast<std::uint64_t>(size) > MAX_BANK_BYTES) {
        report(FMOD_DEBUG_LEVEL_ERROR, "bad bank %s: larger than %zu bytes", path.c_str(), MAX_BANK_BYTES);
        return FMOD_ERR_FILE_BAD;
    }
    if (!parseBank(stage::FileUtils::getInstance()->getStringFromFile(path), folderOf(path), made->events,
                   error)) {
        report(FMOD_DEBUG_LEVEL_ERROR, "bad bank %s: %s", path.c_str(), error.c_str());
        return FMOD_ERR_FILE_BAD;
    }
    // Copied because made is about to be moved into the registry; the shared pointers keep the
    // definitions alive for the loop below.
    std::vector<std::shared_ptr<const EventDef>> events = made->events;
    *bank = r.banks.add(std::move(made));
    if (!*bank) return FMOD_ERR_MEMORY;
    data->banks.push_back(*bank);
    for (const auto& def : events) {
        // Event paths stay unique within a studio. The first definition wins, and a later one is
        // skipped with a warning while the rest of its bank still loads. As data->events grows
        // during the loop, this also catches a path repeated inside one bank.
        const bool known = std::any_of(data->events.begin(), data->events.end(), [&](EventDescription* e) {
            return r.descriptions.get(e)->def->path == def->path;
        });
        if (known) {
            report(FMOD_DEBUG_LEVEL_WARNING, "bank %s: %s is loaded already", path.c_str(),
                   def->path.c_str());
            continue;
        }
        auto description = std::make_unique<DescriptionData>();
        description->studio = this;
        description->def = def;
        if (EventDescription* handle = r.descriptions.add(std::move(description)))
            data->events.push_back(handle);
    }
    return FMOD_OK;
}

FMOD_RESULT System::getEvent(const char* path, EventDescription** event) const {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    if (!event) return FMOD_ERR_INVALID_PARAM;
    *event = nullptr;
    if (!r.studios.get(this)) return FMOD_ERR_INVALID_HANDLE;
    StudioData* data = initializedStudio(this);
    if (!data) return FMOD_ERR_UNINITIALIZED;
    if (!path) return FMOD_ERR_INVALID_PARAM;
    // The whole path must match exactly, including case. Loading keeps paths unique, so the first
    // match is the only one.
    for (EventDescription* e : data->events)
        if (r.descriptions.get(e)->def->path == path) {
            *event = e;
            return FMOD_OK;
        }
    return FMOD_ERR_EVENT_NOTFOUND;
}

} // namespace FMOD::Studio
