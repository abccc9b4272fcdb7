// The screen sectors: the grid's size and the hexes each sector holds (checked against a scan of every sector), the
// error of a picture that reaches too far, the dirty queue and its fog recomputation, the fog answers outside the
// grid, and the hex under a screen point.
#include "render/screen_sectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/edition.h"
#include "core/random_streams.h"
#include "tests/fixtures/map_makers.h"
#include "world/map_grid.h"
#include "world/world_reset.h"

namespace render {
namespace {

using core::EditionKind;
using core::Rectangle;

class ScreenSectorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world::ResetWorldState();
        FreeSectorGrid();
    }
    void TearDown() override {
        FreeSectorGrid();
        world::ResetWorldState();
    }
};

// A map of random height levels 0..7 (ground 1), the relief drawn from a fixed seed.
void MakeHillyMap(int32_t columns, int32_t rows, uint32_t seed) {
    core::SeedRandomStreams(seed);
    std::mt19937 rng(seed);
    std::vector<std::string> picture;
    for (int32_t y = 0; y < rows; ++y) {
        std::string row;
        for (int32_t x = 0; x < columns; ++x) {
            if (x > 0) row += ' ';
            row += std::to_string(std::uniform_int_distribution<int>(0, 7)(rng));
            row += '1';
        }
        picture.push_back(row);
    }
    fixtures::MakeMapOfRows(picture);
}

using SectorSet = std::set<std::pair<int32_t, int32_t>>;

// The sectors a hex names: its home and those of its neighbour bits.
SectorSet NamedSectors(int32_t x, int32_t y) {
    const world::tmapcell& c = world::MapCell(x, y);
    SectorSet s{{c.sectorLink1, c.sectorLink2}};
    const int32_t dc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    const int32_t dr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    for (int32_t i = 0; i < 8; ++i)
        if ((c.sectorFlag & (1 << i)) != 0) s.insert({c.sectorLink1 + dc[i], c.sectorLink2 + dr[i]});
    return s;
}

TEST_F(ScreenSectorsTest, TheGridCoversThePixelBoundsInWholeSectors) {
    // Flat maps: 9 rows give a pixel height of 7 sectors exactly (224 = 7 x 32, 336 = 7 x 48), 10 rows one more
    // partial row; 9 columns give a width of 6 sectors exactly, 10 columns a seventh partial one.
    struct Case {
        EditionKind edition;
        int32_t mapColumns, mapRows;
        int32_t columns, rows;
        Rectangle sector12;  // the rectangle of sector (1, 2)
    };
    const Case cases[] = {
        {EditionKind::Small, 9, 9, 6, 7, {0, 0, 36, 32}},
        {EditionKind::Small, 10, 10, 7, 8, {0, 0, 36, 32}},
        {EditionKind::Full, 9, 9, 6, 7, {0, 0, 56, 48}},
        {EditionKind::Full, 10, 10, 7, 8, {0, 0, 56, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mapColumns) + " x " + std::to_string(c.mapRows) +
                     (c.edition == EditionKind::Small ? " small" : " full"));
        core::ScopedEdition edition(c.edition);
        fixtures::MakeFlatMapOf(c.mapColumns, c.mapRows);
        BuildSectorGrid();
        ASSERT_TRUE(SectorsReady());
        SectorGrid& g = *Sectors();
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        const Rectangle& b = world::MapGrid->pixelBounds;
        EXPECT_EQ(g.At(1, 2).rect, (Rectangle{b.left + c.sector12.right, b.top + 2 * c.sector12.bottom,
                                              b.left + 2 * c.sector12.right, b.top + 3 * c.sector12.bottom}));
        FreeSectorGrid();
        EXPECT_FALSE(SectorsReady());
    }
}

