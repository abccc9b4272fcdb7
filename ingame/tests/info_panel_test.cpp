// The info panel on the dialogs' headless display: a fixture layout of every element it places, pictures of one
// distinct pixel value each, the block-letter font, and objects put straight into the object table. What it drew is
// read back from its canvas surface.
#include "ingame/screen/info_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "ingame/input/panel_model.h"
#include "ingame/screen/screen_cells.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/icon_tables.h"
#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_upgrades.h"
#include "world/world_reset.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

// Green at 31 of 31 in five bits, so the colour survives the screen's reduced depth. None of the
// fixture pictures uses this value, so a pixel found in it is lettering.
constexpr uint32_t TextColour = 0x00F800;

// One layout entry: position, then size. The face entries give a width and leave the height 0; the
// tests expect 20 for a width of 16, so the panel works out the height itself. Icon and bar
// entries carry a position alone.
struct Place {
    const char* name;
    int32_t x, y, w, h;
};
// Every place of the fixture layout.
constexpr Place Places[] = {
    {"IP Human Face", 10, 10, 16, 0},
    {"IP Human Desc1", 40, 4, 28, 6},
    {"IP Human Desc2", 40, 12, 36, 6},
    {"IP Human Line1", 100, 4, 60, 6},
    {"IP Human Line2", 100, 12, 60, 6},
    {"IP Human Line3", 100, 20, 60, 6},
    {"IP Human Line4", 100, 28, 60, 6},
    {"IP Human ParamsIcons", 10, 40, 0, 0},
    {"IP Human ParamsValues", 10, 46, 0, 0},
    {"IP Human SkillBars", 40, 60, 20, 16},
    {"IP Human SkillsIcons", 10, 60, 0, 0},
    {"IP Vehicle Face", 10, 10, 20, 0},
    {"IP VehicleDriver Face", 40, 10, 16, 0},
    {"IP Vehicle Desc1", 60, 4, 60, 6},
    {"IP Vehicle Desc2", 60, 12, 60, 6},
    {"IP Vehicle Desc3", 60, 20, 60, 6},
    {"IP Vehicle Desc4", 60, 28, 60, 6},
    {"IP Vehicle Desc5", 60, 36, 60, 6},
    {"IP Vehicle Line1", 100, 4, 60, 6},
    {"IP Vehicle Line2", 100, 12, 60, 6},
    {"IP Vehicle Line3", 100, 20, 60, 6},
    {"IP Vehicle Line4", 100, 28, 60, 6},
    {"IP Vehicle ParamsIcons", 10, 40, 0, 0},
    {"IP Vehicle ParamsValues", 10, 46, 0, 0},
    {"IP Building Face", 10, 10, 20, 0},
    {"IP Building Name", 40, 4, 60, 6},
    {"IP Icon Building Level", 40, 14, 0, 0},
    {"IP Building Level Value", 50, 14, 30, 6},
    {"IP Icon Building Defend", 40, 22, 0, 0},
    {"IP Building Defend Value", 50, 22, 30, 6},
    {"IP Icon Building Power", 40, 30, 0, 0},
    {"IP Building Power Value", 50, 30, 40, 6},
    {"IP Icon Building Occupation", 40, 38, 0, 0},
    {"IP Building Occupation Value", 50, 38, 40, 6},
    {"IP Building CommButtonsSize", 0, 0, 8, 4},
    {"IP ProgressBar Build", 10, 100, 0, 0},
    {"IP ProgressBar Upgrade", 10, 100, 0, 0},
    {"IP ProgressBar PlaceWeapon", 10, 100, 0, 0},
    {"IP ProgressBar Research", 10, 100, 0, 0},
    {"IP ProgressBar Construct", 10, 100, 0, 0},
    {"IP Building LabIcon1", 10, 110, 0, 0},
    {"IP Building LabIcon2", 20, 110, 0, 0},
    {"IP Building LabResIcon", 30, 110, 0, 0},
    {"IP Building LabResText1", 40, 110, 40, 6},
    {"IP Building LabResText2", 40, 118, 40, 12},
    {"IP Building FactoryExt1", 10, 120, 0, 0},
    {"IP Building FactoryExt2", 20, 120, 0, 0},
    {"IP Building FactoryExt3", 30, 120, 0, 0},
    {"IP Building FactoryExt4", 40, 120, 0, 0},
    {"IP Building FactoryExt5", 50, 120, 0, 0},
    {"IP Building FactoryVehicle", 10, 130, 0, 0},
    {"IP Building FactoryVehicleText1", 40, 130, 60, 6},
    {"IP Building FactoryVehicleText2", 40, 138, 60, 6},
    {"IP Building FactoryVehicleText3", 40, 146, 60, 6},
    {"IP Building FactoryQueue1", 110, 130, 0, 0},
    {"IP Building FactoryQueue2", 120, 130, 0, 0},
    {"IP Building FactoryQueue3", 130, 130, 0, 0},
    {"IP Building FactoryQueue4", 140, 130, 0, 0},
    {"IP Building FactoryQueue5", 150, 130, 0, 0},
    {"IP Building Desc1", 100, 40, 60, 6},
    {"IP Building Desc2", 100, 48, 60, 6},
    {"IP Building Desc3", 100, 56, 60, 6},
    {"IP Building Desc4", 100, 64, 60, 6},
    {"IP Building ParamsIcons", 10, 40, 0, 0},
    {"IP Building ParamsValues", 10, 46, 0, 0},
};

