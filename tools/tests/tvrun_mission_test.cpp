// tvrun on whole missions of the packs: a default mission gives the same lines run after run, a mission's result ends
// the run at its tick, the frame written is the game view's frame of the same state drawn in a process of its own,
// and a wrong name or frame path stops the run with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/core_startup.h"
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
#include "platform/text.h"
#include "render/sprite_makers.h"
#include "render/view_frame.h"
#include "shell/interface_startup.h"
#include "shell/main_window.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"
#include "tools/art/art_tga.h"
#include "wiring/install_game.h"
#include "world/game_state.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> RunLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each line "T hash": the tick 1, 2, ... and 16 hexadecimal digits.
void ExpectTickLines(const std::vector<std::string>& lines, size_t count) {
    ASSERT_GE(lines.size(), count);
    for (size_t t = 1; t <= count; ++t) {
        const std::string& line = lines[t - 1];
        const std::string tick = std::to_string(t) + " ";
        EXPECT_EQ(line.rfind(tick, 0), 0u) << line;
        EXPECT_EQ(line.size(), tick.size() + 16) << line;
        EXPECT_EQ(line.find_first_not_of("0123456789abcdef", tick.size()), std::string::npos) << line;
    }
}

// The settings of every run in a folder of the test, so that no player's options reach the runs.
class TvrunMissionTest : public ::testing::Test {
protected:
    fixtures::ProgramRun Run(const std::vector<std::string>& args) const {
        fixtures::ProgramOptions options;
        options.environment = {"TREV_CONFIG_DIR=" + config.Folder()};
        options.killAfterSeconds = 300;
        return fixtures::RunProgram(TREV_TVRUN, args, scratch.Root(), options);
    }

    // A game folder of the packs of the build: the game, sound and face packs, the terrain packs of the maps and
    // the second disc.
    static void CopyPacks(const fs::path& folder) {
        fs::create_directories(folder / "Disk2");
        for (const fs::path& from : {fs::path(TREV_BIN_DIR), fs::path(TREV_BIN_DIR) / "Disk2"}) {
            for (const fs::directory_entry& e : fs::directory_iterator(from)) {
                if (e.path().extension() != ".TVP") continue;
                fs::copy_file(e.path(), folder / fs::relative(e.path(), TREV_BIN_DIR));
            }
        }
    }

    // tvpak with the arguments; the test fails when it does.
    void Tvpak(const std::vector<std::string>& args) const {
        const fixtures::ProgramRun run = fixtures::RunProgram(TREV_TVPAK, args, scratch.Root());
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // The packs of the build with two missions of the meadow's map in the game pack, each with a script that sets
    // the mission's result, and their empty speech packs: "Finish" a victory when the script clock reaches 600
    // (which it reads during the 601st tick), "Leave" the leave to the menu (-4) when it reaches 5.
    fs::path FolderWithEndings() const {
        const fs::path folder = games.Root() / "endings";
        CopyPacks(folder);
        const fs::path tree = games.Root() / "endings-tree";
        Tvpak({"extract", TREV_BIN_DIR "/Data1.TVP", tree.string()});
        const fs::path empty = games.Root() / "empty";
        fs::create_directories(empty);
        for (const auto& [name, result] : {std::pair{"Finish", "every 600"}, std::pair{"Leave", "every 5"}}) {
            const fs::path mission = tree / "Missions" / name;
            fs::create_directories(mission);
            fs::copy_file(fs::path(TREV_SOURCE_DIR) / "data/Missions/Meadow/map.txt", mission / "map.txt");
            std::ofstream(mission / "description.txt")
                << "MISSION\r\n  MAP map.txt\r\n  SOURCE_CODES\r\n    ENABLED main\r\n  END_OF_SOURCE_CODES\r\n"
                   "END_OF_MISSION\r\n";
            std::ofstream(mission / "main.src")
                << result << " do\r\n  mission_result := [" << (std::string(name) == "Finish" ? 1 : -4) << "];\r\n";
            Tvpak({"build", (folder / "Disk2" / (platform::FoldLower(name) + ".TVP")).string(), empty.string()});
        }
        fs::remove(folder / "Data1.TVP");
        Tvpak({"build", (folder / "Data1.TVP").string(), tree.string()});
        return folder;
    }

    fixtures::TempTree config;
    fixtures::TempTree scratch;
    fixtures::TempTree games;
};

TEST_F(TvrunMissionTest, AMissionGivesTheSameLinesTwiceAndItsResultEndsTheRun) {
    const std::vector<std::string> outpost = {"Outpost", "--ticks", "300", "--seed", "1"};
    const fixtures::ProgramRun first = Run(outpost);
    const fixtures::ProgramRun second = Run(outpost);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, second.out);
    const std::vector<std::string> lines = RunLines(first.out);
    EXPECT_EQ(lines.size(), 300u);
    ExpectTickLines(lines, 300);
    // The seed reaches what the start draws; without one the seed is 1.
    const std::vector<std::string> reseeded = RunLines(Run({"Outpost", "--ticks", "3", "--seed", "2"}).out);
    ASSERT_EQ(reseeded.size(), 3u);
    EXPECT_NE(reseeded[0], lines[0]);
    const std::vector<std::string> unseeded = RunLines(Run({"Outpost", "--ticks", "3"}).out);
    EXPECT_EQ(unseeded, std::vector<std::string>(lines.begin(), lines.begin() + 3));

