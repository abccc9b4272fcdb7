// The credits roll: the lines' layout at a scroll position, the blend of the weighted pixels with the background (an
// oracle written here from the rules of the roll), the cross-fade of two renditions with its resampling, the line
// that blushes, the end of the roll on the fake clock, the way back, and damaged credits files.
#include "frontend/credits_roll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/pak.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "frontend/main_menu.h"
#include "frontend/tests/frontend_fixture.h"
#include "platform/rounding.h"
#include "shell/screen_modes.h"
#include "shell/top_forms.h"
#include "tests/fixtures/credits_files.h"
#include "tests/fixtures/surf_fixture.h"

namespace frontend::test {
namespace {

using fixtures::CreditLineSpec;
using fixtures::CreditRendition;
using fixtures::CreditWeights;

constexpr int32_t W = 800, H = 600;
constexpr uint16_t ScreenWord = 0x0841;  // what the screen holds before a line is drawn

// Channels are int, not bytes, so that products such as 255 * 255 and sums past 255 fit before
// they are reduced.
struct Rgb {
    int r, g, b;
};

// The rules of the roll, as written: rule 1 (none: the pixel stays as it is) and the opacity of the fades.
std::optional<Rgb> Rule1(int t, int k, Rgb c, Rgb b) {
    if (t == 255) return c;
    if (t > 0) {
        // Each product is divided and cut off by itself, and the sum keeps its low 8 bits instead
        // of stopping at 255. White on white with both weights 200 gives 200 + 200 = 400, which
        // becomes 144.
        auto channel = [&](int cc, int bb) { return (cc * t / 255 + (k > 0 ? bb * k / 255 : 0)) & 0xFF; };
        return Rgb{channel(c.r, b.r), channel(c.g, b.g), channel(c.b, b.b)};
    }
    if (k == 0) return Rgb{0, 0, 0};
    if (k < 255) return Rgb{b.r * k / 255, b.g * k / 255, b.b * k / 255};
    return std::nullopt;
}
// The oracle has to round ties as the roll does: 0.5 * 235 = 117.5 could otherwise come out one
// level off.
int Rnd(double v) {
    return static_cast<int>(platform::RoundHalfEven(v));
}
uint16_t Expected(std::optional<Rgb> rgb, uint16_t screen) {
    return rgb ? engine::RGBTo565(static_cast<uint8_t>(rgb->r), static_cast<uint8_t>(rgb->g),
                                  static_cast<uint8_t>(rgb->b))
               : screen;
}
Rgb RgbOf(uint16_t pixel) {
    uint8_t r, g, b;
    engine::Pixel565ToRGB(pixel, r, g, b);
    return {r, g, b};
}

// A screen and a background copy of 800 x 600 in memory.
class CreditsDrawTest : public ::testing::Test {
protected:
    // The styles live in CreditLines, so they are filled in after it is cleared. The pixel vector
    // gets its size before Layer takes a pointer into it.
    void SetUp() override {
        saved565_ = engine::ScreenIs565;
        engine::ScreenIs565 = true;
        CreditLines = {};
        InitCreditStyles();
        screenPixels_.assign(W * H, ScreenWord);
        screen = Layer(screenPixels_);
        Background(0x4A69);
    }
    void TearDown() override {
        engine::ScreenIs565 = saved565_;
        CreditLines = {};
    }
    // A view without ownership: it holds only while the vector keeps its storage. The pitch counts
    // bytes, 800 * 2 = 1600 a row.
    static engine::TLayer Layer(std::vector<uint16_t>& pixels) {
        engine::TLayer layer;
        layer.width = W;
        layer.height = H;
        layer.pitch = W * 2;
        layer.pixels = pixels.data();
        layer.clipRight = W;
        layer.clipBottom = H;
        layer.is565 = true;
        return layer;
    }
    void Background(uint16_t word) {
        backgroundWord = word;
        backgroundPixels_.assign(W * H, word);
        background = Layer(backgroundPixels_);
    }
    void Use(const std::vector<CreditLineSpec>& lines) {
        const fixtures::CreditFiles files = fixtures::BuildCreditFiles(lines);
        Use(files);
    }
    void Use(const fixtures::CreditFiles& files) {
        // The reader keeps its own copy of the files, answers for the two credits names and is
        // taken away again once loading is over, so drawing works from what LoadCredits stored.
        core::SetGamePakEntryReader([files](std::string_view name) -> core::EntryBytes {
            if (name == CreditRecordsFile) return files.records;
            if (name == CreditPixelsFile) return files.pixels;
            return std::nullopt;
        });
        LoadCredits(CreditRecordsFile, CreditPixelsFile);
        core::SetGamePakEntryReader({});
        InitCreditStyles();
    }
    // Assigning the same number of pixels reuses the storage, so the screen layer made in SetUp
    // stays valid.
    void Clear() { screenPixels_.assign(W * H, ScreenWord); }
    uint16_t At(int32_t x, int32_t y) const { return screenPixels_[static_cast<size_t>(y) * W + x]; }
    // Per screen row that a line touched: the first column touched and how many.
    std::map<int32_t, std::pair<int32_t, int32_t>> TouchedRows() const {
        std::map<int32_t, std::pair<int32_t, int32_t>> rows;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                if (At(x, y) != ScreenWord) {
                    // The scan goes left to right and try_emplace leaves an existing row alone, so
                    // first is the leftmost column. Second counts changed pixels, not the span; a
                    // pixel drawn in exactly ScreenWord would count as untouched.
                    auto [it, added] = rows.try_emplace(y, x, 0);
                    ++it->second.second;
                }
        return rows;
    }

