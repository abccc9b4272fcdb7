#include "world/state_cells.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

#include "world/character_names.h"
#include "world/common_hints.h"
#include "world/face_galleries.h"
#include "world/game_state.h"
#include "world/hex_debug_values.h"
#include "world/imagined_properties.h"
#include "world/make_way.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/movement_tables.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rate_table.h"
#include "world/record_teardown.h"
#include "world/rules_biographies.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_effects.h"
#include "world/rules_environments.h"
#include "world/rules_grass.h"
#include "world/rules_grounds.h"
#include "world/rules_micrologic.h"
#include "world/rules_nations.h"
#include "world/rules_objects.h"
#include "world/rules_people.h"
#include "world/rules_shapes.h"
#include "world/rules_sides.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/seeing_places.h"
#include "world/side_contacts.h"
#include "world/side_options.h"
#include "world/side_summary.h"
#include "world/skills.h"
#include "world/stats_history.h"
#include "world/ticking_object.h"
#include "world/vision_tables.h"

namespace world {

// How the records and the grid enter the hash. A reference goes in as the number of the object it names (0 for
// none); the drawing's handles, the order queue and the make-way requests (cells of their own below), the selection
// marks and the display's wall-clock times stay out.
//
// Beside each record's HashState stands a check of the record's size (and, for the plain records, of its number of
// fields): a field added to the record stops the build there, until it is hashed or named as display state in the
// list of fields left out, and the figure is brought up to date.

template <size_t N>
void HashState(core::StateHasher& h, const ShortText<N>& text) {
    h.Add(text.str());
}

template <class T>
int16_t StateValue(const Ref<T>& ref) {
    return ref ? ref->id : int16_t{0};
}

// Left out: orders, ordersTail, request, serveFor (cells of their own); completedAt, alertUntilMs, hitFlashMs
// (wall-clock times); selected, selectMarks, changed (selection and display); pic1, pic2 (pictures); screenX,
// screenY, aimX, aimY, aimZ, aimTick (the drawing's screen and aim positions); sounds (the game sounds' ids); the
// record's stamp. A human's portrait stays out too, and so does a vehicle's smoke (smokeIntensity, smokeRing,
// smokeStart, smokeCount): its puffs are the drawing's, moved by the machine's own random draws from screen positions;
// and a building's lastSoundActivity (which activity its state sound was chosen for).
static_assert(sizeof(tmapobject) == 752,
              "tmapobject changed: hash a new field in HashState(tmapobject) or name it as display state among the "
              "fields left out, then update this size");
static_assert(sizeof(tclovek) == 1056,
              "tclovek changed: hash a new field in HashState(tmapobject) or name it as display state among the fields "
              "left out, then update this size");
static_assert(sizeof(tvehicle) == 1392,
              "tvehicle changed: hash a new field in HashState(tmapobject) or name it as display state among the "
              "fields left out, then update this size");
static_assert(sizeof(tbuilding) == 1328,
              "tbuilding changed: hash a new field in HashState(tmapobject) or name it as display state among the "
              "fields left out, then update this size");

void HashState(core::StateHasher& h, const tmapobject& r) {
    h.Add(r.id, r.ident, r.kind, r.side, r.nation, r.placed, r.dir, r.x, r.y, r.lives, r.expShield, r.unitSize,
          r.footprint, r.maxLives, r.speed, r.defence, r.sight, r.concealment, r.damage, r.shotKind, r.minRange,
          r.maxRange, r.fireTarget, r.fireTargetId, r.fireX, r.fireY, r.fireMode, r.actionTarget, r.planFlag, r.noStop,
          r.plan, r.expireStopsAttack, r.unitMode, r.postX, r.postY, r.rememberX, r.rememberY, r.rememberIn,
          r.homesickCount, r.autoFailCount, r.lastOrderLetter, r.taskHandle, r.activity, r.activityParam1,
          r.activityParam2, r.activityParam3, r.activityFlag, r.activityValue1, r.activityValue2, r.phase, r.dying,
          r.animState2, r.animState3, r.animState4, r.prevX, r.prevY, r.moveDir, r.moveFacing, r.betweenHexes, r.state,
          r.stateValue, r.burstLeft, r.reloadLeft, r.shotPhase, r.turretAngle, r.aiming, r.aimHold, r.lastAttackerId,
          r.lastHitTick, r.lastAttackerSide, r.sideMark, r.seenBy, r.tendedBy, r.transport, r.laserLinks, r.drainX,
          r.drainY, r.actionClock, r.skipsTick, r.material, r.scatterX, r.scatterY, r.idleTicks, r.placeCount,
          r.fromToPos, r.unitOptions, r.useSideOptions, r.deadRecord, r.sortNumber, r.craters, r.drawX, r.drawY,
          r.drawValue, r.fromToXY, r.carriedFlag, r.poolNumber, r.mark, r.displayNumber);
    if (const tclovek* human = As<tclovek>(&r)) {
        const tclovek& c = *human;
        h.Add(c.name, c.gender, c.humanClass, c.attributes, c.skillLevel, c.baseSkill, c.experience, c.skillLimit,
              c.lastMission, c.skinColor, c.hairColor, c.headCode, c.headVariant, c.importance, c.faceSource,
              c.galleryName, c.faceIndex, c.faceSeed, c.workRate, c.container, c.crawl, c.cargoMaterial, c.cargoAmount,
              c.other1, c.chargeMarker, c.aggressivity, c.apemanParams, c.animLegs, c.other2, c.protectedIn,
              c.stepAnimation, c.taskDelay, c.remoteCount, c.tamer, c.leapState, c.speaker, c.voice, c.selectedAttack,
              c.sleepTicks, c.other3);
    } else if (const tvehicle* vehicle = As<tvehicle>(&r)) {
        const tvehicle& v = *vehicle;
        h.Add(v.chassis, v.engine, v.control, v.weapon, v.vehicleType, v.movementType, v.turnTicks, v.rotateType,
              v.driver, v.driverLockTick, v.remoteOperator, v.hullAngle, v.cargoTotal, v.cargo, v.fuel, v.fuelCapacity,
              v.outOfFuel, v.turretSlots, v.mountAngle, v.mountOffsetA, v.mountOffsetB, v.treeFlag, v.animFlag, v.anim,
              v.lean, v.weaponDestDir);
    } else if (const tbuilding* building = As<tbuilding>(&r)) {
        const tbuilding& b = *building;
        h.Add(b.buildingType, b.level, b.baseNumber, b.mason, b.occupantCount, b.occupants, b.entrances, b.ring,
              b.isLab, b.labPartA, b.labPartADir, b.labPartAHex, b.labPartB, b.labPartBDir, b.labPartBHex,
              b.extensionSlots, b.userInterface, b.research, b.researchTech, b.suspend, b.turretWeapon, b.firing,
              b.buildingMaterial, b.teleportExitX, b.teleportExitY, b.dismantle, b.initialLives, b.lowPowerMark,
              b.advantage, b.name);
    }
}

// Left out of the corpse, the element and the battle flag: pic1, pic2 (pictures).
static_assert(sizeof(tcorpse) == 112,
              "tcorpse changed: hash a new field in HashState(tcorpse) or name it as display state among the fields "
              "left out, then update this size");
static_assert(sizeof(tenvelement) == 32,
              "tenvelement changed: hash a new field in HashState(tenvelement) or name it as display state among the "
              "fields left out, then update this size");
static_assert(sizeof(tbattleflag) == 48,
              "tbattleflag changed: hash a new field in HashState(tbattleflag) or name it as display state among the "
              "fields left out, then update this size");

void HashState(core::StateHasher& h, const tcorpse& r) {
    h.Add(r.nation, r.gender, r.humanClass, r.side, r.chassis, r.x, r.y, r.fromScreen, r.ownScreen, r.dir, r.moveDir,
          r.skinColor, r.hairColor, r.headCode, r.headVariant, r.corpseLook, r.picVariant, r.age);
}

void HashState(core::StateHasher& h, const tenvelement& r) {
    h.Add(r.listIndex, r.x, r.y, r.set, r.variant, r.elementType, r.occupiesHex);
}

void HashState(core::StateHasher& h, const tbattleflag& r) {
    h.Add(r.x, r.y, r.side, r.flagId, r.params, r.stateWord);
}

// The viewing side's fog and memory, the drawing's bits and screen sectors, the debug overlay and the shading
// (which follows from the heights) stay out. Left out of the hex: spotCount (the drawn ground spots), drawBits,
// fog, fogObject, debugValue, sectorLink1, sectorLink2, sectorFlag.
static_assert(sizeof(tmapcell) == 120 && core::state_detail::FieldCount<tmapcell>() == 28,
              "tmapcell changed: hash a new field in HashState(tmapcell) or name it as display state among the fields "
              "left out, then update this size and count");
// The hashed fields of a hex, handed to put as one packed run.
template <class Put>
[[gnu::always_inline]] inline auto PutHashedFields(const tmapcell& c, Put&& put) {
    const int32_t occupant = c.occupant != nullptr ? c.occupant->id : 0;
    const int32_t element = c.element != nullptr ? c.element->listIndex : 0;
    return put(c.borderClass, c.ground, c.heightLevel, c.slope, c.topLevel, occupant, c.neighbourBits, element,
               c.vision, c.lastSeenKind, c.walkFlags, c.groundValue, c.moveIndex, c.explored, c.areaColour,
               c.markerIndex, c.linkCount, c.timeField, c.effectCount, c.blocked);
}

void HashState(core::StateHasher& h, const tmapcell& c) {
    PutHashedFields(c, [&h](const auto&... fields) { h.AddPacked(fields...); });
}

// Left out of the node: shade, flags, lightSum, sectorByte, rememberedCover, rememberedGrowth, rememberedFlags.
static_assert(sizeof(tmapnode) == 15 && core::state_detail::FieldCount<tmapnode>() == 13,
              "tmapnode changed: hash a new field in HashState(tmapnode) or name it as display state among the fields "
              "left out, then update this size and count");
// The hashed fields of a node, handed to put as one packed run.
template <class Put>
[[gnu::always_inline]] inline auto PutHashedFields(const tmapnode& n, Put&& put) {
    return put(n.height, n.relief, n.cover, n.growth, n.spare, n.kind);
}

void HashState(core::StateHasher& h, const tmapnode& n) {
    PutHashedFields(n, [&h](const auto&... fields) { h.AddPacked(fields...); });
}

// The packed run of a hex's or a node's hashed fields, written at out; returns its end.
[[gnu::always_inline]] inline uint8_t* PutRecord(uint8_t* out, const tmapcell& c) {
    return PutHashedFields(c, [out](const auto&... fields) { return core::StateHasher::PutPackedRun(out, fields...); });
}

// A node's run in three loads and two stores (a map holds three nodes for every hex): height, relief, cover and
// growth, the spare bytes' count 3, the spare bytes and kind. The same bytes as PutHashedFields gives.
[[gnu::always_inline]] inline uint8_t* PutRecord(uint8_t* out, const tmapnode& n) {
    static_assert(std::endian::native == std::endian::little);
    static_assert(offsetof(tmapnode, height) == 0 && offsetof(tmapnode, relief) == 2 &&
                  offsetof(tmapnode, cover) == 3 && offsetof(tmapnode, growth) == 4 && offsetof(tmapnode, spare) == 6 &&
                  offsetof(tmapnode, kind) == 10);
    uint64_t head = 0;  // bytes 0..7: height, shade, relief, cover, growth, flags, spare[0], spare[1]
    uint32_t tail = 0;  // bytes 6..9: spare[0], spare[1], spare[2], lightSum
    std::memcpy(&head, &n, sizeof head);
    std::memcpy(&tail, reinterpret_cast<const uint8_t*>(&n) + offsetof(tmapnode, spare), sizeof tail);
    const uint64_t first = (head & 0xFF) | ((head >> 8) & 0xFFFFFF00) | (uint64_t{n.spare.size()} << 32);
    const uint32_t last = (tail & 0xFFFFFF) | (uint32_t{n.kind} << 24);
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + sizeof first, &last, sizeof last);
    return out + sizeof first + sizeof last;
}

