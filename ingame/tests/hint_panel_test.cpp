/*
 * Checks which picture frame a hint shows at a given time, what the panel paints, what a click on
 * a hint does and what text pointing at it gives. The fixture serves made-up pictures and UI
 * parameters from a pack in memory, so a painted pixel can be traced back to a known colour. Hints
 * are pushed straight into the shared hint list. The tests then paint the desktop and read the
 * back buffer, or hand the panel a press in its own coordinates. Hint list, definition table, map
 * and view origin are globals, so they are cleared after each test.
 */
#include "ingame/screen/hint_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/hint_list.h"
#include "shell/main_window.h"
#include "tests/fixtures/map_makers.h"
#include "world/game_state.h"
#include "world/map_grid.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

constexpr uint16_t FrameWords[3] = {0x7C00, 0x03E0, 0x7C1F};  // pure blue is the colour key
// The same colours as FrameWords with each five-bit channel shifted left by three: 31 becomes 248
// (0xF8), so 0x7C1F gives 0xF800F8. Both arrays are indexed by frame number and must keep the same
// order.
constexpr uint32_t FrameRgb[3] = {0xF80000, 0x00F800, 0xF800F8};
constexpr uint32_t PieceRgb = 0xF8F800;
constexpr uint32_t BarRgb = 0x808080;

class HintPanelTest : public DialogTest {
protected:
    // The order matters: the pack entries must exist before LoadUIParams and InitImage look for
    // them, and the parameters must be loaded before LayoutHintPanel moves the zero-sized panel to
    // its corner at (100, 200).
    void SetUp() override {
        DialogTest::SetUp();
        pack_.Put(std::string(shell::UIParamsFileName), "HintPanel\r\n1\r\n1\r\n100 200 300 20\r\n");
        shell::LoadUIParams();
        // A hint picture of three 20 x 20 frames stacked, each in a colour of its own.
        std::vector<uint16_t> frames;
        for (int32_t y = 0; y < 60; ++y) frames.insert(frames.end(), 20, FrameWords[y / 20]);
        pack_.files[engine::ResolveImagePath("Amer\\640\\GameScreen\\h.tga")] = fixtures::Tga16(20, 60, frames);
        // The scroll bar picture: grey, the default icon's piece at (34, 76) yellow.
        std::vector<uint16_t> bar(64 * 96, 0x4210);
        for (int32_t y = 76; y < 96; ++y)
            for (int32_t x = 34; x < 54; ++x) bar[static_cast<size_t>(y * 64 + x)] = 0x7FE0;
        pack_.files[engine::ResolveImagePath("ScrollbarImage.tga")] = fixtures::Tga16(64, 96, bar);
        scrollbar_ = std::make_unique<engine::TSurf>("ScrollbarImages", nullptr);
        scrollbar_->InitImage("ScrollbarImage.tga");
        // A borrowed pointer: scrollbar_ owns the surface, so TearDown clears this one before it
        // releases the surface.
        shell::MainDisplay.scrollbarImages = scrollbar_.get();
        panel = shell::TDXControl::Create<THintPanel>(form, 0, 0, 0, 0, "HintPanel");
        LayoutHintPanel(panel);
    }
    void TearDown() override {
        shell::ClearHints();
        for (shell::THintDefinition& slot : shell::HintDefinitionTable) slot = shell::THintDefinition{};
        shell::MainDisplay.scrollbarImages = nullptr;
        scrollbar_.reset();
        if (world::MapGrid) world::FreeMapGrid(world::MapGrid);
        world::MapGrid = nullptr;
        world::ViewOrigin = {};
        DialogTest::TearDown();
    }
    // Adds a hint whose picture starts at frame 0 now, as its start time is the current tick.
    // `place` is the hint's left edge within the panel, so place 40 is painted from screen column
    // 140.
    static void AddHint(int32_t kind, int32_t place, int32_t targetX, int32_t targetY) {
        shell::THint h;
        h.text = u"Look here\rmore";
        h.startTime = platform::GetTickCount();
        h.kind = kind;
        h.place = place;
        h.targetX = targetX;
        h.targetY = targetY;
        shell::HintList.push_back(h);
    }
    uint16_t At(int32_t x, int32_t y) const {
        return Pixels(*engine::DisplayState.back->surface)[static_cast<size_t>(y * dialog_test::ScreenW + x)];
    }
    void Paint() {
        shell::WidgetState.desktop->Invalidate();
        shell::WidgetState.desktop->Paint();
    }
    // Bypasses the desktop, so x and y count from the panel's corner: (5, 5) hits a hint at place
    // 0 although the panel stands at (100, 200).
    bool Press(int32_t x, int32_t y) {
        shell::TDXEvent e;
        e.kind = shell::EventLeftDown;
        e.isMouse = 1;
        e.x = x;
        e.y = y;
        return panel->HandleEvent(e);
    }

    THintPanel* panel = nullptr;
    std::unique_ptr<engine::TSurf> scrollbar_;
};

