// The software cursor: a 64 x 64 picture the game draws itself. The present step puts it into the back surface before
// each frame is shown and takes it out afterwards; between frames the cursor thread (TMouseVlakno) moves it on the
// primary surface as the mouse moves, and shows the busy picture when no frame came for 500 ms and the dead one after
// a minute. Both hold the screen mutex while they touch the screen surfaces (the cursor surfaces are in
// CursorSurfaces, engine/display_cells.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/layer.h"
#include "platform/window.h"

namespace engine {

inline constexpr int32_t CursorSize = 64;
inline constexpr int32_t CursorWorkSize = 128;
// A move of this many pixels along either axis is drawn in place, a smaller one composed in "MysBuf".
inline constexpr int32_t CursorDirectMove = 32;
inline constexpr uint32_t CursorBusyAfterMs = 500;
inline constexpr uint32_t CursorDeadAfterMs = 60000;
// While this key is held the cursor thread idles.
inline constexpr int CursorIdleKey = 0xC0;

// The cursor pictures: 0 normal, 1 busy, 2 dead.
inline constexpr int32_t CursorNormal = 0;
inline constexpr int32_t CursorBusy = 1;
inline constexpr int32_t CursorDead = 2;
// "sipka2", "sipka_hodiny" or "sipka_dead", the edition's graphics suffix and ".tga".
std::string CursorPictureName(int32_t picture);

// The cursor layer "mouse", 64 x 64, into which the interface draws the current cursor picture. None until
// CreateMouseLayer, which takes the pixel format in force (ScreenIs565) and does nothing when the layer exists.
extern TLayer* MouseLayer;
void CreateMouseLayer();
void FreeMouseLayer();

// Where the mouse is, whether a key is down, and the window's client coordinates. The shell installs the platform
// window's; the default says (0, 0), no key down, and leaves points unchanged. Any thread.
class CursorInput {
public:
    virtual ~CursorInput() = default;
    // On the screen.
    virtual platform::Point CursorPos() { return {0, 0}; }
    virtual bool KeyDown(int /*virtualKey*/) { return false; }
    virtual platform::Point ScreenToClient(platform::Point p) { return p; }
};
CursorInput& CurrentCursorInput();
// nullptr puts the default back; the caller keeps the one set alive while it is set.
void SetCursorInput(CursorInput* input);

// The state both drawers share: the top-left corner where the cursor was last drawn in each screen buffer, and the
// flags.
platform::Point CursorSlot(int32_t buffer);
void SetCursorSlot(int32_t buffer, platform::Point p);
extern std::atomic<bool> CursorHidden;
extern std::atomic<bool> CursorBusyShown;
extern std::atomic<bool> CursorDeadShown;
// Slots at (0, 0), flags off (the state at program start). For tests.
void ResetSoftCursor();

// The mouse position minus the edition's hot spot.
platform::Point CursorTopLeft();

// The routines of the present step and of the video forms.
void SetCursorImage(int32_t picture);
void HideSoftCursor();
void ShowSoftCursor();
void RefreshCursorSurface();
// The screen mutex held by the caller. A buffer index other than 0 means buffer 1.
void DrawSoftCursor();
void RestoreUnderCursor(int32_t bufferIndex);
void DrawSoftCursorWindowed();

// What one pass of the cursor thread did.
enum class MousePass {
    KeyHeld,   // the idle key was down: nothing touched
    Still,     // nothing to draw
    Composed,  // a small move (or a new picture in place), composed in "MysBuf" and written in one blit
    Direct,    // a large move: restored and drawn again on the primary
};
// One pass of the cursor thread's loop (without its sleep).
MousePass MouseThreadPass();

class TMouseVlakno {
public:
    // Starts the thread.
    TMouseVlakno();
    // Waits for the thread; set WindowClosing first, or the loop does not end.
    ~TMouseVlakno();
    TMouseVlakno(const TMouseVlakno&) = delete;
    TMouseVlakno& operator=(const TMouseVlakno&) = delete;

    // The thread body: returns at once with DisableAsyncMouse on, or when the display lets no other thread draw on
    // the primary (the present step alone draws the cursor then). Otherwise passes until WindowClosing, each followed
    // by a sleep of 1 ms (10 ms while the idle key is held). An error ends the loop: its text goes to the mouse slot
    // of ThreadErrors(). Last the finished flag is set.
    static void Execute(std::atomic<bool>& finished);
    void WaitFor();
    bool Finished() const { return finished_.load(); }

private:
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace engine
