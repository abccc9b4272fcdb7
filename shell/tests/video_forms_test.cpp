// The video forms on the headless display: the intro films in turn with their sound tracks, Escape and a missing film,
// a film stretched over the screen with its black bar, and the sequence form's keys, its sub-pack, its question after
// mission 11 of the "AM" campaign and its receiver picture.
#include "shell/video_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/pakformat/pack_entry.h"
#include "core/reg_tree.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/coded_text.h"
#include "engine/font_list.h"
#include "engine/sequence_script.h"
#include "engine/soft_cursor.h"
#include "engine/surf.h"
#include "engine/vex_video.h"
#include "platform/film_decoder.h"
#include "platform/registry.h"
#include "platform/scoped_hook.h"
#include "shell/dx_widgets.h"
#include "shell/frame_present.h"
#include "shell/message_loop.h"
#include "shell/screen_modes.h"
#include "shell/tests/shell_display_fixture.h"
#include "shell/tests/video_form_hooks_fixture.h"
#include "shell/ui_tables.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/clip_builder.h"
#include "tests/fixtures/film_builder.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/saved_environment.h"

namespace shell {
namespace {

using video_test::SleepLog;

// The calls up, noted in order.
class RecordingVideoFormHooks : public video_test::RecordingVideoFormHooks {
public:
    std::optional<CampaignNodeChoice> SelectedProgressNode() override { return node; }
    void PlayCampaignMission(const std::string& saveName) override {
        calls.push_back("play " + saveName + " after result " + std::to_string(engine::SequenceResult));
    }
    void ShowDesktopAndForm(TDXControl* next) override {
        calls.push_back("desktop picture and " + (next ? next->name : std::string("nothing")));
        if (next) next->Show();
    }

    std::optional<CampaignNodeChoice> node;
};

class VideoFormTest : public ShellDisplayTest {
protected:
    void SetUp() override {
        ShellDisplayTest::SetUp();
        DisplaySwitches.windowMode = true;
        DisplaySwitches.disableFpsCounter = true;
        VideoCells = {};
    }
    void TearDown() override {
        for (TDXControl* form : made_) form->Destroy();
        made_.clear();
        platform::VidDone();
        VideoCells = {};
        ShellDisplayTest::TearDown();
    }

    // The display in the screen mode a form wants, at its size.
    void Start(ScreenMode mode, int32_t width, int32_t height) {
        ReadScreenModes({});
        ScreenModes.current = mode;
        engine::DisplayState.screenWidth = width;
        engine::DisplayState.screenHeight = height;
        InitDisplay(nullptr, nullptr);
    }
    template <class T, class... Args>
    T* Make(const std::string& name, int32_t width, int32_t height, Args&&... args) {
        T* form = TDXControl::Create<T>(WidgetState.desktop, 0, 0, width, height, name, std::forward<Args>(args)...);
        made_.push_back(form);
        return form;
    }
    // One frame of the message loop: the paint pass and the present, the forms' ticks, and 40 ms.
    void Frame() {
        ASSERT_TRUE(PresentFrame());
        TickForms();
        clock_.Advance(40);
    }
    void PutFilm(const std::string& name, int32_t width, int32_t height, int32_t frames) {
        platform::WriteFileAtomic(tree_.Root() / name, fixtures::KnownColourFilm(width, height, frames));
    }
    // The back surface's pixels, row by row, and one of them.
    static std::vector<uint16_t> BackPixels() { return Pixels(*engine::DisplayState.back->surface); }
    static uint16_t BackPixel(int32_t x, int32_t y) {
        return BackPixels()[static_cast<size_t>(y) * engine::DisplayState.back->width + x];
    }

