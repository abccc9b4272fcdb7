// Shots in flight: the bazooka's line and arc and its impact, the headings by quadrant, the rockets' trail and its
// jitter, the full pool, the independence of the flight from the player's fog, and the saved shots.
#include "render/flying_shots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "render/explosion_effects.h"
#include "render/screen_sectors.h"
#include "render/tests/effects_fixture.h"
#include "world/hex_geometry.h"

namespace render {
namespace {

using testing::EffectsScene;

// Sets up the effects scene with an empty shot pool, the shot and explosion stages and a known
// tick. The pool, the clock and the reveal flag are shared by the whole program, so the set-up and
// tear-down put them back around each test. The helpers place shooters and vehicles, step the
// clock and read the cover that an impact changes.
class Shots : public EffectsScene {
protected:
    void SetUp() override {
        EffectsScene::SetUp();
        ClearShots();
        InstallShotStages();
        InstallExplosionStages();
        // Flight times count from this tick, so the tests can name the tick at which a shot
        // arrives.
        world::CurrentTick = 1000;
    }
    void TearDown() override {
        ClearShots();
        RemoveShotStages();
        // Several tests set the flag to 2; left so, it would make shots seen in tests that expect
        // fog.
        world::RevealAll = 0;
        EffectsScene::TearDown();
    }
    // Goes from hex corner to map node to screen, which gives the tests the end point of a flight
    // independently of the shot itself.
    static world::ScreenPos CornerPos(int32_t x, int32_t y, int32_t corner) {
        const world::NodePos n = world::HexCornerNode(x, y, corner);
        return world::NodeScreenPos(n.nx, n.ny);
    }
    // A shooter at the hex whose aim point is fixed at (x, y, z) for the coming ticks.
    static world::tclovek& Shooter(int32_t hx, int32_t hy, int32_t x, int32_t y, int32_t z) {
        world::tclovek& h = Human(hx, hy);
        h.aimX = x;
        h.aimY = y;
        h.aimZ = z;
        // The stamp lies far beyond the ticks the tests run through, so the aim point set here
        // keeps holding while the clock advances.
        h.aimTick = world::CurrentTick + 100000;
        return h;
    }
    static world::tvehicle& VehicleAt(int32_t x, int32_t y) {
        auto* v = world::NewNumberedRecord<world::tvehicle>(0);
        v->kind = world::ObjectKind::Vehicle;
        v->side = 2;
        v->unitSize = 1;
        v->x = x;
        v->y = y;
        v->placed = true;
        // Comes last, as the map needs the hex and the size filled in before it can enter the
        // vehicle.
        world::PlaceObjectOnMap(*v, false);
        return *v;
    }
    // The cells let go of their occupants before the table is cleared, so that no cell is left
    // pointing at a removed record. The loops cover the 20 by 20 map these tests use.
    static void ClearObjects() {
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t y = 0; y < 20; ++y)
                if (world::IsHexOnMap(x, y)) world::MapCell(x, y).occupant = nullptr;
        world::ClearObjectTable();
    }
    // Moves first and advances the clock afterwards: six calls from tick 1000 move the shots at
    // 1000 to 1005 and leave the clock at 1006.
    static void Tick() {
        MoveShots();
        ++world::CurrentTick;
    }
    // The node's cover level bits that a reset clears or halves.
    static void SetCover(int32_t nx, int32_t ny, uint8_t level) {
        world::tmapnode& n = world::MapNode(nx, ny);
        // Replaces the low four bits and keeps the upper four. The level must stay within 0 to 15,
        // or it would spill into the bits that are kept.
        n.cover = static_cast<uint8_t>((n.cover & ~0x0F) | level);
    }
    static int32_t Cover(int32_t nx, int32_t ny) { return world::MapNode(nx, ny).cover & 0x0F; }
};

TEST_F(Shots, BazookaFliesItsLineAndArcThenExplodesOnceAtItsCorner) {
    struct Case {
        bool vehicleOnTarget;
        int32_t effectAnim;  // the effect kind: entry k serves class k, kind 2 takes class 2, kind 13 class 13
    };
    for (const Case c : {Case{false, 2}, Case{true, 13}}) {
        SCOPED_TRACE(c.vehicleOnTarget ? "vehicle on the target" : "open ground");
        ClearShots();
        ClearExplosions();
        world::RevealAll = 2;
        world::CurrentTick = 1000;
        const world::ScreenPos target = CornerPos(10, 10, 2);
        // The aim point is 40 left of the target and 20 above it, which makes the half-way point
        // (-20, -10) from the target before the arc is added.
        world::tclovek& shooter = Shooter(4, 4, target.x - 40, target.y - 20, 72);
        if (c.vehicleOnTarget) VehicleAt(10, 10);
        const world::NodePos node = world::HexCornerNode(10, 10, 2);
        // A node next to the impact. The impact clears its own node from 9 to 0 but halves this
        // one from 8 to 4, so the two levels tell the effects apart.
        const int32_t nbx = node.nx + world::HexDx[0], nby = node.ny + world::HexDy[0];
        SetCover(node.nx, node.ny, 9);
        SetCover(nbx, nby, 8);

        // The target hex is split up in the argument list: flight time 10, x 10, attack kind 4,
        // corner 2, y 10. The time comes second, before x, and y comes last.
        LaunchShot(shooter, 10, 10, 4, 2, 10);
        const TStrela& s = ShotPool()[0];
        ASSERT_EQ(s.inUse, 1);
        EXPECT_EQ(s.kind, 1);
        EXPECT_EQ(s.arc, 10);
        EXPECT_EQ(s.targetZ, 72);
        // Remaining ticks run from the flight time down to 0. The lift is nothing at the start and
        // the whole arc, 10, half way; it is taken from the screen y and added to z.
        MoveShot(ShotPool()[0]);  // t = 10: at the start, no lift
        EXPECT_EQ(s.x, target.x - 40);
        EXPECT_EQ(s.y, target.y - 20);
        EXPECT_EQ(s.z, 72);
        world::CurrentTick = 1005;  // t = 5: half way, lifted by the whole arc
        MoveShot(ShotPool()[0]);
        EXPECT_EQ(s.x, target.x - 20);
        EXPECT_EQ(s.y, target.y - 10 - 10);
        EXPECT_EQ(s.z, 72 + 10);
        // Arrival and impact are different ticks: at 1010 the shot stands on the target and the
        // cover is untouched, and the impact follows at 1011.
        world::CurrentTick = 1010;  // t = 0: at the target, not yet gone
        MoveShot(ShotPool()[0]);
        EXPECT_EQ(s.x, target.x);
        EXPECT_EQ(s.inUse, 1);
        EXPECT_EQ(Cover(nbx, nby), 8);
        // Four ticks more than the impact needs. A second impact would bring the neighbour from 4
        // down to 2 and could add another explosion.
        for (int32_t i = 0; i < 5; ++i) {
            world::CurrentTick = 1011 + i;
            MoveShots();
        }
        EXPECT_EQ(s.inUse, 0);
        EXPECT_EQ(Cover(node.nx, node.ny), 0);
        EXPECT_EQ(Cover(nbx, nby), 4);  // halved once, not again
        const Explosion& e = ExplosionPool()[0];
        ASSERT_TRUE(e.active);
        EXPECT_EQ(e.x, 10);
        EXPECT_EQ(e.y, 10);
        EXPECT_EQ(e.corner, 2);
        EXPECT_EQ(e.anim, c.effectAnim);
        EXPECT_FALSE(ExplosionPool()[1].active);
        // The shooter and the vehicle must not stay on the map for the next case, which expects to
        // place its own.
        ClearObjects();
    }
}

TEST_F(Shots, ImpactGivesEachExplosionKindItsEffect) {
    world::RevealAll = 2;
    struct Case {
        int32_t attackKind;
        int32_t effectAnim;  // the class of the effect kind on land; 0: no explosion
    };
    // Attack kinds 9, 15 and 10 do launch a shot, as the table of shot kinds shows, but it ends
    // without an explosion.
    const Case cases[] = {{4, 2}, {6, 4}, {16, 9}, {9, 0}, {15, 0}, {10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("attack kind " + std::to_string(c.attackKind));
        ClearShots();
        ClearExplosions();
        world::tclovek& shooter = Shooter(3, 3, 50, 50, 72);
        LaunchShot(shooter, 4, 8, c.attackKind, 6, 8);
        // The flight takes 4 ticks. Calls one to five move it from the start to the target, and
        // the sixth is the first one past arrival, where the explosion appears.
        for (int32_t i = 0; i < 6; ++i) Tick();
        EXPECT_EQ(ExplosionPool()[0].active, c.effectAnim != 0);
        if (c.effectAnim != 0) {
            EXPECT_EQ(ExplosionPool()[0].anim, c.effectAnim);
        }
    }
}

TEST_F(Shots, AttackKindsChooseShotKindArcAndSide) {
    struct Case {
        int32_t attackKind;
        int32_t nation;
        int32_t shotKind;  // 0: nothing launched
        int32_t arc;
        int32_t side;
    };
    // The nation decides within an attack kind: kind 7 becomes shot 7, 9 or 8 for nations 1, 2 and
    // 3, and nothing for nation 4. In this table, kinds 7 and 23 carry the shooter's side and the
    // other launched shots have side 0.
    const Case cases[] = {
        {4, 1, 1, 10, 0},  {6, 1, 2, 85, 0},  {7, 1, 7, 10, 3},  {7, 2, 9, 10, 3},  {7, 3, 8, 10, 3},
        {7, 4, 0, 0, 0},   {9, 1, 3, 10, 0},  {10, 1, 5, 10, 0}, {15, 2, 1, 10, 0}, {16, 2, 1, 10, 0},
        {23, 1, 4, 85, 3}, {23, 2, 6, 85, 3}, {5, 1, 0, 0, 0},   {8, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("attack kind " + std::to_string(c.attackKind) + " nation " + std::to_string(c.nation));
        ClearShots();
        world::tclovek& shooter = Shooter(3, 3, 50, 50, 72);
        // A side other than 0, so that a shot that takes it over differs from one that does not.
        shooter.side = 3;
        shooter.nation = static_cast<uint8_t>(c.nation);
        shooter.shotKind = static_cast<uint8_t>(c.attackKind);
        // With -1 as the attack kind the launch falls back on the shooter's own shotKind, set just
        // above.
        LaunchShot(shooter, 6, 8, -1, 6, 8);
        const TStrela& s = ShotPool()[0];
        EXPECT_EQ(s.inUse, c.shotKind != 0 ? 1 : 0);
        if (c.shotKind == 0) continue;
        EXPECT_EQ(s.kind, c.shotKind);
        EXPECT_EQ(s.arc, c.arc);
        EXPECT_EQ(s.side, c.side);
        EXPECT_EQ(s.shooter, shooter.id);
    }
}

TEST_F(Shots, HeadingByQuadrantIncludingVerticalFlight) {
    struct Case {
        double vx;
        double vy;
        int32_t heading;
    };
    // Down to whole degrees: for (3, 1) the slope angle is about 18.4, which gives 270 + 18 = 288,
    // and (-3, 1) gives 90 - 18 = 72. The result for (0, 1) is 360, not 0, and a vector of no
    // length gets 315 like (1, 1).
    const Case cases[] = {
        {1, 1, 315},       {1, -1, 225}, {-1, 1, 45}, {-1, -1, 135}, {std::sqrt(3.0), 1, 300},
        {0, 1, 360},       {0, -1, 180}, {1, 0, 270}, {-1, 0, 90},   {0, 0, 315},
        {-2, 0.00005, 90}, {3, 1, 288},  {-3, 1, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vx) + ", " + std::to_string(c.vy));
        EXPECT_EQ(ShotHeading(c.vx, c.vy), c.heading);
    }
    // A mortar flying straight up the screen: no sideways speed, yet a heading.
    world::tclovek& shooter = Shooter(3, 3, 0, 0, 72);
    const world::ScreenPos target = CornerPos(8, 8, 6);
    // The aim point shares the target's x, so the sideways speed is exactly 0 and a slope has no
    // value. The heading must be the one (0, 1) has in the table.
    shooter.aimX = target.x;
    shooter.aimY = target.y + 100;
    LaunchShot(shooter, 10, 8, 6, 6, 8);
    MoveShot(ShotPool()[0]);
    EXPECT_EQ(ShotPool()[0].heading, 360);
}

TEST_F(Shots, DrawnFramesFollowTheHeadingWithExhaustAndPuffs) {
    const engine::TPicSet* bazooka = GeneralA("efects\\missiles\\projektil_bazooka_us", 72);
    const engine::TPicSet* bazookaEnd = GeneralFileA("efects\\missiles\\projektil_end.gma", 144);
    const engine::TPicSet* puffs = GeneralFileA("efects\\missiles\\oblacky.gma", 5);
    // The aldurite rocket: its frames' second point is the exhaust (dx 5, dz 3, dy -2).
    const std::string rocketName = EditionName("efects\\missiles\\projektil_w-u-srock");
    std::vector<fixtures::SetFrame> frames;
    for (int32_t i = 0; i < 72; ++i)
        frames.push_back({4, 4, -2, -2, {1, 1, 1, 5, 3, -2}, engine::EncodeFrame('A', Square(4, uint8_t(i)))});
    pack.files[rocketName + ".gma"] = fixtures::SetFile('A', frames);
    // The set is loaded into the general table's slot for this name, so that drawing finds these
    // frames with their exhaust points.
    engine::AssetSlot& rocketSlot = engine::GeneralAssetTables().byName[rocketName];
    engine::LoadPicSetA(rocketName, rocketSlot.set, false);
    const engine::TPicSet* rocket = rocketSlot.set.get();
    const engine::TPicSet* rocketEnd = GeneralA("efects\\missiles\\projektil_srock_end", 72);
    struct Case {
        int32_t heading;
        int32_t bazookaFrame;
        int32_t rocketFrame;
    };
    // The 72 frames are 5 degrees apart and count from 1: heading 90 is 90 / 5 + 1 = 19, and 360
    // wraps back to 1. The rocket's pictures start six frames earlier, so 19 becomes 13 and 1
    // wraps to 67.
    const Case cases[] = {{0, 1, 67},    {90, 19, 13},  {180, 37, 31}, {225, 46, 40},
                          {270, 55, 49}, {315, 64, 58}, {360, 1, 67},  {45, 10, 4}};
    world::CurrentTick = 1001;  // odd: the bazooka's second flicker phase
    for (const Case& c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading));
        ClearShots();
        TStrela& b = ShotPool()[0];
        b = TStrela{};
        b.inUse = b.seen = 1;
        b.kind = 1;
        b.x = 100;
        b.y = 80;
        b.z = 30;
        b.heading = c.heading;
        // Points 0 and 3 are set and the ones between stay empty, so exactly two puffs are due.
        // The older one takes a later puff frame.
        b.trail[0] = {90, 81, 30};
        b.trail[3] = {70, 83, 32};
        TStrela& r = ShotPool()[1];
        r = b;
        r.kind = 4;
        // Without its trail the rocket adds no puffs, and the two counted below come from the
        // bazooka alone.
        r.trail = {};
        ShotPool()[2] = b;
        ShotPool()[2].seen = 0;  // not seen: not drawn
        DrawGameOverlays();
        const std::vector<const TRegBackItem*> shot = ItemsOf(bazooka);
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(shot[0]->frame, c.bazookaFrame);
        EXPECT_EQ(shot[0]->depth, -30);
        const std::vector<const TRegBackItem*> exhaust = ItemsOf(bazookaEnd);
        ASSERT_EQ(exhaust.size(), 1u);
        // The end set holds two runs of 72 frames, one for each flicker phase. On an odd tick
        // heading 90 takes 19 + 72 = 91.
        EXPECT_EQ(exhaust[0]->frame, c.bazookaFrame + 72);
        const std::vector<const TRegBackItem*> trail = ItemsOf(puffs);
        ASSERT_EQ(trail.size(), 2u);
        EXPECT_EQ(trail[0]->frame, 1);
        EXPECT_EQ(trail[0]->depth, -30);
        EXPECT_EQ(trail[1]->frame, 2);
        EXPECT_EQ(trail[1]->depth, -32);
        const std::vector<const TRegBackItem*> drawnRocket = ItemsOf(rocket);
        ASSERT_EQ(drawnRocket.size(), 1u);
        EXPECT_EQ(drawnRocket[0]->frame, c.rocketFrame);
        const std::vector<const TRegBackItem*> flame = ItemsOf(rocketEnd);
        ASSERT_EQ(flame.size(), 1u);
        EXPECT_EQ(flame[0]->frame, c.rocketFrame);
        // The exhaust point's dz of 3 is added to the shot's height: the depth is -(30 + 3) = -33.
        EXPECT_EQ(flame[0]->depth, -33);
        EXPECT_EQ(flame[0]->x - drawnRocket[0]->x, 5);
        EXPECT_EQ(flame[0]->y - drawnRocket[0]->y, -2);
    }
}

