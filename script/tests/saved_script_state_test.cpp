// The saved script state: the value lines, the tags, and "zorl.txt" written from a running program and read into a
// freshly compiled one.
#include "script/saved_script_state.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/pak_text.h"
#include "platform/file_io.h"
#include "platform/scoped_hook.h"
#include "script/game_builtins.h"
#include "script/script_cells.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_tags.h"
#include "script/tests/script_fixture.h"
#include "script/wait_queries.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/recording_world_hooks.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/world_hooks.h"

namespace zorl::testing {
namespace {

// An open file over the text.
struct TextFile {
    explicit TextFile(const std::string& text) {
        file.Assign("zorl.txt", fixtures::Bytes(text));
        file.Open();
    }
    core::PakTextFile file;
};

std::string LinesOf(const tvar& v) {
    std::string out;
    AppendValueLines(out, v);
    return out;
}

// --- value lines ---

class ValueLinesTest : public ScriptTest {};

// The first character of a line gives the kind and the rest the value. A list writes its length,
// its items and a closing ], so an empty list inside another still takes two lines, l0 and ]. A
// string runs to the end of its line, so quotes inside it need no mark. A reference writes the
// number of its array and the index, then the base of its frame if it has one.
TEST_F(ValueLinesTest, EachKindWritesItsLinesAndReadsBackTheSame) {
    const struct {
        const char* value;
        const char* lines;
    } cases[] = {
        {"-", "-\r\n"},
        {"-7", "i-7\r\n"},
        {"2.5", "r2.5\r\n"},
        {"1e20", "r1E20\r\n"},
        {"'say \"hi\"'", "\"say \"hi\"\r\n"},
        {"''", "\"\r\n"},
        {"[1,'a',[2.5,[]],-]", "l4\r\ni1\r\n\"a\r\nl2\r\nr2.5\r\nl0\r\n]\r\n]\r\n-\r\n]\r\n"},
        {"G1", "a-3 1\r\n"},
        {"T12", "a-4 12\r\n"},
        {"L2:4", "a2 4\r\n"},      // resolved against the running frame
        {"L0:4@7", "a0 4 7\r\n"},  // made in the frame based at 7
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Val v(c.value);
        EXPECT_EQ(LinesOf(v.v), c.lines);
        TextFile in(c.lines);
        ScopedVar back;
        ASSERT_TRUE(ReadValueLines(in.file, back.v));
        // The reader must also take the closing lines of a list; one left over would be read as
        // the next thing in the file.
        EXPECT_TRUE(in.file.Eof());
        EXPECT_EQ(LinesOf(back.v), c.lines);
        EXPECT_EQ(var_to_string(back.v), v.Text());
        if (back.v.kind == VarKind::Reference) {
            EXPECT_EQ(back.v.frame.present, v.v.frame.present);
            if (v.v.frame.present != 0) {
                EXPECT_EQ(back.v.frame.base, v.v.frame.base);
            }
        }
    }
}

TEST_F(ValueLinesTest, RealsComeBackBitForBit) {
    for (double x :
         {1.0 / 3.0, 0.1 + 0.2, -2.0 / 7.0 * 1e-9, 1.7976931348623157e308, 5e-324, -0.0, 123456789012345.67}) {
        SCOPED_TRACE(x);
        ScopedVar v;
        set_var_real(v.v, x);
        TextFile in(LinesOf(v.v));
        ScopedVar back;
        ASSERT_TRUE(ReadValueLines(in.file, back.v));
        ASSERT_EQ(back.v.kind, VarKind::Real);
        // Compared as bits, because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(back.v.real), std::bit_cast<uint64_t>(x));
    }
    ScopedVar third;
    set_var_real(third.v, 1.0 / 3.0);
    EXPECT_EQ(LinesOf(third.v), "r0.3333333333333333\r\n");  // the fewest digits that read back exactly
}

TEST_F(ValueLinesTest, StringsWithLineBreaksOrZeroBytesComeBackWhole) {
    for (const std::string& text : {std::string("one\r\ntwo"), std::string("cr\r"), std::string("a\0b", 3)}) {
        ScopedVar v;
        set_var_string(v.v, new_str_rec(text));
        const std::string lines = LinesOf(v.v);
        // The first CR or LF must be the closing pair, so a break inside the text cannot split the
        // value over two lines.
        EXPECT_EQ(lines.find_first_of("\r\n"), lines.size() - 2) << "one line only";
        TextFile in(lines);
        ScopedVar back;
        ASSERT_TRUE(ReadValueLines(in.file, back.v));
        ASSERT_EQ(back.v.kind, VarKind::String);
        EXPECT_EQ(str_rec_to_string(back.v.str), text);
    }
    ScopedVar v;
    set_var_string(v.v, new_str_rec("A\r\n"));
    // A text with such bytes is written as h and two hexadecimal digits a byte: 41 for A, 0D and
    // 0A for the break.
    EXPECT_EQ(LinesOf(v.v), "h410D0A\r\n");
}

TEST_F(ValueLinesTest, AListNestedAMillionDeepIsWrittenAndReadBack) {
    // A writer or reader that called itself once per level would be likely to run out of stack at
    // this depth.
    constexpr int32_t depth = 1'000'000;
    ScopedVar v;
    set_var_int(v.v, 5);
    for (int32_t k = 0; k < depth; ++k) list_wrap(v.v);
    const std::string lines = LinesOf(v.v);
    // Each level costs l1 with its line end, 4 bytes, and ] with its own, 3; the innermost i5 line
    // adds 4, in all 7,000,004.
    EXPECT_EQ(lines.size(), static_cast<size_t>(depth) * (4 + 3) + 4);
    TextFile in(lines);
    ScopedVar back;
    ASSERT_TRUE(ReadValueLines(in.file, back.v));
    EXPECT_EQ(LinesOf(back.v), lines);
}

TEST_F(ValueLinesTest, ALineNotOfItsFormLeavesTheValueEmpty) {
    // The lines cover an unknown or absent kind, letters after a number, a number beyond 32 bits,
    // a reference with too few or too many parts, broken hexadecimal, a negative length, and lists
    // that hold fewer or more items than they say.
    for (const char* lines : {"", "x1\r\n", "i12a\r\n", "i\r\n", "i99999999999\r\n", "r1.5.2\r\n", "a-3\r\n",
                              "a1 2 3 4\r\n", "a-3 1 5\r\n", "a300 1\r\n", "h0G\r\n", "h123\r\n", "l-1\r\n",
                              "l2\r\ni1\r\n", "l1\r\ni1\r\ni2\r\n", "l1\r\nl1\r\n?\r\n]\r\n]\r\n", "-x\r\n"}) {
        SCOPED_TRACE(lines);
        TextFile in(lines);
        ScopedVar back;
        // A value to begin with, so that Empty afterwards shows the failed read cleared it, also
        // when part of a list had been read.
        set_var_int(back.v, 3);
        EXPECT_FALSE(ReadValueLines(in.file, back.v));
        EXPECT_EQ(back.v.kind, VarKind::Empty);
    }
}

// --- tags ---

class ScriptTagsTest : public ScriptTest {
protected:
    ~ScriptTagsTest() override { ZORL_clear_tags(); }
};

TEST_F(ScriptTagsTest, TagsKeepOneValuePerKeyAndTagsOfZeroAreNotWritten) {
    ZORL_set_tag(5, 2);
    ZORL_set_tag(-1, 7);
    ZORL_set_tag(5, 9);
    // A tag of 0 is kept in memory, as the size of 3 shows, but reads the same as no tag.
    ZORL_set_tag(3, 0);
    EXPECT_EQ(ZORL_get_tag(5), 9);
    EXPECT_EQ(ZORL_get_tag(3), 0);
    EXPECT_EQ(ZORL_get_tag(4), 0);
    ASSERT_EQ(ScriptTags().size(), 3u);
    EXPECT_EQ(ScriptTags().front().key, -1);
    std::string out;
    ZORL_write_tags(out);
    // The value comes before its key and a value line of 0 closes the list. A tag of 0 therefore
    // cannot be written: its value would be taken for the end.
    EXPECT_EQ(out, "7\r\n-1\r\n9\r\n5\r\n0\r\n");

    // Set after the text was made, so its absence later shows that reading replaces the tags and
    // does not add to them.
    ZORL_set_tag(100, 1);
    // The line behind the closing 0 must be left for whoever reads next.
    TextFile in(out + "TAIL\r\n");
    ZORL_read_tags(in.file);
    ASSERT_EQ(ScriptTags().size(), 2u);
    EXPECT_EQ(ZORL_get_tag(-1), 7);
    EXPECT_EQ(ZORL_get_tag(5), 9);
    EXPECT_EQ(ZORL_get_tag(100), 0);
    EXPECT_EQ(in.file.ReadLine(), "TAIL");

    ResetScriptGameState();
    EXPECT_TRUE(ScriptTags().empty());
}

// --- the saved file ---

// Fakes of the built-ins that set waits of kinds 4 and 5 and the exclusive mode, and of the group tasks.
int32_t GroupTaskEndTick = 0;

// The calling thread is put to wait on a group task by its handle; the wait lasts while McExists
// still knows that handle.
void FakeWaitForMc(tvar&, BuiltinArgs& args) {
    args.Caller().waitKind = WaitKind::GroupTask;
    args.Caller().waitHandle = args.Int(0);
}
void FakeSay(tvar&, BuiltinArgs& args) {
    args.Caller().waitKind = WaitKind::Speech;
    args.Caller().waitTicks = args.Int(0);
}
void FakeExclusiveOn(tvar&, BuiltinArgs& args) {
    ExclusiveThread = &args.Caller();
}
void FakeExclusiveOff(tvar&, BuiltinArgs&) {
    ExclusiveThread = nullptr;
}

class FakeGroupTasks : public WaitQueries {
public:
    // The one task, 42, ends by the clock alone, so a run resumed from a file sees it end at the
    // same tick as the run it is compared with.
    bool McExists(int32_t handle) override { return handle == 42 && world::CurrentTick < GroupTaskEndTick; }
};

// The tests run a program for some ticks, take its state as text, compile afresh and load the
// text, then compare what follows. Load reads into the program compiled last, so Compile has to
// come before it. The log lines with their ticks gather in faults, and the queries shown to the
// player in the recorded hooks.
class SavedStateTest : public CompileTest {
protected:
    SavedStateTest() {
        // The script's DebugLog lines arrive here as well. The tick in front makes two runs differ
        // when the same line comes at another tick.
        SetRuntimeErrorSink(
            [this](const std::string& line) { faults.push_back(std::to_string(world::CurrentTick) + ": " + line); });
        const std::pair<const char*, BuiltinHandler> fakes[] = {{"WaitForMc", FakeWaitForMc},
                                                                {"Say", FakeSay},
                                                                {"ExclusiveOn", FakeExclusiveOn},
                                                                {"ExclusiveOff", FakeExclusiveOff}};
        for (const auto& [name, handler] : fakes) {
            int32_t id = 0;
            EXPECT_TRUE(FindBuiltin(name, id));
            SetBuiltinHandler(id, handler);
        }
        SetWaitQueries(&groupTasks_);
        world::SetWorldHooks(&hooks);
    }
    // The hooks and the wait queries are members of this object, so the globals must let go of
    // them before they are destroyed.
    ~SavedStateTest() override {
        world::SetWorldHooks(nullptr);
        SetWaitQueries(nullptr);
        ResetBuiltinHandlers();
        ZORL_clear_tags();
    }

