// Object creation: a creation record, normally one that passed its check (world/creation_checks.h), becomes a live
// object. The record is allocated and numbered (NewNumberedRecord), the creation values are filled in, what the kind
// needs is built (face portrait, fuel tank, a Behemoth's turret vehicles, footprint, lab parts), its pictures and
// palettes are loaded through the world hooks, its derived values computed and it is put on the map.
//
// A creation that gets no number (none free, the slot taken) makes, loads and places nothing and gives nil; the
// creation checks do not test the table's capacity, so callers treat nil as a failed creation. `CreatingObject` is
// set while a human, vehicle or building is being made. Draws: an aggressivity of -99 and a crate's scatter draw
// random stream 15, the voice stream 7, the face generation stream 13. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "world/object_records.h"

namespace world {

// Removes a game object from the battlefield; dead-character records are kept. A new building removes what stands
// on its footprint through it. With no hook installed this is RemoveGameObject(object, true) of
// world/object_removal.h; an installed hook replaces it (tests). Returns the previous hook.
using RemoveGameObjectHook = std::function<void(tmapobject& object)>;
RemoveGameObjectHook SetRemoveGameObjectHook(RemoveGameObjectHook hook);
void RemoveGameObject(tmapobject& object);

// The record of the kind (1..4) with its common part filled from the head and the creation values set; nil when
// ChooseObjectNumber refuses the requested number or the kind is not 1..4 (nothing is allocated then). Sets
// ObjectsChanged either way.
tmapobject* NewGameObject(const tcreatehead& head, uint8_t kind, int32_t requested);

// A new human from the record; the record's face seed is written back when it was 0, and its `lastMission`,
// `givenPortrait` and (for a given portrait) `faceSource` are cleared. A placed human without a container is put on
// the map; one with a vehicle as container becomes its driver and the vehicle takes its side.
tclovek* NewHumanObject(thumancreate& record, bool deadRecord);
// A new crate: a `timed` one appears 65 ticks from now, with `placeLater` unplaced 525 ticks from now.
tcrate* NewCrateObject(const tcratecreate& record);
// A new vehicle; a Behemoth outside loading also gets its nine turret vehicles.
tvehicle* NewVehicleObject(const tvehiclecreate& record);
// A new building. A type of 0 or above BuildingCount raises "Building definition error: druh=" + the type before
// anything is allocated, so the table stays as it was.
tbuilding* NewBuildingObject(tbuildingcreate& record);
// A building record with number 0, in neither the table nor the map, for the game-state loader; its footprint,
// entrances and ring stay empty, its level and base are the record's (a new base, below 0, is none). Raises like
// NewBuildingObject on an unknown type.
tbuilding* NewDetachedBuilding(const tbuildingcreate& record);

// A placed Behemoth (chassis 25) of the side at the hex, when CanCreateVehicle lets it stand there; the ground under
// it is trampled. Nil otherwise.
tvehicle* SpawnVehicleAt(int32_t x, int32_t y, int32_t dir, int32_t side);

// In sums[m] for material m 0..3, ten times the amounts of the crates on the record's footprint hexes that lie on the
// map (sums[4] stays 0); an empty footprint counts the record's own hex.
void SumCratesUnderFootprint(const tbuildingcreate& record, int32_t (&sums)[5]);

// ---------------------------------------------------------------------------------------------------------------
// Faces and voices

// Builds the human's portrait by its `faceSource`: 0 a new random face (the source becomes 2), 1 face `faceIndex` of
// gallery `galleryName`, 2 the given portrait. The portrait's pictures are acquired, it is shaded for a dead-character
// record, drawn, and given its animation variants when NeedsAnimatedFace. A missing gallery face leaves none.
void MakeFacePortrait(tclovek& human, PortraitHandle given);
// Redraws the portrait in the side's colour.
void RecolorFace(tclovek& human);
// Re-picks the clothing of the class and nation and redraws.
void RebuildFacePortrait(tclovek& human);
// The portrait background for the class (and an animal class's animal face), then a redraw.
void RefreshFaceForClass(tclovek& human);
// A voice for a human without one: 2a + 1 for gender 1, else 2a + 2, a in 0..2 from stream 7, 10 more for nation 3.
// An apeman (class type 6) always gets 255 and draws nothing.
void AssignVoice(tclovek& human);
// Whether the portrait needs its animation frames: always in a single-player game, else for PlayerSide only.
bool NeedsAnimatedFace(const tclovek& human);

}  // namespace world
