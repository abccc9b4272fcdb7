// The default button layout on the command panel of the game screen: every icon of every category in both looks at
// every width lies on the panel, clear of the controls shown with that category and of the other icons, sharing a
// cell only with icons that the icon states never show together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_sources.h"
#include "core/text_table.h"
#include "ingame/tests/game_screen_fixture.h"
#include "shell/icon_tables.h"
#include "shell/image_compound.h"

namespace ingame::screen_test {
namespace {

struct Rect {
    int32_t left, top, right, bottom;
    friend bool operator==(const Rect&, const Rect&) = default;
};
Rect RectOf(const shell::TDXControl* c) {
    return {c->left, c->top, c->left + c->width, c->top + c->height};
}
bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
std::string Show(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The categories in which the game screen hides the speed slider and the undo and redo buttons: the factories and
// fortifications, and the turret weapon sub-panel that only they open.
bool HidesSpeedAndUndo(uint8_t category) {
    return category == 14 || category == 15 || (category >= 29 && category <= 31) || category == 66;
}
bool ShowsFactoryCombos(uint8_t category) {
    return category == 14 || category == 15;
}
bool ShowsTurretCombo(uint8_t category) {
    return category == 30 || category == 31 || category == 66;
}

class CommandPanelLayoutTest : public GameScreenTest {};

TEST_P(CommandPanelLayoutTest, EveryIconOfEveryCategoryLiesOnThePanelClearOfItsOtherControls) {
    struct Look {
        int32_t index, width, height;
    };
    for (const Look look : {Look{1, 1024, 768}, Look{2, 1024, 768}, Look{4, 800, 600}, Look{5, 800, 600},
                            Look{7, 640, 480}, Look{8, 640, 480}}) {
        SCOPED_TRACE("look " + std::to_string(look.index) + " at " + std::to_string(look.width));
        shell::ScreenModes.sizes[shell::ScreenModeGame] = {look.width, look.height};
        shell::SwitchScreenMode(shell::ScreenModeGame);
        LoadLook(look.index);
        screen->SetBounds(0, 0, look.width, look.height);
        screen->ApplyInterface(look.index);
        TCommPanel* panel = screen->commPanel;
        const Rect inside{0, 0, panel->width, panel->height};
        const auto within = [&](const Rect& r) {
            return r.left >= inside.left && r.top >= inside.top && r.right <= inside.right && r.bottom <= inside.bottom;
        };
        // A combo box draws the pictures of its look (the box, the drop button, the caption) as its children at
        // their own sizes: they, too, lie on the panel and inside the box's place.
        for (const shell::TDXImageComboBox* c : panel->combos) {
            const Rect box = RectOf(c);
            EXPECT_TRUE(within(box)) << c->name << " at " << Show(box);
            for (const shell::TDXControl* piece : c->children) {
                const Rect r{box.left + piece->left, box.top + piece->top, box.left + piece->left + piece->width,
                             box.top + piece->top + piece->height};
                EXPECT_TRUE(r.left >= box.left && r.top >= box.top && r.right <= box.right && r.bottom <= box.bottom)
                    << c->name << ": " << piece->name << " at " << Show(r) << " outside " << Show(box);
            }
        }
        for (const shell::TObjectCategory& category : shell::ObjectCategoryTable) {
            SCOPED_TRACE("category " + std::to_string(category.id) + " " + std::string(category.name));
            std::vector<std::pair<std::string, Rect>> others;
            if (!HidesSpeedAndUndo(category.id))
                for (const shell::TDXControl* c : std::vector<const shell::TDXControl*>{
                         screen->speedBar, screen->selectionUndo, screen->selectionRedo})
                    others.emplace_back(c->name, RectOf(c));
            // The side decoration of the look lies on the screen beside the panel.
            for (const shell::TDXControl* c :
                 std::vector<const shell::TDXControl*>{screen->usPanel1, screen->rusPanel1, screen->arabPanel1})
                if (c->visible)
                    others.emplace_back(
                        c->name, Rect{c->left - panel->left, c->top - panel->top, c->left - panel->left + c->width,
                                      c->top - panel->top + c->height});
            for (size_t i = 0; i < panel->combos.size(); ++i)
                if (i < 4 ? ShowsFactoryCombos(category.id) : ShowsTurretCombo(category.id))
                    others.emplace_back(panel->combos[i]->name, RectOf(panel->combos[i]));
            const shell::IconSet icons = shell::GetCategoryIcons(category.id);
            std::vector<const TCommButton*> shown;
            for (size_t ordinal = 0; ordinal < icons.size(); ++ordinal) {
                if (!icons.test(ordinal)) continue;
                const int32_t j = shell::FindIcon(static_cast<int32_t>(ordinal));
                ASSERT_GE(j, 0) << ordinal;
                const TCommButton* b = panel->buttons[static_cast<size_t>(j)];
                ASSERT_NE(b, nullptr) << "icon " << ordinal << " has no button";
                const Rect r = RectOf(b);
                EXPECT_TRUE(within(r)) << b->name << " at " << Show(r);
                for (const auto& [name, other] : others)
                    EXPECT_FALSE(Overlap(r, other)) << b->name << " at " << Show(r) << " covers " << name;
                // Two icons of a category share a whole cell or none of it.
                for (const TCommButton* a : shown)
                    EXPECT_TRUE(RectOf(a) == r || !Overlap(RectOf(a), r)) << a->name << " and " << b->name;
                shown.push_back(b);
            }
        }
    }
}

// With the game's own text table every icon a category offers has a caption (which is also the first line of its
// hint), every research icon the requirement text its disabled neighbours quote, and a letter hot key belongs to one
// cell of a category: two buttons that answer one letter are never shown together.
TEST_P(CommandPanelLayoutTest, EveryIconHasItsCaptionAndALetterKeyOfItsOwnInEachCategory) {
    const core::EntryBytes texts = core::ReadGamePakEntry("Texts\\texts.bin");
    ASSERT_TRUE(texts.has_value());
    core::LoadTextTable(*texts, "texts.bin");
    screen->ApplyInterface(1);
    TCommPanel* panel = screen->commPanel;
    for (const shell::TObjectCategory& category : shell::ObjectCategoryTable) {
        SCOPED_TRACE("category " + std::to_string(category.id) + " " + std::string(category.name));
        const shell::IconSet icons = shell::GetCategoryIcons(category.id);
        std::vector<const TCommButton*> keyed;
        for (size_t ordinal = 0; ordinal < icons.size(); ++ordinal) {
            if (!icons.test(ordinal)) continue;
            const int32_t j = shell::FindIcon(static_cast<int32_t>(ordinal));
            const shell::TCommandIcon& icon = shell::CommandIconTable[static_cast<size_t>(j)];
            const TCommButton* b = panel->buttons[static_cast<size_t>(j)];
            ASSERT_NE(b, nullptr) << ordinal;
            EXPECT_FALSE(b->caption.empty()) << b->name;
            if (icon.technology != 0) {
                EXPECT_FALSE(core::GetText(icon.secondText).empty()) << b->name;
            }
            const char16_t key = b->hotKey;
            if (key == u'#') continue;
            // Letters reach the commands through the buttons; L stays the message log's key.
            EXPECT_TRUE(key >= u'A' && key <= u'Z' && key != u'L') << b->name << " answers " << char(key);
            for (const TCommButton* other : keyed)
                if (other->hotKey == key) {
                    EXPECT_TRUE(RectOf(other) == RectOf(b))
                        << b->name << " and " << other->name << " both answer " << char(key);
                }
            keyed.push_back(b);
        }
    }
    core::ResetTextTable();
}

INSTANTIATE_TEST_SUITE_P(Screen565, CommandPanelLayoutTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame::screen_test
