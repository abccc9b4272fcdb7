// Video sequences: the line split, clips of either kind, playing to the last frame, waits for keys and for the voice,
// conditions and jumps, the two sounds, Escape, results, the end of a script and a reset after a wait.
#include "engine/sequence_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/pak_link.h"
#include "core/pak_text.h"
#include "core/pakformat/pack_entry.h"
#include "core/reg_tree.h"
#include "core/wav_file.h"
#include "engine/layer_blit.h"
#include "engine/pixel_format.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/clip_builder.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"

namespace engine {
namespace {

// A frame video of 16 x 16 whose frame k sets pixel (k, 0) to colour 10 + k on a first picture of colour 1.
std::vector<uint8_t> SeqClip(int frames) {
    std::vector<fixtures::VexFrameSpec> specs;
    // A full picture of 16 x 16 = 256 bytes comes first; the frames after it change pixels, so a
    // later frame builds on this one.
    specs.push_back({16, 16, VexFull, 0, std::vector<uint8_t>(256, 1)});
    for (int k = 1; k < frames; ++k)
        specs.push_back({16, 16, VexPixels, 1, {static_cast<uint8_t>(10 + k), static_cast<uint8_t>(k), 0, 0}});
    return fixtures::VexClip(specs);
}

uint16_t SeqColour(uint8_t i) {
    return RGBToPixel(i, static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2));
}

// A program folder whose game pack holds the test's scripts and clips, opened as at start-up, settings of its own, a
// fake clock and the recording sound calls.
class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::ResetLogChannels();
        platform::SetProgramFolder(tree.Folder());
        core::InitLogChannels("TESTBOX");
        // The settings folder is moved to a temporary one before the settings are opened, so a run
        // does not touch the user's own.
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
        platform::ResetRegistry();
        core::OpenProgramSettings();
        platform::SetClock(&clock);
        ScreenIs565 = true;
        ResetLayerUnit();
        // Conditions and result are program-wide and outlive a sequence, so values from an earlier
        // test would steer the jumps of this one.
        for (TSequenceCondition& c : SequenceConditions) c.value = 0;
        SequenceResult = 0;
        // The entries are merely collected here. OpenData writes them into the pack, so a test can
        // add its own until it calls OpenData or Run.
        entries["Videos\\c.vxx"] = SeqClip(5);
        entries["Videos\\long.vxx"] = SeqClip(40);
        entries["Videos\\t.FRM"] = fixtures::AsciiClip({{2, 1, {65, 66}}, {2, 1, {67, 68}}});
        entries["intro\\font.bmp"] = fixtures::AsciiGlyphPicture(128, 210);
        entries["Videos\\c.wri"] = fixtures::WideFileBytes(u"0,3:first\r\n3,5:second\r\n");
    }
    void TearDown() override {
        free_layer(layer);
        ResetLayerUnit();
        ScreenIs565 = false;
        // The fake clock and the temporary folders die with the fixture, so nothing program-wide
        // may keep pointing at them.
        platform::SetClock(nullptr);
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        core::ResetLogChannels();
        platform::SetProgramFolder("");
        for (TSequenceCondition& c : SequenceConditions) c.value = 0;
        SequenceResult = 0;
    }
    // Opens the data with the entries, and a script of the lines under "Videos\s.seq".
    void OpenData(const std::vector<std::string>& script = {}) {
        std::string text;
        for (const std::string& line : script) text += line + "\r\n";
        entries["Videos\\s.seq"] = fixtures::Bytes(text);
        core::PackImageWriter game;
        for (const auto& [name, bytes] : entries) game.Add(name, core::PackMethod::Stored, bytes);
        // Both packs must be on disk before SetUpData opens them.
        platform::WriteFileAtomic(tree.Root() / "Data1.TVP", game.Finish());
        core::PackImageWriter faces;
        faces.Add("Faces\\none.txt", core::PackMethod::Stored, fixtures::Bytes(""));
        platform::WriteFileAtomic(tree.Root() / "Data3.TVP", faces.Finish());
        core::SetUpData({});
    }
    // A sequence of the script, loaded from the game pack.
    TVexXSeq& Run(const std::vector<std::string>& script) {
        // Loading runs no line; the first Tick does.
        OpenData(script);
        seq.Load("Videos\\s.seq");
        return seq;
    }
    uint16_t Pixel(int32_t x, int32_t y) {
        if (!layer) layer = create_layer(32, 32, "sequence test");
        // The filler shows whether Draw touched the layer: with no clip Draw clears it, so the
        // pixel reads 0 and not 0x1234.
        clear_layer(layer, 0x1234);
        seq.Draw(layer);
        return layer_get_pixel(layer, x, y);
    }

    fixtures::TempTree tree;
    fixtures::TempTree config;
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR"};
    platform::FakeClock clock{5000};
    // A sound lasts its entry in lengths, or defaultLength, by the fake clock. Plays are numbered
    // from 1, and 0 means no sound.
    fixtures::RecordingSoundCalls sounds;
    std::map<std::string, std::vector<uint8_t>> entries;
    // Declared after the clock and the sound calls, so it is destroyed before them.
    TVexXSeq seq;
    TLayer* layer = nullptr;
};

