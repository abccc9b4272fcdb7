// The minimap frame in the bottom right corner of the game screen: its background picture, the minimap image
// centred in the "Minimap" area with a thin frame, the visible part of the map marked by eight corner strokes, and
// the presses on the image passed to the minimap. The frame draws into its canvas surface; its two halves copy their
// rows of it onto the screen.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/dx_control.h"

namespace engine {
class TSurf;
}

namespace ingame {

struct MinimapImageState;

// The frame around the minimap image and the rows of the upper half.
inline constexpr uint32_t MinimapImageFrameRgb = 0x475702;  // (71, 87, 2)
inline constexpr int32_t MinimapUpperRows = 80;
inline constexpr int32_t MinimapStrokeLength = 6;

// The visible part of the map within an image of mw x mh: left, right, top and bottom.
struct MinimapViewMarks {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const MinimapViewMarks&, const MinimapViewMarks&) = default;
};
// From the map's screen extent and the view (none without a map).
MinimapViewMarks VisibleMinimapPart(int32_t mw, int32_t mh);

// The size the drawn part of the minimap (mw x mh) is shown at in an area of w x h. At the largest scale a map
// narrower and lower than the area draws a smaller picture than the area holds: it is shown enlarged to fill the
// area in one direction, its aspect kept. At any other scale the scale itself was chosen to fill the area, and the
// picture is shown as it is drawn.
struct MinimapShownSize {
    int32_t width = 0, height = 0;
    friend bool operator==(const MinimapShownSize&, const MinimapShownSize&) = default;
};
MinimapShownSize ShownMinimapSize(int32_t w, int32_t h, int32_t mw, int32_t mh, int32_t scale);

class TSubMiniMap;

class TMiniMap : public shell::TDXControl {
public:
    void Init() override;
    void Done() override;
    // Composes the canvas; the halves copy it.
    void Draw() override;
    bool HandleEvent(shell::TDXEvent& event) override;
    void Realign() override;
    // The background, and with a minimap its image, frame and view marks, into the canvas surface.
    void Compose();
    // The drawn part of the minimap, enlarged to the shown size through the stretch surface.
    void PasteEnlarged(const MinimapImageState& image);

    // The fields, in the order of the definition.
    std::unique_ptr<engine::TSurf> background;      // "MiniMapBk"
    std::unique_ptr<engine::TSurf> canvasSurface;   // "MiniMapCanvas"
    std::unique_ptr<engine::TSurf> stretchSurface;  // "MiniMapStretchSurf"
    int32_t imageLeft = 0;
    int32_t imageTop = 0;
    // The size the image is shown at (ShownMinimapSize), which clicks and the view marks go by.
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    TSubMiniMap* upper = nullptr;  // "SubMiniMap1"
    TSubMiniMap* lower = nullptr;  // "SubMiniMap2"

protected:
    ~TMiniMap() override;
};

// Copies its rows of the frame's canvas surface onto the screen.
class TSubMiniMap : public shell::TDXControl {
public:
    void Draw() override;

    TMiniMap* frame = nullptr;

protected:
    ~TSubMiniMap() override = default;
};

}  // namespace ingame
