// The later world sections of a game-state file: delayed effects, random streams and wind, debriefing statistics,
// objectives, the drawing's effects, the interface and the group tasks. Hand-made files show what the readers make
// of each item and what they refuse; a state with every section goes through both forms and back unchanged; damaged
// files fail cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_cells.h"
#include "ai/registry_task.h"
#include "ai/task_table.h"
#include "core/edition.h"
#include "core/random_streams.h"
#include "core/state_table.h"
#include "engine/engine_cells.h"
#include "engine/exclamation_switches.h"
#include "gameflow/effect_sections.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/object_sections.h"
#include "gameflow/stream_sections.h"
#include "gameflow/tests/effect_fakes.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "script/objectives.h"
#include "script/script_cells.h"
#include "simulation/delayed_events.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_files.h"
#include "world/bases.h"
#include "world/battle_flags.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/seeing_places.h"
#include "world/stats_history.h"

namespace flow {
namespace {

using fixtures::GameStateBuilder;

// Checks the section readers and writers of a game-state file from both ends. Hand-made files go
// in through LoadSections or LoadError, and the tests look at the world's globals or the error
// text; for the way out, a state is built in the globals, written, forgotten and loaded again.
// Effects, wind and interface groups are not globals here but live in fakes reached through hooks,
// which the fixture installs for the length of a test. ForgetEverything has to stand between
// writing and loading, or values left from before could pass for loaded ones.
constexpr GsMode StateForms[] = {GsMode::Text, GsMode::Binary};

const char* StateFormName(GsMode form) {
    return form == GsMode::Text ? "text" : "binary";
}

std::string StateFileName(GsMode form) {
    return form == GsMode::Text ? "state.txt" : "state.bin";
}

// The text between `from` and the line after the next `to` (both keywords' names), or "" when `from` is missing.
std::string SectionText(const std::string& text, std::string_view from, std::string_view to) {
    // The line end is part of the search, so `from` must be the whole rest of its line. The start
    // of the line is not checked: "ATTACKS" would also match inside "END_OF_ATTACKS", but the
    // opening keyword comes first.
    const size_t start = text.find(std::string(from) + "\r\n");
    if (start == std::string::npos) return {};
    const size_t end = text.find(std::string(to) + "\r\n", start);
    // The 2 takes in the line end after `to`. Without a closing line the rest of the text is
    // returned, so a comparison shows what was there instead.
    return text.substr(start, end == std::string::npos ? std::string::npos : end + to.size() + 2 - start);
}

// Hashes the whole statistics history, so the comparison after a load covers the other sides and
// the events too, not only the lines a test looks at as text.
uint64_t StatsHash() {
    core::StateHasher h;
    core::HashOf<world::StatsHistory>(h);
    return h.Value();
}

// Keeps the numbered unit groups by value in place of the real interface. The group number indexes
// the array unchecked, so it must lie in 0 .. UnitGroupCount - 1.
class KeptUnitGroups : public fixtures::KeptInterfaceState {
public:
    std::array<UnitGroupState, UnitGroupCount> groups;
    UnitGroupState UnitGroup(int32_t group) override { return groups[static_cast<size_t>(group)]; }
    void SetUnitGroup(int32_t group, const UnitGroupState& state) override {
        groups[static_cast<size_t>(group)] = state;
    }
};

class StateSectionsTest : public fixtures::GameStateTest {
protected:
    // The base fixture comes first, then cells left by earlier tests are reset, then the three
    // fakes are installed. The flat map of 6 x 4 matches the size that LoadSections writes into
    // its files.
    void SetUp() override {
        GameStateTest::SetUp();
        ResetTheirCells();
        Scenery();
        Sectors();
        interfaceGuard_.emplace(CurrentInterfaceStateHooks, SetInterfaceStateHooks, &ui);
        effectsGuard_.emplace(CurrentEffectStateHooks, SetEffectStateHooks, &effects);
        windGuard_.emplace(CurrentWindHooks, SetWindHooks, &wind);
        MakeFlatMap(6, 4);
    }
    // The guards are dropped before the cells are reset and the base fixture goes down, so the
    // fakes are no longer in the guards' hands during the rest of the teardown.
    void TearDown() override {
        interfaceGuard_.reset();
        windGuard_.reset();
        effectsGuard_.reset();
        ResetTheirCells();
        GameStateTest::TearDown();
    }
    // Covers the simulation, script, engine and group task cells. The world and the flow cells are
    // not among them; ForgetEverything resets those itself.
    static void ResetTheirCells() {
        core::ResetCells(sim::SimulationStateCells());
        core::ResetCells(zorl::ScriptStateCells());
        core::ResetCells(engine::EngineStateCells());
        core::ResetCells(ai::GroupTaskStateCells());
    }

    // What a load starts from: a fresh world on the same map, fresh fakes.
    void ForgetEverything() {
        world::ResetWorldState();
        core::ResetCells(FlowStateCells());
        ResetTheirCells();
        // The fakes are assigned in place rather than replaced, because the hooks hold their
        // addresses.
        effects = KeptEffects{};
        wind = KeptWind{};
        ui = KeptUnitGroups{};
        // The world reset comes earlier in this method, so the map has to be laid out again before
        // anything is placed or loaded.
        MakeFlatMap(6, 4);
    }

    // A hand-made file: the main definitions of a 6 x 4 map, then the sections given.
    void LoadSections(const std::function<void(GameStateBuilder&)>& sections, GsMode form = GsMode::Text) {
        GameStateBuilder b;
        // Each caller's function writes its own section with the opening and closing keywords;
        // only the main definitions are supplied here.
        b.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SIZE).Ints({6, 4}).Line().Key(kw::END_OF_MAIN_DEFINITIONS).Line();
        sections(b);
        LoadBuilt(b, form);
    }

