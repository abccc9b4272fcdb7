// The fog state of a hex: what SetHexFog stores and when it asks for a redraw, and how GetHexFog reads the byte.
#include "world/hex_fog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/world_state.h"
#include "world/map_grid.h"

namespace world {
namespace {

using fixtures::HookGroup;
using HexFogTest = fixtures::WorldTest;

TEST_F(HexFogTest, SetStoresTheStateWithoutBit7AndBit7AsksForTheRedrawFirst) {
    MakeMap({"10 10 10", "10 10 10"});
    fixtures::RecordingWorldHooks& fake = RecordHooks();
    struct Case {
        uint8_t state;
        uint8_t stored;
        bool redraw;
    };
    const Case cases[] = {{129, 1, true}, {2, 2, false}, {130, 2, true}, {132, 4, true}, {4, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        fake.ClearCalls();
        SetHexFog(2, 1, c.state);
        EXPECT_EQ(MapCell(2, 1).fog, c.stored);
        EXPECT_EQ(fake.Calls(),
                  c.redraw ? std::vector<std::string>{"MarkHexFogDirty(2, 1)"} : std::vector<std::string>{});
    }
    EXPECT_EQ(MapCell(1, 1).fog, 130) << "a neighbour is not touched";
}

TEST_F(HexFogTest, GetAnswersSeenExploredOrNeverExploredAndIgnoresBit7) {
    MakeMap({"10 10", "10 10"});
    struct Case {
        uint8_t stored;
        int32_t answer;
    };
    const Case cases[] = {{1, 0}, {2, 1}, {4, 2}, {7, 2}, {130, 1}, {129, 0}, {0, 2}, {255, 2}};
    for (const Case& c : cases) {
        MapCell(1, 1).fog = c.stored;
        EXPECT_EQ(GetHexFog(1, 1), c.answer) << "stored " << static_cast<int>(c.stored);
    }
    EXPECT_EQ(GetHexFog(0, 0), 1) << "a new grid's 130 reads as explored";
}

// Outside the map nothing is known and nothing is kept: no cell is touched and no redraw is asked for.
TEST_F(HexFogTest, AHexOffTheMapIsNeverExploredAndKeepsNothing) {
    fixtures::RecordingWorldHooks& fake = RecordHooks();
    EXPECT_EQ(GetHexFog(0, 0), 2) << "no map";
    SetHexFog(0, 0, 129);
    MakeMap({"10 10", "10 10"});
    for (const HexPos hex : {HexPos{-1, 0}, HexPos{2, 0}, HexPos{0, 2}, HexPos{0, 1}, HexPos{250, 150}}) {
        SetHexFog(hex.x, hex.y, 129);
        EXPECT_EQ(GetHexFog(hex.x, hex.y), 2) << hex.x << ", " << hex.y;
    }
    EXPECT_TRUE(fake.Calls().empty());
}

}  // namespace
}  // namespace world