TEST_F(SequenceTest, LinesSplitIntoWordAndArgument) {
    OpenData();
    struct Case {
        const char* line;
        const char* word;
        const char* argument;
        int32_t command;
    };
    const Case cases[] = {
        {"load videos\\AM\\a.vxx", "load", "Videos\\AM\\a.vxx", SeqLoad},
        {"sound \"VIDEOS\\am\\v.wav\"", "sound", "Videos\\am\\v.wav", SeqSound},
        {"play Videos\\x.frm", "play", "Videos\\x.frm", SeqPlay},
        {"play my videos\\x.vxx", "play", "my videos\\x.vxx", SeqPlay},  // only at the start
        {"play video\\x.vxx", "play", "video\\x.vxx", SeqPlay},
        {"label  two  blanks ", "label", " two  blanks ", SeqLabel},  // one blank goes, the others stay
        {"freeall", "freeall", "", SeqFreeAll},
        {"jmp_y \"\"", "jmp_y", "", SeqJumpYes},
        {"result 2", "result", "2", SeqResult},
        {"esc_entry", "esc_entry", "", SeqEscEntry},
        {"Load x", "Load", "x", SeqUnknown},  // words are case-sensitive
        {"\tkey", "\tkey", "", SeqUnknown},   // a tab is no blank
        {"", "", "", SeqUnknown},
    };
    for (const Case& c : cases) {
        const TSeqLine split = SplitSequenceLine(c.line);
        EXPECT_EQ(split.word, c.word) << c.line;
        EXPECT_EQ(split.argument, c.argument) << c.line;
        EXPECT_EQ(split.command, c.command) << c.line;
    }
}

// The ending picks the kind of clip, in either letter case. Subtitles are looked up independently
// of the clip, under the same name with the ending wri, so Captions exists even where no clip
// does.
TEST_F(SequenceTest, ClipsOpenByTheirExtension) {
    OpenData();
    struct Case {
        const char* name;
        int32_t kind;
        int32_t frames;
        bool subtitles;
    };
    const Case cases[] = {
        {"Videos\\c.vxx", UniVideoVex, 5, true},
        {"VIDEOS\\C.VXX", UniVideoVex, 5, true},  // the pack finds names in any case
        {"Videos\\t.FRM", UniVideoAscii, 2, false},
        {"Videos\\t.frm", UniVideoAscii, 2, false},
        {"Videos\\none.vxx", UniVideoNone, 0, false},
        {"Videos\\c.wri", UniVideoNone, 0, true},  // no clip, but the subtitles of its own name
        {"Videos\\c", UniVideoNone, 0, false},
    };
    for (const Case& c : cases) {
        TUniVideo video;
        video.Open(c.name);
        EXPECT_EQ(video.Kind(), c.kind) << c.name;
        EXPECT_EQ(video.IsLoaded(), c.kind != UniVideoNone) << c.name;
        EXPECT_EQ(video.FrameCount(), c.frames) << c.name;
        ASSERT_NE(video.Captions(), nullptr) << c.name;
        EXPECT_EQ(video.Captions()->Loaded(), c.subtitles) << c.name;
    }
    // The last three characters give way to wri; with fewer than three, as in ab, nothing of the
    // name remains.
    EXPECT_EQ(SubtitleName("Videos\\c.vxx"), "Videos\\c.wri");
    EXPECT_EQ(SubtitleName("ab"), "wri");
}

TEST_F(SequenceTest, SubtitlesShowOverTheFrameOnlyWithTheSettingReadAtCreation) {
    OpenData();
    layer = create_layer(32, 32, "sequence test");
    TUniVideo off;
    core::ProgramSettings().WriteBool(VideoSubtitlesSetting, true);
    TUniVideo on;
    core::ProgramSettings().WriteBool(VideoSubtitlesSetting, false);
    // Both open after the setting went back to false; that on still shows subtitles proves the
    // value was taken when it was created.
    for (TUniVideo* video : {&off, &on}) video->Open("Videos\\c.vxx");
    EXPECT_FALSE(off.ShowsSubtitles());
    ASSERT_TRUE(on.ShowsSubtitles());
    // Frame 0 falls to the first text and frame 3 to the second, numbered 0 and 1; -1 means none
    // was rendered.
    for (int32_t frame : {0, 3}) {
        off.Draw(frame, layer);
        on.Draw(frame, layer);
        EXPECT_EQ(layer_get_pixel(layer, 0, 0), SeqColour(1));
        EXPECT_EQ(off.Captions()->LastRendered(), -1);
        EXPECT_EQ(on.Captions()->LastRendered(), frame == 0 ? 0 : 1);
    }
    // No clip: the layer is cleared.
    TUniVideo none;
    none.Open("Videos\\none.vxx");
    none.Draw(0, layer);
    EXPECT_EQ(layer_get_pixel(layer, 5, 5), 0);
}

