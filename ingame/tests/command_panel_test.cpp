/*
 * Tests the in-game command panel: where its buttons and combo boxes lie, which of them a category
 * shows, what clicks do, how buttons are painted and when their hints float. The fixture feeds a
 * made-up layout, text table and icon sheet into the pack, then creates a panel on the dialog
 * form. Placements, states and picture numbers are written to the global icon table; BuildButtons
 * turns them into buttons and SetCategory copies the states over and decides what is visible, so a
 * test sets the table first and calls the panel second. Results are read from button fields, the
 * recorded keys and sounds, the global choice lists or the back buffer's pixels.
 */
#include "ingame/screen/command_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/sound_system.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "gameflow/flow_hooks.h"
#include "ingame/input/input_state.h"
#include "ingame/input/panel_model.h"
#include "ingame/screen/screen_cells.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/floating_hint.h"
#include "shell/icon_tables.h"
#include "shell/image_compound.h"
#include "shell/message_loop.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "world/bases.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

// Icon size 10 x 8; the sheet has two rows of five state columns in each half (100 x 16).
constexpr int32_t IconW = 10;
constexpr int32_t IconH = 8;
constexpr int32_t SheetW = 100;
constexpr int32_t SheetH = 16;
constexpr int32_t X0 = 20;
constexpr int32_t Y0 = 30;
constexpr int32_t ButtonW = 40;
constexpr int32_t ButtonH = 36;

// The colour of the sheet's cell: half h, row r, column c.
uint32_t CellRgb(int32_t half, int32_t row, int32_t column) {
    // The cell number plus 1 runs from 1 to 20 and sits in the red channel in steps of 8, so that
    // every cell keeps its own colour when Word555 drops the low three bits. Half 1, row 0, column
    // 1 gives 8 * 12 = 96, which is red 12 of 31.
    return static_cast<uint32_t>((8 * (half * 10 + row * 5 + column + 1)) << 16 | 0x40);
}
uint16_t Word555(uint32_t rgb) {
    // Each channel keeps its top five bits: the shift is the channel's place plus 3, so red at bit
    // 16 is shifted by 19.
    return static_cast<uint16_t>(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31));
}

// Stands in for the game behind the panel and keeps each key with its shift value, so a test can
// tell a click that gives a key from one that only changes the panel.
class RecordingFlow : public flow::GameFlowHooks {
public:
    bool GameScreenKeyDown(int32_t key, int32_t shift) override {
        keys.push_back({key, shift});
        return true;
    }
    std::vector<std::pair<int32_t, int32_t>> keys;
};

// A place for one icon in design units, where a full cell is 36 wide. The height is missing
// because Build gives every icon 36.
struct Layout {
    int32_t ordinal;
    int32_t x, y, width;
};

class CommandPanelTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The pack must hold the layout before LoadUIParams reads it. The numbers differ from the
        // design grid on purpose of the checks: a button cell is 40 x 36 at (20, 30), and the four
        // combo boxes share a place whose rows are 12 high.
        pack_.Put(std::string(shell::UIParamsFileName),
                  "CommButtons\r\n1\r\n1\r\n" + std::to_string(X0) + " " + std::to_string(Y0) + " " +
                      std::to_string(ButtonW) + " " + std::to_string(ButtonH) +
                      "\r\nCommButtonsSize\r\n1\r\n1\r\n0 0 10 8\r\nCommPanelCombos\r\n1\r\n1\r\n300 10 80 12\r\n"
                      "CommPanelTurretComboBox\r\n1\r\n1\r\n300 100 90 14\r\n");
        shell::LoadUIParams();
        // The "~" in text 370 comes out as a line break once formatted, which the hint test relies
        // on.
        core::LoadTextTable(core::BuildTextTable("23\t|Build\n302\t|Stop\n370\t~ Cost %d/%d/%d\n"
                                                 "372\tChassis\n373\tEngine\n376\tWeapon\n377\tControl\n" +
                                                     std::string(dialog_test::DialogTexts),
                                                 "fixture"),
                            "fixture");
        // Each pixel gets the colour of its cell: x / 50 is the half, y / 8 the row and the rest
        // of x / 10 the column. Pixel (63, 9) lies in half 1, row 1, column 1, cell value 17.
        std::vector<uint16_t> sheet(SheetW * SheetH);
        for (int32_t y = 0; y < SheetH; ++y)
            for (int32_t x = 0; x < SheetW; ++x)
                sheet[static_cast<size_t>(y * SheetW + x)] =
                    Word555(CellRgb(x / (SheetW / 2), y / IconH, (x % (SheetW / 2)) / IconW));
        pack_.files[engine::ResolveImagePath(GameScreenPicture("Buttons.tga"))] =
            fixtures::Tga16(SheetW, SheetH, sheet);
        // The one background word, 0x0001, has no red and so equals none of the sheet's colours; a
        // background pixel cannot pass for an icon.
        pack_.files[engine::ResolveImagePath(GameScreenPicture("CommPanel.tga"))] =
            fixtures::Tga16(400, 200, std::vector<uint16_t>(400 * 200, 0x0001));
        // The icon table is global and the tests write places, states and picture numbers into it,
        // so it is reset both before and after each test.
        shell::ResetCommandIcons();
        flow::SetGameFlowHooks(&flow_);
        panel = shell::TDXControl::Create<TCommPanel>(form, 0, 0, 400, 200, "CommPanel");
    }
    void TearDown() override {
        // The hooks point at a member of this fixture and must be taken back before the fixture is
        // destroyed.
        flow::SetGameFlowHooks(nullptr);
        shell::ResetCommandIcons();
        FactoryChoiceLists = {};
        CommPanelRefreshRequested = false;
        DialogTest::TearDown();
    }

    // Gives the icons their places and makes the buttons.
    void Build(const std::vector<Layout>& layouts) {
        // Only the listed icons get a place, and an icon without one gets no button. The places
        // must be in the table before BuildButtons runs.
        for (const Layout& l : layouts) {
            shell::TCommandIcon& icon = Icon(l.ordinal);
            icon.x = l.x;
            icon.y = l.y;
            icon.width = l.width;
            icon.height = 36;
        }
        panel->BuildButtons();
    }
    static shell::TCommandIcon& Icon(int32_t ordinal) {
        return shell::CommandIconTable[static_cast<size_t>(shell::FindIcon(ordinal))];
    }
    // The panel's buttons use the same index as the icon table, not the ordinal. The result is
    // null for an icon that was given no place.
    TCommButton* Button(int32_t ordinal) const { return panel->buttons[static_cast<size_t>(shell::FindIcon(ordinal))]; }
    // Changes the table only. A button that already exists keeps its old state until the next
    // SetCategory.
    static void SetState(int32_t ordinal, uint8_t state) { Icon(ordinal).state.state = state; }
    uint16_t At(int32_t x, int32_t y) const {
        // Takes screen coordinates, not button ones; the surface is read as rows of ScreenW words.
        return Pixels(*engine::DisplayState.back->surface)[static_cast<size_t>(y * dialog_test::ScreenW + x)];
    }
    void Paint() {
        // Tests change button fields directly, so the whole desktop is marked for redrawing before
        // it is painted.
        shell::WidgetState.desktop->Invalidate();
        shell::WidgetState.desktop->Paint();
    }

    RecordingFlow flow_;
    TCommPanel* panel = nullptr;
};

