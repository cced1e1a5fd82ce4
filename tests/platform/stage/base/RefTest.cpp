/*
 * Pins down the reference-counting rules: a new object starts with one reference, autorelease
 * leaves that reference to the pool, and weak pointers read null once the object is gone. Probe
 * counts its living instances in a static shared by the tests, so a probe left over from one test
 * would spoil the counts of the next.
 */
#include "stage/base/Ref.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {
struct Probe : Ref {
    static int alive;
    bool initResult = true;
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    bool init() { return initResult; }
    bool init(bool ok) { return ok; }
};
int Probe::alive = 0;
} // namespace

TEST(Ref, AutoreleasedObjectLivesUntilThePoolDrains) {
    AutoreleasePool pool;
    Probe* p = createRef<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Probe::alive, 1);
    // The count goes from 1 to 2, and the pool's clear takes it back to 1.
    p->retain();
    pool.clear();
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST(Ref, FailedInitDeletesAndReturnsNull) {
    AutoreleasePool pool;
    EXPECT_EQ(createRef<Probe>(false), nullptr);
    EXPECT_EQ(Probe::alive, 0);
    // The failed object never entered the pool, so a later clear cannot release it again.
    EXPECT_EQ(pool.size(), 0u);
}

TEST(Ref, WeakPointerClearsWhenObjectDies) {
    auto* p = new Probe();
    WeakPtr<Probe> weak(p);
    WeakPtr<Probe> copy = weak;
    EXPECT_EQ(weak.get(), p);
    p->release();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_FALSE(copy);
}

TEST(Ref, RefPtrHoldsAReference) {
    auto* p = new Probe();
    {
        RefPtr<Probe> held(p);
        EXPECT_EQ(p->getReferenceCount(), 2u);
        // Moving hands over the reference held, so the count stays at 2 instead of rising to 3.
        RefPtr<Probe> moved = std::move(held);
        EXPECT_EQ(p->getReferenceCount(), 2u);
    }
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST(Ref, ObjectsAutoreleasedWhileClearingWaitForTheNextClear) {
    struct Chain : Ref {
        ~Chain() override {
            // This runs inside clear(), while the pool is releasing its objects.
            auto* next = new Probe();
            next->autorelease();
        }
    };
    AutoreleasePool pool;
    (new Chain())->autorelease();
    pool.clear();
    EXPECT_EQ(Probe::alive, 1);
    pool.clear();
    EXPECT_EQ(Probe::alive, 0);
}
