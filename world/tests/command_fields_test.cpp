// The wide number field of command texts and the unit list that the scripts' commands are written with.
#include "world/command_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace world {
namespace {

TEST(CommandFieldsTest, WordsKeepTheirLow16BitsAndCheckValuesAreUnsigned) {
    struct Case {
        int32_t value;
        std::string word4, int10;
    };
    const Case cases[] = {
        {0, "0000", "0000000000"},          {42, "0042", "0000000042"},
        {70000, "4464", "0000070000"},       // a word keeps the low 16 bits: 70000 - 65536
        {-1, "65535", "4294967295"},         // both as unsigned
        {INT32_MIN, "0000", "2147483648"},   // the low 16 bits are 0
        {INT32_MAX, "65535", "2147483647"},  // ten digits already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZeroPadWord4(c.value), c.word4);
        EXPECT_EQ(ZeroPadInt10(c.value), c.int10);
    }
}

std::vector<int32_t> Numbers(int32_t count, int32_t first) {
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < count; ++i) numbers.push_back(first + i);
    return numbers;
}

// The list of `count` numbers from `first` on, as the writer must give it.
std::string ListOf(int32_t count, int32_t first) {
    std::string list = ZeroPadWord4(count) + ":";
    for (int32_t i = 0; i < count; ++i) list += (i > 0 ? "," : "") + ZeroPadWord4(first + i);
    return list;
}

TEST(CommandFieldsTest, ObjectListsKeepTheNumbersOfTheTableAndAtMost42) {
    std::vector<int32_t> fortyThreeWithOneOutside = Numbers(43, 100);
    fortyThreeWithOneOutside[20] = 2001;
    std::vector<int32_t> expectedOfThose = Numbers(43, 100);
    expectedOfThose.erase(expectedOfThose.begin() + 20);
    std::string expectedText = "0042:";
    for (size_t i = 0; i < expectedOfThose.size(); ++i)
        expectedText += (i > 0 ? "," : "") + ZeroPadWord4(expectedOfThose[i]);

    struct Case {
        const char* name;
        std::vector<int32_t> numbers;
        std::string list;
    };
    const Case cases[] = {
        {"three", {12, 45, 101}, "0003:0012,0045,0101"},
        {"the ends of the range", {0, 2000}, "0002:0000,2000"},
        {"outside the range left out, the count follows", {-1, 7, 2001, 8}, "0002:0007,0008"},
        {"42 numbers", Numbers(42, 1), ListOf(42, 1)},
        {"43 numbers", Numbers(43, 1), ""},
        {"43 numbers of which one is left out", fortyThreeWithOneOutside, expectedText},
        {"an empty list", {}, ""},
        {"no number kept", {-1, 2001, -32768}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatObjectList(c.numbers), c.list);
    }
}

}  // namespace
}  // namespace world