// Sizes matter as much as the values: the 16 pixels of Human SkillsIcons make four skill rows of
// 4, and the 50 pixels of ParamsIcons make five columns of 10, which the hot field test counts on.
struct Picture {
    const char* name;
    int32_t w, h;
    uint16_t value;  // a 5-5-5 word
};
// Pictures below "InfoPanel\": each one value, the progress bars' halves and the button rows apart.
constexpr Picture Pictures[] = {
    {"Human SkillBar", 20, 2, 0x0011}, {"Human SkillBarDouble", 20, 2, 0x0022}, {"Human SkillsIcons", 12, 16, 0x0033},
    {"ParamsIcons", 50, 5, 0x0044},    {"Building ParamsIcons", 30, 5, 0x0055}, {"Building Level", 6, 6, 0x0066},
    {"Building Defend", 6, 6, 0x0077}, {"Building Power", 6, 6, 0x0088},        {"Building Occupation", 6, 6, 0x0099},
};
// A progress bar picture holds two states on top of each other: the upper two pixel rows are the
// empty bar, the lower two the full one. Different values let a test measure where one ends and
// the other begins.
constexpr uint16_t BarEmpty = 0x0101;
constexpr uint16_t BarFull = 0x0202;
constexpr int32_t BarWidth = 40;
// Value of the stand-by picture the panel shows when a product has no picture of its own.
constexpr uint16_t NoneValue = 0x0303;
constexpr uint16_t ProductValue = 0x0404;
// Number of distinct icon rows in the small button picture, each 4 pixels high to match the 8 x 4
// of "IP Building CommButtonsSize".
constexpr int32_t ButtonRows = 64;
// Gives each icon row its own word, 0x1000 to 0x103F, which meets no other picture's value. A
// pixel read from the canvas therefore tells which row was copied.
uint16_t ButtonRowValue(int32_t row) {
    return static_cast<uint16_t>(0x1000 + row);
}

// One text per line, number and words parted by a tab. Texts 397, 398 and 399 differ in length (5,
// 2 and 4 letters) so that the progress bar test can tell by the drawn width which caption was
// chosen.
constexpr const char* PanelTexts =
    "360\tDriver\n363\tResearching\n366\tDefence\n367\tLevel\n368\tPower\n369\tPeople\n397\tUUUUU\n398\tBB\n"
    "399\tPPPP\n";

