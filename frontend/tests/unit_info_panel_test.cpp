// The unit info panel in a test form on the dialogs' headless display: a look whose four templates at the widths
// 1024 and 800 place every element the panel reads, pictures of one solid colour each, objects put straight into the
// object table. What the panel painted is read back from the screen; it stands at the screen's top-left corner.
#include "frontend/unit_info_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text_sources.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "frontend/between_mission_cells.h"
#include "frontend/tests/frontend_fixture.h"
#include "shell/dx_widgets.h"
#include "shell/face_pictures.h"
#include "shell/floating_hint.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_people.h"
#include "world/rules_upgrades.h"
#include "world/skills.h"
#include "world/unit_info_texts.h"
#include "world/world_reset.h"

namespace frontend::test::unit_info {
namespace {

// One entry per line: the number, a tab, the text. SetUp appends this to the fixture's own texts
// before the table is built, so the hover tests can expect literal words such as "Gain" for 670.
constexpr const char* PanelTexts =
    "666\tCombat\n667\tMechanics\n668\tEngineering\n669\tScience\n670\tGain\n671\tExperience\n";

// The pictures below "Amer\edit\special\" (5-5-5 words), with their sizes.
struct SolidFile {
    // The name is relative to the special folder; SetUp adds the folder in front and resolves the
    // path before the picture goes into the pack.
    std::string name;
    int32_t width, height;
    // This one word fills the whole picture. A run of it on the screen therefore tells both which
    // picture was painted and how many of its pixels.
    uint16_t value;
};
// The words must stay distinct from each other and from 0, the colour Frame clears to; otherwise
// RunOf would run on from one bar into the next or into the background.
constexpr uint16_t AktOld = 0x0401, AktNew = 0x0802, Old = 0x0C03, OldNew = 0x1004, OldRel = 0x1405, Plain = 0x1806;
constexpr uint16_t Green = 0x03E0, Yellow = 0x7FE0, Red = 0x7C00;
constexpr uint16_t LevelFull = 0x2007, LevelEmpty = 0x2408;
// A level 10 bar is thus the whole picture, 10 x 5 = 50, which is also the width of the "skill"
// element.
constexpr int32_t BarWidth = 50;  // 5 pixels a level
constexpr int32_t LevelBarWidth = 40;
// The life pictures are 64 wide, more than either "lives1" element (61 or 63). That lets a test
// tell a bar cut to the element's width from one that shows the whole picture.
std::vector<SolidFile> SpecialFiles() {
    std::vector<SolidFile> files = {{"human skillbardoubleaktold.tga", BarWidth, 4, AktOld},
                                    {"human skillbardoubleaktnew.tga", BarWidth, 4, AktNew},
                                    {"human skillbardoubleold.tga", BarWidth, 4, Old},
                                    {"human skillbardoubleoldnew.tga", BarWidth, 4, OldNew},
                                    {"human skillbardoubleoldrel.tga", BarWidth, 4, OldRel},
                                    {"human skillBar.tga", BarWidth, 4, Plain},
                                    {"lifeg.tga", 64, 3, Green},
                                    {"lifey.tga", 64, 3, Yellow},
                                    {"lifer.tga", 64, 3, Red}};
    // Both widths get the same sizes and words, so what a test expects of the bars does not depend
    // on the width in use.
    for (const char* width : {"1024", "800"}) {
        files.push_back({std::string(width) + "levelbar.tga", LevelBarWidth, 4, LevelFull});
        files.push_back({std::string(width) + "levelbarempty.tga", LevelBarWidth, 4, LevelEmpty});
        // The icon word starts again for each width and rises by one per icon: cmb 0x2809, eng
        // 0x280A, mch 0x280B, sci 0x280C. This order is the order of the skill rows, and the icon
        // check counts on it.
        uint16_t icon = 0x2809;
        for (const char* p : {"cmb", "eng", "mch", "sci"})
            files.push_back({std::string(width) + "infoicon" + p + ".tga", 8, 8, icon++});
    }
    return files;
}

// The layout of the templates (the same at both widths but for the window: 8 x 8 at 1024, 6 x 6 at 800):
//   hint n (100, 10 n) 60 x 6 and hintnum n (170, 10 n) 40 x 6, in "Label text"; number n (100 + 20 (n - 1), 70)
//   16 x 8; the portrait "picture1" (10, 10) 20 x 25 with its life bar "lives1" (10, 40), 61 wide for a human and a
//   vehicle and 63 for a building; the driver "picture2" (40, 10) 16 x 20 and "lives2" (40, 50) 30 x 3; the skill
//   rows "skill" (40, 100) 50 x 10; the profession icons "prof" n at (30, 100 + 10 (n - 1)), in skill mode the
//   buttons "sbtn" (10 x 8) at (20, 100 + 10 (n - 1)); the experience bars "expbar" (100, 100) 40 x 4, the labels
//   "exp+" (150, 100) 20 x 8 and "expvalue" (175, 100) 40 x 8.
constexpr int32_t SkillX = 40, SkillY = 100, SkillStep = 10;
constexpr int32_t LivesX = 10, LivesY = 40;
constexpr int32_t ExpBarX = 100;

// Stands in for the dialog that owns the panel. It only records the command numbers sent to it, in
// order, so a test can compare the whole list and also notice a command that should not have come.
class TestForm : public shell::TDXForm {
public:
    void Command(int32_t id) override { commands.push_back(id); }
    std::vector<int32_t> commands;
};

// Holds one owner form with one panel on it, both at (0, 0), so template positions, panel
// positions and screen positions are the same numbers throughout the tests.
class UnitInfoPanelTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        LoadColours({{"ToolTip text", 0x000000}});
        world::ResetWorldState();
        // The same side that Make gives to its objects, so they are the player's own.
        world::PlayerSide = 1;
        std::string texts = PanelTexts;
        core::LoadTextTable(core::BuildTextTable(std::string(FrontendTexts) + texts, "fixture"), "fixture");
        fixtures::WidgetLook look = FrontendLook();
        // The two window pictures differ in size on purpose: the width of a panel window shows
        // from which screen width's template it was loaded.
        look.SolidPicture("iwin1024", 8, 8);
        look.SolidPicture("iwin800", 6, 6);
        for (const char* suffix : {"", " click", " over", " disable"})
            look.SolidPicture(std::string("sbtn") + suffix, 10, 8);
        for (const char* width : {"1024", "800"}) {
            // The template names carry the screen width in front, so each of the four kinds is
            // entered once as "1024..." and once as "800...".
            for (const char* name : {HumanTemplate, VehicleTemplate, BuildingTemplate, HumanSkillTemplate})
                look.Template(std::string(width) + name).elements = Elements(width, name);
        }
        // The look has to be in the pack before LoadLook, which reads it from there.
        look.PutInto(pack_);
        LoadLook(1);
        for (const SolidFile& f : SpecialFiles())
            pack_.Put(engine::ResolveImagePath("Amer\\edit\\special\\" + f.name),
                      fixtures::Tga16(static_cast<uint16_t>(f.width), static_cast<uint16_t>(f.height),
                                      std::vector<uint16_t>(static_cast<size_t>(f.width * f.height), f.value)));
        // Every read of the panel's pictures is counted.
        previousReader_ = core::SetGamePakEntryReader([this](std::string_view name) {
            // Only names in a "\special\" folder count, so reads of window or button pictures
            // leave the number alone. The name is then passed to the reader that was set before,
            // which does the real reading.
            if (name.find("\\special\\") != std::string_view::npos) ++pictureReads;
            return previousReader_(name);
        });
        // Set before the panel exists, so its first load takes the templates that begin with
        // "1024".
        engine::DisplayState.screenWidth = 1024;
        owner = shell::TDXControl::Create<TestForm>(shell::WidgetState.desktop, 0, 0, 640, 480, "Owner");
        owner->Show();
        panel = shell::TDXControl::Create<TInfo>(owner, 0, 0, 300, 200, "TeamFormInfoPanel");
    }
    void TearDown() override {
        // The counting reader holds a pointer to this test object, so it must be taken out before
        // the object goes away; a later read through it would use freed memory.
        core::SetGamePakEntryReader(previousReader_);
        ResetBetweenMissionCells();
        shell::FreeAllFaceImages();
        // The rule tables are globals that the tests write to directly. They are emptied here so
        // that one test's types, names and upgrades cannot reach the next.
        world::DefBuildings = {};
        world::DefHuman = {};
        world::BuildNames = {};
        world::Upgrades = {};
        world::ResetWorldState();
        FrontendTest::TearDown();
    }

