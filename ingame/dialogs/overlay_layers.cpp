/*
 * Builds the overlay controls on the game window, keeps them in one shared set and draws them.
 * CreateOverlayLayers has to run first; after it the layers are reached through OverlayLayers, to
 * be given texts, a meter or a portrait picture. The base class's Draw locks the bitmap and hands
 * it to the Render of the derived class. LayoutRightTextLayers moves and remeasures the right
 * column, comparing with the values of its previous call to skip needless work.
 */
#include "ingame/dialogs/overlay_layers.h"

#include <string>

#include "engine/coded_text.h"
#include "engine/display_cells.h"
#include "engine/layer_blit.h"
#include "engine/meter.h"
#include "render/object_layer.h"
#include "shell/dx_canvas.h"

namespace ingame {

namespace {

// The text's flags as the layers draw it: clipped, in the colour it carries.
constexpr int32_t TextMargin = 10;
constexpr int32_t LineHeight = 15;

// The last offset + 10 and screen width the right layers were laid out for; 0 for none yet.
struct RightLayout {
    // Kept with the 10 added, so that an offset of 0 (mark 10) still differs from the initial 0.
    int32_t offsetMark = 0;
    int32_t screenWidth = 0;
};
RightLayout gRightLayout;
OverlayLayerSet gLayers;

}  // namespace

OverlayLayerSet& OverlayLayers() {
    return gLayers;
}

// --- TTopLayer ---

void TTopLayer::Init() {
    TDXControl::Init();
    placeholder = true;
}

void TTopLayer::Draw() {
    if (canvas->LockBitmap()) {
        Render(&canvas->bitmap);
        canvas->Unlock();
    }
    // Outside the if, so a frame whose lock failed still asks for the next draw.
    Invalidate();
}

void TTopLayer::Render(engine::TLayer* /*target*/) {}

// --- TMeterLayer ---

void TMeterLayer::Init() {
    TDXControl::Init();
    meter = nullptr;
}

void TMeterLayer::Render(engine::TLayer* target) {
    if (meter == nullptr) return;
    engine::paste_layer2layer(meter->Draw(), target);
}

// --- TTextLayer ---

void TTextLayer::Init() {
    TTopLayer::Init();
    text.clear();
    rightAligned = false;
}

void TTextLayer::Render(engine::TLayer* target) {
    // The source rectangle is the layer's own place, while the target begins at 0, 0; without an
    // object layer the text is drawn with nothing copied beneath it.
    if (const engine::TLayer* objects = render::ObjectLayer())
        engine::CopyDarkened(objects, target, {left, top, left + width, top + height}, 0, 0);
    // Flags 5: clipped, in the colour the text sets.
    engine::DrawCodedText(target, 0, 0, true, 0, text);
}

void TTextLayer::SetText(const std::u16string& newText) {
    if (newText == text) return;
    text = newText;
    measured = engine::MeasureCodedText(0, 0, text);
    Hide();
    const int32_t w = measured.right - measured.left + TextMargin;
    const int32_t h = measured.bottom - measured.top;
    if (w > 1 && h > 1) {
        int32_t x = left;
        // With a parent 800 wide and a text 120 wide, w is 130 and x is 660, which leaves 10
        // pixels free at the right edge.
        if (rightAligned && parent) x = parent->width - w - TextMargin;
        SetBounds(x, top, w, height);
        Show();
    }
}

// --- TXichtLayer ---

void TXichtLayer::Init() {
    TTopLayer::Init();
    // Owned by this layer from here until Done frees it.
    portrait = engine::create_layer(PortraitWidth, PortraitHeight, "xichtlayer");
}

void TXichtLayer::Done() {
    engine::free_layer(portrait);
    TTopLayer::Done();
}

void TXichtLayer::Render(engine::TLayer* target) {
    if (portrait) engine::paste_layer2layer(portrait, target);
}

// --- Making and placing them ---

void CreateOverlayLayers(shell::TDXControl* gameWindow) {
    using shell::TDXControl;
    gLayers = {};
    // Back to 0, so the next LayoutRightTextLayers takes the offset and the screen width as
    // changed for the new layers.
    gRightLayout = {};
    gLayers.face = shell::ControlHandle<TXichtLayer>(TDXControl::Create<TXichtLayer>(
        gameWindow, 10, 65, TXichtLayer::PortraitWidth, TXichtLayer::PortraitHeight, "Xicht"));
    for (int32_t i = 0; i < MeterLayerCount; ++i) {
        auto* m = TDXControl::Create<TMeterLayer>(gameWindow, 10 + 155 * i, 30, 150, 50,
                                                  "Meter cislo " + std::to_string(i + 1));
        m->Hide();
        gLayers.meters[static_cast<size_t>(i)] = shell::ControlHandle<TMeterLayer>(m);
    }
    for (int32_t n = 1; n <= LeftTextLayerCount; ++n) {
        auto* t = TDXControl::Create<TTextLayer>(gameWindow, 10, 150 + LineHeight * n, 100, LineHeight,
                                                 "LTextLayer " + std::to_string(n));
        t->Hide();
        gLayers.left[static_cast<size_t>(n - 1)] = shell::ControlHandle<TTextLayer>(t);
    }
    for (int32_t n = 1; n <= RightTextLayerCount; ++n) {
        auto* t = TDXControl::Create<TTextLayer>(gameWindow, 0, 50 + LineHeight * n, 100, LineHeight,
                                                 "RTextLayer " + std::to_string(n));
        t->rightAligned = true;
        t->Hide();
        gLayers.right[static_cast<size_t>(n - 1)] = shell::ControlHandle<TTextLayer>(t);
    }
}

void LayoutRightTextLayers(int32_t offset) {
    const int32_t mark = offset + TextMargin;
    const int32_t screenWidth = engine::DisplayState.screenWidth;
    for (int32_t n = 1; n <= RightTextLayerCount; ++n) {
        TTextLayer* layer = gLayers.right[static_cast<size_t>(n - 1)].Get();
        if (layer == nullptr) continue;
        // Read before the steps below, since Hide, Show and SetText change it.
        const bool wasVisible = layer->visible;
        if (mark != gRightLayout.offsetMark) {
            layer->Hide();
            layer->SetBounds(layer->left, LineHeight * n + offset - 5, layer->width, layer->height);
            layer->Show();
        }
        if (screenWidth != gRightLayout.screenWidth) {
            const std::u16string old = layer->text;
            // SetText ignores an unchanged text, so another one goes in between to force the
            // measuring and the right alignment again.
            layer->SetText(std::u16string(1, u'\x01'));
            layer->SetText(old);
        }
        layer->SetVisible(wasVisible);
    }
    // Stored only after the loop: set earlier, the remaining layers would compare as unchanged and
    // stay where they were.
    gRightLayout = {mark, screenWidth};
}

}  // namespace ingame
