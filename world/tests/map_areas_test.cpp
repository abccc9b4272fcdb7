// Map areas: what NewArea refuses, freeing an area in the middle of the list with its shortcuts, painting an area
// into the hexes and the screen bounds of its hexes.
#include "world/map_areas.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "tests/fixtures/world_state.h"
#include "world/map_grid.h"

namespace world {
namespace {

class MapAreasTest : public fixtures::WorldTest {
protected:
    // The message of the AreaError that making the area raises; empty when the area was made.
    static std::string RefusalOf(std::string_view name, char shortcut, int32_t width, int32_t height) {
        try {
            NewArea(name, 7, true, shortcut, -3, 2, width, height);
        } catch (const AreaError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(MapAreasTest, NewAreaRefusesSizesNoMapHoldsAndAFiftyFirstArea) {
    struct Case {
        int32_t width;
        int32_t height;
        bool made;
    };
    const Case cases[] = {
        {0, 0, true},
        {261, 200, true},
        {-1, 5, false},
        {5, -1, false},
        {262, 1, false},
        {1, 201, false},
        {std::numeric_limits<int32_t>::max(), 1, false},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), false},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        SCOPED_TRACE(size);
        const int32_t before = AreaCount();
        const char shortcut = c.made ? '4' : '5';
        if (c.made) {
            ASSERT_EQ(RefusalOf("field", shortcut, c.width, c.height), "");
            ASSERT_EQ(AreaCount(), before + 1);
            const tarea& area = *AreaAt(AreaCount());
            EXPECT_EQ(area.hexes.bytes.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
            EXPECT_EQ(area.shownColour, 0);
            EXPECT_TRUE(core::IsNoneRect(area.bounds));
            EXPECT_EQ(AreaByShortcut['4'], AreaCount());
        } else {
            EXPECT_EQ(RefusalOf("field", shortcut, c.width, c.height),
                      "Area \"field\": bitmap size " + size + " is outside 0..261 x 0..200");
            EXPECT_EQ(AreaCount(), before);
            EXPECT_EQ(AreaByShortcut['5'], 0);
        }
    }

    while (AreaCount() < MaxAreas) NewArea("more", 0, false, NoAreaShortcut, 0, 0, 1, 1);
    EXPECT_EQ(RefusalOf("last", '8', 1, 1), "Area \"last\": a map holds at most 50 areas");
    EXPECT_EQ(AreaCount(), MaxAreas);
    EXPECT_EQ(AreaByShortcut['8'], 0);
}

TEST_F(MapAreasTest, FreeingAMiddleAreaClosesTheGapAndRebuildsTheShortcuts) {
    NewArea("a", 0, false, '1', 0, 0, 1, 1);
    NewArea("b", 0, false, '2', 0, 0, 1, 1);
    NewArea("c", 0, false, '1', 0, 0, 1, 1);  // a later area wins the digit
    NewArea("d", 0, false, NoAreaShortcut, 0, 0, 1, 1);
    NewArea("e", 0, false, '3', 0, 0, 1, 1);
    EXPECT_EQ(AreaByShortcut['1'], 3);

    FreeArea(3);
    ASSERT_EQ(AreaCount(), 4);
    std::string names;
    for (const auto& area : AreaList()) names += area->name;
    EXPECT_EQ(names, "abde");
    EXPECT_EQ(AreaByShortcut['1'], 1);  // back to the first area that has it
    EXPECT_EQ(AreaByShortcut['2'], 2);
    EXPECT_EQ(AreaByShortcut['3'], 4);  // followed its area down

    FreeArea(2);
    EXPECT_EQ(AreaByShortcut['2'], 0);
    EXPECT_EQ(AreaByShortcut['3'], 3);
    for (int32_t n : {0, -1, 4, 51}) FreeArea(n);
    EXPECT_EQ(AreaCount(), 3);

    FreeAllAreas();
    EXPECT_EQ(AreaCount(), 0);
    for (int32_t digit = '0'; digit <= '9'; ++digit) EXPECT_EQ(AreaByShortcut[digit], 0);
}

TEST_F(MapAreasTest, PaintingTouchesTheMembersOnTheMapAndAShownColourZeroOnlyWithForce) {
    MakeFlatMap(6, 4);
    ForEachHex([](int32_t x, int32_t y) { MapCell(x, y).areaColour = 9; });
    // Row 1 of the map holds columns 1..6: the bitmap's left column lies off the map.
    const int32_t n = NewArea("ford", 0, false, NoAreaShortcut, 0, 1, 3, 2);
    AreaBitmap& hexes = AreaAt(n)->hexes;
    hexes.At(0, 0) = 1;  // (0, 1): off the map
    hexes.At(1, 0) = 1;  // (1, 1)
    hexes.At(2, 0) = 2;  // (2, 1): a byte without bit 0 is no member
    hexes.At(2, 1) = 3;  // (2, 2)
    EXPECT_TRUE(hexes.Holds(1, 1));
    EXPECT_FALSE(hexes.Holds(2, 1));
    EXPECT_FALSE(hexes.Holds(3, 1));  // beyond the bitmap

    const auto painted = [] {
        std::string text;
        ForEachHex([&text](int32_t x, int32_t y) {
            if (MapCell(x, y).areaColour != 9) text += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        });
        return text;
    };
    PaintAreaOnMap(n, false);
    PaintAllAreas();
    EXPECT_EQ(painted(), "");
    PaintAreaOnMap(n, true);
    EXPECT_EQ(painted(), "(1,1)(2,2)");
    EXPECT_EQ(MapCell(1, 1).areaColour, 0);

    AreaAt(n)->shownColour = 4;
    PaintAllAreas();
    EXPECT_EQ(MapCell(1, 1).areaColour, 4);
    EXPECT_EQ(MapCell(2, 2).areaColour, 4);
    EXPECT_EQ(MapCell(2, 1).areaColour, 9);

    // An origin a script moved far away reaches no hex and wraps nothing.
    hexes.x0 = std::numeric_limits<int32_t>::max() - 1;
    hexes.y0 = std::numeric_limits<int32_t>::min();
    AreaAt(n)->shownColour = 5;
    PaintAreaOnMap(n, true);
    for (int32_t m : {0, 2, 51}) PaintAreaOnMap(m, true);
    EXPECT_EQ(MapCell(1, 1).areaColour, 4);
}

TEST_F(MapAreasTest, TheBoundsCoverTheOnMapHexesWhoseByteIsNotZero) {
    MakeFlatMap(6, 4);
    const int32_t n = NewArea("hill", 0, false, NoAreaShortcut, 0, 1, 3, 2);
    tarea& area = *AreaAt(n);
    ComputeAreaBounds(n);
    EXPECT_TRUE(core::IsUnsetRect(area.bounds));  // no member yet

    area.hexes.At(0, 0) = 1;  // off the map
    area.hexes.At(2, 0) = 2;  // (2, 1): any byte but 0 counts here
    area.hexes.At(1, 1) = 1;  // (1, 2)
    ComputeAreaBounds(n);
    EXPECT_TRUE(core::RectsEqual(area.bounds, core::RectUnion(HexScreenRect(2, 1), HexScreenRect(1, 2))));

    area.hexes.x0 = 2;  // a script moves the area; the bounds follow on the next computation
    ComputeAreaBounds(n);
    const core::Rectangle moved =
        core::RectUnion(core::RectUnion(HexScreenRect(2, 1), HexScreenRect(4, 1)), HexScreenRect(3, 2));
    EXPECT_TRUE(core::RectsEqual(area.bounds, moved));
}

}  // namespace
}  // namespace world
