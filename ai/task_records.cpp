/*
 * Keeps bounded arrays of object numbers, tests whether an object stands in a place, sums fighting
 * strength and compares two such sums, and copies script lists into integer vectors. The array
 * functions share a count and a fixed buffer, and removal by value goes through removal by
 * position. Strength starts from one object's properties and lives, becomes three contributions,
 * and is added to a class row, that row's total and the grand total together. A comparison reads
 * two finished records and leaves its final weights in the shared McWeights, where a caller can
 * read them afterwards.
 */
#include "ai/task_records.h"

#include <algorithm>
#include <cmath>

#include "platform/rounding.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"

namespace ai {

McWeightTable McWeights;

// Object numbers ---------------------------------------------------------------------------------------------------

void McIdArrayAdd(McIdArray& array, int32_t id) {
    // A count outside 0 to 199 drops the id silently, so the write below stays inside the buffer.
    if (array.count < 0 || array.count >= McIdArrayCapacity) return;
    array.ids[static_cast<size_t>(array.count++)] = id;
}

bool McIdArrayHas(int32_t id, const McIdArray& array) {
    const int32_t count = std::clamp(array.count, 0, McIdArrayCapacity);
    return std::find(array.ids.begin(), array.ids.begin() + count, id) != array.ids.begin() + count;
}

bool McIdArrayRemove(int32_t id, McIdArray& array) {
    const int32_t count = std::clamp(array.count, 0, McIdArrayCapacity);
    for (int32_t k = 0; k < count; ++k) {
        // McIdArrayDeleteAt takes 1-based positions, so index 0 is passed as 1.
        if (array.ids[static_cast<size_t>(k)] == id) return McIdArrayDeleteAt(k + 1, array);
    }
    return false;
}

bool McIdArrayInclude(int32_t id, McIdArray& array) {
    if (McIdArrayHas(id, array)) return true;
    McIdArrayAdd(array, id);
    return false;
}

bool McIdArrayIncludeBounded(int32_t id, McIdArray& array) {
    if (array.count > McIdArrayCapacity) return false;
    return McIdArrayInclude(id, array);
}

bool McIdArrayDeleteAt(int32_t position, McIdArray& array) {
    if (position < 1 || position > array.count || position > McIdArrayCapacity) return false;
    const auto at = array.ids.begin() + (position - 1);
    // The tail moves down by one, which std::copy allows because the target starts before the
    // source: with 4, 7, 9 and position 2, the 9 moves to index 1 and the count becomes 2.
    std::copy(at + 1, array.ids.begin() + std::min(array.count, McIdArrayCapacity), at);
    --array.count;
    return true;
}

void McIdArrayClear(McIdArray& array) {
    array.count = 0;
}

// Places ----------------------------------------------------------------------------------------------------------

bool McPlaceContains(const world::tmapobject& object, const zorl::McPlace& place) {
    int32_t x = object.x;
    int32_t y = object.y;
    if (const world::tclovek* human = world::As<world::tclovek>(&object)) {
        if (const world::tmapobject* container = human->container.get()) {
            x = container->x;
            y = container->y;
        }
    }
    switch (place.kind) {
        case zorl::McPlace::Kind::Circle: return place.radius >= world::HexDistance(x, y, place.x, place.y);
        case zorl::McPlace::Kind::Area: {
            const world::tarea* area = world::AreaAt(place.area);
            return area != nullptr && area->hexes.Holds(x, y);
        }
        case zorl::McPlace::Kind::None: break;
    }
    return false;
}

// Strength --------------------------------------------------------------------------------------------------------

namespace {

// The sums of a strength record wrap as 32-bit values do.
int32_t WrappingAdd(int32_t a, int64_t b) {
    // Both operands go through uint32_t, where overflow wraps; the same sum in int32_t would be
    // undefined. For example, 2147483647 plus 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void McClearStrength(McStrength& strength) {
    strength = McStrength{};
}

McContribution McUnitContribution(const world::ObjectPropertyValues& values, int32_t lives) {
    // The floor of 5 keeps a property of 0 from turning the whole product, and with it the
    // contribution, into 0.
    const double sight = std::max(values.sight, 5);
    const double speed = std::max(values.speed, 5);
    const double attack = std::max(values.range, 5);
    const double inner = std::sqrt(sight / 10.0) * speed / 20.0 * attack / 10.0;
    // With sight 10, speed 20 and range 10 the inner value is 1, so a defence of 50 gives 50 here.
    // At 1000 lives that stays 820 x 50 / 820 = 50, and an attack value of 4 contributes 200; at
    // 251 lives it is 71 x 50 / 820 = 4.
    const int64_t rounded = platform::RoundHalfEven32(values.defence * std::sqrt(inner));
    const int64_t r = lives > 250 ? (static_cast<int64_t>(lives) - 180) * rounded / 820 : 0;
    return {static_cast<int32_t>(r * values.attack1), static_cast<int32_t>(r * values.attack2),
            static_cast<int32_t>(r * values.attack3)};
}

McContribution McUnitStrength(const world::tmapobject& object) {
    return McUnitContribution(world::ObjectProperties(&object), object.lives);
}

void McAddStrength(McStrength& strength, int32_t row, const world::ObjectPropertyValues& values, int32_t lives) {
    if (row < 1 || row > McStrengthRows) return;
    const McContribution c = McUnitContribution(values, lives);
    std::array<int32_t, 3>& cells = strength.reff[static_cast<size_t>(row - 1)];
    int64_t total = 0;
    for (size_t k = 0; k < 3; ++k) {
        cells[k] = WrappingAdd(cells[k], c[k]);
        total += c[k];
    }
    int32_t& rowTotal = strength.ceff[static_cast<size_t>(row - 1)];
    rowTotal = WrappingAdd(rowTotal, total);
    strength.sum = WrappingAdd(strength.sum, total);
}

void McAddObjectStrength(McStrength& strength, const world::tmapobject& object) {
    if (object.kind < world::ObjectKind::Human || object.kind > world::ObjectKind::Building) return;
    McAddStrength(strength, object.kind, world::ObjectProperties(&object), object.lives);
}

namespace {

using Weights = std::array<double, 3>;

// out[j] = sum over k of reff[j][k] x in[k], divided by the sum of the three (all 0 when that sum is 0).
Weights WeighPass(const McStrength& s, const Weights& in) {
    Weights out{};
    double total = 0.0;
    for (size_t j = 0; j < 3; ++j) {
        double w = 0.0;
        for (size_t k = 0; k < 3; ++k) w += static_cast<double>(s.reff[j][k]) * in[k];
        out[j] = w;
        total += w;
    }
    // Dividing by 0 would fill the vector with NaN and carry it into the later passes and the
    // shared weights.
    if (total == 0.0) return Weights{};
    for (double& w : out) w /= total;
    return out;
}

// Sum over k of the record's column k x w[k].
double Effect(const McStrength& s, const Weights& w) {
    double e = 0.0;
    for (size_t k = 0; k < 3; ++k) {
        // The cast of the first cell makes the whole sum run in double, so large cells cannot
        // overflow int32_t.
        const double column = static_cast<double>(s.reff[0][k]) + s.reff[1][k] + s.reff[2][k];
        e += column * w[k];
    }
    return e;
}

}  // namespace

double McCompareStrength(const McStrength& a, const McStrength& b) {
    if (a.sum == 0 && b.sum == 0) return 1.0;
    if (a.sum == 0) return 0.0;
    if (b.sum == 0) return 99999.0;
    Weights w1{1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
    Weights w2{};
    for (int pass = 0; pass < 3; ++pass) {
        // The second call needs the w2 the first has just made, so their order matters. If a holds
        // just reff[0][0] = 10 and b just reff[0][0] = 5, with sums to match, both vectors become
        // 1, 0, 0 in the first round and the result is 10 / 5 = 2.0.
        w2 = WeighPass(b, w1);
        w1 = WeighPass(a, w2);
    }
    McWeights.w1 = w1;
    McWeights.w2 = w2;
    const double ea = Effect(a, w2);
    const double eb = Effect(b, w1);
    if (eb == 0.0) return ea > 0.0 ? 99999.0 : 1.0;
    return ea / eb;
}

// Integer lists ---------------------------------------------------------------------------------------------------

int32_t VarListLength(const McIntList& list) {
    return static_cast<int32_t>(list.size());
}

bool IntListContains(int32_t value, const McIntList& list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void CopyIntList(const zorl::ListNode* list, McIntList& target) {
    target.clear();
    for (const zorl::ListNode* n = list; n != nullptr; n = n->next) target.push_back(zorl::var_to_int(n->value));
}

}  // namespace ai
