/*
 * Carries out one text command, be it from a player or from the game itself. ExecuteCommand parses
 * the text, drops it when a parameter lies outside its table, filters the unit list and hands the
 * rest to an Interpreter made for that single command. Run splits by family; for unit commands,
 * Units translates the command letter into an order letter, often a different one, and makes the
 * order through NewOrder and its two variants, which depend on the mode. The acknowledgement
 * functions at the end decide which humans answer aloud. A unit command that passes its target and
 * area checks ends in a script event.
 */
#include "simulation/command_interpreter.h"

#include <optional>
#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/random_streams.h"
#include "core/text_table.h"
#include "platform/clock.h"
#include "simulation/command_layouts.h"
#include "simulation/sync_check.h"
#include "world/action_rules.h"
#include "world/anim_length.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_technologies.h"
#include "world/rules_vehicles.h"
#include "world/side_options.h"
#include "world/target_candidates.h"
#include "world/world_hooks.h"

namespace sim {

// Options shared by the units of a side, indexed by side and then by option number from 0 to 11.
// SetOption writes here for units whose `useSideOptions` is 1.
world::SideArray<std::array<uint8_t, SideUnitOptionCount>> SideUnitOptions{};

namespace {

using world::ObjectKind;
using world::OrderNode;
using world::tmapobject;

constexpr int32_t CommandEvent = 48;
// Used both as the number of the hint text and as the id of the side message.
constexpr int32_t HintCannotPay = 455;
constexpr uint32_t ActivityUnderConstruction = 18;
constexpr uint32_t ActivityProducing = 23;
constexpr uint32_t ActivityHidingA = 36;
constexpr uint32_t ActivityHidingB = 43;

bool IsSide(int32_t side) {
    // Sides run from 0 to 8; the handlers test this before a side from the command indexes an
    // array.
    return side >= 0 && side <= 8;
}

// The parameters of a unit command by meaning, from its layout's fields.
struct Fields {
    int32_t x = 0;
    int32_t y = 0;
    int32_t target = 0;  // the target's object number
    int32_t value = 0;
    // The raw parameters, for commands that need more than the named fields carry, such as "j",
    // "B" and "o".
    std::array<int32_t, 4> p{};
};

// Whether every parameter of the command that indexes a rules table lies inside that table: the building type of
// "B", the lab part kind of "b", the technology of "i", the class of "P", the weapon of "w", the animation of "-",
// the four parts of "j", and the attitude of "+". Texts come from peers: a value outside makes the whole command
// give no order and raise no event, on every machine alike, so no later step ever looks past a table's end.
bool ParametersInTables(const ParsedCommand& c) {
    const auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    const auto& p = c.params;
    // The value 0 to 2 is an attitude between two sides; when both sides are the same, Attitude
    // reads it as a plain flag.
    if (c.family == CommandFamily::Attitude) return within(p[2], 0, 2);
    if (c.family != CommandFamily::Units) return true;
    switch (c.letter) {
        case 'B': return within(p[2], 1, world::BuildingCount);
        case 'b': return within(p[0], world::BuildingKind::Depot, world::BuildingKind::Eon);
        case 'i': return within(p[0], 1, world::MaxTechnology);
        case 'P': return within(p[0], 1, world::ClassCount);
        case 'w': return within(p[0], 0, world::WeaponCount);
        case '-': return within(p[0], 1, world::AnimationCount);
        case 'j':
            // Zero is allowed for each of the four parts here, unlike the building type,
            // technology and class above, which start at 1.
            return within(p[0], 0, world::ChassisCount) && within(p[1], 0, world::EngineCount) &&
                   within(p[2], 0, world::ControlCount) && within(p[3], 0, world::WeaponCount);
        default: return true;
    }
}

// Sorts the parameters by the layout the parser chose. For UnitPlace, parameters 12, 30, 40 become
// target 12 and hex (30, 40). Fields a layout does not fill stay 0, which OptionalTarget takes as
// no target.
Fields FieldsOf(const ParsedCommand& c) {
    using L = CommandLayout;
    Fields f;
    f.p = c.params;
    const auto& p = c.params;
    switch (c.layout) {
        case L::Place: f.x = p[0], f.y = p[1]; break;
        case L::Unit: f.target = p[0]; break;
        case L::UnitPar: f.target = p[0], f.value = p[1]; break;
        case L::UnitPlace: f.target = p[0], f.x = p[1], f.y = p[2]; break;
        case L::PlacePar: f.x = p[0], f.y = p[1], f.value = p[2]; break;
        // The remaining two parameters are not named here; the "B" command reads them from `p`.
        case L::Build: f.x = p[0], f.y = p[1]; break;
        case L::Charge: f.target = p[0], f.x = p[1], f.y = p[2], f.value = p[3]; break;
        case L::Value5:
        case L::Prof:
        case L::Tech:
        case L::Wait:
        case L::Event:
        case L::Weapon:
        case L::Anim:
        case L::Kind: f.value = p[0]; break;
        default: break;
    }
    return f;
}

// The object standing on the hex when the hex lies in the map and it is of the kind; else nil.
tmapobject* OccupantOfKind(int32_t x, int32_t y, uint8_t kind) {
    if (!world::IsHexOnMap(x, y)) return nullptr;
    tmapobject* o = world::MapCell(x, y).occupant;
    return o != nullptr && o->kind == kind ? o : nullptr;
}

// Gives the human itself, not what it sits in, and nil for a human outside or any other kind of
// object. Callers may therefore follow `container` without testing it.
world::tclovek* HumanInside(tmapobject& unit) {
    auto* human = world::As<world::tclovek>(&unit);
    return human != nullptr && human->container ? human : nullptr;
}

// The state of one command while it is carried out. It keeps a reference to the parsed command,
// which must outlive it, and must not be reused, because `spoken_` counts for a single command.
class Interpreter {
public:
    Interpreter(const ParsedCommand& command, int32_t sender)
        : c_(command), f_(FieldsOf(command)), mode_(command.mode), letter_(command.letter) {
        if (sender != NoSender) {
            hasSender_ = true;
            // A sender outside the player table gets side -1, which no side accepted by IsSide can
            // equal. Without a sender the ownership checks are skipped altogether.
            senderSide_ = sender >= 0 && sender < world::MaxPlayers ? world::PlayerTable.players[sender].side : -1;
        }
        sender_ = sender;
    }