    void Compile(const std::string& text) {
        if (sources.texts.empty()) {
            sources.Add("main", text);
        } else {
            sources.texts["main"] = text;
        }
        // The earlier program is freed first, so what stands after a load comes from the file and
        // not from the last run.
        ZORL_free_all();
        ASSERT_EQ(CompileMessage(), "");
    }

    // The script steps of the ticks from `from` up to `to`, with the events of `events` raised at their ticks.
    void RunTicks(int32_t from, int32_t to) {
        for (int32_t tick = from; tick < to; ++tick) {
            // The clock is set first, since the log prefix and the fake task read it, and the
            // events are raised ahead of the step.
            world::CurrentTick = tick;
            if (eventAt) eventAt(tick);
            ZORL_tick();
        }
    }

    void Load(const std::string& text) {
        core::PakTextFile file;
        file.Assign("zorl.txt", fixtures::Bytes(text));
        ReadScriptState(file);
        // A loaded game has its first step behind it, so the flag is set here by hand.
        FirstTickDone = true;
    }

    std::vector<std::string> Queries() {
        std::vector<std::string> shown;
        for (const std::string& call : hooks.Calls(fixtures::HookGroup::Interface)) {
            if (call.rfind("ShowQuery", 0) == 0) shown.push_back(call);
        }
        return shown;
    }