    // The victory is found in the 601st tick, whose line is the last before the result, however long the run.
    const fs::path folder = FolderWithEndings();
    const fixtures::ProgramRun won = Run({"Finish", "--ticks", "1000", "--game-folder", folder.string()});
    ASSERT_EQ(won.exitCode, 0) << won.err;
    const std::vector<std::string> wonLines = RunLines(won.out);
    ASSERT_EQ(wonLines.size(), 602u) << won.out.substr(won.out.size() - 200);
    ExpectTickLines(wonLines, 601);
    EXPECT_EQ(wonLines.back(), "result 1");
    // A run that ends before the result prints none.
    const std::vector<std::string> early =
        RunLines(Run({"Finish", "--ticks", "600", "--game-folder", folder.string()}).out);
    EXPECT_EQ(early, std::vector<std::string>(wonLines.begin(), wonLines.begin() + 600));

    // Leaving to the menu cleans the game up inside the tick that found it: the run ends there as well, and with a
    // frame asked for there is no battlefield left to draw.
    const fs::path frame = scratch.Root() / "left.tga";
    const fixtures::ProgramRun left = Run({"Leave", "--ticks", "100", "--game-folder", folder.string()});
    ASSERT_EQ(left.exitCode, 0) << left.err;
    const std::vector<std::string> leftLines = RunLines(left.out);
    ASSERT_EQ(leftLines.size(), 7u) << left.out;
    ExpectTickLines(leftLines, 6);
    EXPECT_EQ(leftLines.back(), "result -4");
    const fixtures::ProgramRun drawn =
        Run({"Leave", "--ticks", "100", "--game-folder", folder.string(), "--frame", frame.string()});
    EXPECT_EQ(drawn.exitCode, 2);
    EXPECT_EQ(drawn.err, "tvrun: no frame: the game ended with result -4 and its battlefield is gone\n");
    EXPECT_EQ(drawn.out, left.out);
    EXPECT_FALSE(fs::exists(frame));
}

// Every mission of the default packs (a campaign's missions by their folder, "__Am\01", the multiplayer maps and the
// skirmish missions by theirs, "_multiplayer\Crossing", "_skirmish\Ridge", the hidden "_skirmish\^RidgeAuto" too),
// run as the game runs a single mission: two runs agree line for line, and the grid's
// occupants agree with the objects after every tick.
TEST_F(TvrunMissionTest, EveryDefaultMissionRunsTheSameTwice) {
    std::vector<std::string> missions;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(TREV_SOURCE_DIR) / "data/Missions")) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("__") && name != "_multiplayer" && name != "_skirmish") {
            missions.push_back(name);
            continue;
        }
        for (const fs::directory_entry& m : fs::directory_iterator(e.path())) {
            const std::string inner = m.path().filename().string();
            missions.push_back(name + "\\" + inner);
        }
    }
    ASSERT_FALSE(missions.empty());
    for (const std::string& mission : missions) {
        SCOPED_TRACE(mission);
        const fixtures::ProgramRun first = Run({mission, "--ticks", "400", "--check"});
        ASSERT_EQ(first.exitCode, 0) << first.err
                                     << first.out.substr(first.out.size() > 300 ? first.out.size() - 300 : 0);
        EXPECT_EQ(first.err, "");
        const std::vector<std::string> lines = RunLines(first.out);
        EXPECT_EQ(lines.size(), 400u);
        ExpectTickLines(lines, 400);
        EXPECT_EQ(Run({mission, "--ticks", "400", "--check"}).out, first.out);
    }
}

