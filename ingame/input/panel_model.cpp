/*
 * Works out what the command panel needs from the selection: the texts and values describing one
 * subject, the object whose commands are offered, and the part lists of a factory or turret.
 * UpdateSelectionInfo keeps the shown values in SelectionInfo and rebuilds a line when its source
 * value changed, asking for a refresh through a flag in world. UpdateIconStates copies
 * MainSelected and what it is linked to into scratch records, plays the queued orders on those
 * copies while Shift is held, and hands the outcome to the icon rules, so the real objects stay as
 * they are. Predicted, Acting, PredictedTechState and the order path belong to one such pass and
 * are reset at its start, before the prediction. The factory lists hold 1-based choices that are
 * read from, and written back to, the owning building.
 */
#include "ingame/input/panel_model.h"

#include <tuple>

#include "core/text_table.h"
#include "engine/soft_cursor.h"
#include "ingame/screen/screen_cells.h"
#include "platform/rounding.h"
#include "platform/text.h"
#include "render/overlay_marks.h"
#include "shell/icon_tables.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_hash_fields.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"
#include "world/side_relations.h"
#include "world/unit_stats.h"

namespace ingame {

using world::As;
using world::InfoCell;
using world::ObjectKind;
using world::OrderNode;
using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// ---------------------------------------------------------------------------------------------------------------
// The info subject

SelectionInfoState SelectionInfo;
// The subject's category as shell::GetObjectCategory gives it, 0 without a subject; set again on
// each UpdateSelectionInfo.
uint8_t InfoObjectCategory = 0;

namespace {

// The record is the one its table slot holds.
bool HoldsItsSlot(const tmapobject* object) {
    // The id is tested first, so the table is not asked for slots below 1. A record whose slot now
    // holds something else fails the comparison, which keeps stale records out of the panel and
    // the order path.
    return object != nullptr && object->id >= 1 && world::ObjectAt(object->id) == object;
}

// The flag is raised here and merged in UpdateSelectionInfo, but not lowered in either. The
// vehicle and building updates read it back in the same pass, so a request made before their
// description block also rebuilds those lines.
void RequestRefresh() {
    world::InfoRefreshPending = true;
}

// The text comes by value, so it is complete before the line is overwritten; a caller may
// therefore work out the new text from the old one. The counter rises per build, even when the
// text turns out the same.
void Build(std::u16string& line, std::u16string text) {
    line = std::move(text);
    ++SelectionInfo.linesBuilt;
}

// The lives ratio, worked out again when the shown one no longer gives the lives; whether it changed. An object
// without maximum lives has the ratio 0.
bool UpdateLivesRatio(const tmapobject& object) {
    // The stored ratio is kept as long as it still rounds to the present lives, which hides
    // floating-point noise. With 300 maximum lives and 100 left the ratio is 0.333..., the product
    // rounds to 100 and nothing changes; at 99 lives the comparison fails, the ratio becomes 0.33
    // and true is returned.
    double& ratio = SelectionInfo.livesRatio;
    // This branch also keeps the division below from meeting a maximum of zero.
    if (object.maxLives <= 0) {
        const bool changed = ratio != 0;
        ratio = 0;
        return changed;
    }
    if (platform::RoundHalfEven(static_cast<double>(object.maxLives) * ratio) == object.lives) return false;
    ratio = static_cast<double>(object.lives) / object.maxLives;
    return true;
}

// Cells are asked for with rows and columns from 1 and stored from 0. They are refilled on each
// update without comparison, so a changed cell asks for no refresh by itself.
template <class Cell>
void FillParameters(Cell cell) {
    for (int32_t row = 1; row <= InfoRowCount; ++row) {
        for (int32_t column = 1; column <= InfoColumnCount; ++column) {
            SelectionInfo.parameters[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = cell(row, column);
        }
    }
}

// A vehicle's or building's attack lines: each one whose value changed (all on a full rebuild) is built, and kept,
// with a refresh, unless value and text are both what is shown.
template <class Effective, class Line>
void UpdateMachineAttacks(bool full, Effective effective, Line line) {
    // Unlike the human's attack loop, this one compares the text as well: on a full rebuild a line
    // that comes out identical is left alone and asks for no refresh of its own. Outside a full
    // rebuild the value alone decides, and an unchanged value skips even the building of the text.
    SelectionInfoState& info = SelectionInfo;
    for (int32_t k = 1; k <= InfoAttackCount; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        const int32_t value = effective(k);
        if (!full && value == info.attacks[i]) continue;
        std::u16string text = line(k);
        ++info.linesBuilt;
        if (value == info.attacks[i] && text == info.attackLines[i]) continue;
        info.attacks[i] = value;
        info.attackLines[i] = std::move(text);
        RequestRefresh();
    }
}

// Skills and parameter cells are copied on each update, while the text lines are built only when
// the value they hang on differs from the one kept in SelectionInfo, or on a full rebuild. The two
// description lines, name and class, are built on a full rebuild alone.
void UpdateHumanInfo(tclovek& human, bool full) {
    SelectionInfoState& info = SelectionInfo;
    info.inVehicle = As<tvehicle>(human.container.get()) != nullptr;
    for (int32_t k = 1; k <= InfoSkillCount; ++k) {
        for (int32_t column = 1; column <= InfoColumnCount; ++column) {
            info.skills[static_cast<size_t>(k - 1)][static_cast<size_t>(column - 1)] =
                world::HumanSkillCell(human, k, column);
        }
        info.skillLevels[static_cast<size_t>(k - 1)] = human.skillLevel[k];
    }
    const int32_t type = world::ClassTypeOfClass(human.humanClass);
    // A class type outside 1 to InfoSkillCount gives 0, so no skill row is marked as the class's
    // own.
    info.classSkill = type >= 1 && type <= InfoSkillCount ? type : 0;
    FillParameters([&](int32_t row, int32_t column) { return world::HumanInfoCell(human, row, column); });
    // The speed field is the change key for two lines, the speed line and the first attribute
    // line; defence does the same for the second attribute line below.
    if (full || human.speed != info.speed) {
        info.speed = human.speed;
        Build(info.speedLine, world::HumanSpeedLine(human));
        Build(info.attributeLines[0], world::HumanAttributeLine(human, 1));
        RequestRefresh();
    }
    if (full || human.defence != info.defence) {
        info.defence = human.defence;
        Build(info.defenceLine, world::HumanDefenceLine(human));
        Build(info.attributeLines[1], world::HumanAttributeLine(human, 2));
        RequestRefresh();
    }
    for (int32_t k = 1; k <= InfoAttackCount; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        const int32_t value = world::EffectiveHumanAttack(human, k);
        if (!full && value == info.attacks[i]) continue;
        info.attacks[i] = value;
        Build(info.attackLines[i], world::HumanAttackLine(human, k));
        RequestRefresh();
    }
    if (UpdateLivesRatio(human)) RequestRefresh();
    int32_t period = FaceBlinkPeriod;  // a setting, though nothing changes it
    // The face is blanked for the updates of one tick in each period: with a period of 10, ticks
    // 10, 20 and 30 show none. Testing for a positive period first avoids a division by zero, and
    // a period of -1 blanks nothing but asks for a refresh on each update.
    const bool blink = period > 0 && world::CurrentTick % period == 0;
    info.face = blink ? nullptr : &human;
    if (blink || period == -1) RequestRefresh();
    if (full) {
        Build(info.descriptionLines[0], world::HumanNameText(human));
        Build(info.descriptionLines[1], world::HumanClassText(human));
    }
}

// Speed and defence are kept twice: the raw field as the change key, and the effective value for
// display. Comparing the effective value with the raw field would report a change on each update
// wherever the two differ.
void UpdateVehicleInfo(tvehicle& vehicle, bool full) {
    SelectionInfoState& info = SelectionInfo;
    info.inVehicle = world::HasDriver(&vehicle);
    // The text shown so far is passed in together with the vehicle, and the result is stored
    // directly, so it does not count in linesBuilt.
    info.attributeLines[0] = world::OperatorSkillText(vehicle, info.attributeLines[0]);
    FillParameters([&](int32_t row, int32_t column) { return world::VehicleInfoCell(vehicle, row, column); });
    if (full || vehicle.speed != info.speedField) {
        info.speedField = vehicle.speed;
        info.speed = world::EffectiveVehicleSpeed(vehicle);
        Build(info.speedLine, world::VehicleSpeedLine(vehicle));
        RequestRefresh();
    }
    if (full || vehicle.defence != info.defenceField) {
        info.defenceField = vehicle.defence;
        info.defence = world::EffectiveVehicleDefence(vehicle);
        Build(info.defenceLine, world::VehicleDefenceLine(vehicle));
        RequestRefresh();
    }
    UpdateMachineAttacks(
        full, [&](int32_t k) { return world::EffectiveVehicleAttack(vehicle, k); },
        [&](int32_t k) { return world::VehicleAttackLine(vehicle, k); });
    // A change of lives asks for animation here, where the human and building updates ask for a
    // refresh.
    if (UpdateLivesRatio(vehicle)) InfoAnimate = true;
    info.face = vehicle.driver;
    // This block has to follow the speed, defence and attack checks, because a refresh raised by
    // one of them is what makes the names be built again in the same pass.
    if (world::InfoRefreshPending) {
        auto& lines = info.descriptionLines;
        Build(lines[0], world::ChassisNameText(vehicle));
        Build(lines[1], world::EngineNameText(vehicle));
        Build(lines[2], world::WeaponNameText(vehicle));
        // The old line is an input of the new text; the argument is worked out before Build
        // replaces the line, so reading and writing the same entry is in order.
        Build(lines[3], world::ControlStateText(vehicle, lines[3]));
        Build(lines[4], world::OperatorText(vehicle, lines[4]));
    }
}

// The order of the steps matters: the description lines are rebuilt if a refresh is pending when
// their block is reached, which includes one raised by the attack lines above, but not one raised
// by the lives or the activity below.
void UpdateBuildingInfo(tbuilding& building, bool full) {
    SelectionInfoState& info = SelectionInfo;
    FillParameters([&](int32_t row, int32_t column) { return world::BuildingInfoCell(building, row, column); });
    UpdateMachineAttacks(
        full, [&](int32_t k) { return world::EffectiveBuildingAttack(building, k); },
        [&](int32_t k) { return world::BuildingAttackLine(building, k); });
    if (world::InfoRefreshPending) {
        auto& lines = info.descriptionLines;
        Build(lines[0], world::BuildingKindText(building));
        Build(lines[1], world::BuildingWeaponText(building));
        Build(lines[2], world::BuildingCrewText(building));
        // A building fills three description lines; the last two, which a vehicle uses for its
        // control state and operator, are emptied.
        lines[3].clear();
        lines[4].clear();
    }
    if (UpdateLivesRatio(building)) RequestRefresh();
    const int32_t work = building.activityValue2;
    // Progress is measured against the previous update. With an activity running, a work value
    // going from 40 to 41 asks for animation; with activity 0 the same step is merely stored.
    if (building.activity != 0 && work != info.workValue) InfoAnimate = true;
    info.workValue = work;
    if (building.activity != info.activity) {
        info.activity = building.activity;
        RequestRefresh();
    }
}

}  // namespace

// Without a MainSelected the selected records of the table compete, dead ones included. A human is
// replaced by the next selected object whatever its kind, and the first non-human then stays:
// humans in slots 3 and 5 with vehicles in 8 and 9 give 8, while the two humans alone give 5, the
// later one.
tmapobject* InfoSubject() {
    tmapobject* subject = world::MainSelectedObject.get();
    if (subject == nullptr) {
        for (tmapobject& object : world::TableObjects()) {
            if (!(object.placed || object.deadRecord) || !object.selected) continue;
            if (subject == nullptr || subject->kind == ObjectKind::Human) subject = &object;
        }
    }
    return HoldsItsSlot(subject) ? subject : nullptr;
}

// Runs in a fixed order: find the subject, start afresh if it changed, merge the refresh flags,
// then let the update for its kind compare and build. An object that is no human, vehicle or
// building gets its id, kind and category but no lines.
void UpdateSelectionInfo() {
    tmapobject* subject = InfoSubject();
    // This is a reference to the flag in world, so setting full to false below uses up the request
    // for a full rebuild.
    bool& full = world::InfoFullRefreshPending;
    SelectionInfoState& info = SelectionInfo;
    if (!(info.subjectRecord == subject)) {
        // A new subject: nothing of the last one is kept (every line is built again below).
        const int64_t built = info.linesBuilt;
        // The reset would also clear the build counter, which is meant to run on across subjects,
        // so it is saved and put back.
        info = {};
        info.linesBuilt = built;
        info.subjectRecord = subject;
        full = true;
    }
    // Merged before the kind updates run, since the vehicle and building description lines are
    // built on this flag. It also covers the change to no subject, so that the emptied panel is
    // drawn.
    world::InfoRefreshPending = world::InfoRefreshPending || full;
    // Animation is asked for anew by each update, unlike the refresh flag, which stays raised from
    // pass to pass.
    InfoAnimate = false;
    if (subject == nullptr) {
        info.subject = 0;
        info.kind = 0;
        InfoObjectCategory = 0;
        full = false;
        return;
    }
    info.subject = subject->id;
    info.kind = subject->kind;
    InfoObjectCategory = shell::GetObjectCategory(subject);
    if (tclovek* human = As<tclovek>(subject)) {
        UpdateHumanInfo(*human, full);
    } else if (tvehicle* vehicle = As<tvehicle>(subject)) {
        UpdateVehicleInfo(*vehicle, full);
    } else if (tbuilding* building = As<tbuilding>(subject)) {
        UpdateBuildingInfo(*building, full);
    }
    full = false;
}

// ---------------------------------------------------------------------------------------------------------------
// The acting object and its prediction

ActingFlags Acting;
world::IndexedArray<PredictedTech, 1, world::TechnologyCount> PredictedTechState;
uint8_t WantedPanelCategory = 0;

namespace {

// The values of the common part: the hashed ones as one list, then the display state beside them. The order queue,
// the make-way requests, the pictures and the sound ids stay the scratch record's own (empty).
void CopyCommonPart(tmapobject& to, const tmapobject& from) {
    // Tying both records through the same field list makes one tuple assignment copy field by
    // field, with no chance of pairing different members.
    const auto tie = [](auto&... fields) { return std::tie(fields...); };
    world::CommonHashedFields(to, tie) = world::CommonHashedFields(from, tie);
    const auto display = [](auto& r) {
        return std::tie(r.completedAt, r.alertUntilMs, r.hitFlashMs, r.selected, r.selectMarks, r.changed,
                        r.becameMainTick, r.screenX, r.screenY, r.aimX, r.aimY, r.aimZ, r.aimTick);
    };
    display(to) = display(from);
    // The copy must not point into the real object's order nodes. PredictOrders therefore walks
    // the queue of Predicted.source, the real object, and not that of the copy.
    to.orders = nullptr;
    to.ordersTail = nullptr;
    to.request = nullptr;
    to.serveFor = nullptr;
}

// The scratch record is reused from frame to frame, so a field of this kind that is left off the
// list keeps whatever an earlier use left there. A new member that the icon rules or the
// prediction read has to be added here. The container copied is still the real one until the
// caller links it to a copy.
void CopyKindPart(tclovek& to, const tclovek& from) {
    const auto fields = [](auto& c) {
        return std::tie(c.name, c.gender, c.humanClass, c.attributes, c.skillLevel, c.baseSkill, c.experience,
                        c.skillLimit, c.lastMission, c.skinColor, c.hairColor, c.headCode, c.headVariant, c.importance,
                        c.faceSource, c.galleryName, c.faceIndex, c.faceSeed, c.workRate, c.container, c.crawl,
                        c.cargoMaterial, c.cargoAmount, c.other1, c.chargeMarker, c.aggressivity, c.apemanParams,
                        c.animLegs, c.other2, c.protectedIn, c.stepAnimation, c.taskDelay, c.remoteCount, c.tamer,
                        c.leapState, c.speaker, c.voice, c.selectedAttack, c.sleepTicks, c.other3);
    };
    fields(to) = fields(from);
}

// As for the human, this list decides what the prediction sees of a vehicle. The driver is copied
// as a reference to the real human, and MakeActingObject replaces it with the human's copy.
void CopyKindPart(tvehicle& to, const tvehicle& from) {
    const auto fields = [](auto& v) {
        return std::tie(v.chassis, v.engine, v.control, v.weapon, v.vehicleType, v.movementType, v.turnTicks,
                        v.rotateType, v.driver, v.driverLockTick, v.remoteOperator, v.hullAngle, v.cargoTotal, v.cargo,
                        v.fuel, v.fuelCapacity, v.outOfFuel, v.turretSlots, v.mountAngle, v.mountOffsetA,
                        v.mountOffsetB, v.treeFlag, v.animFlag, v.anim, v.lean, v.weaponDestDir, v.smokeIntensity,
                        v.smokeRing, v.smokeStart, v.smokeCount);
    };
    fields(to) = fields(from);
}

// The occupants copied here are still the real humans; OccupantCopy makes a copy of the first one
// when an order needs it to act.
void CopyKindPart(tbuilding& to, const tbuilding& from) {
    const auto fields = [](auto& b) {
        return std::tie(b.buildingType, b.level, b.baseNumber, b.mason, b.occupantCount, b.occupants, b.entrances,
                        b.ring, b.isLab, b.labPartA, b.labPartADir, b.labPartAHex, b.labPartB, b.labPartBDir,
                        b.labPartBHex, b.extensionSlots, b.userInterface, b.research, b.researchTech, b.suspend,
                        b.turretWeapon, b.firing, b.buildingMaterial, b.teleportExitX, b.teleportExitY, b.dismantle,
                        b.initialLives, b.lowPowerMark, b.advantage, b.name, b.lastSoundActivity);
    };
    fields(to) = fields(from);
}

template <class T>
T* CopyInto(const world::Ref<T>& scratch, const T& from) {
    T* to = scratch.get();
    // Asking for a copy of the scratch record itself returns it untouched, with the changes played
    // so far. Without a scratch record there is no copy, and the callers get null.
    if (to == nullptr || to == &from) return to;
    CopyCommonPart(*to, from);
    CopyKindPart(*to, from);
    return to;
}

// The copies this frame's prediction uses (nil: not in use), the acting one among them, and the real object whose
// queue is played.
struct PredictionState {
    tclovek* human = nullptr;
    tvehicle* vehicle = nullptr;
    tbuilding* building = nullptr;
    tmapobject* acting = nullptr;
    world::ObjectRef source;
};
// There is one scratch record per kind, so copying a second human, vehicle or building replaces
// the first, and pointers to the earlier copy then show the new object.
PredictionState Predicted;

// The three helpers record which copies are in use, because later steps tell a copy from a real
// object by comparing with Predicted. A null argument leaves the recorded copy as it was.
tclovek* HumanCopy(const tclovek* human) {
    if (human == nullptr) return nullptr;
    return Predicted.human = As<tclovek>(CopyForPrediction(human));
}
tvehicle* VehicleCopy(const tvehicle* vehicle) {
    if (vehicle == nullptr) return nullptr;
    return Predicted.vehicle = As<tvehicle>(CopyForPrediction(vehicle));
}
tbuilding* BuildingCopy(const tbuilding* building) {
    if (building == nullptr) return nullptr;
    return Predicted.building = As<tbuilding>(CopyForPrediction(building));
}

// Keeps the acting copy, the icon prototypes' current object and the three kind flags in step. The
// readiness flags are not touched, so a caller that changes who acts must also set them, usually
// through TakeReadiness.
void SetActing(tmapobject* object) {
    Predicted.acting = object;
    world::IconPrototypes.current = object;
    const uint8_t kind = object != nullptr ? object->kind : uint8_t{ObjectKind::None};
    Acting.human = kind == ObjectKind::Human;
    Acting.vehicle = kind == ObjectKind::Vehicle;
    Acting.building = kind == ObjectKind::Building;
}

// An object counts as armed when its shotKind is not 0.
void TakeReadiness(const tmapobject& object) {
    Acting.operational = world::IsOperational(&object);
    Acting.armed = object.shotKind != 0;
}

// Relies on the extension kinds being numbered without a gap or a stranger between ExtTrack and
// ExtLaser.
bool IsExtensionKind(int32_t kind) {
    return kind >= world::BuildingKind::ExtTrack && kind <= world::BuildingKind::ExtLaser;
}

// Steps 1 to 3 of the acting object: the copy of MainSelected and of what it is linked to, and who acts.
void MakeActingObject() {
    // Links the copies to each other, so that playing an order changes the pair together. A human
    // in a vehicle hands over to the vehicle, whose queue is then the one played; a human in a
    // building goes on acting for now, with its own queue, and UpdateIconStates gives the building
    // the turn after the prediction.
    tmapobject* main = world::MainSelectedObject.get();
    tmapobject* acting = CopyForPrediction(main);
    Predicted.source = acting != nullptr ? main : nullptr;
    if (tclovek* human = As<tclovek>(acting)) {
        Predicted.human = human;
        tmapobject* container = human->container.get();
        if (tbuilding* building = BuildingCopy(As<tbuilding>(container))) {
            // The selected human is made the sole counted occupant, in entry 1, where OccupantCopy
            // looks. Other people inside take no part in the prediction.
            building->occupantCount = 1;
            building->occupants[1] = human;
            human->container = building;
            Acting.buildingSelected = true;
        } else if (tvehicle* vehicle = VehicleCopy(As<tvehicle>(container))) {
            vehicle->driver = human;
            human->container = vehicle;
            acting = vehicle;
            // The source changes to the real vehicle, still held in container, because
            // human->container already points to the copy.
            Predicted.source = container;
        }
    } else if (tvehicle* vehicle = As<tvehicle>(acting)) {
        Predicted.vehicle = vehicle;
        // Both directions of the link are set: a driver whose container stayed the real vehicle
        // would not be seen as sitting in the copy when ActOutside compares them.
        if (tclovek* driver = HumanCopy(vehicle->driver.get())) {
            vehicle->driver = driver;
            driver->container = vehicle;
        }
    } else if (tbuilding* building = As<tbuilding>(acting)) {
        Predicted.building = building;
        Acting.buildingSelected = building->selected;
    }
    SetActing(acting);
    if (acting == nullptr) return;
    TakeReadiness(*acting);
    // A linked extension hands over to its factory.
    tbuilding* building = As<tbuilding>(acting);
    if (building == nullptr || !IsExtensionKind(world::ObjectBuildingKind(building))) return;
    // The link has to be read before the next copy: the factory is copied into the same scratch
    // record that holds the extension, so from then on building shows the factory's values.
    tbuilding* factory = building->extensionOf().get();
    if (factory == nullptr) return;
    BuildingCopy(factory);
    Predicted.source = factory;
    SetActing(Predicted.building);
    TakeReadiness(*Predicted.building);
    // Replaces the readiness just taken from the copy: the real factory must be operational and
    // finished. The armed flag from TakeReadiness stays.
    Acting.operational = world::IsOperational(factory) && !world::IsUnderConstruction(factory);
    Acting.buildingSelected = Predicted.building->selected;
}

void MarkResearched(int32_t technology) {
    // The number comes from order parameters or a building's field, so it is checked before it
    // indexes the table. The mark goes to this pass's prediction and leaves the side's real
    // technologies alone.
    if (technology >= 1 && technology <= world::TechnologyCount) PredictedTechState[technology].researched = true;
}

// The human copy takes the place of the building's first occupant, when that is a human (a real one is copied).
tclovek* OccupantCopy(const tbuilding& building) {
    // A copy made here is not linked: its container is still the real building, which is why
    // ActOutside compares before it changes a container.
    if (building.occupantCount < 1) return nullptr;
    tclovek* occupant = building.occupants[1].get();
    if (occupant == nullptr) return nullptr;
    return occupant == Predicted.human ? occupant : HumanCopy(occupant);
}

// The human leaves its container and acts, outside.
void ActOutside(tclovek& human) {
    // Only a container that is the copy is emptied; the occupant of a selected building can still
    // point to the real one, whose count must not change. The second test rules out the case where
    // both sides are null, as for a human in a vehicle with no building copied.
    if (tbuilding* building = As<tbuilding>(human.container.get()); building == Predicted.building && building) {
        building->occupantCount = 0;
    }
    if (tvehicle* vehicle = As<tvehicle>(human.container.get()); vehicle == Predicted.vehicle && vehicle) {
        vehicle->driver = nullptr;
    }
    human.container = nullptr;
    SetActing(&human);
}

// The human enters the building (a copy), as its only occupant; it is not operational inside.
void EnterBuilding(tclovek& human, const tbuilding& target) {
    // The target is copied over a building copied before, so after entering two buildings in turn
    // the copy shows the second.
    tbuilding* building = BuildingCopy(&target);
    if (building == nullptr) return;
    building->occupantCount = 1;
    building->occupants[1] = &human;
    human.container = building;
    SetActing(&human);
    Acting.operational = false;
}

// A human holds one material, and a new load replaces the old; a vehicle adds to what it has. Two
// depot orders in one queue leave a human with humanAmount but a vehicle with twice vehicleAmount
// more. Materials outside 1 to 4 change nothing, which keeps the cargo index in range.
void Carry(tmapobject& acting, int32_t material, int32_t humanAmount, int32_t vehicleAmount) {
    if (material < 1 || material > 4) return;
    if (tclovek* human = As<tclovek>(&acting)) {
        human->cargoMaterial = material;
        human->cargoAmount = humanAmount;
    } else if (tvehicle* vehicle = As<tvehicle>(&acting)) {
        vehicle->cargo[material] += vehicleAmount;
        vehicle->cargoTotal += vehicleAmount;
    }
}

// For a vehicle the amounts and their total are cleared together, since Carry raises both and they
// have to agree.
void DropCargo(tmapobject& acting) {
    if (tclovek* human = As<tclovek>(&acting)) {
        human->cargoMaterial = 0;
        human->cargoAmount = 0;
    } else if (tvehicle* vehicle = As<tvehicle>(&acting)) {
        vehicle->cargo.Fill(0);
        vehicle->cargoTotal = 0;
    }
}

// The new type is looked up for the building's nation and written to the copy, so a second upgrade
// in the queue starts from the type the first one left. The upgrade is dropped for a type outside
// the table, a negative upgradedTo, or a nation without that type.
void Upgrade(tbuilding& building, int32_t labPartKind) {
    const int32_t type = building.buildingType;
    if (type < 1 || type > world::MaxBuilding) return;
    const int32_t upgradedTo = world::DefBuildings.building[static_cast<size_t>(type)].upgradedTo;
    if (upgradedTo < 0) return;
    const int32_t newType = world::FindBuildingTypeOfNation(upgradedTo, building.nation);
    if (newType == 0) return;
    building.buildingType = static_cast<uint8_t>(newType);
    const auto partType = static_cast<uint8_t>(world::FindBuildingTypeOfNation(labPartKind, building.nation));
    // The step decides which slot the ordered part takes: an upgrade to LabHalf fills part A, one
    // to LabFull part B.
    if (upgradedTo == world::BuildingKind::LabHalf) building.labPartA = partType;
    if (upgradedTo == world::BuildingKind::LabFull) building.labPartB = partType;
}

// What one of the acting object's orders changes on the copies.
void PlayOrder(const OrderNode& order) {
    // The acting object is read again for each order, because an earlier one may have passed the
    // role on: after a human boards a vehicle, the next order is played on that vehicle. At most
    // one of the three typed pointers below is set.
    tmapobject* acting = Predicted.acting;
    if (acting == nullptr) return;
    tclovek* human = As<tclovek>(acting);
    tvehicle* vehicle = As<tvehicle>(acting);
    tbuilding* building = As<tbuilding>(acting);
    tmapobject* target = order.target.get();
    switch (order.letter) {
        case '!':
            if (human != nullptr) {
                int32_t humanClass = order.param1;
                // The class is checked against the container the human has at this point of the
                // queue, so an earlier order to enter a building counts.
                if (world::CanTrainClass(human, human->container.get(), humanClass)) {
                    human->humanClass = static_cast<uint8_t>(humanClass);
                }
            }
            break;
        case '*':
            if (human != nullptr) human->chargeMarker = 0;
            break;
        // Moving matters here just for someone inside a building: the human, or the first occupant
        // when the building acts, steps out and takes over the commands. A human already outside
        // and a vehicle are left as they are.
        case 'M':
            if (human != nullptr && As<tbuilding>(human->container.get()) != nullptr) {
                ActOutside(*human);
                Acting.operational = true;
            } else if (building != nullptr) {
                if (tclovek* occupant = OccupantCopy(*building)) {
                    ActOutside(*occupant);
                    TakeReadiness(*occupant);
                }
            }
            break;
        case 'p':
            if (human != nullptr && order.param1 == 1) human->chargeMarker = PredictedChargeMarker;
            break;
        case '<': Carry(*acting, order.param1, PredictedHumanLoad, PredictedDepotLoad); break;
        case 'C':
        case 's':
            // The crate is looked up on the map as it is now; if none lies on the hex, nothing is
            // loaded.
            if (const auto* crate = As<world::tcrate>(world::OccupantAt(order.x, order.y))) {
                Carry(*acting, crate->material, PredictedHumanLoad, PredictedCrateLoad);
            }
            break;
        case 'E':
            if (human != nullptr && As<tvehicle>(target) != nullptr) {
                tvehicle* boarded = VehicleCopy(As<tvehicle>(target));
                if (boarded == nullptr) break;
                boarded->driver = human;
                // The vehicle takes over the side of the human who boards it, as the prediction
                // goes on with the vehicle as the acting object.
                boarded->side = human->side;
                human->container = boarded;
                SetActing(boarded);
                TakeReadiness(*boarded);
            }
            break;
        case 'O':
            if (human != nullptr) {
                human->cargoMaterial = 0;
                human->cargoAmount = 0;
            }
            break;
        case 'U':
            if (vehicle != nullptr && vehicle->driver.get() != nullptr) {
                // A driver that is already the copy is used as it stands. One still pointing to
                // the real human is copied first, so that stepping out does not change the real
                // driver.
                tclovek* driver =
                    vehicle->driver.get() == Predicted.human ? Predicted.human : HumanCopy(vehicle->driver.get());
                ActOutside(*driver);
                TakeReadiness(*driver);
            }
            break;
        case 'W':
            if (building != nullptr) {
                // The weapon is the part of param2 above its low byte: 1290 is 5 * 256 + 10 and
                // gives weapon 5.
                building->turretWeapon = static_cast<uint8_t>(order.param2 / 256);
                Acting.armed = true;
            }
            break;
        case 'b':
            if (building != nullptr) Upgrade(*building, order.param1);
            break;
        case 'e':
            if (const tbuilding* into = As<tbuilding>(target)) {
                if (human != nullptr) {
                    EnterBuilding(*human, *into);
                } else if (building != nullptr) {
                    // A building that acts sends its first occupant, so after this order the human
                    // acts, inside the copy of the target.
                    if (tclovek* occupant = OccupantCopy(*building)) EnterBuilding(*occupant, *into);
                }
            }
            break;
        case 'i':
            if (building != nullptr) MarkResearched(order.param1);
            break;
        case 'm':
        case 'v': DropCargo(*acting); break;
        case 'u':
        case 131:
            if (human != nullptr && As<tbuilding>(human->container.get()) != nullptr) {
                ActOutside(*human);
                // Set directly because EnterBuilding clears the flag; without this a human that
                // entered and left within one queue would stay not operational.
                Acting.operational = true;
            } else if (building != nullptr) {
                if (tclovek* occupant = OccupantCopy(*building)) {
                    ActOutside(*occupant);
                    Acting.operational = true;
                }
            }
            break;
        default: break;
    }
}

// The path entries of an order, of the acting object or of another one.
void AddOrderPath(const OrderNode& order) {
    // Orders fall into groups: those that prefer the target and fall back to the hex, those that
    // use the hex, and those that use the target. Null targets and unusable hexes need no test
    // here, as AddPathObject and AddPathHex drop them.
    tmapobject* target = order.target.get();
    switch (order.letter) {
        case '6':
        case 'A':
        case 'G':
        case 'M':
        case 'T':
        case 'a':
        case 'n':
        case 'p':
        case '}':
            if (target != nullptr) {
                AddPathObject(target);
            } else {
                AddPathHex(order.x, order.y);
            }
            break;
        case '%':
        case '&':
        case 'B':
        case 'L':
        case 'g':
        case 124:
        case 'C':
        case 's': AddPathHex(order.x, order.y); break;
        case '<':
        case 'O':
        case 'm':
        case 'v':
        case 'Q':
        case 'V':
        case 'X':
        case 'Y':
        case 'h':
        case 'k':
        case 'l':
        case 'o':
        case 'r':
        case 't': AddPathObject(target); break;
        case 'E':
            // A target that is not a vehicle is passed over, matching PlayOrder, which boards
            // vehicles only.
            if (As<tvehicle>(target) != nullptr) AddPathObject(target);
            break;
        case 'e':
            if (As<tbuilding>(target) != nullptr) AddPathObject(target);
            break;
        case 'q':
            AddPathObject(target);
            // A teleport adds two entries, itself and its exit hex, so that the path goes on from
            // where the unit comes out.
            if (const tbuilding* teleport = As<tbuilding>(target); teleport != nullptr && world::IsTeleport(teleport)) {
                AddPathHex(teleport->teleportExitX, teleport->teleportExitY);
            }
            break;
        default: break;
    }
}

// The acting object's current activity, finished on the copies.
void FinishActivity(tmapobject& acting) {
    // Queued orders come after the present activity, so its result is put on the copies before the
    // first order is played: the new class of a retraining human, the technology of a research, or
    // the readiness of a finished building.
    tclovek* human = As<tclovek>(&acting);
    tbuilding* building = As<tbuilding>(&acting);
    if (acting.activity == world::actRetrain && human != nullptr) {
        const int32_t humanClass = human->other1;
        human->humanClass = static_cast<uint8_t>(humanClass);
        if (humanClass >= 1 && humanClass <= world::MaxClass) {
            const world::tdefclass& rules = world::DefHuman.humanClass[static_cast<size_t>(humanClass)];
            // The shot kind follows the new class's first attack; a class without attacks gets 0,
            // which TakeReadiness takes as unarmed.
            human->shotKind = rules.attackCount >= 1 ? rules.attacks[0].anim[1] : 0;
        }
    } else if (acting.activity == world::actResearch && building != nullptr) {
        MarkResearched(building->researchTech);
    } else if (acting.activity == world::actUnderConstruction && building != nullptr) {
        Acting.operational = true;
    }
    // Cleared for other activities too, so the copy counts as idle when the queue begins.
    acting.activity = 0;
}

bool CanBeEntered(const tbuilding& building) {
    // The type is checked before it indexes the rules table; a building type without room for
    // humans cannot be entered.
    const int32_t type = building.buildingType;
    return type >= 1 && type <= world::MaxBuilding &&
           world::DefBuildings.building[static_cast<size_t>(type)].humans > 0;
}

// The paths of the other objects with given orders.
void AddOtherPaths(const tmapobject* main) {
    for (tmapobject& object : world::TableObjects()) {
        // MainSelected and the source of the played queue can differ, as with a driver and the
        // vehicle, and both are left out here so that the queue played above is not listed again.
        if (&object == main || Predicted.source == &object) continue;
        if (!object.placed || object.orders == nullptr || !object.planFlag) continue;
        // Side 0 as the player side lifts the restriction, and the paths of all sides are listed.
        if (world::PlayerSide != 0 && !world::IsPlayerTeamSide(object.side)) continue;
        const tbuilding* building = As<tbuilding>(&object);
        if (building != nullptr && !CanBeEntered(*building)) continue;
        if (const tclovek* human = As<tclovek>(&object); human != nullptr && As<tvehicle>(human->container.get())) {
            continue;
        }
        // The marker goes in before it is known whether an order adds an entry;
        // DropTrailingRestart takes it out again when none does.
        AddPathRestart(object);
        // A selected building of the player's own side also contributes its research, running and
        // queued, to the predicted technologies, so several selected labs are foreseen together.
        const bool ownLab = building != nullptr && object.selected && world::IsPlayerSideObject(&object);
        for (const OrderNode* order = object.orders; order != nullptr; order = order->next) {
            AddOrderPath(*order);
            if (ownLab && order->letter == 'i') MarkResearched(order->param1);
        }
        if (ownLab && object.activity == world::actResearch) MarkResearched(building->researchTech);
        // A repeating queue leads back to the object, which closes the drawn path.
        if (object.orders->repeat) AddPathObject(&object);
        DropTrailingRestart();
    }
}

}  // namespace

// Picks the scratch record by kind; anything else, such as a crate, gives null. Each call for a
// kind overwrites the previous copy of that kind, except when it is given the copy itself.
tmapobject* CopyForPrediction(const tmapobject* object) {
    if (const tclovek* human = As<tclovek>(object)) return CopyInto(world::IconPrototypes.human, *human);
    if (const tvehicle* vehicle = As<tvehicle>(object)) return CopyInto(world::IconPrototypes.vehicle, *vehicle);
    if (const tbuilding* building = As<tbuilding>(object)) return CopyInto(world::IconPrototypes.building, *building);
    return nullptr;
}

void PredictOrders() {
    // Only the copies this frame's UpdateIconStates made are played (a world reset since frees them).
    if (Predicted.acting != world::IconPrototypes.current.get() || !Predicted.source) Predicted = {};
    tmapobject* acting = Predicted.acting;
    // For a MainSelected of a foreign team neither its queue nor the other objects' paths are
    // added.
    if (acting != nullptr && world::PlayerSide != 0 && !world::IsPlayerTeamSide(acting->side)) return;
    const tmapobject* main = world::MainSelectedObject.get();
    if (acting != nullptr) {
        FinishActivity(*acting);
        // The queue stays that of the source even when an order makes another object act. The path
        // takes its entries from the real targets.
        for (const OrderNode* order = Predicted.source->orders; order != nullptr; order = order->next) {
            PlayOrder(*order);
            AddOrderPath(*order);
        }
        if (main != nullptr && main->orders != nullptr && main->orders->repeat) AddPathObject(main);
    }
    // Marks where the own entries end and those of other objects begin, so the own path has to be
    // complete before AddOtherPaths appends.
    render::OrderPathList.ownCount = render::OrderPathList.count;
    AddOtherPaths(main);
}

// The order of the steps is binding: the copies are made first, the technologies loaded and the
// path reset, and then the prediction changes both. The panel category and icon rules come last,
// as they depend on who acts in the end.
void UpdateIconStates() {
    Predicted = {};
    Acting = {};
    Acting.shift = engine::CurrentCursorInput().KeyDown(ShiftVirtualKey);
    MakeActingObject();
    const tmapobject* acting = Predicted.acting;
    const int32_t side = acting != nullptr ? acting->side : world::PlayerSide;
    for (int32_t t = 1; t <= world::TechnologyCount; ++t) {
        const world::TechState& state = world::SideTechState[t][side];
        // Starts each pass from the real state of the acting side, or of the player's side when
        // nothing acts; this also wipes the researches predicted by the previous pass.
        PredictedTechState[t] = {state.enabled != 0, state.researched != 0};
    }
    // Has to follow MakeActingObject, since the path's head takes its id from the current
    // prototype.
    ResetOrderPath();
    if (Acting.shift) PredictOrders();
    tclovek* human = Predicted.human;
    // Whoever is still inside the building copy, with or without a prediction, lets the building
    // act, so its commands are the ones offered.
    if (human != nullptr && Predicted.building != nullptr && human->container == Predicted.building) {
        tbuilding& building = *Predicted.building;
        SetActing(&building);
        // With Shift the building's present activity counts as over, as in FinishActivity, which
        // reached only the object acting at the start.
        if (Acting.shift) building.activity = 0;
        TakeReadiness(building);
        Acting.buildingSelected = building.selected;
    }
    WantedPanelCategory = shell::GetObjectCategory(Predicted.acting);
    ApplyIconRules();
}

// Passes on the results already worked out and predicts nothing itself, so running it again alone
// uses the flags and category of the last UpdateIconStates.
void ApplyIconRules() {
    IconRuleInput input;
    input.mode = GameInput.inputMode;
    input.operational = Acting.operational;
    input.armed = Acting.armed;
    input.buildingSelected = Acting.buildingSelected;
    input.shift = Acting.shift;
    input.predictedTech = &PredictedTechState;
    input.infoSubject = InfoSubject();
    input.copyForPrediction = &CopyForPrediction;
    UpdateCommandIconStates(input, WantedPanelCategory);
}

void ResetOrderPath() {
    render::OrderPathState& path = render::OrderPathList;
    const tmapobject* acting = world::IconPrototypes.current.get();
    // In an entry the first number tells its type: -1 an object with its id second, -2 or -3 the
    // start of another object's path, otherwise a hex column with its row. The head has id 0 when
    // nothing acts.
    path.head = {-1, acting != nullptr ? acting->id : 0};
    path.count = 0;
    path.ownCount = 0;
}

void AddPathObject(const tmapobject* object) {
    render::OrderPathState& path = render::OrderPathList;
    // A full list drops further entries silently. The slot test refuses null, and also a record
    // that is not in the table, whose id would lead the drawing to something else.
    if (path.count >= render::OrderPathSize || !HoldsItsSlot(object) || object->kind == ObjectKind::Crate) return;
    path.entries[static_cast<size_t>(path.count++)] = {-1, object->id};
}

void AddPathHex(int32_t x, int32_t y) {
    render::OrderPathState& path = render::OrderPathList;
    // The hex (0, 0) is refused even where it would lie on the map, so an order carrying zero
    // coordinates adds no point.
    if (path.count >= render::OrderPathSize || !world::IsHexOnMap(x, y) || (x == 0 && y == 0)) return;
    path.entries[static_cast<size_t>(path.count++)] = {x, y};
}

void AddPathRestart(const tmapobject& object) {
    render::OrderPathState& path = render::OrderPathList;
    if (path.count >= render::OrderPathSize) return;
    // The marker tells a selected object (-2) from one that is not (-3) and carries its id as the
    // start of the path.
    path.entries[static_cast<size_t>(path.count++)] = {object.selected ? -2 : -3, object.id};
}

// Takes off a marker that no entry followed, so the list does not end in an empty path.
void DropTrailingRestart() {
    render::OrderPathState& path = render::OrderPathList;
    if (path.count == 0) return;
    const int32_t a = path.entries[static_cast<size_t>(path.count - 1)].a;
    if (a == -2 || a == -3) --path.count;
}

// ---------------------------------------------------------------------------------------------------------------
// The factory choice lists

FactoryChoiceListsState FactoryChoiceLists;

namespace {

// The nation whose controls of TECHNOLOGY 3 its factories offer.
constexpr int32_t Technology3ControlNation = 2;
// A weapon made in the extension of kind 25 also needs one of kind 18.
constexpr int32_t KindNeedingSecondExtension = 25;
constexpr int32_t SecondExtensionKind = 18;

// These kinds get the four part lists; turret kinds get the weapon list alone.
bool IsFactoryKind(int32_t kind) {
    return kind == world::BuildingKind::Workshop || kind == world::BuildingKind::Factory;
}
bool IsTurretKind(int32_t kind) {
    return kind == world::BuildingKind::Bunker || kind == world::BuildingKind::Turret;
}

// Technology 0 means that the part needs none.
bool Researched(const tbuilding& building, int32_t technology) {
    return technology == 0 || world::SideHasTechnology(building.side, technology);
}

// A part the building may make: its technology researched and its extension there.
bool Makes(const tbuilding& building, int32_t technology, int32_t producedIn) {
    return Researched(building, technology) && world::FactoryHasExtension(&building, producedIn);
}

// The entry keeps the part's number in the rules table beside its label, because parts left out
// make the position in the list differ from it. Beyond MaxChoiceEntries further parts are dropped.
void Add(FactoryChoiceEntries& list, const std::string& label, int32_t index) {
    if (static_cast<int32_t>(list.entries.size()) >= MaxChoiceEntries) return;
    list.entries.push_back({platform::AnsiToUtf16(world::PickLanguageText(label)), index});
}

// The choice of each list becomes the entry of the part the building has chosen (1 when none is).
void ChooseTheBuildingsParts(const tbuilding& building) {
    for (int32_t k = 0; k < ChoiceListCount; ++k) {
        FactoryChoiceEntries& list = FactoryChoiceLists.lists[static_cast<size_t>(k)];
        // Choices count from 1. For parts 2, 5 and 7 with 5 stored in the building the choice
        // becomes 2; a stored part that is not on offer leaves it at 1.
        list.choice = 1;
        for (size_t i = 0; i < list.entries.size(); ++i) {
            if (list.entries[i].index == building.userInterface[k + 1]) list.choice = static_cast<int32_t>(i) + 1;
        }
    }
}

// Walks the four rules tables from entry 1, passing over unnamed ones, and keeps the parts whose
// technology the side has and whose extension the factory has. Chassis and weapons must also be of
// the building's nation, engines and most controls need not.
void FillFactoryLists(const tbuilding& building) {
    auto& lists = FactoryChoiceLists.lists;
    const world::tdefvehicles& rules = world::DefVehicles;
    for (int32_t c = 1; c <= world::MaxChassis; ++c) {
        const world::tdefchassis& chassis = rules.chassis[static_cast<size_t>(c)];
        if (!chassis.name.empty() && chassis.nation == building.nation &&
            Makes(building, chassis.technology, chassis.producedIn)) {
            Add(lists[ChoiceList::Chassis], chassis.name, c);
        }
    }
    for (int32_t e = 1; e <= world::MaxEngine; ++e) {
        const world::tdefengine& engine = rules.engine[static_cast<size_t>(e)];
        if (!engine.name.empty() && Makes(building, engine.technology, engine.producedIn)) {
            Add(lists[ChoiceList::Engines], engine.name, e);
        }
    }
    // A factory that can make no engine still gets one entry, so this list has something to
    // choose; NoEngineIndex is then what is written to the building.
    if (lists[ChoiceList::Engines].entries.empty()) {
        lists[ChoiceList::Engines].entries.push_back({core::GetText(NoEngineText), NoEngineIndex});
    }
    for (int32_t k = 1; k <= world::MaxControl; ++k) {
        const world::tdefcontrol& control = rules.control[static_cast<size_t>(k)];
        if (control.name.empty() || !Makes(building, control.technology, control.producedIn)) continue;
        if (control.technology == 3 && building.nation != Technology3ControlNation) continue;
        Add(lists[ChoiceList::Controls], control.name, k);
    }
    for (int32_t w = 1; w <= world::MaxWeapon; ++w) {
        const world::tdefweapon& weapon = rules.weapon[static_cast<size_t>(w)];
        if (weapon.name.empty() || weapon.nation != building.nation ||
            !Makes(building, weapon.technology, weapon.producedIn)) {
            continue;
        }
        if (weapon.producedIn == KindNeedingSecondExtension &&
            !world::FactoryHasExtension(&building, SecondExtensionKind)) {
            continue;
        }
        Add(lists[ChoiceList::Weapons], weapon.name, w);
    }
}

void FillTurretList(const tbuilding& building) {
    FactoryChoiceEntries& list = FactoryChoiceLists.lists[ChoiceList::Weapons];
    for (int32_t w = 1; w <= world::MaxWeapon; ++w) {
        const world::tdefweapon& weapon = world::DefVehicles.weapon[static_cast<size_t>(w)];
        if (weapon.name.empty() || weapon.nation != building.nation) continue;
        // A weapon is offered when its attack reaches beyond range 1 or its sight is negative; one
        // with range 1 and sight 5 is left out.
        const bool reaches = (weapon.hasAttack && weapon.attack.range > 1) || weapon.sight < 0;
        // A turret has no extensions of its own to ask, so the test is whether its base has a
        // factory with the needed one.
        if (reaches && Researched(building, weapon.technology) &&
            world::BaseHasFactoryWith(building.baseNumber, weapon.producedIn, building.nation)) {
            Add(list, weapon.name, w);
        }
    }
}

}  // namespace

// A human hands over to whatever contains it, and an extension to its factory, which is null while
// it is not linked. Containers that are neither factory nor turret are sorted out by
// UpdateFactoryChoices.
world::tmapobject* FactoryChoiceOwnerOf(world::tmapobject* main) {
    if (world::tclovek* human = world::As<world::tclovek>(main); human != nullptr && human->container) {
        return human->container.get();
    }
    if (tbuilding* building = world::As<tbuilding>(main);
        building != nullptr && building->buildingType >= 1 && building->buildingType <= world::MaxBuilding) {
        if (world::DefBuildings.building[building->buildingType].isExtension) return building->extensionOf().get();
    }
    return main;
}

void UpdateMainFactoryChoices() {
    UpdateFactoryChoices(FactoryChoiceOwnerOf(world::MainSelectedObject.get()));
}

// The lists are emptied before the kind is tested, so an object of another kind leaves no owner
// and no entries behind.
void UpdateFactoryChoices(world::tmapobject* object) {
    tbuilding* building = world::As<tbuilding>(object);
    const int32_t kind = world::ObjectBuildingKind(building);
    FactoryChoiceLists = {};
    if (!IsFactoryKind(kind) && !IsTurretKind(kind)) return;
    FactoryChoiceLists.owner = building;
    if (IsFactoryKind(kind)) {
        FillFactoryLists(*building);
    } else {
        FillTurretList(*building);
    }
    ChooseTheBuildingsParts(*building);
    // Writing back at once settles a choice that is no longer on offer: with engine 5 stored and 2
    // and 7 listed, the choice fell to 1 and the building now gets engine 2.
    ApplyFactoryChoices();
}

// Works on the stored owner, so it can be run again after a list's choice has changed. For a
// turret the weapon alone is written.
void ApplyFactoryChoices() {
    tbuilding* building = FactoryChoiceLists.owner.get();
    if (building == nullptr) return;
    const bool factory = IsFactoryKind(world::ObjectBuildingKind(building));
    for (int32_t k = 0; k < ChoiceListCount; ++k) {
        if (!factory && k != ChoiceList::Weapons) continue;
        const FactoryChoiceEntries& list = FactoryChoiceLists.lists[static_cast<size_t>(k)];
        // An empty list still has the choice 1, and this test then leaves the building's stored
        // part as it is.
        if (list.choice < 1 || list.choice > static_cast<int32_t>(list.entries.size())) continue;
        building->userInterface[k + 1] = list.entries[static_cast<size_t>(list.choice - 1)].index;
    }
}

}  // namespace ingame
