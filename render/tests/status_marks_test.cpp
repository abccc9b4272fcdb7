// The status marks: the selection frames, the bar rule at its ends, the digits of display numbers, the crew rows of
// a building and a building whose work has no total, drawn into a scene.
#include "render/status_marks.h"

#include <gtest/gtest.h>

#include "gameflow/speech_subtitle.h"
#include "render/tests/overlay_fixture.h"
#include "render/view_frame.h"
#include "world/object_predicates.h"
#include "world/rules_buildings.h"

namespace render {
namespace {

using testing::OverlayScene;

// The expected numbers are a sum: 3 for the main selected vehicle or 4 for another, plus 2 for a
// cargo weapon, 4 for fuel, 8 for a driver and 22 for an enemy. Fuel and a cargo weapon on another
// vehicle give 4 + 2 + 4 = 10. With everything on an enemy that is not the main one the sum is 4 +
// 2 + 4 + 8 + 22 = 40.
TEST(StatusMarkRules, VehicleSelectionFrames) {
    struct Case {
        const char* name;
        bool main, driver, cargo, fuel, enemy;
        int32_t frame;
    };
    const Case cases[] = {
        {"plain, main", true, false, false, false, false, 3},
        {"plain, another", false, false, false, false, false, 4},
        {"cargo weapon", true, false, true, false, false, 5},
        {"fuel", true, false, false, true, false, 7},
        {"fuel and cargo weapon", false, false, true, true, false, 10},
        {"driver", true, true, false, false, false, 11},
        {"enemy with a driver", true, true, false, false, true, 3 + 8 + 22},
        {"enemy with everything, another", false, true, true, true, true, 9 + 8 + 22 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VehicleSelectionFrame(c.main, c.driver, c.cargo, c.fuel, c.enemy), c.frame) << c.name;
}

// Life rounds up, progress down; block k starts after k (n + 1) frames. Worked by hand for m = 1000.
TEST(StatusMarkRules, BarFramesAtTheEndsOfTheValue) {
    struct Case {
        int32_t n, v, block;
        int32_t life, fill;
    };
    // With m = 1000 the rows follow block * (n + 1) + 1 + n * v / m, and the two bars differ only
    // in the rounding of the quotient. For n 20, v 0 and block 2 that is 2 * 21 + 1 = 43 for both.
    // Frame 1 is thus the empty bar of block 0, and n + 1 is its full one.
    const Case cases[] = {
        {16, 0, 0, 1, 1},      {16, 1, 0, 2, 1},       // 16 / 1000 rounds up to 1
        {16, 999, 0, 17, 16},                          // 15984 / 1000: 16 up, 15 down
        {16, 1000, 0, 17, 17}, {16, 1000, 1, 34, 34},  // the second block ends at 2 x 17
        {20, 0, 0, 1, 1},      {20, 1, 0, 2, 1},      {20, 999, 0, 21, 20},
        {20, 1000, 0, 21, 21}, {20, 0, 2, 43, 43},  // the third block begins at 2 x 21 + 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n " << c.n << ", v " << c.v << ", block " << c.block);
        EXPECT_EQ(LifeBarFrame(c.n, c.v, 1000, c.block), c.life);
        EXPECT_EQ(FillBarFrame(c.n, c.v, 1000, c.block), c.fill);
    }
    // A maximum of 0 has no bar at all, not a division by zero.
    EXPECT_EQ(FillBarFrame(32, 5, 0, 1), 0);
    EXPECT_EQ(LifeBarFrame(32, 5, 0, 0), 0);
}

// The edition is global state, so the full steps are read first and the edition is reset before
// the second reading. The other tests here count on the state after the reset: their bars have 16
// steps for a human, 32 or 60 for a building.
TEST(StatusMarkRules, BarStepsOfTheTwoEditions) {
    core::SetEdition(core::EditionKind::Full);
    const BarSteps full = CurrentBarSteps();
    core::ResetEdition();
    const BarSteps small = CurrentBarSteps();
    EXPECT_EQ((std::array{small.human, small.vehicle, small.smallBuilding, small.largeBuilding}),
              (std::array{16, 32, 32, 60}));
    EXPECT_EQ((std::array{full.human, full.vehicle, full.smallBuilding, full.largeBuilding}),
              (std::array{20, 40, 40, 80}));
}

// Digits stand 8 pixels apart. One digit sits at 0, two at 0 and 8, and only a third moves the row
// left to begin at -8. Zeros inside or at the end of a number are kept, as 105 and 110 show, while
// the number 0 itself gives no digits.
TEST(StatusMarkRules, DisplayNumberDigitsAndTheirOffsets) {
    EXPECT_EQ(DisplayNumberDigits(7), (std::vector<NumberDigit>{{0, 7}}));
    EXPECT_EQ(DisplayNumberDigits(42), (std::vector<NumberDigit>{{0, 4}, {8, 2}}));
    EXPECT_EQ(DisplayNumberDigits(105), (std::vector<NumberDigit>{{-8, 1}, {0, 0}, {8, 5}}));
    EXPECT_EQ(DisplayNumberDigits(110), (std::vector<NumberDigit>{{-8, 1}, {0, 1}, {8, 0}}));
    EXPECT_TRUE(DisplayNumberDigits(0).empty());
}

// Draws marks into the overlay register and checks the items that arrive there, not pixels. A test
// sets up records, runs one draw through Pass, then picks out the items of one picture set and
// compares their frames and positions. The player is side 1 throughout.
class StatusMarks : public OverlayScene {
protected:
    void SetUp() override {
        MakeScene(30, 30, 0, 0, 600, 400);
        // Building overwrites an entry of the global building table, so the whole table is copied
        // here and put back in TearDown. Otherwise the changed type would carry over into later
        // tests.
        savedBuildings = std::make_unique<world::tdefbuildings>(world::DefBuildings);
        world::PlayerSide = 1;
        world::SideTeam[1] = 1;
        frames = GeneralX("misc\\selekce\\ramecky", 44).set.get();
        life = GeneralX("misc\\selekce\\hp_lidi", 42).set.get();
        bars = GeneralX("misc\\selekce\\hp_budovy", 162).set.get();
        carBars = GeneralX("misc\\selekce\\hp_auta", 123).set.get();
        digits = GeneralX("people\\sada", 34).set.get();
    }
    void TearDown() override {
        world::DefBuildings = *savedBuildings;
        OverlayScene::TearDown();
    }
    // Clears the register before drawing, so that the counts after a pass are those of this pass
    // alone. Tests that draw several times depend on it: they expect exactly one or two items of a
    // set after each pass. The layer has to be set before the draw call runs.
    void Pass(const std::function<void()>& draw) {
        OverlayRegister()->Clear();
        OverlayRegister()->SetLayer(ObjectLayer());
        draw();
    }
    // Makes a placed building of the player's side with full life, using type 7 as a scratch
    // definition. The value of flek chooses the style of its marks: with 1 the bars come from
    // carBars in 32 steps, with 2 from bars in 60. A second call changes the definition for any
    // building of type 7 still in the table.
    world::tbuilding& Building(int32_t x, int32_t y, int32_t flek) {
        world::DefBuildings.building[7].kind = world::BuildingKind::Factory;
        world::DefBuildings.building[7].groundMarkType = flek;
        auto* b = world::NewNumberedRecord<world::tbuilding>(0);
        b->kind = world::ObjectKind::Building;
        b->buildingType = 7;
        b->side = 1;
        b->x = x;
        b->y = y;
        b->lives = b->maxLives = 1000;
        b->footprint.entries = {{0, 0}};
        b->placed = true;
        world::PlaceObjectOnMap(*b, false);
        // The marks are placed from the screen position, which this fixture fills in by hand from
        // the hex.
        const world::ScreenPos p = world::HexToScreen(x, y);
        b->screenX = p.x;
        b->screenY = p.y;
        return *b;
    }
    // Keeps the order of the items, so comparing the result with a list checks the order of
    // registration as well as the positions.
    static std::vector<std::pair<int32_t, int32_t>> Points(const std::vector<const TRegBackItem*>& items) {
        std::vector<std::pair<int32_t, int32_t>> points;
        for (const TRegBackItem* i : items) points.emplace_back(i->x, i->y);
        return points;
    }
    std::unique_ptr<world::tdefbuildings> savedBuildings;
    // These pointers are borrowed, not owned. They serve as keys: ItemsOf finds the items whose
    // picture comes from the given set.
    const engine::TPicSet* frames = nullptr;
    const engine::TPicSet* life = nullptr;
    const engine::TPicSet* bars = nullptr;
    const engine::TPicSet* carBars = nullptr;
    const engine::TPicSet* digits = nullptr;
};

TEST_F(StatusMarks, FourSelectedHumansInABuildingFillTheLowerRowFirst) {
    world::tbuilding& b = Building(8, 8, 2);
    b.selected = true;
    // Entered out of number order; the marks go by number. One inside is not selected.
    std::vector<world::tclovek*> crew;
    // Human i has 1000 - 100 * i lives, so a bar's frame tells whose bar it is. Number 2, with 800
    // lives, is the one not selected, and no bar may show its value.
    for (int i = 0; i < 5; ++i) {
        auto* h = world::NewNumberedRecord<world::tclovek>(0);
        h->kind = world::ObjectKind::Human;
        h->side = 1;
        h->lives = 1000 - 100 * i;
        h->maxLives = 1000;
        h->selected = i != 2;
        crew.push_back(h);
    }
    // The count is raised before it is used as the index, so occupants are stored from slot 1 on
    // and slot 0 stays unused.
    for (int i : {3, 0, 4, 1, 2}) b.occupants[++b.occupantCount] = crew[static_cast<size_t>(i)];
    Pass([&] { DrawBuildingMarks(b); });
    const world::ScreenPos p = MarkPoint(b);
    const int32_t w = 4 + 2;  // the test frames are 4 wide
    // The lower row of three centred on x (u = x - (2 w) div 2 + w j - 1), the fourth alone above it.
    const std::vector<std::pair<int32_t, int32_t>> crewBars = {
        {p.x - w - 1, p.y - 5}, {p.x - 1, p.y - 5}, {p.x + w - 1, p.y - 5}, {p.x - 1, p.y - 10}};
    EXPECT_EQ(Points(ItemsOf(life)), crewBars);
    // Their lives in number order: 1000, 900, 700, 600 of 1000 in 16 steps.
    std::vector<int32_t> lives;
    for (const TRegBackItem* i : ItemsOf(life)) lives.push_back(i->frame);
    // Life rounds up: 900 gives 14.4, so 15 steps and frame 16; 700 gives 11.2, so 12 and frame
    // 13; 600 gives 9.6, so 10 and frame 11.
    EXPECT_EQ(lives, (std::vector<int32_t>{17, 16, 13, 11}));
    // The building's own frame first (large style, no work: b + 19 for the main... here another: 20), then each
    // human's frame 2, one pixel left of and five above its bar.
    std::vector<std::pair<int32_t, int32_t>> framePoints = Points(ItemsOf(frames));
    // Stops the test on a wrong count, because the loop below indexes up to entry 4.
    ASSERT_EQ(framePoints.size(), 5u);
    EXPECT_EQ(ItemsOf(frames)[0]->frame, 20);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(framePoints[i + 1], std::make_pair(crewBars[i].first - 1, crewBars[i].second - 5)) << i;
        EXPECT_EQ(ItemsOf(frames)[i + 1]->frame, 2);
    }
}

// activityValue1 is the total of the work and activityValue2 the part done. A total of 0 leaves
// nothing to divide by, so the progress bar is left out even though 3 is done.
TEST_F(StatusMarks, WorkWithoutATotalShowsOnlyTheLife) {
    for (int32_t flek : {1, 2}) {
        SCOPED_TRACE(flek);
        world::ClearObjectTable();
        world::tbuilding& b = Building(8, 8, flek);
        b.selected = true;
        b.activity = 18;
        b.activityValue1 = 0;
        b.activityValue2 = 3;
        const engine::TPicSet* set = flek == 1 ? carBars : bars;
        Pass([&] { DrawBuildingMarks(b); });
        ASSERT_EQ(ItemsOf(set).size(), 1u);
        // Full life is the last frame of block 0, n + 1: 33 of the 32-step bar or 61 of the
        // 60-step bar.
        EXPECT_EQ(ItemsOf(set)[0]->frame, flek == 1 ? 33 : 61);
        // With a total the progress joins it, in block 1, rounded down: 3 of 8.
        b.activityValue1 = 8;
        Pass([&] { DrawBuildingMarks(b); });
        ASSERT_EQ(ItemsOf(set).size(), 2u);
        const int32_t n = flek == 1 ? 32 : 60;
        // The progress bar is registered before the life bar, so it is entry 0. For n = 32 the
        // frame is 33 + 12 + 1 = 46; for n = 60 it is 61 + 22 + 1 = 84, the 22.5 being cut to 22.
        EXPECT_EQ(ItemsOf(set)[0]->frame, (n + 1) + n * 3 / 8 + 1);
    }
}

TEST_F(StatusMarks, DisplayNumberDigitsStandAtDepthMinus200AboveTheMarkPoint) {
    auto* v = world::NewNumberedRecord<world::tvehicle>(0);
    v->kind = world::ObjectKind::Vehicle;
    v->side = 1;
    v->screenX = 100;
    v->screenY = 120;
    v->displayNumber = 105;
    Pass([&] { DrawVehicleMarks(*v); });
    const world::ScreenPos p = MarkPoint(*v);
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> got;
    for (const TRegBackItem* i : ItemsOf(digits)) got.emplace_back(i->x, i->y, i->depth, i->frame);
    // The frame is the digit plus 1, since frames count from 1: the digits 1, 0, 5 become 2, 1, 6.
    // The x offsets are those of DisplayNumberDigits.
    EXPECT_EQ(got, (std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>{
                       {p.x - 8, p.y - 10, -200, 2}, {p.x, p.y - 10, -200, 1}, {p.x + 8, p.y - 10, -200, 6}}));
    for (const TRegBackItem* i : ItemsOf(digits)) EXPECT_EQ(i->kind, BackPicZ);
    // Not selected and never hit: no bars.
    EXPECT_TRUE(ItemsOf(carBars).empty());
}

// Selection alone is enough, even for an enemy out of sight. Without it four things must hold
// together: the unit is not the player's own, it has been hit, the last attacker was the player's
// side or a friend of it, and the player's side sees it. Most rows below break one of these to
// show that it matters.
TEST_F(StatusMarks, BarsShowForTheSelectedAndForWhatAFriendHitWhileSeen) {
    world::ResetSideAttitudes();
    world::SideAttitudes[1][3] = 1;  // side 3 is a friend of the player's side 1
    struct Case {
        const char* name;
        bool selected;
        uint8_t side;
        int32_t hitTick;
        uint8_t hitter;
        bool seen;
        bool shown;
    };
    // A hit tick of 0 means never hit, and an attacker of 255 means no side.
    const Case cases[] = {
        {"selected", true, 2, 0, 255, false, true},
        {"an enemy never hit", false, 2, 0, 255, true, false},
        {"an enemy the player hit, seen", false, 2, 50, 1, true, true},
        {"an enemy a friend hit, seen", false, 2, 50, 3, true, true},
        {"an enemy the player hit, out of sight", false, 2, 50, 1, false, false},
        {"an enemy another enemy hit", false, 2, 50, 2, true, false},
        {"hit by no side", false, 2, 50, 255, true, false},
        {"the player's own unit, hit", false, 1, 50, 1, true, false},
    };
    for (const Case& c : cases) {
        world::tclovek& h = Human(3, 3);
        h.selected = c.selected;
        h.side = c.side;
        h.lastHitTick = c.hitTick;
        h.lastAttackerSide = c.hitter;
        h.seenBy[1] = c.seen ? 1 : 0;
        EXPECT_EQ(BarsShown(h), c.shown) << c.name;
        // Emptying the table gives the next case a fresh human on the same hex, with nothing left
        // from this one.
        world::ClearObjectTable();
    }
}

TEST_F(StatusMarks, AHumansBarAndFrame) {
    world::ResetSideAttitudes();
    world::tclovek& h = Human(4, 4);
    h.lives = 500;
    h.maxLives = 1000;
    h.screenX = 200;
    h.screenY = 150;
    h.selected = true;
    const world::ScreenPos p = MarkPoint(h);
    struct Case {
        const char* name;
        uint8_t side;
        int32_t sleep;
        bool main;
        int32_t bar, frame;
    };
    // Half of the life is 8 of 16 steps, so frame 9. Sleep moves the bar into block 1, which
    // begins 17 frames later: 17 + 9 = 26. The selection frame is 1 for the main human and 2 for
    // another, and an enemy adds 22, hence 23.
    const Case cases[] = {
        {"awake, another", 1, 0, false, 9, 2},
        {"asleep: block 1", 1, 30, false, 17 + 9, 2},
        {"the main one", 1, 0, true, 9, 1},
        {"an enemy, main", 2, 0, true, 9, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.side = c.side;
        h.sleepTicks = c.sleep;
        world::MainSelectedObject = c.main ? &h : nullptr;
        Pass([&] { DrawHumanMarks(h); });
        ASSERT_EQ(ItemsOf(life).size(), 1u);
        EXPECT_EQ(ItemsOf(life)[0]->frame, c.bar);
        EXPECT_EQ(std::make_pair(ItemsOf(life)[0]->x, ItemsOf(life)[0]->y), std::make_pair(p.x, p.y));
        ASSERT_EQ(ItemsOf(frames).size(), 1u);
        EXPECT_EQ(ItemsOf(frames)[0]->frame, c.frame);
        EXPECT_EQ(std::make_pair(ItemsOf(frames)[0]->x, ItemsOf(frames)[0]->y), std::make_pair(p.x - 1, p.y - 5));
    }
    // The pointer is global and would otherwise go on naming this test's human after the test.
    world::MainSelectedObject = nullptr;
}

// The talk mark over the speaker keeps the game's ticks: a paused game (the wall clock going on, the ticks not) holds
// its frame.
TEST_F(StatusMarks, TheTalkMarkStepsWithTheGameTicksNotTheWallClock) {
    const engine::TPicSet* talk = GeneralA("misc\\talk", 4);
    world::tclovek& h = Human(4, 4);
    h.screenX = 200;
    h.screenY = 150;
    const world::ScreenPos p = MarkPoint(h);
    struct Case {
        const char* name;
        int32_t tick, frameTime;
        int32_t frame;
    };
    // For this speaker the frames follow (tick / 4 + 1) % 4 + 1. Tick 3 still gives 2, tick 4
    // gives 3, and tick 12 gives (3 + 1) % 4 + 1 = 1. The frame time jumps up and back between
    // rows without any effect.
    const Case cases[] = {
        {"the start", 0, 0, 2},        {"paused: the wall clock alone moves", 0, 800, 2},
        {"paused longer", 3, 5000, 2}, {"four ticks on", 4, 5000, 3},
        {"eight ticks on", 8, 0, 4},   {"round to the first frame", 12, 0, 1},
    };
    const int32_t savedTick = world::CurrentTick;
    // The speaker is named by its id, not by a pointer; the draw call compares it with the human
    // being drawn.
    flow::SpeakingObject = h.id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::CurrentTick = c.tick;
        FrameTime = c.frameTime;
        Pass([&] { DrawHumanMarks(h); });
        ASSERT_EQ(ItemsOf(talk).size(), 1u);
        EXPECT_EQ(ItemsOf(talk)[0]->frame, c.frame);
        EXPECT_EQ(std::make_pair(ItemsOf(talk)[0]->x, ItemsOf(talk)[0]->y), std::make_pair(p.x + 5, p.y - 28));
    }
    // Nobody else gets it.
    flow::SpeakingObject = h.id + 1;
    Pass([&] { DrawHumanMarks(h); });
    EXPECT_TRUE(ItemsOf(talk).empty());
    flow::SpeakingObject = 0;
    world::CurrentTick = savedTick;
    FrameTime = 0;
}

// Fire needs a dying count other than 0, at most 250 lives, a chassis other than the mastodon's
// and a vehicle the player's side sees. The sign of the count does not matter, only its size picks
// the frame.
TEST_F(StatusMarks, FireOfABurningVehicleButNotOfAMastodon) {
    const engine::TPicSet* fire = GeneralA("efects\\ohen\\plamen", 5);
    auto* v = world::NewNumberedRecord<world::tvehicle>(0);
    v->kind = world::ObjectKind::Vehicle;
    v->unitSize = 1;
    v->x = 5;
    v->y = 5;
    v->placed = true;
    world::PlaceObjectOnMap(*v, false);
    v->screenX = 120;
    v->screenY = 90;
    v->seenBy[1] = 1;
    struct Case {
        const char* name;
        uint8_t chassis;
        int32_t dying, lives;
        int32_t frame;  // 0: no fire
    };
    // A frame lasts three counts and five frames make a round: 40 / 3 = 13, 13 % 5 = 3, so frame
    // 4; -7 counts as 7, 7 / 3 = 2, so frame 3. The rows with 250 and 251 lives stand on both
    // sides of the limit.
    const Case cases[] = {
        {"burning", 1, 40, 250, (40 / 3) % 5 + 1},
        {"burning, counted down", 1, -7, 100, (7 / 3) % 5 + 1},
        {"repaired above 250", 1, 40, 251, 0},
        {"not burning", 1, 0, 100, 0},
        {"a mastodon", world::MastodonChassis, 40, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v->chassis = c.chassis;
        v->dying = c.dying;
        v->lives = c.lives;
        Pass([&] { DrawVehicleFire(*v); });
        if (c.frame == 0) {
            EXPECT_TRUE(ItemsOf(fire).empty());
            continue;
        }
        ASSERT_EQ(ItemsOf(fire).size(), 1u);
        EXPECT_EQ(ItemsOf(fire)[0]->frame, c.frame);
        EXPECT_EQ(std::make_pair(ItemsOf(fire)[0]->x, ItemsOf(fire)[0]->y), std::make_pair(120, 90 - 45));
    }
    // Out of the player's sight nothing burns.
    v->seenBy[1] = 0;
    // Chassis and count go back to values that burn, and the lives are still 100 from the last
    // case, so the missing sight is the only reason left for no fire.
    v->chassis = 1;
    v->dying = 40;
    Pass([&] { DrawVehicleFire(*v); });
    EXPECT_TRUE(ItemsOf(fire).empty());
}

}  // namespace
}  // namespace render
