// The mission-script compiler tool as a mission maker meets it: every mistake gives a clear message, exit code 1
// and no file; a good folder gets its code.bin and crc.bin, which load as the game loads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "script/code_file.h"
#include "script/tests/script_fixture.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace zorl::testing {
namespace {

namespace fs = std::filesystem;

// The fixture keeps two separate trees: `tree` holds the mission folder the tool is pointed at,
// while `scratch` is what every run hands to `RunProgram`. Keeping them apart means `Wrote` looks
// at nothing but the mission folder.
class ZorlcTest : public CompileTest {
protected:
    fixtures::ProgramRun Zorlc(const std::vector<std::string>& args) {
        return fixtures::RunProgram(TREV_ZORLC, args, scratch.Root());
    }
    // Nothing creates this folder here. It comes into being with the first file written under m,
    // which is what the "no such folder" case relies on. It is a string because it serves both as
    // an argument and as part of the expected messages.
    std::string Folder() const { return (tree.Root() / "m").string(); }
    // True if either file exists, so expecting false demands that both are absent and also catches
    // a pair of which only one was written.
    bool Wrote() const { return fs::exists(tree.Root() / "m/code.bin") || fs::exists(tree.Root() / "m/crc.bin"); }

    fixtures::TempTree tree;
    fixtures::TempTree scratch;
};

TEST_F(ZorlcTest, MistakesGiveAMessageAndNoFile) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // in folder m
        std::vector<std::string> args;                           // after the folder
        std::string err;
    };
    const std::string m = Folder();
    // The messages are compared whole, so a change of wording in the tool must be made here too.
    // Two cases show more than their names say: Map.TXT is reported as map.txt, and with b.src
    // written before A.src the redefinition is reported in b, so A was compiled first.
    const Case cases[] = {
        {"no such folder", {}, {}, "zorlc: no such folder: " + m + "\n"},
        {"no sources", {{"notes.txt", "x"}}, {}, "zorlc: no script sources (*.src) in " + m + "\n"},
        // A folder with a map is compiled against it, loaded with the rules of the build: one that does not load
        // is refused with the loader's words.
        {"a map in the folder that does not load",
         {{"main.src", "starting DebugLog(1);"}, {"Map.TXT", "x"}},
         {},
         "zorlc: " + m + "/map.txt: Unknown keyword found at line 1\n"},
        {"a binary map that does not load",
         {{"main.src", "starting DebugLog(1);"}, {"map.bin", "x"}},
         {},
         "zorlc: " + m + "/map.bin: Unexpected keyword 'VISIBLE' at byte 0\n"},
        {"a compile error",
         {{"main.src", "starting DebugLog(1)"}},
         {},
         "Compiling error at main line 1: ';' expected but 'end_of_file' found!\n"},
        {"a link error",
         {{"main.src", "starting DebugLog(nobody);"}},
         {},
         "Linking error at main line 1: undefined identifier 'nobody'!\n"},
        {"sources in key order",
         {{"b.src", "starting DebugLog(1);"}, {"A.src", "starting DebugLog(2);"}},
         {},
         "Compiling error at b line 1: 'starting' block redefined!\n"},
        {"a listed source missing",
         {{"main.src", "starting DebugLog(1);"}},
         {"+main", "+other"},
         "zorlc: Cannot open other.src\n"},
        {"an entry without its sign",
         {{"main.src", "starting DebugLog(1);"}},
         {"main"},
         "zorlc: an entry is +name or -name, not 'main'\n"},
        {"an entry outside the folder",
         {{"main.src", "starting DebugLog(1);"}},
         {"+../main"},
         "zorlc: '../main' is not a source name of the folder\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from nothing; otherwise the bad map of one case would still be there to
        // fail the next. On the first pass there is nothing to remove, which `remove_all` accepts.
        fs::remove_all(tree.Root() / "m");
        for (const auto& [name, text] : c.files) tree.Write("m/" + name, text);
        std::vector<std::string> args = {m};
        // The folder comes first and the entries follow. With no entries, the tool chooses the
        // sources by itself.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const fixtures::ProgramRun run = Zorlc(args);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_FALSE(Wrote()) << c.name;
    }
}

