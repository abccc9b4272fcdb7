/*
 * These handlers let scripts read and change what a base, a carrier or a hex holds. Base stocks
 * and power figures are reached as numbered words of the base's pool through PoolWord. Cargo
 * handlers walk a list of objects and treat a human, who holds one material, differently from a
 * vehicle, which has an amount per material and a total that must match their sum. Crates are
 * found through the occupant of a hex and resource sources through the list of map markers. The
 * rest lists a base's buildings and sets or finds artefacts, and the table at the end ties the
 * handlers to their numbers.
 */
#include "script/builtins_resources.h"

#include <cstdint>
#include <vector>

#include "script/builtin_support.h"
#include "script/builtins_vision.h"
#include "script/game_builtins.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/carriers.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_creation.h"
#include "world/object_predicates.h"
#include "world/object_table.h"

namespace zorl {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tcrate;
using world::tmapobject;
using world::tvehicle;

// The materials as the scripts number them; 5 stands for several kinds or all of them.
constexpr int32_t MatNone = world::Material::None;
constexpr int32_t MatArtefact = world::Material::Artefact;
// The number plays three parts: BuiltinGetCargoType answers it for mixed cargo, BuiltinGetCargo
// takes it as a request for the whole load, and BuiltinSetCargo and BuiltinAddCargo refuse it,
// since a carrier cannot be loaded with "several".
constexpr int32_t MatMulti = 5;
// What one human carries at most, and what a cargo vehicle carries at most in all.
constexpr int32_t CargoUnit = world::HumanCargoLimit;
constexpr int32_t VehicleLimit = world::VehicleCargoLimit;

// a + b in 32 bits, wrapping as the game's integers do.
int32_t Wrapped(int32_t a, int32_t b) {
    // The addition is done unsigned because overflow of signed integers is undefined in C++. The
    // largest value plus 1 becomes the smallest, -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// ---- The pools

// Word k (1..7) of the base's pool; none for an invalid base, a base without a pool or another word number.
int32_t* PoolWord(int32_t baseNumber, int32_t k) {
    // The pointer leads into the pool itself, so the same function serves reading, adding and
    // setting. Words 1 to 3 are the stocks of materials and 4 to 7 the power figures.
    world::ResourcePool* pool = world::PoolOfBase(baseNumber);
    if (pool == nullptr) return nullptr;
    switch (k) {
        case 1: return &pool->cans;
        case 2: return &pool->oil;
        case 3: return &pool->aldurite;
        case 4: return &pool->demand;
        case 5: return &pool->nominal;
        case 6: return &pool->supply;
        case 7: return &pool->output;
        default: return nullptr;
    }
}

void BuiltinGetResourceType(tvar& result, BuiltinArgs& args) {
    const int32_t* word = PoolWord(args.Int(0), args.Int(1));
    set_var_int(result, word != nullptr ? *word : -1);
}

void BuiltinAddResourceType(tvar& result, BuiltinArgs& args) {
    int32_t* word = PoolWord(args.Int(0), args.Int(1));
    // The amount may be negative: 50 and -20 leave 30. No limit is applied, and a sum beyond 32
    // bits wraps.
    if (word != nullptr) *word = Wrapped(*word, args.Int(2));
    set_var_bool(result, word != nullptr);
}

void BuiltinSetResourceType(tvar& result, BuiltinArgs& args) {
    int32_t* word = PoolWord(args.Int(0), args.Int(1));
    if (word != nullptr) *word = args.Int(2);
    set_var_bool(result, word != nullptr);
}

// The list of the pool's words first..last; the empty list for an invalid base.
void PoolWords(tvar& result, int32_t baseNumber, int32_t first, int32_t last) {
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    for (int32_t k = first; k <= last; ++k) {
        const int32_t* word = PoolWord(baseNumber, k);
        // Whether the base has a pool does not depend on k, so for words within 1..7 this return
        // is taken at the first word or not at all, and no half-filled list results.
        if (word == nullptr) return;
        list_append_int(result, cursor, *word);
    }
}

void BuiltinGetEnergy(tvar& result, BuiltinArgs& args) {
    // Word 4, the demand, opens this list and also closes the one of BuiltinGetResources, so a
    // script gets it from either.
    PoolWords(result, args.Int(0), 4, 7);
}

void BuiltinGetResources(tvar& result, BuiltinArgs& args) {
    PoolWords(result, args.Int(0), 1, 4);
}

// ---- Carriers

void BuiltinCanCarry(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, world::CanCarryCargo(ArgObject(args, 0)));
}

void BuiltinCarry(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, world::IsCarrying(ArgObject(args, 0), true));
}

