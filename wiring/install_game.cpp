#include "wiring/install_game.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include "ai/script_task_calls.h"
#include "core/pak_link.h"
#include "engine/assets/asset_loaders.h"
#include "engine/drawing_state.h"
#include "engine/redraw_rects.h"
#include "frontend/debriefing_form.h"
#include "frontend/main_menu.h"
#include "frontend/outro_form.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_tick.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/dialogs/minimap.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/input/cursor.h"
#include "ingame/input/map_input.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "net/lockstep.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "net/net_ports.h"
#include "platform/error.h"
#include "platform/script_conditions.h"
#include "platform/system_info.h"
#include "render/birds.h"
#include "render/building_sprites.h"
#include "render/explosion_effects.h"
#include "render/face_portrait.h"
#include "render/flying_shots.h"
#include "render/fog_memories.h"
#include "render/ground_layer.h"
#include "render/human_sprites.h"
#include "render/laser_beams.h"
#include "render/object_layer.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "render/screen_sectors.h"
#include "render/shimmers.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "render/status_marks.h"
#include "render/vehicle_sprites.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "render/waves.h"
#include "script/game_variables.h"
#include "script/group_task_calls.h"
#include "script/script_hooks.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/wait_queries.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/top_forms.h"
#include "shell/video_forms.h"
#include "simulation/sim_hooks.h"
#include "sounds/env_sounds.h"
#include "sounds/music.h"
#include "sounds/plain_sounds.h"
#include "sounds/sound_volumes.h"
#include "wiring/game_effect_state_hooks.h"
#include "wiring/game_flow_calls.h"
#include "wiring/game_in_game_forms.h"
#include "wiring/game_multiplayer_screens.h"
#include "wiring/game_overlay_layers.h"
#include "wiring/game_portraits.h"
#include "wiring/game_scenery_hooks.h"
#include "wiring/game_script_hooks.h"
#include "wiring/game_sector_hooks.h"
#include "wiring/game_sim_hooks.h"
#include "wiring/game_video_form_hooks.h"
#include "wiring/game_wait_queries.h"
#include "wiring/game_world_hooks.h"
#include "world/game_state.h"
#include "world/world_hooks.h"

namespace wiring {
namespace {

// What a mission start asks of the drawing's palettes.
class GamePaletteHooks final : public flow::PaletteHooks {
public:
    void reprepare_all_palettes() override { render::reprepare_all_palettes(); }
    void prepare_grass_palettes() override { render::prepare_grass_palettes(); }
};

// The game-state writer and reader of the remembered objects reach the fog memories.
class GameFogMemoryHooks final : public flow::FogMemoryHooks {
public:
    std::vector<flow::FogObjectRecord> RememberedObjects() override { return render::RememberedObjects(); }
    void LoadFogObject(flow::FogObjectRecord& record) override { render::LoadFogObject(record); }
};

// The explosions' sounds of the drawing play as the game sounds' explosion sounds.
class GameEffectSoundHooks final : public render::EffectSoundHooks {
public:
    void PlayExplosionSound(std::string_view file, bool positioned, int32_t x, int32_t y) override {
        engine::PlayExplosionSound(file, x, y, positioned);
    }
};

struct InstalledGame {
    explicit InstalledGame(Mode mode)
        : worldHooks(mode), simHooks(mode), scriptHooks(mode), waitQueries(mode), flowCalls(mode) {}
    GameWorldHooks worldHooks;
    GamePaletteHooks paletteHooks;
    GameSimHooks simHooks;
    GameScriptHooks scriptHooks;
    GameWaitQueries waitQueries;
    GameScreenSectorHooks sectorHooks;
    GameFlowCalls flowCalls;
    GameWindHooks windHooks;
    GameInterfaceState interfaceState;
    GameMapSceneryHooks sceneryHooks;
    GameFogMemoryHooks fogMemoryHooks;
    GameEffectStateHooks effectHooks;
    GamePortraits portraits;
    GameEffectSoundHooks effectSoundHooks;
    GameOverlayLayers overlayLayers;
    GameScreenHooks screenHooks;
    GameMultiplayerScreens multiplayerScreens;
    GameVideoFormHooks videoFormHooks;
    ai::ScriptTaskCalls groupTaskCalls;
    // The ports before the test port replaced them.
    std::optional<net::NetPorts> portsBefore;
};

std::unique_ptr<InstalledGame> installedGame;

// The states an events script's line "until" waits for that the game knows: "form NAME", the form in front has the
// name; "tick N", a game runs and its tick has reached N.
bool ScriptStateHolds(std::string_view kind, std::string_view argument) {
    if (kind == "form") return shell::ActiveFormIs(argument);
    if (kind == "tick") {
        int32_t tick = 0;
        const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), tick);
        return error == std::errc() && end == argument.data() + argument.size() && world::GameRunning &&
               world::CurrentTick >= tick;
    }
    return false;
}

}  // namespace

