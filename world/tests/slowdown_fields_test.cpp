// The time lapsers' slow-down fields: the value of a hex, the rings a field covers, laying and lifting a lapser's
// field as it works, moves and stops, and laying every field again.
#include "world/slowdown_fields.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/map_grid.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

TEST(LapserFieldValueTest, RoundsTheExactQuotientHalfToEven) {
    // b x 73960 / f^2; at f = 344 (four columns) that is b x 5 / 8.
    struct Case {
        int64_t b;
        int32_t f;
        int64_t value;
    };
    const Case cases[] = {
        {100, 172, 250},  // two columns: exactly a quarter of the neighbour's value
        {100, 86, 1000},  // a neighbour's distance: b x 10
        {4, 344, 2},      // 2.5 goes down to the even 2
        {12, 344, 8},     // 7.5 goes up to the even 8
        {1, 344, 1},      // 0.625
        {2, 344, 1},      // 1.25
        {-4, 344, -2},    // -2.5 to the even -2
        {-12, 344, -8},   // -7.5 to the even -8
        {-1, 344, -1},    // -0.625
        {100, 0, 0},      // no distance, no value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LapserFieldValue(c.b, c.f), c.value) << c.b << " at " << c.f;
    }
}

class SlowdownFieldTest : public PredicateTest {
protected:
    static constexpr int32_t Range = 3;

    void SetUp() override {
        PredicateTest::SetUp();
        MakeFlatMap(20, 16);
        DefVehicles.weapon[TimeLapserWeapon].hasAttack = true;
        DefVehicles.weapon[TimeLapserWeapon].attack.range = Range;
        Upgrades[38].level.fill(10);  // strength 10 x 1000 / 100 = 100
    }

    // A placed computer-driven vehicle with the time lapser: operational while it is fit.
    static tvehicle* Lapser(int32_t x, int32_t y) {
        tvehicle* lapser = Vehicle(VehicleControl::Computer, 1, x, y);
        lapser->weapon = TimeLapserWeapon;
        lapser->placed = true;
        return lapser;
    }

    // Every hex's timeField, row by row.
    std::vector<int16_t> Fields() {
        std::vector<int16_t> fields;
        ForEachHex([&](int32_t x, int32_t y) { fields.push_back(MapCell(x, y).timeField); });
        return fields;
    }

    // The hexes with a field, by their distance from (x, y): count[d].
    std::vector<int32_t> FieldHexesByDistance(int32_t x, int32_t y) {
        std::vector<int32_t> count(8, 0);
        ForEachHex([&](int32_t hx, int32_t hy) {
            if (MapCell(hx, hy).timeField != 0) ++count[static_cast<size_t>(HexDistance(x, y, hx, hy))];
        });
        return count;
    }
};

TEST_F(SlowdownFieldTest, AFieldCoversTheRingsFromTwoOut) {
    AddLapserField(9, 8, 1, 100);
    EXPECT_EQ(FieldHexesByDistance(9, 8), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    AddLapserField(9, 8, 3, 100);
    EXPECT_EQ(FieldHexesByDistance(9, 8), (std::vector<int32_t>{0, 0, 12, 18, 0, 0, 0, 0}));
    EXPECT_EQ(MapCell(11, 8).timeField, 250);  // two columns away, 172 units
    EXPECT_EQ(MapCell(7, 8).timeField, 250);
    EXPECT_EQ(MapCell(10, 10).timeField, 329);  // (1, 2) away, 150 units: 328.7
    EXPECT_EQ(MapCell(12, 8).timeField, 111);   // three columns, 258 units: 111.1
    // A second field adds to the first, and lifting the first leaves the second alone.
    AddLapserField(10, 8, 3, 100);
    EXPECT_EQ(MapCell(12, 8).timeField, 111 + 250);
    RemoveLapserField(9, 8, 3, 100);
    EXPECT_EQ(MapCell(12, 8).timeField, 250);
    EXPECT_EQ(FieldHexesByDistance(10, 8), (std::vector<int32_t>{0, 0, 12, 18, 0, 0, 0, 0}));
}

TEST_F(SlowdownFieldTest, LiftingAFieldRestoresEveryHex) {
    // Odd values everywhere, one hex near the top of the 16 bits; the field runs over the map's edge.
    ForEachHex(
        [](int32_t x, int32_t y) { MapCell(x, y).timeField = static_cast<int16_t>((x * 7 + y * 13) % 50 - 25); });
    MapCell(4, 1).timeField = 32700;
    const std::vector<int16_t> before = Fields();
    AddLapserField(2, 1, 5, 100);
    EXPECT_EQ(MapCell(4, 1).timeField, static_cast<int16_t>(32700 + 250 - 65536));  // wraps as 16 bits do
    RemoveLapserField(2, 1, 5, 100);
    EXPECT_EQ(Fields(), before);
}

TEST_F(SlowdownFieldTest, ALapserLaysItsFieldWhereItStandsWhileItWorks) {
    tvehicle* lapser = Lapser(9, 8);
    StartDrainingPower(*lapser);
    EXPECT_EQ(lapser->drainX, 9);
    EXPECT_EQ(lapser->drainY, 8);
    EXPECT_EQ(MapCell(11, 8).timeField, 250);
    const std::vector<int16_t> laid = Fields();
    StartDrainingPower(*lapser);  // already there: nothing more
    EXPECT_EQ(Fields(), laid);

    // Moved: the old field is lifted and a new one laid at the new hex.
    lapser->x = 10;
    StartDrainingPower(*lapser);
    EXPECT_EQ(lapser->drainX, 10);
    EXPECT_EQ(FieldHexesByDistance(10, 8), (std::vector<int32_t>{0, 0, 12, 18, 0, 0, 0, 0}));
    EXPECT_EQ(MapCell(12, 8).timeField, 250);

    StopDrainingPower(*lapser);
    EXPECT_EQ(lapser->drainX, 0);
    EXPECT_EQ(lapser->drainY, 0);
    EXPECT_EQ(FieldHexesByDistance(10, 8), (std::vector<int32_t>(8, 0)));
    StopDrainingPower(*lapser);  // none left to lift
    EXPECT_EQ(FieldHexesByDistance(10, 8), (std::vector<int32_t>(8, 0)));

    // An unfit lapser lays nothing; RestartPowerLink lifts the field of one that stops working.
    StartDrainingPower(*lapser);
    lapser->lives = 200;
    RestartPowerLink(*lapser);
    EXPECT_EQ(lapser->drainX, 0);
    EXPECT_EQ(FieldHexesByDistance(10, 8), (std::vector<int32_t>(8, 0)));
    StartDrainingPower(*lapser);
    EXPECT_EQ(lapser->drainX, 0);
    // Off the map, RestartPowerLink leaves even a laid field alone.
    lapser->lives = 1000;
    StartDrainingPower(*lapser);
    lapser->placed = false;
    lapser->lives = 200;
    RestartPowerLink(*lapser);
    EXPECT_EQ(lapser->drainX, 10);
}

TEST_F(SlowdownFieldTest, ABuildingsFieldNeedsPowerFromItsBase) {
    struct Case {
        const char* name;
        int32_t base;  // -1 none, else the pool's output
        bool laid;
    };
    for (const Case& c : {Case{"no base", -1, false}, Case{"no output", 0, false}, Case{"output", 5, true}}) {
        SCOPED_TRACE(c.name);
        tbuilding* turret = Building(BuildingKind::Turret, 1, 9, 8);
        turret->turretWeapon = TimeLapserWeapon;
        turret->placed = true;
        if (c.base >= 0) turret->baseNumber = AddBase(1, 100, c.base);
        StartDrainingPower(*turret);
        EXPECT_EQ(turret->drainX != 0, c.laid);
        EXPECT_EQ(MapCell(11, 8).timeField, c.laid ? 250 : 0);
        StopDrainingPower(*turret);
    }
}

TEST_F(SlowdownFieldTest, ResetDrainFieldsLaysTheSameFieldsAsLayingThemOneByOne) {
    tvehicle* first = Lapser(6, 6);
    tvehicle* second = Lapser(8, 7);
    tvehicle* idle = Lapser(14, 10);
    idle->lives = 200;  // lays nothing
    AddLapserField(6, 6, Range, 100);
    AddLapserField(8, 7, Range, 100);
    const std::vector<int16_t> expected = Fields();

    // Stale values, and drain hexes the lapsers do not stand on.
    ForEachHex([](int32_t x, int32_t y) { MapCell(x, y).timeField = static_cast<int16_t>(x - y); });
    first->drainX = 3;
    first->drainY = 3;
    idle->drainX = 14;
    idle->drainY = 10;
    ResetDrainFields();
    EXPECT_EQ(Fields(), expected);
    EXPECT_EQ(first->drainX, 6);
    EXPECT_EQ(second->drainX, 8);
    EXPECT_EQ(second->drainY, 7);
    EXPECT_EQ(idle->drainX, 0);
}

}  // namespace
}  // namespace world
