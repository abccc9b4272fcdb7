// The compiled image file: the bytes our writer puts in "code.bin", the loader with every refusal (a cut or damaged
// file never runs outside its bounds), and the up-to-date test that picks the image or the sources of a mission.
#include "script/code_file.h"

#include <filesystem>
#include <functional>
#include <optional>

#include "core/pak.h"
#include "platform/paths.h"
#include "platform/scoped_hook.h"
#include "script/builtins_interface.h"
#include "script/interpreter.h"
#include "script/parser.h"
#include "script/scopes.h"
#include "script/script_events.h"
#include "script/tests/script_fixture.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/code_bin_builder.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"

namespace zorl::testing {
namespace {

using fixtures::CodeBinBuilder;

// A program with every part of the file: variables of the three scopes, both blocks, two triggers, two handlers, a
// function and string constants.
const char FullProgram[] =
    "var m1, m2;\n"
    "export x1;\n"
    "function Twice(a); begin result := a * 2; end;\n"
    "starting begin m1 := Twice(3); DebugLog('start ' & m1); end;\n"
    "final DebugLog('final');\n"
    "every 3 do begin m2 := m2 + 1; DebugLog(m2); end;\n"
    "trigger m2 > 1 do DebugLog('m2 ' & m2);\n"
    "on UnitDestroyed(u) do DebugLog(u);\n"
    "on BuildingComplete(b) do x1 := b;\n";

// Shared steps for the tests that write and load images. The program, its image and the compiler
// scopes are global state, so each step leaves something behind for the next one, and a test that
// needs an empty start calls ZORL_free_all itself.
class CodeFileTest : public CompileTest {
protected:
    // Returns the bytes for a one-module program named "main", which is why its variables get
    // names such as "$main:n". The compiled image stays loaded afterwards, so a caller can still
    // compare it with the bytes.
    std::vector<uint8_t> CompiledFile(const std::string& text) {
        sources.Add("main", text);
        ZORL_compile_mission();
        return WriteCodeBin(ScriptImage(), CompiledVariableNames());
    }

    // An empty string means the load succeeded. Only CodeFileError is turned into text; an
    // exception of another type escapes and fails the test, so a refusal has to come as the
    // loader's own error.
    static std::string LoadMessage(const std::vector<uint8_t>& bytes) {
        try {
            LoadCodeBinBytes(bytes);
        } catch (const CodeFileError& e) {
            return e.what();
        }
        return {};
    }