    engine::TLayer screen;
    engine::TLayer background;
    uint16_t backgroundWord = 0;

private:
    bool saved565_ = false;
    std::vector<uint16_t> screenPixels_;
    std::vector<uint16_t> backgroundPixels_;
};

// One row of white text of the width.
CreditLineSpec Bar(uint8_t type, int32_t width) {
    // The weights are background, then text: {0, 255} is full text, which hides whatever is behind
    // it.
    return {type, true, CreditRendition::Solid(width, 1, {0, 255}), {}};
}

TEST_F(CreditsDrawTest, LinesStandAtTheirStylesSpaceAndABlankOrUnknownLineAddsOrDrawsNothing) {
    // Widths 1, 3, 5 ... tell the lines apart; the blank line has pixels, which are never drawn.
    Use({Bar('*', 1), Bar(' ', 3), Bar('+', 5), Bar('x', 7), Bar('-', 9), Bar('a', 11), Bar('/', 13)});
    struct Case {
        int32_t scroll;
        std::map<int32_t, int32_t> widthAtRow;
    };
    // From -s: "*" 32 above, 64 on; blank 16 on; "+" 32 above, 48 on; "x" nothing; "-" 12 above, 36 on; "a" 24 on.
    const Case cases[] = {
        {-100, {{132, 1}, {244, 5}, {292, 7}, {304, 9}, {340, 11}, {364, 13}}},
        {0, {{32, 1}, {144, 5}, {192, 7}, {204, 9}, {240, 11}, {264, 13}}},
        {250, {{14, 13}}},
        {-570, {}},  // the first line's top at 602, below the screen
        {400, {}},
    };
    // With scroll -100 the list starts at row 100: "*" lands at 100 + 32 = 132, the blank takes
    // the list to 132 + 64 + 16 = 212, "+" lands at 244 and "x" at 244 + 48 = 292. The unknown
    // type is drawn but adds no space, so "-" follows at 292 + 12 = 304. The blank does the
    // reverse, and its width 3 turns up in no case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        Clear();
        DrawCredits(screen, background, c.scroll);
        std::map<int32_t, int32_t> widths;
        for (const auto& [row, run] : TouchedRows()) {
            widths[row] = run.second;
            // Lines are centred with the half cut off: width 1 starts at 799 / 2 = 399, the column
            // that later tests read.
            EXPECT_EQ(run.first, (W - run.second) / 2) << row;
        }
        EXPECT_EQ(widths, c.widthAtRow);
    }
}

TEST_F(CreditsDrawTest, EveryWeightedPixelIsTheBlendOfTheRules) {
    struct Case {
        const char* what;
        int t, k;
        Rgb colour;
        uint16_t backgroundWord;
        int32_t row;  // -1: the blend alone
    };
    const Rgb white{255, 255, 255};
    const Case cases[] = {
        {"full text", 255, 17, white, 0x4A69, -1},
        {"full text in a colour", 255, 0, {255, 127, 127}, 0x4A69, -1},
        {"background only: untouched", 0, 255, white, 0x4A69, -1},
        {"no weight: black", 0, 0, white, 0x4A69, -1},
        {"background dimmed", 0, 128, white, 0xC944, -1},
        {"text over a dimmed background", 128, 100, white, 0xC944, -1},
        {"text alone", 100, 0, white, 0xC944, -1},
        {"the sum passes 8 bits", 200, 200, white, 0xFFFF, -1},
        {"fading in at row 575", 60, 20, white, 0x5142, 575},
        {"fading out at row 25", 200, 100, white, 0x5142, 25},
        {"fading in at row 560", 60, 20, white, 0x5142, 560},
        {"fading out at row 0: nothing", 200, 100, white, 0x5142, 0},
        {"fading at row 549: none", 60, 20, white, 0x5142, 549},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t colour = static_cast<uint32_t>(c.colour.r << 16 | c.colour.g << 8 | c.colour.b);
        const Rgb b = RgbOf(c.backgroundWord);
        // Without a row only the blend function is asked, so edge fades and the choice of
        // rendition stay out of it.
        if (c.row < 0) {
            EXPECT_EQ(BlendCreditPixel(static_cast<uint8_t>(c.t), static_cast<uint8_t>(c.k), colour, c.backgroundWord,
                                       ScreenWord),
                      Expected(Rule1(c.t, c.k, c.colour, b), ScreenWord));
            continue;
        }
        // Rendition 2 (the upper one) has the weights at the top edge, rendition 1 at the bottom edge; the other
        // rendition is blank, so that a wrong choice shows.
        const CreditRendition weighted =
            CreditRendition::Solid(1, 1, {static_cast<uint8_t>(c.k), static_cast<uint8_t>(c.t)});
        const CreditRendition blank = CreditRendition::Solid(1, 1, {255, 0});
        Use({{'a', false, c.row < 300 ? blank : weighted, c.row < 300 ? weighted : blank}});
        Background(c.backgroundWord);
        Clear();
        DrawCreditLine(screen, background, 0, c.row, colour);
        double a = 1;
        if (c.row < 50) a = c.row / 50.0;
        if (c.row > 550) a = 1 - (c.row - 550) / 50.0;
        // Fading scales the text weight down and moves the background weight towards 255, which
        // means an untouched pixel. At row 575 a is 0.5: t = 30, and 0.5 * 235 = 117.5 rounds to
        // 118, so k = 137. At row 0, t = 0 and k = 255 leave the screen as it was.
        const int t = Rnd(a * c.t), k = 255 - Rnd(a * (255 - c.k));
        EXPECT_EQ(At(399, c.row), Expected(Rule1(t, k, c.colour, b), ScreenWord));
        EXPECT_EQ(TouchedRows().size(), At(399, c.row) == ScreenWord ? 0u : 1u);
    }
}

TEST_F(CreditsDrawTest, TheRenditionsCrossFadeAcrossTheMiddleResampledToTheBlendedWidth) {
    // Rendition 1 (below) 40 wide, rendition 2 (above) 60 wide, every pixel its own weights.
    CreditRendition lower{40, 1, {}}, upper{60, 1, {}};
    // Neighbouring pixels get different weights, so that picking a wrong source column shows. The
    // factors keep each weight inside a byte: 6 * 39 = 234 and 4 * 59 = 236.
    for (int j = 0; j < 40; ++j)
        lower.pixels.push_back({static_cast<uint8_t>(255 - 5 * j), static_cast<uint8_t>(6 * j)});
    for (int j = 0; j < 60; ++j)
        upper.pixels.push_back({static_cast<uint8_t>(4 * j), static_cast<uint8_t>(250 - 4 * j)});
    Use({{'a', false, lower, upper}});
    // The source pixel of output pixel j: the running sum starts at half the source width and takes a pixel for each
    // step of o it needs to reach the source width once more per output pixel.
    auto source = [](int j, int sourceWidth, int o) {
        const int need = (j + 1) * sourceWidth - sourceWidth / 2;
        // A division rounded up. From 40 to 50 columns, j = 1 needs 60 and j = 2 needs 100, and
        // both give column 1, which is doubled; j = 49 needs 1980 and gives 39, the last one. From
        // 60 to 50, j = 2 gives column 2 and j = 3 gives column 4, so column 3 is dropped.
        return (need + o - 1) / o - 1;
    };
    struct Case {
        int32_t row;
        int32_t width;
    };
    for (const Case& c : {Case{350, 50}, Case{345, 55}, Case{341, 59}, Case{359, 41}, Case{340, 60}, Case{360, 40}}) {
        SCOPED_TRACE(c.row);
        Clear();
        DrawCreditLine(screen, background, 0, c.row, 0xFFFFFF);
        // The cross-fade covers rows 340 to 360; at its ends x is 0 or 1 and one rendition stands
        // alone. Row 345 gives x = 0.25 and a width of 0.25 * 40 + 0.75 * 60 = 55.
        const double x = std::clamp((c.row - 340) / 20.0, 0.0, 1.0);
        const int o = Rnd(x * 40 + (1 - x) * 60);
        ASSERT_EQ(o, c.width);
        const int32_t first = (W - o) / 2;
        EXPECT_EQ(At(first - 1, c.row), ScreenWord);
        EXPECT_EQ(At(first + o, c.row), ScreenWord);
        for (int j = 0; j < o; ++j) {
            const CreditWeights p1 = lower.pixels[static_cast<size_t>(source(j, 40, o))];
            const CreditWeights p2 = upper.pixels[static_cast<size_t>(source(j, 60, o))];
            // The weights are mixed and rounded first, and the blend rule is applied to the
            // result; mixing two finished pixels would round differently.
            const int t = Rnd(x * p1.text + (1 - x) * p2.text);
            const int k = Rnd(x * p1.background + (1 - x) * p2.background);
            ASSERT_EQ(At(first + j, c.row), Expected(Rule1(t, k, {255, 255, 255}, RgbOf(backgroundWord)), ScreenWord))
                << j;
        }
    }
}

TEST_F(CreditsDrawTest, TheEighteenthLineBlushesOnlyWhileItsTopIsNearTheMiddle) {
    // Sixteen lines without pixels only fill the places before, so that the two bars sit at index
    // 16 and 17, the seventeenth and the eighteenth line.
    std::vector<CreditLineSpec> lines(16, {'x', true, {}, {}});
    lines.push_back(Bar('a', 1));
    lines.push_back(Bar('a', 1));
    Use(lines);
    auto blush = [](int y) {
        // Green and blue are lowest at row 400, where the cosine is 1 and c is 127. At row 381 the
        // angle is 68.4 degrees and c is 208. The curve has not reached 255 at 20 rows away, so
        // the colour jumps to white there, and the cases sit on both sides of that step.
        const int c = Rnd((1 - std::cos((y - 400) / 25.0 * std::numbers::pi / 2)) * 128 + 127);
        return engine::RGBTo565(255, static_cast<uint8_t>(c), static_cast<uint8_t>(c));
    };
    const uint16_t white = engine::RGBTo565(255, 255, 255);
    struct Case {
        size_t line;
        int32_t top;
        uint16_t expected;
    };
    for (const Case& c : {Case{17, 380, white}, Case{17, 420, white}, Case{17, 400, engine::RGBTo565(255, 127, 127)},
                          Case{17, 381, blush(381)}, Case{17, 419, blush(419)}, Case{16, 400, white}}) {
        SCOPED_TRACE(std::to_string(c.line) + " at " + std::to_string(c.top));
        Clear();
        DrawCreditLine(screen, background, c.line, c.top, 0xFFFFFF);
        EXPECT_EQ(At(399, c.top), c.expected);
    }
    // Guards the cases at 381 and 419: if their colour packed to the same word as white, a line
    // that does not blush would pass there.
    EXPECT_NE(blush(381), white);
}

TEST_F(CreditsDrawTest, DamagedRecordsDrawNothingOutsideTheFilesAndKeepTheirSpace) {
    // The second line's rendition is damaged; the third shows whether the second kept its space.
    struct Case {
        const char* what;
        CreditRendition damaged;
        bool drawn;
    };
    auto pointing = [](int32_t width, int32_t height, int32_t offset) {
        CreditRendition r{width, height, {}};
        r.placed = false;
        r.offset = offset;
        return r;
    };
    // The first line's pixels are 3 x 1 (6 bytes) at 0; the third's follow at 6.
    const Case cases[] = {
        {"negative width", pointing(-3, 1, 0), false},
        {"negative height", pointing(3, -1, 0), false},
        {"negative offset", pointing(1, 1, -2), false},
        {"past the end by one byte", pointing(4, 1, 4), false},
        {"overlong", pointing(0x40000000, 0x40000000, 0), false},
        {"ending at the end", pointing(4, 1, 0), true},
        {"a row wider than the screen", pointing(900, 1, 0), false},
    };
    // The overlong case asks for 0x40000000 * 0x40000000 * 2 = 2^61 bytes, whose low 32 bits are
    // 0, so a bounds check in 32-bit arithmetic would take it for an empty rendition.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreditLineSpec first = Bar('a', 3), damaged{'a', true, c.damaged, {}}, third = Bar('a', 1);
        fixtures::CreditFiles files = fixtures::BuildCreditFiles({first, damaged, third});
        // The record from the table is dropped here, because the row has to be real: with 900
        // pixels in the file, what is tested is the clipping and not the bounds check. The drawn
        // value of this case is not looked at.
        if (c.damaged.width == 900) {
            // A row of 900 pixels that the file holds: cut to the screen's 800 columns.
            files = fixtures::BuildCreditFiles({first, Bar('a', 900), third});
        }
        Use(files);
        Clear();
        DrawCredits(screen, background, -100);
        const auto rows = TouchedRows();
        EXPECT_TRUE(rows.count(100));
        EXPECT_TRUE(rows.count(148)) << "the damaged line kept its space";
        if (c.damaged.width == 900) {
            ASSERT_TRUE(rows.count(124));
            EXPECT_EQ(rows.at(124), (std::pair<int32_t, int32_t>{0, W}));
        } else {
            EXPECT_EQ(rows.count(124) == 1, c.drawn);
        }
    }
}

