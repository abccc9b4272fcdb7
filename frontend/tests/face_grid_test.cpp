// The face panel in a test form on the dialogs' headless display: humans put straight into the object table, the
// panel at the screen's top-left corner, what it painted read back from the screen. The colours are multiples of 8
// in every channel, so that they come back unchanged in either screen format.
#include "frontend/face_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "frontend/between_mission_cells.h"
#include "frontend/tests/frontend_fixture.h"
#include "frontend/unit_info_panel.h"
#include "shell/face_pictures.h"
#include "shell/key_to_char.h"
#include "world/character_names.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_people.h"
#include "world/skills.h"
#include "world/world_reset.h"

namespace frontend::test::face_grid {
namespace {

constexpr uint32_t AktOldColour = 0x080000, AktNewColour = 0x100000, OldColour = 0x180000, OldNewColour = 0x200000,
                   OldRelColour = 0x280000, SelectColour = 0x300000, InactiveColour = 0x380000,
                   UnselectedColour = 0x400000;

class FaceGridTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        LoadColours({{"SkillsUp aktold", AktOldColour},
                     {"SkillsUp aktnew", AktNewColour},
                     {"SkillsUp old", OldColour},
                     {"SkillsUp oldnew", OldNewColour},
                     {"SkillsUp oldrel", OldRelColour},
                     {"Teamform select face", SelectColour},
                     {"Teamform inactive select face", InactiveColour},
                     {"Teamform unselected face", UnselectedColour},
                     {"Teamform face text", 0xF8F8F8}});
        world::ResetWorldState();
        world::PlayerSide = 1;
        world::DefHuman.humanClass[3].classType = 3;
        owner = shell::TDXControl::Create<shell::TDXForm>(shell::WidgetState.desktop, 0, 0, 640, 480, "Owner");
        owner->Show();
        info = shell::TDXControl::Create<TInfo>(owner, 600, 400, 10, 10, "TeamFormInfoPanel");
        // Not painted here: it only takes the selected object.
        info->Hide();
        CurrentInfoPanel = shell::ControlHandle<TInfo>(info);
        panel = shell::TDXControl::Create<TFacePanel>(owner, 0, 0, 400, 300, "Faces");
    }
    void TearDown() override {
        ResetBetweenMissionCells();
        shell::FreeAllFaceImages();
        world::DefHuman = {};
        world::ResetWorldState();
        FrontendTest::TearDown();
    }

    // A human of class 3 (the mechanic's main skill) with levels and experience, listed in the panel.
    world::tclovek* AddHuman(int32_t number, std::array<int32_t, 4> levels = {},
                             std::array<int32_t, 4> experience = {}) {
        auto* h = world::NewNumberedRecord<world::tclovek>(number);
        h->side = 1;
        h->placed = true;
        h->lives = h->maxLives = 1000;
        h->humanClass = 3;
        for (int32_t k = 1; k <= 4; ++k) {
            h->skillLevel[k] = static_cast<uint8_t>(levels[static_cast<size_t>(k - 1)]);
            h->experience[k] = experience[static_cast<size_t>(k - 1)];
        }
        auto entry = std::make_unique<TFaceEntry>();
        entry->object = number;
        panel->entries.push_back(std::move(entry));
        return h;
    }
    void Frame() {
        engine::TSurf* back = engine::DisplayState.back;
        if (back->Lock()) {
            back->FillBox(0, 0, back->width, back->height, engine::RgbColor(0));
            back->Unlock();
        }
        shell::WidgetState.desktop->Invalidate();
        shell::WidgetState.desktop->Paint();
    }
    uint16_t At(int32_t x, int32_t y) const {
        const std::vector<uint16_t> pixels = Pixels(*engine::DisplayState.back->surface);
        return pixels[static_cast<size_t>(y * engine::DisplayState.back->width + x)];
    }
    void Mouse(uint8_t kind, int32_t x, int32_t y, uint8_t shift = 0) {
        shell::TDXEvent e;
        e.kind = kind;
        e.isMouse = 1;
        e.x = e.x2 = x;
        e.y = e.y2 = y;
        e.shift = shift;
        panel->HandleEvent(e);
    }
    // The colours of the segments of skill row k at face (0, 0), one per segment until the first gap.
    std::vector<uint16_t> Row(int32_t k) const {
        const int32_t step = std::min(panel->faceHeight / 4, 6);
        const int32_t y = 2 + (k - 1) * step;
        std::vector<uint16_t> colours;
        for (int32_t j = 1; j <= 12; ++j) {
            const uint16_t c = At(panel->faceWidth + 4 + (j - 1) * 4, y);
            if (c == Px(0)) break;
            colours.push_back(c);
        }
        return colours;
    }

