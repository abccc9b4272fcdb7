// The edition constants: both tables, and the switch between them.
#include "core/edition.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// The expected numbers are written out a second time here, so a changed constant has to be changed
// in both places on purpose.
TEST(Edition, TablesOfBothEditions) {
    struct Case {
        EditionKind kind;
        bool small;
        int cellWidth, cellHeight, columnStep, rowStep, halfWidth, cornerRise, cornerTip;
        const char* graphicsSuffix;
        int cursorHotSpot;
    };
    const Case cases[] = {
        {EditionKind::Small, true, 18, 16, 18, 12, 9, 4, 8, "_small", 22},
        {EditionKind::Full, false, 28, 24, 28, 18, 14, 6, 12, "", 17},
    };
    for (const Case& c : cases) {
        const EditionConstants& e = EditionConstantsOf(c.kind);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.small, c.small);
        EXPECT_EQ(e.cellWidth, c.cellWidth);
        EXPECT_EQ(e.cellHeight, c.cellHeight);
        EXPECT_EQ(e.columnStep, c.columnStep);
        EXPECT_EQ(e.rowStep, c.rowStep);
        EXPECT_EQ(e.halfWidth, c.halfWidth);
        EXPECT_EQ(e.cornerRise, c.cornerRise);
        EXPECT_EQ(e.cornerTip, c.cornerTip);
        EXPECT_EQ(e.graphicsSuffix, c.graphicsSuffix);
        EXPECT_EQ(e.cursorHotSpot, c.cursorHotSpot);
        // The next row's upper side corners lie level with this row's bottom corners.
        EXPECT_EQ(e.rowStep, e.cornerTip + e.cornerRise);
        EXPECT_EQ(e.cellHeight, 2 * e.cornerTip);
        EXPECT_EQ(e.cellWidth, 2 * e.halfWidth);
    }
    EXPECT_EQ(EditionConstantsOf(EditionKind::Small).name, "small");
    EXPECT_EQ(EditionConstantsOf(EditionKind::Full).name, "full");
}

TEST(Edition, SwitchingAndRestoring) {
    // Starts from the default, Small, whatever ran before in the same process.
    ResetEdition();
    EXPECT_EQ(CurrentEdition().kind, EditionKind::Small);
    {
        ScopedEdition full(EditionKind::Full);
        EXPECT_EQ(CurrentEdition().cellWidth, 28);
        {
            // Scopes nest: leaving the inner one must bring back Full, the edition before it, and
            // not the default.
            ScopedEdition small(EditionKind::Small);
            EXPECT_EQ(CurrentEdition().cellWidth, 18);
        }
        EXPECT_EQ(CurrentEdition().kind, EditionKind::Full);
    }
    EXPECT_EQ(CurrentEdition().kind, EditionKind::Small);
    SetEdition(EditionKind::Full);
    // Compares addresses, so the current edition must be the table entry itself and not a copy of
    // it.
    EXPECT_EQ(&CurrentEdition(), &EditionConstantsOf(EditionKind::Full));
    // SetEdition has no scope that would undo it, so the default is put back by hand.
    ResetEdition();
    EXPECT_EQ(&CurrentEdition(), &EditionConstantsOf(EditionKind::Small));
}

}  // namespace
}  // namespace core
