// The developer console in a run of the game program: with the command word CONSOLE, F7 shows it over the test menu,
// a typed command runs, and F7 hides it again; the screenshots tell what was on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "programs/tests/program_screens.h"
#include "tests/fixtures/tga_reading.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Tga555At;

class ConsoleProgramTest : public program_screens::ProgramTest {};

// The pixels of rows [top, bottom) of the 800-wide screen that differ between two shots.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 800; ++x)
            if (Tga555At(a, x, y) != Tga555At(b, x, y)) ++count;
    return count;
}

// Shots: the test menu; the console over it; the console with the command's report; the menu again, now with the
// frame-rate line that ShowFPS switched on at its top left.
TEST_P(ConsoleProgramTest, F7ShowsTheConsoleWhichRunsATypedCommandAndF7HidesIt) {
    CopyAllPacks();
    const std::vector<std::pair<int, std::string>> steps = {
        {1500, "key ctrl+F12"}, {300, "key F7"},       {500, "key ctrl+F12"}, {300, "text \"\\ShowFPS\""},
        {300, "key Return"},    {500, "key ctrl+F12"}, {300, "key F7"},       {800, "key ctrl+F12"},
        {500, "close"},
    };
    auto script = [&steps](int slow) {
        std::string text;
        for (const auto& [ms, event] : steps) text += std::to_string(ms * slow) + " " + event + "\n";
        return text;
    };
    // SDL's dummy drivers run on the real clock: their script waits longer, for a start that a busy machine slows.
    const std::vector<std::vector<std::string>> backends = {
        {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events(script(1))},
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TREV_EVENTS=" + Events(script(2), "slow.txt")},
    };
    for (const std::vector<std::string>& environment : backends) {
        SCOPED_TRACE(environment.front());
        for (const auto& file : fs::directory_iterator(tree.Root()))
            if (file.path().filename().string().starts_with("ScreenShot")) fs::remove(file.path());
        ASSERT_EQ(Run({"DEMOMENU", "CONSOLE", "WINDOW"}, environment), 0) << errors;
        std::vector<std::vector<uint8_t>> shots;
        for (int i = 0; i < 4; ++i) {
            shots.push_back(platform::ReadFileBytes(tree.Root() / ("ScreenShot00" + std::to_string(i) + ".tga")));
            ASSERT_GE(shots.back().size(), 18u + 800u * 600u * 2u) << "shot " << i;
        }
        const auto& [menu, console, report, after] = std::tie(shots[0], shots[1], shots[2], shots[3]);
        // The console covers the top 300 rows and leaves the rest of the menu as it was.
        EXPECT_GT(DifferingPixels(menu, console, 0, 300), 800 * 100);
        EXPECT_EQ(DifferingPixels(menu, console, 300, 600), 0);
        // The echo and the report are two more lines in its list.
        EXPECT_GT(DifferingPixels(console, report, 0, 270), 0);
        EXPECT_EQ(DifferingPixels(console, report, 300, 600), 0);
        // Hidden again: the menu, but for the frame-rate line at the top left.
        EXPECT_GT(DifferingPixels(menu, after, 0, 30), 0);
        EXPECT_EQ(DifferingPixels(menu, after, 30, 600), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ConsoleProgramTest, ::testing::Values(TREV_GAME_PROGRAM),
                         [](const auto& info) { return fs::path(info.param).filename().string(); });

}  // namespace
