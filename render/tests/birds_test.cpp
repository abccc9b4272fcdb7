/*
 * Drives the bird pool through single calls and through the overlay stages, and checks what each
 * step leaves in the records. The fixture empties the pool and fixes the birds' random stream
 * before a test, which then writes fields straight into a record or lets BirdsTick create birds.
 * The wanted number, the area and the tick work together: no bird is created until an area is set,
 * and the count then moves towards the wanted number. Positions are held in thousandths of a
 * pixel.
 */
#include "render/birds.h"

#include <gtest/gtest.h>

#include "core/random_streams.h"
#include "render/tests/overlay_fixture.h"
#include "world/game_state.h"

namespace render {
namespace {

class BirdsTest : public testing::OverlayScene {
protected:
    void SetUp() override {
        MakeScene(20, 20, 0, 0, 320, 240);
        InstallBirdStages();
        InitBirds();
        ResetBirds();
        core::SetRandomStreamSeed(core::RandomStreamOf::Birds, 12345);
    }
    void TearDown() override {
        ResetBirds();
        RemoveBirdStages();
        // The reveal switch and the tick are globals that the drawing test changes, so they go
        // back to 0 for the next test.
        world::RevealAll = 0;
        world::CurrentTick = 0;
        OverlayScene::TearDown();
    }
    // Returns the live record, not a copy, so a test can put a bird into a given state without
    // ticking it there.
    static Bird& B(int32_t n) { return BirdPool()[size_t(n)]; }
};

TEST_F(BirdsTest, DirectionTablesFollowTheHeadingAndTheFlattenedView) {
    struct Case {
        int32_t d, x, y;
    };
    // The pairs fit a heading turned by 30 degrees with y flattened to about three quarters: at 0,
    // 1000 sin 30 = 500 and 750 cos 30 = 649 after truncation.
    for (const Case& c : {Case{0, 500, 649}, Case{60, 1000, 0}, Case{330, 0, 749}, Case{150, 0, -749}}) {
        EXPECT_EQ(BirdDirX(c.d), c.x) << c.d;
        EXPECT_EQ(BirdDirY(c.d), c.y) << c.d;
    }
}

TEST_F(BirdsTest, FrameFollowsStateDirectionAndClass) {
    struct Case {
        int32_t state, direction, phase, frameClass, frame;
    };
    // The 2 in the flapping rows is 120 div 60. Class 2 gives 2 x 24 + 1 + 13 div 4 = 52, and the
    // turn gives 250 div 10 + 1 = 26.
    const Case cases[] = {
        {2, 120, 13, 2, 52},   // flapping, class 2: phase div 4
        {2, 120, 13, 1, 98},   // class 1: 2 x 24 + 37 + 13
        {-1, 300, 0, 1, 157},  // a glide just ended still shows the glide frame
        {3, 250, 0, 1, 26},    // turning: direction div 10 + 1
        {0, 60, 0, 1, 0},      // new: nothing
        {BirdOutOfArea, 60, 0, 1, 0},
    };
    for (const Case& c : cases) {
        B(1) = Bird{};
        B(1).state = c.state;
        B(1).direction = c.direction;
        B(1).flapPhase = uint8_t(c.phase);
        B(1).frameClass = c.frameClass;
        EXPECT_EQ(BirdFrame(1), c.frame) << c.state << " " << c.direction;
    }
}

TEST_F(BirdsTest, ABirdAtTheLowestHeightMayOnlyFlap) {
    SetBirdArea({0, 0, 400, 300});
    // The choice of state is random, so many seeds are tried; one lucky draw would prove nothing.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        core::SetRandomStreamSeed(core::RandomStreamOf::Birds, seed);
        for (int32_t frameClass : {1, 2}) {
            B(1) = Bird{};
            // Pixel 150 in both directions lies well inside the area, so leaving it cannot affect
            // the outcome.
            B(1).x = B(1).y = 150000;
            B(1).height = BirdMinHeight;
            B(1).speed = 2000;
            B(1).frameClass = frameClass;
            BirdTick(1);
            EXPECT_EQ(B(1).state, 2) << seed;
        }
    }
}

TEST_F(BirdsTest, BirdsTickOnlyOnceTheAreaIsSetAndSpawnAtItsEdges) {
    SetBirdsState(5, 50);
    BirdsTick();
    EXPECT_EQ(BirdCount(), 0);
    SetBirdArea({0, 0, 400, 300});
    BirdsTick();
    ASSERT_EQ(BirdCount(), 5);
    for (int32_t n = 1; n <= 5; ++n) {
        const Bird& b = B(n);
        EXPECT_GE(b.state, -3);
        EXPECT_LE(b.state, 3);
        EXPECT_NE(b.state, 0);
        // One tick from an edge: within a few pixels of one of the four sides.
        const int32_t x = b.x / 1000, y = b.y / 1000;
        EXPECT_TRUE(x <= 4 || x >= 396 || y <= 4 || y >= 296) << x << "," << y;
        EXPECT_GE(b.height, BirdMinHeight);
        EXPECT_LE(b.height, BirdMaxHeight);
    }
}

TEST_F(BirdsTest, TheWantedNumberIsKeptWithinThePool) {
    SetBirdArea({0, 0, 400, 300});
    SetBirdsState(80, 30);
    int32_t wanted = 0, percent = 0;
    GetBirdsState(wanted, percent);
    // The limit is applied when the number is set, before any tick, and the percentage passes
    // through unchanged.
    EXPECT_EQ(wanted, BirdSlots);
    EXPECT_EQ(percent, 30);
    BirdsTick();
    EXPECT_EQ(BirdCount(), BirdSlots);
}

TEST_F(BirdsTest, LoweringTheWantedNumberGivesUpBirdsOnlyFromTheTopAsTheyLeave) {
    SetBirdArea({0, 0, 400, 300});
    SetBirdsState(10, 50);
    BirdsTick();
    ASSERT_EQ(BirdCount(), 10);
    SetBirdsState(3, 50);
    B(7).state = BirdOutOfArea;
    const Bird seven = B(7);
    BirdsTick();
    // Record 10 is still flying, so the count cannot fall yet. Bird 7 is above the wanted 3 and is
    // not sent back in either, which its unchanged x shows.
    EXPECT_EQ(BirdCount(), 10);
    EXPECT_EQ(B(7).state, BirdOutOfArea);
    EXPECT_EQ(B(7).x, seven.x);
    for (int32_t n = 8; n <= 10; ++n) B(n).state = BirdOutOfArea;
    // Each tick the last record goes; bird 7 waits until 8 to 10 are gone, then the count falls past it.
    for (int32_t expected : {9, 8, 7, 6}) {
        for (int32_t n = 4; n <= 6; ++n) B(n).x = B(n).y = 150000;  // keep 4..6 inside the area
        BirdsTick();
        EXPECT_EQ(BirdCount(), expected);
        EXPECT_EQ(B(7).state, BirdOutOfArea);
    }
}

TEST_F(BirdsTest, ABirdOutOfSightIsDrawnForThirtyTicksThenHidden) {
    GeneralX("enviroment\\ptak1", 2);
    SetBirdArea({0, 0, 400, 300});
    B(1) = Bird{};
    B(1).x = 100000;
    B(1).y = 100000;
    B(1).height = BirdMinHeight;
    B(1).state = 1;
    B(1).kind = 1;
    // Last seen at tick 5: at tick 35 the age is 30 and the bird still shows, at 36 it is 31 and
    // hidden.
    B(1).lastSeenTick = 5;
    BirdCount() = 1;
    world::CurrentTick = 35;
    EXPECT_TRUE(DrawBird(1));
    world::CurrentTick = 36;
    EXPECT_FALSE(DrawBird(1));
    world::RevealAll = 2;
    EXPECT_TRUE(DrawBird(1));
    // Drawing a visible bird renews its last seen tick.
    EXPECT_EQ(B(1).lastSeenTick, 36);
    // Outside the area (right side exclusive) nothing is drawn even when revealed.
    B(1).x = 400000;
    EXPECT_FALSE(DrawBird(1));
}

TEST_F(BirdsTest, InstalledStagesFollowTheOverlayPass) {
    SetBirdsState(4, 50);
    // The test sets no area itself; birds appear only because starting the overlays supplies one.
    StartGameOverlays();
    UpdateGameOverlays();
    EXPECT_EQ(BirdCount(), 4);
    ResetGameOverlays();
    EXPECT_EQ(BirdCount(), 0);
    int32_t wanted = -1, percent = -1;
    GetBirdsState(wanted, percent);
    EXPECT_EQ(wanted, 0);
    EXPECT_EQ(percent, 50);
}

}  // namespace
}  // namespace render
