// The node side file "nodes.bin": its layout, when its heights are kept or computed again, the files that change
// nothing, and a failed write.
#include "gameflow/node_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/state_table.h"
#include "gameflow/game_state_file.h"
#include "platform/file_io.h"
#include "tests/fixtures/game_state_files.h"
#include "world/map_grid.h"
#include "world/map_preparation.h"
#include "world/state_cells.h"

namespace flow {
namespace {

using world::MapGrid;

// Every node height of the grid, row by row.
std::vector<uint8_t> NodeHeights() {
    // Rows begin and end at different columns, so the inner loop takes its bounds from the row.
    // One entry comes back per node, which the layout test uses to work out the file's size.
    std::vector<uint8_t> heights;
    for (int32_t ny = MapGrid->firstNodeRow; ny <= MapGrid->lastNodeRow; ++ny) {
        for (int32_t nx = MapGrid->nodeRowFirst[ny]; nx <= MapGrid->nodeRowLast[ny]; ++nx)
            heights.push_back(MapGrid->Node(nx, ny).height);
    }
    return heights;
}

void SetNodeHeights(uint8_t height) {
    for (int32_t ny = MapGrid->firstNodeRow; ny <= MapGrid->lastNodeRow; ++ny) {
        for (int32_t nx = MapGrid->nodeRowFirst[ny]; nx <= MapGrid->nodeRowLast[ny]; ++nx)
            MapGrid->Node(nx, ny).height = height;
    }
}

// Hashes the state cell named "MapGrid" alone, so two calls can be compared to tell whether a read
// touched the grid.
uint64_t GridHash() {
    core::StateHasher h;
    for (const core::StateCell& cell : world::WorldStateCells()) {
        if (cell.name == "MapGrid") cell.hash(h);
    }
    return h.Value();
}

using NodeFileTest = fixtures::GameStateTest;

TEST_F(NodeFileTest, LayoutOfTheFile) {
    world::CreateMapGrid(3, 2);
    const int32_t nx = MapGrid->nodeRowFirst[MapGrid->firstNodeRow];
    world::tmapnode& n = MapGrid->Node(nx, MapGrid->firstNodeRow);
    // Distinct values make swapped fields show. As bytes, shade -3 is 0xFD and relief -1 is 0xFF.
    // Of the spare values 7, 8, 9 the file keeps the first two, which makes 8 bytes a node.
    n.height = 200, n.shade = -3, n.relief = -1, n.cover = 0x45, n.growth = 0x9A, n.flags = 3, n.spare = {7, 8, 9};
    WriteNodeFile("");
    const std::vector<uint8_t> bytes = FileBytes("nodes.bin");
    // The tag is preceded by its length, 12, low byte first: 14 bytes in all. Two row numbers of
    // two bytes each follow, so the first node starts at byte 18.
    const std::vector<uint8_t> head = {12, 0, 'V', 'y', 'S', 'v', 'O', 'd', 'T', '1', 'T', '2', 'O', 'j'};
    // Stops a short file here, because the checks below read up to byte 25.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14), head);
    EXPECT_EQ(bytes[14] | bytes[15] << 8, MapGrid->firstNodeRow);
    EXPECT_EQ(bytes[16] | bytes[17] << 8, MapGrid->lastNodeRow);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.begin() + 26),
              (std::vector<uint8_t>{200, 0xFD, 0xFF, 0x45, 0x9A, 3, 7, 8}));
    EXPECT_EQ(bytes.size(), 18 + 8 * NodeHeights().size());
}

// Heights in the file unlike those the hex heights give: a save of the other edition has them computed again for
// the cell size of the one that reads it, a save of its own edition keeps them.
TEST_F(NodeFileTest, EditionAndSmallVersionDecideWhetherHeightsAreComputedAgain) {
    using core::EditionKind;
    struct Case {
        EditionKind writtenBy;
        EditionKind readBy;
        bool recomputed;
    };
    const Case cases[] = {
        {EditionKind::Small, EditionKind::Small, false},
        {EditionKind::Full, EditionKind::Full, false},
        {EditionKind::Full, EditionKind::Small, true},
        {EditionKind::Small, EditionKind::Full, true},
    };
    constexpr uint8_t Stored = 77;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(core::EditionConstantsOf(c.writtenBy).name) + " file, " +
                     std::string(core::EditionConstantsOf(c.readBy).name) + " edition");
        world::ResetWorldState();
        {
            // The inner block ends the writer's edition before the reader's begins.
            core::ScopedEdition writer(c.writtenBy);
            MakeMap({"11 21 31", "41 51 61"});
            SetNodeHeights(Stored);
            WriteGameState("", "map.txt", GsMode::Text);
        }
        core::ScopedEdition reader(c.readBy);
        world::ResetWorldState();
        Load("map.txt", GsMode::Text);
        // Copied before ComputeNodeHeights, which overwrites the heights in the same grid.
        const std::vector<uint8_t> loaded = NodeHeights();
        world::ComputeNodeHeights();
        const std::vector<uint8_t> computed = NodeHeights();
        // If the computed heights were 77 everywhere, kept and recomputed heights would look alike
        // and the check below would prove nothing.
        ASSERT_NE(computed, std::vector<uint8_t>(computed.size(), Stored));
        EXPECT_EQ(loaded, c.recomputed ? computed : std::vector<uint8_t>(computed.size(), Stored));
    }
}

TEST_F(NodeFileTest, FilesThatChangeNothing) {
    world::CreateMapGrid(3, 2);
    SetNodeHeights(40);
    WriteNodeFile("");
    const std::vector<uint8_t> good = FileBytes("nodes.bin");
    // The file holds 40 and the grid now 9, so a refused read that stored even one height would
    // change the hash.
    SetNodeHeights(9);
    const uint64_t before = GridHash();
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;  // none: no file at all
    };
    // Byte 7 is the sixth character of the tag. Cutting to 14 bytes leaves the length and the tag
    // but no row numbers, and dropping the last byte leaves the last node with 7 of its 8.
    const Case cases[] = {
        {"no file", nullptr},
        {"another tag", [](std::vector<uint8_t>& b) { b[7] = 'x'; }},
        {"another tag length", [](std::vector<uint8_t>& b) { b[0] = 11; }},
        {"one byte short of the grid", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"only the tag", [](std::vector<uint8_t>& b) { b.resize(14); }},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the file; otherwise "no file" would find the good one written
        // above.
        std::filesystem::remove(tree.Root() / "nodes.bin");
        if (c.damage) {
            std::vector<uint8_t> bytes = good;
            c.damage(bytes);
            PutFile("nodes.bin", bytes);
        }
        EXPECT_FALSE(ReadNodeFile("nodes.bin", true));
        EXPECT_EQ(GridHash(), before);
    }
    // The same file whole is read.
    PutFile("nodes.bin", good);
    // The counterpart of the cases: undamaged bytes are accepted and do change the grid, so the
    // refusals above came from the damage.
    EXPECT_TRUE(ReadNodeFile("nodes.bin", true));
    EXPECT_NE(GridHash(), before);
}

TEST_F(NodeFileTest, AFailedWriteIsDiskFull) {
    world::CreateMapGrid(3, 2);
    // The first write from here on fails, so the error must come out of WriteNodeFile itself.
    platform::FailNthFileOp(platform::FileOp::Write, 1);
    try {
        WriteNodeFile("");
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& e) {
        EXPECT_STREQ(e.what(), "Cannot write to file. Disk full ?");
    }
}

}  // namespace
}  // namespace flow