// A run of hexes or nodes: its count, then each record's packed fields, as many records at a time as the hasher's
// buffer holds. The same stream as adding the span.
template <class Record>
void HashRecords(core::StateHasher& h, std::span<const Record> records) {
    using core::StateHasher;
    constexpr auto lengthOf = [](const auto&... fields) {
        return std::integral_constant<size_t, StateHasher::PackedLength<std::remove_cvref_t<decltype(fields)>...>>{};
    };
    constexpr size_t length = decltype(PutHashedFields(std::declval<const Record&>(), lengthOf))::value;
    constexpr size_t perBatch = StateHasher::BufferSize / length;
    h.Add(static_cast<uint32_t>(records.size()));
    for (size_t done = 0; done < records.size();) {
        const size_t batch = std::min(perBatch, records.size() - done);
        uint8_t* out = h.Reserve(batch * length);
        for (const Record& record : records.subspan(done, batch)) out = PutRecord(out, record);
        h.Commit(batch * length);
        done += batch;
    }
}

// The part of a row that lies on the map, columns first to last (none when first lies beyond last). The rest of
// a row is never read as a hex or node of the map, and a saved game does not hold it.
template <class Row>
std::span<const typename Row::value_type> MapPart(const Row& row, int32_t first, int32_t last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int32_t>(row.size()) - 1);
    if (first > last) return {};
    return {row.data() + first, static_cast<size_t>(last - first + 1)};
}

