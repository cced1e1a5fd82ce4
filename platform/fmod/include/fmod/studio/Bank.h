#pragma once
// A loaded bank; it lives until its Studio system is released.

#include "fmod/Common.h"

namespace FMOD::Studio {

class Bank {
protected:
    Bank() = default;
    ~Bank() = default;
};

} // namespace FMOD::Studio
