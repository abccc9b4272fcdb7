// The map files of the mission tools: the node table written inline, and the binary twin a text load leaves
// through the reader's echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/main_definitions.h"
#include "gameflow/map_sections.h"
#include "script/objectives.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_files.h"
#include "world/bases.h"
#include "world/creation_checks.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_creation.h"
#include "world/object_table.h"

namespace flow {
namespace {

using MissionMapTest = fixtures::GameStateTest;

// Writes the main definitions, the hexes and the nodes of the current map, as the mission tools do.
void WriteMapWithNodes(const std::string& name, GsMode form) {
    GsWriter writer(form);
    writer.OpenWrite(name);
    GsWriteContext context{writer, ""};
    WriteMainDefinitions(context);
    WriteHexes(context);
    WriteNodes(context);
    writer.CloseWrite();
}

struct NodeCase {
    int32_t nx, ny;
    world::tmapnode written;
    world::tmapnode read;  // what the reader makes of it
};

world::tmapnode Node(uint8_t height, int8_t shade, int8_t relief, uint8_t cover, uint8_t growth, uint8_t flags,
                     uint8_t spare) {
    world::tmapnode n;
    n.height = height;
    n.shade = shade;
    n.relief = relief;
    n.cover = cover;
    n.growth = growth;
    n.flags = flags;
    n.spare[1] = spare;
    return n;
}

TEST_F(MissionMapTest, NodesComeBackFromTheirInlineTableInBothForms) {
    const NodeCase cases[] = {
        // A fresh node but for its relief, which a new grid draws at random: a relief of 0 must be written too.
        {1, 2, Node(0, 0, 0, 0, 255, 0, 0), Node(0, 0, 0, 0, 255, 0, 0)},
        // Negative shade and relief go through their byte; every field set.
        {2, 3, Node(70, -2, -3, 9, 0xFD, 0x40, 200), Node(70, -2, -3, 9, 0xFD, 0x40, 200)},
        // The redraw bit is not kept, and the growth always has its top two bits.
        {3, 4, Node(1, 3, 2, 0xF0, 0x12, 0x05, 0), Node(1, 3, 2, 0xF0, 0xD2, 0x04, 0)},
    };
    for (GsMode form : {GsMode::Text, GsMode::Binary}) {
        SCOPED_TRACE(form == GsMode::Text ? "text" : "binary");
        world::ResetWorldState();
        world::CreateMapGrid(5, 4);
        world::ForEachNode(*world::MapGrid, [](int32_t nx, int32_t ny) { world::MapNode(nx, ny).relief = 0; });
        for (const NodeCase& c : cases) world::MapNode(c.nx, c.ny) = c.written;
        WriteMapWithNodes("nodes.map", form);

        world::ResetWorldState();
        core::SeedRandomStreams(5);
        Load("nodes.map", form);
        int32_t nodes = 0;
        int32_t flatNodes = 0;
        world::ForEachNode(*world::MapGrid, [&](int32_t nx, int32_t ny) {
            ++nodes;
            flatNodes += world::MapNode(nx, ny).relief == 0 ? 1 : 0;
        });
        // Every node written flat (all but the two cases with a relief) reads back flat, whatever the new grid drew.
        EXPECT_EQ(flatNodes, nodes - 2);
        for (const NodeCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.nx) + "," + std::to_string(c.ny));
            const world::tmapnode& n = world::MapNode(c.nx, c.ny);
            EXPECT_EQ(n.height, c.read.height);
            EXPECT_EQ(n.shade, c.read.shade);
            EXPECT_EQ(n.relief, c.read.relief);
            EXPECT_EQ(n.cover, c.read.cover);
            EXPECT_EQ(n.rememberedCover, c.read.cover);
            EXPECT_EQ(n.growth, c.read.growth);
            EXPECT_EQ(n.flags, c.read.flags);
            EXPECT_EQ(n.spare[1], c.read.spare[1]);
        }
    }
    // In the text form each node row is one LINE and a packed row per node; a fresh node writes only its relief.
    world::ResetWorldState();
    world::CreateMapGrid(1, 1);
    world::ForEachNode(*world::MapGrid, [](int32_t nx, int32_t ny) { world::MapNode(nx, ny).relief = 0; });
    world::MapNode(world::MapGrid->nodeRowFirst[world::MapGrid->firstNodeRow], world::MapGrid->firstNodeRow).height =
        62;
    WriteMapWithNodes("one.txt", GsMode::Text);
    const std::string one = fixtures::Text(FileBytes("one.txt"));
    const size_t nodesAt = one.find("NODES\r\n");
    ASSERT_NE(nodesAt, std::string::npos);
    const world::tmapgrid& g = *world::MapGrid;
    std::string expected = "NODES\r\n";
    for (int32_t ny = g.firstNodeRow; ny <= g.lastNodeRow; ++ny) {
        expected += "  LINE " + std::to_string(ny) + " " + std::to_string(g.nodeRowFirst[ny]) + " " +
                    std::to_string(g.nodeRowLast[ny]) + "\r\n    ";
        for (int32_t nx = g.nodeRowFirst[ny]; nx <= g.nodeRowLast[ny]; ++nx) {
            if (nx > g.nodeRowFirst[ny]) expected += " ";
            expected += ny == g.firstNodeRow && nx == g.nodeRowFirst[ny] ? "v#3Eh0" : "h0";
        }
        expected += "\r\n";
    }
    expected += "END_OF_NODES\r\n";
    EXPECT_EQ(one.substr(nodesAt), expected);
}