    static std::string QueryCall(std::string_view text) {
        return "ShowQuery(\"" + std::string(text) + "\", \"OK\", true)";
    }

    std::function<void(int32_t)> eventAt;
    fixtures::RecordingWorldHooks hooks;

private:
    FakeGroupTasks groupTasks_;
};

// Threads wait at once in kinds 1 (inside a function called from a for loop and a case), 4 (a handler's) and 5
// (the exclusive thread's). Saved after any tick, compiled afresh and loaded, the program writes what the run that
// was never interrupted writes.
const char* const ThreeWaitsProgram = R"(
var total;
function pause(n);
  var local;
begin
  local := [n, 'x'];
  Wait(n);
  result := local;
end;
starting
  var k, got;
begin
  for k := 1 to 3 do
    case k of
      2: got := pause(4);
    end;
  total := got;
  DebugLog(['paused', got, k, tick]);
end;
on McDone(task, side) do
begin
  WaitForMc(task);
  DebugLog(['task over', task, side, tick]);
  disable;
end;
every 1 do
begin
  if tick = 2 then
  begin
    ExclusiveOn;
    Say(3, 'line');
    DebugLog(['said', tick]);
    ExclusiveOff;
  end;
  enable;
end;
)";

TEST_F(SavedStateTest, AProgramSavedAtAnyTickGoesOnAsTheUninterruptedRun) {
    GroupTaskEndTick = 4;
    eventAt = [](int32_t tick) {
        if (tick == 1 || tick == 7) ZORL_raise_event2(24, 42, tick);  // McDone; disabled after its first run
    };
    constexpr int32_t ticks = 12;
    Compile(ThreeWaitsProgram);
    RunTicks(0, ticks);
    const std::vector<std::string> expected = faults;
    ASSERT_GE(expected.size(), 3u);

    bool sawAllWaits = false;
    // The state is taken after tick saved - 1 and resumed at tick saved, so each tick is run once
    // in all, before or after the load.
    for (int32_t saved = 1; saved < ticks; ++saved) {
        SCOPED_TRACE("saved after tick " + std::to_string(saved - 1));
        // The log is emptied here but not at the load, so it holds both halves and can be compared
        // with the whole run.
        faults.clear();
        Compile(ThreeWaitsProgram);
        RunTicks(0, saved);
        const std::string text = ScriptStateText();
        // At least one save has to hold the three kinds of wait, the event handler and the
        // exclusive thread together, or the loop would pass without trying them in one file.
        if (text.find("EXCLUSIVE") != std::string::npos && text.find("HANDLER\r\n24\r\n") != std::string::npos &&
            text.find("WAITING\r\n1\r\n") != std::string::npos &&
            text.find("WAITING\r\n4\r\n42") != std::string::npos &&
            text.find("WAITING\r\n5\r\n") != std::string::npos) {
            sawAllWaits = true;
        }
        Compile(ThreeWaitsProgram);
        Load(text);
        EXPECT_TRUE(Queries().empty());
        RunTicks(saved, ticks);
        EXPECT_EQ(faults, expected);
    }
    EXPECT_TRUE(sawAllWaits) << "no tick saw the three waits at once";
}

// The script's table of game state round-trips through the file: saved, compiled afresh and loaded, every cell
// hashes as before.
TEST_F(SavedStateTest, TheScriptCellsHashTheSameAfterSavingAndLoading) {
    GroupTaskEndTick = 6;
    eventAt = [](int32_t tick) {
        if (tick == 1) ZORL_raise_event2(24, 42, tick);
    };
    Compile(ThreeWaitsProgram);
    // Ticks 0 to 2 only, so the task that lasts until tick 6 is still waited for and its thread is
    // part of what is hashed.
    RunTicks(0, 3);
    ZORL_set_tag(-8, 80);
    auto hash = [] {
        core::StateHasher hasher;
        core::HashCells(hasher, ScriptStateCells());
        return hasher.Value();
    };
    const uint64_t before = hash();
    const std::string text = ScriptStateText();
    Compile(ThreeWaitsProgram);
    // The fresh program must hash differently, or the equality after the load would prove nothing.
    EXPECT_NE(hash(), before);
    Load(text);
    EXPECT_EQ(hash(), before);
    // The flag comes from the file: a starting block that has run must stay off after a load, or
    // it would run a second time.
    EXPECT_FALSE(ScriptImage().startingBlock->enabled);
    EXPECT_EQ(ScriptStateText(), text);
}

// The first trigger fires once and is in its wait of 5 when the state is saved; the second enables
// itself again and so logs at each tick.
const char* const TwoTriggersProgram = R"(
var kept, other;
starting begin kept := [1, 'k']; other := 2; end;
every 1 do begin DebugLog(['a', tick]); Wait(5); DebugLog(['a over', tick]); end;
every 1 do begin DebugLog(['b', tick]); enable; end;
)";

