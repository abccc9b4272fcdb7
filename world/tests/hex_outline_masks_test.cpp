// The outline masks. The curve goldens come from hex_outline_masks_model.py, a separate model that walks each curve
// the same way in Python's doubles; run it to print the table below.
#include "world/hex_outline_masks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "core/edition.h"

namespace world {
namespace {

// The scratch mask row by row as the model prints it: the marked y of each row as "lo:hi", "-" for none; a row
// whose marks do not form one run shows "gap".
std::string CurveMaskText() {
    std::string text;
    for (int32_t r = 0; r < CurveMaskRows(); ++r) {
        int32_t lo = 0, hi = -1, marks = 0;
        for (int32_t c = 0; c < CurveMaskWidth; ++c) {
            const uint8_t byte = CurveMaskCells[static_cast<size_t>(r)][static_cast<size_t>(c)];
            EXPECT_TRUE(byte == 0 || byte == 255) << "row " << r << " byte " << c;
            if (byte != 0) continue;
            if (marks++ == 0) lo = c + CurveMaskTopY;
            hi = c + CurveMaskTopY;
        }
        if (!text.empty()) text += ' ';
        if (marks == 0) {
            text += '-';
        } else if (marks != hi - lo + 1) {
            text += "gap";
        } else {
            text += std::to_string(lo) + ":" + std::to_string(hi);
        }
    }
    return text;
}

core::EditionKind EditionNamed(std::string_view name) {
    return name == "small" ? core::EditionKind::Small : core::EditionKind::Full;
}

TEST(HexOutlineMasksTest, CurvesMatchTheModel) {
    struct Case {
        const char* edition;
        int32_t type, a, b;
        const char* rows;
    };
    // From hex_outline_masks_model.py. Curves reaching +-20 leave the mask's y range: only what lies in it is marked.
    const Case cases[] = {
        {"small", 0, 0, 0, "0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0"},
        {"small", 0, 3, -2, "3:3 3:3 2:3 1:3 1:3 0:3 -1:3 -2:3 -2:3"},
        {"small", 3, 5, 8, "-8:-5 -8:-4 -8:-4 -8:-4 -8:-4 -8:-4 -8:-6 -8:-7 -8:-8"},
        {"small", 1, 6, 0, "-6:0 -6:-1 -6:-3 -6:-6 - - - - -"},
        {"small", 5, -2, 4, "- - - -2:-2 - - - - -"},
        {"small", 2, 4, 3, "- - - - -4:-4 -4:-2 -4:-2 -4:-3 -4:-3"},
        {"small", 4, 7, -1, "- - - - 7:7 3:7 1:7 0:7 -1:7"},
        {"small", 0, 20, -20, "- - 11:12 6:12 2:12 -3:12 -12:12 -13:12 -13:12"},
        {"small", 3, -20, 20, "-13:12 -13:12 -13:11 -13:6 -13:2 -13:-3 -13:-12 - -"},
        {"full", 0, 0, 0, "0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0"},
        {"full", 0, 3, -2, "3:3 3:3 2:3 2:3 2:3 1:3 1:3 1:3 0:3 0:3 -1:3 -1:3 -2:3 -2:3"},
        {"full", 3, 5, 8, "-8:-5 -8:-4 -8:-4 -8:-3 -8:-3 -8:-3 -8:-3 -8:-3 -8:-3 -8:-3 -8:-4 -8:-5 -8:-7 -8:-8"},
        {"full", 1, 6, 0, "-6:0 -6:0 -6:0 -6:-1 -6:-1 -6:-3 -6:-6 - - - - - - -"},
        {"full", 5, -2, 4, "- - - - - - -2:-2 - - - - - - -"},
        {"full", 2, 4, 3, "- - - - - - - -4:-4 -4:-3 -4:-2 -4:-2 -4:-2 -4:-3 -4:-3"},
        {"full", 4, 7, -1, "- - - - - - - 7:7 4:7 2:7 1:7 0:7 -1:7 -1:7"},
        {"full", 0, 20, -20, "- - - 12:12 8:12 6:12 2:12 1:12 -3:12 -5:12 -9:12 -11:12 -13:12 -13:12"},
        {"full", 3, -20, 20, "-13:12 -13:12 -13:12 -13:12 -13:8 -13:6 -13:2 -13:1 -13:-3 -13:-5 -13:-9 -13:-11 - -"},
    };
    for (const Case& c : cases) {
        const core::ScopedEdition edition(EditionNamed(c.edition));
        CurveMask(c.a, c.b, c.type);
        EXPECT_EQ(CurveMaskText(), c.rows) << c.edition << " type " << c.type << " A " << c.a << " B " << c.b;
    }
}

TEST(HexOutlineMasksTest, TypesAboveFiveAndExtremeValuesMarkNothingOutside) {
    for (core::EditionKind kind : {core::EditionKind::Small, core::EditionKind::Full}) {
        const core::ScopedEdition edition(kind);
        const std::string empty =
            kind == core::EditionKind::Small ? "- - - - - - - - -" : "- - - - - - - - - - - - - -";
        CurveMask(0, 0, 0);
        CurveMask(3, 3, 6);
        EXPECT_EQ(CurveMaskText(), empty);
        // Values far outside the rows: the walk ends and nothing is written past the 26 bytes of a row.
        for (int32_t type = 0; type <= 5; ++type) {
            for (const auto& [a, b] : {std::pair{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {1000000, 1000000}}) {
                CurveMask(a, b, type);
                EXPECT_EQ(CurveMaskText().find("gap"), std::string::npos) << type << " " << a << " " << b;
            }
        }
        // A curve whose marks all lie beyond the rows leaves the mask empty, below them (type 0) or above (type 3).
        CurveMask(1000000, 1000000, 0);
        EXPECT_EQ(CurveMaskText(), empty);
        CurveMask(-1000000, -1000000, 3);
        EXPECT_EQ(CurveMaskText(), empty);
    }
}

class OutlineWorkTest : public ::testing::Test {
protected:
    static constexpr uint8_t Earlier = 7;

    // A work record for the clip with every cell at `Earlier`.
    static HexOutlineWork Work(core::Rectangle clip) {
        HexOutlineWork work;
        work.clip = clip;
        work.cells.assign(static_cast<size_t>(clip.right - clip.left) * OutlineColumnBytes, Earlier);
        return work;
    }

    static uint8_t Cell(const HexOutlineWork& work, int32_t x, int32_t y) {
        return work.cells[static_cast<size_t>((x - work.clip.left) * OutlineColumnBytes + (y - work.clip.top))];
    }
};

TEST_F(OutlineWorkTest, ModeFourOnlyFillsTheClip) {
    for (bool fillOutside : {true, false}) {
        HexOutlineWork work = Work({-2, -3, 3, 4});
        work.mode = 4;
        work.edgeFlags = {1, 1, 1};
        work.points = {{{0, 5}, {0, 0}, {0, -4}, {0, 9}}};
        BuildHexOutlineMask(work, {1, 2, fillOutside});
        for (int32_t x = -2; x < 3; ++x) {
            for (int32_t y = -3; y < 4; ++y) {
                EXPECT_EQ(Cell(work, x, y), fillOutside ? 2 : Earlier) << x << "," << y;
            }
        }
        // The bytes of a column below the clip's height stay as they were.
        EXPECT_EQ(work.cells[7], Earlier);
        EXPECT_EQ(work.mirroredEdgeFlags, (std::array<uint8_t, 3>{0, 0, 0}));
        EXPECT_EQ(work.edgeFlags, (std::array<uint8_t, 3>{1, 1, 1}));
    }
}

TEST_F(OutlineWorkTest, FlatEdgeOneMarksTheMiddleRowOnly) {
    // Edge 1 between equal points is type 0 with A = B = 0: y = 0 in every row of the mask.
    for (core::EditionKind kind : {core::EditionKind::Small, core::EditionKind::Full}) {
        const core::ScopedEdition edition(kind);
        HexOutlineWork work = Work({-8, -13, 8, 13});
        work.edgeFlags = {1, 0, 0};
        work.points = {{{-9, 4}, {0, 4}, {9, 4}, {0, 12}}};
        BuildHexOutlineMask(work, {1, 2, true});
        const int32_t first = CurveMaskFirstX();
        const int32_t last = first + CurveMaskRows() - 1;
        for (int32_t x = -8; x < 8; ++x) {
            for (int32_t y = -13; y < 13; ++y) {
                const bool inside = y == 0 && x >= first && x <= last;
                EXPECT_EQ(Cell(work, x, y), inside ? 1 : 2) << x << "," << y;
            }
        }
    }
}

TEST_F(OutlineWorkTest, MirroredModeBendsEdgeTwoWithTypeFour) {
    HexOutlineWork work = Work({-4, -13, 5, 13});
    work.mode = 2;
    work.edgeFlags = {0, 1, 0};
    work.points = {{{-9, 6}, {0, 2}, {9, 5}, {0, 9}}};
    BuildHexOutlineMask(work, {1, 2, true});
    EXPECT_EQ(work.edgeFlags, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(work.mirroredEdgeFlags, (std::array<uint8_t, 3>{0, 1, 0}));
    // Type 4 with A = y4 - y2 = 7 and B = y3 - y2 = 3 (type 1 would have marked the rows left of 0 instead).
    CurveMask(7, 3, 4);
    int32_t insideCells = 0;
    for (int32_t x = -4; x < 5; ++x) {
        for (int32_t y = -13; y < 13; ++y) {
            const uint8_t byte = CurveMaskCells[static_cast<size_t>(x + 4)][static_cast<size_t>(y + 13)];
            EXPECT_EQ(Cell(work, x, y), byte == 0 ? 1 : 2) << x << "," << y;
            if (byte == 0) {
                ++insideCells;
                EXPECT_GE(x, 0);
            }
        }
    }
    EXPECT_GT(insideCells, 0);
}

TEST_F(OutlineWorkTest, ClipAndSecondCallKeepOtherCells) {
    // A clip covering part of the mask, and a call that only adds inside cells: the marked cells inside the clip
    // become `inside`, every other byte of the cells keeps its earlier value.
    HexOutlineWork work = Work({1, -2, 3, 5});
    work.edgeFlags = {1, 0, 0};
    work.points = {{{-9, 3}, {0, 0}, {9, 3}, {0, 12}}};  // type 0 with A = B = 3
    BuildHexOutlineMask(work, {1, 2, false});
    CurveMask(3, 3, 0);
    int32_t insideCells = 0;
    for (int32_t column = 0; column < 2; ++column) {
        for (int32_t byte = 0; byte < OutlineColumnBytes; ++byte) {
            const int32_t x = 1 + column, y = -2 + byte;
            const bool marked = y < 5 && CurveMaskCells[static_cast<size_t>(x + 4)][static_cast<size_t>(y + 13)] == 0;
            insideCells += marked ? 1 : 0;
            EXPECT_EQ(work.cells[static_cast<size_t>(column * OutlineColumnBytes + byte)], marked ? 1 : Earlier)
                << x << "," << y;
        }
    }
    EXPECT_GT(insideCells, 0);
    EXPECT_EQ(Cell(work, 1, 3), 1);  // the curve's end value

    // SetMaskCell: nothing outside the clip (either side, and its right and bottom edges), nothing for an m other
    // than 0 and 255, `outside` only with fillOutside.
    const std::vector<uint8_t> before = work.cells;
    SetMaskCell(work, 3, 0, 0, {9, 9, true});
    SetMaskCell(work, 0, 0, 0, {9, 9, true});
    SetMaskCell(work, 1, 5, 0, {9, 9, true});
    SetMaskCell(work, 1, -3, 0, {9, 9, true});
    SetMaskCell(work, 1, 0, 17, {9, 9, true});
    SetMaskCell(work, 1, 0, 255, {9, 8, false});
    EXPECT_EQ(work.cells, before);
    SetMaskCell(work, 2, -2, 255, {9, 8, true});
    EXPECT_EQ(Cell(work, 2, -2), 8);
    SetMaskCell(work, 2, 4, 0, {9, 8, true});
    EXPECT_EQ(Cell(work, 2, 4), 9);
}

TEST_F(OutlineWorkTest, OversizedClipAndShortCellsAreNotOverrun) {
    // A clip taller than a column and cells shorter than the clip: only the bytes that belong to a cell are written.
    HexOutlineWork work;
    work.clip = {0, 0, 4, 60};
    work.cells.assign(2 * OutlineColumnBytes, Earlier);
    work.edgeFlags = {1, 1, 1};
    work.points = {{{-9, 40}, {0, -30}, {9, 50}, {0, 70}}};
    BuildHexOutlineMask(work, {1, 2, true});
    for (uint8_t byte : work.cells) EXPECT_NE(byte, Earlier);
}

}  // namespace
}  // namespace world
