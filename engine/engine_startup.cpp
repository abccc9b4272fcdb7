#include "engine/engine_startup.h"

#include <cstdio>
#include <cstdlib>

#include "core/dev_builders.h"
#include "core/log_channels.h"
#include "engine/color_profile.h"
#include "engine/font_list.h"
#include "engine/layer.h"
#include "engine/pic_set.h"
#include "engine/soft_cursor.h"
#include "engine/sound_system.h"
#include "engine/surf.h"

namespace engine {

namespace {

// The sound unit's start: the development build of the sound pack ends the program instead.
void StartEngineSound(const std::vector<std::string>& parameters) {
    if (!parameters.empty() && parameters[0] == "make_sound") {
        core::BuildSoundPack();
        std::fputc('\a', stderr);
        std::fflush(stderr);
        core::FlushAllLogs();
        std::exit(1);
    }
    StartSoundUnit(SoundPackName);
}

}  // namespace

void StartEngine(const std::vector<std::string>& parameters) {
    SetUnregisterPaletteHook(&UnregisterPalette);
    StartEngineSound(parameters);

    // Fonts: the font list and the five fixed fonts, before the first surface takes the default font.
    StartFontUnit();

    // Surfaces: the global surface list and the activation mutex exist from program start; this makes "BlankSurf"
    // and sets the interface index.
    StartSurfaceUnit();
}

void StopEngine() {
    EndSoundUnit();
    // Surfaces the display's shut-down has not freed.
    FreeGlobalSurfaces();
    FreeMouseLayer();
    EndFontUnit();

    EndPicSetUnit();
    EndLayerUnit();
}

}  // namespace engine
