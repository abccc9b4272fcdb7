// Mines and charges: entries of the map marker list (world/map_markers.h) at its head, newest first. A mine laid
// by an object has kind 156, a timed charge a kind from 156 up that counts up to 0, when it goes off, and a human's
// own remote charge kind 155. An entry is known to team 0 and to the team of the side that laid it; its `owner` holds
// that side, replaced by the number of the object when an object laid it. Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;
struct tclovek;

// Puts a mine of the kind at position 1: false, with nothing changed, when the list holds 200 entries, when a mine
// already lies at (x, y) among the mines at the head of the list, or for a side outside 0..8. Every entry moves down
// one place and the positions the hexes and the humans keep follow them.
bool AddMine(int32_t x, int32_t y, int32_t side, int32_t kind);
// AddMine of kind 156 at the object's hex for its side; the new entry's owner is the object's number.
bool LayMine(const tmapobject* object);
// AddMine of kind 155 without the test for another mine at the hex.
bool AddOwnedMine(int32_t x, int32_t y, int32_t side);
// Unless the human has a charge already (`chargeMarker` above 0): AddOwnedMine at its hex for its side, the new
// entry's owner the human's number and its `chargeMarker` 1.
bool LayOwnedMine(tclovek* human);
// Removes mine n: nothing for n outside 1..count or an entry that is no mine (kind 1..127). The entries behind it
// move up one place; a human whose `chargeMarker` is n loses it, those above n follow their entries.
bool RemoveMine(int32_t n);

}  // namespace world