TEST_F(Shots, FlameSpreadsAndRisesByEdition) {
    struct Case {
        core::EditionKind edition;
        int32_t rise;
    };
    for (const Case c : {Case{core::EditionKind::Small, 40}, Case{core::EditionKind::Full, 60}}) {
        SCOPED_TRACE(c.rise);
        core::ScopedEdition edition(c.edition);
        ClearShots();
        world::CurrentTick = 1000;
        world::tclovek& shooter = Shooter(3, 3, 40, 40, 72);
        LaunchShot(shooter, 10, 8, 10, 6, 8);
        TStrela& s = ShotPool()[0];
        ASSERT_EQ(s.kind, 5);
        // Known spreads replace what the launch chose, so the end point can be written down: 15 to
        // the right of the target and 5 above it, before the rise.
        s.spreadA = 30;
        s.spreadB = -20;
        // With the whole flight time left, neither spread nor rise counts yet and the flame stands
        // at the aim point.
        MoveShot(s);  // t = v: at the start
        EXPECT_EQ(s.x, 40);
        EXPECT_EQ(s.y, 40);
        world::CurrentTick = 1010;  // t = 0: at the target with the full spread and rise
        MoveShot(s);
        EXPECT_EQ(s.x, s.targetX + 15);
        // The rise comes on top of the spread: the end is 45 above the target in the small edition
        // and 65 in the full one, in y and z alike.
        EXPECT_EQ(s.y, s.targetY - 5 - c.rise);
        EXPECT_EQ(s.z, 72 - 5 - c.rise);
        world::CurrentTick = 1011;  // gone, where it was
        MoveShot(s);
        EXPECT_EQ(s.inUse, 0);
        EXPECT_EQ(s.x, s.targetX + 15);
    }
}

