#pragma once
// The Studio audio API with the low-level API it builds on.

#include "fmod/Fmod.h"
#include "fmod/studio/Bank.h"
#include "fmod/studio/EventDescription.h"
#include "fmod/studio/EventInstance.h"
#include "fmod/studio/ParameterInstance.h"
#include "fmod/studio/StudioSystem.h"
