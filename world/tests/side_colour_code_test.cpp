// The colour codes of the sides: the text colour the sides rules make from the minimap colour, white for a number
// that names no side.
#include "world/side_colour_code.h"

#include <gtest/gtest.h>

#include "tests/fixtures/rules_text.h"

namespace world {
namespace {

using fixtures::RulesTest;
using fixtures::RulesText;

TEST_F(RulesTest, SideColourCodesAreTheLightColoursOfTheSidesAndWhiteOutsideThem) {
    Load(RulesText("SIDES", "SIDE 0 MINIMAP_COLOR 000000 SIDE 3 MINIMAP_COLOR 140A00 SIDE 8 MINIMAP_COLOR FFFFFF"));
    struct Case {
        int32_t side;
        const char16_t* code;
    };
    const Case cases[] = {
        {0, u"^B2B2B2"},  // 178.5 halves to 178
        {3, u"^B8B6B2"},  // read as blue, green, red pairs by the coded text
        {8, u"^FFFFFF"}, {9, u"^FFFFFF"}, {-1, u"^FFFFFF"}, {255, u"^FFFFFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(SideColourCode(c.side), c.code) << c.side;
}

}  // namespace
}  // namespace world
