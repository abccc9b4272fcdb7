/*
 * Turns an object's state into sound file names and keeps the resulting sound ids in the object's
 * slots. The start functions pick a folder, a name and whether to loop, then go through
 * PlayObjectSound, which replaces whatever its slot holds; those that must not restart a running
 * sound check for -1 first. The stop functions go through StopSlot, which puts -1 back, and those
 * checks depend on it: a slot not cleared would keep a building's state sound or a weapon loop
 * from starting again. The slots are independent, so sounds in different slots of one object can
 * run together.
 */
#include "sounds/object_sounds.h"

#include <array>

#include "engine/sound_calls.h"
#include "engine/sound_system.h"
#include "sounds/plain_sounds.h"
#include "world/activity_codes.h"
#include "world/object_predicates.h"
#include "world/power.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_technologies.h"
#include "world/rules_vehicles.h"

namespace engine {
namespace {

using world::SoundSlot;

// Code c at index c.
constexpr std::array<std::string_view, 11> SpecialSoundNames = {
    "People\\Weapons\\MakeInvisible.wav",
    "People\\Weapons\\Teleportation.wav",
    "People\\Weapons\\Teleportation2.wav",
    "Nature\\ApeAttack.wav",
    "Nature\\tiger\\selekce.wav",
    "Nature\\TigerAttack.wav",
    "Nature\\Vakomys\\selekce.wav",
    "Nature\\Vakomys\\death.wav",
    "Nature\\MastodontAttack.wav",
    "Buildings\\select\\EON.wav",
    "Buildings\\work\\EON.wav",
};

// Turrets use this folder as well: the selection loop of a building's weapon comes from here, not
// from the building folders.
constexpr std::string_view SelectFolder = "Vehicles\\Select\\";
constexpr std::string_view BuildingSelectFolder = "Buildings\\select\\";
constexpr std::string_view BuildingWorkFolder = "Buildings\\work\\";
// The selection sound of a building whose first occupant is missing or no human.
constexpr std::string_view CommonBuildingSelectName = "Buildings\\select\\select12.wav";
// The research loop when the research names no laboratory part of the building's nation.
constexpr int32_t FallbackResearchType = 39;
// Class 11 firing its second attack sounds as a carbine.
constexpr int32_t CarbineClass = 11;
constexpr int32_t CarbineAttack = 2;

// The rules give "none" to a weapon or class that names no sound.
bool HasSoundName(const std::string& name) {
    return !name.empty() && name != "none";
}

void StopSlot(world::tmapobject& object, uint8_t slot, bool soft) {
    int32_t& id = object.sounds[slot];
    // An empty slot has no id to stop, so stopping it twice does nothing the second time.
    if (id == -1) return;
    CurrentSoundCalls().Stop(id, soft);
    id = -1;
}

// The number of the object's weapon: a vehicle's own, a building's turret weapon; 0 for none.
int32_t WeaponOf(const world::tmapobject& object) {
    if (const auto* vehicle = world::As<world::tvehicle>(&object)) return vehicle->weapon;
    if (const auto* building = world::As<world::tbuilding>(&object)) return building->turretWeapon;
    return 0;
}

// The building type whose work sound a researching laboratory makes: the laboratory part of the research's
// technology for the building's nation; 0 when there is none.
int32_t ResearchPartType(const world::tbuilding& building) {
    const int32_t tech = building.researchTech;
    // A number outside 1 to MaxTechnology never reaches the table; the 0 returned makes
    // PlayBuildingSound use the fallback loop.
    if (tech < 1 || tech > world::MaxTechnology) return 0;
    const int32_t kind = world::DefTechnologies[static_cast<size_t>(tech)].laboratory;
    return world::FindBuildingTypeOfNation(kind, building.nation);
}

void PlayWeaponSound(world::tmapobject& object, int32_t weapon) {
    if (weapon < 1 || weapon > world::MaxWeapon) return;
    const world::tdefweapon& rules = world::DefVehicles.weapon[static_cast<size_t>(weapon)];
    if (!HasSoundName(rules.soundName)) return;
    const bool loop = rules.soundType == 1;
    // A loop already in the slot is left running, so repeated shots do not restart it; a single
    // sound falls through and replaces the last one.
    if (loop && object.sounds[SoundSlot::Weapon] != -1) return;
    PlayObjectSound(object, SoundSlot::Weapon,
                    "Vehicles\\" + std::string(NationSoundFolder(object.nation)) + rules.soundName + ".wav", loop,
                    false);
}

}  // namespace

ObjectSoundPosition SoundPositionOf(const world::tmapobject& object) {
    // Whole-number division drops the remainder toward zero: 1239 gives 123 and -15 gives -1.
    return {object.screenX / 10, object.screenY / 10};
}

std::string_view NationSoundFolder(int32_t nation) {
    switch (nation) {
        case 1: return "am\\";
        case 2: return "ar\\";
        case 3: return "ru\\";
        default: return {};
    }
}

std::string BuildingSoundName(int32_t buildingType) {
    if (buildingType < 1 || buildingType > world::MaxBuilding) return ".wav";
    const std::string& ident = world::DefBuildings.building[static_cast<size_t>(buildingType)].ident;
    // The first two characters are dropped: an IDENT such as "b_fort" gives "fort.wav". One of two
    // characters or fewer gives just ".wav", as a type outside the table does.
    return (ident.size() > 2 ? ident.substr(2) : std::string()) + ".wav";
}

int32_t PlayObjectSound(world::tmapobject& object, uint8_t slot, std::string_view name, bool loop, bool fadeIn) {
    SoundCalls& calls = CurrentSoundCalls();
    int32_t& id = object.sounds[slot];
    if (id != -1) calls.Stop(id, true);
    // The position is taken once, at the start; nothing here moves a sound that is already
    // playing.
    const ObjectSoundPosition at = SoundPositionOf(object);
    id = calls.PlayAt(std::string(EffectsFolder) + std::string(name), at.x, at.y, loop, EffectsVolume, fadeIn);
    return id;
}

void PlaySpecialSound(world::tmapobject& object, int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(SpecialSoundNames.size())) return;
    PlayObjectSound(object, SoundSlot::Special, SpecialSoundNames[static_cast<size_t>(code)], false, false);
}

