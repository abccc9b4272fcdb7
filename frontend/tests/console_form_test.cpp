// The developer console on the headless display: its first lines, Tab completion, Enter with the typed and with the
// selected line, the switches' reports, SpecMemStat's digit groups, the cheats on a small world, and the refusal of
// every command that changes the battlefield in a multiplayer game.
#include "frontend/console_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console_output.h"
#include "engine/display_cells.h"
#include "frontend/tests/frontend_fixture.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "platform/text.h"
#include "platform/window.h"
#include "render/view_frame.h"
#include "shell/main_window.h"
#include "shell/plain_widgets.h"
#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace frontend::test {
namespace {

using ingame::dialog_test::ScreenW;
using Lines = std::vector<std::string>;

// Gives each test one shown console on a freshly reset world. The tests change world globals
// freely and leave the cleaning up to the resets before and after; a switch in shell or render has
// to be dealt with in the test.
class ConsoleFormTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        LoadColours({{"Listbox text", 0x00F8F8},
                     {"Listbox back", 0x000080},
                     {"Listbox lista active", 0x808000},
                     {"Listbox lista inactive", 0x008000},
                     {"Edit text", 0xF8F8F8},
                     {"Edit border active", 0x80F880},
                     {"Edit border inactive", 0x408040},
                     {"Scrollbar pozadi", 0x808080},
                     {"Scrollbar ramecek", 0xF80080}});
        world::ResetWorldState();
        // Setting a hook returns the one that was in place. It is taken out before the console
        // exists and kept, so that TearDown can hand it back.
        savedHook_ = core::SetConsoleOutputHook(nullptr);
        console = shell::TDXControl::Create<TConsoleForm>(shell::WidgetState.desktop, 0, 0, ScreenW, 306, "Console");
        console->Show();
    }
    void TearDown() override {
        // The console goes before the saved hook returns, so nothing its destruction does to the
        // hook can undo the restore. ScriptTickOff belongs to flow and gets its own reset: left
        // true by ZorlTick, it would keep the script step switched off in the next test.
        console->Destroy();
        core::SetConsoleOutputHook(std::move(savedHook_));
        world::ResetWorldState();
        flow::ScriptTickOff = false;
        FrontendTest::TearDown();
    }

    Lines AllLines() const {
        Lines lines;
        for (int32_t i = 0; i < console->list->items.Count(); ++i)
            lines.push_back(platform::Utf16ToUtf8(console->list->items.Get(i)));
        return lines;
    }
    // The lines written since the console was made, after its two first lines.
    Lines Written() const {
        Lines lines = AllLines();
        // Needs at least two lines in the list, since moving the iterator past the end is
        // undefined. The result runs from the creation of the console, not from the last call, so
        // expected lists grow through a test.
        lines.erase(lines.begin(), lines.begin() + 2);
        return lines;
    }
    // Types the text into the edit box and presses the key.
    void Enter(const std::string& text, int32_t key = platform::VkReturn) {
        // SetText replaces whatever the edit box held, and the key goes straight to the console's
        // KeyDown without passing the edit box. With an empty text, Return makes the console take
        // the selected list line instead.
        console->edit->SetText(text);
        console->KeyDown(key, 0);
    }
    std::string Selected() const {
        const shell::TDXListBox& list = *console->list;
        return platform::Utf16ToUtf8(list.items.Get(list.selection));
    }

    TConsoleForm* console = nullptr;

private:
    core::ConsoleOutputHook savedHook_;
};

