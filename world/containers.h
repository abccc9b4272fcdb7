// How a human leaves a building, how a building forgets the move and enter orders it no longer needs, and the crate
// an artefact falls into when the unit carrying it leaves the battlefield. Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;
struct tbuilding;
struct tclovek;
struct tcrate;

// Takes the human out of the building: an occupant leaves its place and those after it move up one place, keeping
// their order; the building's mason leaves the mason place. The human's `container` becomes nil, the info panel is
// asked for a full refresh of the building and DropEnterOrders follows. A human that is neither raises
// platform::Error "Leave building error!" and nothing changes.
void LeaveContainer(tbuilding& building, tclovek& human);

// When the building has no occupant, its queued move (`M`) and enter (`e`) orders are freed; the other orders keep
// their order. Nothing for a building that still has occupants.
void DropEnterOrders(tbuilding& building);

// A placed crate of the artefact (material 4) with number -1 and `amount` tens at (x, y), when a crate may be made
// there (CanCreateCrate); its facing is drawn from stream 15 before the crate's own draws; `appearTick` -1 and
// `expShield` 0. Nil, with nothing drawn, when no crate may be made there.
tcrate* DropArtefactCrate(int32_t x, int32_t y, int32_t amount);

}  // namespace world