TEST_F(SavedStateTest, AChangedProgramDropsTheThreadsKeepsTheRestAndSaysSo) {
    Compile(TwoTriggersProgram);
    RunTicks(0, 3);
    // Turned off so that finding it enabled after the load tells that the saved flags were not
    // used.
    MutableScriptImage().triggers[1]->enabled = false;
    ZORL_set_tag(3, 30);
    const std::string text = ScriptStateText();

    // One more trigger changes the code, and a thread's saved place in it can no longer be relied
    // on. The variables and tags, found by name and key, do not depend on the code and are kept.
    Compile(std::string(TwoTriggersProgram) + "every 1 do DebugLog(['c', tick]);\n");
    Load(text);
    EXPECT_EQ(ThreadList, nullptr);
    EXPECT_EQ(Queries(), std::vector<std::string>{QueryCall(ScriptChangedQuery)});
    EXPECT_EQ(var_to_string(ScriptVariables().module[0]), "[1,k]");
    EXPECT_EQ(ZORL_get_tag(3), 30);
    const auto& triggers = ScriptImage().triggers;
    ASSERT_EQ(triggers.size(), 3u);  // the flags line has two: every trigger is enabled
    for (const auto& trigger : triggers) EXPECT_TRUE(trigger->enabled);
}

TEST_F(SavedStateTest, ARenamedModuleVariableLosesOnlyItsValue) {
    const std::string program = "var a, b, c;\nstarting begin a := 1; b := 'two'; c := [3]; end;\n";
    Compile(program);
    RunTicks(0, 1);
    const std::string text = ScriptStateText();
    std::string renamed = program;
    renamed.replace(renamed.find("b, c"), 1, "B2");
    renamed.replace(renamed.find("b := "), 1, "B2");
    Compile(renamed);
    Load(text);
    const std::vector<tvar>& module = ScriptVariables().module;
    ASSERT_EQ(module.size(), 3u);
    EXPECT_EQ(var_to_string(module[0]), "1");
    // Values are matched by name and not by place: the second slot stays empty and the third still
    // gets its [3].
    EXPECT_EQ(module[1].kind, VarKind::Empty);
    EXPECT_EQ(var_to_string(module[2]), "[3]");
}

TEST_F(SavedStateTest, TheFileIsWrittenToDiskAndReadThroughThePack) {
    Compile(TwoTriggersProgram);
    RunTicks(0, 2);
    const std::string text = ScriptStateText();
    fixtures::TempTree tree;
    std::filesystem::create_directories(tree.Root() / "Save");
    ZORL_save_state(tree.Root() / "Save" / "zorl.txt");
    EXPECT_EQ(fixtures::Text(platform::ReadFileBytes(tree.Root() / "Save" / "zorl.txt")), text);

    Compile(TwoTriggersProgram);
    core::TPak pak("test", tree.Folder(), "");
    ZORL_load_state(pak, "Save\\zorl.txt");
    EXPECT_EQ(ScriptStateText(), text);
    EXPECT_THROW(ZORL_load_state(pak, "Save\\missing.txt"), core::InOutError);
}

TEST_F(SavedStateTest, NotCompiledUnloadsTheScripts) {
    Compile(TwoTriggersProgram);
    // The first line alone decides: the program compiled just before is given up, and the GLOBAL
    // line after it has no effect.
    Load("NOT_COMPILED\r\nGLOBAL\r\n");
    EXPECT_FALSE(ScriptsLoaded);
    EXPECT_EQ(ScriptStateText(), "NOT_COMPILED\r\n");
}

// The file as the format stands, holding nothing that the writer adds: a thread of the first trigger waiting in
// kind 1, one interrupted and not waiting in the second, tags.
std::string HandWrittenFile(const CodeImage& image, const std::string& tvVar) {
    // The sums are taken from the compiled program, so the file counts as made by the same code
    // and its threads are kept.
    const CodeSums inst = InstructionSums(image.code);
    const CodeSums code = CodeWordSums(image.code);
    auto sums = [](const CodeSums& s) {
        return std::to_string(s.count) + " " + std::to_string(s.sum) + " " + std::to_string(s.weighted) + "\r\n";
    };
    // One character per event: X for an event without a handler, - for a handler that is disabled.
    std::string events(EventCount, 'X');
    events[3] = '-';  // the handler of UnitGoesToSleep, disabled
    // Both threads stand at the entry of their trigger's code with empty stacks. The TRIGGER
    // numbers count from 1, while the image's triggers are indexed from 0. The tags close the
    // file: value 4, key 9, then the 0 that ends them.
    return "GLOBAL\r\n0\r\nEXPORT\r\n0\r\nLOCAL\r\n2\r\n$main:kept\r\nl2\r\ni1\r\n\"k\r\n]\r\n$main:other\r\nr0."
           "5\r\nTV_VAR\r\n" +
           tvVar + "INST\r\n" + sums(inst) + "CODE\r\n" + sums(code) + "TRIGGERS\r\n+-\r\nEVENT_TRIGGERS\r\n" + events +
           "\r\nTHREADS\r\nTHREAD\r\nREG\r\ni0\r\n" + std::to_string(image.triggers[0]->entry) +
           " 0 0 "
           "0\r\nPSTACK\r\nESTACK\r\nCSTACK\r\nSYNC\r\nTRIGGER\r\n1\r\nWAITING\r\n1\r\n2\r\nTHREAD\r\nBREAKED\r\nREG\r"
           "\n-\r\n" +
           std::to_string(image.triggers[1]->entry) +
           " 0 0 "
           "0\r\nPSTACK\r\nESTACK\r\nCSTACK\r\nASYNC\r\nTRIGGER\r\n2\r\nWAITING\r\n0\r\nEND_OF_"
           "THREADS\r\nTAGS\r\n4\r\n9\r\n0\r\n";
}

