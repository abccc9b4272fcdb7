/*
 * Brings the layer with the composed map onto the control's canvas, reusing the picture the canvas
 * still holds from the last frame. In a normal frame Draw first repairs the areas under controls
 * and forms, then moves the old picture by the scroll, then copies the changed rectangles and,
 * while a counter asks for it, the whole area. Each painting of the map is followed by
 * RedrawControlsOver, so that controls drawn later are painted on top again. Pixel writes happen
 * between LockBitmap and Unlock, and each step that locks also unlocks before the next step takes
 * its own lock.
 */
#include "ingame/screen/map_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/rect.h"
#include "engine/layer.h"
#include "engine/rectangle.h"
#include "engine/redraw_rects.h"
#include "gameflow/game_frame.h"
#include "ingame/dialogs/log_form.h"
#include "ingame/input/input_state.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "render/view_frame.h"
#include "shell/command_line.h"
#include "shell/dx_canvas.h"

namespace ingame {

// Draw sets it while the pause blacks the view and clears it in the first later frame that gets as
// far as the full-redraw step.
bool RedrawAfterPause = false;

// Pitches count bytes and x counts 16-bit pixels, so the offsets are computed on byte pointers
// with x * 2. Nothing is clipped here beyond the test for an empty size: the caller must pass a
// rectangle that lies within both blocks, as CopyRect does.
void CopyViewBlock(const uint16_t* source, int32_t sourcePitch, uint16_t* target, int32_t targetPitch, int32_t x,
                   int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const auto* from = reinterpret_cast<const uint8_t*>(source) + static_cast<ptrdiff_t>(y) * sourcePitch + x * 2;
    auto* to = reinterpret_cast<uint8_t*>(target) + static_cast<ptrdiff_t>(y) * targetPitch + x * 2;
    const size_t bytes = static_cast<size_t>(width) * 2;
    for (int32_t row = 0; row < height; ++row) {
        std::memcpy(to, from, bytes);
        from += sourcePitch;
        to += targetPitch;
    }
}

void MoveViewBlock(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t dx, int32_t dy) {
    // Only the part that stays inside the block after the move is copied. With width 100 and dx
    // 10, columns 0 to 89 go to 10 to 99; with dx -10, columns 10 to 99 go to 0 to 89. A shift as
    // large as the block leaves nothing to copy.
    const int32_t w = width - std::abs(dx), h = height - std::abs(dy);
    if (w <= 0 || h <= 0) return;
    auto* base = reinterpret_cast<uint8_t*>(pixels);
    const int32_t sourceX = std::max(0, -dx), sourceY = std::max(0, -dy);
    const int32_t targetX = std::max(0, dx), targetY = std::max(0, dy);
    const size_t bytes = static_cast<size_t>(w) * 2;
    // A picture moving down is copied from its last row up, so that no source row is written before it is read;
    // within a row memmove takes care of the overlap.
    for (int32_t k = 0; k < h; ++k) {
        const int32_t row = dy > 0 ? h - 1 - k : k;
        std::memmove(base + static_cast<ptrdiff_t>(targetY + row) * pitch + targetX * 2,
                     base + static_cast<ptrdiff_t>(sourceY + row) * pitch + sourceX * 2, bytes);
    }
}

namespace {

// The view's w x h area of the locked canvas as a pixel block, cut to what lies on the surface.
struct ViewArea {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    engine::Rectangle clip;  // in view coordinates
};

// Takes the pixel pointer and pitch as they are now, so each user calls it after its own
// successful LockBitmap and does not keep the result past Unlock.
ViewArea AreaOf(const engine::TLayer& bitmap, int32_t w, int32_t h) {
    ViewArea a;
    a.pixels = bitmap.pixels;
    a.pitch = bitmap.pitch;
    a.clip = {bitmap.clipLeft, bitmap.clipTop, std::min(bitmap.clipRight, w), std::min(bitmap.clipBottom, h)};
    return a;
}

// Copies the layer's rectangle r (view coordinates) to the same place, cut to the area.
void CopyRect(const engine::TLayer& layer, const ViewArea& area, engine::Rectangle r) {
    r.left = std::max(r.left, area.clip.left);
    r.top = std::max(r.top, area.clip.top);
    r.right = std::min(r.right, area.clip.right);
    r.bottom = std::min(r.bottom, area.clip.bottom);
    if (r.left >= r.right || r.top >= r.bottom) return;
    CopyViewBlock(layer.pixels, layer.pitch, area.pixels, area.pitch, r.left, r.top, r.right - r.left,
                  r.bottom - r.top);
}

// Copies the layer's pixels from (x + dx, y + dy) to (x, y) over the rectangle r (view coordinates), both ends cut
// to the area.
void CopyShifted(const engine::TLayer& layer, const ViewArea& area, engine::Rectangle r, int32_t dx, int32_t dy) {
    // The target x must lie in the clip and so must the source x + dx, hence the extra bounds with
    // dx subtracted. With a clip of 0 to 100 and dx 10 the right end becomes 90, because column 90
    // would read column 100; with dx -10 the left end becomes 10.
    r.left = std::max({r.left, area.clip.left, area.clip.left - dx});
    r.top = std::max({r.top, area.clip.top, area.clip.top - dy});
    r.right = std::min({r.right, area.clip.right, area.clip.right - dx});
    r.bottom = std::min({r.bottom, area.clip.bottom, area.clip.bottom - dy});
    if (r.left >= r.right || r.top >= r.bottom) return;
    const auto* from = reinterpret_cast<const uint8_t*>(layer.pixels) +
                       static_cast<ptrdiff_t>(r.top + dy) * layer.pitch + (r.left + dx) * 2;
    auto* to = reinterpret_cast<uint8_t*>(area.pixels) + static_cast<ptrdiff_t>(r.top) * area.pitch + r.left * 2;
    const size_t bytes = static_cast<size_t>(r.right - r.left) * 2;
    for (int32_t row = r.top; row < r.bottom; ++row) {
        std::memcpy(to, from, bytes);
        from += layer.pitch;
        to += area.pitch;
    }
}

// Invalidates the visible controls of the subtree of c that meet the screen rectangle r: the first one met on each
// branch, which draws its own subtree again when it is drawn.
void InvalidateMeeting(shell::TDXControl* c, const engine::Rectangle& r) {
    // A hidden control ends its branch: its children are not looked at, even if their own visible
    // flag is set.
    if (!c->visible) return;
    if (core::RectsIntersect(c->ScreenRect(), r)) {
        c->Invalidate();
        return;
    }
    // A control that misses r may still have a child that reaches into it, so the search goes on
    // below.
    for (shell::TDXControl* child : c->children) InvalidateMeeting(child, r);
}

}  // namespace

void TGameWindow::RedrawControlsOver(const engine::Rectangle& r) {
    if (!parent || r.left >= r.right || r.top >= r.bottom) return;
    const int32_t x = ScreenLeft(), y = ScreenTop();
    // ScreenRect of the other controls is in screen coordinates, so r is moved there by the view's
    // own screen position before the comparison.
    const engine::Rectangle onScreen{r.left + x, r.top + y, r.right + x, r.bottom + y};
    const std::vector<shell::TDXControl*>& siblings = parent->children;
    auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end()) return;
    // Siblings before the view are left alone, since the view paints over them anyway.
    for (auto it = self + 1; it != siblings.end(); ++it) InvalidateMeeting(*it, onScreen);
}