// Every hex has a home, and the sectors it names are exactly those whose rectangle its picture meets, found by a
// scan of all sectors; the sectors' lists hold the same hexes in rows, each left to right.
TEST_F(ScreenSectorsTest, OnHillyGroundEveryHexNamesExactlyTheSectorsItsPictureMeets) {
    for (EditionKind kind : {EditionKind::Small, EditionKind::Full}) {
        SCOPED_TRACE(kind == EditionKind::Small ? "small" : "full");
        core::ScopedEdition edition(kind);
        MakeHillyMap(24, 20, 5);
        BuildSectorGrid();
        SectorGrid& g = *Sectors();
        std::vector<std::vector<SectorHex>> lists(g.sectors.size());
        world::ForEachHex(*world::MapGrid, [&](int32_t x, int32_t y) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const world::tmapcell& cell = world::MapCell(x, y);
            ASSERT_GE(cell.sectorLink1, 0);
            ASSERT_GE(cell.sectorLink2, 0);
            const Rectangle picture = world::HexScreenRect(x, y);
            EXPECT_TRUE(core::RectInsideRect(picture, world::MapGrid->pixelBounds));
            SectorSet met;
            for (int32_t r = 0; r < g.rows; ++r)
                for (int32_t c = 0; c < g.columns; ++c)
                    if (core::RectsIntersect(picture, g.At(c, r).rect)) {
                        met.insert({c, r});
                        lists[static_cast<size_t>(r * g.columns + c)].push_back(
                            SectorHex{static_cast<int16_t>(x), static_cast<int16_t>(y)});
                    }
            EXPECT_EQ(NamedSectors(x, y), met);
        });
        for (size_t i = 0; i < g.sectors.size(); ++i) EXPECT_EQ(g.sectors[i].hexes, lists[i]) << "sector " << i;
    }
}

TEST_F(ScreenSectorsTest, APictureReachingTwoSectorsFromHomeStopsTheBuild) {
    // Hex (2, 4) of a flat map has its centre at y 48 and its picture ends above 56 (sector row 3); lifting its top
    // corner by 40 pixels starts it in row 2, by 41 in row 1, two rows above the last.
    struct Case {
        uint8_t lift;
        bool fails;
    };
    for (const Case& c : {Case{40, false}, Case{41, true}}) {
        SCOPED_TRACE(static_cast<int>(c.lift));
        fixtures::MakeFlatMapOf(8, 9);
        const world::NodePos top = world::HexCornerNode(2, 4, 0);
        world::MapNode(top.nx, top.ny).height = c.lift;
        if (!c.fails) {
            BuildSectorGrid();
            EXPECT_EQ(NamedSectors(2, 4).size(), 4u);
            continue;
        }
        try {
            BuildSectorGrid();
            ADD_FAILURE() << "no error";
        } catch (const SectorGridError& e) {
            EXPECT_STREQ(e.what(), "calculate_sector_hex, hex is in too many sectors!");
        }
        EXPECT_FALSE(SectorsReady()) << "no half-built grid is left";
    }
}

class DirtySectorsTest : public ScreenSectorsTest {
protected:
    void SetUp() override {
        ScreenSectorsTest::SetUp();
        fixtures::MakeFlatMapOf(12, 12);
        BuildSectorGrid();
    }
    std::vector<Rectangle> PopAll() {
        std::vector<Rectangle> out;
        for (Rectangle r; PopDirtySector(r);) out.push_back(r);
        return out;
    }
    Rectangle RectOf(const std::pair<int32_t, int32_t>& s) { return Sectors()->At(s.first, s.second).rect; }
};