    // The text of the whole state as the writer puts it.
    std::string WrittenText() {
        // The file stays in the test's folder, and several tests load "written.txt" after calling
        // this.
        WriteGameState("", "written.txt", GsMode::Text);
        return fixtures::Text(FileBytes("written.txt"));
    }

    // The error text of loading the hand-made file, or "" when it loads.
    std::string LoadError(const std::function<void(GameStateBuilder&)>& sections) {
        // Only EGameStateError is turned into text; another kind of exception leaves the method
        // and fails the test. An empty result therefore means that the load went through.
        try {
            LoadSections(sections);
        } catch (const EGameStateError& e) {
            return e.Text();
        }
        return {};
    }

    static world::tcrate* MakeCrate(int32_t number, int32_t x, int32_t y) {
        world::tcratecreate r;
        r.id = number;
        r.placed = true;
        // x is counted from the first column of row y, not from column 0 of the grid, so the row's
        // offset is added to get the map column.
        r.x = world::MapGrid->rowFirstColumn[static_cast<size_t>(y)] + x;
        r.y = y;
        r.amount = 3;
        r.material = world::Material::Cans;
        // The placement check reports its reason through LastPlacementError. A failed check marks
        // the test as failed but does not stop the creation below.
        EXPECT_TRUE(world::CanCreateCrate(r)) << world::LastPlacementError;
        // The pointer belongs to the world that stands now. After ForgetEverything and a load, the
        // tests look the object up again by its number with ObjectAt.
        return world::NewCrateObject(r);
    }

    // A state with every section filled: the map and its definitions, the world sections, objects, and an entry of
    // every later section; the wind already at the values a load gives.
    void FillEverySection() {
        fixtures::KeptScenery& scenery = Scenery();
        scenery.ground[2] = {2, "lava", 3, -4};
        scenery.birds = {5, 40};
        scenery.waves = 3;
        world::CurrentTick = 900;
        world::PlayerSide = 2;
        world::MapCell(3, 1).heightLevel = 4;
        world::SideAttitudes[1][2] = world::Attitude::Friend;
        world::SideTechState[30][4].progress = 1234;
        world::RestrictTable[40][5] = 0;
        world::AddMapMarker(4, 2, world::MarkerKind::OilSource, -1);
        world::AddBattleFlag(4, 2, 1);
        world::CreateBattleFlagPics(1);
        world::PoolList.push_back(std::make_unique<world::ResourcePool>());
        world::PoolList[0]->cans = 30, world::PoolList[0]->side = 2;
        world::BaseList.push_back(std::make_unique<world::BaseRecord>());
        // The base refers to the pool by a plain pointer into PoolList, so the pool has to be made
        // first and must outlive the base.
        world::BaseList[0]->side = 2, world::BaseList[0]->pool = world::PoolList[0].get();
        world::NewSeeingPlace(3, 1, 1, 4, 20);
        world::NewArea("north gate", 0x00ABCDEF, true, '3', 0, 0, 3, 2);
        world::AreaAt(1)->hexes.At(2, 1) = 1;
        world::ComputeAreaBounds(1);
        world::PaintAllAreas();
        // These crates come before the delayed effect, the selection, the unit group and the
        // lapser entry below, which refer to objects 1 to 3.
        for (int32_t i = 1; i <= 3; ++i) MakeCrate(i, i, 2);

        // Making crates draws from some of the streams, so the seeding comes after it.
        core::SeedRandomStreams(321);
        sim::PathSearchBudget = 3;
        sim::WorldPassStart = 2;
        // One effect with a source object and one without, so both ways of writing the source are
        // in the file.
        sim::AddDelayedEvent(905, 13, world::ObjectAt(2), {10, 20, 30}, 2, 2, 6, 2, 0);
        sim::AddDelayedEvent(3, 20, nullptr, {1500, 1200, 900}, 1, 1, 6, -1, -1);
        wind.wind = {{7, 8, 9}, LoadedWindStrength, LoadedWindScatter};
        zorl::AddObjective("Hold the bridge", {1, 'O', "bridge"});
        zorl::AddObjective("Find the scouts", {2, 'X', "scouts"});
        zorl::RebuildObjectivesDisplay();
        world::StatsHistory[2] = std::make_unique<world::StatsList>();
        // Four equal samples make the writer produce a run: one LINE and a COPY 3.
        for (int32_t i = 0; i < 4; ++i) world::StatsHistory[2]->emplace_back().oil = 7;
        world::StatsHistory[2]->emplace_back();
        world::AddStatsEvent(world::StatsEventKind::LostVehicle, 2, 1);
        MissileRecord missile;
        missile.params[13] = 1;
        missile.smoke[4] = {1, 2, 3};
        effects.missiles = {missile};
        effects.explosions = {{1, 2, 3, 4, 5, 6}};
        effects.spots = {{1, 2, 3, 4, 5, 6, 7}};
        effects.beams = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
        // The first two values are object numbers, here the crates 1 and 3.
        effects.lapsers = {{1, 3, 5, 6}};
        world::MainSelectedObject = world::ObjectAt(1);
        ui.groups[3].members = {world::ObjectAt(1), world::ObjectAt(3)};
        world::ViewOrigin.x = 36;
        world::ViewOrigin.y = 16;
        engine::VideoExclamations = true;
        ai::McSlotAt(1).handle = 257, ai::McSlotAt(1).kind = ai::McKind::Registry;
        ai::McRegistryCreate(1, 2, nullptr);
        ai::McSlotAt(4).handle = 4, ai::McSlotAt(4).kind = ai::McKind::Custom, ai::McSlotAt(4).priority = 3;
        ai::McSetUnits(4, nullptr, false);
        // One past the highest slot in use, which is slot 4. A load arrives at the same kind of
        // value: with slot 1 as the highest it gives 2.
        ai::McTasks.highWater = 5;
        // The vision recounted, as the end of a load leaves it.
        FinishObjectsAfterLoad();
    }

