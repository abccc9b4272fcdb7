/*
 * Script calls on units, crates and deposits arrive here with their arguments, change the world
 * through its creation, occupancy and base functions, and leave a number or a truth value in the
 * result. Creation starts from the shared record head in ScriptGameState, so what the script set
 * there beforehand decides what is built. Placing works on a unit that exists off the map: its
 * coordinates are written first, the spot is tested, and PlaceScriptObject then does the map,
 * activity and base work. UnplaceScriptObject is the way back, leaving the object in existence so
 * that it can be placed again. InstallUnitBuiltins ties the handlers to their numbers.
 */
#include "script/builtins_units.h"

#include <cstdint>

#include "core/random_streams.h"
#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "script/random_hexes.h"
#include "script/script_game_state.h"
#include "simulation/sim_hooks.h"
#include "world/bases.h"
#include "world/boarding.h"
#include "world/containers.h"
#include "world/creation_checks.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/ground_cover.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_creation.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/placement_seams.h"
#include "world/power.h"
#include "world/remote_control.h"
#include "world/rules_buildings.h"
#include "world/world_hooks.h"

namespace zorl {
namespace {

using world::BuildingKind;
using world::tbuilding;
using world::tclovek;
using world::tcrate;
using world::tmapobject;
using world::tvehicle;

// A human that waits to appear shows this many ticks after the script placed it; so does a crate with prediction.
constexpr int32_t PredictionDelay = 525;
// Activity 21: arriving on the map with the materialisation effect.
constexpr uint32_t ArrivalActivity = 21;
// The random placings draw this many hexes and test all but the last.
constexpr int RandomPlacementDraws = 100;
// Deposit kinds of the marker list.
constexpr int32_t MaxDepositMarkers = world::MaxMapMarkers;

// The type is a 1-based index into DefBuildings, so it is checked before the table is read. A type
// outside 1..BuildingCount gives None.
int32_t KindOfBuilding(const tbuilding& b) {
    if (b.buildingType < 1 || b.buildingType > world::BuildingCount) return BuildingKind::None;
    return world::DefBuildings.building[b.buildingType].kind;
}

// The factory and workshop links of a side are made anew when one of these kinds appears, both on
// creation and on later placement. The extension test is a range, so it relies on the extension
// kinds staying contiguous from ExtTrack to ExtLaser.
bool RelinksExtensions(int32_t kind) {
    return kind == BuildingKind::Workshop || kind == BuildingKind::Factory ||
           (kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser);
}

// In PlaceScriptObject, a building of these kinds without a base number gets a base registered;
// the other kinds have their number cleared and wait for the assignment step.
bool FoundsBase(int32_t kind) {
    return kind == BuildingKind::Depot || kind == BuildingKind::Warehouse || kind == BuildingKind::Fort;
}

// ---- Creation

void BuiltinCreateHuman(tvar& result, BuiltinArgs&) {
    // The human record outlives the call. Just its head is overwritten from the common record, so
    // the other fields keep what the script last put in them.
    world::thumancreate& hc = ScriptGameState.hc;
    static_cast<world::tcreatehead&>(hc) = ScriptGameState.uc;
    hc.dir = world::WrapDirection(hc.dir);
    hc.faceSeed = 0;
    // An empty gallery name selects a generated face; with a name set, the face comes from the
    // gallery.
    hc.faceSource = hc.galleryName.empty() ? world::FaceSource::Generated : world::FaceSource::Gallery;
    tclovek* human = nullptr;
    // A human created off the map takes no hex yet, so the creation check is skipped for it; the
    // placing built-ins test the spot later.
    if (!hc.placed || world::CanCreateHuman(hc)) human = world::NewHumanObject(hc, false);
    set_var_int(result, human != nullptr ? human->id : 0);
}

// Takes the same path as a human: copy the head, wrap the facing, check when placed. The result is
// 0 if either the check or the creation fails.
void BuiltinCreateVehicle(tvar& result, BuiltinArgs&) {
    world::tvehiclecreate& vc = ScriptGameState.vc;
    static_cast<world::tcreatehead&>(vc) = ScriptGameState.uc;
    vc.dir = world::WrapDirection(vc.dir);
    tvehicle* vehicle = nullptr;
    if (!vc.placed || world::CanCreateVehicle(vc)) vehicle = world::NewVehicleObject(vc);
    set_var_int(result, vehicle != nullptr ? vehicle->id : 0);
}

// The lab part the kind names for the nation, the nation's basic lab when it has none of that kind.
uint8_t LabPartType(uint8_t kind, int32_t nation) {
    int32_t type = world::FindBuildingType(kind, nation);
    // A type of 0 means the nation has no such building. If the fallback lookup finds nothing
    // either, 0 is what the caller receives.
    if (type == 0) type = world::FindBuildingType(9, nation);
    return static_cast<uint8_t>(type);
}

// The building from the record, whose head has been filled in; its number, or 0. A facing outside 0..5 (the
// scripts may set any) is taken modulo 6, as the other kinds' is.
int32_t CreateBuildingFromRecord() {
    world::tbuildingcreate& bc = ScriptGameState.bc;
    bc.dir = world::WrapDirection(bc.dir);
    // Scripts write a kind into buildingType and the lab parts, while the world functions want the
    // type for the nation. The kinds are kept here because the record is rewritten with types
    // below and restored before returning.
    const int32_t kind = bc.buildingType;
    const uint8_t labKindA = bc.labPartA, labKindB = bc.labPartB;
    const int32_t type = world::FindBuildingType(kind, bc.nation);
    // A kind the nation cannot build ends here, before any kind in the record has been replaced by
    // a type.
    if (type == 0) return 0;
    bc.buildingType = type;
    const bool lab = IsLabKind(kind);
    if (lab) {
        bc.labPartA = LabPartType(labKindA, bc.nation);
        bc.labPartB = LabPartType(labKindB, bc.nation);
    }
    int32_t number = 0;
    int32_t messageId = 0;
    // Refusal by the check and failure of the creation both leave the number at 0, and both still
    // fall through to the restoring of the record.
    if (world::CanCreateBuilding(bc, true, messageId, true)) {
        if (tbuilding* b = world::NewBuildingObject(bc)) {
            number = b->id;
            world::TrampleGroundUnder(b, b->x, b->y, b->dir);
            if (RelinksExtensions(kind)) world::LinkFactoryExtensions(b->side);
            // A building that got a base number during its creation has that base recounted; with
            // number 0 there is none to update.
            if (b->baseNumber != 0) world::RecountBases(b->baseNumber);
        }
    }
    // Puts the script's kinds back. Otherwise a second call with the same record would take the
    // type left by the first for a kind and look up the wrong building.
    bc.buildingType = kind;
    if (lab) {
        bc.labPartA = labKindA;
        bc.labPartB = labKindB;
    }
    return number;
}

void BuiltinCreateBuilding(tvar& result, BuiltinArgs&) {
    static_cast<world::tcreatehead&>(ScriptGameState.bc) = ScriptGameState.uc;
    set_var_int(result, CreateBuildingFromRecord());
}

void BuiltinCreateAndPlaceBuildingXYD(tvar& result, BuiltinArgs& args) {
    world::tbuildingcreate& bc = ScriptGameState.bc;
    // The head is copied first so that the position and facing from the arguments override those
    // of the common record.
    static_cast<world::tcreatehead&>(bc) = ScriptGameState.uc;
    bc.placed = true;
    bc.x = args.Int(0);
    bc.y = args.Int(1);
    bc.dir = world::WrapDirection(args.Int(2));
    set_var_int(result, CreateBuildingFromRecord());
    // The flag was raised for this one call; the record is left unplaced, whether or not the
    // building came into being.
    bc.placed = false;
}

// ---- Placement

// The building's entrance points and entrance direction follow its position and facing.
void RecomputeEntrances(tbuilding& b) {
    const int32_t d = b.dir;
    const world::HexPos at{b.x, b.y};
    // Both points lie two steps out, on opposite sides of the building. With facing 4 the first
    // goes by directions 5 and 0, the second by 2 and 3, and the direction in slot 3 is 1. The
    // modulo keeps the sums within 0..5.
    const world::HexPos first = world::StepHex(world::StepHex(at, (d + 1) % 6), (d + 2) % 6);
    const world::HexPos second = world::StepHex(world::StepHex(at, (d + 4) % 6), (d + 5) % 6);
    b.fromToPos[1] = static_cast<int16_t>(first.x);
    b.fromToPos[2] = static_cast<int16_t>(first.y);
    b.fromToPos[3] = static_cast<int16_t>((d + 3) % 6);
    b.fromToPos[4] = static_cast<int16_t>(second.x);
    b.fromToPos[5] = static_cast<int16_t>(second.y);
}

// Changes coordinates alone and leaves the map untouched, so it is meant for units that are not
// placed. CanStandAt takes just the unit, hence the move must come before the test, and a
// building's entrances must already match the new hex.
void MoveUnitTo(tmapobject& unit, const world::HexPos& h) {
    unit.x = h.x;
    unit.y = h.y;
    if (tbuilding* b = world::As<tbuilding>(&unit)) RecomputeEntrances(*b);
}

// The unit numbered by argument 0 when it exists and is not placed.
tmapobject* UnplacedUnitArg(const BuiltinArgs& args) {
    // Refusing placed units matters because the callers overwrite the coordinates, which would
    // then disagree with where the map holds the unit.
    tmapobject* unit = ArgObject(args, 0);
    return unit != nullptr && !unit->placed ? unit : nullptr;
}

template <class Pick>
bool PlaceAtRandom(tmapobject& unit, bool arrival, Pick&& pick) {
    for (int draw = 1; draw <= RandomPlacementDraws; ++draw) {
        MoveUnitTo(unit, pick());
        // The last draw ends in failure before the test. The unit stays off the map but keeps that
        // hundredth hex as its coordinates.
        if (draw == RandomPlacementDraws) return false;
        if (world::CanStandAt(unit)) {
            // True means a suitable hex was found and handed on. A human with prediction enabled
            // may still be waiting to appear at that moment.
            PlaceScriptObject(unit, arrival);
            return true;
        }
    }
    return false;
}

void BuiltinPlaceUnitXY(tvar& result, BuiltinArgs& args) {
    tmapobject* unit = UnplacedUnitArg(args);
    bool placed = false;
    if (unit != nullptr) {
        // The coordinates are written before the test, so they remain in the unit even when the
        // hex is refused and the result is false.
        MoveUnitTo(*unit, {args.Int(1), args.Int(2)});
        if (world::CanStandAt(*unit)) {
            PlaceScriptObject(*unit, args.Bool(3));
            placed = true;
        }
    }
    set_var_bool(result, placed);
}

void BuiltinPlaceUnitArea(tvar& result, BuiltinArgs& args) {
    tmapobject* unit = UnplacedUnitArg(args);
    const int32_t area = args.Int(1);
    // The null test comes first, so a missing or already placed unit costs no random draw.
    set_var_bool(result,
                 unit != nullptr && PlaceAtRandom(*unit, args.Bool(2), [area] { return RandomHexInArea(area); }));
}

void BuiltinPlaceUnitXYR(tvar& result, BuiltinArgs& args) {
    tmapobject* unit = UnplacedUnitArg(args);
    const int32_t x = args.Int(1), y = args.Int(2), r = args.Int(3);
    set_var_bool(result,
                 unit != nullptr && PlaceAtRandom(*unit, args.Bool(4), [x, y, r] { return RandomHexNear(x, y, r); }));
}

void BuiltinPlaceUnitAnywhere(tvar& result, BuiltinArgs& args) {
    tmapobject* unit = UnplacedUnitArg(args);
    set_var_bool(result, unit != nullptr && PlaceAtRandom(*unit, args.Bool(1), [] { return RandomHexAnywhere(); }));
}

// Takes a placed container off the map around the change, then puts it back.
template <class F>
void WithContainerOff(tmapobject& container, F&& change) {
    // The flag is read before the change runs, so a container that was off the map stays off, and
    // one that was on it goes back.
    const bool wasPlaced = container.placed;
    if (wasPlaced) world::TakeOffMap(container, true);
    change();
    if (wasPlaced) world::PutOnMap(container, true);
}

void BuiltinPlaceHumanInUnit(tvar& result, BuiltinArgs& args) {
    tclovek* human = ArgObjectOf<tclovek>(args, 0);
    tmapobject* container = ArgObject(args, 1);
    bool done = false;
    if (human != nullptr && container != nullptr && !human->placed) {
        // A vehicle that the human cannot drive fails this test and is no building either, so the
        // result stays false.
        if (tvehicle* vehicle = world::As<tvehicle>(container);
            vehicle != nullptr && world::CanBeDrivenBy(vehicle, human)) {
            WithContainerOff(*vehicle, [&] {
                vehicle->driver = human;
                human->container = vehicle;
                world::CurrentWorldHooks().recolor_vehicle_palettes(*vehicle);
                human->placed = vehicle->placed;
                // The figures are recomputed after both links are set, so that human and vehicle
                // are each reckoned in their new pairing.
                world::RecomputeStatsWithContainer(*human);
                world::RecomputeStatsWithContainer(*vehicle);
                world::ClearOrders(human);
            });
            done = true;
        } else if (tbuilding* building = world::As<tbuilding>(container)) {
            // An unknown building type gets capacity 0, which refuses the human without reading
            // outside the table.
            const int32_t capacity = building->buildingType >= 1 && building->buildingType <= world::BuildingCount
                                         ? world::DefBuildings.building[building->buildingType].humans
                                         : 0;
            // Two limits apply: the number of people this type holds, and the fixed size of the
            // occupant list.
            if (building->occupantCount < capacity && building->occupantCount < world::MaxOccupants) {
                WithContainerOff(*building, [&] {
                    // Occupants are numbered from 1, so the count is raised before it serves as
                    // the index: with 2 people inside it becomes 3 and the human goes into
                    // occupants[3].
                    building->occupantCount = static_cast<uint8_t>(building->occupantCount + 1);
                    building->occupants[building->occupantCount] = human;
                    human->container = building;
                    human->placed = building->placed;
                    world::RecomputeStatsWithContainer(*human);
                    world::RecomputeStatsWithContainer(*building);
                    world::ClearOrders(human);
                });
                done = true;
            }
        }
    }
    set_var_bool(result, done);
}

void BuiltinLinkVehicleToHuman(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, world::LinkRemoteVehicle(ArgObject(args, 0), ArgObject(args, 1)));
}

// ---- Crates and resource heaps

// A crate record of the material and amount at no hex yet, its facing drawn.
world::tcratecreate CrateRecord(int32_t material, int32_t amount, bool appearLater) {
    world::tcratecreate record;
    record.id = -1;
    record.placed = true;
    record.x = -1;
    record.y = -1;
    // The facing is drawn once per record, before any hex is, and is shared by the tries that
    // follow. Moving this draw would change the order in which random numbers are used.
    record.dir = static_cast<uint8_t>(core::RandomStream15(6));
    record.amount = amount;
    record.timed = appearLater;
    record.material = static_cast<uint8_t>(material);
    // Separate from the timed flag: that one comes from the script's argument, this one from the
    // prediction setting in the script state.
    record.placeLater = ScriptGameState.predictionEnabled;
    return record;
}

// Writes just the hex into the record, so a caller can offer the same record again at another hex
// after a refusal.
bool CreateCrateAt(world::tcratecreate& record, int32_t x, int32_t y) {
    record.x = x;
    record.y = y;
    if (!world::CanCreateCrate(record)) return false;
    return world::NewCrateObject(record) != nullptr;
}

template <class Pick>
bool CreateCrateAtRandom(world::tcratecreate& record, Pick&& pick) {
    // Runs at most 99 times and stops at the first success: if the third hex takes the crate,
    // three hexes have been drawn.
    for (int draw = 1; draw < RandomPlacementDraws; ++draw) {
        const world::HexPos h = pick();
        if (CreateCrateAt(record, h.x, h.y)) return true;
    }
    pick();  // the 100th hex is drawn but not tried
    return false;
}

bool AreaNumberValid(int32_t area) {
    return area >= 1 && area <= world::AreaCount();
}

// The fixed-hex form answers with a truth value, whereas the area, radius and anywhere forms
// answer with the number 1 or 0.
void CratesXY(tvar& result, int32_t material, int32_t amount, int32_t x, int32_t y, bool b) {
    world::tcratecreate record = CrateRecord(material, amount, b);
    set_var_bool(result, CreateCrateAt(record, x, y));
}

void CratesArea(tvar& result, int32_t material, int32_t amount, int32_t area, bool b) {
    // Areas are numbered from 1. A bad number returns before the record is made, so not even the
    // facing is drawn.
    if (!AreaNumberValid(area)) {
        set_var_int(result, 0);
        return;
    }
    world::tcratecreate record = CrateRecord(material, amount, b);
    set_var_int(result, CreateCrateAtRandom(record, [area] { return RandomHexInArea(area); }) ? 1 : 0);
}

void CratesXYR(tvar& result, int32_t material, int32_t amount, int32_t x, int32_t y, int32_t r, bool b) {
    world::tcratecreate record = CrateRecord(material, amount, b);
    set_var_int(result, CreateCrateAtRandom(record, [x, y, r] { return RandomHexNear(x, y, r); }) ? 1 : 0);
}

void CratesAnywhere(tvar& result, int32_t material, int32_t amount, bool b) {
    world::tcratecreate record = CrateRecord(material, amount, b);
    set_var_int(result, CreateCrateAtRandom(record, [] { return RandomHexAnywhere(); }) ? 1 : 0);
}

// The four crate built-ins fix the material as cans, so their arguments begin with the amount.
void BuiltinCreateCratesXY(tvar& result, BuiltinArgs& args) {
    CratesXY(result, world::Material::Cans, args.Int(0), args.Int(1), args.Int(2), args.Bool(3));
}
void BuiltinCreateCratesArea(tvar& result, BuiltinArgs& args) {
    CratesArea(result, world::Material::Cans, args.Int(0), args.Int(1), args.Bool(2));
}
void BuiltinCreateCratesXYR(tvar& result, BuiltinArgs& args) {
    CratesXYR(result, world::Material::Cans, args.Int(0), args.Int(1), args.Int(2), args.Int(3), args.Bool(4));
}
void BuiltinCreateCratesAnywhere(tvar& result, BuiltinArgs& args) {
    CratesAnywhere(result, world::Material::Cans, args.Int(0), args.Bool(1));
}
// The four resource built-ins take the material as argument 0, which moves the amount and whatever
// follows one place along from the crate forms.
void BuiltinCreateResourcesXY(tvar& result, BuiltinArgs& args) {
    CratesXY(result, args.Int(0), args.Int(1), args.Int(2), args.Int(3), args.Bool(4));
}
void BuiltinCreateResourcesArea(tvar& result, BuiltinArgs& args) {
    CratesArea(result, args.Int(0), args.Int(1), args.Int(2), args.Bool(3));
}
void BuiltinCreateResourcesXYR(tvar& result, BuiltinArgs& args) {
    CratesXYR(result, args.Int(0), args.Int(1), args.Int(2), args.Int(3), args.Int(4), args.Bool(5));
}
void BuiltinCreateResourcesAnywhere(tvar& result, BuiltinArgs& args) {
    CratesAnywhere(result, args.Int(0), args.Int(1), args.Bool(2));
}

// ---- Deposits

void BuiltinCreateDepositXY(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1), material = args.Int(2);
    bool added = false;
    // The map test stands before the cell lookup so that no cell off the map is read. A marker
    // index of 0 means the hex carries no marker, and the last test keeps the list within its
    // fixed size.
    if ((material == world::Material::Oil || material == world::Material::Aldurite) && HexOnMap(x, y) &&
        world::MapCell(x, y).markerIndex == 0 && world::MapMarkerList.count < MaxDepositMarkers) {
        // Dynamic markers are cleared before the list grows, and the refresh runs after the entry
        // and the cell are filled in, so that it sees the new deposit.
        world::ClearDynamicMarkers();
        world::MapMarkerTable& list = world::MapMarkerList;
        // Entries are numbered from 1: with 4 in the list, the new one goes to entries[5] and the
        // cell stores 5. That keeps 0 free to mean no marker.
        list.count += 1;
        world::MapMarker& entry = list.entries[list.count];
        entry = world::MapMarker{};
        entry.x = x;
        entry.y = y;
        entry.kind = static_cast<uint8_t>(material == world::Material::Oil ? world::MarkerKind::OilSource
                                                                           : world::MarkerKind::AlduriumSource);
        world::MapCell(x, y).markerIndex = static_cast<uint8_t>(list.count);
        world::RefreshMapMarkers();
        added = true;
    }
    set_var_bool(result, added);
}