TEST_F(CreditsDrawTest, EveryTruncationOfTheFilesLoadsAndDrawsInsideThem) {
    const fixtures::CreditFiles whole = fixtures::BuildCreditFiles(
        {Bar('*', 30),
         {'+', false, CreditRendition::Solid(20, 3, {40, 200}), CreditRendition::Solid(26, 2, {0, 90})},
         Bar('/', 12)});
    // Cuts at each length from 0 to the whole file, so also inside a record. One byte short of two
    // records leaves one line; with three lines and the closing record the count ends at 3.
    for (size_t n = 0; n <= whole.records.size(); ++n) {
        fixtures::CreditFiles cut = whole;
        cut.records.resize(n);
        Use(cut);
        // Whole records only, up to the closing one.
        EXPECT_EQ(CreditLines.records.size(), std::min<size_t>(n / CreditRecordSize, 3)) << n;
        // The scrolls put the two-rendition line at rows 528, 428 and 328, so both its renditions
        // are drawn, one below and one above the middle.
        for (int32_t scroll : {-400, -300, -200}) DrawCredits(screen, background, scroll);
    }
    // Here the records promise more pixels than the file has. No picture is compared; loading and
    // drawing just have to get through.
    for (size_t n = 0; n <= whole.pixels.size(); ++n) {
        fixtures::CreditFiles cut = whole;
        cut.pixels.resize(n);
        Use(cut);
        for (int32_t scroll : {-400, -300, -200}) DrawCredits(screen, background, scroll);
    }
}

