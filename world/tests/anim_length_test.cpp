// The lengths of the animations a unit plays on order.
#include "world/anim_length.h"

#include <gtest/gtest.h>

namespace world {
namespace {

TEST(AnimLengthTest, LengthsByAnimationNumber) {
    EXPECT_EQ(AnimLength[1], 1);
    EXPECT_EQ(AnimLength[9], 65);
    EXPECT_EQ(AnimLength[10], 50);
    EXPECT_EQ(AnimLength[33], 5);
    // An order's animation number is a byte: outside 1..33 there is no length to read.
    EXPECT_THROW(AnimLength[0], platform::AssertionError);
    EXPECT_THROW(AnimLength[34], platform::AssertionError);
}

}  // namespace
}  // namespace world
