// tvmission: makes mission folders and the binary twins of their maps, on the game's own map code.
//
//   tvmission new FOLDER --size WxH [--player n] [--ground n] [--grass n]
//       Makes the mission folder FOLDER (which must not exist yet) with a flat map of W x H hexes: every hex of
//       ground type n (1 by default, 0..20), every node with the ground-cover level n (0 by default, 0..127), no
//       relief, and side n (1 by default, 1..8) as the player. It writes "description.txt", the map as "map.txt"
//       and as its twin "map.bin", a script "main.src" with an empty starting block and "Texts.txt" holding the
//       folder's name.
//
//   tvmission bin TREE MISSION [--out FOLDER]
//       Loads the map that MISSION/description.txt names (its MAP) in the text form with the game's loader, the
//       rules read from TREE (a folder laid out as the game pack, holding data\gameinit\), and writes the map's
//       binary twin (the name up to its first "." + ".bin") into FOLDER (MISSION by default): every value the
//       loader reads, in the order read. It then loads the twin and requires the two loaded states to write the same
//       game state. A load error names the file and its line or byte; a difference names the byte of the written
//       state where the two part, and no twin is left behind.
//
// Every refusal prints its reason and ends with exit code 1.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pak.h"
#include "core/random_streams.h"
#include "engine/blit_depth.h"
#include "engine/pixel_format.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_writer.h"
#include "gameflow/main_definitions.h"
#include "gameflow/map_sections.h"
#include "gameflow/mission_start.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tools/mission_twin.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/rules_sides.h"
#include "world/world_reset.h"

namespace {

namespace fs = std::filesystem;

// A new map starts from the seeds a twin's loads use, so that what the objects draw at their creation agrees.
constexpr uint32_t LoadSeed = 1;
constexpr int32_t MaxGrassLevel = 127;

int Usage(FILE* to) {
    std::fprintf(to,
                 "usage: tvmission new FOLDER --size WxH [--player n] [--ground n] [--grass n]\n"
                 "       tvmission bin TREE MISSION [--out FOLDER]\n"
                 "\n"
                 "new  makes the mission folder FOLDER (it must not exist) with a flat map of W x H hexes:\n"
                 "     description.txt, map.txt and its binary twin map.bin, main.src and Texts.txt.\n"
                 "     --player n  the player's side, 1..8 (1)\n"
                 "     --ground n  the ground type of every hex, 0..20 (1)\n"
                 "     --grass n   the ground-cover level of every node, 0..127 (0)\n"
                 "bin  loads the text map named by MISSION/description.txt with the rules of TREE (a folder laid\n"
                 "     out as the game pack) and writes its binary twin into FOLDER (MISSION by default); then\n"
                 "     loads the twin and checks that both give the same game state.\n");
    return to == stdout ? 0 : 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "tvmission: %s\n", message.c_str());
    return 1;
}

std::optional<int32_t> ParseInt(std::string_view text) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A system name of a folder: absolute, with a trailing "/".
std::string FolderName(const fs::path& folder) {
    std::string name = fs::absolute(folder).lexically_normal().string();
    if (name.empty() || name.back() != '/') name += '/';
    return name;
}

