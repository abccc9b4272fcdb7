// The built-ins of vision and fog run as mission scripts on the landscape fixture: sides sharing a team's eyes,
// areas hidden, shown and explored, the fog reset and switched off, seeing places and hidden cameras, the counts of
// seen hexes, area colours and positions, the test of hexes, and the redraw that follows a new player's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/builtins_vision.h"
#include "script/game_variables.h"
#include "script/tests/landscape_fixture.h"
#include "world/game_state.h"
#include "world/hex_fog.h"
#include "world/rules_upgrades.h"
#include "world/seeing_places.h"

namespace zorl::testing {
namespace {

// Compiles short mission scripts on the landscape map, runs them and checks the result from three
// sides: the script log, the world's own state and the calls the world made to the recording
// hooks. Tests that care about values use the inherited run helper and read the log; tests that
// care about redraws use RunRecorded, which drops earlier calls first. Fog counters, teams,
// upgrades, the viewing side and the refresh flags are globals, so a test sets those it depends on
// before its script. Several tests also run scripts in sequence, each starting from the state the
// last one left.
class VisionBuiltinsTest : public LandscapeTest {
protected:
    // Compiles the body, forgets the calls so far and runs it one tick.
    void RunRecorded(const std::string& body) {
        Compile("starting var n, m, k, l; begin " + body + " end;");
        // Clearing sits between compiling and the tick, so calls from the set-up or from an
        // earlier script in the same test are not counted.
        hooks->ClearCalls();
        RunTicks(1);
    }

    // The calls that are not the redraw of single hexes, and how many of those came.
    std::vector<std::string> CallsBesidesHexRedraws(int32_t& hexRedraws) const {
        std::vector<std::string> others;
        // The count is overwritten, not added to, so the same variable can serve several runs.
        hexRedraws = 0;
        for (const std::string& call : hooks->Calls()) {
            // Only the start is compared because the text after the name varies from call to call.
            // The remaining calls keep their order.
            if (call.starts_with("MarkHexFogDirty")) {
                ++hexRedraws;
            } else {
                others.push_back(call);
            }
        }
        return others;
    }

    // Makes one node's look differ from its remembered copy, as growth does under the fog.
    static world::tmapnode& ChangedNode() {
        world::tmapnode& node = world::MapNode(20, 20);
        // The cast wraps, so a remembered value of 255 gives 0 and the two still differ. Tests
        // later compare both fields to tell whether a full redraw refreshed the remembered copy.
        node.cover = static_cast<uint8_t>(node.rememberedCover + 1);
        return node;
    }