    static std::vector<fixtures::LookElement> Elements(const std::string& width, const std::string& templateName) {
        // Builds a plain element without a picture. All of them get the same text colour,
        // including the areas that hold no text.
        auto area = [](const char* kind, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
            fixtures::LookElement e;
            e.kind = kind;
            e.name = name;
            e.x = x;
            e.y = y;
            e.width = w;
            e.height = h;
            e.colour = "Label text";
            return e;
        };
        std::vector<fixtures::LookElement> elements;
        // No size is given: the window takes the size of its picture, 8 x 8 or 6 x 6, which the
        // width change test relies on.
        fixtures::LookElement window;
        window.kind = "Frame";
        window.name = "window";
        window.picture = "iwin" + width;
        elements.push_back(window);
        // Hint rows are numbered from 1 and stand 10 apart, from y 10 to 50. The number fields
        // share one line instead, at x 100, 120, 140, 160 and 180.
        for (int32_t n = 1; n <= 5; ++n) {
            const std::string number = std::to_string(n);
            elements.push_back(area("Text", "hint" + number, 100, 10 * n, 60, 6));
            elements.push_back(area("Text", "hintnum" + number, 170, 10 * n, 40, 6));
            elements.push_back(area("Text", "number" + number, 100 + 20 * (n - 1), 70, 16, 8));
        }
        const bool building = templateName == BuildingTemplate;
        elements.push_back(area("Area", "picture1", 10, 10, 20, 25));
        // Both widths are odd so that half lives give a half pixel: 61 / 2 = 30.5 and 63 / 2 =
        // 31.5. One rounds down and the other up when halves go to the even number.
        elements.push_back(area("Area", "lives1", LivesX, LivesY, building ? 63 : 61, 3));
        elements.push_back(area("Area", "picture2", 40, 10, 16, 20));
        elements.push_back(area("Area", "lives2", 40, 50, 30, 3));
        elements.push_back(area("Area", "skill", SkillX, SkillY, 50, SkillStep));
        elements.push_back(area("Area", "expbar", ExpBarX, SkillY, LevelBarWidth, 4));
        elements.push_back(area("Text", "exp+", 150, SkillY, 20, 8));
        elements.push_back(area("Text", "expvalue", 175, SkillY, 40, 8));
        for (int32_t n = 1; n <= 4; ++n) {
            // The same names "prof1" to "prof4" are buttons in the skill template and plain areas
            // in the others. The button gets its size from the "sbtn" picture.
            if (templateName == HumanSkillTemplate) {
                fixtures::LookElement button;
                button.kind = "Button";
                button.name = "prof" + std::to_string(n);
                button.x = 20;
                button.y = SkillY + SkillStep * (n - 1);
                button.picture = "sbtn";
                elements.push_back(button);
            } else {
                // Only the position matters here; the icon that is shown has the 8 x 8 size of its
                // picture, not 1 x 1.
                elements.push_back(area("Area", "prof" + std::to_string(n), 30, SkillY + SkillStep * (n - 1), 1, 1));
            }
        }
        return elements;
    }

