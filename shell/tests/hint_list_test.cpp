// The hint list on a fake clock: where the hints stand as they slide in and leave, the sound each new hint plays,
// and the hint definition file of a look.
#include "shell/hint_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyword_reader.h"
#include "core/pakformat/pack_entry.h"
#include "engine/display_cells.h"
#include "engine/sound_system.h"
#include "platform/clock.h"
#include "platform/headless_audio.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/wav_builder.h"

namespace shell {
namespace {

// Fixture for the list itself. The hints, the definition table, the list width, the screen width
// and the look index are all globals, so each test starts from an empty list and puts back what it
// changed.
class HintListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearHints();
        savedWidth = engine::DisplayState.screenWidth;
        savedIndex = engine::InterfaceIndex;
        // Hints enter at this x, so the places expected below count down from 200.
        HintListWidth = 200;
    }
    void TearDown() override {
        ClearHints();
        // Definitions loaded by a test would otherwise stay in the global table for the next one.
        for (THintDefinition& slot : HintDefinitionTable) slot = THintDefinition{};
        HintListWidth = 0;
        engine::DisplayState.screenWidth = savedWidth;
        engine::InterfaceIndex = savedIndex;
    }

    // Runs one update at the clock's present time, then reads the places in list order. The update
    // also drops expired hints, so the length of the result tells how many are left.
    static std::vector<int32_t> Places() {
        UpdateHints();
        std::vector<int32_t> places;
        for (const THint& hint : HintList) places.push_back(hint.place);
        return places;
    }

