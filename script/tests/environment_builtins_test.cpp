// The built-ins of environment elements run as mission scripts on the landscape fixture: single elements replaced,
// removed and placed where the creation check allows it, trees scattered over an area with their draws, and the
// elements of an area listed, cleared and placed again from the list with its faults.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/random_streams.h"
#include "script/random_hexes.h"
#include "script/tests/landscape_fixture.h"
#include "world/movement_data.h"

namespace zorl::testing {
namespace {

using Elements_ = std::vector<std::vector<int32_t>>;

// The tests of random placing work out the expected draws from the same two streams, seed them
// again, run the script and compare elements, log and stream states. The landscape starts with
// four elements in the order (13, 10), (15, 11), (14, 12), (16, 9), and the expected lists depend
// on that order.
class EnvironmentBuiltinsTest : public LandscapeTest {
protected:
    static constexpr int ScriptStream = core::RandomStreamOf::ScriptBuiltIns;
    static constexpr int HexStream = core::RandomStreamOf::ScriptAreaDamage;

    // The second seed is derived so that the streams cannot start alike: seed 41 gives 41 and 290.
    // A draw taken from the wrong stream can therefore show up in the stream states.
    static void SeedDraws(uint32_t seed) {
        core::SetRandomStreamSeed(ScriptStream, seed);
        core::SetRandomStreamSeed(HexStream, seed * 7 + 3);
    }
    // Compiles the body, seeds the two streams and runs it one tick.
    void RunSeeded(const std::string& body, uint32_t seed) {
        Compile("starting var l; begin " + body + " end;");
        // Seeding comes after compiling and right before the tick, so the built-in starts from the
        // very state the test predicted from.
        SeedDraws(seed);
        RunTicks(1);
    }
    // Equal pairs mean that the built-in left both streams where the test's own draws left them,
    // not just that the placed elements agree.
    static std::pair<uint32_t, uint32_t> Seeds() {
        return {core::RandomStreamSeed(ScriptStream), core::RandomStreamSeed(HexStream)};
    }
    // Reads the flags stored in the cell, not the element standing there, and so tells whether the
    // movement data were rebuilt after a change.
    static bool BlocksWalkers(int32_t x, int32_t y) {
        return (world::MapCell(x, y).walkFlags & world::WalkBlocksWalkers) != 0;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Single elements

TEST_F(EnvironmentBuiltinsTest, SingleElementsChangeWhereTheCheckAllowsAndTheResultTellsTheHexOnly) {
    // Variant 9 names no picture of set 3: the call removes the old tree, creates nothing and
    // still answers 1, which is why IsEnvironment(13, 10) gives 0 later in the same list.
    Run("DebugLog([ReplaceEnvironment(13, 10, 3, 9), ReplaceEnvironment(16, 9, 3, 2), ReplaceEnvironment(-2, 3, 3, 1),"
        "IsEnvironment(13, 10), IsEnvironment(16, 9), IsEnvironment(-1, -1)]);"
        "DebugLog([PlaceEnvironment(11, 4, 3, 1), PlaceEnvironment(11, 9, 1, 2), PlaceEnvironment(11, 9, 3, 1),"
        "PlaceEnvironment(30, 3, 3, 1)]);"
        // Numbers the creation record cannot hold name no set or picture (259 and 257 are 3 and 1 in a byte).
        "DebugLog([PlaceEnvironment(11, 8, 259, 1), PlaceEnvironment(11, 8, 3, 257), PlaceEnvironment(11, 8, 150, 1),"
        "PlaceEnvironment(11, 8, 2, 1), IsEnvironment(11, 8)]);");
    // Among the replacing and placing calls only the hexes (-2, 3) and (30, 3) give 0; an element
    // refused on a valid hex, such as the second one at (11, 9), gives 1.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[1,1,0,0,1,0]", "[1,1,1,0]", "[1,1,1,1,0]"}));
    // Each removal moves the last element into the gap.
    EXPECT_EQ(Elements(), (Elements_{{14, 12, 3, 4}, {15, 11, 3, 2}, {16, 9, 3, 2}, {11, 9, 1, 2}}));
    EXPECT_EQ(world::MapCell(11, 4).element, nullptr) << "a unit stands there";
    // The movement data follow the landscape.
    EXPECT_FALSE(BlocksWalkers(13, 10));
    EXPECT_TRUE(BlocksWalkers(11, 9));
}

// The answer is 1 only while an element stands on the hex, so the repeated calls give 0. The
// removal without a rebuild takes effect last, since a later rebuild could refresh the flags it
// has to leave behind.
TEST_F(EnvironmentBuiltinsTest, RemovingRebuildsTheMovementDataUnlessAskedNotTo) {
    Run("DebugLog([RemoveEnvironment(15, 11), RemoveEnvironment(15, 11), RemoveEnvironment(-5, 0),"
        "RemoveEnvironmentWithoutRebuild(14, 12), RemoveEnvironmentWithoutRebuild(14, 12)]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,0,0,1,0]"});
    EXPECT_EQ(Elements(), (Elements_{{13, 10, 3, 1}, {16, 9, 1, 2}}));
    EXPECT_FALSE(BlocksWalkers(15, 11));
    EXPECT_TRUE(BlocksWalkers(14, 12)) << "the walk flags still hold the tree removed without a rebuild";
}

TEST_F(EnvironmentBuiltinsTest, ARandomElementDrawsItsVariantFromTheScriptStream) {
    SeedDraws(41);
    // The draw counts from 0 and the variants from 1, hence the added 1. RunSeeded sets the same
    // seed again, so the built-in repeats this draw.
    const int32_t variant = core::DrawRandomStream(ScriptStream, TreeVariants) + 1;
    const auto after = Seeds();
    RunSeeded("DebugLog(PlaceRandEnvironment(11, 9, 3));", 41);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"1"});
    EXPECT_EQ(Elements().back(), (std::vector<int32_t>{11, 9, Trees, variant}));
    EXPECT_EQ(Seeds(), after);
}

// ---------------------------------------------------------------------------------------------------------------
// Trees scattered over an area

TEST_F(EnvironmentBuiltinsTest, TreesWithoutSpacingGoToTheFirstHexDrawnForEachRound) {
    SeedDraws(1234);
    // Worked from the draws: each round one candidate (every hex of the glade is valid); a hex drawn again already
    // holds a tree, and that round places none.
    Elements_ expected = Elements();
    std::map<std::pair<int32_t, int32_t>, bool> taken;
    int32_t placed = 0;
    for (int round = 0; round < 10; ++round) {
        const world::HexPos hex = RandomHexInArea(glade);
        // A repeated hex has used up its draw from the hex stream but takes none from the script
        // stream; drawing here would shift the later variants.
        if (taken[{hex.x, hex.y}]) continue;
        taken[{hex.x, hex.y}] = true;
        // Choosing from the one-entry list [3] can only give 0, yet it uses up a draw before the
        // variant does, so it has to be made here too.
        EXPECT_EQ(core::DrawRandomStream(ScriptStream, 1), 0);
        expected.push_back({hex.x, hex.y, Trees, core::DrawRandomStream(ScriptStream, TreeVariants) + 1});
        ++placed;
    }
    const auto after = Seeds();
    RunSeeded("DebugLog(PlaceTreesToArea(glade, [3], 10, 1, 0));", 1234);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{std::to_string(placed)});
    EXPECT_EQ(Elements(), expected);
    EXPECT_EQ(Seeds(), after);
    EXPECT_LT(placed, 10) << "the seed was chosen so that a hex is drawn twice";
}