void PlayVehicleSelectSound(world::tvehicle& vehicle) {
    std::string_view name;
    switch (vehicle.control) {
        case world::VehicleControl::Remote: name = "RemoteControl.wav"; break;
        case world::VehicleControl::Computer: name = "ComputerControl.wav"; break;
        case world::VehicleControl::Apeman: name = "Ape.wav"; break;
        default: break;
    }
    if (!name.empty())
        PlayObjectSound(vehicle, SoundSlot::Special, std::string(SelectFolder) + std::string(name), false, false);
    // The weapon loop goes into another slot, so it plays along with the control's sound instead
    // of cutting it off. It is also tried when the control has no sound.
    PlayWeaponSelectSound(vehicle);
}

void PlayWeaponSelectSound(world::tmapobject& object) {
    std::string_view name;
    switch (WeaponOf(object)) {
        case 8:
        case 48:
            name = object.kind == world::ObjectKind::Building ? "AlduriumRocket1.wav" : "AlduriumRocket.wav";
            break;
        case 49: name = "TimeLapser.wav"; break;
        case 10: name = "DoubleLaser.wav"; break;
        // Leaves the extra slot as it is, so a loop already there goes on.
        default: return;
    }
    PlayObjectSound(object, SoundSlot::Extra, std::string(SelectFolder) + std::string(name), true, false);
}

void PlayBuildingSound(world::tbuilding& building) {
    PlayWeaponSelectSound(building);
    // Recorded before the slot check below, so the activity is noted even when a sound in the
    // engine slot keeps the new one from starting. RestartBuildingSound is the way to change the
    // sound then.
    building.lastSoundActivity = building.activity;
    if (building.sounds[SoundSlot::Engine] != -1) return;
    auto play = [&building](std::string_view name, bool loop) {
        PlayObjectSound(building, SoundSlot::Engine, name, loop, false);
    };
    const std::string work = std::string(BuildingWorkFolder) + BuildingSoundName(building.buildingType);
    switch (building.activity) {
        case world::actUnderConstruction: play("Buildings\\build.wav", false); return;
        case world::actBroken: play("Buildings\\fire.wav", true); return;
        case world::actMine:
        case world::actGenerate: play(work, false); return;
        case world::actProduce:
            if (world::IsWorkingBuilding(&building)) {
                play(work, false);
                return;
            }
            // A producer that is not working now is treated like a resting building and falls to
            // the selection sounds below; research does the same.
            break;
        case world::actResearch:
            if (world::IsWorkingBuilding(&building)) {
                const int32_t part = ResearchPartType(building);
                play(std::string(BuildingWorkFolder) + BuildingSoundName(part != 0 ? part : FallbackResearchType),
                     true);
                return;
            }
            break;
        default: break;
    }
    if (building.occupantCount > 0) {
        // Index 1 is the first occupant. The pointer is tested before its kind is read, because a
        // count above 0 is not taken as proof that this place is filled. With a human there, no
        // state sound starts.
        const world::tclovek* first = building.occupants[1].get();
        if (first == nullptr || first->kind != world::ObjectKind::Human) play(CommonBuildingSelectName, false);
        return;
    }
    play(std::string(BuildingSelectFolder) + BuildingSoundName(building.buildingType), false);
}

