// What the loading form of a start reads: the campaign header file and the description of a saved game, from a save
// folder or from a save's pack linked for the time of the read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/pak.h"
#include "core/pak_build.h"
#include "core/pak_link.h"
#include "core/text_sources.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/saved_games.h"
#include "ingame/screen/game_screen_start.h"
#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/campaign_files.h"

namespace ingame {
namespace {

namespace fs = std::filesystem;

// Mission 1 leads to 2 or 3 by the answer, mission 3 to 4.
constexpr std::u16string_view Definition =
    u"CAMPAIGN Test\r\n"
    u"MISSION 1 MAP 01 NEXTQ \"Which way?\" 2 \"Left\" 2 \"Right\" 3\r\n"
    u"MISSION 2 MAP 02 FINISH\r\n"
    u"MISSION 3 MAP 03 NEXT 4\r\n"
    u"MISSION 4 MAP 04 FINISH\r\n"
    u"END_OF_CAMPAIGN\r\n";

// The header file: each key is followed by its lines 1 to 5; "__Am\03" stops after its third line.
constexpr std::u16string_view Headers =
    u"__Am\\02\r\n"
    u"North\r\nskipped\r\nTake the north road.\r\nskipped\r\n52N 14E\r\n"
    u"__Am\\02_cont\r\n"
    u"North, again\r\n-\r\nHold the road.\r\n-\r\n52N 15E\r\n"
    u"__Am\\03\r\n"
    u"South\r\n-\r\nThe short one.\r\n";

class GameStartSavesTest : public fixtures::CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        OpenData({{"Campaigns\\Am\\missions.dat", fixtures::WideFileBytes(Definition)},
                  {"Campaigns\\Headers.wri", fixtures::WideFileBytes(Headers)}});
        SelectProfile();
        // The won first mission (answer 1 led to mission 2) and the campaign's root.
        WriteSave("Am01-0$B.txt", 0x5A000000);
        flow::LoadCampaignDefinition("Am");
    }

    fs::path SaveFolder() const { return tree.Root() / "UserProfiles" / profile / "GameSaves"; }
    // A plain-folder save of the description.
    void WriteFolderSave(const std::string& name, const std::string& description) const {
        fs::create_directories(SaveFolder() / name);
        platform::WriteFileAtomic(SaveFolder() / name / "description.txt", fixtures::Bytes(description));
    }
    // The same save as the pack the game writes, its folder gone.
    void PackSave(const std::string& name) const {
        const std::string root = flow::SaveRoot(name);
        core::BuildPakFile(flow::SavePakDebugName, root + name + "\\", root + name + ".tvp");
        fs::remove_all(SaveFolder() / name);
    }
    // The packs linked into the game pack, with their counts.
    static std::vector<std::pair<std::string, int32_t>> Links() {
        std::vector<std::pair<std::string, int32_t>> links;
        for (const core::PakLink& link : core::GamePak().Links()) links.emplace_back(link.name, link.references);
        return links;
    }
    template <class Call>
    static std::string ErrorOf(Call call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(GameStartSavesTest, AFolderSaveAndItsPackGiveTheSameAnswersAndLeaveTheLinksAsTheyWere) {
    // The words the loader reads and this reader passes over, around the three it takes.
    const std::string description =
        "SAVE\r\n  ANSWER 2 CAMPAIGN Am Am01-0$B\r\n  MISSION __Am\\03_cont\r\n  MAP \"map.txt\"\r\n"
        "  WIND 1 2 3 0.5 0.25 1 0\r\n  GAMEWASPAUSED\r\nEND_OF_SAVE\r\n  MISSION ignored\r\n";
    const std::vector<std::pair<std::string, int32_t>> before = Links();
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "pack" : "folder");
        WriteFolderSave("Road", description);
        if (packed) PackSave("Road");
        flow::CurrentCampaignNode = flow::FindCampaignSave("Am01-0$B.txt");
        const SaveLoadingInfo info = ReadSaveDescriptionForLoading("Road");
        ASSERT_NE(info.node, nullptr);
        EXPECT_EQ(info.node->name, "Am01-0$B");
        EXPECT_EQ(info.answer, 2);
        EXPECT_TRUE(info.continuation);
        // The node is the loading form's to use: the current one is forgotten, as a start forgets it.
        EXPECT_FALSE(flow::CurrentCampaignNode);
        EXPECT_EQ(Links(), before);
        EXPECT_FALSE(core::GamePakHasEntry("description.txt"));
    }
}