void BuiltinCanCarryNext(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, world::CanCarryMore(ArgObject(args, 0), CargoUnit));
}

void BuiltinCanCarryHowMuch(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    // Room stays 0 for an object that cannot carry, so "cannot carry" and "is full" give the same
    // answer.
    int32_t room = 0;
    if (world::CanCarryCargo(object)) {
        if (const tclovek* human = world::As<tclovek>(object)) room = CargoUnit - human->cargoAmount;
        // An object is a human or a vehicle, so at most one of the two casts succeeds. A vehicle's
        // room is measured against its total, because its materials share one limit.
        if (const tvehicle* vehicle = world::As<tvehicle>(object)) room = VehicleLimit - vehicle->cargoTotal;
    }
    set_var_int(result, room);
}

// Each kind a carrier carries: once for a human, once per material with an amount for a vehicle. The first makes
// the answer that kind, any further one (of the same kind too) makes it 5.
void BuiltinGetCargoType(tvar& result, BuiltinArgs& args) {
    int32_t type = MatNone;
    // The first kind found replaces MatNone and the next call turns the answer into MatMulti,
    // without comparing the two. A list of two humans with the same material therefore answers 5.
    const auto add = [&type](int32_t kind) { type = type == MatNone ? kind : MatMulti; };
    // The walk ends as soon as the answer is 5, since nothing later in the list could change it.
    for (ListNode* node = args.List(0); node != nullptr && type != MatMulti; node = node->next) {
        const tmapobject* object = ObjectOfNumber(var_to_int(node->value));
        if (!world::CanCarryCargo(object)) continue;
        if (const tclovek* human = world::As<tclovek>(object)) {
            if (human->cargoMaterial > 0) add(human->cargoMaterial);
        } else if (const tvehicle* vehicle = world::As<tvehicle>(object); vehicle->cargoTotal > 0) {
            for (int32_t m = world::Material::Cans; m <= MatArtefact; ++m) {
                if (vehicle->cargo[m] > 0) add(m);
            }
        }
    }
    set_var_int(result, type);
}

void BuiltinGetCargo(tvar& result, BuiltinArgs& args) {
    const int32_t material = args.Int(1);
    int64_t sum = 0;
    // Material 0 skips the list and answers 0, so humans without cargo are not matched by their
    // empty material field.
    if (material != MatNone) {
        const bool all = material == MatMulti;
        ForEachListObject(args, 0, [&](const tmapobject* object) {
            if (!world::CanCarryCargo(object)) return;
            if (const tclovek* human = world::As<tclovek>(object)) {
                // A human's single amount counts when the material matches, or with 5 when there
                // is a material at all. For a human with 10 oil and a vehicle with 30 oil and 20
                // cans, asking for oil gives 40 and asking for 5 gives 60.
                if (all ? human->cargoMaterial > 0 : human->cargoMaterial == material) sum += human->cargoAmount;
            } else if (const tvehicle* vehicle = world::As<tvehicle>(object)) {
                for (int32_t m = world::Material::Cans; m <= MatArtefact; ++m) {
                    if (all || m == material) sum += vehicle->cargo[m];
                }
            }
        });
    }
    set_var_int(result, static_cast<int32_t>(sum));
}

// Every element asks the info panel to refresh when it shows that object.
void RefreshListObjects(const BuiltinArgs& args) {
    ForEachListObject(args, 0, [](const tmapobject* object) { world::RequestInfoRefresh(object, false); });
}

