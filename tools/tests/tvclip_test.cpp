// tvclip: the clips it draws read back with every chunk type or their cells, and the same seed gives the same clip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

using fixtures::ProgramRun;

ProgramRun Tvclip(const std::vector<std::string>& arguments, const fixtures::TempTree& tree) {
    return fixtures::RunProgram(std::string(TREV_BIN_DIR) + "/tvclip", arguments, tree.Root());
}

TEST(Tvclip, AFrameVideoUsesEveryChunkTypeAndFollowsItsSeed) {
    fixtures::TempTree tree;
    // The names are joined without a slash, which relies on Folder() ending in one.
    const std::string a = tree.Folder() + "a.vxx", b = tree.Folder() + "b.vxx", c = tree.Folder() + "c.vxx";
    ASSERT_EQ(Tvclip({"vxx", a, "--size", "64x48", "--frames", "8", "--seed", "5"}, tree).exitCode, 0);
    const ProgramRun info = Tvclip({"info", a}, tree);
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // Frame 0 is 3072 bytes because 64 x 48 pixels take one byte each. The expected text stops
    // before frame 1's byte count, which is therefore left open.
    EXPECT_TRUE(
        info.out.starts_with("size 64x48\nframes 8\nchunk types 0 2 3 4 8 9\nframe 0: type 0, 0 entries, 3072 "
                             "bytes\nframe 1: type 8, 1 entries, "))
        << info.out;

    // b repeats a's command line exactly, while c changes only the seed, from 5 to 6, so a
    // difference in c can come only from the seed.
    ASSERT_EQ(Tvclip({"vxx", b, "--size", "64x48", "--frames", "8", "--seed", "5"}, tree).exitCode, 0);
    ASSERT_EQ(Tvclip({"vxx", c, "--size", "64x48", "--frames", "8", "--seed", "6"}, tree).exitCode, 0);
    // Whole files are compared, so anything that varies between runs, such as a time written into
    // the clip, would fail here.
    EXPECT_EQ(platform::ReadFileBytes(a), platform::ReadFileBytes(b));
    EXPECT_NE(platform::ReadFileBytes(a), platform::ReadFileBytes(c));
}

TEST(Tvclip, AnAsciiVideoHoldsEveryCellOfItsFrames) {
    fixtures::TempTree tree;
    const std::string clip = tree.Folder() + "intro.FRM";
    ASSERT_EQ(Tvclip({"frm", clip, "--cols", "40", "--rows", "12", "--frames", "3"}, tree).exitCode, 0);
    const ProgramRun info = Tvclip({"info", clip}, tree);
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(info.out.starts_with("frames 3\nframe 0: 40x12, ")) << info.out;
    // 40 columns by 12 rows make 480 cells. Running the match on into frame 1's line ties that
    // count to frame 0, whose byte count is not checked.
    EXPECT_NE(info.out.find(" bytes, 480 cells\nframe 1: 40x12, "), std::string::npos) << info.out;
}

TEST(Tvclip, RefusesWhatItCannotMakeOrRead) {
    fixtures::TempTree tree;
    const std::string out = tree.Folder() + "x.vxx";
    struct Case {
        std::vector<std::string> arguments;
        // Null where only the exit code is checked and the wording is left open.
        const char* error;
    };
    // In order: a width of 5, below the least of 8; a size without its "x"; no --frames; a --seed
    // with no value after it, reported as an option that cannot be taken; and a text file given to
    // info.
    const std::vector<Case> cases = {
        {{"vxx", out, "--size", "5x48", "--frames", "2"}, "tvclip: the width must be a number from 8 to 1024\n"},
        {{"vxx", out, "--size", "64", "--frames", "2"}, "tvclip: --size must be WxH\n"},
        {{"vxx", out, "--size", "64x48"}, "tvclip: missing --frames\n"},
        {{"frm", out, "--cols", "4", "--rows", "2", "--frames", "1", "--seed"}, "tvclip: cannot take \"--seed\"\n"},
        {{"info", tree.Write("notes.txt").string()}, nullptr},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Tvclip(c.arguments, tree);
        EXPECT_EQ(run.exitCode, 1) << c.arguments[0];
        // The guard is needed because comparing a std::string with a null pointer is undefined.
        if (c.error) {
            EXPECT_EQ(run.err, c.error);
        }
    }
}

}  // namespace
