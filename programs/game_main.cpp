// The game program. The edition is fixed at compile time; everything else is the same in both programs.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/core_startup.h"
#include "core/edition.h"
#include "core/log_channels.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/asset_world_hooks.h"
#include "engine/engine_startup.h"
#include "engine/redraw_rects.h"
#include "engine/sound_system.h"
#include "script/wait_queries.h"
#include "shell/startup_hooks.h"
#include "world/game_state.h"

#ifndef TREV_EDITION
#error "TREV_EDITION must name the edition (Small or Full)"
#endif

namespace {

// What the script waits ask of the game: a sound plays while the sound system says so; the other answers stay
// neutral until their parts of the game install theirs.
class GameWaitQueries final : public zorl::WaitQueries {
public:
    bool SoundPlaying(int32_t sound) override {
        return engine::SoundUnitStarted() && engine::SoundSystem().IsPlaying(sound);
    }
};

}  // namespace

int main(int argc, char** argv) {
    core::SetEdition(core::EditionKind::TREV_EDITION);
    std::vector<std::string> parameters(argv + 1, argv + argc);
    try {
        // The switch goes on before the core starts, so the packs' opening lines reach the log too.
        shell::ApplyLogSwitch(parameters);
        shell::InstallStartupHooks(parameters);
        core::StartCoreServices(parameters);
        engine::StartEngine(parameters);
        // The redraw rectangles follow the game view.
        engine::SetViewGeometryHook([] {
            const world::ViewState& v = world::ViewOrigin;
            return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
        });
        engine::StartAssetTables();
        engine::AssetWorldHooks worldHooks;
        world::SetWorldHooks(&worldHooks);
        GameWaitQueries waitQueries;
        zorl::SetWaitQueries(&waitQueries);
        // The game runs here.
        zorl::SetWaitQueries(nullptr);
        world::SetWorldHooks(nullptr);
        engine::FreeAssetTables();
        engine::StopEngine();
        core::ShutdownCoreServices();
        return 0;
    } catch (const std::exception& e) {
        core::WriteLog(core::LogCrash, e.what(), true);
        core::FlushAllLogs();
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
