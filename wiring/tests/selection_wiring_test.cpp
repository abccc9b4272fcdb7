// The selection in the installed game: the world's selection calls and its removal reach the interface, which keeps
// its counts and its leader; the start and the end of a game reset and free the unit groups; a saved game keeps the
// groups through a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state_table.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_file.h"
#include "ingame/ingame_state.h"
#include "ingame/input/panel_model.h"
#include "ingame/input/selection.h"
#include "ingame/screen/screen_cells.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/game_state_files.h"
#include "tests/fixtures/tiny_rules.h"
#include "wiring/install_game.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_creation.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

// Runs each test on tiny rules, a flat 12 by 10 map, player side 1 and a headless installed game,
// so a call through the hooks of the world, the flow or the simulation ends in the interface's
// globals, which the tests read directly. Those globals outlive a test, so they are reset before
// and after it.
class SelectionWiringTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        fixtures::LoadTinyRules();
        MakeFlatMap(12, 10);
        core::ResetCells(ingame::InGameStateCells());
        world::PlayerSide = 1;
        InstallGame(Mode::Headless);
    }
    void TearDown() override {
        UninstallGame();
        core::ResetCells(ingame::InGameStateCells());
        ingame::CommPanelRefreshRequested = false;
        ingame::FactoryChoiceLists = {};
        GameStateTest::TearDown();
    }

    // Makes a crate under a chosen number, so that a test can find it again after a load. A
    // refused place fails the test with the placement error but still goes on to the creation,
    // since the fatal form of the check can't stand in a function that returns a value.
    static world::tcrate* Crate(int32_t number, int32_t x, int32_t y) {
        world::tcratecreate r;
        r.id = number;
        r.placed = true;
        // The column counts from the row's own first column, so x is an offset into the row: x = 1
        // in a row that starts at column 4 gives 5.
        r.x = world::MapGrid->rowFirstColumn[static_cast<size_t>(y)] + x;
        r.y = y;
        r.amount = 3;
        r.material = world::Material::Cans;
        EXPECT_TRUE(world::CanCreateCrate(r)) << world::LastPlacementError;
        return world::NewCrateObject(r);
    }
};

TEST_F(SelectionWiringTest, TheWorldsCallsKeepTheCountsAndTheRemovalPicksANewLeaderAtOnce) {
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    // Records in their slots, marked placed (off the grid, which the removal leaves alone for unplaced ones).
    auto human = [](int32_t humanClass) -> world::tclovek& {
        world::tclovek* h = Put<world::tclovek>(0, 1, 3, 3);
        h->placed = true;
        h->humanClass = static_cast<uint8_t>(humanClass);
        return *h;
    };
    world::tclovek& soldier = human(fixtures::tiny::Soldier);
    world::tclovek& engineer = human(fixtures::tiny::Engineer);
    world::tvehicle& vehicle = *Put<world::tvehicle>(0, 1, 7, 6);
    vehicle.placed = true;
    vehicle.control = world::VehicleControl::Manual;
    world::tclovek& driver = human(fixtures::tiny::Soldier);
    // The link is set on both sides. PropagateSelection below is given only the vehicle and has to
    // find the driver from it.
    driver.container = &vehicle;
    vehicle.driver = &driver;
    ASSERT_NE(vehicle.driver.get(), nullptr);
    hooks.SetObjectSelected(&soldier, true);
    EXPECT_EQ(ingame::SelectedCount, 1);
    EXPECT_EQ(world::SingleSelectedObject.get(), &soldier);
    // Occupant and container go through calls of their own but add to the same count, which rises
    // from 1 to 3. With more than one selected there is no single object any more.
    hooks.SetOccupantSelected(&engineer, true);
    hooks.SetContainerSelected(&vehicle, true);
    EXPECT_EQ(ingame::SelectedCount, 3);
    EXPECT_EQ(world::SingleSelectedObject.get(), nullptr);
    hooks.PropagateSelection(&vehicle, true, false);
    EXPECT_TRUE(vehicle.driver->selected);
    EXPECT_EQ(ingame::SelectedCount, 4);
    hooks.SetObjectSelected(&driver, false);  // the removal below leaves a driver off the map
    hooks.PickLeaderOfSelection();
    // The vehicle leads although both people were selected before it, and its stamp is the tick at
    // which it took the lead.
    EXPECT_EQ(world::MainSelectedObject.get(), &vehicle);
    EXPECT_EQ(vehicle.becameMainTick, world::CurrentTick);

    // The main object goes: at once the next leader, and the counts follow the bytes.
    vehicle.placed = false;
    world::RemoveGameObject(vehicle, false);
    ASSERT_NE(world::MainSelectedObject.get(), nullptr);
    // Nothing calls PickLeaderOfSelection again, so the removal itself has to choose the soldier.
    EXPECT_EQ(world::MainSelectedObject.get(), &soldier);
    EXPECT_EQ(ingame::SelectedCount, ingame::CountSelected());
    soldier.placed = false;
    world::RemoveGameObject(soldier, false);
    EXPECT_EQ(world::MainSelectedObject.get(), &engineer);
    EXPECT_EQ(ingame::SelectedCount, ingame::CountSelected());

    // Clearing has three traces to remove: the count, the mark on the object and the main object.
    hooks.ClearSelection();
    EXPECT_EQ(ingame::SelectedCount, 0);
    EXPECT_FALSE(engineer.selected);
    EXPECT_EQ(world::MainSelectedObject.get(), nullptr);
}

