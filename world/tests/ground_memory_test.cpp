// The viewing side's memory of the ground: a node's copy follows its look only where the viewing side sees.
#include "world/ground_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/ground_cover.h"

namespace world {
namespace {

// Exercises how a node's cover, growth and flags reach their remembered copies: through a change
// of cover, a refresh of one node, a refresh of a whole hex and a copy of the entire map. The
// tests set the vision state and the node bytes by hand, then compare the remembered bytes and, in
// some tests, the recorded hook calls. SetUp needs the base fixture first and builds the 5 x 5 map
// before it turns to the recorder.
class GroundMemoryTest : public fixtures::WorldTest {
protected:
    static constexpr int32_t X = 3;
    static constexpr int32_t Y = 2;

    void SetUp() override {
        WorldTest::SetUp();
        MakeFlatMap(5, 5);
        RecordHooks();
    }

    // Must match the recorder's text to the character, including the space after the comma. The
    // numbers are node coordinates, although the hook's name speaks of a hex.
    static std::string Dirty(NodePos p) {
        return "MarkHexGroundDirty(" + std::to_string(p.nx) + ", " + std::to_string(p.ny) + ")";
    }
};

TEST_F(GroundMemoryTest, ANodeIsRememberedOnlyWhereTheViewingSideSees) {
    const NodePos p = HexToNode(X, Y);
    struct Case {
        const char* what;
        uint8_t viewingSide, revealAll;
        int16_t viewerVision, otherVision;
        bool copied;
    };
    const Case cases[] = {
        {"seen by the viewing side", 1, 0, 256, 0, true},
        {"weakly seen", 1, 0, 1, 0, true},
        {"unseen", 1, 0, 0, 256, false},
        {"a negative counter", 1, 0, -9000, 0, false},
        {"everything revealed", 1, 1, 0, 0, true},
        {"revealed to the team", 1, 2, 0, 0, true},
        {"another viewing side", 4, 0, 256, 0, true},
        {"a viewing side past the nine", 9, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewingSide = c.viewingSide;
        RevealAll = c.revealAll;
        tmapcell& hex = MapCell(X, Y);
        hex.vision = {};
        // Side 9 has no slot in the vision array, so the guard keeps this case from writing past
        // its end.
        if (c.viewingSide < SideSlots) hex.vision[c.viewingSide] = c.viewerVision;
        hex.vision[c.viewingSide == 2 ? 3 : 2] = c.otherVision;
        tmapnode& n = MapNode(p.nx, p.ny);
        n.cover = 0x0F, n.growth = 0xFF, n.flags = 0x40;
        // Starts the copy equal to the node, so a difference afterwards can only come from the
        // change below.
        n.rememberedCover = 0x0F, n.rememberedGrowth = 0xFF, n.rememberedFlags = 0x40;
        RecordHooks().ClearCalls();
        // No refresh is called here; lowering the cover has to bring it about by itself.
        LowerNodeCover(p.nx, p.ny, 40);  // 127 -> 87: cover 10, growth bits 7
        EXPECT_EQ(n.flags & 1, 0) << "the refresh takes the change mark off";
        EXPECT_EQ(n.rememberedCover, c.copied ? 0x0A : 0x0F);
        // Holds in both outcomes, because 87 and 127 both end in low bits 7; the cover byte is
        // what tells a copy from none.
        EXPECT_EQ(n.rememberedGrowth, 0xFF);
        // The copy is taken while the change mark is still set, so it keeps bit 0 (0x41) although
        // the node itself ends at 0x40.
        EXPECT_EQ(n.rememberedFlags, c.copied ? 0x41 : 0x40);
        EXPECT_EQ(RecordHooks().Calls(fixtures::HookGroup::Drawing),
                  c.copied ? std::vector<std::string>{Dirty(p)} : std::vector<std::string>{});
    }
}

TEST_F(GroundMemoryTest, AnUnchangedLookIsNotCopiedAgain) {
    const NodePos p = HexToNode(X, Y);
    // With everything revealed, vision cannot be the reason that no copy is made.
    RevealAll = 1;
    tmapnode& n = MapNode(p.nx, p.ny);
    n.cover = 0x2F, n.growth = 0xC7, n.flags = 0x41;
    n.rememberedCover = 0x2F, n.rememberedGrowth = 0xC0, n.rememberedFlags = 0x40;  // growth differs below bit 6
    RefreshNodeMemory(p.nx, p.ny);
    // The change mark goes even though nothing is copied.
    EXPECT_EQ(n.flags, 0x40);
    EXPECT_EQ(n.rememberedGrowth, 0xC0);
    EXPECT_TRUE(RecordHooks().Calls().empty());
}

// With no hex on the map to read a vision counter from, the node is copied regardless.
TEST_F(GroundMemoryTest, NodesWhoseNearestHexIsOffTheMapCountAsSeen) {
    const NodePos top = HexCornerNode(2, 0, 0);  // nearest hex (2, -1)
    ASSERT_TRUE(IsNodeOnMap(top.nx, top.ny));
    MapNode(top.nx, top.ny).cover = 0x05;
    RefreshNodeMemory(top.nx, top.ny);
    EXPECT_EQ(MapNode(top.nx, top.ny).rememberedCover, 0x05);
}

TEST_F(GroundMemoryTest, TheHexDecidesForAllItsNodes) {
    tclovek* human = Put<tclovek>(0, 2, X, Y);
    struct Case {
        const char* what;
        int16_t vision;
        uint8_t seenBy;
        bool occupant, copied;
    };
    const Case cases[] = {
        {"unseen", 0, 0, false, false},
        {"seen", 1, 0, false, true},
        {"its occupant seen", 0, 1, true, true},
        {"its occupant unseen", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmapcell& hex = MapCell(X, Y);
        hex.vision[1] = c.vision;
        hex.occupant = c.occupant ? human : nullptr;
        human->seenBy[1] = c.seenBy;
        for (int32_t corner = 0; corner <= 6; ++corner) {
            const NodePos p = HexCornerNode(X, Y, corner);
            // A different value per node, 0x10 to 0x16, shows that each node received its own
            // cover and not a neighbour's.
            MapNode(p.nx, p.ny).cover = static_cast<uint8_t>(0x10 + corner);
            MapNode(p.nx, p.ny).rememberedCover = 0;
        }
        RefreshHexGroundMemory(X, Y);
        // The hex's decision counts for every node, whatever the counters of the corners' nearest hexes say.
        for (int32_t corner = 0; corner <= 6; ++corner) {
            const NodePos p = HexCornerNode(X, Y, corner);
            EXPECT_EQ(MapNode(p.nx, p.ny).rememberedCover, c.copied ? 0x10 + corner : 0) << corner;
        }
    }
    // The last case leaves the human in the cell.
    MapCell(X, Y).occupant = nullptr;
}

TEST_F(GroundMemoryTest, RememberAllGroundCopiesEveryNode) {
    for (int32_t ny = MapGrid->firstNodeRow; ny <= MapGrid->lastNodeRow; ++ny) {
        for (int32_t nx = MapGrid->nodeRowFirst[ny]; nx <= MapGrid->nodeRowLast[ny]; ++nx) {
            tmapnode& n = MapNode(nx, ny);
            // The coordinates serve as contents, cut to a byte, so that -1 would be stored as 255.
            // Flags 0x22 lack the change mark, so the full copy cannot depend on it.
            n.cover = static_cast<uint8_t>(nx), n.growth = static_cast<uint8_t>(ny), n.flags = 0x22;
        }
    }
    RememberAllGround();
    for (int32_t ny = MapGrid->firstNodeRow; ny <= MapGrid->lastNodeRow; ++ny) {
        for (int32_t nx = MapGrid->nodeRowFirst[ny]; nx <= MapGrid->nodeRowLast[ny]; ++nx) {
            const tmapnode& n = MapNode(nx, ny);
            ASSERT_EQ(n.rememberedCover, static_cast<uint8_t>(nx));
            ASSERT_EQ(n.rememberedGrowth, static_cast<uint8_t>(ny));
            ASSERT_EQ(n.rememberedFlags, 0x22);
        }
    }
    // Unlike the refresh of a changed node, the full copy marks nothing dirty.
    EXPECT_TRUE(RecordHooks().Calls().empty());
}

}  // namespace
}  // namespace world