void BuiltinRemoveDepositXY(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    bool removed = false;
    if (HexOnMap(x, y)) {
        const world::MapMarkerTable& list = world::MapMarkerList;
        for (int32_t n = 1; n <= list.count; ++n) {
            const world::MapMarker& entry = list.entries[n];
            // The kind is compared along with the hex, so a marker of another sort there is passed
            // over and does not count as a deposit.
            if (entry.x == x && entry.y == y &&
                (entry.kind == world::MarkerKind::OilSource || entry.kind == world::MarkerKind::AlduriumSource)) {
                // The cell lets go of its index before the entry is erased. The search then stops,
                // since the list it was walking has changed.
                world::MapCell(x, y).markerIndex = 0;
                world::EraseMarker(n);
                removed = true;
                break;
            }
        }
    }
    set_var_bool(result, removed);
}

// ---- Removal

void BuiltinRemoveUnit(tvar& result, BuiltinArgs& args) {
    // Taking a unit off the map keeps the object and its number, so the placing built-ins can use
    // it again.
    tmapobject* unit = ArgPlacedObject(args, 0);
    if (unit != nullptr) UnplaceScriptObject(*unit);
    set_var_bool(result, unit != nullptr);
}

// Ends the object itself, and makes no demand that it be on the map.
void BuiltinDestroyUnit(tvar& result, BuiltinArgs& args) {
    tmapobject* unit = ArgObject(args, 0);
    if (unit != nullptr) world::RemoveGameObject(*unit);
    set_var_bool(result, unit != nullptr);
}