TEST_F(CreditsDrawTest, TheRecordsStopAtTypeZeroAt250OrAtTheLastWholeRecord) {
    struct Case {
        size_t lines;
        bool terminated;
        size_t held;
    };
    // The three ways to end: a closing record, the end of the data, and the limit of 250, which
    // cuts 260 lines and lets exactly 250 with a closing record through whole.
    for (const Case& c : {Case{3, true, 3}, Case{3, false, 3}, Case{260, false, 250}, Case{250, true, 250}}) {
        SCOPED_TRACE(c.lines);
        std::vector<CreditLineSpec> lines(c.lines, Bar('a', 1));
        Use(fixtures::BuildCreditFiles(lines, c.terminated));
        EXPECT_EQ(CreditLines.records.size(), c.held);
    }
    // A type 0 in the middle ends the list there.
    fixtures::CreditFiles files = fixtures::BuildCreditFiles({Bar('a', 1), Bar('a', 1), Bar('a', 1)});
    // The type is the first byte of a record. Zero in the second leaves one line, although the
    // third is intact.
    files.records[CreditRecordSize] = 0;
    Use(files);
    EXPECT_EQ(CreditLines.records.size(), 1u);
}

TEST_F(CreditsDrawTest, AMissingFileRaisesCannotLoadWithItsName) {
    const fixtures::CreditFiles files = fixtures::BuildCreditFiles({Bar('a', 1)});
    for (const char* missing : {CreditRecordsFile, CreditPixelsFile}) {
        SCOPED_TRACE(missing);
        core::SetGamePakEntryReader([&](std::string_view name) -> core::EntryBytes {
            if (name == missing) return std::nullopt;
            return name == CreditRecordsFile ? files.records : files.pixels;
        });
        try {
            LoadCredits(CreditRecordsFile, CreditPixelsFile);
            ADD_FAILURE() << "loaded";
        } catch (const core::PakError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Cannot load ") + missing);
        }
        // The reader refers to the loop variable, so it is taken away before the next round.
        core::SetGamePakEntryReader({});
    }
}

