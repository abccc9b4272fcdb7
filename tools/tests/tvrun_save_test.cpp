// tvrun's saved games: a run that saves at a tick prints the lines of the run that does not, and a run started from
// that save in a fresh process prints, from the tick of the save on, the same lines, for a mission of the packs and
// for a scenario whose later commands come from its file again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/sim_scenario.h"
#include "tests/fixtures/temp_tree.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TickLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

class TvrunSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A game folder of the packs of the build, which the saves go into.
        for (const fs::path& from : {fs::path(TREV_BIN_DIR), fs::path(TREV_BIN_DIR) / "Disk2"}) {
            fs::create_directories(games.Root() / fs::relative(from, TREV_BIN_DIR));
            for (const fs::directory_entry& e : fs::directory_iterator(from)) {
                if (e.path().extension() == ".TVP")
                    fs::copy_file(e.path(), games.Root() / fs::relative(e.path(), TREV_BIN_DIR));
            }
        }
    }
    // A mission's run, and a scenario's that saves or loads, in the test's game folder.
    std::vector<std::string> Run(std::vector<std::string> args) const {
        const bool scenario = std::find(args.begin(), args.end(), "--scenario") != args.end();
        const bool saves = std::find_if(args.begin(), args.end(), [](const std::string& a) {
                               return a == "--save-at" || a == "--load";
                           }) != args.end();
        if (!scenario || saves) args.insert(args.end(), {"--game-folder", games.Root().string()});
        fixtures::ProgramOptions options;
        options.environment = {"TREV_CONFIG_DIR=" + config.Folder()};
        options.killAfterSeconds = 300;
        const fixtures::ProgramRun run = fixtures::RunProgram(TREV_TVRUN, args, scratch.Root(), options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return TickLines(run.out);
    }
    // The run saving at every one of the ticks (each once) prints the plain lines, and for each tick the run loading
    // its save the plain lines from it on.
    void ExpectSavesContinue(const std::vector<std::string>& start, int32_t ticks,
                             const std::vector<int32_t>& ticksAt) {
        const std::string length = std::to_string(ticks);
        std::vector<std::string> plain = Run(Concat(start, {"--ticks", length}));
        ASSERT_EQ(plain.size(), static_cast<size_t>(ticks));
        const std::set<int32_t> at(ticksAt.begin(), ticksAt.end());
        std::vector<std::string> saving = Concat(start, {"--ticks", length});
        for (int32_t t : at) saving.insert(saving.end(), {"--save-at", std::to_string(t), "S" + std::to_string(t)});
        EXPECT_EQ(Run(saving), plain);
        for (int32_t t : at) {
            SCOPED_TRACE("saved at " + std::to_string(t));
            const std::string name = "S" + std::to_string(t);
            const std::vector<std::string> loaded = Run(Concat(start, {"--ticks", length, "--load", name}));
            const std::vector<std::string> expected(plain.begin() + (t > 0 ? t - 1 : 0), plain.end());
            EXPECT_EQ(loaded, expected);
        }
    }
    static std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    fixtures::TempTree config;
    fixtures::TempTree scratch;
    fixtures::TempTree games;
};

TEST_F(TvrunSaveTest, AMissionSavedAtAnyTickGoesOnAsTheRunThatDidNotSave) {
    ExpectSavesContinue({"Outpost"}, 300, {0, 1, 2, 37, 100, 151, 299});
}

// A save asked for after the tick whose result ended the game is never written: the run says so instead of passing
// (the multiplayer map Crossing on this machine alone ends when its one side is the last one standing).
TEST_F(TvrunSaveTest, ASaveAfterTheGamesEndIsAnError) {
    const std::vector<std::string> plain = Run({"_multiplayer\\Crossing", "--ticks", "20000"});
    ASSERT_GE(plain.size(), 2U);
    ASSERT_EQ(plain.back().rfind("result ", 0), 0U) << plain.back();
    const std::string last = std::to_string(plain.size() - 1);  // a line a tick, then the result's
    fixtures::ProgramOptions options;
    options.environment = {"TREV_CONFIG_DIR=" + config.Folder()};
    options.killAfterSeconds = 300;
    const fixtures::ProgramRun run = fixtures::RunProgram(TREV_TVRUN,
                                                          {"_multiplayer\\Crossing", "--ticks", "20000", "--save-at",
                                                           "10000", "Late", "--game-folder", games.Root().string()},
                                                          scratch.Root(), options);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("the game ended at tick " + last + ", so the save after tick 10000 was not written"),
              std::string::npos)
        << run.err;
}

