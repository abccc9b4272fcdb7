/*
 * Decides whether a human, crate, vehicle, building or environment element may be created from its
 * record, using the map cells, the rules tables and the object table. Tests stop at the first
 * refusal, which leaves its text through RefuseCreation. Some checks write to the record on the
 * way, so a refused record can come back changed. GameStateLoading relaxes several tests. The
 * building check runs in stages: snap the site, turn the footprint, test its hexes, then keep or
 * free the shape.
 */
#include "world/creation_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/rules_vehicles.h"
#include "world/sight.h"
#include "world/step_costs.h"

namespace world {
namespace {

// Every no goes through here: the reason stays for the mission author.
bool RefuseCreation(std::string message) {
    LastPlacementError = std::move(message);
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Vehicles

// The hexes a vehicle probes for what stands there, in probe order: the six neighbours in direction order and its
// own hex; for the largest chassis (UNIT_SIZE 5) the twelve hexes of the second ring in fourteen probes that start
// from its facing, for UNIT_SIZE 4 only the first three of those.
std::vector<HexPos> VehicleProbeHexes(HexPos at, int32_t dir, int32_t unitSizeCode) {
    std::vector<HexPos> probes;
    for (int32_t d = 0; d < 6; ++d) probes.push_back(StepHex(at, d));
    // The own hex takes index 6. CanCreateVehicle tests indexes 0 to 6 for validity, so these
    // seven must stay in front of the ring.
    probes.push_back(at);
    if (unitSizeCode != 4 && unitSizeCode != 5) return probes;
    std::vector<HexPos> ring;
    // Seven rounds of two probes make fourteen, the last round going over the directions of the
    // first again. The direction sums run past 5 (facing 5 with k 6 gives 14), so this relies on
    // StepHex wrapping them.
    for (int32_t k = 0; k <= 6; ++k) {
        const int32_t d = dir + k;
        ring.push_back(StepHex(StepHex(at, d + 3), d + 2));
        ring.push_back(StepHex(StepHex(at, d + 3), d + 3));
    }
    // Keeps both probes of the first round and one of the second. For facing 0 these are the hexes
    // reached by steps 3 then 2, 3 then 3, and 4 then 3.
    if (unitSizeCode == 4) ring.resize(3);
    probes.insert(probes.end(), ring.begin(), ring.end());
    return probes;
}

int32_t ChassisUnitSizeCode(int32_t chassis) {
    // A chassis outside the table counts as size 0, which leaves VehicleProbeHexes with the seven
    // basic probes.
    if (chassis < 1 || chassis > MaxChassis) return 0;
    return DefVehicles.chassis[static_cast<size_t>(chassis)].unitSize;
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings

// A building type has no unit size of its own: every type counts as size 0, the footprint's.
constexpr int32_t BuildingTypeUnitSize(int32_t) {
    return 0;
}

// The rules entry of a building type; a type outside the table has an empty one (no footprint, no entrances), so
// that its check looks at no hex and the creation reports the type.
const tdefbuilding& BuildingRulesOf(int32_t type) {
    // Static because the function returns a reference, which must outlive the call.
    static const tdefbuilding none;
    if (type < 1 || type > MaxBuilding) return none;
    return DefBuildings.building[static_cast<size_t>(type)];
}

bool IsFriendSide(int32_t a, int32_t b) {
    // Both numbers are checked before they index the table. The attitude read is that of a towards
    // b, so the order of the arguments matters; ClassifySiteOccupant passes the occupant's side
    // first.
    return IsSideNumber(a) && IsSideNumber(b) && SideAttitudes[a][b] == Attitude::Friend;
}

// What an occupant of a footprint hex means for the building.
enum class SiteOccupant { None, Blocks, MakesWay };

SiteOccupant ClassifySiteOccupant(const tmapobject* o, const tmapobject* ignored, const tbuildingcreate& record,
                                  bool makeShape) {
    if (o == nullptr || o == ignored) return SiteOccupant::None;
    const bool crate = AllocatedKind(*o) == ObjectKind::Crate;
    // Crates with a material from Cans to Aldurite do not hinder a building. This has to come
    // before the tests below, which could otherwise class such a crate as blocking.
    if (crate && o->material >= Material::Cans && o->material <= Material::Aldurite) return SiteOccupant::None;
    if ((crate && o->material == Material::Artefact) || AllocatedKind(*o) == ObjectKind::Building ||
        o->state == TrafficState::Standing || (o->nation == 0 && o->side == 0))
        return SiteOccupant::Blocks;
    // Asked only when a building is really to be made: the occupant must be operational and its
    // side friendly to the builder. A preview skips this, so it reports such a unit as one that
    // makes way.
    if (makeShape && (!IsOperational(o) || !IsFriendSide(o->side, record.side))) return SiteOccupant::Blocks;
    return SiteOccupant::MakesWay;
}

// The snapping of step 5: an extension onto a factory slot, a mine onto a source. False with the message written.
bool SnapBuildingSite(tbuildingcreate& record, int32_t kind, int32_t& messageId) {
    if (kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser) {
        // During the placement preview an extension is accepted where it is, with neither a slot
        // search nor a test for a duplicate.
        if (PreviewPlacement) return true;
        // The search works on a wider copy of the facing, which goes back into the record only
        // after a slot was found. The footprint is turned by that facing later.
        int32_t facing = record.dir;
        tbuilding* factory = nullptr;
        if (!FindExtensionSlot(record.x, record.y, facing, record.nation, record.side, factory))
            return RefuseCreation("Cannot link extension to factory");
        record.dir = static_cast<uint8_t>(facing);
        // Duplicates are looked for only on a host of kind Factory. Empty slots are passed over,
        // and a slot holding the same building type refuses the site.
        if (ObjectBuildingKind(factory) == BuildingKind::Factory) {
            for (const Ref<tbuilding>& slot : factory->extensionSlots) {
                if (slot && slot->buildingType == record.buildingType) {
                    messageId = ExtensionExistsMessageId;
                    return RefuseCreation("Extension already exist");
                }
            }
        }
        return true;
    }
    // Both lab parts must carry the marker to search the sources of every side; with only one of
    // them set the record's own side is used.
    const bool anySide = record.labPartA == LabPartAnySources && record.labPartB == LabPartAnySources;
    const int32_t side = anySide ? -1 : record.side;
    if (kind == BuildingKind::OilMine && !NearestOilSource(record.x, record.y, side))
        return RefuseCreation("Oil source not found");
    if (kind == BuildingKind::AlduriteMine && !NearestAlduriumSource(record.x, record.y, side))
        return RefuseCreation("Aldurium source not found");
    // Kinds other than extensions and these two mines arrive here with their position unchanged.
    return true;
}

// The tests of the footprint hexes, the slope and the entrances. False with the message written; occupied is set
// when a unit that could make way stands on the footprint.
bool CheckBuildingSite(const tbuildingcreate& record, const tdefbuilding& type, bool makeShape, bool checkUnknown,
                       bool& occupied) {
    // In a preview the selected object does not count as standing in the way; a real creation
    // ignores nobody.
    const tmapobject* ignored = makeShape ? nullptr : MainSelectedObject.get();
    const bool askExplored = !makeShape && RevealAll == 0 && checkUnknown;
    int32_t slope = 0;
    for (const ShapeEntry& e : record.footprint.entries) {
        const int32_t x = e.dx + record.x;
        const int32_t y = e.dy + record.y;
        // Has to precede MapCell, because a footprint near the edge can reach past the map.
        if (IsInvalidHex(x, y)) return RefuseCreation("Cannot build on map border");
        const tmapcell& cell = MapCell(x, y);
        switch (ClassifySiteOccupant(cell.occupant, ignored, record, makeShape)) {
            case SiteOccupant::Blocks: return RefuseCreation("Cannot build on another unit");
            // Only noted, not returned, because a later hex may still refuse the site outright.
            case SiteOccupant::MakesWay: occupied = true; break;
            case SiteOccupant::None: break;
        }
        if (askExplored && (cell.explored & ExploredBit(ViewingSide)) == 0)
            return RefuseCreation("Cannot build on uknown");
        if (cell.element != nullptr) return RefuseCreation("Cannot build on environment");
        if (cell.ground == 4 || cell.ground == 5) return RefuseCreation("Cannot build on water");
        // Grounds 3 and 6 are accepted while loading; grounds 4 and 5 above are refused even then.
        if (!GameStateLoading && (cell.ground == 3 || cell.ground == 6))
            return RefuseCreation("Cannot build on this terrain");
        // The worst hex decides. Rises of 1, 2 and 1 give 2 and pass the limit below, while a
        // single blocked hex gives 99 and fails.
        slope = std::max(slope, cell.blocked != 0 ? 99 : SlopeRise(cell.slope));
    }
    // A loaded building keeps its place whatever the slope or its entrances, so both tests are
    // left out.
    if (GameStateLoading) return true;
    if (slope >= 3) return RefuseCreation("Cannot build on this terrain");
    const tshape entrances = RotatedShape(type.entrances, record.dir);
    if (entrances.Empty()) return true;
    for (const ShapeEntry& e : entrances.entries) {
        const int32_t x = e.dx + record.x;
        const int32_t y = e.dy + record.y;
        // One usable entrance is enough: a valid hex whose walkFlags differ from 10. Entrances off
        // the map are passed over.
        if (!IsInvalidHex(x, y) && MapCell(x, y).walkFlags != 10) return true;
    }
    return RefuseCreation("Entrance cannot be on blocking hex");
}

}  // namespace

bool CheckIdentifierFree(const tcreatehead& record) {
    if (record.ident.empty()) return true;
    for (const tmapobject& object : TableObjects()) {
        // Letter case is ignored, so "Base" clashes with "BASE".
        if (platform::EqualsFolded(object.ident, record.ident))
            return RefuseCreation("Identifier '" + record.ident.str() + "' already used");
    }
    return true;
}

bool CanCreateHuman(thumancreate& record) {
    if (!CheckIdentifierFree(record)) return false;
    if (!record.placed) {
        record.container = nullptr;
        if (!GameStateLoading) record.crawl = false;
        return true;
    }
    if (IsInvalidHex(record.x, record.y)) return RefuseCreation("Coordinates out of map!");
    // Cleared before the occupant is looked at, so a free hex yields no container and only a
    // vehicle that passes the tests below is stored.
    record.container = nullptr;
    tmapobject* occupant = MapCell(record.x, record.y).occupant;
    if (occupant == nullptr) return true;
    tvehicle* vehicle = As<tvehicle>(occupant);
    if (vehicle == nullptr) return RefuseCreation("Cannot create on another object!");
    // Asked before the rider rule, so a vehicle that cannot take a driver now is refused whatever
    // the human's class.
    if (!CanTakeDriverNow(vehicle)) return RefuseCreation("Cannot enter this vehicle!");
    if (vehicle->control == VehicleControl::Rider && record.humanClass != HumanClass::DesertWarrior)
        return RefuseCreation("Only desert warrior can ride mastodont!");
    record.container = vehicle;
    return true;
}

bool CanCreateCrate(const tcratecreate& record) {
    // Tested separately so that a bad coordinate gets its own message instead of the general one
    // below.
    if (IsInvalidHex(record.x, record.y)) return RefuseCreation("Coordinates out of map!");
    if (!IsFreeWalkableHex(record.x, record.y)) return RefuseCreation("Cannot create here!");
    return true;
}

bool CanCreateVehicle(tvehiclecreate& record) {
    if (!CheckIdentifierFree(record)) return false;
    if (!record.placed) {
        record.driver = nullptr;
        return true;
    }
    const HexPos at{record.x, record.y};
    const std::vector<HexPos> probes = VehicleProbeHexes(at, record.dir, ChassisUnitSizeCode(record.chassis));
    // Only the hexes around and under the vehicle must be valid. Outer ring probes of large
    // chassis may fall off the map and are skipped in the next loop.
    for (size_t i = 0; i < 7; ++i) {
        if (IsInvalidHex(probes[i].x, probes[i].y)) return RefuseCreation("Vehicle out of map!");
    }
    // Must be empty before the loop, which reads it to tell whether a driver has already been
    // found.
    record.driver = nullptr;
    for (const HexPos& h : probes) {
        // Nothing stands off the map (a map's own border classes may leave an outer hex valid).
        if (IsOutOfMap(h.x, h.y)) continue;
        const tmapcell& cell = MapCell(h.x, h.y);
        if (cell.element != nullptr) return RefuseCreation("Cannot create on environment!");
        if (cell.occupant == nullptr) continue;
        tclovek* human = As<tclovek>(cell.occupant);
        if (human == nullptr) return RefuseCreation("Cannot create on another object!");
        // A human on a probed hex is accepted only for manual or ridden control; with another
        // control the same human refuses the vehicle.
        if (record.control != VehicleControl::Manual && record.control != VehicleControl::Rider)
            return RefuseCreation("This vehicle cannot be driven by human");
        if (record.control == VehicleControl::Rider && human->humanClass != HumanClass::DesertWarrior)
            return RefuseCreation("This animal can be rided only by Desert Warrior");
        if (record.driver) return RefuseCreation("Only one man can drive a vehicle!");
        record.driver = human;
    }
    return true;
}

bool CanCreateBuilding(tbuildingcreate& record, bool makeShape, int32_t& messageId, bool checkUnknown) {
    messageId = 0;
    record.footprintMade = false;
    if (!CheckIdentifierFree(record)) return false;
    const tdefbuilding& type = BuildingRulesOf(record.buildingType);
    if (!record.placed) {
        // An unplaced building has no site to test, but a caller about to create it still gets the
        // turned shape.
        if (makeShape) record.footprint = RotatedShape(type.shape, record.dir);
        return true;
    }
    if (BuildingTypeUnitSize(record.buildingType) != 0) return RefuseCreation("Building shape error!");
    // Runs before the footprint is made, because snapping may change the position and the facing
    // that the footprint depends on.
    if (!GameStateLoading && !SnapBuildingSite(record, BuildingKindOf(record.buildingType), messageId)) return false;

    record.footprint = RotatedShape(type.shape, record.dir);
    record.footprintMade = true;
    bool occupied = false;
    if (!CheckBuildingSite(record, type, makeShape, checkUnknown, occupied)) {
        // The shape belongs to this attempt, so a refusal empties it and clears the flag together.
        FreeShape(record.footprint);
        record.footprintMade = false;
        return false;
    }
    // Units stand on an acceptable site: the caller keeps the footprint and has them make way.
    if (occupied) return false;
    if (!makeShape) {
        FreeShape(record.footprint);
        record.footprintMade = false;
    }
    return true;
}

bool CanCreateEnvironment(tenvcreate& record) {
    if (IsOutOfMap(record.x, record.y)) return RefuseCreation("Coordinates out of map!");
    // The set number is tested first, so the table is not read past its end. A set with 3 pictures
    // passes variantCheck 3 and refuses 4.
    if (record.set > MaxEnvironment || DefEnvironments.element[record.set].count < record.variantCheck)
        return RefuseCreation("No object of this number!");
    const tdefenviroment& set = DefEnvironments.element[record.set];
    if (!set.defined) return RefuseCreation("This set of elements is not defined!");
    record.elementType = set.type;
    // Picture 0 names no picture: it has no shape.
    record.occupiesHex = record.variant < 1 || set.pictureShape[static_cast<size_t>(record.variant - 1)].Empty();
    // An element whose picture has a shape skips this, so it may be made on a hex that already
    // holds an element or a unit.
    if (record.occupiesHex) {
        const tmapcell& cell = MapCell(record.x, record.y);
        if (cell.element != nullptr) return RefuseCreation("Cannot create on another enviroment element!");
        if (cell.occupant != nullptr) return RefuseCreation("Cannot create on a unit!");
    }
    return true;
}

}  // namespace world
