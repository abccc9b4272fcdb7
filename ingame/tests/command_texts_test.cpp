// The texts of the player's command builders, written out by hand from the layout of a command text, and what the
// command interpreter makes of each: the orders of the listed units, or the table it sets.
#include "ingame/input/command_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ingame/tests/command_text_test.h"
#include "platform/error.h"
#include "simulation/command_interpreter.h"
#include "simulation/command_layouts.h"
#include "world/order_queue.h"
#include "world/side_options.h"

namespace ingame {
namespace {

using fixtures::MakeAt;
namespace tiny = fixtures::tiny;

// The orders as "letter x y >target p1/p2", joined by ", "; "none" without orders.
std::string OrdersOf(const world::tmapobject& unit) {
    if (unit.orders == nullptr) return "none";
    std::string text;
    for (const world::OrderNode* n = unit.orders; n != nullptr; n = n->next) {
        if (!text.empty()) text += ", ";
        text += static_cast<char>(n->letter);
        text += " " + std::to_string(n->x) + " " + std::to_string(n->y);
        if (n->target) text += " >" + std::to_string(n->target->id);
        if (n->param1 != 0 || n->param2 != 0) text += " " + std::to_string(n->param1) + "/" + std::to_string(n->param2);
    }
    return text;
}

// Units 12 and 13 of side 1, the main one 12 selected alone; unit 77 of side 2 as the target.
class PlayerCommandTextsTest : public CommandTextTest {
protected:
    void SetUp() override {
        CommandTextTest::SetUp();
        SkipTo(12);
        main = Human({1, 1, 10, 10, 0}, tiny::Soldier);
        second = Human({1, 1, 12, 10, 0}, tiny::Soldier);
        SkipTo(77);
        target = Human({2, 2, 20, 20, 0}, tiny::Soldier);
        ASSERT_TRUE(main && second && target);
        ASSERT_EQ(main->id, 12);
        ASSERT_EQ(second->id, 13);
        ASSERT_EQ(target->id, 77);
        main->selected = true;
        world::MainSelectedObject = main;
    }

    // What the interpreter left: the orders of 12 and 13, 12's selected-by counter and its target mark for side 1,
    // and side 1's hold mode, each only where it is not as at the start.
    std::string Outcome() const {
        std::vector<std::string> parts;
        if (main->orders != nullptr) parts.push_back("12: " + OrdersOf(*main));
        if (second->orders != nullptr) parts.push_back("13: " + OrdersOf(*second));
        if (main->selectMarks != 0) parts.push_back("marks " + std::to_string(main->selectMarks));
        if (main->sideMark[1] != 0) parts.push_back("mark " + std::to_string(main->sideMark[1]));
        if (world::SideHoldMode[1] != 0) parts.push_back("hold " + std::to_string(world::SideHoldMode[1]));
        std::string text;
        for (const std::string& p : parts) text += (text.empty() ? "" : "; ") + p;
        return text;
    }

    void ClearOutcome() const {
        world::ClearOrders(main);
        world::ClearOrders(second);
        main->selectMarks = 0;
        main->sideMark[1] = 0;
        world::SideHoldMode.Fill(0);
    }

