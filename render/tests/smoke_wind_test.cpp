// The wind against a script of its own, the ends of a segment, the ring of smoke puffs and the click markers on their
// way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <vector>

#include "core/random_streams.h"
#include "render/command_markers.h"
#include "render/smoke.h"
#include "render/tests/overlay_fixture.h"
#include "render/wind.h"
#include "world/hex_geometry.h"

namespace render {
namespace {

using testing::OverlayScene;

// The wind's steps written out once more, on a generator of its own: seed x 134775813 + 1, the upper half of the
// product with n; rounding by the floating-point unit's own mode (to nearest, ties to even).
struct WindScript {
    uint32_t seed;
    double s = 0, e = 0, t = 0, a = 0, b = 0, w = 0, g = 0;
    int32_t Next(int32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
    }
    void Step() {
        t += 1;
        if (e < t) {
            s = e;
            a = b;
            int32_t draws[4];
            for (int32_t& d : draws) d = Next(100);
            b = (*std::min_element(draws, draws + 4) + a) / 2;
            e = std::nearbyint((Next(90) + 10) * (1 - b / 100) + s);
            if (e == s) e = s + 1;
        }
        const double k = std::pow(e - t, 2) / std::pow(e - s, 2);
        const double j = std::pow(t - s, 2) / std::pow(e - s, 2);
        const double next = std::nearbyint((a * k + b * j) / (k + j));
        const double gain = next > w ? (next - a) + 0.2 * next : 0.2 * next;
        g = std::max(g - 0.3, (g + gain) / 2);
        w = next;
    }
};

class WindSteps : public ::testing::Test {
protected:
    void SetUp() override {
        core::ResetRandomStreams();
        Wind = WindState();
    }
    void TearDown() override {
        core::ResetRandomStreams();
        Wind = WindState();
    }
};

TEST_F(WindSteps, StreamFiveFollowsTheScriptForTwoThousandTicks) {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    core::SetRandomStreamSeed(5, 12345);
    WindScript script{12345};
    int32_t segments = 0;
    for (int32_t tick = 1; tick <= 2000; ++tick) {
        const int32_t before = Wind.end;
        UpdateWind();
        script.Step();
        if (Wind.end != before) ++segments;
        ASSERT_EQ(Wind.tick, tick);
        ASSERT_EQ(Wind.start, script.s) << tick;
        ASSERT_EQ(Wind.end, script.e) << tick;
        ASSERT_EQ(Wind.previous, script.a) << tick;
        ASSERT_EQ(Wind.next, script.b) << tick;
        ASSERT_EQ(Wind.wind, script.w) << tick;
        ASSERT_EQ(Wind.gust, script.g) << tick;
        ASSERT_EQ(WindValue(), static_cast<int32_t>(script.w)) << tick;
    }
    EXPECT_EQ(core::RandomStreamSeed(5), script.seed);
    // The run crossed many segments, so every branch of the step was taken.
    EXPECT_GT(segments, 20);
}

TEST_F(WindSteps, ASegmentBeginsAtItsPreviousLevelAndEndsAtItsNext) {
    // S = 10, E = 20: the step onto T = S gives A, the step onto T = E gives B (41.5 rounds to the even 42).
    SetWindRecord({{10, 9, 20}, {30.0, 0.0, 41.5}, 0.0});
    UpdateWind();
    EXPECT_EQ(Wind.wind, 30.0);
    EXPECT_EQ(WindValue(), 30);
    std::vector<int32_t> values;
    for (int32_t t = 11; t <= 20; ++t) {
        UpdateWind();
        values.push_back(WindValue());
    }
    EXPECT_EQ(values.back(), 42);
    // On the way it moves from one to the other and never beyond.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(core::RandomStreamSeed(5), 0u) << "no new segment was drawn inside this one";
    // A file's times without room for a segment start a new one instead of dividing by zero.
    SetWindRecord({{7, 7, 7}, {1.0, 1.0, 1.0}, 0.0});
    UpdateWind();
    EXPECT_GT(Wind.end, Wind.start);
    EXPECT_TRUE(std::isfinite(Wind.wind));
}

class SmokeRing : public OverlayScene {
protected:
    void SetUp() override {
        MakeScene(20, 20, 0, 0, 600, 400);
        // The emitters go back to the drawing with their vehicles.
        world::SetRenderReleaseHook(ReleaseRenderResource);
        core::ResetRandomStreams();
        Wind = WindState();
        vehicle = world::NewNumberedRecord<world::tvehicle>(0);
        vehicle->kind = world::ObjectKind::Vehicle;
        vehicle->screenX = 200;
        vehicle->screenY = 150;
    }
    void TearDown() override {
        Wind = WindState();
        core::ResetRandomStreams();
        world::ClearObjectTable();
        world::SetRenderReleaseHook(nullptr);
        OverlayScene::TearDown();
    }
    // Game ticks from..to of the object tick with the level.
    void Ticks(int32_t from, int32_t to, int32_t level) {
        for (int32_t t = from; t <= to; ++t) {
            world::CurrentTick = t;
            SetSmokeLevel(*vehicle, level);
            SmokeTick(*vehicle);
        }
    }
    int32_t Born() const {
        int32_t n = 0;
        for (int32_t i = 0; i < vehicle->smokeCount; ++i)
            if (vehicle->smokeRing[static_cast<size_t>((vehicle->smokeStart + i) % 15)].values[PuffAge] > 0) ++n;
        return n;
    }
    world::tvehicle* vehicle = nullptr;
};

TEST_F(SmokeRing, LevelZeroEmitsNothingAndTheLivePuffsRiseAndDie) {
    InitSmokeEmitter(*vehicle, 0, 12);
    Ticks(0, 200, 0);
    EXPECT_EQ(vehicle->smokeCount, 0);
    EXPECT_EQ(core::RandomStreamSeed(17), 0u) << "nothing drawn";
    // Smoking puffs, then the level drops to 0: they rise, get older and die; none comes after them.
    Ticks(201, 400, 4);
    ASSERT_GT(Born(), 0);
    const world::tvehicle::SmokeElement before = vehicle->smokeRing[vehicle->smokeStart];
    Ticks(401, 401, 0);
    EXPECT_LT(vehicle->smokeRing[vehicle->smokeStart].values[PuffY], before.values[PuffY]);
    Ticks(402, 402 + 4 * 13, 0);
    // What is left is the puff that waits to be born, which at level 0 never is; the slots of the dead are empty.
    EXPECT_EQ(Born(), 0);
    ASSERT_EQ(vehicle->smokeCount, 1);
    EXPECT_EQ(vehicle->smokeRing[vehicle->smokeStart].values[PuffAge], 0);
    for (int32_t i = 1; i < 15; ++i)
        EXPECT_EQ(vehicle->smokeRing[static_cast<size_t>((vehicle->smokeStart + i) % 15)],
                  world::tvehicle::SmokeElement())
            << i;
}

TEST_F(SmokeRing, HeadAndTailGoRoundThe15Slots) {
    // Level 1 with an old age of 100: puffs are born every 2..3 ageing steps, so the ring fills to 14 and stays
    // full while the oldest are still young.
    InitSmokeEmitter(*vehicle, 1, 100);
    std::vector<int32_t> tails;
    bool full = false;
    for (int32_t t = 0; t < 4 * 200; ++t) {
        Ticks(t, t, 1);
        tails.push_back(SmokeTail(*vehicle));
        full = full || vehicle->smokeCount == 14;
        ASSERT_LE(vehicle->smokeCount, 14) << "one slot stays between tail and head";
    }
    EXPECT_TRUE(full);
    // The tail passed slot 14 and went on from 0.
    const auto at14 = std::find(tails.begin(), tails.end(), 14);
    ASSERT_NE(at14, tails.end());
    EXPECT_NE(std::find(at14, tails.end(), 0), tails.end());
    // Once full and old the oldest die and the head goes round too: with an old age of 12 it moves on.
    InitSmokeEmitter(*vehicle, 4, 12);
    std::vector<int32_t> heads;
    for (int32_t t = 0; t < 4 * 300; ++t) {
        Ticks(t, t, 4);
        heads.push_back(SmokeHead(*vehicle));
    }
    const auto head14 = std::find(heads.begin(), heads.end(), 14);
    ASSERT_NE(head14, heads.end());
    EXPECT_NE(std::find(head14, heads.end(), 0), heads.end());
}

TEST_F(SmokeRing, PuffsDriftTwiceTheWindOnMovingTicks) {
    InitSmokeEmitter(*vehicle, 2, 12);
    Ticks(0, 40, 2);
    ASSERT_GT(Born(), 0);
    const size_t head = vehicle->smokeStart;
    for (int32_t wind : {0, 25, -7}) {
        SCOPED_TRACE(wind);
        Wind.value = wind;
        const auto before = vehicle->smokeRing[head].values;
        Ticks(41, 41, 2);  // 41 mod 4 is not 0: a moving tick
        const auto& after = vehicle->smokeRing[head].values;
        EXPECT_EQ(after[PuffX] - before[PuffX], before[PuffVx] + 2 * wind);
        EXPECT_EQ(after[PuffY] - before[PuffY], before[PuffVy] - 70);
        EXPECT_EQ(after[PuffAge], before[PuffAge]);
        vehicle->smokeRing[head].values = before;
    }
}

TEST_F(SmokeRing, PuffsAreDrawnNewestFirstWithTheirAgeAsFrame) {
    const engine::TPicSet* small = GeneralA("efects\\ohen\\obl1", 12);
    const engine::TPicSet* large = GeneralA("efects\\ohen\\obl2", 12);
    InitSmokeEmitter(*vehicle, 0, 12);
    auto put = [&](int32_t slot, int32_t size, int32_t x, int32_t y, int32_t age) {
        auto& p = vehicle->smokeRing[static_cast<size_t>(slot)];
        p.kind = size;
        p.values[PuffX] = x;
        p.values[PuffY] = y;
        p.values[PuffAge] = age;
    };
    // Three puffs from slot 14 round to slot 1; the newest still waits.
    vehicle->smokeStart = 14;
    vehicle->smokeCount = 3;
    put(14, 3, 12345, 6789, 5);
    put(0, 2, 20099, 10000, 2);
    put(1, 2, 0, 0, -3);
    world::ViewOrigin.x = 10;
    world::ViewOrigin.y = 20;
    OverlayRegister()->Clear();
    OverlayRegister()->SetLayer(ObjectLayer());
    DrawSmokePuffs(*vehicle);
    std::vector<std::tuple<const engine::TPicSet*, int32_t, int32_t, int32_t>> got;
    for (const TRegBackItem* i : OverlayRegister()->Items()) got.emplace_back(i->set, i->x, i->y, i->frame);
    EXPECT_EQ(got, (std::vector<std::tuple<const engine::TPicSet*, int32_t, int32_t, int32_t>>{
                       {small, 200 - 10, 100 - 20 - 23, 2}, {large, 123 - 10, 67 - 20 - 23, 5}}));
}

class ClickMarkers : public OverlayScene {
protected:
    void SetUp() override {
        MakeScene(20, 20, 0, 0, 600, 400);
        ClearCommandMarkers();
    }
    void TearDown() override {
        ClearCommandMarkers();
        OverlayScene::TearDown();
    }
};

TEST_F(ClickMarkers, AMarkerTravelsFromTheClickToItsTarget) {
    const engine::TPicSet* green = GeneralA("misc\\kliknahex_g", 7);
    const world::ScreenPos target = world::HexToScreen(6, 5);
    ASSERT_EQ(AddCommandMarker(13, 200, 6, 5, nullptr, 1), 1);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t c = 1; c <= 7; ++c) {
        AgeCommandMarkers();
        OverlayRegister()->Clear();
        OverlayRegister()->SetLayer(ObjectLayer());
        DrawCommandMarkers();
        ASSERT_EQ(ItemsOf(green).size(), 1u) << c;
        EXPECT_EQ(ItemsOf(green)[0]->frame, c);
        points.emplace_back(ItemsOf(green)[0]->x, ItemsOf(green)[0]->y);
        // rnd((t - s) c / n) + s, halves to even.
        EXPECT_EQ(points.back().first, static_cast<int32_t>(std::nearbyint((target.x - 13) * c / 7.0)) + 13) << c;
        EXPECT_EQ(points.back().second, static_cast<int32_t>(std::nearbyint((target.y - 200) * c / 7.0)) + 200) << c;
    }
    EXPECT_EQ(points.back(), std::make_pair(target.x, target.y));
    // Past its frames it is gone, and the high-water count with it.
    AgeCommandMarkers();
    EXPECT_FALSE(CommandMarkers.slots[1].active);
    EXPECT_EQ(CommandMarkers.count, 0);
    // A tie: (t - s) c / n = 2.5 rounds to 2, 3.5 to 4.
    EXPECT_EQ(MarkerPoint(0, 5, 1, 2), 2);
    EXPECT_EQ(MarkerPoint(0, 7, 1, 2), 4);
}

TEST_F(ClickMarkers, AnObjectTargetStaysWhereTheObjectWasAndThe101stIsRefused) {
    GeneralA("misc\\kliknahex_r", 4);
    auto* v = world::NewNumberedRecord<world::tvehicle>(0);
    v->screenX = 77;
    v->screenY = 88;
    ASSERT_EQ(AddCommandMarker(0, 0, 3, 3, v, 2), 1);
    v->screenX = 500;
    EXPECT_EQ(CommandMarkers.slots[1].targetX, 77);
    EXPECT_EQ(CommandMarkers.slots[1].targetY, 88);
    EXPECT_EQ(CommandMarkers.slots[1].frames, 4);
    EXPECT_EQ(AddCommandMarker(0, 0, -1, 3, nullptr, 1), 0) << "off the map";
    for (int32_t i = 2; i <= 100; ++i) ASSERT_EQ(AddCommandMarker(0, 0, 3, 3, nullptr, 2), i);
    EXPECT_EQ(AddCommandMarker(0, 0, 3, 3, nullptr, 2), 0);
    EXPECT_EQ(CommandMarkers.count, 100);
    // A freed slot low down is taken again first.
    CommandMarkers.slots[5].active = false;
    EXPECT_EQ(AddCommandMarker(0, 0, 3, 3, nullptr, 2), 5);
}

}  // namespace
}  // namespace render
