// Capturing a vehicle, boarding it, seating a driver and leaving it on a small bare map: numbers and slots, events
// and experience, orders, selection, references, and the vision counters, which must match a fresh recount after
// every step.
#include "world/boarding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_upgrades.h"
#include "world/sight.h"
#include "world/stats_history.h"
#include "world/tests/predicate_fixture.h"
#include "world/unit_stats.h"

namespace world {
namespace {

// The upgrade of a human's sight.
constexpr size_t HumanSightUpgrade = 30;

// Builds small scenes of walkers and cars, runs one boarding operation on them, and compares the
// objects, the map cells and the recorded hook calls. Setup raises a global upgrade level, and
// teardown puts the saved table back so that it does not reach other tests.
class BoardingTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        hooks_ = &RecordHooks();
        MakeFlatMap(24, 24);
        RebuildMovementData();
        ClearStatsHistory();
        // HasEvent reads the last sample of a side's history, so each list needs one before any
        // event is looked up.
        for (auto& list : StatsHistory) list->emplace_back();
        savedUpgrades_ = Upgrades;
        Upgrades[HumanSightUpgrade].level.fill(4);
    }
    void TearDown() override {
        Upgrades = savedUpgrades_;
        PredicateTest::TearDown();
    }

    // Everything goes and the map is made again, for the next case of a table.
    void ClearWorldForCase() {
        // The recorded hook calls are not cleared here; loops that compare whole call lists clear
        // them at the start of a case.
        ClearWorld();
        MainSelectedObject = nullptr;
        MakeFlatMap(24, 24);
        RebuildMovementData();
    }

    // Returns a soldier standing on the map. The stats are computed and the placed flag is set
    // before the cell is taken, so placing works on a finished unit.
    static tclovek* Walker(int32_t x, int32_t y, int32_t side = 1) {
        tclovek* h = Human(HumanClass::Soldier, side, x, y);
        h->unitSize = 1;
        h->lives = 1000;
        RecomputeObjectStats(*h);
        h->placed = true;
        PlaceObjectOnMap(*h, true);
        return h;
    }
    // Returns an unarmed, driverless vehicle under manual control, prepared in the same order as a
    // walker. Its side matters to the caller: a side other than 1 makes boarding or capture change
    // the owner.
    static tvehicle* Car(int32_t x, int32_t y, int32_t side) {
        tvehicle* v = Vehicle(VehicleControl::Manual, side, x, y);
        v->unitSize = 1;
        v->weapon = 0;
        v->lives = 1000;
        RecomputeVehicleStats(*v);
        v->placed = true;
        PlaceObjectOnMap(*v, true);
        return v;
    }
    // Appends to the end of the queue, so successive calls give the orders in the sequence they
    // will be carried out. A null target makes an order that Orders prints as its bare letter.
    static OrderNode* Order(tmapobject& o, char letter, tmapobject* target, int32_t x = 0) {
        OrderNode* node = AddOrder(o, false);
        node->letter = static_cast<uint8_t>(letter);
        node->target = target;
        node->x = x;
        return node;
    }
    // The queue as letters, each followed by "#" and its target's number when it has one.
    static std::string Orders(const tmapobject& o) {
        std::string text;
        // An order t aimed at object 5 followed by an M without a target reads "t#5 M"; an empty
        // queue gives an empty string.
        for (const OrderNode* n = o.orders; n != nullptr; n = n->next) {
            if (!text.empty()) text += ' ';
            text += static_cast<char>(n->letter);
            if (n->target.get() != nullptr) text += "#" + std::to_string(n->target->id);
        }
        return text;
    }
    // The counters left by the operations equal those a recount from scratch gives.
    static void ExpectVisionAsRecounted() {
        // The copy has to come first, since the recount overwrites the counters. It also means
        // that a later step starts from recounted values.
        const std::vector<int32_t> before = VisionCounters();
        RecomputeVision();
        EXPECT_TRUE(before == VisionCounters());
    }
    static bool HasEvent(int32_t side, int32_t kind, int32_t value) {
        // Only the newest sample is searched, and a null event list counts as no events.
        const StatsSample& sample = StatsHistory[static_cast<size_t>(side)]->back();
        if (sample.events == nullptr) return false;
        for (const StatsEvent& e : *sample.events) {
            if (e.kind == kind && e.value == value) return true;
        }
        return false;
    }
    // Looks for one exact call within a group and ignores the others. Tests that must rule out
    // extra calls compare the whole list instead.
    bool Called(fixtures::HookGroup group, const std::string& text) const {
        for (const std::string& call : hooks_->Calls(group)) {
            if (call == text) return true;
        }
        return false;
    }
    static std::string Num(const tmapobject* o) { return "#" + std::to_string(o->id); }

