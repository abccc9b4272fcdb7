// Tests of the main window and the program's run: a headless window and display on one fake clock, the cursor
// pictures in the memory pack, message boxes recorded, and every display and widget cell fresh before and after.
#pragma once

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/pending_errors.h"
#include "engine/soft_cursor.h"
#include "engine/tga_pixels.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/headless_window.h"
#include "shell/dx_control.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"
#include "tests/fixtures/surf_fixture.h"

namespace shell {

// Installs its clock, window system and display as the platform's current ones and clears the
// global cells on both sides of a test. A derived fixture that overrides SetUp or TearDown has to
// call these versions, as this class does with SurfTest.
class ShellDisplayTest : public fixtures::SurfTest {
protected:
    void SetUp() override {
        // The base goes first because the steps below use what it provides, such as the pack and
        // the display; TearDown calls the base last for the same reason.
        SurfTest::SetUp();
        platform::SetClock(&clock_);
        platform::SetWindowSystem(&windows_);
        platform::SetDisplay(&display_);
        MainDisplay = {};
        DisplaySwitches = {};
        ConsoleCells = {};
        WidgetState = {};
        ShellDisplayState = {};
        engine::ThreadErrors().Clear();
        engine::DisableAsyncMouse = true;
        engine::ResetSoftCursor();
        // Puts pictures 0 to 2 into the pack under their resolved paths, each CursorSize pixels
        // square with all pixels zero, so that a lookup by path finds them.
        for (int32_t n = 0; n < 3; ++n) {
            pack_.files[engine::ResolveImagePath(engine::CursorPictureName(n))] =
                fixtures::Tga16(engine::CursorSize, engine::CursorSize,
                                std::vector<uint16_t>(engine::CursorSize * engine::CursorSize, 0));
        }
        // The hook captures this fixture, so TearDown must put the previous hook back before the
        // object goes away. Boxes are answered with Ok at once and do not wait for a user.
        previousBox_ = platform::SetMessageBoxHook(
            [this](const std::string& text, const std::string& caption, platform::BoxButtons) {
                boxes_.push_back(caption + ": " + text);
                return platform::BoxAnswer::Ok;
            });
    }
    void TearDown() override {
        // The desktop is destroyed while the window, display and cells are still in place;
        // clearing WidgetState further down drops the pointer to it.
        if (WidgetState.desktop) WidgetState.desktop->Destroy();
        platform::SetMessageBoxHook(previousBox_);
        engine::CursorSurfaces = {};
        engine::FreeMouseLayer();
        MainDisplay = {};
        DisplaySwitches = {};
        ConsoleCells = {};
        engine::SetCursorInput(nullptr);
        // The window goes before the platform pointers are cleared. These point at members of this
        // fixture and would dangle once it is destroyed.
        windows_.DestroyMainWindow();
        platform::SetWindowSystem(nullptr);
        platform::SetDisplay(nullptr);
        platform::SetClock(nullptr);
        WidgetState = {};
        ShellDisplayState = {};
        ScreenModes = {};
        engine::ThreadErrors().Clear();
        engine::WindowClosing = false;
        engine::DisableAsyncMouse = false;
        engine::ResetSoftCursor();
        SurfTest::TearDown();
    }

    // Declared before windows_, which takes its address; members are built in this order and
    // destroyed in reverse.
    platform::FakeClock clock_{1000};
    platform::HeadlessWindowSystem windows_{&clock_};
    // Texts of the boxes shown, in order, each as "caption: text".
    std::vector<std::string> boxes_;
    platform::MessageBoxHook previousBox_;
};

}  // namespace shell
