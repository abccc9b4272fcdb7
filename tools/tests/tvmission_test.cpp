// tvmission as a designer runs it: new mission folders, the binary twins of text maps, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/pak.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Text;

class TvmissionTest : public ::testing::Test {
protected:
    fixtures::ProgramRun Run(const std::vector<std::string>& args) {
        return fixtures::RunProgram(TREV_TVMISSION, args, tree.Root());
    }
    std::vector<uint8_t> Bytes(const std::string& relative) const {
        return platform::ReadFileBytes(tree.Root() / relative);
    }
    std::string Path(const std::string& relative) const { return (tree.Root() / relative).string(); }

    fixtures::TempTree tree;
};

TEST_F(TvmissionTest, HelpThenNewThenBinGiveAMissionWhoseTwoMapsAgree) {
    const fixtures::ProgramRun help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("tvmission new FOLDER --size WxH [--player n] [--ground n] [--grass n]"),
              std::string::npos);
    EXPECT_NE(help.out.find("tvmission bin TREE MISSION"), std::string::npos);

    const fixtures::ProgramRun made =
        Run({"new", Path("Fresh") + "/", "--size", "12x9", "--player", "3", "--ground", "2", "--grass", "77"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char* name : {"description.txt", "map.txt", "map.bin", "main.src", "Texts.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(tree.Root() / "Fresh" / name)) << name;
    }
    const std::string description = Text(Bytes("Fresh/description.txt"));
    for (const char* word : {"MISSION", "MAP map.txt", "TEXTS", "SOURCE_CODES", "ENABLED main", "END_OF_SOURCE_CODES",
                             "AUTOR", "END_OF_MISSION"}) {
        EXPECT_NE(description.find(word), std::string::npos) << word;
    }
    EXPECT_NE(Text(Bytes("Fresh/main.src")).find("starting"), std::string::npos);
    EXPECT_EQ(Text(Bytes("Fresh/Texts.txt")), "Fresh\r\n");
    // The text map carries what was asked: the size, the player, the ground of each hex (r2) and the cover level
    // 77 split into its two node bytes (t9, and the growth 0xFD written as #FD).
    const std::string map = Text(Bytes("Fresh/map.txt"));
    EXPECT_NE(map.find("SIZE 12 9"), std::string::npos);
    EXPECT_NE(map.find("PLAYER_NUMBER 3"), std::string::npos);
    EXPECT_NE(map.find("r2 r2"), std::string::npos);
    EXPECT_NE(map.find("h0t9~#FD h0t9~#FD"), std::string::npos);
    EXPECT_EQ(map.find("RANDOMS"), std::string::npos);
    EXPECT_EQ(map.find("EXTERNAL_NODES"), std::string::npos);

    // bin loads the text map, writes its twin, loads that and compares the two loaded states; the twin agrees
    // byte for byte with the one the section writers made.
    const std::vector<uint8_t> written = Bytes("Fresh/map.bin");
    const fixtures::ProgramRun twin = Run({"bin", TREV_GAME_TREE, Path("Fresh")});
    ASSERT_EQ(twin.exitCode, 0) << twin.err;
    EXPECT_EQ(Bytes("Fresh/map.bin"), written);
}

TEST_F(TvmissionTest, RefusalsGiveTheirMessageAndExitCodeOne) {
    tree.Write("Taken/x.txt");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"a folder that exists", {"new", Path("Taken"), "--size", "4x4"}, "Taken exists already"},
        {"no size", {"new", Path("A")}, "new needs --size WxH"},
        {"a size that is no size",
         {"new", Path("A"), "--size", "4by4"},
         "--size is WxH, two whole numbers, not '4by4'"},
        {"no rows", {"new", Path("A"), "--size", "4x0"}, "Map size out of range: 4 x 0"},
        {"too wide for the grid", {"new", Path("A"), "--size", "255x20"}, "Map size out of range: 255 x 20"},
        {"a player side past the last",
         {"new", Path("A"), "--size", "4x4", "--player", "9"},
         "--player takes 1..8, not '9'"},
        {"no player side", {"new", Path("A"), "--size", "4x4", "--player", "0"}, "--player takes 1..8, not '0'"},
        {"a ground the hexes cannot hold",
         {"new", Path("A"), "--size", "4x4", "--ground", "21"},
         "--ground takes 0..20, not '21'"},
        {"a cover level past the top",
         {"new", Path("A"), "--size", "4x4", "--grass", "128"},
         "--grass takes 0..127, not '128'"},
        {"an option without its value", {"new", Path("A"), "--size", "4x4", "--grass"}, "--grass needs a value"},
        {"an unknown option", {"new", Path("A"), "--size", "4x4", "--trees", "3"}, "unknown option '--trees'"},
        {"bin of a folder without a description", {"bin", TREV_GAME_TREE, Path("Taken")}, "no description.txt in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fixtures::ProgramRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(tree.Root() / "A"));
    EXPECT_TRUE(fs::is_regular_file(tree.Root() / "Taken" / "x.txt"));
}

TEST_F(TvmissionTest, TwinOfASmallMapIsTheBytesWrittenOutByHand) {
    tree.Write("Small/description.txt", "MISSION\r\n  MAP map.txt\r\nEND_OF_MISSION\r\n");
    tree.Write("Small/map.txt",
               "MAIN_DEFINITIONS\r\n"
               "  SIZE 2 1 { two hexes }\r\n"
               "  PLAYER_NUMBER 1\r\n"
               "END_OF_MAIN_DEFINITIONS\r\n"
               "HEXES\r\n"
               "  LINE 0 0 1\r\n"
               "    r3v2 \"\"\r\n"
               "END_OF_HEXES\r\n"
               "ENVIROMENT\r\n"
               "  SET 1 \"two words\"\r\n"
               "END_OF_ENVIROMENT\r\n");
    const fixtures::ProgramRun run = Run({"bin", TREV_GAME_TREE, Path("Small"), "--out", Path("Out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<uint8_t> hand = {
        1,                                          // MAIN_DEFINITIONS
        3,   2,   0,   0,   0,   1,   0,   0,   0,  // SIZE 2 1
        66,  1,   0,   0,   0,                      // PLAYER_NUMBER 1
        2,                                          // END_OF_MAIN_DEFINITIONS
        5,                                          // HEXES
        7,   0,   0,   0,   0,   0,   0,   0,   0,  // LINE 0 0 1
        1,   0,   0,   0,                           //
        4,   'r', '3', 'v', '2',                    // the packed row r3v2
        0,                                          // the empty row
        6,                                          // END_OF_HEXES
        10,                                         // ENVIROMENT
        13,  1,   0,   0,   0,                      // SET 1
        9,   't', 'w', 'o', ' ', 'w', 'o', 'r', 'd', 's',
        11,   // END_OF_ENVIROMENT
        255,  // the end of the file
    };
    EXPECT_EQ(Bytes("Out/map.bin"), hand);
    // The twin went to the folder asked for, not beside the text map.
    EXPECT_FALSE(fs::exists(tree.Root() / "Small" / "map.bin"));
}

TEST_F(TvmissionTest, AMapThatFailsToLoadNamesItsFileAndLineAndLeavesNoTwin) {
    ASSERT_EQ(Run({"new", Path("Broken"), "--size", "5x4"}).exitCode, 0);
    fs::remove(tree.Root() / "Broken" / "map.bin");
    std::string map = Text(Bytes("Broken/map.txt"));
    // An unknown word on the fourth line of the main definitions.
    const size_t third = map.find("\r\n", map.find("\r\n", map.find("\r\n") + 2) + 2) + 2;
    map.insert(third, "  TREES 4\r\n");
    tree.Write("Broken/map.txt", map);

    const fixtures::ProgramRun run = Run({"bin", TREV_GAME_TREE, Path("Broken")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(Path("Broken") + "/map.txt: Unknown keyword found at line 4"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(tree.Root() / "Broken" / "map.bin"));
}

// The build's missions: every folder of data/Missions, and every folder inside one whose name begins with "__" (the
// missions of a campaign: "__Am\01" is the folder __Am/01) or inside "_multiplayer" (the multiplayer maps) or
// "_skirmish" (the skirmish missions), is in the default game pack as it stands (a "^" folder, which plays on another
// mission's map, with its own files at least), a map's descriptions "MultiDesc*.txt" made UTF-16 "MultiDesc*.wri", with
// the binary twin of its map as tvmission makes it, and has its (empty) speech pack on the second disc beside the
// packs, named as the game names it: the mission's name in lower case, without its leading "_", its first "\" and its
// first
// "_cont".
TEST_F(TvmissionTest, TheDefaultMissionsAreInTheGamePackWithTheirTwinsAndSpeechPacks) {
    const fs::path missions = fs::path(TREV_SOURCE_DIR) / "data" / "Missions";
    std::vector<std::pair<fs::path, std::string>> folders;  // with the mission's name
    std::vector<std::pair<fs::path, std::string>> hidden;   // the "^" missions, on another mission's map
    for (const auto& folder : fs::directory_iterator(missions)) {
        if (!folder.is_directory()) continue;
        const std::string name = folder.path().filename().string();
        if (!name.starts_with("__") && name != "_multiplayer" && name != "_skirmish") {
            folders.emplace_back(folder.path(), name);
            continue;
        }
        for (const auto& inner : fs::directory_iterator(folder.path())) {
            if (!inner.is_directory()) continue;
            const std::string innerName = inner.path().filename().string();
            if (innerName.find('^') != std::string::npos) {
                hidden.emplace_back(inner.path(), name + "\\" + innerName);
                continue;
            }
            folders.emplace_back(inner.path(), name + "\\" + innerName);
        }
    }
    std::sort(folders.begin(), folders.end());
    platform::SetProgramFolder(std::string(TREV_BIN_DIR) + "/");
    size_t campaignMissions = 0;
    {
        core::TPak game("GamePak", "", "Data1");
        for (const auto& [folder, mission] : folders) {
            SCOPED_TRACE(mission);
            campaignMissions += mission.find('\\') != std::string::npos;
            const std::string entry = "Missions\\" + mission + "\\";
            for (const auto& file : fs::directory_iterator(folder)) {
                const std::string name = file.path().filename().string();
                if (name.starts_with("MultiDesc") && name.ends_with(".txt")) {
                    const std::vector<uint8_t> wide = game.LoadFile(entry + name.substr(0, name.size() - 4) + ".wri");
                    ASSERT_GT(wide.size(), 2u) << name;
                    EXPECT_EQ(wide[0], 0xFF);
                    EXPECT_EQ(wide[1], 0xFE);
                    continue;
                }
                EXPECT_EQ(game.LoadFile(entry + name), platform::ReadFileBytes(file.path())) << name;
            }
            EXPECT_FALSE(fs::exists(folder / "map.bin")) << "a binary map in the data set";
            std::string out = mission;
            std::replace(out.begin(), out.end(), '\\', '_');
            const fixtures::ProgramRun twin = Run({"bin", TREV_GAME_TREE, folder.string(), "--out", Path(out)});
            ASSERT_EQ(twin.exitCode, 0) << twin.err;
            EXPECT_EQ(game.LoadFile(entry + "map.bin"), Bytes(out + "/map.bin"));

            std::string speech = mission;
            std::transform(speech.begin(), speech.end(), speech.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            speech.erase(0, speech.find_first_not_of('_'));
            if (const size_t slash = speech.find('\\'); slash != std::string::npos) speech.erase(slash, 1);
            if (const size_t cont = speech.find("_cont"); cont != std::string::npos) speech.erase(cont, 5);
            const fs::path speechPack = fs::path(TREV_BIN_DIR) / "Disk2" / (speech + ".TVP");
            ASSERT_TRUE(fs::is_regular_file(speechPack)) << speechPack;
            core::TPak voices("speech", "", "|" + (fs::path(TREV_BIN_DIR) / "Disk2" / speech).string());
            EXPECT_TRUE(voices.IsPackMode());
            EXPECT_EQ(voices.Directory().Count(), 0u);
        }
        EXPECT_FALSE(game.LoadFile("Campaigns\\hints.wri").empty());
        for (const auto& [folder, mission] : hidden) {
            for (const auto& file : fs::directory_iterator(folder)) {
                const std::string entry = "Missions\\" + mission + "\\" + file.path().filename().string();
                EXPECT_EQ(game.LoadFile(entry), platform::ReadFileBytes(file.path())) << entry;
            }
        }
    }
    platform::SetProgramFolder("");
    EXPECT_GE(folders.size() - campaignMissions, 2u);
    EXPECT_GE(campaignMissions, 1u);
}

// A mission copied from the data set with an unknown keyword in its map: the build's command for it fails, naming the
// map and the line.
TEST_F(TvmissionTest, ADamagedCopyOfADefaultMissionFailsWithItsFileAndLine) {
    const fs::path outpost = fs::path(TREV_SOURCE_DIR) / "data" / "Missions" / "Outpost";
    fs::copy(outpost, tree.Root() / "Outpost");
    std::string map = Text(Bytes("Outpost/map.txt"));
    const size_t areas = map.find("AREAS\r\n");
    ASSERT_NE(areas, std::string::npos);
    const int line =
        static_cast<int>(std::count(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(areas), '\n')) + 1;
    map.insert(areas, "SWAMPS\r\n");
    tree.Write("Outpost/map.txt", map);
    const fixtures::ProgramRun run = Run({"bin", TREV_GAME_TREE, Path("Outpost"), "--out", Path("built")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(Path("Outpost") + "/map.txt: Unknown keyword found at line " + std::to_string(line)),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(tree.Root() / "built" / "map.bin"));
}

}  // namespace
