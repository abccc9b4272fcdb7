// Command icon presses as the command panel hands them on (icon key codes with the press's shift set): the orders
// they post, the actions they arm, the conditional ones, the waiting for a target with its two-step teleport exits,
// and burying a corpse.
#include "ingame/input/icon_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ingame/input/cursor.h"
#include "ingame/input/panel_model.h"
#include "ingame/tests/map_input_fixture.h"
#include "shell/icon_tables.h"
#include "world/action_rules.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/side_options.h"

namespace ingame {
namespace {

using world::ActionType;

class IconInputTest : public MapInputTest {
protected:
    // Some tests rewrite building types in the shared rules. The whole table is copied here, after
    // the base fixture has set it up, and put back in TearDown.
    void SetUp() override {
        MapInputTest::SetUp();
        savedBuildings = std::make_unique<world::tdefbuildings>(world::DefBuildings);
    }
    // Undoes the globals this fixture's tests touch before the base fixture takes its own state
    // down. The factory lists hold a reference to a building as their owner, so they are emptied
    // too.
    void TearDown() override {
        FactoryChoiceLists = FactoryChoiceListsState();
        world::DefBuildings = *savedBuildings;
        world::MultiplayerGame = false;
        MapInputTest::TearDown();
    }
    // Soldiers 12 (MainSelected) and 13 selected.
    void SelectTwo() {
        // Object numbers are handed out in sequence, so after SkipTo(12) the two soldiers become
        // 12 and 13, the numbers the expected order texts contain. The plain click makes the first
        // one the main object; the Shift click adds the second without changing that.
        SkipTo(12);
        main = Soldier(20, 20);
        second = Soldier(24, 20);
        LeftClickOn(*main);
        LeftClickOn(*second, MouseShift);
        ASSERT_EQ(Selected(), "12 13");
        ASSERT_EQ(world::MainSelectedObject.get(), main);
    }
    // Sends the icon through the same entry as a keyboard key. The result tells whether the key
    // was taken, which is also true for icons that then do nothing.
    static bool Press(int32_t ordinal, int32_t shift = 0) { return HandleGameKey(IconKeyCode(ordinal), shift); }

