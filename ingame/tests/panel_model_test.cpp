// The selection panel model over the selection tests' battlefield: the info subject and when its lines are built,
// the acting object played forward over its queued orders while Shift is held, the order path it leaves for the
// overlay, and a world that all of this leaves exactly as it was.
#include "ingame/input/panel_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/state_table.h"
#include "engine/soft_cursor.h"
#include "gameflow/game_state_hash.h"
#include "ingame/screen/screen_cells.h"
#include "ingame/tests/selection_fixture.h"
#include "render/overlay_marks.h"
#include "shell/icon_tables.h"
#include "world/object_removal.h"
#include "world/order_queue.h"
#include "world/rules_people.h"
#include "world/rules_upgrades.h"
#include "world/state_cells.h"
#include "world/unit_stats.h"

namespace ingame {
namespace {

using world::OrderNode;
using world::tmapobject;

// The key state the update samples Shift from.
class ShiftKey : public engine::CursorInput {
public:
    // Frame sets this before the update runs; it stays as set until the next Frame.
    bool down = false;
    // Any key other than Shift reads as up, so a test cannot trigger another key's behaviour by
    // accident.
    bool KeyDown(int key) override { return down && key == ShiftVirtualKey; }
};

// The constants ending in Type index DefBuildings.building, while OptoPartKind is a building kind.
// An order 'b' carries the kind 10, and the model has to find type 34 from it.
constexpr int32_t LabHalfType = 33;
constexpr int32_t OptoPartType = 34;
constexpr int32_t OptoPartKind = 10;
constexpr int32_t BarracksType = 35;

// The fixture adds a lab and a car to the shared battlefield and clears the model's global state.
// Table-driven tests call TearDown and SetUp again for each case, so SetUp must work any number of
// times within one test.
class PanelModelTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        // The engine keeps a pointer to a member of this fixture, so TearDown has to take it back
        // before the fixture is destroyed.
        engine::SetCursorInput(&shift);
        // These are globals that outlive a test. A subject or path left by the previous case would
        // otherwise make the first update look like an unchanged frame.
        SelectionInfo = {};
        InfoObjectCategory = 0;
        Acting = {};
        WantedPanelCategory = 0;
        render::OrderPathList = {};
        InfoAnimate = false;
        world::InfoRefreshPending = world::InfoFullRefreshPending = false;
        // The tiny lab upgrades to a half lab, whose first part may be an opto part.
        AddBuildingType(LabHalfType, "a_lab_half", world::BuildingKind::LabHalf);
        AddBuildingType(OptoPartType, "a_opto", OptoPartKind);
        AddBuildingType(BarracksType, "a_barracks", world::BuildingKind::Barracks);
        // The upgrade is given as a kind; the type registered above with that kind is what the
        // predicted lab is expected to become.
        world::DefBuildings.building[tiny::Lab].upgradedTo = world::BuildingKind::LabHalf;
        lab = Building(19, 1, tiny::Lab, 80, 80);
        lab->isLab = true;
        lab->nation = 1;
        car = Put<world::tvehicle>(20, 1, 8, 8);
        car->placed = true;
        // The car is manual but nobody is seated in it, which leaves room for the order 'E' to put
        // a human at the wheel.
        car->control = world::VehicleControl::Manual;
        car->weapon = tiny::Rifle;
        car->shotKind = 1;
        // Name reads these entries, and the subject test compares its cases by such names, so a
        // new object that may become the subject needs one too.
        names[lab] = "lab";
        names[car] = "car";
    }
    void TearDown() override {
        // The input is detached first, so that nothing run by the base class can reach the shift
        // member through the engine.
        engine::SetCursorInput(nullptr);
        SelectionInfo = {};
        render::OrderPathList = {};
        SelectionTest::TearDown();
    }

    // Appends an order and fills in its fields. The node comes back by reference so that a caller
    // can still change it, as the patrol tests do with repeat.
    static OrderNode& Order(tmapobject& object, uint8_t letter, tmapobject* target = nullptr, int32_t x = 0,
                            int32_t y = 0, int32_t param1 = 0, int32_t param2 = 0) {
        OrderNode* order = world::AddOrder(object, true);
        order->letter = letter;
        order->target = target;
        order->x = x, order->y = y;
        order->param1 = param1, order->param2 = param2;
        return *order;
    }

    // One frame of the model with Shift as given.
    void Frame(bool shiftDown) {
        // UpdateIconStates samples the key while it runs, so the key state must be in place before
        // the call.
        shift.down = shiftDown;
        UpdateIconStates();
    }

    // The order path as "x,y" hexes, "#n" objects and "-2:n"/"-3:n" restarts, with a "|" after the acting object's
    // own entries.
    static std::string Path() {
        const render::OrderPathState& path = render::OrderPathList;
        std::string text;
        for (int32_t i = 0; i < path.count; ++i) {
            // The bar goes in front of the first entry that is not the acting object's own. With
            // two entries and an ownCount of 0 the text starts with the bar, as in "| 3,4 #1 ".
            if (i == path.ownCount) text += "| ";
            const render::OrderPathPoint& p = path.entries[static_cast<size_t>(i)];
            // The first number doubles as a tag: -1 marks an object, -2 and -3 a restart, and
            // anything else is a hex column with the row in b.
            if (p.a == -1) {
                text += "#" + std::to_string(p.b);
            } else if (p.a == -2 || p.a == -3) {
                text += std::to_string(p.a) + ":" + std::to_string(p.b);
            } else {
                text += std::to_string(p.a) + "," + std::to_string(p.b);
            }
            text += " ";
        }
        // The loop cannot place the bar when no foreign entry follows, so it is added here; an
        // empty path therefore reads "|".
        if (path.ownCount == path.count) text += "|";
        return text;
    }