    void Run() {
        switch (c_.family) {
            case CommandFamily::SyncCheck:
                // A sender may report sync values under its own number only; the second parameter
                // is the number it claims.
                if (hasSender_ && c_.params[1] != sender_) return;
                CheckSyncValues(c_.params[0], c_.params[1], static_cast<uint32_t>(c_.params[2]));
                return;
            case CommandFamily::Attitude: Attitude(); return;
            case CommandFamily::SideOption: SideOption(); return;
            case CommandFamily::Units: break;
        }
        // The event carries the letter of the command, not that of the order made from it. It is
        // raised even when no listed unit took an order, as long as Units returned true.
        if (Units()) {
            const int32_t args[] = {letter_};
            world::CurrentWorldHooks().RaiseScriptEvent(CommandEvent, args);
        }
    }

private:
    void Attitude() const {
        const int32_t a = c_.params[0], b = c_.params[1], value = c_.params[2];
        if (!IsSide(a) || !IsSide(b)) return;
        // A sender changes only the attitude of its own side. The entry is one-way: setting [2][5]
        // leaves [5][2] as it was.
        if (hasSender_ && a != senderSide_) return;
        // A side paired with itself has no attitude, so this form carries the allied victory flag:
        // parameters 3, 3, 1 switch it on for side 3.
        if (a == b) {
            world::AlliedVictory[a] = value != 0 ? 1 : 0;
        } else {
            world::SideAttitudes[a][b] = static_cast<uint8_t>(value);
        }
    }

    void SideOption() const {
        const int32_t code = c_.params[0], side = c_.params[1];
        // Any value but 0 is stored as 1.
        const uint8_t on = c_.params[2] != 0 ? 1 : 0;
        if (!IsSide(side)) return;
        if (hasSender_ && side != senderSide_) return;
        switch (code) {
            case 150: world::SideHoldMode[side] = on; break;
            case 152: world::SideWoundedRetreat[side] = on; break;
            case 153: world::SideNonSoldierRetreat[side] = on; break;
            case 154: world::SideVehicleRetreat[side] = on; break;
            // An unknown code changes nothing.
            default: break;
        }
    }

    // A listed or named object the sender may command; nil otherwise.
    tmapobject* Commandable(int32_t number) const {
        tmapobject* o = world::ObjectAt(number);
        if (o == nullptr) return nullptr;
        // Checked for each unit by itself, so in a mixed list the sender's own units still obey
        // and the others are passed over.
        if (hasSender_ && o->side != senderSide_) return nullptr;
        return o;
    }

    // Calls `act` for every listed unit; with `exceptTarget`, a unit numbered as the target is passed over.
    template <class F>
    void Each(bool exceptTarget, F&& act) const {
        for (int32_t number : c_.units) {
            // Compares numbers with the target as the command gave it, before any lookup, so a
            // unit is not told to act on itself.
            if (exceptTarget && number == f_.target) continue;
            if (tmapobject* unit = Commandable(number)) act(*unit);
        }
    }

