// The wiring of the running game: each mode installs the game's hooks of every subsystem, which reach the functions
// behind them, and the uninstall puts every neutral default back.
#include "wiring/install_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/attack_task.h"
#include "ai/move_task.h"
#include "ai/skirmish_player.h"
#include "ai/task_table.h"
#include "core/edition.h"
#include "core/text_sources.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "engine/sound_system.h"
#include "gameflow/campaign_store.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_frame.h"
#include "gameflow/game_tick.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/under_fire.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "render/face_type.h"
#include "render/overlay_pass.h"
#include "render/reg_pic.h"
#include "render/sprite_palettes.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "script/builtin_table.h"
#include "script/game_variables.h"
#include "script/group_task_calls.h"
#include "script/script_hooks.h"
#include "script/wait_queries.h"
#include "shell/hint_list.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"
#include "shell/top_forms.h"
#include "shell/video_forms.h"
#include "simulation/command_queue.h"
#include "simulation/path_search.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/face_kit_builder.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/tiny_rules.h"
#include "wiring/game_flow_calls.h"
#include "wiring/game_script_hooks.h"
#include "wiring/game_sim_hooks.h"
#include "wiring/game_wait_queries.h"
#include "wiring/game_world_hooks.h"
#include "world/diplomacy_command.h"
#include "world/game_state.h"
#include "world/message_log.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_sides.h"
#include "world/rules_vehicles.h"
#include "world/unit_activities.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

// The tests work on the real global hooks and tables, so this fixture puts back what they change:
// it saves the vehicle rules and the view before a test and restores them afterwards, along with
// the uninstall and the end of the sound unit. Several tests uninstall the game themselves and
// others leave it installed, so UninstallGame has to accept being called when nothing is
// installed.
class InstallGameTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        savedVehicles = world::DefVehicles;
        savedView = world::ViewOrigin;
    }
    // The base class is set up first and torn down last, so its pack folder is still there while
    // the game is uninstalled and the sound unit ended.
    void TearDown() override {
        UninstallGame();
        engine::EndSoundUnit();
        world::DefVehicles = savedVehicles;
        world::ViewOrigin = savedView;
        PakTest::TearDown();
    }

    // These are whole copies, not references, because a test writes into the live tables, such as
    // the symbol of weapon 4.
    world::tdefvehicles savedVehicles;
    world::ViewState savedView;
};