TEST_F(Shots, RocketTrailGrowsBehindItAndJittersByItsHash) {
    // The jitter worked with 64-bit products cut to 32 bits.
    auto jitter = [](int32_t i, int32_t tick) {
        // The difference is cut to 32 bits, so a tick larger than i wraps round instead of going
        // negative. For i = 1 at tick 0, n is 1, the product ends in a set bit, masking leaves 1
        // and the xor gives 0; r is 0 and the jitter is 1 * -2 / 2 = -1.
        const uint64_t n = (uint64_t(int64_t(i) - int64_t(tick))) & 0xFFFFFFFFu;
        uint64_t h = (n * n) & 0xFFFFFFFFu;
        h = (h * 34421231u) & 0xFFFFFFFFu;
        h = ((h & n) * n) & 0xFFFFFFFFu;
        h ^= n;
        // The bits are read as a signed number, so the remainder can be negative and r runs from
        // -4 to 4.
        const int32_t signedH = static_cast<int32_t>(static_cast<uint32_t>(h));
        const int32_t r = signedH % 5;
        return i * (r - 2) / 2;
    };
    const std::pair<int32_t, int32_t> pairs[] = {{1, 0},     {3, 1000},        {10, 7},     {5, 123456},
                                                 {2, 65536}, {10, 2000000000}, {7, 999999}, {4, 31}};
    for (const auto& [i, tick] : pairs) {
        SCOPED_TRACE(std::to_string(i) + " at " + std::to_string(tick));
        EXPECT_EQ(TrailJitter(i, tick), jitter(i, tick));
    }

    world::tclovek& shooter = Shooter(3, 3, 40, 40, 72);
    shooter.nation = 1;
    // A flight of 20 ticks outlasts the 13 moves below, so the trail is not cut short by an
    // arrival.
    LaunchShot(shooter, 20, 12, 7, 6, 12);
    TStrela& s = ShotPool()[0];
    ASSERT_EQ(s.kind, 7);
    for (int32_t k = 0; k <= 12; ++k) {
        SCOPED_TRACE("tick " + std::to_string(k) + " of the flight");
        MoveShot(s);
        // Point i is filled after i ticks of flight: the first move leaves the trail empty and
        // each later one adds a point until it is full.
        for (int32_t i = 1; i <= TrailLength; ++i) EXPECT_EQ(s.trail[size_t(i - 1)].x != NoTrailPoint, i <= k);
        ++world::CurrentTick;
    }
}