    // A new order of the letter for the unit by the mode; nil for a mode that makes none.
    OrderNode* NewOrder(tmapobject& unit, uint8_t letter, bool keepLoops = false, bool front = false) const {
        // The loop flags go even if the mode then makes no order. Callers that keep them leave a
        // running loop in place.
        if (!keepLoops) world::ClearLoopFlags(unit);
        OrderNode* node = nullptr;
        if (mode_ == '>') {
            // `front` matters for mode '>' only; with '+' the order goes through AddOrder either
            // way.
            node = front ? world::PushOrder(unit, true) : world::SetOrder(unit, true);
        } else if (mode_ == '+') {
            node = world::AddOrder(unit, true);
        }
        // Callers fill in the rest of the node and must test it for nil first, since any mode but
        // '>' and '+' leaves it nil.
        if (node != nullptr) node->letter = letter;
        return node;
    }
    OrderNode* NewPlaceOrder(tmapobject& unit, uint8_t letter, bool keepLoops = false) const {
        OrderNode* node = NewOrder(unit, letter, keepLoops);
        if (node != nullptr) node->x = f_.x, node->y = f_.y;
        return node;
    }
    OrderNode* NewTargetOrder(tmapobject& unit, uint8_t letter, tmapobject* target, bool keepLoops = false) const {
        OrderNode* node = NewOrder(unit, letter, keepLoops);
        if (node != nullptr) node->target = target;
        return node;
    }

    void Loop(tmapobject& unit, const OrderNode* node) const {
        // A loop is looked for only when orders are being added. The node's target, hex and letter
        // must be filled in before this call, as they are what DetectLoop receives; no target is
        // passed as 0.
        if (node == nullptr || mode_ != '+') return;
        world::DetectLoop(unit, node->target ? node->target->id : 0, node->x, node->y, node->letter, true);
    }
    static void Voice(tmapobject& unit, const OrderNode* node) {
        // Each unit answers by its own chance here, so several or none may speak.
        if (node != nullptr) AcknowledgeOrder(unit, node, false);
    }
    void VoiceOnce(tmapobject& unit, const OrderNode* node) {
        // Speech is forced until one unit has answered, so the first human that gets an order
        // speaks for certain and the rest by chance. Vehicles and buildings do not use up the
        // forced answer, because AcknowledgeOrder returns false for them.
        if (node != nullptr && AcknowledgeOrder(unit, node, !spoken_)) spoken_ = true;
    }

    // The target that must be placed; nil when the command is to do nothing.
    tmapobject* PlacedTarget() const {
        tmapobject* t = world::ObjectAt(f_.target);
        return t != nullptr && t->placed ? t : nullptr;
    }
    tmapobject* OptionalTarget(bool anyExisting) const {
        // Nil does not stop the command here, unlike with PlacedTarget: the order is still made,
        // without a target.
        if (f_.target == 0) return nullptr;
        tmapobject* t = world::ObjectAt(f_.target);
        if (t == nullptr) return nullptr;
        // `anyExisting` admits an object that is not placed on the map at present.
        return anyExisting || t->placed ? t : nullptr;
    }

    // The order letter of the "D" and "m" commands for the unit and the target, with the node's place and
    // parameter; the letter is 0 when none of the action rules applies and the command is "m".
    struct Choice {
        // The starting letter matches the fallback below: a unit for which nothing else fits gets
        // 'M' with the target attached.
        uint8_t letter = 'M';
        int32_t param1 = 0;
        bool atTarget = false;
    };
    Choice ChooseAction(tmapobject& unit, tmapobject& target) const {
        const bool append = mode_ == '+';
        struct Rule {
            int32_t action;
            uint8_t letter;
        };
        // Tried from the left, and the first action the unit can do on the target wins, so the
        // order of the entries decides between several possible ones.
        static constexpr Rule rules[] = {{19, 't'}, {42, '5'}, {20, 'E'}, {21, 'h'}, {24, 'v'},
                                         {35, 'X'}, {28, 'q'}, {31, '<'}, {23, 'e'}};
        for (const Rule& r : rules) {
            if (!world::CanDoActionAt(&unit, &target, r.action, append, true)) continue;
            // An engineer told by "D" to go into a building of its own side that has a `transport`
            // gets '<' instead of 'e'. This is reached only after the earlier '<' entry was
            // refused.
            if (r.action == 23 && letter_ == 'D' && target.transport &&
                world::HumanClassType(&unit) == world::ClassType::Engineer && unit.side == target.side)
                return {'<', 0, false};
            return {r.letter, 0, false};
        }
        // The command "m" stops at the table above; only "D" goes on to the default action, which
        // can end in an attack, healing or repair.
        if (letter_ == 'm') return {'M', 0, false};
        switch (world::DefaultActionOn(&unit, &target, append)) {
            case 2: return {'A', 0, false};
            case 3: return {'l', 0, false};
            case 4: return {'r', 0, false};
            case 6: return {'o', 0, false};
            case 11:
            // These two need a hex as well as a target, so the caller copies the target's position
            // into the node.
            case 25: return {'T', 0, true};
            case 18: return {'O', 0, false};
            default: return {'M', 0, false};
        }
    }

