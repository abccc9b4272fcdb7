// The EXPLOSIONS, EXCLAMATIONS, VOICES and MUSIC sections.
#include "world/rules_effects.h"

#include <gtest/gtest.h>

#include "tests/fixtures/rules_text.h"

namespace world {
namespace {

using fixtures::RulesTest;

// NAME opens a new explosion and raises the count, and the words after it fill that entry until
// the next NAME. The first number after TYPE says how many type numbers follow, and a second TYPE
// replaces the earlier set: 1 and 13 are dropped and 4 alone remains.
TEST_F(RulesTest, ExplosionsCountTheirNames) {
    Load(
        "GAMEINIT EXPLOSIONS NAME small SPEED 3 SOUND boom TYPE 2 1 13 TYPE 1 4\n"
        "NAME big SPEED 5 END_OF_EXPLOSIONS END_OF_GAMEINIT");
    EXPECT_EQ(ExplosionCount, 2);
    const tdefexplosion& small = DefExplosions[1];
    EXPECT_EQ(small.name, "small");
    EXPECT_EQ(small.speed, 3);
    EXPECT_EQ(small.sound, "boom");
    // Types count from 1 in the text and are stored from 0, so type 4 sits at index 3.
    for (int32_t t = 1; t <= MaxExplosionType; ++t) EXPECT_EQ(small.type[static_cast<size_t>(t - 1)], t == 4) << t;
    EXPECT_EQ(DefExplosions[2].speed, 5);
}

TEST_F(RulesTest, ExclamationGroupsAndTheCount) {
    std::string text = "GAMEINIT EXCLAMATIONS\n";
    // Fills entries 1 to 12 first. The remainder keeps each name at two characters, so entry 12 is
    // C2.
    for (int n = 1; n <= 12; ++n) text += "EXCL " + std::to_string(n) + " NAME C" + std::to_string(n % 10) + "\n";
    // Entry 3 is opened a second time, and its new NAME replaces C3.
    text +=
        "EXCL 3 NAME MOVE LOG 1 DISPLAY 0 ENEMY 2 FADE 1 HINT -1\n"
        "PROB 1 ITEM 4 0 ITEM 5 -2 PROB 2 ITEM 6 7\n"
        "EXCL 12 END_OF_EXCLAMATIONS END_OF_GAMEINIT";
    Load(text);
    // The highest number opened is 12, yet the count is one less.
    EXPECT_EQ(ExclamationCount, 11);
    const ExclamationRecord& e = Exclamations[3];
    // A code keeps the first two characters of its name, so MOVE becomes MO.
    EXPECT_EQ(e.code, "MO");
    EXPECT_TRUE(e.log);
    EXPECT_FALSE(e.display);
    // Flags take any number, and whatever is not 0 counts as set: 2 here and -1 for HINT.
    EXPECT_TRUE(e.enemy);
    EXPECT_TRUE(e.fade);
    EXPECT_TRUE(e.hint);
    EXPECT_EQ(e.groupCount, 2);
    EXPECT_EQ(e.items[0][0].voice, 4);
    EXPECT_EQ(e.items[0][1].voice, 5);
    EXPECT_EQ(e.items[0][1].link, -2);
    // The items of each group start again at 1.
    EXPECT_EQ(e.items[1][0].voice, 6);
    EXPECT_EQ(e.items[1][0].link, 7);
    EXPECT_EQ(Exclamations[7].code, "C7");
}

TEST_F(RulesTest, VoicesAndMusic) {
    Load(
        "GAMEINIT VOICES ITEM 7 hello ITEM 255 bye END_OF_VOICES\n"
        "MUSIC WAV 0 1 calm WAV 5 5 battle WAV 0 1 calm2 END_OF_MUSIC END_OF_GAMEINIT");
    EXPECT_EQ(VoiceCount, 2);
    // Voices are stored in the order they are read, so number 255 is entry 2.
    EXPECT_EQ(VoiceItems[2].number, 255);
    EXPECT_EQ(VoiceItems[2].name, "bye");
    EXPECT_EQ(MusicCount, 3);
    EXPECT_EQ(DefMusic[2].a, 5);
    EXPECT_EQ(DefMusic[3].name, "calm2");
    // The two numbers after WAV are the category. The tracks calm and calm2 share 0 1, which makes
    // 2.
    EXPECT_EQ(MusicCategoryCount[0][1], 2);
    EXPECT_EQ(MusicCategoryCount[5][5], 1);
    // Read again, the counts start from 0.
    Load("GAMEINIT MUSIC WAV 2 3 x END_OF_MUSIC END_OF_GAMEINIT");
    EXPECT_EQ(MusicCount, 1);
    EXPECT_EQ(MusicCategoryCount[0][1], 0);
    EXPECT_EQ(MusicCategoryCount[2][3], 1);

    // A track out of the categories is stored and then refused as it is counted.
    EXPECT_EQ(LoadError("GAMEINIT MUSIC WAV 6 0 loud END_OF_MUSIC"), "Value 6 out of range 0..5 in MUSIC (at line 1)");
    EXPECT_EQ(MusicCount, 1);
    // The count was 1 before this load as well, so it is the name that shows the refused track was
    // stored.
    EXPECT_EQ(DefMusic[1].name, "loud");
}

TEST_F(RulesTest, EffectErrors) {
    std::string voices;
    for (int i = 0; i < 35; ++i) voices += "ITEM 1 v\n";
    std::string tracks;
    for (int i = 0; i < 60; ++i) tracks += "WAV 0 0 t\n";
    std::string explosions;
    for (int i = 0; i < 50; ++i) explosions += "NAME e\n";
    std::string items;
    for (int i = 0; i < 35; ++i) items += "ITEM 1 0 ";
    struct Case {
        std::string text;
        const char* message;
    };
    // A value can fail at two stages. In MUSIC, 200 is refused by the range of the stored number,
    // -128..127, while -1 passes that and is refused by the category range, 0..5. SPEED before any
    // NAME refers to explosion 0, which is outside 1..50.
    const Case cases[] = {
        {"GAMEINIT EXPLOSIONS SPEED 3", "Value 0 out of range 1..50 in EXPLOSIONS (at line 1)"},
        {"GAMEINIT EXPLOSIONS " + explosions + "NAME one_more",
         "Value 51 out of range 1..50 in EXPLOSIONS (at line 51)"},
        {"GAMEINIT EXPLOSIONS NAME e TYPE 1 14", "Value 14 out of range 1..13 in EXPLOSIONS (at line 1)"},
        {"GAMEINIT EXPLOSIONS NAME e COLOR 1", "Unexpected identifier COLOR in EXPLOSIONS (at line 1)"},
        {"GAMEINIT EXCLAMATIONS EXCL 61", "Value 61 out of range 1..60 in EXCLAMATIONS (at line 1)"},
        {"GAMEINIT EXCLAMATIONS EXCL 1 PROB 4", "Value 4 out of range 1..3 in EXCLAMATIONS (at line 1)"},
        {"GAMEINIT EXCLAMATIONS EXCL 1 PROB 1 " + items + "ITEM 1 0",
         "Value 36 out of range 1..35 in EXCLAMATIONS (at line 1)"},
        {"GAMEINIT EXCLAMATIONS EXCL 1 PROB 1 ITEM 1 128",
         "Value 128 out of range -128..127 in EXCLAMATIONS (at line 1)"},
        {"GAMEINIT EXCLAMATIONS EXCL 1 SOUND x", "Unexpected identifier SOUND in EXCLAMATIONS (at line 1)"},
        {"GAMEINIT VOICES " + voices + "ITEM 2 w", "Value 36 out of range 1..35 in VOICES (at line 36)"},
        {"GAMEINIT VOICES ITEM 256 w", "Value 256 out of range 0..255 in VOICES (at line 1)"},
        {"GAMEINIT VOICES NAME w", "Unexpected identifier NAME in VOICES (at line 1)"},
        {"GAMEINIT MUSIC " + tracks + "WAV 0 0 t", "Value 61 out of range 1..60 in MUSIC (at line 61)"},
        {"GAMEINIT MUSIC WAV 0 -1 t", "Value -1 out of range 0..5 in MUSIC (at line 1)"},
        {"GAMEINIT MUSIC WAV 200 0 t", "Value 200 out of range -128..127 in MUSIC (at line 1)"},
        {"GAMEINIT MUSIC MP3 0 0 t", "Unexpected identifier MP3 in MUSIC (at line 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

}  // namespace
}  // namespace world