TEST_F(SelectionWiringTest, TheStartResetsAndTheEndFreesTheGroups) {
    world::tcrate* crate = Crate(5, 1, 2);
    ingame::UnitGroupOf(4).members = {world::ObjectRef(crate)};
    ingame::UnitGroupOf(4).active = true;
    // Set so that the freeing has a leader to drop along with the members.
    world::MainSelectedObject = crate;
    flow::CurrentGameFlowHooks().FreeUnitGroups();
    EXPECT_TRUE(ingame::UnitGroupOf(4).members.empty());
    EXPECT_EQ(world::MainSelectedObject.get(), nullptr);
    ingame::UnitGroupOf(4).members = {world::ObjectRef(crate)};
    // No object is selected here; the made-up count shows that the reset writes 0 itself.
    ingame::SelectedCount = 3;
    flow::CurrentGameFlowHooks().ResetUnitGroups();
    EXPECT_TRUE(ingame::UnitGroupOf(4).members.empty());
    EXPECT_FALSE(ingame::UnitGroupOf(4).active);
    EXPECT_EQ(ingame::SelectedCount, 0);
}

TEST_F(SelectionWiringTest, AGroupWrittenIntoASavedGameIsReadBackWithoutTheMembersThatAreGone) {
    world::tcrate* a = Crate(5, 1, 2);
    world::tcrate* b = Crate(6, 2, 2);
    world::tcrate* gone = Crate(7, 3, 2);
    // The order 6, 7, 5 is not ascending, so the 6, 5 expected after the load shows that the order
    // is kept and only the middle member dropped.
    ingame::UnitGroupOf(2).members = {world::ObjectRef(b), world::ObjectRef(gone), world::ObjectRef(a)};
    ingame::UnitGroupOf(2).active = true;
    ingame::UnitGroupOf(9).members = {world::ObjectRef(a)};
    // Removed while group 2 still refers to it, so the writing meets a reference to an object that
    // is gone.
    world::RemoveGameObject(*gone, false);
    flow::WriteGameState("", "saved.txt", flow::GsMode::Text);

    world::ResetWorldState();
    MakeFlatMap(12, 10);
    // Emptied before the load, so whatever the groups hold afterwards came from the file.
    flow::CurrentGameFlowHooks().ResetUnitGroups();
    Load("saved.txt", flow::GsMode::Text);
    std::vector<int32_t> numbers;
    for (const world::ObjectRef& member : ingame::UnitGroupOf(2).members) numbers.push_back(member->id);
    EXPECT_EQ(numbers, (std::vector<int32_t>{6, 5}));
    EXPECT_TRUE(ingame::UnitGroupOf(2).active);
    ASSERT_EQ(ingame::UnitGroupOf(9).members.size(), 1u);
    EXPECT_EQ(ingame::UnitGroupOf(9).members[0]->id, 5);
    EXPECT_FALSE(ingame::UnitGroupOf(9).active);
    EXPECT_TRUE(ingame::UnitGroupOf(3).members.empty());

    // The interface's state hooks take no member that reads as gone.
    world::tmapobject* five = world::ObjectAt(5);
    // Taken while 6 still exists; the removal on the next line turns it into a reference that
    // reads as gone. Of the two members handed over, only 5 is kept.
    world::ObjectRef dead(world::ObjectAt(6));
    world::RemoveGameObject(*world::ObjectAt(6), false);
    flow::CurrentInterfaceStateHooks().SetUnitGroup(1, {{dead, world::ObjectRef(five)}, true});
    ASSERT_EQ(ingame::UnitGroupOf(1).members.size(), 1u);
    EXPECT_EQ(ingame::UnitGroupOf(1).members[0].get(), five);
    const flow::UnitGroupState read = flow::CurrentInterfaceStateHooks().UnitGroup(1);
    EXPECT_EQ(read.members.size(), 1u);
    EXPECT_TRUE(read.flag);
}

TEST_F(SelectionWiringTest, TheSimulationsFactoryAndPanelCallsReachTheInterface) {
    world::tbuilding* workshop = Put<world::tbuilding>(0, 1, 3, 3);
    workshop->placed = true;
    workshop->buildingType = fixtures::tiny::Workshop;
    workshop->nation = 1;
    world::MainSelectedObject = workshop;
    sim::SimHooks& hooks = sim::CurrentSimHooks();
    hooks.UpdateFactoryChoices();
    EXPECT_EQ(ingame::FactoryChoiceLists.owner.get(), workshop);
    // Without a main object the same call has to clear the owner, not keep the workshop.
    world::MainSelectedObject = nullptr;
    hooks.UpdateFactoryChoices();
    EXPECT_EQ(ingame::FactoryChoiceLists.owner.get(), nullptr);

    // Both flags start cleared, so each request shows which one it raises: Command the interface's
    // own, Base the world's.
    ingame::CommPanelRefreshRequested = false;
    world::InfoRefreshPending = false;
    hooks.RequestPanelRefresh(sim::Panel::Command);
    EXPECT_TRUE(ingame::CommPanelRefreshRequested);
    EXPECT_FALSE(world::InfoRefreshPending);
    hooks.RequestPanelRefresh(sim::Panel::Base);
    EXPECT_TRUE(world::InfoRefreshPending);
}

}  // namespace
}  // namespace wiring