TEST_F(MissionMapTest, TheEchoOfATextLoadIsTheBinaryFileOfTheSameState) {
    // A state whose file holds every kind of value: keywords, integers, hexadecimal colours, reals (the wind),
    // booleans (technologies, restrictions), strings (an area, an objective) and packed rows (hexes, a crate's
    // definition).
    MakeFlatMap(6, 4);
    world::MapCell(3, 1).heightLevel = 3;
    world::PlayerSide = 2;
    world::NewArea("north gate", 0x00ABCDEF, true, '3', 0, 0, 3, 2);
    world::AreaAt(1)->hexes.At(2, 1) = 1;
    world::ComputeAreaBounds(1);
    zorl::AddObjective("Hold the \"bridge\"", {1, 'O', "bridge"});
    world::tcratecreate crate;
    crate.id = 1;
    crate.placed = true;
    crate.x = world::MapGrid->rowFirstColumn[2] + 2;
    crate.y = 2;
    crate.amount = 4;
    crate.material = world::Material::Cans;
    ASSERT_TRUE(world::CanCreateCrate(crate)) << world::LastPlacementError;
    world::NewCrateObject(crate);
    MakeFolder("direct");
    MakeFolder("text");
    WriteGameState("direct/", "state.bin", GsMode::Binary);
    WriteGameState("text/", "state.txt", GsMode::Text);
    const std::vector<uint8_t> direct = FileBytes("direct/state.bin");

    world::ResetWorldState();
    GsWriter echo(GsMode::Binary);
    echo.OpenWrite("echo.bin");
    LoadGameStateFile("text/", "state.txt", GsMode::Text, GsFileKind::SavedGame, &echo);
    echo.CloseWrite();
    EXPECT_EQ(FileBytes("echo.bin"), direct);
}

// An entry the text reader passes over (its kind word is no kind) leaves nothing in the echo: the binary form has no
// words to pass it over by, so the twin holds the state the text gave.
TEST_F(MissionMapTest, AnEntryTheTextPassesOverLeavesNoTraceInTheTwin) {
    MakeFlatMap(6, 4);
    world::tcratecreate crate;
    crate.id = 2;
    crate.placed = true;
    crate.x = world::MapGrid->rowFirstColumn[2] + 2;
    crate.y = 2;
    crate.amount = 4;
    crate.material = world::Material::Cans;
    ASSERT_TRUE(world::CanCreateCrate(crate)) << world::LastPlacementError;
    world::NewCrateObject(crate);
    MakeFolder("direct");
    MakeFolder("text");
    WriteGameState("direct/", "state.bin", GsMode::Binary);
    WriteGameState("text/", "state.txt", GsMode::Text);
    const std::vector<uint8_t> direct = FileBytes("direct/state.bin");
    const std::string text = fixtures::Text(FileBytes("text/state.txt"));
    const size_t units = text.find("NEW_UNITS\r\n");
    ASSERT_NE(units, std::string::npos);

    const struct {
        const char* what;
        std::string entry;
    } cases[] = {
        {"a number where the kind stands",
         "  UNIT 1\r\n    2 HUMAN\r\n    DEFINITION\r\n      POS 1 1 1\r\n      SIDE 1\r\n      HUMAN\r\n"
         "        NAME \"Bo\"\r\n        CLASS 1\r\n    END_OF_DEFINITION\r\n    GAME_STATE\r\n"
         "    END_OF_GAME_STATE\r\n"},
        {"a keyword of no kind", "  UNIT 7\r\n    TREE\r\n    DEFINITION POS 1 1 1 odd \"two words\"\r\n"},
        {"the last entry of the section", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = text;
        if (c.entry.empty()) {
            const size_t end = damaged.find("END_OF_NEW_UNITS");
            ASSERT_NE(end, std::string::npos);
            damaged.insert(end, "  UNIT 9\r\n    3 CRATE\r\n");
        } else {
            damaged.insert(units + 11, c.entry);
        }
        tree.Write("text/state.txt", damaged);
        world::ResetWorldState();
        GsWriter echo(GsMode::Binary);
        echo.OpenWrite("text/echo.bin");  // beside the node file it names
        LoadGameStateFile("text/", "state.txt", GsMode::Text, GsFileKind::SavedGame, &echo);
        echo.CloseWrite();
        EXPECT_EQ(FileBytes("text/echo.bin"), direct);
        world::ResetWorldState();
        Load("text/echo.bin", GsMode::Binary, GsFileKind::SavedGame);
        EXPECT_NE(world::As<world::tcrate>(world::ObjectAt(2)), nullptr);
        for (int32_t n : {1, 7, 9}) EXPECT_EQ(world::ObjectAt(n), nullptr) << n;
    }
}

}  // namespace
}  // namespace flow
