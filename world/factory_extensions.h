// Factory extensions: the five slots around a factory where extension buildings (kinds 16..25) stand, the links
// between a factory and the extensions on its slots, and what a workshop or factory can build with the extensions
// it has. A factory keeps its extensions in `extensionSlots` 1..5; an extension keeps its factory in `extensionOf`.
// Workshops have no slots. The walks go over the object table from number 1 to ObjectCount. Main thread only.
#pragma once

#include <cstdint>

#include "world/activity_codes.h"

namespace world {

struct tmapobject;
struct tbuilding;

inline constexpr int32_t ExtensionSlotCount = 5;
// An extension farther than this from the nearest factory, or from that factory's nearest slot, is not snapped.
inline constexpr int32_t ExtensionSnapDistance = 10;

// Moves (x, y) and facing from a factory standing there with that facing to its slot: slot 1 lies 3 steps in
// direction facing + 2 and faces facing + 5, slot 2 3 steps in facing + 4 facing facing + 1, slot 3 4 steps in
// facing + 1 facing facing + 4, slot 4 4 steps in facing + 5 facing facing + 2, slot 5 4 steps in facing + 3 with
// the factory's own facing (all mod 6). Any other slot number changes nothing.
void ExtensionSlotHex(int32_t& x, int32_t& y, int32_t& facing, int32_t slot);

// Snaps an extension to a slot: the nearest placed factory (kind 3 only) of the nation, and of the side unless side
// is 0, by hex distance from (x, y), the first found winning ties; then its slot whose hex is nearest to (x, y), the
// first winning ties. False, with nothing changed, when there is no factory, or it or its nearest slot is more than
// 10 hexes away. Otherwise (x, y) and facing become the slot's and factory the factory.
bool FindExtensionSlot(int32_t& x, int32_t& y, int32_t& facing, int32_t nation, int32_t side, tbuilding*& factory);

// Links the extensions of a side (0: of every side) to the factories on whose slots they stand. Every placed
// extension of the side loses its factory; every placed workshop of the side has its slots cleared; every placed
// factory has each slot cleared and refilled with the building standing on the slot's hex when that is an extension
// of the factory's side and nation that is idle (activity 0) or working (activity 23) - one under construction is
// not linked - and the extension's factory becomes that factory.
void LinkFactoryExtensions(int32_t side);

// Whether a workshop or factory can make parts that need the extension kind: always for kinds 0 and 2 and for its
// own kind; otherwise when one of its slots holds an extension of that kind that is not under construction. No for
// anything but a workshop or factory.
bool FactoryHasExtension(const tmapobject* building, int32_t kind);

// Whether a placed, operational workshop or factory of the base (1..) and nation has FactoryHasExtension for the
// kind. No for base 0.
bool BaseHasFactoryWith(int32_t baseNumber, int32_t kind, int32_t nation);

// The first placed, operational workshop or factory of the building's base and nation that has the extension the
// weapon (1..200) is produced in. Nil when the object is no building, has no base, or the weapon is outside the
// table.
tbuilding* FindFactoryForPart(const tmapobject* building, int32_t weapon);

// Whether a workshop or factory can build the design: CanConstructVehicle accepts it; the chassis and the weapon are
// of the factory's nation; and for each of chassis, engine, control and weapon the factory's side has researched its
// technology (0 none) and the factory has the extension it is produced in. A weapon below 0 (no weapon) has no
// nation, technology or extension to check.
bool FactoryFitsVehicle(const tmapobject* factory, int32_t chassis, int32_t engine, int32_t control, int32_t weapon);

}  // namespace world