    shell::TDXForm* owner = nullptr;
    TInfo* info = nullptr;
    TFacePanel* panel = nullptr;
};

TEST_P(FaceGridTest, GridFitsThePanelAndKeepsCurrentInsideTheList) {
    // 400 x 300 with 42 and 22 pixels beside each 52 x 65 portrait at most. 5 faces: two to four columns all give
    // the full width (200 - 42, 133 - 42 and 100 - 42 are above 52, the rows 78 and 128 high), the most columns win;
    // 12: three columns leave rows of 75 - 22 = 53 (cut to 42 x 53), four of 100 - 22 (full size), five 80 - 42 = 38.
    struct Case {
        int32_t count, current;
        int32_t faceWidth, faceHeight, columns, rows, currentAfter;
    };
    const Case cases[] = {
        {1, -1, 52, 65, 1, 1, 0},
        {5, 7, 52, 65, 4, 2, 4},
        {12, 3, 52, 65, 4, 3, 3},
        {0, 2, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        world::ResetWorldState();
        panel->entries.clear();
        for (int32_t n = 1; n <= c.count; ++n) AddHuman(n);
        panel->current = c.current;
        panel->UpdateGrid();
        EXPECT_EQ(panel->faceWidth, c.faceWidth);
        EXPECT_EQ(panel->faceHeight, c.faceHeight);
        EXPECT_EQ(panel->columns, c.columns);
        EXPECT_EQ(panel->rows, c.rows);
        EXPECT_EQ(panel->current, c.currentAfter);
        // The current entry went to the info panel.
        EXPECT_EQ(info->shownObject.get(), c.count > 0 ? world::ObjectAt(c.currentAfter + 1) : nullptr);
    }
    // The cells after a paint: ((52 + 42) c, (65 + 22) r), each as large as that step.
    panel->entries.clear();
    world::ResetWorldState();
    for (int32_t n = 1; n <= 12; ++n) AddHuman(n);
    panel->UpdateGrid();
    Frame();
    EXPECT_EQ(panel->entries[0]->cell, (std::array<int32_t, 4>{0, 0, 94, 87}));
    EXPECT_EQ(panel->entries[5]->cell, (std::array<int32_t, 4>{94, 87, 188, 174}));
    EXPECT_EQ(panel->entries[11]->cell, (std::array<int32_t, 4>{282, 174, 376, 261}));
    EXPECT_EQ(panel->EntryAt(93, 86), 0);
    EXPECT_EQ(panel->EntryAt(94, 86), 1);
    EXPECT_EQ(panel->EntryAt(399, 299), -1);
}

TEST_P(FaceGridTest, SkillBarsShowThePresentLevelAndInTheSkillsUpFormThePendingGain) {
    // Thresholds of levels 1..6: 30000, 90000, 210000, 330000, 600000, 1050000 (a level is reached at its
    // threshold). 130000 points on skill 2 give skill 1 a quarter (242500: still 3), skill 2 reaches 2,
    // skill 3 a quarter (1072500: 6); all on skill 1 would give 340000 (4).
    world::tclovek* h = AddHuman(1, {3, 0, 5, 10}, {210000, 0, 1040000, 9000000});
    panel->UpdateGrid();
    Frame();
    const uint16_t old = Px(OldColour), aktOld = Px(AktOldColour), aktNew = Px(AktNewColour), oldNew = Px(OldNewColour),
                   oldRel = Px(OldRelColour);
    // Outside the form: the present levels, the class's main skill (3) as the chosen row.
    EXPECT_EQ(panel->entries[0]->chosenSkill, 3);
    EXPECT_EQ(Row(1), std::vector<uint16_t>(3, old));
    EXPECT_EQ(Row(2), std::vector<uint16_t>{});
    EXPECT_EQ(Row(3), std::vector<uint16_t>(5, aktOld));
    EXPECT_EQ(Row(4), std::vector<uint16_t>(10, old));

    BetweenMissionForms.skillsUp = shell::ControlHandle<shell::TDXForm>(owner);
    panel->entries[0]->points = 130000;
    panel->entries[0]->chosenSkill = 2;
    Frame();
    EXPECT_EQ(Row(1), (std::vector<uint16_t>{old, old, old, oldRel}));
    EXPECT_EQ(Row(2), (std::vector<uint16_t>{aktNew, aktNew}));
    EXPECT_EQ(Row(3), (std::vector<uint16_t>{old, old, old, old, old, oldNew}));
    EXPECT_EQ(Row(4), std::vector<uint16_t>(10, old));
    // Only a preview: the human is as it was.
    EXPECT_EQ(h->skillLevel[2], 0);
    EXPECT_EQ(h->experience[2], 0);
}

TEST_P(FaceGridTest, BarsStepAndHeightFollowTheFaceHeight) {
    struct Case {
        int32_t panelHeight, faceHeight, step, barHeight;
    };
    // One face: the row takes the panel's height less 22.
    const Case cases[] = {{62, 40, 6, 5}, {42, 20, 5, 4}};
    AddHuman(1, {1, 1, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faceHeight);
        panel->SetBounds(0, 0, 400, c.panelHeight);
        panel->UpdateGrid();
        ASSERT_EQ(panel->faceHeight, c.faceHeight);
        Frame();
        const int32_t x = panel->faceWidth + 4;
        for (int32_t k = 1; k <= 4; ++k) {
            // Row 3 is the class's main skill.
            const uint16_t colour = Px(k == 3 ? AktOldColour : OldColour);
            const int32_t top = 2 + (k - 1) * c.step;
            EXPECT_EQ(At(x, top), colour) << k;
            EXPECT_EQ(At(x + 2, top + c.barHeight - 1), colour) << k;
            // One pixel between two bars, and between two segments.
            EXPECT_EQ(At(x, top + c.barHeight), Px(0)) << k;
            EXPECT_EQ(At(x + 3, top), Px(0)) << k;
        }
    }
}

TEST_P(FaceGridTest, NameTooWideForTheCellIsShortenedToInitialsAndLastWord) {
    int32_t colour = 0;
    const engine::TDXFont* font = engine::GetColorFont(FaceTextColourName, colour);
    ASSERT_NE(font, nullptr);
    const std::u16string name = u"John Ronald Reuel Tolkien";
    EXPECT_EQ(FittedFaceName(font, name, font->TextWidth(name)), name);
    const std::u16string initials = u"J. R. R. Tolkien";
    EXPECT_EQ(FittedFaceName(font, name, font->TextWidth(name) - 1), initials);
    EXPECT_EQ(FittedFaceName(font, name, font->TextWidth(initials)), initials);
    // Shortened until nothing changes any more; then drawn clipped.
    const std::u16string shortest = FittedFaceName(font, name, 1);
    EXPECT_EQ(world::ShortenName(shortest), shortest);
    EXPECT_LT(shortest.size(), initials.size());
}

TEST_P(FaceGridTest, DragStartsPastTwentyFivePixelsAndDropsOnlyInsideThePartner) {
    auto* partner = shell::TDXControl::Create<TFacePanel>(owner, 420, 0, 100, 100, "Partner");
    auto* drop = shell::TDXControl::Create<TFace>(owner, 0, 0, 10, 10, "DropFace");
    drop->Hide();
    AddHuman(1);
    AddHuman(2);
    panel->SetDragPartner(true, partner);
    int32_t chosen = 0;
    panel->onChoose = [&chosen](TFacePanel&) { ++chosen; };
    panel->UpdateGrid();
    Frame();

    struct Case {
        const char* what;
        int32_t moveX, moveY;  // the one move after pressing at (10, 10)
        int32_t dropX, dropY;  // where the pointer is let go, after moving there
        bool dragged;
        int32_t chosen;
    };
    const Case cases[] = {
        {"exactly 25 across and down: no drag", 35, 35, 35, 35, false, 0},
        {"26 across drags; let go one pixel left of the partner", 36, 10, 419, 50, true, 0},
        {"26 down drags; let go on the partner's left edge", 10, 36, 420, 50, true, 1},
        {"let go one pixel below the partner", 36, 10, 430, 100, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chosen = 0;
        Mouse(shell::EventLeftDown, 10, 10);
        EXPECT_EQ(shell::WidgetState.hover, panel);
        Mouse(shell::EventMouseMove, c.moveX, c.moveY);
        EXPECT_EQ(drop->visible, c.dragged);
        EXPECT_EQ(panel->dragging, c.dragged);
        Mouse(shell::EventMouseMove, c.dropX, c.dropY);
        if (c.dragged) {
            EXPECT_EQ(drop->ScreenLeft(), c.dropX);
        }
        Mouse(shell::EventLeftUp, c.dropX, c.dropY);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_FALSE(drop->visible);
        EXPECT_FALSE(panel->dragging);
        EXPECT_EQ(shell::WidgetState.hover, nullptr);
    }
    // A double click on the second face chooses it at once.
    chosen = 0;
    Mouse(shell::EventLeftDown, 100, 10, static_cast<uint8_t>(shell::DoubleClicked));
    EXPECT_EQ(panel->current, 1);
    EXPECT_EQ(chosen, 1);
    Mouse(shell::EventLeftUp, 100, 10);
}

TEST_P(FaceGridTest, ShiftClicksToggleTheSelectionAndAClickBesideEveryFaceEmptiesIt) {
    for (int32_t n = 1; n <= 3; ++n) AddHuman(n);
    panel->multipleSelection = true;
    panel->UpdateGrid();
    Frame();
    // Faces 94 pixels apart in one row.
    struct Step {
        int32_t face;
        bool shift;
        std::vector<int32_t> selected;
        int32_t current;
    };
    const Step steps[] = {
        {0, false, {0}, 0},
        {2, true, {0, 2}, 2},
        {1, true, {0, 2, 1}, 1},
        {0, true, {2, 1}, 0},
        // The face already current in the focused panel: nothing changes.
        {0, true, {2, 1}, 0},
        {2, false, {2}, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.face);
        Mouse(shell::EventLeftDown, 10 + 94 * s.face, 10, s.shift ? static_cast<uint8_t>(shell::ShiftHeld) : 0);
        Mouse(shell::EventLeftUp, 10 + 94 * s.face, 10);
        EXPECT_EQ(panel->selectedIndices, s.selected);
        EXPECT_EQ(panel->current, s.current);
        EXPECT_EQ(info->shownObject.get(), world::ObjectAt(s.current + 1));
    }
    Mouse(shell::EventLeftDown, 399, 299);
    Mouse(shell::EventLeftUp, 399, 299);
    EXPECT_TRUE(panel->selectedIndices.empty());
    EXPECT_EQ(panel->current, -1);
}

INSTANTIATE_TEST_SUITE_P(Screen565, FaceGridTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test::face_grid
