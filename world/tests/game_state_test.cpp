// The battlefield-wide state: the view clamp, the side tables and their resets, the info-panel refresh, side
// messages, active sides, player names, the profile name and the script source names.
#include "world/game_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/reg_tree.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "platform/registry.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/world_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace world {
namespace {

using GameStateTest = fixtures::WorldTest;

// The tests set global battlefield tables and variables to chosen values, call one operation and
// compare what it left behind. The reset tests first write values that differ from the expected
// ones, so a reset that skips an entry is noticed. Others cover the clamping and clipping of the
// view, the pending flags of the info panel, the filtering of side messages, and names built from
// the player and script lists. The state is shared, so a test sets what it depends on, and a table
// of cases sets it again for every row. The profile tests at the end add a registry in a temporary
// folder.
TEST_F(GameStateTest, ResetAttitudesMakesNatureNeutralAndEveryTwoPlayingSidesEnemies) {
    // One wrong value is written for each kind of pair: a side with itself, nature with a side,
    // and two playing sides.
    SideAttitudes[3][3] = 0;
    SideAttitudes[0][5] = 2;
    SideAttitudes[4][6] = 1;
    AlliedVictory[2] = 0;
    ResetSideAttitudes();
    for (int32_t a = 0; a < SideCount; ++a) {
        for (int32_t b = 0; b < SideCount; ++b) {
            // The test for equal sides comes first, so nature's attitude to itself is 1 and not 0.
            const uint8_t expected = a == b ? 1 : (a == 0 || b == 0) ? 0 : 2;
            EXPECT_EQ(SideAttitudes[a][b], expected) << a << " to " << b;
        }
        EXPECT_EQ(AlliedVictory[a], 1) << a;
    }
}

TEST_F(GameStateTest, ResetTeamsGivesEachPlayingSideItsOwnTeamAndLeavesNature) {
    // The fill reaches nature's entry as well, which is how the test can tell that the reset
    // leaves it at 7.
    SideTeam.Fill(7);
    ResetSideTeams();
    EXPECT_EQ(SideTeam[0], 7);
    for (int32_t s = 1; s < SideCount; ++s) EXPECT_EQ(SideTeam[s], s);
}

TEST_F(GameStateTest, ResetTechnologyTables) {
    // This is the last technology and the last side; the next line takes the first technology and
    // nature. Together they catch a loop that stops short at either end.
    SideTechState[72][8] = {0, 0, 1, 5000};
    SideTechState[1][0] = {1, 0, 1, 3};
    RestrictTable[40][8] = 0;
    RestrictTable[0][0] = 0;
    ArtifactResearch[4] = 9;
    ArtifactUse[8][15] = {3, 4};
    ResetTechnologyTables();
    for (int32_t t = 1; t <= TechnologyCount; ++t) {
        for (int32_t s = 0; s < SideCount; ++s) {
            const TechState& state = SideTechState[t][s];
            // Nature is the exception: its technologies are not marked as untouched, although they
            // are enabled like those of the other sides.
            EXPECT_EQ(state.untouched, s > 0 ? 1 : 0) << t << "/" << s;
            EXPECT_EQ(state.enabled, 1);
            EXPECT_EQ(state.researched, 0);
            EXPECT_EQ(state.progress, 0);
        }
    }
    for (int32_t r = 0; r < RestrictionCount; ++r) {
        for (int32_t s = 0; s < SideCount; ++s) EXPECT_EQ(RestrictTable[r][s], 1) << r << "/" << s;
    }
    EXPECT_EQ(ArtifactResearch[4], 0);
    EXPECT_EQ(ArtifactUse[8][15], (std::array<int16_t, 2>{0, 0}));
}

TEST_F(GameStateTest, TablesRefuseIndicesOutsideTheirRange) {
    // Technologies are counted from 1 to 72, so both 0 and 73 are refused. Sides run from 0 to 8
    // and restrictions from 0 to 40, and the second index of ArtifactUse starts at 1.
    EXPECT_THROW(SideTechState[0][1], platform::AssertionError);
    EXPECT_THROW(SideTechState[73][1], platform::AssertionError);
    EXPECT_THROW(SideAttitudes[1][9], platform::AssertionError);
    EXPECT_THROW(ArtifactUse[1][0], platform::AssertionError);
    EXPECT_THROW(RestrictTable[41][0], platform::AssertionError);
}

TEST_F(GameStateTest, ClampViewToBounds) {
    // The inner rectangle bounds the normal view and the outer one the alternative view, each
    // given as left, top, right and bottom.
    const core::Rectangle inner{0, -64, 400, 300};
    const core::Rectangle outer{-36, -100, 436, 340};
    struct Case {
        const char* what;
        bool alt;
        ViewState view;  // x, y, width1, height1, width2, height2
        ViewState expected;
    };
    // The position is first rounded down to an even number, then held to the right or bottom
    // bound, and last to the left or top one. With x = 351 and a width of 99, the width becomes
    // 100 and x becomes 350, and then 400 - 100 = 300. For a view 500 wide the right bound would
    // give 400 - 500 = -100, so the left bound has the last word and x is 0.
    const Case cases[] = {
        {"an odd x goes down", false, {7, 10, 0, 0, 100, 100}, {6, 10, 0, 0, 100, 100}},
        {"left of the map", false, {-40, 10, 0, 0, 100, 100}, {0, 10, 0, 0, 100, 100}},
        {"an odd negative x goes down, then to the bound", false, {-41, -71, 0, 0, 100, 100}, {0, -64, 0, 0, 100, 100}},
        {"past the right edge", false, {350, 250, 0, 0, 100, 100}, {300, 200, 0, 0, 100, 100}},
        // Larger than the map: the map starts at the view's top-left corner, the rest of the view lies beyond its
        // right or bottom edge.
        {"wider than the map", false, {20, 0, 0, 0, 500, 100}, {0, 0, 0, 0, 500, 100}},
        {"taller than the map", false, {0, 40, 0, 0, 100, 400}, {0, -64, 0, 0, 100, 400}},
        {"larger than the map, from left of it", false, {-300, -300, 0, 0, 600, 500}, {0, -64, 0, 0, 600, 500}},
        {"the alternative view larger than the outer bounds",
         true,
         {100, 100, 600, 500, 50, 50},
         {-36, -100, 600, 500, 50, 50}},
        {"odd sizes go up", false, {351, 0, 21, 33, 99, 101}, {300, 0, 22, 34, 100, 102}},
        {"the alternative view uses the outer bounds and the first size",
         true,
         {-41, 300, 200, 100, 50, 50},
         {-36, 240, 200, 100, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag picks both the bounds and the size pair used for clamping. It is global, so
        // every row sets it.
        AltViewFlag = c.alt;
        ViewOrigin = c.view;
        ClampViewToBounds(inner, outer);
        EXPECT_EQ(ViewOrigin.x, c.expected.x);
        EXPECT_EQ(ViewOrigin.y, c.expected.y);
        // Both size pairs are compared, because both are rounded up to even numbers whichever view
        // is in use.
        EXPECT_EQ(ViewOrigin.width1, c.expected.width1);
        EXPECT_EQ(ViewOrigin.height1, c.expected.height1);
        EXPECT_EQ(ViewOrigin.width2, c.expected.width2);
        EXPECT_EQ(ViewOrigin.height2, c.expected.height2);
    }
}

TEST_F(GameStateTest, ClampViewToMapReadsTheGridsBounds) {
    ViewOrigin = {-41, 7, 0, 0, 100, 100};
    ClampViewToMap();  // no map: nothing changes
    // Without a grid even the rounding is left out, so the odd -41 stays.
    EXPECT_EQ(ViewOrigin.x, -41);
    EXPECT_EQ(ViewOrigin.y, 7);

    tmapgrid* grid = CreateMapGrid(10, 10);
    // The two rectangles differ on every edge, so the results show which one was read.
    grid->scrollBounds = {0, 0, 200, 200};
    grid->pixelBounds = {-36, -64, 236, 264};
    ClampViewToMap();
    EXPECT_EQ(ViewOrigin.x, 0);
    // No bound is near 7, so the 6 comes from rounding alone: y goes down to an even number just
    // as x does.
    EXPECT_EQ(ViewOrigin.y, 6);
    AltViewFlag = true;
    // Now the first size pair holds the view's size and the second is zero, since the alternative
    // view is clamped by the first.
    ViewOrigin = {-41, 7, 100, 100, 0, 0};
    ClampViewToMap();
    EXPECT_EQ(ViewOrigin.x, -36);
    EXPECT_EQ(ViewOrigin.y, 6);
}

TEST_F(GameStateTest, TheViewRectangleUsesTheSecondSize) {
    ViewOrigin = {100, 50, 640, 480, 300, 200};
    // The right edge is 100 + 300 = 400 and the bottom edge is 50 + 200 = 250; the 640 by 480 of
    // the first pair plays no part.
    EXPECT_EQ(GetViewRect(), (core::Rectangle{100, 50, 400, 250}));
    EXPECT_TRUE(RectOnView({390, 240, 420, 260}));
    // The right edge of the view does not belong to it, so a rectangle that begins at x = 400 is
    // outside.
    EXPECT_FALSE(RectOnView({400, 60, 420, 70}));  // touches only
    core::Rectangle r{0, 0, 150, 1000};
    ClipRectToView(r);
    // Clipping only moves edges that lie outside: left, top and bottom move to the view's edges,
    // while the right edge at 150 stays.
    EXPECT_EQ(r, (core::Rectangle{100, 50, 150, 250}));
}

TEST_F(GameStateTest, PlayerTeamSides) {
    PlayerSide = 2;
    SideTeam[5] = 2;
    EXPECT_TRUE(IsPlayerTeamSide(2));
    EXPECT_TRUE(IsPlayerTeamSide(5));
    EXPECT_FALSE(IsPlayerTeamSide(3));
    // The value 1 does not widen the player's team. Only with 2 does side 3 count as belonging to
    // it.
    RevealAll = 1;
    EXPECT_FALSE(IsPlayerTeamSide(3));
    RevealAll = 2;
    EXPECT_TRUE(IsPlayerTeamSide(3));
}

TEST_F(GameStateTest, InfoRefreshOnlyForTheShownObjects) {
    tmapobject* shown = NewNumberedRecord<tclovek>(0);
    tmapobject* single = NewNumberedRecord<tclovek>(0);
    tmapobject* other = NewNumberedRecord<tclovek>(0);
    MainSelectedObject = shown;
    SingleSelectedObject = single;
    struct Case {
        const char* what;
        const tmapobject* object;
        bool full;
        bool pending, fullPending;  // before
        bool pendingAfter, fullPendingAfter;
    };
    // A request for an object that is not shown changes neither flag. For a shown one the pending
    // flag is set, and the full flag can be raised but is not lowered by a plain request.
    const Case cases[] = {
        {"an object not shown", other, true, false, false, false, false},
        {"nil", nullptr, true, false, false, false, false},
        {"the main object", shown, false, false, false, true, false},
        {"the single object, full", single, true, false, false, true, true},
        {"full while a plain refresh is pending", shown, true, true, false, true, true},
        {"plain while a plain refresh is pending", shown, false, true, false, true, false},
        // A full flag left over without a pending refresh stays as it is when a plain refresh is asked.
        {"plain with a stray full flag", shown, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both flags are set before each row, so no row depends on what the previous request left.
        InfoRefreshPending = c.pending;
        InfoFullRefreshPending = c.fullPending;
        RequestInfoRefresh(c.object, c.full);
        EXPECT_EQ(InfoRefreshPending, c.pendingAfter);
        EXPECT_EQ(InfoFullRefreshPending, c.fullPendingAfter);
    }
    // Once the shown object is freed, nothing names it any more.
    ReleaseObjectRecord(shown);
    InfoRefreshPending = false;
    RequestInfoRefresh(other, false);
    EXPECT_FALSE(InfoRefreshPending);
}

TEST_F(GameStateTest, SideMessagesGoToThePlayersSideOnly) {
    std::vector<std::u16string> shown;
    // Each message is packed into one string of text, duration and a "c" for the console, so one
    // comparison covers all the arguments. The duration is added to the character 0, which works
    // for a single digit.
    SetSideMessageHook([&](std::u16string_view text, int32_t duration, bool toConsole) {
        shown.push_back(std::u16string(text) + u"/" + static_cast<char16_t>(u'0' + duration) +
                        (toConsole ? u"c" : u""));
    });
    PlayerSide = 2;
    PostSideMessage(3, u"enemy", 1, false);
    PostSideMessage(2, u"own", 2, true);
    // With player side 0 the messages of every side are let through, so the message for side 3 now
    // arrives.
    PlayerSide = 0;
    PostSideMessage(3, u"any", 3, false);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"own/2c", u"any/3"}));
    // The hook holds a reference to a local list and has to be taken out before that list goes
    // away.
    SetSideMessageHook(nullptr);
    PostSideMessage(3, u"nowhere", 0, false);  // no hook: nothing happens
}

// A side message by text number, in the text variant of the running campaign: the start-up teaches the text table
// to ask for it.
TEST_F(GameStateTest, SideMessagesByTextNumberFollowTheCampaign) {
    // Text 1 contains the marker XXXXX. Campaign 1 shows it unchanged, while campaign 3 puts
    // "Alask" in its place.
    core::LoadTextTable(core::BuildTextTable("1\tGo to XXXXX now\n996\tXXXXX\n997\tYYYYY\n", "test"), "test");
    std::vector<std::u16string> shown;
    SetSideMessageHook([&](std::u16string_view text, int32_t, bool) { shown.emplace_back(text); });
    CurrentCampaign = 1;
    PostSideMessageId(0, 1, 0, false);
    CurrentCampaign = 3;
    PostSideMessageId(0, 1, 0, false);
    // An empty text is still passed on to the hook, which is why the expected list ends with an
    // empty string.
    PostSideMessageId(0, 2, 0, false);  // a text the table leaves empty
    core::ResetTextTable();
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Go to XXXXX now", u"Go to Alask now", u""}));
}

TEST_F(GameStateTest, ActiveSides) {
    PlayerSide = 3;
    // Side 5 has an entry in the player table, but that table counts only in a multiplayer game,
    // so at first side 3 alone is active.
    SidePlayerTable[5] = 1;
    MarkActiveSides();
    for (int32_t s = 0; s < SideCount; ++s) EXPECT_EQ(SideActive[s], s == 3 ? 1 : 0) << s;
    MultiplayerGame = true;
    MarkActiveSides();
    for (int32_t s = 0; s < SideCount; ++s) EXPECT_EQ(SideActive[s], s == 3 || s == 5 ? 1 : 0) << s;
}

TEST_F(GameStateTest, SidePlayerNames) {
    // Outside multiplayer the side's number serves as its name.
    EXPECT_EQ(SidePlayerNames(5), "5");
    MultiplayerGame = true;
    // The count limits the search: the fourth record names side 5 too but must not appear.
    PlayerTable.count = 3;
    PlayerTable.players[0] = {true, "Ann", 5};
    PlayerTable.players[1] = {true, "Cid", 2};
    PlayerTable.players[2] = {true, "Bob", 5};
    PlayerTable.players[3] = {false, "Beyond the count", 5};
    // Names of one side are joined in table order, and a side without players gives "-".
    EXPECT_EQ(SidePlayerNames(5), "Ann + Bob");
    EXPECT_EQ(SidePlayerNames(2), "Cid");
    EXPECT_EQ(SidePlayerNames(4), "-");
}

TEST_F(GameStateTest, ScriptSourceFileNames) {
    // The first character is dropped whatever it is, so "#main" becomes "main" and "xdefault"
    // becomes "default". An empty entry has nothing to drop and leaves just the extension.
    MissionScriptSources = {"#main", "xdefault", ""};
    EXPECT_EQ(ScriptSourceFileName(0), "main.src");
    EXPECT_EQ(ScriptSourceFileName(1), "default.src");
    EXPECT_EQ(ScriptSourceFileName(2), ".src");
    // With three entries, 3 is the first index past the end.
    EXPECT_THROW(ScriptSourceFileName(3), platform::Error);
    EXPECT_THROW(ScriptSourceFileName(-1), platform::Error);
}

TEST_F(GameStateTest, MapMarkerReset) {
    MapMarkerList.count = 2;
    // Entry 200 lies far beyond the count of 2, so the reset has to clear the whole array and not
    // just the entries in use.
    MapMarkerList.entries[200].kind = 6;
    MapMarkerList.entries[1].visible[8] = 1;
    ResetMapMarkerList();
    EXPECT_EQ(MapMarkerList.count, 0);
    EXPECT_EQ(MapMarkerList.entries[200].kind, 0);
    EXPECT_EQ(MapMarkerList.entries[1].visible[8], 0);
}

// Each test gets its own registry in a temporary folder, so stored profile names do not carry over
// from one test to the next.
class ProfileNameTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        ::setenv("TREV_CONFIG_DIR", tree.Folder().c_str(), 1);
        // The registry and the settings trees are reset once the environment names the new folder,
        // and the program settings are opened last, so that they are opened on that folder.
        platform::ResetRegistry();
        core::ResetSettingsTrees();
        core::OpenProgramSettings();
    }
    void TearDown() override {
        // The trees go before the registry they were opened on. The fixture's members are
        // destroyed after TearDown, so the folder is still there at this point.
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        GameStateTest::TearDown();
    }

    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR"};
    fixtures::TempTree tree;
};

