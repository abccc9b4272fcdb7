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

// The development builds of packs that the first parameter asks for; each ends the program with a beep.
struct DevelopmentBuild {
    const char* word;
    void (*build)();
};
constexpr DevelopmentBuild DevelopmentBuilds[] = {{"make_sound", &core::BuildSoundPack},
                                                  {"make_intros", &core::BuildIntroPack}};

// The sound unit's start: a development build of a pack ends the program instead.
void StartEngineSound(const std::vector<std::string>& parameters) {
    for (const DevelopmentBuild& build : DevelopmentBuilds) {
        if (parameters.empty() || parameters[0] != build.word) continue;
        build.build();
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