TEST_F(CreditsDrawTest, TheDefaultCreditsFitTheScreenAndEndOnTheirClosingLines) {
    core::TPak built("DefaultPack", "",
                     std::string("|") + std::string(TREV_GAME_PACK).substr(0, std::strlen(TREV_GAME_PACK) - 4));
    // Refers to the local pack, so the reader is cleared as soon as loading is done and before the
    // pack goes out of scope.
    core::SetGamePakEntryReader([&built](std::string_view name) { return built.ReadFileBuffer(name); });
    LoadCredits(CreditRecordsFile, CreditPixelsFile);
    core::SetGamePakEntryReader({});
    const std::vector<CreditRecord>& lines = CreditLines.records;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().type, CreditClosingType);
    bool twoRenditions = false, seenClosing = false;
    for (size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(k);
        const CreditRecord& line = lines[k];
        const CreditLineStyle& style = CreditLines.styles[line.type];
        EXPECT_GT(style.advance, 0) << "a line of a style";
        // The closing lines come last.
        if (seenClosing) {
            EXPECT_EQ(line.type, CreditClosingType);
        }
        seenClosing = seenClosing || line.type == CreditClosingType;
        if (line.type == CreditBlankType) continue;
        twoRenditions = twoRenditions || !line.singleRendition;
        for (int r = 0; r < (line.singleRendition ? 1 : 2); ++r) {
            const int32_t width = r == 0 ? line.width1 : line.width2, height = r == 0 ? line.height1 : line.height2;
            const int32_t offset = r == 0 ? line.offset1 : line.offset2;
            EXPECT_GT(width, 0);
            EXPECT_LE(width, W);
            EXPECT_GT(height, 0);
            EXPECT_LE(height, style.advance);
            // Two bytes a pixel. This check stops the test, since the loop below reads the range
            // from the vector.
            ASSERT_LE(static_cast<size_t>(offset) + static_cast<size_t>(width) * height * 2, CreditLines.pixels.size());
            // The halo reaches wherever the text does: the two weights never add up past 255.
            for (int32_t i = 0; i < width * height; ++i) {
                const uint8_t k = CreditLines.pixels[static_cast<size_t>(offset) + 2 * i];
                const uint8_t t = CreditLines.pixels[static_cast<size_t>(offset) + 2 * i + 1];
                // With a sum of at most 255 the 8-bit cut in the blend cannot wrap a channel over.
                ASSERT_LE(k + t, 255) << i;
            }
        }
    }
    EXPECT_TRUE(twoRenditions);
}

