// The player's selection over the fixture of selection_fixture.h: clicks, Shift and Ctrl, double clicks, boxes and
// group keys with the bytes, the main object, the single object, the count and the sounds they leave; the choice of
// the main object; the voices and their draws; the removal hook.
#include "ingame/input/selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ingame/tests/selection_fixture.h"
#include "world/object_predicates.h"

namespace ingame {
namespace {

void Click(world::tmapobject* object, uint8_t flags = 0) {
    ClickSelect(object, flags, false);
}

void Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    GameInput.pressX = x1, GameInput.pressY = y1, GameInput.dragX = x2, GameInput.dragY = y2;
    SelectInBox();
}

struct ScenarioRow {
    const char* name;
    std::function<void()> before;  // after the selection was cleared
    std::function<void()> act;
    std::string selected;
    std::string main;
    std::string single;
    int32_t count;
    std::string sounds;  // played by the act
};

class SelectionScenarioTest : public SelectionTest {
protected:
    std::vector<ScenarioRow> Rows() {
        constexpr uint8_t Shift = MouseShift, Ctrl = MouseCtrl, Double = MouseDoubleClick;
        auto nothing = [] {};
        return {
            {"a click selects the unit and makes it main", nothing, [&] { Click(a1); }, "a1", "a1", "a1", 1, ""},
            {"a vehicle click takes its driver along", nothing, [&] { Click(v); }, "v d", "v", "none", 2,
             "Vehicles\\Select\\AlduriumRocket.wav"},
            {"clicking the driver selects the vehicle too", nothing, [&] { Click(d); }, "v d", "d", "none", 2, ""},
            {"Ctrl on a selected unit only makes it main",
             [&] {
                 Click(a1);
                 Click(e, Shift);
             },
             [&] { Click(e, Ctrl); }, "a1 e", "e", "none", 2, ""},
            {"Ctrl on an unselected unit does nothing", [&] { Click(a1); }, [&] { Click(e, Ctrl); }, "a1", "a1", "a1",
             1, ""},
            {"a corpse is selected alone", [&] { Click(a1); }, [&] { Click(c); }, "c", "none", "c", 1, ""},
            {"Shift on a depot does nothing", [&] { Click(a1); }, [&] { Click(dp, Shift); }, "a1", "a1", "a1", 1, ""},
            {"Shift on a bunker adds it", [&] { Click(a1); }, [&] { Click(bk, Shift); }, "a1 bk", "a1", "none", 2, ""},
            {"Shift on a breastwork adds it", [&] { Click(a1); }, [&] { Click(bw, Shift); }, "a1 bw", "a1", "none", 2,
             ""},
            {"the factory passes its byte to both extensions", nothing, [&] { Click(f); }, "f x1 x2", "f", "none", 3,
             "Buildings\\select\\factory.wav"},
            {"an extension takes its factory along and leaves the other extension", [&] { Click(f); },
             [&] { Click(x1); }, "f x1", "x1", "none", 2, "Buildings\\select\\track.wav"},
            {"a building click takes its occupants", nothing, [&] { Click(w); }, "w o1 o2", "w", "none", 3, ""},
            {"an occupant clicked takes its building", nothing, [&] { Click(o1); }, "w o1", "o1", "none", 2, ""},
            {"an enemy is selected alone and is no main object", nothing, [&] { Click(en); }, "en", "none", "en", 1,
             ""},
            {"Shift adds nothing to an enemy's selection", [&] { Click(en); }, [&] { Click(a1, Shift); }, "en", "none",
             "en", 1, ""},
            {"a tiger clicked plays its sound", nothing, [&] { Click(t); }, "t", "none", "t", 1,
             "Nature\\tiger\\selekce.wav"},
            // a1 and e lie inside the box, the workshop and its occupants on its edge and inside.
            {"a box toggles: a unit inside that was selected is deselected", [&] { Click(a1); },
             [&] { Box(250, 150, 50, 50); }, "e", "e", "e", 1, ""},
            // e, v (with d) and v2 inside; the workshop, its occupants, the enemy and the tiger are left out.
            {"a box takes vehicles with their drivers, no buildings, occupants or others' units", nothing,
             [&] { Box(150, 50, 350, 250); }, "e v d v2", "v", "none", 4, "Vehicles\\Select\\AlduriumRocket.wav"},
            {"a double click in the view takes the like units inside it and those in containers", [&] { Click(a1); },
             [&] { Click(a1, Double); }, "a1 v d", "a1", "none", 3, ""},
            {"a double click on a face box takes every like unit of the side", [&] { Click(a1); },
             [&] { ClickSelect(a1, Double, true); }, "a1 a2 v d", "a1", "none", 4, ""},
            {"a double click on a vehicle of weapon 8 takes no other vehicle", [&] { Click(v); },
             [&] { Click(v, Double); }, "v d", "v", "none", 2, "Vehicles\\Select\\AlduriumRocket.wav"},
            {"a group key selects the group with its first member main",
             [&] {
                 Click(a1);
                 Click(e, Shift);
                 StoreGroup(1);
                 ClearSelection();
             },
             [&] { SelectGroup(1); }, "a1 e", "a1", "none", 2, ""},
        };
    }
};

TEST_F(SelectionScenarioTest, ClicksBoxesDoubleClicksAndGroupKeys) {
    for (const ScenarioRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        ClearSelection();
        row.before();
        Sounds();
        row.act();
        EXPECT_EQ(Selected(), row.selected);
        EXPECT_EQ(Name(world::MainSelectedObject.get()), row.main);
        EXPECT_EQ(Name(world::SingleSelectedObject.get()), row.single);
        EXPECT_EQ(SelectedCount, row.count);
        EXPECT_EQ(Sounds(), row.sounds);
    }
}

TEST_F(SelectionTest, LikeObjectsByWeaponGroupArmsAndKinds) {
    // The weapon groups as the double click reads them; a weapon in none of them.
    EXPECT_EQ(LikeWeaponGroup(3), LikeWeaponGroup(46));
    EXPECT_EQ(LikeWeaponGroup(2), LikeWeaponGroup(43));
    EXPECT_NE(LikeWeaponGroup(3), LikeWeaponGroup(2));
    EXPECT_EQ(LikeWeaponGroup(11), LikeWeaponGroup(30));
    EXPECT_NE(LikeWeaponGroup(13), LikeWeaponGroup(12));
    EXPECT_EQ(LikeWeaponGroup(8), LikeWeaponGroup(48));
    EXPECT_EQ(LikeWeaponGroup(1), -1);
    EXPECT_EQ(LikeWeaponGroup(0), -1);

    struct Row {
        const char* name;
        int32_t clickedWeapon, clickedShot, candidateWeapon, candidateShot;
        bool candidateOperational;
        bool like;
    };
    const Row rows[] = {
        {"one group", 3, 1, 46, 1, true, true},
        {"two groups", 3, 1, 2, 1, true, false},
        {"the candidate not operational", 3, 1, 46, 1, false, false},
        {"a candidate of weapon 48", 8, 1, 48, 1, true, false},
        {"no group, both armed", 1, 1, 55, 1, true, true},
        {"no group, one armed", 1, 1, 55, 0, true, false},
        {"no group against a grouped weapon, both unarmed", 1, 0, 12, 0, true, true},
    };
    world::tvehicle* other = Put<world::tvehicle>(19, 1, 7, 7);
    other->placed = true;
    other->control = world::VehicleControl::Computer;
    v2->weapon = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        v2->weapon = static_cast<uint8_t>(row.clickedWeapon), v2->shotKind = static_cast<uint8_t>(row.clickedShot);
        other->weapon = static_cast<uint8_t>(row.candidateWeapon);
        other->shotKind = static_cast<uint8_t>(row.candidateShot);
        other->lives = row.candidateOperational ? 1000 : 100;
        EXPECT_EQ(IsLikeObject(v2, other), row.like);
    }
    EXPECT_TRUE(IsLikeObject(a1, a2));
    EXPECT_FALSE(IsLikeObject(a1, e));
    EXPECT_FALSE(IsLikeObject(a1, v));
    EXPECT_TRUE(IsLikeObject(bk, bk));
    EXPECT_FALSE(IsLikeObject(bk, bw));
    EXPECT_FALSE(IsLikeObject(dp, dp));  // only breastworks, bunkers and turrets gather
}

