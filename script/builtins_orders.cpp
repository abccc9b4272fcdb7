#include "script/builtins_orders.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "script/runtime_error.h"
#include "script/script_game_state.h"
#include "simulation/command_layouts.h"
#include "simulation/command_queue.h"
#include "world/command_fields.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/remote_control.h"

namespace zorl {
namespace {

using world::BuildingKind;
using world::tclovek;
using world::tmapobject;

// What an order built-in does besides writing its fields.
enum class Special : uint8_t {
    None,
    AttackUnit,     // the unit list is rewritten: buildings of people give way to the people inside
    EnterUnit,      // "E" into a vehicle, "m" to anything else; nothing for an empty slot
    LinkTo,         // the unit field holds the remote operator found through the object
    Build,          // a human's building order: the type is found and a number reserved; the result is the number
    BuildBehemoth,  // the same tests and result, the type not written
};

// The source of a number field: argument k (1..), or one of these.
constexpr int8_t Zero = -1;      // the number 0
constexpr int8_t Computed = -2;  // the value the special part gives (operator, building type)

struct OrderRow {
    int32_t id;
    uint8_t letter;
    std::string_view fields;  // the text after the unit list; each '#' is a number field
    int8_t hexArg;            // 0: none; k: arguments k and k + 1 are a hex that must lie on the map
    std::array<int8_t, 4> values;
    Special special = Special::None;
};

constexpr std::string_view NoFields = "";
constexpr std::string_view To = " to:#,# ";
constexpr std::string_view Unit = " unit:# ";
constexpr std::string_view UnitTo = " unit:#  to:#,# ";
constexpr std::string_view UnitPar = " unit:#  par:# ";
constexpr std::string_view ToPar = " to:#,#  par:# ";

// The Com... built-ins by id; the AddCom... twin of id n is n + 60, that of ComForceInvisible (496) 497.
constexpr OrderRow OrderRows[] = {
    {111, 'M', To, 1, {1, 2}},
    {112, 'm', Unit, 0, {1}},
    {113, 'k', Unit, 0, {1}},  // the area number in the unit field
    {114, 'a', To, 1, {1, 2}},
    {115, 'A', Unit, 0, {1}, Special::AttackUnit},
    {116, '|', To, 1, {1, 2}},
    {117, 'c', To, 1, {1, 2}},
    {118, '/', To, 1, {1, 2}},
    {119, '\\', Unit, 0, {1}},
    {120, 'E', Unit, 0, {1}, Special::EnterUnit},
    {121, 'U', NoFields, 0, {}},
    {122, 'u', NoFields, 0, {}},
    {123, 'P', " prof:# ", 0, {1}},
    {124, 'i', " tech:# ", 0, {1}},
    {125, 'j', " comb:# # # # ", 0, {1, 2, 3, 4}},
    {126, '_', NoFields, 0, {}},
    {127, 'x', NoFields, 0, {}},
    {128, 'L', Unit, 0, {1}},
    {129, 'R', Unit, 0, {1}},
    {130, 'r', Unit, 0, {1}},
    {131, 'T', UnitTo, 1, {Zero, 1, 2}},
    {132, 'p', " unit:#  x:#  y:# 0 ", 1, {3, 1, 2}},  // a delayed charge
    {133, 'p', " unit:#  x:#  y:# 1 ", 1, {3, 1, 2}},  // a remote charge
    {134, '*', NoFields, 0, {}},
    {135, 'l', Unit, 0, {Computed}, Special::LinkTo},
    {136, 'n', NoFields, 0, {}},
    {137, 'C', NoFields, 0, {}},
    {138, 'W', NoFields, 0, {}},
    {139, 'F', NoFields, 0, {}},
    {140, 'H', NoFields, 0, {}},
    {141, 'S', NoFields, 0, {}},
    {142, 's', " wait:# ", 0, {1}},
    {143, '@', NoFields, 0, {}},
    {144, '#', NoFields, 0, {}},
    {145, 'B', " to:#,# unitcr:#,# ", 2, {2, 3, Computed, 4}, Special::Build},
    {146, 'b', " unitcr:# ", 0, {Zero}},
    {147, 'b', " unitcr:# ", 0, {1}},
    {148, 'w', " weapon:# ", 0, {1}},
    {149, '-', " a_type:# ", 0, {1}},
    {150, 'O', Unit, 0, {1}},
    {151, '<', UnitPar, 0, {1, 2}},
    {152, 'I', NoFields, 0, {}},
    {153, '%', To, 1, {1, 2}},
    {154, '&', To, 1, {1, 2}},
    {155, 'h', Unit, 0, {1}},
    {156, 'e', ToPar, 1, {1, 2, 3}},
    {157, 'g', To, 1, {1, 2}},
    {158, 'G', To, 1, {1, 2}},
    {159, 'J', NoFields, 0, {}},
    {160, 'N', To, 1, {1, 2}},
    {161, 'v', Unit, 0, {1}},
    {162, 'Z', NoFields, 0, {}},
    {163, 'z', NoFields, 0, {}},
    {164, ';', " zorl:# ", 0, {1}},
    {165, '4', NoFields, 0, {}},
    {166, 't', Unit, 0, {1}},
    {167, 'Y', Unit, 0, {1}},
    {168, 'Q', Unit, 0, {1}},
    {169, ']', Unit, 0, {1}},
    {170, 'X', ToPar, 2, {2, 3, 4}, Special::BuildBehemoth},
    {496, 142, NoFields, 0, {}},  // the force-invisible order
};

constexpr int32_t FirstOrderId = 111, LastOrderId = 170, TwinOffset = 60;
constexpr int32_t ForceInvisibleId = 496, AddForceInvisibleId = 497;

constexpr bool RowsInIdOrder() {
    for (int32_t k = 0; k <= LastOrderId - FirstOrderId; ++k)
        if (OrderRows[k].id != FirstOrderId + k) return false;
    return std::size(OrderRows) == static_cast<size_t>(LastOrderId - FirstOrderId + 2) &&
           OrderRows[LastOrderId - FirstOrderId + 1].id == ForceInvisibleId;
}
static_assert(RowsInIdOrder(), "one order row per id, in id order, ComForceInvisible last");

const OrderRow& RowOf(int32_t id) {
    if (id == ForceInvisibleId) return OrderRows[std::size(OrderRows) - 1];
    TREV_ASSERT(id >= FirstOrderId && id <= LastOrderId, "an order built-in id without an order row");
    return OrderRows[static_cast<size_t>(id - FirstOrderId)];
}

// The tick field holds six digits; the interpreter reads the mode right after them.
constexpr uint32_t TickFieldModulus = 1000000;

void PostOrderText(uint8_t letter, const std::string& units, const OrderRow& row, const BuiltinArgs& args,
                   int32_t computed) {
    std::string text =
        world::ZeroPadInt6(static_cast<int32_t>(static_cast<uint32_t>(world::CurrentTick) % TickFieldModulus));
    text += ScriptGameState.appendOrders ? '+' : '>';
    text += static_cast<char>(letter);
    text += units;
    size_t field = 0;
    for (const char c : row.fields) {
        if (c != '#') {
            text += c;
            continue;
        }
        const int8_t source = row.values[field++];
        const int32_t value = source == Zero ? 0 : source == Computed ? computed : args.Int(source);
        text += world::ZeroPadWord4(value);
    }
    if (text.size() > sim::CommandText::MaxLength) text.resize(sim::CommandText::MaxLength);
    sim::PostLocalCommand(text);
}

bool HoldsPeople(int32_t kind) {
    return kind == BuildingKind::Armoury || kind == BuildingKind::Barracks || kind == BuildingKind::Breastwork ||
           kind == BuildingKind::Fort;
}

// The attackers of ComAttackUnit: the objects of the list, each placed armoury, barracks, breastwork or fort
// giving way to the people inside it that the list does not name itself.
std::string AttackerList(const ListNode* given) {
    std::vector<int32_t> givenNumbers;
    for (const ListNode* node = given; node != nullptr; node = node->next)
        givenNumbers.push_back(var_to_int(node->value));
    const auto contains = [](const std::vector<int32_t>& numbers, int32_t n) {
        return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
    };
    std::vector<int32_t> attackers;
    for (const int32_t number : givenNumbers) {
        tmapobject* object = ObjectOfNumber(number);
        if (object == nullptr) continue;
        const auto* building = world::As<world::tbuilding>(object);
        if (building == nullptr || !object->placed || !HoldsPeople(world::ObjectBuildingKind(object))) {
            attackers.push_back(number);
            continue;
        }
        for (int32_t i = 1; i <= building->occupantCount; ++i) {
            const tclovek* occupant = building->occupants[i].get();
            if (occupant == nullptr) continue;
            if (!contains(givenNumbers, occupant->id) && !contains(attackers, occupant->id))
                attackers.push_back(occupant->id);
        }
    }
    return world::FormatObjectList(attackers);
}

// The building order's tests and the number the building is to get (Build, BuildBehemoth): 0, with nothing to
// post, when the order cannot be given. `type` receives the building type.
int32_t PrepareBuildOrder(const BuiltinArgs& args, int32_t& type) {
    const ListNode* first = args.List(0);
    if (first == nullptr) return 0;
    tmapobject* builder = ObjectOfNumber(var_to_int(first->value));
    if (builder == nullptr) return 0;
    type = world::FindBuildingType(args.Int(1), builder->nation);
    auto* human = world::As<tclovek>(builder);
    if (type == 0 || human == nullptr) return 0;
    if (world::MultiplayerGame) return world::ObjectCount();
    // The number the builder gives the building: kept while its slot is still free and within the numbers handed
    // out, else a new one is used up for it.
    int32_t& reserved = human->other3;
    if (reserved <= 0 || reserved > world::ObjectCount() || world::ObjectAt(reserved) != nullptr) {
        reserved = 0;
        if (!world::UseUpObjectNumber()) return 0;
        reserved = world::ObjectCount();
    }
    return reserved;
}

void RunOrder(const OrderRow& row, tvar& result, BuiltinArgs& args) {
    const bool builds = row.special == Special::Build || row.special == Special::BuildBehemoth;
    if (builds) set_var_int(result, 0);
    if (row.hexArg != 0 && !HexOnMap(args.Int(row.hexArg), args.Int(row.hexArg + 1))) {
        ZORL_runtime_error(&args.Caller(), "Command to invalid hex");
        return;
    }
    uint8_t letter = row.letter;
    int32_t computed = 0;
    std::string units;
    switch (row.special) {
        case Special::None: units = OrderUnitList(args.List(0)); break;
        case Special::AttackUnit: units = AttackerList(args.List(0)); break;
        case Special::EnterUnit: {
            const tmapobject* target = ArgObject(args, 1);
            if (target == nullptr) return;
            if (target->kind != world::ObjectKind::Vehicle) letter = 'm';
            units = OrderUnitList(args.List(0));
            break;
        }
        case Special::LinkTo: {
            if (args.Int(1) <= 0) return;
            const tclovek* remoteOperator = world::FindRemoteOperator(ArgObject(args, 1));
            if (remoteOperator == nullptr) return;
            computed = remoteOperator->id;
            units = OrderUnitList(args.List(0));
            break;
        }
        case Special::Build:
        case Special::BuildBehemoth: {
            units = OrderUnitList(args.List(0));
            if (units.empty()) return;
            const int32_t number = PrepareBuildOrder(args, computed);
            if (number == 0) return;
            set_var_int(result, number);
            break;
        }
    }
    if (units.empty()) return;
    PostOrderText(letter, units, row, args, computed);
}

void BuiltinOrder(tvar& result, BuiltinArgs& args) {
    RunOrder(RowOf(args.Id()), result, args);
}

// The AddCom... twins: the order appends whatever `com_queue` says, which is as it was afterwards.
void BuiltinAppendOrder(tvar& result, BuiltinArgs& args) {
    const int32_t id = args.Id() == AddForceInvisibleId ? ForceInvisibleId : args.Id() - TwinOffset;
    struct FlagRestore {
        bool saved = ScriptGameState.appendOrders;
        ~FlagRestore() { ScriptGameState.appendOrders = saved; }
    } restore;
    ScriptGameState.appendOrders = true;
    RunOrder(RowOf(id), result, args);
}

}  // namespace

std::string OrderUnitList(const ListNode* units) {
    if (units == nullptr) return {};
    std::vector<int32_t> kept;
    for (const ListNode* node = units; node != nullptr; node = node->next) {
        const int32_t number = var_to_int(node->value);
        if (number >= 0 && number <= world::ObjectTableSize) kept.push_back(number);
    }
    // A list of no such number is still an order, of no unit.
    if (kept.empty()) return world::ZeroPadWord4(0) + ':';
    return world::FormatObjectList(kept);
}

void InstallOrderBuiltins() {
    for (int32_t id = FirstOrderId; id <= LastOrderId; ++id) {
        SetBuiltinHandler(id, BuiltinOrder);
        SetBuiltinHandler(id + TwinOffset, BuiltinAppendOrder);
    }
    SetBuiltinHandler(ForceInvisibleId, BuiltinOrder);
    SetBuiltinHandler(AddForceInvisibleId, BuiltinAppendOrder);
}

}  // namespace zorl
