// The minimap on fixture map grids: its scale, where each hex lands at each scale, the terrain and hex colours, the
// five-second terrain pass, the landing rings and the clicks. Every expected figure is worked out by hand in the
// tables.
#include "ingame/dialogs/minimap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "platform/clock.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_grounds.h"
#include "world/rules_sides.h"
#include "world/side_summary.h"
#include "world/world_reset.h"

namespace ingame {
namespace {

using Pixels = std::set<std::pair<int32_t, int32_t>>;

uint16_t Rgb(int32_t r, int32_t g, int32_t b) {
    return engine::RGBToPixel(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

class MinimapTest : public ::testing::Test {
protected:
    void SetUp() override {
        world::ResetWorldState();
        platform::SetClock(&clock_);
        world::DefGrounds.ground[1].dummyColor = 0x326496;  // (150, 100, 50)
        world::DefGrounds.ground[2].dummyColor = 0x3264C8;  // (200, 100, 50)
        world::DefSides.side[1].minimapColor = 0x0000C8;    // (200, 0, 0)
        world::DefSides.side[2].minimapColor = 0x00C800;    // (0, 200, 0)
        world::PlayerSide = 1;
        InitMinimap();
    }
    void TearDown() override {
        FreeMinimap();
        world::ResetWorldState();
        world::DefGrounds = {};
        world::DefSides = {};
        platform::SetClock(nullptr);
    }
    // A grid of the size with every hex seen (fog 1) and its terrain colours computed.
    void Map(int32_t columns, int32_t rows, int32_t scale) {
        world::CreateMapGrid(columns, rows);
        world::ForEachHex(*world::MapGrid, [](int32_t x, int32_t y) {
            world::tmapcell& c = world::MapCell(x, y);
            c.fog = 1;
            c.vision[1] = 1;
        });
        Minimap.scale = scale;
        ComputeMinimapTerrain();
    }
    // The pixels that differ from black after a call.
    template <class F>
    Pixels Written(F&& draw) {
        std::fill(Minimap.layer->pixels, Minimap.layer->pixels + Minimap.layer->pitch / 2 * MinimapHeight, 0);
        draw();
        Pixels set;
        for (int32_t y = 0; y < MinimapHeight; ++y)
            for (int32_t x = 0; x < MinimapWidth; ++x)
                if (engine::layer_get_pixel(Minimap.layer, x, y) != 0) set.insert({x, y});
        return set;
    }
    platform::FakeClock clock_{100000};
};

TEST_F(MinimapTest, TheScaleFillsTheAreaWithinOneToEight) {
    struct Case {
        int32_t columns, rows, expected;
    };
    // W 128, H 100: 40 x 30 computes 12, 600 x 400 computes 0.
    for (const Case& c : {Case{40, 30, 8}, Case{100, 80, 5}, Case{200, 150, 2}, Case{600, 400, 1}})
        EXPECT_EQ(MinimapScaleFor(128, 100, c.columns, c.rows), c.expected) << c.columns << " x " << c.rows;
}

TEST_F(MinimapTest, EachScalePutsAHexAtItsPixel) {
    Map(20, 10, 4);
    struct Case {
        int32_t scale, c, r;
        MinimapPoint expected;
    };
    // first(r) = (r + 1) div 2; row 5 runs from column 3 to 22, row 4 from 2 to 21.
    const Case cases[] = {
        {4, 10, 5, {7, 5}}, {1, 10, 5, {3, 2}},   {1, 0, 3, {-1, 1}},  {3, 3, 5, {0, 2}},   {3, 22, 5, {9, 2}},
        {3, 2, 4, {0, 2}},  {6, 3, 5, {1, 7}},    {6, 22, 5, {25, 7}}, {6, 2, 4, {1, 6}},   {6, 21, 4, {25, 6}},
        {8, 3, 5, {0, 10}}, {8, 22, 5, {38, 10}}, {8, 2, 4, {0, 8}},   {8, 21, 4, {38, 8}},
    };
    for (const Case& c : cases) {
        Minimap.scale = c.scale;
        EXPECT_EQ(HexToMinimap(c.c, c.r), c.expected) << "scale " << c.scale << " hex " << c.c << "," << c.r;
    }
}

TEST_F(MinimapTest, PlottingAHexWritesThePixelsOfItsScaleAndPlace) {
    Map(8, 4, 6);  // rows 0..3; row 1 runs from column 1 to 8, row 2 from 1 to 8, row 3 from 2 to 9
    struct Case {
        const char* name;
        int32_t scale, c, r;
        Pixels expected;
    };
    const Case cases[] = {
        // Scale 6, odd row 1 (y = 1): t = c - 1.
        {"odd t0, first", 6, 1, 1, {{1, 1}, {1, 2}, {0, 2}}},
        {"odd t1", 6, 2, 1, {{2, 1}, {2, 2}, {3, 2}}},
        {"odd t2", 6, 3, 1, {{4, 1}, {4, 2}}},
        {"odd t3", 6, 4, 1, {{5, 2}, {6, 2}}},
        {"odd t3, last", 6, 8, 1, {{11, 2}}},
        // Scale 6, even row 2 (y = 3): t = c - 1.
        {"even t0", 6, 1, 2, {{0, 3}, {0, 4}}},
        {"even t1", 6, 2, 2, {{1, 3}, {2, 3}}},
        {"even t2", 6, 3, 2, {{3, 3}, {3, 4}}},
        {"even t3", 6, 4, 2, {{4, 3}, {5, 3}, {5, 4}}},
        {"even t3, last column", 6, 8, 2, {{10, 3}, {11, 3}, {11, 4}}},
        // Scale 8, odd row 3 (y = 6): t = c - 2.
        {"scale 8 odd first", 8, 2, 3, {{0, 6}, {0, 7}, {1, 6}, {1, 7}, {2, 6}, {2, 7}}},
        {"scale 8 odd last", 8, 9, 3, {{15, 6}, {15, 7}}},
        {"scale 8 even", 8, 3, 2, {{4, 4}, {4, 5}, {5, 4}, {5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Minimap.scale = c.scale;
        EXPECT_EQ(Written([&] { PlotMinimapHex(c.c, c.r, Rgb(248, 248, 248)); }), c.expected);
    }
    // Scale 6, even row 0 is not the last row; the last row (3) is odd. A last row of even parity keeps its y + 1.
    world::CreateMapGrid(8, 3);  // rows 0..2; row 2 the last
    Minimap.scale = 6;
    EXPECT_EQ(Written([] { PlotMinimapHex(1, 2, Rgb(248, 248, 248)); }), (Pixels{{0, 3}}));
}

TEST_F(MinimapTest, TheSmallScalesSkipHexesButNeverOneWithAUnit) {
    Map(8, 4, 1);
    // Hex (2, 1): d = 1, odd: skipped at scale 1; with a seen unit on it, written at (0, 0).
    EXPECT_TRUE(Written([] { PlotMinimapHex(2, 1, 0); }).empty());
    world::tmapobject unit;
    unit.kind = world::ObjectKind::Human;
    unit.side = 1;
    unit.x = 2;
    unit.y = 1;
    world::MapCell(2, 1).occupant = &unit;
    EXPECT_EQ(Written([] { PlotMinimapHex(2, 1, 0); }), (Pixels{{0, 0}}));
    // Scale 3: d = 4 is a multiple of 4, so hex (5, 1) is skipped; (6, 1) with d = 5, r = 1 lands at (4, 1).
    Minimap.scale = 3;
    EXPECT_TRUE(Written([] { PlotMinimapHex(5, 1, 0); }).empty());
    EXPECT_EQ(Written([] { PlotMinimapHex(6, 1, 0); }), (Pixels{{4, 1}}));
    world::MapCell(2, 1).occupant = nullptr;
}

TEST_F(MinimapTest, TheTerrainColourMixesGroundGrassAndSlope) {
    Map(6, 4, 4);
    struct Case {
        const char* name;
        int32_t ground, grass;
        uint8_t growth;  // the remembered second cover byte: 0 halves the grass
        int32_t direction, steepness;
        uint16_t expected;
    };
    const Case cases[] = {
        {"grass 3", 2, 3, 1, 6, 0, Rgb(155, 104, 34)},
        {"grass 3, slope 3 of 2", 2, 3, 1, 3, 2, Rgb(134, 90, 29)},
        {"bare, slope 0 of 7 kept to a byte", 2, 0, 1, 0, 7, Rgb(255, 170, 85)},
        {"grass 8 and more", 1, 9, 1, 6, 0, Rgb(80, 112, 8)},
        {"grass 6 halved by an empty second byte", 2, 6, 0, 6, 0, Rgb(155, 104, 34)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::tmapcell& cell = world::MapCell(2, 1);
        cell.ground = static_cast<uint8_t>(c.ground);
        cell.slope = static_cast<uint8_t>(c.steepness << 3 | c.direction);
        const world::NodePos n = world::HexToNode(2, 1);
        world::MapNode(n.nx, n.ny).rememberedCover = static_cast<uint8_t>(c.grass);
        world::MapNode(n.nx, n.ny).rememberedGrowth = c.growth;
        EXPECT_EQ(MinimapTerrainColour(2, 1), c.expected);
    }
}

TEST_F(MinimapTest, AHexShowsWhatThePlayerKnowsOfIt) {
    Map(6, 4, 4);
    world::tmapcell& cell = world::MapCell(2, 1);
    cell.minimapColour = Rgb(200, 100, 48);
    bool shown = false;
    struct Case {
        const char* name;
        uint8_t fog;
        uint8_t reveal;
        uint16_t expected;
    };
    for (const Case& c :
         {Case{"never explored", 4, 0, 0}, Case{"out of sight", 2, 0, Rgb(100, 50, 24)},
          Case{"seen", 1, 0, Rgb(200, 100, 48)}, Case{"never explored, see-all", 4, 1, Rgb(200, 100, 48)},
          Case{"out of sight, see-all", 2 | 0x80, 1, Rgb(200, 100, 48)}}) {
        SCOPED_TRACE(c.name);
        cell.fog = c.fog;
        world::RevealAll = c.reveal;
        EXPECT_EQ(MinimapHexColour(2, 1, shown), c.expected);
        EXPECT_FALSE(shown);
    }
    world::RevealAll = 0;
    cell.fog = 1;

    // Objects: an enemy hiding never shows, an own hiding one does; a selected one is brightened halfway to white;
    // an own one that was hit blinks red.
    world::tmapobject unit;
    unit.kind = world::ObjectKind::Human;
    unit.x = 2;
    unit.y = 1;
    cell.occupant = &unit;
    world::SideAttitudes[1][2] = world::SideAttitudes[2][1] = 2;
    unit.side = 2;
    unit.activity = world::actHide;
    EXPECT_EQ(MinimapHexColour(2, 1, shown), Rgb(200, 100, 48));
    EXPECT_FALSE(shown);
    unit.side = 1;
    EXPECT_EQ(MinimapHexColour(2, 1, shown), Minimap.colours.sides[1]);
    EXPECT_TRUE(shown);
    unit.selected = true;
    uint8_t r = 0, g = 0, b = 0;
    engine::PixelToRGB(Minimap.colours.sides[1], r, g, b);
    EXPECT_EQ(MinimapHexColour(2, 1, shown), Rgb((r + 255) / 2, (g + 255) / 2, (b + 255) / 2));
    unit.lastHitTick = 50;
    Minimap.blink = true;
    EXPECT_EQ(MinimapHexColour(2, 1, shown), Minimap.colours.underAttack);
    Minimap.blink = false;
    EXPECT_NE(MinimapHexColour(2, 1, shown), Minimap.colours.underAttack);
    cell.occupant = nullptr;
}

TEST_F(MinimapTest, EveryFiveSecondsAFullRedrawRecomputesTheTerrainAndDrawsNothing) {
    Map(6, 4, 4);
    // The first redraw of a map computes its terrain only.
    Minimap.terrainComputed = false;
    EXPECT_TRUE(Written([] { RedrawMinimap(0, 0, 0); }).empty());
    EXPECT_FALSE(Written([] { RedrawMinimap(0, 0, 0); }).empty());
    clock_.Advance(MinimapTerrainMs + 1);
    EXPECT_TRUE(Written([] { RedrawMinimap(0, 0, 0); }).empty());
    EXPECT_FALSE(Written([] { RedrawMinimap(0, 0, 0); }).empty());
}

TEST_F(MinimapTest, ACrateAboutToLandShowsAClosingRingThatARadiusOfZeroLeavesOut) {
    Map(40, 30, 4);
    RedrawMinimap(0, 0, 0);
    world::SideSummary[1].crateForecast = true;
    world::RevealAll = 1;
    world::tmapobject* crate = world::NewNumberedRecord(world::ObjectKind::Crate, 0);
    ASSERT_NE(crate, nullptr);
    crate->x = 20;
    crate->y = 15;
    world::CurrentTick = 1000;
    Minimap.lastRingTick = 1000;
    // 30 ticks ahead: radius (300 - 300) / 60 = 0.
    crate->animState3 = 1030;
    DrawMinimapPings(true);
    ASSERT_EQ(Minimap.rings.size(), 1u);
    const Pixels none = Written([] {
        Minimap.ringMode = true;
        DrawMinimapPings(true);
        Minimap.ringMode = false;
    });
    EXPECT_TRUE(none.empty());
    // 40 ticks ahead: radius -100 / 60, olive, drawn with 1.67 hexes: d = round(10 x 1.67 / 10) = 2 pixels.
    crate->animState3 = 1040;
    DrawMinimapPings(true);
    ASSERT_EQ(Minimap.rings.size(), 1u);
    EXPECT_EQ(Minimap.rings[0].colour, Minimap.colours.ringBefore);
    EXPECT_NEAR(Minimap.rings[0].radius, 100.0 / 60.0, 1e-9);
}

TEST_F(MinimapTest, AClickMapsTheDrawnPartOntoTheMapAndMovesTheView) {
    Map(40, 30, 4);
    // Before anything was drawn a click does nothing.
    world::ViewOrigin = {500, 500, 0, 0, 0, 0};
    MinimapClick(5, 5, true, 0);
    EXPECT_EQ(world::ViewOrigin.x, 500);
    // Drawn bounds 64 pixels wide over a map 96 pixels wide (a view of no size, so the origin is the point).
    world::MapGrid->pixelBounds = {0, 0, 96, 96};
    world::MapGrid->scrollBounds = {0, 0, 96, 96};
    Minimap.minX = Minimap.minY = 0;
    Minimap.maxX = Minimap.maxY = 64;
    struct Case {
        int32_t offset, expected;
    };
    for (const Case& c : {Case{1, 2}, Case{3, 4}, Case{5, 8}, Case{-20, 0}}) {
        MinimapClick(c.offset, 0, true, 0);
        EXPECT_EQ(world::ViewOrigin.x, c.expected) << c.offset;
    }
}

}  // namespace
}  // namespace ingame
