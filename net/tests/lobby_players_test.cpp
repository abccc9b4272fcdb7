// The players panel's rebuild as values: which lines a player table gives, where they stand, what each line's combos
// offer and show, when its join or leave button and its lock may be used, and the count labels, on small maps made
// in code.
#include "net/lobby_players.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "net/game_setup.h"
#include "net/lobby_form.h"

namespace net {
namespace lobby_players_test {
namespace {

// Each test fills a MultiGame from a list of seats, sets a few more fields on it, and hands it
// with a small map and a layout to BuildPlayersView, then compares the returned view field by
// field. The view is a result of that one call, so a later change to the game needs another build
// before it can be checked. Lines are expected in seat order, while team boxes are indexed by team
// number. The fixture loads the nation texts before each test and drops them afterwards, since the
// text table is global state.
constexpr NationSet AllNations = NationBit(1) | NationBit(2) | NationBit(3);
constexpr int32_t LineHeight = 28;

// Registers position k in three places that must agree: the map's position table, the team's
// member flags, and both counts. A repeated k would overwrite the entry but raise the counts
// again. An empty nation set leaves the entry's first field at 0.
void AddPosition(MapDescription& map, int32_t team, int32_t k, const char16_t* name, NationSet nations) {
    map.mapPositions[k] = {nations != 0 ? uint8_t{1} : uint8_t{0}, name, nations};
    map.mapTeams[team].member[k] = 1;
    ++map.mapTeams[team].positionCount;
    ++map.positionCount;
}

// West (team 1) holds positions 1 and 2, East (team 3; there is no team 2) positions 3 and 4.
MapDescription GapMap() {
    MapDescription map;
    map.mapTeams[0].name = u"?";
    // Two teams are defined although the highest index used is 3, so a team's number and its rank
    // among the defined teams differ for East.
    map.teamDefCount = 2;
    map.mapTeams[1].name = u"West";
    map.mapTeams[3].name = u"East";
    AddPosition(map, 1, 1, u"x", NationBit(1) | NationBit(2));
    AddPosition(map, 1, 2, u"y", NationBit(1));
    AddPosition(map, 3, 3, u"z", NationBit(3));
    AddPosition(map, 3, 4, u"w", AllNations);
    return map;
}

// No teams: positions 1..4 of team 0.
MapDescription FreeMap() {
    MapDescription map;
    map.mapTeams[0].name = u"?";
    const char16_t* names[] = {u"NW", u"NE", u"SW", u"SE"};
    // Positions count from 1 and the array from 0, hence names[k - 1]: position 1 is NW and
    // position 4 is SE.
    for (int32_t k = 1; k <= 4; ++k) AddPosition(map, 0, k, names[k - 1], AllNations);
    return map;
}

// Players with equal team and side share one line of the panel; sides are numbered from 0 within
// each team.
struct Seat {
    const char16_t* name;
    int32_t team;
    int32_t side;
};

// A seat's place in the list becomes the player's index, and `local` is such an index. Fields that
// a seat doesn't carry, such as position, colour, nation, ready and sideLock, keep their defaults
// until a test sets them.
MultiGame GameOf(const std::vector<Seat>& seats, int32_t local) {
    MultiGame game;
    game.playerCount = static_cast<int32_t>(seats.size());
    game.localIndex = local;
    for (size_t i = 0; i < seats.size(); ++i) {
        MultiPlayer& p = game.players[i];
        p.name = seats[i].name;
        p.team = seats[i].team;
        p.side = seats[i].side;
    }
    return game;
}

// Box heights: the head and the lines, as the frame of the default look gives them.
PlayersLayout Layout() {
    // The callback gives the height of a whole team box from its number of lines: two lines take
    // TeamHeadHeight + 2 * 28 + 4, so TeamHeadHeight + 60.
    return {LineHeight, [](int32_t lines) { return TeamHeadHeight + lines * LineHeight + 4; }};
}

class PlayersViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Rows 810 to 812 hold the texts of nations 1 to 3, so the views below show nation 1 as US
        // and nation 3 as RU.
        core::LoadTextTable(core::BuildTextTable("810\tUS\n811\tAR\n812\tRU\n", "english"), "english");
    }
    void TearDown() override { core::ResetTextTable(); }
};

// Keeps only the texts, in list order, so a whole list can be compared at once; the values behind
// the entries are checked separately.
std::vector<std::u16string> Texts(const ComboView& combo) {
    std::vector<std::u16string> texts;
    for (const LobbyChoice& choice : combo.list) texts.push_back(choice.text);
    return texts;
}

TEST_F(PlayersViewTest, JoinAndLeaveButtonsFollowSharedSidesTheLockAndWhoIsInTheSide) {
    // Ann and Bob share side 0 of West, Cid is alone in side 1.
    const std::vector<Seat> seats = {{u"Ann", 1, 0}, {u"Bob", 1, 0}, {u"Cid", 1, 1}};
    // The command and text are compared even when the button is hidden, so they must be right
    // whether or not it is shown.
    struct Line {
        bool shown;
        int32_t command;
        int32_t text;
        bool lockUsable;
    };
    struct Case {
        const char* name;
        int32_t local;
        bool shared;
        bool annLocks;
        Line shared0;  // the line of Ann and Bob
        Line alone1;   // Cid's line
    };
    // In the join commands, 100 stands for side 0 of West and 101 for side 1. Leaving a shared
    // side uses the plain team command instead, JoinTeamCommand + 1, which names West without a
    // side. The lock is usable only on the local player's own line, and there only for the first
    // player of the side: Ann has it, Bob doesn't, and Cid has it because he is alone.
    const Case cases[] = {
        {"Ann may leave her shared side; Cid's side is open to her",
         0,
         true,
         false,
         {true, JoinTeamCommand + 1, LeaveSideText, true},
         {true, JoinTeamSideCommand + 101, JoinSideText, false}},
        {"Bob leaves too but may not lock the side Ann leads",
         1,
         true,
         false,
         {true, JoinTeamCommand + 1, LeaveSideText, false},
         {true, JoinTeamSideCommand + 101, JoinSideText, false}},
        {"Cid, alone, has no button on his own line and may join the other",
         2,
         true,
         false,
         {true, JoinTeamSideCommand + 100, JoinSideText, false},
         {false, JoinTeamSideCommand + 101, LeaveSideText, true}},
        {"Ann's lock keeps Cid out",
         2,
         true,
         true,
         {false, JoinTeamSideCommand + 100, JoinSideText, false},
         {false, JoinTeamSideCommand + 101, LeaveSideText, true}},
        {"without shared sides no line has a button",
         0,
         false,
         false,
         {false, JoinTeamCommand + 1, LeaveSideText, true},
         {false, JoinTeamSideCommand + 101, JoinSideText, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiGame game = GameOf(seats, c.local);
        game.mapParams[SharedSidesOption] = c.shared ? 1 : 0;
        // The lock is set on Ann because she leads side 0; it then shows on the line she shares
        // with Bob.
        game.players[0].sideLock = c.annLocks ? 1 : 0;
        const PlayersView view = BuildPlayersView(game, GapMap(), Layout());
        ASSERT_EQ(view.lines.size(), 2u);
        // Each name is followed by a space, the last one too, so the expected strings end in a
        // space.
        EXPECT_EQ(view.lines[0].names, u"Ann Bob ");
        EXPECT_EQ(view.lines[1].names, u"Cid ");
        for (const auto& [line, expected] : {std::pair{view.lines[0], c.shared0}, std::pair{view.lines[1], c.alone1}}) {
            SCOPED_TRACE(line.side);
            EXPECT_EQ(line.buttonShown, expected.shown);
            EXPECT_EQ(line.buttonCommand, expected.command);
            EXPECT_EQ(line.buttonText, expected.text);
            EXPECT_EQ(line.lockUsable, expected.lockUsable);
            // Only the case with Ann's lock expects a checked box, and only on side 0; Cid's line
            // stays unchecked there.
            EXPECT_EQ(line.lockChecked, c.annLocks && line.side == 0);
        }
    }
}

TEST_F(PlayersViewTest, TheOwnLineOffersItsTeamsPositionsItsPositionsNationsAndTheColours) {
    MultiGame game = GameOf({{u"Ann", 1, 0}, {u"Bob", 3, 0}}, 0);
    game.players[0].position = 2;
    game.players[0].colour = 3;
    game.players[1].position = 4;
    game.players[1].nation = 3;
    // The array is indexed by team number less one and holds map team numbers: entry 0 is for West
    // and entry 2 for East.
    game.teamLocation[0] = 1;  // West plays from West's positions
    game.teamLocation[2] = 3;
    const PlayersView view = BuildPlayersView(game, GapMap(), Layout());
    ASSERT_EQ(view.lines.size(), 2u);
    const SideLineView& own = view.lines[0];
    // The number in brackets is the map position. "?" takes entry 0, and East's positions 3 and 4
    // are left out because the team plays from West's.
    EXPECT_EQ(Texts(own.position), (std::vector<std::u16string>{u"?", u"x (1)", u"y (2)"}));
    EXPECT_EQ(own.position.selected, 2);
    EXPECT_EQ(own.position.text, u"y (2)");
    EXPECT_EQ(own.position.list[2].value, 2);
    EXPECT_EQ(Texts(own.nation), (std::vector<std::u16string>{u"?", u"US"})) << "position y allows only nation 1";
    // The digits after #C are the colour in decimal: entry 3 has 14696512, which is 0xE04040, the
    // background expected below for Ann's colour 3.
    EXPECT_EQ(Texts(own.colour),
              (std::vector<std::u16string>{u"?", u"#C4227327 1", u"#C16777088 2", u"#C14696512 3", u"#C8454143 4",
                                           u"#C16760896 5", u"#C16744703 6", u"#C4259648 7", u"#C14737632 8"}));
    EXPECT_EQ(own.colour.backColour, 0xE04040);
    EXPECT_FALSE(own.colour.textShown);
    EXPECT_TRUE(own.colour.usable && own.position.usable && own.nation.usable);

    // Another side's line shows its values but offers nothing.
    const SideLineView& other = view.lines[1];
    EXPECT_FALSE(other.colour.usable || other.position.usable || other.nation.usable);
    EXPECT_TRUE(other.position.list.empty() && other.nation.list.empty() && other.colour.list.empty());
    // The shown text doesn't depend on the list: Bob's position 4 still reads "w (4)" though his
    // list is empty.
    EXPECT_EQ(other.position.text, u"w (4)");
    EXPECT_EQ(other.nation.text, u"RU");
    // Bob has picked no colour, so there is no background (-1) and "?" is shown as text, the
    // reverse of Ann's colour combo.
    EXPECT_EQ(other.colour.backColour, -1);
    EXPECT_TRUE(other.colour.textShown);
    EXPECT_EQ(other.colour.text, u"?");

    // Each location entry carries its map team: East is entry 2 and team 3.
    const ComboView& location = view.teams[3].location;
    EXPECT_EQ(Texts(location), (std::vector<std::u16string>{u"?", u"West", u"East"}));
    EXPECT_EQ(location.list[2].value, 3);
    // `selected` is a place in the list, not a team number: the stored location 3 is found at
    // entry 2.
    EXPECT_EQ(location.selected, 2);
    EXPECT_TRUE(view.teams[1].location.usable) << "Ann plays in West";
    EXPECT_FALSE(location.usable) << "nobody of East plays here";
}

// Each case switches on one option and checks both what disappears and what remains in the lists.
// Hiding and emptying are separate: without teams the position combo is hidden yet its list stays
// full, while with teams it stays shown with only "?".
TEST_F(PlayersViewTest, RandomOptionsHideOrEmptyTheChoicesTheyDraw) {
    struct Case {
        const char* name;
        bool teams;
        int32_t option;
        bool colourShown;
        bool positionShown;
        std::vector<std::u16string> positions;
        bool locationShown;
    };
    const Case cases[] = {
        {"random colours hide the colour on every line",
         true,
         RandomColoursOption,
         false,
         true,
         {u"?", u"x (1)", u"y (2)"},
         true},
        {"random positions on a map with teams leave only \"?\"",
         true,
         RandomPositionsOption,
         true,
         true,
         {u"?"},
         false},
        {"random positions on a map without teams hide the position",
         false,
         RandomPositionsOption,
         true,
         false,
         {u"?", u"NW (1)", u"NE (2)", u"SW (3)", u"SE (4)"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the map without teams both players sit in team 0; their different sides still give
        // two lines.
        MultiGame game = GameOf({{u"Ann", c.teams ? 1 : 0, 0}, {u"Bob", c.teams ? 1 : 0, 1}}, 0);
        game.teamLocation[0] = 1;
        // Bob gets a real colour so that the -1 expected under random colours comes from the
        // option and not from an unset colour.
        game.players[1].colour = 2;
        game.mapParams[static_cast<size_t>(c.option)] = 1;
        const PlayersView view = BuildPlayersView(game, c.teams ? GapMap() : FreeMap(), Layout());
        ASSERT_EQ(view.lines.size(), 2u);
        for (const SideLineView& line : view.lines) {
            EXPECT_EQ(line.colour.shown, c.colourShown);
            EXPECT_EQ(line.position.shown, c.positionShown);
        }
        if (!c.colourShown) EXPECT_EQ(view.lines[1].colour.backColour, -1) << "the colour counts as none";
        EXPECT_EQ(Texts(view.lines[0].position), c.positions);
        // The location is compared only on the map with teams, as the other map has no team 1.
        if (c.teams) EXPECT_EQ(view.teams[1].location.shown, c.locationShown);
    }
}

TEST_F(PlayersViewTest, LinesStackAboveAndInsideTheTeamBoxesAndTheCountersCountThem) {
    // Ann without a team, two sides of West (from West's two positions), one of East (location random).
    MultiGame game = GameOf({{u"Ann", 0, 0}, {u"Bob", 1, 0}, {u"Cid", 1, 1}, {u"Dan", 3, 0}}, 1);
    game.teamLocation[0] = 1;
    const PlayersView view = BuildPlayersView(game, GapMap(), Layout());
    ASSERT_EQ(view.lines.size(), 4u);
    const int32_t westTop = LineHeight;
    const int32_t westHeight = TeamHeadHeight + 2 * LineHeight + 4;
    // With H for TeamHeadHeight, Ann's line stands at 0 and West's box starts below it at 28. Its
    // lines are then at 28 + H and 56 + H, and East's, past a box of H + 60, at 88 + 2H.
    const std::vector<int32_t> tops = {0, westTop + TeamHeadHeight, westTop + TeamHeadHeight + LineHeight,
                                       westTop + westHeight + TeamHeadHeight};
    for (size_t i = 0; i < tops.size(); ++i) {
        EXPECT_EQ(view.lines[i].top, tops[i]) << i;
        // The left edge is the same for Ann's line outside the boxes and for the lines inside
        // them.
        EXPECT_EQ(view.lines[i].left, SideLineLeft);
    }
    EXPECT_TRUE(view.teams[1].shown && view.teams[3].shown);
    EXPECT_FALSE(view.teams[2].shown) << "the map has no team 2";
    EXPECT_EQ(view.teams[1].top, westTop);
    EXPECT_EQ(view.teams[3].top, westTop + westHeight);
    // West has two sides on the two positions of its location.
    EXPECT_EQ(view.teams[1].countText, u"2/2");
    EXPECT_EQ(view.teams[3].countText, u"") << "a random location has no positions to count";
    EXPECT_EQ(view.counterText, u"4/4");
    EXPECT_EQ(view.teams[1].joinCommand, JoinTeamCommand) << "Bob's own team: leave to team 0";
    EXPECT_EQ(view.teams[1].joinText, LeaveTeamText);
    // The command carries the team number 3, not East's rank as the second box.
    EXPECT_EQ(view.teams[3].joinCommand, JoinTeamCommand + 3);
    EXPECT_EQ(view.teams[3].joinText, JoinTeamText);

    // Server belongs to Ann, player 0, although Bob is the local player here.
    const std::vector<SideStatus> statuses = {SideStatus::Server, SideStatus::NotReady, SideStatus::NotReady,
                                              SideStatus::NotReady};
    for (size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(view.lines[i].status, statuses[i]) << i;
    game.players[3].ready = 1;
    EXPECT_EQ(BuildPlayersView(game, GapMap(), Layout()).lines[3].status, SideStatus::Ready);
}

}  // namespace
}  // namespace lobby_players_test
}  // namespace net