TEST_F(DirtySectorsTest, MarkingAHexTwiceQueuesEachOfItsSectorsOnce) {
    const SectorSet named = NamedSectors(5, 6);
    ASSERT_GT(named.size(), 1u) << "the fixture's hex lies over a sector border";
    MarkHexSectorsDirty(5, 6);
    MarkHexSectorsDirty(5, 6);
    std::vector<Rectangle> popped = PopAll();
    std::vector<Rectangle> expected;
    for (const auto& s : named) expected.push_back(RectOf(s));
    auto less = [](const Rectangle& a, const Rectangle& b) {
        return std::pair{a.top, a.left} < std::pair{b.top, b.left};
    };
    std::sort(popped.begin(), popped.end(), less);
    EXPECT_EQ(popped, expected);
    // Popped sectors can be queued again; the last queued comes first.
    MarkSectorDirty(1, 1);
    MarkSectorDirty(2, 1);
    MarkSectorDirty(1, 1);
    EXPECT_EQ(PopAll(), (std::vector<Rectangle>{RectOf({2, 1}), RectOf({1, 1})}));
    // Outside the grid and off the map nothing is queued.
    MarkSectorDirty(-1, 0);
    MarkSectorDirty(0, Sectors()->rows);
    MarkHexSectorsDirty(0, 11);  // row 11 starts at column 6
    MarkHexSectorsDirty(-3, 40);
    EXPECT_EQ(DirtySectorCount(), 0);
}

TEST_F(DirtySectorsTest, EverySectorFitsTheStackOnce) {
    world::ForEachHex(*world::MapGrid, [](int32_t x, int32_t y) { MarkHexSectorsDirty(x, y); });
    int32_t withHexes = 0;
    for (const ScreenSector& s : Sectors()->sectors) withHexes += s.hexes.empty() ? 0 : 1;
    EXPECT_EQ(DirtySectorCount(), withHexes);
    EXPECT_EQ(static_cast<int32_t>(PopAll().size()), withHexes);
}

TEST_F(DirtySectorsTest, APopAndTheRectangleFogRecomputeTheFogBits) {
    // A fresh map reads as explored (130 without bit 7).
    ScreenSector& s = Sectors()->At(3, 3);
    EXPECT_EQ(s.fog, 2 | SectorFogChanged) << "the first computation changed it from 0";
    ASSERT_GE(s.hexes.size(), 2u);
    const SectorHex h0 = s.hexes[0];
    const SectorHex h1 = s.hexes[1];
    world::MapCell(h0.column, h0.row).fog = 1;
    world::MapCell(h1.column, h1.row).fog = 4;
    const Rectangle r = s.rect;
    const int32_t x = r.left + 5;
    const int32_t y = r.top + 5;
    EXPECT_EQ(GetSectorFog(x, y), 2) << "not recomputed until popped";
    MarkSectorDirty(3, 3);
    Rectangle popped;
    ASSERT_TRUE(PopDirtySector(popped));
    EXPECT_EQ(popped, r);
    EXPECT_EQ(s.fog, 7 | SectorFogChanged);
    EXPECT_EQ(s.queued, 0);
    EXPECT_EQ(GetSectorFog(x, y), 7);
    MarkSectorDirty(3, 3);
    PopDirtySector(popped);
    EXPECT_EQ(s.fog, 7) << "unchanged at the second recomputation";

    // The rectangle's answer recomputes each sector it meets and adds 16 over the map's border.
    world::MapCell(h1.column, h1.row).fog = 2;
    EXPECT_EQ(GetRectFog(Rectangle{x, y, x + 1, y + 1}), 3);
    EXPECT_EQ(s.fog, 3 | SectorFogChanged);
    world::ForEachHex(*world::MapGrid, [](int32_t hx, int32_t hy) { world::MapCell(hx, hy).fog = 1; });
    const Rectangle sector00 = Sectors()->At(0, 0).rect;
    EXPECT_EQ(GetRectFog(Rectangle{r.left, r.top, r.right + 1, r.bottom}), 1) << "sectors (3, 3) and (4, 3)";
    EXPECT_EQ(GetRectFog(sector00), 0) << "no hex in the corner of the margin";
    // The map's edge hexes have border class 4.
    ASSERT_EQ(world::MapCell(0, 0).borderClass, 4);
    const Rectangle home = Sectors()->At(world::MapCell(0, 0).sectorLink1, world::MapCell(0, 0).sectorLink2).rect;
    EXPECT_EQ(GetRectFog(home), 1 | SectorBorderFog);
}

