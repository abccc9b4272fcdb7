#include "engine/engine_startup.h"

#include "engine/color_profile.h"
#include "engine/layer.h"
#include "engine/pic_set.h"

namespace engine {

void StartEngine() {
    SetUnregisterPaletteHook(&UnregisterPalette);
}

void StopEngine() {
    EndPicSetUnit();
    EndLayerUnit();
}

}  // namespace engine