// --- The form on the headless display, 800 x 600, on the fake clock ---

class TitleFormTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        CreditLines = {};
        shell::ScreenModes.sizes.fill({W, H});
        shell::ScreenModes.current = shell::ScreenModeNone;
        pack_.files[engine::ResolveImagePath(CreditBackgroundPicture)] =
            fixtures::Tga16(W, H, std::vector<uint16_t>(W * H, 0x0C63));
    }
    void TearDown() override {
        shell::ResetTopForms();
        CreditLines = {};
        FrontendTest::TearDown();
    }
    void PutCredits(const std::vector<CreditLineSpec>& lines) {
        const fixtures::CreditFiles files = fixtures::BuildCreditFiles(lines);
        pack_.files[CreditRecordsFile] = files.records;
        pack_.files[CreditPixelsFile] = files.pixels;
    }
    TTitleForm* MakeForm() {
        const shell::TopFormEntry& entry = shell::TopFormTable[static_cast<size_t>(shell::TopForm::TitleForm)];
        shell::TDXForm* made = MakeTopForm(entry, shell::WidgetState.desktop, 0, 0, entry.width, entry.height);
        title = dynamic_cast<TTitleForm*>(made);
        EXPECT_NE(title, nullptr);
        shell::TopForms.forms[static_cast<size_t>(shell::TopForm::TitleForm)] =
            shell::ControlHandle<shell::TDXForm>(made);
        return title;
    }
    // A frame at scroll position p.
    std::vector<uint16_t> FrameAt(int32_t p) {
        // The reverse of the roll's own sum: the clock is set to the moment at which position p is
        // due. A position before CreditStartPosition would wrap when the difference is made
        // unsigned, and startTime is the base, so the tests show the form first.
        clock_.Set(title->startTime + static_cast<uint32_t>((p - CreditStartPosition) * CreditMsPerPixel));
        title->Draw();
        EXPECT_EQ(CreditLines.lastDrawn, p);
        return Pixels(*engine::DisplayState.back->surface);
    }

    TTitleForm* title = nullptr;
};

