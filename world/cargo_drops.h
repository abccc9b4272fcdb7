// Crates next to a carrier and the carrier's load put down as crates around it, and the contents of a destroyed
// store thrown onto the map as crates. Loads go down in whole tens: what is left below ten units when a vehicle drops
// or a wreck is thrown is lost with it. Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;
struct tcrate;

// The script event of an artefact put down: (carrier's number, tens).
inline constexpr int32_t ArtefactUnloadedEvent = 43;

// What a destroyed store leaves: a flag (above 0: crates are to be thrown), then the amounts in units of cans, oil,
// aldurite and artefacts. The caller fills it.
struct WreckAmounts {
    int32_t flag = 0;
    int32_t cans = 0;
    int32_t oil = 0;
    int32_t aldurite = 0;
    int32_t artefacts = 0;
};

// A ready crate (on the map, its `appearTick` not after CurrentTick) that the carrier can pick up where it stands,
// or nil:
// - a human looks at its neighbours in the directions dir + 5, dir, dir + 1, ... (mod 6) and takes the first crate
//   of material m (any for m 0); failing that, the last crate of another material it passed;
// - a vehicle of unitSize 3 (k = 1) or 4 (k = 2) looks behind it, with b = dir + 3: k + 1 steps in direction b, then
//   k steps in b and one in dir + 2, then k steps in b and one in dir + 4; the first ready crate, whatever m;
// - other vehicles and objects get nil.
tcrate* FindCrateNearby(const tmapobject* carrier, int32_t material);

// Puts the carrier's load into crates around it. A human drops its one material as one crate of one ten (whatever
// its `cargoAmount`) in front of it or on the first of its other neighbours (dir + 1, + 5, + 2, + 3, + 4) that takes
// it; a cargo vehicle drops up to 50 units of each material of at least ten units per hex, at the hex two (unitSize
// 4: three) behind it and then one and two steps to either side of that. A crate of material other than the artefact
// with less than five tens on such a hex is topped up instead when it holds the same material. A new crate faces a
// direction drawn from stream 15; an artefact crate raises script event 43 (carrier, tens). The crate is reserved for
// a carrier that is not dying. At the end the carrier's `transport` is nil and its info panel is refreshed. Other
// objects, and vehicles without a cargo bay (a mastodon keeps its taming counter in the cargo fields), drop nothing.
void DropCargo(tmapobject* carrier);

// Cuts a destroyed store's amounts before they are thrown: cans above 50 halved, oil above 50 divided by 5, aldurite
// above 50 halved, then cans at most 300 and oil at most 110. Artefacts and the flag stay.
void ShrinkWreckMaterials(WreckAmounts& amounts);

// Throws the amounts around (cx, cy): up to 100 attempts each draw x, then y, within r of the centre from stream 6;
// on a hex within distance r where a crate may be made, the first material with at least ten units gives a crate of
// up to 50 units (its direction drawn from stream 15), which the amounts lose. Ends when no amount reaches ten; what
// is left after the last attempt is lost.
void ScatterWreckCrates(WreckAmounts& amounts, int32_t cx, int32_t cy, int32_t r);

}  // namespace world