// The neutral state is recorded and checked first, then both modes go through install, checks and
// uninstall in one process. The second round therefore also shows that the first left nothing
// behind that would block or alter a new install.
TEST_F(InstallGameTest, EachModeInstallsTheGameAndTheUninstallRestoresEveryDefault) {
    // The sprites of weapon 4 are asked of the game pack by the asset loader.
    core::ScopedEdition edition(core::EditionKind::Small);
    // The symbol becomes part of the file name: with the small edition, "am_gg" is asked for as
    // vehicles_small\am_gg.gmz, which loadedWeapon looks for.
    world::DefVehicles.weapon[4].symbol = "am_gg";
    std::vector<std::string> asked;
    // The reader notes the name and answers that there is no such entry, so no sprite data is
    // needed. The request itself is the evidence that the world's hook reached the asset loader.
    platform::ScopedHook reader(core::SetGamePakEntryReader, [&](std::string_view name) -> core::EntryBytes {
        asked.emplace_back(name);
        return std::nullopt;
    });
    // The list is emptied before the call, so a request from an earlier round cannot count. With
    // the neutral hooks nothing asks for the file and the result is false.
    auto loadedWeapon = [&] {
        asked.clear();
        world::CurrentWorldHooks().LoadWeaponSprites(4);
        return std::find(asked.begin(), asked.end(), "vehicles_small\\am_gg.gmz") != asked.end();
    };
    // A sound that plays for a minute, with no device needed.
    WritePack("Data2.TVP", fixtures::PackOf("a.txt", {'a'}));
    engine::StartSoundUnit();
    // The sound has to outlast both rounds, since a false answer from SoundPlaying must come from
    // the hooks in place and not from the sound having run out.
    const int32_t sound = engine::SoundSystem().AddTimedId(60000);
    world::ViewOrigin.x = 40;
    world::ViewOrigin.y = 30;
    world::ViewOrigin.width2 = 640;
    world::ViewOrigin.height2 = 400;

    // The addresses of the neutral objects are kept, not just their types, so that the checks
    // after the uninstall can tell that the very same objects stand in the hooks again.
    world::WorldHooks* const neutralWorld = &world::CurrentWorldHooks();
    sim::SimHooks* const neutralSim = &sim::CurrentSimHooks();
    zorl::WaitQueries* const neutralWaits = &zorl::ScriptWaitQueries();
    zorl::ScriptHooks* const neutralScript = &zorl::CurrentScriptHooks();
    shell::VideoFormHooks* const neutralVideo = &shell::CurrentVideoFormHooks();
    ASSERT_TRUE(zorl::CurrentBuiltinTable().empty());
    ASSERT_FALSE(zorl::ScriptWaitQueries().SoundPlaying(sound));
    ASSERT_FALSE(loadedWeapon());

    struct Case {
        Mode mode;
        const char* name;
        // In headless mode the query answers false although the sound still runs in the sound
        // system; the answer depends on the installed mode, not on the sound.
        bool soundPlaying;
        // The same flag also gives the expected answer for the other parts that exist with a
        // window only: the form factories, the main menu hook, the mission name hook and the video
        // form hooks.
        bool viewFollowed;  // the redraw rectangles follow the game view
    };
    const Case cases[] = {{Mode::Window, "Window", true, true}, {Mode::Headless, "Headless", false, false}};
    for (const Case& c : cases) {
        InstallGame(c.mode);
        // The cast through a pointer gives null for an object of another type, so these four
        // checks tell the game's hooks from the neutral ones without calling them.
        EXPECT_NE(dynamic_cast<GameWorldHooks*>(&world::CurrentWorldHooks()), nullptr) << c.name;
        EXPECT_NE(dynamic_cast<GameSimHooks*>(&sim::CurrentSimHooks()), nullptr) << c.name;
        EXPECT_NE(dynamic_cast<GameWaitQueries*>(&zorl::ScriptWaitQueries()), nullptr) << c.name;
        EXPECT_NE(dynamic_cast<GameScriptHooks*>(&zorl::CurrentScriptHooks()), nullptr) << c.name;
        EXPECT_EQ(zorl::CurrentBuiltinTable().size(), 510u) << c.name;  // the scripts' tables are in place
        EXPECT_TRUE(loadedWeapon()) << c.name;
        EXPECT_EQ(zorl::ScriptWaitQueries().SoundPlaying(sound), c.soundPlaying) << c.name;
        // The four view values set before the loop must all arrive together. Headless leaves the
        // geometry unconnected, so the comparison as a whole is false there.
        const engine::ViewGeometry view = engine::CurrentViewGeometry();
        EXPECT_EQ(view.x == 40 && view.y == 30 && view.width == 640 && view.height == 400, c.viewFollowed) << c.name;
        // The view's overlay stage is the overlay pass in both modes: its set-up makes the register.
        render::ViewStages().initGameOverlays();
        EXPECT_NE(render::OverlayRegister(), nullptr) << c.name;
        // With a window the shell's top-level forms come from the front end, which makes the main menu, the
        // campaign screen and the test menu only, and the front end shows its menu.
        const shell::TopFormFactoryHook factory = shell::SetTopFormFactoryHook({});
        EXPECT_EQ(static_cast<bool>(factory), c.viewFollowed) << c.name;
        if (factory) {
            // TestForm is a form the front end does not make, so the factory has to answer null
            // for its row instead of creating something.
            EXPECT_EQ(factory(shell::TopFormTable[static_cast<size_t>(shell::TopForm::TestForm)], nullptr, 0, 0, 0, 0),
                      nullptr)
                << c.name;
        }
        shell::SetTopFormFactoryHook(factory);
        const shell::ShowMainMenuHook showMenu = shell::SetShowMainMenuHook({});
        EXPECT_EQ(static_cast<bool>(showMenu), c.viewFollowed) << c.name;
        shell::SetShowMainMenuHook(showMenu);
        // The game screen's rows of the front end and the loading screen's mission name, with a window only.
        const ingame::InGameFormFactoryHook inGame = ingame::SetInGameFormFactoryHook({});
        EXPECT_EQ(static_cast<bool>(inGame), c.viewFollowed) << c.name;
        ingame::SetInGameFormFactoryHook(inGame);
        const ingame::DebriefMissionNameHook missionName = ingame::SetDebriefMissionNameHook({});
        EXPECT_EQ(static_cast<bool>(missionName), c.viewFollowed) << c.name;
        ingame::SetDebriefMissionNameHook(missionName);
        // The intro's following form comes over the desktop picture form.
        EXPECT_EQ(&shell::CurrentVideoFormHooks() != neutralVideo, c.viewFollowed) << c.name;

        UninstallGame();
        // After the uninstall the old hook must be empty, so the empty one passed in to read it
        // changes nothing and there is nothing to put back.
        EXPECT_FALSE(shell::SetTopFormFactoryHook({})) << c.name;
        EXPECT_FALSE(shell::SetShowMainMenuHook({})) << c.name;
        EXPECT_FALSE(ingame::SetInGameFormFactoryHook({})) << c.name;
        EXPECT_FALSE(ingame::SetDebriefMissionNameHook({})) << c.name;
        EXPECT_EQ(&shell::CurrentVideoFormHooks(), neutralVideo) << c.name;
        EXPECT_EQ(&world::CurrentWorldHooks(), neutralWorld) << c.name;
        EXPECT_EQ(&sim::CurrentSimHooks(), neutralSim) << c.name;
        EXPECT_EQ(&zorl::ScriptWaitQueries(), neutralWaits) << c.name;
        EXPECT_EQ(&zorl::CurrentScriptHooks(), neutralScript) << c.name;
        EXPECT_TRUE(zorl::CurrentBuiltinTable().empty()) << c.name;
        EXPECT_FALSE(loadedWeapon()) << c.name;
        EXPECT_FALSE(zorl::ScriptWaitQueries().SoundPlaying(sound)) << c.name;
        EXPECT_EQ(engine::CurrentViewGeometry().width, 0) << c.name;
        EXPECT_EQ(render::OverlayRegister(), nullptr) << c.name;
        // The set-up stage is run once more because a null register alone would show only that it
        // was freed. That it stays null shows that the stage no longer leads to the overlay pass.
        render::ViewStages().initGameOverlays();
        EXPECT_EQ(render::OverlayRegister(), nullptr) << c.name;
        render::ResetViewFrame();
    }
}

