/*
 * Moves drawing calls from a control's own coordinates to those of the surface by adding the
 * owner's screen position, and converts the colours on the way. Without a surface the drawing
 * calls do nothing and the locks return false. Draw cuts its picture to the owner's rectangle, and
 * LockBitmap gives code that writes pixels itself a view with a clip; the other drawing calls pass
 * their sizes on uncut.
 */
#include "shell/dx_canvas.h"

#include <algorithm>

#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "shell/dx_control.h"

namespace shell {

TDXCanvas::TDXCanvas(TDXControl* ownerControl)
    : target(engine::DisplayState.back), owner(ownerControl), font(engine::DefaultFont()) {}

engine::TSurf* TDXCanvas::Target() const {
    // Looked up again on each call while target is null, so a canvas made before the back surface
    // existed draws as soon as there is one.
    return target ? target : engine::DisplayState.back;
}

void TDXCanvas::FillRect(int32_t x, int32_t y, int32_t colour, int32_t fillWidth, int32_t fillHeight) {
    engine::TSurf* surface = Target();
    if (!surface) return;
    surface->FillRect(x + owner->ScreenLeft(), y + owner->ScreenTop(), fillWidth, fillHeight,
                      engine::RgbColor(static_cast<uint32_t>(colour)));
}

void TDXCanvas::Draw(engine::TSurf* source, int32_t x, int32_t y, uint8_t flags, const engine::Rectangle& sourceRect) {
    engine::TSurf* surface = Target();
    if (!surface || !source) return;
    engine::Rectangle rect = sourceRect;
    int32_t atX = x + owner->ScreenLeft(), atY = y + owner->ScreenTop();
    // The source's own bounds are the surface's to cut; here only the owner's rectangle.
    if (!engine::ClipBlit(rect, atX, atY, sourceRect, owner->ScreenRect())) return;
    engine::TBltSource from;
    // The size and the source origin come from the rectangle after clipping, not from sourceRect,
    // so they belong to the same cut as atX and atY.
    from.flags = flags;
    from.width = rect.right - rect.left;
    from.height = rect.bottom - rect.top;
    from.sourceX = rect.left;
    from.sourceY = rect.top;
    from.source = source;
    surface->BltSurf(atX, atY, from);
}

void TDXCanvas::DrawBitmap(const engine::TLayer* layer, int32_t x, int32_t y, int32_t flags,
                           const engine::Rectangle& sourceRect, int32_t transparent) {
    engine::TSurf* surface = Target();
    if (!surface) return;
    surface->PasteLayer(x + owner->ScreenLeft(), y + owner->ScreenTop(),
                        engine::RgbColor(static_cast<uint32_t>(transparent)), flags, sourceRect.right - sourceRect.left,
                        sourceRect.bottom - sourceRect.top, sourceRect.left, sourceRect.top, layer);
}

void TDXCanvas::TextOut(int32_t x, int32_t y, int32_t textColour, int32_t hotkeyColour, uint16_t outlinePixel,
                        std::u16string_view text, int32_t flags, int32_t boxHeight, int32_t boxWidth) {
    engine::TSurf* surface = Target();
    if (!surface) return;
    // Canvases share the back surface, so the font another control left there has to be replaced
    // before each text.
    surface->font = font;
    const int32_t atX = x + owner->ScreenLeft(), atY = y + owner->ScreenTop();
    // A height of 0 is passed as bottom 0 instead of atY, which would be an empty box: text at atY
    // 100 gets bottom 120 with height 20, and 0 without a height.
    surface->DrawText(atX, atY, atX + boxWidth, boxHeight != 0 ? atY + boxHeight : 0, flags, text,
                      engine::RgbColor(static_cast<uint32_t>(textColour)),
                      engine::RgbColor(static_cast<uint32_t>(hotkeyColour)), engine::Pixel16(outlinePixel));
}

bool TDXCanvas::Lock() {
    engine::TSurf* surface = Target();
    return surface && surface->Lock();
}

void TDXCanvas::Unlock() {
    if (engine::TSurf* surface = Target()) surface->Unlock();
}

void TDXCanvas::Rectangle(int32_t x, int32_t y, int32_t colour, int32_t thickness, int32_t frameWidth,
                          int32_t frameHeight) {
    engine::TSurf* surface = Target();
    if (!surface) return;
    surface->DrawFrame(x + owner->ScreenLeft(), y + owner->ScreenTop(), frameWidth, frameHeight, thickness,
                       engine::RgbColor(static_cast<uint32_t>(colour)));
}

void TDXCanvas::DrawLevelBar(int32_t x, int32_t y, double level, int32_t barWidth, int32_t barHeight) {
    engine::TSurf* surface = Target();
    if (!surface) return;
    surface->DrawLevelBar(x + owner->ScreenLeft(), y + owner->ScreenTop(), barWidth, barHeight, level);
}

bool TDXCanvas::LockBitmap() {
    // Cleared before the lock is tried, so that a failure leaves no pixel address from an earlier
    // lock behind.
    bitmap = engine::TLayer{};
    engine::TSurf* surface = Target();
    if (!surface || !surface->LockLayer()) return false;
    const int32_t x = owner->ScreenLeft(), y = owner->ScreenTop();
    bitmap.width = owner->width;
    bitmap.height = owner->height;
    bitmap.pitch = surface->pitch;
    bitmap.is565 = engine::ScreenIs565;
    // What lies off the surface is clipped away, so that nothing drawing within the clip writes past the surface.
    bitmap.clipLeft = std::clamp(-x, 0, std::max(owner->width, 0));
    bitmap.clipTop = std::clamp(-y, 0, std::max(owner->height, 0));
    // The lower bound is the left clip, so the range cannot turn inside out. On a surface 800
    // wide, an owner 100 wide at x = 750 gets the clip 0 to 50; at x = 900 it gets 0 to 0, which
    // is empty.
    bitmap.clipRight = std::clamp(surface->width - x, bitmap.clipLeft, std::max(owner->width, bitmap.clipLeft));
    bitmap.clipBottom = std::clamp(surface->height - y, bitmap.clipTop, std::max(owner->height, bitmap.clipTop));
    // The address of the owner's top-left pixel: computed as an offset, so that an owner partly off the surface
    // gives an address that only the clipped part is ever reached through.
    const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * (surface->pitch / 2) + x;
    // The pitch is in bytes and the offset in 16-bit pixels: pitch 1600, y = 2 and x = 5 give 1605
    // pixels, or 3210 bytes. The sum is made on integers because pointer arithmetic outside the
    // buffer is undefined; a negative offset wraps and still comes out right.
    bitmap.pixels =
        reinterpret_cast<uint16_t*>(reinterpret_cast<uintptr_t>(surface->pixels) + static_cast<uintptr_t>(offset * 2));
    return true;
}

}  // namespace shell
