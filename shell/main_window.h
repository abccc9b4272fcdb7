// The program's one window and its display: the set-up of the window, the display, the screen surfaces, the desktop
// and the cursor surfaces; re-creating the surfaces for a new mode or screen size; the one fatal path of display
// errors; and the release at exit. There is no flip chain: both window and full screen keep one persistent back
// buffer that every frame is blitted from onto the primary before the primary is shown (frame_present.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window.h"
#include "shell/dx_control.h"

namespace engine {
class TMouseVlakno;
class TSurf;
}  // namespace engine

namespace platform {
class Display;
}

namespace shell {

// A keyboard hook of the display: the virtual key and the shift flags (ShiftHeld 1, AltHeld 2, CtrlHeld 4).
using DisplayKeyHook = std::function<void(uint16_t key, int32_t shift)>;

// The window commands.
inline constexpr platform::WParam RecreateSurfacesCommand = 1003;
// The auto-repeat timer of a held scroll arrow.
inline constexpr uint32_t AutoRepeatTimerId = 666;

// The display state (the screen surfaces, the 565 flag, the parity, the heartbeat and the letter spacing are the
// engine's display cells; the windowed-surfaces flag and the gamma control are ShellDisplayState's).
struct TMainDisplayState {
    // Window mode (true) or full screen.
    bool windowMode = false;
    // The program has the focus, or runs in a window; no frame is drawn while it is false.
    bool appActive = false;
    // Set at the end of InitDisplay, cleared while the surfaces are made again.
    bool displayReady = false;
    // The window on the screen, remembered for going back to window mode; the client area in client and in screen
    // coordinates.
    platform::WindowRect windowRect;
    platform::WindowRect clientRect;
    platform::WindowRect blitRect;
    // Milliseconds the last paint of the control tree took.
    uint32_t paintTime = 0;
    DisplayKeyHook keyDownHook;
    DisplayKeyHook keyUpHook;
    // Set by the scroll bars while an arrow is held: the last mouse move is sent again this often (0 off).
    uint32_t autoRepeatInterval = 0;
    platform::WParam lastMoveWParam = 0;
    platform::LParam lastMoveLParam = 0;
    // The frame-rate line: frames and game steps since the window start, and the heap text with its time.
    int32_t fpsFrames = 0;
    int32_t fpsGameSteps = 0;
    uint32_t fpsWindowStart = 0;
    std::string fpsHeapText;
    uint32_t fpsHeapTextTime = 0;
    bool fpsHeapTextMade = false;
    // The shared interface pictures "ScrollbarImages" and "FaceIconsSurf".
    engine::TSurf* scrollbarImages = nullptr;
    engine::TSurf* faceIcons = nullptr;
    std::shared_ptr<engine::TMouseVlakno> mouseThread;
    // The display made by InitDisplay when none was in place; released with the display.
    std::shared_ptr<platform::Display> ownDisplay;
};
extern TMainDisplayState MainDisplay;

// The start-up switches the display reads: window mode, the time demo, and the frame-rate line off.
struct TDisplaySwitches {
    bool windowMode = false;
    bool timeDemo = false;
    bool disableFpsCounter = false;
};
extern TDisplaySwitches DisplaySwitches;

// The developer console's cells: its form (none counts as hidden), and its switch ShowMem.
struct TConsoleCells {
    ControlHandle<TDXControl> form;
    bool showMem = false;
};
extern TConsoleCells ConsoleCells;
bool ConsoleHidden();

// The sound volumes read after the sound system starts. None installed: nothing.
using LoadSoundVolumesHook = std::function<void()>;
LoadSoundVolumesHook SetLoadSoundVolumesHook(LoadSoundVolumesHook hook);
// One step of the music; `force` skips its pacing. None installed: no music.
using UpdateMusicHook = std::function<void(bool force)>;
UpdateMusicHook SetUpdateMusicHook(UpdateMusicHook hook);
void UpdateMusic(bool force);
// Game music (true) or menu music. None installed: nothing.
using MusicModeHook = std::function<void(bool gameMusic)>;
MusicModeHook SetMusicModeHook(MusicModeHook hook);
void SetMusicMode(bool gameMusic);
// The in-game handler of a missing pack, installed at the end of InitDisplay. None installed: the start-up prompt
// stays.
using InstallMissingPackHandlerHook = std::function<void()>;
InstallMissingPackHandlerHook SetInstallMissingPackHandlerHook(InstallMissingPackHandlerHook hook);
// The time demo's frame statistics, written when the window is closed. None installed: nothing.
using LogFrameStatisticsHook = std::function<void()>;
LogFrameStatisticsHook SetLogFrameStatisticsHook(LogFrameStatisticsHook hook);

// Activation rounds of the cursor surfaces at set-up before the display gives up.
inline constexpr int32_t CursorActivationRounds = 100;

// Opens the window (a client of the screen size, full screen unless the window-mode switch is set), starts the sound
// system, makes the display (unless one is in place already), the screen surfaces, the desktop, the cursor surfaces
// and the cursor thread. Any failure ends the program through DisplayFatal.
void InitDisplay(DisplayKeyHook keyDown, DisplayKeyHook keyUp);
// The primary and back surfaces for the current mode and screen size; the 565 flag from the display's format (a
// format of neither kind warns once and switches the mode), then the cursor layer. Returns 0.
int32_t InitSurfaces();
// Releases the surfaces and makes them again, holding the surface mutex. Returns 0.
int32_t RecreateSurfaces();
// Drops the gamma control, leaves full screen and releases the back and primary surfaces. Returns 0.
int32_t ReleaseDisplayObjects();
// Releases the display objects, appends " . (Error code " + code in 8 hexadecimal digits + ")" unless the message
// begins with a blank, writes it to the DX log and ends the program through core::FatalError.
[[noreturn]] void DisplayFatal(uint32_t code, const std::string& message);
// Normal end: hides the desktop, frees the global surfaces, releases the display objects and the display, warns
// about the surfaces still alive, and stops the sound worker. After a crash: leaves full screen, frees nothing.
void DoneDisplay(bool normalEnd);

// "FLAGS:1<major>2<minor>3<build + 2134> [1A<desktop width>3D<desktop height>]" (hexadecimal sizes), the three
// numbers the first three of the kernel release (0 where it has fewer).
std::string SystemInfoLine(std::string_view kernelRelease, platform::Size desktop);
void LogSystemInfo();

// What a window leaves of the desktop for its frame and the desktop's own panels.
inline constexpr platform::Size WindowFrameRoom{32, 64};
// The window's client size for the whole run: the largest of the screen modes (and the screen size now), scaled
// down with its aspect kept to fit the desktop less WindowFrameRoom; with no desktop known, that largest size.
platform::Size RunWindowSize(platform::Size desktop);
// The re-create hook of a screen-mode switch: the surfaces take the new screen size; the window keeps its own.
void RecreateForScreenSize();
// Writes the time demo's statistics when it runs, then posts a close to the main window.
void CloseMainWindow();
// The program's own close procedure, which the main menu's quit calls in the place of CloseMainWindow; the window's
// close handling never calls it. None installed (the start): the menu closes the window at once. Returns the previous
// hook.
using CloseHook = std::function<void()>;
CloseHook SetCloseHook(CloseHook hook);
// Calls the close hook; false when none is installed.
bool CallCloseHook();
void PostKeyToMainWindow(uint16_t key);
// Four frames in a row, so that the screen shows the newest state before long work.
void FlushFrames();
void CountGameStep();

// The display unit's start-up step: PresentFrame becomes the per-frame hook, RecreateForScreenSize the re-create
// hook.
void StartDisplayUnit();
// The end step of the interface tables: the gamma control and the display are let go.
void EndInterfaceTables();

}  // namespace shell