// Holds the panel under test and the helpers that fill the pack, make objects, send events and
// read pixels. A test sets the selection globals and objects first, then calls Show, then looks at
// the canvas or at the hot fields.
class InfoPanelTest : public DialogTest {
protected:
    // The order counts: the layout goes into the pack before LoadUIParams reads it, folder is set
    // before the first Put, which prefixes it, and the panel comes last, when its layout, colours,
    // texts and pictures are there.
    void SetUp() override {
        DialogTest::SetUp();
        world::ResetWorldState();
        world::PlayerSide = 1;
        // The three names get one colour, so TextIn works whichever of them the panel draws with.
        LoadColours({{"InfoPanel Text", static_cast<int32_t>(TextColour)},
                     {"InfoPanel 800 Text", static_cast<int32_t>(TextColour)},
                     {"InfoPanel 640 Text", static_cast<int32_t>(TextColour)}});
        core::LoadTextTable(core::BuildTextTable(PanelTexts, "fixture"), "fixture");
        std::string ui;
        // An entry is four lines: the name, two lines holding 1, and the rectangle. "IP Human
        // Face" ends in "10 10 16 0".
        for (const Place& p : Places)
            ui += std::string(p.name) + "\r\n1\r\n1\r\n" + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                  std::to_string(p.w) + " " + std::to_string(p.h) + "\r\n";
        pack_.Put(std::string(shell::UIParamsFileName), ui);
        shell::LoadUIParams();
        folder = InterfaceSizeFolder();
        // The background covers the whole 200 x 160 panel, so a pixel that still reads 0x0007
        // proves that nothing was drawn there.
        PutSolid("GameScreen\\InfoPanel.tga", 200, 160, 0x0007);
        for (const Picture& p : Pictures) PutSolid("InfoPanel\\" + std::string(p.name) + ".tga", p.w, p.h, p.value);
        for (const char* bar : {"Build", "Upgrade", "PlaceWeapon", "Research", "Construct"}) {
            // 40 x 4 pixels, row by row: the first 80 stay empty, and the fill from index 80
            // onwards makes the lower two rows full.
            std::vector<uint16_t> pixels(BarWidth * 4, BarEmpty);
            std::fill(pixels.begin() + BarWidth * 2, pixels.end(), BarFull);
            Put("InfoPanel\\ProgressBar " + std::string(bar) + ".tga", BarWidth, 4, pixels);
        }
        std::vector<uint16_t> buttons;
        // 256 pixel rows of 8, where row / 4 gives the icon row: pixel rows 0 to 3 hold 0x1000,
        // rows 4 to 7 hold 0x1001, and so on.
        for (int32_t row = 0; row < ButtonRows * 4; ++row) buttons.insert(buttons.end(), 8, ButtonRowValue(row / 4));
        Put("InfoPanel\\Buttons Small.tga", 8, ButtonRows * 4, buttons);
        // The one face picture in the pack at the start. Product pictures are left out, so that
        // the factory test sees the fallback first and adds the real picture later.
        PutSolid("InfoPanelFaces\\None.tga", 10, 8, NoneValue);
        savedIcons = shell::CommandIconTable;
        // Spreads the icons over the 64 rows, so that neighbouring icons show different words.
        // Icons 64 apart share a row. The table is global, hence the copy taken before.
        for (int32_t i = 0; i < static_cast<int32_t>(shell::CommandIconTable.size()); ++i)
            shell::CommandIconTable[static_cast<size_t>(i)].pictureNumber = i % ButtonRows;
        // The panel sits at the form's origin with the size of its background, so places in the
        // layout, canvas pixels and the event coordinates given to Move are the same numbers.
        panel = shell::TDXControl::Create<TInfoPanel>(form, 0, 0, 200, 160, "InfoPanel");
        SelectionInfo = {};
        InfoObjectCategory = 0;
    }
    // The tests write to globals, which outlive the fixture; they are put back here so that one
    // test's selection, names, rules or icons don't reach the next. The base class goes last,
    // mirroring SetUp.
    void TearDown() override {
        SelectionInfo = {};
        InfoObjectCategory = 0;
        world::BuildNames = {};
        world::TechNames = {};
        world::VehicleNames = {};
        world::DefBuildings = {};
        world::ResetWorldState();
        shell::CommandIconTable = savedIcons;
        DialogTest::TearDown();
    }

    // Stores a picture under the path the engine resolves for the current interface size. The name
    // is relative to that folder, and pixels must hold w * h words.
    void Put(const std::string& name, int32_t w, int32_t h, const std::vector<uint16_t>& pixels) {
        pack_.Put(engine::ResolveImagePath(folder + name),
                  fixtures::Tga16(static_cast<uint16_t>(w), static_cast<uint16_t>(h), pixels));
    }
    void PutSolid(const std::string& name, int32_t w, int32_t h, uint16_t value) {
        Put(name, w, h, std::vector<uint16_t>(static_cast<size_t>(w * h), value));
    }

    // Makes a record under a fixed number, which the tests later find again as its id. Lives start
    // at 1000 of 1000, so a test that sets 600 gets a ratio of 0.6.
    template <class T>
    T* Make(int32_t number, int32_t side) {
        T* o = world::NewNumberedRecord<T>(number);
        o->side = static_cast<uint8_t>(side);
        o->placed = true;
        o->lives = 1000;
        o->maxLives = 1000;
        return o;
    }
    // Sets just the subject and its kind. Description lines, skills and parameters must be in
    // SelectionInfo before the call, since the refresh draws from what stands there.
    void Show(const world::tmapobject& o) {
        SelectionInfo.subject = o.id;
        SelectionInfo.kind = o.kind;
        panel->Refresh(true);
    }

