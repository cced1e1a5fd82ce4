#pragma once
// Result codes, flags, constants and the global set-up calls of the audio API layer.

namespace FMOD {
class System;
class Sound;
class ChannelControl;
class Channel;
class ChannelGroup;
namespace Studio {
class System;
class Bank;
class EventDescription;
class EventInstance;
class ParameterInstance;
} // namespace Studio
} // namespace FMOD

// The one header version this layer implements; System::create refuses any other.
#define FMOD_VERSION 0x00010802u

enum FMOD_RESULT {
    FMOD_OK = 0,
    FMOD_ERR_EVENT_ALREADY_LOADED, // the bank file is loaded already
    FMOD_ERR_EVENT_NOTFOUND,       // no event of that path, or no parameter of that name
    FMOD_ERR_FILE_BAD,             // a bank that is not valid JSON of the bank format
    FMOD_ERR_FILE_NOTFOUND,
    FMOD_ERR_FORMAT,          // not a sound file that can be decoded, or an output format not offered
    FMOD_ERR_HEADER_MISMATCH, // Studio::System::create with another header version
    FMOD_ERR_INITIALIZED,     // a call that must come before init (or before any system exists)
    FMOD_ERR_INVALID_HANDLE,  // a stale handle: stopped, ended, stolen or released
    FMOD_ERR_INVALID_PARAM,
    FMOD_ERR_MEMORY,        // no handle left
    FMOD_ERR_UNINITIALIZED, // a call that needs init first
    FMOD_ERR_UNSUPPORTED,
};

typedef unsigned int FMOD_MODE;
#define FMOD_DEFAULT 0x00000000u
#define FMOD_LOOP_OFF 0x00000001u
#define FMOD_LOOP_NORMAL 0x00000002u
#define FMOD_CREATESTREAM 0x00000080u

typedef unsigned int FMOD_INITFLAGS;
#define FMOD_INIT_NORMAL 0x00000000u

typedef unsigned int FMOD_STUDIO_INITFLAGS;
#define FMOD_STUDIO_INIT_NORMAL 0x00000000u

typedef unsigned int FMOD_STUDIO_LOAD_BANK_FLAGS;
#define FMOD_STUDIO_LOAD_BANK_NORMAL 0x00000000u

enum FMOD_SPEAKERMODE {
    FMOD_SPEAKERMODE_DEFAULT = 0, // stereo here
    FMOD_SPEAKERMODE_STEREO = 3,
};

// Extra information for createSound; this layer takes none, so it must be null.
struct FMOD_CREATESOUNDEXINFO;

typedef unsigned int FMOD_MEMORY_TYPE;
#define FMOD_MEMORY_ALL 0xFFFFFFFFu
typedef void* (*FMOD_MEMORY_ALLOC_CALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type, const char* sourcestr);
typedef void* (*FMOD_MEMORY_REALLOC_CALLBACK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type,
                                              const char* sourcestr);
typedef void (*FMOD_MEMORY_FREE_CALLBACK)(void* ptr, FMOD_MEMORY_TYPE type, const char* sourcestr);

typedef unsigned int FMOD_DEBUG_FLAGS;
#define FMOD_DEBUG_LEVEL_NONE 0x00000000u
#define FMOD_DEBUG_LEVEL_ERROR 0x00000001u
#define FMOD_DEBUG_LEVEL_WARNING 0x00000002u
#define FMOD_DEBUG_LEVEL_LOG 0x00000004u

typedef int FMOD_DEBUG_MODE;
#define FMOD_DEBUG_MODE_TTY 0 // the engine's log; the only mode offered
typedef FMOD_RESULT (*FMOD_DEBUG_CALLBACK)(FMOD_DEBUG_FLAGS flags, const char* file, int line,
                                           const char* func, const char* message);

// Hands the layer a memory pool (or allocation callbacks) before any system exists. The layer checks
// and records the pool but takes its own memory from the C++ heap: decoders and the mixer allocate
// through libraries that cannot be pointed at a pool. FMOD_ERR_INITIALIZED once a system exists.
FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOC_CALLBACK useralloc,
                                   FMOD_MEMORY_REALLOC_CALLBACK userrealloc,
                                   FMOD_MEMORY_FREE_CALLBACK userfree,
                                   FMOD_MEMORY_TYPE memtypeflags = FMOD_MEMORY_ALL);

// Which of the layer's messages reach the engine's log: errors by default, nothing with
// FMOD_DEBUG_LEVEL_NONE. Callbacks and files are not offered (FMOD_ERR_UNSUPPORTED).
FMOD_RESULT FMOD_Debug_Initialize(FMOD_DEBUG_FLAGS flags, FMOD_DEBUG_MODE mode = FMOD_DEBUG_MODE_TTY,
                                  FMOD_DEBUG_CALLBACK callback = nullptr, const char* filename = nullptr);
