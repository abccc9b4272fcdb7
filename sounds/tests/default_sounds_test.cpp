// The default sound pack against the game sounds: every file the operations ask for over the default rules (each
// special code, control, selection weapon, building type and activity, chassis and engine, weapon, class and the
// fixed effects) is in "Data2", and every explosion kind's folder holds a sound to pick. The default music table's
// tracks and the menus' track are there, long enough to be streamed; the default game pack's mission start loads its
// map's environment sounds, whose files are there too, and Outpost starts its ambient sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/random_streams.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "core/wav_file.h"
#include "engine/sound_system.h"
#include "gameflow/flow_cells.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/main_definitions.h"
#include "gameflow/mission_start.h"
#include "platform/scoped_hook.h"
#include "render/explosion_effects.h"
#include "sounds/ambient_sounds.h"
#include "sounds/dialog_lines.h"
#include "sounds/env_sounds.h"
#include "sounds/music.h"
#include "sounds/object_sounds.h"
#include "sounds/plain_sounds.h"
#include "sounds/tests/sounds_fixture.h"
#include "world/activity_codes.h"
#include "world/rules_effects.h"
#include "world/rules_loader.h"

namespace engine {
namespace {

// Pairs the real sound pack with the fixture's recorder: the operations run against the recorder,
// which notes the names they ask for, and the pack is used just to look files up.
class DefaultSoundsTest : public GameSoundsTest {
protected:
    void SetUp() override {
        GameSoundsTest::SetUp();
        LoadDefaultRules();
        const std::string pack = TREV_SOUND_PACK;
        // The path loses its last four characters, so one that ends in a dot and three letters is
        // passed without its extension.
        pak = std::make_unique<core::TPak>("sound", "", "|" + pack.substr(0, pack.size() - 4));
    }
    void TearDown() override {
        // The pack is released before the base fixture is taken down, the reverse of the order in
        // SetUp.
        pak.reset();
        GameSoundsTest::TearDown();
    }

    // Every name played so far; the object's slots are emptied for the next call.
    void Take(world::tmapobject& object) {
        // Called after each operation under test. The names go into a set, so a repeated one costs
        // nothing, and the slots return to -1 so that the next operation meets no id left by this
        // one.
        for (const fixtures::RecordingSoundCalls::Played& p : sounds.plays) asked.insert(p.name);
        sounds.plays.clear();
        object.sounds.fill(-1);
    }