TEST_P(CommandPanelTest, ButtonsLieOnTheDesignGridAndHalfWidthEntriesAreHalfAsWide) {
    Build({{3, 80, 36, 36}, {5, 0, 0, 18}, {2, 36, 72, 36}});
    struct Case {
        int32_t ordinal, left, top, width;
    };
    // Whole design cells are scaled to the button size and the remainder is kept as it is: x = 80
    // is two cells of 36 plus 8, giving 20 + 2 * 40 + 8 = 108. A width of 18, half a cell, becomes
    // 20.
    const Case cases[] = {
        {3, X0 + 2 * ButtonW + 8, Y0 + ButtonH, ButtonW},
        {5, X0, Y0, ButtonW / 2},
        {2, X0 + ButtonW, Y0 + 2 * ButtonH, ButtonW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordinal);
        const TCommButton* b = Button(c.ordinal);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->left, c.left);
        EXPECT_EQ(b->top, c.top);
        EXPECT_EQ(b->width, c.width);
        EXPECT_EQ(b->height, ButtonH);
        EXPECT_EQ(b->name, "CommBtn_" + std::string(Icon(c.ordinal).name));
        EXPECT_EQ(b->keyCode, IconKeyCode(c.ordinal));
        // A new button stays hidden until SetCategory shows it.
        EXPECT_FALSE(b->visible);
    }
    EXPECT_EQ(Button(4), nullptr);  // no layout, no button
    EXPECT_EQ(Button(3)->hotKey, u'S');

    // The boxes: the four in the rows 1, 3, 2, 0 of the combos' place, the turret box on its own, one pixel less high.
    const int32_t rows[] = {1, 3, 2, 0};
    // With a first row at 10 and rows of 12, boxes 0 to 3 have their tops at 22, 46, 34 and 10.
    for (int32_t i = 0; i < 4; ++i) {
        const shell::TDXImageComboBox* c = panel->combos[static_cast<size_t>(i)];
        EXPECT_EQ(c->name, std::to_string(dialog_test::ScreenW) + "_Factory combobox:combobox|" + std::to_string(i));
        EXPECT_EQ(c->left, 300);
        EXPECT_EQ(c->top, 10 + rows[i] * 12) << i;
        EXPECT_EQ(c->height, 11);
        EXPECT_FALSE(c->visible);
    }
    EXPECT_EQ(panel->combos[4]->top, 100);
    EXPECT_EQ(panel->combos[4]->width, 90);
    EXPECT_EQ(panel->combos[0]->hint, u"Chassis");
    EXPECT_EQ(panel->combos[2]->hint, u"Control");
}

TEST_P(CommandPanelTest, SetCategoryShowsTheCategorysIconsInAVisibleState) {
    // Category 56 offers 0, 75..81, 97, 126, 127, 128; 129 and 130 lie in category 57's neighbours.
    std::vector<Layout> all;
    for (int32_t o : {0, 75, 76, 77, 126, 127, 128, 129, 130, 2}) all.push_back({o, 0, 0, 36});
    Build(all);
    struct Case {
        int32_t ordinal;
        uint8_t state;
        bool shown;
        uint8_t stateAfter;
    };
    // State 0 is hidden, 1 normal, 2 disabled and 3 marked. Icons 75 and 127 are both disabled,
    // but only 127 is removed, and its 0 is written back to the table as well as to the button.
    const Case cases[] = {
        {0, 1, true, 1},   {75, 2, true, 2},  {76, 3, true, 3},
        {77, 0, false, 0}, {126, 1, true, 1}, {127, 2, false, 0},  // a disabled research level disappears
        {128, 1, true, 1}, {2, 1, false, 1},                       // not in the category
    };
    for (const Case& c : cases) SetState(c.ordinal, c.state);
    panel->SetCategory(56);
    EXPECT_EQ(panel->shownCategory, 56);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordinal);
        EXPECT_EQ(Button(c.ordinal)->visible, c.shown);
        EXPECT_EQ(Icon(c.ordinal).state.state, c.stateAfter);
        EXPECT_EQ(Button(c.ordinal)->state.state, c.stateAfter);
    }
    // 130 becomes hidden in the table whatever the category; 129 stays disabled.
    SetState(129, 2);
    SetState(130, 2);
    panel->SetCategory(9);
    EXPECT_EQ(Icon(130).state.state, 0);
    EXPECT_EQ(Icon(129).state.state, 2);
}