// The target belongs to the player's side 1 and the shooter to side 2, so the hit counts as an
// attack on the player and leaves one entry of the under-fire kind in the message log.
TEST_F(InstallGameTest, AHitOnThePlayersUnitReachesTheInterfaceInBothModes) {
    for (Mode mode : {Mode::Window, Mode::Headless}) {
        InstallGame(mode);
        world::ResetWorldState();
        // The log and the under-fire state outlive a round, so both are cleared before the hit;
        // otherwise the expected size of 1 could include an entry from the round before.
        world::ClearMessageLog();
        ingame::ResetUnderFire();
        world::PlayerSide = 1;
        world::tclovek* target = world::NewNumberedRecord<world::tclovek>(1);
        world::tclovek* shooter = world::NewNumberedRecord<world::tclovek>(2);
        ASSERT_TRUE(target != nullptr && shooter != nullptr);
        target->side = 1;
        shooter->side = 2;
        sim::CurrentSimHooks().NoteUnitHit(*target, *shooter);
        ASSERT_EQ(world::MessageLog->size(), 1u) << static_cast<int>(mode);
        EXPECT_EQ((*world::MessageLog)[0].kind, ingame::UnderFireLogKind) << static_cast<int>(mode);
        ingame::ResetUnderFire();
        world::ResetWorldState();
        UninstallGame();
    }
}

// The queued text holds the tick in six digits and then the three values in four digits each, each
// followed by a space: tick 42 with 2, 5 and 1 gives "000042>+0002 0005 0001 ".
TEST_F(InstallGameTest, TheWorldsCommandsReachTheCommandQueue) {
    sim::ClearCommandQueue();
    InstallGame(Mode::Headless);
    world::CurrentTick = 42;
    world::QueueDiplomacyCommand(2, 5, 1);
    sim::CommandText text;
    // The command is taken while the tick is still 42, the tick it is stamped with. The tick goes
    // back to 0 before the assertion, since a failed ASSERT leaves the test at once and would
    // leave 42 for the next one.
    const bool taken = sim::TakeDueCommand(text);
    world::CurrentTick = 0;
    ASSERT_TRUE(taken);
    EXPECT_EQ(text.View(), "000042>+0002 0005 0001 ");
    EXPECT_FALSE(sim::TakeDueCommand(text));
}

TEST_F(InstallGameTest, TheScriptsReadAndResetTheGameResult) {
    InstallGame(Mode::Headless);
    flow::GameResult = 4;
    // Swapping in an empty hook reads the installed one, which is then called directly and put
    // back, so that the uninstall below has something to remove.
    zorl::EndOfMissionHook installed = zorl::SetEndOfMissionHook({});
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed(), 4);
    zorl::SetEndOfMissionHook(installed);
    zorl::CurrentScriptHooks().ResetGameResult();
    EXPECT_EQ(flow::GameResult, 0);
    UninstallGame();
    EXPECT_FALSE(zorl::SetEndOfMissionHook({}));
}

