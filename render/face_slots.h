// The face slots and the pick axes: what a face portrait is made of, and the traits its random choices weigh.
//
// A portrait has 14 slots, drawn from parts of its face type (face_type.h). Each slot has a section name, which
// every face file uses to name it, the picture folder its parts lie in when the component file names none, a label,
// and the highest animation frame its components may name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace render {

inline constexpr int FaceSlotCount = 14;

// The slot numbers.
enum FaceSlotNumber : int32_t {
    SlotBackground = 1,
    SlotNeck = 2,
    SlotFace = 3,
    SlotCheeks = 4,
    SlotEyes = 5,
    SlotNose = 6,
    SlotMouth = 7,
    SlotEars = 8,
    SlotEyebrows = 9,
    SlotHair = 10,
    SlotBeard = 11,
    SlotClothing = 12,
    SlotGlasses = 13,
    SlotForeground = 14,
};

struct FaceSlotInfo {
    std::string_view section;
    std::string_view defaultFolder;
    std::string_view label;
    int32_t highestAnimFrame;
};

// The slot of 1..14; anything else is an assertion failure.
const FaceSlotInfo& FaceSlot(int32_t slot);
// The slot a section name names; -1 for any other text (the names are compared exactly).
int32_t SlotOfSection(std::string_view name);

// The pick axes, numbered 1 to 5: components and colours carry an affinity to each (0..100, 50 by default),
// portraits a weight.
inline constexpr int PickAxisCount = 5;
enum PickAxis : int32_t { AxisAmerican = 1, AxisArabian = 2, AxisRussian = 3, AxisStrength = 4, AxisAge = 5 };
inline constexpr int32_t DefaultAffinity = 50;
using Affinities = std::array<int32_t, PickAxisCount>;
inline constexpr Affinities DefaultAffinities = {50, 50, 50, 50, 50};

// The error of the face files, their pictures and the face types. Most texts are raised through RaiseXichtError,
// which puts "Xicht ERROR: " in front; a few are raised as they stand.
class FaceError : public platform::Error {
public:
    using Error::Error;
};

[[noreturn]] void RaiseXichtError(const std::string& text);

}  // namespace render
