/*
 * Saves the bytes of the current grid's nodes and puts them back, as a byte block or as a disk
 * file holding one. Writer and reader walk rows and nodes in the same order and share one node
 * count, so the block needs no coordinates per node. It is checked before the first node changes,
 * so a refused block leaves the grid as it was.
 */
#include "gameflow/node_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/edition.h"
#include "core/keyword_writer.h"
#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "world/map_grid.h"
#include "world/map_preparation.h"

namespace flow {
namespace {

constexpr size_t NodeRecordSize = 8;
// Tag length 2, tag 12 and two rows of 2 bytes make 18.
constexpr size_t NodeFileHeaderSize = 2 + NodeFileTag.size() + 4;

size_t GridNodeCount(const world::tmapgrid& g) {
    size_t count = 0;
    for (int32_t ny = g.firstNodeRow; ny <= g.lastNodeRow; ++ny) {
        // A row whose last node lies before its first is empty, and the writing and reading loops
        // pass over it too. Nodes 3 to 7 count as 5.
        if (g.nodeRowLast[ny] >= g.nodeRowFirst[ny])
            count += static_cast<size_t>(g.nodeRowLast[ny] - g.nodeRowFirst[ny] + 1);
    }
    return count;
}

}  // namespace

void WriteNodeBytes(std::vector<uint8_t>& bytes) {
    const world::tmapgrid* g = world::MapGrid;
    if (g == nullptr) {
        bytes.clear();
        return;
    }
    // The pointer below is not compared with the end, so this size must match the loops exactly:
    // 10 nodes take 18 + 8 * 10 = 98 bytes.
    bytes.resize(NodeFileHeaderSize + NodeRecordSize * GridNodeCount(*g));
    uint8_t* p = bytes.data();
    platform::StoreU16(p, static_cast<uint16_t>(NodeFileTag.size()));
    p += 2;
    for (char c : NodeFileTag) *p++ = static_cast<uint8_t>(c);
    platform::StoreU16(p, static_cast<uint16_t>(g->firstNodeRow));
    platform::StoreU16(p + 2, static_cast<uint16_t>(g->lastNodeRow));
    p += 4;
    for (int32_t ny = g->firstNodeRow; ny <= g->lastNodeRow; ++ny) {
        for (int32_t nx = g->nodeRowFirst[ny]; nx <= g->nodeRowLast[ny]; ++nx) {
            const world::tmapnode& n = g->Node(nx, ny);
            *p++ = n.height;
            *p++ = static_cast<uint8_t>(n.shade);
            *p++ = static_cast<uint8_t>(n.relief);
            *p++ = n.cover;
            *p++ = n.growth;
            *p++ = n.flags;
            *p++ = n.spare[0];
            *p++ = n.spare[1];
        }
    }
}

void WriteNodeFile(std::string_view folder) {
    if (world::MapGrid == nullptr) return;
    std::vector<uint8_t> bytes;
    WriteNodeBytes(bytes);
    platform::OutputFile file =
        platform::OutputFile::Open(platform::ResolveForCreate(std::string(folder) + std::string(NodeFileName)));
    core::WriteBufferChecked(file, bytes.data(), bytes.size());
    file.Close();
}

bool ReadNodeFile(std::string_view path, bool fileSmallVersion) {
    world::tmapgrid* g = world::MapGrid;
    if (g == nullptr) return false;
    const std::optional<std::filesystem::path> disk = platform::ResolveExisting(path);
    if (!disk || !std::filesystem::is_regular_file(*disk)) return false;
    return ReadNodeBytes(platform::ReadFileBytes(*disk), fileSmallVersion);
}

bool NodeBytesHoldNodes(std::span<const uint8_t> bytes, size_t nodeCount) {
    // A file shorter than the grid needs is no node file of this map: it counts as one with another tag.
    if (bytes.size() < NodeFileHeaderSize + NodeRecordSize * nodeCount) return false;
    // The size test has to come first, as it ensures that the length and tag bytes exist.
    if (platform::LoadU16(bytes.data()) != NodeFileTag.size()) return false;
    for (size_t i = 0; i < NodeFileTag.size(); ++i) {
        if (bytes[2 + i] != static_cast<uint8_t>(NodeFileTag[i])) return false;
    }
    return true;
}

bool ReadNodeBytes(const std::vector<uint8_t>& bytes, bool fileSmallVersion) {
    world::tmapgrid* g = world::MapGrid;
    if (g == nullptr) return false;
    if (!NodeBytesHoldNodes(bytes, GridNodeCount(*g))) return false;
    const uint8_t* p = bytes.data() + NodeFileHeaderSize;
    for (int32_t ny = g->firstNodeRow; ny <= g->lastNodeRow; ++ny) {
        for (int32_t nx = g->nodeRowFirst[ny]; nx <= g->nodeRowLast[ny]; ++nx) {
            world::tmapnode& n = g->Node(nx, ny);
            n.height = p[0];
            n.shade = static_cast<int8_t>(p[1]);
            n.relief = static_cast<int8_t>(p[2]);
            n.cover = p[3];
            n.growth = p[4];
            // Clears the lowest bit, so 7 becomes 6; the remembered flags are copied from the node
            // and lack it too.
            n.flags = static_cast<uint8_t>(p[5] & ~1u);
            n.spare[0] = p[6];
            n.spare[1] = p[7];
            n.rememberedCover = n.cover;
            n.rememberedGrowth = n.growth;
            n.rememberedFlags = n.flags;
            p += NodeRecordSize;
        }
    }
    // Must follow the loop, or the file's heights would overwrite the computed ones.
    if (core::CurrentEdition().small != fileSmallVersion) world::ComputeNodeHeights();
    return true;
}

}  // namespace flow
