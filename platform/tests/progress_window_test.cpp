// The patcher's progress window under SDL's dummy video driver, and its lines without a display.
#include "platform/progress_window.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/saved_environment.h"

namespace platform {
namespace {

using fixtures::SavedEnvironment;

TEST(ProgressWindowTest, ShowsTheFrameAndABarOfThePacksDone) {
    // Must stand before the first Set, since it has to record the values from before the test.
    SavedEnvironment saved({"TREV_HEADLESS", "SDL_VIDEODRIVER"});
    // A null value removes the variable. Left at "1" from outside, it would keep the window from
    // being made.
    SavedEnvironment::Set("TREV_HEADLESS", nullptr);
    SavedEnvironment::Set("SDL_VIDEODRIVER", "dummy");
    ProgressWindow window(4);
    ASSERT_TRUE(window.HasWindow());
    EXPECT_EQ(window.Caption(), "Progress window");
    // The last pixel inside still has a colour; one column further, at x = Width, there is no
    // value rather than a background colour.
    EXPECT_EQ(window.PixelAt(ProgressWindow::Width - 1, ProgressWindow::Height - 1), 0xC0C0C0u);
    EXPECT_EQ(window.PixelAt(ProgressWindow::Width, 0), std::nullopt);
    // The group box's etched frame: shadow outside, light inside.
    EXPECT_EQ(window.PixelAt(ProgressWindow::BoxLeft, ProgressWindow::BoxTop + 20), 0x808080u);
    EXPECT_EQ(window.PixelAt(ProgressWindow::BoxLeft + 1, ProgressWindow::BoxTop + 20), 0xFFFFFFu);
    const int barMiddle = ProgressWindow::BarTop + ProgressWindow::BarHeight / 2;
    EXPECT_EQ(window.PixelAt(ProgressWindow::BarLeft, barMiddle), 0xC0C0C0u);

    ::testing::internal::CaptureStderr();
    // The second argument counts the packs done and moves the bar in the same call that writes the
    // line.
    window.ShowPack("data\\Data1.TVP", 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Now Patching data\\Data1.TVP\n");
    // Two of four: the bar's first half.
    const int half = ProgressWindow::BarLeft + ProgressWindow::BarWidth / 2;
    EXPECT_EQ(window.PixelAt(ProgressWindow::BarLeft, barMiddle), 0x000080u);
    EXPECT_EQ(window.PixelAt(half - 1, barMiddle), 0x000080u);
    // The columns on both sides of the boundary are checked and the one at half itself is left
    // open, so a rounding of one pixel there does not matter.
    EXPECT_EQ(window.PixelAt(half + 1, barMiddle), 0xC0C0C0u);
    window.SetDone(4);
    // With 4 of 4 the fill must reach the last column of the bar, with no gap from rounding.
    EXPECT_EQ(window.PixelAt(ProgressWindow::BarLeft + ProgressWindow::BarWidth - 1, barMiddle), 0x000080u);

    window.Hide();
    EXPECT_FALSE(window.HasWindow());
}

TEST(ProgressWindowTest, HeadlessItWritesTheLinesOnly) {
    SavedEnvironment saved({"TREV_HEADLESS"});
    SavedEnvironment::Set("TREV_HEADLESS", "1");
    ProgressWindow window(2);
    EXPECT_FALSE(window.HasWindow());
    // Without a window even a position inside the frame gives no value.
    EXPECT_EQ(window.PixelAt(0, 0), std::nullopt);
    ::testing::internal::CaptureStderr();
    window.ShowPack("Data2.TVP", 0);
    window.ShowPack("Data3.TVP", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Now Patching Data2.TVP\nNow Patching Data3.TVP\n");
}

}  // namespace
}  // namespace platform