    // Clears the flag on the whole table before setting it, so the order of the arguments has no
    // effect. MainSelectedObject is left alone and still takes precedence if it is set.
    static void SelectOnly(std::initializer_list<tmapobject*> objects) {
        for (tmapobject& object : world::TableObjects()) object.selected = false;
        for (tmapobject* object : objects) object->selected = true;
    }

    ShiftKey shift;
    // SetUp assigns these again for each rebuilt battlefield, so a pointer copied before a rebuild
    // must not be used after it.
    world::tbuilding* lab = nullptr;
    world::tvehicle* car = nullptr;
};

// ---- The info subject

TEST_F(PanelModelTest, TheInfoSubject) {
    // The subject is given by name because the objects are created anew for each case, after this
    // table has been built.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* subject;
    };
    // The lambdas capture this, not the objects, so a1, car and the others are read when a case
    // runs and refer to the battlefield just rebuilt.
    const std::vector<Case> cases = {
        {"two humans and a vehicle by box: the vehicle",
         [this] {
             SelectOnly({a1, car, a2});
         },
         "car"},
        {"only humans: the last in table order",
         [this] {
             // Objects 1, 2 and 3 are a1, a2 and e, so e is found last in the table although it is
             // listed first here.
             SelectOnly({e, a1, a2});
         },
         "e"},
        {"a building before the humans after it",
         [this] {
             SelectOnly({w, o1, o2});
         },
         "w"},
        {"a dead character counts", [this] { SelectOnly({c}); }, "c"},
        {"MainSelected wins",
         [this] {
             // Without the main object the car would win this scan, so the result "a2" can only
             // come from MainSelectedObject.
             SelectOnly({a1, car});
             world::MainSelectedObject = a2;
         },
         "a2"},
        {"a selected object off the map is passed over",
         [this] {
             SelectOnly({a1, car});
             // A placed car would be preferred to the human, as in the first case; taking it off
             // the map must bring the choice back to a1.
             car->placed = false;
         },
         "a1"},
        {"a main object gone from its slot: the scan",
         [this] {
             SelectOnly({a1});
             world::MainSelectedObject = a2;
             // The main object is set before the removal, so that the update finds a reference to
             // something that has left the table and falls back to the scan.
             world::RemoveGameObject(*a2, false);
         },
         "a1"},
        {"a main object gone from its slot, nothing else selected: none",
         [this] {
             SelectOnly({});
             world::MainSelectedObject = a2;
             world::RemoveGameObject(*a2, false);
         },
         "none"},
        {"a main scratch copy, whose number is a table object's: none",
         [this] {
             // The selected car shows the difference from a removed main object: a scratch copy
             // does not fall back to the scan but gives no subject at all.
             SelectOnly({car});
             world::MainSelectedObject = CopyForPrediction(a1);
         },
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once and will run TearDown at the end, so this
        // order keeps the two paired over the whole loop.
        TearDown();
        SetUp();
        c.setUp();
        UpdateSelectionInfo();
        const tmapobject* subject = world::ObjectAt(SelectionInfo.subject);
        // Subject 0 stands for no object, so it is turned into "none" before any name is looked
        // up.
        EXPECT_EQ(SelectionInfo.subject == 0 ? "none" : Name(subject), c.subject);
        EXPECT_EQ(SelectionInfo.kind, subject != nullptr ? subject->kind : 0);
        EXPECT_EQ(InfoObjectCategory, shell::GetObjectCategory(subject));
    }
}

