// Tab on the game screen: the next own unit after the main selected one, in table order and wrapping, on the
// selection tests' battlefield.
#include <gtest/gtest.h>

#include "ingame/screen/game_screen.h"
#include "ingame/tests/selection_fixture.h"
#include "shell/key_to_char.h"

namespace ingame {
namespace {

using NextUnitTest = SelectionTest;

TEST_F(NextUnitTest, TabPicksTheNextPlacedHumanOfThePlayerAndCtrlTabTheNextSelectedObject) {
    struct Case {
        const char* name;
        world::tmapobject* main;
        int32_t shift;
        world::tmapobject* next;
    };
    const Case cases[] = {
        {"no main: the first", nullptr, 0, a1},
        {"after a1", a1, 0, a2},
        {"after a2, the engineer", a2, 0, e},
        {"Shift: the next of a2's class", a2, shell::ShiftHeld, d},
        {"after the last: wraps past the enemy and nature", o2, shell::ShiftHeld, o1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSelection();
        if (c.main) ClickSelect(c.main, 8, true);
        SelectNextUnit(c.shift);
        EXPECT_EQ(names[world::MainSelectedObject.get()], names[c.next]);
        EXPECT_TRUE(c.next->selected);
    }
    // Ctrl: among the selected, which stay selected.
    ClearSelection();
    for (world::tmapobject* o :
         {static_cast<world::tmapobject*>(a1), static_cast<world::tmapobject*>(e), static_cast<world::tmapobject*>(v)})
        ClickSelect(o, 8 | 1, true);
    ClickSelect(a1, 8 | 4, true);
    std::string order;
    for (int32_t k = 0; k < 3; ++k) {
        SelectNextUnit(shell::CtrlHeld);
        order += names[world::MainSelectedObject.get()] + " ";
    }
    // The driver is selected with its vehicle; then the walk wraps to a1.
    for (int32_t k = 0; k < 2; ++k) {
        SelectNextUnit(shell::CtrlHeld);
        order += names[world::MainSelectedObject.get()] + " ";
    }
    EXPECT_EQ(order, "e v d a1 e ");
    EXPECT_TRUE(a1->selected && e->selected && v->selected);
}

}  // namespace
}  // namespace ingame
