// Laser beams and double-laser links: a beam's growth, thickness, segments and flash over its life worked by hand,
// the segment frames, the saved beams; the links' points, their pulse and who sees them.
#include "render/laser_beams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/tests/effects_fixture.h"

namespace render {
namespace {

using testing::EffectsScene;

// Checks laser beams and the dotted links between lasers by advancing them tick by tick and
// reading back what the overlay pass draws. A test places humans with a fixed aim point, adds
// beams or links, moves them on with LaserTick or LinkTick, calls DrawGameOverlays and picks the
// drawn items out by picture set. Decode splits a segment's frame number into its parts, so that
// they can be compared with values worked by hand. Beams and links are kept outside the fixture,
// so both are emptied before and after a test.
class Lasers : public EffectsScene {
protected:
    void SetUp() override {
        EffectsScene::SetUp();
        ClearLasers();
        ClearLinkLines();
        InstallLaserStages();
        world::CurrentTick = 500;
        // 3 thicknesses x 2 (first or not) x 2 axes x 2 directions x 17 steps = 408 frames, the
        // range that Decode takes apart.
        segments = GeneralFileA("efects\\lasers\\lasseg_1.gma", 408);
        flash = GeneralFileA("efects\\lasers\\lasseg_end_1.gma", 4);
        dots = GeneralA("efects\\lasers\\dlaser", 3);
    }
    void TearDown() override {
        ClearLasers();
        ClearLinkLines();
        RemoveLaserStages();
        EffectsScene::TearDown();
    }
    // A laser at the hex whose aim point stays at (x, y, z).
    static world::tclovek& Aimed(int32_t hx, int32_t hy, int32_t x, int32_t y, int32_t z) {
        world::tclovek& h = Human(hx, hy);
        h.aimX = x;
        h.aimY = y;
        h.aimZ = z;
        // Counted from the CurrentTick that SetUp has set, and far beyond the few ticks a test
        // runs.
        h.aimTick = world::CurrentTick + 100000;
        return h;
    }
    // What a segment's frame says.
    struct Segment {
        int32_t thickness;
        bool first;
        bool yMajor;
        bool positive;
        int32_t step;
    };
    // Undoes the frame formula: frames count from 1, and the blocks are 136 per thickness, 68 for
    // first, 34 for the axis and 17 for the direction. Frame 307 gives f = 306: thickness 306 /
    // 136 + 1 = 3, remainder 34 so not first, y-major, not positive, step 0 - 8 = -8.
    static Segment Decode(int32_t frame) {
        const int32_t f = frame - 1;
        return {f / 136 + 1, f % 136 >= 68, f % 68 >= 34, f % 34 >= 17, f % 17 - 8};
    }

