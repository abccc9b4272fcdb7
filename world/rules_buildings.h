// Rules sections BUILDINGS, BUILDINGS_EFECTS and BUILDINGS_ANIM: the building types with their costs, power,
// defence, attack, footprint and entrances; a table of named effects; and each type's animations, which come from
// a binary file (rules_building_anim.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "world/rules_building_anim.h"
#include "world/rules_reader.h"
#include "world/rules_shared_readers.h"
#include "world/shape.h"

namespace world {

inline constexpr int32_t MaxBuilding = 100;
inline constexpr int32_t MaxBuildingEffect = 300;

struct tdefbuilding {
    std::string name;
    std::string ident;
    uint8_t nation = 0;
    // The building kind (0 depot, 1 warehouse, 2 workshop, 3 factory, ...); not the type number.
    int32_t kind = 0;
    // Kinds 16 to 25 are the factory extensions.
    bool isExtension = false;
    // Kinds, -1 none. A type no BUILDING keyword named has none either, so that it never takes part in the links.
    int32_t upgradedFrom = -1;
    int32_t upgradedTo = -1;
    int32_t cansCost = 0;
    int32_t oilCost = 0;
    int32_t aldurCost = 0;
    int32_t power = 0;
    int32_t defence = 0;
    bool hasSpecialAttack = false;
    AttackBlock attack;
    int32_t buildTime = 0;
    uint8_t technology = 0;
    uint8_t humans = 0;
    uint8_t reserved = 0;
    bool obstacle = false;
    int32_t groundMarkType = 0;
    // The footprint and the entrances as offsets from the anchor hex, before the building is turned.
    tshape shape;
    tshape entrances;
    // How many of the animations are marked 'B'.
    int32_t animMarkerCount = 0;
    int32_t selX = 0;
    int32_t selY = 0;
    int32_t animHeaderValue = 0;
    int32_t animCount = 0;
    // Animation i at index i; none where the file gave none.
    std::array<std::shared_ptr<const BuildingAnim>, MaxBuildingAnims> anims;
};

// Effect kinds: 0 N, 1 P, 2 K.
struct BuildingEffect {
    int32_t kind = 0;
    std::string name;
};

struct tdefbuildings {
    std::string label;
    std::string symbol;
    std::array<tdefbuilding, MaxBuilding + 1> building;  // type n at index n
    std::array<BuildingEffect, MaxBuildingEffect + 1> effect;
};

inline tdefbuildings DefBuildings;
// The highest BUILDING number the last BUILDINGS section read.
inline int32_t BuildingCount = 0;

// Reads the section after its keyword, up to END_OF_BUILDINGS; then every type whose upgraded-to kind is set makes
// each type of its nation with that kind upgraded from its own kind (types in increasing order, the later winning).
void ReadBuildingsSection(RulesReader& reader);
// Reads effects (a letter N, P or K and a name) from index 0 on, up to END_OF_BUILDINGS_EFECTS.
void ReadBuildingEffectsSection(RulesReader& reader);
// Reads the binary animation file of the game pack into the building types it covers, then passes the text over up
// to END_BUILDINGS_ANIM. A file that is missing or not of version 4 raises "error: missing buildings_anim.bin".
void ReadBuildingAnimSection(RulesReader& reader);

// Puts the animations of a file into the building types 1..n it covers; the other types keep theirs.
void ApplyBuildingAnimFile(const BuildingAnimFile& file);

}  // namespace world