    void Production(tmapobject& unit) const {
        const int32_t a = f_.p[0], b = f_.p[1], cc = f_.p[2], d = f_.p[3];
        // Done ahead of the price check, so a refused production also ends a running loop.
        world::ClearLoopFlags(unit);
        auto* building = world::As<world::tbuilding>(&unit);
        const int32_t kind = world::ObjectBuildingKind(&unit);
        // The price is checked only for mode '>'; an order added with '+' is accepted whatever the
        // base holds.
        if (mode_ == '>' && building != nullptr &&
            (kind == world::BuildingKind::Workshop || kind == world::BuildingKind::Factory) &&
            !world::CanAffordVehicle(a, b, cc, d, building->baseNumber)) {
            // Hint, message and alert are for the player at this machine; for other sides the
            // order is just not made.
            if (unit.side == world::PlayerSide) {
                world::CurrentWorldHooks().AddHint(core::GetText(HintCannotPay), 10000, 2, unit.id, -1);
                world::PostSideMessageId(unit.side, HintCannotPay, 3000, false);
                // The alert lasts one second from now, measured on the platform clock and not in
                // game ticks.
                building->alertUntilMs = static_cast<int32_t>(platform::GetTickCount() + 1000u);
            }
            return;
        }
        if (building != nullptr) {
            OrderNode* node = NewOrder(unit, 'j');
            if (node == nullptr) return;
            // Two parts share one number, the first in the low byte: parts 3 and 2 give 3 + 256 *
            // 2 = 515. The next line packs control and weapon likewise, so control 1 with weapon 5
            // gives 1281.
            node->param1 = a + 256 * b;
            node->param2 = 256 * d + cc;
            world::ClearLoopFlags(unit);
            if (unit.selected) world::InfoRefreshPending = world::InfoFullRefreshPending = true;
        } else {
            // Anything but a building gets the order '[' without parameters, as it does for "i".
            NewOrder(unit, '[');
        }
    }

    void ToggleLoop(tmapobject& unit) const {
        auto* building = world::As<world::tbuilding>(&unit);
        // A building that is already producing may have no order left to repeat. One is rebuilt
        // from the parts in `research`, packed as in Production, so that the loop has something to
        // run on.
        if (unit.orders == nullptr && building != nullptr && unit.activity == ActivityProducing &&
            building->research[1] != 0) {
            OrderNode* node = world::AddOrder(unit, true);
            node->letter = 'j';
            node->param1 = building->research[1] + 256 * building->research[2];
            node->param2 = building->research[3] + 256 * building->research[4];
        }
        // A human inside something is left alone, and so is a unit that still has no orders, since
        // the first order is read next.
        if (HumanInside(unit) != nullptr || unit.orders == nullptr) return;
        // The first order's flag stands for the whole list and decides whether the loop is
        // switched off or on.
        if (unit.orders->repeat) {
            world::ClearLoopFlags(unit);
        } else {
            world::SetLoopFlags(unit);
        }
    }

    // Works on the unit directly and makes no order, so the command's mode has no effect on it.
    static void Stop(tmapobject& unit) {
        world::ClearLoopFlags(unit);
        world::ClearOrders(&unit);
        // The post moves to where the unit stands now, so the old one no longer applies after the
        // stop.
        unit.postX = unit.x;
        unit.postY = unit.y;
        unit.unitMode = true;
        if (unit.kind != ObjectKind::Building) unit.state = 3;
        world::RequestInfoRefresh(&unit, true);
        // A unit in either hiding activity is taken back to activity 0 here, as clearing its
        // orders would not by itself change the activity.
        if (unit.activity == ActivityHidingA || unit.activity == ActivityHidingB) {
            unit.activity = 0;
            unit.activityValue2 = 1;
            unit.activityValue1 = 2;
            unit.activityFlag = true;
        }
    }

    void SetOption(tmapobject& unit) const {
        // Number and value are cut to one byte, so the index cannot be negative: 257 becomes 1.
        const int32_t a = f_.p[0] & 255;
        const uint8_t b = static_cast<uint8_t>(f_.p[1] & 255);
        // Option 12 is the switch itself: it decides whether later options of this unit go to the
        // side's table or to the unit. Numbers above 12 are ignored.
        if (a == 12) {
            unit.useSideOptions = b;
        } else if (a < 12) {
            if (unit.useSideOptions == 1) {
                SideUnitOptions[unit.side][static_cast<size_t>(a)] = b;
            } else {
                // The unit's own table is shifted by one against the side's: option 4 is entry 4
                // there and entry 5 here.
                unit.unitOptions[a + 1] = b;
            }
        }
    }

