#include "world/map_markers.h"

#include "world/helpers.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"

namespace world {

namespace {

// The entries the list really holds, whatever the count says.
int32_t MarkerCount() {
    return Min(Max(MapMarkerList.count, 0), MaxMapMarkers);
}

int8_t SignedKind(const MapMarker& marker) {
    return static_cast<int8_t>(marker.kind);
}

// Moves every position 1..count kept in the hexes and the humans through the mapping, after the list changed.
template <typename F>
void RenumberMarkerPositions(int32_t oldCount, F&& map) {
    if (MapGrid != nullptr) {
        world::ForEachHex(*MapGrid, [&](int32_t x, int32_t y) {
            tmapcell& cell = MapCell(x, y);
            if (cell.markerIndex >= 1 && cell.markerIndex <= oldCount)
                cell.markerIndex = static_cast<uint8_t>(map(cell.markerIndex));
        });
    }
    for (tmapobject& object : TableObjects()) {
        tclovek* human = As<tclovek>(&object);
        if (human != nullptr && human->chargeMarker >= 1 && human->chargeMarker <= oldCount)
            human->chargeMarker = map(human->chargeMarker);
    }
}

// The nearest source of the kind visible to the side's team (any for -1); see NearestOilSource.
bool NearestSourceOfKind(int32_t& x, int32_t& y, int32_t side, int32_t kind) {
    if (side != -1 && !IsSideNumber(side)) return false;
    const int32_t team = side == -1 ? -1 : SideTeam[side];
    const MapMarker* nearest = nullptr;
    int32_t nearestDistance = 0;
    for (int32_t i = 1; i <= MarkerCount(); ++i) {
        const MapMarker& marker = MapMarkerList.entries[i];
        if (marker.kind != kind) continue;
        if (side != -1 && (!IsSideNumber(team) || marker.visible[team] == 0)) continue;
        const int32_t distance = HexDistance(x, y, marker.x, marker.y);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = &marker;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr || nearestDistance > SourceSearchDistance) return false;
    x = nearest->x;
    y = nearest->y;
    return true;
}

}  // namespace

bool IsMineMarker(const MapMarker& marker) {
    return SignedKind(marker) <= 0;
}

void ClearDynamicMarkers() {
    const int32_t count = MarkerCount();
    int32_t kept = 0;
    while (kept < count) {
        const MapMarker& marker = MapMarkerList.entries[kept + 1];
        if (SignedKind(marker) > 2 && marker.kind != MarkerKind::TeleportExit) break;
        ++kept;
    }
    for (int32_t i = kept + 1; i <= count; ++i) MapMarkerList.entries[i] = MapMarker{};
    MapMarkerList.count = Min(MapMarkerList.count, kept);
}

void RefreshMapMarkers() {}

bool AddMapMarker(int32_t x, int32_t y, int32_t kind, int32_t side) {
    if (!IsHexOnMap(x, y) || (side != -1 && !IsSideNumber(side))) return false;
    tmapcell& cell = MapCell(x, y);
    if (cell.markerIndex != 0 || cell.occupant != nullptr) return false;
    ClearDynamicMarkers();
    if (MarkerCount() >= MaxMapMarkers) return false;
    const int32_t n = MarkerCount() + 1;
    MapMarker& marker = MapMarkerList.entries[n];
    marker = MapMarker{};
    marker.x = x;
    marker.y = y;
    marker.kind = static_cast<uint8_t>(kind);
    if (side == -1) {
        marker.visible.Fill(1);
    } else if (IsSideNumber(SideTeam[side])) {
        marker.visible[SideTeam[side]] = 1;
    }
    MapMarkerList.count = n;
    cell.markerIndex = static_cast<uint8_t>(n);
    RefreshMapMarkers();
    return true;
}

bool RemoveMapMarker(int32_t x, int32_t y, int32_t kind) {
    for (int32_t i = 1; i <= MarkerCount(); ++i) {
        const MapMarker& marker = MapMarkerList.entries[i];
        if (marker.x == x && marker.y == y && marker.kind == kind) {
            EraseMarker(i);
            return true;
        }
    }
    return false;
}

bool NearestOilSource(int32_t& x, int32_t& y, int32_t side) {
    return NearestSourceOfKind(x, y, side, MarkerKind::OilSource);
}

bool NearestAlduriumSource(int32_t& x, int32_t& y, int32_t side) {
    return NearestSourceOfKind(x, y, side, MarkerKind::AlduriumSource);
}

void InsertMarkerAtHead(const MapMarker& marker) {
    const int32_t count = MarkerCount();
    TREV_ASSERT(count < MaxMapMarkers, "the map marker list is full");
    for (int32_t i = count; i >= 1; --i) MapMarkerList.entries[i + 1] = MapMarkerList.entries[i];
    MapMarkerList.entries[1] = marker;
    MapMarkerList.count = count + 1;
    RenumberMarkerPositions(count, [](int32_t position) { return position + 1; });
}

void EraseMarker(int32_t n) {
    const int32_t count = MarkerCount();
    if (n < 1 || n > count) return;
    for (int32_t i = n; i < count; ++i) MapMarkerList.entries[i] = MapMarkerList.entries[i + 1];
    MapMarkerList.entries[count] = MapMarker{};
    MapMarkerList.count = count - 1;
    RenumberMarkerPositions(count, [n](int32_t position) {
        if (position == n) return 0;
        return position > n ? position - 1 : position;
    });
}

}  // namespace world
