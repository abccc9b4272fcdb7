// The options form and the file menu on the default looks of the game pack (the fixture's font and colours), with
// recorded sounds and settings in a folder of the test's own.
#include "ingame/dialogs/options_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/reg_tree.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/display_cells.h"
#include "engine/drawing_state.h"
#include "engine/sound_system.h"
#include "gameflow/mission_start.h"
#include "ingame/dialogs/file_menu.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/floating_hint.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/screen_modes.h"
#include "sounds/sound_volumes.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

// The texts the forms read, each its own number, so that a caption or hint names the text it came from.
std::string FormTexts() {
    // One line per text: the number, a tab, then "t" and the number again, so text 564 reads
    // "t564" in a hint.
    std::string texts;
    for (int32_t n : {483, 484, 485, 486}) texts += std::to_string(n) + "\tt" + std::to_string(n) + "\n";
    for (int32_t n = 546; n <= 579; ++n) texts += std::to_string(n) + "\tt" + std::to_string(n) + "\n";
    for (int32_t n = 590; n <= 597; ++n) texts += std::to_string(n) + "\tt" + std::to_string(n) + "\n";
    return texts;
}

// Forms are built over real settings trees and global game state. SetUp gives both known starting
// values, and the tests compare what a form shows, what it changes in memory and what it writes to
// the settings.
class OptionsFormTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The folder has to be named before the settings are opened, so that they are read and
        // written in the test's own tree.
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        core::OpenProgramSettings();
        core::OpenProfileSettings("Tester");
        core::LoadTextTable(core::BuildTextTable(FormTexts(), "fixture"), "fixture");
        LoadColours({{"CheckBox text", 0xF8F8F8}, {"ToolTip text", 0xF8F8F8}});
        UseOnlyDefaultLooks();
        LoadLook(1);
        world::MultiplayerGame = false;
        flow::QuickRestartAvailable = false;
        world::GameSpeedIndex = world::NormalGameSpeedIndex;
        // These options, the extra options and the volumes below are what a new form starts from;
        // the expected bar positions and hints in the tests depend on them.
        world::GameOptions = {1, 0, 0, 1, 0};
        engine::ExtraOptions.fill(1);
        engine::MusicVolume = -1200;
        engine::EffectsVolume = -500;
        engine::SpeechVolume = -100;
        shell::GammaSettings = {};
        engine::GamePaused = false;
    }
    void TearDown() override {
        world::MultiplayerGame = false;
        flow::QuickRestartAvailable = false;
        world::GameSpeedIndex = world::NormalGameSpeedIndex;
        engine::GamePaused = false;
        DialogTest::TearDown();
        core::ResetSettingsTrees();
    }

    // Builds the form from the globals as they are now, so a test sets its volumes, speed and
    // multiplayer flag before calling this. Tests that open several forms in a loop hide and
    // destroy each one before the next.
    TOptiony* ShownOptions() {
        auto* options = shell::TDXControl::Create<TOptiony>(shell::WidgetState.desktop, 0, 0, 10, 10, "Options");
        options->Show();
        return options;
    }
    // The fallback "-" marks a setting that was never written, which tells it apart from one
    // written as "0".
    static std::string Program(std::string_view name) { return core::ProgramSettings().ReadString(name, "-"); }
    static std::string Profile(std::string_view name) { return core::ProfileSettings().ReadString(name, "-"); }

    fixtures::RecordingSoundCalls sounds_;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
    fixtures::TempTree config_;
};

// --- The file menu ---

