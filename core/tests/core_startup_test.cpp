/*
 * Runs the program's start, shutdown, language choice and pack builders against small packs
 * written into temporary folders. The packs are made in memory by helper functions, written to
 * disk, then opened through the same calls a real start uses, and the results are read back
 * through the global pack, text and settings functions. Those functions keep process-wide state,
 * so the fixture clears it before and after a test. A second fixture adds a development tree as
 * the builders' input, while the packs they make land in the game folder of the base fixture.
 */
#include "core/core_startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/dev_builders.h"
#include "core/log_channels.h"
#include "core/mp_containers.h"
#include "core/pak_build.h"
#include "core/pak_link.h"
#include "core/reg_tree.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/temp_tree.h"

namespace core {
namespace {

using fixtures::Bytes;
using fixtures::Text;
namespace fs = std::filesystem;

// Builds a table with the single text number 1, so GetText(1) shows which table was loaded.
std::vector<uint8_t> Table(std::string_view firstText) {
    return BuildTextTable("1\t" + std::string(firstText) + "\n", "fixture");
}

// The game pack of the fixtures: the text table, with copies for the given languages.
std::vector<uint8_t> GamePack(const std::vector<std::string>& languages) {
    PackImageWriter writer;
    writer.Add("Texts\\texts.bin", PackMethod::Stored, Table("plain"));
    for (const std::string& language : languages) {
        // The text carries the language name: for "GER" the entry is Texts\#GER\Texts.bin and its
        // text 1 is "text of GER", which cannot be mistaken for the "plain" of the neutral table.
        writer.Add("Texts\\#" + language + "\\Texts.bin", PackMethod::Stored, Table("text of " + language));
    }
    // A linked mission pack brings an entry of the same name, so the content "own" tells which of
    // the two packs answered.
    writer.Add("Maps\\shared.txt", PackMethod::Stored, Bytes("own"));
    return writer.Finish();
}

std::vector<uint8_t> FacePack() {
    PackImageWriter writer;
    writer.Add("Faces\\faces.txt", PackMethod::Stored, Bytes("faces"));
    return writer.Finish();
}

// Keeps the settings in a temporary folder of their own, apart from the game folder tree. Derived
// fixtures must call this SetUp first and this TearDown last, because their own steps rely on the
// folders made here.
class CoreStartupTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        config.emplace();
        ::setenv("TREV_CONFIG_DIR", config->Folder().c_str(), 1);
        // Comes after the variable is set, so that nothing held from an earlier settings folder is
        // carried into this test.
        platform::ResetRegistry();
        Reset();
    }
    // Undoes SetUp in reverse order; the base fixture goes last because the packs being let go lie
    // in its folder.
    void TearDown() override {
        Reset();
        ::unsetenv("TREV_CONFIG_DIR");
        platform::ResetRegistry();
        PakTest::TearDown();
    }
    // Puts the global state back to that of a program not yet started. It runs at both ends of a
    // test, so a test neither inherits settings or open packs nor leaves them behind.
    void Reset() {
        ResetDataSetup();
        ResetTextTable();
        ResetTextSources();
        ResetSettingsTrees();
        ResetMultiData();
        SetMissingPackHook({});
        platform::SetDiscFolders({});
    }
    void Put(const fs::path& file, const std::vector<uint8_t>& bytes) {
        // The folders must exist before the write; folders already there are no error.
        fs::create_directories(file.parent_path());
        platform::WriteFileAtomic(file, bytes);
    }

    std::optional<fixtures::TempTree> config;
};

