// The game view's frames of the default missions, both editions, on the default packs of the build: the frames drawn
// with the composed ground kept in blocks are those drawn from the tiles and pictures every time, byte for byte in
// colours and depths, at the start and after scrolls in the four directions, at three moments of each mission; and
// every frame has the map's ground (its terrain tiles) under every hex the player sees; and the frames are those the
// renderer drew when their checksums were taken, so that a faster way of drawing them draws the same pixels and
// depths. Each mission and edition runs in a process of its own, as a game program runs one game.
//
// The checksums stand in FrameChecksums below. A change of a default mission's map, units or pictures changes its
// frames: take them again with TREV_PRINT_FRAME_CHECKSUMS=1 set for the test
// (TREV_PRINT_FRAME_CHECKSUMS=1 build/tests/trev_game_tests --gtest_filter=MissionFrames.*), which prints the table's
// lines to paste in place of the old ones, once the frames drawn with and without the composed ground agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/core_startup.h"
#include "core/edition.h"
#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "engine/engine_startup.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "render/ground_cache.h"
#include "render/ground_layer.h"
#include "render/screen_sectors.h"
#include "render/sprite_makers.h"
#include "render/terrain_tiles.h"
#include "render/view_frame.h"
#include "shell/interface_startup.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"

namespace {

namespace fs = std::filesystem;

// The mission and the edition ("small" or "full") the process draws, one a line.
const char* const MissionFramesVariable = "TREV_MISSION_FRAMES";

struct Frame {
    std::vector<uint16_t> objects, objectDepth, ground, groundDepth;
};

// Colours and depths of the object layer and of the ground layer in view order. Copied a row at a time: the object
// layer's rows lie as the view's, and a row of the ground layer (which wraps round at its edges) in at most two runs.
Frame TakeFrame() {
    Frame f;
    const engine::TLayer* o = render::GetViewObjectLayer();
    const engine::TLayer* g = render::GroundLayer();
    const size_t width = size_t(o->width);
    for (std::vector<uint16_t>* plane : {&f.objects, &f.objectDepth, &f.ground, &f.groundDepth})
        plane->reserve(width * size_t(o->height));
    const uint16_t* objectDepth = engine::LayerZPlane(*o);
    const uint16_t* groundDepth = engine::LayerZPlane(*g);
    const auto append = [](std::vector<uint16_t>& plane, const uint16_t* from, size_t count) {
        plane.insert(plane.end(), from, from + count);
    };
    for (int32_t y = 0; y < o->height; ++y) {
        const size_t here = size_t(y) * size_t(o->pitch / 2);
        append(f.objects, o->pixels + here, width);
        append(f.objectDepth, objectDepth + here, width);
        const size_t row = size_t((y + g->originY) % g->height) * size_t(g->pitch / 2);
        for (size_t x = 0; x < width;) {
            const size_t column = size_t((int32_t(x) + g->originX) % g->width);
            const size_t run = std::min(width - x, size_t(g->width) - column);
            append(f.ground, g->pixels + row + column, run);
            append(f.groundDepth, groundDepth + row + column, run);
            x += run;
        }
    }
    return f;
}

// The hexes the player sees whose centre lies in the view, where the ground layer still holds the fill of the
// view's start (pure red) or black: ground that was never drawn.
int32_t SeenHexesWithoutGround(const Frame& f, int32_t width, int32_t height) {
    const uint16_t red = engine::RGBToPixel(255, 0, 0);
    const world::ViewState& v = world::ViewOrigin;
    int32_t missing = 0;
    world::ForEachHex(*world::MapGrid, [&](int32_t x, int32_t y) {
        if ((world::MapCell(x, y).fog & 127) != 1) return;
        const world::ScreenPos p = world::HexToScreen(x, y);
        const int32_t vx = p.x - v.x, vy = p.y - v.y;
        if (vx < 0 || vy < 0 || vx >= width || vy >= height) return;
        const uint16_t ground = f.ground[size_t(vy) * size_t(width) + size_t(vx)];
        missing += ground == red || ground == 0;
    });
    return missing;
}

// The view set up over the mission's state at 1024 x 768, a frame, then frames after scrolls of 16 pixels right,
// down, left and up; the view's state is put back as it was.
std::vector<Frame> DrawFrames(bool cache) {
    render::SetGroundCacheEnabled(cache);
    const world::ViewState saved = world::ViewOrigin;
    world::ViewState& view = world::ViewOrigin;
    view.width1 = view.width2 = 1024;
    view.height1 = view.height2 = 768;
    render::InstallSpriteMakers();
    engine::SetViewGeometryHook([] {
        const world::ViewState& v = world::ViewOrigin;
        return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
    });
    render::InitGameView();
    render::StartGameView();
    std::vector<Frame> frames;
    for (const auto& [dx, dy] : {std::pair{0, 0}, {16, 0}, {0, 16}, {-16, 0}, {0, -16}}) {
        view.x += dx;
        view.y += dy;
        render::ViewFrame();
        frames.push_back(TakeFrame());
    }
    render::FreeGameView();
    render::ResetViewFrame();
    render::RemoveSpriteMakers();
    engine::SetViewGeometryHook({});
    world::ViewOrigin = saved;
    render::SetGroundCacheEnabled(true);
    return frames;
}

TEST(MissionFrames, OneMissionInThisProcess) {
    const char* request = std::getenv(MissionFramesVariable);
    if (request == nullptr) GTEST_SKIP() << "run by TheComposedGroundDrawsEveryFrameOfTheDefaultMissions";
    std::istringstream in(request);
    std::string mission, edition, cache, out;
    std::getline(in, mission);
    std::getline(in, edition);
    std::getline(in, cache);
    std::getline(in, out);
    core::SetEdition(edition == "full" ? core::EditionKind::Full : core::EditionKind::Small);
    platform::SetProgramFolder(TREV_BIN_DIR);
    engine::ScreenIs565 = true;
    core::StartCoreServices({});
    engine::StartEngine({});
    wiring::InstallGame(wiring::Mode::Headless);
    core::OpenProfileSettings(core::ProgramSettings().ReadString("profile", ""));
    shell::StartInterfaceTables({});
    flow::GameInitOnce();
    core::SeedRandomStreams(1);
    flow::StartMissionGame(mission);

    // A line for each plane of each frame: the tick, the frame, the plane and a 64-bit digest of its words.
    std::string lines;
    auto put = [&lines](int32_t tick, size_t frame, int32_t plane, const std::vector<uint16_t>& words) {
        uint64_t digest = 14695981039346656037ull;
        for (const uint16_t w : words) digest = ((digest ^ w) * 1099511628211ull) ^ (digest >> 29);
        lines += std::to_string(tick) + " " + std::to_string(frame) + " " + std::to_string(plane) + " " +
                 std::to_string(words.size()) + " " + std::to_string(digest) + "\n";
    };
    int32_t tick = 0;
    for (const int32_t moment : {1, 100, 300}) {
        while (tick < moment && flow::GameResult == 0) {
            flow::GameTick();
            ++tick;
        }
        if (world::MapGrid == nullptr) break;
        SCOPED_TRACE("tick " + std::to_string(tick));
        const uint64_t state = flow::GameStateHash();
        // The view's fog stage answers from the screen sectors, which the map's load builds: without them it takes
        // every hex for never seen. They are the map's, so the view released after each moment leaves them.
        EXPECT_TRUE(render::SectorsReady());
        const std::vector<Frame> frames = DrawFrames(cache == "1");
        EXPECT_TRUE(render::TerrainLoaded());
        for (size_t f = 0; f < frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            EXPECT_EQ(SeenHexesWithoutGround(frames[f], 1024, 768), 0);
            int32_t plane = 0;
            for (const auto* words :
                 {&frames[f].objects, &frames[f].objectDepth, &frames[f].ground, &frames[f].groundDepth})
                put(tick, f, plane++, *words);
        }
        // Drawing changed nothing of the game.
        EXPECT_EQ(flow::GameStateHash(), state);
    }
    EXPECT_GE(tick, 1);
    platform::WriteFileAtomic(out, std::span(reinterpret_cast<const uint8_t*>(lines.data()), lines.size()));

    flow::EndGameCleanup();
    shell::EndInterfaceTables();
    wiring::UninstallGame();
    engine::StopEngine();
    core::ShutdownCoreServices();
}

// A 64-bit digest of a process's lines: every plane of every frame it drew.
uint64_t Checksum(const std::string& lines) {
    uint64_t digest = 14695981039346656037ull;
    for (const char c : lines) digest = (digest ^ uint8_t(c)) * 1099511628211ull;
    return digest;
}

struct FrameChecksum {
    const char* mission;
    const char* edition;
    uint64_t checksum;
};

// The frames of each mission and edition as the renderer drew them (see the top of the file to take them again).
const std::vector<FrameChecksum> FrameChecksums = {
    // TREV_FRAME_CHECKSUMS_BEGIN
    {"Outpost", "small", 9882156654945547258ull},          {"Outpost", "full", 2590483718152429054ull},
    {"Meadow", "small", 18412297098411745537ull},          {"Meadow", "full", 1547373845407269312ull},
    {"Drill", "small", 10897580099414615919ull},           {"Drill", "full", 18066118581552522204ull},
    {"_skirmish\\Ridge", "small", 9833926677343326234ull}, {"_skirmish\\Ridge", "full", 9454549200774341545ull},
    // TREV_FRAME_CHECKSUMS_END
};

// Each mission and edition drawn by two processes, one with the composed ground and one without.
TEST(MissionFrames, TheComposedGroundDrawsEveryFrameOfTheDefaultMissions) {
    const fixtures::TempTree config;
    const fixtures::TempTree scratch;
    const bool print = std::getenv("TREV_PRINT_FRAME_CHECKSUMS") != nullptr;
    std::string table;
    // Ridge's map holds no objects: its script places every unit.
    for (const char* mission : {"Outpost", "Meadow", "Drill", "_skirmish\\Ridge"})
        for (const char* edition : {"small", "full"}) {
            SCOPED_TRACE(std::string(mission) + " " + edition);
            std::string digests[2];
            for (int32_t cache = 0; cache < 2; ++cache) {
                const fs::path out = scratch.Root() / ("frames" + std::to_string(cache));
                fixtures::ProgramOptions options;
                options.environment = {"TREV_CONFIG_DIR=" + config.Folder(),
                                       std::string(MissionFramesVariable) + "=" + mission + "\n" + edition + "\n" +
                                           std::to_string(cache) + "\n" + out.string()};
                options.killAfterSeconds = 600;
                const fixtures::ProgramRun run = fixtures::RunProgram(
                    fs::read_symlink("/proc/self/exe").string(),
                    {"--gtest_filter=MissionFrames.OneMissionInThisProcess"}, scratch.Root(), options);
                EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
                EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
                const std::vector<uint8_t> bytes = platform::ReadFileBytes(out);
                digests[cache].assign(bytes.begin(), bytes.end());
            }
            // Five frames of four planes at each moment the mission reached.
            EXPECT_GE(std::count(digests[0].begin(), digests[0].end(), '\n'), 20);
            EXPECT_EQ(digests[0], digests[1]);
            const uint64_t checksum = Checksum(digests[1]);
            std::string name = mission;
            for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 2))
                name.insert(at, "\\");
            table += "    {\"" + name + "\", \"" + edition + "\", " + std::to_string(checksum) + "ull},\n";
            if (print) continue;
            const auto known = std::find_if(FrameChecksums.begin(), FrameChecksums.end(), [&](const FrameChecksum& c) {
                return c.mission == std::string(mission) && c.edition == std::string(edition);
            });
            ASSERT_NE(known, FrameChecksums.end()) << "no checksum: TREV_PRINT_FRAME_CHECKSUMS=1 prints the table";
            // A new way of drawing that draws other pixels, or a change of the mission's data or pictures (then
            // the table is taken again).
            EXPECT_EQ(known->checksum, checksum)
                << "the frames are not those drawn before; if the mission's data or pictures changed, "
                   "TREV_PRINT_FRAME_CHECKSUMS=1 prints the table again";
        }
    if (print) std::cout << "    // TREV_FRAME_CHECKSUMS_BEGIN\n" << table << "    // TREV_FRAME_CHECKSUMS_END\n";
}

}  // namespace
