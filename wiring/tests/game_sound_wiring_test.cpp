// The game sounds in the running game: each of the simulation's, the world's, the scripts' and the game flow's sound
// calls, the drawing's explosion sounds, the main window's volumes and music hooks and the mission start's environment
// sounds reach the game sounds where a window is, and headless they play nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "core/text_sources.h"
#include "engine/dialog_cells.h"
#include "engine/music_cells.h"
#include "engine/sound_system.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_tick.h"
#include "platform/scoped_hook.h"
#include "render/explosion_effects.h"
#include "script/script_hooks.h"
#include "shell/main_window.h"
#include "simulation/sim_hooks.h"
#include "sounds/ambient_sounds.h"
#include "sounds/env_sounds.h"
#include "sounds/music.h"
#include "sounds/plain_sounds.h"
#include "sounds/sound_volumes.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_effects.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

// Sets up one human, one vehicle and one building whose rules name known sounds, so each hook call
// has a predictable file name. RecordingSoundCalls notes what is asked for, and each test installs
// the game itself, because the mode is what it compares.
class GameSoundWiring : public ::testing::Test {
protected:
    void SetUp() override {
        world::ResetWorldState();
        // The rule tables are copied whole, since the lines below overwrite single entries that
        // other tests may read; TearDown puts the copies back.
        savedVehicles = world::DefVehicles;
        savedHuman = world::DefHuman;
        savedBuildings = world::DefBuildings;
        world::DefBuildings.building[3].ident = "ar_depot";
        // The chassis and engine names are joined: "am_lw" and "_comb" become am_lw_comb.wav in
        // the folder "am", which goes with nation 1.
        world::DefVehicles.chassis[1].soundName = "am_lw";
        world::DefVehicles.engine[1].soundName = "_comb";
        world::DefVehicles.weapon[5].soundName = "mg_fire";
        world::DefHuman.humanClass[2].soundName = "tools";
        human = world::NewNumberedRecord<world::tclovek>(3);
        human->nation = 1;
        human->humanClass = 2;
        // The recorded position is a tenth of these: 250 and 130 are expected as 25 and 13.
        human->screenX = 250;
        human->screenY = 130;
        vehicle = world::NewNumberedRecord<world::tvehicle>(4);
        vehicle->nation = 1;
        vehicle->chassis = 1;
        vehicle->engine = 1;
        vehicle->weapon = 5;
        building = world::NewNumberedRecord<world::tbuilding>(5);
        // Nation 2 with the vehicle's weapon 5 shows that the folder follows the object's nation:
        // the same mg_fire.wav is expected under "ar" here and under "am" for the vehicle.
        building->nation = 2;
        building->buildingType = 3;
        building->turretWeapon = 5;
    }
    void TearDown() override {
        // The hooks go first, so none of the resets below can call into the game sounds.
        UninstallGame();
        engine::QueuedScriptSound.clear();
        engine::DialogSoundId = -1;
        ForgetMusic();
        core::ResetTextSources();
        core::ResetRandomStreams();
        world::DefVehicles = savedVehicles;
        world::DefHuman = savedHuman;
        world::DefBuildings = savedBuildings;
        world::ResetWorldState();
    }

    // What the sound calls were asked: the names played, then the ids stopped now ("-") and softly ("~"), then
    // "stop all" for each stop of every sound.
    std::vector<std::string> Asked() const {
        // The result is grouped by kind, not by time: a stop asked for before a play still comes
        // after it in the list, so the cases do not check the order between kinds.
        std::vector<std::string> asked = sounds.Names();
        for (int32_t id : sounds.stoppedAtOnce) asked.push_back("-" + std::to_string(id));
        for (int32_t id : sounds.stoppedSoftly) asked.push_back("~" + std::to_string(id));
        for (int32_t i = 0; i < sounds.stopAlls; ++i) asked.push_back("stop all");
        return asked;
    }

public:
    // The game sounds' state of the run back to its start.
    static void ForgetMusic() {
        // These are globals that installing and uninstalling are not relied on to clear, so the
        // tests also call this between modes, where SetUp and TearDown do not run.
        engine::MusicState = {};
        engine::GameMusicMode = false;
        engine::MusicClass = 0;
        engine::AmbientSounds.clear();
        engine::EnvSounds = {};
        flow::MusicCountdown = 0;
    }