    // The canvas pixel (x, y) as the screen's word.
    uint16_t At(int32_t x, int32_t y) {
        // The surface is fetched anew at each call, so the answer reflects the latest drawing. The
        // index runs row by row: (10, 130) on a canvas 200 wide is 26010.
        const std::vector<uint16_t> pixels = Pixels(*panel->canvasSurface->surface);
        return pixels[static_cast<size_t>(y * panel->canvasSurface->width + x)];
    }
    // How many pixels from (x, y) rightwards hold the value.
    int32_t RunOf(int32_t x, int32_t y, uint16_t value) {
        const std::vector<uint16_t> pixels = Pixels(*panel->canvasSurface->surface);
        // Stops at the first other value or at the canvas edge. A result of 0 means the very first
        // pixel differs, which the tests use to prove that a bar is absent.
        int32_t n = 0;
        while (x + n < panel->canvasSurface->width &&
               pixels[static_cast<size_t>(y * panel->canvasSurface->width + x + n)] == value)
            ++n;
        return n;
    }
    // Whether a pixel of the text colour lies in the rectangle.
    bool TextIn(int32_t x, int32_t y, int32_t w, int32_t h) {
        const std::vector<uint16_t> pixels = Pixels(*panel->canvasSurface->surface);
        // A single pixel is enough, so a rectangle one column wide can pin down the exact end of a
        // text.
        for (int32_t row = y; row < y + h; ++row)
            for (int32_t column = x; column < x + w; ++column)
                if (pixels[static_cast<size_t>(row * panel->canvasSurface->width + column)] == Px(TextColour))
                    return true;
        return false;
    }
    // A screen word of a picture's 5-5-5 value.
    static uint16_t Word(uint16_t value555) {
        // Widens each 5-bit channel to eight bits and lets Px make the screen word, so the
        // comparison goes through the same conversion as other colours. 0x0404 has red 1 and blue
        // 4, giving 0x080020.
        const uint32_t r = ((value555 >> 10) & 31) << 3, g = ((value555 >> 5) & 31) << 3, b = (value555 & 31) << 3;
        return Px((r << 16) | (g << 8) | b);
    }
    // Looks for the key the panel itself used: progress bars are kept under their bare name,
    // product pictures with folder and extension.
    bool Cached(const std::string& name) const {
        for (const auto& [key, layer] : panel->pictureCache)
            if (key == name) return true;
        return false;
    }
    // Reads just the first hotFieldCount entries; what lies behind them in the array doesn't
    // belong to the current drawing.
    std::vector<uint8_t> FieldKinds() const {
        std::vector<uint8_t> kinds;
        for (int32_t i = 0; i < panel->hotFieldCount; ++i)
            kinds.push_back(panel->hotFields[static_cast<size_t>(i)].kind);
        return kinds;
    }
    // Hands the event straight to the panel, without passing through the form. With EventLeftDown
    // as the kind it is a click instead of a movement.
    void Move(int32_t x, int32_t y, uint8_t kind = shell::EventMouseMove) {
        shell::TDXEvent e;
        e.kind = kind;
        e.isMouse = 1;
        e.x = e.x2 = x;
        e.y = e.y2 = y;
        panel->HandleEvent(e);
    }

    // Picture folder of the interface size in use, put before each name by Put.
    std::string folder;
    TInfoPanel* panel = nullptr;
    // The icon table as it was before SetUp renumbered it, for TearDown to restore.
    std::array<shell::TCommandIcon, shell::CommandIconCount> savedIcons{};
};

// The ratios 0.6, 0.3 and 0.2 fall into the three colour bands. On the 16 pixels of the face's
// width they give 9.6, 4.8 and 3.2, rounded to 10, 5 and 3.
TEST_P(InfoPanelTest, LifeBarTakesItsColourAndLengthFromTheLivesRatio) {
    struct Case {
        int32_t lives;
        uint32_t colour;
        int32_t fill;  // round(16 x ratio)
    };
    for (const Case& c : {Case{600, LifeBarGreen, 10}, Case{300, LifeBarYellow, 5}, Case{200, LifeBarRed, 3}}) {
        // Each case makes human 1 again, so the table is emptied first.
        world::ResetWorldState();
        world::PlayerSide = 1;
        auto* h = Make<world::tclovek>(1, 1);
        h->lives = c.lives;
        Show(*h);
        // The face at (10, 10), 16 wide: the bar's box (9, 6) 18 x 5 in black, its inside from (10, 7).
        SCOPED_TRACE(c.lives);
        EXPECT_EQ(At(9, 6), Px(0));
        EXPECT_EQ(At(26, 10), Px(0));
        for (int32_t row = 7; row <= 9; ++row) {
            EXPECT_EQ(RunOf(10, row, Px(c.colour)), c.fill);
            // The pixel right after the fill must be black: the remaining length shows the box,
            // not the colour.
            EXPECT_EQ(At(10 + c.fill, row), Px(0));
        }
        EXPECT_EQ(At(9, 8), Px(0));
    }
}

// The bar picture is 20 wide and a level counts in tenths: levels 0, 3, 10 and 7 give 0, 6, 20 and
// 14 pixels. The class skill is 3, so the third row takes the other picture.
TEST_P(InfoPanelTest, SkillBarsShowTenthsAndTheClassSkillFromTheDoublePicture) {
    auto* h = Make<world::tclovek>(1, 1);
    h->humanClass = 3;
    SelectionInfo.skillLevels = {0, 3, 10, 7};
    SelectionInfo.classSkill = 3;
    Show(*h);
    // Rows of 4 pixels from (40, 60).
    EXPECT_EQ(RunOf(40, 60, Word(0x0011)), 0);
    EXPECT_EQ(RunOf(40, 64, Word(0x0011)), 6);
    EXPECT_EQ(RunOf(40, 68, Word(0x0022)), 20);
    EXPECT_EQ(RunOf(40, 72, Word(0x0011)), 14);
    // The bar picture is two pixels high, so its second row must be drawn as well.
    EXPECT_EQ(RunOf(40, 69, Word(0x0022)), 20);
    // The class skill's icon row again from the second column.
    EXPECT_EQ(At(10, 68), Word(0x0033));
}