TEST_F(EnvironmentBuiltinsTest, TreesKeepAwayFromElementsWhenTriedSeveralTimes) {
    // A boulder in the middle of the glade crowds four of its eight hexes (120 each at radius 1).
    Element(16, 4, Boulders, 1);
    const std::map<std::pair<int32_t, int32_t>, int32_t> score = {
        {{15, 2}, 0},   {{17, 2}, 0},   {{16, 3}, 120}, {{18, 3}, 0},
        {{15, 4}, 120}, {{17, 4}, 120}, {{16, 5}, 120}, {{18, 5}, 0},
    };
    // crowdedTie: some round was won by the earlier of two crowded hexes, no free one being drawn.
    bool crowdedFirst = false, crowdedTie = false;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        SeedDraws(seed);
        world::HexPos best{};
        int32_t bestScore = 10000;
        bool tie = false;
        // A free hex ends the search at once, so a round takes one to three hex draws and the
        // final stream state depends on where it stopped.
        for (int t = 0; t < 3 && bestScore != 0; ++t) {
            const world::HexPos hex = RandomHexInArea(glade);
            const int32_t s = score.at({hex.x, hex.y});
            if (t == 0 && s != 0) crowdedFirst = true;
            // Checked before the best is updated. The strict comparison below keeps the earlier
            // hex on equal scores, and the same hex drawn twice is no tie.
            if (s == bestScore && (hex.x != best.x || hex.y != best.y)) tie = true;
            if (s < bestScore) {
                bestScore = s;
                best = hex;
            }
        }
        // A tie beaten later does not count: (16, 3), (15, 4), (18, 3) score 120, 120, 0, and the
        // free third hex wins.
        if (tie && bestScore != 0) crowdedTie = true;
        // The list [3, 0, 150, 3] leaves two usable entries, a repeated set counting twice, so the
        // choice is drawn from 2. Both are set 3, and only the used-up draw matters.
        core::DrawRandomStream(ScriptStream, 2);
        const int32_t variant = core::DrawRandomStream(ScriptStream, TreeVariants) + 1;
        const auto after = Seeds();
        log.clear();
        RunSeeded("DebugLog(PlaceTreesToArea(glade, [3, 0, 150, 3], 1, 3, 1));", seed);
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"1"});
        EXPECT_EQ(Elements().back(), (std::vector<int32_t>{best.x, best.y, Trees, variant}));
        EXPECT_EQ(Seeds(), after);
        // The tree must go before the next seed, or it would occupy a hex and crowd others that
        // the score table counts as free.
        world::FreeEnvironmentElement(world::MapCell(best.x, best.y).element);
    }
    EXPECT_TRUE(crowdedFirst) << "some seed's first candidate must lose to a later one";
    EXPECT_TRUE(crowdedTie) << "some round must be won by the earlier of two crowded hexes";
}