TEST_F(ProfileNameTest, ANameIsStoredAndOpensItsProfileTree) {
    SetProfileName("Ann Smith");
    EXPECT_EQ(GetProfileName(), "Ann Smith");
    // The name is checked in the stored settings as well as in memory, and the profile's tree must
    // be a key directly below the program's.
    EXPECT_EQ(core::ProgramSettings().ReadString("profile", ""), "Ann Smith");
    EXPECT_TRUE(core::ProfileSettings().IsOpen());
    EXPECT_EQ(core::ProfileSettings().KeyPath(), core::ProgramSettings().KeyPath() + "\\Ann Smith");
}

TEST_F(ProfileNameTest, NamesThatLeaveTheProfileKeyAreRefused) {
    // A valid name is set first, so there is a name, a stored value and an open tree that a
    // refusal could damage.
    SetProfileName("Old");
    const std::string oldKey = core::ProfileSettings().KeyPath();
    for (const char* name : {"", "\\", "/", ".", "..", "a\\b", "../Trevanor", "x/y", "..\\..\\Other"}) {
        SCOPED_TRACE(name);
        try {
            SetProfileName(name);
            // This line is reached only if no exception came. It records the failure and lets the
            // remaining names be tried.
            ADD_FAILURE() << "accepted";
        } catch (const ProfileNameError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Invalid profile name \"" + std::string(name) +
                          "\": a profile name must not be empty, \".\" or \"..\", nor hold \"\\\" or \"/\"");
        }
        // A refusal must come before any change: the name in memory, the stored value and the open
        // profile tree all stay those of "Old".
        EXPECT_EQ(GetProfileName(), "Old");
        EXPECT_EQ(core::ProgramSettings().ReadString("profile", ""), "Old");
        EXPECT_EQ(core::ProfileSettings().KeyPath(), oldKey);
    }
    // Dots inside a name are an ordinary part of it.
    SetProfileName("..Ann.");
    EXPECT_EQ(GetProfileName(), "..Ann.");
}

}  // namespace
}  // namespace world