void BuiltinKillUnit(tvar& result, BuiltinArgs& args) {
    tmapobject* unit = ArgObject(args, 0);
    int32_t lives = 0;
    if (unit != nullptr) {
        // The old value is saved for the result before lives drops to 0. Nothing is removed here.
        // A result of 0 may mean no such unit or one that had no lives left.
        lives = unit->lives;
        unit->lives = 0;
    }
    set_var_int(result, lives);
}

struct UnitRow {
    int32_t id;
    BuiltinHandler handler;
};

// The numbers are those under which handlers are registered, so a handler moved to another number
// would answer a different script call.
constexpr UnitRow UnitBuiltins[] = {
    {44, BuiltinCreateHuman},        {45, BuiltinCreateVehicle},
    {46, BuiltinCreateBuilding},     {47, BuiltinCreateAndPlaceBuildingXYD},
    {48, BuiltinPlaceUnitXY},        {49, BuiltinPlaceUnitArea},
    {50, BuiltinPlaceUnitXYR},       {51, BuiltinPlaceUnitAnywhere},
    {52, BuiltinPlaceHumanInUnit},   {53, BuiltinLinkVehicleToHuman},
    {54, BuiltinCreateCratesXY},     {55, BuiltinCreateCratesArea},
    {56, BuiltinCreateCratesXYR},    {57, BuiltinCreateCratesAnywhere},
    {58, BuiltinCreateResourcesXY},  {59, BuiltinCreateResourcesArea},
    {60, BuiltinCreateResourcesXYR}, {61, BuiltinCreateResourcesAnywhere},
    {62, BuiltinCreateDepositXY},    {63, BuiltinRemoveDepositXY},
    {64, BuiltinRemoveUnit},         {65, BuiltinDestroyUnit},
    {66, BuiltinKillUnit},
};

}  // namespace