TEST_F(Shots, FullPoolDropsTheNextShotWithItsImpact) {
    world::RevealAll = 2;
    GeneralA("efects\\missiles\\projektil_bazooka_us", 72);
    world::tclovek& shooter = Shooter(3, 3, 40, 40, 72);
    // These fly 8 ticks, longer than this test runs, so no slot comes free by an impact.
    for (int32_t i = 0; i < ShotSlots; ++i) LaunchShot(shooter, 8, 6, 4, 6, 6);
    ASSERT_EQ(FreeShotSlot(), nullptr);
    const world::NodePos node = world::HexCornerNode(12, 12, 6);
    SetCover(node.nx, node.ny, 9);
    // With a flight of 4 ticks its impact would fall within the seven ticks that follow, and the
    // cover at its node would drop from 9.
    LaunchShot(shooter, 4, 12, 4, 6, 12);  // the 301st, due first
    Tick();
    DrawGameOverlays();
    // The count equals the number of slots: the earlier shots are all still drawn and none was
    // pushed out for the new one.
    EXPECT_EQ(ItemsOf(Set("efects\\missiles\\projektil_bazooka_us")).size(), size_t(ShotSlots));
    for (int32_t i = 0; i < 6; ++i) Tick();
    EXPECT_EQ(Cover(node.nx, node.ny), 9);
    for (const Explosion& e : ExplosionPool()) EXPECT_FALSE(e.active && e.x == 12);
}

