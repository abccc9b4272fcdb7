/*
 * Checks how screen modes are read from a profile and switched, how a gamma ramp is computed and
 * handed to the display, and a few small interface helpers. The code under test keeps its results
 * in globals such as ScreenModes, GammaSettings, ShellDisplayState and engine::DisplayState, so
 * the fixtures put these back after a test. The mode and gamma-setting tests write integers into a
 * profile, read them back through the shell functions and compare the globals. The ramp tests
 * instead read the levels back from the current display.
 */
#include "shell/screen_modes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "engine/display_cells.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"

namespace shell {
namespace {

// A profile in a settings folder of its own.
class ScreenModesTest : public ::testing::Test {
protected:
    // The variable has to point at the temporary folder before the profile is opened on the next
    // line, so that the settings the tests write stay inside that folder.
    void SetUp() override {
        ::setenv("TREV_CONFIG_DIR", tree.Folder().c_str(), 1);
        core::OpenProfileSettings("Tester");
        // SwitchScreenMode writes the screen width and height into this global, so a copy is kept
        // for TearDown to put back.
        savedDisplay = engine::DisplayState;
    }
    void TearDown() override {
        core::ResetSettingsTrees();
        ScreenModes = {};
        engine::DisplayState = savedDisplay;
    }

    // Built together with the fixture, thus before SetUp overwrites the variable it names.
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR"};
    fixtures::TempTree tree;
    engine::TDisplayState savedDisplay;
};

TEST_F(ScreenModesTest, ModesComeFromTheProfileOrTheirDefaults) {
    // With nothing written to the profile yet, this read shows the defaults.
    ReadScreenModes({});
    EXPECT_EQ(ScreenModes.current, ScreenModeMenu);
    EXPECT_EQ(ScreenModes.sizes[ScreenModeMenu], (ScreenModeSize{800, 600}));
    EXPECT_EQ(ScreenModes.sizes[ScreenModeVideo], (ScreenModeSize{640, 480}));
    EXPECT_EQ(ScreenModes.sizes[ScreenModeGame], (ScreenModeSize{1024, 768}));

    core::TRegTree& profile = core::ProfileSettings();
    profile.WriteInt("ScreenModeMenuW", 640);
    profile.WriteInt("ScreenModeMenuH", 480);
    profile.WriteInt("ScreenModeVideoW", 320);
    profile.WriteInt("ScreenModeVideoH", 200);
    profile.WriteInt("ScreenModeGameW", 1280);
    profile.WriteInt("ScreenModeGameH", 1024);
    // Set to another mode on purpose, so that the check after the read proves that ReadScreenModes
    // goes back to the menu mode.
    ScreenModes.current = ScreenModeGame;
    ReadScreenModes({"LOG"});
    EXPECT_EQ(ScreenModes.current, ScreenModeMenu);
    EXPECT_EQ(ScreenModes.sizes[ScreenModeMenu], (ScreenModeSize{640, 480}));
    EXPECT_EQ(ScreenModes.sizes[ScreenModeVideo], (ScreenModeSize{320, 200}));
    EXPECT_EQ(ScreenModes.sizes[ScreenModeGame], (ScreenModeSize{1280, 1024}));

    // YRSEL anywhere in the first three parameters joined, in any case, fixes the menu at 1024 x 768.
    const struct {
        std::vector<std::string> parameters;
        ScreenModeSize menu;
    } cases[] = {
        {{"yrsel"}, {1024, 768}},
        {{"/H", "xYr", "SeLx"}, {1024, 768}},
        {{"a", "b", "YRSEL"}, {1024, 768}},
        {{"a", "b", "c", "YRSEL"}, {640, 480}},
        {{"YR", "", "", "SEL"}, {640, 480}},
    };
    // The sizes are read afresh for each case: the fourth gives 640 x 480 from the profile again
    // although the third had just forced 1024 x 768. In the second case the join gives
    // "/HxYrSeLx", which contains the word across a parameter boundary. In the last two, the
    // fourth parameter is left out of the join.
    for (const auto& c : cases) {
        ReadScreenModes(c.parameters);
        EXPECT_EQ(ScreenModes.sizes[ScreenModeMenu], c.menu) << c.parameters.size();
        // The word affects the menu size and leaves the game size as the profile has it.
        EXPECT_EQ(ScreenModes.sizes[ScreenModeGame], (ScreenModeSize{1280, 1024}));
    }
}

TEST_F(ScreenModesTest, ASwitchSetsTheScreenSizeThenRecreatesTheDisplay) {
    // The height is not written, so it keeps its default of 768 and the switch below gives 800 x
    // 768.
    core::ProfileSettings().WriteInt("ScreenModeGameW", 800);
    ReadScreenModes({});
    std::vector<std::pair<int32_t, int32_t>> recreated;
    // The hook notes the width and mode it sees at the moment of the call. The single pair {800,
    // ScreenModeGame} therefore proves that both were already set when the display was recreated,
    // and that this happened once.
    platform::ScopedHook<DisplayRecreateHook> hook{
        &SetDisplayRecreateHook,
        [&] { recreated.emplace_back(engine::DisplayState.screenWidth, ScreenModes.current); }};
    SwitchScreenMode(ScreenModeGame);
    EXPECT_EQ(engine::DisplayState.screenWidth, 800);
    EXPECT_EQ(engine::DisplayState.screenHeight, 768);
    EXPECT_EQ(ScreenModes.current, ScreenModeGame);
    EXPECT_EQ(recreated, (std::vector<std::pair<int32_t, int32_t>>{{800, ScreenModeGame}}));

    // An index outside the modes throws before anything changes: the current mode stays and the
    // recreate hook is not called again.
    EXPECT_THROW(SwitchScreenMode(4), platform::Error);
    EXPECT_THROW(SwitchScreenMode(-1), platform::Error);
    EXPECT_EQ(ScreenModes.current, ScreenModeGame);
    EXPECT_EQ(recreated.size(), 1u);
}

// The gamma control is the current display while the test runs.
class GammaRampTest : public ::testing::Test {
protected:
    void SetUp() override { ShellDisplayState.gammaControl = &display; }
    void TearDown() override {
        // The display is shared with other tests through CurrentDisplay, so the ramp has to be put
        // back as well as the globals.
        display.SetGammaRamp(platform::IdentityGammaRamp());
        ShellDisplayState = {};
        GammaSettings = {};
    }

