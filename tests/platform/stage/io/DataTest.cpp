/*
 * Checks that a byte buffer copies deeply, keeps zero bytes, empties its source on a move, and can
 * adopt or give up a raw block.
 */
#include "stage/base/Data.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>

namespace stage {
namespace {

TEST(DataTest, OwnsBinarySafeCopiesAndHandsOverItsBuffer) {
    Data a;
    EXPECT_TRUE(a.isNull());
    a.copy("a\0b", 3);
    ASSERT_EQ(a.getSize(), 3u);
    EXPECT_EQ(a.toString(), std::string("a\0b", 3));

    Data b = a; // deep copy
    b.getBytes()[0] = 'z';
    EXPECT_EQ(a.getBytes()[0], 'a');

    Data c = std::move(b);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(c.getBytes()[0], 'z');
    c = a;
    EXPECT_EQ(c, a);

    auto* raw = static_cast<unsigned char*>(std::malloc(2));
    std::memcpy(raw, "hi", 2);
    // The buffer adopts this very pointer without copying; takeBuffer hands it back, and freeing
    // it then falls to the caller.
    c.fastSet(raw, 2);
    EXPECT_EQ(c.getBytes(), raw);
    std::size_t size = 0;
    unsigned char* taken = c.takeBuffer(&size);
    EXPECT_EQ(taken, raw);
    EXPECT_EQ(size, 2u);
    EXPECT_TRUE(c.isNull());
    std::free(taken);

    a.copy(nullptr, 5);
    EXPECT_TRUE(a.isNull());
}

} // namespace
} // namespace stage