    // The fakes are declared before the guards that point to them; members are destroyed in
    // reverse order, so the guards go first even if TearDown did not run.
    KeptEffects effects;
    KeptWind wind;

    KeptUnitGroups ui;

private:
    std::optional<platform::ScopedDevice<InterfaceStateHooks>> interfaceGuard_;
    std::optional<platform::ScopedDevice<EffectStateHooks>> effectsGuard_;
    std::optional<platform::ScopedDevice<WindHooks>> windGuard_;
};

TEST_F(StateSectionsTest, DebriefingRunsAndZeroSamples) {
    using world::StatsSample;
    struct Case {
        const char* name;
        std::function<void(world::StatsList&)> fill;
        std::string lines;  // side 2's lines
    };
    // Appends n samples that differ from an empty one only in the cans, the seventh number of a
    // LINE.
    auto equal = [](world::StatsList& list, int32_t n) {
        for (int32_t i = 0; i < n; ++i) list.emplace_back().cans = 5;
    };
    // The last number of a LINE counts the events, which follow as pairs: two events give "6 3 9
    // 255". An all-zero sample becomes LINES without numbers. COPY repeats the sample before it at
    // most 32767 times, so 32769 equal samples are one LINE, a COPY 32767 and a COPY 1.
    const Case cases[] = {
        {"five equal samples without events", [&](world::StatsList& l) { equal(l, 5); },
         "    LINE 0 0 0 0 0 0 5 0 0 0\r\n    COPY 4\r\n"},
        {"an all-zero sample", [](world::StatsList& l) { l.emplace_back(); }, "    LINES\r\n"},
        {"two zero samples: the second is a copy", [](world::StatsList& l) { l.resize(2); },
         "    LINES\r\n    COPY 1\r\n"},
        {"32768 equal samples after a LINE", [&](world::StatsList& l) { equal(l, 32769); },
         "    LINE 0 0 0 0 0 0 5 0 0 0\r\n    COPY 32767\r\n    COPY 1\r\n"},
        {"a sample with events is no copy, and its events follow",
         [&](world::StatsList& l) {
             equal(l, 2);
             l.back().events =
                 std::make_unique<std::vector<world::StatsEvent>>(std::vector<world::StatsEvent>{{6, 3}, {9, 255}});
             // Equal in its numbers to the sample before it, so it is written as a copy although
             // that one has events: a copy does not take the events along.
             equal(l, 1);
         },
         "    LINE 0 0 0 0 0 0 5 0 0 0\r\n    LINE 0 0 0 0 0 0 5 0 0 2\r\n      6 3 9 255\r\n    COPY 1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the history of the case before, so the text and the hash belong to this case's
        // samples alone.
        ForgetEverything();
        world::StatsHistory[2] = std::make_unique<world::StatsList>();
        c.fill(*world::StatsHistory[2]);
        const std::string text = WrittenText();
        // Both SIDE lines are part of the comparison, so an extra or missing line between them
        // shows. Side 3 has its line although the test gives it no samples.
        EXPECT_EQ(SectionText(text, "  SIDE 2 10", "  SIDE 3 10"), "  SIDE 2 10\r\n" + c.lines + "  SIDE 3 10\r\n");
        // Read back, the list is the one written.
        const uint64_t written = StatsHash();
        // The hash was taken before this point; from here on only the file can bring the samples
        // back.
        ForgetEverything();
        Load("written.txt", GsMode::Text);
        EXPECT_EQ(StatsHash(), written);
    }
}

TEST_F(StateSectionsTest, DebriefingOlderLayoutsAndRefusedItems) {
    // Layouts 14 and 17 are read and dropped; side 1 keeps its samples.
    LoadSections([](GameStateBuilder& b) {
        b.Key(kw::DEBRIEFING).Line();
        // The second number of SIDE is the layout and also the count of numbers in each LINE. The
        // numbers of a dropped side must still be read in full, or the SIDE that follows would not
        // be found at its place.
        b.Key(kw::SIDE).Ints({0, 14}).Key(kw::LINE).Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
        b.Key(kw::COPY).Int(3).Key(kw::LINES).Line();
        // Nine values, then an event count of 1 and the event pair 6 2.
        b.Key(kw::SIDE).Ints({1, 10}).Key(kw::LINE).Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 6, 2}).Key(kw::COPY).Int(2);
        b.Key(kw::LINES).Line();
        b.Key(kw::SIDE).Ints({2, 17}).Key(kw::LINE).Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
        b.Key(kw::END_OF_DEBRIEFING).Line();
    });
    EXPECT_EQ(world::StatsHistory[0], nullptr);
    EXPECT_EQ(world::StatsHistory[2], nullptr);
    ASSERT_NE(world::StatsHistory[1], nullptr);
    const world::StatsList& list = *world::StatsHistory[1];
    // One sample from LINE, two from COPY 2 and the zero one from LINES.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].aldurium, 9);
    ASSERT_NE(list[0].events, nullptr);
    EXPECT_EQ(list[0].events->at(0).kind, 6);
    EXPECT_EQ(list[2].aldurium, 9);  // a copy without the events
    EXPECT_EQ(list[2].events, nullptr);
    EXPECT_EQ(list[3].humans, 0);
    EXPECT_EQ(list[3].aldurium, 0);

    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> items;
        std::string error;
    };
    // Each error comes from a different check: the layout, the side's range on both ends, a copy
    // with nothing to repeat, the length of a run, and a sample that belongs to no side.
    const Case refused[] = {
        {"layout 11",
         [](GameStateBuilder& b) {
             b.Key(kw::SIDE).Ints({2, 11});
         },
         "Load debriefing error."},
        {"side 9",
         [](GameStateBuilder& b) {
             b.Key(kw::SIDE).Ints({9, 10});
         },
         "Bad number 9 in SIDE"},
        {"side -1",
         [](GameStateBuilder& b) {
             b.Key(kw::SIDE).Ints({-1, 10});
         },
         "Bad number -1 in SIDE"},
        {"COPY before any sample",
         [](GameStateBuilder& b) {
             b.Key(kw::SIDE).Ints({0, 10}).Key(kw::COPY).Int(1);
         },
         "Unexpected keyword 'COPY'"},
        {"a run longer than any the writer makes",
         [](GameStateBuilder& b) {
             b.Key(kw::SIDE).Ints({0, 10}).Key(kw::LINES).Key(kw::COPY).Int(32768);
         },
         "Value 32768 out of range 0..32767 for COPY"},
        {"a sample before any SIDE", [](GameStateBuilder& b) { b.Key(kw::LINES); }, "Unexpected keyword 'LINES'"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // The refused load before this one stopped in the middle of its file, so each case starts
        // from a fresh world.
        ForgetEverything();
        EXPECT_EQ(LoadError([&](GameStateBuilder& b) {
                      b.Key(kw::DEBRIEFING).Line();
                      c.items(b);
                      b.Line().Key(kw::END_OF_DEBRIEFING).Line();
                  }),
                  c.error);
    }
}