TEST_F(GameStartSavesTest, TheSaveTellsTheLoadingFormsKeyOfTheMissionItContinues) {
    struct Case {
        const char* items;
        CampaignLoadingNames names;
    };
    const Case cases[] = {
        // Answer 1 after the first mission: mission 2; its continuation map ends the key in "_cont".
        {"CAMPAIGN Am Am01-0$B MISSION m_cont", {"Am02_cont", "__Am\\02_cont"}},
        {"CAMPAIGN Am Am01-0$B MISSION m", {"Am02", "__Am\\02"}},
        {"ANSWER 2 CAMPAIGN Am Am01-0$B MISSION m", {"Am03", "__Am\\03"}},
        // Outside a campaign (or a node the tree no longer holds): the campaign's first mission.
        {"MISSION Meadow", {"Am01", "__Am\\01"}},
        {"CAMPAIGN Am Am02-0$0$A MISSION m_cont", {"Am01_cont", "__Am\\01_cont"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        WriteFolderSave("Road", std::string("SAVE ") + c.items + " END_OF_SAVE");
        const SaveLoadingInfo info = ReadSaveDescriptionForLoading("Road");
        EXPECT_EQ(CampaignLoadingNamesOf(info.node, info.answer, info.continuation), c.names);
    }
    // The name of the header key after the continuation mark: its texts, not those of the mission itself.
    EXPECT_EQ(ReadCampaignHeader("__Am\\02_cont"), (CampaignHeader{u"North, again", u"52N 15E", u"Hold the road."}));
}

TEST_F(GameStartSavesTest, ADamagedOrBadlyNamedSaveLinksNothing) {
    const std::vector<std::pair<std::string, int32_t>> before = Links();
    struct Case {
        const char* save;
        const char* description;  // nullptr: no save at all
        bool packed;
        std::string error;
    };
    const Case cases[] = {
        {"Cut", "SAVE ANSWER 2 MISSION m", false, "Save corrupted!"},
        {"Cut", "SAVE ANSWER 2 MISSION m", true, "Save corrupted!"},
        // The end of the file where a name was due.
        {"Cut", "SAVE MISSION", true, "Save corrupted!"},
        {"..\\x", nullptr, false, "Bad name in saved game: ..\\x"},
        {"a/b", nullptr, false, "Bad name in saved game: a/b"},
        {"", nullptr, false, "Bad name in saved game: "},
        // A name inside the description that would leave the pack.
        {"Bad", "SAVE CAMPAIGN ..\\Am node END_OF_SAVE", true, "Bad name in saved game: ..\\Am"},
        {"Gone", nullptr, false, "File not found: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.save) + (c.packed ? " packed" : ""));
        if (c.description != nullptr) {
            WriteFolderSave(c.save, c.description);
            if (c.packed) PackSave(c.save);
        }
        const std::string error = ErrorOf([&] { ReadSaveDescriptionForLoading(c.save); });
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(Links(), before);
        if (c.packed) fs::remove(SaveFolder() / (std::string(c.save) + ".tvp"));
    }
    // The pack of a damaged save can be read again once it is mended: nothing of it stayed in use.
    WriteFolderSave("Cut", "SAVE MISSION m END_OF_SAVE");
    PackSave("Cut");
    EXPECT_NO_THROW(ReadSaveDescriptionForLoading("Cut"));
}

TEST_F(GameStartSavesTest, TheHeaderGivesTheFirstFifthAndThirdLinesAfterItsKey) {
    struct Case {
        const char* key;
        CampaignHeader header;
    };
    const Case cases[] = {
        {"__Am\\02", {u"North", u"52N 14E", u"Take the north road."}},
        // Keys compare without regard to case.
        {"__AM\\02", {u"North", u"52N 14E", u"Take the north road."}},
        // The file ends before the key's fifth line.
        {"__Am\\03", {u"South", u"", u"The short one."}},
        {"__Am\\09", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReadCampaignHeader(c.key), c.header);
    }
}

TEST_F(GameStartSavesTest, WithoutAHeaderFileEveryKeyIsMissing) {
    OpenData({{"Campaigns\\Am\\missions.dat", fixtures::WideFileBytes(Definition)}});
    EXPECT_EQ(ReadCampaignHeader("__Am\\02"), CampaignHeader{});
}

TEST_F(GameStartSavesTest, TheLoadingNamesFollowTheCampaignFromTheNodeForTheAnswer) {
    flow::tcampsave* won = flow::FindCampaignSave("Am01-0$B.txt");
    ASSERT_NE(won, nullptr);
    struct Case {
        const flow::tcampsave* node;
        int32_t answer;
        bool continuation;
        CampaignLoadingNames names;
    };
    const Case cases[] = {
        {nullptr, 1, false, {"Am01", "__Am\\01"}},
        {flow::CampaignRoot(), 2, false, {"Am01", "__Am\\01"}},
        {won, 1, false, {"Am02", "__Am\\02"}},
        {won, 2, true, {"Am03_cont", "__Am\\03_cont"}},
        // Answer 0 counts as 1; an answer beyond the question's is its last, as the campaign start takes it.
        {won, 0, false, {"Am02", "__Am\\02"}},
        {won, 7, false, {"Am03", "__Am\\03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + (c.node ? " " + c.node->name : " none"));
        EXPECT_EQ(CampaignLoadingNamesOf(c.node, c.answer, c.continuation), c.names);
    }
}

}  // namespace
}  // namespace ingame