// Without the game the group task calls answer -1, which marks that no task was allocated. The
// same answer is expected after the uninstall, so the default calls must be back by then.
TEST_F(InstallGameTest, TheScriptsAndTheSimulationReachTheTaskTable) {
    ai::McClearAll();
    EXPECT_EQ(zorl::CurrentGroupTaskCalls().McAllocate(), -1);
    InstallGame(Mode::Headless);
    zorl::GroupTaskCalls& calls = zorl::CurrentGroupTaskCalls();
    const int32_t handle = calls.McAllocate();
    // On a cleared table the first task gets handle 256 and lies in slot 0. Slot and handle are
    // different numbers, and the calls below take one or the other.
    ASSERT_EQ(handle, 256);
    // The priority is kept as a signed 8-bit value: 200 does not fit and is read back as 200 - 256
    // = -56.
    calls.McSetHeader(0, handle, zorl::McKind::Skirmish, 200);
    EXPECT_EQ(ai::McTasks.slots[0].priority, -56);
    EXPECT_EQ(sim::CurrentSimHooks().McTaskKind(handle), 7);
    // A unit of the task that gives up its order is told to its kind.
    std::vector<int32_t> dropped;
    // Slot and unit are packed into one number so that one comparison checks both: slot 0 and unit
    // 5 give 5, while slot 1 would give 10005.
    ai::McKindRowOf(ai::McKind::Skirmish).orderDropped = [&](int32_t slot, world::tmapobject& unit) {
        dropped.push_back(slot * 10000 + unit.id);
    };
    world::tclovek* unit = world::NewNumberedRecord<world::tclovek>(5);
    // The handle in the unit is its link to the task. From it the hook finds the slot and the kind
    // whose row is called.
    unit->taskHandle = handle;
    sim::CurrentSimHooks().McOnOrderDropped(*unit);
    EXPECT_EQ(dropped, std::vector<int32_t>{5});
    UninstallGame();
    EXPECT_EQ(zorl::CurrentGroupTaskCalls().McAllocate(), -1);
    // The replaced row refers to the local vector, so the rows must be put back before the test
    // ends and the vector is gone.
    ai::ResetMcKindRows();
    ai::McClearAll();
    world::ResetWorldState();
}

TEST_F(InstallGameTest, AVehicleAFactoryFinishedReachesTheSkirmishPlayer) {
    ai::McClearAll();
    InstallGame(Mode::Headless);
    zorl::GroupTaskCalls& calls = zorl::CurrentGroupTaskCalls();
    const int32_t handle = calls.McAllocate();
    calls.McSetHeader(0, handle, zorl::McKind::Skirmish, 1);
    // The skirmish state has to be created before it is fetched, because the pointer is
    // dereferenced without a check on the next line.
    calls.McSkirmishCreate(0);
    ai::McSkirmishState& state = *ai::McSkirmishStateOf(0);
    state.side = 1;
    // The vehicle below fits this group in all parts: chassis 1, control 1 and engine 1 are in the
    // group's lists, as is weapon 2, and its side 1 is that of the task. That is how vehicle 5
    // comes to be listed for the skirmish player.
    state.groups[0].chassis = {1};
    state.groups[0].controls = {1};
    state.groups[0].engines = {1};
    state.groups[0].weapons = {2};
    state.groups[0].defined = true;
    world::tvehicle* vehicle = world::NewNumberedRecord<world::tvehicle>(5);
    vehicle->side = 1;
    vehicle->chassis = 1;
    vehicle->engine = 1;
    vehicle->control = 1;
    vehicle->weapon = 2;
    sim::CurrentSimHooks().McOnVehicleConstructed(*vehicle);
    EXPECT_EQ(calls.McSkirmishVehicles(0, 1), std::vector<int32_t>{5});
    UninstallGame();
    ai::McClearAll();
    world::ResetWorldState();
}

TEST_F(InstallGameTest, TheSimulationsBlockedUnitsAndGiveWayAsksReachTheMoveTask) {
    ai::McClearAll();
    InstallGame(Mode::Headless);
    const int32_t handle = ai::McAllocate();
    ai::McTaskSlot& slot = ai::McTasks.slots[0];
    // The slot is filled by hand instead of through the script calls: handle and kind first, then
    // the units and the move set-up, and after that the simulation's hooks can find the task by
    // its handle.
    slot.handle = handle;
    slot.kind = ai::McKind::Move;
    ai::McSetUnits(0, nullptr, true);
    ai::McSetUpMove(0);
    world::tclovek* member = world::NewNumberedRecord<world::tclovek>(5);
    world::tclovek* blocker = world::NewNumberedRecord<world::tclovek>(6);
    member->taskHandle = handle;
    // The hook gets the task's handle and the unit, and the move task remembers the unit by its
    // number, here 5.
    sim::CurrentSimHooks().McNoteBlockedUnit(handle, *member);
    EXPECT_EQ(ai::McMoveStateOf(0)->stuckUnit, 5);
    // Two units of one side: the one in the way is asked to step aside.
    sim::CurrentSimHooks().McMoveAskToGiveWay(handle, *member, *blocker);
    ASSERT_NE(blocker->orders, nullptr);
    EXPECT_EQ(blocker->orders->letter, '4');
    UninstallGame();
    ai::McClearAll();
    world::ResetWorldState();
}