TEST_P(CommandPanelTest, TheFactoryBoxesShowOnlyWithTheirIcons) {
    Build({{47, 0, 0, 36}, {216, 36, 0, 36}, {217, 72, 0, 36}});
    FactoryChoiceLists.lists[ChoiceList::Chassis].entries = {{u"Light", 1}, {u"Heavy", 3}};
    // The choice counts positions from 1 and is not the number stored with the entry: 2 picks the
    // second entry, "Heavy", although that carries 3. The list box counts from 0, hence selection
    // 1 below.
    FactoryChoiceLists.lists[ChoiceList::Chassis].choice = 2;
    struct Case {
        uint8_t category;
        int32_t icon;  // shown, or 0 for none
        bool four, turret;
    };
    // Both the category and its own icon must match: 14 and 15 need icon 47 for the four boxes, 30
    // and 31 need 216 for the turret box, and 66 needs 217. The third row checks that boxes
    // already shown are hidden again.
    const Case cases[] = {
        {14, 47, true, false},   {15, 47, true, false},  {14, 0, false, false},
        {16, 47, false, false},  {30, 216, false, true}, {31, 216, false, true},
        {30, 217, false, false}, {66, 217, false, true}, {66, 216, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.category) << " " << c.icon);
        for (int32_t o : {47, 216, 217}) SetState(o, o == c.icon ? 1 : 0);
        panel->SetCategory(c.category);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(panel->combos[static_cast<size_t>(i)]->visible, c.four);
        EXPECT_EQ(panel->combos[4]->visible, c.turret);
    }
    // The last row of the table left icon 47 hidden, so it is shown again before the boxes are
    // filled.
    SetState(47, 1);
    panel->SetCategory(15);
    const shell::TDXImageComboBox* chassis = panel->combos[0];
    EXPECT_EQ(chassis->listBox->items, (std::vector<std::u16string>{u"Light", u"Heavy"}));
    EXPECT_EQ(chassis->text, "Heavy");
    EXPECT_EQ(chassis->listBox->selection, 1);
}

TEST_P(CommandPanelTest, BackShowsTheCategoryOfTheButtonThatOpenedTheSubPanel) {
    struct Case {
        uint8_t shown, requested, expected;
    };
    const Case cases[] = {
        {51, 7, 7},                                // Build (200) lies in the engineer's icons
        {51, 9, 9},                                // a vehicle's build panel was opened by 201
        {66, 30, 30}, {66, 31, 31}, {14, 14, 14},  // no icon opens a kind of object: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shown) << " under " << int(c.requested));
        // Both categories are set by hand, so no row depends on the one before. In every row the
        // panel ends on the requested category.
        panel->shownCategory = c.shown;
        panel->requestedCategory = c.requested;
        panel->Back();
        EXPECT_EQ(panel->shownCategory, c.expected);
    }
}

TEST_P(CommandPanelTest, ClicksOpenGoBackOrGiveTheKeyAndPlayTheirSound) {
    Build({{200, 0, 0, 36}, {0, 36, 0, 36}, {1, 72, 0, 36}, {3, 108, 0, 36}, {5, 144, 0, 36}});
    for (int32_t o : {200, 0, 1, 3}) SetState(o, 1);
    SetState(5, 2);
    panel->SetCategory(7);  // the buttons take their states
    fixtures::RecordingSoundCalls sounds;
    struct Case {
        int32_t ordinal;
        int32_t shift;
        uint8_t shownBefore, requested;
        uint8_t shownAfter;
        bool oneShot;
        int32_t key;  // given to the game, or 0
        const char* sound;
    };
    const Case cases[] = {
        {200, 0, 7, 7, 51, false, 0, FunctionSound},
        {200, 1, 7, 7, 51, true, 0, FunctionSound},
        {0, 0, 51, 7, 7, false, 0, CancelSound},
        {1, 0, 51, 9, 9, false, 0, CancelSound},
        {3, 0, 9, 9, 9, false, IconKeyCode(3), CancelSound},
        {5, 0, 9, 9, 9, false, 0, FunctionSound},  // disabled: only the sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordinal);
        // Clicks change all of this, so each row starts from its own values. The sounds are not
        // cleared; their count before the click is kept instead, to show that one click plays
        // exactly one.
        panel->shiftOneShot = false;
        panel->shownCategory = c.shownBefore;
        panel->requestedCategory = c.requested;
        flow_.keys.clear();
        const size_t played = sounds.plays.size();
        Button(c.ordinal)->Click(c.shift);
        EXPECT_EQ(panel->shownCategory, c.shownAfter);
        EXPECT_EQ(panel->shiftOneShot, c.oneShot);
        ASSERT_EQ(sounds.plays.size(), played + 1);
        EXPECT_EQ(sounds.plays.back().name, c.sound);
        EXPECT_EQ(sounds.plays.back().volume, engine::EffectsVolume);
        if (c.key == 0) {
            EXPECT_TRUE(flow_.keys.empty());
        } else {
            ASSERT_EQ(flow_.keys.size(), 1u);
            EXPECT_EQ(flow_.keys[0].first, c.key);
        }
    }
    // While a sub-panel opened with Shift stays, a click without Shift gives no key; with Shift it does.
    panel->shiftOneShot = true;
    flow_.keys.clear();
    Button(3)->Click(0);
    EXPECT_TRUE(flow_.keys.empty());
    Button(3)->Click(1);
    ASSERT_EQ(flow_.keys.size(), 1u);
    EXPECT_EQ(flow_.keys[0], (std::pair<int32_t, int32_t>{IconKeyCode(3), 1}));
}

