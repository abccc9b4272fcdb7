// The small controls of the base toolkit: a picture (one frame of a strip, or tiled), a line of text in a named
// interface colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/dx_control.h"

namespace engine {
class TSurf;
}

namespace shell {

class TDXImageScrollBar;

// A picture of the game pack. The picture is a strip of frames, each as wide as the control, of which one is shown;
// or, tiled, it repeats over the control.
class TDXImage : public TDXControl {
public:
    // Out of line, where the surface type is complete.
    TDXImage();
    void Init() override;
    void Done() override;
    void Draw() override;
    // The picture (loaded when first drawn) and its colour key, 0xRRGGBB or -1 for none.
    virtual void LoadImage(const std::string& fileName, int32_t colourKey);
    // Makes the two scroll bars once (children named after the image + " tree:|ImageVsc" and " tree:|ImageHsc",
    // hidden, their changes scrolling the picture) and keeps whether a needed one is shown.
    void EnableScrollBars(bool showVertical, bool showHorizontal);
    // With both bars: the bars the picture needs, skinned by the template "Tree" (elements "Hscroll", "Vscroll"),
    // along the bottom and right edges; then the base's invalidation.
    void Realign() override;

    // The fields, in the order of the definition.
    bool showHorizontalBar = false;
    bool showVerticalBar = false;
    // The picture drawn: the control's own (named after the control, followed by "/ImSurf"), or one it shares.
    engine::TSurf* picture = nullptr;
    int32_t frameIndex = 0;
    bool useColorKey = false;  // blit with the picture's colour key (the surfaces key every keyed source anyway)
    bool tile = false;
    int32_t horizontalPosition = 0;  // the scroll bars' positions
    int32_t verticalPosition = 0;
    TDXImageScrollBar* horizontalBar = nullptr;
    TDXImageScrollBar* verticalBar = nullptr;
    bool loaded = false;
    bool clearBackground = false;  // fill with blue (255) before drawing when a scroll bar is there

protected:
    ~TDXImage() override;

    std::unique_ptr<engine::TSurf> ownPicture;
};

// A text at (x, y) in the font and colour of a named interface colour, optionally centred on that point and framed.
class TText : public TDXControl {
public:
    void Init() override;
    void Draw() override;

    int32_t x = 0;
    int32_t y = 0;
    std::u16string text;
    std::string colorName;
    bool frame = false;
    bool centre = false;

protected:
    ~TText() override = default;
};

}  // namespace shell