// The animal belongs to side 0. Seen by player 1 it shows no parameters; seen by player 0, its own
// side, it shows the five of them. The missing first line and skill bars hold in both runs.
TEST_P(InfoPanelTest, WildCreatureShowsNoSkillsNoFirstLineAndParametersOnlyOfThePlayersSide) {
    for (const int32_t player : {1, 0}) {
        world::ResetWorldState();
        world::PlayerSide = player;
        auto* t = Make<world::tclovek>(1, 0);
        t->humanClass = 12;  // a tiger
        SelectionInfo = {};
        SelectionInfo.descriptionLines = {u"Tiger", u"Beast"};
        // Levels above zero, so that an absent bar comes from the creature's class and not from an
        // empty skill.
        SelectionInfo.skillLevels = {5, 5, 5, 5};
        Show(*t);
        SCOPED_TRACE(player);
        EXPECT_FALSE(TextIn(40, 4, 36, 6)) << "first line";
        EXPECT_TRUE(TextIn(40, 12, 36, 6)) << "second line";
        EXPECT_EQ(RunOf(40, 64, Word(0x0011)), 0) << "skill bar";
        const std::vector<uint8_t> kinds = FieldKinds();
        const bool parameters = std::count(kinds.begin(), kinds.end(), InfoFieldKind::Parameter) == 5;
        EXPECT_EQ(parameters, player == 0);
        EXPECT_EQ(At(10, 40) == Word(0x0044), player == 0);
    }
}

TEST_P(InfoPanelTest, HumanHotFieldsAndTheHoverOfAParameter) {
    auto* h = Make<world::tclovek>(1, 1);
    h->humanClass = 1;
    SelectionInfo.descriptionLines = {u"Ann Bartholomew", u"Soldier"};
    SelectionInfo.classSkill = 1;
    // Index 1 holds the second parameter: hot field values count from 1, the array from 0. The
    // other parameters stay empty, so text in the four lines can come just from this one.
    SelectionInfo.parameters[1] = {world::InfoCell{u"A", u"1"}, world::InfoCell{u"B", u"2"},
                                   world::InfoCell{u"C", u"3"}, world::InfoCell{u"D", u"4"}};
    Show(*h);
    struct Field {
        int32_t x, y, w, h;
        uint8_t kind;
        int32_t value;
    };
    // The cut first line (shortened to "A. Bartholomew" and "Bartholomew", which is still 44 wide), the five parameters
    // (columns of 10 from the icons' top to the values' bottom), the face (16 x 20), the four skill rows (icons to the
    // bars' end).
    const std::vector<Field> expected = {
        {40, 4, 28, 6, 4, 0},   {10, 40, 10, 12, 2, 1}, {20, 40, 10, 12, 2, 2}, {30, 40, 10, 12, 2, 3},
        {40, 40, 10, 12, 2, 4}, {50, 40, 10, 12, 2, 5}, {10, 10, 16, 20, 0, 0}, {10, 60, 50, 4, 1, 1},
        {10, 64, 50, 4, 1, 2},  {10, 68, 50, 4, 1, 3},  {10, 72, 50, 4, 1, 4},
    };
    // An assertion that ends the test, because the loop below indexes both lists in step. The
    // order of the fields is part of what is checked.
    ASSERT_EQ(panel->hotFieldCount, static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const InfoHotField& f = panel->hotFields[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(f.x, expected[i].x);
        EXPECT_EQ(f.y, expected[i].y);
        EXPECT_EQ(f.width, expected[i].w);
        EXPECT_EQ(f.height, expected[i].h);
        EXPECT_EQ(f.kind, expected[i].kind);
        EXPECT_EQ(f.value, expected[i].value);
    }
    // The hint keeps the full name although the line itself was shortened to fit 28 pixels.
    EXPECT_EQ(panel->hotFields[0].hint, u"Ann Bartholomew");

    EXPECT_FALSE(TextIn(100, 4, 60, 32));
    // Column 2 spans x 20 to 29 and y 40 to 51, so y 45 lies on the icon and y 47, tried next, on
    // the value below it. Both belong to one field.
    Move(25, 45);  // parameter 2
    EXPECT_EQ(panel->hoverMode, InfoFieldKind::Parameter);
    EXPECT_EQ(panel->hoverValue, 2);
    for (int32_t line = 0; line < 4; ++line) EXPECT_TRUE(TextIn(100, 4 + 8 * line, 60, 6)) << line;
    EXPECT_FALSE(TextIn(40, 4, 36, 14)) << "the description lines give way";
    Move(25, 47);
    EXPECT_TRUE(TextIn(100, 4, 60, 6)) << "still over the field";
    // Leaving the field must undo the hover: the four lines vanish and the description returns
    // without another Show.
    Move(190, 150);  // over nothing
    EXPECT_EQ(panel->hoverMode, 0);
    EXPECT_FALSE(TextIn(100, 4, 60, 32));
    EXPECT_TRUE(TextIn(40, 4, 36, 6));
}

// Without a driver the place at (40, 10) must neither show nor react. Once a driver sits inside,
// the same click at (45, 15) finds a field there and selects him.
TEST_P(InfoPanelTest, VehicleDriverFace) {
    auto* v = Make<world::tvehicle>(1, 1);
    v->control = world::VehicleControl::Manual;
    Show(*v);
    EXPECT_EQ(panel->driverObject, -1);
    const std::vector<uint8_t> kinds = FieldKinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), InfoFieldKind::DriverFace), 0);
    Move(45, 15, shell::EventLeftDown);
    EXPECT_EQ(panel->hoverMode, 0) << "nothing lies there";

    auto* d = Make<world::tclovek>(2, 1);
    // The link is set in both directions, vehicle to driver and driver to container, and the
    // second Show rebuilds the hot fields from it.
    v->driver = d;
    d->container = v;
    Show(*v);
    EXPECT_EQ(panel->driverObject, 2);
    int32_t driverField = -1;
    for (int32_t i = 0; i < panel->hotFieldCount; ++i)
        if (panel->hotFields[static_cast<size_t>(i)].kind == InfoFieldKind::DriverFace) driverField = i;
    ASSERT_GE(driverField, 0);
    const InfoHotField& f = panel->hotFields[static_cast<size_t>(driverField)];
    EXPECT_EQ(f.hint, u"Driver");
    EXPECT_EQ(f.x, 40);
    EXPECT_EQ(f.width, 16);
    EXPECT_EQ(f.height, 20);
    Move(45, 15, shell::EventLeftDown);
    EXPECT_EQ(panel->hoverMode, InfoFieldKind::DriverFace);
    EXPECT_TRUE(d->selected) << "the click selects the driver";
}

