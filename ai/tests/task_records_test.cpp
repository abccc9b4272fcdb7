// The records the task kinds share: the id array at its edges, places read from script values and tested against
// objects, the strength contributions and comparisons against figures worked out apart from the code
// (ai/tests/strength_goldens.py), and the weight table the comparisons leave.
#include "ai/task_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/task_fixture.h"
#include "script/values.h"
#include "world/map_areas.h"
#include "world/object_records.h"

namespace ai {
namespace {

// The values are 10 times their place, so the last of the 200 is 2000. On a full array
// McIdArrayInclude still answers true for an id already there, but false for a new one it has no
// room for.
TEST(McIdArrayTest, AFullArrayTakesNothingAndPositionsOutsideTheEntriesAreRefused) {
    McIdArray ids;
    for (int32_t k = 1; k <= McIdArrayCapacity; ++k) McIdArrayAdd(ids, k * 10);
    McIdArrayAdd(ids, 7);
    EXPECT_EQ(ids.count, McIdArrayCapacity);
    EXPECT_FALSE(McIdArrayInclude(7, ids));
    EXPECT_FALSE(McIdArrayHas(7, ids));
    EXPECT_TRUE(McIdArrayInclude(2000, ids));

    // Positions count from 1, so 0 and count + 1 are the nearest ones outside. Deleting position 1
    // takes out the 10 and moves the rest down, which puts 20 in ids[0].
    EXPECT_FALSE(McIdArrayDeleteAt(0, ids));
    EXPECT_FALSE(McIdArrayDeleteAt(ids.count + 1, ids));
    EXPECT_TRUE(McIdArrayDeleteAt(1, ids));
    EXPECT_EQ(ids.ids[0], 20);
    // Removal goes by value here, not by position, and a second try finds nothing. The array then
    // starts 20, 40 and has lost two entries, with 2000 still last.
    EXPECT_TRUE(McIdArrayRemove(30, ids));
    EXPECT_FALSE(McIdArrayRemove(30, ids));
    EXPECT_EQ(ids.count, McIdArrayCapacity - 2);
    EXPECT_EQ(ids.ids[0], 20);
    EXPECT_EQ(ids.ids[1], 40);
    EXPECT_EQ(ids.ids[static_cast<size_t>(ids.count - 1)], 2000);
    // A count above the room (only a damaged saved game could give one) makes the bounded include refuse at once.
    ids.count = McIdArrayCapacity + 1;
    // The id 20 is in the array, so the refusal comes from the count and not from a failed search.
    EXPECT_FALSE(McIdArrayIncludeBounded(20, ids));
}

// A script value of the integers given, as a list.
void IntList(zorl::tvar& v, std::initializer_list<int32_t> values) {
    // The list has to be made empty first; the cursor starts null with it and is handed from one
    // append to the next, which keeps the values in order.
    zorl::set_var_empty_list(v);
    zorl::ListNode* cursor = nullptr;
    for (const int32_t n : values) zorl::list_append_int(v, cursor, n);
}

TEST(McPlaceTest, AListOfThreeIsACircleAShorterOneNoPlaceAndANumberAnArea) {
    using Kind = zorl::McPlace::Kind;
    struct Case {
        const char* name;
        std::function<void(zorl::tvar&)> value;
        zorl::McPlace place;
    };
    // The fields of a place run kind, area, x, y, radius. A list of four gives the same circle as
    // its first three values, and a list of two gives the default place.
    const Case cases[] = {
        {"two values",
         [](zorl::tvar& v) {
             IntList(v, {10, 12});
         },
         {}},
        {"three values",
         [](zorl::tvar& v) {
             IntList(v, {10, 12, 3});
         },
         {Kind::Circle, 0, 10, 12, 3}},
        {"four values",
         [](zorl::tvar& v) {
             IntList(v, {10, 12, 3, 9});
         },
         {Kind::Circle, 0, 10, 12, 3}},
        {"a number", [](zorl::tvar& v) { zorl::set_var_int(v, 4); }, {Kind::Area, 4, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::ScopedVar value;
        c.value(value.v);
        // What the place held before is gone.
        zorl::McPlace place{Kind::Area, 9, 1, 2, 3};
        // The place starts with every field set to something else, so an area of 9 or an old
        // radius left behind by the conversion would fail the comparison.
        zorl::McPlaceFromVar(place, value.v);
        EXPECT_EQ(place, c.place);
    }
}

class McPlaceContainsTest : public TaskTest {};

TEST_F(McPlaceContainsTest, AHumanInAVehicleCountsAtTheVehiclesHex) {
    world::tvehicle& vehicle =
        fixtures::MakeVehicle({.x = 10, .y = 6}, fixtures::tiny::SmallChassis, fixtures::tiny::Combustion,
                              fixtures::tiny::Manual, fixtures::tiny::Rifle);
    world::tclovek* driver = vehicle.driver.get();
    ASSERT_NE(driver, nullptr);
    // The test rests on this link: the container is how a human is known to be inside a vehicle.
    ASSERT_EQ(driver->container.get(), &vehicle);
    // Its own stored hex lies far off.
    driver->x = 20;
    driver->y = 14;
    const world::tclovek& outside = Soldier(0);
    using Kind = zorl::McPlace::Kind;
    // The vehicle at (10, 6) is one hex from the centre (11, 6), just within the radius of 1. The
    // driver's own (20, 14) is far outside, so a true answer can only come from the vehicle's hex.
    // With the centre at (12, 6) the distance is 2 and the same radius no longer reaches.
    const zorl::McPlace around{Kind::Circle, 0, 11, 6, 1};
    EXPECT_TRUE(McPlaceContains(*driver, around));
    EXPECT_TRUE(McPlaceContains(vehicle, around));
    EXPECT_FALSE(McPlaceContains(outside, around));
    EXPECT_FALSE(McPlaceContains(*driver, zorl::McPlace{Kind::Circle, 0, 12, 6, 1}));
    EXPECT_FALSE(McPlaceContains(*driver, zorl::McPlace{}));

    // The area's corner is (9, 5) and its hexes are addressed from there, so At(1, 1) is (10, 6).
    const int32_t area = world::NewArea("yard", 0, false, world::NoAreaShortcut, 9, 5, 3, 3);
    world::AreaAt(area)->hexes.At(1, 1) = 1;  // only (10, 6)
    EXPECT_TRUE(McPlaceContains(*driver, zorl::McPlace{Kind::Area, area, 0, 0, 0}));
    EXPECT_FALSE(McPlaceContains(outside, zorl::McPlace{Kind::Area, area, 0, 0, 0}));
    // A number no area was made for contains nothing, just as the default place does.
    EXPECT_FALSE(McPlaceContains(*driver, zorl::McPlace{Kind::Area, area + 1, 0, 0, 0}));
}

// The attack figure goes into the range field, while the three values of the contribution fill
// attack1 to attack3.
world::ObjectPropertyValues Values(int32_t speed, int32_t defence, int32_t sight, int32_t attack, McContribution a) {
    world::ObjectPropertyValues v;
    v.speed = speed;
    v.defence = defence;
    v.sight = sight;
    v.range = attack;
    v.attack1 = a[0];
    v.attack2 = a[1];
    v.attack3 = a[2];
    return v;
}

TEST(McStrengthTest, ContributionsFollowTheLivesTheLowerBoundsAndTheRounding) {
    struct Case {
        const char* name;
        world::ObjectPropertyValues values;
        int32_t lives;
        McContribution expected;  // strength_goldens.py
    };
    // The lives scale a base figure r as (lives - 180) x r div 820, and the result multiplies each
    // attack value. With r = 73, 251 lives give 71 x 73 = 5183, div 820 = 6, hence 30 and 18; full
    // lives give 820 / 820 and so r itself. At 250 the formula would still give 6, so the 0 is a
    // separate limit. Halves in r go to the even number, 2.5 to 2 but 3.5 to 4.
    const Case cases[] = {
        {"250 lives count for nothing", Values(30, 35, 60, 12, {5, 3, 0}), 250, {0, 0, 0}},
        {"251 lives: (71 x 73) div 820", Values(30, 35, 60, 12, {5, 3, 0}), 251, {30, 18, 0}},
        {"590 lives: (410 x 73) div 820, the half dropped", Values(30, 35, 60, 12, {5, 3, 0}), 590, {180, 108, 0}},
        {"full lives: r = 73", Values(30, 35, 60, 12, {5, 3, 0}), 1000, {365, 219, 0}},
        {"speed, sight and attack byte of 3 count as 5", Values(3, 40, 3, 3, {5, 3, 1}), 1000, {60, 36, 12}},
        {"the same at 5", Values(5, 40, 5, 5, {5, 3, 1}), 1000, {60, 36, 12}},
        {"2.5 rounds to 2", Values(5, 5, 10, 10, {1, 2, 3}), 1000, {2, 4, 6}},
        {"3.5 rounds to 4", Values(5, 7, 10, 10, {1, 2, 3}), 1000, {4, 8, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(McUnitContribution(c.values, c.lives), c.expected);
    }
}

// Classes count from 1, so class 2 fills the second row. Its two units add up to 365 + 4, 219 + 8
// and 0 + 12, a total of 608; with the 12 of class 1 the sum is 620. The unit of class 4 must
// change neither a row nor the sum.
TEST(McStrengthTest, AddingFillsTheRowOfTheClassItsTotalAndTheSum) {
    McStrength s;
    McAddStrength(s, 2, Values(30, 35, 60, 12, {5, 3, 0}), 1000);
    McAddStrength(s, 2, Values(5, 7, 10, 10, {1, 2, 3}), 1000);
    McAddStrength(s, 1, Values(5, 5, 10, 10, {1, 2, 3}), 1000);
    McAddStrength(s, 4, Values(5, 5, 10, 10, {1, 2, 3}), 1000);  // no such row
    McStrength expected;
    expected.reff = {{{2, 4, 6}, {369, 227, 12}, {0, 0, 0}}};
    expected.ceff = {12, 608, 0};
    expected.sum = 620;
    EXPECT_EQ(s, expected);
    McClearStrength(s);
    EXPECT_EQ(s, McStrength{});
}

McStrength StrengthOf(std::array<std::array<int32_t, 3>, 3> reff) {
    McStrength s;
    s.reff = reff;
    for (size_t r = 0; r < 3; ++r) {
        // The totals are derived from the rows, so a test gives only the rows and the record stays
        // consistent.
        s.ceff[r] = reff[r][0] + reff[r][1] + reff[r][2];
        s.sum += s.ceff[r];
    }
    return s;
}

TEST(McStrengthTest, ComparisonsGiveTheAdvantageAndLeaveTheirFinalWeights) {
    const McStrength a = StrengthOf({{{100, 20, 0}, {0, 300, 50}, {0, 0, 0}}});
    const McStrength b = StrengthOf({{{40, 0, 10}, {200, 0, 0}, {0, 60, 90}}});
    // strength_goldens.py
    EXPECT_DOUBLE_EQ(McCompareStrength(a, b), 1.545323776321927);
    EXPECT_DOUBLE_EQ(McWeights.w1[0], 0.080859128237523697);
    EXPECT_DOUBLE_EQ(McWeights.w1[1], 0.91914087176247627);
    // A has nothing in its third class, so that class gets a weight of exactly 0 and the other two
    // share the whole 1.
    EXPECT_EQ(McWeights.w1[2], 0.0);
    EXPECT_DOUBLE_EQ(McWeights.w2[0], 0.046579330422125184);
    EXPECT_DOUBLE_EQ(McWeights.w2[1], 0.23289665211062593);
    EXPECT_DOUBLE_EQ(McWeights.w2[2], 0.72052401746724881);
    // The two directions are not exact reciprocals: 1.5453 x 0.6645 is about 1.027. Code that
    // needs both has to compare twice.
    EXPECT_DOUBLE_EQ(McCompareStrength(b, a), 0.66453819557060367);
    // Equal records weigh with the vectors of two different passes, which agree only once the weights settle: at
    // once for a group of one class, not for these.
    EXPECT_DOUBLE_EQ(McCompareStrength(a, a), 0.99879225007482331);
    const McStrength oneClass = StrengthOf({{{30, 20, 0}, {0, 0, 0}, {0, 0, 0}}});
    EXPECT_EQ(McCompareStrength(oneClass, oneClass), 1.0);

    // A's humans fire only at humans, B's only at vehicles: the third pass weighs nothing, so every later vector is
    // 0 and both effects are 0.
    const McStrength humans = StrengthOf({{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
    const McStrength vehicles = StrengthOf({{{0, 1, 0}, {0, 0, 0}, {0, 0, 0}}});
    // With both effects 0 there is no ratio to form, and the answer is the even 1.0.
    EXPECT_EQ(McCompareStrength(humans, vehicles), 1.0);
    EXPECT_EQ(McWeights.w1, (std::array<double, 3>{}));
    EXPECT_EQ(McWeights.w2, (std::array<double, 3>{}));
    // McWeights is global and has just been left at 0, so it is put back for the tests that
    // follow.
    McWeights = McWeightTable{};
}

TEST(McStrengthTest, AnEmptySideDecidesAtOnceAndLeavesTheWeights) {
    const McStrength some = StrengthOf({{{4, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
    struct Case {
        const char* name;
        McStrength a, b;
        double expected;
    };
    // Two empty sides are even, which has to be decided before either side is looked at alone;
    // otherwise the first case would give 0 or 99999.
    const Case cases[] = {
        {"both empty", {}, {}, 1.0},
        {"A empty", {}, some, 0.0},
        {"B empty", some, {}, 99999.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values that no comparison here would produce, and exact in binary, so that any write to
        // the table shows in an exact comparison.
        McWeights = {{0.5, 0.25, 0.25}, {0.125, 0.375, 0.5}};
        EXPECT_EQ(McCompareStrength(c.a, c.b), c.expected);
        EXPECT_EQ(McWeights.w1, (std::array<double, 3>{0.5, 0.25, 0.25}));
        EXPECT_EQ(McWeights.w2, (std::array<double, 3>{0.125, 0.375, 0.5}));
    }
    McWeights = McWeightTable{};
}

TEST(McIntListTest, ACopyTakesEveryElementAsAnIntegerInOrder) {
    zorl::ScopedVar list;
    IntList(list.v, {7, -2, 7});
    // The target starts longer than the source and holds a 1, which shows that the copy replaces
    // the old contents and does not append or overwrite in part. The 7 given twice stays twice.
    McIntList target{1, 2, 3, 4};
    CopyIntList(list.v.first, target);
    EXPECT_EQ(target, (McIntList{7, -2, 7}));
    EXPECT_EQ(VarListLength(target), 3);
    EXPECT_TRUE(IntListContains(-2, target));
    EXPECT_FALSE(IntListContains(1, target));
    // A null first node is an empty list, so the copy clears the target.
    CopyIntList(nullptr, target);
    EXPECT_TRUE(target.empty());
}

}  // namespace
}  // namespace ai
