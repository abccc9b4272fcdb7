// tvfilm: the film it writes is the one it reads back, wherever its names lead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/film_decoder.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

// Names relative to the working folder are where the film is written and where it is read back from; the program
// folder, which the game's own names resolve against, plays no part.
TEST(Tvfilm, WritesAndReadsBackTheFilmItIsToldToInTheWorkingFolder) {
    fixtures::TempTree tree;
    tree.Write("f.txt", "size 32x16\nseconds 1\nrate 4\n");
    fixtures::ProgramOptions options;
    options.workingFolder = tree.Root();
    const fixtures::ProgramRun run =
        fixtures::RunProgram(std::string(TREV_BIN_DIR) + "/tvfilm", {"f.txt", "small.ivf"}, tree.Root(), options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const std::string film = tree.Folder() + "small.ivf";
    int32_t width = 0, height = 0;
    platform::VidInit(film.c_str(), 0, &width, &height);
    int32_t frames = width != 0 ? 1 : 0;
    while (frames != 0 && platform::VidNextFrame()) ++frames;
    platform::VidDone();
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(frames, 4);
}

}  // namespace
