// A test that starts and ends with the world as the start-up leaves it.
#pragma once

#include <gtest/gtest.h>

#include "world/world_reset.h"

namespace world::testing {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorldState(); }
    void TearDown() override { ResetWorldState(); }
};

}  // namespace world::testing