TEST_P(ConsoleFormTest, FirstLinesNameTheProgramAndTheScreenAndTheSinkTakesEveryLine) {
    const Lines lines = AllLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("Running: /")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("    Resolution:640x480")) << lines[0];
    EXPECT_EQ(lines[1], "Hardware scroll: ON");
    EXPECT_FALSE(console->list->enabled);

    // Lines arrive whether the console is shown or not, and the last becomes the selected one.
    console->Hide();
    ::testing::internal::CaptureStdout();
    core::ConsoleWrite("from elsewhere");
    // The terminal gets the line too.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "from elsewhere\n");
    EXPECT_EQ(Written(), Lines{"from elsewhere"});
    EXPECT_EQ(Selected(), "from elsewhere");

    // Shown, it is 300 high with the edit box under the list, and the edit box has the keys.
    console->Show();
    EXPECT_EQ(console->height, ConsoleShownHeight);
    EXPECT_EQ(console->list->height, ConsoleListHeight);
    EXPECT_EQ(console->edit->top, ConsoleListHeight);
    EXPECT_EQ(shell::WidgetState.focus, console->edit);
}

TEST_P(ConsoleFormTest, TabCompletesOneMatchAndListsSeveralSorted) {
    Lines all = {"\\"};
    for (const char* name : {"AddResources", "Armageddon", "FogOff", "GodMode", "HealAll", "MemStat", "NetStat", "Quit",
                             "ShowFPS", "ShowMem", "ShowMeter", "SkillsUp", "SpecMemStat", "ZorlEvent", "ZorlTick"})
        all.push_back(std::string("      ") + name);
    struct Case {
        const char* name;
        std::string typed;
        Lines written;
        std::string editAfter;
    };
    // A match is a prefix without regard to case. "show" fits ShowFPS, ShowMem and ShowMeter, so
    // these are listed and the box keeps its text; "fog" fits FogOff alone, so the box is filled
    // and nothing is written. The names carry no backslash, which is why a completed text finds no
    // match on a second Tab.
    const Case cases[] = {
        {"empty: every command under a lone backslash", "", all, ""},
        {"small letters", "show", {"\\show", "      ShowFPS", "      ShowMem", "      ShowMeter"}, "show"},
        {"capitals", "SHOW", {"\\SHOW", "      ShowFPS", "      ShowMem", "      ShowMeter"}, "SHOW"},
        {"one match completes with a backslash", "fog", {}, "\\FogOff"},
        {"a whole name completes too", "healall", {}, "\\HealAll"},
        {"a leading backslash matches nothing", "\\x", {}, "\\x"},
        {"a completed text matches nothing", "\\FogOff", {}, "\\FogOff"},
        {"no match", "qq", {}, "qq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one console and its list keeps growing, so only the lines past this
        // count belong to the case.
        const size_t before = AllLines().size();
        // As the desktop hands the form a key the edit box declined.
        console->edit->SetText(c.typed);
        shell::TDXEvent tab;
        tab.kind = shell::EventKeyDown;
        tab.key = platform::VkTab;
        console->HandleEvent(tab);
        EXPECT_EQ(shell::WidgetState.focus, console->edit);
        Lines lines = AllLines();
        EXPECT_EQ(Lines(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()), c.written);
        EXPECT_EQ(console->edit->text, c.editAfter);
    }
}

TEST_P(ConsoleFormTest, EnterRunsTheTypedOrTheSelectedLineAndEchoesIt) {
    // The reference for the whole test: the hash must change when GodMode goes on and return to
    // this very value when it goes off, which also shows that the echoed lines are no part of it.
    const uint64_t before = flow::GameStateHash();
    Enter("\\godmode");
    EXPECT_EQ(Written(), (Lines{"\\godmode", "GodMode is  ON"}));
    EXPECT_TRUE(world::GodMode);
    EXPECT_NE(flow::GameStateHash(), before);
    EXPECT_EQ(console->edit->text, "");

    // Up selects the echoed command; Enter on the empty edit runs it again.
    console->KeyDown(platform::VkUp, 0);
    // Before Up the selection stood on the report, the last line written, so one step back lands
    // on the echo. The selected text is not copied into the edit box, which stays empty.
    EXPECT_EQ(Selected(), "\\godmode");
    EXPECT_EQ(console->edit->text, "");
    EXPECT_EQ(shell::WidgetState.focus, console->edit);
    Enter("");
    EXPECT_EQ(Written(), (Lines{"\\godmode", "GodMode is  ON", "\\godmode", "GodMode is  OFF"}));
    EXPECT_FALSE(world::GodMode);
    EXPECT_EQ(flow::GameStateHash(), before);

    // Right after a report the selected line is the report: echoed, and nothing runs.
    Enter("");
    EXPECT_EQ(Written().back(), "GodMode is  OFF");
    EXPECT_EQ(Written().size(), 5u);
    EXPECT_FALSE(world::GodMode);

    // Without the backslash, with blanks around a selected line, and an unknown text that is only echoed.
    Enter("ZORLTICK");
    // The report tells the state of the script tick, while the variable says that it is off, so
    // OFF goes with true.
    EXPECT_EQ(Written().back(), "ZorlTick is  OFF");
    EXPECT_TRUE(flow::ScriptTickOff);
    // A written line becomes the selected one, so the next Enter on an empty box takes it. The
    // three blanks in front and the two behind must be cut before the name can match.
    core::ConsoleWrite("   \\ZorlTick  ");
    Enter("");
    EXPECT_EQ(Written().back(), "ZorlTick is  ON");
    EXPECT_FALSE(flow::ScriptTickOff);
    Enter("\\nonsense");
    EXPECT_EQ(Written().back(), "\\nonsense");

    // Esc empties the edit box.
    Enter("half", platform::VkEscape);
    EXPECT_EQ(console->edit->text, "");
}

TEST_P(ConsoleFormTest, EnterInTheEditBoxReachesTheConsole) {
    console->edit->SetText("\\ShowMem");
    shell::TDXEvent enter;
    enter.kind = shell::EventKeyDown;
    enter.key = platform::VkReturn;
    EXPECT_TRUE(console->edit->HandleEvent(enter));
    EXPECT_EQ(Written(), (Lines{"\\ShowMem", "ShowMem is  ON"}));
    EXPECT_TRUE(shell::ConsoleCells.showMem);
    // ConsoleCells is global and this fixture's TearDown does not touch it, so the test switches
    // the display off again.
    shell::ConsoleCells.showMem = false;
}

TEST_P(ConsoleFormTest, DisplaySwitchesReportWhetherTheirFeatureIsNowShown) {
    // Both variables mean hidden when true, the opposite of what the report says. From true, one
    // ShowFPS gives false and ON; two ShowMeter give ON, then OFF with the variable back at true.
    shell::DisplaySwitches.disableFpsCounter = true;
    render::MetersHidden = true;
    Enter("\\ShowFPS");
    Enter("\\ShowMeter");
    Enter("\\ShowMeter");
    EXPECT_EQ(Written(), (Lines{"\\ShowFPS", "ShowFPS is  ON", "\\ShowMeter", "ShowMeter is  ON", "\\ShowMeter",
                                "ShowMeter is  OFF"}));
    EXPECT_FALSE(shell::DisplaySwitches.disableFpsCounter);
    EXPECT_TRUE(render::MetersHidden);
    shell::DisplaySwitches.disableFpsCounter = false;
}

TEST_P(ConsoleFormTest, ZorlTickStopsTheScriptStepOfTheGameTick) {
    int scriptSteps = 0;
    flow::GameTickCalls calls;
    // Calling an empty std::function throws std::bad_function_call, so each call that this test
    // does not count gets a function that does nothing. A further call made by GameTick would need
    // an entry here too.
    for (std::function<void()>* call :
         {&calls.applyGameOptions, &calls.groupTasksTick, &calls.runTickCommands, &calls.growGrass, &calls.worldTick,
          &calls.chargesTick, &calls.delayedEventsTick, &calls.livesTick, &calls.corpseTick, &calls.updateSideContacts,
          &calls.tickSeeingPlaces, &calls.removeDestroyedObjects, &calls.updateMessageLines, &calls.syncTraceStep,
          &calls.syncVoteStep})
        *call = [] {};
    calls.scriptTick = [&scriptSteps] { ++scriptSteps; };
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i) flow::GameTick(calls);
    };
    // The count is 2 after two ticks, stays 2 over three ticks with the step off, and reaches 3
    // with one tick after it is on again; the missed steps are not made up.
    ticks(2);
    EXPECT_EQ(scriptSteps, 2);
    Enter("\\ZorlTick");
    EXPECT_EQ(Written().back(), "ZorlTick is  OFF");
    ticks(3);
    EXPECT_EQ(scriptSteps, 2) << "stopped";
    Enter("\\ZorlTick");
    EXPECT_EQ(Written().back(), "ZorlTick is  ON");
    ticks(1);
    EXPECT_EQ(scriptSteps, 3);
    flow::GameResult = 0;
}

