// The speaker line, the subtitle and the talking portrait of the dialog line that plays, frame by frame, with the
// line's sound as a timed id of a sound system that has no device.
#include "gameflow/speech_subtitle.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/random_streams.h"
#include "engine/dialog_cells.h"
#include "engine/drawing_state.h"
#include "engine/sound_system.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/world_state.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/rules_sides.h"

namespace flow {
namespace {

// Plays a dialog line by hand, calls UpdateSpeechSubtitle frame by frame and compares the globals
// it writes. Speak fills the engine's dialog cells that the update reads; the results land in the
// speaker line, the subtitle text, SpeakingObject and the Talk cells, which ClearOutputs puts back
// to rest before and after a test. The animation tests seed the machine-local generator and run
// ModelStream beside it, so they can choose what a step will draw and count the draws afterwards.
// They also set world::CurrentTick before the update, because steps are measured in ticks.
constexpr int32_t SpeakerSide = 2;

class SpeechSubtitle : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        core::ResetPakSystem();
        platform::SetProgramFolder(tree.Folder());
        platform::WriteFileAtomic(tree.Root() / "Data2.TVP", fixtures::PackOf("a.txt", {'a'}));
        engine::StartSoundUnit();
        savedOptions = engine::ExtraOptions;
        // Pure green reads the same in either byte order, so the expected prefix ^00FF00 shows
        // that the side's colour is used, not how its channels are ordered.
        world::DefSides.side[SpeakerSide].lightColor = 0x00FF00;
        world::CharNameTexts.Clear();
        // The entry after "Hero" is the text shown for that key. Its trailing blank is deliberate
        // input: the expected speaker line ends right after the name, or has the colon there.
        for (const char16_t* line : {u"Names", u"Hero", u"Jan Kowalski "}) world::CharNameTexts.Add(line);
        ClearOutputs();
    }
    void TearDown() override {
        ClearOutputs();
        world::CharNameTexts.Clear();
        engine::ExtraOptions = savedOptions;
        engine::EndSoundUnit();
        core::ResetPakSystem();
        platform::SetProgramFolder("");
        core::ResetRandomStreams();
        WorldTest::TearDown();
    }
    static void ClearOutputs() {
        // -1 stands for no line; the update leaves the same value behind when a line has ended.
        engine::DialogSoundId = -1;
        engine::DialogSpeaker = 0;
        engine::DialogText.clear();
        SpeechSpeakerLine.clear();
        SpeechSubtitleText.clear();
        SpeakingObject = 0;
        TalkMouthFrame = TalkEyeFrame = TalkBrowState = TalkStepTick = 0;
    }

    world::tclovek* Human(int32_t number, const char* name) {
        world::tclovek* human = Put<world::tclovek>(number, SpeakerSide, 1, 1);
        human->kind = world::ObjectKind::Human;
        human->name = name;
        return human;
    }
    // A line of the speaker that plays for a minute.
    static int32_t Speak(int32_t speaker) {
        engine::DialogSoundId = engine::SoundSystem().AddTimedId(60000);
        engine::DialogSpeaker = speaker;
        engine::DialogText = u"Hold the ridge.";
        return engine::DialogSoundId;
    }
    static void Subtitles(bool on) { engine::ExtraOptions[engine::EoSubtitles] = on ? 1 : 0; }

    fixtures::TempTree tree;
    // Subtitles writes a global option, so SetUp copies the whole table and TearDown puts it back
    // for the tests that follow.
    std::array<uint8_t, 9> savedOptions{};
};

TEST_F(SpeechSubtitle, OnlyANamedHumanGetsASpeakerLineAndTheSwitchDecidesTheText) {
    Human(5, "hero");
    Put<world::tvehicle>(6, SpeakerSide, 2, 2)->kind = world::ObjectKind::Vehicle;
    Human(7, "");
    Human(8, " ");
    Human(9, "Nobody");  // a key the names list does not hold names itself
    struct Case {
        int32_t speaker;
        bool subtitles;
        const char16_t* line;
    };
    // A speaker that is no human, or whose name is empty or blank, leaves the old speaker line
    // standing, while the subtitle is still set or emptied by the switch. "hero" finds the key
    // "Hero", so case does not matter in the lookup.
    const Case cases[] = {
        {5, true, u"^00FF00Jan Kowalski:"},
        {5, false, u"^00FF00Jan Kowalski"},
        {6, true, u"earlier"},
        {6, false, u"earlier"},
        {7, true, u"earlier"},
        {7, false, u"earlier"},
        {8, true, u"earlier"},
        {8, false, u"earlier"},
        {9, true, u"^00FF00Nobody:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speaker " << c.speaker << ", subtitles " << c.subtitles);
        Subtitles(c.subtitles);
        SpeechSpeakerLine = u"earlier";
        SpeechSubtitleText = u"earlier";
        const int32_t sound = Speak(c.speaker);
        UpdateSpeechSubtitle();
        EXPECT_EQ(SpeechSpeakerLine, c.line);
        EXPECT_EQ(SpeechSubtitleText, c.subtitles ? u"Hold the ridge." : u"");
        EXPECT_EQ(SpeakingObject, c.speaker);
        EXPECT_EQ(engine::DialogSoundId, sound);
    }
}