// linesBuilt is a running total that is not reset between subjects, so the expected counts add up:
// 9 for the human, 10 after one changed line, 20 with the vehicle's ten and 26 with the building's
// six.
TEST_F(PanelModelTest, LinesAreBuiltOnlyForANewSubjectOrAChangedValue) {
    // Lives start at the maximum, so the later drop to 500 of 1000 is a real change and gives a
    // ratio of exactly 0.5.
    a1->speed = 12, a1->defence = 300, a1->lives = a1->maxLives = 1000;
    a1->selectedAttack = 1;
    a1->name = "Ann";
    car->lives = car->maxLives = 800;
    world::MainSelectedObject = a1;
    // Reading the request also clears it. If it stayed set, a later check could not tell a new
    // request from an old one.
    const auto taken = [] {  // the info panel takes the request
        const bool requested = world::InfoRefreshPending;
        world::InfoRefreshPending = false;
        return requested;
    };

    // A new subject builds every line once: speed and attribute 1, defence and attribute 2, three attacks, name
    // and class.
    UpdateSelectionInfo();
    EXPECT_EQ(SelectionInfo.linesBuilt, 9);
    EXPECT_TRUE(taken());
    EXPECT_FALSE(world::InfoFullRefreshPending);
    EXPECT_NE(SelectionInfo.speedLine, u"");
    EXPECT_EQ(SelectionInfo.descriptionLines[0], world::HumanNameText(*a1));
    EXPECT_EQ(SelectionInfo.face.get(), a1);
    // Ten idle frames must add no line and ask for no refresh, which shows that the values are
    // compared and not rebuilt each frame.
    for (int frame = 0; frame < 10; ++frame) UpdateSelectionInfo();
    EXPECT_EQ(SelectionInfo.linesBuilt, 9);
    EXPECT_FALSE(taken());

    // The first attack's efficiency changes: only its line.
    const std::array<std::u16string, 3> before = SelectionInfo.attackLines;
    // The rules change here, not the human, so the model has to notice the new figure that comes
    // out of them.
    world::DefHuman.humanClass[tiny::Soldier].attacks[0].efficiency[0] = 330;
    UpdateSelectionInfo();
    EXPECT_EQ(SelectionInfo.linesBuilt, 10);
    EXPECT_TRUE(taken());
    EXPECT_NE(SelectionInfo.attackLines[0], before[0]);
    EXPECT_EQ(SelectionInfo.attackLines[0], world::HumanAttackLine(*a1, 1));
    EXPECT_EQ(SelectionInfo.attackLines[1], before[1]);
    EXPECT_EQ(SelectionInfo.attackLines[2], before[2]);

    // A human's lives: one refresh, no animation, no line.
    a1->lives = 500;
    UpdateSelectionInfo();
    EXPECT_TRUE(taken());
    EXPECT_FALSE(InfoAnimate);
    EXPECT_DOUBLE_EQ(SelectionInfo.livesRatio, 0.5);
    UpdateSelectionInfo();
    EXPECT_FALSE(taken());
    EXPECT_EQ(SelectionInfo.linesBuilt, 10);

    // The vehicle: speed, defence, three attacks and five description lines.
    world::MainSelectedObject = car;
    // A change of subject rebuilds its lines even though none of the car's own values changed: 1 +
    // 1 + 3 + 5 = 10 on top of the 10 so far.
    UpdateSelectionInfo();
    EXPECT_EQ(SelectionInfo.linesBuilt, 20);
    EXPECT_TRUE(taken());
    EXPECT_EQ(SelectionInfo.kind, world::ObjectKind::Vehicle);
    EXPECT_EQ(SelectionInfo.descriptionLines[2], world::WeaponNameText(*car));
    for (int frame = 0; frame < 10; ++frame) UpdateSelectionInfo();
    EXPECT_EQ(SelectionInfo.linesBuilt, 20);
    EXPECT_FALSE(taken());
    // Its lives animate the panel without a refresh; the next frame stops the animation.
    car->lives = 400;
    UpdateSelectionInfo();
    EXPECT_TRUE(InfoAnimate);
    EXPECT_FALSE(taken());
    UpdateSelectionInfo();
    EXPECT_FALSE(InfoAnimate);
    EXPECT_EQ(SelectionInfo.linesBuilt, 20);

    // A building: three attacks and its kind, weapon and crew; its work animates while it works, a new activity
    // refreshes.
    world::MainSelectedObject = lab;
    UpdateSelectionInfo();
    EXPECT_EQ(SelectionInfo.linesBuilt, 26);
    EXPECT_TRUE(taken());
    EXPECT_EQ(SelectionInfo.descriptionLines[0], world::BuildingKindText(*lab));
    lab->activity = world::actResearch;
    UpdateSelectionInfo();
    EXPECT_TRUE(taken());
    // Progress within the same activity only animates the panel; the new activity itself was
    // already reported by the refresh above.
    lab->activityValue2 = 40;
    UpdateSelectionInfo();
    EXPECT_TRUE(InfoAnimate);
    EXPECT_FALSE(taken());
    for (int frame = 0; frame < 10; ++frame) UpdateSelectionInfo();
    EXPECT_FALSE(taken());
    EXPECT_FALSE(InfoAnimate);

    // A full rebuild the scripts ask for builds the lines again for the same subject.
    world::InfoFullRefreshPending = true;
    // The total is read before the update because the check asks only that lines were added, not
    // how many.
    const int64_t built = SelectionInfo.linesBuilt;
    UpdateSelectionInfo();
    EXPECT_GT(SelectionInfo.linesBuilt, built);
    EXPECT_FALSE(world::InfoFullRefreshPending);

    // No subject: number and kind 0.
    world::MainSelectedObject = nullptr;
    // Clearing the main object is not enough: the update would scan for a selected object next, so
    // the flags have to go as well.
    SelectOnly({});
    UpdateSelectionInfo();
    EXPECT_EQ(SelectionInfo.subject, 0);
    EXPECT_EQ(SelectionInfo.kind, 0);
}

