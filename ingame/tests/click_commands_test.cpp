// The click commands: for each action type the command text, its condition and its click marker, with one row that
// passes and one that fails the condition where there is one.
#include "ingame/input/click_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/drawing_state.h"
#include "ingame/tests/map_input_fixture.h"
#include "tests/fixtures/map_makers.h"
#include "world/action_rules.h"
#include "world/world_hooks.h"

namespace ingame {
namespace {

using world::ActionType;

// Builds one scene for the tests: the selected human 12 acts, and human 13, crate 14, building 15
// and vehicle 16 serve as targets. The tables write these ids out as numbers, so the order in
// which SetUp makes the objects is part of the expected texts.
class ClickCommandsTest : public MapInputTest {
protected:
    void SetUp() override {
        MapInputTest::SetUp();
        SkipTo(12);
        main = Soldier(20, 20);
        enemy = Soldier(30, 20, 2);                                  // 13
        crate = Crate({0, 0, 40, 21, 0}, world::Material::Cans, 2);  // 14
        depot = Building({1, 1, 30, 30, 0}, fixtures::tiny::Depot);  // 15
        vehicle = Put<world::tvehicle>(0, 2, 45, 5);                 // 16, off the grid
        vehicle->placed = true;
        // The rows below rely on these ids. A fatal failure in SetUp keeps the test body from
        // running, so a shifted id is reported here instead of as dozens of wrong texts.
        ASSERT_EQ(main->id, 12);
        ASSERT_EQ(enemy->id, 13);
        ASSERT_EQ(crate->id, 14);
        ASSERT_EQ(depot->id, 15);
        ASSERT_EQ(vehicle->id, 16);
        // Screen points of their own, so that a marker that follows an object is told from one at the hex.
        enemy->screenX = 1001, enemy->screenY = 2001;
        crate->screenX = 1002, crate->screenY = 2002;
        depot->screenX = 1003, depot->screenY = 2003;
        // Gives the tables a hex with something on it: action 2 is expected to post "|" at (52,
        // 12) but "a" at bare (50, 10), and action 32 to post only at the first.
        fixtures::PutObstacles({52, 12, 52, 12});
        main->selected = true;
        MakeMainSelected(main);
        GameInput.pointerX = 77, GameInput.pointerY = 88;
    }

    struct Row {
        const char* name;
        int32_t action;
        int32_t target;
        int32_t x;
        int32_t y;
        std::string text;    // "" nothing posted
        std::string marker;  // "" no marker
    };
    // Runs the rows in order against the same scene, which is not rebuilt between them, so a row
    // sees what earlier ones changed. Whole lists are compared: a second command or marker fails a
    // row just as a missing one does.
    void Check(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            // A marker left by the row before would otherwise be counted for this one.
            render::ClearCommandMarkers();
            DispatchClickCommand(r.action, r.target, r.x, r.y);
            const std::vector<std::string> posted = Posted();
            EXPECT_EQ(posted, r.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.text});
            EXPECT_EQ(Markers(), r.marker.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.marker});
        }
    }
    // Expects the marker at the object's own screen point rather than at a hex: Follows(3, *enemy)
    // means set 3 at (1001, 2001), while a row that marks the ground uses MarkerAtHex(3, 30, 20).
    static std::string Follows(int32_t set, const world::tmapobject& object) {
        return MarkerAt(set, object.screenX, object.screenY);
    }
    // Adds the head shared by the expected commands, so Text("M0001:0012 to:0050,0010 ") is
    // "000042>M0001:0012 to:0050,0010 ". The space at the end is part of the text.
    static std::string Text(const std::string& rest) { return "000042>" + rest; }

    world::tclovek* main = nullptr;
    world::tclovek* enemy = nullptr;
    world::tcrate* crate = nullptr;
    world::tbuilding* depot = nullptr;
    world::tvehicle* vehicle = nullptr;
};

