// Laser beams and double-laser links. A beam runs from a laser's aim point to its target: it grows to the target in
// the first half of its life, then stays at full length while it thins out, with a flash at the target. A link shows
// two linked double lasers of the player's team as a pulse of five dots running back and forth along the line
// between them.
//
// The beams are saved with the game but not hashed: only the beams of shooters the local player sees are started,
// and their start points follow the frame-stamped aim points. The links are not saved. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "world/object_records.h"

namespace render {

// ---- Beams

inline constexpr int32_t LaserSlots = 100;
inline constexpr int32_t LaserSegmentLength = 8;

// The ten values of a beam in their saved order.
struct LaserBeam {
    int32_t x1 = 0;  // the shooter's aim point, map pixels
    int32_t y1 = 0;
    int32_t z = 0;  // the shooter's aim height, the depth of the beam
    int32_t x2 = 0;
    int32_t y2 = 0;
    int32_t height = 0;  // given by the shot; kept, not drawn
    int32_t duration = 0;
    int32_t shooter = -1;  // object number, or -1
    int32_t age = 0;
    int32_t type = 1;  // 1..3
};
using LaserValues = std::array<int32_t, 10>;
std::vector<LaserBeam>& LaserList();

// A beam from the shooter's current aim point, age 0; nothing when 100 run already.
void AddLaser(world::tmapobject& shooter, int32_t x2, int32_t y2, int32_t type, int32_t duration, int32_t height);
void ClearLasers();
// Every age rises; a beam whose age reaches its duration goes, the last one moving into its place.
void LaserTick();
void DrawLasers();
// Thickness 1..3 of a beam of the duration at the age.
int32_t LaserThickness(int32_t duration, int32_t age);
// The segments' frame in the type's set: thickness, first segment, y-major, major direction positive and the
// minor step s (-8..8).
int32_t LaserSegmentFrame(int32_t thickness, bool first, bool yMajor, bool positive, int32_t step);
int32_t LaserCount();
LaserValues GetLaser(int32_t n);
// Appends a beam of the saved values; nothing when 100 run already or its type is outside 1..3.
void LoadLaser(const LaserValues& values);
std::vector<LaserValues> SavedLasers();
// The beams' segment and flash sets, in the edition's effects folder.
void LoadLaserPictures();

// ---- Links

inline constexpr int32_t LinkSlots = 250;
inline constexpr int32_t LinkPoints = 100;
inline constexpr int32_t LinkSpeed = 15;

struct LinkPoint {
    int16_t x = 0;
    int16_t y = 0;
    int16_t distance = 0;  // from the first point
    int16_t length = 0;    // of the segment ending here
};
struct LinkLine {
    int32_t a = 0;  // the object numbers, a the lower
    int32_t b = 0;
    std::vector<LinkPoint> points;
    int32_t speed = LinkSpeed;
    int32_t steps = 0;
    int32_t pulse = 0;
    int32_t direction = 1;
};
std::vector<LinkLine>& LinkList();

// For a pair of the player's team: its link found or made anew with the two objects' points; for another team's
// pair an existing link goes.
void AddLinkLine(world::tmapobject& a, world::tmapobject& b);
void RemoveLinkLine(world::tmapobject& a, world::tmapobject& b);
void ClearLinkLines();
// The pulse moves a step and turns at either end.
void LinkTick();
void DrawLinkLines();

// ---- Installing

// Sets the laser and link members of the overlay stages; Remove puts the neutral ones back.
void InstallLaserStages();
void RemoveLaserStages();

}  // namespace render