const char* const HandWrittenProgram = R"(
var kept, other;
every 1 do begin DebugLog(['a', tick]); Wait(5); DebugLog(['a over', tick]); end;
every 1 do begin DebugLog(['b', tick]); enable; end;
on UnitGoesToSleep(u) do DebugLog('sleep');
)";

// The writer's TV_VAR lines of the game variables as they stand.
std::string CurrentTvVarLines() {
    const std::string text = ScriptStateText();
    const size_t from = text.find("TV_VAR\r\n") + 8;
    return text.substr(from, text.find("CREATION\r\n") - from);
}

// The writer's section of the creation parameters as they stand.
std::string CurrentCreationLines() {
    const std::string text = ScriptStateText();
    const size_t from = text.find("CREATION\r\n");
    return text.substr(from, text.find("INST\r\n") - from);
}

TEST_F(SavedStateTest, AHandWrittenFileLoadsAndIsWrittenBackTheSameButForTheMarks) {
    Compile(HandWrittenProgram);
    const std::string file = HandWrittenFile(ScriptImage(), CurrentTvVarLines());
    Load(file);
    EXPECT_TRUE(Queries().empty());
    std::string expected = file;
    // A file without the creation section (an older writer's) leaves the records as a fresh start and the game
    // variables made them.
    expected.insert(expected.find("INST\r\n"), CurrentCreationLines());
    // The hand-made file has no marks and the writer adds them: one 0 for each of the two
    // triggers, then one for each event.
    expected.insert(
        expected.find("THREADS\r\n"), "MARKS\r\n0 0\r\n" + [] {
            std::string zeros = "0";
            for (int32_t k = 1; k < EventCount; ++k) zeros += " 0";
            return zeros;
        }() + "\r\n");
    EXPECT_EQ(ScriptStateText(), expected);
}

// The parameters of the next unit beyond what the game variables reach (the requested number and identifier, the
// face and the vehicle the last creation chose, a stored character's experience, speaker and voice, the driver,
// the mason and the base) come back as they stood, objects by their numbers: the script cells hash as before.
class CreationRecordsTest : public SavedStateTest {
protected:
    CreationRecordsTest() {
        Compile("var a;\n");
        RunTicks(0, 1);  // a loaded game has taken its first step
        vehicle = world::NewNumberedRecord<world::tvehicle>(7);
        human = world::NewNumberedRecord<world::tclovek>(9);
        ScriptGameStateRecord& s = ScriptGameState;
        s.uc.id = 1500;
        s.uc.ident = "hero";
        s.uc.lives = 640;
        s.uc.x = 12;
        s.hc.name = "Ann\r\nLee";  // written in its hexadecimal form
        s.hc.faceSource = 1;
        s.hc.faceSeed = -123456789;
        s.hc.skills[3] = 4;
        s.hc.skillsAreExperience = true;
        s.hc.container = vehicle;
        s.hc.crawl = true;
        s.hc.speaker = static_cast<char>(0xE9);
        s.hc.voice = 3;
        s.vc.driver = human;
        s.vc.energyStore = -250;
        s.bc.baseNumber = 4;
        s.bc.mason = human;
    }
    // The record is a global that refers to the objects made here, so it is cleared for the next
    // test.
    ~CreationRecordsTest() override { ClearScriptGameState(); }
    static uint64_t Hash() {
        core::StateHasher hasher;
        core::HashCells(hasher, ScriptStateCells());
        return hasher.Value();
    }
    world::tvehicle* vehicle = nullptr;
    world::tclovek* human = nullptr;
};

TEST_F(CreationRecordsTest, ComeBackAsTheyStood) {
    const uint64_t before = Hash();
    const std::string text = ScriptStateText();
    ClearScriptGameState();
    Compile("var a;\n");
    ASSERT_NE(Hash(), before);
    Load(text);
    EXPECT_EQ(Hash(), before);
    // The world is not reloaded, so number 7 has to lead back to the very same record.
    EXPECT_EQ(ScriptGameState.hc.container.get(), vehicle);
    EXPECT_EQ(ScriptGameState.bc.mason.get(), human);
    EXPECT_EQ(ScriptGameState.hc.voice, 3);
    EXPECT_EQ(ScriptStateText(), text);
}