static_assert(sizeof(tmapgrid) == 10896,
              "tmapgrid changed: hash a new field in HashState(tmapgrid), then update this size");
void HashState(core::StateHasher& h, const tmapgrid& g) {
    h.Add(g.rowFirstColumn, g.rowLastColumn, g.firstRow, g.lastRow, g.nodeRowFirst, g.nodeRowLast, g.firstNodeRow,
          g.lastNodeRow, g.nodeColumnFirstRow, g.nodeColumnLastRow, g.firstNodeColumn, g.lastNodeColumn, g.pixelBounds,
          g.scrollBounds);
    for (size_t ny = 0; ny < g.nodeRows.size(); ++ny) {
        const std::unique_ptr<NodeRow>& row = g.nodeRows[ny];
        h.Add(row != nullptr);
        if (row != nullptr) HashRecords(h, MapPart(*row, g.nodeRowFirst[ny], g.nodeRowLast[ny]));
    }
    for (size_t y = 0; y < g.hexRows.size(); ++y) {
        const std::unique_ptr<CellRow>& row = g.hexRows[y];
        h.Add(row != nullptr);
        if (row != nullptr) HashRecords(h, MapPart(*row, g.rowFirstColumn[y], g.rowLastColumn[y]));
    }
}

namespace {

using core::Hashed;
using core::HashOf;
using core::NotHashed;
using core::StateHasher;

// A dead character's record is kept only on the machine whose player lost the character (the others use up its
// number, so ObjectCount agrees): it stays out of the objects' cells.
bool OnEveryMachine(const tmapobject& object) {
    return !object.deadRecord;
}

void HashObjects(StateHasher& h) {
    h.Add(ObjectCount());
    for (const tmapobject& object : TableObjects()) {
        if (OnEveryMachine(object)) h.Add(object);
    }
    for (const tmapobject* object : OffTableObjects()) {
        if (OnEveryMachine(*object)) h.Add(*object);
    }
}

void HashCorpses(StateHasher& h) {
    for (const std::unique_ptr<tcorpse>& corpse : CorpseList()) h.Add(*corpse);
    h.Add(int32_t{-1});
}

void HashEnvElements(StateHasher& h) {
    h.Add(EnvElementCount());
    for (int32_t i = 1; i <= EnvElementCount(); ++i) h.Add(*EnvElementAt(i));
}

// Pools in list order, then each base with its side, the position of its pool in PoolList (-1 none) and its depot.
void HashBases(StateHasher& h) {
    h.Add(static_cast<uint32_t>(PoolList.size()));
    for (const std::unique_ptr<ResourcePool>& pool : PoolList) h.Add(*pool);
    h.Add(static_cast<uint32_t>(BaseList.size()));
    for (const std::unique_ptr<BaseRecord>& base : BaseList) {
        int32_t poolIndex = -1;
        for (size_t i = 0; i < PoolList.size(); ++i) {
            if (PoolList[i].get() == base->pool) poolIndex = static_cast<int32_t>(i);
        }
        h.Add(base->side, poolIndex, base->depot);
    }
}

// Each object's orders in the order of HashObjects, every queue after its length.
void HashOrderQueue(StateHasher& h, const tmapobject& object) {
    uint32_t count = 0;
    for (const OrderNode* node = object.orders; node != nullptr; node = node->next) ++count;
    h.Add(count);
    for (const OrderNode* node = object.orders; node != nullptr; node = node->next)
        h.Add(node->letter, node->x, node->y, node->target, node->param1, node->param2, node->repeat);
}

void HashOrderQueues(StateHasher& h) {
    for (const tmapobject& object : TableObjects()) {
        if (OnEveryMachine(object)) HashOrderQueue(h, object);
    }
    for (const tmapobject* object : OffTableObjects()) {
        if (OnEveryMachine(*object)) HashOrderQueue(h, *object);
    }
}

void HashMakeWayRequest(StateHasher& h, const tmakeway& request) {
    h.Add(request.users, request.path);
}

// Each object's requests (newest first, every list after its length), then the request it serves: by its owner and
// its place in the owner's list, or, given up by its owner, by its own contents.
void HashObjectMakeWay(StateHasher& h, const tmapobject& object) {
    uint32_t count = 0;
    for (const tmakeway* request = object.request; request != nullptr; request = request->next) ++count;
    h.Add(count);
    for (const tmakeway* request = object.request; request != nullptr; request = request->next)
        HashMakeWayRequest(h, *request);
    const tmakeway* served = object.serveFor.get();
    h.Add(served != nullptr);
    if (served == nullptr) return;
    const tmapobject* owner = served->owner.get();
    h.Add(owner != nullptr ? owner->id : int16_t{0});
    if (owner == nullptr) return HashMakeWayRequest(h, *served);
    int32_t place = 0;
    for (const tmakeway* request = owner->request; request != nullptr && request != served; request = request->next)
        ++place;
    h.Add(place);
}

void HashMakeWayRequests(StateHasher& h) {
    for (const tmapobject& object : TableObjects()) {
        if (OnEveryMachine(object)) HashObjectMakeWay(h, object);
    }
    for (const tmapobject* object : OffTableObjects()) {
        if (OnEveryMachine(*object)) HashObjectMakeWay(h, *object);
    }
}

// A text list's lines in order (their object pointers stay out).
void HashTextList(StateHasher& h, const core::TUnicodeStringList& list) {
    h.Add(list.Count());
    for (int32_t i = 0; i < list.Count(); ++i) h.Add(list.Get(i));
}

void HashMapGrid(StateHasher& h) {
    h.Add(MapGrid != nullptr);
    if (MapGrid != nullptr) h.Add(*MapGrid);
}

void ResetSideTechState() {
    for (int32_t t = 1; t <= TechnologyCount; ++t) {
        for (int32_t s = 0; s < SideCount; ++s)
            SideTechState[t][s] = TechState{s > 0 ? uint8_t{1} : uint8_t{0}, 1, 0, 0};
    }
}

void ResetIconPrototypes() {
    RecordAllocator::Free(IconPrototypes.human.get());
    RecordAllocator::Free(IconPrototypes.vehicle.get());
    RecordAllocator::Free(IconPrototypes.building.get());
    IconPrototypes.human = NewDetachedRecord<tclovek>();
    IconPrototypes.vehicle = NewDetachedRecord<tvehicle>();
    IconPrototypes.building = NewDetachedRecord<tbuilding>();
    IconPrototypes.current = nullptr;
}

// A reset of nil: the cell is reset by the reset of the cell named in its comment.
const core::StateCell worldCells[] = {
    // Every record, in the table, off it and detached; the three lists and the flags kept with the table.
    {"Objects", Hashed,
     [] {
         SetRecordTeardownHook(TearDownObjectRecord);  // each record takes its queue along
         ClearObjectTable();
         RecordAllocator::FreeAll();
     },
     HashObjects},
    {"Corpses", Hashed, nullptr, HashCorpses},          // Objects
    {"EnvElements", Hashed, nullptr, HashEnvElements},  // Objects
    {"BattleFlagTable", Hashed, nullptr, HashOf<BattleFlagTable>},
    {"BattleFlagCount", Hashed, nullptr, HashOf<BattleFlagCount>},
    {"LastBattleFlagId", Hashed, nullptr, HashOf<LastBattleFlagId>},
    {"GameStateLoading", Hashed, nullptr, HashOf<GameStateLoading>},
    {"PreviewPlacement", Hashed, nullptr, HashOf<PreviewPlacement>},
    {"CreatingObject", Hashed, nullptr, HashOf<CreatingObject>},
    {"LastPlacementError", NotHashed, nullptr, HashOf<LastPlacementError>},
    {"ObjectsChanged", NotHashed, nullptr, HashOf<ObjectsChanged>},
    {"MapGrid", Hashed, ResetMapGrid, HashMapGrid},
    // Built once at game set-up from constants and never changed: the reset builds them again, so that they are
    // there whatever ran before.
    {"FootSpeed", NotHashed, ComputeMovementTables, HashOf<FootSpeed>},
    {"VehicleSpeed", NotHashed, nullptr, HashOf<VehicleSpeed>},  // FootSpeed
    {"LastHexDebugMode", NotHashed, [] { LastHexDebugMode = 0; }, HashOf<LastHexDebugMode>},

    {"ViewOrigin", NotHashed, [] { ViewOrigin = ViewState{}; }, HashOf<ViewOrigin>},
    {"AltViewFlag", NotHashed, [] { AltViewFlag = false; }, HashOf<AltViewFlag>},
    {"SideAttitudes", Hashed, ResetSideAttitudes, HashOf<SideAttitudes>},
    {"AlliedVictory", Hashed, [] { AlliedVictory.Fill(1); }, HashOf<AlliedVictory>},
    {"SideTeam", Hashed, [] { SideTeam = {}, ResetSideTeams(); }, HashOf<SideTeam>},
    {"PlayerSide", NotHashed, [] { PlayerSide = 0; }, HashOf<PlayerSide>},
    {"SideActive", Hashed, [] { SideActive = {}; }, HashOf<SideActive>},
    {"SideTechState", Hashed, ResetSideTechState, HashOf<SideTechState>},
    {"AlduriumDetectionSwitch", Hashed, [] { AlduriumDetectionSwitch.Fill(0); }, HashOf<AlduriumDetectionSwitch>},
    {"RestrictTable", Hashed,
     [] {
         for (auto& r : RestrictTable) r.Fill(1);
     },
     HashOf<RestrictTable>},
    {"ArtifactResearch", Hashed, [] { ArtifactResearch.Fill(0); }, HashOf<ArtifactResearch>},
    {"ArtifactUse", Hashed,
     [] {
         for (auto& e : ArtifactUse) e.Fill({0, 0});
     },
     HashOf<ArtifactUse>},
    {"MainSelectedObject", NotHashed, [] { MainSelectedObject = nullptr; }, HashOf<MainSelectedObject>},
    {"SingleSelectedObject", NotHashed, [] { SingleSelectedObject = nullptr; }, HashOf<SingleSelectedObject>},
    {"InfoRefreshPending", NotHashed, [] { InfoRefreshPending = false; }, HashOf<InfoRefreshPending>},
    {"InfoFullRefreshPending", NotHashed, [] { InfoFullRefreshPending = false; }, HashOf<InfoFullRefreshPending>},
    {"CurrentCampaign", Hashed, [] { CurrentCampaign = 0; }, HashOf<CurrentCampaign>},
    {"CurrentMission", Hashed, [] { CurrentMission = 0; }, HashOf<CurrentMission>},
    {"StandaloneMission", Hashed, [] { StandaloneMission = false; }, HashOf<StandaloneMission>},
    {"GameOptions", Hashed,
     [] {
         GameOptions = {1, 0, 0, 1, 0};
     },
     HashOf<GameOptions>},
    {"MissionScriptSources", Hashed, [] { MissionScriptSources.clear(); }, HashOf<MissionScriptSources>},
    // Scratch records of the command icons: made again, zeroed, by the reset.
    {"IconPrototypes", NotHashed, ResetIconPrototypes, nullptr},
    // Scratch records of the property queries: freed by the reset, made again by the next query.
    {"ImaginedObjects", NotHashed, ResetImaginedObjects, nullptr},
    {"RevealAll", Hashed, [] { RevealAll = 0; }, HashOf<RevealAll>},
    {"SeeingPlaceList", Hashed, ClearSeeingPlaces, HashOf<SeeingPlaceList>},
    // The geometry of sight and fire, built from constants; the reset builds it again like the movement tables.
    {"SightDistanceTable", NotHashed, BuildVisionTables, HashOf<SightDistanceTable>},
    {"RingAngleFirst", NotHashed, nullptr, HashOf<RingAngleFirst>},  // SightDistanceTable
    {"RingAngleLast", NotHashed, nullptr, HashOf<RingAngleLast>},    // SightDistanceTable
    {"RingOffset", NotHashed, nullptr, HashOf<RingOffset>},          // SightDistanceTable
    // The growth factors of the unit values, built from constants like the tables above.
    {"RateTable", NotHashed, BuildRateTable, HashOf<RateTable>},
    {"MapMarkerList", Hashed, ResetMapMarkerList, HashOf<MapMarkerList>},
    {"AreaList", Hashed, FreeAllAreas, [](StateHasher& h) { h.Add(AreaList()); }},
    {"AreaByShortcut", Hashed, nullptr, HashOf<AreaByShortcut>},  // AreaList
    {"SideContactTable", Hashed, ResetSideContacts, HashOf<SideContactTable>},
    {"BaseList", Hashed, [] { BaseList.clear(), PoolList.clear(); }, HashBases},  // with PoolList
    {"MultiBaseMode", Hashed, [] { MultiBaseMode = true; }, HashOf<MultiBaseMode>},
    {"PoolPerBase", Hashed, [] { PoolPerBase = true; }, HashOf<PoolPerBase>},
    {"BaseRecountActive", Hashed, [] { BaseRecountActive = false; }, HashOf<BaseRecountActive>},
    {"MultiplayerGame", Hashed, [] { MultiplayerGame = false; }, HashOf<MultiplayerGame>},
    {"PlayerTable", Hashed, [] { PlayerTable = PlayerTableState{}; }, HashOf<PlayerTable>},
    {"SidePlayerTable", Hashed, [] { SidePlayerTable.Fill(NoPlayer); }, HashOf<SidePlayerTable>},
    {"OrderQueues", Hashed, nullptr, HashOrderQueues},  // Objects
    // Freed with the records that own and follow them.
    {"MakeWayRequests", Hashed, nullptr, HashMakeWayRequests},  // Objects
    {"MultiplayerSetup", Hashed, [] { MultiplayerSetup = MultiplayerSetupState{}; }, HashOf<MultiplayerSetup>},
    {"WorldFrozen", Hashed, [] { WorldFrozen = false; }, HashOf<WorldFrozen>},
    // Scripts read the speed, so every machine of a game keeps the same one.
    {"GameSpeedIndex", Hashed, [] { GameSpeedIndex = NormalGameSpeedIndex; }, HashOf<GameSpeedIndex>},
    {"HostileOnAttack", Hashed, [] { HostileOnAttack = false; }, HashOf<HostileOnAttack>},
    {"GodMode", Hashed, [] { GodMode = false; }, HashOf<GodMode>},
    {"Armageddon", Hashed, [] { Armageddon = false; }, HashOf<Armageddon>},
    {"SideHoldMode", Hashed, [] { SideHoldMode.Fill(0); }, HashOf<SideHoldMode>},
    {"SideWoundedRetreat", Hashed, [] { SideWoundedRetreat.Fill(0); }, HashOf<SideWoundedRetreat>},
    {"SideNonSoldierRetreat", Hashed, [] { SideNonSoldierRetreat.Fill(0); }, HashOf<SideNonSoldierRetreat>},
    {"SideVehicleRetreat", Hashed, [] { SideVehicleRetreat.Fill(0); }, HashOf<SideVehicleRetreat>},
    {"TickingObjectId", Hashed, [] { TickingObjectId = 0; }, HashOf<TickingObjectId>},
    {"DeferredRemovalId", Hashed, [] { DeferredRemovalId = 0; }, HashOf<DeferredRemovalId>},
    // Rebuilt by every world pass; its selection and forecast flags differ between the machines.
    {"SideSummary", NotHashed, ClearSideSummary, HashOf<SideSummary>},
    {"SideSummaryAnyLaser", NotHashed, nullptr, HashOf<SideSummaryAnyLaser>},  // SideSummary
    // The clock, the run state, the two interface cells and the two histories.
    {"CurrentTick", Hashed, [] { CurrentTick = 0; }, HashOf<CurrentTick>},
    {"GameRunning", Hashed, [] { GameRunning = false; }, HashOf<GameRunning>},
    {"ViewingSide", NotHashed, [] { ViewingSide = 1; }, HashOf<ViewingSide>},
    {"PickedArtifact", NotHashed, [] { PickedArtifact = 0; }, HashOf<PickedArtifact>},
    {"StatsHistory", Hashed, [] { StatsHistory = {}; }, HashOf<StatsHistory>},
    {"MessageLog", NotHashed, [] { MessageLog = nullptr; }, HashOf<MessageLog>},
    {"SkillLevelUpFlags", Hashed, [] { SkillLevelUpFlags.Fill(false); }, HashOf<SkillLevelUpFlags>},
    // Face galleries read from the game pack, held through the portraits that made them: the reset lets go of them
    // so that none outlives its portraits.
    {"GalleryCache", NotHashed, [] { GalleryCache.clear(); }, nullptr},
    // The hints this player has seen (the profile's copy) and the hint file of the mission's language.
    {"CommonHintsShown", NotHashed, [] { CommonHintsShown = 0; }, HashOf<CommonHintsShown>},
    {"WeaponHintsShown", NotHashed, [] { WeaponHintsShown.Fill(0); }, HashOf<WeaponHintsShown>},
    {"HintTexts", NotHashed, [] { HintTexts = nullptr; }, nullptr},
};

// Each rules table with its count; a section read again starts from these.
const core::StateCell rulesCells[] = {
    {"DefObjects", Hashed, [] { DefObjects = tdefobjects(); }, HashOf<DefObjects>},
    {"DefSides", Hashed, [] { DefSides = tdefsides(), DefinedSideCount = 0; },
     [](StateHasher& h) { h.Add(DefSides, DefinedSideCount); }},
    {"DefGrounds", Hashed, [] { DefGrounds = tdefgrounds(), GroundCount = 0; },
     [](StateHasher& h) { h.Add(DefGrounds, GroundCount); }},
    {"DefGrass", Hashed, [] { DefGrass = tdefgrass(), GrassCount = 0; },
     [](StateHasher& h) { h.Add(DefGrass, GrassCount); }},
    {"DefNations", Hashed, [] { DefNations = tdefnations(), NationCount = 0; },
     [](StateHasher& h) { h.Add(DefNations, NationCount); }},
    {"DefHuman", Hashed,
     [] {
         DefHuman = tdefhuman();
         HumanColorCount = ClassCount = GenderCount = AttributeCount = SkillCount = 0;
     },
     [](StateHasher& h) { h.Add(DefHuman, HumanColorCount, ClassCount, GenderCount, AttributeCount, SkillCount); }},
    {"DefBuildings", Hashed, [] { DefBuildings = tdefbuildings(), BuildingCount = 0; },
     [](StateHasher& h) { h.Add(DefBuildings, BuildingCount); }},
    {"DefVehicles", Hashed,
     [] {
         DefVehicles = tdefvehicles();
         WheelCount = ChassisCount = EngineCount = ControlCount = WeaponCount = 0;
     },
     [](StateHasher& h) { h.Add(DefVehicles, WheelCount, ChassisCount, EngineCount, ControlCount, WeaponCount); }},
    {"DefEnvironments", Hashed, [] { DefEnvironments = tdefenviroments(), EnvironmentCount = 0; },
     [](StateHasher& h) { h.Add(DefEnvironments, EnvironmentCount); }},
    {"MicroLogicParams", Hashed, [] { MicroLogicParams = tmicrologic(); }, HashOf<MicroLogicParams>},
    {"DefTechnologies", Hashed, [] { DefTechnologies = {}, DefinedTechnologyCount = 0; },
     [](StateHasher& h) { h.Add(DefTechnologies, DefinedTechnologyCount); }},
    {"Upgrades", Hashed, [] { Upgrades = {}, UpgradeCount = 0; },
     [](StateHasher& h) { h.Add(Upgrades, UpgradeCount); }},
    {"ShapeDefinitions", Hashed, [] { ShapeDefinitions = {}; }, HashOf<ShapeDefinitions>},
    {"NameDatabase", Hashed, [] { NameDatabase = tnamedatabase(); }, HashOf<NameDatabase>},
    {"DefExplosions", Hashed, [] { DefExplosions = {}, ExplosionCount = 0; },
     [](StateHasher& h) { h.Add(DefExplosions, ExplosionCount); }},
    {"Exclamations", Hashed, [] { Exclamations = {}, ExclamationCount = 0; },
     [](StateHasher& h) { h.Add(Exclamations, ExclamationCount); }},
    {"VoiceItems", Hashed, [] { VoiceItems = {}, VoiceCount = 0; },
     [](StateHasher& h) { h.Add(VoiceItems, VoiceCount); }},
    {"DefMusic", Hashed, [] { DefMusic = {}, MusicCount = 0, MusicCategoryCount = {}; },
     [](StateHasher& h) { h.Add(DefMusic, MusicCount, MusicCategoryCount); }},
    // Read from each machine's language, like the lists below.
    {"DisplayNames", NotHashed, ResetDisplayNameLists,
     [](StateHasher& h) { h.Add(ExclamationTexts, TechNames, BuildNames, PeopleNames, BonusNames, VehicleNames); }},
    // The names the player reads for characters, buildings and multiplayer maps; they never reach the simulation,
    // and a machine may hold another language's copy.
    {"BNamesTexts", NotHashed, [] { BNamesTexts.Clear(); }, [](StateHasher& h) { HashTextList(h, BNamesTexts); }},
    {"CharNameTexts", NotHashed, [] { CharNameTexts.Clear(); }, [](StateHasher& h) { HashTextList(h, CharNameTexts); }},
    {"MultiDescTexts", NotHashed, [] { MultiDescTexts.Clear(); },
     [](StateHasher& h) { HashTextList(h, MultiDescTexts); }},
};

}  // namespace

std::span<const core::StateCell> WorldStateCells() {
    return worldCells;
}

std::span<const core::StateCell> RulesStateCells() {
    return rulesCells;
}

namespace {

uint64_t rulesDigest = 0;

}  // namespace

void TakeRulesDigest() {
    StateHasher hasher;
    core::HashCells(hasher, rulesCells);
    rulesDigest = hasher.Value();
}

uint64_t RulesDigest() {
    return rulesDigest;
}

void HashWorldState(core::StateHasher& hasher) {
    core::HashCells(hasher, worldCells);
    hasher.Add(rulesDigest);
}

}  // namespace world