TEST_F(CoreStartupTest, AFixtureGameFolderStartsLinksAndShutsDown) {
    WritePack("Data1.TVP", GamePack({"GER"}));
    WritePack("Data3.TVP", FacePack());
    PackImageWriter mission;
    mission.Add("Maps\\shared.txt", PackMethod::Stored, Bytes("linked"));
    mission.Add("Missions\\m1\\map.txt", PackMethod::Compressed, Bytes("mission map"));
    // The mission pack lies in Disk2, yet AddPakFile below names it just "m1", without folder or
    // ending.
    Put(tree.Root() / "Disk2" / "m1.TVP", mission.Finish());
    int instanceChecks = 0;
    SetSingleInstanceHook([&] { ++instanceChecks; });

    // The parameter asks for French while the game pack holds a German table, so the expected
    // "#GER" shows that the pack wins.
    StartCoreServices({"#FRA"});
    EXPECT_EQ(instanceChecks, 1);
    EXPECT_TRUE(ProgramSettings().IsOpen());
    EXPECT_TRUE(EditorSettings().IsOpen());
    EXPECT_EQ(LanguageCode(), "#GER");
    EXPECT_EQ(VideoFolder(), "Videos.GER\\");
    EXPECT_EQ(UserProfileFolder(), tree.Folder() + "UserProfiles\\");
    EXPECT_EQ(GetText(1), u"text of GER");
    EXPECT_EQ(ReadFacePakEntry("Faces\\faces.txt"), Bytes("faces"));

    // Linking lets the mission's entries be read through the game pack and puts its
    // Maps\shared.txt over the pack's own; unlinking brings "own" back.
    AddPakFile(GamePak(), "m1");
    EXPECT_EQ(Text(*GamePak().ReadFileBuffer("Missions\\m1\\map.txt")), "mission map");
    EXPECT_EQ(Text(*ReadGamePakEntry("Maps\\shared.txt")), "linked");
    RemovePakFile(GamePak(), "m1");
    EXPECT_EQ(Text(*ReadGamePakEntry("Maps\\shared.txt")), "own");

    // The shutdown has to come before the log is read, since the closing lines checked below are
    // written by it.
    ShutdownCoreServices();
    EXPECT_FALSE(DataPaksOpen());
    // The start-up names the channel files after this machine.
    std::vector<std::string> log;
    for (const auto& file : fs::directory_iterator(tree.Root())) {
        std::string name = file.path().filename();
        // Only the start and end of the name are fixed, so the part between them is left open.
        if (name.starts_with("LOG_") && name.ends_with("_UsedFiles.txt")) {
            for (std::string& line : SplitTextLines(platform::ReadFileBytes(file.path()))) log.push_back(line);
        }
    }
    auto starts = [&](const std::string& prefix) {
        // rfind with position 0 can match only at the beginning of the line, which makes it a
        // prefix test.
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(starts("Opening: Data3 | "));
    EXPECT_TRUE(starts("Opening: Data1 | "));
    EXPECT_TRUE(starts("Closing: " + tree.Folder() + "Data1.TVP"));
    // Must be an ASSERT: calling back() on an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "PPAK shutdown.");
}

TEST_F(CoreStartupTest, TheDiscFoldersComeFromTheProgramSettings) {
    WritePack("Data1.TVP", GamePack({}));
    WritePack("Data3.TVP", FacePack());
    fs::path disc = tree.Root() / "disc";
    Put(disc / "am01.TVP", FacePack());
    OpenProgramSettings();
    ProgramSettings().WriteString(DiscFoldersSetting, (tree.Root() / "none").string() + ";" + disc.string());
    // Drops the open settings, so the start has to open them again and find the stored value by
    // itself.
    ResetSettingsTrees();
    StartCoreServices({});
    EXPECT_EQ(FindDataDiscDrive(), "E:\\");
    ShutdownCoreServices();
}

struct LanguageCase {
    std::vector<std::string> tables;      // languages whose text table the game pack holds
    std::vector<std::string> parameters;  // the command line
    std::string code;
    // Ends in the backslash, because it is appended to "Videos" to give the whole folder: ".GER\"
    // gives "Videos.GER\".
    std::string videoSuffix;
};

// The choice is made by two calls, ParseLanguageParam and then SetUpData, and only the state after
// both is checked.
TEST_F(CoreStartupTest, TheLanguageIsChosenInThreeSteps) {
    const LanguageCase cases[] = {
        {{"GER"}, {"#FRA"}, "#GER", ".GER\\"},             // the pack's table wins over the parameter
        {{"POL", "FRA"}, {}, "#FRA", ".FRA\\"},            // languages in their fixed order
        {{}, {"LOG", "#ITA"}, "#ITA", ".ITA\\"},           // any parameter, when the pack names none
        {{}, {"#gER"}, "#GER", ".GER\\"},                  // letter case aside
        {{}, {"#XYZ", "#POL", "#CZE"}, "#CZE", ".CZE\\"},  // the language order decides, not the parameters'
        {{}, {"GER", "#GERMAN"}, "", "\\"},                // only "#" + the code itself
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.parameters));
        WritePack("Data1.TVP", GamePack(c.tables));
        WritePack("Data3.TVP", FacePack());
        // Goes back to "no language" before a case; otherwise the last case, which expects an
        // empty code and a bare backslash, would see the language of the case before it.
        SetLanguageCode("");
        SetVideoFolderSuffix("\\");
        ParseLanguageParam(c.parameters);
        SetUpData(c.parameters);
        EXPECT_EQ(LanguageCode(), c.code);
        EXPECT_EQ(VideoFolderSuffix(), c.videoSuffix);
        EXPECT_EQ(VideoFolder(), "Videos" + c.videoSuffix);
        // Lets go of the packs before the next round writes Data1.TVP and Data3.TVP anew.
        ResetDataSetup();
    }
}