    static constexpr int32_t ShiftCtrl = MouseShift | MouseCtrl;
    world::tclovek* main = nullptr;
    world::tclovek* second = nullptr;
    std::unique_ptr<world::tdefbuildings> savedBuildings;
};

// Every icon whose answer does not hang on a condition, pressed with Shift and Ctrl held: an order of "all" the
// press's modifiers is appended for the main object alone, one with the mark from Shift for both units, a plain one
// replaces the orders of both.
TEST_F(IconInputTest, EachIconOfTheTablesPostsItsTextOrWaitsForItsAction) {
    SelectTwo();
    // Opening of an appended order. After the fixed digits, '+' appends to the queue and '>'
    // replaces it; then come the order letter, a four-digit count of units and their numbers.
    // "000042+U0001:0012" is thus order U, appended, for the one unit 12.
    const std::string all = "000042+";
    struct Row {
        int32_t ordinal;
        std::string text;  // empty: no text
        int32_t waitsFor;  // 0: no waiting
    };
    // The rows with "\x90" and "\x8d" split their literal in two because a hex escape takes in as
    // many hex digits as follow, and the count "0001" would become part of it. The rows at the end
    // with neither text nor action are icons that are taken without any effect.
    const std::vector<Row> rows = {
        {9, all + "U0001:0012", 0},
        {50, all + "K0001:0012", 0},
        {51, all + "J0001:0012", 0},
        {52, all + "J0001:0012", 0},
        {3, all + "S0001:0012", 0},
        {4, all + "S0001:0012", 0},
        {10, all + "F0001:0012", 0},
        {11, all + "H0001:0012", 0},
        {18, all + "W0001:0012", 0},
        {19, all + "C0001:0012", 0},
        {22, all + "*0001:0012", 0},
        {45,
         all + "\x90"
               "0001:0012",
         0},
        {46, all + "u0001:0012", 0},
        {48, all + "z0001:0012", 0},
        {49, all + "Z0001:0012", 0},
        {53, all + "J0001:0012", 0},
        {72, all + "20001:0012", 0},
        {73, all + "30001:0012", 0},
        {181, all + "y0001:0012", 0},
        {210, all + "x0001:0012", 0},
        {218, all + "x0001:0012", 0},
        {215, all + "I0001:0012", 0},
        {234, all + "~0001:0012", 0},
        {235, all + "~0001:0012", 0},
        {238,
         all + "\x8d"
               "0001:0012",
         0},
        {208, "000042>_0002:0012,0013", 0},
        {209, "000042>_0002:0012,0013", 0},
        {148, all + "P0001:0012 prof:0001 ", 0},
        {156, all + "P0001:0012 prof:0001 ", 0},
        {149, all + "P0001:0012 prof:0003 ", 0},
        {157, all + "P0001:0012 prof:0003 ", 0},
        {150, all + "P0001:0012 prof:0004 ", 0},
        {158, all + "P0001:0012 prof:0004 ", 0},
        {151, all + "P0001:0012 prof:0002 ", 0},
        {159, all + "P0001:0012 prof:0002 ", 0},
        {152, all + "P0001:0012 prof:0005 ", 0},
        {153, all + "P0001:0012 prof:0009 ", 0},
        {154, all + "P0001:0012 prof:0008 ", 0},
        {155, all + "P0001:0012 prof:0017 ", 0},
        {160, all + "b0002:0012,0013 unitcr:0010 ", 0},
        {161, all + "b0002:0012,0013 unitcr:0011 ", 0},
        {162, all + "b0002:0012,0013 unitcr:0012 ", 0},
        {163, all + "b0002:0012,0013 unitcr:0013 ", 0},
        {164, all + "b0002:0012,0013 unitcr:0014 ", 0},
        {165, all + "b0002:0012,0013 unitcr:0015 ", 0},
        {2, "", ActionType::Move},
        {5, "", ActionType::Attack},
        {6, "", ActionType::AttackGround},
        {13, "", ActionType::SleepDart},
        {16, "", ActionType::SpaceShift},
        {17, "", ActionType::TimeShift},
        {20, "", ActionType::PlaceDelayedCharge},
        {21, "", ActionType::PlaceRemoteCharge},
        {23, "", ActionType::RepairVehicle},
        {24, "", ActionType::Recycle},
        {25, "", ActionType::Dismantle},
        {26, "", ActionType::Heal},
        {27, "", ActionType::TameApeman},
        {28, "", ActionType::TameBeast},
        {34, "", ActionType::HackComputer},
        {35, "", ActionType::Contaminate},
        {36, "", ActionType::PickTeleport},
        {37, "", ActionType::PickScientist},
        {38, "", ActionType::RepairBuilding},
        {39, "", ActionType::RepairBuilding},
        {41, "", ActionType::HideCamera},
        {176, "", ActionType::GetCans},
        {177, "", ActionType::GetOil},
        {178, "", ActionType::GetAldurite},
        {179, "", ActionType::GetAnyMaterial},
        {180, "", ActionType::GetAnyMaterial},
        {236, "", ActionType::LinkToBase},
        {211, "", ActionType::LinkToOperator},
        {213, "", ActionType::LinkVehicle},
        {214, "", ActionType::UnlinkVehicle},
        {1, "", 0},
        {14, "", 0},
        {40, "", 0},
        {54, "", 0},
        {200, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ordinal);
        // A row that starts waiting would make the next icon be ignored, so the mode goes back to
        // Normal before each press.
        GameInput.inputMode = InputMode::Normal;
        GameInput.pendingAction = 0;
        EXPECT_TRUE(Press(row.ordinal, ShiftCtrl)) << "every icon is taken";
        // Posted hands over what was posted since its last call, so reading it in each round also
        // keeps one row's text out of the next.
        const std::vector<std::string> posted = Posted();
        EXPECT_EQ(posted, row.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.text});
        EXPECT_EQ(GameInput.inputMode, row.waitsFor != 0 ? InputMode::AwaitingTarget : InputMode::Normal);
        // The pending action is compared for waiting icons alone; for the others the mode is what
        // counts.
        if (row.waitsFor != 0) {
            EXPECT_EQ(GameInput.pendingAction, row.waitsFor);
        }
        EXPECT_EQ(GameInput.flags, ShiftCtrl) << "the press's shift set became the mouse flags";
    }
    // The research icons: the icon's technology, the mark from Shift.
    for (int32_t ordinal = 74; ordinal <= 147; ++ordinal) {
        // Ordinals in this range without a technology are skipped. The presses rely on the Normal
        // mode that the last table row leaves behind.
        const int32_t tech = shell::GetIconTech(ordinal);
        if (tech == 0) continue;
        Press(ordinal, MouseShift);
        char text[64];
        std::snprintf(text, sizeof(text), "000042+i0002:0012,0013 tech:%04d ", tech);
        EXPECT_EQ(Posted(), std::vector<std::string>{text}) << ordinal;
    }
}

TEST_F(IconInputTest, UnlinkOrdersAndThenDropsTheMainObjectAndTheWaiting) {
    SelectTwo();
    Press(212);
    // Both units are in the text, so the order was put together before the main object was
    // dropped.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>n0002:0012,0013"});
    EXPECT_EQ(world::MainSelectedObject.get(), nullptr);
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
}

TEST_F(IconInputTest, WithoutAMainObjectOnlyTheFirstTableActs) {
    SelectTwo();
    // Clears the main and the single object but leaves both soldiers selected. Icon 9 can
    // therefore still order units 12 and 13, while Stop and Move have nothing to work for.
    world::MainSelectedObject = nullptr;
    world::SingleSelectedObject = nullptr;
    EXPECT_TRUE(Press(3, ShiftCtrl)) << "Stop needs a main object, but is taken";
    EXPECT_TRUE(Press(2));
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    EXPECT_TRUE(Posted().empty());
    Press(9);
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>U0002:0012,0013"});
    Press(7);
    EXPECT_TRUE(Posted().empty()) << "a target mark needs a single selected object";

    world::SingleSelectedObject = second;
    Press(7, MouseShift);
    // The order letter here is itself a digit: "80001:0013" is order 8 for one unit, number 13.
    // The next press without Shift gives '>' and order 9.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042+80001:0013 par:0001 "});
    Press(8);
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>90001:0013 par:0001 "});
    world::MainSelectedObject = main;
    Press(7);
    EXPECT_TRUE(Posted().empty()) << "not with a main object";
}

TEST_F(IconInputTest, StandGroundFollowsTheHoldModeOptionAndTheFreeFlag) {
    SelectTwo();
    struct Case {
        bool holdMode;
        bool free;
        const char* text;
    };
    // Order F comes out in one case of four, with the side's hold mode on and the main object not
    // free. The other three give H.
    for (const Case& c : {Case{false, false, "000042>H0002:0012,0013"}, Case{false, true, "000042>H0002:0012,0013"},
                          Case{true, false, "000042>F0002:0012,0013"}, Case{true, true, "000042>H0002:0012,0013"}}) {
        world::SideHoldMode[1] = c.holdMode ? 1 : 0;
        // The flag is set on the main object alone, yet the order names both units: the main
        // object decides for the whole selection.
        main->unitMode = c.free;
        Press(12);
        EXPECT_EQ(Posted(), std::vector<std::string>{c.text}) << c.holdMode << c.free;
    }
    // TearDown does not reset this option, so it is put back here.
    world::SideHoldMode[1] = 0;
}

TEST_F(IconInputTest, UpgradeOnlyForATypeThatHasOne) {
    SkipTo(12);
    world::tbuilding* depot = Building({1, 1, 30, 20, 2}, fixtures::tiny::Depot);
    ClickSelect(depot, 0, false);
    ASSERT_EQ(world::MainSelectedObject.get(), depot);
    Press(43);
    EXPECT_TRUE(Posted().empty()) << "no UPGRADED_TO";
    // Gives the depot type an upgrade in the shared rules; TearDown restores the table. The same
    // building that posted nothing now posts for both icons, appended with Shift and replacing
    // without.
    world::DefBuildings.building[fixtures::tiny::Depot].upgradedTo = world::BuildingKind::Warehouse;
    Press(43, MouseShift);
    Press(44);
    EXPECT_EQ(Posted(), (std::vector<std::string>{"000042+b0001:0012 unitcr:0000 ", "000042>b0001:0012 unitcr:0000 "}));
}

TEST_F(IconInputTest, ConstructVehicleOnlyWhenTheChoicesBelongToTheFactoryAndFit) {
    SkipTo(12);
    world::tbuilding* factory = Building({1, 1, 30, 20, 2}, fixtures::tiny::Factory);
    ClickSelect(factory, 0, false);
    // Fills a list with a single part and selects it. `choice` counts from 1, so 1 means the first
    // entry.
    auto choose = [](int32_t list, int32_t index) {
        FactoryChoiceLists.lists[static_cast<size_t>(list)].entries = {FactoryChoice{u"part", index}};
        FactoryChoiceLists.lists[static_cast<size_t>(list)].choice = 1;
    };
    choose(ChoiceList::Chassis, fixtures::tiny::SmallChassis);
    choose(ChoiceList::Engines, fixtures::tiny::Combustion);
    choose(ChoiceList::Controls, fixtures::tiny::Manual);
    choose(ChoiceList::Weapons, fixtures::tiny::Rifle);
    ASSERT_TRUE(Posted().empty());
    FactoryChoiceLists.owner = world::Ref<world::tbuilding>();
    Press(47);
    EXPECT_EQ(Posted(), std::vector<std::string>{}) << "the lists are nobody's";
    FactoryChoiceLists.owner = factory;
    int32_t reason = 0;
    // Makes sure the rules accept these parts, so that a missing order below can be blamed on the
    // icon and not on the combination.
    ASSERT_TRUE(world::CanConstructVehicle(1, 1, 1, fixtures::tiny::Rifle, reason));
    Press(47, MouseShift);
    // The four numbers after "comb:" are the chosen part indexes, with the weapon last: the rifle
    // is 0002 and the other three parts are 0001.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042+j0001:0012 comb:0001 0001 0001 0002 "});
    choose(ChoiceList::Chassis, 0);
    Press(47);
    EXPECT_TRUE(Posted().empty()) << "no chassis: the parts do not fit";
}

TEST_F(IconInputTest, ArtefactsByTheirUseKind) {
    SelectTwo();
    // The first index is the side, the second the artefact, and element 0 holds the use kind. Kind
    // 2 is ordered at once and kind 3 waits for a target. Artefact n has icon 218 + n, so counting
    // starts at 1; icon 218 itself posts order x in the table test.
    world::ArtifactUse[1][3][0] = 2;
    world::ArtifactUse[1][4][0] = 3;
    world::ArtifactUse[1][5][0] = 1;
    Press(218 + 3, MouseShift);
    // Without a target the position is 0000,0000, and "par:" carries the artefact's number.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042+70002:0012,0013 to:0000,0000  par:0003 "});
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    Press(218 + 5);
    Press(218 + 6);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal) << "use kinds 1 and 0 do nothing";
    Press(218 + 4);
    EXPECT_EQ(GameInput.inputMode, InputMode::AwaitingTarget);
    EXPECT_EQ(GameInput.pendingAction, ActionType::UseArtefact);
    // The artefact's number has to outlast the press, since the order can be built only once a
    // target is picked.
    EXPECT_EQ(world::PickedArtifact, 4);
}

