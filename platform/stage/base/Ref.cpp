/*
 * Keeps objects alive by a reference count, tracks them for weak holders, and postpones releases
 * through a stack of pools. An object deletes itself when its count reaches zero, while its weak
 * control block may outlive it. autorelease hands one reference to the innermost pool, which drops
 * it in clear.
 */
#include "stage/base/Ref.h"

#include "stage/base/Log.h"

#include <algorithm>

namespace stage {

namespace detail {
void releaseWeakControl(WeakControl* control) {
    // Whichever goes last, the object or the final weak holder, deletes the control block; ~Ref
    // covers the other order.
    if (control && --control->weakCount == 0 && !control->object) delete control;
}
} // namespace detail

Ref::~Ref() {
    if (_weak) {
        _weak->object = nullptr;
        if (_weak->weakCount == 0) delete _weak;
        _weak = nullptr;
    }
}

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
    if (_referenceCount == 0) {
        logAssert("Ref::release on an object with no references");
        return;
    }
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current()->addObject(this);
    return this;
}

detail::WeakControl* Ref::weakControl() {
    if (!_weak) {
        _weak = new detail::WeakControl();
        _weak->object = this;
    }
    return _weak;
}

namespace {
std::vector<AutoreleasePool*>& poolStack() {
    static std::vector<AutoreleasePool*> stack;
    return stack;
}
} // namespace

AutoreleasePool::AutoreleasePool() {
    _objects.reserve(256);
    poolStack().push_back(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    auto& stack = poolStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

// Adds no reference of its own, so an object added twice is released twice.
void AutoreleasePool::addObject(Ref* object) { _objects.push_back(object); }

void AutoreleasePool::clear() {
    std::vector<Ref*> releasing;
    // Releasing can run destructors that autorelease more objects. The swap sends those to the
    // emptied list, so the loop's vector never changes under it.
    releasing.swap(_objects);
    for (Ref* object : releasing) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

AutoreleasePool* AutoreleasePool::current() {
    auto& stack = poolStack();
    if (stack.empty()) {
        // The process-wide pool; the director drains it every frame.
        static AutoreleasePool* root = new AutoreleasePool();
        (void)root;
    }
    return stack.back();
}

} // namespace stage
