// The multiplayer map descriptions: the reading of description files made in code, the options' places in the
// options panel, and the maps and variants listed from a pack file made in code, with the map texts the reading
// refuses.
#include "net/map_description.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/pakformat/pack_entry.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "core/unicode_string_list.h"
#include "platform/error.h"
#include "platform/text.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pack_builder.h"
#include "world/character_names.h"

namespace net {
namespace map_description_test {
namespace {

using ::testing::HasSubstr;

// The label "Servers" / "hint1" at (12, 40), a panel of 600 x 300, controls 20 high.
const MapOptionLayout Layout{12, 40, 600, 300, 20};

MapDescriptionReading Read(std::u16string_view text) {
    return ReadMapDescription(fixtures::WideFileBytes(text), Layout);
}

// The message of what the reading raised, or "" when it read.
std::string ErrorOf(std::u16string_view text) {
    try {
        Read(text);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return {};
}

class MapDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::LoadTextTable(core::BuildTextTable("483\tYes\n484\tNo\n843\tNo team\n", "english"), "english");
        CurrentMapDescription = MapDescription();
    }
    void TearDown() override {
        CurrentMapDescription = MapDescription();
        core::ResetTextTable();
    }
};

TEST_F(MapDescriptionTest, ReaderCorners) {
    const MapDescription& d = CurrentMapDescription;
    struct Case {
        const char* name;
        const char16_t* text;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"each block token after one blank", u"DESCRIPTION \"a\" \"b\" END_OF_DESCRIPTION",
         [&] { EXPECT_EQ(d.description, u" a b"); }},
        {"keywords in any case", u"name \"Plain\" GameType 3 randomnations",
         [&] {
             EXPECT_EQ(d.name, u"Plain");
             EXPECT_EQ(d.gameType, 3);
             EXPECT_EQ(d.randomNations, 1);
         }},
        {"only the exact end word ends a block", u"RULES x end_of_rules y END_OF_RULES",
         [&] { EXPECT_EQ(d.rules, u" x end_of_rules y"); }},
        {"TEAMS alone at the top", u"TEAMS",
         [&] {
             EXPECT_EQ(d.teamDefCount, 0);
             EXPECT_EQ(d.positionCount, 0);
             EXPECT_EQ(d.positionLineCount, 0);
             EXPECT_EQ(d.mapTeams[0].name, u"?");
             EXPECT_EQ(d.mapTeams[0].minimum, -1);
         }},
        {"NUMEDIT makes nothing but counts",
         u"NUMEDIT 12 \"x\" min 0 max 5 default 1 \"y\" CHECKBOX 3 \"c\" default "
         u"FALSE \"off\" \"on\"",
         [&] {
             EXPECT_EQ(d.highestOption, 12);
             EXPECT_EQ(d.options[12].kind, MapOptionKind::None);
         }},
        {"a position given twice",
         u"TEAMS_DEFINITION TEAM 1 \"North\" POSITION 2 \"first\" \"U\" POSITION 2 \"second\" \"aR\" "
         u"END_TEAMS_DEFINITION",
         [&] {
             EXPECT_EQ(d.positionCount, 1);
             EXPECT_EQ(d.positionLineCount, 2);
             EXPECT_EQ(d.mapTeams[1].positionCount, 2);
             EXPECT_EQ(d.mapTeams[1].member[2], 1);
             EXPECT_EQ(d.mapPositions[2].name, u"second");
             EXPECT_EQ(d.mapPositions[2].nations, NationBit(2) | NationBit(3));
             EXPECT_EQ(d.mapPositions[2].inUse, 1);
         }},
        {"a position without nations, before any TEAM",
         u"TEAMS_DEFINITION PLAYERS 2 4 something POSITION 3 \"x\" \"\" END_TEAMS_DEFINITION",
         [&] {
             EXPECT_EQ(d.mapPositions[3].inUse, 0);
             EXPECT_EQ(d.mapPositions[3].nations, 0u);
             EXPECT_EQ(d.positionCount, 1);
             EXPECT_EQ(d.mapTeams[0].member[3], 1);
             EXPECT_EQ(d.mapTeams[0].minimum, 2);
             EXPECT_EQ(d.mapTeams[0].maximum, 4);
             EXPECT_EQ(d.teamDefCount, 0);
         }},
        {"TEAMS inside the block bounds entry 0, PLAYERS the current team",
         u"TEAMS_DEFINITION TEAM 2 \"South\" PLAYERS 1 3 TEAMS 2 2 END_TEAMS_DEFINITION",
         [&] {
             EXPECT_EQ(d.mapTeams[2].name, u"South");
             EXPECT_EQ(d.mapTeams[2].minimum, 1);
             EXPECT_EQ(d.mapTeams[2].maximum, 3);
             EXPECT_EQ(d.mapTeams[0].minimum, 2);
             EXPECT_EQ(d.mapTeams[0].maximum, 2);
             EXPECT_EQ(d.teamDefCount, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentMapDescription = MapDescription();
        ASSERT_EQ(ErrorOf(c.text), "");
        c.check();
    }
}

TEST_F(MapDescriptionTest, FaultsStopTheReading) {
    const std::u16string nineTeams = [] {
        std::u16string text = u"TEAMS_DEFINITION ";
        for (int i = 0; i < 9; ++i) text += u"TEAM " + std::u16string(1, char16_t(u'1' + i % 8)) + u" \"t\" ";
        return text;
    }();
    struct Case {
        const char* name;
        std::u16string text;
        std::string error;
    };
    const Case cases[] = {
        {"unknown keyword", u"NAME \"x\" MAPSIZE 3", "Unexpected identifier in MultiDesc: \"MAPSIZE\""},
        {"open description", u"DESCRIPTION \"a\" end_of_description", "Missing END_OF_DESCRIPTION"},
        {"open rules", u"RULES x end_of_rules", "Missing END_OF_RULES"},
        {"open teams block", u"TEAMS_DEFINITION TEAM 1 \"a\"", "Missing END_TEAMS_DEFINITION"},
        {"boolean", u"CHECKBOX 1 \"c\" default maybe \"off\" \"on\"", "Expected 'TRUE' or 'FALSE', but 'maybe' found."},
        {"fixed word", u"CHECKBOX 1 \"c\" deflt TRUE \"off\" \"on\"", "Expected 'default', but found 'deflt'"},
        {"list's fixed word", u"LISTBOX 1 \"l\" count 1 entries \"a\" default 0 \"h\"",
         "Expected 'items', but found 'entries'"},
        {"a tenth team", nineTeams + u"TEAM 1 \"again\" END_TEAMS_DEFINITION", "Prekrocen pocet tymu na mape !"},
        {"option 30", u"CHECKBOX 30 \"c\" default TRUE \"off\" \"on\"", "Range check error"},
        {"NUMEDIT 30", u"NUMEDIT 30 \"x\" min 0 max 5 default 1 \"y\"", "Range check error"},
        {"team 9", u"TEAMS_DEFINITION TEAM 9 \"x\" END_TEAMS_DEFINITION", "Range check error"},
        {"position 9", u"TEAMS_DEFINITION POSITION 9 \"x\" \"U\" END_TEAMS_DEFINITION", "Range check error"},
        {"position 0", u"TEAMS_DEFINITION POSITION 0 \"x\" \"U\" END_TEAMS_DEFINITION", "Range check error"},
        {"more entries than the file holds", u"LISTBOX 0 \"l\" count 99 items \"a\"", "Range check error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(ErrorOf(c.text), HasSubstr(c.error));
        // A reading that stopped leaves team entry 0 with its name of the reading.
        EXPECT_EQ(CurrentMapDescription.mapTeams[0].name, u"No team");
    }
}

TEST_F(MapDescriptionTest, OptionsKeepWhatTheLobbyBuildsFrom) {
    const MapDescriptionReading reading = Read(
        u"LISTBOX 0 \"Soldiers\" count 3 items \"2\" \"4\" \"6\" default 1 \"two\" \"four\" \"six\" "
        u"CHECKBOX 2 \"Engineers\" default TRUE \"none\" \"one each\"");
    const MapOption& list = CurrentMapDescription.options[0];
    EXPECT_EQ(list.kind, MapOptionKind::ListBox);
    EXPECT_EQ(list.caption, u"Soldiers");
    EXPECT_EQ(list.entries, (std::vector<std::u16string>{u"2", u"4", u"6"}));
    EXPECT_EQ(list.hints, (std::vector<std::u16string>{u"two", u"four", u"six"}));
    EXPECT_EQ(list.value, 1);
    const MapOption& check = CurrentMapDescription.options[2];
    EXPECT_EQ(check.kind, MapOptionKind::CheckBox);
    EXPECT_EQ(check.entries, (std::vector<std::u16string>{u"Yes", u"No"}));
    EXPECT_EQ(check.value, 1);
    EXPECT_EQ(check.offText, u"none");
    EXPECT_EQ(check.onText, u"one each");
    EXPECT_EQ(CurrentMapDescription.highestOption, 2);
    EXPECT_EQ(reading.defaults, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {2, 1}}));
}

TEST_F(MapDescriptionTest, AReadingKeepsTheTextsItDoesNotReadAndClearsTheRest) {
    Read(
        u"NAME \"First\" DESCRIPTION d END_OF_DESCRIPTION RULES r END_OF_RULES GAMETYPE 2 RANDOMNATIONS "
        u"TEAMS_DEFINITION TEAM 1 \"North\" POSITION 1 \"p\" \"U\" END_TEAMS_DEFINITION");
    Read(u"RULES other END_OF_RULES");
    const MapDescription& d = CurrentMapDescription;
    EXPECT_EQ(d.name, u"First");
    EXPECT_EQ(d.description, u" d");
    EXPECT_EQ(d.rules, u" other");
    EXPECT_EQ(d.gameType, 0);
    EXPECT_EQ(d.randomNations, 0);
    EXPECT_EQ(d.teamDefCount, 0);
    EXPECT_EQ(d.positionCount, 0);
    EXPECT_EQ(d.mapTeams[1].name, u"");
    EXPECT_EQ(d.mapTeams[1].member[1], 0);
    EXPECT_EQ(d.mapPositions[1].name, u"");
}

// Each option is a label 21 high, 2 below it a control 20 high, and 10 below that the next; a keyword that finds y
// past 300 - 50 starts a column 600 / 3 - 2 x 12 = 176 further right, at the top again.
TEST_F(MapDescriptionTest, OptionsFillColumnsDownThePanel) {
    std::u16string text;
    for (int i = 0; i < 5; ++i) {
        text += u"CHECKBOX " + std::u16string(1, char16_t(u'0' + i)) + u" \"c\" default FALSE \"off\" \"on\" ";
    }
    const MapDescriptionReading reading = Read(text);
    ASSERT_EQ(reading.placements.size(), 5u);
    const MapOptionPlacement& third = reading.placements[2];
    EXPECT_EQ(third.index, 2);
    EXPECT_EQ(third.x, 12);
    EXPECT_EQ(third.labelY, 40 + 2 * 53);
    EXPECT_EQ(third.controlY, 40 + 2 * 53 + 23);
    const MapOptionPlacement& fifth = reading.placements[4];
    EXPECT_EQ(fifth.x, 12 + 176);
    EXPECT_EQ(fifth.labelY, 40);
    EXPECT_EQ(reading.defaults.size(), 5u);
}

TEST(MapNames, SplitAndFile) {
    struct Case {
        const char16_t* text;
        const char16_t* folder;
        const char16_t* variant;
        const char* file;
    };
    const Case cases[] = {
        {u"Crossing\\Teams", u"Crossing", u"Teams", "Missions\\_multiplayer\\Crossing\\MultiDescTeams.wri"},
        {u"Crossing\\", u"Crossing", u"", "Missions\\_multiplayer\\Crossing\\MultiDesc.wri"},
        {u"Crossing", u"Crossing", u"", "Missions\\_multiplayer\\Crossing\\MultiDesc.wri"},
        {u"a\\b\\c", u"a\\b", u"c", "Missions\\_multiplayer\\a\\b\\MultiDescc.wri"},
    };
    for (const Case& c : cases) {
        const auto [folder, variant] = SplitMapName(c.text);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(variant, c.variant);
        EXPECT_EQ(MapDescriptionFile(c.text), c.file);
    }
}

// A game pack file with its maps below "Missions\_multiplayer".
class MapListTest : public fixtures::PakTest {
protected:
    void TearDown() override {
        CurrentMapDescription = MapDescription();
        PakTest::TearDown();
    }

    core::TPak& Pack(const std::vector<std::pair<std::string, std::u16string>>& files) {
        core::PackImageWriter writer;
        for (const auto& [name, text] : files) {
            writer.Add("Missions\\_multiplayer\\" + name, core::PackMethod::Stored, fixtures::WideFileBytes(text));
        }
        WritePack("Data1.TVP", writer.Finish());
        pak_ = std::make_unique<core::TPak>("GamePak", "", "Data1");
        return *pak_;
    }

    core::TPak& MapsPack() {
        return Pack({{"crossing\\MultiDesc.wri", u"NAME \"Free\" GAMETYPE 1"},
                     {"crossing\\MultiDescTeams.wri",
                      u"NAME \"Teams\" GAMETYPE 2 TEAMS_DEFINITION TEAM 1 \"North\" POSITION 1 \"a\" \"U\" "
                      u"END_TEAMS_DEFINITION"},
                     {"crossing\\map.txt", u""},
                     {"Alpha\\MultiDesc.wri", u"NAME \"Alpha\""},
                     {"^Hidden\\MultiDesc.wri", u"NAME \"Hidden\""},
                     {"Empty\\map.txt", u""}});
    }

    std::unique_ptr<core::TPak> pak_;
};

TEST_F(MapListTest, MapsAndVariantsComeFromThePack) {
    core::TPak& pak = MapsPack();
    EXPECT_EQ(ListMultiplayerMaps(pak), (std::vector<std::u16string>{u"Alpha", u"crossing", u"Empty"}));
    EXPECT_EQ(ListMapVariants(pak, u"Crossing"), (std::vector<std::u16string>{u"", u"Teams"}));
    EXPECT_EQ(FirstMapVariant(pak, u"Alpha"), u"");
    EXPECT_THROW(
        {
            try {
                ListMapVariants(pak, u"Empty");
            } catch (const platform::AssertionError& e) {
                EXPECT_THAT(e.what(), HasSubstr("Multiplayer: Missing map WRI !"));
                throw;
            }
        },
        platform::AssertionError);
}

TEST_F(MapListTest, APackWithoutMapsIsAnAssertion) {
    core::TPak& pak = Pack({{"^Hidden\\MultiDesc.wri", u"NAME \"Hidden\""}});
    EXPECT_THROW(
        {
            try {
                ListMultiplayerMaps(pak);
            } catch (const platform::AssertionError& e) {
                EXPECT_THAT(e.what(), HasSubstr("No multiplayer maps. How do you want to play?"));
                throw;
            }
        },
        platform::AssertionError);
}

TEST_F(MapListTest, OnlyAListedVariantOfAListedMapIsRead) {
    core::TPak& pak = MapsPack();
    ASSERT_TRUE(LoadMapDescription(pak, u"Crossing\\Teams", Layout));
    EXPECT_EQ(CurrentMapDescription.name, u"Teams");
    EXPECT_EQ(CurrentMapDescription.gameType, 2);
    ASSERT_TRUE(LoadMapDescription(pak, u"crossing", Layout));
    EXPECT_EQ(CurrentMapDescription.name, u"Free");

    for (const char16_t* refused :
         {u"..\\Crossing\\", u"Nowhere\\", u"Crossing\\Missing", u"^Hidden\\", u"Crossing\\Teams\\", u"Empty\\"}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(refused));
        ASSERT_TRUE(LoadMapDescription(pak, u"Crossing\\Teams", Layout));
        EXPECT_FALSE(LoadMapDescription(pak, refused, Layout));
        EXPECT_EQ(CurrentMapDescription.gameType, 0);
        EXPECT_EQ(CurrentMapDescription.teamDefCount, 0);
        EXPECT_EQ(CurrentMapDescription.positionCount, 0);
        EXPECT_EQ(CurrentMapDescription.mapTeams[1].name, u"");
        EXPECT_EQ(CurrentMapDescription.mapPositions[1].inUse, 0);
    }
}

TEST(MultiDescTexts, TheShownNamesComeFromTheGamePack) {
    fixtures::MemoryPack pack;
    pack.Put("Texts\\MultiDesc.wri",
             fixtures::WideFileBytes(u"Shown names\rCrossing\rThe Crossing\rTeams\rTwo teams\r"));
    LoadMultiDescTexts();
    EXPECT_EQ(world::MultiDescText("crossing"), u"The Crossing");
    EXPECT_EQ(world::MultiDescText("Teams"), u"Two teams");
    world::MultiDescTexts.Clear();
}

}  // namespace
}  // namespace map_description_test
}  // namespace net