TEST_F(Shots, FlightDoesNotDependOnThePlayersFog) {
    // What must come out equal with and without fog: the map nodes, the state of the random
    // streams and the pool.
    struct Run {
        std::vector<int32_t> nodes;
        std::vector<uint32_t> seeds;
        std::vector<TStrela> pool;
    };
    auto run = [&](bool seen) {
        ClearShots();
        ClearExplosions();
        // Objects, map, clock and random seed are all reset, so the two runs differ in visibility
        // alone.
        ClearObjects();
        fixtures::MakeFlatMapOf(20, 20);
        world::CurrentTick = 1000;
        core::SeedRandomStreams(77);
        world::RevealAll = seen ? 2 : 0;
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t y = 0; y < 20; ++y)
                if (world::IsHexOnMap(x, y)) See(x, y, seen);
        world::tclovek& a = Shooter(3, 3, 40, 40, 72);
        world::tclovek& b = Shooter(4, 6, 90, 60, 72);
        a.nation = 1;
        b.nation = 3;
        for (int32_t t = 0; t < 30; ++t) {
            // Flight times vary from 6 to 10 ticks and the kinds alternate, so launches, trails
            // and impacts overlap in the pool.
            if (t % 3 == 0) LaunchShot(a, 6 + t % 5, 5 + t % 7, t % 2 == 0 ? 4 : 7, t % 6, 8);
            if (t % 4 == 1) LaunchShot(b, 9, 10, t % 8 == 1 ? 6 : 16, 6, 5 + t % 5);
            if (t % 5 == 2) LaunchShot(b, 5, 7, 8, 6, 7);  // a beam
            Tick();
        }
        Run r;
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t y = 0; y < 20; ++y)
                for (int32_t k = 0; k <= 6; ++k) {
                    const world::NodePos n = world::HexCornerNode(x, y, k);
                    // Hexes at the border have corners outside the map, which must be skipped
                    // before the node is looked up. Nodes shared by hexes are recorded more than
                    // once, in the same order in both runs.
                    if (world::IsNodeOutOfMap(n.nx, n.ny)) continue;
                    r.nodes.push_back(world::MapNode(n.nx, n.ny).cover);
                    r.nodes.push_back(world::MapNode(n.nx, n.ny).growth);
                }
        // The streams are numbered from 1, so the count itself is a valid number.
        for (int s = 1; s <= core::RandomStreamCount; ++s) r.seeds.push_back(core::RandomStreamSeed(s));
        for (TStrela p : ShotPool()) {
            // Works on a copy. This is the one field that may differ between the runs, so it is
            // levelled before the comparison.
            p.seen = 0;
            r.pool.push_back(p);
        }
        return r;
    };
    const Run seen = run(true);
    const Run unseen = run(false);
    EXPECT_EQ(seen.nodes, unseen.nodes);
    EXPECT_EQ(seen.seeds, unseen.seeds);
    EXPECT_EQ(seen.pool, unseen.pool);
}