TEST_F(CoreStartupTest, TheMakeParametersFileSetsTheBuildersLanguage) {
    EXPECT_EQ(MakeLanguage(), "");
    EXPECT_EQ(MakeSuffix(), "\\");
    // The first line counts and is raised to capitals: "#spa" becomes "#SPA" and the suffix
    // ".SPA\". The file must be in place before ParseLanguageParam, which reads it. The program's
    // own language still comes from the parameter.
    Put(tree.Root() / "_make_params.txt", Bytes("#spa\r\nignored\r\n"));
    ParseLanguageParam({"#POL"});
    EXPECT_EQ(MakeLanguage(), "#SPA");
    EXPECT_EQ(MakeSuffix(), ".SPA\\");
    EXPECT_EQ(LanguageCode(), "#POL");
}

using CoreStartupDeathTest = CoreStartupTest;

// A development tree with one face, two campaign missions (one with a companion), a multiplayer map and dialogs.
class DevTreeTest : public CoreStartupTest {
protected:
    void SetUp() override {
        CoreStartupTest::SetUp();
        ::setenv("TREV_DEVTREE", dev.Folder().c_str(), 1);
        ResetPakBuild();
        fs::path data = dev.Root() / "gamedata";
        Put(dev.Root() / "xichted" / "data" / "face.txt", Bytes("face"));
        Put(data / "GroundBI" / "ground1.gbi", Bytes("g1"));
        Put(data / "GroundBI" / "ground2.gbi", Bytes("g2"));
        fs::path am = data / "missions" / "__am";
        // The first MAP_GBI line decides and its trailing blanks are dropped, so this mission
        // needs ground1.gbi; the second line must have no effect.
        Put(am / "01" / "map.txt", Bytes("TITLE x\r\nMAP_GBI ground1.gbi  \r\nMAP_GBI ignored.gbi\r\n"));
        // The 3 in the last line goes with the dialog folder 03, which is packed with this
        // mission; folder 04 is left out.
        Put(am / "01" / "description.txt", Bytes("CAMPAIGN 1\r\nname\r\nthe CAMPAIGN  3\r\n"));
        // The companion shares the number 01 and goes into am01 instead of getting a pack of its
        // own.
        Put(am / "01_night" / "map.txt", Bytes("MAP_GBI ground2.gbi\r\n"));
        Put(am / "^old" / "map.txt", Bytes("MAP_GBI ground2.gbi\r\n"));
        Put(dev.Root() / "sound" / "dialogs" / "am" / "03" / "line.txt", Bytes("line"));
        Put(dev.Root() / "sound" / "dialogs" / "am" / "04" / "other.txt", Bytes("other"));
        fs::path mp = data / "missions" / "_multiplayer";
        Put(mp / "mp1" / "map.txt", Bytes("MAP_GBI ground2.gbi\r\n"));
        // Without a map.txt this folder must stay out of the game pack.
        Put(mp / "mp2" / "notes.txt", Bytes("no map"));
        Put(data / "Data" / "rules.txt", Bytes("rules"));
    }
    void TearDown() override {
        ::unsetenv("TREV_DEVTREE");
        ResetPakBuild();
        CoreStartupTest::TearDown();
    }
    // The entry names of a pack file in the game folder.
    std::vector<std::string> Entries(const std::string& pack) {
        // Names come out in directory order, so comparing them with a full list also catches extra
        // entries and a changed order.
        TPak pak("check", "", "|" + tree.Folder() + pack);
        std::vector<std::string> names;
        for (const auto& [name, record] : pak.Directory()) names.push_back(name);
        return names;
    }

