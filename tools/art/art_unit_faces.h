// The pictures of vehicles and buildings in the face boxes and the info panel: a vehicle seen from the side, put
// together from its parts (the chassis' running gear and size, the engine's mark, the control's mark, the weapon's
// shape), and a building front by its kind; both on a ground in the colour of the nation. Where the game finds no
// picture it shows the fallback, a grey plate with a question mark.
#pragma once

#include <cstdint>

#include "tools/art/art_tga.h"

namespace art {

// The sizes of the pictures: the info panel asks for vehicles at 80 x 64's shape and buildings square, and no box
// asks for more than these.
inline constexpr int32_t VehicleFaceWidth = 80;
inline constexpr int32_t VehicleFaceHeight = 64;
inline constexpr int32_t BuildingFaceSize = 64;
inline constexpr int32_t MissingFaceSize = 80;

// What a vehicle picture shows of the parts. Movement types and shot kinds as the rules give them.
struct VehicleFaceParts {
    int32_t nation = 0;  // 0 none, 1 American, 2 Arabian, 3 Russian
    int32_t movementType =
        0;                 // 1 wheeled, 2 tracked, 3 half-tracked, 4 foot, 5 special wheels, 6 special tracks, 7 hover
    int32_t weight = 1;    // 1 light .. 4 Behemoth
    int32_t engine = 0;    // 1 combustion, 2 solar, 3 aldurite
    int32_t control = 0;   // 1 manual, 2 remote, 3 computer, 4 rider
    int32_t weapon = 0;    // the weapon number, 0 or below: none
    int32_t shotKind = 0;  // of the weapon's attack
};

RgbaImage DrawVehicleFace(const VehicleFaceParts& parts);
// A building of the kind (the rules' KIND) of the nation.
RgbaImage DrawBuildingFace(int32_t nation, int32_t kind);
RgbaImage DrawMissingFace();

}  // namespace art