// Some actions appear several times because the target decides the command: action 12 posts "<"
// with par 1 for building 15 but "N" for the crate's hex, and action 1 posts "M" for a hex but
// \x82 for a unit.
TEST_F(ClickCommandsTest, TheTableActionByAction) {
    const std::string u = "0001:0012";
    // The preview lies on (33, 12) while the placing row clicks (50, 10), so its expected text and
    // marker show that the preview decides the place. Type 1 and direction 4 come back as
    // unitcr:0001,0004.
    engine::PlacementPreview.x = 33, engine::PlacementPreview.y = 12;
    engine::PlacementPreview.type = 1, engine::PlacementPreview.direction = 4;
    engine::PlacementPreview.state = 1;
    GameInput.pendingParameter = 9;
    // Makes the loading row tell its source: action 31 at this building expects par:0002, the same
    // as asking for oil with action 13, and at the vehicle par:0005, the same as action 15.
    depot->buildingMaterial = world::Material::Oil;
    Check({
        {"move to the hex", 1, 0, 50, 10, Text("M" + u + " to:0050,0010 "), MarkerAtHex(1, 50, 10)},
        {"move onto a crate picks it up", 30, 14, 40, 21, Text("c" + u + " to:0040,0021 "), Follows(3, *crate)},
        {"move to a unit", 1, 13, 30, 20, Text("\x82" + u + " unit:0013 "), Follows(3, *enemy)},
        {"attack an enemy", 2, 13, 30, 20, Text("A" + u + " unit:0013 "), Follows(2, *enemy)},
        {"attack ground with something on it", 2, 0, 52, 12, Text("|" + u + " to:0052,0012 "), MarkerAtHex(2, 52, 12)},
        {"attack bare ground", 2, 0, 50, 10, Text("a" + u + " to:0050,0010 "), MarkerAtHex(2, 50, 10)},
        {"heal a living unit", 3, 13, 30, 20, Text("L" + u + " unit:0013 "), Follows(3, *enemy)},
        {"heal a building: no", 3, 15, 30, 30, "", ""},
        {"repair a machine", 4, 16, 45, 5, Text("R" + u + " unit:0016 "), Follows(3, *vehicle)},
        {"repair a human: no", 4, 13, 30, 20, "", ""},
        {"place the building", 5, 0, 50, 10, Text("B" + u + " to:0033,0012 unitcr:0001,0004 "), MarkerAtHex(2, 33, 12)},
        {"repair a building", 6, 15, 30, 30, Text("r" + u + " unit:0015 "), Follows(3, *depot)},
        {"repair a human: no", 6, 13, 30, 20, "", ""},
        {"a delayed charge by a unit", 7, 0, 30, 20, Text("p" + u + " unit:0013  x:0030  y:0020 0 "),
         MarkerAtHex(2, 30, 20)},
        {"a remote charge on a crate's hex", 8, 0, 40, 21, Text("p" + u + " unit:0000  x:0040  y:0021 1 "),
         MarkerAtHex(2, 40, 21)},
        {"link to an operator: none", 9, 13, 30, 20, "", ""},
        {"tame a living unit", 11, 13, 30, 20, Text("T" + u + " unit:0013  to:0000,0000 "), MarkerAtHex(3, 30, 20)},
        {"tame on a hex", 25, 0, 50, 10, Text("T" + u + " unit:0000  to:0050,0010 "), MarkerAtHex(1, 50, 10)},
        {"cans from a building", 12, 15, 30, 30, Text("<" + u + " unit:0015  par:0001 "), MarkerAtHex(3, 30, 30)},
        {"oil from a building", 13, 15, 30, 30, Text("<" + u + " unit:0015  par:0002 "), MarkerAtHex(3, 30, 30)},
        {"aldurite from a building", 14, 15, 30, 30, Text("<" + u + " unit:0015  par:0003 "), MarkerAtHex(3, 30, 30)},
        {"any from a building", 15, 15, 30, 30, Text("<" + u + " unit:0015  par:0005 "), MarkerAtHex(3, 30, 30)},
        {"cans from a crate of cans", 12, 0, 40, 21, Text("N" + u + " to:0040,0021 "), MarkerAtHex(3, 40, 21)},
        {"oil from a crate of cans: no", 13, 0, 40, 21, "", ""},
        {"any from a crate", 15, 0, 40, 21, Text("N" + u + " to:0040,0021 "), MarkerAtHex(3, 40, 21)},
        {"space shift", 16, 0, 50, 10, Text("%" + u + " to:0050,0010 "), MarkerAtHex(2, 50, 10)},
        {"time shift", 17, 0, 50, 10, Text("&" + u + " to:0050,0010 "), MarkerAtHex(2, 50, 10)},
        {"refuel", 18, 16, 45, 5, Text("O" + u + " unit:0016 "), Follows(3, *vehicle)},
        {"push", 19, 16, 45, 5, Text("\x84" + u + " unit:0016 "), Follows(3, *vehicle)},
        {"enter a vehicle", 20, 16, 45, 5, Text("E" + u + " unit:0016 "), Follows(3, *vehicle)},
        {"enter a vehicle without one: no", 20, 0, 45, 5, "", ""},
        {"work on a site", 21, 15, 30, 30, Text("\x86" + u + " unit:0015 "), Follows(3, *depot)},
        {"pick up a crate", 22, 0, 40, 21, Text("c" + u + " to:0040,0021 "), MarkerAtHex(3, 40, 21)},
        {"enter a building", 23, 15, 30, 30, Text("\x87" + u + " unit:0015 "), Follows(3, *depot)},
        {"unload into a depot", 24, 15, 30, 30, Text("\x88" + u + " unit:0015 "), MarkerAtHex(1, 30, 30)},
        {"a teleport exit", 26, 0, 50, 10, Text("e" + u + " to:0050,0010  par:0009 "), MarkerAtHex(2, 50, 10)},
        {"enter a teleport", 28, 15, 30, 30, Text("\x89" + u + " unit:0015 "), Follows(3, *depot)},
        {"infect a vehicle", 29, 16, 45, 5, Text("h" + u + " unit:0016 "), MarkerAtHex(2, 45, 5)},
        {"infect a human: no", 29, 13, 30, 20, "", ""},
        {"load at a depot", 31, 15, 30, 30, Text("<" + u + " unit:0015  par:0002 "), MarkerAtHex(3, 30, 30)},
        {"load at a vehicle", 31, 16, 45, 5, Text("<" + u + " unit:0016  par:0005 "), MarkerAtHex(3, 45, 5)},
        {"a camera in a tree", 32, 0, 52, 12, Text("g" + u + " to:0052,0012 "), MarkerAtHex(2, 52, 12)},
        {"a camera on bare ground: no", 32, 0, 50, 10, "", ""},
        {"contaminate nothing: no", 33, 0, 50, 10, "", ""},
        {"a sleep dart", 34, 13, 30, 20, Text("t" + u + " unit:0013 "), MarkerAtHex(2, 30, 20)},
        {"a sleep dart at a driverless vehicle: no", 34, 16, 45, 5, "", ""},
        {"refuel at", 35, 16, 45, 5, Text("\x8A" + u + " unit:0016 "), Follows(3, *vehicle)},
        {"dismantle a building", 37, 15, 30, 30, Text("Y" + u + " unit:0015 "), MarkerAtHex(2, 30, 30)},
        {"dismantle a human: no", 37, 13, 30, 20, "", ""},
        {"recycle at a building", 38, 15, 30, 30, Text("Q" + u + " unit:0015 "), MarkerAtHex(2, 30, 30)},
        {"recycle at a vehicle: no", 38, 16, 45, 5, "", ""},
        {"the chosen teleport's exit", 40, 0, 50, 10, Text("q" + u + " to:0050,0010  par:0009 "),
         MarkerAtHex(2, 50, 10)},
        {"give cargo", 42, 16, 45, 5, Text("\x8B" + u + " unit:0016 "), Follows(3, *vehicle)},
        {"attack a remembered building: none there", 43, 0, 50, 10, "", ""},
        {"a remembered crate's hex", 44, 0, 50, 10, Text("V" + u + " to:0050,0010  par:0004 "), MarkerAtHex(2, 50, 10)},
        {"attack ground", 45, 0, 50, 10, Text("|" + u + " to:0050,0010 "), MarkerAtHex(2, 50, 10)},
        {"unlink a vehicle", 47, 16, 45, 5, Text("6" + u + " unit:0016 "), ""},
        {"unlink a human: no", 47, 13, 30, 20, "", ""},
        {"link a building to a base", 49, 15, 30, 30, Text("]" + u + " unit:0015 "), MarkerAtHex(1, 30, 30)},
        {"link a human to a base: no", 49, 13, 30, 20, "", ""},
        {"capture a remembered building: none there", 51, 0, 50, 10, "", ""},
        {"none", 0, 13, 30, 20, "", ""},
        {"a link test only", 10, 16, 45, 5, "", ""},
        {"choose a teleport first", 27, 15, 30, 30, "", ""},
        {"no rule", 36, 13, 30, 20, "", ""},
        {"choose a scientist first", 39, 13, 30, 20, "", ""},
        {"capture empty", 50, 15, 30, 30, "", ""},
    });
    EXPECT_EQ(engine::PlacementPreview.state, 0) << "the placement cleared";
}