    // Carries out a unit command; false when its target or area check failed (no event then).
    bool Units() {
        // Counts the list after filtering, including units the sender turns out not to command; it
        // is used only to choose between a single and a group answer.
        const int32_t count = static_cast<int32_t>(c_.units.size());
        switch (letter_) {
            case 'M':
            case 'd':
                Each(false, [&](tmapobject& u) {
                    // The loop flags are kept because Loop, right after, may find that the added
                    // order closes a circle.
                    OrderNode* node = NewPlaceOrder(u, 'M', true);
                    Loop(u, node);
                    if (node == nullptr) return;
                    if (count == 1) {
                        Voice(u, node);
                    } else {
                        AcknowledgeGroupOrder(u, false);
                    }
                });
                return true;
            case 'a':
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewPlaceOrder(u, 'a', true);
                    Voice(u, node);
                    Loop(u, node);
                });
                return true;
            case 'f':
                // Each entry has its own unit and hex, so this goes around Each and the unit list
                // and must check the sender's right through Commandable itself.
                for (const FormationEntry& e : c_.formation) {
                    tmapobject* u = Commandable(e.unit);
                    if (u == nullptr) continue;
                    OrderNode* node = NewOrder(*u, 'M');
                    if (node == nullptr) continue;
                    node->x = e.x;
                    node->y = e.y;
                    if (AcknowledgeGroupOrder(*u, !spoken_)) spoken_ = true;
                }
                return true;
            case 'k': {
                // The area number arrives in the field used for targets. Areas count from 1, and a
                // number outside them ends the command without an event.
                const int32_t area = f_.target;
                if (area < 1 || area > world::AreaCount()) return false;
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewOrder(u, 'M');
                    // The order has no hex of its own; the area in `param2` names the destination.
                    if (node != nullptr) node->param2 = area;
                    Voice(u, node);
                });
                return true;
            }
            // The counterpart of "@": sends each unit back to its remembered hex and, if it was
            // inside something then, back into that.
            case '#':
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewOrder(u, 'M');
                    if (node == nullptr) return;
                    node->x = u.rememberX;
                    node->y = u.rememberY;
                    if (auto* human = world::As<world::tclovek>(&u)) {
                        tmapobject* in = world::ObjectAt(u.rememberIn);
                        // The remembered number may by now be free or belong to another object, so
                        // existence and kind are checked. A human already inside that object needs
                        // no order to enter it.
                        if (in != nullptr && in != &u && in != human->container.get() &&
                            (in->kind == ObjectKind::Building || in->kind == ObjectKind::Vehicle)) {
                            // Added behind the move, so the human walks to the hex first and
                            // enters afterwards.
                            OrderNode* enter = world::AddOrder(u, true);
                            enter->letter = in->kind == ObjectKind::Building ? 'e' : 'E';
                            enter->target = in;
                        }
                    }
                    VoiceOnce(u, node);
                });
                return true;
            // Notes the hex and the container's number for "#"; 0 means the unit was outside. No
            // order is made, so what the unit is doing goes on.
            case '@':
                Each(false, [&](tmapobject& u) {
                    u.rememberX = u.x;
                    u.rememberY = u.y;
                    world::tclovek* human = HumanInside(u);
                    u.rememberIn = human != nullptr ? human->container->id : 0;
                });
                return true;
            case 'A': {
                tmapobject* target = PlacedTarget();
                if (target == nullptr) return false;
                // A human inside a building or vehicle cannot be aimed at by itself, so the attack
                // goes to what holds it.
                if (world::tclovek* inside = HumanInside(*target)) target = inside->container.get();
                Each(true, [&](tmapobject& u) { Voice(u, NewTargetOrder(u, 'A', target)); });
                return true;
            }
            case 'L':
            case 'R': {
                tmapobject* target = PlacedTarget();
                if (target == nullptr) return false;
                // The command "R" gives the order 'r', while the command "r" below gives 'h' or
                // 'o'; command and order letters must not be mixed up.
                const uint8_t order = letter_ == 'L' ? 'l' : 'r';
                Each(true, [&](tmapobject& u) { Voice(u, NewTargetOrder(u, order, target)); });
                return true;
            }
            case 'r': {
                tmapobject* target = PlacedTarget();
                if (target == nullptr) return false;
                // A building still under construction is helped along with 'h'; a finished one is
                // repaired with 'o'.
                const uint8_t order = target->activity == ActivityUnderConstruction ? 'h' : 'o';
                Each(true, [&](tmapobject& u) { Voice(u, NewTargetOrder(u, order, target)); });
                return true;
            }
            case '\\': {
                tmapobject* target = PlacedTarget();
                if (target == nullptr) return false;
                // Both this command and "/" give the order 'R', here with a target and there with
                // a hex. Neither is answered aloud.
                Each(false, [&](tmapobject& u) { NewTargetOrder(u, 'R', target, true); });
                return true;
            }
            case '/': Each(false, [&](tmapobject& u) { NewPlaceOrder(u, 'R', true); }); return true;
            case 'D':
            case 'm': {
                tmapobject* target = PlacedTarget();
                if (target == nullptr) return false;
                Each(false, [&](tmapobject& u) {
                    // Chosen unit by unit, so one command can make some units attack while others
                    // repair or enter the same target.
                    const Choice choice = ChooseAction(u, *target);
                    OrderNode* node = NewTargetOrder(u, choice.letter, target, true);
                    if (node == nullptr) return;
                    node->param1 = choice.param1;
                    if (choice.atTarget) node->x = target->x, node->y = target->y;
                    Voice(u, node);
                    Loop(u, node);
                });
                return true;
            }
            case '5':
            case '<': {
                // The target may be off the map or missing; the order is made in any case.
                tmapobject* target = OptionalTarget(true);
                const uint8_t order = letter_ == '5' ? '7' : '<';
                Each(true, [&](tmapobject& u) {
                    OrderNode* node = NewTargetOrder(u, order, target);
                    if (node != nullptr) node->param1 = f_.value;
                    Voice(u, node);
                });
                return true;
            }
            case '7':
            case 'V':
            case 'X':
            case 'e':
            case 140: {
                const uint8_t order = letter_ == '7'   ? '9'
                                      : letter_ == 'V' ? '6'
                                      : letter_ == 'X' ? 'f'
                                      : letter_ == 'e' ? 'L'
                                                       : '}';
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewPlaceOrder(u, order);
                    if (node == nullptr) return;
                    if (order == 'f') {
                        // This order keeps the building type in `param1`, which moves the
                        // command's value to `param2`; the other four letters put the value in
                        // `param1`.
                        node->param1 = world::FindBuildingTypeOfNation(world::BuildingKind::Behemoth, 3);
                        node->param2 = f_.value;
                    } else {
                        node->param1 = f_.value;
                    }
                    Voice(u, node);
                });
                return true;
            }
            case 'q':
                Each(false, [&](tmapobject& u) {
                    // The roles are turned round: the object named by the value gets the order,
                    // and the listed unit is only its parameter. The receiver has to pass the
                    // ownership check as well.
                    tmapobject* receiver = Commandable(f_.value);
                    if (receiver == nullptr) return;
                    OrderNode* node = NewPlaceOrder(*receiver, 'L');
                    if (node != nullptr) node->param1 = u.id;
                    Voice(*receiver, node);
                });
                return true;
            case '%':
            case '&':
            case 'G':
            case 'N':
            case 'g': {
                const uint8_t order = letter_ == 'N' ? 'C' : letter_;
                // Looked up once for all units, and only for "G"; the other letters leave the
                // node's target as it was made.
                tmapobject* building = letter_ == 'G' ? OccupantOfKind(f_.x, f_.y, ObjectKind::Building) : nullptr;
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewPlaceOrder(u, order);
                    if (node != nullptr && building != nullptr) node->target = building;
                    Voice(u, node);
                });
                return true;
            }
            case '|': {
                tmapobject* crate = OccupantOfKind(f_.x, f_.y, ObjectKind::Crate);
                Each(false, [&](tmapobject& u) {
                    // With a crate on the hex the order becomes an attack on that crate; otherwise
                    // it is aimed at the ground.
                    OrderNode* node = NewPlaceOrder(u, crate != nullptr ? 'A' : '|');
                    if (node != nullptr && crate != nullptr) node->target = crate;
                    Voice(u, node);
                });
                return true;
            }
            case 'c': {
                tmapobject* crate = OccupantOfKind(f_.x, f_.y, ObjectKind::Crate);
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewPlaceOrder(u, 's');
                    // Forgets the depot the last load came from, even when the mode makes no
                    // order. TakesLoadOf refuses the depot in `transport`, so without this line
                    // that depot would stay closed to the new cargo run.
                    u.transport = nullptr;
                    if (node == nullptr) return;
                    // The material lying on the hex is noted now; without a crate there the
                    // parameter is not set.
                    if (crate != nullptr) node->param1 = crate->material;
                    Voice(u, node);
                });
                return true;
            }
            case 'T': {
                // A target that is missing or not placed is dropped, and the order keeps the hex
                // alone.
                tmapobject* target = OptionalTarget(false);
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewPlaceOrder(u, 'T');
                    if (node != nullptr) node->target = target;
                    Voice(u, node);
                });
                return true;
            }
            case 'p': {
                tmapobject* target = OptionalTarget(false);
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewPlaceOrder(u, 'p');
                    if (node == nullptr) return;
                    node->target = target;
                    node->param1 = f_.value;
                    VoiceOnce(u, node);
                });
                return true;
            }
            case 'B':
                Each(false, [&](tmapobject& u) {
                    // A wait left from the human's earlier task must not hold up the new building
                    // order.
                    if (auto* human = world::As<world::tclovek>(&u)) human->taskDelay = 0;
                    OrderNode* node = NewPlaceOrder(u, 'B');
                    if (node == nullptr) return;
                    // The type was checked against the table before; this parameter and the next
                    // are stored as single bytes.
                    node->param1 = f_.p[2] & 255;
                    node->param2 = f_.p[3] & 255;
                    Voice(u, node);
                });
                return true;
            case 'b':
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewOrder(u, 'b');
                    if (node != nullptr) node->param1 = f_.value & 255;
                    // The information panel is redrawn only if the unit it may be showing is
                    // selected.
                    if (u.selected) world::InfoRefreshPending = true;
                });
                return true;
            case 'i':
                Each(false, [&](tmapobject& u) {
                    if (u.kind == ObjectKind::Building) {
                        OrderNode* node = NewOrder(u, 'i');
                        if (node != nullptr) node->param1 = f_.value & 255;
                        if (u.selected) world::InfoRefreshPending = world::InfoFullRefreshPending = true;
                        VoiceOnce(u, node);
                    } else {
                        // A unit that is no building cannot research and gets '[' instead, as in
                        // Production.
                        VoiceOnce(u, NewOrder(u, '['));
                    }
                });
                return true;
            case 'j': Each(false, [&](tmapobject& u) { Production(u); }); return true;
            case 'P':
                Each(false, [&](tmapobject& u) {
                    // A building accepts this order only when it is added behind others, not as a
                    // replacement.
                    if (u.kind == ObjectKind::Building && mode_ != '+') return;
                    OrderNode* node = NewOrder(u, '!');
                    if (node != nullptr) node->param1 = f_.value & 255;
                });
                return true;
            case 's':
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewOrder(u, 'S');
                    if (node != nullptr) node->param1 = f_.value;
                });
                return true;
            case 'w':
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewOrder(u, 'W', true);
                    // The weapon goes into the high byte, where Production puts it too: weapon 4
                    // is stored as 1024.
                    if (node != nullptr) node->param2 = (f_.value & 255) * 256;
                });
                return true;
            case '-':
            case ';':
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewOrder(u, letter_, true);
                    if (node != nullptr) node->param1 = f_.value & 255;
                });
                return true;
            case '*':
            case 'F':
            case 'H':
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewOrder(u, letter_);
                    if (letter_ == '*') VoiceOnce(u, node);
                });
                return true;
            case 'C':
            case 'W': {
                const uint8_t order = letter_ == 'C' ? 'c' : 'w';
                // With mode '>' these orders are pushed in front instead of going through
                // SetOrder.
                Each(false, [&](tmapobject& u) { NewOrder(u, order, false, true); });
                return true;
            }
            case '_':
            case 'x':
                Each(false, [&](tmapobject& u) {
                    // Buildings only. The loop flags survive "_" but not "x".
                    if (u.kind == ObjectKind::Building) NewOrder(u, letter_, letter_ == '_', true);
                });
                return true;
            case 'U':
                Each(false, [&](tmapobject& u) {
                    world::tclovek* human = HumanInside(u);
                    // A human sitting in a vehicle passes the order on to the vehicle. With any
                    // mode but '>', or inside a building, the human gets it itself.
                    if (mode_ == '>' && human != nullptr && human->container->kind == ObjectKind::Vehicle) {
                        tmapobject& vehicle = *human->container;
                        world::ClearLoopFlags(vehicle);
                        world::SetOrder(vehicle, true)->letter = 'U';
                    } else {
                        NewOrder(u, 'U');
                    }
                });
                return true;
            case '2':
            case '3':
            case '4':
            case 'I':
            case 'J':
            case 'K':
            case 'Z':
            case 'n':
            case 'u':
            case 'y':
            case 'z':
            case 141:
            case 142:
            case 144: {
                // Most of these letters pass unchanged; the five listed here turn into another
                // order letter.
                const uint8_t order = letter_ == 'J'   ? 'm'
                                      : letter_ == 'n' ? 'D'
                                      : letter_ == 141 ? '\\'
                                      : letter_ == 142 ? 'I'
                                      : letter_ == 144 ? 131
                                                       : letter_;
                Each(false, [&](tmapobject& u) {
                    OrderNode* node = NewOrder(u, order);
                    // The order is 'I' for both this command and the plain "I"; the parameter 1
                    // tells them apart.
                    if (node != nullptr && letter_ == 142) node->param1 = 1;
                });
                return true;
            }
            case '~': Each(false, [&](tmapobject& u) { ToggleLoop(u); }); return true;
            case 'S': Each(false, [&](tmapobject& u) { Stop(u); }); return true;
            case 'o': Each(false, [&](tmapobject& u) { SetOption(u); }); return true;
            case '0':
            case '1':
                Each(false, [&](tmapobject& u) {
                    // The value names a side, and the marks change only on the machine where that
                    // side is the player's.
                    if (f_.value != world::PlayerSide) return;
                    if (letter_ == '1') {
                        ++u.selectMarks;
                    } else if (u.selectMarks > 0) {
                        --u.selectMarks;
                    }
                });
                return true;
            case '8':
            case '9': {
                const int32_t s = f_.value;
                // A wrong side changes nothing but still counts as carried out, so the event is
                // raised.
                if (!IsSide(s)) return true;
                Each(false, [&](tmapobject& u) {
                    int16_t& mark = u.sideMark[s];
                    // Changing a mark can change which objects count as targets, so the candidates
                    // are told each time.
                    NoteCandidateChange();
                    if (letter_ == '8') {
                        // Turns any mark into -1 and leaves an unmarked unit at 0: -2 and 5 both
                        // become -1.
                        mark = mark != 0 ? -1 : 0;
                    } else {
                        // Switches back and forth: -2 becomes -1, and everything else, 0 included,
                        // becomes -2.
                        mark = mark == -2 ? -1 : -2;
                    }
                });
                return true;
            }
            default: {
                // Commands that need a placed target and differ only in the order letter. A new
                // one of this sort needs just an entry here, provided no case above takes its
                // letter.
                const struct {
                    uint8_t command, order;
                } targeted[] = {{'6', '8'}, {'E', 'E'}, {'O', 'O'}, {'Q', 'Q'}, {'Y', 'Y'}, {']', ']'}, {'h', 'k'},
                                {'l', 'd'}, {'t', 'n'}, {'v', 'v'}, {130, 'M'}, {132, 't'}, {134, 'h'}, {135, 'e'},
                                {136, 'v'}, {137, 'q'}, {138, 'X'}, {139, '5'}, {143, 130}};
                for (const auto& t : targeted) {
                    if (t.command != letter_) continue;
                    tmapobject* target = PlacedTarget();
                    if (target == nullptr) return false;
                    Each(true, [&](tmapobject& u) {
                        OrderNode* node = NewTargetOrder(u, t.order, target);
                        Voice(u, node);
                        // Of these commands, only this one can close a loop of added orders, as
                        // "M" does with a hex.
                        if (letter_ == 130) Loop(u, node);
                    });
                    return true;
                }
                // A letter found nowhere makes no order but still raises the event, so scripts can
                // react to it.
                return true;
            }
        }
    }

    const ParsedCommand& c_;
    const Fields f_;
    const uint8_t mode_;
    const uint8_t letter_;
    bool hasSender_ = false;
    int32_t sender_ = NoSender;
    int32_t senderSide_ = -1;
    bool spoken_ = false;
};