TEST(SpecMemStatDigits, GroupsOnlyWhereADigitStandsInFront) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // At most two dots are set, so 1234567890 keeps four digits in front: 1234.567.890. A minus is
    // no digit, which is why -123 gets no dot where -1234 becomes -1.234.
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1000, "1.000"},
                          {123456, "123.456"},
                          {1234567, "1.234.567"},
                          {1234567890, "1234.567.890"},
                          {-1, "-1"},
                          {-123, "-123"},
                          {-1234, "-1.234"}};
    for (const Case& c : cases) EXPECT_EQ(GroupMemoryDigits(c.value), c.text) << c.value;
}

TEST_P(ConsoleFormTest, SpecMemStatWritesBothTotals) {
    Enter("\\SpecMemStat");
    const std::string line = Written().back();
    EXPECT_TRUE(line.starts_with("Graphics/Layers: ")) << line;
    // The label itself has a slash at index 8 and ends with the blank at index 16. A search from
    // 16 therefore finds only a slash that belongs to the totals.
    EXPECT_NE(line.find('/', 16), std::string::npos) << line;
}

class ConsoleCheatTest : public ConsoleFormTest {
protected:
    world::tclovek& Human(int32_t number, int32_t side, bool placed) {
        auto* human = world::NewNumberedRecord<world::tclovek>(number);
        human->side = static_cast<uint8_t>(side);
        human->placed = placed;
        human->lives = 300;
        return *human;
    }
    world::ResourcePool& Pool(uint8_t side, int32_t amount) {
        world::PoolList.push_back(std::make_unique<world::ResourcePool>());
        world::ResourcePool& pool = *world::PoolList.back();
        pool.side = side;
        pool.cans = pool.oil = pool.aldurite = amount;
        return pool;
    }
    // Stores a bare pointer to the pool, which the pool list owns. Two bases may name the same
    // pool, and the cheat test depends on it.
    void Base(uint8_t side, world::ResourcePool& pool) {
        world::BaseList.push_back(std::make_unique<world::BaseRecord>());
        world::BaseList.back()->side = side;
        world::BaseList.back()->pool = &pool;
    }
};

TEST_P(ConsoleCheatTest, CheatsChangeWhatTheySayAndNoMore) {
    world::PlayerSide = 1;
    world::tclovek& mine = Human(5, 1, true);
    world::tclovek& unplaced = Human(6, 1, false);
    world::tclovek& theirs = Human(7, 2, true);
    const uint8_t mineBefore[] = {9, 10, 0, 3};
    for (int32_t k = 1; k <= 4; ++k) {
        mine.skillLevel[k] = mineBefore[k - 1];
        theirs.skillLevel[k] = unplaced.skillLevel[k] = 1;
    }
    world::ResourcePool& shared = Pool(1, 5);
    world::ResourcePool& own = Pool(2, 0);
    Base(1, shared);
    Base(1, shared);
    Base(2, own);

    Enter("\\SkillsUp");
    // One step up with a ceiling of 10: 9 becomes 10, 10 stays, 0 becomes 1 and 3 becomes 4. The
    // second run leaves the first skill at 10 and takes the third to 2.
    EXPECT_EQ((std::array<uint8_t, 4>{mine.skillLevel[1], mine.skillLevel[2], mine.skillLevel[3], mine.skillLevel[4]}),
              (std::array<uint8_t, 4>{10, 10, 1, 4}));
    Enter("\\SkillsUp");
    EXPECT_EQ(mine.skillLevel[1], 10);
    EXPECT_EQ(mine.skillLevel[3], 2);
    EXPECT_EQ(theirs.skillLevel[1], 1);
    EXPECT_EQ(unplaced.skillLevel[1], 1);

    Enter("\\HealAll");
    EXPECT_EQ(mine.lives, 1000);
    EXPECT_EQ(theirs.lives, 300);
    EXPECT_EQ(unplaced.lives, 300);

    // A pool shared by two bases gains once per base.
    Enter("\\AddResources");
    // 5 + 1000 + 1000 for two bases. The pool of side 2 gains 1000 for its single base, so the
    // cheat is not limited to the player's side.
    EXPECT_EQ(shared.cans, 2005);
    EXPECT_EQ(shared.oil, 2005);
    EXPECT_EQ(shared.aldurite, 2005);
    EXPECT_EQ(own.cans, 1000);

    // No map: only the reveal switch moves.
    Enter("\\FogOff");
    EXPECT_EQ(world::RevealAll, 2);
    EXPECT_FALSE(world::GameScreenRefreshRequest);
    Enter("\\FogOff");
    EXPECT_EQ(world::RevealAll, 0);

    Enter("\\Armageddon");
    EXPECT_TRUE(world::Armageddon);
    Enter("\\Armageddon");
    EXPECT_TRUE(world::Armageddon);
    // Neither the cheats nor Armageddon report anything; FogOff does.
    EXPECT_EQ(Written(), (Lines{"\\SkillsUp", "\\SkillsUp", "\\HealAll", "\\AddResources", "\\FogOff", "FogOff is  ON",
                                "\\FogOff", "FogOff is  OFF", "\\Armageddon", "\\Armageddon"}));
}

