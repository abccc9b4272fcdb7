// A vehicle changing hands: captured by another side, boarded by a human who then acts through it, given a driver
// without boarding, and left by its driver; and the stamp of an object's sort number. References, orders, selection
// and sight follow the vehicle and its driver in every step. Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;
struct tclovek;
struct tvehicle;

// The script event of a capture: (new number, old number, old side, capturer's number).
inline constexpr int32_t VehicleCapturedEvent = 13;
// The experience (before its skill factor) a capturer earns for a vehicle taken from an enemy.
inline constexpr int32_t CaptureExperiencePoints = 1000;

// When the sides differ, the vehicle becomes the capturer's: ObjectsChanged, `unitMode` 1, the capturer's side, the
// next new number with its face record moved there, capture experience for a human capturer when the old side is an
// enemy of the capturer's, statistics events 2 (old side, new side) and 4 (new side, old side), no group task, no
// references to it, no orders, script event 13, `sideMark` -1 for every side, and the capturer's group task told.
// In a full table the vehicle keeps its number and slot (and its face record): event 13 then gives that number as
// new and old. The vehicle is recoloured in every case.
void CaptureObject(tmapobject& capturer, tvehicle& vehicle);

// The human gets into the vehicle as its driver: it leaves the grid with its sight, finishes a first order `E` or
// aimed at the vehicle, the vehicle is captured for the human's side, what pointed at the human points at the
// vehicle, the selection moves to the vehicle (the human stays marked as its occupant), the vehicle's values are
// recomputed (and those of the vehicles the human remote-controls), the human's orders become the vehicle's, and the
// vehicle's sight is applied again.
void BoardVehicle(tclovek& human, tvehicle& vehicle);

// Makes the human the vehicle's driver without taking it off the map or capturing: references follow to the vehicle,
// the vehicle takes the human's side and is recoloured, the selection moves to the vehicle (the human no longer
// marked as occupant, a selected vehicle that is not the main selection deselected), its values are recomputed and
// its sight applied.
void SeatDriver(tclovek& human, tvehicle& vehicle);

// The human gets out of its vehicle onto (x, y), facing away from the vehicle, and is placed with sight. The
// vehicle's first order is finished and what pointed at the vehicle points at the human. When the vehicle's first
// order then is `,` or `t` aimed at the human, the human takes only that order, now aimed at the vehicle; otherwise
// the human takes all the vehicle's orders. The selection moves to the human. Nothing for a human outside a vehicle.
void LeaveVehicle(tclovek& human, int32_t x, int32_t y);

// `sortNumber` := CurrentTick, less the `importance` of a human.
void SetBirthTick(tmapobject& object);

}  // namespace world
