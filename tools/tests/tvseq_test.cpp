// tvseq as a new user runs it, beside the default packs: the default briefing plays to its end on the answer given,
// and a shot shows its clip.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

namespace fs = std::filesystem;

class TvseqTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* pack : {"Data1.TVP", "Data2.TVP", "Data3.TVP", "Disk2/Data5.TVP"}) {
            fs::create_directories((game.Root() / pack).parent_path());
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, game.Root() / pack, fs::copy_options::overwrite_existing);
        }
        fs::copy_file(TREV_TVSEQ, game.Root() / "tvseq", fs::copy_options::overwrite_existing);
    }
    fixtures::ProgramRun Run(const std::vector<std::string>& args, const std::string& events) {
        fixtures::ProgramOptions options;
        options.keepEnvironment = false;
        options.environment = {"TREV_HEADLESS=1", "TREV_CONFIG_DIR=" + config.Folder(),
                               "TREV_EVENTS=" + game.Write("events.txt", events).string()};
        options.killAfterSeconds = 300;
        return fixtures::RunProgram((game.Root() / "tvseq").string(), args, game.Root(), options);
    }

    fixtures::TempTree game;
    fixtures::TempTree config;
};

// The briefing: its clip and the voice, the text clip, then the question; Enter answers it (result 1), and its
// sound plays out before the end. The shot at one second shows the briefing's clip at the top left.
TEST_F(TvseqTest, TheDefaultBriefingPlaysToItsEndOnTheAnswerGiven) {
    const fs::path shot = game.Root() / "shot.tga";
    const fixtures::ProgramRun run =
        Run({"Videos\\AM\\HMV1.seq", "--shot", shot.string(), "--at", "1000"}, "7000 key Return\n10000 key Return\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("the sequence ended after ")) << run.out;
    EXPECT_TRUE(run.out.ends_with(" ms, result 1\n")) << run.out;
    const std::vector<uint8_t> tga = platform::ReadFileBytes(shot);
    ASSERT_GE(tga.size(), 18u + 640u * 480u * 2u);
    EXPECT_EQ(std::vector<uint8_t>(tga.begin() + 12, tga.begin() + 16), (std::vector<uint8_t>{0x80, 2, 0xE0, 1}));
    // Rows are stored bottom first: the clip's 320 x 240 lie in the upper left quarter, anything but black.
    const size_t first = 18 + tga[0];
    int32_t lit = 0;
    for (int y = 0; y < 240; y += 8) {
        for (int x = 0; x < 320; x += 8) {
            const size_t at = first + (static_cast<size_t>(479 - y) * 640 + x) * 2;
            lit += (tga[at] | tga[at + 1] << 8) != 0;
        }
    }
    EXPECT_GT(lit, 30 * 40 / 2);
}

TEST_F(TvseqTest, AWindowClosedBeforeTheEndAndNamesOutsideThePacksFail) {
    const fixtures::ProgramRun closed = Run({"Videos\\AM\\HMV1.seq"}, "1000 close\n");
    EXPECT_EQ(closed.exitCode, 1) << closed.err;
    EXPECT_TRUE(closed.out.starts_with("the window closed at line ")) << closed.out;
    const fixtures::ProgramRun missing = Run({"Videos\\none.seq"}, "1000 close\n");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("tvseq: "), std::string::npos) << missing.err;
    for (const char* name : {"..\\x.seq", "/etc/passwd", "C:\\x.seq"}) {
        const fixtures::ProgramRun refused = Run({name}, "1000 close\n");
        EXPECT_EQ(refused.exitCode, 2) << name;
        EXPECT_NE(refused.err.find("is not a name inside the packs"), std::string::npos) << refused.err;
    }
}

}  // namespace
