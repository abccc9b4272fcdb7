#include "engine/engine_startup.h"

#include "engine/color_profile.h"
#include "engine/layer.h"
#include "engine/pic_set.h"
#include "engine/surf.h"

namespace engine {

void StartEngine() {
    SetUnregisterPaletteHook(&UnregisterPalette);

    // Surfaces: the global surface list and the activation mutex exist from program start; this makes "BlankSurf"
    // and sets the interface index.
    StartSurfaceUnit();
}

void StopEngine() {
    // Surfaces the display's shut-down has not freed.
    FreeGlobalSurfaces();

    EndPicSetUnit();
    EndLayerUnit();
}

}  // namespace engine