void InstallMissingPackHandler() {
    core::SetMissingPackHook(ingame::MissingPackHandler);
}

void InstallGame(Mode mode) {
    TREV_ASSERT(installedGame == nullptr, "InstallGame: the game is installed already");
    engine::StartAssetTables();
    // The asset tables colour their projectile, cursor and flag palettes through the drawing's palettes.
    engine::SetFillColorRampHook(render::fill_color_ramp);
    engine::SetPrepareProjectilePalettesHook(render::prepare_projectile_palettes);
    engine::SetPrepareCursorPalettesHook(render::prepare_cursor_palettes);
    installedGame = std::make_unique<InstalledGame>(mode);
    flow::SetPaletteHooks(&installedGame->paletteHooks);
    world::SetWorldHooks(&installedGame->worldHooks);
    sim::SetSimHooks(&installedGame->simHooks);
    zorl::SetWaitQueries(&installedGame->waitQueries);
    // The built-in and game-variable tables, which the wait queries and script hooks above serve.
    zorl::InstallScriptTables();
    zorl::SetScriptHooks(&installedGame->scriptHooks);
    // The group-task built-ins reach the task table.
    zorl::SetGroupTaskCalls(&installedGame->groupTaskCalls);
    // The scripts' end_of_mission reads the game flow's result.
    zorl::SetEndOfMissionHook([] { return flow::GameResult; });
    // The renderer frees what the world's records hold of it.
    world::SetRenderReleaseHook(render::ReleaseRenderResource);
    // The faces of humans: made where the simulation makes a human, on every machine; the speaker's face drawn by
    // the overlay pass.
    world::SetPortraits(&installedGame->portraits);
    render::InstallPortraitStage();
    // The screen sectors: built by the map loader, queued by the fog, popped and asked by the view.
    flow::SetScreenSectorHooks(&installedGame->sectorHooks);
    render::InstallSectorStage();
    // The game tick's and the game frame's calls into the view and the music.
    flow::SetGameFlowHooks(&installedGame->flowCalls);
    flow::SetWindHooks(&installedGame->windHooks);
    // The unit groups, which a saved game keeps.
    flow::SetInterfaceStateHooks(&installedGame->interfaceState);
    // The ground: the map's terrain and animated ground items, read by the map loader, drawn by the view.
    engine::SetAnimatedGroundReleaseHook(render::ReleaseAnimGround);
    flow::SetMapSceneryHooks(&installedGame->sceneryHooks);
    render::InstallGroundStage();
    // Steps begin in the animation tick on every machine, with a view or without.
    render::InstallHumanSprites();
    render::InstallVehicleSprites();
    render::InstallBuildingSprites();
    // The fog memories: kept from the vision's calls, saved and loaded with the game, drawn by the object layer.
    flow::SetFogMemoryHooks(&installedGame->fogMemoryHooks);
    render::InstallFogMemories();
    // The overlay pass: its per-tick steps run on every machine, its drawing where there is a view.
    render::InstallOverlayStage();
    render::InstallStatusMarks();
    // Explosions, warp effects and ground spots: ticked on every machine, saved with the game.
    render::InstallExplosionStages();
    // Shimmers, water waves and birds: display state, drawn with the overlay pass.
    render::InstallShimmerStages();
    render::InstallWaveStages();
    render::InstallBirdStages();
    // Shots, laser beams and double-laser links: moved on every machine; the shots and beams saved with the game.
    render::InstallShotStages();
    render::InstallLaserStages();
    flow::SetEffectStateHooks(&installedGame->effectHooks);
    // The tick gate of a multiplayer game, asked by the game screen's pacing with a view or without.
    ingame::SetTickGateHook(net::MultiWaitForTick);
    // The game screen's pause requests of a multiplayer game go to the client.
    ingame::SetScreenHooks(&installedGame->screenHooks);
    // The game screen's per-frame multiplayer work and key handler, while the game start has them switched on; the
    // forms the multiplayer game's start and end show.
    ingame::SetMultiFrameHook(net::MultiFrameHook);
    ingame::SetMultiKeyHook(net::MultiKeyHook);
    net::SetMultiplayerScreens(&installedGame->multiplayerScreens);
    // The end of a run stops the multiplayer client, when the run started it: one that never did ends at once.
    shell::SetStopClientHook([] {
        if (net::Multi().Running()) net::Multi().StopClient();
    });
    // Two game processes of one machine find each other at the test port, without a network.
    if (const std::optional<uint16_t> port = platform::TestNetPort())
        installedGame->portsBefore = net::SetNetPorts({*port, net::IpAddress({127, 0, 0, 1}, *port)});
    // The command input's drag box and formation preview over the view; a modal form stops the key scrolling.
    render::OverlayStageTable().drawSelectionBox = ingame::DrawSelectionBox;
    shell::SetKeyScrollResetHook(ingame::ResetScrollRequests);
    // The modal loops draw the default arrow into the mouse layer.
    shell::SetMouseLayerHook(ingame::DrawMouseLayer);
    // The redraw rectangles follow the game view, which only a window has.
    if (mode == Mode::Window) {
        engine::SetViewGeometryHook([] {
            const world::ViewState& v = world::ViewOrigin;
            return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
        });
        shell::SetLogFrameStatisticsHook(render::LogFrameStatistics);
        render::InstallSpriteMakers();
        // The minimap follows every frame of the game view.
        render::ViewStages().updateMinimap = [](bool force) { ingame::UpdateMinimap(force); };
        // The game sounds: the volumes once the sound system runs, and the explosions' sounds.
        shell::SetLoadSoundVolumesHook(engine::LoadSoundVolumes);
        render::SetEffectSoundHooks(&installedGame->effectSoundHooks);
        // The music steps with every frame of the main window, which switches it between the menus and the game;
        // the mission start loads the environment sounds of its map.
        shell::SetUpdateMusicHook(engine::UpdateMusic);
        shell::SetMusicModeHook(engine::SetMusicMode);
        flow::SetEnvironmentSoundHook(engine::LoadEnvSounds);
        // From the end of the display's start-up on, a missing pack is asked about in the game's own dialog.
        shell::SetInstallMissingPackHandlerHook(InstallMissingPackHandler);
        // The overlay pass fills the game screen's layers, once the game screen has made them.
        render::SetOverlayTextLayers(&installedGame->overlayLayers);
        // The loaders and starts name their phases on the loading screen.
        flow::SetLoadingStatusHook(ingame::LoadingPhase);
        // The top-level forms the shell makes at start-up: the front end's first; an entry it does not make is left
        // to the shell's stand-in.
        shell::SetTopFormFactoryHook([](const shell::TopFormEntry& entry, shell::TDXControl* desktop, int32_t left,
                                        int32_t top, int32_t width, int32_t height) -> shell::TDXForm* {
            if (entry.form == shell::TopForm::GameScreen)
                return shell::TDXControl::Create<ingame::TGameScreen>(desktop, left, top, width, height, entry.name);
            return frontend::MakeTopForm(entry, desktop, left, top, width, height);
        });
        // The game screen's rows that the front end builds (the victory form, the debriefing), and the mission name
        // the loading screen gives the debriefing.
        ingame::SetInGameFormFactoryHook(MakeInGameForm);
        ingame::SetDebriefMissionNameHook([](const std::u16string& missionName) {
            if (auto* form = InGameFormOf<frontend::TDebrief>("Debriefing"))
                form->missionLabel->SetCaption(missionName);
        });
        // The video forms ask the campaign screen, the query box and the game screen, and show the form that follows
        // them over the desktop picture form.
        shell::SetVideoFormHooks(&installedGame->videoFormHooks);
        // The side messages of the world and the plain widgets' message line show on the game screen's command
        // hint label.
        world::SetSideMessageHook([](std::u16string_view text, int32_t durationMs, bool toConsole) {
            if (ingame::TGameScreen* screen = ingame::GameScreen())
                screen->ShowCommandHintEcho(text, durationMs, toConsole);
        });
        shell::SetGlobalMessageHook([](std::u16string_view text) {
            if (ingame::TGameScreen* screen = ingame::GameScreen()) screen->ShowCommandHintEcho(text, 0, false);
        });
        // The main menu the front end made shows over the desktop picture form, in the place of the shell's stand-in.
        shell::SetShowMainMenuHook(frontend::ShowMainMenu);
        // The main menu's quit shows the outro first.
        shell::SetCloseHook(frontend::OutroCloseHook);
        // An events script's waits: for the form in front, or for a game's tick.
        platform::SetScriptConditionHook(ScriptStateHolds);
    }
}

