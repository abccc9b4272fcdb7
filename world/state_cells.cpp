#include "world/state_cells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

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
#include "world/object_hash_fields.h"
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
#include "world/world_hooks.h"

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
// (wall-clock times); selected, selectMarks, becameMainTick, changed (selection and display); pic1, pic2 (pictures);
// screenX, screenY, aimX, aimY, aimZ, aimTick (the drawing's screen and aim positions); sounds (the game sounds' ids);
// the record's stamp. A human's portrait stays out too, and so does a vehicle's smoke (smokeIntensity, smokeRing,
// smokeStart, smokeCount): its puffs are the drawing's, moved by the machine's own random draws from screen positions;
// a building's lastSoundActivity (which activity its state sound was chosen for) and its userInterface (the parts the
// local player's panel chose for the next vehicle: each machine's own panel writes it, and the simulation never reads
// it). A crate's drawing offset (scatterX, scatterY) is display state as well: a load draws it anew, as no item of a
// file holds it. The same bytes are a human's `contaminated`, which stays in.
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

// A field's place in its record. The object records are not standard-layout (a private member), and offsetof is
// still exact for them on the compilers this is built with: what it gives is checked against the stream by the tests.
struct FieldSpan {
    size_t offset;
    size_t size;
};
#define TREV_FIELD(Record, field)                      \
    FieldSpan {                                        \
        offsetof(Record, field), sizeof(Record::field) \
    }

// The fields lie one after the other, with nothing between them: their bytes in memory are their stream.
template <size_t N>
constexpr bool SideBySide(const FieldSpan (&fields)[N]) {
    for (size_t i = 1; i < N; ++i) {
        if (fields[i].offset != fields[i - 1].offset + fields[i - 1].size) return false;
    }
    return true;
}

// The stream of the fields of a run that lie side by side, copied at out in one go. The copy is rounded up to
// whole words and may run past the run into bytes written next (the caller reserves a word of slack).
template <auto& Fields, class Record>
[[gnu::always_inline]] inline void PutRun(uint8_t*& out, const Record& record) {
    static_assert(std::endian::native == std::endian::little && SideBySide(Fields), "the fields must lie side by side");
    constexpr size_t from = Fields[0].offset;
    constexpr size_t length = std::end(Fields)[-1].offset + std::end(Fields)[-1].size - from;
    constexpr size_t copied = (length + 7) / 8 * 8;
    static_assert(from + copied <= sizeof(Record));
    std::memcpy(out, reinterpret_cast<const uint8_t*>(&record) + from, copied);
    out += length;
}

// A fixed array's count before its elements.
template <class Array>
[[gnu::always_inline]] inline void PutCount(uint8_t*& out) {
    const auto count = static_cast<uint32_t>(core::state_detail::FixedCount<Array>());
    std::memcpy(out, &count, sizeof count);
    out += sizeof count;
}

