// Rules section ENVIROMENTS (spelled so in the files): the environment elements of the map (trees, boulders and
// the like), grouped in named sets, with the footprint and offset of each picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/rules_reader.h"
#include "world/shape.h"

namespace world {

inline constexpr int32_t MaxEnvironment = 100;
inline constexpr int32_t MaxEnvironmentSet = 100;
inline constexpr int32_t MaxEnvironmentPicture = 400;

struct tdefenviroment {
    std::string name;
    std::string symbol;
    std::string ident;
    int8_t set = 0;
    // 2 single tree, 3 boulder; 0 unless TYPE is given.
    uint8_t type = 0;
    int32_t count = 0;
    int32_t animCount = 0;
    bool defined = false;
    bool ground = false;
    bool obstacle = false;
    bool destroyable = false;
    bool camera = false;
    std::array<int32_t, 2> branchFirmnessRange{};  // from, to
    std::array<int32_t, 2> firmnessRange{};        // from, to
    // Picture p at index p - 1.
    std::array<tshape, MaxEnvironmentPicture> pictureShape;
    std::array<std::array<int32_t, 2>, MaxEnvironmentPicture> pictureOffset{};

    friend bool operator==(const tdefenviroment&, const tdefenviroment&) = default;
};

struct tdefenviroments {
    std::string label;
    std::string symbol;
    // Three texts no section fills.
    std::array<std::string, 3> spare;
    std::array<tdefenviroment, MaxEnvironment + 1> element;  // entry n at index n
    std::array<std::string, MaxEnvironmentSet + 1> setName;  // set n at index n

    // A reset compares the table with a fresh one before it copies one over it.
    friend bool operator==(const tdefenviroments&, const tdefenviroments&) = default;
};

inline tdefenviroments DefEnvironments;
// The highest ENVIROMENT_TYPE number the last section read.
inline int32_t EnvironmentCount = 0;

// Reads the section after its keyword, up to END_OF_ENVIROMENTS.
void ReadEnvironmentsSection(RulesReader& reader);

}  // namespace world