// A negative material names nothing a vehicle keeps; it is refused like one of 5 or more.
void BuiltinSetCargo(tvar& result, BuiltinArgs& args) {
    int32_t material = args.Int(1);
    int32_t n = args.Int(2);
    if (material < MatNone || material >= MatMulti) {
        set_var_bool(result, false);
        return;
    }
    // Either sign of "nothing" sets both values to zero, so no carrier ends up with a material and
    // no amount, or with an amount of no material. The call then empties the carriers in the list.
    if (material == MatNone || n < 1) material = n = 0;
    bool done = true;
    // Too large an amount is cut, not refused: the carriers are still loaded with the limit, and
    // false tells the script that it did not get what it asked for.
    if (n > VehicleLimit) {
        done = false;
        n = VehicleLimit;
    }
    ForEachListObject(args, 0, [&](tmapobject* object) {
        if (!world::CanCarryCargo(object)) {
            // An object that cannot carry spoils the answer only when there is something to load.
            // When emptying, it already holds nothing.
            if (n > 0) done = false;
            return;
        }
        if (tclovek* human = world::As<tclovek>(object)) {
            human->cargoMaterial = material;
            human->cargoAmount = n;
            // The cut is made on this human's field and not on n, so a vehicle later in the list
            // still gets the whole amount.
            if (n > CargoUnit) {
                human->cargoAmount = CargoUnit;
                done = false;
            }
        } else if (tvehicle* vehicle = world::As<tvehicle>(object)) {
            // The old load of every material is dropped first. Without that, the total set below
            // would no longer equal the sum of the amounts.
            vehicle->cargo.Fill(0);
            if (material != MatNone) vehicle->cargo[material] = n;
            vehicle->cargoTotal = n;
        }
    });
    // Done after the loop, so that a refreshed panel finds the new cargo.
    RefreshListObjects(args);
    set_var_bool(result, done);
}

void BuiltinAddCargo(tvar& result, BuiltinArgs& args) {
    const int32_t material = args.Int(1);
    int32_t n = args.Int(2);
    if (material < MatNone || material >= MatMulti) {
        set_var_bool(result, false);
        return;
    }
    // Adding nothing counts as success at once, without looking at the list, so even objects that
    // cannot carry do not make the answer false.
    if (material == MatNone || n == 0) {
        set_var_bool(result, true);
        return;
    }
    bool done = true;
    if (n > VehicleLimit) {
        done = false;
        n = VehicleLimit;
    }
    ForEachListObject(args, 0, [&](tmapobject* object) {
        if (!world::CanCarryCargo(object)) {
            // Here an object that cannot carry makes the answer false in any case, because the
            // amount is known not to be 0 at this point. The walk goes on with the next object.
            done = false;
            return;
        }
        if (tclovek* human = world::As<tclovek>(object)) {
            // A human holds one material at a time, so a different one is refused instead of
            // replacing the load. An empty-handed human takes on the new material.
            if (human->cargoMaterial != MatNone && human->cargoMaterial != material) {
                done = false;
                return;
            }
            human->cargoMaterial = material;
            human->cargoAmount += n;
            if (human->cargoAmount > CargoUnit) {
                // What exceeds the human's limit is lost; it is not passed on to another carrier
                // in the list.
                human->cargoAmount = CargoUnit;
                done = false;
            }
        } else if (tvehicle* vehicle = world::As<tvehicle>(object)) {
            int32_t added = n;
            // The sum is made in 64 bits so that it cannot overflow before the comparison. A
            // vehicle with room for 30 that is given 50 takes 30, and the answer becomes false.
            if (int64_t{vehicle->cargoTotal} + added > VehicleLimit) {
                done = false;
                added = VehicleLimit - vehicle->cargoTotal;
            }
            // Total and material amount grow by the same number, which keeps the total equal to
            // the sum of the amounts.
            vehicle->cargoTotal += added;
            vehicle->cargo[material] += added;
        }
    });
    RefreshListObjects(args);
    set_var_bool(result, done);
}

// ---- Crates on the map

// The crate standing on the hex; none off the map.
tcrate* CrateAt(int32_t x, int32_t y) {
    // The bounds are tested before the cell is read. A hex has one occupant, and if that is a unit
    // or building the cast gives none, as on an empty hex.
    if (!HexOnMap(x, y)) return nullptr;
    return world::As<tcrate>(world::MapCell(x, y).occupant);
}

// A crate that has come down: its appearance tick (-1 always) reached.
bool IsAvailable(const tcrate& crate) {
    // With -1 the comparison holds at any tick. BuiltinGetResourceArea and
    // BuiltinGetListOfCratesInArea leave out crates that are still to come, whereas the handlers
    // for a single hex and BuiltinEraseResourceArea do not ask and reach those too.
    return crate.appearTick() <= world::CurrentTick;
}

