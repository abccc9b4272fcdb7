// The game's window and display for a tool that shows forms: the core services, the engine, the interface tables and
// the display started as the game starts them, on the packs beside the tool, in a window of the size given; and their
// end in the reverse order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/core_startup.h"
#include "core/reg_tree.h"
#include "engine/display_cells.h"
#include "engine/engine_startup.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "shell/frame_present.h"
#include "shell/interface_startup.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"

namespace tools {

inline void IgnoreDisplayKey(uint16_t /*key*/, int32_t /*shift*/) {}

// The window system made here lives until StopToolDisplay.
inline std::unique_ptr<platform::WindowSystem> StartToolDisplay(int32_t width, int32_t height) {
    const std::vector<std::string> parameters;
    std::unique_ptr<platform::WindowSystem> windows = platform::MakeWindowSystem();
    platform::SetWindowSystem(windows.get());
    platform::InstallWindowedBoxes();
    core::StartCoreServices(parameters);
    engine::StartEngine(parameters);
    core::OpenProfileSettings(core::ProgramSettings().ReadString("profile", ""));
    shell::StartInterfaceTables(parameters);
    shell::StartFramework();
    shell::StartDisplayUnit();

    shell::DisplaySwitches.windowMode = true;
    // The frame-rate line changes with the machine's speed; a shot must not.
    shell::DisplaySwitches.disableFpsCounter = true;
    // Headless, time is a fake clock that every wait moves on: a cursor thread sleeping beside the loop would move
    // it at its own pace. The cursor is drawn with the frames instead (the game's setting DisableAsyncMouse).
    if (platform::IsHeadless()) engine::DisableAsyncMouse = true;
    engine::DisplayState.screenWidth = width;
    engine::DisplayState.screenHeight = height;
    shell::InitDisplay(&IgnoreDisplayKey, &IgnoreDisplayKey);
    platform::CurrentWindowSystem().SetSystemCursor(platform::SystemCursor::Hidden);
    return windows;
}

inline void StopToolDisplay() {
    shell::SetPerFrameHook({});
    shell::DoneDisplay(true);
    shell::EndInterfaceTables();
    engine::StopEngine();
    core::ShutdownCoreServices();
    platform::SetWindowSystem(nullptr);
}

}  // namespace tools