// The click falls on (45, 15), one hex of the footprint, and both the command and the marker are
// expected at the building's own (44, 14). Actions 43 and 51 differ only in the command letter.
TEST_F(ClickCommandsTest, AttackingARememberedBuildingMovesTheHexToIt) {
    // A building of side 2 remembered at (44, 14) covering (45, 15), which lies under the fog's memory.
    world::FogObject remembered;
    remembered.kind = world::FogObjectKind::Building;
    remembered.x = 44, remembered.y = 14;
    remembered.footprint = {{44, 14}, {45, 15}};
    remembered.side = 2;
    hooks->fogObjects = {remembered};
    // The clicked hex is both marked in the map and listed in the footprint; (46, 15) is given
    // neither, and the third row expects nothing there.
    world::MapCell(45, 15).fogObject = 1;
    const std::string u = "0001:0012";
    Check({
        {"attack what covers the hex", 43, 0, 45, 15, Text("V" + u + " to:0044,0014  par:0003 "),
         MarkerAtHex(2, 44, 14)},
        {"capture it", 51, 0, 45, 15, Text("\x8C" + u + " to:0044,0014  par:0003 "), MarkerAtHex(2, 44, 14)},
        {"a hex it does not cover", 43, 0, 46, 15, "", ""},
    });
    // Repeats the first row with nothing else changed, so the missing main object alone accounts
    // for the silence.
    world::MainSelectedObject = nullptr;
    Check({{"without a main object", 43, 0, 45, 15, "", ""}});
}