template <class T>
[[gnu::always_inline]] inline void PutReference(uint8_t*& out, const Ref<T>& ref) {
    const int16_t value = StateValue(ref);
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

// A text's or a shape's count and its bytes, as they lie in memory (a shape's entries are two int16 each, without
// padding).
template <class Range>
[[gnu::always_inline]] inline void PutBlockCount(uint8_t*& out, const Range& range) {
    const auto count = static_cast<uint32_t>(std::size(range));
    std::memcpy(out, &count, sizeof count);
    out += sizeof count;
}
template <class Range>
[[gnu::always_inline]] inline void PutBlock(core::StateHasher& h, const Range& range) {
    using E = std::ranges::range_value_t<const Range>;
    if constexpr (std::is_same_v<E, ShapeEntry>) {
        static_assert(sizeof(ShapeEntry) == 4 && offsetof(ShapeEntry, dx) == 0 && offsetof(ShapeEntry, dy) == 2 &&
                      core::state_detail::FieldCount<ShapeEntry>() == 2);
    } else {
        static_assert(std::is_same_v<E, char>);
    }
    h.AddBytes(std::data(range), std::size(range) * sizeof(E));
}

// The length of the plain fields' part of the stream (scalars, fixed arrays of scalars, references): what the
// runs below write.
template <class T>
constexpr size_t PlainLength() {
    using namespace core::state_detail;
    if constexpr (IsScalarArray<T> || IsScalar<T> || HasStateValue<T>) {
        return PackedSize<T>();
    } else {
        return 0;
    }
}
constexpr size_t CommonPlainLength() {
    constexpr auto sum = [](const auto&... fields) {
        return std::integral_constant<size_t, (PlainLength<std::remove_cvref_t<decltype(fields)>>() + ...)>{};
    };
    return decltype(CommonHashedFields(std::declval<const tmapobject&>(), sum))::value;
}

// The common part's runs of fields that lie side by side, in the order of CommonHashedFields.
using O = tmapobject;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr FieldSpan idRun[] = {TREV_FIELD(O, id)};
constexpr FieldSpan kindRun[] = {TREV_FIELD(O, kind), TREV_FIELD(O, side), TREV_FIELD(O, nation), TREV_FIELD(O, placed),
                                 TREV_FIELD(O, dir)};
constexpr FieldSpan positionRun[] = {TREV_FIELD(O, x), TREV_FIELD(O, y), TREV_FIELD(O, lives), TREV_FIELD(O, expShield),
                                     TREV_FIELD(O, unitSize)};
constexpr FieldSpan maxLivesRun[] = {TREV_FIELD(O, maxLives)};
constexpr FieldSpan speedRun[] = {TREV_FIELD(O, speed), TREV_FIELD(O, defence), TREV_FIELD(O, sight),
                                  TREV_FIELD(O, concealment)};
constexpr FieldSpan damageRun[] = {TREV_FIELD(O, damage), TREV_FIELD(O, shotKind), TREV_FIELD(O, minRange),
                                   TREV_FIELD(O, maxRange)};
constexpr FieldSpan fireRun[] = {TREV_FIELD(O, fireTargetId), TREV_FIELD(O, fireX), TREV_FIELD(O, fireY),
                                 TREV_FIELD(O, fireMode)};
constexpr FieldSpan planFlagRun[] = {TREV_FIELD(O, planFlag)};
constexpr FieldSpan planRun[] = {TREV_FIELD(O, noStop), TREV_FIELD(O, plan), TREV_FIELD(O, expireStopsAttack),
                                 TREV_FIELD(O, unitMode)};
constexpr FieldSpan postRun[] = {TREV_FIELD(O, postX), TREV_FIELD(O, postY), TREV_FIELD(O, rememberX),
                                 TREV_FIELD(O, rememberY), TREV_FIELD(O, rememberIn)};
constexpr FieldSpan homesickRun[] = {TREV_FIELD(O, homesickCount), TREV_FIELD(O, autoFailCount),
                                     TREV_FIELD(O, lastOrderLetter)};
constexpr FieldSpan activityRun[] = {TREV_FIELD(O, taskHandle),     TREV_FIELD(O, activity),
                                     TREV_FIELD(O, activityParam1), TREV_FIELD(O, activityParam2),
                                     TREV_FIELD(O, activityParam3), TREV_FIELD(O, activityFlag)};
constexpr FieldSpan activityValueRun[] = {TREV_FIELD(O, activityValue1), TREV_FIELD(O, activityValue2)};
constexpr FieldSpan phaseRun[] = {TREV_FIELD(O, phase),        TREV_FIELD(O, dying),      TREV_FIELD(O, animState2),
                                  TREV_FIELD(O, animState3),   TREV_FIELD(O, animState4), TREV_FIELD(O, prevX),
                                  TREV_FIELD(O, prevY),        TREV_FIELD(O, moveDir),    TREV_FIELD(O, moveFacing),
                                  TREV_FIELD(O, betweenHexes), TREV_FIELD(O, state),      TREV_FIELD(O, stateValue),
                                  TREV_FIELD(O, burstLeft),    TREV_FIELD(O, reloadLeft), TREV_FIELD(O, shotPhase),
                                  TREV_FIELD(O, turretAngle),  TREV_FIELD(O, aiming)};
constexpr FieldSpan attackerRun[] = {TREV_FIELD(O, aimHold), TREV_FIELD(O, lastAttackerId), TREV_FIELD(O, lastHitTick),
                                     TREV_FIELD(O, lastAttackerSide)};
constexpr FieldSpan sideMarkRun[] = {TREV_FIELD(O, sideMark)};
constexpr FieldSpan seenByRun[] = {TREV_FIELD(O, seenBy)};
constexpr FieldSpan drainRun[] = {TREV_FIELD(O, drainX),    TREV_FIELD(O, drainY),    TREV_FIELD(O, actionClock),
                                  TREV_FIELD(O, skipsTick), TREV_FIELD(O, material),  TREV_FIELD(O, scatterX),
                                  TREV_FIELD(O, scatterY),  TREV_FIELD(O, idleTicks), TREV_FIELD(O, placeCount)};
constexpr FieldSpan fromToPosRun[] = {TREV_FIELD(O, fromToPos)};
constexpr FieldSpan optionsRun[] = {TREV_FIELD(O, unitOptions), TREV_FIELD(O, useSideOptions),
                                    TREV_FIELD(O, deadRecord)};
constexpr FieldSpan sortRun[] = {TREV_FIELD(O, sortNumber)};
constexpr FieldSpan cratersRun[] = {TREV_FIELD(O, craters), TREV_FIELD(O, drawX), TREV_FIELD(O, drawY),
                                    TREV_FIELD(O, drawValue)};
constexpr FieldSpan fromToXYRun[] = {TREV_FIELD(O, fromToXY), TREV_FIELD(O, carriedFlag), TREV_FIELD(O, poolNumber),
                                     TREV_FIELD(O, mark)};
constexpr FieldSpan displayRun[] = {TREV_FIELD(O, displayNumber)};
#pragma GCC diagnostic pop
#undef TREV_FIELD

// The common part: the stream of CommonHashedFields, its plain fields in three stretches of copies between the
// identifier, the footprint and the laser links, which go in field by field.
[[gnu::always_inline]] inline void PutCommonPart(core::StateHasher& h, const tmapobject& r) {
    constexpr size_t slack = 8;
    constexpr size_t headLength = 2;
    constexpr size_t bodyLength = 22;
    constexpr size_t middleLength = 214;
    constexpr size_t tailLength = 117;
    static_assert(headLength + bodyLength + middleLength + tailLength == CommonPlainLength(),
                  "a plain field of CommonHashedFields is missing from the runs of PutCommonPart, or one is too many");
    uint8_t* out = h.Reserve(headLength + sizeof(uint32_t) + slack);
    PutRun<idRun>(out, r);
    PutBlockCount(out, r.ident.str());
    h.Commit(headLength + sizeof(uint32_t));
    PutBlock(h, r.ident.str());

    out = h.Reserve(bodyLength + sizeof(uint32_t) + slack);
    const uint8_t* start = out;
    PutRun<kindRun>(out, r);
    PutRun<positionRun>(out, r);
    PutBlockCount(out, r.footprint.entries);
    h.Commit(static_cast<size_t>(out - start));
    PutBlock(h, r.footprint.entries);

    out = h.Reserve(middleLength + sizeof(uint32_t) + slack);
    start = out;
    PutRun<maxLivesRun>(out, r);
    PutRun<speedRun>(out, r);
    PutCount<decltype(r.damage)>(out);
    PutRun<damageRun>(out, r);
    PutReference(out, r.fireTarget);
    PutRun<fireRun>(out, r);
    PutReference(out, r.actionTarget);
    PutRun<planFlagRun>(out, r);
    PutRun<planRun>(out, r);
    PutRun<postRun>(out, r);
    PutRun<homesickRun>(out, r);
    PutRun<activityRun>(out, r);
    PutRun<activityValueRun>(out, r);
    PutRun<phaseRun>(out, r);
    PutRun<attackerRun>(out, r);
    PutCount<decltype(r.sideMark)>(out);
    PutRun<sideMarkRun>(out, r);
    PutCount<decltype(r.seenBy)>(out);
    PutRun<seenByRun>(out, r);
    PutReference(out, r.tendedBy);
    PutReference(out, r.transport);
    PutCount<decltype(r.laserLinks)>(out);
    h.Commit(static_cast<size_t>(out - start));
    for (const LaserLink& link : r.laserLinks) {
        static_assert(core::state_detail::FieldCount<LaserLink>() == 2, "a laser link's fields are partner and path");
        out = h.Reserve(2 * sizeof(uint32_t));
        std::memcpy(out, &link.partner, sizeof(uint32_t));
        out += sizeof(uint32_t);
        PutBlockCount(out, link.path.entries);
        h.Commit(2 * sizeof(uint32_t));
        PutBlock(h, link.path.entries);
    }

    out = h.Reserve(tailLength + slack);
    start = out;
    uint8_t* const drain = out;
    PutRun<drainRun>(out, r);
    if (r.kind == ObjectKind::Crate) {
        // A crate's drawing offset is display state: zeros in its place in the stream. The record has a virtual
        // table, so its layout is not standard; both compilers lay its plain fields out in order all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        constexpr size_t scatterAt = offsetof(O, scatterX) - offsetof(O, drainX);
        static_assert(offsetof(O, scatterY) == offsetof(O, scatterX) + 1 && sizeof(O::scatterX) == 1);
#pragma GCC diagnostic pop
        std::memset(drain + scatterAt, 0, 2);
    }
    PutCount<decltype(r.fromToPos)>(out);
    PutRun<fromToPosRun>(out, r);
    PutCount<decltype(r.unitOptions)>(out);
    PutRun<optionsRun>(out, r);
    PutRun<sortRun>(out, r);
    PutCount<decltype(r.craters)>(out);
    PutRun<cratersRun>(out, r);
    PutCount<decltype(r.fromToXY)>(out);
    PutRun<fromToXYRun>(out, r);
    PutRun<displayRun>(out, r);
    h.Commit(static_cast<size_t>(out - start));
}

// The hull angle turns and is read only for a Behemoth and its turret vehicles; any other vehicle keeps the angle its
// creation gave it, which no saved game holds (its load makes the vehicle again with the facing it has then): zero in
// its place in the stream, so that a loaded game hashes as the unbroken one.
namespace {
int16_t HashedHullAngle(const tvehicle& v) {
    return v.vehicleType == VehicleType::Behemoth || v.chassis == TurretVehicleChassis ? v.hullAngle : int16_t{0};
}
}  // namespace

// The fields of the record's kind after the common part.
void HashKindPart(core::StateHasher& h, const tmapobject& r) {
    const uint8_t kind = AllocatedKind(r);
    if (kind == KindOf<tclovek>::value) {
        const auto& c = static_cast<const tclovek&>(r);
        h.Add(c.name, c.gender, c.humanClass, c.attributes, c.skillLevel, c.baseSkill, c.experience, c.skillLimit,
              c.lastMission, c.skinColor, c.hairColor, c.headCode, c.headVariant, c.importance, c.faceSource,
              c.galleryName, c.faceIndex, c.faceSeed, c.workRate, c.container, c.crawl, c.cargoMaterial, c.cargoAmount,
              c.other1, c.chargeMarker, c.aggressivity, c.apemanParams, c.animLegs, c.other2, c.protectedIn,
              c.stepAnimation, c.taskDelay, c.remoteCount, c.tamer, c.leapState, c.speaker, c.voice, c.selectedAttack,
              c.sleepTicks, c.other3);
    } else if (kind == KindOf<tvehicle>::value) {
        const auto& v = static_cast<const tvehicle&>(r);
        h.Add(v.chassis, v.engine, v.control, v.weapon, v.vehicleType, v.movementType, v.turnTicks, v.rotateType,
              v.driver, v.driverLockTick, v.remoteOperator, HashedHullAngle(v), v.cargoTotal, v.cargo, v.fuel,
              v.fuelCapacity, v.outOfFuel, v.turretSlots, v.mountAngle, v.mountOffsetA, v.mountOffsetB, v.treeFlag,
              v.animFlag, v.anim, v.lean, v.weaponDestDir);
    } else if (kind == KindOf<tbuilding>::value) {
        const auto& b = static_cast<const tbuilding&>(r);
        h.Add(b.buildingType, b.level, b.baseNumber, b.mason, b.occupantCount, b.occupants, b.entrances, b.ring,
              b.isLab, b.labPartA, b.labPartADir, b.labPartAHex, b.labPartB, b.labPartBDir, b.labPartBHex,
              b.extensionSlots, b.research, b.researchTech, b.suspend, b.turretWeapon, b.firing, b.buildingMaterial,
              b.teleportExitX, b.teleportExitY, b.dismantle, b.initialLives, b.lowPowerMark, b.advantage, b.name);
    }
}

void HashState(core::StateHasher& h, const tmapobject& object) {
    PutCommonPart(h, object);
    HashKindPart(h, object);
}

void HashObjectFieldByField(core::StateHasher& h, const tmapobject& object) {
    const bool crate = object.kind == ObjectKind::Crate;
    const auto add = [&](const auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, int8_t>) {
            if (crate && (&field == &object.scatterX || &field == &object.scatterY)) {
                h.Add(int8_t{0});
                return;
            }
        }
        h.Add(field);
    };
    CommonHashedFields(object, [&add](const auto&... fields) { (add(fields), ...); });
    HashKindPart(h, object);
}