    fixtures::RecordingWorldHooks* hooks_ = nullptr;
    decltype(Upgrades) savedUpgrades_{};
};

// ---------------------------------------------------------------------------------------------------------------
// Capture

TEST_F(BoardingTest, CapturingAnOwnVehicleOnlyRecoloursIt) {
    tclovek* h = Walker(10, 10, 1);
    tvehicle* v = Car(12, 10, 1);
    const int32_t number = v->id;
    Order(*v, 'M', nullptr, 3);
    hooks_->ClearCalls();
    CaptureObject(*h, *v);
    EXPECT_EQ(v->id, number);
    EXPECT_EQ(ObjectAt(number), v);
    // The vehicle was created last, so the count equals its number; a renumbering would have
    // raised the count.
    EXPECT_EQ(ObjectCount(), number);
    // The order survives here, whereas a capture from another side empties the queue.
    EXPECT_EQ(Orders(*v), "M");
    EXPECT_FALSE(ObjectsChanged);
    EXPECT_EQ(hooks_->Calls(fixtures::HookGroup::Scripts).size(), 0u);
    EXPECT_EQ(hooks_->Calls(fixtures::HookGroup::Drawing),
              (std::vector<std::string>{"recolor_vehicle_palettes(" + Num(v) + ")"}));
}

