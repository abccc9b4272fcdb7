// The dialogue lines: the voice or the timed stand-in, the stop of the speaker's line still playing, the dialogue
// record, the radio's crackle and the cleaning of the lines' texts.
#include "sounds/dialog_lines.h"

#include <string>
#include <vector>

#include "core/data_setup.h"
#include "engine/dialog_cells.h"
#include "platform/clock.h"
#include "sounds/tests/sounds_fixture.h"

namespace engine {
namespace {

class DialogLinesTest : public GameSoundsTest {
protected:
    void SetUp() override {
        GameSoundsTest::SetUp();
        speaker = Put<world::tclovek>(7, 1, 3, 3);
        speaker->screenX = 900;
        sounds.held = {"Dialogs\\Am\\01\\01_hello.wav", "Dialogs\\Am\\01\\01_radio.wav"};
        sounds.defaultLength = 5000;
    }
    // The dialogue record is global, so each test must leave it empty. An id of -1 means no line,
    // which the test of StopDialogLine relies on at its start.
    void TearDown() override {
        DialogSoundId = -1;
        DialogSpeaker = 0;
        DialogText.clear();
        DialogSubtitleShown = false;
        MarkedDialogSpeaker = 0;
        GameSoundsTest::TearDown();
    }

    world::tclovek* speaker = nullptr;
};

// 10 + 1 + 10 + 1 + 8 characters, blanks included.
const std::u16string Thirty = u"abcdefghij abcdefghij abcdefgh";

TEST_F(DialogLinesTest, ALineWithoutAVoiceLastsSeventyMillisecondsACharacterAndASecond) {
    ASSERT_EQ(Thirty.size(), 30u);
    for (const char* name : {"Am\\01\\01_missing", "?"}) {
        SCOPED_TRACE(name);
        sounds.timedIds.clear();
        const int32_t id = PlayDialogLine(*speaker, name, Thirty, false);
        ASSERT_EQ(sounds.timedIds.size(), 1u);
        EXPECT_EQ(sounds.timedIds[0], std::make_pair(id, 3100));
        EXPECT_TRUE(sounds.plays.empty());
        EXPECT_EQ(speaker->sounds[world::SoundSlot::Engine], id);
    }
}

TEST_F(DialogLinesTest, AVoicePlaysOnceNotPositionedAtTheSpeechVolumeAndFillsTheRecord) {
    // Set against the expected result, so that the false below shows that a new line clears it.
    DialogSubtitleShown = true;
    MarkedDialogSpeaker = 3;
    const int32_t id = PlayDialogLine(*speaker, "Am\\01\\01_hello", u"  Hello (softly)  there *** friend ", false);
    ASSERT_EQ(sounds.plays.size(), 1u);
    // -130 is not the default speech volume of -100, so a line played at the default would fail.
    // The start is copied from the recorded play and thus not tested.
    EXPECT_EQ(sounds.plays[0], (fixtures::RecordingSoundCalls::Played{"Dialogs\\Am\\01\\01_hello.wav", false, -130,
                                                                      false, std::nullopt, id, sounds.plays[0].start}));
    EXPECT_TRUE(sounds.timedIds.empty());
    EXPECT_EQ(speaker->sounds[world::SoundSlot::Engine], id);
    EXPECT_EQ(DialogSoundId, id);
    EXPECT_EQ(DialogSpeaker, 7);
    EXPECT_EQ(DialogText, u"Hello there friend");
    EXPECT_FALSE(DialogSubtitleShown);
    // Without the mark the marked speaker stays; with it the speaker is marked.
    EXPECT_EQ(MarkedDialogSpeaker, 3);
    // A line without a voice marks its speaker too: 7 is the number the speaker was put under.
    PlayDialogLine(*speaker, "?", u"x", true);
    EXPECT_EQ(MarkedDialogSpeaker, 7);
}

TEST_F(DialogLinesTest, TheSpeakersLineStillPlayingStopsAtOnce) {
    const int32_t first = PlayDialogLine(*speaker, "Am\\01\\01_hello", u"one", false);
    const int32_t second = PlayDialogLine(*speaker, "Am\\01\\01_hello", u"two", false);
    EXPECT_EQ(sounds.stoppedAtOnce, std::vector<int32_t>{first});
    EXPECT_TRUE(sounds.stoppedSoftly.empty());
    // A line that has ended is not stopped again.
    sounds.Stop(second, false);
    // Emptied so that only a stop caused by the third line could show up.
    sounds.stoppedAtOnce.clear();
    PlayDialogLine(*speaker, "Am\\01\\01_hello", u"three", false);
    EXPECT_TRUE(sounds.stoppedAtOnce.empty());
}

TEST_F(DialogLinesTest, ANameOutsideThePackPlaysNothingAndTheLineStillLasts) {
    const int32_t id = PlayDialogLine(*speaker, "..\\..\\secret", u"abc", false);
    EXPECT_TRUE(sounds.plays.empty());
    // The refused name is treated like a missing voice: 3 characters x 70 + 1000 = 1210
    // milliseconds.
    EXPECT_EQ(sounds.timedIds, (std::vector<std::pair<int32_t, int32_t>>{{id, 1210}}));
    PlayRadioSound("..\\..\\secret");
    EXPECT_TRUE(sounds.plays.empty());
}

// PlayRadioSound takes the name of the line that follows, not of the crackle, and looks for that
// line's voice file.
TEST_F(DialogLinesTest, TheRadioCracklesOnlyBeforeALineWithAVoice) {
    PlayRadioSound("?");
    PlayRadioSound("Am\\01\\01_gone");
    EXPECT_TRUE(sounds.plays.empty());
    PlayRadioSound("Am\\01\\01_radio");
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0].name, "Effects\\People\\Radio.wav");
    EXPECT_EQ(sounds.plays[0].volume, -130);
    EXPECT_FALSE(sounds.plays[0].position);
}