// One run saves at several ticks, each tick and each name once: a second save of either would overwrite the first.
TEST_F(TvrunSaveTest, ASecondSaveOfATickOrANameIsRefused) {
    struct Case {
        std::vector<std::string> saves;
        std::string message;
    };
    const Case cases[] = {
        {{"--save-at", "5", "A", "--save-at", "5", "B"}, "--save-at 5 is given twice"},
        {{"--save-at", "5", "A", "--save-at", "6", "A"}, "--save-at names A twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = Concat({"Outpost", "--ticks", "10"}, c.saves);
        const fixtures::ProgramRun run = fixtures::RunProgram(TREV_TVRUN, args, scratch.Root(), {});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "tvrun: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// A save of tvrun goes where the game's saves of the same profile go: below the folder of the profile the game would
// open (the stored one, else the default "Player"), so that the folder of profiles holds profiles only.
TEST_F(TvrunSaveTest, ASaveGoesBelowTheProfileTheGameWouldOpen) {
    struct Case {
        const char* stored;  // the program setting "profile", none when null
        const char* profile;
    };
    const Case cases[] = {{nullptr, "Player"}, {"Rita", "Rita"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        fs::remove_all(games.Root() / "UserProfiles");
        fs::remove(config.Root() / "registry.txt");
        if (c.stored) {
            fs::create_directories(games.Root() / "UserProfiles" / c.stored);
            const std::string line = std::string("Software\\\\Morvane\\\\Trevanor=profile=") + c.stored + "\n";
            platform::WriteFileAtomic(config.Root() / "registry.txt", std::vector<uint8_t>(line.begin(), line.end()));
        }
        Run({"Outpost", "--ticks", "3", "--save-at", "2", "Kept"});
        std::vector<std::string> profiles;
        for (const fs::directory_entry& e : fs::directory_iterator(games.Root() / "UserProfiles"))
            profiles.push_back(e.path().filename().string());
        EXPECT_EQ(profiles, std::vector<std::string>{c.profile});
        bool saved = false;
        for (const fs::directory_entry& e :
             fs::directory_iterator(games.Root() / "UserProfiles" / c.profile / "GameSaves"))
            saved = saved || e.path().filename().string().starts_with("Kept");
        EXPECT_TRUE(saved);
    }
}

// The drill: Outpost's ground with 60 objects of its own (soldiers of two sides face to face, crates lying and
// crates due), scripts that wait in both kinds, come back and draw from the scripts' random numbers, give queued
// moves and kill units.
std::string DrillMap() {
    const std::string outpost =
        fixtures::ReadText(fs::path(TREV_SOURCE_DIR) / "data" / "Missions" / "Outpost" / "map.txt");
    std::string map = outpost.substr(0, outpost.find("BASES"));
    map += "NEW_UNITS\n";
    int32_t number = 0;
    auto human = [&](int32_t side, int32_t x, int32_t y, int32_t humanClass) {
        ++number;
        map += "  UNIT " + std::to_string(number) + "\n    HUMAN\n    DEFINITION\n      POS " + std::to_string(x) +
               " " + std::to_string(y) + " " + std::to_string(side == 1 ? 1 : 4) + "\n      SIDE " +
               std::to_string(side) + "\n      NATION " + std::to_string(side) + "\n      HP 1000\n      HUMAN\n" +
               "        NAME \"Drill " + std::to_string(number) + "\"\n        SEX 1\n        ATTR 10 10\n" +
               "        CLASS " + std::to_string(humanClass) + "\n        BSKILLS 2 1 1 0\n    END_OF_DEFINITION\n" +
               "    GAME_STATE\n    END_OF_GAME_STATE\n";
    };
    for (int32_t i = 0; i < 25; ++i) human(1, 2 + i % 9 + (10 + i / 9) / 2, 10 + i / 9, i % 5 == 0 ? 2 : 1);
    for (int32_t i = 0; i < 25; ++i) human(2, 12 + i % 9 + (3 + i / 9) / 2, 3 + i / 9, i % 5 == 0 ? 2 : 1);
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t y = 7 + i % 2;
        ++number;
        map += "  UNIT " + std::to_string(number) + "\n    CRATE\n    DEFINITION\n      POS " +
               std::to_string(3 + 2 * i + y / 2) + " " + std::to_string(y) +
               " 0\n      SIDE 0\n      NATION 0\n      HP 200\n      CRATE\n        SIZE " +
               std::to_string(1 + i % 5) + " " + std::to_string(i % 2 == 0 ? -1 : 20 + 13 * i) + " CRATE_TYPE " +
               std::to_string(1 + i % 3) + "\n    END_OF_DEFINITION\n    GAME_STATE\n    END_OF_GAME_STATE\n";
    }
    return map + "END_OF_NEW_UNITS\n";
}

constexpr const char* DrillScript =
    "var n, r;\n"
    "starting begin\n"
    "  n := 0; r := Rand(1, 100);\n"
    "  ComMoveXY([1, 2, 3, 4], 14, 7); AddComMoveXY([1, 2, 3, 4], 8, 12);\n"
    "  Wait(37); r := r + Rand(1, 6); KillUnit(30);\n"
    "  DWait(20); r := r * Rand(2, 9);\n"
    "  ComMoveXY([31, 32, 33], 9, 4); AddComMoveXY([31, 32, 33], 17, 10); KillUnit(7);\n"
    "end;\n"
    "every 7 do begin n := n + Rand(1, 3); enable; end;\n"
    "every 23 do begin r := r + n * Rand(1, 1000); enable; end;\n"
    "every 150 do begin KillUnit(40 + Rand(1, 5)); end;\n";

// The drill saved at ticks all through its 300 and around its scripts' steps, each load in a fresh tvrun; the game
// pack of the test's folder is built again with the drill's mission in it.
TEST_F(TvrunSaveTest, TheDrillMissionSavedAtAnyTickGoesOnInAFreshProcess) {
    const fs::path tree = scratch.Root() / "game";
    fs::copy(TREV_GAME_TREE, tree, fs::copy_options::recursive);
    // The test's drill takes the place of the default data's mission of that name (and of its binary map).
    const fs::path drill = tree / "Missions" / "Drill";
    fs::remove_all(drill);
    fs::create_directories(drill);
    platform::WriteFileAtomic(drill / "description.txt",
                              fixtures::Bytes("MISSION\n  MAP map.txt\n  SOURCE_CODES\n    ENABLED main\n"
                                              "  END_OF_SOURCE_CODES\nEND_OF_MISSION\n"));
    platform::WriteFileAtomic(drill / "map.txt", fixtures::Bytes(DrillMap()));
    platform::WriteFileAtomic(drill / "main.src", fixtures::Bytes(DrillScript));
    // The mission's speech pack: Outpost's, which holds none of its lines.
    fs::copy_file(games.Root() / "Disk2" / "outpost.TVP", games.Root() / "Disk2" / "drill.TVP",
                  fs::copy_options::overwrite_existing);
    fs::remove(games.Root() / "Data1.TVP");
    const fixtures::ProgramRun pack = fixtures::RunProgram(
        TREV_TVPAK, {"build", (games.Root() / "Data1.TVP").string(), tree.string()}, scratch.Root(), {});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    // 179, 242 and 256 follow an award of experience that raised a skill.
    std::vector<int32_t> at = {0, 1, 2, 36, 37, 38, 56, 57, 58, 149, 150, 151, 179, 242, 256, 299};
    for (int32_t t = 10; t < 300; t += 20) at.push_back(t);
    ExpectSavesContinue({"Drill"}, 300, at);
}

// Crates of a material, humans without faces, a vehicle with its driver, a building, orders and side options given
// at ticks before and after the save: saved at every tick.
TEST_F(TvrunSaveTest, AScenarioSavedAtAnyTickGoesOnWithTheCommandsOfItsFile) {
    const fs::path file = scratch.Write("battle.txt",
                                        "rules tiny\n"
                                        "seed 5\n"
                                        "map 30 20\n"
                                        "human 1 1 1 10 5 0\n"
                                        "human 1 1 1 11 6 0\n"
                                        "human 2 2 1 20 15 3\n"
                                        "crate 0 1 10 5 5 0\n"
                                        "crate 0 2 4 14 9 0\n"
                                        "vehicle 1 1 1 1 1 1 14 12 0\n"
                                        "building 2 2 1 22 8 0\n"
                                        "at 2 000002>M0001:0001 to:0015,0005 \n"
                                        "at 7 000007>\\x95\\x960001 0001 \n"
                                        "at 30 000030>\\x95\\x980002 0001 \n"
                                        "at 40 000040>M0002:0001 to:0005,0005 \n"
                                        "at 60 000060>M0003:0001 to:0012,0006 \n"
                                        "at 61 000061>M0006:0001 to:0020,0012 \n"
                                        "at 75 000075>\\x95\\x960001 0000 \n");
    std::vector<int32_t> every(100);
    for (int32_t t = 0; t < 100; ++t) every[static_cast<size_t>(t)] = t;
    ExpectSavesContinue({"--scenario", file.string()}, 100, every);
}

// The generated battle saved at ticks 5,000 and 12,345 and loaded into a fresh process: vehicles with their crews,
// units with their own options, damage that earns no experience, corpses, hexes the sides have explored.
TEST_F(TvrunSaveTest, AGeneratedBattleSavedLateGoesOnWithTheHashesOfTheWholeRun) {
    constexpr int32_t Ticks = 20000;
    const fs::path file = scratch.Write("generated.txt", fixtures::SimScenario(143, Ticks));
    ExpectSavesContinue({"--scenario", file.string()}, Ticks, {5000, 12345});
}

}  // namespace