void BuiltinGetResourceTypeXY(tvar& result, BuiltinArgs& args) {
    // Without a crate the result is not written at all, so it keeps what it held before the call.
    // BuiltinGetResourceAmountXY does the same.
    if (const tcrate* crate = CrateAt(args.Int(0), args.Int(1))) set_var_int(result, crate->material);
}

void BuiltinGetResourceAmountXY(tvar& result, BuiltinArgs& args) {
    if (const tcrate* crate = CrateAt(args.Int(0), args.Int(1))) set_var_int(result, crate->amount());
}

// The number replaces the crate's amount and is not added to it. Zero removes the crate from the
// game, so no crate with an amount of 0 is left by this call. No result is written.
void BuiltinChangeResourceAmountXY(tvar&, BuiltinArgs& args) {
    tcrate* crate = CrateAt(args.Int(0), args.Int(1));
    if (crate == nullptr) return;
    const int32_t n = args.Int(2);
    if (n != 0) {
        crate->amount() = n;
    } else {
        world::RemoveGameObject(*crate);
    }
}

void BuiltinEraseResourceArea(tvar& result, BuiltinArgs& args) {
    const world::tarea* area = world::AreaAt(args.Int(0));
    const int32_t material = args.Int(1);
    int32_t removed = 0;
    if (area != nullptr) {
        ForEachAreaHex(*area, [&](int32_t x, int32_t y) {
            tcrate* crate = CrateAt(x, y);
            // The material must be equal, so 5 has no meaning of "every kind" here or in
            // BuiltinGetResourceArea.
            if (crate == nullptr || crate->material != material) return;
            world::RemoveGameObject(*crate);
            ++removed;
        });
    }
    set_var_int(result, removed);
}

void BuiltinGetResourceArea(tvar& result, BuiltinArgs& args) {
    const world::tarea* area = world::AreaAt(args.Int(0));
    const int32_t material = args.Int(1);
    int32_t sum = 0;
    if (area != nullptr) {
        ForEachAreaHex(*area, [&](int32_t x, int32_t y) {
            const tcrate* crate = CrateAt(x, y);
            if (crate != nullptr && crate->material == material && IsAvailable(*crate))
                sum = Wrapped(sum, crate->amount());
        });
    }
    set_var_int(result, sum);
}

void BuiltinGetListOfCratesInArea(tvar& result, BuiltinArgs& args) {
    const world::tarea* area = world::AreaAt(args.Int(0));
    // A number that names no area leaves the result unwritten, while an area without crates gives
    // an empty list.
    if (area == nullptr) return;
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    ForEachAreaHex(*area, [&](int32_t x, int32_t y) {
        const tcrate* crate = CrateAt(x, y);
        if (crate == nullptr || !IsAvailable(*crate)) return;
        // Two numbers are appended per crate, with no inner lists: crates at (10, 4) and (12, 7)
        // give 10, 4, 12, 7.
        list_append_int(result, cursor, x);
        list_append_int(result, cursor, y);
    });
}

// ---- Buildings of a base

void BuiltinBuildingsInProgress(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(0);
    bool any = false;
    for (const tmapobject& object : world::TableObjects()) {
        // The argument is a side, not a base, so one building site of that side anywhere on the
        // map makes the answer true and ends the search.
        if (object.placed && object.side == side && object.activity == world::actUnderConstruction) {
            any = true;
            break;
        }
    }
    set_var_bool(result, any);
}

// Appends [kind, x, y, direction] to the list.
void AppendBuildEntry(tvar& list, ListNode*& cursor, int32_t kind, const tbuilding& building) {
    // The inner list is built in a local variable, appended, and then finalized here, so the
    // caller has nothing to release.
    tvar entry{};
    SetResultInts(entry, {kind, building.x, building.y, building.dir});
    list_append_var(list, cursor, entry);
    finalize_var(entry);
}

