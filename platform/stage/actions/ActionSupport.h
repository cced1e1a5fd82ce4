#pragma once
// Internal helper of the action sources: allocate, initialise, autorelease.

#include <new>

namespace stage::detail {

template <class T, class Init> T* makeAction(Init&& init) {
    T* action = new (std::nothrow) T();
    if (action && init(*action)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

} // namespace stage::detail
