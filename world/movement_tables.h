// The two speed tables every step cost reads, and the constant tables they are made from. The walker table gives
// the cost of a step on foot by move direction, slope and ground cover; the vehicle table the cost of a vehicle's
// step by movement type and terrain class. Both are computed once at game set-up (InitMovementTables) and never
// change; a cost of 0 is impassable, 25 is one step on flat bare ground at normal speed.
#pragma once

#include <array>
#include <cstdint>

namespace world {

// Walker table: [move direction 0..6][slope byte 0..55][ground value 0..64]. The slope byte 8r + k selects rise r
// and slope direction k; only directions 0..5 of rises 0..6 hold costs. Move direction 6 (standing or turning in
// place), slope directions 6 and 7 (undecided) and entry 64 of every block stay 0, so all of them are impassable.
inline constexpr int32_t FootDirections = 7;
inline constexpr int32_t FootSlopeBlocks = 56;
inline constexpr int32_t FootGroundValues = 65;
inline constexpr int32_t ImpassableGroundValue = 64;
using FootSpeedTable = std::array<std::array<std::array<int16_t, FootGroundValues>, FootSlopeBlocks>, FootDirections>;

// Vehicle table: [movement type 0..7][64 j + k for terrain class j 0..18 and ground factor k 1..20]. Type 0 and
// entry 1216 of every type stay 0.
inline constexpr int32_t VehicleMovementTypes = 8;
inline constexpr int32_t VehicleTableSize = 1217;
inline constexpr int16_t ImpassableMoveIndex = 1216;
using VehicleSpeedTable = std::array<std::array<int16_t, VehicleTableSize>, VehicleMovementTypes>;

extern FootSpeedTable FootSpeed;
extern VehicleSpeedTable VehicleSpeed;

// Movement types as the rules name them.
struct MovementType {
    enum : uint8_t {
        Wheeled = 1,
        Tracked = 2,
        Halftracked = 3,  // also the Behemoth
        Foot = 4,
        SpecialWheel = 5,
        SpecialTracks = 6,
        Hover = 7,
    };
};

// The ground factor of each ground type 0..20 (0: no walker or vehicle enters it).
inline constexpr std::array<int8_t, 21> GroundFactor{0, 1, 1, 0, 0, 2, 0, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Walking cost in percent on bare ground (growth 0) and on fully grown ground (growth class 3), by cover class.
inline constexpr std::array<int16_t, 16> CoverBase{100, 102, 104, 106, 108, 110, 112, 114,
                                                   116, 118, 120, 122, 124, 126, 128, 130};
inline constexpr std::array<int16_t, 16> CoverTop{100, 106, 112, 118, 124, 130, 136, 142,
                                                  148, 154, 160, 166, 172, 178, 184, 190};
// Tenths of the walking cost by rise 0..6 and direction relative to the slope (0 up, 1 and 2 across, 3 down).
inline constexpr std::array<std::array<int8_t, 4>, 7> SlopeFactor{{
    {10, 10, 10, 10},
    {13, 12, 10, 7},
    {16, 14, 12, 9},
    {20, 18, 14, 12},
    {24, 21, 16, 14},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
}};
// Driving cost in percent by movement type 1..7 (row 0 unused) and terrain class 0..18: classes 0..9 climb, 10..18
// descend.
inline constexpr std::array<std::array<int16_t, 19>, 8> VehicleClassSpeed{{
    {},
    {100, 120, 160, 160, 220, 0, 0, 0, 0, 0, 90, 120, 80, 130, 0, 0, 0, 0, 0},
    {100, 110, 130, 130, 150, 150, 200, 200, 250, 0, 90, 120, 80, 130, 90, 150, 110, 180, 0},
    {100, 120, 160, 160, 220, 0, 0, 0, 0, 0, 90, 120, 80, 130, 0, 0, 0, 0, 0},
    {100, 110, 130, 130, 150, 150, 200, 170, 250, 0, 90, 120, 80, 130, 90, 150, 110, 180, 0},
    {100, 120, 160, 160, 220, 0, 0, 0, 0, 0, 90, 120, 80, 130, 0, 0, 0, 0, 0},
    {130, 150, 170, 170, 200, 200, 270, 270, 330, 0, 120, 160, 110, 170, 120, 200, 150, 240, 0},
    {100, 100, 100, 100, 100, 0, 0, 0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0, 0},
}};

// The ground factor of a ground type; 0 for a type outside 0..20.
constexpr int32_t GroundFactorOf(int32_t ground) {
    return ground >= 0 && ground < static_cast<int32_t>(GroundFactor.size()) ? GroundFactor[ground] : 0;
}

// Game set-up: ComputeMovementTables.
void InitMovementTables();
// Fills both speed tables. Each entry is computed in double in the order of its formula and rounded to the nearest
// integer with halves to even, so every machine gets the same tables:
//   walkers: (CoverBase[l] + m (CoverTop[l] - CoverBase[l]) / 3) SlopeFactor[r][b] / 10 x 0.25 at [i][8r + k][16m + l]
//            for move direction i, rise r, slope direction k, relative direction b = (i - k) mod 6 folded (4 -> 2,
//            5 -> 1), cover class l and growth class m;
//   vehicles: VehicleClassSpeed[t][j] x 0.25 x k / 4 at [t][64 j + k].
void ComputeMovementTables();

// Ticks a step of the given cost takes at the given speed: the ceiling of 7 cost / speed, ((7 cost - 1) div speed)
// + 1 in 16-bit unsigned arithmetic (so a cost of 0 wraps). A speed of 0 (a vehicle out of fuel) gives 65535, the
// longest step there is.
uint16_t StepTicks(int32_t speed, int32_t cost);

}  // namespace world
