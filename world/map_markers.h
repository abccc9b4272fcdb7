// The operations on the map marker list (MapMarkerList, world/game_state.h): cutting it back to its mines and
// permanent entries, adding and removing a permanent marker, and finding the oil or aldurium source nearest to a
// hex. The list holds, in this order, the mines (kinds 128 and above, newest first), the permanent entries (kinds
// 0..2 and 10: 1 an oil source, 2 an aldurium source, 10 a teleport exit) and the dynamic entries rebuilt after every
// base recount. A hex keeps the position of the permanent marker standing on it in `markerIndex`, a human the
// position of the charge it laid in `chargeMarker`; every shift of the list renumbers both. Main thread only.
#pragma once

#include <cstdint>

#include "world/game_state.h"

namespace world {

// Marker kinds.
struct MarkerKind {
    enum : int32_t { OilSource = 1, AlduriumSource = 2, TeleportExit = 10, OwnCharge = 155, LaidMine = 156 };
};
// Sources farther than this from the hex asked about are not found.
inline constexpr int32_t SourceSearchDistance = 4;

// Whether the entry is a mine or charge: its kind, read as a signed byte, is not above 0 (kinds 128 and above, and
// 0 for a charge going off).
bool IsMineMarker(const MapMarker& marker);

// Keeps the leading entries whose kind, read as a signed byte, is at most 2 or is 10 (the mines and the permanent
// entries) and cuts the list after them; the entries cut are cleared. The count never grows.
void ClearDynamicMarkers();

// Rebuilds the dynamic entries: cuts the list back to its permanent part, then walks the placed objects in number
// order and appends, while the list holds fewer than 200, an entry for every building short of power, staff, an
// extension, a teleport exit or an apeman, about to finish a construction step, and for every remote-controlled vehicle
// with an operator and a positive `animState4` (kind 6). Each entry is seen by team 0 and by its object's team. A
// building's `lowPowerMark` is set when its power entry shows no base or a power level below 60, and for a staffed
// control tower of an unpowered base; cleared otherwise.
void RefreshMapMarkers();

// Adds a permanent marker at a hex of the map that holds neither a marker nor an occupant: the list is cut back to
// its permanent part, the entry appended, its position stored in the hex, the entry made visible to every team (side
// -1) or to the side's team only, and the markers refreshed. False, with nothing changed, for a hex off the map, a
// marked or occupied hex and a side outside -1..8; false after the cut when the list holds 200 entries.
bool AddMapMarker(int32_t x, int32_t y, int32_t kind, int32_t side);

// Removes the first entry at (x, y) of the kind: the entries behind it move up one place, the freed last slot is
// cleared, the count drops by one, the hex that held its position loses it and the hexes and charges that held a
// later position get the new one. False when there is none.
bool RemoveMapMarker(int32_t x, int32_t y, int32_t kind);

// The nearest entry of kind 1 (oil) or 2 (aldurium) visible to the side's team (any entry for side -1), by hex
// distance from (x, y), the first found winning ties. False, with nothing changed, when there is none or it is more
// than 4 hexes away; otherwise (x, y) become the entry's hex.
bool NearestOilSource(int32_t& x, int32_t& y, int32_t side);
bool NearestAlduriumSource(int32_t& x, int32_t& y, int32_t side);

// The list primitives the marker and mine operations share. InsertMarkerAtHead moves every entry down one place and
// puts the marker at position 1 (the caller has checked that the list holds fewer than 200). EraseMarker (1..count)
// moves the entries behind it up one place and clears the freed last slot. Both renumber every position kept
// elsewhere: a hex's `markerIndex` and a human's `chargeMarker` that named an entry that moved follow it, those
// that named the erased entry become 0, and 0 stays 0.
void InsertMarkerAtHead(const MapMarker& marker);
void EraseMarker(int32_t n);

}  // namespace world