    fixtures::RecordingSoundCalls sounds_;
    RecordingVideoFormHooks hooks_;
    std::vector<TDXControl*> made_;
};

TEST_P(VideoFormTest, TheIntroPlaysItsFilmsInTurnPassesOverAMissingOneAndHandsOverToTheNextForm) {
    PutFilm("data4a.tvp", 64, 48, 12);
    PutFilm("Data4b.tvp", 64, 48, 3);
    Start(ScreenModeVideo, 640, 480);
    TDXForm* menu = Make<TDXForm>("MainMenu", 640, 480);
    auto* intro = Make<TVideoForm>("VideoForm", 0, 0);
    EXPECT_EQ(intro->requiredScreenMode, ScreenModeVideo);
    intro->firstVideo = "data4a.tvp";
    intro->nextForm = ControlHandle<TDXControl>(menu);
    intro->Show();
    EXPECT_EQ(intro->width, 640);
    EXPECT_EQ(intro->height, 480);
    EXPECT_TRUE(engine::CursorHidden);
    TAviPlayer* player = intro->player;
    ASSERT_TRUE(player->visible);
    EXPECT_TRUE(VideoCells.playing);
    EXPECT_TRUE(VideoCells.libraryBound);
    EXPECT_EQ(player->videoWidth, 64);
    EXPECT_EQ(player->soundName, "data4a.WAV");
    EXPECT_TRUE(sounds_.plays.empty());

    // The first draw asks for the sound track, sleeps 100 ms and then fetches the first frame, which is due at once:
    // no wait of 1 ms follows.
    const uint32_t start = clock_.TickCount();
    {
        SleepLog sleeps(clock_);
        ASSERT_TRUE(PresentFrame());
        ASSERT_FALSE(sleeps.slept.empty());
        EXPECT_EQ(sleeps.slept.front(), std::make_pair(start, 100u));
        for (auto [at, ms] : sleeps.slept) EXPECT_NE(ms, 1u) << at;
    }
    ASSERT_EQ(sounds_.Names(), std::vector<std::string>{"data4a.WAV"});
    EXPECT_EQ(sounds_.plays[0].start, start);
    EXPECT_FALSE(sounds_.plays[0].loop);
    EXPECT_NE(BackPixel(160, 100), 0);
    TickForms();
    clock_.Advance(40);
    Frame();
    EXPECT_EQ(sounds_.plays.size(), 1u);

    // Escape ends the film and its sound at once; the next tick passes over the missing second film, the one after
    // starts the third.
    WidgetState.desktop->DispatchMessage(platform::MsgKeyDown, platform::VkEscape, 0);
    EXPECT_FALSE(player->visible);
    EXPECT_FALSE(VideoCells.playing);
    EXPECT_EQ(sounds_.stoppedAtOnce, std::vector<int32_t>{sounds_.plays[0].id});
    TickForms();
    EXPECT_EQ(intro->step, 1);
    EXPECT_FALSE(player->visible);
    TickForms();
    EXPECT_EQ(intro->step, 2);
    ASSERT_TRUE(player->visible);
    EXPECT_EQ(player->soundName, "Data4b.WAV");
    EXPECT_TRUE(hooks_.calls.empty());

    // Its three frames play out, the form hands over on the next tick.
    for (int n = 0; n < 10 && player->visible; ++n) Frame();
    EXPECT_FALSE(player->visible);
    EXPECT_EQ(sounds_.Names(), (std::vector<std::string>{"data4a.WAV", "Data4b.WAV"}));
    TickForms();
    EXPECT_FALSE(intro->visible);
    EXPECT_FALSE(engine::CursorHidden);
    EXPECT_EQ(hooks_.calls, std::vector<std::string>{"desktop picture and MainMenu"});
    EXPECT_EQ(WidgetState.activeForm, menu);
}

TEST_P(VideoFormTest, AFilmThatCannotBePlayedLeavesThePlayerHiddenAndNothingPlaying) {
    platform::WriteFileAtomic(tree_.Root() / "bad.tvp", std::vector<uint8_t>{'D', 'K', 'I', 'F'});
    // A film of 16 x 16 whose key frame claims 16383 x 16383.
    platform::WriteFileAtomic(tree_.Root() / "huge.tvp",
                              fixtures::IvfFilm(16, 16, {fixtures::Vp8KeyFrameHead(16383, 16383, 201)}));
    Start(ScreenModeVideo, 640, 480);
    auto* intro = Make<TVideoForm>("VideoForm", 0, 0);
    // The full path: a name in the program folder, or an absolute one as it is.
    for (const std::string& name : {std::string("bad.tvp"), std::string("huge.tvp"), tree_.Folder() + "missing.tvp"}) {
        intro->player->Open(name);
        EXPECT_EQ(intro->player->fullPath, name.find('/') == std::string::npos ? tree_.Folder() + name : name);
        EXPECT_FALSE(intro->player->visible);
        EXPECT_FALSE(VideoCells.playing);
        EXPECT_EQ(intro->player->videoWidth, 0);
    }
    EXPECT_TRUE(sounds_.stoppedAtOnce.empty());
}

TEST_P(VideoFormTest, AQuarterSizeFilmFillsTheScreenWithTwoBlackColumnsAtTheLeft) {
    PutFilm("wide.tvp", 320, 240, 2);
    Start(ScreenModeVideo, 640, 480);
    auto* intro = Make<TVideoForm>("VideoForm", 0, 0);
    intro->firstVideo = "wide.tvp";
    intro->Show();
    ASSERT_TRUE(PresentFrame());
    // The frame fetched, as the player's surface holds it.
    engine::TSurf& film = *intro->player->videoSurface;
    ASSERT_TRUE(film.Lock());
    std::vector<uint16_t> frame(320 * 240);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) frame[y * 320 + x] = film.pixels[y * (film.pitch / 2) + x];
    film.Unlock();
    EXPECT_NE(frame[120 * 320 + 300], 0);
    const std::vector<uint16_t> screen = BackPixels();
    ASSERT_EQ(screen.size(), 640u * 480u);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const uint16_t expected = x < 2 ? 0 : frame[(y / 2) * 320 + x / 2];
            if (screen[y * 640 + x] != expected && wrong++ < 5) ADD_FAILURE() << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The sequence form over a game pack and its sub-pack "data5" in the second disc's folder, opened as at start-up: the
// game pack holds what the test's memory pack held (the cursors, the fonts, the receiver picture, the UI parameters),
// the sub-pack the script and its clip.
class SequenceFormTest : public VideoFormTest {
protected:
    void SetUp() override {
        VideoFormTest::SetUp();
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        platform::ResetRegistry();
        core::OpenProgramSettings();
        engine::SequenceResult = 0;
        fixtures::PutFixedFonts(pack_);
        engine::SetFontList({"tahoma_bold_10"});
        // The clip: frame k sets pixel (k, 0) to colour 10 + k over a first picture of colour 1.
        std::vector<fixtures::VexFrameSpec> frames{{16, 16, engine::VexFull, 0, std::vector<uint8_t>(256, 1)}};
        for (int k = 1; k < 5; ++k)
            frames.push_back(
                {16, 16, engine::VexPixels, 1, {static_cast<uint8_t>(10 + k), static_cast<uint8_t>(k), 0, 0}});
        clip_ = fixtures::VexClip(frames);
        pack_.files["interface\\receiver.tga"] = fixtures::Tga16(640, 480, std::vector<uint16_t>(640 * 480, Receiver));
        pack_.Put("Interface\\ui.txt", "AsciiArea\r\n1\r\n1\r\n100 50 320 240\r\n");
        LoadUIParams();
    }
    void TearDown() override {
        engine::CodedTextFont = nullptr;
        engine::SequenceResult = 0;
        ResetUITables();
        engine::EndFontUnit();
        VideoFormTest::TearDown();
        core::ResetTextTable();
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
    }
    // The packs with the script "Videos\s.seq"; the texts of the question in the text table.
    void OpenPacks(const std::vector<std::string>& script) {
        core::PackImageWriter game;
        for (const auto& [name, bytes] : pack_.files) game.Add(name, core::PackMethod::Stored, bytes);
        platform::WriteFileAtomic(tree_.Root() / "Data1.TVP", game.Finish());
        core::PackImageWriter faces;
        faces.Add("Faces\\none.txt", core::PackMethod::Stored, fixtures::Bytes(""));
        platform::WriteFileAtomic(tree_.Root() / "Data3.TVP", faces.Finish());
        std::string text;
        for (const std::string& line : script) text += line + "\r\n";
        core::PackImageWriter intro;
        intro.Add("Videos\\s.seq", core::PackMethod::Stored, fixtures::Bytes(text));
        intro.Add("Videos\\c.vxx", core::PackMethod::Stored, clip_);
        std::filesystem::create_directories(tree_.Root() / "Disk2");
        platform::WriteFileAtomic(tree_.Root() / "Disk2" / "Data5.TVP", intro.Finish());
        core::SetUpData({});
        core::LoadTextTable(
            core::BuildTextTable("770\tWhich way?\n771\tRiver\n772\tHills\n988\tPress Enter\n", "fixture"), "fixture");
    }
    // A full-screen form running the script.
    TVexSeqForm* Running(const std::vector<std::string>& script) {
        OpenPacks(script);
        Start(ScreenModeVideo, 640, 480);
        auto* form = TVexSeqForm::CreateFullScreen(WidgetState.desktop, "VexSeqForm", 0, 0, 640, 480);
        made_.push_back(form);
        form->StartSequence("Videos\\s.seq");
        form->Show();
        return form;
    }
    static bool SubPackLinked() { return core::GamePakHasEntry("Videos\\s.seq"); }
    static bool Key(int32_t key) {
        TDXEvent event;
        event.kind = EventKeyDown;
        event.key = key;
        return WidgetState.activeForm->HandleEvent(event);
    }