    // Checks the flag, the code, the starting block and the scope tree together, because a refusal
    // halfway through a file could leave one of them filled while the others are empty.
    static void ExpectNothingLoaded() {
        EXPECT_FALSE(ScriptsLoaded);
        EXPECT_TRUE(ScriptImage().code.empty());
        EXPECT_EQ(ScriptImage().startingBlock, nullptr);
        EXPECT_EQ(CompilerScopes().global, nullptr);
    }
};

// Compares the writer's output with a file put together by hand, field by field, so a change in
// field order or width shows up even when the loader was changed to match.
TEST_F(CodeFileTest, ATwoLineSourceWritesTheFileOfTheTable) {
    const std::vector<uint8_t> written = CompiledFile("var n;\nstarting DebugLog('hi' & n);\n");
    CodeBuilder code;
    CodeBuilder::Label body = code.NewLabel();
    // GO takes words 0 and 1, so the label binds to 2 and the jump goes to the very next word. The
    // compiled file has this jump even when there is nothing to skip.
    code.Jump(Op::GO, body).Bind(body);  // over the (empty) declarations
    // String and variable numbers count from 1: "hi", the first constant, is 1, and n, the first
    // module variable, is also 1.
    code.Str(1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::STR).Op(Op::PPUSH).CallTv(DebugLogBuiltinId).Op(Op::END);
    CodeBinBuilder expected;
    // The three counts are for global, exported and module variables, so n gives 0, 0, 1. Byte 1
    // tags the starting block that follows, and byte 0 ends the list of tagged blocks. After the
    // code come the string count with its strings, then one counted name list per scope in the
    // same order as the counts.
    expected.Counts(0, 0, 1)
        .Byte(1)
        .Block(/*entry*/ 0, /*mark*/ 0, /*period*/ 1, /*offset*/ 0, /*enabled*/ true, /*file*/ 0, /*line*/ 2)
        .Byte(0)
        .Int(0)  // no trigger
        .Int(0)  // no handler
        .Words(code.Finish())
        .Int(1)
        .String("hi")
        .Int(0)
        .Int(0)
        .Int(1)
        .Name("$main:n");
    EXPECT_EQ(written, expected.Bytes());
    EXPECT_EQ(fixtures::Text(WriteCrcBin()), "ZORL");
}

// A write, free, load and second write must give identical bytes. That also covers the variable
// names, which the second write can only take from what the loader declared.
TEST_F(CodeFileTest, ALoadedImageWritesTheSameBytesAndDeclaresItsNames) {
    const std::vector<uint8_t> written = CompiledFile(FullProgram);
    // Taken before ZORL_free_all, since the code it sums up is gone after that call.
    const CodeSums inst = InstructionSums(ScriptImage().code);
    ZORL_free_all();

    LoadCodeBinBytes(written);
    EXPECT_EQ(WriteCodeBin(ScriptImage(), CompiledVariableNames()), written);
    EXPECT_EQ(InstructionSums(ScriptImage().code).weighted, inst.weighted);
    // "every 3" and "trigger m2 > 1" both count as triggers and keep their source order, so index
    // 0 is the one with period 3.
    EXPECT_EQ(ScriptImage().triggers.size(), 2u);
    ASSERT_NE(ScriptImage().Handler(2), nullptr);
    EXPECT_EQ(ScriptImage().triggers[0]->period, 3);

    const ZorlScopeTree& scopes = CompilerScopes();
    ASSERT_NE(scopes.module, nullptr);
    // Only m1 and m2 come back as module identifiers; the function Twice is not among them,
    // although the program declares it.
    ASSERT_EQ(scopes.module->identifiers.size(), 2u);
    EXPECT_EQ(scopes.module->identifiers[1]->name, "$main:m2");
    // Identifier indexes start at 0 and variable numbers at 1, so m2 is at index 1 with number 2.
    EXPECT_EQ(scopes.module->identifiers[1]->number, 2);
    EXPECT_EQ(scopes.module->identifiers[1]->kind, IdentVariable);
    EXPECT_EQ(scopes.module->variableCount, 2);
    EXPECT_EQ(scopes.exports->variableCount, 1);
}

// The loader refuses what the file cannot mean; every case starts from a one-instruction program.
TEST_F(CodeFileTest, DamageIsRefusedWithWhatIsWrong) {
    const std::string damaged = "Damaged code.bin (ZORL_load_bin): ";
    const std::string cut = "Unexpected end of file (ZORL_load_bin)";
    const std::vector<int32_t> end = {Word(Op::END)};
    // Completes a file from the code onwards: one END instruction, no strings and three empty name
    // lists.
    auto tail = [&](CodeBinBuilder& b) -> CodeBinBuilder& { return b.Words(end).Int(0).Int(0).Int(0).Int(0); };
    struct Case {
        const char* name;
        CodeBinBuilder file;
        std::string message;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, CodeBinBuilder b, std::string message) {
        cases.push_back({name, std::move(b), std::move(message)});
    };
    {
        CodeBinBuilder b;
        b.Counts(0, -1, 0);
        add("negative variable count", b, damaged + "negative exported variable count -1");
    }
    {
        CodeBinBuilder b;
        b.Counts(0, 0, 0).Byte(0).Int(-2);
        add("negative trigger count", b, damaged + "negative trigger count -2");
    }
    {
        CodeBinBuilder b;
        // The count is not refused for its size. The loader runs out of bytes after the single
        // block present, so the message is the one for a cut file.
        b.Counts(0, 0, 0).Byte(0).Int(1000000).Block(0);
        add("more triggers than the file holds", b, cut);
    }
    {
        CodeBinBuilder b;
        // Handlers are stored as an event number followed by a block, and number 0 ends the list.
        // That is why 0 is outside the accepted range 1..61 and yet appears in the files that
        // load.
        b.Counts(0, 0, 0).Byte(0).Int(0).Int(62).Block(0);
        add("event 62", b, damaged + "event number 62 not in 1..61");
    }
    {
        CodeBinBuilder b;
        b.Counts(0, 0, 0).Byte(0).Int(0).Int(-1).Block(0);
        add("event -1", b, damaged + "event number -1 not in 1..61");
    }
    {
        CodeBinBuilder b;
        // The rest of the file is complete, so the word count, one above the limit, is the only
        // reason to refuse it.
        b.Counts(0, 0, 0).Byte(0).Int(0).Int(0).Words(std::vector<int32_t>(MaxCodeWords + 1, Word(Op::NOP)));
        b.Int(0).Int(0).Int(0).Int(0);
        add("65,537 code words", b, damaged + "65537 code words, more than 65536");
    }
    {
        CodeBinBuilder b;
        // This count is also above 65536, yet the expected message is the one for a cut file: what
        // the file can hold is checked before the limit. At four bytes a word the size is 2^32,
        // which would wrap to 0 in 32-bit arithmetic.
        b.Counts(0, 0, 0).Byte(0).Int(0).Int(0).Int(0x40000000);
        add("more code words than the file holds", b, cut);
    }
    {
        CodeBinBuilder b;
        b.Counts(0, 0, 0).Byte(0).Int(0).Int(0).Words(end).Int(1).Int(-5);
        add("negative string length", b, damaged + "negative string length -5");
    }
    {
        CodeBinBuilder b;
        b.Counts(0, 0, 0).Byte(0).Int(0).Int(0).Words(end).Int(1).Int(100).Int(0);
        add("a string longer than the rest", b, cut);
    }
    {
        CodeBinBuilder b;
        b.Counts(1, 0, 0).Byte(0).Int(0).Int(0).Words(end).Int(0).Int(2).Name("a").Name("b").Int(0).Int(0);
        add("two global names for one variable", b, damaged + "2 global names for 1 variables");
    }
    {
        CodeBinBuilder b;
        // LD_INT is word 0, its operand 7 is word 1 and END is word 2, so entry 1 lies within the
        // code but points at an operand.
        b.Counts(0, 0, 0).Byte(1).Block(1).Byte(0).Int(0).Int(0).Words({Word(Op::LD_INT), 7, Word(Op::END)});
        b.Int(0).Int(0).Int(0).Int(0);
        add("an entry inside an instruction", b,
            damaged + "Bad code image: entry 1 of the starting block is not an instruction start");
    }
    {
        CodeBinBuilder b;
        // The code has words 0 to 2 and the jump at 0 asks for 9.
        b.Counts(0, 0, 0).Byte(1).Block(0).Byte(0).Int(0).Int(0).Words({Word(Op::GO), 9, Word(Op::END)});
        b.Int(0).Int(0).Int(0).Int(0);
        add("a jump out of the code", b, damaged + "Bad code image: jump target 9 at 0 is not an instruction start");
    }
    {
        CodeBinBuilder b;
        // Tag 7 is skipped without reading a block after it, so the next byte is again a tag: 1,
        // with the starting block. If the loader read a block for tag 7, all later fields would
        // shift.
        b.Counts(0, 0, 0).Byte(7).Byte(1).Block(0).Byte(0).Int(0).Int(0);
        tail(b);
        add("an unknown tag carries nothing (loads)", b, "");
    }

    for (const Case& c : cases) {
        // A good image first: a refused one leaves nothing loaded, not even what was there before.
        LoadCodeBinBytes(CodeBinBuilder()
                             .Counts(0, 0, 0)
                             .Byte(1)
                             .Block(0)
                             .Byte(0)
                             .Int(0)
                             .Int(0)
                             .Words(end)
                             .Int(0)
                             .Int(0)
                             .Int(0)
                             .Int(0)
                             .Bytes());
        // Makes sure there was something to lose; otherwise the check for an empty state after a
        // refusal would prove nothing.
        ASSERT_NE(ScriptImage().startingBlock, nullptr);
        EXPECT_EQ(LoadMessage(c.file.Bytes()), c.message) << c.name;
        if (!c.message.empty()) ExpectNothingLoaded();
    }
}

// Covers every proper prefix, the empty file included. No field may be optional at the end, and a
// cut must not be reported as damage.
TEST_F(CodeFileTest, AFileCutAtEveryLengthEndsUnexpectedly) {
    const std::vector<uint8_t> written = CompiledFile(FullProgram);
    for (size_t length = 0; length < written.size(); ++length) {
        const std::vector<uint8_t> part(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(LoadMessage(part), "Unexpected end of file (ZORL_load_bin)") << "cut at " << length;
        ExpectNothingLoaded();
    }
}

// Every byte flipped in turn: the image is refused, or it loads and each of its blocks runs within the code until
// it ends, waits or has taken a bounded number of steps.
TEST_F(CodeFileTest, AFileWithAFlippedByteIsRefusedOrRunsInsideItsBounds) {
    const std::vector<uint8_t> written = CompiledFile(FullProgram);
    ZORL_free_all();
    int refused = 0;
    int ran = 0;
    for (size_t at = 0; at < written.size(); ++at) {
        std::vector<uint8_t> bytes = written;
        // Inverts all eight bits of one byte, always starting from the intact copy, so that damage
        // does not add up from one round to the next.
        bytes[at] ^= 0xFF;
        if (!LoadMessage(bytes).empty()) {
            ++refused;
            ExpectNothingLoaded();
            continue;
        }
        ++ran;
        ScriptsLoaded = true;
        ZORL_alloc_runtime();
        std::vector<ScriptBlock*> blocks;
        CodeImage& image = MutableScriptImage();
        for (ScriptBlock* b : {image.startingBlock.get(), image.finalBlock.get()})
            if (b) blocks.push_back(b);
        for (auto& t : image.triggers) blocks.push_back(t.get());
        // The handler list has null entries for events without a handler.
        for (auto& h : image.handlers)
            if (h) blocks.push_back(h.get());
        try {
            for (ScriptBlock* block : blocks) {
                tscriptthread& t = Start(block);
                // A flipped jump target may form an endless loop, so the step limit is what ends
                // such a thread. A thread that begins to wait is left there and not resumed.
                for (int steps = 0; steps < 20000 && t.live && t.waitKind == WaitKind::None; ++steps) ZORL_step(t);
            }
        } catch (const ScriptError&) {
            // A built-in's error that escapes is raised cleanly: the game would stop with its message.
        }
        ZORL_free_all();
    }
    // Both outcomes must occur, or one half of the loop was never exercised.
    EXPECT_GT(refused, 0);
    EXPECT_GT(ran, 0);
}

// The mission folder "Missions\test" of a pack in folder mode, with times set by hand.
class CodeUpToDateTest : public CodeFileTest {
public:                                          // the cases of the table change the folder through these
    // In the DOS format the date is in the high 16 bits and the time of day in the low 16, so
    // these three are midnights one day apart, and they compare correctly as plain integers.
    static constexpr uint32_t Old = 0x5A210000;  // 2025-01-01
    static constexpr uint32_t Built = 0x5A220000;
    static constexpr uint32_t New = 0x5A230000;

    CodeUpToDateTest() {
        // The image differs from the sources, so that its output shows which one runs.
        Put("main.src", "starting DebugLog('from image');", Old);
        world::MissionScriptSources = {"+main"};
        ZORL_compile_mission();
        // Kept in memory so that Restore can write the same image back after a case has removed or
        // replaced it.
        image_ = fixtures::Text(WriteCodeBin(ScriptImage(), CompiledVariableNames()));
        ZORL_free_all();
        Restore();
    }

    // Sources and crc.bin older than the image; no map.
    void Restore() {
        Put("main.src", "starting DebugLog('from source');", Old);
        Put("spare.src", "starting DebugLog('spare');", Old);
        Put("crc.bin", "ZORL", Old);
        Put("code.bin", image_, Built);
        // Removing a file that does not exist is not an error, so this also works on the first
        // call.
        std::filesystem::remove(tree.Root() / "Missions/test/map.txt");
        // The list is set again because a case may add to it. A "+" marks an enabled source and a
        // "-" a disabled one.
        world::MissionScriptSources = {"+main", "-spare"};
    }

    // The time is set after the write, since writing gives the file the current time.
    void Put(const std::string& name, const std::string& text, uint32_t time) {
        platform::SetFileDosTime(tree.Write("Missions/test/" + name, text), time);
    }
    void Touch(const std::string& name, uint32_t time) {
        platform::SetFileDosTime(tree.Root() / "Missions" / "test" / name, time);
    }

    // The line the first script step writes after the mission's scripts were made ready.
    std::string FirstLine() {
        // DebugLog's output arrives in faults, so it is emptied first and its first entry tells
        // which program ran. Freeing at the end lets the next case prepare its scripts from
        // nothing.
        faults.clear();
        PrepareMissionScripts(*pak_);
        ZORL_tick();
        std::string line = faults.empty() ? "(none)" : faults.front();
        ZORL_free_all();
        return line;
    }

    // The order of these members matters: the pack is opened on the tree's folder, and the reader
    // hook uses the pack, so each must be built after, and destroyed before, the one it depends
    // on.
    fixtures::TempTree tree;
    std::unique_ptr<core::TPak> pak_ = std::make_unique<core::TPak>("test", tree.Folder(), "");
    platform::ScopedHook<ScriptSourceReaderHook> reader_{
        SetScriptSourceReaderHook, [this](const std::string& name) {
            std::optional<std::vector<uint8_t>> bytes = pak_->ReadFileBuffer("Missions\\test\\" + name + ".src");
            return bytes ? fixtures::Text(*bytes) : std::string();
        }};
    std::string image_;
};

TEST_F(CodeUpToDateTest, TheImageRunsOnlyWhenNothingIsNewer) {
    struct Case {
        const char* name;
        std::function<void(CodeUpToDateTest&)> change;
        const char* line;
    };
    // Taken together, the cases fix the rule: crc.bin must begin with the four marker bytes, and
    // no listed source, enabled or not, nor map.txt may be strictly newer than code.bin. Equal
    // times still choose the image, and a listed source that does not exist has no say.
    const Case cases[] = {
        {"all older", [](CodeUpToDateTest&) {}, "\"from image\""},
        {"crc.bin missing",
         [](CodeUpToDateTest& t) { std::filesystem::remove(t.tree.Root() / "Missions/test/crc.bin"); },
         "\"from source\""},
        {"crc.bin short", [](CodeUpToDateTest& t) { t.Put("crc.bin", "ZOR", Old); }, "\"from source\""},
        {"crc.bin another marker", [](CodeUpToDateTest& t) { t.Put("crc.bin", "ZORK", Old); }, "\"from source\""},
        {"crc.bin marker and more", [](CodeUpToDateTest& t) { t.Put("crc.bin", "ZORL and more", Old); },
         "\"from image\""},
        {"code.bin missing",
         [](CodeUpToDateTest& t) { std::filesystem::remove(t.tree.Root() / "Missions/test/code.bin"); },
         "\"from source\""},
        {"enabled source newer", [](CodeUpToDateTest& t) { t.Touch("main.src", New); }, "\"from source\""},
        {"disabled source newer", [](CodeUpToDateTest& t) { t.Touch("spare.src", New); }, "\"from source\""},
        {"source as old as the image", [](CodeUpToDateTest& t) { t.Touch("main.src", Built); }, "\"from image\""},
        {"map.txt newer", [](CodeUpToDateTest& t) { t.Put("map.txt", "x", New); }, "\"from source\""},
        {"map.txt older", [](CodeUpToDateTest& t) { t.Put("map.txt", "x", Old); }, "\"from image\""},
        {"a listed source missing", [](CodeUpToDateTest&) { world::MissionScriptSources.push_back("-gone"); },
         "\"from image\""},
    };
    for (const Case& c : cases) {
        // Each case starts from the state in which the image runs, so a different line can only
        // come from its own change.
        Restore();
        c.change(*this);
        EXPECT_EQ(FirstLine(), c.line) << c.name;
    }
}

// The times and the marker still choose the image, and there is no fallback to the sources once it
// turns out to be damaged. The error must be catchable as CompileError, so callers need only one
// handler for both ways of preparing.
TEST_F(CodeUpToDateTest, ADamagedImageStopsThePreparationAsACompileErrorDoes) {
    Put("code.bin", "\x01\x00", Built);
    try {
        PrepareMissionScripts(*pak_);
        ADD_FAILURE() << "a damaged image was accepted";
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "Unexpected end of file (ZORL_load_bin)");
    }
    ExpectNothingLoaded();
}

// The folder still holds an image that is up to date, but without a pack argument it is not
// considered. Reading the sources still works, because the reader hook has its own pack.
TEST_F(CodeUpToDateTest, WithoutTheGamePackTheSourcesAreCompiled) {
    EXPECT_FALSE(ZORL_load_code());
    EXPECT_TRUE(PrepareMissionScripts());
    ZORL_tick();
    EXPECT_EQ(faults, std::vector<std::string>{"\"from source\""});
}

}  // namespace
}  // namespace zorl::testing
