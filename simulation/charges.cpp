#include "simulation/charges.h"

#include "simulation/shots.h"
#include "world/game_state.h"
#include "world/ground_cover.h"
#include "world/hex_geometry.h"
#include "world/map_markers.h"
#include "world/mines.h"
#include "world/object_table.h"
#include "world/unit_stats.h"

namespace sim {

namespace {

// The impact of a charge going off, and how widely it spreads.
constexpr uint8_t ChargeImpactKind = 13;
constexpr uint8_t ChargeImpactSpread = 6;
// A timed charge counts up from here to 255 and then 0, when it goes off; the kinds below it up to 128 wait.
constexpr int32_t FirstTimedKind = 156;

int8_t SignedKind(const world::MapMarker& marker) {
    return static_cast<int8_t>(marker.kind);
}

void GoOff(int32_t n) {
    const world::MapMarker& charge = world::MapMarkerList.entries[n];
    const world::NodePos node = world::HexToNode(charge.x, charge.y);
    world::ResetGroundMarks(node.nx, node.ny);
    world::tclovek* layer = world::As<world::tclovek>(world::ObjectAt(charge.owner));
    ScheduleExplosion(1, ChargeImpactKind, layer, world::ChargeValuesFor(layer), charge.x, charge.y,
                      ChargeImpactSpread);
    world::RemoveMine(n);
}

}  // namespace

// The entry that moves up into the place of a charge that went off is looked at on the next tick.
void ChargesTick() {
    if (world::WorldFrozen) return;
    for (int32_t n = 1; n <= world::MapMarkerList.count && n <= world::MaxMapMarkers; ++n) {
        world::MapMarker& marker = world::MapMarkerList.entries[n];
        const int8_t kind = SignedKind(marker);
        if (kind > 0) return;
        if (marker.kind >= FirstTimedKind) {
            marker.kind = static_cast<uint8_t>(marker.kind + 1);
        } else if (kind == 0) {
            GoOff(n);
        }
    }
}

}  // namespace sim
