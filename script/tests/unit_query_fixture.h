// A dozen units of sides 1 to 3 on a 20 x 16 flat map, and two areas, for the scripts that filter units and ask
// about them:
//
//   1  human, side 1, (5, 2), soldier, skills 5 3 2 2        7  human, side 2, driving 6 (its own hex (8, 14))
//   2  human, side 1, (2, 2), scientist, female, 5 4 3 2     8  human, side 3, (14, 10), nation 2, 800 lives,
//   3  workshop, side 1, (8, 3), three hexes: (8, 3),           stimulated (side 3 has technology 5)
//      (9, 3), (8, 4); seat 12, occupant 4                 9  vehicle, side 3, (14, 6), remote control, no operator
//   4  human, side 1, mechanic, inside 3                    10  human, side 3, not placed
//   5  human, side 2, (9, 1)                                11  depot, side 3, (6, 10), under construction
//   6  vehicle, side 2, (12, 8), manual, driven by 7       12  human, side 1, in the seat of 3
//
// Row y of the map holds the columns (y + 1) div 2 .. (y + 1) div 2 + 19. Area 1 is the box of columns 1..10 and
// rows 1..4, every hex in it. Area 2 is the box of columns 11..15 and rows 7..11, every hex but (14, 10), whose byte
// has bit 1 only.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "script/tests/script_world_fixture.h"
#include "world/map_areas.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"

namespace zorl::testing {

class UnitQueryTest : public ScriptWorldTest {
protected:
    static constexpr int32_t DepotType = 1;     // kind 0
    static constexpr int32_t WorkshopType = 3;  // kind 2
    static constexpr int32_t FactoryType = 4;   // kind 3
    static constexpr int32_t LabType = 7;       // kind 6

    void SetUp() override {
        ScriptWorldTest::SetUp();
        RecordHooks();
        MakeFlatMap(20, 16);
        // Building type k + 1 is of kind k, one hex, two seats.
        world::BuildingCount = 10;
        for (int32_t type = 1; type <= world::BuildingCount; ++type) {
            world::tdefbuilding& b = world::DefBuildings.building[type];
            b.kind = type - 1;
            b.nation = 1;
            b.shape.entries = {{0, 0}};
            b.humans = 2;
        }
        for (int32_t c = 1; c <= 4; ++c) world::DefHuman.humanClass[c].classType = c;
        world::DefHuman.humanClass[world::HumanClass::Apeman].classType = world::ClassType::Apeman;
        world::SideTechState[5][3].researched = 1;

        Human(1, 1, 5, 2, 1, {5, 3, 2, 2});
        Human(2, 1, 2, 2, 4, {5, 4, 3, 2})->gender = world::Gender::Female;
        world::tbuilding* workshop = Building(3, 1, 8, 3, WorkshopType, {{0, 0}, {1, 0}, {0, 1}});
        Inside(*Human(4, 1, 8, 3, 3, {}, false), *workshop);
        Human(5, 2, 9, 1, 1);
        world::tvehicle* car = Vehicle(6, 2, 12, 8, world::VehicleControl::Manual);
        world::tclovek* driver = Human(7, 2, 8, 14, 1, {}, false);
        Drive(*driver, *car);
        world::tclovek* stimulated = Human(8, 3, 14, 10, 1);
        stimulated->nation = 2;
        stimulated->lives = 800;
        Vehicle(9, 3, 14, 6, world::VehicleControl::Remote);
        Put<world::tclovek>(10, 3, 0, 0)->unitSize = 1;
        Building(11, 3, 6, 10, DepotType)->activity = world::actUnderConstruction;
        world::tclovek* seat = Human(12, 1, 8, 3, 2, {}, false);
        workshop->mason = seat;
        seat->container = workshop;

        const int32_t north = world::NewArea("north", 0, false, world::NoAreaShortcut, 1, 1, 10, 4);
        for (int32_t i = 0; i < 10; ++i)
            for (int32_t j = 0; j < 4; ++j) world::AreaAt(north)->hexes.At(i, j) = 1;
        const int32_t east = world::NewArea("east", 0, false, world::NoAreaShortcut, 11, 7, 5, 5);
        for (int32_t i = 0; i < 5; ++i)
            for (int32_t j = 0; j < 5; ++j) world::AreaAt(east)->hexes.At(i, j) = 1;
        world::AreaAt(east)->hexes.At(3, 3) = 2;
    }

