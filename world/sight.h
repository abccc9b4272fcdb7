// What every side sees: the vision counters of the hexes (`tmapcell::vision`, one per side 0..8), written only by
// AddVisionAt. A unit's sight adds a strong value (256) near it and a weak one (1) further out to the hexes its
// shadow-casting sweep reaches, and the same call with opposite values takes it away again, so placement and removal
// must be paired. From the counters follow the hexes each side has explored, the objects each side sees (their
// `seenBy` counts), the viewing side's fog, ground memory and fog-remembered objects (through the world hooks), the
// call-outs when an enemy or a crate comes into the player's sight, and the deposits scientists discover.
//
// A side given here is a team (SideTeam of the unit's side); a team outside 0..8 adds no vision and explores nothing.
// Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace world {

struct tmapobject;

inline constexpr int32_t StrongSight = 256;  // one observer near enough to see crawling humans
inline constexpr int32_t WeakSight = 1;
// Counters below PermanentMarkBelow are marks a recount keeps; it sets them to PermanentMark.
inline constexpr int32_t PermanentMarkBelow = -8192;
inline constexpr int32_t PermanentMark = -16384;
// Fog states the vision sets for the viewing side, each asking for a redraw.
inline constexpr uint8_t FogSeenRedraw = 129;
inline constexpr uint8_t FogExploredRedraw = 130;
inline constexpr uint8_t FogUnexploredRedraw = 132;

// The bit of `tmapcell::explored` for each side 0..8; side 0 has none.
inline constexpr std::array<uint8_t, 9> ExploredBitOfSide{0, 2, 4, 8, 16, 32, 64, 128, 1};
constexpr uint8_t ExploredBit(int32_t side) {
    return side >= 0 && side <= 8 ? ExploredBitOfSide[static_cast<std::size_t>(side)] : 0;
}

// Adds delta to side's counter of the hex (nothing off the map or for a side outside 0..8). A counter at 0 or above
// marks the hex explored; for the viewing side (unless RevealAll) a hex coming into sight gets fog state 129, loses
// its fog-remembered objects and refreshes its ground memory, and one whose counter returns to 0 gets fog state 130,
// its spots' fog and its ground memory refreshed. When the occupant's concealment now is or no longer is below the
// counter, its seen count changes (UpdateSeenCount). A counter of 1 or more records the occupant's kind (0 none) as
// the last seen there.
void AddVisionAt(int32_t x, int32_t y, int32_t side, int32_t delta);

// Changes by `change` the side's count of the occupant of (x, y) (a moving object counts only the hexes it holds
// fully) and, for the viewing side when the count leaves or reaches 0, tells the fog memory and lets the player's
// nearest human call out an enemy (code 27) or a crate of material other than artefacts (code 26, log text 381).
// hadFogObjects: the hex held fog-remembered objects before it came into sight.
void UpdateSeenCount(int32_t side, int32_t x, int32_t y, bool hadFogObjects, int32_t change);

// The shadow-casting sweep from (x, y): full near (within `near` hexes, more from above), part further out up to
// `range`, nothing beyond; a range below -1 sweeps |range| without shadows. Stops after the first ring that got
// nothing. k > 0 (scientists) discovers deposits of marker kinds 1..k for the side; object (may be nil) is the
// viewer.
void SightSweep(tmapobject* object, int32_t x, int32_t y, int32_t k, int32_t full, int32_t part, int32_t side,
                int32_t range, int32_t near);
// The sweeps keep what they reached while the hexes stay as they were (world::HexSummaryRevision), so that a removal
// takes back what its placement gave without sweeping again. Forgets them all, as a reset does.
void ForgetSightSweeps();
// The kept sweeps that still count, each against a sweep made afresh, for the tests: how many there are, or -1 when
// one differs.
int32_t CheckKeptSightSweeps();
// value to (x, y) and every hex of rings 1..r on the map, without shadows.
void SightDisc(int32_t x, int32_t y, int32_t r, int32_t value, int32_t side);

// Removes and gives back the sight of every placed human of class 4 (scientist) of the side, every side for a side
// of 0 or below, that is not inside a container.
void RefreshScientistSight(int32_t side);
// Forgets everything: exploration, counters and last seen kinds; places every human outside containers, vehicle and
// building again with sight, forgets the fog-remembered objects and redraws every hex's fog.
void ResetVision();
// Counts again: counters become 0 (permanent marks PermanentMark), seen counts 0; the humans outside containers,
// vehicles and buildings are placed again with sight and every seeing place is applied again; exploration is kept.
void RecomputeVision();
// Fog state of every hex for the viewing side: 129 seen, else 130 explored, else 132.
void MarkAllHexesForRedraw();
// Marks the hex explored by the side's team; for the viewing side also its fog and ground memory, and a building
// there that it does not see is remembered under the fog (unless RevealAll).
void MarkHexExplored(int32_t side, int32_t x, int32_t y);

// The player's side sees the object (its `seenBy` count for PlayerSide); no while PlayerSide is outside 0..8.
bool PlayerTeamSees(const tmapobject& object);

}  // namespace world
