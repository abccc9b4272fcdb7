// Rules section VEHICLES: the wheels and tracks, chassis, engines, controls and weapons a vehicle is assembled from,
// and the rule that decides whether four parts fit together.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/rules_reader.h"
#include "world/rules_shared_readers.h"

namespace world {

inline constexpr int32_t MaxWheel = 50;
inline constexpr int32_t MaxChassis = 100;
inline constexpr int32_t MaxEngine = 5;
inline constexpr int32_t MaxControl = 5;
inline constexpr int32_t MaxWeapon = 200;
inline constexpr int32_t MaxFireSymbol = 10;
inline constexpr int32_t MaxChassisWheels = 8;

// Wheel kinds: 1 wheel, 2 track, 3 special, 4 hover.
struct tdefwheel {
    std::string name;
    int32_t kind = 0;
    int32_t value = 0;
};

struct tdefchassis {
    std::string name;
    std::string symbol;
    // 255: no NATION given.
    uint8_t nation = 0;
    // 1 wheeled, 2 tracked, 3 half-tracked (and the Behemoth), 4 foot, 5 special wheels, 6 special tracks, 7 hover.
    uint8_t movementType = 0;
    int32_t wheelCount = 0;
    std::array<uint8_t, MaxChassisWheels> wheels{};  // wheel i at index i - 1
    // 1 trike, 2 small, 3 big, 4 Behemoth, 5 hover, 6 mastodont.
    uint8_t trampleType = 0;
    std::array<int32_t, 4> trampleValues{};  // value i at index i - 1
    std::string riderSymbol;
    // 1 combined, 2 Behemoth, 3 mastodont.
    uint8_t vehicleType = 0;
    // Codes 1 to 5 for the sizes 1, 2, 7, 10 and 19 hexes; 0 custom.
    uint8_t unitSize = 0;
    // The size class the weight bounds of engines, controls and weapons are measured against.
    uint8_t weight = 0;
    int32_t cansCost = 0;
    int32_t oilCost = 0;
    int32_t aldurCost = 0;
    int32_t buildTime = 0;
    std::string soundName;
    uint8_t soundType = 0;
    int32_t speed = 0;
    int32_t defence = 0;
    int32_t protection = 0;
    int32_t producedIn = 0;
    uint8_t technology = 0;
    // Two rows (index row - 1) of eight columns (index column - 1): columns 1 to 3 for the engines, 4 to 8 for the
    // controls.
    std::array<std::array<int32_t, 8>, 2> partAnim{};
    int32_t selX = 0;
    int32_t selY = 0;
};

// Chassis n allowed at index n - 1.
using ChassisMask = std::array<bool, MaxChassis>;

struct tdefengine {
    std::string name;
    std::string symbol;
    ChassisMask allowedChassis{};
    int32_t cansCost = 0;
    int32_t oilCost = 0;
    int32_t aldurCost = 0;
    int32_t buildTime = 0;
    int32_t minWeight = 0;
    int32_t maxWeight = 0;
    std::string soundName;
    uint8_t soundType = 0;
    int32_t producedIn = 0;
    uint8_t technology = 0;
};

struct tdefcontrol {
    std::string name;
    std::string symbol;
    int32_t cansCost = 0;
    int32_t oilCost = 0;
    int32_t aldurCost = 0;
    int32_t buildTime = 0;
    int32_t minWeight = 0;
    int32_t maxWeight = 0;
    ChassisMask allowedChassis{};
    int32_t producedIn = 0;
    uint8_t technology = 0;
};

struct tdefweapon {
    std::string name;
    std::string symbol;
    uint8_t nation = 0;
    bool hasAttack = false;
    uint8_t chassisModifier = 0;
    AttackBlock attack;
    int32_t sight = 0;
    // 1 firm, 2 limited, 3 free, 4 free gyro, 5 bulldozer, 6 head, 7 rotate.
    uint8_t rotateType = 0;
    // 1 R2, 2 R3, 3 K6.
    uint8_t dischargeType = 0;
    int32_t cansCost = 0;
    int32_t oilCost = 0;
    int32_t aldurCost = 0;
    int32_t buildTime = 0;
    int32_t minWeight = 0;
    int32_t maxWeight = 0;
    std::string soundName;
    uint8_t soundType = 0;
    int32_t producedIn = 0;
    uint8_t technology = 0;
    int32_t selX = 0;
    int32_t selY = 0;
};

// Entry n of each table at index n.
struct tdefvehicles {
    std::string vehiclesLabel;
    std::string speedLabel;
    std::array<tdefwheel, MaxWheel + 1> wheel;
    std::string chassisLabel;
    std::array<tdefchassis, MaxChassis + 1> chassis;
    std::string enginesLabel;
    std::array<tdefengine, MaxEngine + 1> engine;
    std::string controlsLabel;
    std::array<tdefcontrol, MaxControl + 1> control;
    std::string weaponsLabel;
    std::array<tdefweapon, MaxWeapon + 1> weapon;
    std::array<std::string, MaxFireSymbol + 1> fireSymbol;
};

inline tdefvehicles DefVehicles;
inline int32_t WheelCount = 0;
inline int32_t ChassisCount = 0;
inline int32_t EngineCount = 0;
inline int32_t ControlCount = 0;
inline int32_t WeaponCount = 0;

// Whether the four parts fit together; `reason` gets the localised text number the callers show on no. A weapon
// below 0 means no weapon. In this order: any part 0 gives (false, 0); an engine below 0 gives 472; a part number
// that no table holds (chassis outside 1..100, engine above 5, control outside 1..5, weapon above 200) gives
// (false, 0), since the numbers come from scripts and peers; then the chassis weight against the engine's bounds
// (473 below, 474 above), the control's (475, 476) and the weapon's (477, 478); an Arabian chassis with weapon 31
// and a control other than 1 gives 479; a Russian chassis with control 2 gives 480, with engine 2 gives 481; a
// weapon of another nation than the chassis' gives 482; otherwise (true, 471). The allowed-chassis lists are not
// consulted.
bool CanConstructVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, int32_t& reason);

// Reads the section after its keyword, up to END_OF_VEHICLES.
void ReadVehiclesSection(RulesReader& reader);

}  // namespace world