TEST_P(InfoPanelTest, RemoteVehicleGetsTheRemoteIconOverItsFace) {
    auto* v = Make<world::tvehicle>(1, 1);
    v->control = world::VehicleControl::Remote;
    Show(*v);
    // The expected row is looked up through the icon table, since SetUp renumbered the pictures.
    const int32_t row = shell::CommandIconTable[static_cast<size_t>(shell::FindIcon(RemoteControlIcon))].pictureNumber;
    // The icon's four rows from (10, 10); the life bar's bottom border covers the first.
    EXPECT_EQ(At(10, 10), Px(0));
    EXPECT_EQ(At(10, 11), Word(ButtonRowValue(row)));
    // The icon is 8 x 4 from (10, 10), so (17, 13) is its last pixel and (18, 13) already lies
    // outside.
    EXPECT_EQ(At(17, 13), Word(ButtonRowValue(row)));
    EXPECT_NE(At(18, 13), Word(ButtonRowValue(row)));
}

// Activity 18 appears twice with different types: type 5 was upgraded from nothing and gets the
// build bar, type 6 comes from kind 3 and gets the upgrade bar. Activity 37 on type 5 picks the
// weapon bar.
TEST_P(InfoPanelTest, BuildingProgressBarByActivityAndType) {
    struct Case {
        int32_t type;
        uint32_t activity;
        const char* bar;
        int32_t captionLetters;
    };
    for (const Case& c : {Case{5, 18, "ProgressBar Build", 2}, Case{6, 18, "ProgressBar Upgrade", 5},
                          Case{5, 37, "ProgressBar PlaceWeapon", 4}}) {
        world::ResetWorldState();  // the rules too
        world::DefBuildings.building[5].kind = 3;
        world::DefBuildings.building[5].upgradedFrom = -1;
        world::DefBuildings.building[6].kind = 4;
        world::DefBuildings.building[6].upgradedFrom = 3;
        // Without this a bar loaded by an earlier case would still be cached, and Cached would
        // prove nothing about the present one.
        panel->ClearPictureCache();
        auto* b = Make<world::tbuilding>(1, 1);
        b->buildingType = static_cast<uint8_t>(c.type);
        b->activity = c.activity;
        // The first value is the whole and the second the part done: 25 of 100 on a bar 40 wide
        // makes 10 full pixels.
        b->activityValue1 = 100;
        b->activityValue2 = 25;
        Show(*b);
        SCOPED_TRACE(c.bar);
        EXPECT_TRUE(Cached(c.bar));
        // A quarter done: 10 of 40 from the full half, the rest empty; the caption one line above.
        EXPECT_EQ(RunOf(10, 100, Word(BarFull)), 10);
        EXPECT_EQ(RunOf(20, 100, Word(BarEmpty)), 30);
        // Letters are 4 pixels wide, so two letters from x 10 end at column 17. That column must
        // hold ink and column 18 none, which fixes the caption's length.
        EXPECT_TRUE(TextIn(10 + 4 * c.captionLetters - 1, 94, 1, 6));
        EXPECT_FALSE(TextIn(10 + 4 * c.captionLetters, 94, 1, 6));
    }
}

