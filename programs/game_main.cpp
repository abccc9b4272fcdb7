// The game program. The edition is fixed at compile time; everything else is the same in both programs.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/log_channels.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/asset_world_hooks.h"
#include "engine/redraw_rects.h"
#include "engine/sound_system.h"
#include "script/wait_queries.h"
#include "shell/run_game.h"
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
        // The redraw rectangles follow the game view.
        engine::SetViewGeometryHook([] {
            const world::ViewState& v = world::ViewOrigin;
            return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
        });
        engine::AssetWorldHooks worldHooks;
        GameWaitQueries waitQueries;
        shell::GameUnitSteps units;
        units.start = [&] {
            engine::StartAssetTables();
            world::SetWorldHooks(&worldHooks);
            zorl::SetWaitQueries(&waitQueries);
        };
        units.stop = [] {
            zorl::SetWaitQueries(nullptr);
            world::SetWorldHooks(nullptr);
            engine::FreeAssetTables();
        };
        shell::RunGame(parameters, units);
        return 0;
    } catch (const std::exception& e) {
        core::WriteLog(core::LogCrash, e.what(), true);
        core::FlushAllLogs();
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
