// The game set-up: the lobby's choices checked against a small map and turned into the definition of the game, its
// draws compared with a generator written here, and the lobby's refresh that runs it.
#include "net/game_setup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/random_streams.h"
#include "net/messages.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/recording_port.h"

namespace net {
namespace {

// The shared generator as the set-up must draw from it: seed × 134775813 + 1, the upper word of seed × n.
class Generator {
public:
    explicit Generator(uint32_t seed) : seed_(seed) {}
    int32_t Next(int32_t n) {
        // Unsigned 32-bit arithmetic wraps on overflow, and that wrap is part of the sequence; a
        // wider seed would give other draws.
        seed_ = seed_ * 134775813u + 1u;
        ++draws;
        // The product is widened to 64 bits before the shift, so the result lies in 0..n-1. From
        // seed 12345 the next seed is 1655067934; times 8, its upper word is 3, which a caller
        // adding 1 reads as colour 4.
        return static_cast<int32_t>((static_cast<uint64_t>(seed_) * static_cast<uint32_t>(n)) >> 32);
    }
    // Counts rejected draws as well, so comparing it with the set-up's count shows extra or
    // missing draws even when the chosen values agree.
    int32_t draws = 0;

private:
    uint32_t seed_;
};

constexpr NationSet AllNations = NationBit(1) | NationBit(2) | NationBit(3);

// Position k belongs to map team `team`. An empty nation set also marks the position as not in
// use, yet it still becomes a member and is counted, so usable and listed positions can differ.
void AddPosition(MapDescription& map, int32_t team, int32_t k, const char16_t* name, NationSet nations) {
    map.mapPositions[k] = {nations != 0 ? uint8_t{1} : uint8_t{0}, name, nations};
    map.mapTeams[team].member[k] = 1;
    ++map.positionCount;
}

// Positions 1..n of team 0, no teams, no bounds.
MapDescription FreeMap(int32_t positions = 4) {
    MapDescription map;
    map.mapTeams[0].name = u"?";
    const char16_t* names[] = {u"NW", u"NE", u"SW", u"SE", u"W", u"E", u"N", u"S"};
    // Positions are numbered from 1 while the names array starts at 0, hence names[k - 1]. There
    // are eight names, so `positions` must not exceed 8.
    for (int32_t k = 1; k <= positions; ++k) AddPosition(map, 0, k, names[k - 1], AllNations);
    return map;
}

// North holds positions 1 and 2, South 3 and 4.
MapDescription TeamMap() {
    MapDescription map;
    map.mapTeams[0].name = u"?";
    // This count is separate from the entries filled in below; a test that names a further team
    // without raising it still has a map of two teams.
    map.teamDefCount = 2;
    map.mapTeams[1].name = u"North";
    map.mapTeams[2].name = u"South";
    AddPosition(map, 1, 1, u"NW", AllNations);
    AddPosition(map, 1, 2, u"NE", AllNations);
    AddPosition(map, 2, 3, u"SW", AllNations);
    AddPosition(map, 2, 4, u"SE", AllNations);
    return map;
}

// Zero in position, nation or colour leaves that choice to the draw. Zero in side is an ordinary
// side number: two players with the same team and side play one side together, so {Ann} and {Bob}
// with nothing else given are a single side.
struct Choice {
    const char16_t* name;
    int32_t team = 0;
    int32_t side = 0;
    int32_t position = 0;
    int32_t nation = 0;
    int32_t colour = 0;
};

// Players take indexes in the order listed, and the tests rely on it, since the lowest index of a
// side decides its choices. The fixed seed makes draws repeatable.
MultiGame GameOf(std::initializer_list<Choice> choices, uint32_t seed = 12345) {
    MultiGame game;
    game.seed = seed;
    for (const Choice& c : choices) {
        MultiPlayer& p = game.players[static_cast<size_t>(game.playerCount++)];
        p.name = c.name;
        p.team = c.team;
        p.side = c.side;
        p.position = c.position;
        p.nation = c.nation;
        p.colour = c.colour;
        // An arbitrary marker, looked for later as the side's `extra` to show that the value is
        // carried through.
        p.field6 = 7;
        p.ready = 1;
        p.present = 1;
    }
    return game;
}

std::vector<std::u16string> ArgTexts(const SetupReason& reason) {
    std::vector<std::u16string> texts;
    for (const core::FormatArg& a : reason.args) texts.push_back(a.Text());
    return texts;
}

// Colours run from 1 and the array from 0. Colour 0 or -1 would index outside the array, so
// callers must pass a colour that is in play.
const MultiSide& ColourOf(const GameSetupResult& r, int32_t colour) {
    return r.def.colors[static_cast<size_t>(colour - 1)];
}

// Each case starts from a map and a lobby, applies its change and expects one reason with its
// arguments. The cases are built to break a single rule, except where two are broken on purpose to
// show which is reported.
TEST(GameSetupTest, TheChoicesAreCheckedInOrderAndTheFirstBrokenRuleBlocks) {
    struct Case {
        const char* name;
        MapDescription map;
        MultiGame game;
        std::function<void(MapDescription&, MultiGame&)> change;
        int32_t text;
        std::vector<std::u16string> args;
    };
    // The loop calls `change` for every case, and calling an empty std::function throws, so cases
    // without a change need this one that does nothing.
    auto none = [](MapDescription&, MultiGame&) {};
    const Case cases[] = {
        {"everything in order",
         FreeMap(),
         GameOf({{u"Ann", 0, 0, 1, 1, 1}, {u"Bob", 0, 1, 2, 2, 2}}),
         none,
         SetupInOrderText,
         {}},
        {"a player not ready",
         FreeMap(),
         GameOf({{u"Ann", 0, 0, 1, 1, 1}, {u"Bob", 0, 1, 2, 2, 2}}),
         [](MapDescription&, MultiGame& g) { g.players[1].ready = 0; },
         NotReadyText,
         {}},
        {"one player", FreeMap(), GameOf({{u"Ann", 0, 0, 1, 1, 1}}), none, OnePlayerText, {}},
        {"five sides on four positions",
         FreeMap(),
         GameOf({{u"A", 0, 0}, {u"B", 0, 1}, {u"C", 0, 2}, {u"D", 0, 3}, {u"E", 0, 4}}),
         none,
         TooManySidesForPositionsText,
         {}},
        {"two sides of colour 3",
         FreeMap(),
         GameOf({{u"Ann", 0, 0, 1, 1, 3}, {u"Bob", 0, 1, 2, 2, 3}}),
         none,
         ColourTakenText,
         {}},
        // The chosen position of the other map team is met before the nation the position does not allow.
        {"a position of another map team",
         TeamMap(),
         GameOf({{u"Ann", 1, 0, 3, 2, 1}, {u"Bob", 2, 0, 4, 1, 2}}),
         [](MapDescription& m, MultiGame& g) {
             // Position 3 now also refuses Ann's nation 2, so she breaks two rules at once and the
             // expected text shows which one is met first.
             m.mapPositions[3].nations = NationBit(1);
             // Lobby team 1 is placed on North and lobby team 2 on South. Ann's position 3 belongs
             // to South, which gives the arguments SW and North: the position she chose and the
             // map team she plays on.
             g.teamLocation = {1, 2};
         },
         PositionOfOtherTeamText,
         {u"SW", u"North"}},
        {"a position chosen twice",
         FreeMap(),
         GameOf({{u"Ann", 0, 0, 2, 1, 1}, {u"Bob", 0, 1, 2, 2, 2}}),
         none,
         PositionTakenText,
         {u"NE"}},
        {"a nation the position does not allow",
         FreeMap(),
         GameOf({{u"Ann", 0, 0, 2, 3, 1}, {u"Bob", 0, 1}}),
         [](MapDescription& m, MultiGame&) { m.mapPositions[2].nations = NationBit(1); },
         NationNotAllowedText,
         {u"", u"NE"}},
        {"two lobby teams on one map team",
         TeamMap(),
         GameOf({{u"Ann", 1}, {u"Bob", 2}}),
         [](MapDescription&, MultiGame& g) {
             // Both lobby teams are placed on map team 2.
             g.teamLocation = {2, 2};
         },
         MapTeamTakenText,
         {}},
        {"a map team's minimum 0 without sides",
         TeamMap(),
         GameOf({{u"Ann", 1, 0}, {u"Bob", 1, 1}}),
         [](MapDescription& m, MultiGame& g) {
             // Both players are in lobby team 1 on North, so South has no side; a minimum of 0
             // accepts that. The next case differs only in the minimum, which fixes the boundary
             // between the two.
             m.mapTeams[2].minimum = 0;
             g.teamLocation = {1};
         },
         SetupInOrderText,
         {}},
        {"a map team's minimum 1 without sides",
         TeamMap(),
         GameOf({{u"Ann", 1, 0}, {u"Bob", 1, 1}}),
         [](MapDescription& m, MultiGame& g) {
             m.mapTeams[2].minimum = 1;
             g.teamLocation = {1};
         },
         TooFewSidesInTeamText,
         {u"1", u"South"}},
        {"too few sides",
         FreeMap(),
         GameOf({{u"Ann"}, {u"Bob"}}),
         [](MapDescription& m, MultiGame&) { m.mapTeams[0].minimum = 2; },
         TooFewSidesText,
         {u"2"}},
        {"too many teams",
         TeamMap(),
         GameOf({{u"Ann", 1}, {u"Bob", 2}}),
         [](MapDescription& m, MultiGame&) { m.mapTeams[0].maximum = 1; },
         TooManyTeamsText,
         {u"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied because the cases are const and the change edits both the map and the game.
        MapDescription map = c.map;
        MultiGame game = c.game;
        c.change(map, game);
        const GameSetupResult r = RunGameSetup(game, map);
        EXPECT_EQ(r.reason.text, c.text);
        EXPECT_EQ(ArgTexts(r.reason), c.args);
        EXPECT_EQ(r.allowed, c.text == SetupInOrderText);
        if (!r.allowed) {
            // A blocked set-up must hand out no half-filled definition: the local side and the
            // nation of every colour stay at -1.
            EXPECT_EQ(r.def.localSide, -1);
            for (const MultiSide& side : r.def.colors) EXPECT_EQ(side.nation, -1);
        }
    }
}

// Ann (index 0) and Bob (index 2) are both side 1, so they share one entry under Ann's colour 2,
// position 1 and nation 1; Bob's colour 5, position 4 and nation 3 are ignored. Cy's side lies
// between them in index order.
TEST(GameSetupTest, PlayersOfOneSideShareItsColourWithTheLowerIndexsChoices) {
    MultiGame game = GameOf({{u"Ann", 0, 1, 1, 1, 2}, {u"Cy", 0, 0, 2, 2, 3}, {u"Bob", 0, 1, 4, 3, 5}});
    game.localIndex = 2;
    const GameSetupResult r = RunGameSetup(game, FreeMap());
    ASSERT_TRUE(r.allowed);
    const MultiSide& shared = ColourOf(r, 2);
    EXPECT_EQ(shared.playerCount, 2);
    EXPECT_EQ(shared.names, u"Ann Bob ");
    EXPECT_EQ(shared.position, 1);
    EXPECT_EQ(shared.nation, 1);
    EXPECT_EQ(shared.extra, 7);
    EXPECT_EQ(shared.players[0], 0);
    EXPECT_EQ(shared.players[1], 2);
    // The list of players ends with -1.
    EXPECT_EQ(shared.players[2], -1);
    EXPECT_EQ(shared.recipient, 1);
    EXPECT_EQ(ColourOf(r, 5).nation, -1);  // Bob's own colour is not in play
    // The local player is Bob, so the local side is the colour he plays under, 2, and not the 5 he
    // chose.
    EXPECT_EQ(r.def.localSide, 2);
    // Every side's choices were made, so the generator must not be touched; a needless draw would
    // shift all later ones.
    EXPECT_EQ(r.draws, 0);

    // With random colours the chosen ones are passed over: the shared side draws its colour first.
    game.mapParams[RandomColoursOption] = 1;
    const GameSetupResult drawn = RunGameSetup(game, FreeMap());
    ASSERT_TRUE(drawn.allowed);
    Generator g(12345);
    // Seed 12345 gives colour 4 here. The shared side gets it although its side number 1 is above
    // Cy's 0: sides draw in the order of their lowest player index.
    const int32_t first = g.Next(8) + 1;
    EXPECT_EQ(ColourOf(drawn, first).playerCount, 2);
    EXPECT_EQ(drawn.def.localSide, first);
}

TEST(GameSetupTest, TeamsListTheirSidesPositionsAndColoursInOrder) {
    MultiGame game = GameOf({{u"Ann", 1, 0, 2, 1, 4}, {u"Bob", 2, 0, 3, 2, 1}, {u"Cy", 1, 1, 1, 3, 6}});
    game.teamLocation = {1, 2};
    const GameSetupResult r = RunGameSetup(game, TeamMap());
    ASSERT_TRUE(r.allowed);
    // The sides stand in player order, Ann before Cy, so the positions read 2, 1 and are not
    // sorted. Entry k of the positions and entry k of the colours belong to the same side, and
    // unused entries are -1.
    EXPECT_EQ(r.def.teams[0], (MultiTeamDef{2, {2, 1, -1, -1, -1, -1, -1, -1}, {4, 6, -1, -1, -1, -1, -1, -1}}));
    EXPECT_EQ(r.def.teams[1], (MultiTeamDef{1, {3, -1, -1, -1, -1, -1, -1, -1}, {1, -1, -1, -1, -1, -1, -1, -1}}));
    EXPECT_EQ(r.def.teams[2], MultiTeamDef{});
    EXPECT_EQ(r.lobbyTeams, 2);
}

// The draws of three sides without choices on a map without teams, made here as the set-up must make them.
TEST(GameSetupTest, DrawsMatchTheGeneratorInTheirFixedOrder) {
    MapDescription map = FreeMap(6);
    map.mapPositions[2].nations = NationBit(2);  // a position that draws nations until it meets A
    // Position 5 remains a member of team 0, so only the in-use check keeps it from being chosen.
    map.mapPositions[5] = {0, u"", 0};           // a listed position out of use
    map.mapTeams[0].member[5] = 1;
    const MultiGame game = GameOf({{u"Ann", 0, 0}, {u"Bob", 0, 1}, {u"Cy", 0, 2}});
    const GameSetupResult r = RunGameSetup(game, map);
    ASSERT_TRUE(r.allowed);

    Generator g(12345);
    std::vector<int32_t> colours, positions, nations;
    // All colours are drawn before the first position, and all positions before the first nation.
    // The three kinds share one sequence, so drawing side by side instead would change the values.
    // A colour already taken costs a draw and is drawn again.
    for (int32_t s = 0; s < 3; ++s) {
        for (;;) {
            const int32_t c = g.Next(8) + 1;
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) {
                colours.push_back(c);
                break;
            }
        }
    }
    for (int32_t s = 0; s < 3; ++s) {
        for (;;) {
            // The draw runs over all eight position numbers although the map has six; drawing over
            // the map's own count would give other results.
            const int32_t c = g.Next(8) + 1;
            // With seed 12345 the fourth draw gives position 5, which is rejected here; the fifth
            // gives 6, the first side's position.
            if (map.mapPositions[c].inUse == 0 || map.mapTeams[0].member[c] == 0) continue;
            if (std::find(positions.begin(), positions.end(), c) != positions.end()) continue;
            positions.push_back(c);
            break;
        }
    }
    // Nations need no check for duplicates: two sides may have the same one, as the first two do
    // below.
    for (int32_t s = 0; s < 3; ++s) {
        for (;;) {
            const int32_t c = g.Next(3) + 1;
            if ((map.mapPositions[positions[static_cast<size_t>(s)]].nations & NationBit(c)) != 0) {
                nations.push_back(c);
                break;
            }
        }
    }
    for (int32_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const MultiSide& side = ColourOf(r, colours[static_cast<size_t>(s)]);
        EXPECT_EQ(side.players[0], s);
        EXPECT_EQ(side.position, positions[static_cast<size_t>(s)]);
        EXPECT_EQ(side.nation, nations[static_cast<size_t>(s)]);
    }
    EXPECT_EQ(r.draws, g.draws);
    EXPECT_EQ(r.attempts, 1);
    // The golden of seed 12345: the same every run and on every machine.
    EXPECT_EQ(colours, (std::vector<int32_t>{4, 3, 1}));
    EXPECT_EQ(positions, (std::vector<int32_t>{6, 3, 4}));
    EXPECT_EQ(nations, (std::vector<int32_t>{1, 1, 3}));
    // Nine accepted values and one rejected, position 5.
    EXPECT_EQ(r.draws, 10);
    // Seeding is part of the run: a second run draws the same.
    EXPECT_EQ(RunGameSetup(game, map).def, r.def);
}

TEST(GameSetupTest, ASetUpThatNeverSucceedsMakesEveryAttemptAndShowsTheBestReason) {
    // Both lobby teams' players chose a northern position: whichever team draws South fails.
    const MultiGame game = GameOf({{u"Ann", 1, 0, 1, 1, 1}, {u"Bob", 2, 0, 2, 1, 2}});
    const GameSetupResult r = RunGameSetup(game, TeamMap());
    EXPECT_FALSE(r.allowed);
    // The teams' places are left to the draw, and neither arrangement can work, so the run stops
    // only at its limit of attempts.
    EXPECT_EQ(r.attempts, 360);
    EXPECT_EQ(r.reason.text, PositionOfOtherTeamText);
    ASSERT_EQ(r.reason.args.size(), 2u);
    // Only the second argument is fixed. The first names the position of whichever team landed on
    // South, NW for Ann or NE for Bob, and so depends on the draw.
    EXPECT_EQ(ArgTexts(r.reason)[1], u"South");
}

TEST(GameSetupTest, LobbyValuesThatCanNeverSucceedBlockInsteadOfEndingTheProgram) {
    // Three lobby teams with players on a map of two teams and no bound on the teams.
    const GameSetupResult teams = RunGameSetup(GameOf({{u"A", 1}, {u"B", 2}, {u"C", 3}}), [] {
        MapDescription m = TeamMap();
        // The third team has a name but the map's team count is still 2, so it offers no place for
        // lobby team C.
        m.mapTeams[3].name = u"East";
        return m;
    }());
    EXPECT_FALSE(teams.allowed);
    EXPECT_EQ(teams.reason.text, TooManyTeamsText);
    EXPECT_EQ(ArgTexts(teams.reason), std::vector<std::u16string>{u"2"});

    // A team that names no map team plays from team 0's positions; nothing is drawn over no teams.
    MapDescription free = FreeMap();
    const GameSetupResult unnamed = RunGameSetup(GameOf({{u"A", 4, 0, 1, 1, 1}, {u"B", 5, 0, 2, 1, 2}}), free);
    EXPECT_TRUE(unnamed.allowed);
    // Position, nation and colour are all chosen, and with no map teams there is no place to draw
    // for teams 4 and 5 either.
    EXPECT_EQ(unnamed.draws, 0);
    EXPECT_EQ(ColourOf(unnamed, 1).team, 4);

    // A position without nations chosen by a side that leaves its nation to the draw.
    free.mapPositions[3].nations = 0;
    // The nation is left open, and a draw repeated until the position allows the result would
    // never end on an empty set. The set-up has to block before drawing.
    free.mapPositions[3].inUse = 0;
    const GameSetupResult empty = RunGameSetup(GameOf({{u"A", 0, 0, 3, 0, 1}, {u"B", 0, 1, 2, 1, 2}}), free);
    EXPECT_FALSE(empty.allowed);
    EXPECT_EQ(empty.reason.text, NationNotAllowedText);
    EXPECT_EQ(ArgTexts(empty.reason), (std::vector<std::u16string>{u"?", u"SW"}));
}

// The lobby's refresh on a client of a host at a fixed address.
class LobbySetupTest : public ::testing::Test {
protected:
    const NetAddress hostAt = IpAddress({192, 168, 9, 1}, 27963);
    void SetUp() override {
        multi.SetPort(&port);
        // The host's answer is dispatched from inside the send of the join request, so the client
        // is connected by the time Join returns. The hook is removed afterwards, and later
        // datagrams are only recorded.
        port.onSend = [&](const fixtures::SentDatagram& sent) {
            if (TypeOf(sent.message) == MultiMessageType::Join) multi.Dispatch(hostAt, JoinResult{0});
        };
        multi.Join(hostAt);
        port.onSend = nullptr;
        ASSERT_TRUE(multi.Connected());
    }
    // The map reader below writes this process-wide description, so it is reset to keep one test's
    // map out of the next.
    void TearDown() override { CurrentMapDescription = MapDescription(); }
    // Two players on sides 0 and 1, with the client itself at index 1. Ids are index plus 1, so
    // the client's id is 2 and a mix-up of index and id shows in the checks.
    Players Table(int32_t version, uint8_t ready) const {
        Players players;
        players.tableVersion = version;
        players.count = 2;
        players.ownIndex = 1;
        for (uint8_t i = 0; i < 2; ++i) {
            players.entries[i].name = i == 0 ? u"Ann" : u"Bob";
            players.entries[i].id = static_cast<int16_t>(i + 1);
            players.entries[i].side = static_cast<int8_t>(i);
            players.entries[i].ready = ready;
        }
        return players;
    }
    platform::FakeClock clock{100000};
    // Declared before the client so that the fake clock is in place when the client is constructed
    // and still there when it is destroyed.
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
    TMulti multi;
    std::vector<std::u16string> read;
    // Stands in for reading a map from disk: it notes the name asked for, puts a four-position map
    // in the global description and reports success. The length of `read` is therefore the number
    // of readings.
    LobbySetup lobby{[this](std::u16string_view text) {
        read.emplace_back(text);
        CurrentMapDescription = FreeMap();
        return std::optional<MapDescriptionReading>(MapDescriptionReading{});
    }};
};

TEST_F(LobbySetupTest, ANewTableOrOptionsRunTheSetUpOnceAndAChangedMapIsReadOnce) {
    multi.Dispatch(hostAt, Table(3, 1));
    multi.Dispatch(hostAt, Options{4, u"Crossing\\", 77, 0, {}, {}});
    // A value the refresh would not leave, so the 1 found afterwards must have been written by it;
    // 1 is the client's index, not its id.
    core::LogPlayerNumber.store(-1);
    ASSERT_TRUE(lobby.RefreshLobbySetup(multi));
    EXPECT_EQ(read, std::vector<std::u16string>{u"Crossing\\"});
    EXPECT_TRUE(lobby.Result().allowed);
    // Asserted because the next line uses this value as a colour, and -1 would index outside the
    // array.
    ASSERT_GE(lobby.Result().def.localSide, 1);
    EXPECT_EQ(ColourOf(lobby.Result(), lobby.Result().def.localSide).players[0], 1);
    EXPECT_EQ(multi.ShownTableVersion(), 3);
    EXPECT_EQ(multi.Game().def, lobby.Result().def) << "the game starts from the definition shown";
    EXPECT_EQ(core::LogPlayerNumber.load(), 1);

    // The same versions: nothing read, nothing drawn.
    EXPECT_FALSE(lobby.RefreshLobbySetup(multi));
    EXPECT_EQ(lobby.Runs(), 1);
    EXPECT_EQ(read.size(), 1u);

    // A new table that blocks: the shown version stays.
    multi.Dispatch(hostAt, Table(5, 0));
    // True means that the set-up ran, not that it allowed the game: this table has players who are
    // not ready.
    ASSERT_TRUE(lobby.RefreshLobbySetup(multi));
    EXPECT_EQ(lobby.Result().reason.text, NotReadyText);
    EXPECT_EQ(multi.ShownTableVersion(), 3);
    EXPECT_GE(multi.Game().def.localSide, 1) << "a blocked set-up leaves the shown table's definition";
    EXPECT_EQ(read.size(), 1u);

    // New options with the same map run the set-up without a reading; another map is read once.
    multi.Dispatch(hostAt, Options{5, u"Crossing\\", 78, 0, {}, {}});
    EXPECT_TRUE(lobby.RefreshLobbySetup(multi));
    EXPECT_EQ(read.size(), 1u);
    multi.Dispatch(hostAt, Options{6, u"Narrows\\", 78, 0, {}, {}});
    EXPECT_TRUE(lobby.RefreshLobbySetup(multi));
    EXPECT_FALSE(lobby.RefreshLobbySetup(multi));
    EXPECT_EQ(read, (std::vector<std::u16string>{u"Crossing\\", u"Narrows\\"}));
    // The four runs are the first table with its options, table 5, options 5 and options 6; the
    // two refreshes without news add none.
    EXPECT_EQ(lobby.Runs(), 4);
    // A client queues no defaults of its own.
    EXPECT_TRUE(multi.QueuedSettings().empty());
}

}  // namespace
}  // namespace net
