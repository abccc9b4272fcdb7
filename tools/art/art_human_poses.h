// What each frame of a human body set shows. The sprite code picks a body frame from the class's range record (the
// frames of standing, walking, aiming, carrying, lying and working) and from the shared animation sequences
// (crawling, getting down and up, tending, taming, close combat); a direction's frames of a body set hold every frame
// those can name, and each frame is drawn in the pose the code shows it for. Frames nothing names stand.
//
// A body set's name says whose it is: people\NN_CCCg, the nation NN (AM, AR, RU, NA), the class's three letters CCC
// and the variant g (1 male, 2 female).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace art {

enum class HumanPoseKind : uint8_t {
    Stand,
    Walk,       // a stride; `step` of `steps` of one cycle of both legs
    AimWalk,    // walking with the weapon up
    Aim,        // standing, the weapon up and turned by `aim` tenths of the circle's 36 steps from the facing
    Fire,       // the same, firing
    Carry,      // standing with material held in front
    CarryWalk,  // walking with it
    Kneel,      // getting down (`step` 0) or nearly lying (1)
    Lie,
    LieAim,  // lying, the weapon turned by `aim`
    Crawl,   // a crawling step
    Work,    // standing, swinging a tool down and up
    Tend,    // kneeling, the hands working in front (repairing, healing, taming)
    Strike,  // a blow or a throw, the arm going over
    Animal,  // an animal's frame: standing at step 0, else a step of its gait
};

struct HumanPose {
    HumanPoseKind kind = HumanPoseKind::Stand;
    int32_t step = 0;
    int32_t steps = 1;
    int32_t aim = 0;
    friend bool operator==(const HumanPose&, const HumanPose&) = default;
};

// Whose a body set is: the rules' class number and class type, the nation (0 for nature) and the variant (1, 2).
struct HumanBody {
    int32_t humanClass = 0;
    int32_t classType = 0;
    int32_t nation = 0;
    int32_t gender = 1;
};
// The body of a set's file name (NN_CCCg, folded to capitals, without folder or extension); nullopt for letters that
// name no class.
std::optional<HumanBody> HumanBodyOf(std::string_view file);

// The poses of the frames of one direction of the body, frame 1 first, as many as the sprite code can name for it.
std::vector<HumanPose> HumanPoses(const HumanBody& body);

// The frames a direction of the class needs in every nation and variant: the highest frame the sprite code can name.
int32_t HumanFramesUsed(int32_t humanClass);

}  // namespace art