// Runs the same factory twice, first without a product picture and without repeat, then with both,
// to show the fallback and the repeat icon separately.
TEST_P(InfoPanelTest, FactoryQueuePictures) {
    world::DefBuildings.building[5].kind = 3;
    auto* f = Make<world::tbuilding>(1, 1);
    f->buildingType = 5;
    f->nation = 1;
    f->activity = 23;
    // The four parts of the product in progress; they become the four two-digit numbers of the
    // picture's name, here 03-02-01-04.
    f->research[1] = 3, f->research[2] = 2, f->research[3] = 1, f->research[4] = 4;
    world::OrderNode* empty = world::AddOrder(*f, false);
    empty->letter = 'j';
    // Set by hand, because Show fills in the subject and kind but not the category.
    InfoObjectCategory = 14;
    EXPECT_EQ(ProductPictureName(1, 3, 2, 1, 4), "InfoPanelFaces\\vehimg-u-03-02-01-04.tga");
    Show(*f);
    EXPECT_TRUE(Cached("InfoPanelFaces\\None.tga"));
    // The name that wasn't found must not enter the cache; the stand-by picture is kept under its
    // own name.
    EXPECT_FALSE(Cached("InfoPanelFaces\\vehimg-u-03-02-01-04.tga"));
    EXPECT_EQ(At(10, 130), Word(NoneValue));
    const int32_t emptyRow =
        shell::CommandIconTable[static_cast<size_t>(shell::FindIcon(EmptyQueueIcon))].pictureNumber;
    EXPECT_EQ(At(110, 130), Word(ButtonRowValue(emptyRow)));
    // The queue has one order, so the second slot still shows the background.
    EXPECT_EQ(At(120, 130), Word(0x0007)) << "no repeat icon";

    empty->repeat = true;  // the first order repeats
    // The picture now exists in the pack, and the cache is cleared so that the next drawing looks
    // its pictures up afresh.
    PutSolid("InfoPanelFaces\\vehimg-u-03-02-01-04.tga", 10, 8, ProductValue);
    panel->ClearPictureCache();
    Show(*f);
    EXPECT_TRUE(Cached("InfoPanelFaces\\vehimg-u-03-02-01-04.tga"));
    EXPECT_EQ(At(10, 130), Word(ProductValue));
    const int32_t repeatRow =
        shell::CommandIconTable[static_cast<size_t>(shell::FindIcon(RepeatOrderIcon))].pictureNumber;
    EXPECT_EQ(At(120, 130), Word(ButtonRowValue(repeatRow)));
}

// A negative param1 stands for a module: -11 leads to module 11, whose name in BuildNames becomes
// the hint and whose icon fills the first queue slot.
TEST_P(InfoPanelTest, LabQueueEntryBelowZeroShowsTheModuleKindsIcon) {
    world::DefBuildings.building[5].kind = 8;
    world::BuildNames[11] = u"Opto";
    auto* lab = Make<world::tbuilding>(1, 1);
    lab->buildingType = 5;
    world::OrderNode* module = world::AddOrder(*lab, false);
    module->letter = 'i';
    module->param1 = -11;
    InfoObjectCategory = 18;
    Show(*lab);
    const int32_t row = shell::CommandIconTable[static_cast<size_t>(shell::FindIcon(161))].pictureNumber;
    EXPECT_EQ(At(110, 130), Word(ButtonRowValue(row)));
    bool hinted = false;
    // Any field may carry the hint; its position in the list is not part of this test.
    for (int32_t i = 0; i < panel->hotFieldCount; ++i)
        hinted |= panel->hotFields[static_cast<size_t>(i)].hint == u"Opto";
    EXPECT_TRUE(hinted);
}