    std::unique_ptr<core::TPak> pak;
    // Grows over the whole test and is compared with the pack once, at the end.
    std::set<std::string> asked;
};

// Walks the rule tables with one human, one vehicle and one building whose fields are rewritten
// for each case. Entries with an empty ident or name are skipped as unfilled. A new operation that
// plays a sound by rule needs its own step here, or its files go unchecked.
TEST_F(DefaultSoundsTest, EveryNameTheRulesCanAskForIsInThePack) {
    world::tclovek& human = *Put<world::tclovek>(0, 1, 2, 2);
    world::tvehicle& vehicle = *Put<world::tvehicle>(0, 1, 3, 3);
    world::tbuilding& building = *Put<world::tbuilding>(0, 1, 4, 4);

    for (int32_t code = 0; code <= 10; ++code) {
        PlaySpecialSound(human, code);
        Take(human);
    }
    // The detection sound fills no object slot, so the Take after the creature's sound collects
    // both names.
    PlayDetectionSound(false);
    PlayCreatureSound(human, ApemanYellKind);
    Take(human);
    // Added by name because PlayRadioSound plays the crackle only before a line whose voice file
    // is found.
    asked.insert(std::string(RadioSoundName));

    for (int32_t control = 1; control <= 5; ++control) {
        // Five controls by five weapons give 25 vehicle cases. The building's sound does not get
        // the control, so its five cases simply repeat and the set absorbs them.
        for (int32_t weapon : {0, 8, 10, 48, 49}) {
            vehicle.control = static_cast<uint8_t>(control);
            vehicle.weapon = static_cast<uint8_t>(weapon);
            PlayVehicleSelectSound(vehicle);
            Take(vehicle);
            building.turretWeapon = static_cast<uint8_t>(weapon);
            PlayWeaponSelectSound(building);
            Take(building);
        }
    }
    // The loop leaves weapon 49 in the turret; the building walk below has to start without one.
    building.turretWeapon = 0;

    // Each type's state sounds: building, burning, its work sound (which a researching laboratory's part makes too)
    // and its selection sound, and the common one of a building whose first occupant is gone.
    for (int32_t type = 1; type <= world::MaxBuilding; ++type) {
        const world::tdefbuilding& rules = world::DefBuildings.building[static_cast<size_t>(type)];
        if (rules.ident.empty()) continue;
        building.buildingType = static_cast<uint8_t>(type);
        building.nation = rules.nation;
        for (world::ActivityCode activity :
             {world::actUnderConstruction, world::actBroken, world::actMine, world::actIdle}) {
            building.activity = activity;
            PlayBuildingSound(building);
            Take(building);
        }
        // The activity is still actIdle, the last of the list above. One occupant is counted
        // although the test puts none inside, which is the case of the occupant who is gone.
        building.occupantCount = 1;
        PlayBuildingSound(building);
        Take(building);
        // Back to 0, or the next type's four activities would be played with an occupant counted.
        building.occupantCount = 0;
    }

    for (int32_t chassis = 1; chassis <= world::MaxChassis; ++chassis) {
        const world::tdefchassis& rules = world::DefVehicles.chassis[static_cast<size_t>(chassis)];
        if (rules.name.empty()) continue;
        for (int32_t engine = 1; engine <= world::MaxEngine; ++engine) {
            // Every named chassis is tried with every named engine, without asking whether the
            // rules allow the pair. The nation follows the chassis.
            if (world::DefVehicles.engine[static_cast<size_t>(engine)].name.empty()) continue;
            vehicle.chassis = static_cast<uint8_t>(chassis);
            vehicle.engine = static_cast<uint8_t>(engine);
            vehicle.nation = rules.nation;
            PlayVehicleEngineSound(vehicle);
            Take(vehicle);
        }
    }
    for (int32_t weapon = 1; weapon <= world::MaxWeapon; ++weapon) {
        const world::tdefweapon& rules = world::DefVehicles.weapon[static_cast<size_t>(weapon)];
        if (rules.name.empty()) continue;
        // Only the weapon and the nation change here; the vehicle keeps the chassis and engine of
        // the last pair tried above.
        vehicle.weapon = static_cast<uint8_t>(weapon);
        vehicle.nation = rules.nation;
        PlayVehicleWeaponSound(vehicle);
        Take(vehicle);
        building.turretWeapon = static_cast<uint8_t>(weapon);
        building.nation = rules.nation;
        PlayBuildingWeaponSound(building);
        Take(building);
    }
    for (int32_t humanClass = 1; humanClass <= world::MaxClass; ++humanClass) {
        const world::tdefclass& rules = world::DefHuman.humanClass[static_cast<size_t>(humanClass)];
        // A class of nation -1 belongs to no single nation and is tried as 1, 2 and 3, which makes
        // three times MaxClassAttacks calls instead of MaxClassAttacks.
        const std::vector<int32_t> nations =
            rules.nation == -1 ? std::vector<int32_t>{1, 2, 3} : std::vector<int32_t>{rules.nation};
        for (int32_t nation : nations) {
            // Every attack number is tried, whether or not the class has an attack there.
            for (int32_t attack = 1; attack <= world::MaxClassAttacks; ++attack) {
                human.humanClass = static_cast<uint8_t>(humanClass);
                human.nation = static_cast<uint8_t>(nation);
                human.selectedAttack = attack;
                PlayHumanWeaponSound(human);
                Take(human);
            }
        }
    }

    // The walk reached every family.
    for (const char* family :
         {"Effects\\Vehicles\\Select\\", "Effects\\Buildings\\work\\", "Effects\\Buildings\\select\\",
          "Effects\\Vehicles\\am\\", "Effects\\Vehicles\\ru\\", "Effects\\People\\Weapons\\"}) {
        // rfind from position 0 can match only at the start, so this is a prefix test. It guards
        // the check below, which would also pass if the walk had played nothing and left the set
        // empty.
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [family](const std::string& name) {
            return name.rfind(family, 0) == 0;
        })) << family;
    }
    std::string missing;  // one name a line
    for (const std::string& name : asked)
        if (!pak->Vfs().FileExists(name)) missing += name + "\n";
    // Comparing the joined text with an empty one makes a failure print all the missing names at
    // once.
    EXPECT_EQ(missing, "");
}

TEST_F(DefaultSoundsTest, EveryExplosionKindHasASoundToPick) {
    for (int32_t kind = 1; kind <= render::ExplosionKinds; ++kind) {
        const std::string folder = std::string(ExplosionsFolder) + std::string(render::ExplosionSoundFolder(kind));
        // One file is enough for a kind. EXPECT lets the loop go on, so every empty folder is
        // reported.
        EXPECT_GT(core::ListPakFiles(*pak, folder, "*.wav").Count(), 0u) << folder;
    }
}