    // The builders' input only. Their output goes to the base fixture's tree, where Entries looks
    // for it.
    fixtures::TempTree dev;
};

TEST_F(DevTreeTest, TheMissionBuilderMakesAPackPerMissionAndPerGroundFile) {
    BuildMapPaks();
    EXPECT_EQ(Entries("Disk2\\ground1_data"), (std::vector<std::string>{"GroundBI\\ground1.gbi"}));
    EXPECT_EQ(Entries("Disk2\\ground2_data"), (std::vector<std::string>{"GroundBI\\ground2.gbi"}));
    EXPECT_EQ(Entries("Disk2\\am01"),
              (std::vector<std::string>{"dialogs\\am\\03\\line.txt", "missions\\__am\\01\\description.txt",
                                        "missions\\__am\\01\\map.txt", "missions\\__am\\01_night\\map.txt"}));
    EXPECT_FALSE(fs::exists(tree.Root() / "Disk2" / "am^old.TVP"));
}

TEST_F(DevTreeTest, TheCommonBuilderMakesTheGamePack) {
    BuildCommonPak();
    // ground1.gbi is absent because only a campaign mission uses it; ground2.gbi is in because mp1
    // names it.
    EXPECT_EQ(Entries("Data1"), (std::vector<std::string>{"Data\\rules.txt", "GroundBI\\ground2.gbi",
                                                          "Missions\\_multiplayer\\mp1\\map.txt"}));
}

// The loop holds near misses: wrong letter case, the word in second place, and a builder word in
// fourth place, which must not end the program either.
TEST_F(DevTreeTest, TheFacePackWordIsTheExactFirstParameter) {
    WritePack("Data1.TVP", GamePack({}));
    WritePack("Data3.TVP", FacePack());
    for (const std::vector<std::string>& parameters :
         {std::vector<std::string>{"MAKE_FACEPAK"}, {"LOG", "make_facepak"}, {"a", "b", "c", "make_missions"}}) {
        SetUpData(parameters);
        EXPECT_FALSE(FacePak().Directory().Find("face.txt"));
        ResetDataSetup();
    }
    SetUpData({"make_facepak"});
    EXPECT_TRUE(FacePak().Directory().Find("face.txt"));
}

TEST_F(DevTreeTest, TheBuilderWordsEndTheProgramAfterTheirBuild) {
    // In this style the child process runs the test again from its beginning, so the fixture and
    // both packs are made anew there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WritePack("Data1.TVP", GamePack({}));
    WritePack("Data3.TVP", FacePack());
    // The builder words are taken more loosely than the face pack word: third place and mixed case
    // work here, and below the word may sit inside a longer one. The empty pattern accepts any
    // error output.
    EXPECT_EXIT(SetUpData({"a", "b", "MAKE_Missions"}), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(SetUpData({"xmake_commonx"}), ::testing::ExitedWithCode(1), "");
}

// The alias gives the suite a name ending in DeathTest, and GoogleTest runs such suites before the
// others.
TEST_F(CoreStartupDeathTest, AMissingGamePackEndsTheStartBeforeTheTexts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WritePack("Data3.TVP", FacePack());
    EXPECT_EXIT(StartCoreServices({}), ::testing::ExitedWithCode(FatalErrorExitCode),
                "File not found: /.*/Data1\\.TVP");
}

}  // namespace
}  // namespace core