    // What the cases reach.
    fixtures::RecordingSoundCalls sounds;
    world::tdefvehicles savedVehicles;
    world::tdefhuman savedHuman;
    world::tdefbuildings savedBuildings;
    world::tclovek* human = nullptr;
    world::tvehicle* vehicle = nullptr;
    world::tbuilding* building = nullptr;
};

TEST_F(GameSoundWiring, TheSimulationsSpecialSoundPlaysAtTheObjectWhereAWindowIsAndHeadlessNothing) {
    InstallGame(Mode::Window);
    sim::CurrentSimHooks().PlaySpecialSound(*human, 5);
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0].name, "Effects\\Nature\\TigerAttack.wav");
    EXPECT_EQ(sounds.plays[0].position, std::make_pair(25, 13));
    // The id of the play is kept in the object's slot, which is how a later stop finds the sound.
    EXPECT_EQ(human->sounds[world::SoundSlot::Special], sounds.plays[0].id);
    UninstallGame();

    // The window half filled this slot; with -1 put back, the last check can tell whether the
    // headless call wrote to it.
    human->sounds[world::SoundSlot::Special] = -1;
    InstallGame(Mode::Headless);
    sim::CurrentSimHooks().PlaySpecialSound(*human, 5);
    // The count is still the one play of the window half, as the recorder was not cleared.
    EXPECT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(human->sounds[world::SoundSlot::Special], -1);
}

// One row of the table below: a call and the exact list Asked() must return in each mode.
struct WiredCall {
    const char* name;
    std::function<void(GameSoundWiring&)> call;
    std::vector<std::string> window;    // what a window's game asks
    std::vector<std::string> headless;  // what a headless game asks
};