TEST_F(StateSectionsTest, RandomsBringBackTheStreamsAndTheFixedWind) {
    core::SeedRandomStreams(4711);
    // One extra draw moves stream 5 away from what seeding with 4711 gives, so the test sees that
    // the streams' own states are saved and not a common seed.
    core::RandomStream5(100);
    sim::PathSearchBudget = 12;
    sim::WorldPassStart = 345;
    // Only the times of the wind are expected back. Strength and scatter are set to values no load
    // gives, which proves that they are replaced by the fixed ones.
    wind.wind = {{1, 2, 3}, {4.5, 5.5, 6.5}, 7.25};
    std::array<uint32_t, core::RandomStreamCount> saved{};
    for (int s = 1; s <= core::RandomStreamCount; ++s) saved[s - 1] = core::RandomStreamSeed(s);
    for (GsMode form : StateForms) {
        SCOPED_TRACE(StateFormName(form));
        WriteGameState("", StateFileName(form), form);
        ForgetEverything();
        // Another seed makes sure that the streams compared below come from the file and not from
        // before.
        core::SeedRandomStreams(1);
        Load(StateFileName(form), form, GsFileKind::SavedGame);
        for (int s = 1; s <= core::RandomStreamCount; ++s) EXPECT_EQ(core::RandomStreamSeed(s), saved[s - 1]) << s;
        EXPECT_EQ(sim::PathSearchBudget, 12);
        EXPECT_EQ(sim::WorldPassStart, 345);
        EXPECT_EQ(wind.wind.time, (std::array<int32_t, 3>{1, 2, 3}));
        EXPECT_EQ(wind.wind.strength, (std::array<double, 3>{36.7606167791381, 52.0, 53.3803083895691}));
        EXPECT_EQ(wind.wind.scatter, 24.1066377870272);
        // The load changed strength and scatter; putting the first values back lets the binary
        // pass start from the same wind as the text pass.
        wind.wind = {{1, 2, 3}, {4.5, 5.5, 6.5}, 7.25};
    }
    // A seed of the upper half is written as the signed number it is held as.
    core::SetRandomStreamSeed(9, 0xFFFFFFFEu);
    EXPECT_NE(WrittenText().find("RANDOM_SEED 9 -2\r\n"), std::string::npos);
    // Extra MICROLOGIC values are dropped; a stream outside 1..22 is refused.
    ForgetEverything();
    LoadSections([](GameStateBuilder& b) {
        // The leading 3 is the count of the numbers that follow: 8 goes to the search budget, 9 to
        // the pass start, and 10 has no place to go.
        b.Key(kw::RANDOMS).Line().Key(kw::MICROLOGIC).Ints({3, 8, 9, 10}).Line().Key(kw::END_OF_RANDOMS).Line();
    });
    EXPECT_EQ(sim::PathSearchBudget, 8);
    EXPECT_EQ(sim::WorldPassStart, 9);
    for (int32_t stream : {0, 23}) {
        EXPECT_EQ(LoadError([&](GameStateBuilder& b) {
                      b.Key(kw::RANDOMS).Key(kw::RANDOM_SEED).Ints({stream, 5}).Key(kw::END_OF_RANDOMS).Line();
                  }),
                  "Bad number " + std::to_string(stream) + " in RANDOM_SEED");
    }
}

