// tvwidgets as a developer runs it, beside the default packs: a script of events works the plain widgets' form, the
// widgets end in the states the events give, and the frame it writes is the same headless and in an SDL window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/mp_containers.h"
#include "platform/file_io.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// The button clicked, the list's down arrow three times and then its first row, the bar's right arrow, "abc" into the
// edit, the box ticked, the button's hot key "P" (the box has the focus and leaves it to the form), and the pointer
// resting on the button until its hint shows.
constexpr const char* PlainScript =
    "300 move 300 148\n"
    "100 click left 300 148\n"
    "100 click left 212 182\n"
    "100 click left 212 182\n"
    "100 click left 212 182\n"
    "100 click left 60 50\n"
    "100 click left 432 48\n"
    "100 click left 300 82\n"
    "100 text \"abc\"\n"
    "100 click left 245 112\n"
    "100 key P\n"
    "100 move 300 148\n"
    "800 move 301 148\n";

constexpr const char* PlainStates =
    "button clicks 2\n"
    "list selection 3 top 3 of 10 rows 15 high\n"
    "scroll bar position 1\n"
    "edit \"abc\"\n"
    "check box checked\n";

// The image form on the Amer look: the button pressed and released (one click), the first check box ticked, the
// speed bar's right arrow twice (the progress bar 2 x 200 / 7 wide), the picture's horizontal bar's right arrow once
// and its vertical track at 24 of its 108 pixels (k 22 of the range 0..496: 109), and the pointer back on the button.
constexpr const char* ImageScript =
    "300 move 450 80\n"
    "100 click left 450 80\n"
    "100 click left 28 74\n"
    "100 click left 220 138\n"
    "100 click left 220 138\n"
    "100 click left 505 240\n"
    "100 click left 522 170\n"
    "100 move 450 80\n"
    "100 move 451 80\n";

constexpr const char* ImageStates =
    "image button clicks 1 shows over\n"
    "check box Ground animations checked\n"
    "check box Shadows clear\n"
    "speed bar position 2\n"
    "picture scrolled 1,109\n"
    "progress width 57\n"
    "coded text \"Codednot shownhere\"\n";

// The compound form on the Amer look: the combo opened and its third item chosen, a name typed into the edit and
// the list scrolled three times by its down arrow; then Tab takes the focus from the edit, whose cursor blinks on the
// clock (the SDL window's is the real one, and where in its blink the run ends a busy machine moves), and the pointer
// rests a while for the last frames to show the form without it.
constexpr const char* CompoundScript =
    "300 move 60 50\n"
    "100 click left 60 50\n"
    "100 move 60 80\n"
    "100 move 60 101\n"
    "100 click left 60 101\n"
    "100 click left 60 110\n"
    "100 text \"Ann Lee\"\n"
    "100 click left 508 124\n"
    "100 click left 508 124\n"
    "100 click left 508 124\n"
    "100 move 400 300\n"
    "100 key Tab\n"
    "1000 move 401 300\n";

constexpr const char* CompoundStates =
    "combo \"Hard\" chosen 2 changes 1 list closed\n"
    "edit \"Ann Lee\"\n"
    "list selection 0 top 3 of 5 rows\n";

class TvwidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* pack : {"Data1.TVP", "Data2.TVP", "Data3.TVP"})
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, game.Root() / pack, fs::copy_options::overwrite_existing);
        fs::copy_file(TREV_TVWIDGETS, game.Root() / "tvwidgets", fs::copy_options::overwrite_existing);
    }
    fixtures::ProgramRun Run(const std::vector<std::string>& args, std::vector<std::string> environment,
                             const char* script = PlainScript) {
        fixtures::ProgramOptions options;
        options.keepEnvironment = false;
        options.environment = std::move(environment);
        options.environment.push_back("TREV_CONFIG_DIR=" + config.Folder());
        options.environment.push_back("TREV_EVENTS=" + game.Write("events.txt", script).string());
        options.killAfterSeconds = 300;
        return fixtures::RunProgram((game.Root() / "tvwidgets").string(), args, game.Root(), options);
    }

    fixtures::TempTree game;
    fixtures::TempTree config;
};

