// The development tools' command lines as developers type them: the usage of every tool, zorlc on mission folders
// that hold a map, and names given relative to the working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ProgramRun;
using fixtures::Text;

// Every tool of tools/: a source there that holds a main is the program of its name.
std::vector<std::string> ToolNames() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TREV_SOURCE_DIR) / "tools")) {
        if (entry.path().extension() != ".cpp") continue;
        if (Text(platform::ReadFileBytes(entry.path())).find("\nint main(") != std::string::npos)
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Tool(const std::string& name) {
    return std::string(TREV_BIN_DIR) + "/" + name;
}

TEST(ToolCommandLine, EveryToolPrintsItsUsageWhenAskedAndWhenGivenNothing) {
    fixtures::TempTree scratch;
    const std::vector<std::string> tools = ToolNames();
    ASSERT_NE(std::find(tools.begin(), tools.end(), "zorlc"), tools.end());
    for (const std::string& tool : tools) {
        SCOPED_TRACE(tool);
        const ProgramRun help = fixtures::RunProgram(Tool(tool), {"--help"}, scratch.Root());
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.starts_with("usage: " + tool + " ")) << help.out;
        EXPECT_EQ(help.err, "");
        const ProgramRun h = fixtures::RunProgram(Tool(tool), {"-h"}, scratch.Root());
        EXPECT_EQ(h.exitCode, 0);
        EXPECT_EQ(h.out, help.out);
        EXPECT_EQ(h.err, "");
        // A command line the tool cannot take: the same usage on standard error, and a failure.
        const ProgramRun bare = fixtures::RunProgram(Tool(tool), {}, scratch.Root());
        EXPECT_NE(bare.exitCode, 0);
        EXPECT_EQ(bare.out, "");
        EXPECT_EQ(bare.err, help.out);
    }
}

