/*
 * Passes texts, the face's visibility and the frame meters to the layers held by
 * ingame::OverlayLayers(). Each call fetches its layer through a handle and skips it when missing.
 * Dialogue goes to the left layers and messages to the right ones through one shared helper.
 */
#include "wiring/game_overlay_layers.h"

#include "ingame/dialogs/overlay_layers.h"
#include "render/view_frame.h"

namespace wiring {

namespace {

// A text puts it into the layer; none empties it, which hides the layer and lets the same text show it again.
template <size_t N>
void SetLayer(std::array<shell::ControlHandle<ingame::TTextLayer>, N>& layers, int32_t index,
              const std::u16string* text) {
    // Indexes outside the array are ignored: with N = 4, 0 to 3 pass, while -1 and 4 return.
    if (index < 0 || static_cast<size_t>(index) >= N) return;
    ingame::TTextLayer* layer = layers[static_cast<size_t>(index)].Get();
    if (layer == nullptr) return;
    layer->SetText(text ? *text : std::u16string());
}

}  // namespace

void GameOverlayLayers::SetDialogueLayer(int32_t layer, const std::u16string* text) {
    SetLayer(ingame::OverlayLayers().left, layer, text);
}

void GameOverlayLayers::SetMessageLayer(int32_t layer, const std::u16string* text) {
    SetLayer(ingame::OverlayLayers().right, layer, text);
}

engine::TLayer* GameOverlayLayers::FacePicture() {
    ingame::TXichtLayer* face = ingame::OverlayLayers().face.Get();
    return face ? face->portrait : nullptr;
}

void GameOverlayLayers::ShowFaceLayer(bool shown) {
    if (ingame::TXichtLayer* face = ingame::OverlayLayers().face.Get()) face->SetVisible(shown);
}

void GameOverlayLayers::ShowMeterLayers(bool shown) {
    render::FrameMeters& meters = render::Meters();
    // Paired with the layers by index, so the order matters: layer 0 gets graphics, 1 the game
    // tick, 2 the display.
    engine::TMeter* sources[ingame::MeterLayerCount] = {meters.graphics.get(), meters.gameTick.get(),
                                                        meters.display.get()};
    for (int32_t i = 0; i < ingame::MeterLayerCount; ++i) {
        ingame::TMeterLayer* layer = ingame::OverlayLayers().meters[static_cast<size_t>(i)].Get();
        if (layer == nullptr) continue;
        // Set before the visibility, so that a layer is not shown with an old meter.
        layer->meter = sources[i];
        layer->SetVisible(shown);
    }
}

}  // namespace wiring