    template <class T>
    T* Make(int32_t number) {
        // The number is the object's place in the object table, so objects alive at the same time
        // in one test need different numbers.
        T* o = world::NewNumberedRecord<T>(number);
        o->side = 1;
        o->placed = true;
        // Full lives by default: the bar is green unless a test lowers them.
        o->lives = 1000;
        o->maxLives = 1000;
        return o;
    }
    // A human of class 3 (a mechanic's class type) with skill levels and experience.
    world::tclovek* MakeHuman(int32_t number, std::array<int32_t, 4> levels, std::array<int32_t, 4> experience = {}) {
        // The class type picks which skill is the human's own: type 3 goes with skill 3, so its
        // row gets the "aktold" picture and its icon shows.
        world::DefHuman.humanClass[3].classType = 3;
        auto* h = Make<world::tclovek>(number);
        h->humanClass = 3;
        // The record's skill arrays are used from index 1, the given lists from 0, so the first
        // number in the list belongs to skill 1.
        for (int32_t k = 1; k <= 4; ++k) {
            h->skillLevel[k] = static_cast<uint8_t>(levels[static_cast<size_t>(k - 1)]);
            h->experience[k] = experience[static_cast<size_t>(k - 1)];
        }
        return h;
    }

    // Shows the object and draws one frame over a screen of colour 0.
    void ShowAndDraw(world::tmapobject* object) {
        // The object is set before the layout is reset, and only then is a frame drawn, so the
        // frame already shows the new object's kind of template.
        panel->shownObject = object;
        panel->ResetLayout();
        Frame();
    }
    void Frame() {
        // The back buffer is cleared first, because a bar left from the previous frame would
        // otherwise be counted as painted in this one.
        engine::TSurf* back = engine::DisplayState.back;
        if (back->Lock()) {
            back->FillBox(0, 0, back->width, back->height, engine::RgbColor(0));
            back->Unlock();
        }
        // Marks the whole desktop as changed so that the Paint below draws every control again,
        // even when nothing else asked for it.
        shell::WidgetState.desktop->Invalidate();
        shell::WidgetState.desktop->Paint();
    }
    // How many pixels from (x, y) rightwards hold the picture word.
    int32_t RunOf(int32_t x, int32_t y, uint16_t value555) {
        // Takes a copy of the screen's pixels, so no lock is needed while counting. The result is
        // 0 when the first pixel already differs, and the run never goes beyond the right edge of
        // the screen.
        const std::vector<uint16_t> pixels = Pixels(*engine::DisplayState.back->surface);
        const int32_t w = engine::DisplayState.back->width;
        int32_t n = 0;
        while (x + n < w && pixels[static_cast<size_t>(y * w + x + n)] == Word(value555)) ++n;
        return n;
    }
    // Gives the pixel as the screen holds it, so compare it with Word(...) or Px(...), not with a
    // picture's 5-5-5 word.
    uint16_t At(int32_t x, int32_t y) {
        const std::vector<uint16_t> pixels = Pixels(*engine::DisplayState.back->surface);
        return pixels[static_cast<size_t>(y * engine::DisplayState.back->width + x)];
    }
    // The screen word of a picture's 5-5-5 word.
    static uint16_t Word(uint16_t value555) {
        // Each 5-bit channel is moved up to 8 bits, and Px then makes the screen word. Yellow
        // 0x7FE0 has red 31 and green 31, so it becomes 0xF8F800 before Px.
        const uint32_t r = ((value555 >> 10) & 31) << 3, g = ((value555 >> 5) & 31) << 3, b = (value555 & 31) << 3;
        return Px((r << 16) | (g << 8) | b);
    }
    // The runs of a skill row from its left end: (picture word, pixels) in order, then nothing of the bars.
    void ExpectRow(int32_t row, const std::vector<std::pair<uint16_t, int32_t>>& runs) {
        // Samples one pixel below the row's top, inside the 4 pixel high bars: row 3 is read at y
        // 100 + 20 + 1 = 121.
        const int32_t y = SkillY + (row - 1) * SkillStep + 1;
        int32_t x = SkillX;
        for (const auto& [value, length] : runs) {
            EXPECT_EQ(RunOf(x, y, value), length) << "row " << row << " at " << x;
            x += length;
        }
        // The pixel after the last run must be background, so a bar that is too long, or an extra
        // one after it, fails. With no runs at all this checks that the row's first pixel is
        // empty.
        EXPECT_EQ(At(x, y), Px(0)) << "row " << row << " ends at " << x;
    }
    // Header rows are counted from 1 as in the template's "hint1" to "hint5"; the panel's arrays
    // start at 0.
    std::u16string HeaderCaption(int32_t n) const { return panel->headerLabels[static_cast<size_t>(n - 1)]->caption; }
    std::u16string HeaderValue(int32_t n) const {
        return panel->headerValueLabels[static_cast<size_t>(n - 1)]->caption;
    }
    void Mouse(uint8_t kind, int32_t x, int32_t y) {
        // The event goes straight to the panel without passing through the owner or the desktop,
        // so x and y are the panel's own coordinates; they equal screen coordinates only because
        // it stands at (0, 0).
        shell::TDXEvent e;
        e.kind = kind;
        e.isMouse = 1;
        e.x = e.x2 = x;
        e.y = e.y2 = y;
        panel->HandleEvent(e);
    }
    static std::u16string FloatingHintText() {
        // The cast also covers the case of no hint at all: a null pointer stays null, and the test
        // then sees "(none)" instead of crashing.
        const auto* hint = dynamic_cast<const shell::TDXHint*>(shell::FloatingHint.Get());
        return hint != nullptr ? hint->text : u"(none)";
    }

    TestForm* owner = nullptr;
    TInfo* panel = nullptr;
    // Reads of pictures from the special folder since SetUp. Tests compare it with an earlier
    // value, not with a fixed number of files.
    int32_t pictureReads = 0;

private:
    // Needed twice: the counting reader passes every read on to it, and TearDown puts it back.
    core::EntryReader previousReader_;
};

