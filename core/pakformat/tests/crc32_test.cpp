/*
 * Checks Crc32 against the standard check value of "123456789", in one call and continued from the
 * first four bytes' result, and against 0 for no bytes.
 */
#include "core/pakformat/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace core {
namespace {

TEST(Crc32, CheckValueAndContinuation) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc32(check.data(), check.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32(check.data() + 4, 5, Crc32(check.data(), 4)), 0xCBF43926u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

}  // namespace
}  // namespace core