// Left out of the corpse, the element and the battle flag: pic1, pic2 (pictures). Left out of the corpse also:
// picVariant, which of the crew pictures the drawing takes, drawn anew whenever the corpse is made (a saved game's
// load makes it again, and no item of the file holds it); nothing but the drawing reads it.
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
          r.skinColor, r.hairColor, r.headCode, r.headVariant, r.corpseLook, r.age);
}

void HashState(core::StateHasher& h, const tenvelement& r) {
    h.Add(r.listIndex, r.x, r.y, r.set, r.variant, r.elementType, r.occupiesHex);
}

void HashState(core::StateHasher& h, const tbattleflag& r) {
    h.Add(r.x, r.y, r.side, r.flagId, r.params, r.stateWord);
}

// The viewing side's fog and memory, the drawing's bits and screen sectors, the debug overlay and the shading
// (which follows from the heights) stay out. Left out of the hex: spotCount (the drawn ground spots), drawBits,
// fog, fogObject, debugValue, sectorLink1, sectorLink2, sectorFlag, minimapColour.
static_assert(sizeof(tmapcell) == 128 && core::state_detail::FieldCount<tmapcell>() == 29,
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

// The length of a hex's or a node's packed run.
template <class Record>
constexpr size_t HashedLength() {
    constexpr auto lengthOf = [](const auto&... fields) {
        return std::integral_constant<size_t,
                                      core::StateHasher::PackedLength<std::remove_cvref_t<decltype(fields)>...>>{};
    };
    return decltype(PutHashedFields(std::declval<const Record&>(), lengthOf))::value;
}

// Copies Size bytes of the record from offset From to offset To of a record's run.
template <size_t To, size_t From, size_t Size, class Record>
[[gnu::always_inline]] inline void CopyBytes(uint8_t* out, const Record& record) {
    static_assert(From + Size <= sizeof(Record));
    std::memcpy(out + To, reinterpret_cast<const uint8_t*>(&record) + From, Size);
}

template <size_t To, class T>
[[gnu::always_inline]] inline void PutValue(uint8_t* out, T value) {
    std::memcpy(out + To, &value, sizeof value);
}

// A hex's run (the same bytes as PutHashedFields gives) in a few wide copies: the fields that lie side by side in
// the record and in the stream go as one copy, and a copy may run past its fields into bytes the next copy
// overwrites, so that it is one or two moves. The offsets are checked here: a field moved in tmapcell stops the
// build.
[[gnu::always_inline]] inline uint8_t* PutRecord(uint8_t* out, const tmapcell& c) {
    static_assert(std::endian::native == std::endian::little);
    using V = decltype(c.vision);
    using K = decltype(c.lastSeenKind);
    using M = decltype(c.moveIndex);
    constexpr size_t vision = offsetof(tmapcell, vision);
    constexpr size_t seen = offsetof(tmapcell, lastSeenKind);
    constexpr size_t move = offsetof(tmapcell, moveIndex);
    constexpr size_t marker = offsetof(tmapcell, markerIndex);
    constexpr size_t time = offsetof(tmapcell, timeField);
    static_assert(offsetof(tmapcell, borderClass) == 0 && offsetof(tmapcell, ground) == 1 &&
                  offsetof(tmapcell, heightLevel) == 2 && offsetof(tmapcell, slope) == 3 &&
                  offsetof(tmapcell, topLevel) == 4);
    static_assert(offsetof(tmapcell, walkFlags) == seen + sizeof(K) &&
                  offsetof(tmapcell, groundValue) == seen + sizeof(K) + 1);
    static_assert(offsetof(tmapcell, explored) == move + sizeof(M));
    static_assert(offsetof(tmapcell, linkCount) == marker + 1);
    static_assert(offsetof(tmapcell, effectCount) == time + 2 && offsetof(tmapcell, blocked) == time + 3);
    const int32_t occupant = c.occupant != nullptr ? c.occupant->id : 0;
    const int32_t element = c.element != nullptr ? c.element->listIndex : 0;
    CopyBytes<0, 0, 8>(out, c);  // borderClass .. topLevel, then 3 bytes the occupant overwrites
    PutValue<5>(out, occupant);
    CopyBytes<9, offsetof(tmapcell, neighbourBits), 1>(out, c);
    PutValue<10>(out, element);
    PutValue<14>(out, static_cast<uint32_t>(std::tuple_size_v<V>));
    CopyBytes<18, vision, sizeof(V)>(out, c);
    constexpr size_t seenAt = 18 + sizeof(V) + 4;
    PutValue<18 + sizeof(V)>(out, static_cast<uint32_t>(std::tuple_size_v<K>));
    CopyBytes<seenAt, seen, 16>(out, c);  // lastSeenKind, walkFlags, groundValue; the count overwrites the rest
    constexpr size_t moveAt = seenAt + sizeof(K) + 2 + 4;
    PutValue<moveAt - 4>(out, static_cast<uint32_t>(std::tuple_size_v<M>));
    CopyBytes<moveAt, move, 16>(out, c);  // moveIndex, explored; areaColour overwrites the byte after
    constexpr size_t colourAt = moveAt + sizeof(M) + 1;
    CopyBytes<colourAt, offsetof(tmapcell, areaColour), 1>(out, c);
    CopyBytes<colourAt + 1, marker, 2>(out, c);
    CopyBytes<colourAt + 3, time, 4>(out, c);
    constexpr size_t length = colourAt + 7;
    static_assert(length == HashedLength<tmapcell>());
    return out + length;
}

// A node's run in four copies and the count (a map holds three nodes for every hex): height, relief, cover and
// growth, the spare bytes' count 3, the spare bytes and kind. The same bytes as PutHashedFields gives.
[[gnu::always_inline]] inline uint8_t* PutRecord(uint8_t* out, const tmapnode& n) {
    static_assert(std::endian::native == std::endian::little);
    static_assert(offsetof(tmapnode, height) == 0 && offsetof(tmapnode, relief) == 2 &&
                  offsetof(tmapnode, cover) == 3 && offsetof(tmapnode, growth) == 4 && offsetof(tmapnode, spare) == 6 &&
                  offsetof(tmapnode, kind) == 10 && sizeof(n.spare) == 3);
    CopyBytes<1, offsetof(tmapnode, relief), 4>(out, n);  // relief, cover, growth; the count overwrites flags
    CopyBytes<0, offsetof(tmapnode, height), 1>(out, n);
    PutValue<4>(out, static_cast<uint32_t>(n.spare.size()));
    CopyBytes<8, offsetof(tmapnode, spare), 4>(out, n);  // the spare bytes; kind overwrites lightSum
    CopyBytes<11, offsetof(tmapnode, kind), 1>(out, n);
    static_assert(HashedLength<tmapnode>() == 12);
    return out + 12;
}

// A run of hexes or nodes: its count, then each record's packed fields, as many records at a time as the hasher's
// buffer holds. The same stream as adding the span.
template <class Record>
void HashRecords(core::StateHasher& h, std::span<const Record> records) {
    using core::StateHasher;
    constexpr size_t length = HashedLength<Record>();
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

// This machine's side and its team differ between the machines of one game: the rest of the set-up is hashed.
void HashMultiplayerSetup(StateHasher& h) {
    const MultiplayerSetupState& m = MultiplayerSetup;
    static_assert(core::state_detail::FieldCount<MultiplayerSetupState>() == 8,
                  "a new field of the multiplayer set-up is hashed here, or named as the machine's own");
    h.Add(m.seed, m.gameType, m.people, m.playerNations, m.sides, m.teamSides);
}

void HashMakeWayRequests(StateHasher& h) {
    for (const tmapobject& object : TableObjects()) {
        if (OnEveryMachine(object)) HashObjectMakeWay(h, object);
    }
    for (const tmapobject* object : OffTableObjects()) {
        if (OnEveryMachine(*object)) HashObjectMakeWay(h, *object);
    }
}

// The stream of StateHasher::Add(StatsHistory), a sample's nine counts copied as one block and its events as
// another: the sides' lists after their count, each list (when there is one) after its length, each sample's counts,
// then its event list (when there is one) after its length.
void HashStatsHistory(StateHasher& h) {
    static_assert(std::endian::native == std::endian::little);
    constexpr size_t counts = 18;
    constexpr size_t copied = 24;  // the counts and the padding the presence byte overwrites, in three words
    static_assert(offsetof(StatsSample, humans) == 0 && offsetof(StatsSample, aldurium) == counts - 2 &&
                      core::state_detail::FieldCount<StatsSample>() == 10 && offsetof(StatsSample, events) >= copied,
                  "a sample's nine counts lie side by side before its events");
    static_assert(sizeof(StatsEvent) == 2 && offsetof(StatsEvent, value) == 1 &&
                  core::state_detail::FieldCount<StatsEvent>() == 2);
    h.Add(static_cast<uint32_t>(StatsHistory.size()));
    for (const std::unique_ptr<StatsList>& list : StatsHistory) {
        h.Add(list != nullptr);
        if (list == nullptr) continue;
        h.Add(static_cast<uint32_t>(list->size()));
        for (const StatsSample& sample : *list) {
            uint8_t* out = h.Reserve(copied);
            std::memcpy(out, &sample, copied);
            out[counts] = sample.events != nullptr ? 1 : 0;
            h.Commit(counts + 1);
            if (sample.events == nullptr) continue;
            h.Add(static_cast<uint32_t>(sample.events->size()));
            h.AddBytes(sample.events->data(), sample.events->size() * sizeof(StatsEvent));
        }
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
         // The memories under the fog own detached records of their own (the buildings' snapshots): they let go
         // of them before every record goes, so that none is freed twice.
         CurrentWorldHooks().ClearFogObjects();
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
    {"MultiplayerSetup", Hashed, [] { MultiplayerSetup = MultiplayerSetupState{}; }, HashMultiplayerSetup},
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
    {"StatsHistory", Hashed, [] { StatsHistory = {}; }, HashStatsHistory},
    {"MessageLog", NotHashed, [] { MessageLog = nullptr; }, HashOf<MessageLog>},
    // Scratch of one award of experience, which clears it before it sets and reads it: what the last award left in
    // it steers nothing, and a saved game does not hold it.
    {"SkillLevelUpFlags", NotHashed, [] { SkillLevelUpFlags.Fill(false); }, HashOf<SkillLevelUpFlags>},
    // Face galleries read from the game pack, held through the portraits that made them: the reset lets go of them
    // so that none outlives its portraits.
    {"GalleryCache", NotHashed, [] { GalleryCache.clear(); }, nullptr},
    // The hints this player has seen (the profile's copy) and the hint file of the mission's language.
    {"CommonHintsShown", NotHashed, [] { CommonHintsShown = 0; }, HashOf<CommonHintsShown>},
    {"WeaponHintsShown", NotHashed, [] { WeaponHintsShown.Fill(0); }, HashOf<WeaponHintsShown>},
    {"HintTexts", NotHashed, [] { HintTexts = nullptr; }, nullptr},
};

// A rules table back to its freshly made value: a copy of that value, made at the first reset. Copying it onto the
// table keeps what already matches (an empty list stays as it is), where assigning a newly made table would make
// every entry of the whole table afresh and free them all again: the environments alone hold tens of thousands of
// shapes. A table that can be compared is left as it is when it equals the fresh one, as it mostly does. The copy
// lives on the heap, so that a program that never resets the rules keeps none, and is never freed, so that a reset
// during the program's end still finds it.
template <class T>
struct CanCompare : std::bool_constant<std::equality_comparable<T>> {};
// An array declares its comparison whether its entries have one or not.
template <class E, size_t N>
struct CanCompare<std::array<E, N>> : CanCompare<E> {};

template <auto& Table>
void ResetToFresh() {
    using T = std::remove_cvref_t<decltype(Table)>;
    static const T* const fresh = new T();
    if constexpr (CanCompare<T>::value) {
        if (Table == *fresh) return;
    }
    Table = *fresh;
}

// Each rules table with its count; a section read again starts from these.
const core::StateCell rulesCells[] = {
    {"DefObjects", Hashed, ResetToFresh<DefObjects>, HashOf<DefObjects>},
    {"DefSides", Hashed, [] { ResetToFresh<DefSides>(), DefinedSideCount = 0; },
     [](StateHasher& h) { h.Add(DefSides, DefinedSideCount); }},
    {"DefGrounds", Hashed, [] { ResetToFresh<DefGrounds>(), GroundCount = 0; },
     [](StateHasher& h) { h.Add(DefGrounds, GroundCount); }},
    {"DefGrass", Hashed, [] { ResetToFresh<DefGrass>(), GrassCount = 0; },
     [](StateHasher& h) { h.Add(DefGrass, GrassCount); }},
    {"DefNations", Hashed, [] { ResetToFresh<DefNations>(), NationCount = 0; },
     [](StateHasher& h) { h.Add(DefNations, NationCount); }},
    {"DefHuman", Hashed,
     [] {
         ResetToFresh<DefHuman>();
         HumanColorCount = ClassCount = GenderCount = AttributeCount = SkillCount = 0;
     },
     [](StateHasher& h) { h.Add(DefHuman, HumanColorCount, ClassCount, GenderCount, AttributeCount, SkillCount); }},
    {"DefBuildings", Hashed, [] { ResetToFresh<DefBuildings>(), BuildingCount = 0; },
     [](StateHasher& h) { h.Add(DefBuildings, BuildingCount); }},
    {"DefVehicles", Hashed,
     [] {
         ResetToFresh<DefVehicles>();
         WheelCount = ChassisCount = EngineCount = ControlCount = WeaponCount = 0;
     },
     [](StateHasher& h) { h.Add(DefVehicles, WheelCount, ChassisCount, EngineCount, ControlCount, WeaponCount); }},
    {"DefEnvironments", Hashed, [] { ResetToFresh<DefEnvironments>(), EnvironmentCount = 0; },
     [](StateHasher& h) { h.Add(DefEnvironments, EnvironmentCount); }},
    {"MicroLogicParams", Hashed, ResetToFresh<MicroLogicParams>, HashOf<MicroLogicParams>},
    {"DefTechnologies", Hashed, [] { ResetToFresh<DefTechnologies>(), DefinedTechnologyCount = 0; },
     [](StateHasher& h) { h.Add(DefTechnologies, DefinedTechnologyCount); }},
    {"Upgrades", Hashed, [] { ResetToFresh<Upgrades>(), UpgradeCount = 0; },
     [](StateHasher& h) { h.Add(Upgrades, UpgradeCount); }},
    {"ShapeDefinitions", Hashed, ResetToFresh<ShapeDefinitions>, HashOf<ShapeDefinitions>},
    {"NameDatabase", Hashed, ResetToFresh<NameDatabase>, HashOf<NameDatabase>},
    {"DefExplosions", Hashed, [] { ResetToFresh<DefExplosions>(), ExplosionCount = 0; },
     [](StateHasher& h) { h.Add(DefExplosions, ExplosionCount); }},
    {"Exclamations", Hashed, [] { ResetToFresh<Exclamations>(), ExclamationCount = 0; },
     [](StateHasher& h) { h.Add(Exclamations, ExclamationCount); }},
    {"VoiceItems", Hashed, [] { ResetToFresh<VoiceItems>(), VoiceCount = 0; },
     [](StateHasher& h) { h.Add(VoiceItems, VoiceCount); }},
    {"DefMusic", Hashed, [] { ResetToFresh<DefMusic>(), MusicCount = 0, MusicCategoryCount = {}; },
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

void ResetRulesTable() {
    core::ResetCells(rulesCells);
    // Every reset makes the rules tables from the same fresh values, so every reset has the first one's digest.
    static const uint64_t fresh = [] {
        StateHasher hasher;
        core::HashCells(hasher, rulesCells);
        return hasher.Value();
    }();
    rulesDigest = fresh;
}

uint64_t RulesDigest() {
    return rulesDigest;
}

void HashWorldState(core::StateHasher& hasher) {
    core::HashCells(hasher, worldCells);
    hasher.Add(rulesDigest);
}

}  // namespace world