TEST_F(GameSoundWiring, EveryCallReachesTheGameSoundsWhereAWindowIs) {
    using F = GameSoundWiring;
    // The calls take the fixture as a GameSoundWiring&. Protected members cannot be reached
    // through a base reference from the derived test class, so whatever a row uses must be public
    // in the fixture. Slots of the three objects are not reset between rows, so a row that stops a
    // sound by its slot writes the id itself first.
    const std::vector<WiredCall> cases = {
        {"detection",
         [](F&) { sim::CurrentSimHooks().PlayDetectionSound(0); },
         {"Effects\\Explosions\\Detection\\Detection.wav"},
         {}},
        {"creature",
         [](F& t) { sim::CurrentSimHooks().PlayCreatureSound(*t.human, 1); },
         {"Effects\\Nature\\ApemanYell.wav"},
         {}},
        {"engine",
         [](F& t) { sim::CurrentSimHooks().PlayVehicleEngineSound(*t.vehicle); },
         {"Effects\\Vehicles\\am\\am_lw_comb.wav"},
         {}},
        {"engine stop",
         [](F& t) {
             // The planted id comes back as "~40", a soft stop; each row uses another number, so a
             // stop of the wrong sound shows.
             t.vehicle->sounds[world::SoundSlot::Engine] = 40;
             sim::CurrentSimHooks().StopVehicleEngineSound(*t.vehicle);
         },
         {"~40"},
         {}},
        {"human weapon",
         [](F& t) { sim::CurrentSimHooks().PlayHumanWeaponSound(*t.human); },
         {"Effects\\People\\Weapons\\am\\tools.wav"},
         {}},
        {"vehicle weapon",
         [](F& t) { sim::CurrentSimHooks().PlayVehicleWeaponSound(*t.vehicle); },
         {"Effects\\Vehicles\\am\\mg_fire.wav"},
         {}},
        {"building weapon",
         [](F& t) { sim::CurrentSimHooks().PlayBuildingWeaponSound(*t.building); },
         {"Effects\\Vehicles\\ar\\mg_fire.wav"},
         {}},
        {"weapon stop",
         [](F& t) {
             t.human->sounds[world::SoundSlot::Weapon] = 41;
             sim::CurrentSimHooks().StopWeaponSound(*t.human);
         },
         {"~41"},
         {}},
        {"building restart",
         [](F& t) {
             // A restart both plays the building's sound and stops the old one at once, hence a
             // name and "-42".
             t.building->sounds[world::SoundSlot::Engine] = 42;
             sim::CurrentSimHooks().RestartBuildingSound(*t.building);
         },
         {"Effects\\Buildings\\select\\_depot.wav", "-42"},
         {}},
        {"object removal",
         [](F& t) {
             // All four slots are filled, so a slot skipped by the removal would be missing from
             // the list.
             t.vehicle->sounds = {43, 44, 45, 46};
             world::CurrentWorldHooks().StopObjectSounds(*t.vehicle);
         },
         {"-43", "-44", "-45", "-46"},
         {}},
        {"radio",
         [](F& t) {
             // The line's own file is listed as held, yet the expected play is the radio effect
             // and not the line.
             t.sounds.held = {"Dialogs\\Am\\01\\01_r.wav"};
             zorl::CurrentScriptHooks().PlayRadioSound("Am\\01\\01_r");
         },
         {"Effects\\People\\Radio.wav"},
         {}},
        {"named sound",
         [](F&) { zorl::CurrentScriptHooks().PlayNamedSound("Dialogs\\Am\\say.wav"); },
         {"Dialogs\\Am\\say.wav"},
         {}},
        {"sound file", [](F&) { zorl::CurrentScriptHooks().PlaySoundFile("Effects\\x.wav"); }, {"Effects\\x.wav"}, {}},
        {"the scripts stop all", [](F&) { zorl::CurrentScriptHooks().StopAllSounds(); }, {"stop all"}, {"stop all"}},
        {"queued script sound",
         [](F&) {
             // The sound waits in a global until the game flow's hook plays it; headless, the same
             // call plays nothing.
             engine::QueuedScriptSound = "Effects\\q.wav";
             flow::CurrentGameFlowHooks().PlayQueuedScriptSound();
         },
         {"Effects\\q.wav"},
         {}},
        {"dialogue line stop",
         [](F&) {
             engine::DialogSoundId = 47;
             flow::CurrentGameFlowHooks().StopDialogLine();
         },
         {"-47"},
         {}},
        {"the clean-up stops all",
         [](F&) {
             // The queue is filled before the stop and played after it. With only "stop all"
             // expected, the stop must also have dropped the queued name.
             engine::QueuedScriptSound = "Effects\\q.wav";
             flow::CurrentGameFlowHooks().StopAllSounds();
             flow::CurrentGameFlowHooks().PlayQueuedScriptSound();
         },
         {"stop all"},
         {"stop all"}},
        {"explosion",
         [](F&) { render::CurrentEffectSoundHooks().PlayExplosionSound("GunHit\\a.wav", true, 300, 200); },
         {"Effects\\Explosions\\GunHit\\a.wav"},
         {}},
        {"ambient sounds at the start",
         [](F&) {
             // The area's name carries the sound: what follows "#SND#" is the file, here wind.wav
             // under Effects\Nature.
             world::NewArea("#SND#wind.wav", 0, false, world::NoAreaShortcut, 0, 0, 1, 1);
             flow::CurrentGameFlowHooks().StartAmbientSounds();
         },
         {"Effects\\Nature\\wind.wav"},
         {}},
        {"ambient sounds stopped at the clean-up",
         [](F&) {
             engine::AmbientSounds = {{48, 1}};
             flow::CurrentGameFlowHooks().StopAmbientSounds();
         },
         {"-48"},
         {}},
        {"the music stops at the reset",
         [](F&) {
             engine::MusicState.musicId = 49;
             flow::CurrentGameFlowHooks().StopMusic();
         },
         {"~49"},
         {}},
        {"the tick's forced music step",
         [](F&) { flow::CurrentGameFlowHooks().ForcedMusicStep(); },
         {"hudba\\Menu.wav"},
         {}},
        {"the scripts' music step", [](F&) { zorl::CurrentScriptHooks().UpdateMusic(true); }, {"hudba\\Menu.wav"}, {}},
        {"the main window's music step", [](F&) { shell::UpdateMusic(true); }, {"hudba\\Menu.wav"}, {}},
        {"the environment sounds of the tick",
         [](F&) {
             // A fixed seed makes the random draws the same in each run, so this row cannot pass
             // or fail by chance.
             core::SeedRandomStreams(3);
             fixtures::MakeFlatMapOf(10, 10, "04");
             world::ViewOrigin = {0, 0, 36, 24, 36, 24};
             engine::EnvSoundCategory& water = engine::EnvSounds.categories[engine::EnvSoundCategoryOf::Water];
             // Count, total weight and first weight are all 1, so a draw from this category can
             // only give "lap".
             water.count = water.totalWeight = water.weights[0] = 1;
             water.names[0] = "lap";
             engine::EnvSounds.perTenSeconds = 350;
             flow::CurrentGameFlowHooks().EnvironmentSoundsTick();
         },
         {"Effects\\Environment\\lap.wav"},
         {}},
    };
    // Each row gets a game of its own in each mode, so no row depends on hooks or music left by
    // another.
    for (const Mode mode : {Mode::Window, Mode::Headless}) {
        for (const WiredCall& c : cases) {
            SCOPED_TRACE(std::string(mode == Mode::Window ? "window: " : "headless: ") + c.name);
            InstallGame(mode);
            // Cleared after the install, so that only what the row's own call asks for is
            // compared.
            sounds.plays.clear();
            sounds.stoppedAtOnce.clear();
            sounds.stoppedSoftly.clear();
            sounds.timedIds.clear();
            sounds.stopAlls = 0;
            c.call(*this);
            // The whole list is compared, so an extra sound fails the row just as a missing one
            // does.
            EXPECT_EQ(Asked(), mode == Mode::Window ? c.window : c.headless);
            UninstallGame();
            // Rows leave a queued name, music state, areas or a map behind; unless they are
            // cleared, the wind area or the water map could sound in a later row.
            engine::QueuedScriptSound.clear();
            ForgetMusic();
            world::FreeAllAreas();
            world::FreeMapGrid(world::MapGrid);
        }
    }
}