TEST_P(ConsoleCheatTest, AMultiplayerGameRefusesEveryCommandThatChangesTheBattlefield) {
    world::PlayerSide = 1;
    world::tclovek& mine = Human(5, 1, true);
    world::ResourcePool& pool = Pool(1, 0);
    Base(1, pool);
    world::MultiplayerGame = true;
    // Taken after the multiplayer flag is set, so that a difference at the end could come from the
    // commands alone.
    const uint64_t before = flow::GameStateHash();
    for (const char* name :
         {"GodMode", "Armageddon", "ZorlEvent", "ZorlTick", "FogOff", "SkillsUp", "AddResources", "HealAll"}) {
        Enter(std::string("\\") + name);
        EXPECT_EQ(Written().back(), std::string(name) + " is not allowed in a multiplayer game");
    }
    EXPECT_EQ(flow::GameStateHash(), before);
    EXPECT_FALSE(world::GodMode);
    EXPECT_FALSE(world::Armageddon);
    EXPECT_FALSE(flow::ScriptTickOff);
    EXPECT_EQ(world::RevealAll, 0);
    EXPECT_EQ(mine.lives, 300);
    EXPECT_EQ(pool.cans, 0);

    // The display aids and the reports still work.
    Enter("\\ShowMem");
    EXPECT_EQ(Written().back(), "ShowMem is  ON");
    shell::ConsoleCells.showMem = false;
}

INSTANTIATE_TEST_SUITE_P(Screen565, ConsoleFormTest, ::testing::Values(true));
// A TEST_P suite runs only through an instantiation of its own; deriving from ConsoleFormTest does
// not bring this one along.
INSTANTIATE_TEST_SUITE_P(Screen565, ConsoleCheatTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