void RestartBuildingSound(world::tbuilding& building) {
    // Emptying the engine slot is what lets PlayBuildingSound get past its own check. The extra
    // slot is cleared too, but a selection loop starts again there; the turret's weapon sound
    // keeps playing throughout.
    if (building.sounds[SoundSlot::Engine] != -1) StopObjectSoundsKeepWeapon(building);
    PlayBuildingSound(building);
}

void PlayVehicleEngineSound(world::tvehicle& vehicle) {
    if (vehicle.outOfFuel || vehicle.sounds[SoundSlot::Engine] != -1) return;
    if (vehicle.chassis < 1 || vehicle.chassis > world::MaxChassis || vehicle.engine < 1 ||
        vehicle.engine > world::MaxEngine)
        return;
    const world::tdefchassis& chassis = world::DefVehicles.chassis[vehicle.chassis];
    const world::tdefengine& engine = world::DefVehicles.engine[vehicle.engine];
    // One name is enough, since the two are joined: chassis "x" and engine "y" of nation 1 give
    // "Vehicles\am\xy.wav".
    if (chassis.soundName.empty() && engine.soundName.empty()) return;
    PlayObjectSound(
        vehicle, SoundSlot::Engine,
        "Vehicles\\" + std::string(NationSoundFolder(vehicle.nation)) + chassis.soundName + engine.soundName + ".wav",
        engine.soundType == 1, false);
}

void PlayVehicleWeaponSound(world::tvehicle& vehicle) {
    PlayWeaponSound(vehicle, vehicle.weapon);
}

void PlayBuildingWeaponSound(world::tbuilding& building) {
    PlayWeaponSound(building, building.turretWeapon);
}

void PlayHumanWeaponSound(world::tclovek& human) {
    if (human.humanClass < 1 || human.humanClass > world::MaxClass) return;
    const world::tdefclass& rules = world::DefHuman.humanClass[human.humanClass];
    if (!HasSoundName(rules.soundName)) return;
    const bool loop = rules.soundCycles;
    if (loop && human.sounds[SoundSlot::Weapon] != -1) return;
    // Only the name changes for the carbine: the class must still have a sound of its own, and its
    // soundCycles still decides the looping.
    const std::string name =
        human.humanClass == CarbineClass && human.selectedAttack == CarbineAttack ? "carabine" : rules.soundName;
    PlayObjectSound(human, SoundSlot::Weapon,
                    "People\\Weapons\\" + std::string(NationSoundFolder(human.nation)) + name + ".wav", loop, false);
}

void StopObjectSounds(world::tmapobject& object) {
    StopSlot(object, SoundSlot::Engine, false);
    StopSlot(object, SoundSlot::Weapon, false);
    StopSlot(object, SoundSlot::Special, false);
    StopSlot(object, SoundSlot::Extra, false);
}

void StopObjectSoundsKeepWeapon(world::tmapobject& object) {
    StopSlot(object, SoundSlot::Engine, false);
    StopSlot(object, SoundSlot::Special, true);
    StopSlot(object, SoundSlot::Extra, false);
}

void StopObjectSelectSounds(world::tmapobject& object) {
    StopSlot(object, SoundSlot::Special, true);
    StopSlot(object, SoundSlot::Extra, false);
}

void StopVehicleEngineSound(world::tmapobject& object) {
    // The engine slot also holds a building's state sound or a human's dialogue line, so for those
    // objects this call ends that sound.
    StopSlot(object, SoundSlot::Engine, true);
}

void StopWeaponSound(world::tmapobject& object) {
    StopSlot(object, SoundSlot::Weapon, true);
}

}  // namespace engine