    // Counted by walking the map, so the expected number of redraws follows the map's shape and
    // not a fixed figure.
    static int32_t HexCount() {
        int32_t n = 0;
        ForEachHex([&n](int32_t, int32_t) { ++n; });
        return n;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Teams

TEST_F(VisionBuiltinsTest, TwoSidesInOneTeamSeeTheSameHexes) {
    // Counts the hexes on which sides 1 and 2 disagree, with l as x and k as y. It sets n to 0
    // first, because the script below runs it once before and once after the change.
    const std::string compare =
        "n := 0; for k := 0 to 15 do for l := 0 to 27 do if SeeXY(1, l, k) <> SeeXY(2, l, k) then n := n + 1;";
    Run(compare + "DebugLog([n > 0, SeeXY(2, 11, 4), SeeXY(1, 17, 13)]);" + "ChangeSideFog(2, 1);" + compare +
        "DebugLog([GetSideFog(2), n, SeeXY(2, 11, 4), SeeXY(1, 17, 13), SeeXY(2, 17, 13)]);");
    // Before the change the sides differ and neither sees the other's hex. Afterwards side 2 is in
    // team 1, no hex differs, and both (11, 4) and (17, 13) are seen by both sides.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[1,0,0]", "[1,0,1,1,1]"}));
    EXPECT_EQ(world::SideTeam[2], 1);
    EXPECT_FALSE(world::GameScreenRefreshRequest) << "side 2 is not the player's";

    // The same team again changes nothing: nothing is counted or redrawn.
    const std::vector<int32_t> counters = VisionCounters();
    RunRecorded("ChangeSideFog(2, 1);");
    EXPECT_TRUE(hooks->Calls().empty());
    EXPECT_EQ(VisionCounters(), counters);
}

TEST_F(VisionBuiltinsTest, ATeamChangeOutsideTheSidesChangesNothing) {
    // Each call has a side or a team that is 0 or 9, so sides 1 and 2 keep teams 1 and 2. Asking
    // for the team of side 0, 9 or -1 gives 0.
    Run("ChangeSideFog(9, 1); ChangeSideFog(2, 0); ChangeSideFog(2, 9); ChangeSideFog(0, 1);"
        "DebugLog([GetSideFog(0), GetSideFog(1), GetSideFog(2), GetSideFog(9), GetSideFog(-1)]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[0,1,2,0,0]"});
}

TEST_F(VisionBuiltinsTest, ThePlayersSideInAnotherTeamViewsThroughItAndTheScreenIsRedrawn) {
    // Side 2 must be the player's here: the same team change made for another side leaves the
    // screen refresh unrequested.
    world::PlayerSide = 2;
    world::ViewingSide = 2;
    world::tmapnode& node = ChangedNode();
    RunRecorded("ChangeSideFog(2, 1);");
    EXPECT_EQ(world::ViewingSide, 1);
    EXPECT_EQ(node.rememberedCover, node.cover);
    EXPECT_TRUE(world::GameScreenRefreshRequest);
    // The fog objects go first, then every hex is redrawn, then the selection is cleared; the recount follows.
    const std::vector<std::string> calls = hooks->Calls();
    const auto hexes = static_cast<size_t>(HexCount());
    // Stops the test when the list is too short, since the checks below index up to hexes + 1 and
    // step iterators that far.
    ASSERT_GT(calls.size(), hexes + 1);
    EXPECT_EQ(calls.front(), "ClearFogObjects()");
    EXPECT_TRUE(std::all_of(calls.begin() + 1, calls.begin() + 1 + static_cast<ptrdiff_t>(hexes),
                            [](const std::string& call) { return call.starts_with("MarkHexFogDirty"); }));
    EXPECT_EQ(calls[hexes + 1], "ClearSelection()");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ClearFogObjects()"), 1);
    // The guards' camp now shows as seen.
    EXPECT_EQ(world::GetHexFog(11, 4), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Areas hidden, shown and explored

TEST_F(VisionBuiltinsTest, AHiddenAreaStaysUnseenUnderItsOwnUnitsUntilShown) {
    // The marks work at once, before any sight update: none of the camp's 12 hexes counts as seen
    // although its guards stand there.
    Run("HideArea(1, camp); DebugLog([SeeXY(1, 11, 4), SeeXY(1, 12, 4), SeeArea(1, camp)]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[0,0,0]"});
    EXPECT_EQ(world::MapCell(11, 4).explored & world::ExploredBit(1), 0);
    // The next sight update keeps the mark: the guards' sight does not lift it.
    world::RecomputeVision();
    EXPECT_LE(Vision(11, 4, 1), 0);
    EXPECT_GT(Vision(11, 6, 1), 0) << "just outside the area the guards still see";
    log.clear();
    // Showing the area brings back all 12 hexes within the same script, with no recount called by
    // the test.
    Run("ShowArea(1, camp); DebugLog([SeeXY(1, 11, 4), SeeArea(1, camp)]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,12]"});
}

TEST_F(VisionBuiltinsTest, HiddenMarksStaySingleAndGoWithAFogReset) {
    struct Case {
        const char* body;
        int32_t mark;  // what side 1's counters on the camp's hexes carry beside the guards' sight
    };
    // Hiding twice must leave one mark, not two, and showing twice must not lift the counter above
    // the guards' sight. The last row uses a side, an area 0 and an area 4 that are to be ignored.
    const Case cases[] = {
        {"HideArea(1, camp); HideArea(1, camp);", world::PermanentMark},
        {"HideArea(1, camp); ResetFog;", 0},
        {"HideArea(1, camp); ShowArea(1, camp); ShowArea(1, camp);", 0},
        {"HideArea(2, camp);", 0},  // another team's mark
        {"HideArea(9, camp); HideArea(1, 0); HideArea(1, 4);", 0},
    };
    // Taken once before the first case, so every case is measured against the sight of the units
    // alone.
    const std::vector<int32_t> sight = VisionCounters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Run(std::string(c.body));
        world::RecomputeVision();
        const std::vector<int32_t> now = VisionCounters();
        size_t i = 0;
        ForEachHex([&](int32_t x, int32_t y) {
            const bool marked = world::AreaAt(camp)->hexes.Holds(x, y);
            // The counters lie flat with SideSlots entries for each hex, so i is the hex's first
            // entry and i + 1 is side 1's. This holds only while ForEachHex visits hexes in the
            // order VisionCounters lists them.
            EXPECT_EQ(now[i + 1], sight[i + 1] + (marked ? c.mark : 0)) << x << "," << y;
            i += world::SideSlots;
        });
        // The first case leaves its mark standing. Without this reset it would carry over into the
        // cases after it.
        Run("ResetFog;");
    }
    // After the reset no counter anywhere carries a mark.
    const std::vector<int32_t> counters = VisionCounters();
    // A mark is negative, so a counter below 0 would show one left behind.
    EXPECT_TRUE(std::all_of(counters.begin(), counters.end(), [](int32_t v) { return v >= 0; }));
    EXPECT_EQ(Vision(13, 5, 2), 0);
}

TEST_F(VisionBuiltinsTest, ShowingAnAreaNeverHiddenLeavesEveryCounter) {
    // Explored by hand, so the last check can show that ShowArea does not take exploration away.
    world::MarkHexExplored(1, 16, 2);
    const std::vector<int32_t> counters = VisionCounters();
    Run("ShowArea(1, glade); ShowArea(1, camp); ShowArea(2, wood);");
    EXPECT_EQ(VisionCounters(), counters);
    EXPECT_NE(world::MapCell(16, 2).explored & world::ExploredBit(1), 0);
}

TEST_F(VisionBuiltinsTest, SeenAndExploredHexesAreCountedPerArea) {
    world::ViewingSide = 2;
    world::MarkAllHexesForRedraw();
    // Side 9 and areas 0 and 7 count 0 hexes. Once the camp is revealed to side 2 its 12 hexes
    // move to the grey count while the seen count stays 0, because exploring gives no sight. The
    // glade answers 8 when asked for side 1, although the script explored it for side 2, the
    // viewing side.
    Run("DebugLog([SeeArea(1, camp), SeeArea(2, camp), SeeGreyArea(2, camp), SeeArea(1, 0), SeeArea(9, camp),"
        "SeeGreyArea(1, 7)]);"
        "RevealFogArea(2, camp); RevealFogArea(2, glade); RevealFogArea(9, wood); RevealFogArea(2, 7);"
        "DebugLog([SeeArea(2, camp), SeeGreyArea(2, camp), SeeGreyArea(1, glade), SeeGreyArea(9, glade),"
        "SeeGreyArea(2, wood)]);"
        "DebugLog([See(1, 1), See(2, 1), See(2, 3), See(1, 3), See(9, 1), See(1, 99)]);");
    // The glade's bitmap holds 8 of its box's 16 hexes; of the wood the viewing side has explored what its scout sees.
    int32_t woodSeen = 0;
    ForEachAreaHex(*world::AreaAt(wood), [&woodSeen](int32_t x, int32_t y) { woodSeen += Vision(x, y, 2) > 0; });
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[12,0,0,0,0,0]", "[0,12,8,0," + std::to_string(woodSeen) + "]",
                                                    "[1,0,1,0,0,0]"}));
    // Keeps the comparison above from passing on an empty count.
    EXPECT_GT(woodSeen, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Seeing places

TEST_F(VisionBuiltinsTest, WatchPostsAndCamerasSeeOnlyWhereTheyMayStand) {
    // The upgrade table is global, so the record is copied here and put back at the end.
    world::UpgradeRecord saved = world::Upgrades[world::UpgradeEntry::CameraRadius];
    // All four levels get the same value, so the camera's radius is 2 whichever of them applies.
    world::Upgrades[world::UpgradeEntry::CameraRadius].level = {2, 2, 2, 2};
    // The first four placings are refused, so the first log is [0,0]. The camera at (13, 10) with
    // radius 2 reaches (13, 8) but not (13, 7), and the post at (16, 7) with radius 1 reaches (17,
    // 7) but not (18, 7). Removal must name the right side: the post of side 1 goes, while the
    // camera stays because side 1 is named for a camera of side 2.
    Run("HiddenCamera(11, 9, 2); HiddenCamera(-4, 9, 2); PlaceSeeing(-3, 4, 1, 2); PlaceSeeing(30, 4, 1, 2);"
        "DebugLog([SeeXY(2, 11, 9), SeeXY(2, 13, 8)]);"
        "HiddenCamera(13, 10, 2); PlaceSeeing(16, 7, 1, 1);"
        "DebugLog([SeeXY(2, 13, 10), SeeXY(2, 13, 8), SeeXY(2, 13, 7), SeeXY(1, 16, 7), SeeXY(1, 17, 7),"
        "SeeXY(1, 18, 7)]);"
        "RemoveSeeing(16, 7, 1); RemoveSeeing(13, 10, 1);"
        "DebugLog([SeeXY(1, 17, 7), SeeXY(2, 13, 8)]);");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[0,0]", "[1,1,0,1,1,0]", "[0,1]"}));
    // Taking the front of an empty list is undefined, so the test stops here unless exactly one
    // place is left.
    ASSERT_EQ(std::distance(world::SeeingPlaceList.begin(), world::SeeingPlaceList.end()), 1);
    const world::SeeingPlace& camera = world::SeeingPlaceList.front();
    EXPECT_EQ(camera.side, 2);
    EXPECT_EQ(camera.radius, 2);
    EXPECT_LT(camera.time, 0) << "a camera, whose radius follows the upgrade";
    // Removing the tree takes its camera along.
    world::FreeEnvironmentElement(world::MapCell(13, 10).element);
    EXPECT_TRUE(world::SeeingPlaceList.empty());
    world::Upgrades[world::UpgradeEntry::CameraRadius] = saved;
}

// ---------------------------------------------------------------------------------------------------------------
// The fog switched off

TEST_F(VisionBuiltinsTest, TheFogSwitchesOffAndOnOnceEach) {
    struct Case {
        const char* body;
        uint8_t reveal;
        int32_t fogClears;  // one for each change
    };
    // The order matters: each row starts from the fog state the previous one left. FogOff(2) is a
    // change of nothing only because the first row already set 2, and likewise FogOff(0) after the
    // third.
    const Case cases[] = {
        {"FogOff(true); FogOff(true);", 2, 1},
        {"FogOff(2);", 2, 0},
        {"FogOff(false); FogOff(false);", 0, 1},
        {"FogOff(0);", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Both flags are lowered for each case, since an earlier case may have raised them and
        // nothing in this loop would lower them otherwise.
        world::GameScreenRefreshRequest = false;
        world::InfoRefreshPending = false;
        world::tmapnode& node = ChangedNode();
        RunRecorded(c.body);
        EXPECT_EQ(world::RevealAll, c.reveal);
        int32_t redraws = 0;
        const std::vector<std::string> others = CallsBesidesHexRedraws(redraws);
        EXPECT_EQ(others, std::vector<std::string>(static_cast<size_t>(c.fogClears), "ClearFogObjects()"));
        EXPECT_EQ(redraws, c.fogClears * HexCount());
        EXPECT_EQ(world::GameScreenRefreshRequest, c.fogClears != 0);
        EXPECT_EQ(world::InfoRefreshPending, c.fogClears != 0);
        // In the cases without a change the remembered copy must stay out of date, which shows
        // that no full redraw took place.
        EXPECT_EQ(node.rememberedCover == node.cover, c.fogClears != 0);
        node.rememberedCover = node.cover;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Areas and hexes

TEST_F(VisionBuiltinsTest, AnAreaIsPaintedForcedAndMovedWithItsBounds) {
    Run("SetAreaMapShow(camp, 4);");
    EXPECT_EQ(world::MapCell(13, 5).areaColour, 4);
    // Colours 11 and -1 and the unknown area 9 are ignored, so the camp keeps colour 4 both in its
    // record and on the map.
    Run("SetAreaMapShow(camp, 11); SetAreaMapShow(camp, -1); SetAreaMapShow(9, 3);");
    EXPECT_EQ(world::AreaAt(camp)->shownColour, 4);
    EXPECT_EQ(world::MapCell(13, 5).areaColour, 4);
    Run("SetAreaMapShow(camp, 0);");
    EXPECT_EQ(world::MapCell(13, 5).areaColour, 0) << "colour 0 clears the hexes";

    // Computed first so that the bounds compared below belong to the glade's old place.
    world::ComputeAreaBounds(glade);
    // A copy, because the move rewrites the bounds in place.
    const core::Rectangle before = world::AreaAt(glade)->bounds;
    Run("MoveAreaXY(glade, 11, 8); MoveAreaXY(0, 1, 1);");
    const world::tarea& moved = *world::AreaAt(glade);
    EXPECT_EQ(moved.hexes.x0, 11);
    EXPECT_EQ(moved.hexes.y0, 8);
    EXPECT_TRUE(moved.hexes.Holds(11, 8));
    EXPECT_FALSE(moved.hexes.Holds(12, 8));
    EXPECT_NE(moved.bounds, before);
    world::ComputeAreaBounds(glade);
    // Computing the bounds again gives the same rectangle, so the move had already brought them up
    // to date.
    EXPECT_EQ(world::AreaAt(glade)->bounds, moved.bounds);
}

TEST_F(VisionBuiltinsTest, AHexIsValidInsideOnTheBorderRingOrNotAtAll) {
    struct Case {
        int32_t x, y, answer;
    };
    // Rows are 20 hexes wide and shift right going down: row 0 runs from x 0 to 19, row 7 from 4
    // to 23 and row 15 from 8 to 27. So (4, 7) lies on the ring while (3, 7) is off the map.
    const Case cases[] = {
        {0, 0, 1}, {19, 0, 1}, {4, 7, 1},   {23, 7, 1}, {8, 15, 1}, {27, 15, 1},  // the outer ring
        {5, 7, 2}, {22, 7, 2}, {14, 8, 2},  {9, 14, 2},                           // inside it
        {3, 7, 0}, {24, 7, 0}, {10, 16, 0}, {5, -1, 0}, {-1, 0, 0},
    };
    std::string body = "DebugLog([";
    std::string expected = "[";
    for (const Case& c : cases) {
        // The text ends in an opening bracket only before the first case, so a comma goes in front
        // of each later one.
        if (body.back() != '[') {
            body += ",";
            expected += ",";
        }
        body += "ValidHex(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        expected += std::to_string(c.answer);
    }
    Run(body + "]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{expected + "]"});
}

// ---------------------------------------------------------------------------------------------------------------
// A new player's side

TEST_F(VisionBuiltinsTest, ANewPlayersSideRedrawsRemembersAndForgetsInOrder) {
    std::vector<int32_t> looks;
    // The hook keeps a reference to the local list, so it has to be taken off before the test
    // returns.
    SetPlayerSideChangedHook([&looks] { looks.push_back(world::PlayerSide); });
    world::PlayerSide = 1;
    world::ViewingSide = 1;
    campGuards[0]->selected = true;
    world::tmapnode& node = ChangedNode();
    RunRecorded("your_side := 2;");
    // One call, made when the new side is already in place.
    EXPECT_EQ(looks, std::vector<int32_t>{2});
    EXPECT_EQ(world::ViewingSide, 2);
    EXPECT_EQ(node.rememberedCover, node.cover);
    EXPECT_TRUE(world::GameScreenRefreshRequest);
    EXPECT_FALSE(campGuards[0]->selected);
    const std::vector<std::string> calls = hooks->Calls();
    const int32_t hexes = HexCount();
    // An exact count: one redraw for each hex and two clearing calls, nothing more.
    ASSERT_EQ(calls.size(), static_cast<size_t>(hexes) + 2);
    // The hexes come first here and the fog objects after them, the reverse of the order when the
    // player's side changes team.
    EXPECT_TRUE(std::all_of(calls.begin(), calls.begin() + hexes,
                            [](const std::string& call) { return call.starts_with("MarkHexFogDirty"); }));
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"ClearFogObjects()", "ClearSelection()"}));
    // The scout's hex shows as seen, the guards' as explored only.
    EXPECT_EQ(world::GetHexFog(17, 13), 0);

    // A side outside 0..8, or the same side, changes nothing.
    world::GameScreenRefreshRequest = false;
    ChangedNode();
    // Side 2 is already the player's by now, so the middle assignment tests the unchanged value
    // and the outer two test the range.
    RunRecorded("your_side := 9; your_side := 2; your_side := -1;");
    EXPECT_TRUE(hooks->Calls().empty());
    EXPECT_FALSE(world::GameScreenRefreshRequest);
    EXPECT_EQ(looks, std::vector<int32_t>{2});
    EXPECT_EQ(world::PlayerSide, 2);
    SetPlayerSideChangedHook(nullptr);
}

}  // namespace
}  // namespace zorl::testing
