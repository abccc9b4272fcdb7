// Corpses and wrecks: the bodies of dead humans and animals and the wrecks of vehicles, drawn on the map where they
// fell and kept at the head of CorpseList (world/object_table.h) until they are deleted. They are no game objects.
// Their pictures, sprites and palettes belong to the drawing, which the world reaches through its hooks. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "world/object_records.h"

namespace world {

// What a new corpse is made from: the values of its record up to `corpseLook`, and its age. The screen positions
// and the head variant follow from these.
struct CorpseDescription {
    uint8_t nation = 0;
    uint8_t gender = 0;
    uint8_t humanClass = 0;
    uint8_t side = 0;
    uint8_t chassis = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t dir = 0;
    uint8_t moveDir = 0;  // the direction of the last step onto (x, y); 6 none
    int32_t skinColor = 0;
    int32_t hairColor = 0;
    std::string headCode;
    int32_t corpseLook = 0;
    int32_t age = 0;
};

// A new corpse at the head of CorpseList. `headVariant` is the second character of the head code as a digit (0 when
// the code is shorter or that character is no digit); `picVariant` 1 + a draw of 0..3 from the picture-variant
// stream, on every machine; two registered pictures " mrtvola"; its sprites and palette are loaded and prepared.
// The screen position of the hex the body came from is that of (x, y) less the step `moveDir`, the own one that of
// (x, y); `moveDir` 6 makes them equal.
tcorpse* NewCorpse(const CorpseDescription& description);
// The corpse of a human where it stands, with the look of its class: 2 for classes 13 and 20, 5 for 14 and 18,
// 12 for every other.
tcorpse* NewHumanCorpse(const tclovek& human);
// The body of a ridden animal or the wreck of a vehicle where it stands (look 12).
tcorpse* NewAnimalVehicleCorpse(const tvehicle& vehicle);
// Takes the corpse out of CorpseList and frees it with its palette and pictures; a corpse not in the list (or nil)
// is left alone.
void DeleteCorpse(const tcorpse* corpse);

}  // namespace world
