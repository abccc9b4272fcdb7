/*
 * Draws the mouse cursor in software and keeps the pixels under it so that they can be put back.
 * Each of the two screen buffers has a save surface and a slot telling where its pixels came from;
 * the two must change together, or old pixels return to the wrong place. The drawing functions
 * work on the back surface, while the thread of TMouseVlakno repeats MouseThreadPass to move the
 * cursor directly on the primary one. Flags and slots are atomics, and the pass holds
 * SurfaceMutexGuard while it draws.
 */
#include "engine/soft_cursor.h"

#include <cstdlib>
#include <exception>

#include "core/edition.h"
#include "engine/display_cells.h"
#include "engine/pending_errors.h"
#include "engine/surf.h"
#include "platform/clock.h"
#include "platform/display.h"

namespace engine {

namespace {

CursorInput gNeutralCursorInput;
// Not owned: an input set here must stay alive until it is replaced or cleared. Null selects the
// neutral one.
std::atomic<CursorInput*> gCursorInput{nullptr};
// x in the low word, y in the high word, so that a slot is read whole.
std::atomic<uint64_t> gCursorSlots[2]{{0}, {0}};

// Going through uint32_t first keeps the sign of a negative x out of the high word: (-1, 2)
// becomes 0x00000002FFFFFFFF, and CursorSlot gets both values back.
uint64_t PackCursorSlot(platform::Point p) {
    return static_cast<uint32_t>(p.x) | (static_cast<uint64_t>(static_cast<uint32_t>(p.y)) << 32);
}

int32_t CursorBufferOf(int32_t index) {
    return index != 0 ? 1 : 0;
}

// Copies the 64 x 64 area of `source` at (x, y) to (dx, dy) of `destination`.
void CursorBlt(TSurf* destination, int32_t dx, int32_t dy, TSurf* source, int32_t x, int32_t y,
               int32_t size = CursorSize) {
    // A missing surface turns the copy into nothing, so callers pass their surfaces on untested.
    if (!destination || !source) return;
    TBltSource from;
    from.source = source;
    from.sourceX = x;
    from.sourceY = y;
    from.width = size;
    from.height = size;
    destination->BltSurf(dx, dy, from);
}

platform::Point CursorPointMinus(platform::Point a, platform::Point b) {
    return {a.x - b.x, a.y - b.y};
}

}  // namespace

TLayer* MouseLayer = nullptr;
std::atomic<bool> CursorHidden{false};
std::atomic<bool> CursorBusyShown{false};
std::atomic<bool> CursorDeadShown{false};

// The number indexes the table without a check, so it must be 0, 1 or 2.
std::string CursorPictureName(int32_t picture) {
    static const char* const names[] = {"sipka2", "sipka_hodiny", "sipka_dead"};
    return std::string(names[picture]) + std::string(core::CurrentEdition().graphicsSuffix) + ".tga";
}

void CreateMouseLayer() {
    if (!MouseLayer) MouseLayer = create_layer(CursorSize, CursorSize, "mouse");
}

void FreeMouseLayer() {
    if (MouseLayer) free_layer(MouseLayer);
    // Cleared so that a second call does nothing and CreateMouseLayer can make a new layer.
    MouseLayer = nullptr;
}

CursorInput& CurrentCursorInput() {
    // Loaded once, so that another thread clearing the pointer between the test and the use cannot
    // lead to a null reference.
    CursorInput* input = gCursorInput.load();
    return input ? *input : gNeutralCursorInput;
}

void SetCursorInput(CursorInput* input) {
    gCursorInput.store(input);
}

platform::Point CursorSlot(int32_t buffer) {
    const uint64_t v = gCursorSlots[CursorBufferOf(buffer)].load();
    return {static_cast<int32_t>(static_cast<uint32_t>(v)), static_cast<int32_t>(static_cast<uint32_t>(v >> 32))};
}

void SetCursorSlot(int32_t buffer, platform::Point p) {
    gCursorSlots[CursorBufferOf(buffer)].store(PackCursorSlot(p));
}

void ResetSoftCursor() {
    SetCursorSlot(0, {0, 0});
    SetCursorSlot(1, {0, 0});
    CursorHidden = false;
    CursorBusyShown = false;
    CursorDeadShown = false;
}

// With a hot spot of 10, a pointer at (100, 50) gives (90, 40); near the left or top edge the
// result can be negative.
platform::Point CursorTopLeft() {
    const int32_t hot = core::CurrentEdition().cursorHotSpot;
    return CursorPointMinus(CurrentCursorInput().CursorPos(), {hot, hot});
}

// Changes only the surface the cursor is drawn from; the screen shows it at the next draw.
void SetCursorImage(int32_t picture) {
    CursorBlt(CursorSurfaces.mouseSurf, 0, 0, CursorSurfaces.pictures[static_cast<size_t>(picture)], 0, 0);
}

void HideSoftCursor() {
    CursorHidden = true;
}

void ShowSoftCursor() {
    CursorHidden = false;
    // The mouse thread draws from the same surface, so the picture is exchanged under the lock.
    SurfaceMutexGuard hold;
    SetCursorImage(CursorNormal);
}

void RefreshCursorSurface() {
    TSurf* mouse = CursorSurfaces.mouseSurf;
    if (!mouse) return;
    // The drawing functions do not look at CursorHidden; hiding takes effect through the zeros put
    // into the surface they copy.
    if (CursorHidden.load()) {
        if (mouse->Activate()) mouse->surface->Fill(0);
        return;
    }
    if (!mouse->Lock()) return;
    mouse->PasteLayer(0, 0, RgbColor(0), 0, CursorSize, CursorSize, 0, 0, MouseLayer);
    mouse->Unlock();
}

void DrawSoftCursor() {
    const int32_t current = CursorBufferOf(ScreenBufferIndex.load());
    const platform::Point at = CursorTopLeft();
    TSurf* back = DisplayState.back;
    // The background is saved before the cursor is drawn, otherwise the cursor would be saved as
    // part of it and come back on restoring.
    CursorBlt(CursorSurfaces.saveBuffers[static_cast<size_t>(current)], 0, 0, back, at.x, at.y);
    CursorBlt(back, at.x, at.y, CursorSurfaces.mouseSurf, 0, 0);
    SetCursorSlot(current, at);
}

// Meaningful only after a draw into the same buffer, which fills both its slot and its save
// surface.
void RestoreUnderCursor(int32_t bufferIndex) {
    const int32_t buffer = CursorBufferOf(bufferIndex);
    const platform::Point at = CursorSlot(buffer);
    CursorBlt(DisplayState.back, at.x, at.y, CursorSurfaces.saveBuffers[static_cast<size_t>(buffer)], 0, 0);
}

void DrawSoftCursorWindowed() {
    const int32_t current = CursorBufferOf(ScreenBufferIndex.load());
    const int32_t other = 1 - current;
    CursorInput& input = CurrentCursorInput();
    const platform::Point now = input.ScreenToClient(CursorTopLeft());
    const platform::Point old = input.ScreenToClient(CursorSlot(current));
    TSurf* back = DisplayState.back;
    // Both places are saved before the cursor is drawn, so neither copy contains the new cursor.
    CursorBlt(CursorSurfaces.saveBuffers[static_cast<size_t>(other)], 0, 0, back, now.x, now.y);
    CursorBlt(CursorSurfaces.saveBuffers[static_cast<size_t>(current)], 0, 0, back, old.x, old.y);
    CursorBlt(back, now.x, now.y, CursorSurfaces.mouseSurf, 0, 0);
    SetCursorSlot(other, now);
}

MousePass MouseThreadPass() {
    // Tested before the lock is taken, so the surfaces stay free while the key is held.
    if (CurrentCursorInput().KeyDown(CursorIdleKey)) return MousePass::KeyHeld;
    SurfaceMutexGuard hold;
    bool redraw = false;
    // Unsigned 32-bit sums, as the tick count wraps.
    const uint32_t now = platform::GetTickCount();
    const uint32_t heartbeat = Heartbeat.load();
    if (now > heartbeat + CursorDeadAfterMs) {
        // The flags let a picture be copied only on the pass that enters a state; redraw then
        // forces a draw although the pointer may not have moved.
        if (!CursorDeadShown.load()) {
            SetCursorImage(CursorDead);
            redraw = true;
            CursorDeadShown = true;
            CursorBusyShown = false;
        }
    } else if (now > heartbeat + CursorBusyAfterMs) {
        // While the cursor is hidden the flag stays unset, so the busy picture still appears if
        // the cursor is shown during the same wait.
        if (!CursorBusyShown.load() && !CursorHidden.load()) {
            SetCursorImage(CursorBusy);
            redraw = true;
            CursorBusyShown = true;
            CursorDeadShown = false;
        }
    } else {
        if (CursorBusyShown.load() || CursorDeadShown.load()) {
            SetCursorImage(CursorNormal);
            redraw = true;
        }
        CursorBusyShown = false;
        CursorDeadShown = false;
    }

    const int32_t current = CursorBufferOf(ScreenBufferIndex.load());
    const platform::Point old = CursorSlot(current);
    const platform::Point at = CursorTopLeft();
    if (at == old && !redraw) return MousePass::Still;
    TSurf* primary = DisplayState.primary;
    TSurf* save = CursorSurfaces.saveBuffers[static_cast<size_t>(current)];
    TSurf* mouse = CursorSurfaces.mouseSurf;
    MousePass pass;
    if (std::abs(at.x - old.x) >= CursorDirectMove || std::abs(at.y - old.y) >= CursorDirectMove) {
        // The old background goes back before the new one is saved: the two squares may still
        // overlap, and the save would otherwise pick up part of the old cursor.
        CursorBlt(primary, old.x, old.y, save, 0, 0);
        CursorBlt(save, 0, 0, primary, at.x, at.y);
        CursorBlt(primary, at.x, at.y, mouse, 0, 0);
        pass = MousePass::Direct;
    } else {
        // U: the union of both cursor squares, at most 96 x 96.
        const platform::Point u{std::min(at.x, old.x), std::min(at.y, old.y)};
        const int32_t w = std::max(at.x, old.x) + CursorSize - u.x;
        const int32_t h = std::max(at.y, old.y) + CursorSize - u.y;
        // For a short move the same three steps run off screen, and the primary surface changes in
        // a single copy, without a moment when the cursor is missing. From (100, 100) to (110,
        // 95), u is (100, 95) and the area 74 x 69; inside it the old square lies at (0, 5) and
        // the new one at (10, 0).
        TSurf* work = CursorSurfaces.workBuffer;
        if (work) {
            TBltSource area;
            area.source = primary;
            area.sourceX = u.x;
            area.sourceY = u.y;
            area.width = w;
            area.height = h;
            work->BltSurf(0, 0, area);
            CursorBlt(work, old.x - u.x, old.y - u.y, save, 0, 0);
            CursorBlt(save, 0, 0, work, at.x - u.x, at.y - u.y);
            CursorBlt(work, at.x - u.x, at.y - u.y, mouse, 0, 0);
            TBltSource back;
            back.source = work;
            back.width = w;
            back.height = h;
            if (primary) primary->BltSurf(u.x, u.y, back);
        }
        pass = MousePass::Composed;
    }
    SetCursorSlot(current, at);
    return pass;
}

TMouseVlakno::TMouseVlakno() : thread_([this] { Execute(finished_); }) {}

// Joining here keeps the thread from outliving the finished_ flag it refers to. A running loop
// ends only once WindowClosing is set, so until then this blocks.
TMouseVlakno::~TMouseVlakno() {
    WaitFor();
}

void TMouseVlakno::WaitFor() {
    // After a first wait the thread is no longer joinable, so the destructor's wait does nothing.
    if (thread_.joinable()) thread_.join();
}

void TMouseVlakno::Execute(std::atomic<bool>& finished) {
    platform::Display* display = DisplayState.display;
    // If the cursor may not be drawn from another thread, the loop is skipped and the thread ends
    // at once.
    if (!DisableAsyncMouse.load() && display && display->OtherThreadsMayDrawPrimary()) {
        try {
            while (!WindowClosing.load()) {
                const MousePass pass = MouseThreadPass();
                platform::Sleep(pass == MousePass::KeyHeld ? 10 : 1);
            }
        } catch (const std::exception& e) {
            // An exception must not leave a thread: the message loop raises the text on the main thread.
            ThreadErrors().Set(ThreadErrorSlot::Mouse, e.what());
        } catch (...) {
            ThreadErrors().Set(ThreadErrorSlot::Mouse, "unknown exception");
        }
    }
    // Reached on every way out, including a caught exception and a loop that never ran.
    finished = true;
}

}  // namespace engine