// A laboratory with specialisations stands for them: a half one for its first, a full one for both; any other
// building for its own kind.
void AppendBuildEntries(tvar& list, ListNode*& cursor, const tbuilding& building) {
    const int32_t kind = world::ObjectBuildingKind(&building);
    if (kind == world::BuildingKind::LabHalf || kind == world::BuildingKind::LabFull) {
        // A full laboratory yields two entries with the same hex and direction, first for part A
        // and then for part B, so the list can be longer than the number of buildings.
        AppendBuildEntry(list, cursor, world::BuildingKindOf(building.labPartA), building);
        if (kind == world::BuildingKind::LabFull)
            AppendBuildEntry(list, cursor, world::BuildingKindOf(building.labPartB), building);
    } else {
        AppendBuildEntry(list, cursor, kind, building);
    }
}

void BuiltinGetBuildList(tvar& result, BuiltinArgs& args) {
    const tvar& value = args.Value(0);
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    // The argument has two forms. A list is taken as object numbers, and its order is kept, with
    // elements that are not placed buildings left out. Anything else is read as a base number.
    if (value.kind == VarKind::List) {
        for (const ListNode* node = value.first; node != nullptr; node = node->next) {
            const tbuilding* building = world::As<tbuilding>(ObjectOfNumber(var_to_int(node->value)));
            if (building != nullptr && building->placed) AppendBuildEntries(result, cursor, *building);
        }
        return;
    }
    const int32_t baseNumber = var_to_int(value);
    const world::BaseRecord* base = world::BaseAt(baseNumber);
    if (base == nullptr) return;
    const tbuilding* depot = base->depot.get();
    // The depot goes first, ahead of the table's order, so a script that works through the list
    // meets it before the base's other buildings.
    if (depot != nullptr) AppendBuildEntries(result, cursor, *depot);
    for (tmapobject& object : world::TableObjects()) {
        const tbuilding* building = world::As<tbuilding>(&object);
        // The depot was added above, so it is skipped here or it would appear twice.
        if (building != nullptr && building != depot && building->placed && building->baseNumber == baseNumber)
            AppendBuildEntries(result, cursor, *building);
    }
}

// ---- Resource sources

// The first map marker at the hex, or none.
world::MapMarker* FirstMarkerAt(int32_t x, int32_t y) {
    // Entries are numbered from 1. The second limit keeps the index inside the array even if the
    // count were larger. The kind of the marker is not asked, so the first marker of any kind on
    // the hex is the one returned.
    for (int32_t n = 1; n <= world::MapMarkerList.count && n <= world::MaxMapMarkers; ++n) {
        world::MapMarker& marker = world::MapMarkerList.entries[n];
        if (marker.x == x && marker.y == y) return &marker;
    }
    return nullptr;
}

void BuiltinGetResourceVisibility(tvar& result, BuiltinArgs& args) {
    const world::MapMarker* marker = FirstMarkerAt(args.Int(0), args.Int(1));
    const int32_t team = TeamOf(args.Int(2));
    // TeamOf may give a negative number, so the team is tested before it indexes the visibility
    // array.
    set_var_bool(result, marker != nullptr && team >= 0 && marker->visible[team] != 0);
}

void BuiltinSetResourceVisibility(tvar& result, BuiltinArgs& args) {
    world::MapMarker* marker = FirstMarkerAt(args.Int(0), args.Int(1));
    const int32_t team = TeamOf(args.Int(2));
    const bool set = marker != nullptr && team >= 0;
    // Visibility can be switched on here but not off, and calling it again for the same team
    // changes nothing.
    if (set) marker->visible[team] = 1;
    set_var_bool(result, set);
}

void BuiltinGetListOfResourcesInArea(tvar& result, BuiltinArgs& args) {
    const world::tarea* area = world::AreaAt(args.Int(0));
    if (area == nullptr) return;
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    // The hexes lead the search and the markers are run through for each, so the result follows
    // the order of the area's hexes. The inner loop does not stop at a match: two sources on one
    // hex give two triples of x, y and kind.
    ForEachAreaHex(*area, [&](int32_t x, int32_t y) {
        for (int32_t n = 1; n <= world::MapMarkerList.count && n <= world::MaxMapMarkers; ++n) {
            const world::MapMarker& marker = world::MapMarkerList.entries[n];
            const bool source =
                marker.kind == world::MarkerKind::OilSource || marker.kind == world::MarkerKind::AlduriumSource;
            if (!source || marker.x != x || marker.y != y) continue;
            list_append_int(result, cursor, x);
            list_append_int(result, cursor, y);
            list_append_int(result, cursor, marker.kind);
        }
    });
}

// ---- Artefacts

void BuiltinSetArtifactRes(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(0);
    const bool set = world::IsSideNumber(side);
    if (set) world::ArtifactResearch[side] = args.Bool(1) ? 1 : 0;
    set_var_bool(result, set);
}

void BuiltinSetArtifactUse(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(0);
    const int32_t n = args.Int(1);
    const bool set = world::IsSideNumber(side) && n >= 1 && n <= world::ArtifactEntryCount;
    // The entry number counts from 1 and is tested before it is used as an index. The two values
    // keep only their low 16 bits, so 70000 is stored as 4464.
    if (set) world::ArtifactUse[side][n] = {static_cast<int16_t>(args.Int(2)), static_cast<int16_t>(args.Int(3))};
    set_var_bool(result, set);
}

// A crate of the artefact holds its number as its amount, a vehicle the number of the one aboard; a human carrying
// the artefact carries the first.
bool HoldsArtefact(const tmapobject& object, int32_t n) {
    // For artefacts the amount is an identifying number and not a quantity, so it is compared for
    // equality. The type tests exclude one another, and the first that fits decides.
    if (const tcrate* crate = world::As<tcrate>(&object)) return crate->material == MatArtefact && crate->amount() == n;
    if (const tvehicle* vehicle = world::As<tvehicle>(&object)) return vehicle->cargo[MatArtefact] == n;
    if (const tclovek* human = world::As<tclovek>(&object)) return human->cargoMaterial == MatArtefact && n == 1;
    return false;
}

void BuiltinFindArtifact(tvar& result, BuiltinArgs& args) {
    const int32_t n = args.Int(0);
    const tmapobject* found = nullptr;
    // Numbers below 1 must not reach HoldsArtefact: a vehicle without an artefact has 0 in that
    // place and would match a search for 0.
    if (n >= 1) {
        for (const tmapobject* object : world::OffTableObjects()) {
            if (object != nullptr && HoldsArtefact(*object, n)) {
                found = object;
                break;
            }
        }
        // Objects outside the table are searched first, and the table is walked only when they
        // gave nothing. In the table an object must also be placed, a test the first loop does not
        // make.
        if (found == nullptr) {
            for (const tmapobject& object : world::TableObjects()) {
                if (object.placed && HoldsArtefact(object, n)) {
                    found = &object;
                    break;
                }
            }
        }
    }
    // The kind of the answer tells the outcome: a hex when the artefact was found, and the boolean
    // false when it was not or the number was below 1.
    if (found != nullptr) {
        SetResultHex(result, found->x, found->y);
    } else {
        set_var_bool(result, false);
    }
}

struct ResourceRow {
    int32_t id;
    BuiltinHandler handler;
};

// Each id here must differ from those that other families install, since SetBuiltinHandler is
// given nothing but the id to tell built-ins apart.
constexpr ResourceRow ResourceBuiltins[] = {
    {275, BuiltinGetResourceType},
    {276, BuiltinAddResourceType},
    {277, BuiltinSetResourceType},
    {278, BuiltinGetEnergy},
    {279, BuiltinGetResources},
    {280, BuiltinCanCarry},
    {281, BuiltinCarry},
    {282, BuiltinCanCarryNext},
    {283, BuiltinGetResourceTypeXY},
    {284, BuiltinGetResourceAmountXY},
    {285, BuiltinChangeResourceAmountXY},
    {286, BuiltinEraseResourceArea},
    {287, BuiltinGetResourceArea},
    {288, BuiltinGetCargoType},
    {289, BuiltinGetCargo},
    {290, BuiltinSetCargo},
    {291, BuiltinAddCargo},
    {345, BuiltinBuildingsInProgress},
    {417, BuiltinGetBuildList},
    {435, BuiltinGetListOfCratesInArea},
    {440, BuiltinGetResourceVisibility},
    {441, BuiltinSetResourceVisibility},
    {442, BuiltinGetListOfResourcesInArea},
    {466, BuiltinCanCarryHowMuch},
    {467, BuiltinSetArtifactRes},
    {468, BuiltinSetArtifactUse},
    {469, BuiltinFindArtifact},
};

}  // namespace

void InstallResourceBuiltins() {
    for (const ResourceRow& row : ResourceBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