TEST_F(Shots, ShotFromAHiddenShooterIsSeenOnceItCrossesASeenSector) {
    struct Case {
        const char* name;
        uint8_t hexFog;  // of every hex: 1 seen, 2 explored
        uint8_t reveal;
        bool shooterSeen;
        uint8_t seenAtLaunch;
        uint8_t seenAfterMove;
    };
    const Case cases[] = {
        {"hidden shooter over seen ground", 1, 0, false, 0, 1},
        {"hidden shooter over explored ground", 2, 0, false, 0, 0},
        {"hidden shooter, map revealed", 2, 2, false, 1, 1},
        {"seen shooter over explored ground", 2, 0, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearShots();
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t y = 0; y < 20; ++y)
                if (world::IsHexOnMap(x, y)) world::MapCell(x, y).fog = c.hexFog;
        // Built after the fog is set, since the grid reflects the hexes as they are at that
        // moment; the change of fog further down needs a new one.
        BuildSectorGrid();
        world::RevealAll = c.reveal;
        world::tclovek& shooter = Shooter(3, 3, 40, 40, 72);
        // The sight flags are indexed by team, so the player's side is translated first.
        if (c.shooterSeen) shooter.seenBy[world::SideTeam[world::PlayerSide]] = 1;
        LaunchShot(shooter, 10, 12, 4, 6, 12);
        const TStrela& s = ShotPool()[0];
        EXPECT_EQ(s.seen, c.seenAtLaunch);
        MoveShot(ShotPool()[0]);
        EXPECT_EQ(s.seen, c.seenAfterMove);
        // Once seen, a shot stays seen.
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t y = 0; y < 20; ++y)
                if (world::IsHexOnMap(x, y)) world::MapCell(x, y).fog = 2;
        BuildSectorGrid();
        world::RevealAll = 0;
        // With the ground merely explored and nothing revealed, this move has no reason of its own
        // to mark the shot, so a 1 can only be kept from before.
        MoveShot(ShotPool()[0]);
        EXPECT_EQ(s.seen, c.seenAfterMove);
        FreeSectorGrid();
    }
}