void TGameWindow::RestoreCoveredAreas(const engine::TLayer* layer, int32_t dx, int32_t dy) {
    // The lock is the last condition, so an early return leaves nothing locked. The function takes
    // and releases the lock itself and is called by Draw while Draw holds none.
    if (!layer || !layer->pixels || !canvas->LockBitmap()) return;
    const int32_t w = std::min(width, layer->width), h = std::min(height, layer->height);
    const ViewArea area = AreaOf(canvas->bitmap, w, h);
    const engine::Rectangle view = ScreenRect();
    const bool shifted = dx != 0 || dy != 0;
    auto restore = [&](const shell::TDXControl* c) {
        const engine::Rectangle r = c->ScreenRect();
        const engine::Rectangle common{std::max(r.left, view.left), std::max(r.top, view.top),
                                       std::min(r.right, view.right), std::min(r.bottom, view.bottom)};
        if (common.left >= common.right || common.top >= common.bottom) return;
        const engine::Rectangle inView{common.left - view.left, common.top - view.top, common.right - view.left,
                                       common.bottom - view.top};
        // The pixel written at x is the one the layer has at x + dx, because the following move
        // carries it there. With dx 8, column 20 receives layer column 28 and the move puts it at
        // 28.
        CopyShifted(*layer, area, inView, dx, dy);
        RedrawControlsOver(inView);
    };
    // The siblings come from the parent's list, the controls lying inside the view from its own
    // list.
    for (const shell::TDXControl* owner :
         {static_cast<const shell::TDXControl*>(parent), static_cast<const shell::TDXControl*>(this)}) {
        if (!owner) continue;
        for (const shell::TDXControl* c : owner->children) {
            if (c == this || !c->visible) continue;
            // Without a scroll, the other controls' pixels stay where they are in the buffer. With
            // one, whatever a control left there would be dragged along with the map, so every
            // visible control counts.
            if (!shifted && !c->placeholder) continue;
            restore(c);
        }
    }
    if (const shell::TDXControl* desktop = shell::WidgetState.desktop) {
        // Other visible forms are restored with or without a scroll; the form holding the view is
        // skipped because it would cover the whole view.
        for (const shell::TDXControl* form : desktop->children)
            if (form != parent && form->visible) restore(form);
    }
    canvas->Unlock();
}

