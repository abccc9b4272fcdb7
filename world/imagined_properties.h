// The property queries of the scripts and the computer players: the speed, defence, sight, range and three attack
// values of an existing object, or of a unit that does not exist yet (a vehicle or building of a given make with a
// given human inside), worked out on three scratch records that take the make and the crew and are recomputed like
// any unit (world/unit_stats.h). Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace world {

struct ObjectPropertyValues {
    int32_t speed = 0;
    int32_t defence = 0;
    int32_t sight = 0;
    int32_t range = 0;  // `maxRange`
    int32_t attack1 = 0;
    int32_t attack2 = 0;
    int32_t attack3 = 0;

    friend bool operator==(const ObjectPropertyValues&, const ObjectPropertyValues&) = default;
};

// The scratch records: made zeroed on first use (kinds 1, 2 and 3, 1000 lives of 1000, the human's attack 1
// selected) and kept until the world is reset, and the one whose properties are being computed. None at start.
struct ImaginedObjectSet {
    Ref<tclovek> human;
    Ref<tvehicle> vehicle;
    Ref<tbuilding> building;
    ObjectRef current;
};
extern ImaginedObjectSet ImaginedObjects;
// Frees the scratch records; the next query makes them again.
void ResetImaginedObjects();

// The object's speed, defence, sight and `maxRange`, and with a range its effective attack values 1 to 3 by its kind
// (human, vehicle or building). Without a range the attack values are 0; an object with a range of another kind gets
// all seven 0, and so does nil.
ObjectPropertyValues ObjectProperties(const tmapobject* object);

// The same values for a unit as it would be:
// - a vehicle: a scratch vehicle of its side, nation, chassis, engine, control, weapon, vehicle type, movement type
//   and shot kind; with a human, a scratch human of the human's side, nation, gender, class (classOverride when not
//   0), attributes, skill levels and shot kind becomes its driver and sits in it (manual or rider control), or
//   becomes its remote operator and stays outside (remote control), or neither; the vehicle takes the human's side;
// - a building: a scratch building of its side, nation, type, level, turret weapon, shot kind and number; with a
//   human, the scratch human (as above, its shot kind that of its class's first attack) is its only occupant and the
//   building takes the human's side;
// - no unit but a human: the scratch human alone, outside anything.
// The scratch unit is recomputed with its crew and read as ObjectProperties reads an object, except that an armoury,
// barracks, breastwork or fort with a human reports the human's attack values and range. A unit of another kind, or
// neither unit nor human, gives all seven 0.
ObjectPropertyValues ImagineObjectProperties(const tmapobject* unit, const tclovek* human, int32_t classOverride);

}  // namespace world
