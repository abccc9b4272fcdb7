// The frames of vehicles and weapons: the step record each new vehicle step begins with (hexes, tilts, the engine
// sound, the wobble), the three kinds of chassis (ordinary, multi-turret, ridden animal) with their wheels, engine and
// control parts, driver's head and flag, and the weapon picture with its recoil and muzzle fire, which buildings
// draw for their turrets too.
//
// Fields of the vehicle record read here beyond their names: the step record `fromToPos` (start hex 1, 2 and facing
// 3; end hex 4, 5 and direction 6) with its screen positions in `fromToXY`; the step target hex `prevX`, `prevY` and
// the step direction `moveFacing` that the simulation sets for a move; the tilt at step start and at step end in
// `lean` 1 and 2 (-3..3 as signed bytes); the wobble `anim`; the track flag `animFlag`; the flight counter
// `animState3`; the flag-carrier byte `carriedFlag`; the attack kind `shotKind`; the placement kind `unitSize`;
// the chassis kind `vehicleType`; the aim direction `turretAngle`; the firing phase `shotPhase`; a turret's offset
// `mountAngle`; the last aim update `aimTick`. A weapon's flash count is the tens and its flash kind the units of
// its attack's first animation byte; its flash set number is the third byte.
//
// Main thread only. AnimateVehicle runs in the animation tick alone; the adders only read the record, but for the
// aim point and its tick.
#pragma once

#include <array>
#include <cstdint>

#include "render/reg_pic.h"
#include "world/object_records.h"

namespace render {

// ---- Tables built once at program start

struct RecoilStep {
    int32_t dx = 0;
    int32_t dy = 0;
    friend bool operator==(const RecoilStep&, const RecoilStep&) = default;
};
// Magnitude m (1 or 2) in direction i (0..35).
RecoilStep RecoilAt(int32_t m, int32_t i);
// 256 bytes: bits 0..5 lift wheels 1..6 by a pixel, bit 6 bounces the chassis.
const std::array<uint8_t, 256>& BumpTable();
// Builds both; the bump table draws from random stream 17. Later calls keep what the first built.
void BuildVehicleTables();
// Builds them again (tests).
void RebuildVehicleTables();

// ---- Geometry

// The chassis frame of body direction r (0..35) at tilt t: r + 1 unless r lies on a hex direction k and t is not
// 0, where it is k + 6t + 31 (t > 0) or k + 6|t| + 49 (t < 0).
int32_t ChassisFrame(int32_t r, int32_t tilt);
// 2 x the cell's height level + its rise byte div 8; 0 off the map.
int32_t HexHeight(int32_t x, int32_t y);
// Tilt -3..3 of the vehicle's chassis standing on the hex facing hex direction k.
int32_t VehicleTilt(const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t k);

// ---- The step

// Begins a new step when the step-start flag is set.
void AnimateVehicle(world::tvehicle& vehicle);

// ---- Frames

void AddVehicleChassis(TRegPic& pic, world::tvehicle& vehicle);
void AddMultiTurretChassis(TRegPic& pic, world::tvehicle& vehicle);
void AddRiddenAnimalFrames(TRegPic& pic, world::tvehicle& vehicle);
// By the chassis kind: 2 multi-turret, 3 ridden animal, else the ordinary chassis.
void AddAnyVehicleFrames(TRegPic& pic, world::tvehicle& vehicle);

// The head of a driver or rider from its head set with its head palette.
void AddDriverHead(TRegPic& pic, int32_t x, int32_t y, int32_t depth, int32_t frame, const world::tclovek& human);

// What a weapon's frame is chosen from: its ROTATE_TYPE and DISCHARGE, the holder's body direction r and aim
// direction a, the aim offset c, the chassis frame d, the firing phase and IsWeaponActive. The clocks are
// world::CurrentTick and AnimFrameCounter.
struct WeaponPose {
    int32_t rotateType = 1;
    int32_t discharge = 0;
    bool building = false;
    int32_t r = 0;
    int32_t a = 0;
    int32_t c = 0;
    int32_t d = 1;
    int32_t phase = 0;
    bool active = true;
};
struct WeaponFrame {
    int32_t frame = 0;
    int32_t g = 0;  // the turret direction
    friend bool operator==(const WeaponFrame&, const WeaponFrame&) = default;
};
WeaponFrame WeaponFrameOf(const WeaponPose& pose);

// The weapon picture of a vehicle or building at (x, y) with aim offset c, chassis frame d and depth e; r is the
// holder's body direction (a building's is not read). Stamps the object's aim point and its tick.
void AddWeaponSprite(TRegPic& pic, int32_t x, int32_t y, int32_t c, const uint16_t* palette, int32_t d, int32_t chassis,
                     int32_t weapon, world::tmapobject& object, int32_t e, int32_t r);
// False for a bunker without occupants, a manual vehicle without driver and a remote vehicle without remote
// operator.
bool IsWeaponActive(const world::tmapobject& object);

// AnimateVehicle into the animation tick and the vehicle adder into the sprite makers; builds the tables.
void InstallVehicleSprites();
// Both back to neutral.
void RemoveVehicleSprites();

}  // namespace render