TEST_F(IconInputTest, WhileWaitingOnlyStopAndFortStopActAndEscEndsIt) {
    SelectTwo();
    // Icons 3 and 4 do no more than end the waiting here. That no stop order goes out is what the
    // empty list after the loop shows.
    for (int32_t end : {3, 4}) {
        Press(5);
        ASSERT_EQ(GameInput.inputMode, InputMode::AwaitingTarget);
        EXPECT_TRUE(Press(9));
        EXPECT_TRUE(Press(2));
        EXPECT_EQ(GameInput.pendingAction, ActionType::Attack) << "other icons are ignored";
        EXPECT_TRUE(Press(end));
        EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    }
    EXPECT_TRUE(Posted().empty());
    Press(5);
    // 27 is the Esc key code, sent through the same entry as the icons.
    EXPECT_TRUE(HandleGameKey(27, 0));
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
}

// ---------------------------------------------------------------------------------------------------------------
// Waiting for a target

TEST_F(IconInputTest, ARightPressDispatchesWhenValidAndAlwaysEndsTheWaitingALeftClickOnlyWhenValid) {
    SelectTwo();
    world::tclovek* enemy = Soldier(30, 20, 2);
    // The attitudes are set in both directions, so the soldier of side 2 is an enemy whichever
    // side is asked.
    world::SideAttitudes[1][2] = world::Attitude::Enemy;
    world::SideAttitudes[2][1] = world::Attitude::Enemy;
    Press(26);  // heal: a target object
    const world::ScreenPos empty = HexPoint(40, 31);
    // Heal needs an object under the pointer. A left click on an empty hex therefore changes
    // nothing, and the right press on the same point gives the waiting up without an order.
    Click(empty.x, empty.y, MouseLeft);
    EXPECT_EQ(GameInput.inputMode, InputMode::AwaitingTarget) << "no target object: still waiting";
    EXPECT_TRUE(Posted().empty());
    Click(empty.x, empty.y, MouseRight);
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal) << "a right press ends it";
    EXPECT_TRUE(Posted().empty());

    Press(5);  // attack
    LeftClickOn(*enemy);
    // The enemy was created after soldiers 12 and 13 and so has number 14. The right press further
    // down must give the same text as this left click.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>A0002:0012,0013 unit:0014 "});
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    Press(5);
    Click(enemy->screenX, enemy->screenY, MouseRight);
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>A0002:0012,0013 unit:0014 "});
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
}

