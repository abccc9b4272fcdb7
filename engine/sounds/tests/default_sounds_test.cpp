// The default sound pack against the game sounds: every file the operations ask for over the default rules (each
// special code, control, selection weapon, building type and activity, chassis and engine, weapon, class and the
// fixed effects) is in "Data2", and every explosion kind's folder holds a sound to pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "engine/sounds/dialog_lines.h"
#include "engine/sounds/object_sounds.h"
#include "engine/sounds/plain_sounds.h"
#include "engine/sounds/tests/sounds_fixture.h"
#include "render/explosion_effects.h"
#include "world/activity_codes.h"

namespace engine {
namespace {

// Drives the real sound operations over the loaded rules and checks the names they produce against
// the files of the real pack. The operations run against the recorder of the base fixture; Take
// moves the recorded names into one set and resets the object, so each call starts from empty
// slots. The first test walks the rule tables, proves that the walk reached the expected folders,
// and only then looks up each collected name. The second lists one folder for each explosion kind.
// The pack is opened after the base set-up and closed before the base tear-down.
class DefaultSoundsTest : public GameSoundsTest {
protected:
    void SetUp() override {
        GameSoundsTest::SetUp();
        LoadDefaultRules();
        const std::string pack = TREV_SOUND_PACK;
        pak = std::make_unique<core::TPak>("sound", "", "|" + pack.substr(0, pack.size() - 4));
    }
    void TearDown() override {
        pak.reset();
        GameSoundsTest::TearDown();
    }

    // Every name played so far; the object's slots are emptied for the next call.
    void Take(world::tmapobject& object) {
        for (const fixtures::RecordingSoundCalls::Played& p : sounds.plays) asked.insert(p.name);
        sounds.plays.clear();
        object.sounds.fill(-1);
    }

    std::unique_ptr<core::TPak> pak;
    std::set<std::string> asked;
};

TEST_F(DefaultSoundsTest, EveryNameTheRulesCanAskForIsInThePack) {
    world::tclovek& human = *Put<world::tclovek>(0, 1, 2, 2);
    world::tvehicle& vehicle = *Put<world::tvehicle>(0, 1, 3, 3);
    world::tbuilding& building = *Put<world::tbuilding>(0, 1, 4, 4);

    // Eleven codes, 0 to 10; Take follows each call, so a slot filled by one code cannot influence
    // the next.
    for (int32_t code = 0; code <= 10; ++code) {
        PlaySpecialSound(human, code);
        Take(human);
    }
    // This call takes no object, so whatever it records waits in the recorder until the Take after
    // the creature sound collects both.
    PlayDetectionSound(false);
    PlayCreatureSound(human, ApemanYellKind);
    Take(human);
    // The radio name is added by hand, since no operation called here is relied on to play it.
    asked.insert(std::string(RadioSoundName));

    // Five controls by five weapons make 25 combinations, each tried on the vehicle and, for the
    // weapon, on the building's turret.
    for (int32_t control = 1; control <= 5; ++control) {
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
    // The loop leaves weapon 49 in the turret; it is emptied so that the building sounds below are
    // asked for without one.
    building.turretWeapon = 0;

    // Each type's state sounds: building, burning, its work sound (which a researching laboratory's part makes too)
    // and its selection sound, and the common one of a building whose first occupant is gone.
    for (int32_t type = 1; type <= world::MaxBuilding; ++type) {
        const world::tdefbuilding& rules = world::DefBuildings.building[static_cast<size_t>(type)];
        // An entry without an ident describes no building, so it has no sounds to demand.
        if (rules.ident.empty()) continue;
        building.buildingType = static_cast<uint8_t>(type);
        building.nation = rules.nation;
        for (world::ActivityCode activity :
             {world::actUnderConstruction, world::actBroken, world::actMine, world::actIdle}) {
            building.activity = activity;
            PlayBuildingSound(building);
            Take(building);
        }
        // The activity is still actIdle here, the last of the list above, so only the occupant
        // count differs from the call before. It goes back to 0 afterwards, because the next
        // type's four activities must be tried without an occupant.
        building.occupantCount = 1;
        PlayBuildingSound(building);
        Take(building);
        building.occupantCount = 0;
    }

    for (int32_t chassis = 1; chassis <= world::MaxChassis; ++chassis) {
        const world::tdefchassis& rules = world::DefVehicles.chassis[static_cast<size_t>(chassis)];
        if (rules.name.empty()) continue;
        // Every named chassis is paired with every named engine, whether or not the game would
        // build such a vehicle. The nation comes from the chassis.
        for (int32_t engine = 1; engine <= world::MaxEngine; ++engine) {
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
        // The same weapon goes to the vehicle and to the turret, with the nation of the weapon's
        // own rule on both, because each has its own operation.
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
        // A class with nation -1 is tried under nations 1, 2 and 3; one with nation 2, for
        // example, only under 2.
        const std::vector<int32_t> nations =
            rules.nation == -1 ? std::vector<int32_t>{1, 2, 3} : std::vector<int32_t>{rules.nation};
        for (int32_t nation : nations) {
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
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. Without it, operations that played nothing would leave few names to look up
        // and the check below would pass for the wrong reason.
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [family](const std::string& name) {
            return name.rfind(family, 0) == 0;
        })) << family;
    }
    // The missing names are gathered before the one comparison, so a failure prints the whole
    // list, sorted and without duplicates as the set keeps it.
    std::string missing;  // one name a line
    for (const std::string& name : asked)
        if (!pak->Vfs().FileExists(name)) missing += name + "\n";
    EXPECT_EQ(missing, "");
}

TEST_F(DefaultSoundsTest, EveryExplosionKindHasASoundToPick) {
    for (int32_t kind = 1; kind <= render::ExplosionKinds; ++kind) {
        const std::string folder = std::string(ExplosionsFolder) + std::string(render::ExplosionSoundFolder(kind));
        // EXPECT lets the loop go on after an empty folder, so one run reports every kind that
        // lacks a sound.
        EXPECT_GT(core::ListPakFiles(*pak, folder, "*.wav").Count(), 0u) << folder;
    }
}

}  // namespace
}  // namespace engine