// The objects a load makes draw from some streams (crate offsets among them) after the streams were read; the saved
// game goes on with the streams it was saved with all the same.
TEST_F(StateSectionsTest, ALoadWithCratesGoesOnWithTheSavedStreams) {
    core::SeedRandomStreams(99);
    for (int32_t i = 0; i < 4; ++i) ASSERT_NE(MakeCrate(i + 1, i + 1, 1 + i % 2), nullptr);
    WriteGameState("", "crates.txt", GsMode::Text);
    // Taken after the writing but before the draws below, which move every stream on.
    std::array<uint32_t, core::RandomStreamCount> saved{};
    for (int s = 1; s <= core::RandomStreamCount; ++s) saved[s - 1] = core::RandomStreamSeed(s);
    std::array<int32_t, core::RandomStreamCount> expected{};
    for (int s = 1; s <= core::RandomStreamCount; ++s) expected[s - 1] = core::DrawRandomStream(s, 1000000);

    ForgetEverything();
    Load("crates.txt", GsMode::Text, GsFileKind::SavedGame);
    // Shows that the load did make the crates; without them nothing would have drawn from the
    // streams and the comparison would prove little.
    ASSERT_NE(world::ObjectAt(4), nullptr);
    // The seeds are compared in a loop of their own before any draw, since drawing changes them.
    for (int s = 1; s <= core::RandomStreamCount; ++s) EXPECT_EQ(core::RandomStreamSeed(s), saved[s - 1]) << s;
    for (int s = 1; s <= core::RandomStreamCount; ++s)
        EXPECT_EQ(core::DrawRandomStream(s, 1000000), expected[s - 1]) << s;
}

TEST_F(StateSectionsTest, DelayedEffectsKeepTheirOrderAndSources) {
    world::tcrate* crate = MakeCrate(3, 2, 2);
    ASSERT_NE(crate, nullptr);
    sim::AddDelayedEvent(50, 13, nullptr, {1, 2, 3}, 4, 5, 6, -1, -1);
    sim::AddDelayedEvent(-7, 24, crate, {2000, 20000, 17000}, 1, 2, 100, 3, 2);
    const std::string text = WrittenText();
    // The writer goes from the oldest effect to the newest, though the list in memory has the
    // newest at its head. Reading the lines in that order and adding each one restores the same
    // list. The third number is the source object, 0 for none; a time before the current tick,
    // such as -7, is kept as it is.
    EXPECT_EQ(SectionText(text, "ATTACKS", "END_OF_ATTACKS"),
              "ATTACKS\r\n"
              "  ATTACK 50 13 0 1 2 3 4 5 6 -1 -1\r\n"
              "  ATTACK -7 24 3 2000 20000 17000 1 2 100 3 2\r\n"
              "END_OF_ATTACKS\r\n");
    ForgetEverything();
    Load("written.txt", GsMode::Text);
    const sim::DelayedEvent* newest = sim::DelayedEventList.get();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->kind, 24);
    EXPECT_EQ(newest->source.get(), world::ObjectAt(3));
    // The equality above would also hold if both the source and object 3 were missing, so the
    // source is checked by itself.
    EXPECT_NE(newest->source.get(), nullptr);
    ASSERT_NE(newest->next, nullptr);
    EXPECT_EQ(newest->next->kind, 13);
    EXPECT_EQ(newest->next->source.get(), nullptr);
    // No effects: no section.
    sim::ClearDelayedEvents();
    EXPECT_EQ(WrittenText().find("ATTACKS"), std::string::npos);
}

TEST_F(StateSectionsTest, ObjectivesRebuildTheirDisplay) {
    LoadSections([](GameStateBuilder& b) {
        b.Key(kw::MISSION_OBJECTIVES_FULL).Int(3).Line();
        // The state "N" is read as 'O', as the list and the display below show.
        b.Str("Hold the bridge").Int(1).Str("bridge").Str("N").Line();
        b.Str("Save the scouts").Int(1).Str("scouts").Str("X").Line();
        b.Str("Find the depot").Int(2).Str("depot").Str("O").Line();
    });
    // A leading T marks a heading; the other lines begin with the objective's state. Type 1 stands
    // under the main heading and type 2 under the optional one, each in file order.
    EXPECT_EQ(zorl::ObjectivesDisplay,
              (std::vector<std::string>{"TMain Objectives:", "OHold the bridge", "XSave the scouts",
                                        "TOptional Objectives:", "OFind the depot"}));
    ASSERT_EQ(zorl::ObjectiveList.size(), 3u);
    EXPECT_EQ(zorl::ObjectiveList[0].params, (zorl::tobjective_params{1, 'O', "bridge"}));
    // The older section adds old objectives of no type, in front of the typed ones.
    LoadSections([](GameStateBuilder& b) { b.Key(kw::MISSION_OBJECTIVES).Int(1).Str("Survive").Line(); });
    EXPECT_EQ(zorl::ObjectivesDisplay.front(), "OSurvive");
    // Nothing is forgotten between the two loads, so the old objective joins the three already
    // there: five lines and one more, with no heading of its own.
    EXPECT_EQ(zorl::ObjectivesDisplay.size(), 6u);
}

TEST_F(StateSectionsTest, ALongObjectiveIsCutAtACharacterInTheBinaryForm) {
    // 254 bytes, then a two-byte character that would be cut in halves at 255.
    const std::string text = std::string(254, 'a') + "\xC3\xA9" + "tail";
    zorl::AddObjective(text, {3, 'O', "long"});
    for (GsMode form : StateForms) {
        SCOPED_TRACE(StateFormName(form));
        WriteGameState("", StateFileName(form), form);
        ForgetEverything();
        Load(StateFileName(form), form);
        ASSERT_EQ(zorl::ObjectiveList.size(), 1u);
        // The binary form holds at most 255 bytes of a string. Byte 255 would be the first half of
        // the two-byte character, so the cut moves back to 254; the text form keeps the whole
        // string.
        EXPECT_EQ(zorl::ObjectiveList[0].text, form == GsMode::Text ? text : std::string(254, 'a'));
        EXPECT_EQ(zorl::ObjectiveList[0].params.key, "long");
        // Puts the full text back, so that each form is written from the same objective whatever
        // the load before it cut off.
        zorl::ObjectiveList[0].text = text;
    }
}

