/*
 * Checks the in-game panel that sits at the top right and shows one row for each resource pool of
 * the player's side. The fixture supplies a font, a layout and a picture as files, then creates
 * the panel. A test fills world::PoolList, calls RefreshResourcePanel to work out rows and size,
 * paints the desktop and reads single pixels of the back surface, where the colour tells which
 * picture row or text colour was used.
 */
#include "ingame/screen/resource_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "ingame/screen/command_panel.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/message_loop.h"
#include "world/game_state.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

// ResourceBar.tga: 200 wide, five rows of 20, each row a colour of its own.
constexpr int32_t BarW = 200;
constexpr int32_t RowH = 20;
constexpr uint16_t RowWords[5] = {0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x7C1F};
// The colours of RowWords as 24-bit RGB: each 5-bit channel is shifted left by three, so the red
// 31 of 0x7C00 becomes 0xF8.
constexpr uint32_t RowRgb[5] = {0xF80000, 0x00F800, 0x0000F8, 0xF8F800, 0xF800F8};

class ResourcePanelTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The fixture font with digits and the stroke, each a block like the letters.
        std::vector<fixtures::FontGlyph> glyphs = fixtures::BlockLetterGlyphs(dialog_test::FontHeight);
        // Solid glyphs make the top left pixel of a figure's box carry the text colour, which the
        // colour checks rely on.
        for (char16_t c : std::u16string(u"0123456789/"))
            glyphs.push_back(fixtures::OwnGlyph(c, std::vector<std::string>(dialog_test::FontHeight, "####")));
        pack_.files["fonts\\w"] = fixtures::FontFile("w", dialog_test::FontHeight, glyphs);
        engine::EndFontUnit();
        engine::SetFontList({"w"});
        // The last line of each entry is the box x, y, width, height within a row. The file must
        // be in the pack before LoadUIParams reads it.
        pack_.Put(std::string(shell::UIParamsFileName),
                  "ResourcePanelMaterial1\r\n1\r\n1\r\n10 2 30 10\r\nResourcePanelMaterial2\r\n1\r\n1\r\n50 2 30 10\r\n"
                  "ResourcePanelMaterial3\r\n1\r\n1\r\n90 2 30 10\r\nResourcePanelEnergy\r\n1\r\n1\r\n130 2 60 10\r\n");
        shell::LoadUIParams();
        LoadColours({{"Resource Panel 640 Text", 0x808080}, {"ToolTip text", 0xF8F8F8}});
        std::vector<uint16_t> bar;
        for (int32_t row = 0; row < 5 * RowH; ++row) bar.insert(bar.end(), BarW, RowWords[row / RowH]);
        pack_.files[engine::ResolveImagePath(GameScreenPicture("ResourceBar.tga"))] =
            fixtures::Tga16(BarW, 5 * RowH, bar);
        world::PlayerSide = 1;
        panel = shell::TDXControl::Create<TResourcePanel>(form, 0, 0, 0, 0, "ResourcePanel");
    }
    void TearDown() override {
        // The pools and the side are globals, so they are reset here or they would reach the next
        // test.
        world::PoolList.clear();
        world::PlayerSide = 0;
        DialogTest::TearDown();
    }
    // The order of calls matters, as the panel refers to pools by their place in the list.
    void AddPool(uint8_t side, int32_t demand, int32_t supply) {
        auto pool = std::make_unique<world::ResourcePool>();
        pool->side = side;
        pool->cans = 12;
        pool->demand = demand;
        pool->supply = supply;
        world::PoolList.push_back(std::move(pool));
    }
    // Reads the back surface as rows of ScreenW pixels without padding; it shows a change only
    // after Paint.
    uint16_t At(int32_t x, int32_t y) const {
        return Pixels(*engine::DisplayState.back->surface)[static_cast<size_t>(y * dialog_test::ScreenW + x)];
    }
    void Paint() {
        shell::WidgetState.desktop->Invalidate();
        shell::WidgetState.desktop->Paint();
    }

    TResourcePanel* panel = nullptr;
};

TEST_P(ResourcePanelTest, WithoutPoolsOnlyTheEmptyRowShowsAndTheLastPoolsGoingRepaints) {
    AddPool(2, 0, 0);  // another side's
    RefreshResourcePanel(panel);
    EXPECT_EQ(panel->rowCount, 0);
    EXPECT_EQ(panel->left, dialog_test::ScreenW - BarW);
    EXPECT_EQ(panel->top, 0);
    EXPECT_EQ(panel->width, BarW);
    EXPECT_EQ(panel->height, RowH);
    Paint();
    EXPECT_EQ(At(panel->left + 1, 1), Px(RowRgb[ResourceBarRow::NoPools]));

    AddPool(1, 0, 0);
    RefreshResourcePanel(panel);
    ASSERT_EQ(panel->rowCount, 1);
    Paint();
    Paint();
    // The counter has to be zero here, so that a value above zero below can come only from the
    // refresh.
    ASSERT_EQ(shell::WidgetState.desktop->redrawCounter, 0);
    world::PoolList.pop_back();
    RefreshResourcePanel(panel);  // the height stays one row, but the last pool went
    EXPECT_EQ(panel->height, RowH);
    EXPECT_GT(shell::WidgetState.desktop->redrawCounter, 0);
}

TEST_P(ResourcePanelTest, EachPoolOfTheSideHasARowAndAShortSupplyIsRed) {
    AddPool(1, 5, 3);
    AddPool(2, 0, 0);
    AddPool(1, 2, 9);
    RefreshResourcePanel(panel);
    ASSERT_EQ(panel->rowCount, 2);
    // Pool numbers count from 1 over the whole list, so skipping the other side's pool gives 1 and
    // 3.
    EXPECT_EQ(panel->pools[0], 1);
    EXPECT_EQ(panel->pools[1], 3);
    EXPECT_EQ(panel->currentRow, -1);  // no building selected
    EXPECT_EQ(panel->height, 2 * RowH);
    // Set by hand after the refresh, which left it at -1, to get one current and one other row.
    panel->currentRow = 1;
    Paint();
    const int32_t x0 = panel->left;
    EXPECT_EQ(At(x0 + 1, 1), Px(RowRgb[ResourceBarRow::FirstOther]));
    EXPECT_EQ(At(x0 + 1, RowH + 1), Px(RowRgb[ResourceBarRow::FurtherCurrent]));
    // The first glyph of the power figure: red for 5/3, the look's colour of the current row for 2/9.
    EXPECT_EQ(At(x0 + 130, 2), Px(PowerShortRgb));
    EXPECT_EQ(At(x0 + 130, RowH + 2), Px(TResourcePanel::FigureColour(true)));
    EXPECT_EQ(At(x0 + 10, 2), Px(TResourcePanel::FigureColour(false)));
}

TEST_P(ResourcePanelTest, TheHintNamesTheColumnByTheMidpoints) {
    // Each limit is halfway between the left edges of two neighbouring boxes: (10 + 50) / 2 = 30.
    // The limit itself belongs to the right-hand column.
    struct Case {
        int32_t x, text;
    };
    // The midpoints lie at 30, 70 and 110.
    const Case cases[] = {{0, 799}, {29, 799}, {30, 798}, {69, 798}, {70, 797}, {109, 797}, {110, 800}, {199, 800}};
    for (const Case& c : cases) EXPECT_EQ(panel->HintAt(c.x), c.text) << c.x;
}

// TEST_P bodies run only through an instantiation; the single value gives each test one run.
INSTANTIATE_TEST_SUITE_P(Screen565, ResourcePanelTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame
