// The one game-state hash over every table: what each table marks as hashed changes it, what differs between the
// machines of a game does not, and the field order of the streams' and the simulation's tables is the one computed
// apart from the code.
#include "gameflow/game_state_hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ai/ai_cells.h"
#include "ai/task_records.h"
#include "ai/task_table.h"
#include "core/random_streams.h"
#include "engine/engine_cells.h"
#include "gameflow/area_sections.h"
#include "gameflow/campaign_store.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "script/script_cells.h"
#include "script/script_game_state.h"
#include "script/script_state.h"
#include "script/threads.h"
#include "script/values.h"
#include "simulation/damage.h"
#include "simulation/delayed_events.h"
#include "simulation/simulation_cells.h"
#include "simulation/wild_creatures.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/make_way_requests.h"
#include "world/object_removal.h"
#include "world/object_table.h"

namespace flow {
namespace {

// Checks what moves the game-state hash and what must leave it alone. Some tests rebuild one fixed
// state for each case, apply a single change and compare the hash with the one before; others
// build two worlds that differ as two machines of one game may and expect equal hashes. The last
// hashes two tables of a fixed fixture and compares the result with a constant. The tables are
// global, so the tests reset them before building and TearDown resets them again.
class GameStateHashTest : public fixtures::WorldTest {
protected:
    // ResetEveryTable leaves the random streams alone, so they are reset separately, and both are
    // done before the base class takes its own part down.
    void TearDown() override {
        ResetEveryTable();
        core::ResetRandomStreams();
        WorldTest::TearDown();
    }
    static void ResetEveryTable() {
        world::ResetWorldState();
        core::ResetCells(sim::SimulationStateCells());
        core::ResetCells(zorl::ScriptStateCells());
        core::ResetCells(ai::GroupTaskStateCells());
        core::ResetCells(engine::EngineStateCells());
        core::ResetCells(FlowStateCells());
    }
    // Seeded streams, a delayed effect, a live script thread and a script variable.
    static void BuildState() {
        // The reset and the fixed seed 31 make the state repeatable: two calls must give the same
        // hash, which the first test asserts before each change.
        ResetEveryTable();
        core::SeedRandomStreams(31);
        sim::AddDelayedEvent(10, 5, nullptr, {1, 2, 3}, 4, 5, 0, -1, -1);
        zorl::alloc_thread()->live = true;
        zorl::set_var_int(zorl::ScriptVariables().module.emplace_back(), 3);
    }
};

TEST_F(GameStateHashTest, HashedCellsOfEveryTableChangeItAndTheMachinesOwnCellsDoNot) {
    BuildState();
    // Taken once for the whole table of cases, which works because BuildState gives the same state
    // again for each of them.
    const uint64_t base = GameStateHash();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool changes;
    };
    // A change has to set something other than what BuildState left, as the script variable going
    // from 3 to 4. The cases also use module[0] and the heads of the thread and event lists
    // without a check, so BuildState must have made them.
    const Case cases[] = {
        {"the path search budget", [] { sim::PathSearchBudget = 40; }, true},
        {"a delayed effect's due", [] { sim::DelayedEventList->due = 11; }, true},
        {"a script variable", [] { zorl::set_var_int(zorl::ScriptVariables().module[0], 4); }, true},
        {"a thread's wait", [] { zorl::ThreadList->waitTicks = 5; }, true},
        {"a game-flow cell", [] { AreaListActive = 1; }, true},
        {"a group task", [] { ai::McAllocate(); }, true},
        {"the strength weights", [] { ai::McWeights.w1[0] = 1.0; }, true},
        {"a value of the campaign store",
         [] {
             // The variable v is gone when the hash is taken, so the difference has to come from
             // what StoreVariable kept under the name.
             zorl::ScopedVar v;
             zorl::set_var_int(v.v, 1);
             StoreVariable("carried", v.v, 0);
         },
         true},
        {"stream 6's seed", [] { core::SetRandomStreamSeed(6, core::RandomStreamSeed(6) + 1); }, true},
        {"a world cell", [] { world::CurrentTick = 9; }, true},
        {"the viewing side", [] { world::ViewingSide = 3; }, false},
        {"the ground pack's name", [] { GroundPakName = "other.pak"; }, false},
        {"stream 4's seed", [] { core::SetRandomStreamSeed(4, core::RandomStreamSeed(4) + 1); }, false},
        {"a draw of the machine-local stream", [] { core::MachineLocalRandom(1000); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildState();
        // Fails if an earlier case left something behind that BuildState does not undo, which
        // would otherwise be mistaken for the effect of this case.
        ASSERT_EQ(GameStateHash(), base);
        c.change();
        EXPECT_EQ(GameStateHash() != base, c.changes);
    }
}

// The cells the simulation writes each change the hash; the wall-clock stamps, the selection, the voice flags and
// the scratch of the creature scans do not. Each case starts from a world with a human, a vehicle and a building.
TEST_F(GameStateHashTest, TheCellsTheSimulationWritesChangeItAndItsScratchAndStampsDoNot) {
    using namespace world;
    struct Case {
        const char* name;
        std::function<void()> change;
        bool changes;
    };
    // The cases capture these pointers by reference and are written down while they are still
    // null. build() fills them anew before each change runs, so a case meets the records of its
    // own world.
    tclovek* human = nullptr;
    tvehicle* vehicle = nullptr;
    tbuilding* building = nullptr;
    const auto build = [&] {
        BuildState();
        human = NewNumberedRecord<tclovek>(0);
        human->side = 1;
        vehicle = NewNumberedRecord<tvehicle>(0);
        building = NewNumberedRecord<tbuilding>(0);
    };
    const Case cases[] = {
        {"a burst's shots left", [&] { vehicle->burstLeft = 2; }, true},
        {"the reload left", [&] { human->reloadLeft = 3; }, true},
        {"the shot phase", [&] { building->shotPhase = 1; }, true},
        {"the turret angle", [&] { vehicle->turretAngle = 7; }, true},
        // A saved game holds no hull angle: only the Behemoth's and its turrets' turn and count.
        {"an ordinary vehicle's hull angle", [&] { vehicle->hullAngle = 6; }, false},
        {"a Behemoth's hull angle",
         [&] {
             vehicle->vehicleType = VehicleType::Behemoth;
             // The new vehicle type may move the hash by itself, so a second base is taken after
             // it; the check below then depends on the hull angle alone.
             const uint64_t before = GameStateHash();
             vehicle->hullAngle = 6;
             EXPECT_NE(GameStateHash(), before);
         },
         true},
        {"a turret vehicle's hull angle",
         [&] {
             vehicle->chassis = TurretVehicleChassis;
             // As with the Behemoth, the hash is taken again after the chassis has changed, to
             // single out the angle.
             const uint64_t before = GameStateHash();
             vehicle->hullAngle = 6;
             EXPECT_NE(GameStateHash(), before);
         },
         true},
        {"the aim hold", [&] { human->aimHold = 4; }, true},
        {"the fire target's number", [&] { human->fireTargetId = 2; }, true},
        {"a creature's taming counter", [&] { human->apemanParams[2] = 100; }, true},
        {"the laid charge's marker", [&] { human->chargeMarker = 1; }, true},
        {"a map marker", [&] { MapMarkerList.entries[1].kind = 3, MapMarkerList.count = 1; }, true},
        {"a make-way request", [&] { NewMakeWayRequest(*human); }, true},
        {"a corpse left on the map", [] { PushCorpse(std::make_unique<tcorpse>())->age = 3; }, true},
        {"the end of the world", [] { Armageddon = true; }, true},
        {"the world pass's first object", [] { sim::WorldPassStart = 3; }, true},
        {"the delayed effects' order",
         [] {
             // The same two effects, the other way round.
             sim::ClearDelayedEvents();
             // The base state got its effects as 10 and then 12. Here 12 goes in before 10, so the
             // list holds the same two effects and differs in their order.
             sim::AddDelayedEvent(12, 5, nullptr, {1, 2, 3}, 4, 5, 0, -1, -1);
             sim::AddDelayedEvent(10, 5, nullptr, {1, 2, 3}, 4, 5, 0, -1, -1);
         },
         true},
        {"stream 16's seed", [] { core::SetRandomStreamSeed(16, core::RandomStreamSeed(16) + 1); }, true},
        {"a building's completion time", [&] { building->completedAt = 1234; }, false},
        {"a production alert's end", [&] { building->alertUntilMs = 99; }, false},
        {"a hit's flash", [&] { human->hitFlashMs = 50; }, false},
        {"the selection", [&] { human->selected = true, human->selectMarks = 2; }, false},
        {"the lives-changed flag", [] { sim::LivesChanged = !sim::LivesChanged; }, false},
        {"the voice flags", [] { sim::VoicePriorityCall = true, sim::RadiationVoiceCall = true; }, false},
        {"the creature scan's scratch", [&] { sim::NearbyObjects.objects[0] = human, sim::NearbyObjects.count = 1; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        // A second effect beside the one from BuildState, added before the base hash is taken;
        // with one effect the order case would have nothing to swap.
        sim::AddDelayedEvent(12, 5, nullptr, {1, 2, 3}, 4, 5, 0, -1, -1);
        const uint64_t base = GameStateHash();
        c.change();
        EXPECT_EQ(GameStateHash() != base, c.changes);
        // The scratch list may hold the human of this case, whose record the next build()
        // replaces, so the pointer is dropped here and the flags are put back.
        sim::NearbyObjects = {};
        sim::LivesChanged = sim::VoicePriorityCall = sim::RadiationVoiceCall = false;
    }
}

// A dead character's record is kept only where the player lost the character: the world of a side-2 player and
// that of a side-3 player hash alike after a side-2 human dies in a multiplayer game.
TEST_F(GameStateHashTest, ADeadCharactersRecordKeptOnOneMachineLeavesTheHashAlike) {
    uint64_t hashes[2] = {};
    for (int32_t player : {2, 3}) {
        ResetEveryTable();
        world::MultiplayerGame = true;
        world::GameRunning = true;
        // PlayerSide differs between the two runs, so equal hashes also show that it is not part
        // of the hash.
        world::PlayerSide = player;
        auto* human = world::NewNumberedRecord<world::tclovek>(0);
        human->side = 2;
        human->name = "Ann";
        world::NewNumberedRecord<world::tvehicle>(0)->side = 3;
        world::RemoveGameObject(*human, true);
        // Players 2 and 3 go to places 0 and 1.
        hashes[player - 2] = GameStateHash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(GameStateHashTest, AMultiplayerGameWonOnOneMachineAndLostOnAnotherHashesAlike) {
    uint64_t hashes[2] = {};
    for (int32_t code : {11, 10}) {
        ResetEveryTable();
        // The outcome is stored twice, in GameResult and as the one item of the script's mission
        // result list, and neither may tell codes 10 and 11 apart.
        GameResult = code;
        zorl::tvar& result = zorl::ScriptGameState.missionResult;
        zorl::set_var_empty_list(result);
        // A null cursor starts the append on the list that was emptied just above.
        zorl::ListNode* cursor = nullptr;
        zorl::list_append_int(result, cursor, code);
        hashes[code - 10] = GameStateHash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    // A single-player victory is another end than a defeat.
    ResetEveryTable();
    GameResult = 1;
    const uint64_t won = GameStateHash();
    // No reset in between, so GameResult going from 1 to 2 is the whole difference.
    GameResult = 2;
    EXPECT_NE(GameStateHash(), won);
    ResetEveryTable();
}

// Computed by gameflow/tests/game_state_hash_model.py.
constexpr uint64_t StreamsAndSimulationHash = 12323271589328643225ull;

TEST_F(GameStateHashTest, TheStreamsAndSimulationTablesOfAFixedFixtureHashToTheValueComputedApart) {
    ResetEveryTable();
    core::ResetRandomStreams();
    core::SetRandomStreamSeed(6, 1234567);
    core::SetRandomStreamSeed(11, 89);
    sim::PathSearchBudget = 40;
    // The three effects differ in their numbers, have negative values among them, and one is
    // marked done, so that sign, order and the flag all enter the value.
    sim::AddDelayedEvent(10, 5, nullptr, {100, 200, 300}, 7, 8, 0, -1, 4);
    sim::AddDelayedEvent(20, 13, nullptr, {-5, 6, 0}, 2, 3, 1, 12, 2);
    sim::AddDelayedEvent(30, 9, nullptr, {0, 0, 7}, 4, 5, 6, -1, -1)->done = true;
    core::StateHasher h;
    // One hasher takes both tables in turn, streams first, and the constant holds for this order.
    // GameStateHash is not used here because it would bring in the other tables.
    core::HashCells(h, core::RandomStreamCells());
    core::HashCells(h, sim::SimulationStateCells());
    EXPECT_EQ(h.Value(), StreamsAndSimulationHash);
}

}  // namespace
}  // namespace flow