// The music through the installed game: the main window's mode switches it between the menus and the game; once a
// game is prepared the class the scripts ask for picks its track; the scripts ask whether music plays. Headless no
// hook is set and no music plays.
TEST_F(GameSoundWiring, TheMusicFollowsTheMainWindowsModeAndTheScriptsClassWhereAWindowIs) {
    world::MusicCount = 1;
    // The one track has 0 and 1 as its first two values, matching the count set at [0][1];
    // MusicClass 1 below then picks it, giving hudba\fight.wav.
    world::DefMusic[1] = {0, 1, "fight"};
    world::MusicCategoryCount = {};
    world::MusicCategoryCount[0][1] = 1;
    sounds.defaultLength = 100000;
    for (const Mode mode : {Mode::Window, Mode::Headless}) {
        SCOPED_TRACE(mode == Mode::Window ? "window" : "headless");
        // The window pass leaves GameMusicMode true and a track playing, which would spoil the
        // headless checks.
        ForgetMusic();
        sounds.plays.clear();
        InstallGame(mode);
        shell::SetMusicMode(true);
        flow::CurrentGameFlowHooks().StartAmbientSounds();
        engine::MusicClass = 1;
        zorl::CurrentScriptHooks().UpdateMusic(true);
        if (mode == Mode::Window) {
            EXPECT_TRUE(engine::GameMusicMode);
            EXPECT_EQ(sounds.Names(), std::vector<std::string>{"hudba\\fight.wav"});
            EXPECT_TRUE(zorl::CurrentScriptHooks().IsMusicPlaying());
        } else {
            EXPECT_FALSE(engine::GameMusicMode);
            EXPECT_TRUE(sounds.plays.empty());
            // With a track name planted, the false answer must come from the headless hook and not
            // merely from an empty music state.
            engine::MusicState.trackName = "x.wav";
            EXPECT_FALSE(zorl::CurrentScriptHooks().IsMusicPlaying());
        }
        UninstallGame();
    }
    world::ResetWorldState();
}