    // The subtitles' colour, in the first fixed font.
    static std::optional<engine::TColorParam> SubtitleColour(std::string_view name) {
        if (name != engine::CodedTextColourName) return std::nullopt;
        return engine::TColorParam{{0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}, {}};
    }

    static constexpr uint16_t Receiver = 0x5294;  // (160, 160, 160)
    platform::ScopedHook<engine::ColorLookupHook> colours_{&engine::SetColorLookupHook, &SubtitleColour};
    std::vector<uint8_t> clip_;
    fixtures::TempTree config_;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
};

TEST_P(SequenceFormTest, TheSubPackIsLinkedWhileTheSequenceRunsAndTheFormFollowsItsEnd) {
    TDXForm* next = nullptr;
    {
        OpenPacks({"load videos\\c.vxx", "play videos\\c.vxx"});
        Start(ScreenModeVideo, 640, 480);
        next = Make<TDXForm>("Campaign", 640, 480);
    }
    EXPECT_FALSE(SubPackLinked());
    auto* form = TVexSeqForm::CreateFullScreen(WidgetState.desktop, "VexSeqForm", 0, 0, 640, 480);
    made_.push_back(form);
    EXPECT_TRUE(form->fullScreen);
    EXPECT_EQ(form->requiredScreenMode, ScreenModeVideo);
    EXPECT_EQ(form->area->name, "VexSeqArea");
    EXPECT_EQ(form->area->GetBoundsRect(), (engine::Rectangle{0, 0, 640, 480}));
    EXPECT_EQ(form->background, nullptr);
    form->StartSequence("Videos\\s.seq");
    EXPECT_TRUE(SubPackLinked());
    EXPECT_EQ(sounds_.links, std::vector<std::string>{"link data5"});
    form->nextForm = ControlHandle<TDXControl>(next);
    form->Show();
    EXPECT_EQ(sounds_.stopAlls, 1);
    EXPECT_TRUE(engine::CursorHidden);
    // The five frames at 25 a second, then the end of the script.
    for (int n = 0; n < 20 && form->visible; ++n) Frame();
    EXPECT_FALSE(form->visible);
    EXPECT_FALSE(SubPackLinked());
    EXPECT_EQ(sounds_.links, (std::vector<std::string>{"link data5", "unlink data5"}));
    EXPECT_FALSE(engine::CursorHidden);
    EXPECT_EQ(hooks_.calls, std::vector<std::string>{"desktop picture and Campaign"});
    EXPECT_EQ(form->nextForm.Get(), nullptr);
    // A second finish has nothing to unlink.
    form->Finish();
    EXPECT_EQ(sounds_.links.size(), 2u);

    // A script that is not there leaves nothing linked.
    EXPECT_THROW(form->StartSequence("Videos\\none.seq"), platform::Error);
    EXPECT_FALSE(SubPackLinked());
    EXPECT_EQ(sounds_.links.back(), "unlink data5");
}

TEST_P(SequenceFormTest, TheKeysGoToTheSequenceAndEndFinishesItAtOnce) {
    const std::vector<std::string> script = {"label top", "key", "jmp top", "esc_entry", "result 4", "key", "jmp top"};
    TVexSeqForm* form = Running(script);
    Frame();
    EXPECT_TRUE(form->sequence->WaitingForKey());
    // Mouse events are taken; only a left click goes on, as Enter does. Keys the sequence has no use for are not
    // taken.
    TDXEvent mouse;
    mouse.isMouse = 1;
    for (uint8_t kind : {EventRightDown, EventLeftUp, EventMouseMove}) {
        mouse.kind = kind;
        EXPECT_TRUE(form->HandleEvent(mouse)) << int(kind);
        EXPECT_TRUE(form->sequence->WaitingForKey()) << int(kind);
    }
    EXPECT_FALSE(Key('A'));
    EXPECT_TRUE(form->sequence->WaitingForKey());
    const int32_t waitLine = form->sequence->LineIndex();
    mouse.kind = EventLeftDown;
    EXPECT_TRUE(form->HandleEvent(mouse));
    EXPECT_FALSE(form->sequence->WaitingForKey());
    EXPECT_EQ(form->sequence->LineIndex(), waitLine + 1);
    // Round the script's loop to the key again.
    Frame();
    EXPECT_TRUE(form->sequence->WaitingForKey());
    // Escape goes on at the script's escape entry.
    EXPECT_TRUE(Key(engine::SeqKeyEscape));
    Frame();
    EXPECT_EQ(engine::SequenceResult, 4);
    EXPECT_TRUE(form->visible);
    for (int32_t key :
         {engine::SeqKeyEnter, engine::SeqKeyUp, engine::SeqKeyDown, engine::SeqKeyLeft, engine::SeqKeyRight}) {
        EXPECT_TRUE(Key(key)) << key;
        Frame();
        EXPECT_TRUE(form->visible);
    }
    // End ends the whole sequence there and then.
    EXPECT_TRUE(Key(engine::SeqKeyEnd));
    EXPECT_FALSE(form->visible);
    EXPECT_TRUE(form->sequence->Finished());
    EXPECT_FALSE(SubPackLinked());
}

// While the sequence waits for a key its picture says which, in a line at its foot; the rest of the screen round the
// form's area is black, whatever the screen showed before.
TEST_P(SequenceFormTest, AWaitingSequenceSaysWhichKeyGoesOnAndCoversThePictureBefore) {
    // The first fixed font with letters that draw as blocks, so that the prompt's text shows.
    pack_.files[std::string(engine::FixedFontFiles[0])] =
        fixtures::FontFile("fixed 0", 10, fixtures::BlockLetterGlyphs(10));
    OpenPacks({"load videos\\c.vxx", "play videos\\c.vxx", "key", "play videos\\c.vxx", "key"});
    Start(ScreenModeVideo, 640, 480);
    // The prompt's font: the first fixed font, which the form's canvas takes when it is made.
    engine::StartFontUnit();
    engine::DisplayState.back->FillRect(0, 0, 640, 480, engine::RgbColor(0x00C800));
    const uint16_t green = BackPixel(0, 0);
    auto* form = TVexSeqForm::CreateFullScreen(WidgetState.desktop, "VexSeqForm", 0, 0, 640, 480);
    made_.push_back(form);
    form->StartSequence("Videos\\s.seq");
    form->Show();
    const uint16_t white = engine::RGBToPixel(255, 255, 255);
    // Whether the foot of the picture holds the prompt's white.
    auto prompted = [&] {
        const std::vector<uint16_t> pixels = BackPixels();
        for (size_t i = size_t{400} * 640; i < pixels.size(); ++i)
            if (pixels[i] == white) return true;
        return false;
    };
    for (int n = 0; n < 10 && !form->sequence->WaitingForKey(); ++n) Frame();
    ASSERT_TRUE(form->sequence->WaitingForKey());
    Frame();
    ASSERT_NE(engine::DefaultFont(), nullptr);
    EXPECT_TRUE(prompted());
    const std::vector<uint16_t> shown = BackPixels();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), green), 0);
    // Gone on: the clip plays again, no key is awaited and nothing says so.
    EXPECT_TRUE(Key(engine::SeqKeyEnter));
    Frame();
    Frame();
    EXPECT_FALSE(form->sequence->WaitingForKey());
    EXPECT_FALSE(prompted());
}

