// The unit groups of the digit keys and the selection history of PageUp and PageDown, over the fixture of
// selection_fixture.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame/input/selection.h"
#include "ingame/tests/selection_fixture.h"
#include "world/map_grid.h"
#include "world/object_removal.h"

namespace ingame {
namespace {

class SelectionGroupsTest : public SelectionTest {
protected:
    std::string Members(int32_t group) const {
        std::string text;
        for (const world::ObjectRef& member : UnitGroupOf(group).members) {
            text += (text.empty() ? "" : " ") + Name(member.get());
        }
        return text;
    }
};

TEST_F(SelectionGroupsTest, StoreGroupTakesTheMainObjectFirstAndOnlyItsKind) {
    ClickSelect(e, 0, false);
    ClickSelect(a1, MouseShift, false);
    ClickSelect(bk, MouseShift, false);
    StoreGroup(2);
    EXPECT_EQ(Members(2), "e a1");  // the main object first, then the table order; the bunker is a building
    EXPECT_TRUE(UnitGroupOf(2).active);
    // A building made main by Ctrl over a selection with a human: the buildings alone.
    ClickSelect(a1, 0, false);
    ClickSelect(bk, MouseShift, false);
    ClickSelect(bw, MouseShift, false);
    ClickSelect(bk, MouseCtrl, false);
    StoreGroup(3);
    EXPECT_EQ(Members(3), "bk bw");
    // Without a main object the group becomes empty.
    ClearSelection();
    StoreGroup(2);
    EXPECT_EQ(Members(2), "");
}

TEST_F(SelectionGroupsTest, AddingTheSelectionKeepsAMemberOnceAndLeavesTheSelectionAlone) {
    ClickSelect(a1, 0, false);
    ClickSelect(e, MouseShift, false);
    StoreGroup(4);
    ClickSelect(a2, 0, false);
    ClickSelect(e, MouseShift, false);  // e is selected and a member
    zorl::ScriptGameState.mpSelectMsg = true;
    sim::ClearCommandQueue();
    const std::string selected = Selected();
    const int32_t count = SelectedCount;
    const world::tmapobject* single = world::SingleSelectedObject.get();
    AddSelectionToGroup(4);
    EXPECT_EQ(Members(4), "a1 a2 e");
    EXPECT_EQ(Selected(), selected);
    EXPECT_EQ(SelectedCount, count);
    EXPECT_EQ(world::SingleSelectedObject.get(), single);
    sim::CommandText text;
    EXPECT_FALSE(sim::TakeDueCommand(text));  // no selection message either

    // A group without members is stored instead; a first member that is gone gives way to the main object.
    AddSelectionToGroup(5);
    EXPECT_EQ(Members(5), "a2 e");
    UnitGroupOf(6).members = {world::ObjectRef(o1), world::ObjectRef(a1)};
    o1->placed = false;
    world::RemoveGameObject(*o1, false);
    o1 = nullptr;
    AddSelectionToGroup(6);
    EXPECT_EQ(Members(6), "a2 a1 e");
    // Without a main object nothing changes.
    ClearSelection();
    AddSelectionToGroup(6);
    EXPECT_EQ(Members(6), "a2 a1 e");
}

TEST_F(SelectionGroupsTest, SelectAndDeselectAGroup) {
    UnitGroupOf(1).members = {world::ObjectRef(en), world::ObjectRef(a1), world::ObjectRef(v)};
    SelectGroup(1);
    // The enemy is no member the player selects; the vehicle takes its driver along; the first member is no
    // unit of the player's, so the leader is picked: the vehicle.
    EXPECT_EQ(Selected(), "a1 v d");
    EXPECT_EQ(Name(world::MainSelectedObject.get()), "v");
    EXPECT_TRUE(UnitGroupOf(1).active);
    ClickSelect(e, MouseShift, false);
    DeselectGroup(1);
    EXPECT_FALSE(UnitGroupOf(1).active);
    // Only the members are deselected: the driver, who came along, stays; the operational e leads.
    EXPECT_EQ(Selected(), "e d");
    EXPECT_EQ(Name(world::MainSelectedObject.get()), "e");
    // An empty group does nothing.
    SelectGroup(7);
    EXPECT_EQ(Selected(), "e d");
    EXPECT_FALSE(UnitGroupOf(7).active);
}

TEST_F(SelectionGroupsTest, CentreViewOnTheMeanHexOfTheMembers) {
    // Hexes (1, 1), (2, 1) and (15, 1): the mean hex (6, 1), near the corner, where the view is clamped.
    UnitGroupOf(0).members = {world::ObjectRef(a1), world::ObjectRef(a2), world::ObjectRef(en)};
    const world::ScreenPos corner = world::HexToScreen(6, 1);
    world::ViewOrigin = {corner.x - 100, corner.y - 50, 200, 100, 200, 100};
    world::ClampViewToMap();
    const world::ViewState clamped = world::ViewOrigin;
    world::ViewOrigin = {300, 300, 200, 100, 200, 100};
    CentreViewOnGroup(0);
    EXPECT_EQ(world::ViewOrigin.x, clamped.x);
    EXPECT_EQ(world::ViewOrigin.y, clamped.y);

    // A hex in the middle of the map, where nothing clamps but the view's even coordinates.
    a1->x = 20, a1->y = 15;
    UnitGroupOf(8).members = {world::ObjectRef(a1)};
    CentreViewOnGroup(8);
    const world::ScreenPos middle = world::HexToScreen(20, 15);
    EXPECT_EQ(world::ViewOrigin.x, (middle.x - 100) / 2 * 2);
    EXPECT_EQ(world::ViewOrigin.y, (middle.y - 50) / 2 * 2);

    // Off the map, or without existing members, the view stays.
    const world::ViewState before = world::ViewOrigin;
    a1->x = 200;
    CentreViewOnGroup(8);
    UnitGroupOf(9).members = {world::ObjectRef(nullptr)};
    CentreViewOnGroup(9);
    EXPECT_EQ(world::ViewOrigin.x, before.x);
    EXPECT_EQ(world::ViewOrigin.y, before.y);
}

TEST_F(SelectionGroupsTest, ResetAndFreeUnitGroups) {
    UnitGroupOf(3).members = {world::ObjectRef(a1)};
    UnitGroupOf(3).active = true;
    ClickSelect(a1, 0, false);
    FreeUnitGroups();
    EXPECT_EQ(Members(3), "");
    EXPECT_EQ(world::MainSelectedObject.get(), nullptr);
    UnitGroupOf(3).number = 7;
    ResetUnitGroups();
    for (int32_t g = 0; g < UnitGroupCount; ++g) {
        EXPECT_EQ(UnitGroupOf(g).number, g);
        EXPECT_FALSE(UnitGroupOf(g).active);
    }
    for (const core::StateCell& cell : InGameStateCells()) EXPECT_FALSE(cell.hashed) << cell.name;
}

// ---------------------------------------------------------------------------------------------------------------
// History

class SelectionHistoryTest : public SelectionGroupsTest {
protected:
    void Select(world::tmapobject* object) {
        ClickSelect(object, 0, false);
        RecordSelectionHistory();
    }
    std::vector<int32_t> Events() {
        std::vector<int32_t> numbers;
        for (const std::string& call : RecordHooks().Calls()) {
            if (call.starts_with("RaiseScriptEvent(31")) numbers.push_back(std::stoi(call.substr(call.find(',') + 1)));
        }
        RecordHooks().ClearCalls();
        return numbers;
    }
};

TEST_F(SelectionHistoryTest, ThreeSingleSelectionsBackTwiceAndForwardOnce) {
    Select(a1);
    Select(e);
    Select(a2);
    SelectionHistoryBack();
    EXPECT_EQ(Selected(), "e");
    EXPECT_EQ(Name(world::MainSelectedObject.get()), "e");
    SelectionHistoryBack();
    EXPECT_EQ(Selected(), "a1");
    EXPECT_EQ(Name(world::MainSelectedObject.get()), "a1");
    SelectionHistoryBack();  // the first entry: restored again
    EXPECT_EQ(Selected(), "a1");
    EXPECT_EQ(SelectionHistory.position, 1);
    SelectionHistoryForward();
    EXPECT_EQ(Selected(), "e");
    EXPECT_EQ(Name(world::MainSelectedObject.get()), "e");
    // A new record after the current entry drops the newer ones.
    Select(a1);
    EXPECT_EQ(SelectionHistory.position, 3);
    EXPECT_EQ(SelectionHistory.newest, 3);
    SelectionHistoryForward();  // nothing newer
    EXPECT_EQ(Selected(), "a1");
}

// Only a selection of a single object is recorded; with more than one selected, a step back restores the current
// entry.
TEST_F(SelectionHistoryTest, ASelectionOfManyIsNotRecordedAndBackRestoresTheCurrentEntry) {
    ClickSelect(a1, 0, false);
    ClickSelect(a2, MouseShift, false);
    RecordSelectionHistory();
    Select(w);  // the workshop takes its occupants along
    EXPECT_EQ(SelectionHistory.position, 0);
    SelectionHistoryBack();  // an empty history: nothing
    EXPECT_EQ(Selected(), "w o1 o2");
    Select(a1);
    Select(e);
    ClickSelect(a1, MouseShift, false);
    SelectionHistoryBack();
    EXPECT_EQ(SelectionHistory.position, 2);
    EXPECT_EQ(Selected(), "e");
}

// The entry keeps a reference to the record: once the object went and a new record took its number, the entry
// selects neither, and a leader is picked among nothing.
TEST_F(SelectionHistoryTest, AnObjectWhoseNumberNowNamesAnotherRecordIsSkipped) {
    Select(a1);
    Select(e);
    a1->placed = false;
    world::RemoveGameObject(*a1, false);
    world::tclovek* newcomer = Human(1, 1, tiny::Soldier, 100, 100);
    EXPECT_TRUE(SelectionDiffersFromHistory() == false);
    SelectionHistoryBack();
    EXPECT_EQ(SelectionHistory.position, 1);
    EXPECT_FALSE(newcomer->selected);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(world::MainSelectedObject.get(), nullptr);
    // The entry is one that differs from any selection now.
    ClickSelect(newcomer, 0, false);
    EXPECT_TRUE(SelectionDiffersFromHistory());
}

TEST_F(SelectionHistoryTest, TheEleventhRecordPushesTheOldestOut) {
    for (world::tmapobject* unit : std::vector<world::tmapobject*>{a1, a2, e, v2, bk, bw, dp, en, t, a1, a2}) {
        Select(unit);
    }
    EXPECT_EQ(SelectionHistory.position, 10);
    EXPECT_EQ(SelectionHistory.newest, 10);
    auto first = [](int32_t n) { return SelectionHistory.entries[static_cast<size_t>(n - 1)].objects.at(0).get(); };
    EXPECT_EQ(first(1), a2);
    EXPECT_EQ(first(7), en);  // no main object: every selected object is taken
    EXPECT_EQ(SelectionHistory.entries[6].main.get(), nullptr);
    EXPECT_EQ(first(9), a1);
    EXPECT_EQ(first(10), a2);
}

TEST_F(SelectionHistoryTest, TheScriptsHearOfEveryChangeOfTheMainObjectOnce) {
    RecordHooks().ClearCalls();
    Select(a1);
    Select(a1);  // the same selection: no record
    Select(e);
    ClickSelect(e, 0, false);
    RecordSelectionHistory();  // no change
    Select(a1);
    EXPECT_EQ(Events(), (std::vector<int32_t>{1, 3, 1}));
    EXPECT_EQ(SelectionHistory.position, 3);
}

}  // namespace
}  // namespace ingame