// The mission start's environment sounds reach the game sounds' table where a window is; the clean-up silences the
// music with the countdown in both modes.
TEST_F(GameSoundWiring, TheMissionStartLoadsTheEnvironmentSoundsWhereAWindowIs) {
    // The map is written "Am05cont" here and asked for as "am05CONT" below, so the 6 is found only
    // if letter case is ignored.
    const std::string file = "MAP Am05cont PER_10_SEC 6 WATER 1 2 lap -1";
    core::SetGamePakEntryReader([&file](std::string_view name) -> core::EntryBytes {
        // Other names are answered as absent, so nothing but this text can supply the values.
        if (name != "data\\env_sounds.txt") return std::nullopt;
        return std::vector<uint8_t>(file.begin(), file.end());
    });
    for (const Mode mode : {Mode::Window, Mode::Headless}) {
        SCOPED_TRACE(mode == Mode::Window ? "window" : "headless");
        ForgetMusic();
        InstallGame(mode);
        flow::LoadEnvironmentSounds("am05CONT");
        // ForgetMusic has just emptied the table, so the headless 0 means that nothing was loaded.
        EXPECT_EQ(engine::EnvSounds.perTenSeconds, mode == Mode::Window ? 6 : 0);
        flow::EndGameCleanup();
        // The countdown was set to 0 at the top of the pass, so the 1 is written during it, in
        // both modes.
        EXPECT_EQ(flow::MusicCountdown, 1);
        UninstallGame();
    }
    world::ResetWorldState();
}

// A line of the scripts: where a window is, a timed id stands in for a line without a voice and becomes the
// dialogue record; headless the scripts' neutral answer (-1, no line) stays, and nothing is recorded. The text is
// cleaned in both modes, as the message log of either keeps it.
TEST_F(GameSoundWiring, ADialogueLineIsTimedWhereAWindowIsAndNoLineHeadless) {
    InstallGame(Mode::Window);
    const int32_t id = zorl::CurrentScriptHooks().PlayDialogLine(*human, "?", u"abcde", false);
    // The id returned, the id timed and DialogSoundId must be one and the same, since
    // StopDialogLine later stops the line by that record.
    EXPECT_EQ(sounds.timedIds, (std::vector<std::pair<int32_t, int32_t>>{{id, 1350}}));
    EXPECT_EQ(engine::DialogSoundId, id);
    // The bracketed part goes and so do the spaces around it: " a (b) c " leaves "a c", with a
    // single space between.
    EXPECT_EQ(zorl::CurrentScriptHooks().CleanDialogText(u" a (b) c "), u"a c");
    UninstallGame();

    // The window half recorded its id here, so it is put back to "no line" for the headless check
    // to mean anything.
    engine::DialogSoundId = -1;
    InstallGame(Mode::Headless);
    EXPECT_EQ(zorl::CurrentScriptHooks().PlayDialogLine(*human, "?", u"abcde", false), -1);
    // Still the single entry of the window half: headless, no further id was timed.
    EXPECT_EQ(sounds.timedIds.size(), 1u);
    EXPECT_EQ(engine::DialogSoundId, -1);
    EXPECT_EQ(zorl::CurrentScriptHooks().CleanDialogText(u" a (b) c "), u"a c");
}

// The main window reads the volumes through the hook the window's game sets; headless none is set.
TEST_F(GameSoundWiring, TheMainWindowReadsTheVolumesWhereAWindowIs) {
    // The hook writes these global volumes, so they are kept here and put back at the end.
    const std::array<int32_t, 3> saved = {engine::MusicVolume, engine::EffectsVolume, engine::SpeechVolume};
    // The setter hands back the hook it replaces, so the current one is read by swapping in an
    // empty hook and then restoring it. For that moment no hook is set, so nothing may ask for the
    // volumes in between.
    auto installed = [] {
        shell::LoadSoundVolumesHook hook = shell::SetLoadSoundVolumesHook({});
        shell::SetLoadSoundVolumesHook(hook);
        return hook;
    };
    InstallGame(Mode::Window);
    const shell::LoadSoundVolumesHook hook = installed();
    ASSERT_TRUE(hook);
    // A marker value: when it reads -400 afterwards, the hook itself must have written it.
    engine::MusicVolume = 7;
    hook();
    EXPECT_EQ(engine::MusicVolume, -400);
    UninstallGame();
    // Uninstalling has to clear the hook, or the headless check below could see the one left by
    // the window's game.
    EXPECT_FALSE(installed());
    InstallGame(Mode::Headless);
    EXPECT_FALSE(installed());
    engine::MusicVolume = saved[0];
    engine::EffectsVolume = saved[1];
    engine::SpeechVolume = saved[2];
}

}  // namespace
}  // namespace wiring