// Checks two ways to the same link. With the mechanic as main object the command names the
// mechanic and the vehicle; with the tower as main it lists tower and mechanic and repeats the
// mechanic, its driver, in par.
TEST_F(ClickCommandsTest, LinkingARemoteVehicleByTheMainOperatorOrThroughIt) {
    // A control-tower vehicle of side 1 driven by a mechanic with a free link.
    world::tvehicle* tower = Put<world::tvehicle>(0, 1, 46, 6);
    world::tclovek* mechanic = Put<world::tclovek>(0, 1, 46, 6);
    tower->placed = mechanic->placed = true;
    tower->weapon = 31;
    tower->control = world::VehicleControl::Manual;
    mechanic->humanClass = fixtures::tiny::Mechanic;
    mechanic->skillLevel[3] = 5;
    mechanic->container = tower;
    tower->driver = mechanic;
    // Drops the human chosen in SetUp, so that the mechanic alone is the acting unit in the first
    // text.
    ClearSelection();
    mechanic->selected = true;
    MakeMainSelected(mechanic);
    // These ids are not fixed by SetUp, so the text is built from the real ones, zero-filled to
    // four digits: 18 becomes 0018. With five digits 4 - size() would wrap round and the string
    // constructor throw.
    const std::string op = std::to_string(mechanic->id);
    // The literal is split after \x8F because a hex escape takes in all hex digits that follow,
    // and the digits of "0001:" would become part of it.
    Check({
        {"the main human operates the acting vehicle", 46, 16, 45, 5,
         Text("\x8F"
              "0001:" +
              std::string(4 - op.size(), '0') + op + " unit:0016 "),
         ""},
        {"not a vehicle: no", 46, 13, 30, 20, "", ""},
    });
    const std::string t = std::to_string(tower->id);
    tower->selected = true;
    MakeMainSelected(tower);
    Check({
        {"the main vehicle's operator links it", 46, 16, 45, 5,
         Text("50002:" + std::string(4 - t.size(), '0') + t + "," + std::string(4 - op.size(), '0') + op +
              " unit:0016  par:" + std::string(4 - op.size(), '0') + op + " "),
         ""},
    });
    // The same click as the row before, now refused: the skill level is all that differs.
    mechanic->skillLevel[3] = 0;
    Check({{"no operator with a free link: no", 46, 16, 45, 5, "", ""}});
}

// Both clicks post a command in the table test, so the flag is what keeps them silent here.
TEST_F(ClickCommandsTest, NothingWhileTheInGameVideoRuns) {
    zorl::ScriptGameState.inGameVideo = true;
    Check({{"attack", 2, 13, 30, 20, "", ""}, {"move", 1, 0, 50, 10, "", ""}});
}

}  // namespace
}  // namespace ingame
