// The map view: the area of the game screen that shows the battlefield. It does not draw the battlefield itself; the
// game view composes each frame into its object layer and lists the rectangles that changed. The map view copies
// that layer onto the back surface with as little work as it can: it moves the picture already there when the view
// scrolled, paints the map under the controls and forms that lie over it, and copies only the changed rectangles.
// It also hands the mouse to the game's mouse handling. Interface state of this machine, main thread only.
#pragma once

#include <cstdint>

#include "engine/rectangle.h"
#include "shell/dx_control.h"

namespace engine {
struct TLayer;
}

namespace ingame {

class TGameScreen;

// Set while the multiplayer pause blacks the view; the first frame after the pause asks for two full copies.
extern bool RedrawAfterPause;

// The frames that copy the whole layer after a desktop repaint or a multiplayer pause.
inline constexpr int32_t FullRedrawFrames = 2;

class TGameWindow : public shell::TDXControl {
public:
    // 1. the clear-view-once flag of the game screen: black, the flag cleared, nothing more;
    // 2. the object layer (none: nothing), clipped to the control: w x h;
    // 3. the change list prepared;
    // 4.-6. with a scroll of the last frame: the whole block copied when "DisableHWScroll" is set or the game screen
    //    is not the active form, else the covered areas restored for the shift and the picture on the back surface
    //    moved by it; without a scroll the covered areas restored in place;
    // 7. every changed rectangle copied (the lock failing: nothing more);
    // 8. after the multiplayer pause the full-redraw counter raised to 2;
    // 9. while it is positive, one less and the whole block copied;
    // 11. during the multiplayer pause: black, and RedrawAfterPause set.
    void Draw() override;
    // The map's mouse events (presses, releases, moves and the wheel) to the game's mouse handling; answers false.
    bool HandleEvent(shell::TDXEvent& event) override;

    // Paints, under every visible control and form lying over the view, the layer's pixels that must be there once
    // the picture has moved by (dx, dy). Without a shift only the controls redrawn every frame (placeholder flag)
    // count among the controls.
    void RestoreCoveredAreas(const engine::TLayer* layer, int32_t dx, int32_t dy);
    // The map was painted over the rectangle r (view coordinates): every visible control drawn after the view in
    // the same paint pass (the later children of its parent and what lies below them) that meets r is invalidated,
    // so that it is drawn again over the map. Without this a panel reaching over the view, redrawn only when it
    // changes, would lose to a copy of the whole layer or to a changed rectangle under it.
    void RedrawControlsOver(const engine::Rectangle& r);

    // The fields, in the order of the definition.
    uint32_t hintExpiry = 0;  // ms of the command hint label's end, 0 none
    int32_t fullRedraws = 0;  // the coming frames that copy the whole layer
    // The game screen the view belongs to; none in a bare form (no clear-view-once flag, no log form).
    TGameScreen* screen = nullptr;

protected:
    ~TGameWindow() override = default;
};

// The copies of the map view on 16-bit pixel blocks (`pitch` in bytes): a block of the layer to the same place of
// the target, and the move of a block within one target by (dx, dy), which handles the overlap of its source and
// destination. Both stay inside width x height.
void CopyViewBlock(const uint16_t* source, int32_t sourcePitch, uint16_t* target, int32_t targetPitch, int32_t x,
                   int32_t y, int32_t width, int32_t height);
void MoveViewBlock(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t dx, int32_t dy);

}  // namespace ingame