TEST_P(SequenceFormTest, AfterTheSequenceOfMissionElevenOfTheAmCampaignTheQuestionSetsTheResult) {
    struct Case {
        const char* what;
        std::optional<CampaignNodeChoice> node;
        int32_t answer;
        std::vector<std::string> calls;
    };
    const std::string play = "play Am12-0$1$B after result ";
    const std::string query = "query Which way? / River / Hills";
    const std::vector<Case> cases = {
        {"mission 11 of AM, the second answer", CampaignNodeChoice{11, "Am11-0$1$B"}, 1, {query, play + "2"}},
        {"the first answer", CampaignNodeChoice{11, "Am11-0$1$B"}, 0, {query, play + "1"}},
        {"the campaign's letters in any case", CampaignNodeChoice{11, "aM11-0$A"}, 1, {query, play + "2"}},
        {"another mission", CampaignNodeChoice{10, "Am10-0$1$B"}, 1, {play + "0"}},
        {"another campaign", CampaignNodeChoice{11, "Ru11-0$1$B"}, 1, {play + "0"}},
        {"a name too short", CampaignNodeChoice{11, "A"}, 1, {play + "0"}},
        {"no node selected", std::nullopt, 1, {play + "0"}},
    };
    TVexSeqForm* form = Running({"nop"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hooks_.calls.clear();
        hooks_.node = c.node;
        hooks_.answer = c.answer;
        if (!form->visible) {
            form->StartSequence("Videos\\s.seq");
            form->Show();
        }
        form->followUpSave = "Am12-0$1$B";
        form->Finish();
        EXPECT_EQ(hooks_.calls, c.calls);
        EXPECT_TRUE(form->followUpSave.empty());
        EXPECT_FALSE(SubPackLinked());
    }
}

TEST_P(SequenceFormTest, InTheReceiverTheClipShowsInsideItsAreaOverTheReceiverPicture) {
    OpenPacks({"load videos\\c.vxx", "play videos\\c.vxx", "key"});
    Start(ScreenModeMenu, 640, 480);
    auto* form = TVexSeqForm::CreateReceiver(WidgetState.desktop, "VexSeqForm", 0, 0, 640, 480);
    made_.push_back(form);
    EXPECT_FALSE(form->fullScreen);
    EXPECT_EQ(form->requiredScreenMode, ScreenModeMenu);
    ASSERT_NE(form->background, nullptr);
    EXPECT_EQ(form->background->name, "AsciiFormBkIm");
    EXPECT_EQ(form->area->name, "AsciiArea");
    form->StartSequence("Videos\\s.seq");
    form->Show();
    EXPECT_EQ(form->area->GetBoundsRect(), (engine::Rectangle{100, 50, 420, 290}));
    for (int n = 0; n < 10; ++n) Frame();
    ASSERT_TRUE(PresentFrame());
    // The last frame of the clip at the area's top left: pixels (1..4, 0) in colours 11..14, the rest colour 1.
    auto clipColour = [](uint8_t i) { return engine::RGBToPixel(i, static_cast<uint8_t>(255 - i), i / 2); };
    const uint16_t receiver = engine::RGBToPixel(160, 160, 160);
    EXPECT_EQ(BackPixel(100, 50), clipColour(1));
    for (int k = 1; k < 5; ++k) EXPECT_EQ(BackPixel(100 + k, 50), clipColour(static_cast<uint8_t>(10 + k))) << k;
    EXPECT_EQ(BackPixel(115, 65), clipColour(1));
    for (auto [x, y] : {std::pair{99, 50}, {100, 49}, {0, 0}, {639, 479}, {420, 290}, {500, 100}})
        EXPECT_EQ(BackPixel(x, y), receiver) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoFormTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "565" : "555"; });
INSTANTIATE_TEST_SUITE_P(Formats, SequenceFormTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "565" : "555"; });

}  // namespace
}  // namespace shell
