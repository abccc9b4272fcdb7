// The binary building animation file (buildings_small_anim.bin, buildings_anim.bin in the full edition): per
// building type a header value and up to 21 animations, each with four flags, two values and up to 21 frames of 30
// bytes for each of the six directions. Little-endian; int16 values are signed.
//
//   int32 version (4), int16 building count b (types 1..b; b <= 0: none)
//   per building: int16 skipped, int16 header value, int16 last animation index l (animations 0..l)
//     per animation: int16 skipped, char marker ('B' marks it), int16 first value, int16 second value,
//       char 'M', char 'W', char 'O' (each flag set by its own letter), int16 skipped, byte has-frames,
//       when has-frames != 0, per direction 0..5: int16 frame count k, k frames of 30 bytes;
//       int16 skipped
//     int16 skipped
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"

namespace world {

inline constexpr int32_t MaxBuildingAnims = 21;
inline constexpr int32_t MaxAnimFrames = 21;
inline constexpr int32_t AnimFrameSize = 30;
inline constexpr int32_t BuildingAnimVersion = 4;

// One frame as the file holds it; the drawing reads its content.
struct AnimFrame {
    std::array<uint8_t, AnimFrameSize> bytes{};

    friend bool operator==(const AnimFrame&, const AnimFrame&) = default;
};

struct BuildingAnim {
    bool b = false;
    bool m = false;
    bool w = false;
    bool o = false;
    int32_t first = 0;
    int32_t second = 0;
    // Per direction 0..5; frames[d] holds frameCount[d] frames.
    std::array<int32_t, 6> frameCount{};
    std::array<std::vector<AnimFrame>, 6> frames;

    friend bool operator==(const BuildingAnim&, const BuildingAnim&) = default;
};

// What the file holds for one building type.
struct BuildingAnimEntry {
    int32_t headerValue = 0;
    std::vector<BuildingAnim> anims;  // animation i at index i

    friend bool operator==(const BuildingAnimEntry&, const BuildingAnimEntry&) = default;
};

// The whole file: entry i for building type i + 1.
struct BuildingAnimFile {
    std::vector<BuildingAnimEntry> buildings;

    friend bool operator==(const BuildingAnimFile&, const BuildingAnimFile&) = default;
};

// A file that cannot be taken: cut short, or counts beyond the tables.
class BuildingAnimError : public platform::Error {
public:
    using platform::Error::Error;
};

// The file's name in the game pack for the current edition.
std::string BuildingAnimFileName();

// Reads a whole file. A version other than 4 raises "error: missing buildings_anim.bin"; more than 100 buildings,
// 21 animations or 21 frames in a direction a range error; a file shorter than its counts BuildingAnimError naming
// what ran short. Nothing is read past the end.
BuildingAnimFile ParseBuildingAnimFile(const std::vector<uint8_t>& bytes);

// The bytes of a file: skipped fields are 0, a flag that is not set is written as '-'.
std::vector<uint8_t> WriteBuildingAnimFile(const BuildingAnimFile& file);

}  // namespace world
