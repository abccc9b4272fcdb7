// An American base of side 1 on a 30 x 24 flat map under the default rules, for the scripts that ask about
// materials, cargo, research and production:
//
//   1  depot (type 1), (10, 10) facing 2, founds base 1    5  full laboratory (type 9), (6, 16), halves: biology
//   2  factory (type 4), (18, 10) facing 0                    (type 14, kind 13) and weapons (type 11, kind 10)
//   3  track extension (type 17) on the factory's slot 1   6  bunker (type 33), (14, 16)
//   4  rocket extension (type 19) on its slot 2             7, 8  engineers, (12, 5) and (13, 5)
//                                                          9  cargo vehicle: chassis 2, engine 1, control 1,
//                                                             cargo bay (weapon 12), (16, 18)
// Every building but the depot joins base 1 as it is made. Area 1 is the box of columns 20..24 and rows 14..17,
// every hex in it. Objects made by a test take the numbers from 10 on.
#pragma once

#include <string>

#include "script/tests/unit_query_fixture.h"
#include "world/bases.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/object_creation.h"

namespace zorl::testing {

class BaseWorldTest : public UnitQueryTest {
protected:
    static constexpr int32_t Depot = 1, Factory = 2, Track = 3, Rocket = 4, Lab = 5, Bunker = 6;
    static constexpr int32_t FirstEngineer = 7, SecondEngineer = 8, CargoVehicle = 9;

    // The world of the header instead of the unit query fixture's dozen units.
    void SetUp() override {
        ScriptWorldTest::SetUp();
        RecordHooks();
        MakeFlatMap(30, 24);
        LoadDefaultRules();

        Make(Depot, 1, 10, 10, 2, -1);
        Make(Factory, 4, 18, 10, 0);
        for (int32_t slot : {1, 2}) {
            int32_t x = 18, y = 10, facing = 0;
            world::ExtensionSlotHex(x, y, facing, slot);
            Make(slot == 1 ? Track : Rocket, slot == 1 ? 17 : 19, x, y, facing);
        }
        world::LinkFactoryExtensions(0);  // a new extension stands on its slot only once it is made
        Make(Lab, 9, 6, 16, 0, 1, 14, 11);
        Make(Bunker, 33, 14, 16, 0);
        Human(FirstEngineer, 1, 12, 5, world::HumanClass::Engineer);
        Human(SecondEngineer, 1, 13, 5, world::HumanClass::Engineer);
        world::tvehicle* cargo = Vehicle(CargoVehicle, 1, 16, 18, world::VehicleControl::Manual);
        cargo->nation = 1;
        cargo->chassis = 2;
        cargo->engine = 1;
        cargo->weapon = 12;

        const int32_t area = world::NewArea("yard", 0, false, world::NoAreaShortcut, 20, 14, 5, 4);
        for (int32_t i = 0; i < 5; ++i)
            for (int32_t j = 0; j < 4; ++j) world::AreaAt(area)->hexes.At(i, j) = 1;
        RecordHooks().ClearCalls();
        world::GameScreenRefreshRequest = false;
        world::InfoRefreshPending = false;
    }
    void TearDown() override {
        world::GameScreenRefreshRequest = false;
        world::InfoRefreshPending = false;
        world::MainSelectedObject = nullptr;
        UnitQueryTest::TearDown();
    }

    // A placed American building of side 1 made as the game makes one: of base 1, or founding a base (-1).
    static world::tbuilding* Make(int32_t number, int32_t type, int32_t x, int32_t y, int32_t dir,
                                  int32_t baseNumber = 1, int32_t labPartA = 0, int32_t labPartB = 0) {
        world::tbuildingcreate record;
        record.id = number;
        record.placed = true;
        record.x = x;
        record.y = y;
        record.dir = static_cast<uint8_t>(dir);
        record.side = 1;
        record.nation = 1;
        record.lives = 1000;
        record.buildingType = type;
        record.baseNumber = static_cast<int16_t>(baseNumber);
        record.labPartA = static_cast<uint8_t>(labPartA);
        record.labPartB = static_cast<uint8_t>(labPartB);
        world::tbuilding* building = world::NewBuildingObject(record);
        EXPECT_NE(building, nullptr) << "building " << number;
        return building;
    }

    // A crate of the material and amount standing on the hex; one that falls from the sky is on its hex already
    // but comes down only 65 ticks later.
    static world::tcrate* Crate(int32_t x, int32_t y, int32_t material, int32_t amount, bool falling = false) {
        world::tcratecreate record;
        record.placed = true;
        record.x = x;
        record.y = y;
        record.material = static_cast<uint8_t>(material);
        record.amount = amount;
        record.timed = falling;
        world::tcrate* crate = world::NewCrateObject(record);
        EXPECT_NE(crate, nullptr) << "crate at " << x << ", " << y;
        return crate;
    }

    static world::tclovek* HumanAt(int32_t n) { return world::As<world::tclovek>(world::ObjectAt(n)); }
    static world::tvehicle* VehicleAt(int32_t n) { return world::As<world::tvehicle>(world::ObjectAt(n)); }
    static world::tbuilding* BuildingAt(int32_t n) { return world::As<world::tbuilding>(world::ObjectAt(n)); }
};

}  // namespace zorl::testing
