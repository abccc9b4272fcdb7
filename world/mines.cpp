/*
 * Lays and removes mines as entries of the shared marker list, whose positions count from 1. Both
 * ways of adding meet in one helper that inserts at the head, and the Lay functions then patch
 * entry 1, so no other insertion may come between the two steps.
 */
#include "world/mines.h"

#include "world/game_state.h"
#include "world/map_markers.h"
#include "world/object_predicates.h"
#include "world/object_records.h"

namespace world {

namespace {

// Whether a mine lies at (x, y) among the mines at the head of the list.
bool MineAtHeadLiesAt(int32_t x, int32_t y) {
    const int32_t count = MapMarkerList.count < MaxMapMarkers ? MapMarkerList.count : MaxMapMarkers;
    // The scan ends at the first entry that is no mine, so it relies on mines staying ahead of
    // other markers.
    for (int32_t i = 1; i <= count && IsMineMarker(MapMarkerList.entries[i]); ++i) {
        if (MapMarkerList.entries[i].x == x && MapMarkerList.entries[i].y == y) return true;
    }
    return false;
}

bool AddMineEntry(int32_t x, int32_t y, int32_t side, int32_t kind, bool testHex) {
    if (!IsSideNumber(side) || MapMarkerList.count >= MaxMapMarkers) return false;
    if (testHex && MineAtHeadLiesAt(x, y)) return false;
    MapMarker mine;
    mine.x = x;
    mine.y = y;
    mine.kind = static_cast<uint8_t>(kind);
    mine.owner = static_cast<int16_t>(side);
    mine.visible[0] = 1;
    // The side test doubles as the range check for the team before it indexes `visible`.
    if (IsSideNumber(SideTeam[side])) mine.visible[SideTeam[side]] = 1;
    InsertMarkerAtHead(mine);
    return true;
}

}  // namespace

bool AddMine(int32_t x, int32_t y, int32_t side, int32_t kind) {
    return AddMineEntry(x, y, side, kind, true);
}

bool LayMine(const tmapobject* object) {
    if (object == nullptr || !AddMine(object->x, object->y, object->side, MarkerKind::LaidMine)) return false;
    MapMarkerList.entries[1].owner = object->id;
    return true;
}

bool AddOwnedMine(int32_t x, int32_t y, int32_t side) {
    return AddMineEntry(x, y, side, MarkerKind::OwnCharge, false);
}

bool LayOwnedMine(tclovek* human) {
    if (human == nullptr || human->chargeMarker > 0 || !AddOwnedMine(human->x, human->y, human->side)) return false;
    MapMarkerList.entries[1].owner = human->id;
    // Set after the insertion, which shifts the positions humans already hold; 1 is where the new
    // entry now lies.
    human->chargeMarker = 1;
    return true;
}

bool RemoveMine(int32_t n) {
    if (n < 1 || n > MapMarkerList.count || n > MaxMapMarkers) return false;
    const uint8_t kind = MapMarkerList.entries[n].kind;
    // Kind 0 passes, so a timed charge that has counted to its end can still be removed.
    if (kind >= 1 && kind <= 127) return false;
    EraseMarker(n);
    return true;
}

}  // namespace world
