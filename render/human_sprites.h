// The frames of humans and animals: which frames of which sets make up a human's registered picture each display
// frame (body and shadow, carried material, head, water ripple, muzzle flash and weapon fire), the step record each
// new step begins with, and the aim point read from the frames' marker points.
//
// Fields of the human record read here beyond their names: the animation variant is `activityParam3`, the movement
// mode `activityParam2`, the step record `fromToPos` (start hex 1, 2 and facing 3; end hex 4, 5 and step direction
// 6) with its screen positions in `fromToXY`, the foot flag `animLegs`, the lying flag `crawl`, the alternate
// gesture `other2`, the aim direction `turretAngle`, the firing phase `shotPhase`, the attack target counter
// `aimHold`, and the breastwork seat `protectedIn` (1). An attack's animation kind is its first animation byte, its
// flash set number the third. Main thread only; AnimateHuman runs in the animation tick alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/error.h"
#include "render/reg_pic.h"
#include "world/object_records.h"

namespace render {

struct AnimStep {
    int32_t frame = 0;
    int32_t turn = 0;
};
struct AnimSequence {
    int32_t count = 0;
    std::array<AnimStep, 10> steps{};
};
std::span<const AnimSequence> AnimSequenceTable();

// The frame offset of the step of sequence s at elapsed e of duration d; the direction turns by the step's change.
int32_t AnimSequenceFrame(int32_t s, int32_t e, int32_t d, int32_t& direction);
// The elapsed time a position moving in the sequence's steps uses.
int32_t AnimSequenceTime(int32_t s, int32_t e, int32_t d);

struct RangePair {
    int32_t first = 0;
    int32_t count = 1;
    friend bool operator==(const RangePair&, const RangePair&) = default;
};
using RangeRecord = std::array<RangePair, 9>;
struct ClassRangeRow {
    int32_t humanClass = 0;
    int32_t nation = 0;  // 0: every nation
    int32_t slot = 0;    // 0: every gender
    RangeRecord pairs;
};
std::span<const ClassRangeRow> ClassRangeTable();
std::span<const ClassRangeRow> FixedRangeTable();
// The record of a class, class type, nation, gender and selected attack.
RangeRecord HumanRangeRecord(int32_t humanClass, int32_t classType, int32_t nation, int32_t gender,
                             int32_t selectedAttack);

// The aim offset o(b) of facing d and the aim direction turned to the frame shown.
struct AimSnap {
    int32_t offset = 0;
    int32_t aim = 0;
    friend bool operator==(const AimSnap&, const AimSnap&) = default;
};
AimSnap SnapAim(int32_t aim, int32_t facing, int32_t b);

// Raised for a negative animation variant.
class EAnimationException : public platform::Error {
public:
    using platform::Error::Error;
};

void AnimateHuman(world::tclovek& human);
void AddHumanFrames(TRegPic& pic, world::tclovek& human);
void AddClass13Frames(TRegPic& pic, world::tclovek& human);
void AddClass14Frames(TRegPic& pic, world::tclovek& human);
void AddClass18Frames(TRegPic& pic, world::tclovek& human);
void AddClass19Frames(TRegPic& pic, world::tclovek& human);
void AddClass20Frames(TRegPic& pic, world::tclovek& human);
void AddClass21Frames(TRegPic& pic, world::tclovek& human);
void AddPlaceholderFrames(TRegPic& pic, world::tclovek& human);
void AddAnimatedPart(TRegPic& pic, int32_t x, int32_t y, int32_t set, int32_t phase, int32_t base, int32_t kind,
                     int32_t depth);
void AddMuzzleFlash(TRegPic& pic, int32_t x, int32_t y, int32_t aim, int32_t phase, int32_t depth);

// The adder a human's frames go through: placeholder without a body file, an animal's renderer, else
// AddHumanFrames.
void AddAnyHumanFrames(TRegPic& pic, world::tclovek& human);

// AnimateHuman into the animation tick and the human adder into the sprite makers.
void InstallHumanSprites();
// Both back to neutral.
void RemoveHumanSprites();

}  // namespace render