// The computer-only duel on the skirmish map, left to itself with either seed: the Russians raze the south and hunt
// down its last people, and the game ends with the south's defeat before the limit. The script log (in the game
// folder) names the winner, and the loser's last census holds no building and no human; both sides had built a
// depot, a laboratory and a factory, researched three technologies, made four vehicles and attacked.
TEST_F(TvrunMissionTest, TheSkirmishDuelEndsWithAWinner) {
    for (const char* seed : {"1", "2"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        const fs::path folder = games.Root() / (std::string("duel") + seed);
        CopyPacks(folder);
        const fixtures::ProgramRun run =
            Run({"_skirmish\\^RidgeAuto", "--ticks", "90000", "--seed", seed, "--game-folder", folder.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = RunLines(run.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), "result -1");
        EXPECT_LT(lines.size(), 90001u);

        std::ifstream logFile(folder / "LOG_vm_zorl.txt_0_.txt");
        ASSERT_TRUE(logFile.good());
        std::vector<std::string> winners;
        std::vector<int> attacks(3, 0);
        std::vector<std::vector<int64_t>> lastCensus(3), most(3, std::vector<int64_t>(9, 0));
        for (std::string line; std::getline(logFile, line);) {
            if (line.ends_with('\r')) line.pop_back();
            if (line.starts_with("[\"winner\"")) winners.push_back(line);
            // ["attack",tick,side,number]
            if (line.starts_with("[\"attack\",")) {
                const size_t comma = line.find(',', 10);
                const int side = std::stoi(line.substr(comma + 1));
                if (side == 1 || side == 2) ++attacks[static_cast<size_t>(side)];
            }
            if (!line.starts_with("[\"census\",")) continue;
            // ["census",tick,side,depots,laboratories,factories,technologies,vehicles,humans,buildings]
            std::vector<int64_t> values;
            std::istringstream fields(line.substr(10, line.size() - 11));
            for (std::string field; std::getline(fields, field, ',');) values.push_back(std::stoll(field));
            ASSERT_EQ(values.size(), 9u) << line;
            if (values[1] != 1 && values[1] != 2) continue;
            const size_t side = static_cast<size_t>(values[1]);
            lastCensus[side] = values;
            for (size_t k = 0; k < values.size(); ++k) most[side][k] = std::max(most[side][k], values[k]);
        }
        ASSERT_EQ(winners.size(), 1u);
        EXPECT_TRUE(winners[0].ends_with(",2]")) << winners[0];
        const std::vector<int64_t>& loser = lastCensus[1];
        ASSERT_EQ(loser.size(), 9u);
        EXPECT_EQ(loser[7], 0) << "humans";
        EXPECT_EQ(loser[8], 0) << "buildings";
        for (size_t side : {1u, 2u}) {
            SCOPED_TRACE(side);
            for (size_t k : {2u, 3u, 4u}) EXPECT_GE(most[side][k], 1) << "depot, laboratory, factory " << k;
            EXPECT_GE(most[side][5], 3) << "technologies";
            EXPECT_GE(most[side][6], 4) << "vehicles made";
            EXPECT_GE(attacks[side], 1) << "attacks";
        }
    }
}

// The frame drawn in this process from a fresh start: the game started as the game program starts it, the ticks,
// then the game view at 1024 x 768 over the origin the mission left, one ViewFrame, and the object layer's pixels
// widened to 8 bits a channel as the screen shows 5-6-5 pixels (RGB bytes, row after row); the game state is the same
// after the frame as before it. A test of its own, run alone in a program of its own by the test below; skipped in
// any other run.
const char* const DrawnFrameVariable = "TREV_TVRUN_DRAWN_FRAME";  // game folder, ticks, out file: one a line

TEST_F(TvrunMissionTest, ViewFrameDrawnInThisProcess) {
    const char* request = std::getenv(DrawnFrameVariable);
    if (request == nullptr) GTEST_SKIP() << "run by AFrameIsTheViewFrameOfTheSameRun";
    const std::vector<std::string> words = RunLines(request);
    ASSERT_EQ(words.size(), 3u);
    platform::SetProgramFolder(words[0]);
    engine::ScreenIs565 = true;
    core::StartCoreServices({});
    engine::StartEngine({});
    wiring::InstallGame(wiring::Mode::Headless);
    core::OpenProfileSettings(core::ProgramSettings().ReadString("profile", ""));
    shell::StartInterfaceTables({});
    flow::GameInitOnce();
    core::SeedRandomStreams(1);
    flow::StartMissionGame("Outpost");
    for (int32_t t = std::stoi(words[1]); t > 0; --t) flow::GameTick();
    const uint64_t state = flow::GameStateHash();

    world::ViewOrigin.width1 = world::ViewOrigin.width2 = 1024;
    world::ViewOrigin.height1 = world::ViewOrigin.height2 = 768;
    render::InstallSpriteMakers();
    engine::SetViewGeometryHook([] {
        const world::ViewState& v = world::ViewOrigin;
        return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
    });
    render::InitGameView();
    render::StartGameView();
    render::ViewFrame();
    const engine::TLayer* layer = render::GetViewObjectLayer();
    ASSERT_EQ(layer->width, 1024);
    ASSERT_EQ(layer->height, 768);
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < 768; ++y) {
        for (int32_t x = 0; x < 1024; ++x) {
            const uint16_t p = engine::layer_get_pixel(layer, x, y);
            const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            rgb.push_back(static_cast<uint8_t>(r << 3 | r >> 2));
            rgb.push_back(static_cast<uint8_t>(g << 2 | g >> 4));
            rgb.push_back(static_cast<uint8_t>(b << 3 | b >> 2));
        }
    }
    platform::WriteFileAtomic(words[2], rgb);
    // Drawing changed nothing of the game.
    EXPECT_EQ(flow::GameStateHash(), state);

    render::FreeGameView();
    render::ResetViewFrame();
    render::RemoveSpriteMakers();
    engine::SetViewGeometryHook({});
    flow::EndGameCleanup();
    shell::EndInterfaceTables();
    wiring::UninstallGame();
    engine::StopEngine();
    core::ShutdownCoreServices();
}

TEST_F(TvrunMissionTest, AFrameIsTheViewFrameOfTheSameRun) {
    const std::string folder = TREV_BIN_DIR;
    struct Case {
        int32_t ticks;
    } const cases[] = {{100}, {0}};  // 0: the start drawn
    std::vector<std::vector<uint8_t>> frames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        const std::string ticks = std::to_string(c.ticks);
        const fs::path file = scratch.Root() / ("frame" + ticks + ".tga");
        const std::vector<std::string> common = {"Outpost", "--ticks", ticks, "--seed", "1"};
        std::vector<std::string> withFrame = common;
        withFrame.insert(withFrame.end(), {"--frame", file.string()});
        const fixtures::ProgramRun drawn = Run(withFrame);
        ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
        EXPECT_EQ(drawn.err, "");
        EXPECT_EQ(drawn.out, Run(common).out);
        EXPECT_EQ(RunLines(drawn.out).size(), static_cast<size_t>(c.ticks));

        // Two runs write the same file; it reads back as a 24-bit picture of 1024 x 768.
        const std::vector<uint8_t> bytes = platform::ReadFileBytes(file);
        ASSERT_EQ(Run(withFrame).exitCode, 0);
        EXPECT_EQ(platform::ReadFileBytes(file), bytes);
        ASSERT_GT(bytes.size(), 17u);
        EXPECT_EQ(bytes[16], 24);
        const art::RgbaImage image = art::ReadTgaFile(file);
        ASSERT_EQ(image.width, 1024);
        ASSERT_EQ(image.height, 768);

        // The frame drawn from the same state in a process of this test program.
        const fs::path drawnHere = scratch.Root() / ("here" + ticks + ".rgb");
        fixtures::ProgramOptions options;
        options.environment = {"TREV_CONFIG_DIR=" + config.Folder(), std::string(DrawnFrameVariable) + "=" + folder +
                                                                         "\n" + ticks + "\n" + drawnHere.string()};
        options.killAfterSeconds = 300;
        const fixtures::ProgramRun here = fixtures::RunProgram(
            fs::read_symlink("/proc/self/exe").string(),
            {"--gtest_filter=TvrunMissionTest.ViewFrameDrawnInThisProcess"}, scratch.Root(), options);
        ASSERT_EQ(here.exitCode, 0) << here.out << here.err;
        const std::vector<uint8_t> rgb = platform::ReadFileBytes(drawnHere);
        ASSERT_EQ(rgb.size(), size_t(1024) * 768 * 3);
        int32_t differing = 0;
        int32_t lit = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const art::RgbaPixel& p = image.pixels[i];
            differing += p.r != rgb[3 * i] || p.g != rgb[3 * i + 1] || p.b != rgb[3 * i + 2];
            lit += p.r != 0 || p.g != 0 || p.b != 0;
        }
        EXPECT_EQ(differing, 0);
        // Read again without the codec that wrote it, from the header alone: pixels from byte 18 after the ID field,
        // blue, green, red, the top row first only where bit 5 of byte 17 says so. A writer whose rows go against its
        // header would agree with its own reader and show upside down in every other.
        const int32_t width = bytes[12] | bytes[13] << 8, height = bytes[14] | bytes[15] << 8;
        ASSERT_EQ(bytes.size(), 18u + bytes[0] + size_t(width) * height * 3);
        const bool topDown = (bytes[17] & 0x20) != 0;
        int32_t misplaced = 0;
        for (int32_t y = 0; y < height; ++y) {
            const size_t row = 18 + bytes[0] + size_t(topDown ? y : height - 1 - y) * width * 3;
            for (int32_t x = 0; x < width; ++x) {
                const size_t at = row + size_t(x) * 3, i = (size_t(y) * width + x) * 3;
                misplaced += bytes[at + 2] != rgb[i] || bytes[at + 1] != rgb[i + 1] || bytes[at] != rgb[i + 2];
            }
        }
        EXPECT_EQ(misplaced, 0);
        // The battlefield is in the picture, not a black frame.
        EXPECT_GT(lit, 10000);
        frames.push_back(rgb);
    }
    // A hundred ticks on, the battlefield looks otherwise than at the start.
    EXPECT_NE(frames[0], frames[1]);
}