bool Speaks(world::tmapobject& unit, bool forced) {
    if (forced) return true;
    // Drawn before the selection is looked at, so the number of draws does not depend on what the
    // player has selected. A forced answer draws nothing.
    const int32_t r = core::DrawRandomStream(core::RandomStreamOf::CommandInterpreter, 100);
    const tmapobject* main = world::MainSelectedObject.get();
    // A draw below 40 speaks when there is no main selected object; otherwise the main unit
    // answers below 80 and any other below 10.
    if (main == nullptr) return r < 40;
    if (main == &unit) return r < 80;
    return r < 10;
}

}  // namespace

bool AcknowledgeOrder(world::tmapobject& unit, const world::OrderNode* node, bool forced) {
    // Tested before Speaks, so units that cannot talk do not use up a random draw.
    if (unit.kind != ObjectKind::Human) return false;
    if (!Speaks(unit, forced)) return false;
    // The order's letter goes along with the call; without a node the function still returns true
    // but nothing is said.
    if (node != nullptr) world::CurrentWorldHooks().SayExclamation(1, &unit, 1, 0, node->letter);
    return true;
}

bool AcknowledgeGroupOrder(world::tmapobject& unit, bool forced) {
    if (unit.kind != ObjectKind::Human) return false;
    if (!Speaks(unit, forced)) return false;
    // The answer for a unit moving in a group, which passes no order letter along.
    world::CurrentWorldHooks().SayExclamation(3, &unit, 0, 0, 0);
    return true;
}

void ExecuteCommand(std::string_view text, int32_t sender) {
    const CommandText copy(text);
    // Logged before any check, so the log also holds commands that are then dropped.
    if (world::MultiplayerGame) {
        std::string line = std::to_string(world::CurrentTick);
        line += " \"";
        line += copy.View();
        line += '"';
        core::WriteLog(core::LogMulti2, line);
    }
    std::optional<ParsedCommand> command = ParseCommandText(copy.View());
    // Mode '&' is dropped as a whole, whatever the family, together with text that does not parse.
    if (!command || command->mode == '&' || !ParametersInTables(*command)) return;
    // A formation command keeps its units in its own entries and not in the list, so there is
    // nothing to filter.
    if (command->family == CommandFamily::Units && command->letter != FormationLetter)
        FilterUnitList(command->letter, command->units);
    Interpreter(*command, sender).Run();
}

}  // namespace sim