TEST_F(SelectionTest, StrictlyInsideLeavesTheEdgesOut) {
    const core::Rectangle box{50, 150, 250, 50};  // corners in any order
    EXPECT_TRUE(StrictlyInside(51, 51, box));
    EXPECT_TRUE(StrictlyInside(249, 149, box));
    EXPECT_FALSE(StrictlyInside(50, 100, box));
    EXPECT_FALSE(StrictlyInside(250, 100, box));
    EXPECT_FALSE(StrictlyInside(100, 150, box));
    EXPECT_FALSE(StrictlyInside(100, 50, box));
}

TEST_F(SelectionTest, LeaderPriorityByKindImportanceClassAndWeapon) {
    EXPECT_EQ(LeaderPriority(nullptr), -10);
    a1->importance = 7;
    EXPECT_EQ(LeaderPriority(a1), 7);
    world::tclovek* ape = Human(20, 1, tiny::Apeman, 0, 0);
    EXPECT_EQ(LeaderPriority(ape), -1);
    ape->importance = 3;
    EXPECT_EQ(LeaderPriority(ape), 3);
    EXPECT_EQ(LeaderPriority(e), 0);
    for (int32_t weapon = 0; weapon <= 60; ++weapon) {
        v2->weapon = static_cast<uint8_t>(weapon);
        EXPECT_EQ(LeaderPriority(v2), world::IsNonCombatWeapon(weapon) ? -2 : 10000) << weapon;
    }
    for (int32_t weapon : {1, 11, 12, 13, 15, 30, 32, 49, 51, 52, 55}) EXPECT_TRUE(world::IsNonCombatWeapon(weapon));
    EXPECT_EQ(LeaderPriority(f), -10);
}

