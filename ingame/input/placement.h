// The building placement: a build icon makes the acting object the builder of a building of the icon's kind, whose
// preview follows the pointer, turns with each right press and is placed by a left click ("B" with its type and
// facing). Each mouse step moves the preview to the hex under the pointer and asks the world's creation check; depots,
// warehouses and forts too near a depot of the side, and other buildings that no base would take, are refused with a
// side message. The preview (engine::PlacementPreview) also holds a workshop's five extension slots and a
// laboratory's two further buildings. Interface state of this machine only. Main thread only.
#pragma once

#include <cstdint>

namespace ingame {

// Depots, warehouses and forts must stand at least this many hexes from the side's nearest depot.
inline constexpr int32_t MinDepotDistance = 26;
// The side messages of a refused placement, and how long they show (milliseconds).
inline constexpr int32_t TooNearDepotText = 458;
inline constexpr int32_t NoBaseText = 459;
inline constexpr int32_t PlacementMessageMs = 200;
// The facing of a type with entrances when its placement starts.
inline constexpr int32_t EntranceFacing = 2;

// Starts placing a building of the kind: AwaitingTarget for action 5 with the mouse flags of the press, the
// nation's first type of the kind, the acting object as builder (its side and nation), a facing drawn on the
// machine-local stream for a type without entrances (the facing travels in the "B" text) or EntranceFacing, at the
// hex under the pointer; a laboratory shows its two further buildings. Then the creation check and the previews.
// Nothing without an acting object or a type of the kind for its nation.
void BeginBuildingPlacement(int32_t kind, uint8_t flags);
// Whether a placement (action 5 or 41) is awaited.
bool PlacementAwaited();
// Whether the placement's builder is still the acting object: compared by the real object, never by the acting
// object's scratch copy.
bool BuilderStillActs();
// One mouse step of a placement (none awaited: no preview state is left): the preview at the hex under the pointer with
// its facing, the creation check, the depot distance and base checks (with their side messages) and the previews.
void UpdatePlacement();
// The front-free flag and, for a workshop, the five extension slots.
void UpdateExtensionPreview();
// A laboratory's two further buildings around the position, with their facings.
void UpdateLabExtensionPreview();

}  // namespace ingame
