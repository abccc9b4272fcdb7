/*
 * Turns the state of one map object into keyword items of a game-state file and back. Each table
 * row holds an item's keyword, the kinds that carry it, its write condition and its values with
 * their accessors, so writing and reading share one description; items of irregular layout bring
 * their own functions. Writing goes through the common table and then the table of the object's
 * kind, in row order, while reading looks up the row of the keyword just met, stores the values
 * and runs the row's after-step. References stand in the file as object numbers, and nonzero ones
 * reach the object only after the numbers are resolved, so an after-step cannot use them. Some
 * after-steps also rely on items that come earlier in table order.
 */
#include "gameflow/object_state_items.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "gameflow/gsformat/gs_keywords.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/occupancy.h"
#include "world/rules_vehicles.h"
#include "world/world_hooks.h"

namespace flow {
namespace {

using world::ObjectRef;
using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// The kinds that carry an item, one bit per kind.
constexpr uint8_t HumanBit = 1 << world::ObjectKind::Human;
constexpr uint8_t VehicleBit = 1 << world::ObjectKind::Vehicle;
constexpr uint8_t BuildingBit = 1 << world::ObjectKind::Building;
constexpr uint8_t CrateBit = 1 << world::ObjectKind::Crate;
// Kind k has the bit 1 << k, so a row can name several kinds in one byte. Crates are left out
// here: of the common items only CRATERS and POOL are marked AllKindBits, and a crate has no table
// of its own.
constexpr uint8_t UnitBits = HumanBit | VehicleBit | BuildingBit;
constexpr uint8_t AllKindBits = UnitBits | CrateBit;

// How a value stands in the file.
enum class StateValueForm : uint8_t {
    Int,
    Bool,
    Ref,    // the number of the object referred to, 0 for none; resolved once the file is read
    Pixel,  // with the value after it a pixel position (x, y), scaled to this edition's hex size on reading
    Hex,    // a hex column or row: kept to the 16 bits of the positions the objects keep, as POS is
};

// One value of an item and the record field it comes from.
struct StateValue {
    // The form decides which accessors exist: a Ref value has setRef and a null set, the other
    // forms have set and a null setRef. Code that stores a value must therefore look at the form
    // first. The getter exists for every form and gives the object number for a Ref.
    const char* field;
    StateValueForm form;
    int32_t (*get)(const tmapobject& object);
    void (*set)(tmapobject& object, int32_t value);
    void (*setRef)(tmapobject& object, const ObjectRef& ref);
};

// The cast is unchecked, so the object must really be of kind T. The callers get that from the
// item tables, whose kind bits are compared with the object's allocated kind before a condition,
// writer or reader of the row runs.
template <class T>
const T& KindRecord(const tmapobject& o) {
    return static_cast<const T&>(o);
}
template <class T>
T& KindRecord(tmapobject& o) {
    return static_cast<T&>(o);
}

// An empty reference is written as 0, which ReadRef takes as "none".
int32_t NumberOf(const ObjectRef& ref) {
    return ref ? ref->id : 0;
}

}  // namespace
}  // namespace flow

// A value of field f of the kind record T (tmapobject for the common part).
#define OSI_VALUE(T, f, form)                                                                      \
    ::flow::StateValue {                                                                           \
#f, form, [](const ::world::tmapobject& o) { return static_cast<int32_t>(KindRecord<T>(o).f); }, \
            [](::world::tmapobject& o, int32_t v) {                                                     \
                auto& field = KindRecord<T>(o).f;                                                       \
                field = static_cast<std::remove_reference_t<decltype(field)>>(v);                       \
            },                                                                                          \
            nullptr \
    }
// The accessors are lambdas without captures, because the table keeps plain function pointers. The
// argument f may be an array element such as fromToPos[2]. The setter narrows the file's int32_t
// to the type of the field without a range check, so a value whose range matters needs the Hex
// form or a reader of its own.
#define OSI_INT(T, f) OSI_VALUE(T, f, ::flow::StateValueForm::Int)
// Mark only the x of a pixel pair with this form: ReadValues takes the next value of the row as
// its y, whatever form that one has. DRAW shows the pattern, with drawX as Pixel and drawY as Int.
#define OSI_PIXEL(T, f) OSI_VALUE(T, f, ::flow::StateValueForm::Pixel)
#define OSI_HEX(T, f) OSI_VALUE(T, f, ::flow::StateValueForm::Hex)
// The getter gives exactly 0 or 1 and the setter takes any nonzero value as true, so this also
// works for a field that is not a bool.
#define OSI_BOOL(T, f)                                                                          \
    ::flow::StateValue {                                                                        \
#f, ::flow::StateValueForm::Bool,                                                             \
            [](const ::world::tmapobject& o) { return static_cast<int32_t>(KindRecord<T>(o).f ? 1 : 0); }, \
            [](::world::tmapobject& o, int32_t v) { KindRecord<T>(o).f = v != 0; }, nullptr \
    }
// A reference field f of T to records of kind R (tmapobject: any object).
#define OSI_REF(T, f, R)                                                                                   \
    ::flow::StateValue {                                                                                   \
#f, ::flow::StateValueForm::Ref,                                                                         \
            [](const ::world::tmapobject& o) { return NumberOf(::world::ObjectRef(KindRecord<T>(o).f)); }, nullptr, \
            [](::world::tmapobject& o, const ::world::ObjectRef& r) { KindRecord<T>(o).f = AsRef<R>(r); } \
    }

namespace flow {
namespace {

// The branch is chosen at compile time: a reference to any object passes through as it is, and one
// to a particular kind goes through RefAs.
template <class R>
world::Ref<R> AsRef(const ObjectRef& r) {
    if constexpr (std::is_same_v<R, tmapobject>) {
        return r;
    } else {
        return world::RefAs<R>(r);
    }
}

// One item: its keyword, the kinds that carry it, when it is written (nil: always; an item the writer never writes
// is one only older files carry, or one written on the line of another), its values in file order and what the
// reader does after it has put them back. An item whose layout does not fit values alone has its own writer and
// reader.
struct StateItem {
    // A row without write gets the plain form: keyword, values in order, new line. A write
    // function replaces all of that, so it must put out its own keyword and new line. A read
    // function starts after the keyword, which has been consumed already. The after-step runs in
    // both cases, behind the row's own reader or behind ReadValues.
    uint8_t keyword;
    uint8_t kinds;
    bool (*when)(const tmapobject& object);
    std::vector<StateValue> values;
    void (*afterRead)(GsLoadContext& context, tmapobject& object) = nullptr;
    void (*write)(GsWriter& writer, const tmapobject& object) = nullptr;
    void (*read)(GsLoadContext& context, tmapobject& object) = nullptr;
};

// The address of this function matters as well as its result: WriteObjectStateItem compares the
// condition with it to recognise these rows and writes them when asked for by keyword. A lambda
// that returns false would be skipped there too.
bool NeverWritten(const tmapobject&) {
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// What the reader adds

constexpr int32_t MinStoredHex = -32768;
constexpr int32_t MaxStoredHex = 32767;

// A reference of the file: the place is held by the load until the numbers are resolved, and the object receives
// its reference then, if it is still there (a second object section frees the first one's objects).
void ReadRef(GsLoadContext& c, tmapobject& object, std::function<void(tmapobject&, const ObjectRef&)> setRef) {
    // The number is consumed at once in either case, so the reader stays in step with the file.
    // Zero needs no resolving and clears the field immediately; any other number is settled later,
    // because the object it names may stand further down in the file.
    const int32_t number = c.reader.ReadInt();
    if (number == 0) {
        setRef(object, ObjectRef());
        return;
    }
    c.heldRefs.emplace_back();
    // This address is handed to the reference table and to the step below and is used long after
    // further elements have been added. heldRefs must therefore be a container that does not move
    // its elements when it grows.
    ObjectRef* held = &c.heldRefs.back();
    c.refs.Add(number, held);
    // The step holds the object by reference and not by address, so that get() can tell whether it
    // still exists when the step runs.
    const ObjectRef self(&object);
    c.afterRefs.push_back([held, self, set = std::move(setRef)] {
        if (tmapobject* o = self.get()) set(*o, *held);
    });
}

// Reads the first count values of the row in order, each by its form. The keyword serves only to
// name the item in a range error. Except for nonzero references, the fields are set when this
// returns, so the row's after-step can work with them.
void ReadValues(GsLoadContext& c, tmapobject& object, uint8_t keyword, const std::vector<StateValue>& values,
                size_t count) {
    GsReader& r = c.reader;
    for (size_t i = 0; i < count; ++i) {
        const StateValue& v = values[i];
        switch (v.form) {
            case StateValueForm::Int: v.set(object, r.ReadInt()); break;
            case StateValueForm::Hex:
                // Checked while it is still 32 bits wide. After narrowing, a stored 40000 would
                // have become -25536 in a 16-bit field and could no longer be told from a valid
                // coordinate.
                v.set(object, GsCheckRange(r, r.ReadInt(), MinStoredHex, MaxStoredHex, keyword));
                break;
            case StateValueForm::Bool: v.set(object, r.ReadBool() ? 1 : 0); break;
            case StateValueForm::Ref: ReadRef(c, object, v.setRef); break;
            case StateValueForm::Pixel: {
                int32_t x = r.ReadInt();
                // Both halves must be read before either is stored, because the scaling takes x
                // and y together and changes them in place. A Pixel that is the last value has no
                // partner and is scaled with y = 0.
                int32_t y = i + 1 < count ? r.ReadInt() : 0;
                world::ScaleStoredPixels(x, y, c.smallFile);
                v.set(object, x);
                // The extra ++i steps over the y just handled. For DRAW, i = 0 reads and sets
                // drawX and drawY, and the loop goes on with drawValue at i = 2.
                if (i + 1 < count) values[++i].set(object, y);
                break;
            }
        }
    }
}

void WriteValues(GsWriter& w, const tmapobject& object, const std::vector<StateValue>& values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const StateValue& v = values[i];
        if (v.form == StateValueForm::Bool) {
            w.WriteBool(v.get(object) != 0);
        } else {
            // Reference and pixel values come through here too: the getter of a reference already
            // gives the object's number, and pixels go out unscaled, as scaling belongs to
            // reading.
            w.WriteInt(v.get(object));
        }
    }
}

constexpr int32_t StandingHeight = 4;
constexpr int32_t PostHeight = 3;
// Added to the current tick of the reading game, or counted from tick 0 for a mission map. The
// condition of IS_DRIVER measures against the same length.
constexpr int32_t DriverLockTicks = 100;
constexpr int32_t OldFuelScale = 10;
constexpr int32_t MaxInside = world::MaxOccupants;
constexpr int32_t MaxTurretSlots = 9;
constexpr int32_t MaxMaterial = 4;
constexpr int32_t MaxDirection = 5;

// A recycled object counts as placed from here on. ACTION stands before MOVE in the table, so
// AfterMove, which does nothing for an unplaced object, already sees the flag.
void AfterAction(GsLoadContext&, tmapobject& o) {
    if (o.activity == world::actRecycled) o.placed = true;
}

// An object between two hexes occupies both: creation put it on its own hex, this puts it on the one it comes from.
// The previous hex is drawn from the object's own hex only.
void AfterMove(GsLoadContext& c, tmapobject& o) {
    // The previous hex is looked at only when it is needed: for an object standing still or off
    // the map, prevX and prevY may hold anything and are not checked.
    if (!o.betweenHexes || !o.placed) return;
    if (!world::IsHexOnMap(o.prevX, o.prevY)) {
        // The map cell of the previous hex is used further down, so this counts on Fatal not
        // returning.
        c.reader.Fatal("Bad previous hex " + std::to_string(o.prevX) + " " + std::to_string(o.prevY) + " in MOVE");
    }
    // The body is laid out by the facing there.
    GsCheckRange(c.reader, o.moveFacing, 0, MaxDirection, kw::MOVE);
    // PlaceObjectOnMap is given only the object, so the previous hex and the facing there are put
    // into its own position fields for the length of the call. The real position and direction
    // have to be saved first and restored straight afterwards.
    const int32_t x = o.x;
    const int32_t y = o.y;
    const uint8_t dir = o.dir;
    o.x = o.prevX;
    o.y = o.prevY;
    o.dir = o.moveFacing;
    world::PlaceObjectOnMap(o, false);
    o.x = x;
    o.y = y;
    o.dir = dir;
    // Clears bit 0 of the cell and leaves the other bits alone: a value of 5 becomes 4. This has
    // to follow the placing, so that the bit is clear when the object occupies both hexes.
    world::MapCell(o.prevX, o.prevY).drawBits &= static_cast<uint8_t>(~1u);
}

// Gives state 3 to an operational object with unit mode on and 4 to every other. In table order
// STATE comes right after UNITMODE and overwrites this with the stored value, so the result lasts
// only when no STATE item follows.
void AfterUnitMode(GsLoadContext&, tmapobject& o) {
    o.state = static_cast<uint8_t>(o.unitMode && world::IsOperational(&o) ? PostHeight : StandingHeight);
}

// DEADUNIT has no values; its presence is the whole message. TREE works in the same way.
void AfterDeadUnit(GsLoadContext&, tmapobject& o) {
    o.deadRecord = true;
}

// Only an amount above the capacity is changed, and the empty mark is cleared with it, since the
// tank is then full. At or below the capacity both values stay as the file gave them. With a
// capacity of 500, a stored 800 becomes 500 and a stored 300 stays 300.
void CapFuel(tvehicle& v) {
    if (v.fuel > v.fuelCapacity) {
        v.fuel = v.fuelCapacity;
        v.outOfFuel = false;
    }
}

void AfterFuel(GsLoadContext&, tmapobject& o) {
    CapFuel(KindRecord<tvehicle>(o));
}

// Older files store fuel in units ten times as large: 30 in the file becomes 300 here. The same
// cap as in CapFuel applies, but it is done on the 64-bit product. Below the cap outOfFuel keeps
// its value, as this item has no flag of its own.
void ReadOldFuel(GsLoadContext& c, tmapobject& o) {
    tvehicle& v = KindRecord<tvehicle>(o);
    // Capped before it is narrowed: ten times a large value does not fit the field.
    const int64_t fuel = static_cast<int64_t>(c.reader.ReadInt()) * OldFuelScale;
    if (fuel > v.fuelCapacity) {
        v.fuel = v.fuelCapacity;
        v.outOfFuel = false;
    } else {
        // The upper end is bounded by the capacity already; this bounds the lower one. A stored
        // -300000000 gives -3000000000, which does not fit 32 bits and is kept as INT32_MIN.
        v.fuel = static_cast<int32_t>(std::max<int64_t>(fuel, INT32_MIN));
    }
}

void AfterTree(GsLoadContext&, tmapobject& o) {
    KindRecord<tvehicle>(o).treeFlag = true;
}

// The weapon is checked before it is narrowed to its field; its sprites and palette are made as it is set.
void ReadTurretWeapon(GsLoadContext& c, tmapobject& o) {
    tbuilding& b = KindRecord<tbuilding>(o);
    // The weapon has to be in its field before the two hooks run, because the palette hook gets
    // only the building.
    b.turretWeapon =
        static_cast<uint8_t>(GsCheckRange(c.reader, c.reader.ReadInt(), 0, world::MaxWeapon, kw::TURRET_WEAPON));
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    hooks.LoadWeaponSprites(b.turretWeapon);
    hooks.priprav_paletu_pro_zbran_budovy(b);
}

void AfterCans(GsLoadContext&, tmapobject& o) {
    KindRecord<tbuilding>(o).buildingMaterial = world::Material::Cans;
}
// Depends on what the mark held before. Alone, OIL finds 0 and gives Oil. After CANS on the same
// line it finds Cans and gives AnyOfThree, which is the pair WriteMaterialMark puts out for that
// mark. CANS and ALDURIUM, in contrast, set the mark without looking at it.
void AfterOil(GsLoadContext&, tmapobject& o) {
    uint8_t& mark = KindRecord<tbuilding>(o).buildingMaterial;
    mark = mark != 0 ? world::Material::AnyOfThree : world::Material::Oil;
}
void AfterAldurium(GsLoadContext&, tmapobject& o) {
    KindRecord<tbuilding>(o).buildingMaterial = world::Material::Aldurite;
}

// ---------------------------------------------------------------------------------------------------------------
// Items with a layout of their own

void WriteCraters(GsWriter& w, const tmapobject& o) {
    w.WriteKeyword(kw::CRATERS);
    w.WriteInt(2);
    w.WriteInt(o.craters[1]);
    w.WriteInt(o.craters[2]);
    w.NewLine();
}

void ReadCraters(GsLoadContext& c, tmapobject& o) {
    if (c.reader.ReadInt() != 2) c.reader.Fatal("Load crate(rs) error.");
    o.craters[1] = c.reader.ReadInt();
    o.craters[2] = c.reader.ReadInt();
}

void WriteHits(GsWriter& w, const tmapobject& o) {
    w.WriteKeyword(kw::HIT);
    w.WriteInt(3);
    w.WriteInt(o.lastAttackerId);
    w.WriteInt(o.lastHitTick);
    w.WriteInt(o.lastAttackerSide);
    w.NewLine();
}

// The first number tells how many values follow. Layout 2 ends before the attacker's side, and the
// object then keeps the side it already had; WriteHits always writes layout 3.
void ReadHits(GsLoadContext& c, tmapobject& o) {
    const int32_t layout = c.reader.ReadInt();
    if (layout != 2 && layout != 3) c.reader.Fatal("Load hits error.");
    o.lastAttackerId = c.reader.ReadInt();
    o.lastHitTick = c.reader.ReadInt();
    if (layout == 3) o.lastAttackerSide = static_cast<uint8_t>(c.reader.ReadInt());
}

// Writes two items on one line. The reader knows nothing of the pairing: it meets KAVRA_FLAG and
// DYING as separate keywords, each with its own row and one value. That is why the DYING row
// exists although WriteItems skips it.
void WriteKavraFlag(GsWriter& w, const tmapobject& o) {
    w.WriteKeyword(kw::KAVRA_FLAG);
    w.WriteInt(o.carriedFlag);
    w.WriteKeyword(kw::DYING);
    w.WriteInt(o.dying);
    w.NewLine();
}

void WriteTasks(GsWriter& w, const tmapobject& o);
void ReadTasks(GsLoadContext& c, tmapobject& o);

// The object's own request: the first of its list that units follow.
const world::tmakeway* OwnRequest(const tmapobject& o) {
    for (const world::tmakeway* r = o.request; r != nullptr; r = r->next) {
        if (r->users > 0) return r;
    }
    return nullptr;
}

void WriteRequest(GsWriter& w, const tmapobject& o) {
    // Dereferenced without a test: the row's condition has found a followed request, so this must
    // not be called without it.
    const world::tmakeway& request = *OwnRequest(o);
    const int32_t points = world::MakeWayPointCount(request);
    w.WriteKeyword(kw::REQUEST);
    // The number written is one less than the number of points. A request of four points is
    // written as 3 followed by four x y pairs, and ReadRequest loops up to and including the count
    // to take all four.
    w.WriteInt(points - 1);
    for (int32_t i = 0; i < points; ++i) {
        const auto [x, y] = world::MakeWayPoint(request, i);
        w.WriteInt(x);
        w.WriteInt(y);
    }
    w.NewLine();
}

void ReadRequest(GsLoadContext& c, tmapobject& o) {
    GsReader& r = c.reader;
    // The limit is one below MakeWayMaxPoints because count + 1 points follow, so the largest
    // accepted count just fills a request.
    const int32_t count = r.ReadCount(kw::REQUEST, 2, world::MakeWayMaxPoints - 1);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t i = 0; i <= count; ++i) {
        const int32_t x = GsCheckRange(r, r.ReadInt(), MinStoredHex, MaxStoredHex, kw::REQUEST);
        const int32_t y = GsCheckRange(r, r.ReadInt(), MinStoredHex, MaxStoredHex, kw::REQUEST);
        points.emplace_back(x, y);
    }
    // The request is made only after all points have been read and checked, so a coordinate out of
    // range stops the load before the object has a half-filled request. The number of users is not
    // in the file; followers are counted in by ReadServeFor.
    world::tmakeway* request = world::NewMakeWayRequest(o);
    world::SetMakeWayPointCount(*request, count + 1);
    for (int32_t i = 0; i <= count; ++i) world::SetMakeWayPoint(*request, i, points[i].first, points[i].second);
}

// Names the owner of the followed request, not the request itself. A request without an owner is
// written as 0, and its points are not kept.
void WriteServeFor(GsWriter& w, const tmapobject& o) {
    w.WriteKeyword(kw::SERVE_FOR);
    w.WriteInt(NumberOf(o.serveFor->owner));
    w.NewLine();
}

// After the references: the object follows the own request of the object it names, or a new request of nobody's
// whose only point is its own hex when it names none.
void ReadServeFor(GsLoadContext& c, tmapobject& o) {
    const int32_t number = c.reader.ReadInt();
    const ObjectRef self(&o);
    // Null here stands for the number 0, "nobody's request". A number that names an object gives a
    // non-null held, which may still be empty after resolving; the step below treats the two cases
    // differently.
    ObjectRef* held = nullptr;
    if (number != 0) {
        c.heldRefs.emplace_back();
        held = &c.heldRefs.back();
        c.refs.Add(number, held);
    }
    // Put off until the references are resolved, because the owner and its REQUEST may come later
    // in the file than this object.
    c.afterRefs.push_back([self, held] {
        tmapobject* object = self.get();
        if (object == nullptr) return;
        world::DropMakeWayRequest(*object);
        if (held == nullptr) {
            world::tmakeway* request = world::NewMakeWayRequest(*object);
            world::FreeMakeWayRequest(request, false);
            world::SetMakeWayPointCount(*request, 1);
            world::SetMakeWayPoint(*request, 0, object->x, object->y);
            // The object itself is the one follower of this request, so it is counted by hand.
            request->users = 1;
            object->serveFor = request;
            return;
        }
        tmapobject* owner = held->get();
        // When the named owner is missing or has no request, the object ends up following nothing:
        // its earlier request was dropped above and serveFor is not set again.
        if (owner == nullptr || owner->request == nullptr) return;
        // Each follower adds itself to the count. OwnRequest looks for a count above zero, so this
        // is also what lets the owner's request be written again at the next save.
        ++owner->request->users;
        object->serveFor = owner->request;
    });
}

// OTHER: the smallest layout that holds the values set.
int32_t OtherLayout(const tclovek& h) {
    if (h.leapState != 0) return 4;
    if (h.other3 != 0) return 3;
    if (h.other2) return 2;
    return h.other1 != 0 ? 1 : 0;
}

void WriteOther(GsWriter& w, const tmapobject& o) {
    const tclovek& h = KindRecord<tclovek>(o);
    const int32_t layout = OtherLayout(h);
    w.WriteKeyword(kw::OTHER);
    w.WriteInt(layout);
    w.WriteInt(h.other1);
    if (layout >= 2) w.WriteBool(h.other2);
    if (layout >= 3) w.WriteInt(h.other3);
    if (layout >= 4) w.WriteInt(h.leapState);
    w.NewLine();
}

void ReadOther(GsLoadContext& c, tmapobject& o) {
    GsReader& r = c.reader;
    // The kind is tested here because ReadObjectStateItem calls this for OTHER before it looks at
    // the tables, with an object of any kind.
    tclovek* h = world::As<tclovek>(&o);
    if (h == nullptr) r.Fatal("Load \"other\" type error.");
    const int32_t layout = r.ReadInt();
    if (layout < 1 || layout > 4) r.Fatal("Load \"other\" error.");
    h->other1 = r.ReadInt();
    // Values beyond the file's layout are not touched, so they keep what the creation of the human
    // gave them.
    if (layout >= 2) h->other2 = r.ReadBool();
    if (layout >= 3) h->other3 = r.ReadInt();
    if (layout >= 4) h->leapState = r.ReadInt();
}

// The lock is over in the tick it names: with driverLockTick 500 it is set at tick 499 and no
// longer at 500.
bool DriverLockIsSet(const tvehicle& v) {
    return v.driverLockTick > world::CurrentTick;
}

// Only whether the lock is set goes into the file, not how long it still runs; the reader starts
// the full length again.
void WriteDriver(GsWriter& w, const tmapobject& o) {
    const tvehicle& v = KindRecord<tvehicle>(o);
    w.WriteKeyword(kw::IS_DRIVER);
    w.WriteInt(NumberOf(v.driver));
    w.WriteBool(DriverLockIsSet(v));
    w.NewLine();
}

// A set lock holds the driver for 100 ticks from the start of the game that reads it.
void ReadDriver(GsLoadContext& c, tmapobject& o) {
    ReadRef(c, o,
            [](tmapobject& object, const ObjectRef& r) { KindRecord<tvehicle>(object).driver = AsRef<tclovek>(r); });
    const bool lock = c.reader.ReadBool();
    tvehicle& v = KindRecord<tvehicle>(o);
    if (!lock) {
        v.driverLockTick = 0;
    } else {
        // The tick a file gives may lie anywhere: the lock ends at the last tick there is.
        const int64_t until =
            c.kind == GsFileKind::MissionMap ? DriverLockTicks : int64_t{world::CurrentTick} + DriverLockTicks;
        v.driverLockTick = static_cast<int32_t>(std::min<int64_t>(until, INT32_MAX));
    }
}

void WriteSmokeElements(GsWriter& w, const tmapobject& o) {
    const tvehicle& v = KindRecord<tvehicle>(o);
    w.WriteKeyword(kw::SMOKE_ELEMENTS);
    w.WriteInt(v.smokeCount);
    w.NewLine();
    w.Indent();
    // Walks the ring from its start, so the file holds the elements in ring order and not in slot
    // order. With the start in the last slot and a count of 2, the last slot is written first and
    // then slot 0. ReadSmokeElements puts them into slots 0 and 1 with the start at 0, which is
    // the same sequence.
    for (int32_t i = 0; i < v.smokeCount; ++i) {
        const tvehicle::SmokeElement& e =
            v.smokeRing[static_cast<size_t>((v.smokeStart + i) % tvehicle::SmokeRingSize)];
        w.WriteInt(e.kind);
        // An element whose kind is zero or below has no values in the file. The reader makes the
        // same test on the kind it has just read, so the two must change together.
        if (e.kind > 0) {
            for (int32_t value : e.values) w.WriteInt(value);
        }
        w.NewLine();
    }
    w.Unindent();
}

void ReadSmokeElements(GsLoadContext& c, tmapobject& o) {
    GsReader& r = c.reader;
    tvehicle& v = KindRecord<tvehicle>(o);
    const int32_t count = r.ReadCount(kw::SMOKE_ELEMENTS, 1, tvehicle::SmokeRingSize);
    // Emptied first, so the slots beyond count and the values of elements without any do not keep
    // old contents.
    v.smokeRing = {};
    v.smokeStart = 0;
    v.smokeCount = static_cast<uint8_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        tvehicle::SmokeElement& e = v.smokeRing[static_cast<size_t>(i)];
        e.kind = r.ReadInt();
        if (e.kind > 0) {
            for (int32_t& value : e.values) value = r.ReadInt();
        }
    }
}

void WriteVehicleCargo(GsWriter& w, const tmapobject& o) {
    const tvehicle& v = KindRecord<tvehicle>(o);
    // Writes a CARGO line of its own for each material with an amount above zero, so one item can
    // be several lines or none. The row has no condition for that reason: an empty vehicle simply
    // writes nothing here.
    for (int32_t m = 1; m <= MaxMaterial; ++m) {
        if (v.cargo[m] <= 0) continue;
        w.WriteKeyword(kw::CARGO);
        w.WriteInt(m);
        w.WriteInt(v.cargo[m]);
        w.NewLine();
    }
}

void ReadVehicleCargo(GsLoadContext& c, tmapobject& o) {
    tvehicle& v = KindRecord<tvehicle>(o);
    // The material becomes an index into cargo and is therefore held to 1..4 before it is used.
    const int32_t material = GsCheckNumber(c.reader, c.reader.ReadInt(), 1, MaxMaterial, kw::CARGO);
    const int32_t amount = c.reader.ReadInt();
    v.cargo[material] = amount;
    // Called once per CARGO line, so the total builds up: lines "1 20" and "3 5" raise it by 25.
    // It counts on each material coming once, as the writer does it, because the amount is
    // replaced while the total is added to. The addition is done in 64 bits to avoid signed
    // overflow.
    v.cargoTotal = static_cast<int32_t>(static_cast<int64_t>(v.cargoTotal) + amount);
}

void WriteTurretCopies(GsWriter& w, const tmapobject& o) {
    const tvehicle& v = KindRecord<tvehicle>(o);
    w.WriteKeyword(kw::COPY);
    w.WriteInt(MaxTurretSlots);
    // Empty slots are written as 0 and not left out, because the reader assigns numbers to slots
    // by position. The loop must give exactly as many numbers as the count before it promises.
    for (const world::Ref<tvehicle>& slot : v.turretSlots) w.WriteInt(NumberOf(slot));
    w.NewLine();
}

void ReadTurretCopies(GsLoadContext& c, tmapobject& o) {
    const int32_t count = c.reader.ReadCount(kw::COPY, 1, MaxTurretSlots);
    for (int32_t i = 1; i <= count; ++i) {
        // The index is captured by value, since the assignment may run long after this loop has
        // ended.
        ReadRef(c, o, [i](tmapobject& object, const ObjectRef& ref) {
            KindRecord<tvehicle>(object).turretSlots[i] = AsRef<tvehicle>(ref);
        });
    }
}

void WriteTurretSpecs(GsWriter& w, const tmapobject& o) {
    const tvehicle& v = KindRecord<tvehicle>(o);
    w.WriteKeyword(kw::SPECS);
    // The 4 counts the values after it: three for the mount and the number of the parent vehicle.
    // The reader also takes layout 3, which ends before the parent and leaves that reference as it
    // was.
    w.WriteInt(4);
    w.WriteInt(v.mountAngle);
    w.WriteInt(v.mountOffsetA);
    w.WriteInt(v.mountOffsetB);
    w.WriteInt(NumberOf(v.parentVehicle()));
    w.NewLine();
}

void ReadTurretSpecs(GsLoadContext& c, tmapobject& o) {
    GsReader& r = c.reader;
    tvehicle& v = KindRecord<tvehicle>(o);
    const int32_t layout = r.ReadInt();
    if (layout < 3) r.Fatal("Load behemoth weapon error.");
    v.mountAngle = static_cast<int8_t>(r.ReadInt());
    v.mountOffsetA = static_cast<int8_t>(r.ReadInt());
    v.mountOffsetB = static_cast<int8_t>(r.ReadInt());
    if (layout >= 4) {
        ReadRef(c, o, [](tmapobject& object, const ObjectRef& ref) {
            KindRecord<tvehicle>(object).parentVehicle() = AsRef<tvehicle>(ref);
        });
    }
}

// The occupants are kept from index 1. Their order in the file is their slot order, and ReadInside
// puts them back into the same slots.
void WriteInside(GsWriter& w, const tmapobject& o) {
    const tbuilding& b = KindRecord<tbuilding>(o);
    w.WriteKeyword(kw::IS_INSIDE);
    w.WriteInt(b.occupantCount);
    for (int32_t i = 1; i <= b.occupantCount && i <= MaxInside; ++i) w.WriteInt(NumberOf(b.occupants[i]));
    w.NewLine();
}

void ReadInside(GsLoadContext& c, tmapobject& o) {
    tbuilding& b = KindRecord<tbuilding>(o);
    const int32_t count = c.reader.ReadCount(kw::IS_INSIDE, 1, MaxInside);
    // The count is set now but the occupants arrive only when the references are resolved. Until
    // then the building claims occupants whose slots are not filled yet, so nothing may walk them
    // during the load.
    b.occupantCount = static_cast<uint8_t>(count);
    for (int32_t i = 1; i <= count; ++i) {
        ReadRef(c, o, [i](tmapobject& object, const ObjectRef& ref) {
            KindRecord<tbuilding>(object).occupants[i] = AsRef<tclovek>(ref);
        });
    }
}

void WriteAdvantage(GsWriter& w, const tmapobject& o) {
    w.WriteKeyword(kw::ADVANTAGE);
    w.WriteString(KindRecord<tbuilding>(o).advantage);
    w.NewLine();
}

void ReadAdvantage(GsLoadContext& c, tmapobject& o) {
    KindRecord<tbuilding>(o).advantage = c.reader.ReadString();
}

// A building without a base number writes no mark, whatever its material is, and neither does one
// whose material is not among these four.
bool HasMaterialMark(const tmapobject& o) {
    const tbuilding& b = KindRecord<tbuilding>(o);
    const uint8_t m = b.buildingMaterial;
    return b.baseNumber != 0 && (m == world::Material::Cans || m == world::Material::Oil ||
                                 m == world::Material::Aldurite || m == world::Material::AnyOfThree);
}

void WriteMaterialMark(GsWriter& w, const tmapobject& o) {
    switch (KindRecord<tbuilding>(o).buildingMaterial) {
        case world::Material::Cans: w.WriteKeyword(kw::CANS); break;
        case world::Material::Oil: w.WriteKeyword(kw::OIL); break;
        case world::Material::Aldurite: w.WriteKeyword(kw::ALDURIUM); break;
        // HasMaterialMark lets only four values through, so this is AnyOfThree. It has no keyword
        // of its own and goes out as CANS and OIL together: reading sets Cans first, and AfterOil
        // then turns the nonzero mark into AnyOfThree. The order of the two keywords matters.
        default:
            w.WriteKeyword(kw::CANS);
            w.WriteKeyword(kw::OIL);
            break;
    }
    w.NewLine();
}

void WriteDismantle(GsWriter& w, const tmapobject& o) {
    const tbuilding& b = KindRecord<tbuilding>(o);
    w.WriteKeyword(kw::DISMANTLE);
    // The item is written only when there is something to say, so its first value is always true;
    // ReadDismantle takes false as a broken file.
    w.WriteBool(true);
    w.WriteInt(b.dismantle);
    w.WriteInt(b.initialLives);
    w.NewLine();
}

void ReadDismantle(GsLoadContext& c, tmapobject& o) {
    tbuilding& b = KindRecord<tbuilding>(o);
    if (!c.reader.ReadBool()) c.reader.Fatal("Load dismantle error.");
    b.dismantle = static_cast<uint8_t>(c.reader.ReadInt());
    b.initialLives = c.reader.ReadInt();
}

// ---------------------------------------------------------------------------------------------------------------
// When the items are written

bool InActivity(const tmapobject& o, std::initializer_list<uint32_t> activities) {
    for (uint32_t a : activities) {
        if (o.activity == a) return true;
    }
    return false;
}

int32_t BuildingKind(const tmapobject& o) {
    return world::BuildingKindOf(KindRecord<tbuilding>(o).buildingType);
}