CreditLineSpec Name(uint8_t type = 'a') {
    return {type, true, CreditRendition::Solid(10, 5, {0, 255}), {}};
}

TEST_P(TitleFormTest, TheRollStandsAtTheFirstFramePast1000WithOnlyClosingRows) {
    // A name at 0, one at 1000 (on the screen up to position 1004), the closing lines at 1024 and 1048.
    std::vector<CreditLineSpec> lines = {Name()};
    // The first name takes 24 rows and 61 blank lines of 16 take 976, which puts the second name
    // at exactly 1000. It is 5 rows high, so its last row is 1004, and the closing lines start at
    // 1000 + 24 = 1024.
    lines.insert(lines.end(), 61, CreditLineSpec{' ', true, {}, {}});
    lines.push_back(Name());
    lines.push_back(Name('/'));
    lines.push_back(Name('/'));
    PutCredits(lines);
    MakeForm()->Show();
    ASSERT_EQ(engine::DisplayState.screenWidth, W);
    for (int32_t p = 999; p <= 1004; ++p) {
        FrameAt(p);
        // 0 stands for a roll that is still moving. Positions up to 1004 still have a row of the
        // second name on the screen, so 1005 is the first past 1000 at which only closing lines
        // are left.
        EXPECT_EQ(title->endPosition, 0) << p;
    }
    const std::vector<uint16_t> last = FrameAt(1005);
    EXPECT_EQ(title->endPosition, 1005);
    for (int32_t p : {1006, 1100, 3000}) {
        // The position goes on with the clock, as FrameAt checks, while the picture stays the one
        // of 1005.
        EXPECT_EQ(FrameAt(p), last) << p;
        EXPECT_EQ(title->endPosition, 1005);
    }
}