TEST_F(CreationRecordsTest, ADamagedSectionOrAMissingObjectLeavesWhatItCannotRead) {
    const std::string text = ScriptStateText();
    const std::string section = CurrentCreationLines();
    const size_t at = text.find(section);
    // Each text is loaded into a cleared record and a fresh program, so the hash tells only what
    // that text gave.
    auto loadedHash = [this](const std::string& file) {
        ClearScriptGameState();
        Compile("var a;\n");
        Load(file);
        return Hash();
    };
    std::string without = text;
    without.erase(at, section.size());
    const uint64_t withoutSection = loadedHash(without);
    // If the section changed nothing, the comparisons in the loop would hold even for a damaged
    // section that was read in part.
    EXPECT_NE(withoutSection, loadedHash(text));
    // Each line of the section in turn made unreadable: the whole section is passed over and what follows it is
    // still read.
    size_t lineStart = at + section.find("\r\n") + 2;
    int lines = 0;
    while (lineStart < at + section.size()) {
        SCOPED_TRACE("line " + std::to_string(++lines));
        std::string damaged = text;
        damaged.insert(lineStart, "x");
        EXPECT_EQ(loadedHash(damaged), withoutSection);
        lineStart = text.find("\r\n", lineStart) + 2;
    }
    EXPECT_EQ(lines, 7);
    EXPECT_TRUE(Queries().empty());

    // The vehicle gone and the human's number held by a vehicle: both references come back as none.
    ClearScriptGameState();
    Compile("var a;\n");
    // Only the human is released. Vehicle 7 remains, so the container is found; number 9 now leads
    // to a vehicle, which cannot be the driver or the mason, so those two come back as none while
    // the rest of the section is kept.
    world::ReleaseObjectRecord(human);
    world::NewNumberedRecord<world::tvehicle>(9);
    Load(text);
    EXPECT_EQ(ScriptGameState.hc.container.get(), vehicle);
    EXPECT_EQ(ScriptGameState.vc.driver.get(), nullptr);
    EXPECT_EQ(ScriptGameState.bc.mason.get(), nullptr);
    EXPECT_EQ(ScriptGameState.uc.ident.str(), "hero");
}

TEST_F(SavedStateTest, AnInterruptedThreadThatEndsLetsTriggersRunAtTheNextStep) {
    Compile(HandWrittenProgram);
    Load(HandWrittenFile(ScriptImage(), CurrentTvVarLines()));
    ASSERT_NE(InterruptedThread, nullptr);
    RunTicks(10, 12);
    // Tick 10 runs only the interrupted thread and those behind it; from tick 11 on the step is as usual.
    EXPECT_EQ(faults, (std::vector<std::string>{"10: [\"b\",10]", "11: [\"a\",11]", "11: [\"b\",11]"}));
    EXPECT_EQ(InterruptedThread, nullptr);
}

TEST_F(SavedStateTest, MarksSetByTheScriptsAreKept) {
    const std::string program = "every 1 do begin mark 9; enable; end;\non Command(c) do mark 4;\n";
    Compile(program);
    RunTicks(0, 2);
    // The handler runs within this call, with no tick between, so its mark of 4 is already in the
    // text.
    ZORL_raise_event1(48, 1);
    const std::string text = ScriptStateText();
    Compile(program);
    Load(text);
    EXPECT_EQ(ScriptImage().triggers[0]->mark, 9);
    EXPECT_EQ(ScriptImage().Handler(48)->mark, 4);
}

