// The small world the predicate tests build on: the class types of the default people, a building type for each
// building kind, and one call each to make a human, a vehicle, a building, a base with its pool, a unit inside a
// building or vehicle, and a side's research.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"

namespace world {

class PredicateTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The class types of the default people.
        const std::pair<int32_t, int32_t> classTypes[] = {
            {1, 1},  {2, 2},  {3, 3},  {4, 4},  {5, 1},  {6, 1},  {7, 1},  {8, 1},  {9, 1},  {10, 1}, {11, 5},
            {12, 6}, {13, 7}, {14, 8}, {15, 6}, {16, 6}, {17, 6}, {18, 7}, {19, 7}, {20, 7}, {21, 7},
        };
        for (const auto& [humanClass, type] : classTypes) DefHuman.humanClass[humanClass].classType = type;
        // Building type k + 1 is of kind k.
        for (int32_t kind = 0; kind <= BuildingKind::Eon; ++kind) DefBuildings.building[kind + 1].kind = kind;
    }

    // The building type of a kind in this world.
    static uint8_t TypeOfKind(int32_t kind) { return static_cast<uint8_t>(kind + 1); }

    static tclovek* Human(int32_t humanClass, int32_t side = 1, int32_t x = 0, int32_t y = 0) {
        tclovek* human = Put<tclovek>(0, side, x, y);
        human->humanClass = static_cast<uint8_t>(humanClass);
        return human;
    }

    static tvehicle* Vehicle(int32_t control, int32_t side = 1, int32_t x = 0, int32_t y = 0) {
        tvehicle* vehicle = Put<tvehicle>(0, side, x, y);
        vehicle->control = static_cast<uint8_t>(control);
        vehicle->vehicleType = VehicleType::Combined;
        vehicle->weapon = 20;  // a gun
        return vehicle;
    }

    static tbuilding* Building(int32_t kind, int32_t side = 1, int32_t x = 0, int32_t y = 0) {
        tbuilding* building = Put<tbuilding>(0, side, x, y);
        building->buildingType = TypeOfKind(kind);
        return building;
    }

    // Puts the human into the building (as its next occupant) or the vehicle (as its driver).
    static void PutInside(tclovek* human, tmapobject* container) {
        human->container = container;
        if (tbuilding* building = As<tbuilding>(container)) {
            building->occupants[++building->occupantCount] = human;
        } else if (tvehicle* vehicle = As<tvehicle>(container)) {
            vehicle->driver = human;
        }
    }

    // A new base of the side with a pool of its own at the power level and output; returns its number.
    static int16_t AddBase(int32_t side, uint8_t powerLevel, int32_t output) {
        auto pool = std::make_unique<ResourcePool>();
        pool->side = static_cast<uint8_t>(side);
        pool->powerLevel = powerLevel;
        pool->output = output;
        auto base = std::make_unique<BaseRecord>();
        base->side = static_cast<uint8_t>(side);
        base->pool = pool.get();
        PoolList.push_back(std::move(pool));
        BaseList.push_back(std::move(base));
        return static_cast<int16_t>(BaseList.size());
    }

    static void Research(int32_t side, int32_t tech) { SideTechState[tech][side].researched = 1; }
};

}  // namespace world