TEST_P(TitleFormTest, WithoutClosingLinesItStopsOnceTheScreenIsEmptyAndAtMostOneFrameAPixel) {
    PutCredits({Name(), Name()});
    MakeForm()->Show();
    FrameAt(-600);
    // Drawn again at once: it waits in steps of 10 ms until the roll has moved a pixel.
    const uint32_t before = clock_.TickCount();
    // The clock has not changed since the last frame, so the position would still be -600. Draw
    // moves the fake clock itself by waiting, and one step of 10 ms is enough for the next pixel.
    title->Draw();
    EXPECT_EQ(CreditLines.lastDrawn, -599);
    EXPECT_EQ(clock_.TickCount() - before, 10u);
    // Both names are gone long before, the last row being 28, yet the roll stops only past 1000.
    FrameAt(1000);
    EXPECT_EQ(title->endPosition, 0);
    FrameAt(1001);
    EXPECT_EQ(title->endPosition, 1001);
}

TEST_P(TitleFormTest, EscEnterOrAClickLeaveForTheTestMenuWithoutAMainMenuAndAShowStartsAgain) {
    PutCredits({Name()});
    auto* demo = shell::TDXControl::Create<shell::TDXForm>(shell::WidgetState.desktop, 0, 0, W, H, "DemoMenu");
    shell::TopForms.forms[static_cast<size_t>(shell::TopForm::DemoMenu)] = shell::ControlHandle<shell::TDXForm>(demo);
    MakeForm();
    for (const std::string& leave :
         {Press("Escape"), Press("Return"), std::string("0 click left 400 300\n"), Press("A") + Press("Escape")}) {
        SCOPED_TRACE(leave);
        // Hidden first, so that finding it visible afterwards is the work of leaving the roll.
        demo->Hide();
        title->Show();
        EXPECT_EQ(title->endPosition, 0);
        EXPECT_EQ(CreditLines.records.size(), 1u);
        // A value left at CreditStartPosition from the round before would make Draw wait for the
        // next pixel, and FrameAt would then miss its position.
        CreditLines.lastDrawn = 0;
        FrameAt(CreditStartPosition);
        for (const platform::ScriptedEvent& e : platform::ParseEventScript(leave, "leave")) windows_.Feed(e.event);
        Pump();
        EXPECT_FALSE(title->visible);
        EXPECT_TRUE(demo->visible);
        EXPECT_EQ(title->background->surface, nullptr);
        EXPECT_EQ(title->backgroundCopy->surface, nullptr);
    }
    // A key other than those leaves the roll on.
    demo->Hide();
    title->Show();
    for (const platform::ScriptedEvent& e : platform::ParseEventScript(Press("Space"), "stay")) windows_.Feed(e.event);
    Pump();
    EXPECT_TRUE(title->visible);
}

INSTANTIATE_TEST_SUITE_P(Screen565, TitleFormTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