bool BuildingKindIn(const tmapobject& o, std::initializer_list<int32_t> kinds) {
    const int32_t kind = BuildingKind(o);
    for (int32_t k : kinds) {
        if (kind == k) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// The tables

using tm = tmapobject;
using th = tclovek;
using tv = tvehicle;
using tb = tbuilding;

// Rows are written in this order, and parts of the order carry meaning: ACTION before MOVE lets
// the recycled case count as placed, UNITMODE before STATE lets the stored state win, and NOSTOP
// before TASKS gives ReadTasks a value to preserve. The table is built once, on first use. Rows
// without a condition are written for every human, vehicle and building.
const std::vector<StateItem>& CommonItems() {
    static const std::vector<StateItem> items = {
        {kw::CRATERS,
         AllKindBits,
         [](const tm& o) { return o.craters[1] != 0 || o.craters[2] != 0; },
         {},
         nullptr,
         WriteCraters,
         ReadCraters},
        {kw::ACTION,
         UnitBits,
         nullptr,
         {OSI_INT(tm, activity), OSI_BOOL(tm, activityFlag), OSI_INT(tm, activityParam1), OSI_INT(tm, activityParam2)},
         AfterAction},
        {kw::ACTION_PARAMS,
         UnitBits,
         [](const tm& o) {
             // For other activities these three values are not written, and the object that is
             // read keeps what its creation gave it.
             return InActivity(o, {18, 45, 46, 54, 55});
         },
         {OSI_INT(tm, activityParam3), OSI_INT(tm, activityValue1), OSI_INT(tm, activityValue2)}},
        {kw::ACTION_PARAMS2,
         UnitBits,
         [](const tm& o) { return bool(o.actionTarget); },
         {OSI_REF(tm, actionTarget, tmapobject)}},
        {kw::MOVE,
         UnitBits,
         nullptr,
         {OSI_HEX(tm, prevX), OSI_HEX(tm, prevY), OSI_INT(tm, moveFacing), OSI_INT(tm, moveDir),
          OSI_BOOL(tm, betweenHexes)},
         AfterMove},
        {kw::UNITMODE,
         UnitBits,
         nullptr,
         {OSI_BOOL(tm, unitMode), OSI_HEX(tm, postX), OSI_HEX(tm, postY)},
         AfterUnitMode},
        {kw::STATE, UnitBits, nullptr, {OSI_INT(tm, state), OSI_INT(tm, stateValue)}},
        {kw::WEAPON_LOADING, UnitBits, nullptr, {OSI_INT(tm, burstLeft), OSI_INT(tm, reloadLeft)}},
        {kw::ATTACK,
         UnitBits,
         nullptr,
         {OSI_INT(tm, shotPhase), OSI_INT(tm, turretAngle), OSI_BOOL(tm, aiming), OSI_INT(tm, aimHold)}},
        {kw::NOSTOP, UnitBits, [](const tm& o) { return o.noStop != 0; }, {OSI_INT(tm, noStop)}},
        {kw::TASKS, UnitBits, [](const tm& o) { return o.orders != nullptr; }, {}, nullptr, WriteTasks, ReadTasks},
        {kw::PLAN, UnitBits, nullptr, {OSI_INT(tm, plan), OSI_BOOL(tm, planFlag)}},
        {kw::REMEMBER,
         UnitBits,
         [](const tm& o) { return o.rememberX != 0 || o.rememberY != 0; },
         {OSI_HEX(tm, rememberX), OSI_HEX(tm, rememberY)}},
        {kw::REQUEST,
         UnitBits,
         [](const tm& o) { return OwnRequest(o) != nullptr; },
         {},
         nullptr,
         WriteRequest,
         ReadRequest},
        {kw::SERVE_FOR,
         UnitBits,
         [](const tm& o) { return bool(o.serveFor); },
         {},
         nullptr,
         WriteServeFor,
         ReadServeFor},
        {kw::TRANSPORT, UnitBits, [](const tm& o) { return bool(o.transport); }, {OSI_REF(tm, transport, tmapobject)}},
        {kw::ANIM_STATES,
         UnitBits,
         nullptr,
         {OSI_INT(tm, phase), OSI_INT(tm, animState2), OSI_INT(tm, animState3), OSI_INT(tm, animState4)}},
        {kw::KAVRA_FLAG, UnitBits, nullptr, {OSI_INT(tm, carriedFlag)}, nullptr, WriteKavraFlag},
        {kw::DYING, UnitBits, NeverWritten, {OSI_INT(tm, dying)}},  // on the line of KAVRA_FLAG
        {kw::SELECTION,
         UnitBits,
         nullptr,
         {OSI_BOOL(tm, selected), OSI_INT(tm, selectMarks), OSI_INT(tm, useSideOptions), OSI_BOOL(tm, changed)}},
        {kw::DRAW, UnitBits, nullptr, {OSI_PIXEL(tm, drawX), OSI_INT(tm, drawY), OSI_INT(tm, drawValue)}},
        {kw::FROM_TO_POS,
         UnitBits,
         nullptr,
         {OSI_INT(tm, fromToPos[1]), OSI_INT(tm, fromToPos[2]), OSI_INT(tm, fromToPos[3]), OSI_INT(tm, fromToPos[4]),
          OSI_INT(tm, fromToPos[5]), OSI_INT(tm, fromToPos[6])}},
        {kw::FROM_TO_XY,
         UnitBits,
         nullptr,
         {OSI_PIXEL(tm, fromToXY[1]), OSI_INT(tm, fromToXY[2]), OSI_PIXEL(tm, fromToXY[3]), OSI_INT(tm, fromToXY[4])}},
        {kw::LAST_ACTION, UnitBits, nullptr, {OSI_INT(tm, lastOrderLetter)}},
        {kw::MC_COMMANDS, UnitBits, [](const tm& o) { return o.taskHandle != 0; }, {OSI_INT(tm, taskHandle)}},
        {kw::POOL, AllKindBits, [](const tm& o) { return o.poolNumber != 0; }, {OSI_INT(tm, poolNumber)}},
        {kw::EXPIRE_STOPS_TO_ATTACK,
         UnitBits,
         [](const tm& o) { return o.expireStopsAttack != 0; },
         {OSI_INT(tm, expireStopsAttack)}},
        {kw::HIT,
         UnitBits,
         [](const tm& o) { return o.lastAttackerId != -1 || o.lastHitTick != -1; },
         {},
         nullptr,
         WriteHits,
         ReadHits},
        {kw::SORTNUM, UnitBits, [](const tm& o) { return o.sortNumber != 0; }, {OSI_INT(tm, sortNumber)}},
        {kw::DEADUNIT, UnitBits, [](const tm& o) { return o.deadRecord; }, {}, AfterDeadUnit},
        {kw::UNSUITABLE,
         UnitBits,
         [](const tm& o) {
             // -1 stands for "no mark". One mark that differs is enough to write all nine, because
             // the values are told apart only by position.
             for (int16_t mark : o.sideMark) {
                 if (mark != -1) return true;
             }
             return false;
         },
         {OSI_INT(tm, sideMark[0]), OSI_INT(tm, sideMark[1]), OSI_INT(tm, sideMark[2]), OSI_INT(tm, sideMark[3]),
          OSI_INT(tm, sideMark[4]), OSI_INT(tm, sideMark[5]), OSI_INT(tm, sideMark[6]), OSI_INT(tm, sideMark[7]),
          OSI_INT(tm, sideMark[8])}},
    };
    return items;
}

// The rows that follow the HUMAN keyword. Keywords are unique only within the tables that apply to
// one kind: CARGO here is a single material with its amount, while the CARGO of a vehicle has a
// reader of its own and may repeat.
const std::vector<StateItem>& HumanItems() {
    static const std::vector<StateItem> items = {
        // Always written: the creation gives a human the caps of the mission being played, which it may not have.
        {kw::LIMITS,
         HumanBit,
         nullptr,
         {OSI_INT(th, skillLimit[1]), OSI_INT(th, skillLimit[2]), OSI_INT(th, skillLimit[3]),
          OSI_INT(th, skillLimit[4])}},
        {kw::INSIDE,
         HumanBit,
         [](const tm& o) { return bool(KindRecord<th>(o).container); },
         {OSI_REF(th, container, tmapobject)}},
        {kw::ANIM_LEGS, HumanBit, nullptr, {OSI_BOOL(th, animLegs)}},
        {kw::TASKDELAY,
         HumanBit,
         [](const tm& o) { return KindRecord<th>(o).taskDelay != 0; },
         {OSI_INT(th, taskDelay)}},
        {kw::REMOTECOUNT,
         HumanBit,
         [](const tm& o) { return KindRecord<th>(o).remoteCount != 0; },
         {OSI_INT(th, remoteCount)}},
        {kw::TAMER,
         HumanBit,
         [](const tm& o) { return bool(KindRecord<th>(o).tamer); },
         {OSI_REF(th, tamer, tmapobject)}},
        {kw::ACTIVE_ATTACK,
         HumanBit,
         [](const tm& o) { return KindRecord<th>(o).selectedAttack != 0; },
         {OSI_INT(th, selectedAttack)}},
        {kw::APEMAN_PARAMS,
         HumanBit,
         [](const tm& o) { return world::HumanClassType(&o) == 6; },
         {OSI_INT(th, apemanParams[1]), OSI_INT(th, apemanParams[2]), OSI_INT(th, apemanParams[3]),
          OSI_INT(th, apemanParams[4])}},
        {kw::CHARGE,
         HumanBit,
         [](const tm& o) { return KindRecord<th>(o).chargeMarker != 0; },
         {OSI_INT(th, chargeMarker)}},
        {kw::CARGO,
         HumanBit,
         [](const tm& o) { return KindRecord<th>(o).cargoMaterial > 0; },
         {OSI_INT(th, cargoMaterial), OSI_INT(th, cargoAmount)}},
        {kw::OTHER,
         HumanBit,
         [](const tm& o) { return OtherLayout(KindRecord<th>(o)) > 0; },
         {},
         nullptr,
         WriteOther,
         ReadOther},
    };
    return items;
}

// NEW_FUEL is the written form of the fuel, and FUEL is kept only so that older files can be read.
// The two ends of a turret mounting are stored separately: a Behemoth lists its slots in COPY, and
// a vehicle with the turret chassis gives its mount and parent in SPECS.
const std::vector<StateItem>& VehicleItems() {
    static const std::vector<StateItem> items = {
        {kw::NEW_FUEL,
         VehicleBit,
         [](const tm& o) { return KindRecord<tv>(o).engine != world::EngineKind::Aldurium; },
         {OSI_INT(tv, fuel), OSI_BOOL(tv, outOfFuel)},
         AfterFuel},
        {kw::FUEL, VehicleBit, NeverWritten, {}, nullptr, nullptr, ReadOldFuel},
        {kw::IS_DRIVER,
         VehicleBit,
         [](const tm& o) {
             const tv& v = KindRecord<tv>(o);
             // A vehicle without a driver gets the item only when its lock runs for more than 100
             // ticks: at tick 1000 a lock until 1150 is written and one until 1080 is not. The
             // subtraction is done in 64 bits because the two ticks may lie far apart.
             return bool(v.driver) || int64_t{v.driverLockTick} - world::CurrentTick > DriverLockTicks;
         },
         {},
         nullptr,
         WriteDriver,
         ReadDriver},
        {kw::IS_REMOTE_DRIVER,
         VehicleBit,
         [](const tm& o) { return bool(KindRecord<tv>(o).remoteOperator); },
         {OSI_REF(tv, remoteOperator, tclovek)}},
        {kw::WEAPON_DEST_DIR, VehicleBit, nullptr, {OSI_INT(tv, weaponDestDir)}},
        {kw::SMOKE_INTENSITY,
         VehicleBit,
         [](const tm& o) {
             // One nonzero intensity writes the whole row of three.
             for (int32_t v : KindRecord<tv>(o).smokeIntensity) {
                 if (v != 0) return true;
             }
             return false;
         },
         {OSI_INT(tv, smokeIntensity[1]), OSI_INT(tv, smokeIntensity[2]), OSI_INT(tv, smokeIntensity[3])}},
        {kw::SMOKE_ELEMENTS, VehicleBit, nullptr, {}, nullptr, WriteSmokeElements, ReadSmokeElements},
        {kw::ANIM, VehicleBit, nullptr, {OSI_INT(tv, anim), OSI_BOOL(tv, animFlag)}},
        {kw::LEAN, VehicleBit, nullptr, {OSI_INT(tv, lean[1]), OSI_INT(tv, lean[2]), OSI_INT(tv, lean[3])}},
        {kw::CARGO, VehicleBit, nullptr, {}, nullptr, WriteVehicleCargo, ReadVehicleCargo},
        {kw::COPY,
         VehicleBit,
         [](const tm& o) { return KindRecord<tv>(o).vehicleType == world::VehicleType::Behemoth; },
         {},
         nullptr,
         WriteTurretCopies,
         ReadTurretCopies},
        {kw::SPECS,
         VehicleBit,
         [](const tm& o) { return KindRecord<tv>(o).chassis == world::TurretVehicleChassis; },
         {},
         nullptr,
         WriteTurretSpecs,
         ReadTurretSpecs},
        {kw::TREE, VehicleBit, [](const tm& o) { return KindRecord<tv>(o).treeFlag; }, {}, AfterTree},
    };
    return items;
}

// CANS, OIL and ALDURIUM share one field: the CANS row writes whichever keywords the mark needs,
// and the other two rows exist so that those keywords can be read. OIL must stay after CANS on the
// line, as AfterOil looks at what CANS has set.
const std::vector<StateItem>& BuildingItems() {
    static const std::vector<StateItem> items = {
        {kw::IS_MASON,
         BuildingBit,
         [](const tm& o) { return bool(KindRecord<tb>(o).mason); },
         {OSI_REF(tb, mason, tclovek)}},
        {kw::IS_INSIDE,
         BuildingBit,
         [](const tm& o) { return KindRecord<tb>(o).occupantCount > 0; },
         {},
         nullptr,
         WriteInside,
         ReadInside},
        {kw::TURRET_WEAPON,
         BuildingBit,
         [](const tm& o) { return KindRecord<tb>(o).turretWeapon != 0; },
         {OSI_INT(tb, turretWeapon)},
         nullptr,
         nullptr,
         ReadTurretWeapon},
        {kw::ADVANTAGE,
         BuildingBit,
         [](const tm& o) { return !KindRecord<tb>(o).advantage.empty(); },
         {},
         nullptr,
         WriteAdvantage,
         ReadAdvantage},
        // A workshop or factory keeps its last product after the delivery (its extensions and power go by it), so
        // an idle one that holds one writes it too.
        {kw::CONSTRUCT,
         BuildingBit,
         [](const tm& o) {
             // Despite its name, the research array is where the parts of the product stand; the
             // RESEARCH item below uses researchTech. A single nonzero part counts as holding a
             // product.
             const auto& product = KindRecord<tb>(o).research;
             const bool holdsProduct =
                 std::any_of(product.begin(), product.end(), [](int32_t part) { return part != 0; });
             // The building kind is required in both cases. During one of the listed activities
             // the four values are written even when all are zero.
             return BuildingKindIn(o, {2, 3}) && (InActivity(o, {23, 24, 29, 30}) || holdsProduct);
         },
         {OSI_INT(tb, research[1]), OSI_INT(tb, research[2]), OSI_INT(tb, research[3]), OSI_INT(tb, research[4])}},
        {kw::RESEARCH,
         BuildingBit,
         [](const tm& o) {
             return BuildingKindIn(o, {6, 7, 8});
         },
         {OSI_INT(tb, researchTech)}},
        {kw::TELEPORT_EXIT,
         BuildingBit,
         [](const tm& o) { return BuildingKindIn(o, {34}); },
         {OSI_INT(tb, teleportExitX), OSI_INT(tb, teleportExitY)}},
        {kw::SUSPEND, BuildingBit, [](const tm& o) { return InActivity(o, {29}); }, {OSI_INT(tb, suspend)}},
        {kw::CANS, BuildingBit, HasMaterialMark, {}, AfterCans, WriteMaterialMark},
        {kw::OIL, BuildingBit, NeverWritten, {}, AfterOil},            // with CANS
        {kw::ALDURIUM, BuildingBit, NeverWritten, {}, AfterAldurium},  // with CANS
        {kw::USER_INTERFACE,
         BuildingBit,
         [](const tm& o) {
             return BuildingKindIn(o, {2, 3, 32, 33});
         },
         {OSI_INT(tb, userInterface[1]), OSI_INT(tb, userInterface[2]), OSI_INT(tb, userInterface[3]),
          OSI_INT(tb, userInterface[4])}},
        {kw::DISMANTLE,
         BuildingBit,
         [](const tm& o) {
             const tb& b = KindRecord<tb>(o);
             // The second test covers a building that has lost lives without being dismantled: its
             // initialLives has to be stored too.
             return b.dismantle != 0 || b.lives < b.initialLives;
         },
         {},
         nullptr,
         WriteDismantle,
         ReadDismantle},
    };
    return items;
}

// The kind is compared before the condition is called, and this order must stay: conditions cast
// the object to the kind of their row without a check.
void WriteItems(GsWriter& w, const tmapobject& o, const std::vector<StateItem>& items) {
    const uint8_t kindBit = static_cast<uint8_t>(1 << world::AllocatedKind(o));
    for (const StateItem& item : items) {
        if ((item.kinds & kindBit) == 0) continue;
        if (item.when != nullptr && !item.when(o)) continue;
        if (item.write != nullptr) {
            item.write(w, o);
            continue;
        }
        w.WriteKeyword(item.keyword);
        WriteValues(w, o, item.values, item.values.size());
        w.NewLine();
    }
}

// The kind part has no closing keyword, only the indent. That is enough for reading, where the
// kind keyword is accepted without effect and the items are looked up by the kind of the object.
void WriteKindPart(GsWriter& w, uint8_t kindKeyword, const tmapobject& o, const std::vector<StateItem>& items) {
    w.WriteKeywordLine(kindKeyword);
    w.Indent();
    WriteItems(w, o, items);
    w.Unindent();
}

// A row with the right keyword but for another kind is passed over and the search goes on. Null
// means this table has nothing for the object's kind.
const StateItem* FindItem(const std::vector<StateItem>& items, uint8_t k, uint8_t kindBit, bool& keywordKnown) {
    for (const StateItem& item : items) {
        if (item.keyword != k) continue;
        keywordKnown = true;
        if ((item.kinds & kindBit) != 0) return &item;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The order queue

void WriteTasks(GsWriter& w, const tmapobject& o) {
    w.WriteKeywordLine(kw::TASKS);
    w.Indent();
    // Item writers receive only the writer, while WriteOrder takes a whole context, so one is made
    // around the same writer.
    GsWriteContext context{w, {}};
    for (const world::OrderNode* order = o.orders; order != nullptr; order = order->next) WriteOrder(context, *order);
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_TASKS);
}

// Each TASK appends an order; PARAMS and PATROL set the order appended last. Appending leaves the object's own
// values (its traffic state and work counter, read before the queue) as the file gave them.
void ReadTasks(GsLoadContext& c, tmapobject& o) {
    GsReader& r = c.reader;
    world::OrderNode* last = nullptr;
    for (uint8_t k = GsNextItem(r, kw::END_OF_TASKS); k != kw::END_OF_TASKS; k = GsNextItem(r, kw::END_OF_TASKS)) {
        switch (k) {
            case kw::TASK: {
                const std::string letter = r.ReadString();
                // An order's letter is a single character. Both an empty string and a longer one
                // are refused before letter[0] is used.
                if (letter.size() != 1) r.Fatal("Bad order letter \"" + letter + "\" in TASK");
                const int32_t x = r.ReadInt();
                const int32_t y = r.ReadInt();
                // Saved because AddOrder may change both, and put back right after it. For an
                // object whose file says noStop 3, the value is still 3 after any number of TASK
                // lines.
                const uint8_t state = o.state;
                const int32_t noStop = o.noStop;
                last = world::AddOrder(o, o.planFlag);
                o.state = state;
                o.noStop = noStop;
                last->letter = static_cast<uint8_t>(letter[0]);
                last->x = x;
                last->y = y;
                // The node lives as long as its object's queue, which ReadRef sees alive before it sets the target.
                world::OrderNode* node = last;
                ReadRef(c, o, [node](tmapobject&, const ObjectRef& ref) { node->target = ref; });
                break;
            }
            case kw::PARAMS:
                // PARAMS and PATROL have no order to belong to before the first TASK. The line
                // after the test uses last, so UnexpectedKeyword must not return.
                if (last == nullptr) r.UnexpectedKeyword(k);
                last->param1 = r.ReadInt();
                last->param2 = r.ReadInt();
                break;
            case kw::PATROL:
                if (last == nullptr) r.UnexpectedKeyword(k);
                last->repeat = r.ReadBool();
                break;
            default: r.UnexpectedKeyword(k);
        }
    }
}

}  // namespace

// TASK has to come first, as ReadTasks attaches the following lines to the order it made last. An
// empty target is written as 0.
void WriteOrder(GsWriteContext& c, const world::OrderNode& order) {
    GsWriter& w = c.writer;
    w.WriteKeyword(kw::TASK);
    w.WriteString(std::string(1, static_cast<char>(order.letter)));
    w.WriteInt(order.x);
    w.WriteInt(order.y);
    w.WriteInt(NumberOf(order.target));
    w.NewLine();
    // Left out when both are zero, in which case the order that is read keeps the parameters
    // AddOrder gave it. PATROL, in contrast, is written for every order.
    if (order.param1 != 0 || order.param2 != 0) {
        w.WriteKeyword(kw::PARAMS);
        w.WriteInt(order.param1);
        w.WriteInt(order.param2);
        w.NewLine();
    }
    w.WriteKeyword(kw::PATROL);
    w.WriteBool(order.repeat);
    w.NewLine();
    w.NewLine();
}

void WriteHumanState(GsWriteContext& c, const tclovek& human) {
    WriteKindPart(c.writer, kw::HUMAN, human, HumanItems());
}

void WriteVehicleState(GsWriteContext& c, const tvehicle& vehicle) {
    WriteKindPart(c.writer, kw::VEHICLE, vehicle, VehicleItems());
}

void WriteBuildingState(GsWriteContext& c, const tbuilding& building) {
    WriteKindPart(c.writer, kw::BUILDING, building, BuildingItems());
}

// Writes the common items first and then the kind part. A crate ends after the common items, where
// only CRATERS and POOL apply to it.
void WriteObjectStateItems(GsWriteContext& c, const tmapobject& o) {
    WriteItems(c.writer, o, CommonItems());
    switch (world::AllocatedKind(o)) {
        case world::ObjectKind::Human: WriteHumanState(c, KindRecord<tclovek>(o)); break;
        case world::ObjectKind::Vehicle: WriteVehicleState(c, KindRecord<tvehicle>(o)); break;
        case world::ObjectKind::Building: WriteBuildingState(c, KindRecord<tbuilding>(o)); break;
        default: break;
    }
}

// Writes a single item by its keyword, with the same conditions and writers as the full output. An
// item that does not exist for the object's kind, or whose condition is not met, writes nothing
// and raises no error.
void WriteObjectStateItem(GsWriteContext& c, const tmapobject& o, uint8_t k) {
    const uint8_t kind = world::AllocatedKind(o);
    const uint8_t kindBit = static_cast<uint8_t>(1 << kind);
    bool keywordKnown = false;
    const StateItem* item = FindItem(CommonItems(), k, kindBit, keywordKnown);
    if (item == nullptr && kind == world::ObjectKind::Human) item = FindItem(HumanItems(), k, kindBit, keywordKnown);
    if (item == nullptr && kind == world::ObjectKind::Vehicle)
        item = FindItem(VehicleItems(), k, kindBit, keywordKnown);
    if (item == nullptr && kind == world::ObjectKind::Building)
        item = FindItem(BuildingItems(), k, kindBit, keywordKnown);
    if (item == nullptr) return;
    GsWriter& w = c.writer;
    // Rows that the full output skips are written here without asking their condition, in the
    // plain form. Asked for DYING, this gives the keyword and its value on a line of its own
    // instead of on the line of KAVRA_FLAG.
    if (item->when != NeverWritten) {
        if (item->when != nullptr && !item->when(o)) return;
        if (item->write != nullptr) {
            item->write(w, o);
            return;
        }
    }
    w.WriteKeyword(item->keyword);
    WriteValues(w, o, item->values, item->values.size());
    w.NewLine();
}

// Called with a keyword that has already been taken from the file; reads what belongs to it and
// leaves the reader at the next keyword. Because every item is looked up on its own, the items may
// come in an order other than the one they are written in, apart from the after-steps that build
// on earlier values.
void ReadObjectStateItem(GsLoadContext& c, tmapobject& o, uint8_t k) {
    GsReader& r = c.reader;
    const uint8_t kind = world::AllocatedKind(o);
    const uint8_t kindBit = static_cast<uint8_t>(1 << kind);
    switch (k) {
        case kw::HUMAN:
        case kw::VEHICLE:
        case kw::BUILDING:
        case kw::CRATE:
            return;  // the kind part opens; its items are read as they come
        // Items only older files carry.
        case kw::ANIM_BODY:
            // The values are read and dropped, because the reader must be past them to find the
            // next keyword: four here, three for BLOOD, one each for ACTIVE and BUILDRETRIES.
            for (int32_t i = 0; i < 4; ++i) r.ReadInt();
            return;
        case kw::BLOOD:
            for (int32_t i = 0; i < 3; ++i) r.ReadInt();
            return;
        case kw::ACTIVE:
        case kw::BUILDRETRIES: r.ReadInt(); return;
        // Taken before the lookup, so that OTHER on an object that is not human ends in the type
        // error of ReadOther and not in the general unexpected keyword.
        case kw::OTHER: ReadOther(c, o); return;
        default: break;
    }
    bool keywordKnown = false;
    const StateItem* item = FindItem(CommonItems(), k, kindBit, keywordKnown);
    if (item == nullptr && kind == world::ObjectKind::Human) item = FindItem(HumanItems(), k, kindBit, keywordKnown);
    if (item == nullptr && kind == world::ObjectKind::Vehicle)
        item = FindItem(VehicleItems(), k, kindBit, keywordKnown);
    if (item == nullptr && kind == world::ObjectKind::Building) {
        item = FindItem(BuildingItems(), k, kindBit, keywordKnown);
    }
    // A keyword that belongs only to another kind ends here as well. The row is dereferenced right
    // below, so this call must not return.
    if (item == nullptr) r.UnexpectedKeyword(k);
    if (item->read != nullptr) {
        item->read(c, o);
    } else {
        ReadValues(c, o, item->keyword, item->values, item->values.size());
    }
    // Runs when the plain values are in place but nonzero references are still open.
    if (item->afterRead != nullptr) item->afterRead(c, o);
}

}  // namespace flow

#undef OSI_VALUE
#undef OSI_INT
#undef OSI_PIXEL
#undef OSI_HEX
#undef OSI_BOOL
#undef OSI_REF