TEST_F(BoardingTest, CapturingAnotherSidesVehicleRenumbersItAndTellsEveryone) {
    struct Case {
        const char* name;
        uint8_t attitude;  // of the capturer's side to the old side
        int32_t task;      // the capturer's group task
        int32_t experience;
    };
    // Experience is gained only in the case with attitude 2. The task case is separate because a
    // nonzero group task is what brings the extra call to the Tasks hooks.
    const Case cases[] = {
        {"an enemy's", 2, 0, 3000},
        {"a neutral's", 0, 0, 0},
        {"a friend's, by a unit of a group task", 1, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks_->ClearCalls();
        // The first index is the capturer's side and the second the owner's.
        SideAttitudes[1][3] = c.attitude;
        tclovek* capturer = Walker(10, 10, 1);
        capturer->taskHandle = c.task;
        tvehicle* v = Car(12, 10, 3);
        v->taskHandle = 4;
        Order(*v, 'M', nullptr, 3);
        // Created after the vehicle, so that a number lies between the old and the new one. If the
        // vehicle holds 2, the watcher holds 3 and the captured vehicle gets 4.
        tclovek* watcher = Walker(14, 10, 3);
        watcher->actionTarget = v;
        // This reference must still reach the vehicle after its number changes, while the
        // watcher's target, aimed at the same vehicle, must be cleared.
        const ObjectRef handle = v;
        const int32_t oldNumber = v->id;
        // A baseline, so that only the gain made by the capture is compared.
        const int32_t experience = capturer->experience[3];
        ObjectsChanged = false;

        CaptureObject(*capturer, *v);
        const int32_t newNumber = oldNumber + 2;  // the watcher took the number after the vehicle's
        EXPECT_EQ(v->id, newNumber);
        EXPECT_EQ(ObjectCount(), newNumber);
        // The old slot stays empty rather than being filled by another object, which is why the
        // count grows.
        EXPECT_EQ(ObjectAt(oldNumber), nullptr);
        EXPECT_EQ(ObjectAt(newNumber), v);
        EXPECT_EQ(handle.get(), v);
        EXPECT_EQ(v->side, 1);
        EXPECT_TRUE(v->unitMode);
        EXPECT_TRUE(ObjectsChanged);
        // The group task 4 belonged to the old owner and does not follow the vehicle to the new
        // side.
        EXPECT_EQ(v->taskHandle, 0);
        EXPECT_EQ(v->orders, nullptr);
        EXPECT_EQ(watcher->actionTarget.get(), nullptr);
        for (int16_t mark : v->sideMark) EXPECT_EQ(mark, -1);
        EXPECT_EQ(capturer->experience[3] - experience, c.experience);
        // The two sides get mirrored entries: the loser's history names side 1, the capturer's
        // names side 3.
        EXPECT_TRUE(HasEvent(3, 2, 1));
        EXPECT_TRUE(HasEvent(1, 4, 3));
        EXPECT_TRUE(Called(fixtures::HookGroup::Shell,
                           "MoveObjectFace(" + std::to_string(oldNumber) + ", " + std::to_string(newNumber) + ")"));
        // Comparing the whole list also proves that the event is raised once. After the event kind
        // come the new number, the old number, the old side and the capturer's number.
        EXPECT_EQ(hooks_->Calls(fixtures::HookGroup::Scripts),
                  (std::vector<std::string>{"RaiseScriptEvent(13, " + std::to_string(newNumber) + ", " +
                                            std::to_string(oldNumber) + ", 3, " + std::to_string(capturer->id) + ")"}));
        EXPECT_EQ(Called(fixtures::HookGroup::Tasks, "McOnVehicleCaptured(" + Num(capturer) + ", " + Num(v) + ")"),
                  c.task != 0);
        EXPECT_TRUE(Called(fixtures::HookGroup::Drawing, "recolor_vehicle_palettes(" + Num(v) + ")"));
        ClearWorldForCase();
    }
}

TEST_F(BoardingTest, ACaptureInAFullTableKeepsTheNumberAndSlotAndEverythingElseHappens) {
    tclovek* capturer = Walker(10, 10, 1);
    tvehicle* v = Car(12, 10, 3);
    const int32_t number = v->id;
    // Takes numbers until none is left, so the capture finds no free slot for the vehicle.
    while (UseUpObjectNumber()) {
    }
    ASSERT_EQ(ObjectCount(), ObjectTableSize);
    CaptureObject(*capturer, *v);
    EXPECT_EQ(v->id, number);
    EXPECT_EQ(ObjectAt(number), v);
    EXPECT_EQ(v->side, 1);
    // No face is moved, since the number did not change.
    EXPECT_TRUE(hooks_->Calls(fixtures::HookGroup::Shell).empty());
    const std::string n = std::to_string(number);
    // The event is still raised, with the same number in both the new and the old place.
    EXPECT_EQ(hooks_->Calls(fixtures::HookGroup::Scripts),
              (std::vector<std::string>{"RaiseScriptEvent(13, " + n + ", " + n + ", 3, " +
                                        std::to_string(capturer->id) + ")"}));
    EXPECT_TRUE(HasEvent(3, 2, 1));
}

// ---------------------------------------------------------------------------------------------------------------
// Boarding and seating

TEST_F(BoardingTest, BoardingHandsTheHumansOrdersAndSelectionToTheVehicleWhichJoinsItsSide) {
    struct Case {
        const char* name;
        char first;
        bool firstAtVehicle;
        bool finished;
    };
    // The human's first order counts as finished when it is an E or is aimed at the vehicle
    // boarded, whatever its letter. With "E M" the vehicle receives "M"; with "a M" it receives
    // both.
    const Case cases[] = {
        {"an order E", 'E', false, true},
        {"an order aimed at the vehicle", 'e', true, true},
        {"another order", 'a', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* h = Walker(10, 10, 1);
        tvehicle* v = Car(11, 10, 2);
        tclovek* follower = Walker(14, 10, 1);
        follower->actionTarget = h;
        Order(*h, c.first, c.firstAtVehicle ? v : nullptr);
        Order(*h, 'M', nullptr, 3);
        // The vehicle's own order is dropped in all three cases, so X never appears in the
        // expected queue.
        Order(*v, 'X', nullptr);
        hooks_->SetObjectSelected(h, true);
        MainSelectedObject = h;

        BoardVehicle(*h, *v);
        EXPECT_EQ(h->container.get(), v);
        EXPECT_EQ(v->driver.get(), h);
        EXPECT_EQ(v->side, 1);
        EXPECT_NE(MapCell(10, 10).occupant, h);
        EXPECT_EQ(h->orders, nullptr);
        EXPECT_EQ(Orders(*v), c.finished ? "M" : std::string(1, c.first) + " M");
        // Whoever was following the human now follows the vehicle that carries it.
        EXPECT_EQ(follower->actionTarget.get(), v);
        EXPECT_TRUE(v->selected);
        // The human stays selected inside the vehicle, unlike a driver put in by SeatDriver, which
        // loses its selection.
        EXPECT_TRUE(h->selected);
        EXPECT_EQ(MainSelectedObject.get(), v);
        EXPECT_GT(v->sight, 0);
        EXPECT_GT(follower->sight, 0);
        ExpectVisionAsRecounted();
        ClearWorldForCase();
    }
}

TEST_F(BoardingTest, ASeatedDriverHandsOverTheSelectionAndTheVehicleKeepsItsNumber) {
    struct Case {
        const char* name;
        bool otherMain;  // another object is the main selection
        bool vehicleSelected;
    };
    // Without a main selection the vehicle becomes selected and leads. When another object already
    // leads, it keeps the lead and the vehicle is left unselected.
    const Case cases[] = {{"no main selection", false, true}, {"another object leads", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks_->ClearCalls();
        // Set up by hand instead of with Walker, because the human shares the vehicle's cell and
        // must not be entered as its occupant.
        tclovek* h = Human(HumanClass::Soldier, 1, 11, 10);
        h->unitSize = 1;
        h->placed = true;
        tvehicle* v = Car(11, 10, 2);
        tclovek* other = Walker(14, 10, 1);
        const int32_t number = v->id;
        hooks_->SetObjectSelected(h, true);
        MainSelectedObject = c.otherMain ? other : nullptr;

        SeatDriver(*h, *v);
        EXPECT_EQ(v->id, number);
        EXPECT_EQ(v->side, 1);
        EXPECT_EQ(v->driver.get(), h);
        EXPECT_FALSE(h->selected);
        EXPECT_EQ(v->selected, c.vehicleSelected);
        EXPECT_EQ(MainSelectedObject.get(), c.otherMain ? static_cast<tmapobject*>(other) : v);
        // The side changes from 2 to 1 here too, but without the script event that a capture
        // raises.
        EXPECT_TRUE(hooks_->Calls(fixtures::HookGroup::Scripts).empty());
        EXPECT_TRUE(Called(fixtures::HookGroup::Drawing, "recolor_vehicle_palettes(" + Num(v) + ")"));
        ExpectVisionAsRecounted();
        ClearWorldForCase();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Leaving

TEST_F(BoardingTest, ALeavingHumanTakesAFollowUpOrderAimedAtItOrElseAllTheVehiclesOrders) {
    // The vehicle's first order (the one that lets the driver out) is finished before the rest is shared.
    struct Case {
        const char* name;
        const char* rest;  // after the first order: letters, "h" aiming the order at the human
        const char* human;
        const char* vehicle;
    };
    const Case cases[] = {
        {"t at the human", "th M", "t#v", "M"},
        {", at the human", ",h", ",#v", ""},
        {"t at the human behind another order", "M th", "M t#h", ""},
        {"t aimed elsewhere", "t M", "t M", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* h = Human(HumanClass::Soldier, 1, 10, 10);
        h->unitSize = 1;
        h->placed = true;
        h->lives = 1000;
        tvehicle* v = Vehicle(VehicleControl::Manual, 1, 10, 10);
        v->unitSize = 1;
        v->weapon = 0;
        // The human goes in before the stats are computed and the vehicle is placed, so both steps
        // run with the driver already seated.
        PutInside(h, v);
        RecomputeVehicleStats(*v);
        v->placed = true;
        PlaceObjectOnMap(*v, true);
        tclovek* follower = Walker(14, 10, 1);
        follower->actionTarget = v;
        Order(*v, 'L', nullptr);
        const std::string rest = c.rest;
        // An "h" directly after a letter is consumed with it as the target mark, so "th M" makes
        // two orders: t at the human and M without a target.
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == ' ') continue;
            const bool atHuman = i + 1 < rest.size() && rest[i + 1] == 'h';
            Order(*v, rest[i], atHuman ? h : nullptr);
            if (atHuman) ++i;
        }
        hooks_->SetContainerSelected(v, true);
        MainSelectedObject = v;

        LeaveVehicle(*h, 11, 10);
        // Object numbers are known only at run time, so the table writes #v and #h. The loops end
        // because a replacement is "#" and digits, which never matches either mark again.
        auto named = [&](std::string text) {
            for (size_t at; (at = text.find("#v")) != std::string::npos;) text.replace(at, 2, Num(v));
            for (size_t at; (at = text.find("#h")) != std::string::npos;) text.replace(at, 2, Num(h));
            return text;
        };
        EXPECT_EQ(Orders(*h), named(c.human));
        EXPECT_EQ(Orders(*v), named(c.vehicle));
        EXPECT_EQ(h->container.get(), nullptr);
        EXPECT_EQ(v->driver.get(), nullptr);
        EXPECT_EQ(h->x, 11);
        // The human faces away from the vehicle, along the step from its cell to the exit cell.
        EXPECT_EQ(h->dir, HexDirection(10, 10, 11, 10));
        EXPECT_EQ(MapCell(11, 10).occupant, h);
        // The reverse of boarding: a follower of the vehicle switches to the human who gets out,
        // and the selection and the lead move the same way.
        EXPECT_EQ(follower->actionTarget.get(), h);
        EXPECT_TRUE(h->selected);
        EXPECT_FALSE(v->selected);
        EXPECT_EQ(MainSelectedObject.get(), h);
        ExpectVisionAsRecounted();
        ClearWorldForCase();
    }
}

TEST_F(BoardingTest, LeavingNeedsAVehicle) {
    tclovek* h = Walker(10, 10, 1);
    // The walker has no container, so the call must leave both its position and its cell
    // untouched.
    LeaveVehicle(*h, 11, 10);
    EXPECT_EQ(h->x, 10);
    EXPECT_EQ(MapCell(10, 10).occupant, h);
}

// ---------------------------------------------------------------------------------------------------------------
// Birth ticks

TEST_F(BoardingTest, TheBirthTickOfAHumanIsLoweredByItsImportance) {
    CurrentTick = 5000;
    tclovek* h = Human(HumanClass::Soldier, 1);
    h->importance = 30;
    tvehicle* v = Vehicle(VehicleControl::Manual, 1);
    SetBirthTick(*h);
    SetBirthTick(*v);
    // 5000 less the importance of 30 gives 4970; the vehicle keeps the plain tick.
    EXPECT_EQ(h->sortNumber, 4970);
    EXPECT_EQ(v->sortNumber, 5000);
}

}  // namespace
}  // namespace world
