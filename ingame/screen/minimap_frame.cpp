/*
 * Builds the minimap panel in an off-screen surface and turns presses on it back into positions in
 * the minimap image. Compose lays the background, the image, its border and the view marks over
 * one another in that order and stores where and how large the image is shown. HandleEvent relies
 * on that stored placement, so presses match the last composed picture. The two halves draw
 * nothing of their own: each copies its rows from the shared surface, which must therefore have
 * been composed first.
 */
#include "ingame/screen/minimap_frame.h"

#include <algorithm>
#include <cmath>

#include "engine/display_cells.h"
#include "engine/layer.h"
#include "engine/surf.h"
#include "ingame/dialogs/minimap.h"
#include "ingame/screen/command_panel.h"
#include "shell/dx_canvas.h"
#include "shell/ui_tables.h"
#include "world/game_state.h"
#include "world/map_grid.h"

namespace ingame {
namespace {

// Rounds by the current floating-point mode; in the default one halves go to the even number, so
// 2.5 gives 2 and 3.5 gives 4.
int32_t Nearest(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

bool HaveMap() {
    return world::MapGrid != nullptr && MinimapImage.layer != nullptr;
}

}  // namespace

MinimapViewMarks VisibleMinimapPart(int32_t mw, int32_t mh) {
    MinimapViewMarks m;
    if (!world::MapGrid) return m;
    const core::Rectangle& e = world::MapGrid->pixelBounds;
    // An extent of at least 1 keeps the divisions below from dividing by zero.
    const double w = std::max(1, e.right - e.left), h = std::max(1, e.bottom - e.top);
    const world::ViewState& v = world::ViewOrigin;
    // Position and size are scaled from map pixels to image pixels. With bounds 0 to 4000, mw 200,
    // v.x 1000 and v.width2 800, left is 50 and right is 90. The limits 0 and mw - 1 keep marks
    // inside the image when the view reaches past the map's edge.
    m.left = std::max(0, Nearest((v.x - e.left) / w * mw));
    m.right = std::min(mw - 1, Nearest((v.x + v.width2 - e.left) / w * mw));
    m.top = std::max(0, Nearest((v.y - e.top) / h * mh));
    m.bottom = std::min(mh - 1, Nearest((v.y + v.height2 - e.top) / h * mh));
    return m;
}

MinimapShownSize ShownMinimapSize(int32_t w, int32_t h, int32_t mw, int32_t mh, int32_t scale) {
    // An empty image leaves here too, which keeps the divisions below from dividing by zero.
    // Reaching the area's size in one direction is enough to rule out enlarging.
    if (scale < MinimapLargestScale || mw <= 0 || mh <= 0 || mw >= w || mh >= h) return {mw, mh};
    // The side that meets the area first decides; the other follows in proportion (int64: no overflow).
    if (int64_t{mw} * h <= int64_t{mh} * w) return {static_cast<int32_t>(int64_t{mw} * h / mh), h};
    // In an area of 200 x 160, an image of 100 x 50 meets the width first and becomes 200 x 100,
    // while one of 50 x 100 has met the height above and becomes 80 x 160.
    return {w, static_cast<int32_t>(int64_t{mh} * w / mw)};
}

// Defined here because the header only declares TSurf, and destroying the unique_ptr members needs
// the complete type.
TMiniMap::~TMiniMap() = default;

void TMiniMap::Init() {
    TDXControl::Init();
    background = std::make_unique<engine::TSurf>("MiniMapBk", this);
    background->InitImage(GameScreenPicture("MiniMap.tga"));
    canvasSurface = std::make_unique<engine::TSurf>("MiniMapCanvas", this);
    stretchSurface = std::make_unique<engine::TSurf>("MiniMapStretchSurf", this);
    stretchSurface->InitBlank(256, 200, true);
    // The halves are created without a size; Realign gives them their bounds.
    upper = Create<TSubMiniMap>(this, 0, 0, 0, 0, "SubMiniMap1");
    upper->frame = this;
    lower = Create<TSubMiniMap>(this, 0, 0, 0, 0, "SubMiniMap2");
    lower->frame = this;
}

void TMiniMap::Done() {
    // The surfaces go before the base class is done. Compose tests background first and the halves
    // test canvasSurface, so both do nothing afterwards.
    background.reset();
    canvasSurface.reset();
    stretchSurface.reset();
    TDXControl::Done();
}

void TMiniMap::Realign() {
    TDXControl::Realign();
    // Guards against a realignment before Init has created the halves.
    if (!upper || !lower) return;
    // A height of 200 gives 80 and 120 rows; a height of 60 gives all 60 to the upper half and
    // none to the lower.
    const int32_t split = std::min(height, MinimapUpperRows);
    upper->SetBounds(0, 0, width, split);
    lower->SetBounds(0, split, width, height - split);
}

void TMiniMap::Compose() {
    if (!background || !background->Activate()) return;
    // The canvas follows the background's size and is made again only when that differs, so an
    // ordinary frame reuses it.
    if (canvasSurface->width != background->width || canvasSurface->height != background->height) {
        canvasSurface->InitBlank(background->width, background->height, true);
        canvasSurface->colorKey = 255;
    }
    if (!canvasSurface->Activate()) return;
    engine::BltSurfaces(*canvasSurface, 0, 0, 0, background->width, background->height, 0, 0, *background);
    // Without a map the bare background stays, and the stored image placement keeps its former
    // values; HandleEvent makes the same test before using them.
    if (!HaveMap()) return;
    const shell::UIParamEntry& area = PanelParam("Minimap");
    const MinimapImageState& image = MinimapImage;
    const int32_t mw = image.right - image.left, mh = image.bottom - image.top;
    const MinimapShownSize shown = ShownMinimapSize(area.width, area.height, mw, mh, Minimap.scale);
    imageWidth = shown.width;
    imageHeight = shown.height;
    // Centres the image: in an area 200 wide at x 10, an image 80 wide starts at 70.
    imageLeft = area.x + (area.width - imageWidth) / 2;
    imageTop = area.y + (area.height - imageHeight) / 2;
    if (imageWidth != mw || imageHeight != mh) {
        PasteEnlarged(image);
    } else if (canvasSurface->Lock()) {
        canvasSurface->PasteLayer(imageLeft, imageTop, engine::RgbColor(0), 0, std::min(mw, area.width),
                                  std::min(mh, area.height), image.left, image.top, image.layer);
        canvasSurface->Unlock();
    }
    // One pixel further out on each side, so the border surrounds the image without covering it.
    canvasSurface->DrawFrame(imageLeft - 1, imageTop - 1, imageWidth + 2, imageHeight + 2, 1,
                             engine::RgbColor(MinimapImageFrameRgb));
    const MinimapViewMarks m = VisibleMinimapPart(imageWidth, imageHeight);
    const engine::RgbColor colour(static_cast<uint32_t>(shell::GetUIColor("Minimap Frame")));
    const int32_t x0 = imageLeft + m.left, x1 = imageLeft + m.right;
    const int32_t y0 = imageTop + m.top, y1 = imageTop + m.bottom - 1;
    const int32_t s = MinimapStrokeLength;
    // Each corner gets a horizontal and a vertical stroke. At the right and bottom ends s - 1 is
    // subtracted so that the stroke ends on the corner: with x1 100 and s 6 it covers 95 to 100.
    canvasSurface->FillRect(x0, y0, s, 1, colour);
    canvasSurface->FillRect(x0, y0, 1, s, colour);
    canvasSurface->FillRect(x1 - s + 1, y0, s, 1, colour);
    canvasSurface->FillRect(x1, y0, 1, s, colour);
    canvasSurface->FillRect(x0, y1, s, 1, colour);
    canvasSurface->FillRect(x0, y1 - s + 1, 1, s, colour);
    canvasSurface->FillRect(x1 - s + 1, y1, s, 1, colour);
    canvasSurface->FillRect(x1, y1 - s + 1, 1, s, colour);
}

// Works in two steps, since the layer is first pasted unscaled into the stretch surface and then
// scaled from there. Compose must have set the image placement before, as it is the target
// rectangle.
void TMiniMap::PasteEnlarged(const MinimapImageState& image) {
    if (!stretchSurface->Activate()) return;
    // The copied part is limited to what the stretch surface can hold.
    const int32_t mw = std::min(image.right - image.left, stretchSurface->width);
    const int32_t mh = std::min(image.bottom - image.top, stretchSurface->height);
    if (mw <= 0 || mh <= 0 || !stretchSurface->Lock()) return;
    stretchSurface->PasteLayer(0, 0, engine::RgbColor(0), 0, mw, mh, image.left, image.top, image.layer);
    stretchSurface->Unlock();
    canvasSurface->StretchFrom({imageLeft, imageTop, imageLeft + imageWidth, imageTop + imageHeight}, *stretchSurface,
                               {0, 0, mw, mh});
}

void TMiniMap::Draw() {
    Compose();
}

bool TMiniMap::HandleEvent(shell::TDXEvent& event) {
    if (!HaveMap()) return false;
    const MinimapImageState& image = MinimapImage;
    const int32_t mw = image.right - image.left, mh = image.bottom - image.top;
    if (event.kind == shell::EventLeftDown || event.kind == shell::EventRightDown) {
        // A press on an enlarged image goes to the picture's pixel shown there.
        int32_t x = event.x - imageLeft, y = event.y - imageTop;
        if (imageWidth > 0 && imageHeight > 0 && x >= 0 && y >= 0 && x < imageWidth && y < imageHeight) {
            // Multiplying before dividing keeps the fraction: with 50 pixels shown 80 wide, a
            // press at 40 goes to 25 and one at 79 to 49, still inside the image. The 64-bit
            // product cannot overflow.
            x = static_cast<int32_t>(int64_t{x} * mw / imageWidth);
            y = static_cast<int32_t>(int64_t{y} * mh / imageHeight);
        }
        if (x >= 0 && y >= 0 && x < std::min(mw, image.layer->width) && y < std::min(mh, image.layer->height)) {
            // The drawn part need not begin at the layer's corner, so its offset is added back.
            MinimapClick(x + image.left, y + image.top, event.kind == shell::EventLeftDown, event.shift);
            return true;
        }
    }
    // Other mouse events and presses that missed the image are judged by the background's alpha,
    // in the upper rows only: true where it is 0, false elsewhere. The values lie row by row, so
    // with a width of 300 the point (5, 2) is entry 605.
    if (event.isMouse && event.y >= 0 && event.y < MinimapUpperRows && background && event.x >= 0 &&
        event.x < background->width && event.y < background->height && !background->alpha.empty()) {
        const size_t at =
            static_cast<size_t>(event.y) * static_cast<size_t>(background->width) + static_cast<size_t>(event.x);
        return at < background->alpha.size() && background->alpha[at] == 0;
    }
    return false;
}

void TSubMiniMap::Draw() {
    if (!frame || !frame->canvasSurface || !frame->canvasSurface->Activate()) return;
    // The half's own top is its first row in the frame's surface, so the lower half at top 80
    // copies from row 80 on to its own row 0.
    canvas->Draw(frame->canvasSurface.get(), 0, 0, 0, {0, top, width, top + height});
}

}  // namespace ingame
