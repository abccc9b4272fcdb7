// The game programs run as they are, in a game folder made for the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/pakformat/pack_entry.h"
#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

namespace fs = std::filesystem;

using fixtures::PackOf;
using fixtures::ReadText;

class GameProgramTest : public ::testing::TestWithParam<const char*> {
protected:
    // Copies the program into the game folder (its folder is the game folder) and runs it there; returns the exit
    // code, with standard error in `errors`.
    int Run(const std::vector<std::string>& parameters) {
        fs::path program = tree.Root() / fs::path(GetParam()).filename();
        fs::copy_file(GetParam(), program, fs::copy_options::overwrite_existing);
        fixtures::ProgramOptions options;
        options.keepEnvironment = false;
        options.environment = {"TREV_CONFIG_DIR=" + config.Folder()};
        fixtures::ProgramRun run = fixtures::RunProgram(program.string(), parameters, tree.Root(), options);
        EXPECT_TRUE(run.started);
        errors = run.err;
        return run.exitCode;
    }

    // The text of the log channel file whose name ends in `suffix`, "" when there is none.
    std::string LogFile(const std::string& suffix) {
        for (const auto& file : fs::directory_iterator(tree.Root())) {
            std::string name = file.path().filename();
            if (name.starts_with("LOG_") && name.ends_with(suffix)) return ReadText(file.path());
        }
        return "";
    }

    fixtures::TempTree tree;
    fixtures::TempTree config;
    std::string errors;
};

TEST_P(GameProgramTest, StartsOnItsPacksAndEndsCleanly) {
    // The default packs of the build, as the game runs on them.
    for (const char* pack : {"Data1.TVP", "Data2.TVP", "Data3.TVP"})
        fs::copy_file(fs::path(TREV_BIN_DIR) / pack, tree.Root() / pack, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Run({"log"}), 0) << errors;

    std::string usedFiles = LogFile("_UsedFiles.txt");
    EXPECT_NE(usedFiles.find("Opening: Data1 | "), std::string::npos) << usedFiles;
    EXPECT_NE(usedFiles.find("Closing: " + tree.Folder() + "Data1.TVP"), std::string::npos) << usedFiles;
    EXPECT_NE(usedFiles.find("PPAK shutdown."), std::string::npos) << usedFiles;

    // The engine's end dumps the object logs before the core writes the logs out: picture sets, then the layers.
    std::string prmem = LogFile("_prmem.txt");
    size_t picSets = prmem.find("start of TPicSet\r\nend of TPicSet\r\n");
    size_t layers = prmem.find("start of layer\r\nend of layer\r\n");
    size_t layers256 = prmem.find("start of layer256\r\nend of layer256\r\n");
    EXPECT_NE(picSets, std::string::npos) << prmem;
    EXPECT_NE(layers, std::string::npos) << prmem;
    EXPECT_NE(layers256, std::string::npos) << prmem;
    EXPECT_LT(picSets, layers);
    EXPECT_LT(layers, layers256);
}

TEST_P(GameProgramTest, WithoutTheGamePackItNamesTheMissingFile) {
    platform::WriteFileAtomic(tree.Root() / "Data3.TVP", PackOf("Faces\\faces.txt", {'f'}));
    EXPECT_NE(Run({}), 0);
    EXPECT_NE(errors.find("File not found: " + tree.Folder() + "Data1.TVP"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Editions, GameProgramTest, ::testing::Values(TREV_GAME_PROGRAM, TREV_FULL_PROGRAM),
                         [](const auto& info) { return fs::path(info.param).filename().string(); });

}  // namespace