TEST_F(TvrunMissionTest, AWrongNameOrFramePathGivesItsMessageAndExitCodeTwo) {
    const fs::path frame = scratch.Root() / "frame.tga";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    } const cases[] = {
        {"a name that climbs", {"..\\Outpost"}, "not a mission name: \"..\\Outpost\""},
        {"a name that climbs inside",
         {"Missions\\..\\..\\Outpost"},
         "not a mission name: \"Missions\\..\\..\\Outpost\""},
        {"a drive", {"C:Outpost"}, "not a mission name: \"C:Outpost\""},
        {"an absolute name", {"/tmp/Outpost"}, "not a mission name: \"/tmp/Outpost\""},
        {"a missing mission", {"Nowhere"}, "no mission Nowhere in the packs of " + std::string(TREV_BIN_DIR) + "/"},
        {"the events of a mission", {"Outpost", "--events"}, "--events is for a scenario"},
        {"a seed for a scenario",
         {"--scenario", "s.txt", "--seed", "3"},
         "--seed, --game-folder and --frame are for a mission; a scenario has its seed line"},
        {"a mission and a scenario", {"Outpost", "--scenario", "s.txt"}, "a MISSION or --scenario FILE, not both"},
        {"a missing game folder",
         {"Outpost", "--game-folder", (scratch.Root() / "none").string()},
         "no game folder " + (scratch.Root() / "none").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--ticks", "5", "--frame", frame.string()});
        const fixtures::ProgramRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "tvrun: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(frame));
    }

    // A frame in a folder that does not exist: the run's lines, then the message; no folder is made.
    const fs::path nowhere = scratch.Root() / "none" / "frame.tga";
    const fixtures::ProgramRun run = Run({"Outpost", "--ticks", "5", "--frame", nowhere.string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "tvrun: cannot write the frame " + nowhere.string() + ": no folder " +
                           nowhere.parent_path().string() + "\n");
    EXPECT_EQ(run.out, Run({"Outpost", "--ticks", "5"}).out);
    ExpectTickLines(RunLines(run.out), 5);
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

}  // namespace
