// The Windows ANSI page 1252 that names and chat travel in: the Western letters round trip, a character outside the
// page becomes one "?", and every byte has one character and back.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace platform {
namespace {

TEST(CodePageTest, WideTextsToThePageAndBack) {
    struct Case {
        const char* what;
        std::u16string wide;
        std::string ansi;
        bool roundTrips;
    } cases[] = {
        {"Latin-1 letters", u"Müller", "M\xFCller", true},
        {"the 80..9F row", u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
         std::string("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91"
                     "\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"),
         true},
        {"control bytes and the byte 1 pass", u"12\x01Go\r", "12\x01Go\r", true},
        {"outside the page", u"Ω", "?", false},
        {"the Latin-1 range below A0 is not the page", u"\u0080\u0099", "??", false},
        {"a pair beyond the first plane is one character", u"a\U0001F600b", "a?b", false},
        {"a lone surrogate", u"a\xD800", "a?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf16ToAnsi(c.wide), c.ansi);
        if (c.roundTrips) {
            EXPECT_EQ(AnsiToUtf16(c.ansi), c.wide);
        }
    }
    // "\x80" is the euro sign, not U+0080.
    EXPECT_EQ(AnsiToUtf16("\x80\x99"), u"€™");
}

TEST(CodePageTest, EveryByteHasOneCharacterAndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::u16string wide = AnsiToUtf16(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(Utf16ToAnsi(wide), all);
    for (int b = 0; b < 256; ++b) {
        for (int c = b + 1; c < 256; ++c) ASSERT_NE(wide[b], wide[c]) << b << " and " << c;
    }
}

}  // namespace
}  // namespace platform