TEST_F(InstallGameTest, TheTargetChoiceAsksTheAttackTaskWhetherItMurders) {
    ai::McClearAll();
    InstallGame(Mode::Headless);
    const int32_t attack = ai::McAllocate();
    ai::McTaskSlot& slot = ai::McTasks.slots[0];
    slot.handle = attack;
    slot.kind = ai::McKind::Attack;
    // The flag is set while the local pointer still owns the state; after the move the slot owns
    // it and the local pointer is empty.
    auto state = std::make_unique<ai::McAttackState>();
    state->murder = true;
    slot.state = std::move(state);
    const int32_t custom = ai::McAllocate();
    ai::McTasks.slots[1].handle = custom;
    ai::McTasks.slots[1].kind = ai::McKind::Custom;
    // The answer has three outcomes: an attack task gives its murder flag, while a task of another
    // kind and a handle one step past the attack task's give no value. No value must not be
    // confused with false, which would mean an attack task that does not murder.
    EXPECT_EQ(sim::CurrentSimHooks().McAttackState(attack), std::optional<bool>(true));
    EXPECT_EQ(sim::CurrentSimHooks().McAttackState(custom), std::nullopt);
    EXPECT_EQ(sim::CurrentSimHooks().McAttackState(attack + ai::McHandleStep), std::nullopt);
    UninstallGame();
    ai::McClearAll();
}

TEST_F(InstallGameTest, TheWorldsHintsReachTheHintList) {
    shell::ClearHints();
    InstallGame(Mode::Headless);
    // The numbers all differ, so two arguments passed on in the wrong order would show in the
    // checks below.
    world::CurrentWorldHooks().AddHint(u"Deposit found", 30000, 2, 14, 9);
    ASSERT_EQ(shell::HintList.size(), 1u);
    // The hint is copied and the global list emptied before the checks, so nothing stays behind
    // for other tests whatever they find.
    const shell::THint hint = shell::HintList[0];
    shell::ClearHints();
    EXPECT_EQ(hint.text, u"Deposit found");
    EXPECT_EQ(hint.life, 30000);
    EXPECT_EQ(hint.kind, 2);
    EXPECT_EQ(hint.targetX, 14);
    EXPECT_EQ(hint.targetY, 9);
}

TEST_F(InstallGameTest, TheScriptsStopTheSoundsAndStepTheMusicOfTheGame) {
    WritePack("Data2.TVP", fixtures::PackOf("a.txt", {'a'}));
    engine::StartSoundUnit();
    const int32_t sound = engine::SoundSystem().AddTimedId(60000);
    std::vector<bool> steps;
    // The recording hook is set before the install and stays in place in headless mode. With a
    // window the install puts its own music step there, so this order would not work in that mode.
    platform::ScopedHook music(shell::SetUpdateMusicHook, [&steps](bool force) { steps.push_back(force); });
    InstallGame(Mode::Headless);
    zorl::ScriptHooks& hooks = zorl::CurrentScriptHooks();
    ASSERT_TRUE(engine::SoundSystem().IsPlaying(sound));
    hooks.StopAllSounds();
    EXPECT_FALSE(engine::SoundSystem().IsPlaying(sound));
    hooks.UpdateMusic(true);
    hooks.UpdateMusic(false);
    EXPECT_EQ(steps, (std::vector<bool>{true, false}));
    // Without a sound unit there is nothing to stop.
    engine::EndSoundUnit();
    // The check here is that the call returns normally after the sound unit has ended, so no
    // expectation follows it.
    hooks.StopAllSounds();
}