TEST_F(DefaultSoundsTest, EveryTrackOfTheMusicTableAndTheMenusTrackIsAStreamedMelody) {
    // At least a battle, a near-base and an away track, each named by nation 0..3 and class 1..5.
    std::set<int32_t> classes;
    // The menus' track is used as it stands, while the table's names get ".wav" added below.
    std::vector<std::string> tracks = {std::string(MusicFolder) + std::string(MenuTrack)};
    for (int32_t i = 1; i <= world::MusicCount; ++i) {
        const world::tdefmusic& entry = world::DefMusic[static_cast<size_t>(i)];
        EXPECT_GE(entry.a, 0);
        EXPECT_LE(entry.a, 3);
        EXPECT_GE(entry.b, 1);
        EXPECT_LE(entry.b, 5);
        classes.insert(entry.b);
        tracks.push_back(std::string(MusicFolder) + entry.name + ".wav");
    }
    // Classes 4 and 5 are allowed by the range check but not required.
    for (int32_t c : {1, 2, 3}) EXPECT_TRUE(classes.contains(c)) << c;
    for (const std::string& track : tracks) {
        SCOPED_TRACE(track);
        const std::unique_ptr<core::TWavFile> wav = core::OpenWavFile(*pak, track, false);
        // ASSERT, since the file is dereferenced below; the first track that does not open ends
        // the test.
        ASSERT_NE(wav, nullptr);
        EXPECT_GT(wav->HeldPcmBytes(), WholeSoundBytes);
        EXPECT_EQ(wav->Format().samplesPerSecond, 22050u);
        // The division is done in double: in whole numbers a track of 15.9 seconds would count as
        // 15 and pass the upper limit.
        const double seconds = double(wav->HeldPcmBytes()) / wav->Format().bytesPerSecond;
        EXPECT_GE(seconds, 8.0);
        EXPECT_LE(seconds, 15.0);
    }
}

// The default game pack: its rules, its missions and its environment sounds.
class DefaultGamePackSoundsTest : public DefaultSoundsTest {
protected:
    // The base SetUp comes first, with the default rules. The reader must be in place before
    // LoadGameRules so that the rules come from this pack. The fixed seed makes every run draw the
    // same numbers.
    void SetUp() override {
        DefaultSoundsTest::SetUp();
        const std::string pack = TREV_GAME_PACK;
        game = std::make_unique<core::TPak>("game", "", "|" + pack.substr(0, pack.size() - 4));
        core::SetGamePakEntryReader([this](std::string_view name) { return game->ReadFileBuffer(name); });
        world::LoadGameRules();
        core::ResetCells(flow::FlowStateCells());
        core::SeedRandomStreams(7);
    }
    // The ambient and environment sounds, the flow cells and the random streams are globals that
    // outlive the test, so they are reset here before the pack and the base fixture go.
    void TearDown() override {
        AmbientSounds.clear();
        EnvSounds = {};
        flow::UnlinkMissionSpeechPack();
        flow::ReleaseGroundPak();
        core::ResetCells(flow::FlowStateCells());
        core::ResetRandomStreams();
        game.reset();
        DefaultSoundsTest::TearDown();
    }

    std::unique_ptr<core::TPak> game;
};

TEST_F(DefaultGamePackSoundsTest, OutpostsStartLoadsItsEnvironmentSoundsAndStartsItsAmbientSound) {
    std::vector<std::string> maps;
    {
        // For this block the hook notes each map name and then does the real loading, so the
        // checks below see both how often it was called and what it loaded.
        platform::ScopedHook hook(flow::SetEnvironmentSoundHook, [&maps](std::string_view map) {
            maps.emplace_back(map);
            LoadEnvSounds(map);
        });
        flow::LoadMissionDescription("Outpost", true);
    }
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_GT(EnvSounds.perTenSeconds, 0);
    std::string missing;  // one name a line
    // The categories are consecutive numbers, Water to Tree inclusive. A total weight of 0 would
    // leave nothing to draw from.
    for (int32_t c = EnvSoundCategoryOf::Water; c <= EnvSoundCategoryOf::Tree; ++c) {
        const EnvSoundCategory& category = EnvSounds.categories[static_cast<size_t>(c)];
        EXPECT_GT(category.totalWeight, 0) << c;
        // Only the first count entries of names are in use.
        for (int32_t i = 0; i < category.count; ++i) {
            const std::string name = std::string(EnvironmentFolder) + category.names[static_cast<size_t>(i)] + ".wav";
            if (!pak->Vfs().FileExists(name)) missing += name + "\n";
        }
    }
    EXPECT_EQ(missing, "");

    // Has to follow the mission load, because the sounds come from the names of the map's areas:
    // one named "#SND#wind.wav" gives the file expected here.
    StartAmbientSounds();
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0].name, "Effects\\Nature\\wind.wav");
    EXPECT_TRUE(sounds.plays[0].loop);
    EXPECT_TRUE(pak->Vfs().FileExists(sounds.plays[0].name));
}

}  // namespace
}  // namespace engine