TEST_F(IconInputTest, TheTeleportExitWithTwoTeleportsChoosesOneFirst) {
    SkipTo(12);
    world::tclovek* scientist = Human({1, 3, 20, 20, 0}, fixtures::tiny::Scientist);
    SetScreenPoint(*scientist);
    LeftClickOn(*scientist);
    ASSERT_EQ(world::MainSelectedObject.get(), scientist);
    // Turns the bunker type into a teleport before the two buildings of that type are made.
    // TearDown puts the rules back.
    world::DefBuildings.building[fixtures::tiny::Bunker].kind = world::BuildingKind::Teleport;
    world::tbuilding* a = Building({1, 1, 30, 30, 2}, fixtures::tiny::Bunker);
    world::tbuilding* b = Building({1, 1, 40, 30, 2}, fixtures::tiny::Bunker);
    ASSERT_EQ(a->id, 13);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Press(36);
    EXPECT_EQ(GameInput.pendingAction, ActionType::PickTeleport);
    // First step: the chosen teleport becomes the pending parameter and the action changes to
    // SetTeleportExit, with nothing posted yet. The second call gives the exit hex, and the order
    // then carries both, "to:0045,0025" and "par:0013" for teleport 13.
    ExecutePendingAction(a->id, a->x, a->y);
    if (GameInput.pendingAction == ActionType::SetTeleportExit) {
        EXPECT_EQ(GameInput.pendingParameter, a->id);
        EXPECT_TRUE(Posted().empty());
        ExecutePendingAction(0, 45, 25);
        EXPECT_EQ(Posted(), std::vector<std::string>{"000042>e0001:0012 to:0045,0025  par:0013 "});
        EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    } else {
        ADD_FAILURE() << "choosing the teleport did not continue with the exit";
    }
    // With exactly one teleport the exit is asked at once.
    world::RemoveGameObject(*b, false);
    Press(36);
    EXPECT_EQ(GameInput.pendingAction, ActionType::SetTeleportExit);
    EXPECT_EQ(GameInput.pendingParameter, a->id);
}