TEST_F(Shots, SavedShotsRoundTripIntoFreeSlots) {
    world::RevealAll = 2;
    world::tclovek& shooter = Shooter(3, 3, 40, 40, 72);
    shooter.nation = 2;
    LaunchShot(shooter, 12, 9, 7, 3, 9);
    LaunchShot(shooter, 8, 7, 6, 6, 7);
    LaunchShot(shooter, 8, 7, 10, 6, 7);
    for (int32_t i = 0; i < 4; ++i) Tick();
    // The middle shot is dropped, so two records are saved and the third shot must later move up
    // into slot 1.
    ShotPool()[1].inUse = 0;  // a gap in the pool
    const std::vector<flow::MissileRecord> saved = SavedShots();
    ASSERT_EQ(saved.size(), 2u);
    // Copied before the pool is cleared, as the slots are reused by the load.
    const TStrela first = ShotPool()[0], third = ShotPool()[2];
    ClearShots();
    for (const flow::MissileRecord& r : saved) LoadShot(r);
    EXPECT_EQ(SavedShots(), saved);
    // The remaining ticks are not saved: the next move sets them from the arrival.
    MoveShot(ShotPool()[0]);
    MoveShot(ShotPool()[1]);
    TStrela firstMoved = first, thirdMoved = third;
    // The originals are moved at the same tick as the loaded shots, so the remaining ticks agree
    // and whole shots can be compared.
    MoveShot(firstMoved);
    MoveShot(thirdMoved);
    EXPECT_EQ(ShotPool()[0], firstMoved);
    EXPECT_EQ(ShotPool()[1], thirdMoved);
    int32_t position = 0;
    EXPECT_EQ(FirstShot(position), &ShotPool()[0]);
    // The caller's position carries the walk through the pool, and a null pointer ends it after
    // the last shot.
    EXPECT_EQ(NextShot(position), &ShotPool()[1]);
    EXPECT_EQ(NextShot(position), nullptr);
    flow::MissileRecord bad = saved[0];
    bad.params[0] = 12;
    LoadShot(bad);
    // Slots 0 and 1 are taken, so slot 2 is where an accepted record would have gone.
    EXPECT_EQ(ShotPool()[2].inUse, 0);
}

}  // namespace
}  // namespace render