void WriteText(const fs::path& path, std::string_view text) {
    platform::WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// ---------------------------------------------------------------------------------------------------------------
// new

struct NewMap {
    fs::path folder;
    int32_t width = 0;
    int32_t height = 0;
    int32_t player = 1;
    int32_t ground = 1;
    int32_t grass = 0;
};

// Reads "--name value" options; false after a message.
bool ParseNew(const std::vector<std::string>& args, NewMap& map, int& exitCode) {
    if (args.size() < 2) {
        exitCode = Usage(stderr);
        return false;
    }
    map.folder = args[1];
    bool sized = false;
    for (size_t k = 2; k < args.size(); k += 2) {
        const std::string& option = args[k];
        if (k + 1 >= args.size()) {
            exitCode = Fail(option + " needs a value");
            return false;
        }
        const std::string& value = args[k + 1];
        if (option == "--size") {
            const size_t x = value.find_first_of("xX");
            const std::optional<int32_t> w = x == std::string::npos ? std::nullopt : ParseInt(value.substr(0, x));
            const std::optional<int32_t> h = x == std::string::npos ? std::nullopt : ParseInt(value.substr(x + 1));
            if (!w || !h) {
                exitCode = Fail("--size is WxH, two whole numbers, not '" + value + "'");
                return false;
            }
            map.width = *w;
            map.height = *h;
            sized = true;
            continue;
        }
        struct Range {
            const char* name;
            int32_t* target;
            int32_t lo;
            int32_t hi;
        };
        const Range ranges[] = {{"--player", &map.player, 1, world::MaxSide},
                                {"--ground", &map.ground, 0, flow::MaxHexGround},
                                {"--grass", &map.grass, 0, MaxGrassLevel}};
        const Range* range = nullptr;
        for (const Range& r : ranges) {
            if (option == r.name) range = &r;
        }
        if (range == nullptr) {
            exitCode = Fail("unknown option '" + option + "'");
            return false;
        }
        const std::optional<int32_t> n = ParseInt(value);
        if (!n || *n < range->lo || *n > range->hi) {
            exitCode = Fail(option + " takes " + std::to_string(range->lo) + ".." + std::to_string(range->hi) +
                            ", not '" + value + "'");
            return false;
        }
        *range->target = *n;
    }
    if (!sized) {
        exitCode = Fail("new needs --size WxH");
        return false;
    }
    return true;
}

// Writes the map sections a new mission starts from: the main definitions, the hexes and the nodes.
void WriteNewMap(const std::string& path, flow::GsMode form) {
    flow::GsWriter writer(form);
    writer.OpenWrite(path);
    flow::GsWriteContext context{writer, ""};
    for (void (*write)(flow::GsWriteContext&) : {flow::WriteMainDefinitions, flow::WriteHexes, flow::WriteNodes}) {
        write(context);
        writer.NewLine();
    }
    writer.CloseWrite();
}

int New(const NewMap& map) {
    std::error_code ec;
    if (fs::exists(map.folder, ec)) return Fail(map.folder.string() + " exists already");

    world::ResetWorldState();
    core::SeedRandomStreams(LoadSeed);
    try {
        world::CreateMapGrid(map.width, map.height);
    } catch (const world::MapSizeError& e) {
        return Fail(e.what());
    }
    world::tmapgrid& grid = *world::MapGrid;
    world::ForEachHex(grid, [&](int32_t x, int32_t y) { grid.Cell(x, y).ground = static_cast<uint8_t>(map.ground); });
    // The ground-cover level is split over two bytes: its bits 3..6 in the cover, bits 0..2 in the growth, whose
    // own value (bits 3..7) stays full grown.
    world::ForEachNode(grid, [&](int32_t nx, int32_t ny) {
        world::tmapnode& node = grid.Node(nx, ny);
        node.relief = 0;
        node.cover = node.rememberedCover = static_cast<uint8_t>(map.grass >> 3);
        node.growth = node.rememberedGrowth = static_cast<uint8_t>(0xF8 | (map.grass & 7));
    });
    world::PlayerSide = static_cast<uint8_t>(map.player);
    engine::WaterTintColor = engine::ColorRefToPixel(flow::DefaultWaterTintRef);

    fs::create_directories(map.folder);
    const std::string folder = FolderName(map.folder);
    WriteNewMap(folder + "map.txt", flow::GsMode::Text);
    WriteNewMap(folder + "map.bin", flow::GsMode::Binary);
    WriteText(fs::path(folder) / "description.txt",
              "MISSION\r\n"
              "  MAP map.txt\r\n"
              "  TEXTS Texts\r\n"
              "  SOURCE_CODES\r\n"
              "    ENABLED main\r\n"
              "  END_OF_SOURCE_CODES\r\n"
              "  AUTOR unknown\r\n"
              "END_OF_MISSION\r\n");
    WriteText(fs::path(folder) / "main.src",
              "starting\r\n"
              "begin\r\n"
              "end;\r\n");
    // The mission's texts start with its name: the line a defeat without a text of its own shows.
    WriteText(fs::path(folder) / "Texts.txt", fs::path(folder).parent_path().filename().string() + "\r\n");
    world::ResetWorldState();
    std::printf("%s: a mission of %d x %d hexes\n", map.folder.string().c_str(), map.width, map.height);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// bin

int Bin(const std::vector<std::string>& args) {
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--out")) return Usage(stderr);
    const fs::path tree = args[1];
    const fs::path mission = args[2];
    const fs::path out = args.size() == 5 ? fs::path(args[4]) : mission;
    std::error_code ec;
    if (!fs::is_directory(tree, ec)) return Fail("no such folder: " + tree.string());
    if (!fs::is_directory(mission, ec)) return Fail("no such folder: " + mission.string());
    const fs::path description = mission / "description.txt";
    if (!fs::is_regular_file(description, ec)) return Fail("no description.txt in " + mission.string());
    const std::optional<std::string> mapName = flow::DescriptionMapName(platform::ReadFileBytes(description));
    if (!mapName) return Fail(description.string() + " names no MAP");
    if (!platform::IsSafeDataName(*mapName) || mapName->find_first_of("/\\") != std::string::npos)
        return Fail(description.string() + ": '" + *mapName + "' is not a file of the mission folder");
    const std::string binName = flow::MissionMapTwinName(*mapName);

    core::InitPakSystem();
    std::vector<uint8_t> twin;
    try {
        twin = tools::MakeMissionMapTwin(tree, FolderName(mission), *mapName);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    fs::create_directories(out);
    platform::WriteFileAtomic(out / binName, twin);
    std::printf("%s: %zu bytes\n", (out / binName).string().c_str(), twin.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage(stderr);
    if (args[0] == "--help" || args[0] == "-h") return Usage(stdout);
    try {
        if (args[0] == "new") {
            NewMap map;
            int exitCode = 0;
            if (!ParseNew(args, map, exitCode)) return exitCode;
            return New(map);
        }
        if (args[0] == "bin") return Bin(args);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return Usage(stderr);
}