TEST_F(DialogLinesTest, TheVoiceLiesInTheLanguagesFolder) {
    core::SetVideoFolderSuffix(".GER\\");
    // Only the German folder holds the voice, so a lookup in plain "Dialogs\" would find nothing
    // and play nothing.
    sounds.held = {"Dialogs.GER\\Am\\01\\01_hello.wav"};
    PlayDialogLine(*speaker, "Am\\01\\01_hello", u"Hallo", false);
    // The suffix is shared by the whole program and would otherwise reach the tests that run
    // later.
    core::SetVideoFolderSuffix("\\");
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"Dialogs.GER\\Am\\01\\01_hello.wav"});
}

TEST_F(DialogLinesTest, StoppingTheDialogueLineStopsTheRecordsSoundAtOnce) {
    StopDialogLine();
    EXPECT_TRUE(sounds.stoppedAtOnce.empty());
    const int32_t id = PlayDialogLine(*speaker, "?", u"abc", false);
    StopDialogLine();
    EXPECT_EQ(sounds.stoppedAtOnce, std::vector<int32_t>{id});
}

// The cases fit one depth shared by both kinds of bracket: in "a (b [c) d] e" it runs 1, 2, 1, 0,
// so "e" is the first text kept again. If the depth never returns to 0, the text from that bracket
// on stays, but stars and blanks are still cleaned. Three stars become a blank, so of four the
// last remains: "a *b".
TEST(CleanDialogText, Table) {
    const struct {
        const char* name;
        std::u16string text;
        std::u16string cleaned;
    } cases[] = {
        {"asides, notes and stars", u"a (b [c]) d *** e", u"a d e"},
        {"square and round in turn", u"[x] a (y) b", u"a b"},
        {"mixed nesting", u"a (b [c) d] e (f) g", u"a e g"},
        {"a closing bracket of the other kind", u"a (b] c", u"a c"},
        {"unclosed: the cleaning of brackets stops there", u"a (b [c] d *** e", u"a (b [c] d e"},
        {"unclosed after a closed one", u"(x) a [b", u"a [b"},
        {"blanks collapsed and trimmed", u"   a    b  ", u"a b"},
        {"four stars", u"a****b", u"a *b"},
        {"only an aside", u"(all of it)", u""},
        {"empty", u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanDialogText(c.text), c.cleaned) << c.name;
}

}  // namespace
}  // namespace engine