TEST_F(SequenceTest, PlayRunsTheClipToItsLastFrameWhichStaysWhileTheVoicePlays) {
    // The clip lasts 5 frames of 40 ms = 200 ms and the voice 2000 ms, so the script comes to
    // s_wait long before the voice ends.
    sounds.lengths["Videos\\v.wav"] = 2000;
    Run({"load videos\\c.vxx", "sound videos\\v.wav", "play videos\\c.vxx", "s_wait", "result 3"});
    // One tick runs lines until one of them waits: load, sound and play here.
    seq.Tick();
    ASSERT_TRUE(seq.Playing());
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"Videos\\v.wav"});
    EXPECT_EQ(Pixel(0, 0), SeqColour(1));
    // 80 x 25 / 1000 = 2: this frame sets pixel (2, 0), while (3, 0) still has the first picture's
    // colour.
    clock.Advance(80);  // frame 2
    seq.Tick();
    EXPECT_EQ(seq.CurrentFrame(), 2);
    EXPECT_EQ(Pixel(2, 0), SeqColour(12));
    EXPECT_EQ(Pixel(3, 0), SeqColour(1));
    clock.Advance(400);  // past the clip's end: its last frame, and no line runs in this tick
    seq.Tick();
    EXPECT_FALSE(seq.Playing());
    EXPECT_EQ(seq.CurrentFrame(), 4);
    EXPECT_EQ(seq.LineIndex(), 3);
    // The loop ends at 480 + 3 x 400 = 1680 ms, still short of 2000; the next 400 bring 2080 and
    // free the script.
    for (int tick = 0; tick < 3; ++tick) {
        clock.Advance(400);
        seq.Tick();
        EXPECT_EQ(seq.LineIndex(), 3);  // "s_wait" waits for the voice
        EXPECT_EQ(Pixel(4, 0), SeqColour(14));
    }
    EXPECT_EQ(SequenceResult, 0);
    clock.Advance(400);
    seq.Tick();
    EXPECT_EQ(SequenceResult, 3);
    EXPECT_TRUE(seq.Finished());
    EXPECT_EQ(Pixel(4, 0), SeqColour(14));  // the clip stays current after its end
    EXPECT_TRUE(seq.Errors().empty());
}

TEST_F(SequenceTest, ClipsThatAreNotLoadedOrMissing) {
    struct Case {
        std::vector<std::string> script;
        std::vector<std::string> errors;
        size_t clips;
        bool current;
    };
    const std::vector<Case> cases = {
        {{"play Videos\\c.vxx"}, {"C_play_video: playing not loaded Videos\\c.vxx"}, 1, true},
        {{"play Videos\\no.vxx"},
         {"C_play_video: playing not loaded Videos\\no.vxx", "C_load_video: unable to load Videos\\no.vxx",
          "C_play_video: unable to play Videos\\no.vxx"},
         0,
         false},
        {{"load Videos\\c.vxx", "load Videos\\c.vxx", "play Videos\\c.vxx"}, {}, 1, true},
        {{"load Videos\\no.vxx", "load Videos\\s.seq"},
         {"C_load_video: unable to load Videos\\no.vxx", "C_load_video: unable to load Videos\\s.seq"},
         0,
         false},
        {{"load Videos\\c.vxx", "load Videos\\t.FRM", "free Videos\\c.vxx"}, {}, 1, false},
        {{"free Videos\\c.vxx"}, {"C_free_video: unable to free Videos\\c.vxx"}, 0, false},
        {{"load Videos\\c.vxx", "free videos\\C.vxx"}, {"C_free_video: unable to free Videos\\C.vxx"}, 1, false},
        // A clip whose frame claims a size past any screen is damaged: the script goes on without it.
        {{"play Videos\\big.vxx"},
         {"C_play_video: playing not loaded Videos\\big.vxx", "C_load_video: unable to load Videos\\big.vxx",
          "C_play_video: unable to play Videos\\big.vxx"},
         0,
         false},
        // Names from the script stay inside the packs.
        {{"load ..\\c.vxx", "play /etc/c.vxx"},
         {"C_load_video: unable to load ..\\c.vxx", "C_play_video: playing not loaded /etc/c.vxx",
          "C_load_video: unable to load /etc/c.vxx", "C_play_video: unable to play /etc/c.vxx"},
         0,
         false},
    };
    entries["Videos\\big.vxx"] = fixtures::VexClip({{40000, 40000, VexFull, 0, {}}});
    OpenData();
    for (const Case& c : cases) {
        seq.LoadLines(c.script);
        seq.Tick();
        EXPECT_EQ(seq.Errors(), c.errors) << c.script[0];
        EXPECT_EQ(seq.Clips().size(), c.clips) << c.script[0];
        EXPECT_EQ(seq.CurrentClip() != nullptr, c.current) << c.script[0];
    }
}