TEST_F(DirtySectorsTest, TheSectorFogOutsideTheGridIsNeverSeen) {
    world::ForEachHex(*world::MapGrid, [](int32_t hx, int32_t hy) { world::MapCell(hx, hy).fog = 1; });
    for (ScreenSector& s : Sectors()->sectors) RecomputeSectorFog(s);
    const SectorGrid& g = *Sectors();
    const int32_t ox = g.originX;
    const int32_t oy = g.originY;
    const int32_t right = ox + g.columns * g.width;
    const int32_t bottom = oy + g.rows * g.height;
    struct Case {
        const char* name;
        int32_t x, y;
        int32_t fog;
    };
    const Case cases[] = {
        {"the origin's sector has no hex", ox, oy, 0},
        {"less than one sector left still counts as column 0", ox - g.width + 1, oy, 0},
        {"a whole sector left", ox - g.width, oy, 4},
        {"a whole sector above", ox, oy - g.height, 4},
        {"past the right edge", right, oy + 100, 4},
        {"past the bottom edge", ox + 100, bottom, 4},
        {"inside, over the map", ox + 150, oy + 150, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetSectorFog(c.x, c.y), c.fog);
        EXPECT_EQ(SectorOnScreen(c.x, c.y), c.fog != 4);
    }
    EXPECT_EQ(GetRectFog(Rectangle{ox + 150, oy + 150, right + 10, oy + 160}), 1 | 4 | SectorBorderFog)
        << "the part outside adds never seen; the map's right edge lies on the way";
}

TEST_F(ScreenSectorsTest, TheHexUnderAPointIsTheNearestCentreOfItsSector) {
    // One column, three rows: centres (0, 0) of hex (0, 0), (9, 12) of (1, 1) and (0, 24) of (1, 2).
    struct Case {
        const char* name;
        uint8_t lift;  // of hex (0, 0)'s centre
        int32_t x, y;
        bool found;
        int32_t column, row;
    };
    const Case cases[] = {
        {"straight above, squared distance 784", 0, 0, -28, true, 0, 0},
        {"squared distance 797", 0, 11, -26, true, 0, 0},
        {"squared distance 800", 0, 4, -28, false, 0, 0},
        {"the lifted centre is 4 nearer", 4, 0, -32, true, 0, 0},
        {"not lifted, 1024 is too far", 0, 0, -32, false, 0, 0},
        {"equal distance 544 to (0, 0) and (1, 2): the first in the list", 0, -20, 12, true, 0, 0},
        {"nearest of three", 0, 6, 13, true, 1, 1},
        {"below the grid", 0, 0, 200, false, 0, 0},
        {"left of the grid", 0, -80, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::MakeFlatMapOf(1, 3);
        const world::NodePos centre = world::HexToNode(0, 0);
        world::MapNode(centre.nx, centre.ny).height = c.lift;
        BuildSectorGrid();
        int32_t column = -7;
        int32_t row = -7;
        EXPECT_EQ(HexAtScreenPoint(c.x, c.y, column, row), c.found);
        if (c.found) {
            EXPECT_EQ(column, c.column);
            EXPECT_EQ(row, c.row);
        }
    }
}

TEST_F(ScreenSectorsTest, WithoutAMapThereIsNoGridAndEveryAnswerIsNeutral) {
    BuildSectorGrid();
    EXPECT_FALSE(SectorsReady());
    Rectangle r;
    EXPECT_FALSE(PopDirtySector(r));
    EXPECT_EQ(GetSectorFog(0, 0), 4);
    EXPECT_EQ(GetRectFog(Rectangle{0, 0, 10, 10}), 4);
    int32_t x = 0, y = 0;
    EXPECT_FALSE(HexAtScreenPoint(0, 0, x, y));
    MarkHexSectorsDirty(0, 0);
    EXPECT_EQ(DirtySectorCount(), 0);
}

}  // namespace
}  // namespace render