// rulestool counts reads the same rules from a pack or a tree named relative to the working folder as from its
// full name.
// A test program that starts itself again to run one of its tests in a fresh process must run that test whole,
// whatever share of the tests the runner gave this process.
TEST(ToolCommandLine, AProgramStartedByATestLeavesTheRunnersShardingBehind) {
    fixtures::SavedEnvironment saved(
        {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER"});
    fixtures::SavedEnvironment::Set("GTEST_FILTER", "-Some.LeftOut");
    fixtures::SavedEnvironment::Set("GTEST_SHARD_INDEX", "8");
    fixtures::SavedEnvironment::Set("GTEST_TOTAL_SHARDS", "9");
    fixtures::SavedEnvironment::Set("GTEST_SHARD_STATUS_FILE", "/nonexistent/status");
    fixtures::TempTree scratch;
    fixtures::ProgramOptions options;
    options.environment = {"TREV_PROBE=1"};
    const ProgramRun run = fixtures::RunProgram("/usr/bin/env", {}, scratch.Root(), options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("GTEST_"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("TREV_PROBE=1"), std::string::npos) << run.out;
}

TEST(ToolCommandLine, RulestoolCountsTakesNamesRelativeToTheWorkingFolder) {
    fixtures::TempTree scratch;
    const fs::path pack = fs::path(TREV_BIN_DIR) / "Data1.TVP";
    const ProgramRun full = fixtures::RunProgram(Tool("rulestool"), {"counts", pack.string()}, scratch.Root());
    ASSERT_EQ(full.exitCode, 0) << full.err;
    ASSERT_NE(full.out, "");
    struct Case {
        fs::path workingFolder;
        std::string name;
    };
    const Case cases[] = {
        {pack.parent_path().parent_path(), pack.parent_path().filename().string() + "/Data1.TVP"},
        {fs::path(TREV_GAME_TREE).parent_path(), fs::path(TREV_GAME_TREE).filename().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ProgramOptions options;
        options.workingFolder = c.workingFolder;
        const ProgramRun run = fixtures::RunProgram(Tool("rulestool"), {"counts", c.name}, scratch.Root(), options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, full.out);
    }
}

class ZorlcMissionTest : public ::testing::Test {
protected:
    ProgramRun Run(const std::string& program, const std::vector<std::string>& args) {
        return fixtures::RunProgram(program, args, tree.Root());
    }
    std::string Path(const std::string& relative) const { return (tree.Root() / relative).string(); }
    std::vector<uint8_t> Bytes(const std::string& relative) const {
        return platform::ReadFileBytes(tree.Root() / relative);
    }
    void Replace(const std::string& relative, const std::string& from, const std::string& to) {
        std::string text = Text(Bytes(relative));
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        tree.Write(relative, text.replace(at, from.size(), to));
    }
    // Makes the file an hour older than `than`.
    void MakeOlder(const std::string& relative, const std::string& than) {
        fs::last_write_time(tree.Root() / relative, fs::last_write_time(tree.Root() / than) - std::chrono::hours(1));
    }

    fixtures::TempTree tree;
};

// A mission folder holding a map is compiled against it with the rules of the build's own game pack tree, unless
// --rules names another; a zorlc outside a build has no such tree and asks for the option.
TEST_F(ZorlcMissionTest, AFolderWithAMapCompilesWithTheBuildsRulesOrNamesTheOption) {
    ASSERT_EQ(Run(TREV_TVMISSION, {"new", Path("Fresh"), "--size", "8x6"}).exitCode, 0);
    const ProgramRun compiled = Run(TREV_ZORLC, {Path("Fresh")});
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
    EXPECT_TRUE(fs::is_regular_file(tree.Root() / "Fresh" / "code.bin"));
    const ProgramRun ran = Run(TREV_ZORLC, {"run", Path("Fresh")});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;

    fs::remove(tree.Root() / "Fresh" / "code.bin");
    fs::create_directories(tree.Root() / "alone");
    fs::copy_file(TREV_ZORLC, tree.Root() / "alone" / "zorlc");
    const ProgramRun refused = Run(Path("alone/zorlc"), {Path("Fresh")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("holds a map (map."), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--rules TREE"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(tree.Root() / "Fresh" / "code.bin"));
    const ProgramRun withRules = Run(Path("alone/zorlc"), {"--rules", TREV_GAME_TREE, Path("Fresh")});
    EXPECT_EQ(withRules.exitCode, 0) << withRules.err;
}

// A binary twin older than its text map is made again before the map is loaded: a unit renamed in the text is known
// to the scripts, and the twin is the one tvmission bin makes. A text that does not load is refused, nothing written.
TEST_F(ZorlcMissionTest, ATwinOlderThanItsMapIsMadeAgainOrTheFolderIsRefused) {
    fs::copy(fs::path(TREV_GAME_TREE) / "Missions" / "Outpost", tree.Root() / "Outpost");
    ASSERT_TRUE(fs::is_regular_file(tree.Root() / "Outpost" / "map.bin"));
    Replace("Outpost/map.txt", "IDENT hale", "IDENT gale");
    tree.Write("Outpost/main.src", "starting\r\nbegin\r\n  DebugLog([gale]);\r\nend;\r\n");
    MakeOlder("Outpost/map.bin", "Outpost/map.txt");

    const ProgramRun ran = Run(TREV_ZORLC, {"run", Path("Outpost")});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_TRUE(ran.out.starts_with("0: [")) << ran.out;
    EXPECT_EQ(ran.out.find("0: [0]"), std::string::npos) << ran.out;
    EXPECT_NE(ran.err.find("map.bin was older than map.txt: made again"), std::string::npos) << ran.err;
    ASSERT_EQ(Run(TREV_TVMISSION, {"bin", TREV_GAME_TREE, Path("Outpost"), "--out", Path("expected")}).exitCode, 0);
    EXPECT_EQ(Bytes("Outpost/map.bin"), Bytes("expected/map.bin"));
    // Now the twin is the newer of the two: it is used as it is.
    const ProgramRun again = Run(TREV_ZORLC, {"run", Path("Outpost")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, ran.out);
    EXPECT_EQ(again.err, "");

    Replace("Outpost/map.txt", "IDENT gale", "IDENT");
    MakeOlder("Outpost/map.bin", "Outpost/map.txt");
    const std::vector<uint8_t> twin = Bytes("Outpost/map.bin");
    const ProgramRun refused = Run(TREV_ZORLC, {Path("Outpost")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Outpost/map.txt: Unknown keyword found at line "), std::string::npos) << refused.err;
    EXPECT_EQ(Bytes("Outpost/map.bin"), twin);
    EXPECT_FALSE(fs::exists(tree.Root() / "Outpost" / "code.bin"));
}

}  // namespace
