/*
 * Checks the rectangle, matrix and random-number helpers on small inputs whose results can be
 * worked out by hand. The random test reseeds a generator reached through static calls, so it sets
 * the seed itself before comparing values.
 */
#include "stage/base/Geometry.h"
#include "stage/base/Mat4.h"
#include "stage/base/Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace stage;

TEST(Math, InverseUndoesTransform) {
    // No scale factor is zero, so the matrix has an inverse.
    Mat4 m = Mat4::createTranslation(10, -4, 0) * Mat4::createRotationZ(0.7f) * Mat4::createScale(2, 3, 1);
    Vec2 p(5, 7);
    Vec2 back = m.getInversed().transformPoint(m.transformPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
}

TEST(Math, RectContainsEdgesAndUnion) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    // The union spans x from -5 to 10 and y from 0 to 25, hence width 15 and height 25.
    EXPECT_EQ(r.unionWithRect(Rect(-5, 5, 5, 20)), Rect(-5, 0, 15, 25));
}

TEST(Math, RandomIsSeedableAndInRange) {
    Random::seed(7);
    uint32_t a = Random::next31();
    Random::seed(7);
    EXPECT_EQ(Random::next31(), a);
    for (int i = 0; i < 10000; ++i) {
        double u = Random::unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        ASSERT_LT(Random::next31(), 1u << 31);
        int k = Random::integer(-2, 2);
        ASSERT_GE(k, -2);
        ASSERT_LE(k, 2);
    }
    EXPECT_EQ(Random::integer(5, 5), 5);
    // With the bounds reversed, the first argument comes back.
    EXPECT_EQ(Random::integer(5, 1), 5);
}