// The five figures under the parameter icons, of a human, a vehicle and a bunker made from the tiny rules and worked
// out by hand; each one is the result (column 4) of its row of the unit's table, whose hover lines explain it.
TEST_F(PanelModelTest, TheParameterFiguresAreTheResultsOfTheUnitTables) {
    for (world::UpgradeRecord& u : world::Upgrades) u.level.fill(100);
    // This must follow the loop above, which would overwrite it with 100. With level 1 and bonus 1
    // the bunker's exponent is 2, as in 1.08^2.
    world::Upgrades[7].level.fill(1);  // the buildings' level bonus
    // Parameters count from 1: speed, defence, then the three attacks, so parameter 3 reads
    // attacks[0] and parameter 5 reads attacks[2].
    const auto shown = [](int32_t parameter) {
        const SelectionInfoState& info = SelectionInfo;
        return parameter == 1 ? info.speed : parameter == 2 ? info.defence : info.attacks[parameter - 3];
    };
    // Rows and columns are stored from 0, so column 4 is index 3. Copying the characters one by
    // one into a narrow string is enough because the cell is expected to hold plain digits.
    const auto result = [](int32_t parameter) {
        const std::u16string& value = SelectionInfo.parameters[static_cast<size_t>(parameter - 1)][3].value;
        return std::string(value.begin(), value.end());
    };

    // A soldier (efficiencies 250, 100, 30) of stamina 10 and agility 11, combat 2 (counted 4) and engineering 1:
    // speed 11; S = 5, defence round(10 x 1.04^5 = 12.17) = 12; attacks round(1.08^4 = 1.360489 x 250, 100, 30).
    a1->attributes[1] = 10, a1->attributes[2] = 11;
    // The defence exponent is the counted combat skill plus engineering, 4 + 1 = 5. The attacks
    // use the 4 alone: 340.12, 136.05 and 40.81 become 340, 136 and 41.
    a1->skillLevel[1] = 2, a1->skillLevel[2] = 1;
    a1->selectedAttack = 1;
    // The figures are worked out here from the attributes and skills, so those have to be set
    // before this call.
    world::RecomputeHumanStats(*a1);
    // The small chassis (speed 13, defence 420) with a combustion engine and the rifle (260, 90, 25; frequencies 4
    // and 19), driven by a mechanic of mechanical level 2 (counted 4): speed round(13 x 1.02^4 = 14.07) = 14,
    // defence round(420 x 1.06^4 = 530.24) = 530; the rifle is a machine gun whose percentage (19 + 4) x 100 / 23 -
    // 100 is 0, and the driver adds round(26.25) = 26: attacks 260, 90 and 25 x 126 / 100.
    world::tclovek* driver = Human(21, 1, tiny::Mechanic, 10, 10);
    driver->skillLevel[3] = 2;
    car->vehicleType = world::VehicleType::Combined;
    car->chassis = tiny::SmallChassis;
    car->engine = tiny::Combustion;
    car->control = world::VehicleControl::Manual;
    car->weapon = tiny::Rifle;
    // The driver is seated before the recompute because his mechanical skill enters the speed, the
    // defence and the attacks.
    Seat(*driver, *car);
    world::RecomputeVehicleStats(*car);
    // The bunker (defence 870, level 1 and the bonus 1) with the rifle and a soldier of combat 3 (counted 6) inside:
    // attacks round(1.06^6 = 1.418519 x 260, 90, 25); its defence round(870 x 1.08^2 = 1014.77) = 1015.
    bk->turretWeapon = tiny::Rifle;
    bk->level = 1;
    d->skillLevel[1] = 3;
    // The human d sits in v at first. Both ends of that link are cut before he enters the bunker,
    // so that he is not held by two containers at once.
    d->container = nullptr, v->driver = nullptr;
    Occupy(*bk, {d});
    world::RecomputeBuildingStats(*bk);

    struct Case {
        const char* name;
        tmapobject* subject;
        // The parameter that figures[0] belongs to. The bunker starts at 3 because it is checked
        // for its attacks alone.
        int32_t first;
        std::vector<int32_t> figures;
    };
    // The car's attacks are cut off, not rounded: 260 x 126 / 100 = 327.6 gives 327, 90 gives
    // 113.4 and so 113, and 25 gives 31.5 and so 31. The bunker's are rounded: 368.8, 127.7 and
    // 35.5 (35.46) give 369, 128 and 35.
    const Case cases[] = {
        {"the soldier", a1, 1, {11, 12, 340, 136, 41}},
        {"the car", car, 1, {14, 530, 327, 113, 31}},
        {"the bunker", bk, 3, {369, 128, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::MainSelectedObject = c.subject;
        UpdateSelectionInfo();
        for (size_t i = 0; i < c.figures.size(); ++i) {
            const int32_t parameter = c.first + static_cast<int32_t>(i);
            EXPECT_EQ(shown(parameter), c.figures[i]) << "parameter " << parameter;
            // The table's result must agree with the figure under the icon, so a change to one
            // calculation without the other fails here.
            EXPECT_EQ(result(parameter), std::to_string(shown(parameter))) << "parameter " << parameter;
        }
    }
    // The defence is compared on the building itself, since the bunker's row above covers only
    // parameters 3 to 5.
    EXPECT_EQ(bk->defence, 1015);
}

// A maximum of 0 would make the division meaningless, so the ratio is expected to be 0 however
// many lives the machine has.
TEST_F(PanelModelTest, AMachineWithoutMaximumLivesHasNoRatio) {
    car->lives = 300, car->maxLives = 0;
    world::MainSelectedObject = car;
    UpdateSelectionInfo();
    EXPECT_EQ(SelectionInfo.livesRatio, 0);
}

// ---- The acting object

TEST_F(PanelModelTest, TheCopiesTakeTheValuesButNotTheQueueOrTheHandles) {
    Order(*a1, 'M', nullptr, 5, 5);
    a1->lives = 640, a1->cargoAmount = 3, a1->name = "Ann";
    // A made-up value that is not null is enough here: the test only asks whether the copy
    // received a handle, and never uses it.
    a1->pic1.reset(reinterpret_cast<void*>(0x10));
    tmapobject* copy = CopyForPrediction(a1);
    // The copy is not a fresh object but the scratch human in IconPrototypes, so its address is
    // known in advance.
    ASSERT_EQ(copy, world::IconPrototypes.human.get());
    EXPECT_EQ(copy->orders, nullptr);
    EXPECT_FALSE(copy->pic1);
    // The hashes are expected to match although the queue and the handle differ, so they compare
    // the remaining values; the two exceptions are checked separately above.
    core::StateHasher original, copied;
    world::HashState(original, *a1);
    world::HashState(copied, *copy);
    EXPECT_EQ(copied.Value(), original.Value());
    // The value is no real handle, so a1 has to let go of it before the object is destroyed.
    a1->pic1.release();
    for (tmapobject* object : std::initializer_list<tmapobject*>{v, w}) {
        core::StateHasher a, b;
        world::HashState(a, *object);
        world::HashState(b, *CopyForPrediction(object));
        EXPECT_EQ(b.Value(), a.Value()) << Name(object);
    }
    EXPECT_EQ(CopyForPrediction(nullptr), nullptr);
}

TEST_F(PanelModelTest, WhoActs) {
    struct Case {
        const char* name;
        tmapobject* main;
        uint8_t kind;
        int32_t number;  // of the record the acting copy was made from
        bool operational;
        bool buildingSelected;
    };
    // These two lines feed the table below: w must be selected for buildingSelected to be true,
    // and the activity of f is what makes its row not operational.
    w->selected = true;
    f->activity = world::actUnderConstruction;
    const std::vector<Case> cases = {
        {"a driver: its vehicle", d, world::ObjectKind::Vehicle, v->id, true, false},
        {"a vehicle with its driver", v, world::ObjectKind::Vehicle, v->id, true, false},
        {"an occupant: its building, selected", o1, world::ObjectKind::Building, w->id, true, true},
        {"an extension: its factory, under construction", x1, world::ObjectKind::Building, f->id, false, false},
        {"nothing", nullptr, world::ObjectKind::None, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::MainSelectedObject = c.main;
        Frame(false);
        // The acting object is a scratch copy that carries the id of its record, so the id is
        // compared here and not the address.
        const tmapobject* acting = world::IconPrototypes.current.get();
        EXPECT_EQ(acting != nullptr ? acting->kind : 0, c.kind);
        EXPECT_EQ(acting != nullptr ? acting->id : 0, c.number);
        EXPECT_EQ(Acting.operational, c.operational);
        EXPECT_EQ(Acting.buildingSelected, c.buildingSelected);
        EXPECT_EQ(WantedPanelCategory, shell::GetObjectCategory(acting));
    }
    // The driver's copy drives the vehicle's copy.
    world::MainSelectedObject = v;
    Frame(false);
    // The copies must refer to each other. A link from a copy to the real vehicle or driver would
    // let a played order change the world.
    EXPECT_EQ(world::IconPrototypes.vehicle->driver.get(), world::IconPrototypes.human.get());
    EXPECT_EQ(world::IconPrototypes.human->container.get(), world::IconPrototypes.vehicle.get());
    EXPECT_EQ(v->driver.get(), d);
}

TEST_F(PanelModelTest, ShiftPlaysTheQueueOnTheCopies) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> check;
    };
    const auto human = [] { return world::IconPrototypes.human.get(); };
    const auto vehicle = [] { return world::IconPrototypes.vehicle.get(); };
    const auto building = [] { return world::IconPrototypes.building.get(); };
    // Each check looks at both sides: the scratch copy shows the state after the queue has been
    // played, and the real object still has its old values.
    const std::vector<Case> cases = {
        {"E into a vehicle: the vehicle's icons, with the human's side",
         [this] {
             // A side that differs from the human's makes the takeover visible: the vehicle's copy
             // must end with 1 while the car keeps 3.
             car->side = 3;
             world::MainSelectedObject = a1;
             Order(*a1, 'M', nullptr, 5, 5);
             Order(*a1, 'E', car);
         },
         [&] {
             EXPECT_EQ(WantedPanelCategory, 9);
             EXPECT_EQ(world::IconPrototypes.current.get(), vehicle());
             EXPECT_EQ(vehicle()->driver.get(), human());
             EXPECT_EQ(vehicle()->side, 1);
             EXPECT_TRUE(Acting.armed);
             EXPECT_EQ(car->side, 3);
             EXPECT_EQ(car->driver.get(), nullptr);
         }},
        {"! trains the class its building allows",
         [this] {
             e->container = w;
             // Occupants count from 1, so the counter is raised before it is used as an index. The
             // container above and this entry describe one link and have to agree.
             w->occupants[++w->occupantCount] = e;
             world::MainSelectedObject = e;
             Order(*e, '!', nullptr, 0, 0, tiny::Soldier);  // soldiers train in an armoury or barracks
             Order(*e, '!', nullptr, 0, 0, tiny::Mechanic);
         },
         [&] {
             EXPECT_EQ(human()->humanClass, tiny::Mechanic);
             EXPECT_EQ(e->humanClass, tiny::Engineer);
         }},
        {"< to a depot: a human carries 10",
         [this] {
             world::MainSelectedObject = a1;
             Order(*a1, '<', dp, 0, 0, world::Material::Oil);
         },
         [&] {
             EXPECT_EQ(human()->cargoMaterial, world::Material::Oil);
             EXPECT_EQ(human()->cargoAmount, 10);
             EXPECT_EQ(a1->cargoAmount, 0);
         }},
        {"< to a depot: a vehicle loads 50",
         [this] {
             world::MainSelectedObject = car;
             Order(*car, '<', dp, 0, 0, world::Material::Cans);
         },
         [&] {
             EXPECT_EQ(vehicle()->cargo[world::Material::Cans], 50);
             EXPECT_EQ(vehicle()->cargoTotal, 50);
             EXPECT_EQ(car->cargoTotal, 0);
         }},
        {"b on a lab: the half lab with the part the order names",
         [this] {
             world::MainSelectedObject = lab;
             // The order names the part by its kind, 10, while labPartA is expected to hold the
             // type index, 34.
             Order(*lab, 'b', nullptr, 0, 0, OptoPartKind);
         },
         [&] {
             EXPECT_EQ(building()->buildingType, LabHalfType);
             EXPECT_EQ(building()->labPartA, OptoPartType);
             EXPECT_EQ(lab->buildingType, tiny::Lab);
             EXPECT_EQ(WantedPanelCategory, shell::ObjectCategory(false, false, true, world::BuildingKind::LabHalf, 0));
         }},
        {"i and the research under way: predicted only",
         [this] {
             world::MainSelectedObject = lab;
             lab->activity = world::actResearch;
             // Technology 5 is being researched and 7 is queued; both count as finished in the
             // prediction, while 6 is neither and shows that nothing else is marked.
             lab->researchTech = 5;
             Order(*lab, 'i', nullptr, 0, 0, 7);
         },
         [&] {
             EXPECT_TRUE(PredictedTechState[5].researched);
             EXPECT_TRUE(PredictedTechState[7].researched);
             EXPECT_FALSE(PredictedTechState[6].researched);
             EXPECT_EQ(world::SideTechState[5][1].researched, 0);
             EXPECT_EQ(world::SideTechState[7][1].researched, 0);
             EXPECT_EQ(lab->activity, world::actResearch);
         }},
        {"a building under construction counts as done",
         [this] {
             world::MainSelectedObject = lab;
             // Without Shift this activity makes a building not operational, so the loop below
             // also sees the value return when Shift is released.
             lab->activity = world::actUnderConstruction;
         },
         [&] { EXPECT_TRUE(Acting.operational); }},
        {"U: the driver acts outside",
         [this] {
             world::MainSelectedObject = v;
             Order(*v, 'U');
         },
         [&] {
             EXPECT_EQ(world::IconPrototypes.current.get(), human());
             EXPECT_EQ(human()->container.get(), nullptr);
             EXPECT_EQ(WantedPanelCategory, shell::GetObjectCategory(d));
             EXPECT_EQ(d->container.get(), v);
         }},
        {"e into a building: the building acts, the human its occupant",
         [this] {
             world::MainSelectedObject = a1;
             Order(*a1, 'e', bk);
         },
         [&] {
             EXPECT_EQ(world::IconPrototypes.current.get(), building());
             EXPECT_EQ(building()->occupants[1].get(), human());
         }},
        {"e from a building: its occupant goes into the other one",
         [this] {
             world::MainSelectedObject = w;
             // The building's scratch copy starts as w and must end as bk, since the human who
             // left w now sits in bk. The ids are compared because the address of the copy stays
             // the same.
             Order(*w, 'e', bk);
         },
         [&] {
             EXPECT_EQ(world::IconPrototypes.current.get(), building());
             EXPECT_EQ(building()->id, bk->id);
             EXPECT_EQ(building()->occupants[1].get(), human());
             EXPECT_EQ(human()->id, o1->id);
             EXPECT_EQ(bk->occupantCount, 0);
         }},
        {"a class change under way is done",
         [this] {
             world::MainSelectedObject = a1;
             a1->activity = world::actRetrain;
             // During a class change other1 holds the class being trained for, which the
             // prediction takes as already reached.
             a1->other1 = tiny::Engineer;
         },
         [&] {
             EXPECT_EQ(human()->humanClass, tiny::Engineer);
             EXPECT_EQ(human()->shotKind, 0);  // engineers have no attack
             EXPECT_FALSE(Acting.armed);
             EXPECT_EQ(WantedPanelCategory, shell::GetObjectCategory(e));
             EXPECT_EQ(a1->humanClass, tiny::Soldier);
             EXPECT_EQ(a1->activity, world::actRetrain);
         }},
        {"* forgets the remote charge",
         [this] {
             world::MainSelectedObject = a1;
             a1->chargeMarker = 5;
             Order(*a1, '*');
         },
         [&] {
             EXPECT_EQ(human()->chargeMarker, 0);
             EXPECT_EQ(a1->chargeMarker, 5);
         }},
        {"p with parameter 1 lays a remote charge",
         [this] {
             world::MainSelectedObject = a1;
             // The first order has parameter 1 at 0 and the second at 1. The marker expected
             // afterwards is a fixed stand-by value, because no real charge exists yet.
             Order(*a1, 'p', nullptr, 4, 6, 0);
             Order(*a1, 'p', nullptr, 4, 6, 1);
         },
         [&] {
             EXPECT_EQ(human()->chargeMarker, PredictedChargeMarker);
             EXPECT_EQ(a1->chargeMarker, 0);
         }},
        {"M takes an occupant out, operational",
         [this] {
             world::MainSelectedObject = o1;
             Order(*o1, 'M', nullptr, 5, 5);
         },
         [&] {
             EXPECT_EQ(world::IconPrototypes.current.get(), human());
             EXPECT_EQ(human()->container.get(), nullptr);
             EXPECT_TRUE(Acting.operational);
             EXPECT_EQ(o1->container.get(), w);
         }},
        {"M from a building: its first occupant acts outside",
         [this] {
             world::MainSelectedObject = w;
             Order(*w, 'M', nullptr, 5, 5);
         },
         [&] {
             EXPECT_EQ(world::IconPrototypes.current.get(), human());
             EXPECT_EQ(human()->id, o1->id);
             EXPECT_EQ(human()->container.get(), nullptr);
         }},
        {"u and code 131 take the human out of its building",
         [this] {
             world::MainSelectedObject = o2;
             Order(*o2, 131);
         },
         [&] {
             EXPECT_EQ(world::IconPrototypes.current.get(), human());
             EXPECT_TRUE(Acting.operational);
         }},
        {"C and s at a crate: a human carries 10, a vehicle loads 10",
         [this] {
             world::tcrate* crate = Put<world::tcrate>(30, 0, 12, 12);
             crate->material = world::Material::Aldurite;
             // The orders below give only a hex, so the crate has to be entered in the map cell
             // for the model to find its material.
             world::MapCell(12, 12).occupant = crate;
             world::MainSelectedObject = car;
             // Each of the two orders loads 10, so the vehicle ends with 20 of the crate's
             // material.
             Order(*car, 's', nullptr, 12, 12);
             Order(*car, 'C', nullptr, 12, 12);
         },
         [&] {
             EXPECT_EQ(vehicle()->cargo[world::Material::Aldurite], 20);
             EXPECT_EQ(car->cargoTotal, 0);
         }},
        {"O clears what a human carries",
         [this] {
             world::MainSelectedObject = a1;
             a1->cargoMaterial = world::Material::Cans;
             a1->cargoAmount = 10;
             Order(*a1, 'O', dp);
         },
         [&] {
             EXPECT_EQ(human()->cargoAmount, 0);
             EXPECT_EQ(human()->cargoMaterial, 0);
             EXPECT_EQ(a1->cargoAmount, 10);
         }},
        {"v empties a vehicle",
         [this] {
             world::MainSelectedObject = car;
             // The total is kept beside the amounts per material, so both are set to 30 here and
             // both must be 0 after the order.
             car->cargo[world::Material::Oil] = car->cargoTotal = 30;
             Order(*car, 'v', dp);
         },
         [&] {
             EXPECT_EQ(vehicle()->cargoTotal, 0);
             EXPECT_EQ(vehicle()->cargo[world::Material::Oil], 0);
             EXPECT_EQ(car->cargoTotal, 30);
         }},
        {"W arms a bunker with the weapon it orders",
         [this] {
             world::MainSelectedObject = bk;
             // The weapon travels in the upper byte of the second parameter, hence the factor 256;
             // the model has to divide it out again to arrive at Gun.
             Order(*bk, 'W', nullptr, 0, 0, 0, tiny::Gun * 256);
         },
         [&] {
             EXPECT_EQ(building()->turretWeapon, tiny::Gun);
             EXPECT_TRUE(Acting.armed);
             EXPECT_EQ(bk->turretWeapon, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.setUp();
        // Taken after the case's own setup, because the rebuild above replaces the objects and the
        // setup chooses the main one.
        const tmapobject* main = world::MainSelectedObject.get();
        // A frame without Shift comes first and gives the values that the last frame of the loop
        // must bring back.
        Frame(false);
        const uint8_t unshifted = WantedPanelCategory;
        const bool unshiftedOperational = Acting.operational;
        Frame(true);
        EXPECT_TRUE(Acting.shift);
        c.check();
        // Shift released: the object as it is.
        Frame(false);
        EXPECT_FALSE(Acting.shift);
        EXPECT_EQ(WantedPanelCategory, unshifted);
        EXPECT_EQ(Acting.operational, unshiftedOperational);
        EXPECT_EQ(world::MainSelectedObject.get(), main);
    }
}

TEST_F(PanelModelTest, AnotherTeamsObjectIsNotPlayed) {
    world::MainSelectedObject = en;
    // Played on the copies, this order would make the car's copy the acting object; that it is
    // still the human shows that the queue was skipped.
    Order(*en, 'E', car);
    Order(*en, 'M', nullptr, 5, 5);
    Frame(true);
    EXPECT_EQ(world::IconPrototypes.current.get(), world::IconPrototypes.human.get());
    EXPECT_EQ(Path(), "|");
}

// ---- The order path

TEST_F(PanelModelTest, TheOrderPath) {
    world::MainSelectedObject = a1;
    // A patrol loop ends with the unit itself; hex (0, 0) and an order without a target add nothing.
    Order(*a1, 'M', nullptr, 5, 5).repeat = true;
    Order(*a1, 'a', nullptr, 0, 0).repeat = true;
    Order(*a1, 'A', en).repeat = true;
    Order(*a1, 'Q').repeat = true;
    Frame(true);
    EXPECT_EQ(render::OrderPathList.head.a, -1);
    EXPECT_EQ(render::OrderPathList.head.b, a1->id);
    EXPECT_EQ(Path(), "5,5 #15 #1 |");

    // Other objects with given orders: a restart, green when selected, grey when not; one that adds nothing
    // leaves no restart; a human in a vehicle and an object without the order-given flag are passed over.
    SelectOnly({a1, a2});
    // Three sources are expected to be left out: t for its team, d because he sits in a vehicle,
    // and v2 because its flag is cleared. Only a2, selected, and e, not selected, start a restart.
    Order(*a2, 'M', nullptr, 7, 3);
    Order(*e, 'M', en);
    Order(*t, 'M', nullptr, 4, 4);  // nature is not of the player's team
    Order(*d, 'M', nullptr, 9, 9);
    Order(*v2, 'M', nullptr, 9, 9);
    v2->planFlag = false;
    Frame(true);
    EXPECT_EQ(Path(), "5,5 #15 #1 | -2:2 7,3 -3:3 #15 ");
    // Without Shift there is no path.
    Frame(false);
    EXPECT_EQ(Path(), "|");
}

TEST_F(PanelModelTest, ThePathStopsAtAHundredEntries) {
    world::MainSelectedObject = a1;
    // The column runs from 1 to 30 and so never makes the hex (0, 0), which would add no entry and
    // spoil the count.
    for (int32_t i = 0; i < 60; ++i) Order(*a1, 'M', nullptr, 1 + i % 30, 2);
    for (int32_t i = 0; i < 60; ++i) Order(*a2, 'M', nullptr, 2 + i % 30, 3);
    Frame(true);
    EXPECT_EQ(render::OrderPathList.count, render::OrderPathSize);
    // The 60 entries of a1 are followed by one restart at index 60 and the first 39 orders of a2,
    // which makes 100.
    EXPECT_EQ(render::OrderPathList.ownCount, 60);
    EXPECT_EQ(render::OrderPathList.entries[60].a, -3);

    // A restart that is the hundredth entry is dropped.
    ClearOrders(a1);
    // With 99 own entries the restart for a2 would take the last place and leave no room for a hex
    // behind it, so the count stays at 99.
    for (int32_t i = 0; i < 99; ++i) Order(*a1, 'M', nullptr, 1 + i % 30, 2);
    Frame(true);
    EXPECT_EQ(render::OrderPathList.count, 99);
}

TEST_F(PanelModelTest, AddPathChecksItsEntries) {
    // The additions are made by hand and ownCount stays 0, so the bar stands in front of the first
    // accepted entry.
    ResetOrderPath();
    AddPathObject(nullptr);
    AddPathObject(CopyForPrediction(a1));  // a scratch copy is no object of the table
    world::tcrate* crate = Put<world::tcrate>(30, 0, 12, 12);
    AddPathObject(crate);
    // The hexes (0, 0), (-1, 4) and (40, 40) are all refused; (3, 4) is the one that gets in.
    AddPathHex(0, 0);
    AddPathHex(-1, 4);
    AddPathHex(40, 40);
    AddPathHex(3, 4);
    AddPathObject(a1);
    AddPathRestart(*a1);
    // Nothing was added after the restart, so it is the last entry and is taken off again.
    DropTrailingRestart();
    EXPECT_EQ(Path(), "| 3,4 #1 ");
}

// ---- Nothing of the world changes

TEST_F(PanelModelTest, TheWorldIsUntouchedByAThousandPredictions) {
    // Ten main objects over a thousand rounds give each of them a hundred predictions, including
    // repeats straight after the others have used the same scratch copies.
    std::vector<tmapobject*> mains = {a1, v, d, w, o1, x1, lab, e, car, bk};
    // Activities under way are played as finished too, so a class change, a research and a
    // construction are left running to cover those branches.
    a1->activity = world::actRetrain, a1->other1 = tiny::Engineer;
    lab->activity = world::actResearch, lab->researchTech = 4;
    bk->activity = world::actUnderConstruction;
    world::tcrate* crate = Put<world::tcrate>(30, 0, 12, 12);
    crate->material = world::Material::Aldurite;
    crate->placed = true;
    world::MapCell(12, 12).occupant = crate;
    // Every letter the prediction plays, on humans, vehicles and buildings, and the path letters.
    for (tmapobject* object : std::initializer_list<tmapobject*>{a1, d, o1, e, v, car, w, lab, bk, f}) {
        Order(*object, '!', nullptr, 0, 0, tiny::Mechanic);
        Order(*object, '*');
        // Only 'A' gets a target here; the other letters are given the hex (4, 6) and parameter 1.
        for (uint8_t letter : std::string("6AGMTanp}")) Order(*object, letter, letter == 'A' ? en : nullptr, 4, 6, 1);
        for (uint8_t letter : std::string("%&BLg|")) Order(*object, letter, nullptr, 7, 2);
        Order(*object, '<', dp, 0, 0, world::Material::Cans);
        Order(*object, 'C', nullptr, 12, 12);
        Order(*object, 's', nullptr, 12, 12);
        Order(*object, 'E', car);
        Order(*object, 'O', dp);
        for (uint8_t letter : std::string("QVXYhklort")) Order(*object, letter, w);
        Order(*object, 'U');
        Order(*object, 'W', nullptr, 0, 0, 0, tiny::Gun * 256);
        Order(*object, 'b', nullptr, 0, 0, OptoPartKind);
        Order(*object, 'e', w);
        Order(*object, 'e', bk);
        Order(*object, 'i', nullptr, 0, 0, 9);
        Order(*object, 'm', dp);
        Order(*object, 'v', dp);
        Order(*object, 'q', bk);
        Order(*object, 'u');
        Order(*object, 131);
        Order(*object, 'M', nullptr, 3, 3).repeat = true;
    }
    // The text goes beside the hash because it shows which object and which order changed, where a
    // differing hash says only that something did.
    const auto snapshot = [] {
        std::string text;
        for (const tmapobject& object : world::TableObjects()) {
            text += std::to_string(object.id) + ":" + std::to_string(object.selected) + "," + std::to_string(object.x) +
                    "," + std::to_string(object.y) + "," + std::to_string(object.activity) + ",";
            // The whole queue is written out with its targets and repeat flags, since a prediction
            // that used up or altered a real order would show here.
            for (const OrderNode* o = object.orders; o != nullptr; o = o->next) {
                text += std::to_string(o->letter) + "/" + std::to_string(o->x) + "/" + std::to_string(o->y) + "/" +
                        std::to_string(o->target ? o->target->id : 0) + "/" + std::to_string(o->param1) + "/" +
                        std::to_string(o->param2) + "/" + std::to_string(o->repeat) + " ";
            }
            if (const auto* h = world::As<world::tclovek>(&object)) {
                text += "c" + std::to_string(h->humanClass) + "," + std::to_string(h->cargoAmount) + "," +
                        std::to_string(h->container ? h->container->id : 0);
            }
            if (const auto* b = world::As<world::tbuilding>(&object)) {
                text += "b" + std::to_string(b->buildingType) + "," + std::to_string(b->occupantCount) + "," +
                        std::to_string(b->turretWeapon);
            }
            text += "\n";
        }
        return text;
    };
    // The selection is part of the snapshot, so it has to be settled before the values to compare
    // are taken.
    SelectOnly({a1, v, d, w});
    const uint64_t hash = flow::GameStateHash();
    const std::string before = snapshot();
    // The count of live nodes catches orders that a prediction creates and never frees, even when
    // the queues of the objects look the same.
    const int64_t liveOrders = world::LiveOrderNodes();
    // Both flags are collected for each technology and side, because researched technologies may
    // be marked only in PredictedTechState.
    const auto tech = [] {
        std::vector<int32_t> flags;
        for (const auto& sides : world::SideTechState) {
            for (const world::TechState& state : sides) flags.insert(flags.end(), {state.enabled, state.researched});
        }
        return flags;
    };
    const std::vector<int32_t> techBefore = tech();
    for (int32_t i = 0; i < 1000; ++i) {
        // The main object is changed on purpose in each round, which is why the snapshot does not
        // include it.
        world::MainSelectedObject = mains[static_cast<size_t>(i) % mains.size()];
        Frame(true);
        UpdateSelectionInfo();
    }
    EXPECT_EQ(flow::GameStateHash(), hash);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(world::LiveOrderNodes(), liveOrders);
    EXPECT_EQ(tech(), techBefore);
    // A model that did nothing would pass the comparisons above, so a path that is not empty shows
    // that the last frame really played a queue.
    EXPECT_GT(render::OrderPathList.count, 0);
}

}  // namespace
}  // namespace ingame