TEST_P(OptionsFormTest, TheFileMenuShowsTheButtonsOfTheGameOneRowApartInAFrameOfTheirRows) {
    struct Case {
        const char* name;
        int32_t look;
        bool multiplayer;
        bool quickRestart;
        std::vector<int32_t> shown;
    };
    // The ids stand in order from the top row down, not in numeric order: 595 comes between 596
    // and 592 when a quick restart is available. The multiplayer row sets that flag as well, to
    // show that 595 stays away there all the same.
    const Case cases[] = {
        {"single player, quick save", 1, false, true, {590, 591, 594, 596, 595, 592, 593, 597}},
        {"single player", 1, false, false, {590, 591, 594, 596, 592, 593, 597}},
        {"multiplayer", 1, true, true, {592, 593, 597}},
        {"Rus look, single player", 2, false, false, {590, 591, 594, 596, 592, 593, 597}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLook(c.look);
        world::MultiplayerGame = c.multiplayer;
        flow::QuickRestartAvailable = c.quickRestart;
        auto* menu = shell::TDXControl::Create<TMenuFile>(shell::WidgetState.desktop, 0, 0, 10, 10, "MenuFileForm");
        menu->Show();

        shell::OElement window, button;
        shell::FindTemplateElement("FileMenu", "window", window);
        shell::FindTemplateElement("FileMenu", "button", button);
        const auto count = static_cast<int32_t>(c.shown.size());
        // The expected frame is the window template with more rows, measured again. Seven visible
        // buttons add seven rows in look 1 but six in look 2. The same measured copy supplies the
        // row step for the button positions.
        shell::OElement grown = window;
        grown.ny += c.look == 2 ? count - 1 : count;
        shell::MeasureTemplateElement(grown, true);
        EXPECT_EQ(menu->frame->height, grown.height);
        EXPECT_EQ(menu->height, grown.height);

        std::vector<int32_t> shown;
        for (const shell::TDXImageButton* b : menu->buttons) {
            // Hidden buttons take no row: the expected top counts only those seen so far, so the
            // third visible button stands two steps below the first, whatever is hidden between
            // them.
            if (!b->visible) continue;
            EXPECT_EQ(b->top, button.y + static_cast<int32_t>(shown.size()) * grown.stepY) << b->commandId;
            shown.push_back(b->commandId);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(menu->buttons.back()->escapeFlag);
        menu->Hide();
        menu->Destroy();
    }
}

TEST_P(OptionsFormTest, EscInTheFileMenuGoesBackToTheGame) {
    auto* menu = shell::TDXControl::Create<TMenuFile>(shell::WidgetState.desktop, 0, 0, 10, 10, "MenuFileForm");
    // The answer is set up first, because ShowModal returns only once the menu has been closed.
    // Escape has to give the same result as the last button, 597.
    Answer([](const dialog_test::ShownDialog&) { return dialog_test::Key("Escape"); });
    EXPECT_EQ(menu->ShowModal(), 597);
}

// --- The options form ---

TEST_P(OptionsFormTest, AVolumeBarShowsTheVolumeAndWritesItAtOnceWhileItMoves) {
    TOptiony* options = ShownOptions();
    // A bar's position is the volume plus 5000: -1200 stands at 3800, -500 at 4500 and -100 at
    // 4900.
    EXPECT_EQ(options->Bar(OptionBar::Music)->position, 3800);
    EXPECT_EQ(options->Bar(OptionBar::Effects)->position, 4500);
    EXPECT_EQ(options->Bar(OptionBar::Speech)->position, 4900);
    EXPECT_TRUE(sounds_.plays.empty()) << "setting up the bars plays no test sound";

    options->Bar(OptionBar::Music)->SetPosition(4100);
    EXPECT_EQ(engine::MusicVolume, -900);
    EXPECT_EQ(Program("VolumeMusic"), "-900");

    // The effects and speech bars share one test sound: played once, then re-levelled while it plays.
    sounds_.defaultLength = 10000;
    // The long default length keeps the test sound playing between the two moves. Effects at 4000
    // starts it at -1000; speech at 3000 then finds it still playing and only sets its volume to
    // -2000, so one play and one volume change are recorded.
    options->Bar(OptionBar::Effects)->SetPosition(4000);
    options->Bar(OptionBar::Speech)->SetPosition(3000);
    ASSERT_EQ(sounds_.Names(), std::vector<std::string>{std::string(EffectsTestSound)});
    EXPECT_EQ(sounds_.plays[0].volume, -1000);
    EXPECT_EQ(sounds_.volumes, (std::vector<fixtures::RecordingSoundCalls::Setting>{{1, -2000, 0}}));
    EXPECT_EQ(Program("VolumeEffects"), "-1000");
    EXPECT_EQ(Program("VolumeSpeech"), "-2000");

    options->Bar(OptionBar::Gamma)->SetPosition(12);
    EXPECT_EQ(shell::GammaSettings.gamma, 12);
    EXPECT_EQ(Profile("Gamma"), "12");
    // Moving the gamma bar writes the brightness too, unchanged: "0" and not the "-" of an
    // unwritten setting. Gamma belongs to the profile's settings, while the volumes belong to the
    // program's.
    EXPECT_EQ(Profile("Brightness"), "0");
}

TEST_P(OptionsFormTest, OkTakesTheSwitchesAndASpeedOfOneToSevenCancelPutsTheVolumesAndGammaBack) {
    struct Case {
        const char* name;
        int32_t command;
        int32_t speedBar;
        int32_t speed;        // the game speed afterwards
        const char* shadows;  // "EO_Shadows" afterwards
        const char* wounded;  // "GO_RunAwayWounded" afterwards
        int32_t musicVolume;  // afterwards, in memory and in the settings
        int32_t gamma;        // afterwards, in memory and in the settings
    };
    // A speed bar at 0 is outside one to seven, so OK keeps the starting speed 4. The music bar at
    // 4400 gives -600, which OK keeps and Cancel turns back into -1200.
    const Case cases[] = {
        {"OK with the speed bar at 0", 485, 0, 4, "0", "1", -600, 20},
        {"OK with the speed bar at 7", 485, 7, 7, "0", "1", -600, 20},
        {"Cancel", 486, 7, 4, "-", "-", -1200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh trees and a profile named after the case keep the values written by one case from
        // being read in the next; the "-" expected after Cancel depends on that.
        core::ResetSettingsTrees();
        core::OpenProgramSettings();
        core::OpenProfileSettings(c.name);
        engine::MusicVolume = -1200;
        world::GameSpeedIndex = world::NormalGameSpeedIndex;
        shell::GammaSettings = {};
        TOptiony* options = ShownOptions();
        options->Bar(OptionBar::Music)->SetPosition(4400);
        options->Bar(OptionBar::Gamma)->SetPosition(20);
        options->Bar(OptionBar::Speed)->SetPosition(c.speedBar);
        options->Box(OptionBox::Shadows)->SetChecked(false);
        options->Box(OptionBox::Wounded)->SetChecked(true);
        EXPECT_EQ(Profile("EO_Shadows"), "-") << "the switches are written only on OK";
        EXPECT_EQ(Profile("GO_RunAwayWounded"), "-");

        // Volume and gamma were already written while their bars moved, so Cancel has to restore
        // them in memory and in the settings alike. The switches and the speed are applied only by
        // OK, so for them Cancel has nothing to undo.
        options->Command(c.command);
        EXPECT_EQ(options->modalResult, c.command);
        EXPECT_EQ(world::GameSpeedIndex, c.speed);
        EXPECT_EQ(Profile("EO_Shadows"), c.shadows);
        EXPECT_EQ(Profile("GO_RunAwayWounded"), c.wounded);
        EXPECT_EQ(engine::MusicVolume, c.musicVolume);
        EXPECT_EQ(Program("VolumeMusic"), std::to_string(c.musicVolume));
        EXPECT_EQ(shell::GammaSettings.gamma, c.gamma);
        EXPECT_EQ(Profile("Gamma"), std::to_string(c.gamma));
        options->Hide();
        options->Destroy();
    }
}

TEST_P(OptionsFormTest, AMultiplayerGameKeepsItsSpeedAndRunsOnWhileTheFormIsOpen) {
    for (const bool multiplayer : {false, true}) {
        SCOPED_TRACE(multiplayer ? "multiplayer" : "single player");
        world::MultiplayerGame = multiplayer;
        // Cleared on each pass, because the first form pauses the game and a leftover true would
        // hide whether the multiplayer form leaves it running.
        engine::GamePaused = false;
        TOptiony* options = ShownOptions();
        EXPECT_EQ(options->Bar(OptionBar::Speed)->enabled, !multiplayer);
        EXPECT_EQ(engine::GamePaused, !multiplayer);
        options->Hide();
        options->Destroy();
    }
}

TEST_P(OptionsFormTest, AGameOptionShowsTheHintOfItsStateAndAChangeShowsTheNewOneAtOnce) {
    TOptiony* options = ShownOptions();
    shell::TDXImageCheckbox* box = options->Box(OptionBox::AutoObjectives);
    // The mouse move is built by hand, two pixels inside the box, and passed straight to the
    // form's preview handler, so no real pointer is needed.
    shell::TDXEvent move;
    move.kind = shell::EventMouseMove;
    move.isMouse = 1;
    move.x = box->left + 2;
    move.y = box->top + 2;
    const auto hintText = [] {
        // The cast also gives null when no hint is up, so that case reads as "(none)".
        auto* hint = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get());
        return hint ? hint->text : u"(none)";
    };
    ASSERT_TRUE(options->mousePreview);
    options->mousePreview(move);
    EXPECT_EQ(hintText(), u"t564");
    // No second mouse move is sent: the open hint has to change from text 564 to 565 through the
    // change of state alone.
    box->SetChecked(false);
    EXPECT_EQ(hintText(), u"t565");

    // A disabled box shows none.
    shell::HideFloatingHint();
    // The hint was taken down just before this, so a text found afterwards could only come from
    // the new mouse move.
    box->enabled = false;
    options->mousePreview(move);
    EXPECT_EQ(hintText(), u"(none)");
}

INSTANTIATE_TEST_SUITE_P(Screen565, OptionsFormTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame
