// How the builders split a large selection and a formation into texts, what the in-game video holds back, and where
// the side options go in single-player and multiplayer games.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ingame/input/command_texts.h"
#include "ingame/tests/command_text_test.h"
#include "world/side_options.h"

namespace ingame {
namespace {

// The expected text of a unit command: tick 42, mark ">", the code, the units as "count:numbers" and the fields.
std::string ExpectedUnitText(char code, const std::vector<int32_t>& units, const std::string& fields) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", static_cast<int>(units.size()));
    std::string text = std::string("000042>") + code + number + ":";
    for (size_t i = 0; i < units.size(); ++i) {
        std::snprintf(number, sizeof number, "%04d", static_cast<int>(units[i]));
        text += (i > 0 ? "," : "") + std::string(number);
    }
    return text + fields;
}

class CommandSplitsTest : public CommandTextTest {
protected:
    // `count` selected units in the even slots from 2 on; between them, in the odd slots, objects that are placed
    // but not selected and objects that are selected but not placed, which no list holds. The numbers of the
    // selected units, in table order.
    std::vector<int32_t> SelectUnits(int32_t count) {
        std::vector<int32_t> numbers;
        for (int32_t i = 1; i <= count; ++i) {
            Selected(2 * i);
            numbers.push_back(2 * i);
            world::tclovek* decoy = Selected(2 * i + 1);
            if (decoy == nullptr) continue;
            if (i % 2 == 0) {
                decoy->selected = false;
            } else {
                decoy->placed = false;
            }
        }
        return numbers;
    }
};

// The splits of the whole selection and of the first 40. The main unit is taken from the middle of the table; it
// leads the first list and no other.
TEST_F(CommandSplitsTest, ASelectionIsSplitIntoListsOfForty) {
    const std::string to = " to:0040,0031 ";
    const std::string tech = " tech:0007 ";
    struct Case {
        const char* what;
        int32_t selected;
        int32_t mainIndex;  // into the selected units; -1 none
        char code;
        std::function<void()> post;
        std::string fields;
        std::vector<int32_t> listSizes;
    };
    const std::vector<Case> cases = {
        {"41 and a move", 41, 20, 'M', [] { SendMoveCommand({}, 40, 31); }, to, {40, 1}},
        {"95 and a move", 95, 50, 'M', [] { SendMoveCommand({}, 40, 31); }, to, {40, 40, 15}},
        {"exactly 80 and a move: the loop ends", 80, 0, 'M', [] { SendMoveCommand({}, 40, 31); }, to, {40, 40}},
        {"40 and no main unit", 40, -1, 'M', [] { SendMoveCommand({}, 40, 31); }, to, {40}},
        {"41 and a research: the first 40 only", 41, 20, 'i', [] { SendResearchCommand({}, 7); }, tech, {40}},
        {"Ctrl: the main unit alone",
         41,
         20,
         'M',
         [] {
             SendMoveCommand({false, true}, 40, 31);
         },
         to,
         {1}},
        {"Ctrl without a main unit: nothing",
         41,
         -1,
         'M',
         [] {
             SendMoveCommand({false, true}, 40, 31);
         },
         to,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world::ClearObjectTable();
        std::vector<int32_t> order = SelectUnits(c.selected);
        // An unselected object after the last selected one: the last list does not reach the table's end.
        Selected(2 * c.selected + 2)->selected = false;
        world::MainSelectedObject = nullptr;
        if (c.mainIndex >= 0) {
            const int32_t main = order[static_cast<size_t>(c.mainIndex)];
            world::MainSelectedObject = world::ObjectAt(main);
            order.erase(order.begin() + c.mainIndex);
            order.insert(order.begin(), main);
        }
        c.post();
        std::vector<std::string> expected;
        size_t first = 0;
        for (const int32_t size : c.listSizes) {
            const std::vector<int32_t> list(order.begin() + static_cast<ptrdiff_t>(first),
                                            order.begin() + static_cast<ptrdiff_t>(first + static_cast<size_t>(size)));
            expected.push_back(ExpectedUnitText(c.code, list, c.fields));
            first += static_cast<size_t>(size);
        }
        EXPECT_EQ(Posted(), expected);
    }
}

// A formation of 30 goes in texts of 14, 14 and 2 units in the formation's order, each unit to the hex plus its
// offset; Shift appends.
TEST_F(CommandSplitsTest, AFormationIsSplitIntoTextsOfFourteen) {
    FormationRecord formation;
    for (int32_t i = 0; i < 30; ++i) formation.members.push_back({100 + i, i % 3, -(i / 3)});
    GameInput.shift = 1;
    SendFormationMoveCommand(20, 15, formation);
    std::vector<std::string> expected;
    for (const int32_t first : {0, 14, 28}) {
        const int32_t size = first == 28 ? 2 : 14;
        char part[32];
        std::snprintf(part, sizeof part, "000042+f%04d:", size);
        std::string text = part;
        for (int32_t i = first; i < first + size; ++i) {
            std::snprintf(part, sizeof part, "%s%04d(%04d,%04d)", i > first ? "," : "", 100 + i, 20 + i % 3,
                          15 - i / 3);
            text += part;
        }
        expected.push_back(text);
    }
    EXPECT_EQ(Posted(), expected);
}

// While the in-game video runs, the listed builders post nothing; a selection message and the side options still
// act.
TEST_F(CommandSplitsTest, TheInGameVideoHoldsBackThePlayersOrdersButNotHisSettings) {
    world::tclovek* unit = Selected(12);
    world::MainSelectedObject = unit;
    zorl::ScriptGameState.inGameVideo = true;
    zorl::ScriptGameState.mpSelectMsg = true;
    FormationRecord formation;
    formation.members = {{12, 0, 0}};
    const struct {
        const char* builder;
        std::function<void()> post;
    } heldBack[] = {
        {"SendSelectionCommand", [] { SendSelectionCommand(CodeStop, {}); }},
        {"SendBuildKindCommand", [] { SendBuildKindCommand({}, 0); }},
        {"SendProfessionCommand", [] { SendProfessionCommand({}, 3); }},
        {"SendFactoryCommand", [] { SendFactoryCommand({}, 1, 1, 1, 2); }},
        {"SendResearchCommand", [] { SendResearchCommand({}, 7); }},
        {"SendWeaponCommand", [] { SendWeaponCommand({}, 3); }},
        {"SendFormationMoveCommand", [&] { SendFormationMoveCommand(40, 31, formation); }},
    };
    for (const auto& c : heldBack) {
        c.post();
        EXPECT_EQ(Posted(), std::vector<std::string>{}) << c.builder;
    }
    SendSelectionMessage(*unit, true);
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>10001:0012 par:0001 "});
    SetHoldModeOption(true);
    EXPECT_EQ(world::SideHoldMode[1], 1);
}

// Single player: the option goes straight into the player side's entry. Multiplayer with a side: a change reaches the
// network as the side-option command and the table waits for it. Multiplayer without a side: nothing.
TEST_F(CommandSplitsTest, SideOptionsAreWrittenOrSentByTheKindOfGame) {
    platform::ScopedDevice<sim::SimHooks> netGuard(&sim::CurrentSimHooks, &sim::SetSimHooks, &net);
    world::CurrentTick = 100;
    const struct {
        const char* option;
        void (*set)(bool);
        world::SideArray<uint8_t>* table;
        uint8_t code;
    } options[] = {
        {"hold mode", SetHoldModeOption, &world::SideHoldMode, 150},
        {"wounded", SetWoundedRetreatOption, &world::SideWoundedRetreat, 152},
        {"non-soldiers", SetNonSoldiersRetreatOption, &world::SideNonSoldierRetreat, 153},
        {"vehicles", SetVehiclesRetreatOption, &world::SideVehicleRetreat, 154},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.option);
        world::MultiplayerGame = false;
        world::PlayerSide = 2;
        o.set(true);
        EXPECT_EQ((*o.table)[2], 1);
        o.set(false);
        EXPECT_EQ((*o.table)[2], 0);
        EXPECT_EQ(Posted(), std::vector<std::string>{});

        world::MultiplayerGame = true;
        world::PlayerSide = 1;
        net.sent.clear();
        o.set(true);
        EXPECT_EQ(net.sent, std::vector<std::string>{std::string("000100>") + static_cast<char>(149) +
                                                     static_cast<char>(o.code) + "0001 0001 "});
        EXPECT_EQ((*o.table)[1], 0);
        // The table as the command leaves it: the same value again sends nothing, another one is sent.
        (*o.table)[1] = 1;
        net.sent.clear();
        o.set(true);
        EXPECT_EQ(net.sent, std::vector<std::string>{});
        o.set(false);
        EXPECT_EQ(net.sent, std::vector<std::string>{std::string("000100>") + static_cast<char>(149) +
                                                     static_cast<char>(o.code) + "0001 0000 "});
        (*o.table)[1] = 0;

        world::PlayerSide = 0;
        net.sent.clear();
        o.set(true);
        EXPECT_EQ(net.sent, std::vector<std::string>{});
        EXPECT_EQ((*o.table)[0], 0);
        EXPECT_EQ(Posted(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace ingame
