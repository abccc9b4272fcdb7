// The drawing adapter every control draws through: positions are the control's own, and the canvas adds the
// control's screen position before the call reaches the back surface.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/layer.h"
#include "engine/rectangle.h"

namespace engine {
class TDXFont;
class TSurf;
}  // namespace engine

namespace shell {

class TDXControl;

class TDXCanvas {
public:
    // Draws for `owner` into the display's back surface, in the default font.
    explicit TDXCanvas(TDXControl* owner);

    // The surface drawn into: the back surface at creation, or the one there now when there was none then.
    engine::TSurf* Target() const;

    // Colours are 0x00RRGGBB.
    void FillRect(int32_t x, int32_t y, int32_t colour, int32_t width, int32_t height);
    // The rectangle `sourceRect` of `source` at (x, y), cut to the owner's rectangle; flags as the surface's blit
    // takes them.
    void Draw(engine::TSurf* source, int32_t x, int32_t y, uint8_t flags, const engine::Rectangle& sourceRect);
    // Wants the canvas locked. `transparent` is the colour the transparent flag leaves out.
    void DrawBitmap(const engine::TLayer* layer, int32_t x, int32_t y, int32_t flags,
                    const engine::Rectangle& sourceRect, int32_t transparent = 0);
    // Wants the canvas locked. The box runs from (x, y) to (x + width, y + height); a height of 0 gives none.
    void TextOut(int32_t x, int32_t y, int32_t textColour, int32_t hotkeyColour, uint16_t outlinePixel,
                 std::u16string_view text, int32_t flags, int32_t height, int32_t width);
    bool Lock();
    void Unlock();
    void Rectangle(int32_t x, int32_t y, int32_t colour, int32_t thickness, int32_t width, int32_t height);
    void DrawLevelBar(int32_t x, int32_t y, double level, int32_t width, int32_t height);
    // Locks the target and fills `bitmap` with the owner's part of it: the owner's size, the surface's pitch, the
    // address of the owner's top-left pixel, and the clip (0, 0, width, height) cut to what lies on the surface.
    // False, with the view cleared, when the lock fails.
    bool LockBitmap();

    // The fields, in the order of the definition.
    engine::TSurf* target = nullptr;
    TDXControl* owner = nullptr;
    engine::TDXFont* font = nullptr;
    engine::TLayer bitmap;
};

}  // namespace shell