TEST_F(TvwidgetsTest, AScriptedRunEndsWithTheWidgetStatesAndTheSameFrameOnBothBackends) {
    struct Backend {
        const char* name;
        std::vector<std::string> environment;
    };
    const Backend backends[] = {
        {"headless", {"TREV_HEADLESS=1"}},
        {"headless again", {"TREV_HEADLESS=1"}},
        {"SDL dummy window", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}},
    };
    std::string firstCrc;
    for (const Backend& b : backends) {
        SCOPED_TRACE(b.name);
        const fs::path shot = game.Root() / "shot.tga";
        fs::remove(shot);
        const fixtures::ProgramRun run = Run({"plain", "--shot", shot.string()}, b.environment);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(run.out.starts_with(PlainStates)) << run.out;
        // The shot: a 24-bit TGA of the screen, its CRC-32 as printed.
        const std::vector<uint8_t> bytes = platform::ReadFileBytes(shot);
        ASSERT_GT(bytes.size(), 18u);
        EXPECT_EQ(bytes[2], 2);
        EXPECT_EQ(bytes[12] | bytes[13] << 8, 640);
        EXPECT_EQ(bytes[14] | bytes[15] << 8, 480);
        EXPECT_EQ(bytes[16], 24);
        EXPECT_EQ(bytes.size(), 18u + 640u * 480u * 3u);
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", core::MultiCrc32(bytes.data(), bytes.size()));
        EXPECT_EQ(run.out.substr(std::string(PlainStates).size()),
                  "shot " + shot.string() + " 640x480 crc32 " + crc + "\n");
        if (firstCrc.empty()) firstCrc = crc;
        EXPECT_EQ(crc, firstCrc);
    }
}

TEST_F(TvwidgetsTest, TheImageFormOnTheDefaultLookEndsInTheStatesOfItsScriptOnBothBackends) {
    struct Backend {
        const char* name;
        std::vector<std::string> environment;
    };
    const Backend backends[] = {
        {"headless", {"TREV_HEADLESS=1"}},
        {"SDL dummy window", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}},
    };
    std::string firstShot;
    for (const Backend& b : backends) {
        SCOPED_TRACE(b.name);
        const fs::path shot = game.Root() / "image.tga";
        fs::remove(shot);
        const fixtures::ProgramRun run = Run({"image", "--shot", shot.string()}, b.environment, ImageScript);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(run.out.starts_with(ImageStates)) << run.out;
        const std::string shotLine = run.out.substr(std::string(ImageStates).size());
        EXPECT_TRUE(shotLine.starts_with("shot " + shot.string() + " 640x480 crc32 ")) << shotLine;
        if (firstShot.empty()) firstShot = shotLine;
        EXPECT_EQ(shotLine, firstShot);
    }
}

TEST_F(TvwidgetsTest, TheCompoundFormEndsInTheStatesOfItsScriptOnBothBackends) {
    struct Backend {
        const char* name;
        std::vector<std::string> environment;
    };
    const Backend backends[] = {
        {"headless", {"TREV_HEADLESS=1"}},
        {"SDL dummy window", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}},
    };
    std::string firstShot;
    for (const Backend& b : backends) {
        SCOPED_TRACE(b.name);
        const fs::path shot = game.Root() / "compound.tga";
        fs::remove(shot);
        const fixtures::ProgramRun run = Run({"compound", "--shot", shot.string()}, b.environment, CompoundScript);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(run.out.starts_with(CompoundStates)) << run.out;
        const std::string shotLine = run.out.substr(std::string(CompoundStates).size());
        EXPECT_TRUE(shotLine.starts_with("shot " + shot.string() + " 640x480 crc32 ")) << shotLine;
        if (firstShot.empty()) firstShot = shotLine;
        EXPECT_EQ(shotLine, firstShot);
    }
}

TEST_F(TvwidgetsTest, ARunWithoutAShotPrintsTheStatesOnly) {
    const fixtures::ProgramRun run = Run({"plain"}, {"TREV_HEADLESS=1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, PlainStates);
    // An unknown form or option is refused with the usage.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"fancy"}, {"plain", "--shot"}, {"plain", "--frames", "3"}}) {
        const fixtures::ProgramRun refused = Run(args, {"TREV_HEADLESS=1"});
        EXPECT_EQ(refused.exitCode, 2) << args.back();
        EXPECT_TRUE(refused.err.starts_with("usage: tvwidgets plain")) << refused.err;
    }
}

}  // namespace