    world::tclovek* main = nullptr;
    world::tclovek* second = nullptr;
    world::tclovek* target = nullptr;
};

struct GoldenRow {
    const char* builder;
    int32_t tick;
    std::function<void()> post;
    std::string text;
    std::string outcome;  // after the text ran
};

std::vector<GoldenRow> GoldenRows() {
    const CommandScope plain{};
    const std::string sideOption =
        std::string("000100>") + static_cast<char>(149) + static_cast<char>(150) + "0001 0001 ";
    FormationRecord pair;
    pair.members = {{12, 0, 0}, {13, 1, 0}};
    return {
        {"SendSelectionCommand", 42, [=] { SendSelectionCommand(CodeHold, plain); }, "000042>H0001:0012", "12: H 0 0"},
        {"SendUnitTargetCommand", 42, [=] { SendUnitTargetCommand('A', plain, 77); }, "000042>A0001:0012 unit:0077 ",
         "12: A 0 0 >77"},
        {"SendUnitPlaceCommand", 42, [=] { SendUnitPlaceCommand('T', plain, 77, 40, 31); },
         "000042>T0001:0012 unit:0077  to:0040,0031 ", "12: T 40 31 >77"},
        {"SendUnitParamCommand", 42, [=] { SendUnitParamCommand('<', plain, 77, 1); },
         "000042><0001:0012 unit:0077  par:0001 ", "12: < 0 0 >77 1/0"},
        {"SendPlaceCommand", 42, [=] { SendPlaceCommand('c', plain, 40, 31); }, "000042>c0001:0012 to:0040,0031 ",
         "12: s 40 31"},
        {"SendPlaceParamCommand", 42, [=] { SendPlaceParamCommand('e', plain, 40, 31, 3); },
         "000042>e0001:0012 to:0040,0031  par:0003 ", "12: L 40 31 3/0"},
        {"SendObjectParamCommand", 10, [] { SendObjectParamCommand(CodeSelected, false, 12, 1); },
         "000010>10001:0012 par:0001 ", "marks 1"},
        {"SendMoveCommand", 42, [=] { SendMoveCommand(plain, 40, 31); }, "000042>M0001:0012 to:0040,0031 ",
         "12: M 40 31"},
        {"SendMoveCommand appended", 42,
         [] {
             SendMoveCommand({true, false}, 40, 31);
         },
         "000042+M0001:0012 to:0040,0031 ", "12: M 40 31"},
        {"SendBuildCommand", 42, [=] { SendBuildCommand(plain, 40, 31, 5, 2); },
         "000042>B0001:0012 to:0040,0031 unitcr:0005,0002 ", "12: B 40 31 5/2"},
        {"SendBuildKindCommand", 42, [=] { SendBuildKindCommand(plain, 0); }, "000042>b0001:0012 unitcr:0000 ",
         "12: b 0 0"},
        {"SendProfessionCommand", 42, [=] { SendProfessionCommand(plain, 3); }, "000042>P0001:0012 prof:0003 ",
         "12: ! 0 0 3/0"},
        // A human is no factory: it gets the order "[".
        {"SendFactoryCommand", 42, [=] { SendFactoryCommand(plain, 1, 2, 1, 3); },
         "000042>j0001:0012 comb:0001 0002 0001 0003 ", "12: [ 0 0"},
        {"SendResearchCommand", 42, [=] { SendResearchCommand(plain, 7); }, "000042>i0001:0012 tech:0007 ",
         "12: [ 0 0"},
        {"SendFormationMoveCommand", 1234, [=] { SendFormationMoveCommand(40, 31, pair); },
         "001234>f0002:0012(0040,0031),0013(0041,0031)", "12: M 40 31; 13: M 41 31"},
        {"SendUnitPointCommand remote", 42, [=] { SendUnitPointCommand(plain, 0, 40, 31, true); },
         "000042>p0001:0012 unit:0000  x:0040  y:0031 1 ", "12: p 40 31 1/0"},
        {"SendUnitPointCommand delayed", 42, [=] { SendUnitPointCommand(plain, 0, 40, 31, false); },
         "000042>p0001:0012 unit:0000  x:0040  y:0031 0 ", "12: p 40 31"},
        {"SendWeaponCommand", 42, [=] { SendWeaponCommand(plain, 3); }, "000042>w0001:0012 weapon:0003 ",
         "12: W 0 0 0/768"},
        {"SendSideOptionCommand", 100, [] { SendSideOptionCommand(OptionHoldMode, 1); }, sideOption, "hold 1"},
        // A target mark "9" on a clear mark sets it to -2.
        {"SendTargetMarkCommand", 42, [] { SendTargetMarkCommand(*world::ObjectAt(12), false, false); },
         "000042>90001:0012 par:0001 ", "mark -2"},
    };
}

TEST_F(PlayerCommandTextsTest, EachBuilderWritesItsGoldenText) {
    for (const GoldenRow& row : GoldenRows()) {
        SCOPED_TRACE(row.builder);
        world::CurrentTick = row.tick;
        row.post();
        EXPECT_EQ(Posted(), std::vector<std::string>{row.text});
    }
}

// Each golden text read back and carried out gives the orders of the interpreter's letter table.
TEST_F(PlayerCommandTextsTest, EachGoldenTextGivesItsOrders) {
    for (const GoldenRow& row : GoldenRows()) {
        SCOPED_TRACE(row.builder);
        ClearOutcome();
        ASSERT_TRUE(sim::ParseCommandText(row.text).has_value());
        sim::ExecuteCommand(row.text);
        EXPECT_EQ(Outcome(), row.outcome);
    }
}

// A code whose command carries other fields than the builder writes would be read with the wrong fields: refused.
TEST_F(PlayerCommandTextsTest, ACodeOfOtherFieldsIsRefused) {
    const struct {
        const char* call;
        std::function<void()> post;
    } cases[] = {
        {"a move code with a target", [] { SendUnitTargetCommand(CodeMove, {}, 77); }},
        {"an attack code with a hex", [] { SendPlaceCommand('A', {}, 40, 31); }},
        {"a move code alone", [] { SendSelectionCommand(CodeMove, {}); }},
        {"a stop code with a parameter", [] { SendObjectParamCommand(CodeStop, false, 12, 1); }},
        {"the side-option letter with a target", [] { SendUnitTargetCommand(sim::SideOptionLetter, {}, 77); }},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.post(), platform::AssertionError) << c.call;
        EXPECT_EQ(Posted(), std::vector<std::string>{}) << c.call;
    }
}

TEST_F(PlayerCommandTextsTest, TheTickIsWrittenInItsLastSixDigits) {
    const struct {
        int32_t tick;
        const char* text;
    } cases[] = {
        {42, "000042>M0001:0012 to:0040,0031 "},
        {999999, "999999>M0001:0012 to:0040,0031 "},
        {1000000, "000000>M0001:0012 to:0040,0031 "},
    };
    for (const auto& c : cases) {
        world::CurrentTick = c.tick;
        SendMoveCommand({}, 40, 31);
        world::CurrentTick = c.tick;
        EXPECT_EQ(Posted(), std::vector<std::string>{c.text}) << "tick " << c.tick;
    }
}

// Selected, deselected and deselected again: the selected-by counter counts up once and does not go below 0. Without
// the scripts' switch nothing is posted.
TEST_F(PlayerCommandTextsTest, SelectionMessagesCountTheSelectionsOfThePlayersSide) {
    SendSelectionMessage(*main, true);
    EXPECT_EQ(Posted(), std::vector<std::string>{});

    zorl::ScriptGameState.mpSelectMsg = true;
    SendSelectionMessage(*main, true);
    SendSelectionMessage(*main, false);
    SendSelectionMessage(*main, false);
    const std::vector<std::string> texts = Posted();
    ASSERT_EQ(texts, (std::vector<std::string>{"000042>10001:0012 par:0001 ", "000042>00001:0012 par:0001 ",
                                               "000042>00001:0012 par:0001 "}));
    std::vector<int32_t> marks;
    for (const std::string& text : texts) {
        sim::ExecuteCommand(text);
        marks.push_back(main->selectMarks);
    }
    EXPECT_EQ(marks, (std::vector<int32_t>{1, 0, 0}));
}

// A human MainSelected forgets the building number a script's build order reserved for it, in a single-player game
// only: in a multiplayer game no number is reserved, so none is cleared.
TEST_F(PlayerCommandTextsTest, ABuildOrderClearsTheReservedNumberInASinglePlayerGame) {
    platform::ScopedDevice<sim::SimHooks> netGuard(&sim::CurrentSimHooks, &sim::SetSimHooks, &net);
    main->other3 = 99;
    SendBuildCommand({}, 40, 31, 5, 2);
    EXPECT_EQ(main->other3, 0);
    EXPECT_EQ(Posted().size(), 1u);

    world::MultiplayerGame = true;
    main->other3 = 99;
    SendBuildCommand({}, 40, 31, 5, 2);
    EXPECT_EQ(main->other3, 99);
    EXPECT_EQ(net.sent, std::vector<std::string>{"000042>B0001:0012 to:0040,0031 unitcr:0005,0002 "});
}

}  // namespace
}  // namespace ingame