TEST_F(SequenceTest, FreeingThePlayingClipClearsTheLayer) {
    Run({"play Videos\\c.vxx", "load Videos\\t.FRM", "free Videos\\c.vxx", "key"});
    seq.Tick();
    EXPECT_EQ(Pixel(0, 0), SeqColour(1));
    // The play line holds the script until the clip is over, at 200 ms, so load and free run in
    // the tick after the one that ends it.
    clock.Advance(1000);
    seq.Tick();  // the clip ends
    seq.Tick();
    EXPECT_EQ(seq.CurrentClip(), nullptr);
    EXPECT_EQ(Pixel(0, 0), 0);
}

TEST_F(SequenceTest, TheFrameFollowsTheTickCount) {
    struct Case {
        uint32_t start, now;
        int32_t fps, frame;
    };
    // The elapsed time is now - start modulo 2^32: 0 - 0xFFFFFC18 is 1000 ms, and 1000 x 25 / 1000
    // = 25. Fractions are dropped, as 39 x 25 / 1000 = 0.975 gives 0. At 1000 frames a second
    // 0xFFFFFFFF ms would be frame 4294967295, which is held at 0x7FFFFFFF, and a negative rate
    // gives 0.
    const Case cases[] = {
        {0, 1000, 25, 25},
        {0xFFFFFC18u, 0, 25, 25},  // across the wrap
        {0xFFFFFFFFu, 999, 25, 25},
        {0, 39, 25, 0},
        {0, 40, 25, 1},
        {0, 180000, 25, 4500},  // past what 32 bits hold of elapsed x fps
        {0, 0xFFFFFFFFu, 1000, 0x7FFFFFFF},
        {100, 100, 25, 0},
        {0, 1000, -5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SequenceFrameAt(c.start, c.now, c.fps), c.frame) << c.start << " " << c.now;

    EXPECT_EQ(TVexXSeq().Fps(), 25);
    EXPECT_EQ(TVexXSeq(10).Fps(), 10);
    // This is 256 ms before the tick count wraps: after 1000 ms the clock reads 744, and the frame
    // is still 25.
    clock.Set(0xFFFFFF00u);
    Run({"play Videos\\long.vxx"});
    seq.Tick();
    clock.Advance(1000);
    seq.Tick();
    EXPECT_EQ(seq.CurrentFrame(), 25);
    EXPECT_TRUE(seq.Playing());
}

TEST_F(SequenceTest, KeyWaitsAndConditions) {
    // Lines count from 0, so the waits sit at 0, 3 and 10. tag key waits like key, while tag other
    // passes in the same tick. k_enter is tested twice, once after Enter and once after Down.
    Run({"tag key", "tag other", "result 1", "key", "if k_enter", "jmp_y yes", "result 2", "end", "label yes",
         "result 3", "key", "if k_enter", "jmp_y yes2", "result 4", "end", "label yes2", "result 5"});
    for (int tick = 0; tick < 3; ++tick) {
        seq.Tick();
        EXPECT_TRUE(seq.WaitingForKey());
        EXPECT_EQ(seq.LineIndex(), 0);
    }
    seq.KeyPressed('A');  // any key ends the wait
    seq.Tick();
    EXPECT_EQ(SequenceResult, 1);
    EXPECT_EQ(seq.LineIndex(), 3);
    seq.KeyPressed(SeqKeyEnter);
    EXPECT_EQ(SequenceConditions[CondKeyEnter].value, 1);
    seq.Tick();
    EXPECT_EQ(seq.Register(), 1);
    EXPECT_EQ(SequenceConditions[CondKeyEnter].value, 0);  // fetched and cleared
    EXPECT_EQ(SequenceResult, 3);
    seq.KeyPressed(SeqKeyDown);
    // Down set its own condition and not Enter's, which the first if had cleared, so the jump is
    // not taken and result 4 follows. No line asks for Down's condition, so its value stays 1.
    seq.Tick();
    EXPECT_EQ(seq.Register(), 0);
    EXPECT_EQ(SequenceResult, 4);
    EXPECT_EQ(SequenceConditions[CondKeyDown].value, 1);
    // end gave up the tick but not the script; this one goes on with label yes2 and result 5 and
    // runs out of lines.
    seq.Tick();
    EXPECT_TRUE(seq.Finished());
    EXPECT_TRUE(seq.Errors().empty());
}

TEST_F(SequenceTest, KeysSetTheirConditionAndClearTheOthers) {
    OpenData();
    struct Case {
        int32_t key;
        int32_t condition;  // -1 none
    };
    const Case cases[] = {
        {SeqKeyEnter, CondKeyEnter},
        {SeqKeyLeft, CondKeyLeft},
        {SeqKeyUp, CondKeyUp},
        {SeqKeyRight, CondKeyRight},
        {SeqKeyDown, CondKeyDown},
        {'R', -1},
        {32, -1},
    };
    seq.LoadLines({"key"});
    for (const Case& c : cases) {
        // Starting at 1 makes a cleared condition show. A key of the table with a condition sets
        // it and clears the rest, the character conditions among them; R and 32 touch nothing.
        for (TSequenceCondition& condition : SequenceConditions) condition.value = 1;
        seq.KeyPressed(c.key);
        for (int32_t i = 0; i < SequenceConditionCount; ++i)
            EXPECT_EQ(SequenceConditions[static_cast<size_t>(i)].value, c.condition == -1 || i == c.condition ? 1 : 0)
                << c.key << " " << SequenceConditions[static_cast<size_t>(i)].name;
    }
}

TEST_F(SequenceTest, CharacterConditionsKeepTheirValueAndJumpsToMissingLabelsGoOn) {
    SequenceConditions[CondStrelkoAlive].value = 1;
    SequenceConditions[CondAdetteAlive].value = 0;
    // With strelko_alive 1, jmp_y goes to a missing label: that is reported and the next line
    // runs. jmp_n dead is not taken. adette_alive is 0, so jmp_y alive is passed over and jmp_n
    // nowhere is the second report. nobody names no condition and leaves the register at 0, so
    // nowhere2 is not even looked for; the plain jmp to nowhere3 is the third.
    Run({"if strelko_alive", "jmp_y nowhere0", "jmp_n dead", "if adette_alive", "jmp_y alive", "jmp_n nowhere",
         "if nobody", "jmp_y nowhere2", "jmp nowhere3", "result 6", "end", "label dead", "label alive", "result 7"});
    seq.Tick();
    // Unlike the key conditions, this one is not cleared by being read.
    EXPECT_EQ(SequenceConditions[CondStrelkoAlive].value, 1);
    EXPECT_EQ(seq.Register(), 0);  // adette's, kept by the unknown name
    EXPECT_EQ(SequenceResult, 6);
    EXPECT_EQ(seq.Errors(), (std::vector<std::string>{"process next action: missing label nowhere0",
                                                      "process next action: missing label nowhere",
                                                      "process next action: missing label nowhere3"}));
}

TEST_F(SequenceTest, LabelsAreFoundExactlyAndTheFirstCounts) {
    // B differs from b in letter case and is passed over; of the two labels b the first counts,
    // and end stops the tick before result 3.
    Run({"jmp b", "label B", "result 1", "end", "label b", "result 2", "end", "label b", "result 3"});
    seq.Tick();
    EXPECT_EQ(SequenceResult, 2);
}

TEST_F(SequenceTest, ASoundWhileTheVoicePlaysIsIgnored) {
    sounds.lengths["a.wav"] = 1000;
    sounds.lengths["b.wav"] = 5000;
    Run({"sound a.wav", "sound b.wav", "s_wait", "result 1", "sound b.wav", "key"});
    seq.Tick();
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"a.wav"});
    clock.Advance(999);
    seq.Tick();
    EXPECT_EQ(SequenceResult, 0);
    clock.Advance(1);
    seq.Tick();
    EXPECT_EQ(SequenceResult, 1);
    ASSERT_EQ(sounds.plays.size(), 2u);
    EXPECT_EQ(sounds.plays[1], (fixtures::RecordingSoundCalls::Played{"b.wav", false, 0, false, {}, 2, 6000}));
    EXPECT_EQ(seq.ForegroundSound(), 2);
}