// Calls the text functions directly, without drawing. In the rules a positive power is consumption
// and a negative one production; the text shows the current amount over the full one, without the
// sign.
TEST_P(InfoPanelTest, BuildingLevelAndPowerTexts) {
    world::DefBuildings.building[5].kind = 1;
    world::DefBuildings.building[5].power = 20;  // a consumer
    world::DefBuildings.building[6].kind = 0;
    world::DefBuildings.building[6].power = -30;  // a plant
    auto* consumer = Make<world::tbuilding>(1, 1);
    consumer->buildingType = 5;
    consumer->level = 2;
    auto* plant = Make<world::tbuilding>(2, 1);
    plant->buildingType = 6;
    EXPECT_EQ(BuildingLevelText(*consumer), u"2");
    // For a building of side 1 the bonus is read from level[0]. It is appended as "+3", while a
    // bonus of zero leaves the plain level.
    world::Upgrades[LevelBonusUpgrade].level[0] = 3;
    EXPECT_EQ(BuildingLevelText(*consumer), u"2+3");
    EXPECT_EQ(BuildingPowerText(*consumer), u"0/20");
    consumer->activity = 23;
    // The activity decides the first number: a working consumer goes from 0/20 to 20/20, a
    // generating plant from 0/30 to 30/30.
    EXPECT_EQ(BuildingPowerText(*consumer), u"20/20");
    EXPECT_EQ(BuildingPowerText(*plant), u"0/30");
    plant->activity = 28;  // generating
    EXPECT_EQ(BuildingPowerText(*plant), u"30/30");
    // A type that neither uses nor makes power gets an empty text instead of "0/0".
    world::DefBuildings.building[6].power = 0;
    EXPECT_EQ(BuildingPowerText(*plant), u"");
}

// The subject is set by hand instead of through Show, which would refresh at once. The hot field
// count starts at 0 and so reveals whether the call has drawn the panel.
TEST_P(InfoPanelTest, TakingTheRefreshRequestClearsIt) {
    auto* h = Make<world::tclovek>(1, 1);
    SelectionInfo.subject = h->id;
    SelectionInfo.kind = h->kind;
    InfoAnimate = false;
    world::InfoRefreshPending = false;
    EXPECT_FALSE(panel->TakeRefreshRequest());
    EXPECT_EQ(panel->hotFieldCount, 0);
    world::InfoRefreshPending = true;
    EXPECT_TRUE(panel->TakeRefreshRequest());
    EXPECT_FALSE(world::InfoRefreshPending);
    EXPECT_GT(panel->hotFieldCount, 0);
    InfoAnimate = true;
    // The pending flag is already clear here, so the animation alone must cause the refresh.
    EXPECT_TRUE(panel->TakeRefreshRequest()) << "every frame while the model animates";
    // TearDown doesn't touch this flag, so the test puts it back itself.
    InfoAnimate = false;
}

// The search starts after the main selected unit and wraps round. With main 3 and levels 9, 7, 7,
// 2, 9, unit 5 is met before unit 1 and wins the tie. With main 2 and levels 5, 8, 1, 8, 2 the
// equal unit 4 is preferred to the main itself.
TEST_P(InfoPanelTest, BestUnitForASkill) {
    // Humans 1..5 of the player's side with these levels in skill 2; 6 is of another side with 10.
    struct Case {
        const char* what;
        int32_t main;  // 0 none
        std::vector<int32_t> levels;
        int32_t best;  // 0 none
    };
    const std::vector<Case> cases = {
        {"no main: the first of the best", 0, {3, 7, 7, 2, 1}, 2},
        {"scan wraps after the main", 3, {9, 7, 7, 2, 9}, 5},
        {"the main is best: the first equal after it", 2, {5, 8, 1, 8, 2}, 4},
        {"an equal before the main is remembered after the wrap", 4, {6, 1, 1, 6, 1}, 1},
        {"the main alone", 1, {4, 0, 0, 0, 0}, 1},
        {"nobody skilled is still remembered", 0, {0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        world::ResetWorldState();
        world::PlayerSide = 1;
        for (int32_t n = 1; n <= 5; ++n)
            Make<world::tclovek>(n, 1)->skillLevel[2] = static_cast<uint8_t>(c.levels[n - 1]);
        // Its level of 10 beats each level in the cases, so it would be returned if the search
        // ignored the side.
        Make<world::tclovek>(6, 2)->skillLevel[2] = 10;
        // Looked up after the units are made, as the number has no object before that.
        world::MainSelectedObject = c.main != 0 ? world::ObjectAt(c.main) : nullptr;
        const world::tmapobject* best = BestUnitForSkill(2);
        EXPECT_EQ(best != nullptr ? best->id : 0, c.best) << c.what;
    }
    // Cleared before TearDown resets the world, so that the pointer doesn't outlive the unit it
    // points to.
    world::MainSelectedObject = nullptr;
}

// Parameterised tests run only when instantiated; this runs each of them once, with false as the
// parameter.
INSTANTIATE_TEST_SUITE_P(Screen555, InfoPanelTest, ::testing::Values(false));

}  // namespace
}  // namespace ingame
