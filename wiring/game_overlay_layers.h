// The overlay pass's device of the game screen's layers: it reaches the layers ingame::CreateOverlayLayers made (with
// none made, nothing is shown and there is no face picture).
#pragma once

#include <cstdint>
#include <string>

#include "render/overlay_stages.h"

namespace wiring {

class GameOverlayLayers : public render::OverlayTextLayers {
public:
    void SetDialogueLayer(int32_t layer, const std::u16string* text) override;
    void SetMessageLayer(int32_t layer, const std::u16string* text) override;
    engine::TLayer* FacePicture() override;
    void ShowFaceLayer(bool shown) override;
    // Hands the three frame meters (graphics, game tick, display) to the meter layers and shows or hides them.
    void ShowMeterLayers(bool shown) override;
};

}  // namespace wiring
