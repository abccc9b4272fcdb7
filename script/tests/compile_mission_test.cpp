// The compile driver: which entries of the script list are compiled, what an empty or all-disabled list loads, that
// a failed compilation leaves nothing loaded, and the bound of the code array.
#include <gtest/gtest.h>

#include <string>

#include "platform/scoped_hook.h"
#include "script/parser.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/tests/script_fixture.h"
#include "world/game_state.h"

namespace zorl::testing {
namespace {

using CompileMissionTest = CompileTest;

TEST_F(CompileMissionTest, OnlyEnabledEntriesAreReadAndCompiledInOrder) {
    // Shared is called by first above its own definition and by third from another source, so a
    // call can be bound to a function that is compiled later or elsewhere. No source is added for
    // gone; reading it would fail the compilation, as the missing source does in a later test.
    sources.Add("first", "starting DebugLog(Shared);\nexport function Shared; begin result := 'first'; end;")
        .Entry("-gone")  // disabled: never read
        .Add("second", "starting DebugLog(2);", false)
        .Add("third", "on UnitDestroyed(u) do DebugLog(Shared & u);");
    ASSERT_TRUE(ZORL_compile_mission());
    EXPECT_TRUE(ScriptsLoaded);
    ZORL_tick();
    // Event 2 reaches the UnitDestroyed handler with u = 5, and & joins the number to the text as
    // first5.
    ZORL_raise_event1(2, 5);
    EXPECT_EQ(faults, (std::vector<std::string>{"\"first\"", "\"first5\""}));
}

TEST_F(CompileMissionTest, AnEmptyListLeavesTheScriptsUnloaded) {
    sources.Add("main", "starting DebugLog(1);");
    ASSERT_TRUE(ZORL_compile_mission());
    // Emptied after a good compilation, so that the next call has a loaded program to drop; it
    // reports the empty list by returning false, not by throwing.
    world::MissionScriptSources.clear();
    EXPECT_FALSE(ZORL_compile_mission());
    EXPECT_FALSE(ScriptsLoaded);
    ZORL_tick();
    EXPECT_TRUE(faults.empty());
}

TEST_F(CompileMissionTest, AnAllDisabledListLoadsAnEmptyImage) {
    sources.Add("main", "starting DebugLog(1);", false).Entry("-other");
    // Unlike an empty list, one with only disabled entries counts as compiled: the result is true
    // and the scripts are loaded, though the image holds nothing to start.
    ASSERT_TRUE(ZORL_compile_mission());
    EXPECT_TRUE(ScriptsLoaded);
    const CodeImage& image = ScriptImage();
    EXPECT_TRUE(image.code.empty());
    EXPECT_TRUE(image.strings.empty());
    EXPECT_FALSE(image.startingBlock || image.finalBlock);
    EXPECT_TRUE(image.triggers.empty());
    for (const auto& handler : image.handlers) EXPECT_FALSE(handler);
    ZORL_tick();
    EXPECT_EQ(ThreadList, nullptr);
    EXPECT_TRUE(faults.empty());
}

// After a failed compilation nothing of the mission before it, nor of the failed one, is left to run; and the next
// compilation starts clean.
TEST_F(CompileMissionTest, AFailedCompilationLeavesNothingLoaded) {
    const struct {
        const char* name;
        const char* second;  // null: the source is missing
        const char* message;
    } cases[] = {
        {"compile error", "var v;\ndo v := ;", "Compiling error at second line 2: Expression expected!"},
        {"link error", "do\n  Missing(1);", "Linking error at second line 2: undefined identifier 'Missing'!"},
        {"missing source", nullptr, "Cannot open second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            fixtures::ScriptSources good;
            // Sets up what must vanish later: a module string, a thread held in its Wait and an
            // event handler that would log.
            good.Add("main", "var s; starting begin s := 'kept'; Wait(100); end;\non UnitDestroyed(u) do DebugLog(u);");
            ASSERT_TRUE(ZORL_compile_mission());
            ZORL_tick();
            ASSERT_NE(ThreadList, nullptr);  // waiting
        }
        {
            fixtures::ScriptSources bad;
            // This source is valid and the fault lies in the second, so what was already compiled
            // from main has to be dropped too.
            bad.Add("main", "export e; starting e := 'x' & 1;");
            if (c.second != nullptr) {
                bad.Add("second", c.second);
            } else {
                bad.Entry("+second");
            }
            try {
                ZORL_compile_mission();
                ADD_FAILURE() << "compiled";
            } catch (const platform::Error& e) {
                EXPECT_EQ(e.what(), std::string(c.message));
            }
        }
        EXPECT_FALSE(ScriptsLoaded);
        EXPECT_EQ(ThreadList, nullptr);
        const CodeImage& image = ScriptImage();
        EXPECT_TRUE(image.code.empty());
        EXPECT_TRUE(image.strings.empty());
        EXPECT_FALSE(image.startingBlock);
        EXPECT_TRUE(ScriptVariables().module.empty());
        // If the handler of the good mission were still in place, this would log 7.
        ZORL_raise_event1(2, 7);
        ZORL_tick();
        EXPECT_TRUE(faults.empty());

        fixtures::ScriptSources again;
        again.Add("main", "starting DebugLog('again');");
        ASSERT_TRUE(ZORL_compile_mission());
        ZORL_tick();
        EXPECT_EQ(faults, std::vector<std::string>{"\"again\""});
        faults.clear();
        // Drops the program just loaded, so that the next case does not start with it.
        ZORL_free_all();
    }
}

// Compiling readies the run: the built-ins' state is reset; the end of the game releases every value the run made.
TEST_F(CompileMissionTest, TheRunIsReadiedByCompilingAndReleasedAtTheEnd) {
    // Set to the opposite of the value expected below, so that the check can tell whether
    // compiling reset it.
    ScriptGameState.predictionEnabled = false;
    // Taken before compiling. While the thread waits, a module variable, an exported one and a
    // local of the thread hold strings and a list; after ZORL_free_all the figure must be back at
    // this value.
    const int64_t before = ValueStorageInUse();
    sources.Add("main",
                "var s; export e;\n"
                "starting var t; begin s := 'module'; e := ['export']; t := 'local'; Wait(100); end;");
    ASSERT_TRUE(ZORL_compile_mission());
    EXPECT_TRUE(ScriptGameState.predictionEnabled);
    ZORL_tick();
    ASSERT_NE(ThreadList, nullptr);
    EXPECT_GT(ValueStorageInUse(), before);

    ZORL_free_all();
    EXPECT_FALSE(ScriptsLoaded);
    EXPECT_FALSE(FirstTickDone);
    EXPECT_EQ(ThreadList, nullptr);
    EXPECT_TRUE(ScriptImage().code.empty());
    EXPECT_EQ(CompilerScopes().global, nullptr);
    EXPECT_EQ(ValueStorageInUse(), before);
}

TEST_F(CompileMissionTest, WithoutAReaderSourcesComeFromTheMissionFolderOfTheGamePack) {
    sources.Entry("+main");
    SetScriptMission("m1");
    // With an empty hook the path is built from the mission and the entry: m1 and main give
    // Missions\m1\main.src. The guard puts the earlier hook back when the test ends.
    const platform::ScopedHook pack(SetScriptSourceReaderHook, ScriptSourceReaderHook{});
    try {
        ZORL_compile_mission();
        ADD_FAILURE() << "compiled";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.what(), std::string("Cannot open Missions\\m1\\main.src"));
    }
    EXPECT_FALSE(ScriptsLoaded);
}

// A program of exactly 65,536 words: GO over the empty declarations (2), DebugLog(7) (7), n assignments of 8 words
// and s one-word `sync`s, END (1).
std::string ProgramOfWords(int32_t words) {
    // Assignments stop once 6 to 13 words are left, and one-word syncs fill the rest exactly. For
    // 65536 words, left starts at 65526 and gives 8190 assignments and 6 syncs: 2 + 7 + 8190 * 8 +
    // 6 + 1 = 65536. For 65537 there is just one more sync.
    std::string text = "var x; starting begin DebugLog(7)";
    int32_t left = words - 2 - 7 - 1;
    for (; left >= 8 + 6; left -= 8) text += "; x := 1";
    for (; left > 0; --left) text += "; sync";
    return text + " end;";
}

TEST_F(CompileMissionTest, TheCodeArrayHoldsAtMost65536Words) {
    sources.Add("main", ProgramOfWords(65536));
    ASSERT_EQ(CompileMessage(), "");
    EXPECT_EQ(ScriptImage().code.size(), 65536u);
    ZORL_tick();
    EXPECT_EQ(faults, std::vector<std::string>{"7"});

    fixtures::ScriptSources longer;
    longer.Add("main", ProgramOfWords(65537));
    // The compiler applies the same bound as ValidateCodeImage but names the source and line, so
    // this message shows that the refusal came from the compiler and not from the image check.
    EXPECT_EQ(CompileMessage(), "Compiling error at main line 1: program too long (more than 65536 code words)!");
    EXPECT_FALSE(ScriptsLoaded);
}

}  // namespace
}  // namespace zorl::testing
