/*
 * Draws pictures and text onto a control's canvas. An image makes its own surface in Init, fills
 * it in LoadImage and draws nothing until then; Done frees it. Text looks up its font and colour
 * by colour name while drawing, with the canvas locked.
 */
#include "shell/dx_widgets.h"

#include <algorithm>

#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "shell/dx_canvas.h"

namespace shell {

TDXImage::TDXImage() = default;

TDXImage::~TDXImage() = default;

void TDXImage::Init() {
    TDXControl::Init();
    ownPicture = std::make_unique<engine::TSurf>(name + "/ImSurf", this);
    picture = ownPicture.get();
    clearBackground = true;
}

void TDXImage::Done() {
    // A picture held from elsewhere, such as a derived class's shared one, stays set for its
    // holder to release.
    if (picture == ownPicture.get()) picture = nullptr;
    ownPicture.reset();
}

void TDXImage::LoadImage(const std::string& fileName, int32_t colourKey) {
    picture->InitImage(fileName);
    picture->colorKey = colourKey;
    loaded = true;
    Invalidate();
}

void TDXImage::Draw() {
    if (!loaded || !picture) return;
    // The surfaces key every blit whose source has a colour key; their flag 8 is the half-and-half mix, which a
    // picture never asks for.
    const uint8_t flags = 0;
    if (tile) {
        if (!picture->Activate()) return;
        const int32_t pictureWidth = picture->width, pictureHeight = picture->height;
        // A step of zero would keep the loops below from ending.
        if (pictureWidth <= 0 || pictureHeight <= 0) return;
        for (int32_t atY = 0; atY < height; atY += pictureHeight) {
            for (int32_t atX = 0; atX < width; atX += pictureWidth) {
                // The last column and row are cut to the control.
                canvas->Draw(picture, atX, atY, flags,
                             {0, 0, std::min(pictureWidth, width - atX), std::min(pictureHeight, height - atY)});
            }
        }
        return;
    }
    if ((horizontalBar || verticalBar) && clearBackground) canvas->FillRect(0, 0, 255, width, height);
    // Frames lie side by side, each as wide as the control: frame 2 at width 50 and offset 3
    // starts at 103.
    const int32_t sourceX = frameIndex * width + horizontalPosition;
    canvas->Draw(picture, 0, 0, flags, {sourceX, verticalPosition, sourceX + width, verticalPosition + height});
}

void TText::Init() {
    TDXControl::Init();
    centre = false;
    text = u"Text";
    frame = false;
}

void TText::Draw() {
    if (frame) canvas->Rectangle(0, 0, 0xFFFFFF, 1, width, height);
    if (!canvas->Lock()) return;
    int32_t colour = 0;
    try {
        canvas->font = engine::GetColorFont(colorName, colour);
    } catch (...) {
        // The lock is already held, so it must be given back before the error travels on.
        canvas->Unlock();
        throw;
    }
    int32_t shiftX = 0, shiftY = 0;
    if (centre && canvas->font) {
        // Makes x and y the middle of the text: 60 wide at x 100 starts at 70.
        shiftX = canvas->font->TextWidth(text) / 2;
        shiftY = canvas->font->lineHeight / 2;
    }
    canvas->TextOut(x - shiftX, y - shiftY, colour, colour, 0, text, 0, height, width);
    canvas->Unlock();
}

}  // namespace shell
