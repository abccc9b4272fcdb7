/*
 * Checks that the overlay device passes text, face and meters on to the layers of the game window.
 * Device and test meet in the shared set returned by OverlayLayers(): the device writes to it, and
 * the test reads the controls back. One test empties that set first and expects calls to do
 * nothing; the other fills it with CreateOverlayLayers, which has to come before the device's
 * calls.
 */
#include "wiring/game_overlay_layers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/coded_text.h"
#include "ingame/dialogs/overlay_layers.h"
#include "ingame/tests/dialog_fixture.h"
#include "render/view_frame.h"

namespace wiring {
namespace {

using ingame::dialog_test::DialogTest;

// The coded text of the layers in the fixture's font.
class GameOverlayLayersTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        int32_t colour = 0;
        engine::CodedTextFont = engine::GetColorFont("Label text", colour);
    }
    void TearDown() override {
        // Cleared before the base fixture ends, so the global does not keep pointing at a font of
        // a finished test.
        engine::CodedTextFont = nullptr;
        DialogTest::TearDown();
    }
};

TEST_P(GameOverlayLayersTest, NothingIsReachedBeforeTheLayersAreMade) {
    // The set outlives a test, so it is emptied here to give the state before any window exists.
    ingame::OverlayLayers() = {};
    GameOverlayLayers device;
    const std::u16string text = u"abc";
    device.SetDialogueLayer(0, &text);
    device.ShowFaceLayer(true);
    device.ShowMeterLayers(true);
    EXPECT_EQ(device.FacePicture(), nullptr);
}

TEST_P(GameOverlayLayersTest, TheOverlayPassReachesTheLayersOfTheGameWindow) {
    auto* window = shell::TDXControl::Create<Holder>(form, 0, 0, 640, 400, "GameWindow");
    ingame::CreateOverlayLayers(window);
    ingame::OverlayLayerSet& layers = ingame::OverlayLayers();
    GameOverlayLayers device;

    const std::u16string line = u"abc";
    device.SetDialogueLayer(2, &line);
    device.SetMessageLayer(14, &line);
    EXPECT_TRUE(layers.left[2].Get()->visible);
    EXPECT_EQ(layers.left[2].Get()->text, line);
    EXPECT_TRUE(layers.right[14].Get()->visible);
    device.SetDialogueLayer(7, &line);  // beyond the seven: nothing
    // No text hides the layer, and the same text shows it again.
    device.SetDialogueLayer(2, nullptr);
    EXPECT_FALSE(layers.left[2].Get()->visible);
    device.SetDialogueLayer(2, &line);
    EXPECT_TRUE(layers.left[2].Get()->visible);

    EXPECT_EQ(device.FacePicture(), layers.face.Get()->portrait);
    device.ShowFaceLayer(false);
    EXPECT_FALSE(layers.face.Get()->visible);

    render::Meters().gameTick = std::make_unique<engine::TMeter>(150, 50, 5);
    device.ShowMeterLayers(true);
    // Only gameTick was made, so slot 1 gets a meter and slot 0 stays null, while slot 2 is shown
    // all the same.
    EXPECT_EQ(layers.meters[1].Get()->meter, render::Meters().gameTick.get());
    EXPECT_EQ(layers.meters[0].Get()->meter, nullptr);
    EXPECT_TRUE(layers.meters[2].Get()->visible);
    device.ShowMeterLayers(false);
    EXPECT_FALSE(layers.meters[1].Get()->visible);
    // The meters are global and owned there, so they are dropped for the next test.
    render::Meters() = {};
}

INSTANTIATE_TEST_SUITE_P(Screen565, GameOverlayLayersTest, ::testing::Values(true));

}  // namespace
}  // namespace wiring