// The game tick reaches the view's tick in both modes; the game frame draws the view only where a window is. The
// scripts' reset of the game result and the music countdown's forced step reach the game flow and the main window.
TEST_F(InstallGameTest, TheGameTickAndFrameReachTheViewTheResultAndTheMusic) {
    for (const Mode mode : {Mode::Window, Mode::Headless}) {
        SCOPED_TRACE(mode == Mode::Window ? "window" : "headless");
        std::vector<std::string> view;
        std::vector<bool> music;
        const auto record = [&music](bool force) { music.push_back(force); };
        platform::ScopedHook musicHook(shell::SetUpdateMusicHook, record);
        InstallGame(mode);
        // Where a window is the game sounds' music step stands in the hook; the test's takes its place.
        shell::SetUpdateMusicHook(record);
        EXPECT_NE(dynamic_cast<GameFlowCalls*>(&flow::CurrentGameFlowHooks()), nullptr);
        // The installed stages are dropped after the install and two recording ones set, so the
        // list holds just the calls that come through the tick and the frame.
        render::ResetViewStages();
        render::ViewStages().updateGameOverlays = [&view] { view.push_back("ViewTick"); };
        render::ViewStages().updateMinimap = [&view](bool) { view.push_back("ViewFrame"); };
        // With the countdown at 1 a single tick uses it up and makes one forced music step, which
        // is the one true expected below in both modes.
        flow::MusicCountdown = 1;
        flow::GameTick();
        flow::GameFrame();
        EXPECT_EQ(view, mode == Mode::Window ? (std::vector<std::string>{"ViewTick", "ViewFrame"})
                                             : std::vector<std::string>{"ViewTick"});
        EXPECT_EQ(music, std::vector<bool>{true});
        // The frame passes its clock on to the renderer where there is a window; headless the
        // renderer's time stays 0.
        EXPECT_EQ(render::FrameTime, mode == Mode::Window ? flow::FrameClock : 0);
        flow::GameResult = 11;
        zorl::CurrentScriptHooks().ResetGameResult();
        EXPECT_EQ(flow::GameResult, 0);
        UninstallGame();
        EXPECT_EQ(dynamic_cast<GameFlowCalls*>(&flow::CurrentGameFlowHooks()), nullptr);
        // The recording stages refer to a vector local to this round, so they are removed before
        // it goes out of scope. The frame state is reset too, since the headless round that
        // follows expects a time of 0.
        render::ResetViewStages();
        render::ResetViewFrame();
        world::CurrentTick = 0;
    }
}

// The scripts' campaign built-ins reach the game flow's store, set by set, and the gamma built-ins the stored
// settings.
TEST_F(InstallGameTest, TheScriptsReachTheCampaignStoreAndTheStoredGamma) {
    InstallGame(Mode::Headless);
    zorl::ScriptHooks& hooks = zorl::CurrentScriptHooks();
    flow::ClearCampaignStores();
    zorl::tvar value{};
    zorl::set_var_int(value, 7);
    // The result tells whether the name was already stored: false for "Gold" the first time, true
    // for "gold" the second, because case does not count in names. The set does count, so set 1
    // does not know the name.
    EXPECT_FALSE(hooks.StoreVariable("Gold", value, 0));
    EXPECT_TRUE(hooks.StoreVariable("gold", value, 0));
    EXPECT_TRUE(flow::HasStoredVariable("GOLD", 0));
    EXPECT_TRUE(hooks.HasStoredVariable("gold", 0));
    EXPECT_FALSE(hooks.HasStoredVariable("gold", 1));
    zorl::tvar fetched{};
    EXPECT_TRUE(hooks.FetchStoredVariable("gold", fetched, 0));
    EXPECT_EQ(zorl::var_to_int(fetched), 7);

    zorl::tvar none{};
    zorl::set_var_empty_list(none);
    // An empty list is still stored: the name then exists in set 1 with a count of 0, and fetching
    // character 1 from it fails.
    EXPECT_FALSE(hooks.StoreCharacters("team", none, 1));
    EXPECT_TRUE(flow::HasStoredCharacters("team", 1));
    EXPECT_TRUE(hooks.HasStoredCharacters("team", 1));
    EXPECT_EQ(hooks.CountStoredCharacters("team", 1), 0);
    world::thumancreate record;
    EXPECT_FALSE(hooks.FetchStoredCharacter("team", record, 1, 1));

    const std::string path = tree.Folder() + "camp.txt";
    hooks.SaveCampaignStore(path, 0, true);
    // The prefix compared is 11 characters long, exactly the length of "VARIABLES 1".
    EXPECT_EQ(flow::CampaignStoreText(0).substr(0, 11), "VARIABLES 1");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(hooks.DeleteStoredVariable("gold", 0));
    EXPECT_FALSE(flow::HasStoredVariable("gold", 0));
    EXPECT_TRUE(hooks.DeleteStoredCharacters("team", 1));
    EXPECT_FALSE(flow::HasStoredCharacters("team", 1));
    // The script values are released by hand, the one fetched from the store and the empty list
    // alike.
    zorl::finalize_var(fetched);
    zorl::finalize_var(none);

    shell::GammaSettings = {4, 9};
    EXPECT_EQ(hooks.StoredBrightness(), 4);
    EXPECT_EQ(hooks.StoredGamma(), 9);
    shell::GammaSettings = {};
    flow::ClearCampaignStores();
}

// The second install is refused even for another mode, and the failure leaves the first
// installation in place, as the wait queries show. TearDown then uninstalls it.
TEST_F(InstallGameTest, InstallingTwiceIsAnAssertionFailure) {
    InstallGame(Mode::Headless);
    EXPECT_THROW(InstallGame(Mode::Window), platform::AssertionError);
    EXPECT_NE(dynamic_cast<GameWaitQueries*>(&zorl::ScriptWaitQueries()), nullptr);
}