TEST_P(HintPanelTest, APictureRunsForthAndBackOrLoops) {
    shell::THintDefinition slot;
    slot.frameCount = 3;
    slot.speed = 10;
    // At speed 10 a frame lasts 100 ms. Three frames give a cycle of six steps in which both end
    // frames show twice: step 3 is frame 2 again, step 5 is frame 0, and step 6 starts over.
    const int32_t forthAndBack[] = {0, 1, 2, 2, 1, 0, 0, 1};
    for (int32_t step = 0; step < 8; ++step) EXPECT_EQ(HintFrame(slot, step * 100u), forthAndBack[step]) << step;
    slot.loop = 1;
    const int32_t looping[] = {0, 1, 2, 0, 1, 2, 0, 1};
    for (int32_t step = 0; step < 8; ++step) EXPECT_EQ(HintFrame(slot, step * 100u), looping[step]) << step;
    EXPECT_EQ(HintFrame(slot, 149), 1);  // to the nearest frame
    slot.speed = 0;
    EXPECT_EQ(HintFrame(slot, 300), 0);

    // Drawn: the frame of the time at the hint's place.
    shell::HintDefinitionTable[3].fileName = "Amer\\640\\GameScreen\\h.tga";
    shell::HintDefinitionTable[3].frameCount = 3;
    shell::HintDefinitionTable[3].speed = 10;
    AddHint(3, 40, -1, -1);
    for (int32_t step = 0; step < 6; ++step) {
        Paint();
        EXPECT_EQ(At(100 + 40 + 5, 200 + 5), Px(FrameRgb[forthAndBack[step]])) << step;
        clock_.Advance(100);
    }
}

TEST_P(HintPanelTest, AHintWithoutAPictureShowsTheScrollBarPiece) {
    shell::HintDefinitionTable[4].fileName = "Amer\\640\\GameScreen\\missing.tga";  // not in the pack
    AddHint(4, 0, -1, -1);
    AddHint(0, 60, -1, -1);
    Paint();
    EXPECT_TRUE(shell::HintDefinitionTable[4].fileName.empty());
    for (int32_t x : {100, 100 + 19, 160, 160 + 19}) EXPECT_EQ(At(x, 200), Px(PieceRgb)) << x;
    EXPECT_EQ(At(100, 219), Px(PieceRgb));
    // One column past the 20 pixel piece is neither yellow nor grey, so no part of the surrounding
    // bar was copied with it.
    EXPECT_NE(At(100 + 20, 200), Px(PieceRgb));
    EXPECT_NE(At(100 + 20, 200), Px(BarRgb));
}

TEST_P(HintPanelTest, ClickingAHintShowsItsTextAndTheGoToAnswerMovesTheView) {
    // A target object that is gone: the text with the single OK answer; the hint goes.
    AddHint(0, 0, -1, 77);
    // The answer has to be set before the press, because the dialog is shown and answered inside
    // HandleEvent.
    Answer([](const dialog_test::ShownDialog& d) { return dialog_test::Click(d.buttons.at(0)); });
    EXPECT_TRUE(Press(5, 5));
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.buttons.size(), 1u);
    EXPECT_TRUE(shell::HintList.empty());

    // A target hex: OK and Go there; the second centres the view on the hex, kept on the map.
    fixtures::MakeBareMapOf(60, 40);
    world::ViewOrigin.width2 = 200;
    world::ViewOrigin.height2 = 100;
    struct Case {
        int32_t x, y;
    };
    for (const Case& c : {Case{30, 20}, Case{0, 0}}) {
        SCOPED_TRACE(c.x);
        // Worked by hand: the hex's screen point less half the view, then kept on the map.
        const world::ScreenPos at = world::HexToScreen(c.x, c.y);
        world::ViewOrigin.x = at.x - 100;
        world::ViewOrigin.y = at.y - 50;
        world::ClampViewToMap();
        const world::ViewState expected = world::ViewOrigin;
        // Moves the view away from the expected origin, so a click that leaves it alone cannot
        // pass.
        world::ViewOrigin.x = world::ViewOrigin.y = 2;
        AddHint(0, 0, c.x, c.y);
        Answer([](const dialog_test::ShownDialog& d) { return dialog_test::Click(d.buttons.at(1)); });
        EXPECT_TRUE(Press(5, 5));
        ASSERT_EQ(shown.buttons.size(), 2u);
        EXPECT_EQ(world::ViewOrigin.x, expected.x);
        EXPECT_EQ(world::ViewOrigin.y, expected.y);
    }
    // The corner hex's view was clamped: it starts on the map's scroll bounds.
    EXPECT_EQ(world::ViewOrigin.x, world::MapGrid->scrollBounds.left);
}

// A hint covers 20 by 20 pixels from its place: x 35 and y 19 lie in the one at 30, x 25 falls in
// the gap and y 20 is just below. The hover text is the first line that is not empty, hence
// "First" despite the leading break. A clicked hint is no longer found.
TEST_P(HintPanelTest, PointingNamesTheHintsFirstLine) {
    AddHint(2, 0, -1, -1);
    shell::HintList[0].text = u"\rFirst\rSecond";
    AddHint(0, 30, -1, -1);
    EXPECT_EQ(panel->HintAt(5, 5), 0);
    EXPECT_EQ(panel->HintAt(35, 19), 1);
    EXPECT_EQ(panel->HintAt(25, 5), -1);
    EXPECT_EQ(panel->HintAt(35, 20), -1);
    EXPECT_EQ(THintPanel::HoverText(0), u"First");
    // A kind-0 hint of a single-player game names itself a hint first.
    core::LoadTextTable(core::BuildTextTable(std::string(dialog_test::DialogTexts) + "713\tHint:\n", "fixture"),
                        "fixture");
    EXPECT_EQ(THintPanel::HoverText(1), u"Hint: Look here");
    world::MultiplayerGame = true;
    EXPECT_EQ(THintPanel::HoverText(1), u"Look here");
    world::MultiplayerGame = false;
    shell::HintList[0].clicked = true;
    EXPECT_EQ(panel->HintAt(5, 5), -1);
}

INSTANTIATE_TEST_SUITE_P(Screen565, HintPanelTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame
