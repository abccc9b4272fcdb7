#include "engine/drawing_state.h"

namespace engine {

std::array<uint16_t, 65536> FogShadeTable{};
std::array<uint16_t, 65536> GreyShadeTable{};
const uint16_t* CurrentFogTable = FogShadeTable.data();
const uint16_t* CurrentGreyTable = GreyShadeTable.data();
std::array<uint8_t, 9> ExtraOptions = {1, 1, 1, 1, 1, 1, 1, 1, 1};
std::array<render::tanimground*, 9> AnimatedGroundSlots{};
TPlacementPreview PlacementPreview;
bool BlankGround = false;

void ResetDrawingState() {
    FogShadeTable.fill(0);
    GreyShadeTable.fill(0);
    CurrentFogTable = FogShadeTable.data();
    CurrentGreyTable = GreyShadeTable.data();
    ExtraOptions.fill(1);
    AnimatedGroundSlots.fill(nullptr);
    PlacementPreview = TPlacementPreview{};
    BlankGround = false;
}

}  // namespace engine