// The same mission is compiled twice, by the tool in its own run and by the compiler inside the
// test, and the two images must agree byte for byte. The text of broken.src is no script, so
// success also shows that an entry with a minus is not compiled.
TEST_F(ZorlcTest, AGoodFolderGetsTheImageThatTheGameLoads) {
    tree.Write("m/main.src", "export e;\nstarting begin e := Extra(4); DebugLog(e); end;\n");
    tree.Write("m/extra.src", "export function Extra(n); begin result := n * 10; end;\n");
    tree.Write("m/broken.src", "this is no script");
    const fixtures::ProgramRun run = Zorlc({Folder(), "+extra", "-broken", "+main"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(fixtures::ReadText(tree.Root() / "m/crc.bin"), "ZORL");

    // These mirror the arguments +extra, -broken, +main in the same order, with false standing for
    // the minus, so that both compilations get the same list.
    sources.Add("extra", fixtures::ReadText(tree.Root() / "m/extra.src"))
        .Add("broken", "", false)
        .Add("main", fixtures::ReadText(tree.Root() / "m/main.src"));
    ZORL_compile_mission();
    // Must come after the compile call, since `ScriptImage` and `CompiledVariableNames` hand out
    // its results.
    const std::vector<uint8_t> compiled = WriteCodeBin(ScriptImage(), CompiledVariableNames());
    EXPECT_EQ(fixtures::Bytes(fixtures::ReadText(tree.Root() / "m/code.bin")), compiled);
    // The two numbers have different origins: the words are counted in the code of the image, the
    // bytes in the whole file.
    EXPECT_EQ(run.out, tree.Root().string() + "/m/code.bin: " + std::to_string(ScriptImage().code.size()) +
                           " code words, " + std::to_string(compiled.size()) + " bytes\n");

    // Compiled again over the old files, with an error: the old ones stay as they were.
    tree.Write("m/main.src", "starting DebugLog(;");
    EXPECT_EQ(Zorlc({Folder(), "+main"}).exitCode, 1);
    EXPECT_EQ(fixtures::Bytes(fixtures::ReadText(tree.Root() / "m/code.bin")), compiled);
}

// By the expected output, n is 1 at tick 10, 2 at tick 20 and 3 at tick 30, where `n < 3` fails
// and the block no longer enables itself. The trigger fires within tick 20, and its division by
// zero is reported but still yields 0, which is then printed.
TEST_F(ZorlcTest, RunPrintsWhatTheScriptsWriteTickByTick) {
    tree.Write("m/main.src",
               "var n;\n"
               "starting DebugLog('start');\n"
               "every 10 do begin n := n + 1; DebugLog(n); if n < 3 then enable; end;\n"
               "trigger n = 2 do DebugLog(1 div 0);\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;
    };
    // A limit of 15 cuts the run before the second round at tick 20, and a limit of 0 leaves out
    // even the starting block. A missing value gets the same message as a bad one, with nothing
    // between the quotes.
    const Case cases[] = {
        {{},
         0,
         "0: \"start\"\n10: 1\n20: 2\n20: Runtime error at 67: division by zero (div), result counts as 0!\n20: 0\n30: "
         "3\n",
         ""},
        {{"--ticks", "15"}, 0, "0: \"start\"\n10: 1\n", ""},
        {{"--ticks", "0"}, 0, "", ""},
        {{"--ticks", "many"}, 1, "", "zorlc: --ticks needs a number of ticks, not 'many'\n"},
        {{"--ticks"}, 1, "", "zorlc: --ticks needs a number of ticks, not ''\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"run", Folder()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const fixtures::ProgramRun run = Zorlc(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << args.back();
        EXPECT_EQ(run.out, c.out) << args.back();
        EXPECT_EQ(run.err, c.err) << args.back();
    }
    // One check after the loop is enough, because the loop removes nothing: a file left by an
    // earlier run would still be found.
    EXPECT_FALSE(Wrote());
}

// Both blocks are due at tick 10. The endless loop ends only its own thread, so the other block
// still prints at 10 and again at 15.
TEST_F(ZorlcTest, RunEndsAThreadThatNeverWaitsAndGoesOn) {
    tree.Write("m/main.src",
               "starting DebugLog('start');\n"
               "every 10 do begin DebugLog('spin'); while 1 do ; end;\n"
               "every 5 do begin DebugLog(5); enable; end;\n");
    // The limit is exclusive: with 20 the last line is from tick 15, although the block that
    // repeats every 5 ticks would be due again at 20.
    const fixtures::ProgramRun run = Zorlc({"run", Folder(), "--ticks", "20"});
    EXPECT_EQ(run.exitCode, 0);
    // The number in the message is masked, so the expected text does not depend on it.
    EXPECT_EQ(std::regex_replace(run.out, std::regex("Runtime error at [0-9]+:"), "Runtime error at #:"),
              "0: \"start\"\n5: 5\n10: \"spin\"\n"
              "10: Runtime error at #: script thread ran 50000000 instructions without waiting (in main), thread "
              "ended!\n10: 5\n15: 5\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ZorlcTest, OptionsStandAnywhereAfterRunAndHelpPrintsTheUsage) {
    tree.Write("m/main.src", "starting DebugLog('start');\nevery 10 do begin DebugLog(1); enable; end;\n");
    const std::string m = Folder();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;
    };
    // The first case shows that the value after --ticks is not mistaken for the folder. In the
    // last one 15 belongs to the option, so no folder is left.
    const Case cases[] = {
        {{"run", "--ticks", "15", m}, 0, "0: \"start\"\n10: 1\n", ""},
        {{"run", m, "--ticks", "15", "+main"}, 0, "0: \"start\"\n10: 1\n", ""},
        {{m, "--ticks", "15"}, 1, "", "zorlc: --ticks is an option of zorlc run\n"},
        {{"run", "--ticks", "15"}, 1, "", ""},  // no folder: the usage
    };
    for (const Case& c : cases) {
        // Reads the second argument, so every case needs at least two.
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const fixtures::ProgramRun run = Zorlc(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        // An empty `err` together with a failing exit code marks a case where just the start of
        // the usage text is checked.
        if (c.exitCode == 0 || !c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        } else {
            EXPECT_TRUE(run.err.starts_with("usage: zorlc")) << run.err;
        }
    }
    // Help that was asked for goes to the standard output with exit code 0, whereas the usage
    // after a missing folder goes to the error output with 1.
    const fixtures::ProgramRun help = Zorlc({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("usage: zorlc")) << help.out;
    EXPECT_FALSE(Wrote());
}

}  // namespace
}  // namespace zorl::testing
