// The sounds an object keeps in its four slots (world::SoundSlot): a vehicle's engine, a building's state sound and a
// human's dialogue line in the engine slot, weapon sounds in the weapon slot, special effects and selection sounds in
// the special slot, the looping weapon-selection sound in the extra slot. A slot holds a sound id, -1 when empty.
//
// Every object sound plays below "Effects\" at the effects volume, positioned at the object's screen position (as the
// battlefield drawing places it) divided by 10. A missing sound file plays nothing, but its slot still takes the id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "world/object_records.h"

namespace engine {

struct ObjectSoundPosition {
    int32_t x = 0;
    int32_t y = 0;
};
// The object's screen position divided by 10.
ObjectSoundPosition SoundPositionOf(const world::tmapobject& object);

// The folder of a nation's unit sounds: 1 "am\", 2 "ar\", 3 "ru\", any other nation none.
std::string_view NationSoundFolder(int32_t nation);
// A building type's sound name: its IDENT from the third character on, + ".wav".
std::string BuildingSoundName(int32_t buildingType);

// A sound still in the slot stops softly; then "Effects\" + name plays at the object into the slot. The new id.
int32_t PlayObjectSound(world::tmapobject& object, uint8_t slot, std::string_view name, bool loop, bool fadeIn);

// Codes 0 to 10 of the special effects, once into the special slot; other codes nothing.
void PlaySpecialSound(world::tmapobject& object, int32_t code);
// The control's selection sound (remote 2, computer 3, apeman 5) once into the special slot, then the weapon's.
void PlayVehicleSelectSound(world::tvehicle& vehicle);
// The selection loop of the weapon of a vehicle or of a building's turret (8 or 48 the aldurium rocket, its own
// sound on a building; 49 the time lapser; 10 the double laser) into the extra slot; other weapons nothing.
void PlayWeaponSelectSound(world::tmapobject& object);
// The weapon's selection loop, then the state sound of the building's activity into an empty engine slot: building
// (18), burning (29), mining and generating (27, 28), producing (23, while it works now) and researching (26, while it
// works now: the work loop of the laboratory part the research needs); else, with occupants, nothing unless the first
// one is missing or no human (the common selection sound), and without occupants the type's selection sound. The
// building's activity becomes its last sound activity.
void PlayBuildingSound(world::tbuilding& building);
// With a sound in the engine slot, StopObjectSoundsKeepWeapon first; then PlayBuildingSound.
void RestartBuildingSound(world::tbuilding& building);
// Unless the vehicle is out of fuel or its engine slot holds a sound: the chassis's and the engine's sound, looping
// for an engine of SOUND_TYPE 1.
void PlayVehicleEngineSound(world::tvehicle& vehicle);
// The sound of the vehicle's weapon or the building's turret weapon into the weapon slot, looping for SOUND_TYPE 1. A
// loop starts only into an empty slot, a single sound always. No weapon, or one without a sound (its SOUND_NAME
// missing or "none", which the rules reader gives for a missing one), plays nothing.
void PlayVehicleWeaponSound(world::tvehicle& vehicle);
void PlayBuildingWeaponSound(world::tbuilding& building);
// The sound of the human's class into the weapon slot ("carabine" for class 11 firing its second attack), looping
// when the class's SOUND_CYCLE is 1; a loop starts only into an empty slot. A class without a sound (no SOUND_NAME,
// "none") plays nothing.
void PlayHumanWeaponSound(world::tclovek& human);

// The stops of the slots; each slot stopped becomes -1, the others keep their sounds:
//                               engine  weapon  special  extra
//   StopObjectSounds            now     now     now      now
//   StopObjectSoundsKeepWeapon  now     -       softly   now
//   StopObjectSelectSounds      -       -       softly   now
//   StopVehicleEngineSound      softly  -       -        -
//   StopWeaponSound             -       softly  -        -
void StopObjectSounds(world::tmapobject& object);
void StopObjectSoundsKeepWeapon(world::tmapobject& object);
void StopObjectSelectSounds(world::tmapobject& object);
void StopVehicleEngineSound(world::tmapobject& object);
void StopWeaponSound(world::tmapobject& object);

}  // namespace engine