TEST_F(IconInputTest, MoveOntoACratePicksItUp) {
    SelectTwo();
    world::tcrate* crate = Crate({0, 0, 30, 25, 0}, world::Material::Cans, 5);
    ASSERT_NE(crate, nullptr);
    SetScreenPoint(*crate);
    Press(2);
    const world::ScreenPos p = HexPoint(30, 25);
    // The pointer is moved over the crate and handled with no button down before the press follows
    // as an event of its own.
    Mouse(p.x, p.y, 0);
    HandleGameMouse();
    Mouse(p.x, p.y, MouseLeft);
    // The pending action was Move, but the crate on the hex turns the order into c with the hex as
    // its target.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>c0002:0012,0013 to:0030,0025 "});
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
}

// ---------------------------------------------------------------------------------------------------------------
// Burying a corpse

TEST_F(IconInputTest, BuryRemovesTheCorpseInSinglePlayerAndDoesNothingInAMultiplayerGame) {
    for (const bool multiplayer : {true, false}) {
        SCOPED_TRACE(multiplayer);
        world::tclovek* corpse = Soldier(20, 20);
        ASSERT_NE(corpse, nullptr);
        corpse->deadRecord = true;
        // Kept as a number because in the single-player round the corpse is removed and its
        // pointer must not be used any more. ObjectAt(id) answers whether it is still in the
        // table.
        const int32_t id = corpse->id;
        world::SingleSelectedObject = corpse;
        // Cleared in each round, so that the flag found afterwards can come only from the press.
        world::GameScreenRefreshRequest = false;
        world::MultiplayerGame = multiplayer;
        EXPECT_TRUE(Press(IconOrdinal::Bury));
        EXPECT_TRUE(Posted().empty()) << "never a command";
        if (multiplayer) {
            EXPECT_EQ(world::ObjectAt(id), corpse);
            EXPECT_EQ(world::SingleSelectedObject.get(), corpse);
            EXPECT_FALSE(world::GameScreenRefreshRequest);
            // The multiplayer round leaves the corpse lying, so it is removed by hand before the
            // next round puts a new one on the same hex.
            world::RemoveGameObject(*corpse, false);
        } else {
            EXPECT_EQ(world::ObjectAt(id), nullptr);
            EXPECT_EQ(world::SingleSelectedObject.get(), nullptr);
            EXPECT_TRUE(world::GameScreenRefreshRequest);
        }
    }
}

}  // namespace
}  // namespace ingame