    // Declared before useClock, which holds a pointer to it; members are destroyed in reverse
    // order, so the clock outlives its use.
    platform::FakeClock clock{5000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    int32_t savedWidth = 0;
    int32_t savedIndex = 0;
};

TEST_F(HintListTest, HintsAddedTogetherSlideInAndStopApartByTheScreensStep) {
    struct Case {
        int32_t screenWidth;
        int32_t step;
    };
    // The step doesn't grow with the width: 800 and 1024 give 22, while 640 and 1280 give 19.
    const Case cases[] = {{1024, 22}, {800, 22}, {640, 19}, {1280, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        ClearHints();
        // The case before left the clock at 5400, and the new hints take their start time from it.
        clock.Set(5000);
        engine::DisplayState.screenWidth = c.screenWidth;
        // A life of 0 means no end, so none of the three can expire while the clock moves.
        for (int32_t n = 0; n < 3; ++n) AddHint(u"h", 0, 0, -1, -1);
        for (const THint& hint : HintList) {
            EXPECT_EQ(hint.place, UnplacedHint);
            EXPECT_EQ(hint.startTime, 5000u);
        }
        // All three start at the right edge; the later ones wait behind the first.
        EXPECT_EQ(Places(), (std::vector<int32_t>{200, 200 + c.step, 200 + 2 * c.step}));
        clock.Set(5150);  // one pixel a millisecond
        EXPECT_EQ(Places(), (std::vector<int32_t>{50, 50 + c.step, 50 + 2 * c.step}));
        // After 400 ms the first hint would be at 200 - 400 = -200, but it stops at 0 and the
        // others stop one and two steps behind it.
        clock.Set(5400);
        EXPECT_EQ(Places(), (std::vector<int32_t>{0, c.step, 2 * c.step}));
    }
}

TEST_F(HintListTest, AnExpiredHintLeavesAndTheLaterOnesSlideLeft) {
    engine::DisplayState.screenWidth = 1024;
    // Starts at 5000 with a life of 1000 ms. A hint leaves only when its age is greater than its
    // life, so it is kept at 6000 and gone at 6001.
    AddHint(u"short", 1000, 0, -1, -1);
    clock.Set(5100);
    AddHint(u"forever", 0, 1, -1, 7);
    clock.Set(5300);
    AddHint(u"long", 30000, 2, 4, 5);
    clock.Set(6000);  // the first has lived exactly its life: it stays
    EXPECT_EQ(Places(), (std::vector<int32_t>{0, 22, 44}));
    // The two left have been in the list longer than the 200 ms the slide takes, so they close the
    // gap in the same update: 22 becomes 0 and 44 becomes 22.
    clock.Set(6001);
    EXPECT_EQ(Places(), (std::vector<int32_t>{0, 22}));
    EXPECT_EQ(HintList[0].text, u"forever");
    EXPECT_EQ(HintList[1].targetX, 4);
    EXPECT_EQ(HintList[1].targetY, 5);
    // The long one expires after 30 s; the one of life 0 never does.
    clock.Set(5300 + 30001);
    EXPECT_EQ(Places(), (std::vector<int32_t>{0}));
    clock.Set(5100 + 2000000000u);
    EXPECT_EQ(Places(), (std::vector<int32_t>{0}));
    EXPECT_EQ(HintList[0].text, u"forever");
    ClearHints();
    EXPECT_TRUE(HintList.empty());
}

TEST_F(HintListTest, SeveralExpiredHintsLeaveInOneUpdate) {
    engine::DisplayState.screenWidth = 800;
    AddHint(u"a", 100, 0, -1, -1);
    AddHint(u"b", 0, 0, -1, -1);
    AddHint(u"c", 100, 0, -1, -1);
    AddHint(u"d", 200, 0, -1, -1);
    // All four are 150 ms old: "a" and "c" are past their 100 ms, "d" has 50 ms left and "b" has
    // no end. "b" is at 200 - 150 = 50 and "d" one step of 22 behind.
    clock.Set(5150);
    EXPECT_EQ(Places(), (std::vector<int32_t>{50, 72}));
    EXPECT_EQ(HintList[0].text, u"b");
    EXPECT_EQ(HintList[1].text, u"d");
}

TEST_F(HintListTest, AStartMovedPastNowWaitsBeyondTheRightEdge) {
    // The game screen moves the start times on while the game stands.
    engine::DisplayState.screenWidth = 1024;
    AddHint(u"a", 100, 0, -1, -1);
    // The start is 300 ms ahead of the clock, so the age is -300 and the place 200 + 300 = 500.
    // The age has to count as signed: as an unsigned difference it would wrap to over four billion
    // and end this hint of 100 ms at once.
    HintList[0].startTime = 5300;
    EXPECT_EQ(Places(), (std::vector<int32_t>{500}));
}

// Each new hint plays the hint sound once at the effects volume, through the sound system's worker.
class HintSoundTest : public fixtures::PakTest {
protected:
    void TearDown() override {
        // The sound unit ends while the fake clock and device still exist, since the fixture's
        // members are destroyed only after TearDown.
        engine::EndSoundUnit();
        ClearHints();
        engine::EffectsVolume = savedVolume;
        PakTest::TearDown();
    }

    platform::FakeClock clock{5000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    platform::HeadlessAudioDevice device;
    platform::ScopedDevice<platform::AudioDevice> useDevice{&platform::CurrentAudioDevice, &platform::SetAudioDevice,
                                                            &device};
    // Read when the fixture is built, before the test body sets its own volume.
    int32_t savedVolume = engine::EffectsVolume;
};

TEST_F(HintSoundTest, EachHintPlaysTheHintSoundOnceAtTheEffectsVolume) {
    // Without the sound unit the hint still comes.
    AddHint(u"quiet", 0, 0, -1, -1);
    EXPECT_EQ(HintList.size(), 1u);

    // The two sounds differ in length, 882 against 440, so the length on a channel shows which one
    // was played.
    const std::vector<uint8_t> hintWav = fixtures::MakeWav(1, 16, 882), otherWav = fixtures::MakeWav(1, 16, 440);
    core::PackImageWriter writer;
    writer.Add("Effects\\Interface\\hint.wav", core::PackMethod::Sound, hintWav);
    writer.Add("Effects\\Interface\\other.wav", core::PackMethod::Sound, otherWav);
    WritePack("Data2.TVP", writer.Finish());
    engine::StartSoundUnit();
    // The test calls Pass itself, so the channels are checked at a known point.
    engine::SoundSystem().DriveWorkerByHand();
    engine::SoundSystem().Init();
    engine::SoundSystem().SetEnabled(true);
    ASSERT_NE(engine::SoundSystem().Worker(), nullptr);

    engine::EffectsVolume = -700;
    AddHint(u"one", 0, 0, -1, -1);
    AddHint(u"two", 10000, 1, -1, 3);
    ASSERT_TRUE(engine::SoundSystem().Worker()->Pass());
    const auto& channels = engine::SoundSystem().Channels();
    // Two channels for three hints: "quiet" came before the sound unit was started and isn't
    // played later.
    ASSERT_EQ(channels.size(), 2u);
    for (const auto& channel : channels) {
        EXPECT_EQ(channel->dataLength, 882u);  // the hint sound's, not the other one's
        EXPECT_EQ(channel->volume, -700);
        EXPECT_FALSE(channel->positional);
        EXPECT_FALSE(channel->looping);
    }
    EXPECT_EQ(HintList.size(), 3u);
}

// The hint definition file of the look in use, from a game pack in memory.
class HintDefinitionTest : public HintListTest {
protected:
    void SetUp() override {
        // Must come first: it saves the look and screen width that the next lines overwrite, and
        // TearDown restores what was saved.
        HintListTest::SetUp();
        engine::InterfaceIndex = 1;  // Amer
        engine::DisplayState.screenWidth = 1024;
    }
    void Load(std::string_view text) {
        // The name is fixed to the look of index 1, so a test that changes InterfaceIndex has to
        // put its own file.
        pack.Put("Interface\\HintDefAmer.txt", text);
        LoadHintDefinitions();
    }
    // The message LoadHintDefinitions raises for the text; empty when it raises nothing.
    std::string Fault(std::string_view text) {
        // Only the reader's own exception becomes text; an error of an unrelated type passes
        // through and fails the test.
        try {
            Load(text);
        } catch (const core::EReadException& e) {
            return e.what();
        }
        return "";
    }

    fixtures::MemoryPack pack;
};

TEST_F(HintDefinitionTest, ARecordFillsItsSlotWithThePictureOfTheLookAndScreen) {
    // Slot 9 is filled beforehand and named by no record, which shows that a load clears the slots
    // its file leaves out.
    HintDefinitionTable[9].fileName = "old.tga";
    HintDefinitionTable[9].frameCount = 2;
    // The keywords are matched without regard to case, and 255 is the table's last slot.
    Load(
        "FileFormat 1\r\nID 3 FileName a.tga AnimCount 4 Speed 10 Loop 0\r\n"
        "id 255 filename b.tga animcount 1 speed 0 loop 1");
    const THintDefinition& slot = HintDefinitionTable[3];
    EXPECT_EQ(slot.fileName, "Amer\\1024\\GameScreen\\a.tga");
    EXPECT_EQ(slot.frameCount, 4);
    EXPECT_EQ(slot.speed, 10);
    EXPECT_EQ(slot.loop, 0);
    EXPECT_EQ(HintDefinitionTable[255].fileName, "Amer\\1024\\GameScreen\\b.tga");
    EXPECT_EQ(HintDefinitionTable[255].loop, 1);
    // Every other slot is cleared.
    EXPECT_EQ(HintDefinitionTable[9].fileName, "");
    EXPECT_EQ(HintDefinitionTable[9].frameCount, 0);

    // The look's folder and the screen width name both the file and the pictures.
    engine::InterfaceIndex = 0;
    engine::DisplayState.screenWidth = 640;
    EXPECT_EQ(HintDefinitionFileName(), "Interface\\HintDefAlien.txt");
    // The whole file stands on one line: line breaks part words like blanks do and matter only for
    // the line number in a message.
    pack.Put("Interface\\HintDefAlien.txt", "fileformat 1 id 0 filename c.tga animcount 1 speed 1 loop 1");
    LoadHintDefinitions();
    EXPECT_EQ(HintDefinitionTable[0].fileName, "Alien\\640\\GameScreen\\c.tga");
    EXPECT_EQ(HintDefinitionTable[3].fileName, "");
}

TEST_F(HintDefinitionTest, AWordOutOfPlaceNamesWhatWasDueAndItsLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;  // empty: none
    };
    const Case cases[] = {
        {"nothing after the format", "fileformat 1\r\n", ""},
        {"end after an id value", "fileformat 1\r\nid 3 filename a.tga animcount 1 speed 1 loop 0\r\n\r\nid 4",
         "\"filename\" expected, but \"\" found at line 4"},
        {"no format", "id 3", "\"fileformat\" expected, but \"id\" found at line 1"},
        {"record out of order", "fileformat 1\nid 3\nfilename a.tga\nspeed 4",
         "\"animcount\" expected, but \"speed\" found at line 4"},
        {"a word where an id is due", "fileformat 1\nid 3 filename a.tga animcount 1 speed 1 loop 0 extra",
         "\"id\" expected, but \"extra\" found at line 2"},
        {"id above the table", "fileformat 1\n\n\nid 300 filename a.tga animcount 1 speed 1 loop 0",
         "\"id 0..255\" expected, but \"300\" found at line 4"},
        {"negative id", "fileformat 1\nid -1 filename a.tga animcount 1 speed 1 loop 0",
         "\"id 0..255\" expected, but \"-1\" found at line 2"},
        {"end where the file name is due", "fileformat 1\nid 1 filename",
         "\"file name\" expected, but \"\" found at line 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fault(c.text), c.message) << c.name;
}

TEST_F(HintDefinitionTest, AValueThatIsNoNumberOrAMissingFileRaisesTheReadersErrors) {
    EXPECT_THROW(Load("fileformat 1 id 3 filename a.tga animcount four"), core::ConversionError);
    // The text ends where a number is due, which is a conversion error, unlike the end where a
    // file name is due.
    EXPECT_THROW(Load("fileformat 1 id 3 filename a.tga animcount 4 speed 1 loop"), core::ConversionError);
    engine::InterfaceIndex = 2;  // Rus: no file
    try {
        LoadHintDefinitions();
        // Reached only if the load raised nothing; without it a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(std::string(e.what()), "File not found: Interface\\HintDefRus.txt");
    }
}

}  // namespace
}  // namespace shell
