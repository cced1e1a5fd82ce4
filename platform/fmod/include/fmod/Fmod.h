#pragma once
// The low-level audio API: everything but Studio.

#include "fmod/Channel.h"
#include "fmod/ChannelControl.h"
#include "fmod/ChannelGroup.h"
#include "fmod/Common.h"
#include "fmod/Sound.h"
#include "fmod/System.h"