void UninstallGame() {
    if (installedGame == nullptr) return;
    // A run that ends during a game (the window closed in a mission) ends the game first, while its hooks are still
    // in place: the packs the mission linked are unlinked before the packs close.
    if (world::GameRunning) flow::EndGameCleanup();
    render::ClearFogObjects();
    render::RemoveFogMemories();
    flow::SetFogMemoryHooks(nullptr);
    engine::SetViewGeometryHook({});
    shell::SetLogFrameStatisticsHook({});
    shell::SetLoadSoundVolumesHook({});
    render::SetEffectSoundHooks(nullptr);
    shell::SetUpdateMusicHook({});
    shell::SetMusicModeHook({});
    flow::SetEnvironmentSoundHook({});
    shell::SetInstallMissingPackHandlerHook({});
    ingame::SetTickGateHook({});
    render::OverlayStageTable().drawSelectionBox = render::NeutralOverlayStages().drawSelectionBox;
    shell::SetKeyScrollResetHook({});
    shell::SetMouseLayerHook({});
    render::SetOverlayTextLayers(nullptr);
    flow::SetLoadingStatusHook({});
    shell::SetTopFormFactoryHook({});
    ingame::SetInGameFormFactoryHook({});
    ingame::SetDebriefMissionNameHook({});
    shell::SetVideoFormHooks(nullptr);
    world::SetSideMessageHook({});
    shell::SetGlobalMessageHook({});
    ingame::SetScreenHooks(nullptr);
    ingame::SetMultiFrameHook({});
    ingame::SetMultiKeyHook({});
    net::SetMultiplayerScreens(nullptr);
    shell::SetStopClientHook({});
    if (installedGame->portsBefore) net::SetNetPorts(*installedGame->portsBefore);
    shell::SetShowMainMenuHook({});
    shell::SetCloseHook({});
    platform::SetScriptConditionHook({});
    world::SetRenderReleaseHook({});
    world::SetPortraits(nullptr);
    render::UninstallPortraitStage();
    render::UninstallSectorStage();
    flow::SetGameFlowHooks(nullptr);
    flow::SetWindHooks(nullptr);
    flow::SetInterfaceStateHooks(nullptr);
    flow::SetScreenSectorHooks(nullptr);
    render::FreeGround();
    render::FreeTerrain();
    render::UninstallGroundStage();
    flow::SetMapSceneryHooks(nullptr);
    engine::SetAnimatedGroundReleaseHook({});
    zorl::SetEndOfMissionHook({});
    zorl::ResetScriptHooks();
    zorl::SetGroupTaskCalls(nullptr);
    sim::SetSimHooks(nullptr);
    world::SetWorldHooks(nullptr);
    flow::SetPaletteHooks(nullptr);
    flow::SetEffectStateHooks(nullptr);
    installedGame.reset();
    render::RemoveSpriteMakers();
    render::RemoveHumanSprites();
    render::RemoveVehicleSprites();
    render::UninstallStatusMarks();
    render::RemoveBuildingSprites();
    render::UninstallOverlayStage();
    render::RemoveExplosionStages();
    render::RemoveShimmerStages();
    render::RemoveWaveStages();
    render::RemoveBirdStages();
    render::RemoveShotStages();
    render::RemoveLaserStages();
    render::RemoveAllSpots();
    render::FreeGameOverlays();
    render::FreeSpritePalettes();
    engine::SetFillColorRampHook({});
    engine::SetPrepareProjectilePalettesHook({});
    engine::SetPrepareCursorPalettesHook({});
    engine::FreeAssetTables();
}

}  // namespace wiring