// The world's turns start through the simulation's step activity: facing 0 towards a target in direction 2, the
// unit turns right (code 8), towards facing 1, for the length the world gives.
TEST_F(InstallGameTest, TheWorldsTurnToFaceStartsATurnOfTheSimulation) {
    // These two records are made outside the unit-making helpers and released by hand at the end
    // of the test.
    world::tclovek& unit = *world::NewNumberedRecord<world::tclovek>(0);
    world::tclovek& target = *world::NewNumberedRecord<world::tclovek>(0);
    unit.x = 5;
    unit.y = 5;
    const world::HexPos at = world::StepHex({5, 5}, 2, 3);
    target.x = at.x;
    target.y = at.y;
    // The round without the game must come first, because nothing in the loop uninstalls it. It
    // shows what the world does alone: activity and length are set, but moveDir and state stay 0.
    for (const bool installed : {false, true}) {
        if (installed) InstallGame(Mode::Headless);
        // The round before leaves the unit in a turn, so all the fields the turn writes or reads
        // are put back before the next call.
        unit.dir = 0;
        unit.activity = world::actIdle;
        unit.moveDir = 0;
        unit.state = 0;
        EXPECT_FALSE(world::TurnToFace(unit, target, 9));
        EXPECT_EQ(unit.activity, world::actTurnRight);
        EXPECT_EQ(unit.activityValue1, 9);
        EXPECT_EQ(unit.moveDir, installed ? 1 : 0) << installed;
        EXPECT_EQ(unit.state, installed ? world::TrafficState::Moving : 0) << installed;
    }
    world::ReleaseObjectRecord(&unit);
    world::ReleaseObjectRecord(&target);
}

// The debug overlay's modes 5, 6, 14 and 15 show the path search's tables: the walker cost and goal byte, the vehicle
// ones at facing 6.
TEST_F(InstallGameTest, TheDebugOverlayReadsThePathSearchsTables) {
    InstallGame(Mode::Headless);
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    sim::tpathsearch& search = sim::PathSearch();
    sim::ResetWalkerSearch(search);
    search.Cost(3, 4) = 77;
    search.Goal(3, 4) = 12;
    EXPECT_EQ(hooks.PathSearchDebugValue(5, 3, 4), 77);
    EXPECT_EQ(hooks.PathSearchDebugValue(6, 3, 4), 12);
    // Hex (4, 4) was not written after the reset, so it shows the values a fresh table holds:
    // 0x7FFF as cost and 255 as goal.
    EXPECT_EQ(hooks.PathSearchDebugValue(5, 4, 4), 0x7FFF);
    EXPECT_EQ(hooks.PathSearchDebugValue(6, 4, 4), 255);
    // Walkers and vehicles use the same search object, so the walker values are checked before
    // this reset prepares it for vehicles.
    sim::ResetVehicleSearch(search);
    search.Cost(3, 4, 6) = 88;
    search.Goal(3, 4, 6) = 9;
    // A different goal is stored at facing 2 so that reading the wrong facing would give 1 instead
    // of the expected 9.
    search.Goal(3, 4, 2) = 1;
    EXPECT_EQ(hooks.PathSearchDebugValue(14, 3, 4), 88);
    EXPECT_EQ(hooks.PathSearchDebugValue(15, 3, 4), 9);
    // Other modes, and hexes beyond the largest grid, have no value.
    EXPECT_EQ(hooks.PathSearchDebugValue(7, 3, 4), 0);
    // A column of 300 and a row of -5 lie outside the tables, so the hook must check the range
    // before it reads and answers 0.
    EXPECT_EQ(hooks.PathSearchDebugValue(5, 300, 4), 0);
    EXPECT_EQ(hooks.PathSearchDebugValue(15, 3, -5), 0);
}

}  // namespace
}  // namespace wiring

namespace wiring {
namespace {

// The renderer's pictures of a record: made through the world's hooks, freed with it, their area repainted.
TEST_F(InstallGameTest, AnObjectRemovedThroughTheWorldReleasesBothPicturesAndQueuesTheirArea) {
    InstallGame(Mode::Window);
    engine::ResetRedrawRects();
    auto* human = world::NewNumberedRecord<world::tclovek>(0);
    ASSERT_NE(human, nullptr);
    human->kind = world::ObjectKind::Human;
    // The count is taken relative to the pictures already alive, so others in the register do not
    // disturb the check.
    const size_t live = render::RegPicLog().Objects().size();
    human->pic1 = world::CurrentWorldHooks().CreateRegPic("human");
    human->pic2 = world::CurrentWorldHooks().CreateRegPic("human");
    ASSERT_EQ(render::RegPicLog().Objects().size(), live + 2);
    // The two areas overlap and are queued as one rectangle around both: left min(10, 16) = 10,
    // top min(10, 12) = 10, right max(20, 30) = 30, bottom max(20, 24) = 24. A second pop must
    // therefore find nothing.
    static_cast<render::TRegPic*>(human->pic1.get())->bounds = {10, 10, 20, 20};
    static_cast<render::TRegPic*>(human->pic2.get())->bounds = {16, 12, 30, 24};
    world::RemoveGameObject(*human, false);
    EXPECT_EQ(render::RegPicLog().Objects().size(), live);
    core::Rectangle r;
    ASSERT_TRUE(engine::PopOrRect(r));
    EXPECT_EQ(r, (core::Rectangle{10, 10, 30, 24}));
    EXPECT_FALSE(engine::PopOrRect(r));

    // A record freed without the removal still gives its pictures back through the release hook.
    auto* other = world::NewNumberedRecord<world::tclovek>(0);
    other->pic1 = world::CurrentWorldHooks().CreateRegPic("other");
    world::ReleaseObjectRecord(other);
    EXPECT_EQ(render::RegPicLog().Objects().size(), live);
}

}  // namespace
}  // namespace wiring

namespace wiring {
namespace {

// The world's palette calls reach the drawing's palettes: a human made in the installed game has its own coloured
// copies, the asset tables colour their flags through the same ramp, and a mission start re-prepares them.
TEST_F(InstallGameTest, AHumanMadeInTheInstalledGameGetsItsPalettes) {
    world::ResetWorldState();
    fixtures::LoadTinyRules();
    fixtures::MakeFlatMapOf(12, 12);
    engine::ScreenIs565 = true;
    // The human's face is drawn from a small face kit.
    fixtures::MemoryPack faces(fixtures::MemoryPack::Of::FacePack);
    for (const char* type : {"male\\", "female\\"}) fixtures::PutFaceKit(faces, type, fixtures::SmallFaceKit());
    InstallGame(Mode::Headless);
    std::vector<uint16_t> grey(512);
    // Each entry gets its own step of 0x0841, cut to 16 bits: entry 31 is 0xFFDF, entry 32 wraps
    // to 0x0820 and entry 200 is 0x72C8. The pattern makes it visible which entries were
    // recoloured.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint16_t(i * 0x0841);
    auto* base = new uint16_t[512];
    std::copy(grey.begin(), grey.end(), base);
    // The palette takes over the heap array, so the test does not delete it and compares against
    // its own copy in grey. It must be in place before the human is made, since the human's
    // palettes are copied from it.
    engine::GeneralAssetTables().byName[engine::GraphicsFolder("people") + "figurky2"].palette.Adopt(base);
    world::DefSides.side[1].color = 0x000000C8;

    world::tclovek& human = fixtures::MakeHuman({1, 1, 4, 4, 0}, fixtures::tiny::Soldier);
    EXPECT_TRUE(human.portrait);
    const render::ObjectPalettes* palettes = render::PalettesOf(human);
    ASSERT_NE(palettes, nullptr);
    ASSERT_NE(palettes->dummy, nullptr);
    std::vector<uint16_t> ramp(512);
    render::FillRampSlot(ramp.data(), 1, 0x000000C8);
    // The side's ramp covers entries 1 to 24, the end of the range being exclusive. Entry 200 lies
    // outside it and must keep the grey of the base palette.
    EXPECT_TRUE(std::equal(ramp.begin() + 1, ramp.begin() + 25, palettes->dummy + 1));
    EXPECT_EQ(palettes->dummy[200], grey[200]);

    std::vector<uint16_t> direct(512);
    // Slot 1 is the same ramp written out as entries 1 to 24. All 512 entries are compared, so a
    // write outside that range by either function would show as well.
    engine::fill_color_ramp(direct.data(), 1, 24, 1.0, 0x000000C8);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), direct.begin())) << "the asset tables' ramp";

    world::DefSides.side[1].color = 0x0000C800;
    // Changing the side's colour does not by itself touch the copies already made; the
    // re-preparation does. The human's palettes are looked up again afterwards instead of through
    // the earlier pointer.
    flow::CurrentPaletteHooks().reprepare_all_palettes();
    render::FillRampSlot(ramp.data(), 1, 0x0000C800);
    EXPECT_TRUE(std::equal(ramp.begin() + 1, ramp.begin() + 25, render::PalettesOf(human)->dummy + 1));
    // The fixture's TearDown does not reset the world, the face types or the pixel format, so the
    // test does it itself.
    world::ResetWorldState();
    render::FreeFaceTypes();
    engine::ScreenIs565 = false;
}

}  // namespace
}  // namespace wiring
