#pragma once
// Intrusive reference counting, the autorelease pool and the create() pattern.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace stage {

class Ref;

namespace detail {
// Shared by a Ref and its weak pointers; outlives the Ref while weak pointers exist.
struct WeakControl {
    Ref* object = nullptr;
    unsigned weakCount = 0;
};
void releaseWeakControl(WeakControl* control);
} // namespace detail

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands one reference to the current autorelease pool, released at frame end.
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    template <class T> friend class WeakPtr;
    detail::WeakControl* weakControl();

    unsigned _referenceCount = 1;
    detail::WeakControl* _weak = nullptr;
};

// Collects autoreleased objects; the director drains the current pool after each frame.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(Ref* object);
    // Releases every object added so far; objects added while clearing stay for the next clear.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return _objects.size(); }

    static AutoreleasePool* current();

private:
    std::vector<Ref*> _objects;
};

// Allocates T, runs `init(T&)` (any of its initialisers), autoreleases it on success; deletes it and
// returns null on failure.
template <class T, class Init> T* createRefWith(Init&& init) {
    T* object = new (std::nothrow) T();
    if (object && init(*object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// createRefWith for the plain init().
template <class T, class... Args> T* createRef(Args&&... initArgs) {
    return createRefWith<T>([&](T& object) { return object.init(std::forward<Args>(initArgs)...); });
}

// Owning handle: retains on copy, releases on destruction.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : _p(p) {
        if (_p) _p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() { reset(); }
    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr(std::move(o)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* p) {
        RefPtr(p).swap(*this);
        return *this;
    }
    void reset() {
        if (_p) {
            T* p = _p;
            _p = nullptr;
            p->release();
        }
    }
    void swap(RefPtr& o) noexcept { std::swap(_p, o._p); }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const RefPtr& o) const { return _p == o._p; }
    bool operator==(const T* p) const { return _p == p; }

private:
    T* _p = nullptr;
};

// Non-owning handle that reads null once its object is destroyed.
template <class T> class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* p) { assign(p); }
    WeakPtr(const WeakPtr& o) { copyFrom(o); }
    WeakPtr& operator=(const WeakPtr& o) {
        if (this != &o) {
            drop();
            copyFrom(o);
        }
        return *this;
    }
    WeakPtr& operator=(T* p) {
        drop();
        assign(p);
        return *this;
    }
    ~WeakPtr() { drop(); }

    T* get() const { return _control && _control->object ? static_cast<T*>(_control->object) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { drop(); }

private:
    void assign(T* p) {
        if (p) {
            _control = static_cast<Ref*>(p)->weakControl();
            ++_control->weakCount;
        }
    }
    void copyFrom(const WeakPtr& o) {
        _control = o._control;
        if (_control) ++_control->weakCount;
    }
    void drop() {
        detail::releaseWeakControl(_control);
        _control = nullptr;
    }
    detail::WeakControl* _control = nullptr;
};

} // namespace stage