    const engine::TPicSet* segments = nullptr;
    const engine::TPicSet* flash = nullptr;
    const engine::TPicSet* dots = nullptr;
};

TEST_F(Lasers, SegmentFrameFormula) {
    struct Case {
        int32_t thickness;
        bool first;
        bool yMajor;
        bool positive;
        int32_t step;
        int32_t frame;
    };
    // Written as plain numbers, independent of Decode, and including both ends of the range, 1 and
    // 408. Frame 267 is 1 + 136 + 68 + 34 + 17 + (3 + 8).
    const Case cases[] = {
        {1, false, false, false, -8, 1}, {1, false, false, false, 8, 17}, {1, false, false, true, 0, 26},
        {1, true, false, false, 0, 77},  {2, true, true, true, 3, 267},   {3, false, true, false, -8, 307},
        {3, true, true, true, 8, 408},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(LaserSegmentFrame(c.thickness, c.first, c.yMajor, c.positive, c.step), c.frame);
    }
}

TEST_F(Lasers, BeamOfTwentyTicksGrowsThenThinsWithTheFlashPastItsMiddle) {
    world::tclovek& shooter = Aimed(3, 3, 100, 100, 72);
    AddLaser(shooter, 180, 140, 1, 20, 62);
    ASSERT_EQ(LaserCount(), 1);
    struct Row {
        // One 8 px segment is gained per tick until h: at age 5 the beam is 80 * 5 / 10 = 40 px
        // long, which makes 5 segments.
        int32_t segments;
        // The slope is 40 / 80, so 4 px per segment; the expected sum is 4 * (segments - 1), 36
        // for the full ten.
        int32_t minor;  // the sum of the minor steps
        int32_t thickness;
        // Starts at age 11, one tick after the beam reaches full length, and lasts to the end.
        bool flash;
    };
    // x-major, 80 x 40 at full length; h = 10.
    const Row rows[20] = {
        {0, 0, 1, false},   {1, 0, 1, false},  {2, 4, 1, false},  {3, 8, 1, false},  {4, 12, 1, false},
        {5, 16, 2, false},  {6, 20, 2, false}, {7, 24, 2, false}, {8, 28, 3, false}, {9, 32, 3, false},
        {10, 36, 3, false}, {10, 36, 3, true}, {10, 36, 3, true}, {10, 36, 2, true}, {10, 36, 2, true},
        {10, 36, 2, true},  {10, 36, 1, true}, {10, 36, 1, true}, {10, 36, 1, true}, {10, 36, 1, true},
    };
    for (int32_t age = 0; age < 20; ++age) {
        SCOPED_TRACE("age " + std::to_string(age));
        ASSERT_EQ(LaserCount(), 1);
        EXPECT_EQ(GetLaser(0)[8], age);
        EXPECT_EQ(LaserThickness(20, age), rows[age].thickness);
        // Drawn before the tick, so that age 0, which has no segments yet, is checked too.
        DrawGameOverlays();
        const std::vector<const TRegBackItem*> items = ItemsOf(segments);
        ASSERT_EQ(int32_t(items.size()), rows[age].segments);
        int32_t minor = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const Segment s = Decode(items[i]->frame);
            EXPECT_EQ(s.thickness, rows[age].thickness);
            EXPECT_EQ(s.first, i == 0);
            EXPECT_FALSE(s.yMajor);
            EXPECT_TRUE(s.positive);
            // The shooter's aim height negated; the far end's 62 plays no part.
            EXPECT_EQ(items[i]->depth, -72);
            if (i > 0) {
                EXPECT_EQ(items[i]->x - items[i - 1]->x, 8);
            }
            minor += s.step;
        }
        EXPECT_EQ(minor, rows[age].minor);
        EXPECT_EQ(ItemsOf(flash).size(), rows[age].flash ? 1u : 0u);
        LaserTick();
    }
    // The twentieth tick brings the age to the lifetime of 20, and the beam is dropped.
    EXPECT_EQ(LaserCount(), 0);
}

TEST_F(Lasers, ShortOrSteepBeamsAtFullLength) {
    struct Case {
        const char* name;
        int32_t dx;
        int32_t dy;
        int32_t segments;
        bool yMajor;
        bool positive;
        int32_t minor;
    };
    // Under 8 px the two axes differ: an x-major beam draws nothing, a y-major one still draws a
    // single segment. For 17 px leftwards, 17 / 8 leaves 2 segments.
    const Case cases[] = {
        {"x-major under 8 px", 5, 2, 0, false, true, 0},
        {"x-major leftwards", -17, 3, 2, false, false, 3},
        {"y-major upwards", 3, -40, 5, true, false, 3},
        {"y-major under 8 px", 0, 5, 1, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLasers();
        world::tclovek& shooter = Aimed(3, 3, 100, 100, 72);
        AddLaser(shooter, 100 + c.dx, 100 + c.dy, 1, 4, 62);
        // Age 3 of 4 is past the middle, so the beam has its full length, and one tick short of
        // its end.
        for (int32_t i = 0; i < 3; ++i) LaserTick();
        DrawGameOverlays();
        const std::vector<const TRegBackItem*> items = ItemsOf(segments);
        ASSERT_EQ(int32_t(items.size()), c.segments);
        int32_t minor = 0;
        for (const TRegBackItem* item : items) {
            const Segment s = Decode(item->frame);
            EXPECT_EQ(s.yMajor, c.yMajor);
            EXPECT_EQ(s.positive, c.positive);
            minor += s.step;
        }
        EXPECT_EQ(minor, c.minor);
    }
}

TEST_F(Lasers, BeamFollowsItsShooterAndKeepsTheLastPointWhenItDies) {
    world::tclovek& shooter = Aimed(3, 3, 100, 100, 72);
    AddLaser(shooter, 180, 100, 1, 4, 62);
    LaserTick();
    LaserTick();
    LaserTick();
    shooter.aimX = 120;
    DrawGameOverlays();
    EXPECT_EQ(GetLaser(0)[0], 120);
    // The cell must let go of the shooter before the table is cleared; `shooter` may not be used
    // after that.
    world::MapCell(3, 3).occupant = nullptr;
    world::ClearObjectTable();
    DrawGameOverlays();
    EXPECT_EQ(GetLaser(0)[0], 120);
    // 180 - 120 = 60 px gives 60 / 8 = 7 whole segments. The second draw replaces the first one's
    // items instead of adding to them.
    EXPECT_EQ(ItemsOf(segments).size(), 7u);  // 60 px
}

TEST_F(Lasers, SavedBeamsLoadBackAndGoOnFromTheirAge) {
    world::tclovek& shooter = Aimed(3, 3, 100, 100, 72);
    AddLaser(shooter, 180, 140, 2, 20, 62);
    AddLaser(shooter, 40, 10, 3, 8, 77);
    LaserTick();
    const std::vector<LaserValues> saved = SavedLasers();
    // Order of the values: start x, y, z, end x, y, z, lifetime, shooter's id, age, type. The age
    // is 1 after the single tick above.
    EXPECT_EQ(saved[0], (LaserValues{100, 100, 72, 180, 140, 62, 20, shooter.id, 1, 2}));
    ClearLasers();
    for (const LaserValues& v : saved) LoadLaser(v);
    LoadLaser({1, 2, 3, 4, 5, 6, 7, 8, 9, 4});  // no such type
    EXPECT_EQ(SavedLasers(), saved);
    // Both beams go on from age 1 to 8: the one with lifetime 8 ends, the one with 20 stays.
    for (int32_t i = 0; i < 7; ++i) LaserTick();
    EXPECT_EQ(LaserCount(), 1);
    // One beam is already there, so the list fills up before the loop ends and the surplus loads
    // are ignored.
    for (int32_t i = 0; i < LaserSlots + 5; ++i) LoadLaser(saved[0]);
    EXPECT_EQ(LaserCount(), LaserSlots);
}

TEST_F(Lasers, LinkPulseBouncesAlongTheLine) {
    world::PlayerSide = 1;
    world::tclovek& a = Aimed(3, 3, 100, 100, 72);
    world::tclovek& b = Aimed(6, 3, 160, 100, 72);
    AddLinkLine(a, b);
    ASSERT_EQ(LinkList().size(), 1u);
    // One step per 15 px.
    EXPECT_EQ(LinkList()[0].steps, 4);  // 60 px
    DrawGameOverlays();
    std::vector<std::pair<int32_t, int32_t>> drawn;
    for (const TRegBackItem* item : ItemsOf(dots)) drawn.push_back({item->x, item->frame});
    // With the pulse at 0, frame 3 marks the pulse itself, frame 2 the points one step to either
    // side and frame 1 those two steps away. Points that would fall before the start are held at x
    // = 100, so there are five dots even at the end of the line.
    EXPECT_EQ(drawn, (std::vector<std::pair<int32_t, int32_t>>{{100, 3}, {100, 2}, {115, 2}, {100, 1}, {130, 1}}));
    std::vector<int32_t> pulses;
    for (int32_t i = 0; i < 10; ++i) {
        LinkTick();
        pulses.push_back(LinkList()[0].pulse);
    }
    // The pulse runs from 0 to steps - 1 = 3 and stays two ticks at each end before turning back.
    EXPECT_EQ(pulses, (std::vector<int32_t>{1, 2, 3, 3, 2, 1, 0, 0, 1, 2}));
}

TEST_F(Lasers, LinksOfThePlayersTeamOnly) {
    world::PlayerSide = 1;
    world::tclovek& a = Aimed(3, 3, 100, 100, 72);
    world::tclovek& b = Aimed(6, 3, 160, 100, 72);
    world::tclovek& near = Aimed(4, 3, 110, 100, 72);
    AddLinkLine(a, b);
    AddLinkLine(a, b);  // shown already: still one link
    EXPECT_EQ(LinkList().size(), 1u);
    DrawGameOverlays();
    EXPECT_EQ(ItemsOf(dots).size(), 5u);
    // Under 15 px: no steps, no pulse.
    AddLinkLine(a, near);
    EXPECT_EQ(LinkList().size(), 2u);
    EXPECT_EQ(LinkList()[1].steps, 0);
    DrawGameOverlays();
    EXPECT_EQ(ItemsOf(dots).size(), 5u);
    // Leaves only the link of a and b, so that the empty list below can come from the relink
    // alone.
    RemoveLinkLine(a, near);
    // The pair changes hands: its link goes at the relink.
    a.side = 2;
    AddLinkLine(a, b);
    EXPECT_TRUE(LinkList().empty());
    world::tclovek& c = Aimed(8, 8, 0, 0, 0);
    c.side = 2;
    // A link from side 2 is not taken up while the player is on side 1.
    AddLinkLine(c, b);
    EXPECT_TRUE(LinkList().empty());
    DrawGameOverlays();
    EXPECT_TRUE(ItemsOf(dots).empty());
    // A laser without an aim point links from 20 pixels above its hex centre.
    c.side = 1;
    AddLinkLine(c, b);
    ASSERT_EQ(LinkList().size(), 1u);
    const world::ScreenPos centre = world::HexToScreen(8, 8);
    EXPECT_EQ(LinkList()[0].points[0].x, centre.x);
    EXPECT_EQ(LinkList()[0].points[0].y, centre.y - 20);
}

}  // namespace
}  // namespace render