// Damaged files: each number a thread holds is checked before the thread may run.
TEST_F(SavedStateTest, AThreadWithANumberOutOfItsRangeDropsEveryThread) {
    Compile(ThreeWaitsProgram);
    RunTicks(0, 3);
    const std::string text = ScriptStateText();
    // REG is followed by a line for the register and then by the thread's four numbers; the offset
    // 5 is the heading with its line end.
    const size_t reg = text.find("REG\r\n");
    const size_t numbers = text.find("\r\n", reg + 5) + 2;
    const size_t end = text.find("\r\n", numbers);
    std::vector<std::string> parts;
    {
        std::string line = text.substr(numbers, end - numbers);
        size_t at = 0;
        while (at <= line.size()) {
            size_t space = line.find(' ', at);
            if (space == std::string::npos) space = line.size();
            parts.push_back(line.substr(at, space - at));
            at = space + 1;
        }
    }
    ASSERT_EQ(parts.size(), 4u);
    const std::vector<std::string> bad = {
        "1 " + parts[1] + " " + parts[2] + " " + parts[3],   // inside an instruction
        "-1 " + parts[1] + " " + parts[2] + " " + parts[3],  // before the code
        parts[0] + " 2049 " + parts[2] + " " + parts[3],     // deeper than the stack
        parts[0] + " " + parts[1] + " " + parts[2] + " " + std::to_string(std::stoi(parts[3]) - 1),  // a frame cut
        parts[0] + " " + parts[1] + " " + parts[2],                                                  // not of its form
    };
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        hooks.ClearCalls();
        Compile(ThreeWaitsProgram);
        ZORL_set_tag(1, 2);
        Load(text.substr(0, numbers) + line + text.substr(end));
        EXPECT_EQ(ThreadList, nullptr);
        EXPECT_EQ(Queries(), std::vector<std::string>{QueryCall(ScriptDamagedQuery)});
        EXPECT_TRUE(ScriptsLoaded);
    }
    // A reference outside its array, held on a stack.
    const size_t pstack = text.find("PSTACK\r\n", reg) + 8;
    hooks.ClearCalls();
    Compile(ThreeWaitsProgram);
    std::string badRef = text;
    const size_t value = badRef.find("\r\n", pstack);
    ASSERT_NE(badRef.substr(pstack, 1), "P");
    // The line has the form of a valid reference, as in the G1 row of the value test, so it is the
    // index 99 that has to be refused.
    badRef.replace(pstack, value - pstack, "a-3 99");
    Load(badRef);
    EXPECT_EQ(ThreadList, nullptr);
}

// A file cut anywhere before the tags' closing line is an error, never a game with what was left; the file cut in
// that last line keeps everything it held.
TEST_F(SavedStateTest, AFileCutBeforeItsLastLineIsAnError) {
    Compile(ThreeWaitsProgram);
    RunTicks(0, 3);
    const std::string text = ScriptStateText();
    ASSERT_TRUE(text.ends_with("\r\n0\r\n"));
    // The text ends in 0, CR, LF, so this is the position of the 0 itself. A cut right behind it
    // keeps the 0 without its line end, and that is enough to close the tags.
    const size_t lastLine = text.size() - 3;
    for (size_t cut = 0; cut < text.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(text.size()));
        // The program is not compiled again between the cuts, so the threads of the load before
        // have to be freed here.
        ZORL_free_threads();
        if (cut < lastLine + 1) {
            EXPECT_THROW(Load(text.substr(0, cut)), ScriptStateError);
        } else {
            Load(text.substr(0, cut));
            EXPECT_EQ(ScriptStateText(), text);
        }
    }
    ZORL_free_threads();
}

TEST_F(SavedStateTest, AFileCutOrWithAByteFlippedAnywhereLoadsOrDropsTheThreadsWithAQuery) {
    GroupTaskEndTick = 4;
    Compile(ThreeWaitsProgram);
    ZORL_raise_event2(24, 42, 1);
    RunTicks(0, 3);
    const std::string text = ScriptStateText();
    ASSERT_NE(text.find("WAITING\r\n5"), std::string::npos);
    const std::vector<std::string> allowed = {QueryCall(ScriptChangedQuery), QueryCall(ScriptDamagedQuery)};
    auto tryText = [&](const std::string& damaged) {
        ZORL_free_threads();
        hooks.ClearCalls();
        try {
            Load(damaged);
        } catch (const ScriptStateError&) {
            return;  // a file that lost its end: the load stops
        }
        const std::vector<std::string> shown = Queries();
        ASSERT_LE(shown.size(), 1u);
        // A query means that the threads are gone; without one the file was accepted and may have
        // brought its threads back.
        if (!shown.empty()) {
            EXPECT_TRUE(shown[0] == allowed[0] || shown[0] == allowed[1]) << shown[0];
            EXPECT_EQ(ThreadList, nullptr);
        }
        // The load may have left the scripts marked as not loaded; this makes the ticks try
        // whatever state came out.
        ScriptsLoaded = true;
        // A script error is an allowed end for a state that loaded with wrong values; another
        // exception fails the test.
        try {
            RunTicks(3, 5);
        } catch (const ScriptError&) {
        }
    };
    for (size_t cut = 0; cut < text.size(); ++cut) tryText(text.substr(0, cut));
    for (size_t at = 0; at < text.size(); ++at) {
        // The first mask turns the lowest bit, so 1 becomes 0 and a number stays a number of
        // another value; the second turns seven bits, so 1 becomes N and the line loses its form.
        for (char mask : {'\x01', '\x7F'}) {
            std::string damaged = text;
            damaged[at] = static_cast<char>(damaged[at] ^ mask);
            tryText(damaged);
        }
    }
    ZORL_free_threads();
}

}  // namespace
}  // namespace zorl::testing
