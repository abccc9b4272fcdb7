// Clip subtitles: line parsing, the entry of a frame, rendering once per entry, three lines at most and the strip's
// place on the target.
#include "engine/cap_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/coded_text.h"
#include "engine/font.h"
#include "engine/pixel_format.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/layer_fixture.h"
#include "tests/fixtures/memory_pack.h"

namespace engine {
namespace {

using fixtures::OwnGlyph;

// "A", "B" and "x" are solid cells of 9 x 10, the blank an empty one: every character advances the pen by 10.
std::vector<uint8_t> CapTestFont() {
    const std::vector<std::string> solid(10, std::string(9, '#'));
    const std::vector<std::string> empty(10, std::string(9, '.'));
    return fixtures::FontFile(
        "cap", 10, {OwnGlyph(u'A', solid), OwnGlyph(u'B', solid), OwnGlyph(u'x', solid), OwnGlyph(u' ', empty)});
}

class CapVideo : public fixtures::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        font.Load(CapTestFont(), "cap");
        CodedTextFont = &font;
    }
    void TearDown() override {
        CodedTextFont = nullptr;
        CodedTextColour = 0;
        LayerTest::TearDown();
    }
    void PutSubtitles(const std::string& name, const std::u16string& lines) {
        pack.files[name] = fixtures::WideFileBytes(lines);
    }
    TLayer* Target(int32_t w, int32_t h) {
        TLayer* t = Plain(w, h);
        std::fill(t->pixels, t->pixels + (t->pitch / 2) * h, Mark);
        return t;
    }
    static constexpr uint16_t Mark = 0x0842;

    TDXFont font;
    fixtures::MemoryPack pack;
};
INSTANTIATE_TEST_SUITE_P(Formats, CapVideo, ::testing::Values(true, false), fixtures::FormatName);

TEST_P(CapVideo, LinesGiveTheirFramesAndText) {
    struct Case {
        const char16_t* line;
        TCapEntry entry;
    };
    const Case cases[] = {
        {u"0,50:A", {0, 50, u"A"}},
        {u"12,15:^0000FFred: and more", {12, 15, u"^0000FFred: and more"}},
        {u"3,4:", {3, 4, u""}},
        {u" 7 , 12 :t", {7, 12, u"t"}},
        {u"-3,4:t", {-3, 4, u"t"}},
        {u"no colon at all", {0, 0, u"ERROR"}},
        {u"", {0, 0, u"ERROR"}},
        {u"x,9:t", {0, 0, u"t"}},
        {u"5:t", {0, 0, u"t"}},
        {u"3:4,5", {0, 0, u"4,5"}},
        {u"1,2,3:t", {0, 0, u"t"}},
        {u"1,:t", {0, 0, u"t"}},
        {u"99999999999,5:t", {0, 0, u"t"}},
        {u"0x10,20:t", {0, 0, u"t"}},
    };
    for (const Case& c : cases) {
        const TCapEntry got = TCapVideo::ParseLine(c.line);
        EXPECT_EQ(got, c.entry) << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line));
    }
}

TEST_P(CapVideo, LoadingReadsFiveHundredLinesAtMost) {
    TCapVideo video;
    video.Load("intro\\none.wri");
    EXPECT_FALSE(video.Loaded());
    std::u16string lines;
    for (int i = 0; i < 510; ++i) lines += u"1," + std::u16string(1, u'2') + u":line\r\n";
    PutSubtitles("intro\\many.wri", lines);
    video.Load("intro\\many.wri");
    EXPECT_TRUE(video.Loaded());
    EXPECT_EQ(video.Entries().size(), 500u);
    EXPECT_EQ(video.Entries()[499], (TCapEntry{1, 2, u"line"}));
}

TEST_P(CapVideo, TheFirstEntryOfAFrameShowsAndIsRenderedOnce) {
    PutSubtitles("clip.wri", u"0,50:A\r\n40,90:B\r\n");
    TCapVideo video;
    video.Load("clip.wri");
    EXPECT_EQ(video.EntryAt(45), 0);
    EXPECT_EQ(video.EntryAt(50), 1);
    EXPECT_EQ(video.EntryAt(90), -1);
    EXPECT_EQ(video.EntryAt(-1), -1);

    TLayer* target = Target(640, 480);
    video.Draw(45, target);
    EXPECT_EQ(video.LastRendered(), 0);
    // "A" is 10 wide: drawn at x = 250 - 5, y = 2, its rectangle grown by 2, the strip at (70, 428).
    EXPECT_EQ(video.TextRect(), (Rectangle{243, 0, 257, 14}));
    EXPECT_EQ(Px(target, 70 + 245, 428 + 2), 0xFFFF);
    EXPECT_EQ(Px(target, 70 + 253, 428 + 11), 0xFFFF);
    EXPECT_EQ(Px(target, 70 + 244, 428 + 2), RGBToPixel(80, 80, 80));  // the outline
    EXPECT_EQ(Px(target, 70 + 243, 428 + 2), Mark);                    // background pixels are left out
    EXPECT_EQ(Px(target, 70 + 254, 428 + 2), RGBToPixel(80, 80, 80));

    // The strip is not rendered again while the entry stays.
    Px(video.Strip(), 250, 13) = 0x1357;
    for (int i = 0; i < 100; ++i) video.Draw(45 + i % 5, target);
    EXPECT_EQ(Px(video.Strip(), 250, 13), 0x1357);
    EXPECT_EQ(Px(target, 70 + 250, 428 + 13), 0x1357);
    video.Draw(50, target);
    EXPECT_EQ(video.LastRendered(), 1);
    EXPECT_EQ(Px(video.Strip(), 250, 13), 0);  // rendered anew for "B"

    TLayer* later = Target(640, 480);
    video.Draw(90, later);
    EXPECT_EQ(video.LastRendered(), -1);
    EXPECT_TRUE(
        std::all_of(later->pixels, later->pixels + (later->pitch / 2) * 480, [](uint16_t p) { return p == Mark; }));
    EXPECT_EQ(Px(video.Strip(), 250, 5), 0);
}

TEST_P(CapVideo, ALongTextShowsItsFirstThreeLines) {
    // Words of 9 letters and a blank take 100 pixels: five words fit a line of 490 (the fifth blank does not), so 16
    // words make four lines.
    std::u16string text;
    for (int i = 0; i < 16; ++i) text += u"xxxxxxxxx ";
    PutSubtitles("long.wri", u"0,10:" + text + u"\r\n");
    TCapVideo video;
    video.Load("long.wri");
    TLayer* target = Target(640, 480);
    video.Draw(0, target);
    // Lines of 490 pixels from x = 250 - 245; the last band ends at 15 * 2 + 2 + 10.
    EXPECT_EQ(video.TextRect(), (Rectangle{3, 0, 497, 44}));
    for (int32_t band = 0; band < 3; ++band) EXPECT_EQ(Px(video.Strip(), 493, 15 * band + 2), 0xFFFF) << band;
    for (int32_t y = 44; y < CapStripHeight; ++y)
        for (int32_t x = 0; x < CapStripWidth; ++x) ASSERT_EQ(Px(video.Strip(), x, y), 0) << x << "," << y;
    for (int32_t y = 428 + 44; y < 480; ++y) EXPECT_EQ(Px(target, 300, y), Mark);

    // A target narrower than the strip gets the part that falls on it.
    TLayer* small = Target(300, 40);
    video.Draw(0, small);
    EXPECT_EQ(Px(small, 255 - 100, 17 - 12), 0xFFFF);
}

}  // namespace
}  // namespace engine