void TGameWindow::Draw() {
    // This path returns before the change list is prepared and before the scroll is asked for.
    if (screen && screen->clearViewOnce) {
        canvas->FillRect(0, 0, 0, width, height);
        RedrawControlsOver({0, 0, width, height});
        screen->clearViewOnce = false;
        return;
    }
    const engine::TLayer* layer = render::GetViewObjectLayer();
    if (!layer || !layer->pixels) return;
    // The smaller of control and layer, so that no copy reads beyond the layer's right or bottom
    // edge.
    const int32_t w = std::min(width, layer->width), h = std::min(height, layer->height);
    engine::ChListPrepare();
    // The back buffer persists from frame to frame: it holds the last frame, so its shift is the last scroll.
    int32_t dx = 0, dy = 0;
    if (engine::GetLastBufferScroll(dx, dy)) {
        // Here the old picture is not moved but replaced by the whole layer, so the covered areas
        // need no separate repair.
        if (shell::StartupSwitches.disableHWScroll || shell::WidgetState.activeForm != parent) {
            if (canvas->LockBitmap()) {
                CopyRect(*layer, AreaOf(canvas->bitmap, w, h), {0, 0, w, h});
                canvas->Unlock();
                RedrawControlsOver({0, 0, w, h});
            }
        } else {
            // This must come before the move: the areas are filled with pixels already offset for
            // it. Done afterwards, the same pixels would end up displaced by the scroll.
            RestoreCoveredAreas(layer, dx, dy);
            if (canvas->LockBitmap()) {
                // The move stays within the part of the view that lies on the surface.
                const ViewArea area = AreaOf(canvas->bitmap, w, h);
                const int32_t left = area.clip.left, top = area.clip.top;
                // The block starts at the clip's corner, so its width and height are those of the
                // clip alone. The strip the scroll lays bare keeps its old pixels until the copies
                // further down write to it.
                uint16_t* origin = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(area.pixels) +
                                                               static_cast<ptrdiff_t>(top) * area.pitch + left * 2);
                MoveViewBlock(origin, area.pitch, area.clip.right - left, area.clip.bottom - top, dx, dy);
                canvas->Unlock();
                RedrawControlsOver(area.clip);
            }
        }
    } else {
        RestoreCoveredAreas(layer, 0, 0);
    }
    // On failure the counter of full redraws is not used up and stays for a later frame.
    if (!canvas->LockBitmap()) return;
    const ViewArea area = AreaOf(canvas->bitmap, w, h);
    engine::Rectangle r;
    while (engine::ChListGet(r)) {
        CopyRect(*layer, area, r);
        // The rectangle is cut to the area here because CopyRect cuts only its own copy; one that
        // becomes empty is ignored by RedrawControlsOver.
        RedrawControlsOver({std::max(r.left, area.clip.left), std::max(r.top, area.clip.top),
                            std::min(r.right, area.clip.right), std::min(r.bottom, area.clip.bottom)});
    }
    engine::ChListLogStats();
    if (!MultiplayerPaused && RedrawAfterPause) {
        RedrawAfterPause = false;
        // The maximum keeps a larger request that is already pending: 1 becomes 2, while 5 stays
        // 5.
        fullRedraws = std::max(fullRedraws, FullRedrawFrames);
    }
    if (fullRedraws > 0) {
        --fullRedraws;
        CopyRect(*layer, area, {0, 0, w, h});
        RedrawControlsOver(area.clip);
    }
    canvas->Unlock();
    // The black comes last, over everything copied in this frame, and the flag makes the first
    // frame after the pause ask for full copies.
    if (MultiplayerPaused) {
        canvas->FillRect(0, 0, 0, width, height);
        RedrawControlsOver({0, 0, width, height});
        RedrawAfterPause = true;
    }
}

bool TGameWindow::HandleEvent(shell::TDXEvent& event) {
    switch (event.kind) {
        case shell::EventLeftDown:
        case shell::EventRightDown:
        case shell::EventLeftUp:
        case shell::EventRightUp:
        case shell::EventMouseMove:
        case shell::EventWheel: break;
        default: return false;
    }
    const bool press = event.kind == shell::EventLeftDown || event.kind == shell::EventRightDown;
    // A press on the map closes an open log form and is still passed on to the game below.
    if (press && screen && screen->logForm && screen->logForm->visible) screen->logForm->Hide();
    GameInput.mouseOutsideMapView = false;
    if (press) {
        shell::WidgetState.hover = this;
    } else if (shell::WidgetState.hover == this &&
               (event.shift & (shell::LeftButtonHeld | shell::RightButtonHeld)) == 0) {
        shell::WidgetState.hover = nullptr;
    }
    flow::GameMouseWheel(event.shift, event.x, event.y, event.wheel);
    return false;
}

}  // namespace ingame
