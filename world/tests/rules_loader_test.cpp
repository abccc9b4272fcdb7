// The rules loader: the GAMEINIT block, section dispatch, unknown sections, the errors with their lines, and the
// 21 files in their order.
#include "world/rules_loader.h"

#include <gtest/gtest.h>

#include "core/edition.h"
#include "platform/error.h"
#include "tests/fixtures/rules_text.h"
#include "world/rules_sides.h"

namespace world {
namespace {

using fixtures::RulesTest;

TEST_F(RulesTest, TextBeforeGameinitAndFilesWithoutItAddNothing) {
    Load("SIDES SIDE 3 NAME Lost END_OF_SIDES");
    EXPECT_EQ(DefinedSideCount, 0);
    EXPECT_EQ(DefSides.side[3].name, "");

    // Tokens before GAMEINIT are passed over, even section keywords; after END_OF_GAMEINIT nothing is read.
    Load("SIDES SIDE 4 NAME Lost\nGAMEINIT SIDES SIDE 2 NAME Kept END_OF_SIDES END_OF_GAMEINIT\nSIDES SIDE 6");
    EXPECT_EQ(DefinedSideCount, 2);
    EXPECT_EQ(DefSides.side[2].name, "Kept");
    EXPECT_EQ(DefSides.side[4].name, "");
}

TEST_F(RulesTest, UnknownSectionsArePassedOverWhole) {
    // Everything up to END_OF_WEATHER goes, even a section keyword and its own end.
    Load(
        "GAMEINIT\n"
        "WEATHER RAIN 5 SIDES SIDE 7 END_OF_SIDES END_OF_WEATHER\n"
        "SIDES SIDE 2 NAME Blue END_OF_SIDES\n"
        "END_OF_GAMEINIT\n");
    EXPECT_EQ(DefinedSideCount, 2);
    EXPECT_EQ(DefSides.side[2].name, "Blue");
    EXPECT_EQ(DefSides.side[7].name, "");
}

TEST_F(RulesTest, SectionsThatNeverCloseNameTheLineTheyBeganOn) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        // The end of the file is a section with an empty name.
        {"GAMEINIT\nSIDES SIDE 1 END_OF_SIDES\n", "Unknown identifier  (at line 3)"},
        {"GAMEINIT", "Unknown identifier  (at line 1)"},
        {"GAMEINIT\n\nWEATHER RAIN 5\nEND_OF_GAMEINIT\n", "Unknown identifier WEATHER (at line 3)"},
        // The line is the one the word stands on, also when the word ends the line or a comment spans lines.
        {"GAMEINIT {a\nnote}\nWEATHER\n", "Unknown identifier WEATHER (at line 3)"},
        {"GAMEINIT\r\n\r\nWEATHER\r\nRAIN\r\n", "Unknown identifier WEATHER (at line 3)"},
        {"GAMEINIT\r\rWEATHER\r", "Unknown identifier WEATHER (at line 3)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

TEST_F(RulesTest, ErrorsInsideSectionsNameTheOffendingToken) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"GAMEINIT SIDES\nSIDE 1\nCOLOUR 00FF00 END_OF_SIDES", "Unexpected identifier COLOUR in SIDES (at line 3)"},
        {"GAMEINIT SIDES SIDE\n9\n", "Value 9 out of range 0..8 in SIDES (at line 2)"},
        {"GAMEINIT SIDES SIDE -1", "Value -1 out of range 0..8 in SIDES (at line 1)"},
        {"GAMEINIT SIDES SIDE 1\nDEFAULT_NATION one", "'one' is not a valid integer value in SIDES (at line 2)"},
        {"GAMEINIT SIDES SIDE 1 DEFAULT_NATION 99999999999",
         "'99999999999' is not a valid integer value in SIDES (at line 1)"},
        // A section the file leaves open meets the end of the file as a keyword it does not know.
        {"GAMEINIT SIDES SIDE 1\nNAME Blue\n", "Unexpected identifier  in SIDES (at line 3)"},
        {"GAMEINIT SIDES SIDE 1 DEFAULT_NATION", "'' is not a valid integer value in SIDES (at line 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

TEST_F(RulesTest, AllFilesAreReadInTheirOrderAndASectionReadAgainStartsItsCountAgain) {
    PutEmptyRules();
    Put("data\\gameinit\\objects.txt",
        "GAMEINIT SIDES SIDE 5 NAME Fifth SIDE 1 NAME First END_OF_SIDES END_OF_GAMEINIT");
    Put("data\\gameinit\\music.txt", "GAMEINIT SIDES SIDE 2 NAME Second SIDE 1 END_OF_SIDES END_OF_GAMEINIT");
    LoadGameRules();
    // The last file read decides the count; entries it does not select stay as the first file left them.
    EXPECT_EQ(DefinedSideCount, 2);
    EXPECT_EQ(DefSides.side[5].name, "Fifth");
    EXPECT_EQ(DefSides.side[2].name, "Second");
    EXPECT_EQ(DefSides.side[1].name, "");
}

TEST_F(RulesTest, AMissingFileStopsTheLoadAfterTheFilesBeforeIt) {
    PutEmptyRules();
    Put("data\\gameinit\\objects.txt", "GAMEINIT SIDES SIDE 3 END_OF_SIDES END_OF_GAMEINIT");
    Put("data\\gameinit\\music.txt", "GAMEINIT SIDES SIDE 6 END_OF_SIDES END_OF_GAMEINIT");
    Remove("data\\gameinit\\sides.txt");
    try {
        LoadGameRules();
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "File not found: data\\gameinit\\sides.txt");
    }
    EXPECT_EQ(DefinedSideCount, 3);
}

TEST_F(RulesTest, TheEditionNamesTheAnimationAndEffectFiles) {
    PutEmptyRules();
    for (const char* stem : {"buildings_small_anim", "buildings_small_efects"}) {
        Remove("data\\gameinit\\" + std::string(stem) + ".txt");
    }
    Put("data\\gameinit\\buildings_anim.txt", "");
    Put("data\\gameinit\\buildings_efects.txt", "");
    {
        core::ScopedEdition full(core::EditionKind::Full);
        EXPECT_NO_THROW(LoadGameRules());
    }
    try {
        LoadGameRules();
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "File not found: data\\gameinit\\buildings_small_anim.txt");
    }
}

}  // namespace
}  // namespace world