void PlaceScriptObject(tmapobject& unit, bool arrival) {
    if (unit.placed) return;
    tclovek* human = world::As<tclovek>(&unit);
    // A human inside something goes on and off the map with its container and must not be put on a
    // hex of its own.
    if (human != nullptr && human->container.get() != nullptr) return;

    unit.betweenHexes = false;
    world::RecomputeStatsWithContainer(unit);
    // The previous hex is set to the current one, so the unit does not seem to have come from
    // wherever it stood before.
    unit.prevX = unit.x;
    unit.prevY = unit.y;

    // With prediction on, an arriving human is not put on the map here. The tick of its appearance
    // is noted instead: at tick 1000 that is 1525. The return below skips the activity, base and
    // birth steps.
    if (arrival && human != nullptr && ScriptGameState.humanPrediction) {
        human->animState3 = world::CurrentTick + PredictionDelay;
        int32_t dx = core::RandomStream15(21) - 10;
        int32_t dy = core::RandomStream15(21) - 10;
        // The offsets run from -10 to 10. If they lead off the map, both are mirrored: at x 3 an
        // offset of -8 would give -5, so 8 is used and gives 11.
        if (!world::IsHexOnMap(unit.x + dx, unit.y + dy)) {
            dx = -dx;
            dy = -dy;
        }
        human->scatterX = static_cast<int8_t>(dx);
        human->scatterY = static_cast<int8_t>(dy);
        return;
    }

    world::PutOnMap(unit, true);
    // The face panel lists placed objects only: a unit created off the map gets its face now.
    world::GameScreenRefreshRequest = true;
    if (tvehicle* vehicle = world::As<tvehicle>(&unit)) {
        // The driver sits in the vehicle without a hex of its own, so its flag has to follow by
        // hand.
        if (tclovek* driver = vehicle->driver.get()) driver->placed = true;
    }

    if (arrival) {
        unit.activity = ArrivalActivity;
        unit.activityFlag = true;
        unit.activityValue1 = 30;
        unit.activityValue2 = 0;
        sim::CurrentSimHooks().AddMaterializationEffect(unit.x, unit.y, 0);
    } else {
        // Without the arrival effect the unit starts with activity 0, and any target left from
        // before is dropped.
        unit.activity = 0;
        unit.actionTarget = nullptr;
        unit.activityFlag = true;
        unit.activityValue1 = 2;
        unit.activityValue2 = 1;
    }

    if (tbuilding* b = world::As<tbuilding>(&unit)) {
        world::TrampleGroundUnder(b, b->x, b->y, b->dir);
        const int32_t kind = KindOfBuilding(*b);
        if (FoundsBase(kind)) {
            // A base number that is already set is kept; registering again would give the building
            // a second base.
            if (b->baseNumber == 0) world::RegisterBase(*b);
        } else {
            // A number left from an earlier place is dropped before the buildings are assigned to
            // bases just below.
            b->baseNumber = 0;
        }
        // The order matters: a new base must be registered before buildings are assigned, and the
        // recount comes last so that it sees the finished assignment and links.
        world::AssignBuildingsToBases();
        if (RelinksExtensions(kind)) world::LinkFactoryExtensions(b->side);
        world::RecountBases(0);
    } else if (unit.kind == world::ObjectKind::Vehicle) {
        // Vehicles flatten the ground cover under them as buildings do; humans do not.
        world::TrampleGroundUnder(&unit, unit.x, unit.y, unit.dir);
    }
    world::SetBirthTick(unit);
}

