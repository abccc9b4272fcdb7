// The drawing library of the debriefings: the time scale and labels, the icons' overlap rule and the strength maximum
// worked out by hand from their rules; the icons and a gains timeline on a fixture look whose 45 sheet cells are each
// one solid colour.
#include "frontend/debrief_graphs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/dx_widgets.h"
#include "tests/fixtures/surf_fixture.h"

namespace frontend {
namespace {

TEST(DebriefScaleTest, TheTimeScaleFollowsTheGameLength) {
    struct Case {
        int32_t n, minor, label;
    };
    const Case cases[] = {{-6, 60, 720}, {0, 1, 6},     {29, 1, 6},     {30, 2, 12},    {65, 2, 12},    {66, 3, 30},
                          {126, 6, 60},  {246, 6, 120}, {366, 12, 180}, {726, 30, 360}, {1446, 60, 720}};
    for (const Case& c : cases) {
        ChooseTimeScale(c.n);
        EXPECT_EQ(TimeScale.minor, c.minor) << c.n;
        EXPECT_EQ(TimeScale.label, c.label) << c.n;
    }
}

TEST(DebriefScaleTest, SampleTimesReadAsHoursAndMinutes) {
    struct Case {
        int32_t i;
        const char* text;
    };
    for (const Case& c : {Case{-1, "0:00"}, Case{0, "0:00"}, Case{5, "0:00"}, Case{6, "0:01"}, Case{359, "0:59"},
                          Case{360, "1:00"}, Case{365, "1:00"}, Case{366, "1:01"}, Case{3600, "10:00"}})
        EXPECT_EQ(FormatSampleTime(c.i), c.text) << c.i;
}

TEST(DebriefScaleTest, AnIconFollowsThePreviousSampleWithinTwelvePixels) {
    EXPECT_EQ(IconOverlapShift(10, 10), 0);
    EXPECT_EQ(IconOverlapShift(22, 10), 12);
    EXPECT_EQ(IconOverlapShift(23, 10), -1);
    EXPECT_EQ(IconOverlapShift(5, 10), 0);
}

TEST(DebriefScaleTest, TheLargestTotalStrengthReadsTheValuesUnsignedAndPassesSampleZero) {
    world::StatsList a(3), b(2);
    a[0].humanStrength = 30000;  // sample 0 is never drawn
    a[1].humanStrength = 100;
    a[1].vehicleStrength = 20;
    a[2].buildingStrength = static_cast<int16_t>(0xFFFF);  // 65535
    b[1].vehicleStrength = 70000 - 65536;                  // 4464
    EXPECT_EQ(MaxTotalStrength(&a, nullptr), 65535);
    EXPECT_EQ(MaxTotalStrength(nullptr, &b), 4464);
    EXPECT_EQ(MaxTotalStrength(nullptr, nullptr), 0);
}

class DebriefGraphTest : public ingame::dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        LoadColours({{"Debriefing SilaLidi", 0x000010},
                     {"Debriefing SilaAut", 0x000020},
                     {"Debriefing SilaBudov", 0x000030},
                     {"Debriefing Hlavni minuty", 0x000040},
                     {"Debriefing Minuty", 0x000050},
                     {"Debriefing Pozadi", 0x000060}});
        // The sheet: cell (kind k, side s) all of one colour (SheetPixel).
        std::vector<uint16_t> sheet(126 * 65, 0);
        for (int32_t k = 1; k <= 5; ++k)
            for (int32_t s = 0; s < 9; ++s)
                for (int32_t y = 0; y < 13; ++y)
                    for (int32_t x = 0; x < 14; ++x)
                        sheet[static_cast<size_t>((13 * (k - 1) + y) * 126 + 14 * s + x)] = SheetPixel(k, s);
        pack_.files["interface\\Amer\\debriefing\\icons.tga"] = fixtures::Tga16(126, 65, sheet);
        core::LoadTextTable(core::BuildTextTable("696\tG\n697\tL\n698\tK\n699\tS\n", "fixture"), "fixture");
    }
    void TearDown() override {
        FreeDebriefIcons();
        DialogTest::TearDown();
    }
    // The sheet's pixel of a cell (5-5-5, as the fixture TGA holds it) and the same colour on the screen's surfaces.
    static uint16_t SheetPixel(int32_t kind, int32_t side) { return static_cast<uint16_t>(0x4000 + 16 * kind + side); }
    static uint16_t Cell(int32_t kind, int32_t side) {
        uint8_t r = 0, g = 0, b = 0;
        engine::Pixel555ToRGB(SheetPixel(kind, side), r, g, b);
        return engine::RGBToPixel(r, g, b);
    }
    static uint16_t At(const TGraf& graph, int32_t x, int32_t y) {
        const std::vector<uint16_t> pixels = fixtures::SurfTest::Pixels(*graph.surface->surface);
        return pixels[static_cast<size_t>(y * graph.surface->width + x)];
    }
    static world::StatsList History(int32_t samples) { return world::StatsList(static_cast<size_t>(samples)); }
    static void Add(world::StatsList& h, int32_t sample, uint8_t kind, uint8_t value) {
        auto& events = h[static_cast<size_t>(sample)].events;
        if (!events) events = std::make_unique<std::vector<world::StatsEvent>>();
        events->push_back({kind, value});
    }
};

