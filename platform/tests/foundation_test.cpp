// The small shared helpers: rounding, byte readers and writers, text conversion, errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/byte_io.h"
#include "platform/error.h"
#include "platform/rounding.h"
#include "platform/text.h"

namespace platform {
namespace {

TEST(Rounding, NearestWithHalvesToEven) {
    struct Case {
        double value;
        int64_t expected;
    };
    // 0.49999999999999994 is the largest double below 0.5: adding 0.5 and taking the floor would
    // give 1. 1e15 + 0.5 is still exact in a double, so it is a true tie and goes to the even
    // 1000000000000000.
    const Case cases[] = {
        {0.5, 0},      {1.5, 2},   {2.5, 2},
        {-0.5, 0},     {-1.5, -2}, {2.5000001, 3},
        {3.5, 4},      {-2.5, -2}, {0.49999999999999994, 0},
        {-0.51, -1},   {7.0, 7},   {1e15 + 0.5, 1000000000000000},
        {-3.4999, -3},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
    // The 32-bit form saturates at both ends, and NaN gives 0.
    EXPECT_EQ(RoundHalfEven32(1e12), INT32_MAX);
    EXPECT_EQ(RoundHalfEven32(-1e12), INT32_MIN);
    EXPECT_EQ(RoundHalfEven32(std::nan("")), 0);
}

TEST(ByteIo, ReadsLittleEndianFieldsAndNamesWhatRanShort) {
    const uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF};
    ByteReader r(bytes, sizeof bytes, "pack trailer");
    EXPECT_EQ(r.U8(), 0x01);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U32(), 0x12345678u);
    EXPECT_EQ(r.Remaining(), 2u);
    // Caught by hand because the text matters too: 1 + 2 + 4 bytes are read, so the offset is 7
    // and 2 of the 9 bytes are left.
    try {
        r.U32("entry count");
        FAIL() << "no error";
    } catch (const ShortReadError& e) {
        EXPECT_STREQ(e.what(),
                     "Unexpected end of pack trailer reading entry count: 4 bytes needed at offset 7, 2 left");
    }
    EXPECT_EQ(r.Position(), 7u);  // a failed read moves nothing
    EXPECT_EQ(r.I16(), -1);
    EXPECT_THROW(r.U8(), ShortReadError);
    EXPECT_THROW(r.Seek(10), ShortReadError);
    // 9 is the size itself, a valid position with nothing left; 10 is past it.
    r.Seek(9);
    EXPECT_TRUE(r.AtEnd());
    // Position 9 plus the largest size_t wraps to 8, which would pass a check against 9.
    EXPECT_THROW(r.Bytes(std::numeric_limits<size_t>::max()), ShortReadError);  // no overflow in the bound
}

TEST(ByteIo, WriterRoundTripsEveryWidth) {
    ByteWriter w;
    w.U8(0xAB);
    w.I16(-2);
    w.U32(0xDEADBEEF);
    w.I64(-5);
    w.F32(1.5f);
    w.F64(-0.1);
    w.String("hi");
    // Offset 1 is where the I16 starts, so the four patched bytes replace its two and the EF BE
    // that open the U32 at offset 3, leaving AD DE.
    w.PatchU32(1, 0x01020304);
    EXPECT_THROW(w.PatchU32(w.Size() - 3, 0), Error);
    ByteReader r(w.Data());
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.U32(), 0x01020304u);
    EXPECT_EQ(r.U8(), 0xAD);  // the patched word covered the first two bytes of the next field
    // Skips the DE left of the U32: 1 + 2 + 4 = 7 is where the I64 starts.
    r.Seek(7);
    EXPECT_EQ(r.I64(), -5);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.F64(), -0.1);
    EXPECT_EQ(r.String(2), "hi");
    EXPECT_TRUE(r.AtEnd());
}

TEST(Text, Utf16AndUtf8) {
    const std::u16string wide = u"A\u00e9\u20ac\U0001F600z";
    const std::string narrow = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    EXPECT_EQ(Utf16ToUtf8(wide), narrow);
    EXPECT_EQ(Utf8ToUtf16(narrow), wide);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");    // overlong form, one replacement per byte
    EXPECT_EQ(Utf8ToUtf16("a\xE2\x82"), u"a\uFFFD\uFFFD");  // cut short
}

TEST(Text, FoldedComparisonFoldsOnlyAsciiLetters) {
    EXPECT_EQ(CompareFolded("texts.bin", "TEXTS.BIN"), 0);
    EXPECT_LT(CompareFolded("A", "b"), 0);
    // Folding to lower case would give 'z' (0x7A) and turn this result round.
    EXPECT_LT(CompareFolded("Z", "_"), 0);  // '_' (0x5F) sorts after 'Z' (0x5A) once folded
    EXPECT_LT(CompareFolded("ab", "abc"), 0);
    EXPECT_NE(CompareFolded("\xE9", "\xC9"), 0);  // no fold outside a-z
    EXPECT_EQ(FoldUpper("mixed\\Case_1"), "MIXED\\CASE_1");
    EXPECT_EQ(FoldLower("MIXED\\Case_1\xC9"), "mixed\\case_1\xC9");
}

TEST(Errors, AssertionTextNamesFileAndLine) {
    try {
        TREV_ASSERT(1 + 1 == 3, "sums");
        FAIL();
    } catch (const AssertionError& e) {
        std::string text = e.what();
        // rfind from position 0 matches only at the start, so the line number that follows is free
        // to change.
        EXPECT_EQ(text.rfind("Assertion failure: sums (platform/tests/foundation_test.cpp, line ", 0), 0u) << text;
    }
}

}  // namespace
}  // namespace platform