TEST_P(UnitInfoPanelTest, LifeBarColourAndLengthFollowTheLivesRatio) {
    struct Case {
        const char* what;
        bool building;  // lives1 63 wide, else 61
        int32_t lives, maximum;
        uint16_t picture;
        int32_t length;
    };
    // The length is lives / maximum times the element's width, rounded. 250 of 1000 gives 15.25,
    // so 15; 501 gives 30.561, so 31. Lives of 2000 would give 122, but the bar ends with its 64
    // pixel picture.
    const Case cases[] = {
        {"half is yellow; 30.5 halves to even", false, 500, 1000, Yellow, 30},
        {"31.5 halves to even", true, 500, 1000, Yellow, 32},
        {"a quarter is red", false, 250, 1000, Red, 15},
        {"just above half is green", false, 501, 1000, Green, 31},
        {"more lives than the maximum: the whole picture", false, 2000, 1000, Green, 64},
        {"no maximum: no bar", false, 500, 0, Green, 0},
    };
    world::DefBuildings.building[5].kind = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the object table so that each case can use number 1 again.
        world::ResetWorldState();
        world::tmapobject* o = nullptr;
        if (c.building) {
            auto* b = Make<world::tbuilding>(1);
            b->buildingType = 5;
            o = b;
        } else {
            o = MakeHuman(1, {0, 0, 0, 0});
        }
        o->lives = c.lives;
        o->maxLives = static_cast<int16_t>(c.maximum);
        ShowAndDraw(o);
        // All three colours are checked, not just the expected one, so a bar in the wrong colour
        // fails twice. For the case with no maximum the expected length 0 means that none of them
        // may appear.
        for (uint16_t colour : {Green, Yellow, Red})
            EXPECT_EQ(RunOf(LivesX, LivesY + 1, colour), colour == c.picture ? c.length : 0);
    }
    // The function itself reports "no bar" as picture -1. That happens for a maximum of zero, not
    // for lives below zero, which still choose a picture: the last one, 2.
    EXPECT_EQ(LifeBarOf(500, 0, 61).picture, -1);
    EXPECT_EQ(LifeBarOf(-5, 1000, 61).picture, 2);
}

