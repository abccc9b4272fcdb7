// The cells of the display that the engine, the renderer and the shell share: the display object with the screen
// surfaces, the window-closing flag, the heartbeat of the present step, the cursor's buffer index, the letter
// spacing, the two display settings, the screen mutex, the depth colour table and the interface index.
// The shell's display code writes them (the renderer fills the depth table); the cursor thread reads the atomic ones.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {
class Display;
}

namespace engine {

class TSurf;

struct TDisplayState {
    // Makes the surfaces; none before the display is set up.
    platform::Display* display = nullptr;
    // "PrimSurf" and "BackSurf": every form draws into the back surface before the frame is presented.
    TSurf* primary = nullptr;
    TSurf* back = nullptr;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
};
extern TDisplayState DisplayState;

// Set when the main window closes or is destroyed, and stays set: surfaces are no longer activated, and the cursor
// thread takes it as its stop request.
extern std::atomic<bool> WindowClosing;
// The tick count (milliseconds) of the last present step.
extern std::atomic<uint32_t> Heartbeat;
// 0 or 1: the cursor's save buffer and slot.
extern std::atomic<int32_t> ScreenBufferIndex;
// Extra pixels after each character of the bitmap fonts: 0 on a 640-wide screen, else 1.
extern int32_t LetterSpacing;
// Program settings: make every surface in system memory; run no cursor thread.
extern bool DisableVidMem;
extern std::atomic<bool> DisableAsyncMouse;

// The screen mutex over the primary and back surfaces, shared by the present step and the cursor thread. The owner
// may take it again; each lock wants its unlock.
void LockSurfaceMutex();
void UnlockSurfaceMutex();

// Holds the screen mutex for a scope, released on every way out.
class SurfaceMutexGuard {
public:
    SurfaceMutexGuard() { LockSurfaceMutex(); }
    ~SurfaceMutexGuard() { UnlockSurfaceMutex(); }
    SurfaceMutexGuard(const SurfaceMutexGuard&) = delete;
    SurfaceMutexGuard& operator=(const SurfaceMutexGuard&) = delete;
};

// One 16-bit colour per depth value, to show a layer's z-plane on a surface.
extern std::array<uint16_t, 65536> DepthColorTable;

// The single-player pause of the game screen: a modal form sets it while it runs in a single-player game, and so does
// the pause screen. The shell writes it; the game view reads it.
extern bool GamePaused;

// 0..9: the interface side and size. 0 at start.
extern int32_t InterfaceIndex;

// The software cursor's surfaces, made by the display set-up: "MouseSurf" (the cursor as drawn, keyed on pixel 0),
// "MouseCursor" 0..2 (the normal, busy and dead pictures), the save buffers "PodkladFalse" and "PodkladTrue" (one
// per screen buffer, 64 x 64) and the work buffer "MysBuf" (128 x 128). None before the display is set up.
struct TCursorSurfaces {
    TSurf* mouseSurf = nullptr;
    std::array<TSurf*, 3> pictures{};
    std::array<TSurf*, 2> saveBuffers{};
    TSurf* workBuffer = nullptr;
};
extern TCursorSurfaces CursorSurfaces;

}  // namespace engine
