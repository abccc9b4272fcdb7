/*
 * Turns window messages into changes of display state, calls to the desktop or default handling,
 * and keeps exceptions from leaving the window procedure. MainWndProc wraps HandleMessage, where a
 * branch that returns ends the message and one that breaks goes on to DefWindowProc. MainDisplay
 * carries state from message to message: activity and readiness gate surface rebuilding and
 * position tracking, and the last mouse move feeds the auto-repeat timer. A screen switch asked
 * for by key or system command is posted, so it runs later as a message of its own.
 */
#include "shell/window_procedure.h"

#include <exception>
#include <string>

#include "core/log_channels.h"
#include "engine/display_cells.h"
#include "engine/pending_errors.h"
#include "engine/screenshot.h"
#include "engine/soft_cursor.h"
#include "engine/sound_system.h"
#include "engine/surf.h"
#include "shell/key_to_char.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"

namespace shell {

namespace {

// The size message's "hidden because another window is maximised".
constexpr platform::WParam SizeMaxHide = 4;
constexpr int32_t WindowArrowStep = 8;

bool ProcKeyHeld(int virtualKey) {
    return (platform::CurrentWindowSystem().GetKeyState(virtualKey) & platform::KeyHeld) != 0;
}

int32_t ProcShiftFlags() {
    int32_t shift = 0;
    if (ProcKeyHeld(platform::VkShift)) shift |= ShiftHeld;
    if (ProcKeyHeld(platform::VkMenu)) shift |= AltHeld;
    if (ProcKeyHeld(platform::VkControl)) shift |= CtrlHeld;
    return shift;
}

// A cast of a null active form gives null, so no form, or one that is not a TDXForm, counts as not
// modal.
bool ActiveFormIsModal() {
    const auto* form = dynamic_cast<const TDXForm*>(WidgetState.activeForm);
    return form && form->modal;
}

void ToDesktop(const platform::Message& m) {
    if (WidgetState.desktop) WidgetState.desktop->DispatchMessage(m.kind, m.wParam, m.lParam);
}

void CallKeyHook(const DisplayKeyHook& hook, platform::WParam key) {
    if (!hook) return;
    try {
        hook(static_cast<uint16_t>(key), ProcShiftFlags());
    } catch (const std::exception&) {
        // The hooks belong to the game screen; a key is never worth the window procedure.
    }
}

void RecreateForCommand(bool switchMode) {
    if (!MainDisplay.appActive || !MainDisplay.displayReady) return;
    // Lowered while the surfaces are rebuilt: a nested command returns at the check above, and a
    // move message caused by the switch does not overwrite the saved window rectangle.
    MainDisplay.displayReady = false;
    if (switchMode) {
        // The window's place is saved before the mode flips, and only when leaving window mode, as
        // the full-screen rectangle is not worth keeping.
        if (MainDisplay.windowMode) MainDisplay.windowRect = platform::CurrentWindowSystem().GetWindowRect();
        MainDisplay.windowMode = !MainDisplay.windowMode;
    }
    RecreateSurfaces();
    MainDisplay.displayReady = true;
}

// Tab with an arrow moves the window; a few Ctrl keys belong to the window; the rest goes to the hook and the
// desktop. True when the window took the key.
bool KeyDownTaken(const platform::Message& m) {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    const int key = static_cast<int>(m.wParam);
    // The arrow codes are consecutive (left, up, right, down), so one range check covers the four.
    // Tab is read through its asynchronous state, not the state as of the current message.
    if ((windows.GetAsyncKeyState(platform::VkTab) & platform::KeyHeld) != 0 && key >= platform::VkLeft &&
        key <= platform::VkDown) {
        platform::WindowRect rect = windows.GetWindowRect();
        const int32_t dx = key == platform::VkLeft ? -WindowArrowStep : key == platform::VkRight ? WindowArrowStep : 0;
        const int32_t dy = key == platform::VkUp ? -WindowArrowStep : key == platform::VkDown ? WindowArrowStep : 0;
        // Both edges shift by the same amount, so the size stays: Left turns {100, 50, 740, 530}
        // into {92, 50, 732, 530}.
        rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
        windows.MoveMainWindow(rect);
        return true;
    }
    // Alt must be up because AltGr reports itself as Ctrl with Alt, and typing with it must not
    // trigger these keys.
    if (ProcKeyHeld(platform::VkControl) && !ProcKeyHeld(platform::VkMenu)) {
        if (key == platform::VkCancel) core::FatalError("Bye!");
        if (key == platform::VkF11) {
            if (engine::SoundUnitStarted()) engine::SoundSystem().StopAll();
            return true;
        }
        if (key == platform::VkF12) {
            std::string fileName;
            engine::SaveScreenShot(false, fileName);
            return true;
        }
    }
    // The hook sees F6 and F8 as well, though neither is passed to the desktop afterwards.
    CallKeyHook(MainDisplay.keyDownHook, m.wParam);
    if (key == platform::VkF6) {
        windows.PostMessage(platform::MsgCommand, ScreenSwitchCommand, 0);
    } else if (key == platform::VkF8) {
        if (WidgetState.desktop) WidgetState.desktop->Invalidate();
    } else {
        ToDesktop(m);
    }
    return false;
}

platform::LResult HandleMessage(const platform::Message& m) {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    switch (m.kind) {
        case platform::MsgDestroy:
            engine::WindowClosing = true;
            core::WriteLog(core::LogDX, "wm_destroy");
            windows.PostQuitMessage(0);
            return 0;
        case platform::MsgMove:
            if (MainDisplay.appActive && MainDisplay.displayReady && MainDisplay.windowMode) {
                MainDisplay.windowRect = windows.GetWindowRect();
                const platform::Size client = windows.ClientSize();
                MainDisplay.clientRect = {0, 0, client.width, client.height};
                const platform::Point origin = windows.ClientToScreen({0, 0});
                // The client area in screen coordinates: with its origin at (100, 120) and a size
                // of 640 x 480 this is {100, 120, 740, 600}.
                MainDisplay.blitRect = {origin.x, origin.y, origin.x + client.width, origin.y + client.height};
            }
            break;
        case platform::MsgSize:
            MainDisplay.appActive = m.wParam != platform::SizeMinimised && m.wParam != SizeMaxHide;
            break;
        case platform::MsgClose:
            // Returning here keeps the message from DefWindowProc, which would destroy the window;
            // a modal form has to be closed first.
            if (ActiveFormIsModal()) return 0;
            engine::WindowClosing = true;
            core::WriteLog(core::LogDX, "wm_close");
            if (MainDisplay.mouseThread) {
                // The thread must have ended before its object is released and before the default
                // handling destroys the window.
                MainDisplay.mouseThread->WaitFor();
                MainDisplay.mouseThread.reset();
            }
            break;
        case platform::MsgActivateApp: {
            MainDisplay.appActive = m.wParam == 1 || m.wParam == 2;
            // The first save buffer stands for the whole set: without it the cursor surfaces are
            // not touched.
            if (MainDisplay.appActive && engine::CursorSurfaces.saveBuffers[0]) {
                const engine::TCursorSurfaces& c = engine::CursorSurfaces;
                for (engine::TSurf* s : {c.mouseSurf, c.workBuffer, c.saveBuffers[0], c.saveBuffers[1]})
                    if (s) s->Activate();
            }
            // Switching back with Alt+Tab leaves Alt down as far as the keys know.
            if (MainDisplay.appActive) windows.PostMessage(platform::MsgKeyUp, platform::VkMenu, 0);
            // Done after the steps above, which are for a real activation only. In window mode the
            // program still counts as active when it loses the focus.
            MainDisplay.appActive = MainDisplay.appActive || MainDisplay.windowMode;
            return 0;
        }
        case platform::MsgSetCursor:
            // The system cursor is hidden only while the window is in front; returning 1 tells the
            // system that the cursor has been set.
            windows.SetSystemCursor(windows.IsForeground() ? platform::SystemCursor::Hidden
                                                           : platform::SystemCursor::Cross);
            return 1;
        case platform::MsgHitTest:
            // In full screen each point is reported as client area (1), so no border or caption
            // can be grabbed.
            if (!MainDisplay.windowMode) return 1;
            break;
        case platform::MsgKeyDown:
        case platform::MsgSysKeyDown:
            if (KeyDownTaken(m)) return 0;
            break;
        case platform::MsgKeyUp:
        case platform::MsgSysKeyUp:
            CallKeyHook(MainDisplay.keyUpHook, m.wParam);
            ToDesktop(m);
            break;
        case platform::MsgChar: ToDesktop(m); break;
        case platform::MsgCommand:
            if (m.wParam == CloseCommand) {
                if (ActiveFormIsModal()) break;
                windows.PostMessage(platform::MsgClose, 0, 0);
                return 0;
            }
            if (m.wParam == ScreenSwitchCommand || m.wParam == RecreateSurfacesCommand) {
                RecreateForCommand(m.wParam == ScreenSwitchCommand);
                return 0;
            }
            break;
        case platform::MsgSysCommand:
            if (m.wParam == ScreenSwitchCommand || m.wParam == platform::SysCommandMaximise) {
                windows.PostMessage(platform::MsgCommand, ScreenSwitchCommand, 0);
                return 0;
            }
            break;
        case platform::MsgTimer:
            // Posts the last mouse move again. That message comes back through the mouse branch
            // below, which sets the timer anew, and so the repeat keeps going.
            if (m.wParam == AutoRepeatTimerId && MainDisplay.autoRepeatInterval != 0)
                windows.PostMessage(platform::MsgMouseMove, MainDisplay.lastMoveWParam, MainDisplay.lastMoveLParam);
            break;
        case platform::MsgMouseMove:
        case platform::MsgLButtonDown:
        case platform::MsgLButtonUp:
        case platform::MsgLButtonDblClk:
        case platform::MsgRButtonDown:
        case platform::MsgRButtonUp:
        case platform::MsgRButtonDblClk:
        case platform::MsgMouseWheel:
            if (m.kind == platform::MsgMouseMove) {
                MainDisplay.lastMoveWParam = m.wParam;
                MainDisplay.lastMoveLParam = m.lParam;
            }
            ToDesktop(m);
            // Every mouse message restarts the timer, so a repeat comes only after a full interval
            // without one.
            if (MainDisplay.autoRepeatInterval != 0) {
                windows.KillTimer(AutoRepeatTimerId);
                windows.SetTimer(AutoRepeatTimerId, MainDisplay.autoRepeatInterval);
            }
            return 0;
        case platform::MsgClear: windows.ShowMainWindow(); break;
        default: break;
    }
    return windows.DefWindowProc(m);
}

}  // namespace

platform::LResult MainWndProc(const platform::Message& message) {
    // The error is logged and kept in the thread's slot instead of being raised through the
    // system's call into this procedure; the message then counts as handled.
    try {
        return HandleMessage(message);
    } catch (const std::exception& e) {
        core::WriteLog(core::LogCrash, "WndProc reached with exception:");
        core::WriteLog(core::LogCrash, std::string("-> ") + e.what());
        engine::ThreadErrors().Set(engine::ThreadErrorSlot::WindowProcedure, e.what());
        return 0;
    }
}

}  // namespace shell