    // Reading red alone is enough, since the curve test checks that green and blue equal it.
    uint16_t Level(int i) const { return display.GetGammaRamp().red[i]; }

    platform::Display& display = platform::CurrentDisplay();
};

TEST_F(GammaRampTest, TheCurveAndTheBrightnessGiveTheLevels) {
    // Brightness is added after the curve and the sum is held within 0 to 255. Gamma 10 lifts
    // level 64 to 78, and brightness 7 on top gives 85. With brightness 20 and no gamma, 235
    // becomes 255 and 240 stays at 255; with -20, level 10 stops at 0. A negative gamma darkens
    // the middle, 128 giving 113, while 255 keeps its place.
    const struct {
        int32_t brightness, gamma;
        std::vector<std::pair<int, int>> levels;  // i, expected level / 256
    } cases[] = {
        {0, 10, {{0, 0}, {10, 13}, {64, 78}, {128, 145}, {192, 204}, {240, 243}, {255, 255}}},  // k = 2
        {0, 30, {{0, 0}, {10, 30}, {64, 124}, {128, 185}, {192, 225}, {255, 255}}},             // k = 19
        {0, 5, {{64, 72}, {128, 138}}},                                                         // k = 1
        {0, -10, {{64, 54}, {128, 113}, {255, 255}}},                                           // k = -1
        {20, 0, {{0, 20}, {235, 255}, {240, 255}}},
        {-20, 0, {{10, 0}, {20, 0}, {255, 235}}},
        {7, 10, {{64, 85}, {128, 152}}},
    };
    for (const auto& c : cases) {
        SetGammaRamp(c.brightness, c.gamma);
        for (auto [i, level] : c.levels) EXPECT_EQ(Level(i), level * 256) << c.brightness << " " << c.gamma << " " << i;
        EXPECT_EQ(display.GetGammaRamp().green, display.GetGammaRamp().red);
        EXPECT_EQ(display.GetGammaRamp().blue, display.GetGammaRamp().red);
    }
    SetGammaRamp(0, 0);
    EXPECT_EQ(display.GetGammaRamp(), platform::IdentityGammaRamp());
}

TEST_F(GammaRampTest, MinusOneTakesTheStoredSettingAndNoControlChangesNothing) {
    // Brightness 20 and gamma 10. Passing -1 for one argument takes that one from here and leaves
    // the other as given, so -1 cannot be used as a direct value for either.
    GammaSettings = {20, 10};
    SetGammaRamp(-1, 0);
    EXPECT_EQ(Level(240), 255 * 256);
    EXPECT_EQ(Level(0), 20 * 256);
    SetGammaRamp(0, -1);
    EXPECT_EQ(Level(64), 78 * 256);
    SetGammaRamp(-1, -1);
    // Both stored values apply: gamma 10 takes 64 to 78 and brightness adds 20, giving 98.
    EXPECT_EQ(Level(64), (78 + 20) * 256);

    // Without a control the call returns with the ramp untouched. The identity ramp asked for next
    // would have put level 64 back to 64, but 98 is still there.
    ShellDisplayState.gammaControl = nullptr;
    SetGammaRamp(0, 0);
    EXPECT_EQ(Level(64), (78 + 20) * 256);
}

TEST_F(ScreenModesTest, GammaSettingsComeFromTheProfile) {
    ReadGammaSettings();
    EXPECT_EQ(GammaSettings.brightness, 0);
    EXPECT_EQ(GammaSettings.gamma, 0);
    core::ProfileSettings().WriteInt("Brightness", -5);
    core::ProfileSettings().WriteInt("Gamma", 12);
    ReadGammaSettings();
    EXPECT_EQ(GammaSettings.brightness, -5);
    EXPECT_EQ(GammaSettings.gamma, 12);
    // This fixture's TearDown does not clear the gamma settings, so the test does it itself.
    GammaSettings = {};
}

TEST(InterfaceHelpers, PtInBoundsExcludesTheRightAndBottomEdges) {
    // The rectangle starts at 10, 20 and is 5 wide and 7 high, so x runs from 10 to 14 and y from
    // 20 to 26.
    const struct {
        int32_t x, y;
        bool inside;
    } cases[] = {{10, 20, true}, {14, 26, true},  {15, 20, false}, {10, 27, false},
                 {9, 20, false}, {10, 19, false}, {15, 27, false}};
    for (const auto& c : cases) EXPECT_EQ(PtInBounds(c.x, c.y, 10, 20, 5, 7), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(PtInBounds(10, 20, 10, 20, 0, 7));
    // Left plus width would pass the largest 32-bit integer here, so the test must not depend on
    // that sum fitting into int32_t.
    EXPECT_TRUE(PtInBounds(INT32_MAX - 1, 0, INT32_MAX - 5, 0, 10, 1));
    EXPECT_STREQ(OnOffText(true), "ON");
    EXPECT_STREQ(OnOffText(false), "OFF");
}

TEST(InterfaceHelpers, RandomColourDrawsRedGreenBlueFromStream20) {
    core::ResetRandomStreams();
    core::SetRandomStreamSeed(20, 12345);
    // Separate declarators are evaluated from left to right, which fixes the order of the draws as
    // red, green, blue. Seeding the stream again afterwards lets RandomColour draw the same three
    // numbers.
    const int32_t red = core::RandomStream20(255), green = core::RandomStream20(255), blue = core::RandomStream20(255);
    core::SetRandomStreamSeed(20, 12345);
    EXPECT_EQ(RandomColour(), red << 16 | green << 8 | blue);
    // Three equal components would pass in any order, so the seed has to give at least two
    // different ones for the comparison to mean something.
    ASSERT_FALSE(red == green && green == blue);
    core::ResetRandomStreams();
}

}  // namespace
}  // namespace shell