TEST_F(StateSectionsTest, InterfaceSelectionGroupsViewAndExclamations) {
    world::tcrate* a = MakeCrate(5, 1, 1);
    world::tcrate* b = MakeCrate(6, 3, 2);
    world::MainSelectedObject = b;
    ui.groups[0].members = {a, b};
    ui.groups[9].members = {b};
    ui.groups[9].flag = true;
    // The first two values are the origin and the last two the size that goes into the VIEW line;
    // 640 and 480 are not written.
    world::ViewOrigin = {56, 48, 640, 480, 600, 400};
    world::AltViewFlag = true;
    engine::ExclamationsOff = true;
    const std::string text = WrittenText();
    // NUMBERED_GROUP holds the group, its member count, its flag and the members' numbers, and
    // empty groups are left out. KAVRA_FLAG holds its layout 2, then the switch that turns
    // exclamations off and the one for video.
    EXPECT_EQ(SectionText(text, "USER_INTERFACE", "END_OF_USER_INTERFACE"),
              "USER_INTERFACE\r\n"
              "  ACTIVE_UNIT 6\r\n"
              "  NUMBERED_GROUP 0 2 F 5 6\r\n"
              "  NUMBERED_GROUP 9 1 T 6\r\n"
              "  VIEW 56 48 600 400 T\r\n"
              "  KAVRA_FLAG 2 T F\r\n"
              "END_OF_USER_INTERFACE\r\n");
    ForgetEverything();
    Load("written.txt", GsMode::Text);
    EXPECT_EQ(world::MainSelectedObject.get(), world::ObjectAt(6));
    ASSERT_EQ(ui.groups[0].members.size(), 2u);
    // The member is found again by its number and refers to the crate the load made.
    EXPECT_EQ(ui.groups[0].members[1].get(), world::ObjectAt(6));
    EXPECT_TRUE(ui.groups[9].flag);
    EXPECT_EQ(world::ViewOrigin.x, 56);
    EXPECT_EQ(world::ViewOrigin.y, 48);
    EXPECT_EQ(world::ViewOrigin.width2, 0);  // only the origin is read
    // The flag was written as T but is not taken over by the reader.
    EXPECT_FALSE(world::AltViewFlag);
    EXPECT_TRUE(engine::ExclamationsOff);
    EXPECT_FALSE(engine::VideoExclamations);

    // The full edition reads the small edition's origin in its own hex size.
    {
        // The braces end the full edition before the refused cases below run.
        core::ScopedEdition full(core::EditionKind::Full);
        GameStateBuilder f;
        // LoadSections cannot be used here, because the SMALL_VERSION mark belongs inside the main
        // definitions.
        f.Key(kw::MAIN_DEFINITIONS).Key(kw::SMALL_VERSION).Key(kw::SIZE).Ints({6, 4});
        f.Key(kw::END_OF_MAIN_DEFINITIONS).Key(kw::USER_INTERFACE).Key(kw::VIEW).Ints({18, 16, 0, 0});
        f.Word("F").Key(kw::END_OF_USER_INTERFACE).Line();
        LoadBuilt(f, GsMode::Text);
        // The two directions scale differently: 18 becomes 28 across (14/9) and 16 becomes 24 down
        // (3/2).
        EXPECT_EQ(world::ViewOrigin.x, 28);
        EXPECT_EQ(world::ViewOrigin.y, 24);
    }

    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> items;
        std::string error;
    };
    const Case refused[] = {
        {"exclamations of layout 3", [](GameStateBuilder& b) { b.Key(kw::KAVRA_FLAG).Int(3); }, "Load error. (Excl.)"},
        {"group 10",
         [](GameStateBuilder& b) {
             b.Key(kw::NUMBERED_GROUP).Ints({10, 0});
         },
         "Bad number 10 in NUMBERED_GROUP"},
        {"group -1",
         [](GameStateBuilder& b) {
             b.Key(kw::NUMBERED_GROUP).Ints({-1, 0});
         },
         "Bad number -1 in NUMBERED_GROUP"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError([&](GameStateBuilder& b) {
                      b.Key(kw::USER_INTERFACE);
                      c.items(b);
                      b.Line().Key(kw::END_OF_USER_INTERFACE).Line();
                  }),
                  c.error);
    }
}

TEST_F(StateSectionsTest, GroupTasksGoToTheSlotOfTheirHandle) {
    LoadSections([](GameStateBuilder& b) {
        b.Key(kw::MC_COMMANDS).Line();
        b.Key(kw::IDENT).Ints({513, 8}).Line();  // slot 1, a task that only holds units
        // UNITS starts with the count of its numbers. Member 7 is kept as a number although the
        // file makes no such object.
        b.Key(kw::IMPORTANCE).Int(5).Line().Key(kw::UNITS).Ints({1, 7}).Line().Key(kw::LAST).Line();
        b.Key(kw::IDENT).Ints({256, 0}).Line();  // slot 0, free
        b.Key(kw::END_OF_MC_COMMANDS).Line();
    });
    // The low byte of a handle is its slot: 513 = 2 * 256 + 1 goes to slot 1 and 256 to slot 0.
    const ai::McTaskSlot& custom = ai::McTasks.slots[1];
    EXPECT_EQ(custom.handle, 513);
    EXPECT_EQ(custom.kind, ai::McKind::Custom);
    EXPECT_EQ(custom.priority, 5);
    ASSERT_EQ(custom.memberCount, 1);
    EXPECT_EQ((*custom.members)[0], 7);
    EXPECT_EQ(ai::McTasks.slots[0].handle, 256);
    EXPECT_EQ(ai::McTasks.highWater, 2);

    // The registries first, then the others in slot order; slots never used are left out.
    ForgetEverything();
    // The second number of IDENT is the kind: 3 for a registry, 8 for a custom task and 0 for a
    // free slot, which has no LAST line. Slot 5 is the only registry and so comes before slot 2,
    // despite its higher number.
    ai::McTasks.slots[2].handle = 2, ai::McTasks.slots[2].kind = ai::McKind::Custom;
    ai::McTasks.slots[5].handle = 261, ai::McTasks.slots[5].kind = ai::McKind::Registry;
    ai::McTasks.slots[7].handle = 7;
    EXPECT_EQ(SectionText(WrittenText(), "MC_COMMANDS", "END_OF_MC_COMMANDS"),
              "MC_COMMANDS\r\n"
              "  IDENT 261 3\r\n"
              "  LAST\r\n"
              "  IDENT 2 8\r\n"
              "  LAST\r\n"
              "  IDENT 7 0\r\n"
              "END_OF_MC_COMMANDS\r\n");

    // 128, 255 and 384 have a low byte of 128 or more, for which there is no slot; 0 and negative
    // handles are refused as well.
    for (int32_t handle : {128, 255, 384, 0, -1, -256}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(LoadError([&](GameStateBuilder& b) {
                      b.Key(kw::MC_COMMANDS).Key(kw::IDENT).Ints({handle, 0}).Key(kw::END_OF_MC_COMMANDS).Line();
                  }),
                  "Bad number " + std::to_string(handle) + " in IDENT");
    }
}

TEST_F(StateSectionsTest, EffectsGoThroughTheirHooks) {
    MissileRecord missile;
    for (int32_t i = 0; i < 14; ++i) missile.params[static_cast<size_t>(i)] = i + 1;
    missile.draw[8] = -9;
    // The last of the ten smoke triples, so the list is written and read to its full length.
    missile.smoke[9] = {7, 8, 9};
    effects.missiles = {missile, MissileRecord{}};
    effects.explosions = {{1, 2, 3, 4, 5, 6}};
    effects.spots = {{1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 1}};
    effects.beams = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    world::tcrate* crate = MakeCrate(8, 2, 1);
    effects.lapsers = {{8, 0, 5, 6}};
    // A copy to compare with, since ForgetEverything empties the fake itself.
    const KeptEffects written = effects;
    WriteGameState("", "effects.txt", GsMode::Text);
    ForgetEverything();
    Load("effects.txt", GsMode::Text);
    EXPECT_EQ(effects.missiles, written.missiles);
    EXPECT_EQ(effects.explosions, written.explosions);
    EXPECT_EQ(effects.spots, written.spots);
    EXPECT_EQ(effects.beams, written.beams);
    EXPECT_EQ(effects.lapsers, written.lapsers);
    // The fake notes each clearing call it gets. The load clears these three kinds through the
    // hooks, in this order, before it fills them.
    EXPECT_EQ(effects.clears, (std::vector<std::string>{"explosions", "beams", "lapsers"}));
    ASSERT_EQ(effects.lapserRefs.size(), 1u);
    // The first number of a lapser entry is resolved to the object made by this load; the crate
    // from before the load is gone from the table.
    EXPECT_EQ(effects.lapserRefs[0][0].get(), world::ObjectAt(8));
    EXPECT_NE(crate, nullptr);
    EXPECT_NE(world::ObjectAt(8), nullptr);

    // A short smoke list fills the first triples; the older craters are read and dropped.
    ForgetEverything();
    LoadSections([](GameStateBuilder& b) {
        // A count of 1 and one triple; the other triples of the shot keep their defaults.
        b.Key(kw::MISSILES).Key(kw::ONE_MISSILE).Key(kw::SMOKE_ELEMENTS).Ints({1, 4, 5, 6});
        b.Key(kw::END_OF_ONE_MISSILE).Key(kw::END_OF_MISSILES).Line();
        b.Key(kw::CRATERS).Key(kw::PARAMS).Ints({1, 2, 3, 4}).Key(kw::END_OF_CRATERS).Line();
    });
    ASSERT_EQ(effects.missiles.size(), 1u);
    EXPECT_EQ(effects.missiles[0].smoke[0], (std::array<int32_t, 3>{4, 5, 6}));
    EXPECT_TRUE(effects.spots.empty());

    // Counts beyond the tables are refused.
    auto params = [](GameStateBuilder& b, uint8_t section, uint8_t end, int32_t n, int32_t values) {
        b.Key(section);
        for (int32_t i = 0; i < n; ++i) {
            b.Key(kw::PARAMS);
            for (int32_t v = 0; v < values; ++v) b.Int(v);
        }
        b.Key(end).Line();
    };
    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> items;
        std::string error;
    };
    const Case refused[] = {
        {"101 explosions", [&](GameStateBuilder& b) { params(b, kw::EXPLOSIONS, kw::END_OF_EXPLOSIONS, 101, 6); },
         "Too many explosions in EXPLOSIONS (at most 100)"},
        {"101 beams", [&](GameStateBuilder& b) { params(b, kw::LASER_EFECTS, kw::END_OF_LASER_EFECTS, 101, 10); },
         "Too many laser beams in LASER_EFECTS (at most 100)"},
        {"301 time-lapser effects",
         [&](GameStateBuilder& b) { params(b, kw::LAPSER_EFECTS, kw::END_OF_LAPSER_EFECTS, 301, 4); },
         "Too many time-lapser effects in LAPSER_EFECTS (at most 300)"},
        {"301 shots",
         [](GameStateBuilder& b) {
             b.Key(kw::MISSILES);
             for (int32_t i = 0; i < 301; ++i) b.Key(kw::ONE_MISSILE).Key(kw::END_OF_ONE_MISSILE);
             b.Key(kw::END_OF_MISSILES).Line();
         },
         "Too many shots in MISSILES (at most 300)"},
        {"11 smoke triples",
         [](GameStateBuilder& b) {
             b.Key(kw::MISSILES).Key(kw::ONE_MISSILE).Key(kw::SMOKE_ELEMENTS).Int(11);
             for (int32_t i = 0; i < 33; ++i) b.Int(i);
             b.Key(kw::END_OF_ONE_MISSILE).Key(kw::END_OF_MISSILES).Line();
         },
         "Too many smoke triples in SMOKE_ELEMENTS (at most 10)"},
        {"an entry left open",
         [](GameStateBuilder& b) { b.Key(kw::MISSILES).Key(kw::ONE_MISSILE).Key(kw::ONE_MISSILE); },
         "Keyword 'END_OF_ONE_MISSILE' expected"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError(c.items), c.error);
    }
}

TEST_F(StateSectionsTest, EverySectionWrittenReadAndWrittenAgainIsTheSameFile) {
    for (GsMode form : StateForms) {
        SCOPED_TRACE(StateFormName(form));
        // Each form gets a state filled from scratch, so nothing the text load left behind can
        // reach the binary files.
        ForgetEverything();
        FillEverySection();
        MakeFolder("first");
        MakeFolder("second");
        WriteGameState("first/", StateFileName(form), form);
        ForgetEverything();
        Load("first/" + StateFileName(form), form, GsFileKind::SavedGame);
        WriteGameState("second/", StateFileName(form), form);
        // Comparing whole files finds any item that a load drops or changes, provided that
        // FillEverySection gives it a value other than the default.
        EXPECT_EQ(FileBytes("second/" + StateFileName(form)), FileBytes("first/" + StateFileName(form)));
    }
    // Every section is in the file.
    const std::string text = fixtures::Text(FileBytes("first/state.txt"));
    // Goes through the writer's own table, so a section added there fails here until
    // FillEverySection has an entry that makes the writer put it out.
    for (const GsWriterSection& section : GsWriterSections()) {
        EXPECT_NE(text.find(GsKeywordText(section.keyword)), std::string::npos) << GsKeywordText(section.keyword);
    }
}

TEST_F(StateSectionsTest, EverySectionReadAsTextThenWrittenAsBinaryIsTheBinaryWrittenDirectly) {
    FillEverySection();
    MakeFolder("direct");
    MakeFolder("text");
    MakeFolder("through");
    WriteGameState("direct/", "state.bin", GsMode::Binary);
    // Both files are written from one state, so the first writing must leave the state untouched.
    // The strings in it are shorter than the binary form's limit; a longer one would be cut in one
    // path as in the other.
    WriteGameState("text/", "state.txt", GsMode::Text);
    ForgetEverything();
    Load("text/state.txt", GsMode::Text, GsFileKind::SavedGame);
    WriteGameState("through/", "state.bin", GsMode::Binary);
    EXPECT_EQ(FileBytes("through/state.bin"), FileBytes("direct/state.bin"));
}

// A flipped byte of a seeing place's position or radius: a hex off the map is refused, and a radius of any size
// gives the sight a radius past the map would, after the load as well.
TEST_F(StateSectionsTest, ASeeingPlaceOffTheMapIsRefusedAndAHugeRadiusLoads) {
    struct Case {
        int32_t x, y, radius;
        std::string error;
    };
    // Three of these are one flipped top bit away from a small number: 1 - 2^31 = -2147483647 and
    // 4 - 2^31 = -2147483644. The error names the coordinate that is off the map, and an empty
    // text stands for a load that succeeds.
    for (const Case& c :
         {Case{-2147483647, 1, 4, "Bad number -2147483647 in AREA"}, Case{32768, 1, 4, "Bad number 32768 in AREA"},
          Case{1, -40000, 4, "Bad number -40000 in AREA"}, Case{1, 1, -2147483644, ""}, Case{1, 1, 2147483647, ""}}) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(LoadError([&](GameStateBuilder& b) {
                      b.Key(kw::SEE_AREA).Key(kw::AREA).Ints({3, c.x, c.y, c.radius, 20}).Key(kw::END_OF_SEE_AREA);
                      b.Line();
                  }),
                  c.error);
    }
}

TEST_F(StateSectionsTest, CutAndChangedFilesOfEverySectionFailCleanly) {
    FillEverySection();
    WriteGameState("", "state.bin", GsMode::Binary);
    // What a load does not start afresh itself.
    auto fresh = [this] {
        world::FreeAllAreas();
        world::ClearSeeingPlaces();
        sim::ClearDelayedEvents();
        effects = KeptEffects{};
    };
    fresh();
    // The undamaged file has to load after `fresh` alone. Otherwise the failures of the damaged
    // forms could come from what was left standing rather than from the damage.
    Load("state.bin", GsMode::Binary, GsFileKind::SavedGame);
    ASSERT_EQ(effects.lapsers.size(), 1u);
    // `fresh` is handed over so that the leftovers of one damaged load can be cleared before
    // another.
    LoadEveryDamagedForm("state.bin", fresh, GsFileKind::SavedGame);
}

}  // namespace
}  // namespace flow