    // A placed human of the class with the four skill levels (none: all 0), on the map or, for one that goes
    // inside something, off the grid.
    world::tclovek* Human(int32_t number, int32_t side, int32_t x, int32_t y, int32_t humanClass,
                          std::vector<int32_t> skills = {}, bool onMap = true) {
        skills.resize(4);
        world::tclovek* human = Put<world::tclovek>(number, side, x, y);
        human->nation = 1;
        human->humanClass = static_cast<uint8_t>(humanClass);
        human->gender = world::Gender::Male;
        for (int32_t k = 1; k <= 4; ++k) human->skillLevel[k] = static_cast<uint8_t>(skills[k - 1]);
        human->unitSize = 1;
        if (onMap) {
            world::PutOnMap(*human, false);
        } else {
            human->placed = true;
        }
        return human;
    }

    // A placed one-hex vehicle of the ordinary kind with the control.
    world::tvehicle* Vehicle(int32_t number, int32_t side, int32_t x, int32_t y, uint8_t control) {
        world::tvehicle* vehicle = Put<world::tvehicle>(number, side, x, y);
        vehicle->chassis = 1;
        vehicle->control = control;
        vehicle->vehicleType = world::VehicleType::Combined;
        vehicle->unitSize = 1;
        world::PutOnMap(*vehicle, false);
        return vehicle;
    }

    // A placed building of the type over the footprint given, of no base.
    world::tbuilding* Building(int32_t number, int32_t side, int32_t x, int32_t y, int32_t type,
                               std::vector<world::ShapeEntry> footprint = {{0, 0}}) {
        world::tbuilding* building = Put<world::tbuilding>(number, side, x, y);
        building->buildingType = static_cast<uint8_t>(type);
        building->footprint.entries = footprint;
        world::PutOnMap(*building, false);
        return building;
    }

    // The human becomes the building's last occupant.
    static void Inside(world::tclovek& human, world::tbuilding& building) {
        building.occupantCount = static_cast<uint8_t>(building.occupantCount + 1);
        building.occupants[building.occupantCount] = &human;
        human.container = &building;
    }

    // The human takes the vehicle's seat, keeping its own hex.
    static void Drive(world::tclovek& human, world::tvehicle& vehicle) {
        vehicle.driver = &human;
        human.container = &vehicle;
    }

    // Runs the text as the body of a starting block, one tick.
    void Run(const std::string& body) {
        Compile("starting begin " + body + " end;");
        RunTicks(1);
    }

    // The script log with each fault report cut to its message (the code address left out).
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::string prefix = "Runtime error at ";
        for (const ScriptLogLine& line : log) {
            std::string text = line.text;
            if (text.starts_with(prefix)) text = "! " + text.substr(text.find(": ") + 2);
            lines.push_back(text);
        }
        return lines;
    }

    // The result of each call, in order, as DebugLog writes it.
    std::vector<std::string> Results(const std::vector<std::string>& calls) {
        std::string body;
        for (const std::string& call : calls) body += "DebugLog(" + call + ");";
        log.clear();
        Run(body);
        return Lines();
    }

    struct Case {
        const char* call;
        const char* result;
    };
    // Each call of the table in one script, compared result by result.
    void ExpectResults(std::initializer_list<Case> cases) {
        std::vector<std::string> calls, expected;
        for (const Case& c : cases) {
            calls.emplace_back(c.call);
            expected.emplace_back(c.result);
        }
        const std::vector<std::string> got = Results(calls);
        ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
        for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], expected[k]) << calls[k];
    }
};

}  // namespace zorl::testing