TEST_F(EnvironmentBuiltinsTest, TreesWithoutAUsableSetCountOrAreaDrawNothing) {
    const Elements_ before = Elements();
    for (const char* call : {"PlaceTreesToArea(glade, [0, 150], 10, 1, 0)", "PlaceTreesToArea(glade, [2], 10, 1, 0)",
                             "PlaceTreesToArea(glade, [], 10, 1, 0)", "PlaceTreesToArea(glade, [3], 0, 1, 0)",
                             "PlaceTreesToArea(9, [3], 10, 1, 0)"}) {
        SCOPED_TRACE(call);
        Compile(std::string("starting begin DebugLog(") + call + "); end;");
        SeedDraws(77);
        const auto seeds = Seeds();
        log.clear();
        RunTicks(1);
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"0"});
        EXPECT_EQ(Elements(), before);
        EXPECT_EQ(Seeds(), seeds);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Lists of elements

TEST_F(EnvironmentBuiltinsTest, AnAreaListedClearedAndPlacedAgainHoldsTheSameElements) {
    const std::string saved = "[[13,10,3,1],[15,11,3,2],[14,12,3,4],[16,9,1,2]]";
    // The list in l keeps its values after the elements are gone. Area 9 lists as empty just like
    // the cleared wood, so an empty list does not tell the two apart.
    Run("l := ListEnvironmentArea(wood); DebugLog(l); DebugLog([RemoveEnvironmentArea(wood), "
        "RemoveEnvironmentArea(0)]);"
        "DebugLog([ListEnvironmentArea(wood), ListEnvironmentArea(9), IsEnvironment(13, 10)]);"
        "DebugLog(PlaceEnvironmentList(l)); DebugLog(ListEnvironmentArea(wood));");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{saved, "[1,0]", "[[],[],0]", "4", saved}));
    EXPECT_EQ(Elements(), (Elements_{{13, 10, 3, 1}, {15, 11, 3, 2}, {14, 12, 3, 4}, {16, 9, 1, 2}}));
    EXPECT_TRUE(BlocksWalkers(14, 12));
}

TEST_F(EnvironmentBuiltinsTest, APlacedListReportsShortElementsAndElementsNotCreated) {
    struct Case {
        const char* list;
        int32_t created;
        std::vector<std::string> faults;
    };
    const std::string format = "PlaceEnvironmentList: list format error.";
    const std::string creating = "PlaceEnvironmentList: creating environment error.";
    // A bad entry does not stop the list. In the first case [5, 5, 3] is enough to create an
    // element without naming a variant, while [1, 2] is too short.
    const Case cases[] = {
        {"[[5, 5, 3], [1, 2]]", 1, {format}},
        {"[[11, 4, 3, 1]]", 0, {creating}},  // a unit stands there
        {"[[11, 8, 3, 1], [-3, 2, 3, 1], 7, [11, 7, 2, 1]]", 1, {format, creating}},
        {"[]", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const int32_t before = world::EnvElementCount();
        log.clear();
        Run(std::string("DebugLog(PlaceEnvironmentList(") + c.list + "));");
        ASSERT_EQ(log.size(), c.faults.size() + 1);
        for (size_t i = 0; i < c.faults.size(); ++i) {
            EXPECT_TRUE(log[i].text.starts_with("Runtime error at ")) << log[i].text;
            EXPECT_TRUE(log[i].text.ends_with(": " + c.faults[i] + "!")) << log[i].text;
        }
        EXPECT_EQ(log.back().text, std::to_string(c.created));
        EXPECT_EQ(world::EnvElementCount(), before + c.created);
    }
    EXPECT_NE(world::MapCell(5, 5).element, nullptr);
    EXPECT_NE(world::MapCell(11, 8).element, nullptr);
}

}  // namespace
}  // namespace zorl::testing