TEST_F(SpeechSubtitle, TheTextsGoInTheFrameAfterTheLineEnds) {
    Subtitles(true);
    struct Case {
        const char* what;
        void (*end)(int32_t sound);
    };
    const Case cases[] = {
        {"no line", [](int32_t) { engine::DialogSoundId = -1; }},
        {"the speaker removed", [](int32_t) { world::ReleaseObjectRecord(world::ObjectAt(5)); }},
        {"the sound stopped", [](int32_t sound) { engine::SoundSystem().Stop(sound, false); }},
        {"another line's sound", [](int32_t sound) { engine::DialogSoundId = sound + 1000; }},
        {"no sound system", [](int32_t) { engine::EndSoundUnit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a live speaker and a running sound unit, whatever the case before
        // it took away; object 5 is made anew after the case that releases it.
        if (world::ObjectAt(5) == nullptr) Human(5, "Hero");
        if (!engine::SoundUnitStarted()) engine::StartSoundUnit();
        const int32_t sound = Speak(5);
        UpdateSpeechSubtitle();
        ASSERT_EQ(SpeechSpeakerLine, u"^00FF00Jan Kowalski:");
        ASSERT_EQ(SpeechSubtitleText, u"Hold the ridge.");
        ASSERT_EQ(SpeakingObject, 5);
        c.end(sound);
        // The first update showed the line and this one must notice the end. All five endings lead
        // to the same rest state, with the sound id back at -1.
        UpdateSpeechSubtitle();
        EXPECT_EQ(SpeechSpeakerLine, u"");
        EXPECT_EQ(SpeechSubtitleText, u"");
        EXPECT_EQ(SpeakingObject, 0);
        EXPECT_EQ(engine::DialogSoundId, -1);
    }
}

// The machine-local generator as the random streams document it.
struct ModelStream {
    uint32_t seed;
    // The seed wraps at 32 bits and the high half of seed * n is the result, so it lies in 0 .. n
    // - 1. From seed 1 the next seed is 134775814, and n = 100 gives 13477581400 >> 32 = 3.
    int32_t Draw(int32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
    }
};

// A draw of range n whose value must lie in lo .. hi - 1.
struct Drawn {
    int32_t n, lo, hi;
};

// The first seed whose draws meet the series.
uint32_t SeedFor(const std::vector<Drawn>& series) {
    // Tries the seeds in order until one fits, so each range must be reachable: an empty one (lo
    // >= hi) would never let the loop end. The first series of the step test fits about one seed
    // in 26,667 (0.02 * 0.5 * 0.25 * 0.03 * 0.5).
    for (uint32_t seed = 1;; ++seed) {
        ModelStream model{seed};
        bool meets = true;
        for (const Drawn& d : series) {
            const int32_t v = model.Draw(d.n);
            if (v < d.lo || v >= d.hi) {
                meets = false;
                break;
            }
        }
        if (meets) return seed;
    }
}

TEST_F(SpeechSubtitle, EachStepDrawsBrowThenADiscardThenMouthThenEyes) {
    Human(5, "Hero");
    Speak(5);
    const Drawn any{100, 0, 100};
    struct Case {
        int32_t brow, eyes;         // before the step
        std::vector<Drawn> series;  // the draws of the step, in order
        int32_t browAfter, mouthAfter, eyesAfter;
    };
    // A part at rest draws once to decide whether it moves and a second time only if it does, so
    // the length of a series varies from four to six draws.
    const Case cases[] = {
        // brow 0 -> 1 (r < 2, r < 50), mouth 1 + 2, eyes 0 -> 2 (r < 3, r >= 50)
        {0, 0, {{100, 0, 2}, {100, 0, 50}, any, {4, 2, 3}, {100, 0, 3}, {100, 50, 100}}, 1, 3, 2},
        // brow 0 -> 2, mouth 1 + 3, eyes 0 -> 1
        {0, 0, {{100, 0, 2}, {100, 50, 100}, any, {4, 3, 4}, {100, 0, 3}, {100, 0, 50}}, 2, 4, 1},
        // both stay at 0 with one draw each
        {0, 0, {{100, 2, 100}, any, {4, 0, 1}, {100, 3, 100}}, 0, 1, 0},
        // from 1 back to 0 below 8 and below 50
        {1, 1, {{100, 0, 8}, any, {4, 1, 2}, {100, 0, 50}}, 0, 2, 0},
        {1, 1, {{100, 8, 100}, any, {4, 1, 2}, {100, 50, 100}}, 1, 2, 1},
        // from 2 back to 0 below 3 and below 4
        {2, 2, {{100, 0, 3}, any, {4, 0, 1}, {100, 0, 4}}, 0, 1, 0},
        {2, 2, {{100, 3, 100}, any, {4, 0, 1}, {100, 4, 100}}, 2, 1, 2},
    };
    int32_t tick = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case from brow " << c.brow << " at tick " << tick + 4);
        const uint32_t seed = SeedFor(c.series);
        core::SeedMachineLocalRandom(seed);
        TalkBrowState = c.brow;
        TalkEyeFrame = c.eyes;
        // Four ticks is the smallest distance at which the animation steps, so each case gets
        // exactly one step.
        tick += 4;
        world::CurrentTick = tick;
        UpdateSpeechSubtitle();
        EXPECT_EQ(TalkBrowState, c.browAfter);
        EXPECT_EQ(TalkMouthFrame, c.mouthAfter);
        EXPECT_EQ(TalkEyeFrame, c.eyesAfter);
        EXPECT_EQ(TalkStepTick, tick);
        // Exactly the series was drawn.
        ModelStream model{seed};
        // A draw moves the seed on by one step whatever its range, so Draw(1) only counts. If the
        // update had drawn once more or once less, the two generators would disagree on the next
        // value; the range 1 << 30 makes a chance match unlikely.
        for (size_t i = 0; i < c.series.size(); ++i) model.Draw(1);
        EXPECT_EQ(core::MachineLocalRandom(1 << 30), model.Draw(1 << 30));
    }
}

TEST_F(SpeechSubtitle, TheAnimationStepsOnlyAfterMoreThanThreeTicksAndLeavesTheSharedStreamsAlone) {
    Human(5, "Hero");
    Speak(5);
    core::SeedRandomStreams(4711);
    std::array<uint32_t, core::RandomStreamCount> seeds{};
    for (int s = 1; s <= core::RandomStreamCount; ++s) seeds[size_t(s - 1)] = core::RandomStreamSeed(s);

    // The tick of each frame, and whether the animation steps in it.
    const struct {
        int32_t tick;
        bool steps;
    } frames[] = {
        {0, false}, {3, false}, {4, true},  {4, false},  {4, false},  // the game stands
        {7, false}, {8, true},  {20, true}, {22, false}, {10, true},  // a tick counter that starts again
    };
    // The model of the rule: a step comes when more than three ticks have passed since the last
    // one, or when the counter has fallen behind it. After the step at 4, tick 7 is 3 on and waits
    // while 8 steps; after 20, tick 10 steps at once.
    int32_t lastStep = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "tick " << f.tick);
        // Seeded anew for each frame, so that the next draw equals the model's first one exactly
        // when the frame drew nothing.
        core::SeedMachineLocalRandom(99);
        TalkMouthFrame = 0;
        world::CurrentTick = f.tick;
        UpdateSpeechSubtitle();
        if (f.steps) lastStep = f.tick;
        EXPECT_EQ(TalkStepTick, lastStep);
        EXPECT_EQ(TalkMouthFrame != 0, f.steps);  // a step always sets a mouth frame 1..4
        ModelStream model{99};
        EXPECT_EQ(core::MachineLocalRandom(1 << 30) == model.Draw(1 << 30), !f.steps);
        EXPECT_EQ(SpeakingObject, 5);
    }

    // Many frames of talking change none of the 22 streams.
    for (int32_t frame = 0; frame < 400; ++frame) {
        // The ticks are four apart, so every one of the 400 frames steps and draws; the last one
        // stands at 1696.
        world::CurrentTick = 100 + 4 * frame;
        UpdateSpeechSubtitle();
    }
    EXPECT_EQ(TalkStepTick, 100 + 4 * 399);
    for (int s = 1; s <= core::RandomStreamCount; ++s) EXPECT_EQ(core::RandomStreamSeed(s), seeds[size_t(s - 1)]) << s;
}

}  // namespace
}  // namespace flow