TEST_P(DebriefGraphTest, TheIconsAreTheSheetsCellsAndNoneOutsideTheirRange) {
    CreateDebriefIcons(form);
    RefreshDebriefIcons();
    for (auto [kind, side] : {std::pair{1, 0}, {3, 4}, {5, 8}}) {
        shell::TDXImage* icon = DebriefIcon(kind, side);
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->visible);
        EXPECT_EQ(fixtures::SurfTest::Pixels(*icon->picture->surface)[0], Cell(kind, side)) << kind << " " << side;
    }
    EXPECT_EQ(DebriefIcon(0, 1), nullptr);
    EXPECT_EQ(DebriefIcon(6, 1), nullptr);
    EXPECT_EQ(DebriefIcon(2, 9), nullptr);
    FreeDebriefIcons();
    EXPECT_EQ(DebriefIcon(1, 0), nullptr);
}

TEST_P(DebriefGraphTest, AGainsTimelineFansItsIconsOutAndPushesTheNextSamplesAlong) {
    CreateDebriefIcons(form);
    RefreshDebriefIcons();
    DebriefRowLayout = {{0, 20, 40, 60}, 20};
    ChooseTimeScale(5);
    auto* graph = shell::TDXControl::Create<TGraf>(form, 0, 0, 50, 120, "Graf");
    graph->SetSize(50, 120);  // W = |50 - 30| - 10 = 10
    graph->Clear();
    // 6 samples, n = 5: sample i at x + 2 i. Vehicles captured (kind 4: the icon of the previous owner) from sides
    // 1, 3 and 5 in sample 1 and from side 7 in sample 2; one from side 9 in sample 5, counted but not drawn.
    world::StatsList h = History(6);
    for (uint8_t side : {1, 3, 5}) Add(h, 1, 4, side);
    Add(h, 2, 4, 7);
    Add(h, 5, 4, 9);
    DrawGainsTimeline(*graph, 0, 0, &h, "Debriefing", 2, 0);
    // The vehicles' row: offset 20, the icons' top at 20 + 20 div 2. Icons 14 wide, each drawn over the one before.
    constexpr int32_t Row = 30;
    EXPECT_EQ(At(*graph, 2, Row), Cell(3, 1));
    EXPECT_EQ(At(*graph, 3, Row), Cell(3, 1));
    EXPECT_EQ(At(*graph, 4, Row), Cell(3, 3));
    EXPECT_EQ(At(*graph, 6, Row + 12), Cell(3, 5));
    // Sample 2 (at 4) follows the first sample's icons, which end at 2 + 3 x 2 = 8: pushed by 4.
    EXPECT_EQ(At(*graph, 7, Row), Cell(3, 5));
    EXPECT_EQ(At(*graph, 8, Row), Cell(3, 7));
    EXPECT_EQ(At(*graph, 21, Row), Cell(3, 7));
    // Sample 5's icon of side 9 (at 10, to 23) is not drawn: column 22 keeps the cleared colour.
    EXPECT_EQ(At(*graph, 22, Row), At(*graph, 45, Row));
}

TEST_P(DebriefGraphTest, AGraphOfNoSizeTakesEveryDrawingAndDrawsNothing) {
    CreateDebriefIcons(form);
    RefreshDebriefIcons();
    auto* graph = shell::TDXControl::Create<TGraf>(form, 0, 0, 10, 10, "Graf");
    graph->SetSize(0, 0);
    world::StatsList h = History(4);
    Add(h, 1, 0, 0);
    h[2].humanStrength = 10;
    graph->Clear();
    DrawGainsTimeline(*graph, 0, 0, &h, "Debriefing", 1, 0);
    DrawLossesTimeline(*graph, 0, 0, &h, "Debriefing", 0);
    DrawKillsTimeline(*graph, 0, 0, &h, "Debriefing", 0);
    DrawStrengthChart(*graph, 0, 0, &h, "Debriefing", -1, 0);
    EXPECT_EQ(graph->image->width, 0);
}

INSTANTIATE_TEST_SUITE_P(Screen565, DebriefGraphTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend
