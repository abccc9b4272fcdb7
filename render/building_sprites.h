// The frames of buildings: the main piece and the two extensions of a lab, each from the body and shadow set of its
// type, the frame chosen by the building's state (intact, damaged, heavily damaged, a phase of its construction or
// of its damage); the animated elements of the building animation rules on top (loops, back-and-forth runs and
// turrets with their weapon and gunner's head); and the muzzle fire of soldiers shooting out of an armoury's or a
// barracks' firing slots.
//
// What the animation rules hold, as read here: a record's 'B' mark is its phase flag, its 'M', 'W' and 'O' marks
// the idle, working and occupied masks and its first value the state (1 intact, 2 damaged, 3 heavily damaged, or the
// phase). A type's PHASE count is the number of its phase records. Each element's 30 bytes hold little-endian 16-bit
// values: x, y, z, palette number, mode, working-only flag, speed (frames per 350 ticks), phase offset, pause and
// second pause; the rest is spare. A building's sets and element lists are those of its level, as the asset tables
// load them.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/error.h"
#include "render/reg_pic.h"
#include "world/object_records.h"
#include "world/rules_building_anim.h"

namespace render {

// Raised for a building whose lives are above its maximum lives; it stops the drawing of that building only.
class EBuildingConsistency : public platform::Error {
public:
    using platform::Error::Error;
};

// What the record of a piece is chosen by.
struct BuildingConditions {
    int32_t damage = 1;  // 1 intact, 2 damaged, 3 heavily damaged
    bool phaseMode = false;
    int32_t phase = 0;
    bool idle = false;
    bool working = false;
    bool occupied = false;
};

// One animation element as its bytes hold it.
struct BuildingAnimElement {
    int32_t x = 0, y = 0, z = 0;
    int32_t palette = 0;  // negative: the building's own animation set and palette -p; else shared effect set p
    int32_t mode = 0;     // 0 loop, 1 back and forth, 2 turret
    bool workingOnly = false;
    int32_t speed = 0;
    int32_t phaseOffset = 0;
    int32_t pause = 0;
    int32_t secondPause = 0;
};
BuildingAnimElement DecodeAnimElement(const world::AnimFrame& bytes);
world::AnimFrame EncodeAnimElement(const BuildingAnimElement& element);

// The PHASE count of a type: its records with the phase flag.
int32_t BuildingPhaseCount(int32_t buildingType);
// The damage state by lives: above 500 intact, 251..500 damaged, else heavily damaged.
int32_t BuildingDamageState(int32_t lives);

// The index of the first matching animation record of the type; the record count when none matches (0 without
// records).
int32_t SelectBuildingRecord(int32_t buildingType, const BuildingConditions& conditions);
// Switches a damaged piece of the building to its damage phase.
void BuildingDamagePhase(const world::tbuilding& building, int32_t pieceType, BuildingConditions& conditions);
// The conditions of the main piece (extension 0) or of extension 1 or 2.
BuildingConditions PieceConditions(world::tbuilding& building, int32_t piece);

// The frame a loop (mode 0) or back-and-forth (mode 1) element of `frames` frames shows at tick t (already offset by
// its phase); 0 shows nothing. A speed below 1 shows frame 1, still.
int32_t CycleFrame(const BuildingAnimElement& element, int32_t frames, int32_t t);

// The animation elements of record `record` of the piece's type and direction at (x, y).
void AddBuildingAnimations(TRegPic& pic, world::tbuilding& building, int32_t pieceType, int32_t direction,
                           int32_t record, int32_t x, int32_t y, bool working);
// The building's pieces, animations and firing soldiers. Raises EBuildingConsistency for lives above the maximum.
void AddBuildingFrames(TRegPic& pic, world::tbuilding& building, uint8_t mode);

// ---- Firing slots

inline constexpr int32_t FiringSlotGroups = 6;
inline constexpr int32_t MaxFiringSlots = 49;
struct FiringSlot {
    int32_t x = 0;  // the offset from the building's screen position as stored (full-graphics pixels)
    int32_t y = 0;
    int32_t direction = 0;  // 0..35
    bool used = false;
};
struct FiringSlotList {
    int32_t count = 0;
    std::array<FiringSlot, MaxFiringSlots> slots{};
};
// Group g (0..5: armoury and barracks of nations 1..3, as group + 2 nation - 2) and direction d (0..5).
FiringSlotList& FiringSlotTable(int32_t group, int32_t direction);
// The direction a slot at offset (dx, dy) (screen y downwards) fires in.
int32_t FiringSlotDirection(int32_t dx, int32_t dy);
// The offset of a slot as the current edition draws it.
world::ScreenPos FiringSlotOffset(const FiringSlot& slot);

// The muzzle fire of an occupant shooting from the free slot of (group, direction) nearest its aim.
void AddSoldierFire(TRegPic& pic, const world::tbuilding& building, const world::tclovek& human, int32_t group,
                    int32_t direction);
// The gunner's head from its head set with its head palette, frame + 1.
void AddGunnerHead(TRegPic& pic, int32_t x, int32_t y, int32_t frame, const world::tclovek& human, int32_t depth);

// The building adder of the sprite makers (a building that fails the consistency check is not drawn).
void InstallBuildingSprites();
void RemoveBuildingSprites();

}  // namespace render