TEST_P(UnitInfoPanelTest, BuildingHeaderShowsNameLevelDefencePowerAndOccupants) {
    // The building types and their names, set again after each reset of the world.
    auto rules = [] {
        // The names are found by the type's kind, not by its number: type 5 has kind 0 and is
        // shown as "Depot".
        world::BuildNames[0] = u"Depot";
        world::BuildNames[1] = u"Factory";
        world::BuildNames[2] = u"Plant";
        world::BuildNames[3] = u"Barracks";
        struct Type {
            int32_t number, kind, power, humans;
        };
        // The sign of the power tells consumers from producers. Type 6 with 20 uses power and
        // shows demand/nominal; type 7 with -30 makes it and shows now/output as positive numbers.
        for (const Type& t : {Type{5, 0, 0, 0}, Type{6, 1, 20, 0}, Type{7, 2, -30, 0}, Type{8, 3, 0, 4}}) {
            world::DefBuildings.building[static_cast<size_t>(t.number)].kind = t.kind;
            world::DefBuildings.building[static_cast<size_t>(t.number)].power = t.power;
            world::DefBuildings.building[static_cast<size_t>(t.number)].humans = static_cast<uint8_t>(t.humans);
        }
    };
    struct Case {
        const char* what;
        int32_t type;
        int32_t upgrade;  // the value of UPGRADES entry 7
        uint32_t activity;
        int32_t occupants;
        std::vector<std::u16string> rows;  // caption 1, then values 1..4
    };
    // Each building has level 3 and defence 250. The values stand in fixed rows for level,
    // defence, power and people, and a row that does not apply stays blank instead of moving the
    // next one up.
    const std::vector<Case> cases = {
        {"no power, no people: name, level and defence", 5, 0, 0, 0, {u"Depot", u"3", u"250", u"", u""}},
        {"the side's level bonus", 5, 1, 0, 0, {u"Depot", u"3+1", u"250", u"", u""}},
        {"a consumer: demand/nominal", 6, 0, 0, 0, {u"Factory", u"3", u"250", u"0/20", u""}},
        {"a running plant: now/output", 7, 0, 28, 0, {u"Plant", u"3", u"250", u"30/30", u""}},
        {"occupants/HUMANS", 8, 0, 0, 2, {u"Barracks", u"3", u"250", u"", u"2/4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world::ResetWorldState();
        rules();
        // Entry 7 raises the shown level of this side's buildings; index 0 belongs to side 1, so a
        // value of 1 turns "3" into "3+1".
        world::Upgrades[7].level[0] = c.upgrade;
        auto* b = Make<world::tbuilding>(1);
        b->buildingType = static_cast<uint8_t>(c.type);
        b->level = 3;
        b->defence = 250;
        b->activity = c.activity;
        // Occupants are stored from index 1. They take the object numbers from 2 upwards because
        // the building itself has number 1.
        for (int32_t i = 1; i <= c.occupants; ++i) b->occupants[i] = Make<world::tclovek>(1 + i);
        b->occupantCount = static_cast<uint8_t>(c.occupants);
        ShowAndDraw(b);
        EXPECT_EQ(HeaderCaption(1), c.rows[0]);
        for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(HeaderValue(n), c.rows[static_cast<size_t>(n)]) << n;
        EXPECT_EQ(HeaderValue(5), u"");
        for (int32_t n = 2; n <= 5; ++n) EXPECT_EQ(HeaderCaption(n), u"") << n;
        // The panel keeps one window per template: 0 human, 1 vehicle, 2 building, 3 human in
        // skill mode. Just the one that fits the object may be visible.
        EXPECT_TRUE(panel->windows[2]->visible);
        EXPECT_FALSE(panel->windows[0]->visible);
        // The test look does place number elements in the building template, so this shows that
        // the panel hides the number labels for a building by itself.
        EXPECT_FALSE(panel->numberLabels[0]->visible);
    }
}

TEST_P(UnitInfoPanelTest, HumanSkillRowsShowTenthsAndTheClassSkillInItsOwnPicture) {
    // At 5 pixels a level the levels 3, 0, 5 and 10 must give bars of 15, 0, 25 and 50 pixels.
    world::tclovek* h = MakeHuman(1, {3, 0, 5, 10});
    ShowAndDraw(h);
    // The mechanic's icon alone shows; its row takes "aktold", the others "skillBar".
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(panel->professionImages[i]->visible, i == 2) << i;
    ExpectRow(1, {{Plain, 15}});
    ExpectRow(2, {});
    ExpectRow(3, {{AktOld, 25}});
    ExpectRow(4, {{Plain, 50}});
    // Row 3 stands at y 120, and the third icon word is 0x2809 + 2 = 0x280B, that of "mch".
    EXPECT_EQ(At(30, SkillY + 2 * SkillStep), Word(0x2809 + 2)) << "the mechanic's icon";
    EXPECT_TRUE(panel->windows[0]->visible);
    EXPECT_FALSE(panel->gainLabels[0]->visible);
    // An icon's rectangle reaches across its row: the hover there shows that skill's cells in rows 2..4.
    Mouse(shell::EventMouseMove, 30 + 8 + 49, SkillY + SkillStep + 7);
    EXPECT_EQ(HeaderCaption(1), u"");
    // The info cells have three columns here and go into header rows 2 to 4, one row below their
    // column number, because row 1 is blanked during a hover.
    for (int32_t column = 1; column <= 3; ++column) {
        const world::InfoCell cell = world::HumanSkillCell(*h, 2, column);
        EXPECT_EQ(HeaderCaption(column + 1), cell.label) << column;
        EXPECT_EQ(HeaderValue(column + 1), cell.value) << column;
    }
}

TEST_P(UnitInfoPanelTest, VehicleShowsItsPartsNumbersAndItsDriversPortrait) {
    auto* driver = MakeHuman(2, {0, 0, 4, 0});
    driver->lives = 250;  // red, 30 x 0.25 = 7.5 halves to 8
    auto* v = Make<world::tvehicle>(1);
    v->lives = 600;  // green, 61 x 0.6 = 36.6
    v->speed = 12;
    v->defence = 34;
    v->control = world::VehicleControl::Manual;
    // The driver's portrait and life bar come from this link; the human is not handed to the panel
    // separately.
    v->driver = driver;
    ShowAndDraw(v);
    EXPECT_TRUE(panel->windows[1]->visible);
    EXPECT_FALSE(panel->windows[0]->visible);
    EXPECT_EQ(panel->numberLabels[0]->caption, u"12");
    EXPECT_EQ(panel->numberLabels[1]->caption, u"34");
    EXPECT_EQ(panel->numberLabels[0]->left, 100);
    EXPECT_EQ(panel->numberLabels[0]->textFlags, InfoNumberStyle);
    // The expected captions come from the same world functions for chassis, engine, weapon,
    // control and operator, so this test checks which text goes to which row, not the wording.
    const std::u16string parts[5] = {world::ChassisNameText(*v), world::EngineNameText(*v), world::WeaponNameText(*v),
                                     world::ControlStateText(*v, u""), world::OperatorText(*v, u"")};
    for (int32_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(HeaderCaption(n), parts[n - 1]) << n;
        EXPECT_EQ(HeaderValue(n), u"") << n;
    }
    // 61 x 0.6 = 36.6 rounds to 37, while the driver's 7.5 below goes to the even 8.
    EXPECT_EQ(RunOf(LivesX, LivesY + 1, Green), 37);
    EXPECT_EQ(RunOf(40, 51, Red), 8) << "the driver's bar at lives2";
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(panel->professionImages[i]->visible);
    // Without a driver there is no second bar.
    v->driver = nullptr;
    // A new frame is enough, without a layout reset: the panel looks at the vehicle's driver each
    // time it draws.
    Frame();
    EXPECT_EQ(RunOf(40, 51, Red), 0);
    // The point lies inside "number2", which covers x 120 to 135 and y 70 to 77, so the header
    // must show row 2 of the vehicle's info table.
    Mouse(shell::EventMouseMove, 121, 71);
    for (int32_t column = 1; column <= 4; ++column) {
        const world::InfoCell cell = world::VehicleInfoCell(*v, 2, column);
        EXPECT_EQ(HeaderCaption(column + 1), cell.label) << column;
        EXPECT_EQ(HeaderValue(column + 1), cell.value) << column;
    }
}

// Amount 4000 points (120000 stored) to skill 2, a quarter of it to each other skill. Before and after, stored
// experience and levels:
//   skill 1: 66000 level 1 -> 96000 level 2 (above 90000); alone it would reach 186000, level 2 as well;
//   skill 2: 15000 level 0 -> 135000 level 2 (the chosen skill);
//   skill 3: 120000 level 2 -> 150000 level 2; alone 240000, level 3 (above 210000);
//   skill 4: 7200000 level 10 -> 7230000, shown 241000, past the top bracket.
TEST_P(UnitInfoPanelTest, SkillModePreviewsTheGainRowByRow) {
    world::tclovek* h = MakeHuman(1, {1, 0, 2, 10}, {66000, 15000, 120000, 7200000});
    // Set before the object is shown, so that the layout uses the skill template with its buttons,
    // experience bars and labels.
    panel->skillMode = true;
    // In stored units, 30 for each point shown: 120000 / 30 = 4000 points, and the quarter for
    // each other skill is 30000, shown as "+1000".
    SkillGainAmount = 120000;
    SkillGainChoice = 2;
    ShowAndDraw(h);
    // Skill 2 gives command 391, and a click on row 3 gives 392 in the click test, so the command
    // is 389 plus the skill's number.
    EXPECT_EQ(owner->commands, std::vector<int32_t>{391}) << "the choice is sent again for the new character";
    EXPECT_TRUE(panel->windows[3]->visible);
    struct Row {
        std::vector<std::pair<uint16_t, int32_t>> bars;  // after steps 1 to 3
        const char16_t* gain;
        const char16_t* experience;
        int32_t filled;  // of the experience bar's 40 pixels
    };
    // "Old" is the level held before, "OldNew" what the quarter adds and "OldRel" what only
    // choosing that skill would add; the chosen skill has "AktNew". In row 1 both gains end at
    // level 2, so no "OldRel" follows. The experience bar measures within the bracket: 96000 / 30
    // = 3200 is 200 above 3000, in a bracket of 4000 points up to 7000.
    const Row rows[] = {
        {{{Old, 5}, {OldNew, 5}}, u"+1000", u"3200/7000", 2},      // 40 x 200 / 4000
        {{{AktNew, 10}}, u"+4000", u"4500/7000", 15},              // 40 x 1500 / 4000
        {{{Old, 10}, {OldRel, 5}}, u"+1000", u"5000/7000", 20},    // 40 x 2000 / 4000
        {{{Old, 50}}, u"+1000", u"241000/240000", LevelBarWidth},  // the top bracket fills it
    };
    for (int32_t i = 1; i <= 4; ++i) {
        const Row& r = rows[i - 1];
        SCOPED_TRACE(i);
        ExpectRow(i, r.bars);
        EXPECT_EQ(panel->gainLabels[static_cast<size_t>(i - 1)]->caption, r.gain);
        EXPECT_EQ(panel->experienceLabels[static_cast<size_t>(i - 1)]->caption, r.experience);
        const int32_t y = SkillY + (i - 1) * SkillStep + 1;
        EXPECT_EQ(RunOf(ExpBarX, y, LevelFull), r.filled);
        // The empty picture has to take up exactly the rest of the 40 pixels. In row 4 the bar is
        // full, and the expected rest is 0.
        EXPECT_EQ(RunOf(ExpBarX + r.filled, y, LevelEmpty), LevelBarWidth - r.filled);
        EXPECT_EQ(panel->gainLabels[static_cast<size_t>(i - 1)]->top, SkillY + (i - 1) * SkillStep);
    }
    // A negative amount with a chosen skill paints no row.
    SkillGainAmount = -5;
    // The amount is a global that the panel reads when it draws, so changing it needs no new
    // layout.
    Frame();
    for (int32_t i = 1; i <= 4; ++i) ExpectRow(i, {});
    // The experience bar is gone too, including its empty part; a bar of zero length would still
    // show the empty picture.
    EXPECT_EQ(RunOf(ExpBarX, SkillY + 1, LevelEmpty), 0);
}

TEST_P(UnitInfoPanelTest, SkillRowClicksAndTheHoverOfButtonsAndNumbers) {
    world::tclovek* h = MakeHuman(1, {1, 2, 3, 4});
    panel->skillMode = true;
    ShowAndDraw(h);
    // No skill is chosen in this test, so showing the human must send nothing. A command sent here
    // would also spoil the comparisons of the whole list below.
    ASSERT_TRUE(owner->commands.empty());
    // Row 3's rectangle: the skill element's width, the "aktold" picture's height.
    Mouse(shell::EventLeftDown, SkillX, SkillY + 2 * SkillStep);
    // This click and the next lie one pixel outside row 3: x 90 is just past 40 + 50, and y 124 is
    // just past the 4 pixel high bar. Only the first click may send 392.
    Mouse(shell::EventLeftDown, SkillX + 50, SkillY + 2 * SkillStep);
    Mouse(shell::EventLeftDown, SkillX, SkillY + 2 * SkillStep + 4);
    EXPECT_EQ(owner->commands, std::vector<int32_t>{392});
    panel->skillButtons[0]->enabled = false;
    // (89, 103) is the last pixel of row 1's rectangle, so the place is right and only the
    // disabled button holds the click back.
    Mouse(shell::EventLeftDown, SkillX + 49, SkillY + 3);
    EXPECT_EQ(owner->commands, std::vector<int32_t>{392}) << "a disabled button is not clicked";

    struct Hover {
        int32_t button;  // 1..4
        const char16_t* text;
    };
    // Skills and text numbers run in a different order: skill 2 is "Engineering", text 668, and
    // skill 3 is "Mechanics", text 667. Simply counting up from 666 would swap these two.
    for (const Hover& c : {Hover{3, u"Mechanics"}, Hover{2, u"Engineering"}, Hover{1, u"Combat"}}) {
        const shell::TDXImageButton* b = panel->skillButtons[static_cast<size_t>(c.button - 1)];
        Mouse(shell::EventMouseMove, b->left + 1, b->top + 1);
        EXPECT_EQ(FloatingHintText(), c.text) << c.button;
    }
    // Row 2's gain label starts at (150, 110), and row 4's experience label, used next, at (175,
    // 130). Both points are one pixel inside, in rows other than the first, to show that every row
    // has its own hover area.
    Mouse(shell::EventMouseMove, 151, SkillY + 11);
    EXPECT_EQ(FloatingHintText(), u"Gain");
    Mouse(shell::EventMouseMove, 176, SkillY + 31);
    EXPECT_EQ(FloatingHintText(), u"Experience");

    // A number label fills header rows 2..5 from its row of the info table; row 1 goes blank.
    Mouse(shell::EventMouseMove, 100 + 20 * 2 + 1, 71);
    EXPECT_EQ(HeaderCaption(1), u"");
    for (int32_t column = 1; column <= 4; ++column) {
        // x 141 lies in "number3", which starts at 140, so row 3 of the human's table is expected.
        const world::InfoCell cell = world::HumanInfoCell(*h, 3, column);
        EXPECT_EQ(HeaderCaption(column + 1), cell.label) << column;
        EXPECT_EQ(HeaderValue(column + 1), cell.value) << column;
    }
    // Elsewhere the header is the human's again.
    Mouse(shell::EventMouseMove, 250, 190);
    EXPECT_EQ(HeaderCaption(1), world::HumanNameText(*h));
}

TEST_P(UnitInfoPanelTest, AWidthChangeReloadsTemplatesAndPicturesAtTheNextDraw) {
    world::tclovek* h = MakeHuman(1, {1, 0, 0, 0});
    ShowAndDraw(h);
    // Kept as the measure of one full load, so the test does not depend on how many pictures the
    // panel reads.
    const int32_t firstLoad = pictureReads;
    EXPECT_GT(firstLoad, 0);
    EXPECT_EQ(panel->windows[0]->width, 8);
    Frame();
    EXPECT_EQ(pictureReads, firstLoad) << "the same width and index load nothing";
    // Only the global changes; the panel is not told. It finds the difference when it next draws.
    engine::DisplayState.screenWidth = 800;
    EXPECT_EQ(pictureReads, firstLoad) << "nothing before the next draw";
    Frame();
    // Exactly one more full load: the test look has the same set of files for both widths.
    EXPECT_EQ(pictureReads, 2 * firstLoad);
    EXPECT_EQ(panel->templatePrefix, "800");
    EXPECT_EQ(panel->windows[0]->width, 6);
    Frame();
    EXPECT_EQ(pictureReads, 2 * firstLoad);
    // Another index of the same side's look at the same width loads again too.
    engine::InterfaceIndex = 4;
    Frame();
    // The pictures are reloaded although the width is still 800, so the panel has to remember the
    // index of its last load as well as the width.
    EXPECT_EQ(pictureReads, 3 * firstLoad);
    EXPECT_EQ(panel->lastLoadIndex, 4);
}

TEST_P(UnitInfoPanelTest, ObjectsOutOfRangePaintNothingAndAskTheReviewToRebuild) {
    auto* review = shell::TDXControl::Create<TestForm>(shell::WidgetState.desktop, 0, 0, 10, 10, "Review");
    // The panel reaches the review form through this handle, which is why the form may be
    // destroyed later in the test.
    BetweenMissionForms.review = shell::ControlHandle<shell::TDXForm>(review);
    world::DefBuildings.building[5].kind = 0;
    struct Case {
        const char* what;
        bool reviewShown;
        // A function and not a finished object, because the world is reset before each case and an
        // object made earlier would be gone by then.
        std::function<world::tmapobject*()> make;
    };
    // The values lie just outside the allowed ranges: object numbers 0 and 2001, building type 101
    // and kind 51. The humans have level 5 in each skill, so if they were drawn, their bars would
    // be seen.
    const std::vector<Case> cases = {
        {"number 2001", true,
         [&] {
             world::tmapobject* o = MakeHuman(1, {5, 5, 5, 5});
             o->id = 2001;
             return o;
         }},
        {"number 0", false,
         [&] {
             world::tmapobject* o = MakeHuman(1, {5, 5, 5, 5});
             o->id = 0;
             return o;
         }},
        {"building type 101", true,
         [&] {
             auto* b = Make<world::tbuilding>(1);
             b->buildingType = 101;
             return b;
         }},
        {"kind 51", true,
         [&] {
             // Here the type number 6 is fine and the kind it leads to is not, so the panel must
             // check both before it uses either as an index.
             world::DefBuildings.building[6].kind = 51;
             auto* b = Make<world::tbuilding>(1);
             b->buildingType = 6;
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world::ResetWorldState();
        ReviewRebuildRequest = false;
        review->SetVisible(c.reviewShown);
        world::tmapobject* o = c.make();
        ShowAndDraw(o);
        // Points at "number1". The hover takes its texts from the object too, so it has to refuse
        // an object out of range just as the drawing does.
        Mouse(shell::EventMouseMove, 101, 71);
        EXPECT_EQ(RunOf(LivesX, LivesY + 1, Green), 0);
        EXPECT_EQ(RunOf(SkillX, SkillY + 1, Plain), 0);
        EXPECT_EQ(HeaderCaption(1), u"");
        EXPECT_EQ(HeaderValue(1), u"");
        // The request is made only while the review form is visible; the case with number 0 hides
        // it and must leave the flag false.
        EXPECT_EQ(ReviewRebuildRequest, c.reviewShown);
        o->id = 1;  // the table's own number again, for the reset
    }
    // A review form that is gone counts as not visible.
    review->Destroy();
    // Cleared again because the last case, with the form visible, has set it to true.
    ReviewRebuildRequest = false;
    world::ResetWorldState();
    world::tmapobject* gone = MakeHuman(1, {0, 0, 0, 0});
    gone->id = 0;
    ShowAndDraw(gone);
    EXPECT_FALSE(ReviewRebuildRequest);
    gone->id = 1;
}

TEST_P(UnitInfoPanelTest, ClearEmptiesThePanelAndTwoPanelsKeepTheirOwnPictures) {
    // Placed at y 200, directly below the first panel, so neither paints over the other.
    auto* second = shell::TDXControl::Create<TInfo>(owner, 0, 200, 300, 200, "TeamSkillsUpInfoPanel");
    world::tclovek* h = MakeHuman(1, {1, 1, 1, 1});
    // The second panel gets its object without a layout reset. The desktop's paint inside
    // ShowAndDraw draws both panels.
    second->shownObject = h;
    ShowAndDraw(h);
    for (TInfo* p : {panel, second}) {
        SCOPED_TRACE(p->name);
        EXPECT_TRUE(p->windows[0]->visible);
        EXPECT_FALSE(p->windows[0]->children.empty()) << "its window's picture";
    }
    panel->Clear();
    Frame();
    // Clear drops the object as well as emptying the labels, so the frame drawn in between cannot
    // bring the old contents back.
    EXPECT_EQ(panel->shownObject.get(), nullptr);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(panel->windows[i]->visible);
        EXPECT_FALSE(panel->professionImages[i]->visible);
    }
    for (int32_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(HeaderCaption(n), u"");
        EXPECT_EQ(panel->numberLabels[static_cast<size_t>(n - 1)]->caption, u"");
    }
    EXPECT_EQ(RunOf(SkillX, SkillY + 1, Plain), 0);
    // Each panel owns the pictures in its windows; clearing the first must not take them from the
    // second, though both show the same human.
    EXPECT_FALSE(second->windows[0]->children.empty());
}

INSTANTIATE_TEST_SUITE_P(Screen565, UnitInfoPanelTest, ::testing::Values(true));

// The panel on the default Amer and Rus looks of the built game pack at the three screen widths.
class UnitInfoPanelDefaultLookTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Takes the test look's interface files, edit pictures and colours out of the pack before
        // the default looks go in. A picture missing from the default look would otherwise be
        // found in the test look and pass. Erasing gives the next valid position, so the loop
        // steps forward itself only when it keeps an entry.
        for (auto it = pack_.files.begin(); it != pack_.files.end();) {
            const bool fixtureLook =
                it->first.rfind("Interface\\UIDlg", 0) == 0 || it->first.rfind("Interface\\UIComp", 0) == 0 ||
                it->first.find("\\edit\\") != std::string::npos || it->first == shell::UIColorsFileName;
            it = fixtureLook ? pack_.files.erase(it) : std::next(it);
        }
        UseDefaultLooks();
        // Texts and colours are read again because the base SetUp ran while the test look was
        // still in the pack.
        core::LoadTexts();
        shell::LoadUIColors();
        world::ResetWorldState();
    }
    void TearDown() override {
        shell::FreeAllFaceImages();
        world::ResetWorldState();
        FrontendTest::TearDown();
    }
    // Every piece of the composite is a picture of the look.
    static void ExpectPieces(const std::string& side, const std::string& composite) {
        const shell::TUIComposite* found = shell::FindComposite(composite);
        // A failed assert leaves only this helper; the calling test goes on with its next template
        // or element.
        ASSERT_NE(found, nullptr) << composite;
        for (const shell::TComp& piece : found->pieces)
            EXPECT_TRUE(core::GamePakHasEntry("Interface\\" + side + "\\edit\\" + piece.fileName + ".tga"))
                << composite << ": " << piece.fileName;
    }
};

TEST_P(UnitInfoPanelDefaultLookTest, EveryElementIsThereAndEveryPictureLoads) {
    // The profession names and the "Gain" and "Experience" hints must exist in the real text
    // table, not only in the test texts above.
    for (int32_t n = 666; n <= 671; ++n) EXPECT_FALSE(core::GetText(n).empty()) << "text " << n;
    const std::vector<std::string> header = {"window",   "hint1",    "hint2",    "hint3",    "hint4",   "hint5",
                                             "hintnum1", "hintnum2", "hintnum3", "hintnum4", "hintnum5"};
    const std::vector<std::string> numbers = {"number1", "number2", "number3", "number4", "number5"};
    const std::vector<std::string> skills = {"skill", "picture1", "lives1", "prof1", "prof2", "prof3", "prof4"};
    struct Read {
        const char* templateName;
        std::vector<std::string> elements;
    };
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // What each template must contain. The building has no number fields or skill rows, the
    // vehicle has a second picture and life bar, and only the skill template needs the experience
    // elements.
    const std::vector<Read> reads = {
        {HumanTemplate, join({header, numbers, skills})},
        {HumanSkillTemplate, join({header, numbers, skills, {"expbar", "exp+", "expvalue"}})},
        {VehicleTemplate, join({header, numbers, {"picture1", "lives1", "picture2", "lives2"}})},
        {BuildingTemplate, join({header, {"picture1", "lives1"}})},
    };
    struct Look {
        int32_t index;
        const char* side;
    };
    for (const Look& look : {Look{1, "Amer"}, Look{2, "Rus"}}) {
        for (const int32_t width : {640, 800, 1024}) {
            SCOPED_TRACE(std::string(look.side) + " " + std::to_string(width));
            engine::DisplayState.screenWidth = width;
            LoadLook(look.index);
            for (const Read& r : reads) {
                const std::string name = std::to_string(width) + r.templateName;
                const shell::TUITemplate* found = shell::FindTemplate(name);
                ASSERT_NE(found, nullptr) << name;
                shell::OElement window;
                shell::FindTemplateElement(name, "window", window);
                // The template gives the window a picture; measuring fills in the width and
                // height, which the checks below use as the limits for every element.
                shell::MeasureTemplateElement(window, true);
                ExpectPieces(look.side, window.pictureName);
                for (const std::string& e : r.elements) {
                    const auto at = std::find_if(found->elements.begin(), found->elements.end(),
                                                 [&](const shell::OElement& o) { return o.elementName == e; });
                    ASSERT_NE(at, found->elements.end()) << name << "/" << e;
                    // Each element lies inside the panel's frame.
                    EXPECT_LE(at->x + at->width, window.width) << name << "/" << e;
                    EXPECT_LE(at->y + at->height, window.height) << name << "/" << e;
                    // A button is drawn from one composite per state, the state's word being added
                    // to the picture name, so all four have to be complete.
                    if (at->kind == "Button")
                        for (const char* state : {"", " click", " over", " disable"})
                            ExpectPieces(look.side, at->pictureName + state);
                }
            }
            for (const bool skillMode : {false, true}) {
                world::ResetWorldState();
                auto* human = world::NewNumberedRecord<world::tclovek>(1);
                human->maxLives = 1000;
                human->lives = 700;
                auto* panel = shell::TDXControl::Create<TInfo>(form, 0, 0, 400, 300, "Panel");
                panel->skillMode = skillMode;
                panel->shownObject = human;
                shell::WidgetState.desktop->Invalidate();
                EXPECT_NO_THROW(shell::WidgetState.desktop->Paint());
                // Pictures are loaded at the first draw, so these pointers can be checked only
                // after the Paint above.
                for (const engine::TLayer* layer : panel->barPictures) EXPECT_NE(layer, nullptr);
                for (const engine::TLayer* layer : panel->lifePictures) EXPECT_NE(layer, nullptr);
                for (const engine::TLayer* layer : panel->levelBarPictures) EXPECT_NE(layer, nullptr);
                // The experience and life bars are as wide as their elements.
                if (skillMode) {
                    EXPECT_EQ(panel->levelBarPictures[0]->width, panel->experienceBarElement.width);
                }
                // At least as wide, not equal: the bar is cut from the picture to its length, so a
                // wider picture does no harm but a narrower one would make a full bar too short.
                EXPECT_GE(panel->lifePictures[0]->width, panel->livesElement1.width);
                for (size_t i = 0; i < 4; ++i) {
                    // The cast to the common base gives both branches of the choice one type,
                    // since buttons and icons are different classes.
                    const shell::TDXControl* c = skillMode ? static_cast<shell::TDXControl*>(panel->skillButtons[i])
                                                           : panel->professionImages[i];
                    EXPECT_GT(c->width, 0) << c->name;
                    // An icon or button taller than the skill row would reach into the next row.
                    EXPECT_LE(c->height, panel->skillElement.height) << c->name;
                }
                EXPECT_GT(panel->windows[skillMode ? 3 : 0]->width, 0);
                // Removed in each round, so the next width and mode start with a new panel and the
                // old one is not painted along with it.
                panel->Destroy();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screen565, UnitInfoPanelDefaultLookTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test::unit_info