TEST_F(SequenceTest, TheBackgroundSoundStartsAgainWhenItEnds) {
    sounds.lengths["loop.wav"] = 500;
    // The second bgsound is ignored while the first plays, and the restart below takes loop.wav
    // again.
    Run({"bgsound loop.wav", "bgsound other.wav", "key"});
    seq.Tick();
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"loop.wav"});
    clock.Advance(499);
    seq.Tick();
    EXPECT_EQ(seq.BackgroundSound(), 1);
    clock.Advance(1);
    seq.Tick();
    EXPECT_EQ(seq.BackgroundSound(), 2);
    ASSERT_EQ(sounds.plays.size(), 2u);
    EXPECT_EQ(sounds.plays[1], (fixtures::RecordingSoundCalls::Played{"loop.wav", false, 0, false, {}, 2, 5500}));
}

TEST_F(SequenceTest, FreeAllStopsBothSoundsAtOnce) {
    // Long enough that both sounds are still running when freeall comes, 1000 ms later.
    sounds.defaultLength = 10000;
    Run({"bgsound bg.wav", "sound v.wav", "load Videos\\c.vxx", "play Videos\\c.vxx", "freeall", "key"});
    seq.Tick();
    clock.Advance(1000);
    seq.Tick();
    seq.Tick();
    // The background began first and is number 1; the voice, number 2, is stopped before it.
    EXPECT_EQ(sounds.stoppedAtOnce, (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(sounds.stoppedSoftly.empty());
    EXPECT_EQ(seq.ForegroundSound(), 0);
    EXPECT_EQ(seq.BackgroundSound(), 0);
    EXPECT_TRUE(seq.Clips().empty());
    EXPECT_EQ(Pixel(0, 0), 0);
}

TEST_F(SequenceTest, BadSoundNamesAreNotPlayed) {
    // Names that climb out with .. or start at the root are refused; the script goes on to the
    // next line.
    Run({"sound ..\\x.wav", "bgsound /x.wav", "key"});
    seq.Tick();
    EXPECT_TRUE(sounds.plays.empty());
    EXPECT_EQ(seq.Errors(), (std::vector<std::string>{"process next action: bad sound name ..\\x.wav",
                                                      "process next action: bad sound name /x.wav"}));
}

TEST_F(SequenceTest, AScriptFinishesOnTheStepAfterItsLastLine) {
    struct Case {
        std::vector<std::string> script;
        int ticks;  // until finished
        int32_t result;
        std::vector<std::string> errors;
    };
    // A result line and the finish can share a tick, but nop and end each use up theirs, and the
    // finish then falls in a later one. end is no stop: result 2 after it still runs. An unknown
    // word is reported twice, by its text and by its number -1.
    const std::vector<Case> cases = {
        {{}, 1, 0, {}},
        {{"result 1"}, 1, 1, {}},
        {{"nop"}, 2, 0, {}},
        {{"end", "result 2", "nop"}, 3, 2, {}},
        {{"bogus x", "result 7"},
         2,
         7,
         {"process next action: unknow actionbogus", "process next action: unknow parsed action -1"}},
    };
    entries["Videos\\big.vxx"] = fixtures::VexClip({{40000, 40000, VexFull, 0, {}}});
    OpenData();
    for (const Case& c : cases) {
        seq.LoadLines(c.script);
        int ticks = 0;
        // The limit makes a script that does not finish fail the test instead of hanging it.
        while (!seq.Finished() && ticks < 10) {
            seq.Tick();
            ++ticks;
            if (ticks == 1 && !c.errors.empty()) {
                EXPECT_EQ(SequenceResult, 0);  // an unknown word costs the tick
            }
        }
        EXPECT_EQ(ticks, c.ticks) << c.script.size();
        EXPECT_EQ(SequenceResult, c.result) << c.script.size();
        EXPECT_EQ(seq.Errors(), c.errors) << c.script.size();
        seq.Tick();  // nothing more happens
        EXPECT_TRUE(seq.Finished());
    }
}

TEST_F(SequenceTest, EscapeGoesOnAtTheEscapeEntry) {
    sounds.defaultLength = 10000;
    for (int32_t key : {SeqKeyEscape, SeqKeyEnd}) {
        Run({"bgsound bg.wav", "load Videos\\t.FRM", "sound v.wav", "play Videos\\c.vxx", "key", "result 1",
             "esc_entry", "key"});
        sounds.stoppedAtOnce.clear();  // the load stopped the sounds of the run before
        seq.Tick();
        ASSERT_TRUE(seq.Playing());
        const int32_t voice = seq.ForegroundSound();
        const int32_t background = seq.BackgroundSound();
        seq.KeyPressed(key);
        EXPECT_EQ(seq.LineIndex(), 6);
        EXPECT_EQ(seq.CurrentClip(), nullptr);
        EXPECT_FALSE(seq.Playing());
        EXPECT_EQ(sounds.stoppedAtOnce, std::vector<int32_t>{voice});
        EXPECT_EQ(seq.ForegroundSound(), 0);
        EXPECT_EQ(seq.BackgroundSound(), background);
        EXPECT_EQ(seq.Clips().size(), 2u);
        EXPECT_EQ(Pixel(0, 0), 0);
        seq.Tick();
        EXPECT_EQ(SequenceResult, 0) << key;  // the line before the entry does not run
        EXPECT_EQ(seq.LineIndex(), 7);
        EXPECT_TRUE(seq.WaitingForKey());
        // Closes the packs before the next pass of the loop writes them anew and opens them.
        core::ResetDataSetup();
    }
}

TEST_F(SequenceTest, EscapeWithTheEntryOnTheFirstLineOrWithoutOne) {
    sounds.defaultLength = 10000;
    Run({"esc_entry", "result 3", "key"});
    seq.Tick();
    EXPECT_EQ(SequenceResult, 3);
    seq.KeyPressed(SeqKeyEscape);
    EXPECT_EQ(seq.LineIndex(), 0);
    // Set back so that the 3 below has to come from running the lines a second time.
    SequenceResult = 0;
    seq.Tick();
    EXPECT_EQ(SequenceResult, 3);

    // Without an entry the key ends the script: both sounds stop, the clips are freed and the line
    // index goes to 0.
    seq.LoadLines({"bgsound bg.wav", "sound v.wav", "load Videos\\c.vxx", "key"});
    seq.Tick();
    seq.KeyPressed(SeqKeyEnd);
    EXPECT_TRUE(seq.Finished());
    EXPECT_EQ(seq.LineIndex(), 0);
    EXPECT_TRUE(seq.Clips().empty());
    EXPECT_EQ(seq.ForegroundSound(), 0);
    EXPECT_EQ(seq.BackgroundSound(), 0);
    EXPECT_EQ(sounds.stoppedAtOnce.size(), 2u);
}

TEST_F(SequenceTest, ResultTakesDecimalIntegersOnly) {
    // A bad number is reported and the result keeps its value, 2 here. 99999999999 does not fit 32
    // bits, +-1 has two signs, and the two blanks before 4 leave one in the argument, since the
    // split takes one away.
    Run({"result 2", "result x", "result", "result 2x", "result 99999999999", "result +-1", "result  4", "key"});
    seq.Tick();
    EXPECT_EQ(SequenceResult, 2);
    EXPECT_EQ(seq.Errors(), (std::vector<std::string>{
                                "process next action: bad result x", "process next action: bad result ",
                                "process next action: bad result 2x", "process next action: bad result 99999999999",
                                "process next action: bad result +-1", "process next action: bad result  4"}));
    seq.LoadLines({"result -12", "result +5", "key"});
    EXPECT_EQ(SequenceResult, 0);  // a reset
    seq.Tick();
    EXPECT_EQ(SequenceResult, 5);
    seq.LoadLines({"result -12", "key"});
    seq.Tick();
    EXPECT_EQ(SequenceResult, -12);
}

TEST_F(SequenceTest, AResetForgetsTheKeyAwaited) {
    entries["Videos\\next.seq"] = fixtures::Bytes("result 1\r\nkey\r\nresult 2\r\n");
    Run({"key", "if k_enter", "key"});
    seq.Tick();
    ASSERT_TRUE(seq.WaitingForKey());
    // Enter makes the first script leave a trace, register 1, and wait at its last line, so the
    // load below interrupts a wait.
    seq.KeyPressed(SeqKeyEnter);
    seq.Tick();
    ASSERT_TRUE(seq.WaitingForKey());
    ASSERT_EQ(seq.Register(), 1);
    seq.Load("Videos\\next.seq");
    EXPECT_FALSE(seq.WaitingForKey());
    seq.KeyPressed('A');
    seq.Tick();
    EXPECT_EQ(SequenceResult, 1);
    EXPECT_EQ(seq.LineIndex(), 1);
    EXPECT_EQ(seq.Register(), 1);  // the register stays
}

TEST_F(SequenceTest, StopFreesAndFinishes) {
    sounds.defaultLength = 10000;
    Run({"bgsound bg.wav", "load Videos\\c.vxx", "play Videos\\c.vxx", "key"});
    seq.Tick();
    seq.Stop();
    EXPECT_TRUE(seq.Finished());
    EXPECT_TRUE(seq.Clips().empty());
    EXPECT_EQ(sounds.stoppedAtOnce, std::vector<int32_t>{1});
    seq.Tick();
    EXPECT_EQ(seq.LineIndex(), 0);
}

// The default briefing of the intro pack of the build, linked into the game pack of the build as the sequence form
// links it.
class DefaultBriefing : public SequenceTest {
protected:
    void SetUp() override {
        SequenceTest::SetUp();
        namespace fs = std::filesystem;
        for (const char* pack : {"Data1.TVP", "Data3.TVP", "Disk2/Data5.TVP"}) {
            fs::create_directories((tree.Root() / pack).parent_path());
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, tree.Root() / pack, fs::copy_options::overwrite_existing);
        }
        core::SetUpData({});
        core::AddPakFile(core::GamePak(), "data5");
        // Made beforehand so that Pixel draws on a full screen and not on its own 32 x 32 layer.
        layer = create_layer(640, 480, "briefing");
    }
    void TearDown() override {
        // The sequence lets go of its clips before the pack linked in for them is taken out again.
        seq.Stop();
        core::RemovePakFile(core::GamePak(), "data5");
        SequenceTest::TearDown();
    }
};

TEST_F(DefaultBriefing, RunsToItsEndWithTheSoundsInTheScriptsOrder) {
    const std::string script = core::VideoFolder() + "AM\\HMV1.seq";
    std::vector<std::string> lines;
    core::LoadStringList(core::GamePak(), lines, script);
    // Every sound of the script plays for the length of its sound in the pack.
    std::string clip, hum;
    for (const std::string& line : lines) {
        const TSeqLine split = SplitSequenceLine(line);
        if (split.command == SeqPlay && clip.empty()) clip = split.argument;
        if (split.command == SeqBackgroundSound) hum = split.argument;
        if (split.command != SeqSound && split.command != SeqBackgroundSound) continue;
        const std::unique_ptr<core::TWavFile> wav = core::OpenWavFile(core::GamePak(), split.argument, false);
        ASSERT_NE(wav, nullptr) << split.argument;
        // Milliseconds from bytes: 44100 bytes at 22050 a second last 2000 ms. The product is made
        // in 64 bits, since it would pass 32 from about 4.3 million bytes on.
        sounds.lengths[split.argument] =
            static_cast<uint32_t>(uint64_t{wav->PcmDataSize()} * 1000 / wav->Format().bytesPerSecond);
    }
    ASSERT_FALSE(clip.empty());
    ASSERT_FALSE(hum.empty());
    // The first clip's frame 0, drawn by itself.
    TVexVideo video;
    video.Load(clip);
    ASSERT_GT(video.FrameCount(), 1);
    TLayer* alone = create_layer(640, 480, "frame 0");
    // The same filler as in Pixel, so that parts a frame leaves alone match when whole layers are
    // compared.
    clear_layer(alone, 0x1234);
    video.Draw(0, alone);
    ASSERT_NE(layer_get_pixel(alone, 0, 0), 0x1234);

    struct Case {
        int32_t key;
        int32_t result;
        std::vector<std::string> sounds;  // in order, the background's restarts left out
    };
    const std::string am = core::VideoFolder() + "AM\\";
    const Case cases[] = {
        {SeqKeyEnter, 1, {am + "HMV1_hum.wav", am + "HMV1_voice.wav", am + "HMV1_yes.wav"}},
        {SeqKeyDown, 2, {am + "HMV1_hum.wav", am + "HMV1_voice.wav", am + "HMV1_no.wav"}},
        {SeqKeyEscape, 0, {am + "HMV1_hum.wav", am + "HMV1_voice.wav"}},
    };
    for (const Case& c : cases) {
        sounds.plays.clear();
        seq.Load(script);
        seq.Tick();
        ASSERT_EQ(seq.CurrentClip()->Name(), clip);
        EXPECT_EQ(Pixel(0, 0), layer_get_pixel(alone, 0, 0));
        // pitch counts bytes and a pixel has two, so pitch / 2 x 480 is the number of pixels. The
        // Pixel call above has drawn the sequence onto layer.
        EXPECT_TRUE(std::equal(layer->pixels, layer->pixels + (layer->pitch / 2) * 480, alone->pixels)) << c.key;
        int32_t waits = 0;
        int ticks = 0;
        // At most 1500 ticks of 40 ms, one minute of the fake clock; 40 ms is one frame at 25 a
        // second.
        for (; !seq.Finished() && ticks < 60 * 25; ++ticks) {
            clock.Advance(40);
            seq.Tick();
            // The key is sent at the first tick that waits. waits counts such ticks, so it would
            // pass 1 if the key did not end the wait or the script asked again.
            if (seq.WaitingForKey() && waits++ == 0) seq.KeyPressed(c.key);
        }
        EXPECT_TRUE(seq.Finished()) << c.key;
        EXPECT_EQ(waits, 1) << c.key;  // the choice waits once
        EXPECT_EQ(SequenceResult, c.result) << c.key;
        EXPECT_TRUE(seq.Errors().empty()) << c.key << " " << (seq.Errors().empty() ? "" : seq.Errors()[0]);
        std::vector<std::string> played;
        int32_t restarts = 0;
        for (const std::string& name : sounds.Names()) {
            // The first play of hum opens the list; a later one is a restart and is counted apart,
            // as the number depends on the length of the sounds.
            if (name == hum && !played.empty()) {
                ++restarts;
                continue;
            }
            played.push_back(name);
        }
        EXPECT_EQ(played, c.sounds) << c.key;
        EXPECT_GT(restarts, 0) << c.key;  // the briefing outlasts its background sound
        EXPECT_TRUE(seq.Clips().empty()) << c.key;
        EXPECT_EQ(seq.BackgroundSound(), 0) << c.key;
    }
    free_layer(alone);
}

}  // namespace
}  // namespace engine