TEST_P(CommandPanelTest, TheButtonDrawsItsStateColumnOrItsOutline) {
    Build({{3, 0, 0, 36}, {5, 36, 0, 36}, {2, 72, 0, 36}});
    Icon(5).pictureNumber = 1;
    Icon(2).pictureNumber = 2;  // past the sheet's 16 rows: the right half's first row
    // The picture numbers were changed after the first build, and the buttons hold their own copy,
    // so they are built again.
    panel->BuildButtons();
    SetState(3, 1);
    SetState(5, 1);
    SetState(2, 1);
    panel->SetCategory(9);
    TCommButton* b = Button(5);
    ASSERT_TRUE(b->visible);
    ASSERT_TRUE(panel->buttonPictures->Activate()) << GameScreenPicture("Buttons.tga");
    struct Case {
        const char* name;
        uint8_t state, value;
        bool hovered, pressed;
        int32_t column;
    };
    // The sheet's columns are 0 disabled, 1 normal, 2 hovered, 3 marked and 4 pressed. A value
    // other than 0 looks pressed, and the last row shows that disabled wins over both hovering and
    // pressing.
    const Case cases[] = {
        {"normal", 1, 0, false, false, 1}, {"hover", 1, 0, true, false, 2},      {"marked", 3, 0, false, false, 3},
        {"pressed", 1, 0, false, true, 4}, {"value set", 1, 1, false, false, 4}, {"disabled", 2, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button's own copy is what gets painted, so the table and SetCategory are not needed
        // here.
        b->state.state = c.state;
        b->state.value = c.value;
        b->hovered = c.hovered;
        b->pressed = c.pressed;
        Paint();
        EXPECT_EQ(At(b->ScreenLeft() + 1, b->ScreenTop() + 1), Px(CellRgb(0, 1, c.column)));
        // The icon ends at its width.
        EXPECT_NE(At(b->ScreenLeft() + IconW, b->ScreenTop() + 1), Px(CellRgb(0, 1, c.column)));
    }
    const TCommButton* right = Button(2);
    // Picture 2 would start at y = 2 * 8 = 16, the sheet's height, so it wraps to the right half's
    // row 0; state 1 then picks column 1.
    EXPECT_EQ(At(right->ScreenLeft() + 1, right->ScreenTop() + 1), Px(CellRgb(1, 0, 1)));

    // Without a picture: the outline 5 pixels in, 2 thick, green, grey when disabled.
    TCommButton* bare = Button(3);
    bare->pictureNumber = -1;
    for (const auto& [state, colour] : {std::pair<uint8_t, uint32_t>{1, 0x008000}, {2, 0x404040}}) {
        bare->state.state = state;
        Paint();
        // The three pixels fix the outline's edge and thickness: (5, 5) is its corner, (6, 10) the
        // second pixel of its left side, and (4, 5) lies just outside.
        EXPECT_EQ(At(bare->ScreenLeft() + 5, bare->ScreenTop() + 5), Px(colour));
        EXPECT_EQ(At(bare->ScreenLeft() + 6, bare->ScreenTop() + 10), Px(colour));
        EXPECT_NE(At(bare->ScreenLeft() + 4, bare->ScreenTop() + 5), Px(colour));
        // The hot key "S" inside the outline, green, grey when disabled.
        const uint16_t key = Px(state == 1 ? 0x00CF00 : 0x606060);
        int32_t keyPixels = 0;
        // The search starts 7 pixels in, past the 5 of margin and the 2 of outline.
        for (int32_t y = 7; y < bare->height - 7; ++y)
            for (int32_t x = 7; x < bare->width - 7; ++x)
                keyPixels += At(bare->ScreenLeft() + x, bare->ScreenTop() + y) == key;
        // The count is a full letter cell, so exactly one letter is expected, drawn as a solid
        // block.
        EXPECT_EQ(keyPixels, dialog_test::LetterWidth * dialog_test::FontHeight);
    }
}

TEST_P(CommandPanelTest, TheHintHoldsTheCostAndFloatsOnlyAfterTheDelay) {
    Build({{3, 0, 0, 36}, {47, 36, 0, 36}});
    SetState(3, 2);
    Icon(3).state.extraText = u"no unit";
    SetState(47, 1);
    panel->SetCategory(9);
    // Category 14 comes last because it is the one that shows icon 47, the button hovered below.
    panel->SetCategory(14);
    EXPECT_EQ(Button(3)->BuildHint(), u"|Stop\r(no unit)");
    // The vehicle's cost after a line break, from the third character of the cost line.
    const world::MaterialAmounts none = world::VehicleCost(0, 0, 0, 0);
    // The formatted line begins with a line break and a space. Dropping these two characters
    // leaves "Cost 0/0/0", and the hint puts its own line break in front.
    const std::u16string line = core::FormatText(CostLineText, {none.cans, none.oil, none.aldurite});
    EXPECT_EQ(line, u"\r Cost 0/0/0");
    EXPECT_EQ(Button(47)->BuildHint(), Button(47)->caption + u"\rCost 0/0/0");

    LoadColours({{"ToolTip text", 0xF8F8F8}});
    // Hovering: the hint starts now and floats only once more than 500 ms passed.
    TCommButton* b = Button(47);
    shell::TDXEvent move;
    move.kind = shell::EventMouseMove;
    move.isMouse = 1;
    move.x = 3;
    move.y = 3;
    b->HandleEvent(move);
    EXPECT_EQ(shell::WidgetState.hover, b);
    // A start of 0 means that no hint is waiting, so the time stored here must be another number.
    ASSERT_NE(b->hintStart, 0u);
    clock_.Advance(500);
    b->Tick();
    EXPECT_NE(b->hintStart, 0u);
    EXPECT_EQ(shell::FloatingHint.Get(), nullptr);
    // At exactly 500 ms the hint still waits; this one millisecond makes it 501, and the tick then
    // creates the hint and sets the start back to 0.
    clock_.Advance(1);
    b->Tick();
    EXPECT_EQ(b->hintStart, 0u);
    EXPECT_NE(shell::FloatingHint.Get(), nullptr);
}

TEST_P(CommandPanelTest, AComboChoiceGoesToTheChoiceListsAndAsksForARefresh) {
    Build({});
    FactoryChoiceLists.lists[ChoiceList::Controls].entries = {{u"Manual", 1}, {u"Remote", 2}};
    shell::TDXImageComboBox* c = panel->combos[2];
    c->listBox->items = {u"Manual", u"Remote"};
    // The list box counts from 0 and the stored choice from 1, so selection 1 is expected as
    // choice 2. The box itself tells which list is written: combo 2 belongs to the controls.
    c->listBox->selection = 1;
    FactoryComboChanged(c);
    EXPECT_EQ(FactoryChoiceLists.lists[ChoiceList::Controls].choice, 2);
    EXPECT_TRUE(CommPanelRefreshRequested);
    // The turret box writes the weapons' choice.
    FactoryChoiceLists.lists[ChoiceList::Weapons].entries = {{u"Gun", 1}};
    panel->combos[4]->listBox->items = {u"Gun"};
    panel->combos[4]->listBox->selection = 0;
    FactoryComboChanged(panel->combos[4]);
    EXPECT_EQ(FactoryChoiceLists.lists[ChoiceList::Weapons].choice, 1);
}

// The tests take a parameter and run only when instantiated; with the single value true each runs
// once.
INSTANTIATE_TEST_SUITE_P(Screen565, CommandPanelTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame
