// The two answers to "which hex is under this point": the world's PointToHex (every centre of the map) and the
// view's HexAtScreenPoint (the centres of the point's screen sector). On points worked by hand (centres, squared
// distances just inside and outside the reach, points well inside a hex) they agree in both editions; where two
// centres are equally near, PointToHex takes the first in (row, column) order.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/edition.h"
#include "core/random_streams.h"
#include "render/screen_sectors.h"
#include "tests/fixtures/map_makers.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/point_to_hex.h"
#include "world/world_reset.h"

namespace render {
namespace {

using world::HexPos;
using world::ScreenPos;

class HexPointAgreementTest : public ::testing::Test {
protected:
    void SetUp() override {
        world::ResetWorldState();
        FreeSectorGrid();
    }
    void TearDown() override {
        FreeSectorGrid();
        world::ResetWorldState();
        core::ResetEdition();
    }

    // A flat map of 12 x 10 and its sectors.
    static void MakeMap() {
        core::SeedRandomStreams(143);
        fixtures::MakeFlatMapOf(12, 10);
        BuildSectorGrid();
    }

    static std::optional<HexPos> ViewHex(int32_t x, int32_t y) {
        int32_t column = 0, row = 0;
        if (!HexAtScreenPoint(x, y, column, row)) return std::nullopt;
        return HexPos{column, row};
    }
    static std::optional<HexPos> WorldHex(int32_t x, int32_t y) {
        const world::PointHex p = world::PointToHex(x, y);
        if (p.x < 0) return std::nullopt;
        return HexPos{p.x, p.y};
    }
};

std::string Text(const std::optional<HexPos>& h) {
    return h ? std::to_string(h->x) + "," + std::to_string(h->y) : "none";
}

TEST_F(HexPointAgreementTest, PointsWorkedByHandGiveOneHexInBothEditions) {
    for (const core::EditionKind edition : {core::EditionKind::Small, core::EditionKind::Full}) {
        core::ScopedEdition scoped(edition);
        {
            SCOPED_TRACE(edition == core::EditionKind::Small ? "small" : "full");
            MakeMap();
            // Hex (0, 0) is the top-left corner of the map: nothing lies above it or to its left.
            const ScreenPos top = world::HexToScreen(0, 0);
            const ScreenPos inner = world::HexToScreen(5, 4);
            const ScreenPos corner =
                world::NodeToScreen(world::HexCornerNode(5, 4, 2).nx, world::HexCornerNode(5, 4, 2).ny);
            struct Case {
                const char* what;
                int32_t x, y;
                std::optional<HexPos> hex;
            } cases[] = {
                {"the centre of a corner hex", top.x, top.y, HexPos{0, 0}},
                {"the centre of an inner hex", inner.x, inner.y, HexPos{5, 4}},
                {"a third of the way to a corner", inner.x + (corner.x - inner.x) / 3,
                 inner.y + (corner.y - inner.y) / 3, HexPos{5, 4}},
                {"above the corner hex at squared distance 784", top.x, top.y - 28, HexPos{0, 0}},
                // 799 is no sum of two squares: 797 is the nearest whole-pixel distance below 800.
                {"squared distance 797", top.x - 11, top.y - 26, HexPos{0, 0}},
                {"squared distance 800", top.x - 4, top.y - 28, std::nullopt},
                {"squared distance 801", top.x - 15, top.y - 24, std::nullopt},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                EXPECT_EQ(Text(WorldHex(c.x, c.y)), Text(c.hex));
                EXPECT_EQ(Text(ViewHex(c.x, c.y)), Text(c.hex));
            }
            FreeSectorGrid();
            world::ResetWorldState();
        }
    }
}

TEST_F(HexPointAgreementTest, AtEqualDistanceTheWorldTakesTheFirstInRowAndColumnOrder) {
    for (const core::EditionKind edition : {core::EditionKind::Small, core::EditionKind::Full}) {
        core::ScopedEdition scoped(edition);
        MakeMap();
        // Halfway between two neighbours of a row, and between a hex and the one below it.
        int32_t ties = 0;
        for (const auto& [a, b] : {std::pair{HexPos{4, 4}, HexPos{5, 4}}, std::pair{HexPos{4, 4}, HexPos{5, 5}},
                                   std::pair{HexPos{5, 4}, HexPos{5, 5}}}) {
            const ScreenPos pa = world::HexToScreen(a.x, a.y), pb = world::HexToScreen(b.x, b.y);
            if ((pa.x + pb.x) % 2 != 0 || (pa.y + pb.y) % 2 != 0) continue;
            const int32_t x = (pa.x + pb.x) / 2, y = (pa.y + pb.y) / 2;
            EXPECT_EQ(Text(WorldHex(x, y)), Text(a)) << Text(a) << " and " << Text(b);
            ++ties;
        }
        EXPECT_GT(ties, 0);
        FreeSectorGrid();
        world::ResetWorldState();
    }
}

}  // namespace
}  // namespace render