void UnplaceScriptObject(tmapobject& unit) {
    world::ClearOrders(&unit);
    tclovek* human = world::As<tclovek>(&unit);
    tmapobject* container = human != nullptr ? human->container.get() : nullptr;
    if (tvehicle* vehicle = world::As<tvehicle>(container)) {
        // The link is cut from both ends. The driver is compared first, so that someone else at
        // the wheel is not thrown out.
        if (vehicle->driver.get() == human) vehicle->driver = nullptr;
        human->container = nullptr;
    } else if (tbuilding* building = world::As<tbuilding>(container)) {
        // The building leaves the map while its occupant list changes, then returns if it was
        // there before.
        WithContainerOff(*building, [&] { world::LeaveContainer(*building, *human); });
    } else {
        // Reached by units standing on their own. A human in a vehicle or building skips it,
        // because the container is what occupies the hex.
        world::TakeOffMap(unit, true);
    }
    unit.placed = false;
    unit.activity = 0;
    unit.betweenHexes = false;
    if (tvehicle* vehicle = world::As<tvehicle>(&unit)) {
        // The driver stays linked to the vehicle and merely counts as unplaced, so
        // PlaceScriptObject can bring both back together.
        if (tclovek* driver = vehicle->driver.get()) driver->placed = false;
    } else if (tbuilding* building = world::As<tbuilding>(&unit)) {
        // The people inside remain in the building and lose their placed flag along with it.
        for (int32_t k = 1; k <= building->occupantCount; ++k) {
            if (tclovek* occupant = building->occupants[k].get()) occupant->placed = false;
        }
        // Clearing the number makes a depot, warehouse or fort register a base afresh when it is
        // placed again.
        building->baseNumber = 0;
    }
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    hooks.ReleaseObjectPics(unit);
    if (unit.kind == world::ObjectKind::Vehicle) hooks.StopObjectSounds(unit);
}

// Needed before scripts run, since the handlers are reached through the table this fills.
void InstallUnitBuiltins() {
    for (const UnitRow& row : UnitBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