// Over the selected objects in table order: operational first, then the higher priority, then the later
// became-main tick, which also beats a higher priority.
TEST_F(SelectionTest, PickLeaderOfSelectionReadsTheRulesInTheirOrder) {
    struct Unit {
        world::tclovek* human;
        int16_t importance;
        int32_t tick;
        bool operational;
    };
    struct Row {
        const char* name;
        std::vector<Unit> units;  // selected, in table order
        std::string leader;
    };
    const std::vector<Row> rows = {
        {"the operational before the one that is not", {{a1, 5, 0, false}, {a2, 0, 0, true}}, "a2"},
        {"a unit that is not operational still wins on priority", {{a1, 0, 0, true}, {a2, 5, 0, false}}, "a2"},
        {"the higher priority among operational units", {{a1, 3, 0, true}, {a2, 5, 0, true}}, "a2"},
        {"a lower priority keeps nothing", {{a1, 5, 0, true}, {a2, 3, 0, true}}, "a1"},
        {"the later tick among equals", {{a1, 0, 9, true}, {a2, 0, 4, true}}, "a1"},
        {"the later tick among equals, the other way", {{a1, 0, 4, true}, {a2, 0, 9, true}}, "a2"},
        {"the later tick over a higher priority", {{a1, 5, 1, true}, {a2, 0, 9, true}}, "a2"},
        {"none operational: the first is taken", {{a1, 0, 0, false}, {a2, 0, 0, false}}, "a1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearSelection();
        for (const Unit& u : row.units) {
            u.human->importance = u.importance;
            u.human->sleepTicks = u.operational ? 0 : 5;
            SetObjectSelected(u.human, true);
            u.human->becameMainTick = u.tick;
        }
        PickLeaderOfSelection();
        EXPECT_EQ(Name(world::MainSelectedObject.get()), row.leader);
        EXPECT_EQ(world::MainSelectedObject->becameMainTick, world::CurrentTick);
    }
    // The vehicle outranks the humans; a vehicle of a non-combat weapon does not.
    a1->sleepTicks = 0;
    ClearSelection();
    SetObjectSelected(a1, true);
    SetObjectSelected(v2, true);
    PickLeaderOfSelection();
    EXPECT_EQ(Name(world::MainSelectedObject.get()), "v2");
    v2->weapon = 12;
    v2->becameMainTick = 0;  // it became main above
    PickLeaderOfSelection();
    EXPECT_EQ(Name(world::MainSelectedObject.get()), "a1");
}

// The counts follow the bytes; a deselected object's selected-by counter of 1 is cleared, a larger one kept; while
// the scripts ask for them every change posts its selection message.
TEST_F(SelectionTest, SelectedBytesKeepTheCountsAndPostTheSelectionMessages) {
    zorl::ScriptGameState.mpSelectMsg = true;
    SetObjectSelected(a1, true);
    SetObjectSelected(a1, true);  // no change: nothing
    EXPECT_EQ(Name(world::SingleSelectedObject.get()), "a1");
    SetObjectSelected(e, true);
    EXPECT_EQ(world::SingleSelectedObject.get(), nullptr);
    EXPECT_EQ(SelectedCount, 2);
    a1->selectMarks = 1;
    e->selectMarks = 2;
    SetObjectSelected(a1, false);
    SetObjectSelected(e, false);
    EXPECT_EQ(a1->selectMarks, 0);
    EXPECT_EQ(e->selectMarks, 2);
    EXPECT_EQ(SelectedCount, 0);
    std::vector<std::string> posted;
    sim::CommandText text;
    while (sim::TakeDueCommand(text)) posted.emplace_back(text.View());
    EXPECT_EQ(posted, (std::vector<std::string>{"000100>10001:0001 par:0001 ", "000100>10001:0003 par:0001 ",
                                                "000100>00001:0001 par:0001 ", "000100>00001:0003 par:0001 "}));
}

// The voices draw on the machine-local stream: a click on the vehicle takes one draw (its driver became selected;
// a vehicle says nothing as it becomes main), a click on a human two (selected, then main), a tiger none; stream 7
// is never drawn.
TEST_F(SelectionTest, SelectionVoicesDrawOnTheMachineLocalStreamOnly) {
    core::SeedRandomStreams(5);
    const uint32_t stream7 = core::RandomStreamSeed(7);
    struct Row {
        const char* name;
        world::tmapobject* clicked;
        int32_t draws;
    };
    for (const Row& row : {Row{"the vehicle", v, 1}, Row{"a human", a1, 2}, Row{"the tiger", t, 0}}) {
        SCOPED_TRACE(row.name);
        ClearSelection();
        core::SeedMachineLocalRandom(77);
        Click(row.clicked);
        EXPECT_EQ(core::MachineLocalRandom(1 << 30), LocalDrawAfter(77, row.draws, 1 << 30));
        EXPECT_EQ(core::RandomStreamSeed(7), stream7);
    }
}

// The 7 % voice of a human that became selected and the 80 % voice of a new main human, by the draws' values.
TEST_F(SelectionTest, SelectionVoicesSpeakBelowTheirChances) {
    auto seedWhere = [](auto&& wanted) {
        for (uint32_t seed = 1;; ++seed) {
            if (wanted(LocalDrawAfter(seed, 0, 100), LocalDrawAfter(seed, 1, 100))) return seed;
        }
    };
    struct Row {
        const char* name;
        uint32_t seed;
        std::vector<std::string> said;
    };
    const std::vector<Row> rows = {
        {"both",
         seedWhere([](int32_t a, int32_t b) { return a < 7 && b < 80; }),
         {"SayExclamation(0, #1, 0, 0, 0)", "SayExclamation(0, #1, 0, 0, 0)"}},
        {"the main voice only",
         seedWhere([](int32_t a, int32_t b) { return a >= 7 && b < 80; }),
         {"SayExclamation(0, #1, 0, 0, 0)"}},
        {"neither", seedWhere([](int32_t a, int32_t b) { return a >= 7 && b >= 80; }), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearSelection();
        RecordHooks().ClearCalls();
        core::SeedMachineLocalRandom(row.seed);
        Click(a1);
        std::vector<std::string> said;
        for (const std::string& call : RecordHooks().Calls()) {
            if (call.starts_with("SayExclamation")) said.push_back(call);
        }
        EXPECT_EQ(said, row.said);
    }
}

// Every change of a selected byte since the last refresh asks for the command panel's refresh; none without one.
TEST_F(SelectionTest, RefreshAsksForTheCommandPanelOnlyAfterAChange) {
    Click(a1);
    EXPECT_TRUE(CommPanelRefreshRequested);
    CommPanelRefreshRequested = false;
    RefreshSelection();
    EXPECT_FALSE(CommPanelRefreshRequested);
    Click(a1, MouseCtrl);  // only makes it main again
    EXPECT_FALSE(CommPanelRefreshRequested);
    Click(e, MouseShift);
    EXPECT_TRUE(CommPanelRefreshRequested);
}

// The world's removal hook: a removed selected object leaves the counts right, without a selection message for a
// record that goes; the main object removed gives a new leader at once.
TEST_F(SelectionTest, ForgettingARemovedObjectKeepsTheCountsAndPicksANewLeader) {
    zorl::ScriptGameState.mpSelectMsg = true;
    Click(a1);
    Click(e, MouseShift);
    Click(a2, MouseShift);
    sim::ClearCommandQueue();
    ForgetRemovedObject(*e);
    EXPECT_EQ(SelectedCount, 2);
    EXPECT_EQ(SelectedCount, CountSelected());
    EXPECT_FALSE(e->selected);
    sim::CommandText text;
    EXPECT_FALSE(sim::TakeDueCommand(text));
    EXPECT_EQ(Name(world::MainSelectedObject.get()), "a1");
    ForgetRemovedObject(*a1);
    EXPECT_EQ(Name(world::MainSelectedObject.get()), "a2");
    EXPECT_EQ(SelectedCount, 1);
    // One object left: deselecting it and selecting another makes that one single again.
    SetObjectSelected(a2, false);
    SetObjectSelected(o1, true);
    EXPECT_EQ(Name(world::SingleSelectedObject.get()), "o1");
}

}  // namespace
}  // namespace ingame
