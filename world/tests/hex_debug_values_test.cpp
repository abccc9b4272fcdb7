// The hex debug overlay: every mode shows its own field of the hex.
#include "world/hex_debug_values.h"

#include <gtest/gtest.h>

#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/hex_fog.h"

namespace world {
namespace {

using HexDebugValuesTest = fixtures::WorldTest;

TEST_F(HexDebugValuesTest, EveryModeShowsItsField) {
    MakeFlatMap(7, 7);
    RecordHooks().pathDebugValue = 77;
    constexpr int32_t X = 5;
    constexpr int32_t Y = 3;
    tmapcell& c = MapCell(X, Y);
    c.groundValue = 33;  // cover class 1, growth class 2: (102 + 2 x 4 / 3) / 4 = 26.2
    // The packed value is 708; mode 2 at direction 2 must show 708 / 64 = 11, so the low part, 4,
    // is dropped.
    c.moveIndex[2] = 64 * 11 + 4;
    c.heightLevel = 0;
    c.neighbourBits = 9;
    c.ground = 1;
    c.drawBits = 12;
    c.vision[3] = 300;
    c.borderClass = 1;
    c.spotCount = 2;
    SetHexFog(X, Y, 1);
    // Mode 13 reads the vision entry of this side, so it has to match the index 3 filled above for
    // 300 to appear.
    ViewingSide = 3;
    struct Case {
        int32_t mode, d, expected;
    };
    // Several zeros directly follow a non-zero result on the same hex: mode 2 gives 11 at
    // direction 2, then 0 at direction 7. They pass only if the fill writes 0 and does not leave
    // the earlier value standing.
    const Case cases[] = {
        {0, 2, 0},   {1, 2, 33}, {2, 2, 11}, {2, 7, 0},  {3, 2, 0},  {5, 2, 77},  {6, 2, 77},   {7, 2, 26},
        {7, 6, 0},   {8, 2, 25}, {9, 2, 9},  {10, 2, 1}, {11, 2, 0}, {12, 2, 12}, {13, 2, 300}, {14, 2, 77},
        {15, 2, 77}, {16, 2, 0}, {17, 2, 1}, {18, 2, 2}, {19, 2, 0}, {-2, 2, 0},
    };
    for (const Case& k : cases) {
        FillHexDebugValues(k.mode, k.d);
        EXPECT_EQ(c.debugValue, k.expected) << "mode " << k.mode << ", direction " << k.d;
    }
    // The walk flags show in mode 0 and silence mode 8; fog state 2 (explored) shows as 1.
    c.walkFlags = 2;
    SetHexFog(X, Y, 2);
    FillHexDebugValues(0, 2);
    EXPECT_EQ(c.debugValue, 2);
    FillHexDebugValues(8, 2);
    EXPECT_EQ(c.debugValue, 0);
    FillHexDebugValues(16, 2);
    EXPECT_EQ(c.debugValue, 1);
    // Mode -1 repeats the last mode.
    c.spotCount = 5;
    FillHexDebugValues(18, 0);
    // Changing the field between the two calls proves that the repeat reads the hex again: a kept
    // result would still be 5. The -1 itself is not remembered, so the last mode stays 18.
    c.spotCount = 6;
    FillHexDebugValues(-1, 0);
    EXPECT_EQ(c.debugValue, 6);
    EXPECT_EQ(LastHexDebugMode, 18);
}

TEST_F(HexDebugValuesTest, ModeFourShowsObjectsAndElements) {
    MakeFlatMap(3, 3);
    tclovek* human = Put<tclovek>(12, 1, 1, 1);
    MapCell(1, 1).occupant = human;
    MapCell(2, 1).occupant = human;  // a second body hex
    tenvelement element;
    element.set = 3;
    element.variant = 2;
    // The cell keeps a pointer to this local, so the element must outlive the fill below.
    MapCell(3, 1).element = &element;
    FillHexDebugValues(4, 0);
    // The sign tells the two hexes of one object apart: the hex it was put on shows its number 12
    // negated, the other body hex shows it positive.
    EXPECT_EQ(MapCell(1, 1).debugValue, -12);
    EXPECT_EQ(MapCell(2, 1).debugValue, 12);
    EXPECT_EQ(MapCell(3, 1).debugValue, 16 * 3 + 2);
    EXPECT_EQ(MapCell(1, 2).debugValue, 0);
    const std::vector<std::string> calls = RecordHooks().Calls(fixtures::HookGroup::Simulation);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace world
