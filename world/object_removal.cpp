/*
 * Takes one object out of the world in a fixed order of steps, and empties the whole world by
 * applying the same removal to what it holds. RemoveGameObject drives the helpers above it: first
 * the tests that may end the call early, then links and selections, then the map and the
 * container, and last the record itself. Removal is recursive, since recycled targets, turrets,
 * occupants and a mason can go through the same entry; the occupant list and the turret slots are
 * therefore emptied before the nested calls. Nothing may read the object after FreeRecord, so
 * values needed later are copied out beforehand.
 */
#include "world/object_removal.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "world/bases.h"
#include "world/battle_flags.h"
#include "world/character_names.h"
#include "world/containers.h"
#include "world/corpses.h"
#include "world/environment_elements.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/hex_summaries.h"
#include "world/laser_links.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/message_log.h"
#include "world/mines.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/placement_seams.h"
#include "world/portraits.h"
#include "world/power.h"
#include "world/reference_retarget.h"
#include "world/remote_control.h"
#include "world/step_costs.h"
#include "world/ticking_object.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace world {

namespace {

constexpr int32_t TeleportExitMarker = 10;

// Whether the occupant list of the building or its mason place holds the human.
bool BuildingHolds(const tbuilding& building, const tclovek& human) {
    if (building.mason == &human) return true;
    // Slots are counted from 1. The second bound keeps the loop inside the array should the count
    // be larger than MaxOccupants.
    for (int32_t i = 1; i <= building.occupantCount && i <= MaxOccupants; ++i) {
        if (building.occupants[i] == &human) return true;
    }
    return false;
}

// Takes the human out of the occupant list of the building (closing the gap) or its mason place, without the
// refresh and order clean-up of LeaveContainer. Nothing when the building does not hold it.
void DropFromBuilding(tbuilding& building, tclovek& human) {
    // The mason has a place of its own and is not part of occupantCount, so nothing is shifted or
    // counted down here.
    if (building.mason == &human) {
        building.mason = nullptr;
        return;
    }
    const int32_t count = std::min<int32_t>(building.occupantCount, MaxOccupants);
    for (int32_t i = 1; i <= count; ++i) {
        if (!(building.occupants[i] == &human)) continue;
        // With 4 occupants and the human in slot 2, slots 3 and 4 move to 2 and 3, slot 4 is
        // emptied and the count becomes 3. The loops over occupants rely on the list having no
        // gap.
        for (int32_t j = i; j < count; ++j) building.occupants[j] = building.occupants[j + 1];
        building.occupants[count] = nullptr;
        --building.occupantCount;
        return;
    }
}

// How many artefacts the object leaves as a crate.
int32_t ArtefactsCarried(const tmapobject& o) {
    if (const tclovek* human = As<tclovek>(&o)) return human->cargoMaterial == Material::Artefact ? 1 : 0;
    const tvehicle* vehicle = As<tvehicle>(&o);
    if (vehicle == nullptr) return 0;
    // Ten units of cargo make one artefact, rounded down: 25 gives 2. Below 10 the vehicle gives
    // none and the driver's own load is looked at instead, so the two are never added together.
    const int32_t count = vehicle->cargo[Material::Artefact] / 10;
    if (count > 0) return count;
    const tclovek* driver = vehicle->driver.get();
    return driver != nullptr && driver->cargoMaterial == Material::Artefact ? 1 : 0;
}

// Must run while the human is still whole, since the dead-character record and the log text are
// both taken from it. The death is logged even when KeepDeadCharacter had no number left. The
// entry is given the hex and no object, because the object is about to be freed.
void KeepRecordOfDeath(tclovek& human) {
    if (human.side == PlayerSide) {
        KeepDeadCharacter(human);
        const std::u16string text = core::GetText(DeadCharacterText) + u": " + CharacterDisplayName(human.name.str());
        AddLogMessage(nullptr, text, DeadCharacterLogKind, LogJump::ToHex, human.x, human.y);
    } else if (MultiplayerGame) {
        UseUpObjectNumber();
    }
}

// At most one branch runs, the first that fits, so the order of the tests is an order of
// precedence: the double laser comes before remote control, and recycling comes last.
void EndLinks(tmapobject& o) {
    const tvehicle* vehicle = As<tvehicle>(&o);
    const tclovek* human = As<tclovek>(&o);
    const tbuilding* building = As<tbuilding>(&o);
    if (HasDoubleLaser(&o)) {
        LinkStatus(o, nullptr, true);
    } else if (HasTimeLapser(&o)) {
        StopDrainingPower(o);
    } else if (vehicle != nullptr && vehicle->control == VehicleControl::Remote && vehicle->remoteOperator) {
        UnlinkRemoteVehicle(&o);
    } else if (human != nullptr && human->remoteCount > 0) {
        UnlinkVehiclesOf(o);
    } else if (IsTeleport(&o) && building != nullptr &&
               (building->teleportExitX != 0 || building->teleportExitY != 0)) {
        RemoveMapMarker(building->teleportExitX, building->teleportExitY, TeleportExitMarker);
    } else if (o.activity == actRecycle) {
        if (tmapobject* target = o.actionTarget.get(); target != nullptr && target != &o) {
            // The target leaves the map here and its flag is cleared, so the nested removal takes
            // the unplaced path and does not take it off a second time. The test against o above
            // stops an object that targets itself from recursing.
            if (target->placed) RemoveMovingObject(*target, true);
            target->placed = false;
            RemoveGameObject(*target, false);
        }
    }
}

// Takes the object off the second hex it holds while past half way through a step.
void LeaveHalfStepHex(tmapobject& o) {
    // The half is a whole number: with activityValue1 at 9 it is 4, so the code goes on while
    // activityValue2 is 3 and returns once it is 4.
    if (o.activity != actTeleported || o.activityValue1 / 2 <= o.activityValue2) return;
    const int32_t x = o.x;
    const int32_t y = o.y;
    const uint8_t dir = o.dir;
    // RemoveMovingObject is given only the object, so the object is moved to the other hex for the
    // length of the call. Its own position must be back before step 13 takes it off the map there.
    o.x = o.activityParam1;
    o.y = o.activityParam2;
    o.dir = static_cast<uint8_t>(o.activityParam3);
    RemoveMovingObject(o, false);
    o.x = x;
    o.y = y;
    o.dir = dir;
}

// The hook is called while MainSelectedObject still names the object, and the selection is dropped
// afterwards. The second test catches an object that is the single selection without being the
// main one.
void LeaveInfoPanel(const tmapobject& o) {
    if (MainSelectedObject == &o) {
        InfoRefreshPending = true;
        CurrentWorldHooks().InfoPanelLeaveMode();
        if (SingleSelectedObject == &o) SingleSelectedObject = nullptr;
        MainSelectedObject = nullptr;
    }
    if (SingleSelectedObject == &o) {
        InfoRefreshPending = true;
        SingleSelectedObject = nullptr;
    }
}

// A vehicle loses its driver while it stays on the map. Its sight is taken away with the values it was given with,
// the values are computed again (without driver or rider a vehicle sees nothing) and the sight is applied anew, so
// its side never keeps the ground it saw.
void LoseDriver(tvehicle& vehicle) {
    if (vehicle.placed) ApplyMovingObjectSight(vehicle, false);
    vehicle.driver = nullptr;
    RecomputeVehicleStats(vehicle);
    if (vehicle.placed) ApplyMovingObjectSight(vehicle, true);
}

// The hex of the building's entrances, then of its ring, on which the mason could step; false when there is none.
bool FindMasonExit(const tbuilding& building, const tclovek& mason, HexPos& exit) {
    // The first hex that fits wins, so the ring is used only when no entrance will do. Entries are
    // offsets: for a building at 10, 20 the entry 1, -1 means hex 11, 19.
    for (const tshape* shape : {&building.entrances, &building.ring}) {
        for (const ShapeEntry& e : shape->entries) {
            const HexPos h{building.x + e.dx, building.y + e.dy};
            if (FootCostAt(&mason, h.x, h.y, 6) >= 1) {
                exit = h;
                return true;
            }
        }
    }
    return false;
}

// A mason with nowhere to step is removed like one who died, with keepRecord set. Otherwise the
// position, container and placed flag are settled before PutOnMap, so that it meets the record in
// its final state.
void PutMasonOut(tbuilding& building) {
    tclovek* mason = building.mason.get();
    if (mason == nullptr) return;
    HexPos exit{};
    if (!FindMasonExit(building, *mason, exit)) {
        RemoveGameObject(*mason, true);
        return;
    }
    mason->x = exit.x;
    mason->y = exit.y;
    if (mason->planFlag) {
        mason->postX = exit.x;
        mason->postY = exit.y;
    }
    mason->container = nullptr;
    mason->activityFlag = true;
    mason->placed = true;
    PutOnMap(*mason, true);
    RecomputeHumanStats(*mason);
}

// Empties the occupant list, removes what is not human, puts the mason out, takes the building off
// the map and only then places the humans around it. They wait until last so that CanStandAt
// judges the hexes after the building has left them.
void TakeBuildingOffMap(tbuilding& building) {
    // References are kept instead of pointers because the nested removals below can free records.
    // One freed in the meantime reads as none and is skipped.
    std::vector<Ref<tclovek>> putOut;
    std::vector<ObjectRef> others;
    const int32_t count = std::min<int32_t>(building.occupantCount, MaxOccupants);
    for (int32_t j = 1; j <= count; ++j) {
        tmapobject* occupant = building.occupants[j].get();
        building.occupants[j] = nullptr;
        if (occupant == nullptr) continue;
        if (tclovek* human = As<tclovek>(occupant)) {
            // The slot number picks the direction: slots 1 to 5 use directions 1 to 5, slot 6 uses
            // 0, and a slot 7 would share direction 1 with slot 1.
            const HexPos h = StepHex(HexPos{building.x, building.y}, j % 6);
            human->x = h.x;
            human->y = h.y;
            human->betweenHexes = false;
            human->container = nullptr;
            human->activity = 0;
            putOut.emplace_back(human);
        } else {
            others.emplace_back(occupant);
        }
    }
    // Set to 0 before the first nested removal, so that BuildingHolds and DropFromBuilding find no
    // occupants in the emptied list.
    building.occupantCount = 0;
    for (const ObjectRef& other : others) {
        if (tmapobject* o = other.get()) RemoveGameObject(*o, true);
    }
    PutMasonOut(building);
    UnregisterBase(building);
    TakeOffMap(building, true);
    building.placed = false;
    for (const Ref<tclovek>& ref : putOut) {
        tclovek* human = ref.get();
        if (human == nullptr) continue;
        // Lives stop at 0: 150 becomes 0 and 900 becomes 700. Reaching 0 does not remove the human
        // here; only a hex it cannot stand on does.
        human->lives = std::max(0, human->lives - PutOutOfBuildingDamage);
        RecomputeHumanStats(*human);
        human->activityFlag = true;
        // Asked for one human at a time, after the earlier ones have gone on the map, so two that
        // share a direction are judged in turn.
        if (CanStandAt(*human)) {
            human->placed = true;
            PutOnMap(*human, true);
        } else {
            // With placed false and no container, the nested removal finds nothing to take off the
            // map or unlink.
            human->placed = false;
            RemoveGameObject(*human, true);
        }
    }
    CurrentWorldHooks().PropagateSelection(&building, building.selected, false);
}

// Step 13 for a placed object: off the map with what its container or its contents go through.
void TakeOffMapWithContainer(tmapobject& o) {
    WorldHooks& hooks = CurrentWorldHooks();
    if (tclovek* human = As<tclovek>(&o)) {
        tmapobject* container = human->container.get();
        if (tvehicle* vehicle = As<tvehicle>(container)) {
            // Only the driver's leaving changes the vehicle. A human inside who is not its driver
            // just loses its container.
            if (vehicle->driver == human) {
                LoseDriver(*vehicle);
                RetargetReferences(vehicle, nullptr);
                hooks.recolor_vehicle_palettes(*vehicle);
                if (vehicle->lives > UnfitLives) vehicle->dying = 0;
            }
            human->container = nullptr;
        } else if (tbuilding* building = As<tbuilding>(container)) {
            RetargetReferences(building, nullptr);
            if (BuildingHolds(*building, *human)) LeaveContainer(*building, *human);
            human->container = nullptr;
        } else {
            // Reached only by a human in neither a vehicle nor a building, who holds hexes of its
            // own.
            TakeOffMap(*human, true);
        }
    } else if (tvehicle* vehicle = As<tvehicle>(&o)) {
        // The driver is detached, not removed: its record stays live with no container and off the
        // map. LoseDriver is not needed, as the vehicle's sight goes with the vehicle.
        if (tclovek* driver = vehicle->driver.get()) {
            driver->placed = false;
            driver->container = nullptr;
            vehicle->driver = nullptr;
        }
        TakeOffMap(*vehicle, true);
    } else if (tbuilding* building = As<tbuilding>(&o)) {
        // This clears the placed flag itself before it puts the humans out, hence the early
        // return.
        TakeBuildingOffMap(*building);
        return;
    } else {
        TakeOffMap(o, true);
    }
    o.placed = false;
}

// Step 13 for an object that is not on the map: the links between a driver and its vehicle end.
void UnlinkUnplaced(tmapobject& o) {
    // A human in a building keeps its container here; DropFromBuilding deals with it in step 15.
    // The vehicle may still be on the map although its driver is not, which is why LoseDriver
    // tests the vehicle's own flag.
    if (tclovek* human = As<tclovek>(&o)) {
        if (tvehicle* vehicle = As<tvehicle>(human->container.get())) {
            if (vehicle->driver == human) LoseDriver(*vehicle);
            human->container = nullptr;
        }
    } else if (tvehicle* vehicle = As<tvehicle>(&o)) {
        if (tclovek* driver = vehicle->driver.get()) {
            driver->container = nullptr;
            vehicle->driver = nullptr;
        }
    }
}

// Step 15: what the kind holds.
void ReleaseKindResources(tmapobject& o) {
    WorldHooks& hooks = CurrentWorldHooks();
    if (tclovek* human = As<tclovek>(&o)) {
        ClearOrders(human);
        if (human->chargeMarker > 0) RemoveMine(human->chargeMarker);
        // Step 13 has already cleared the container of a placed human and of one in a vehicle.
        // What can remain is an unplaced human in a building, who must leave its list before the
        // record is freed.
        if (tvehicle* vehicle = As<tvehicle>(human->container.get())) {
            if (vehicle->driver == human) vehicle->driver = nullptr;
        } else if (tbuilding* building = As<tbuilding>(human->container.get())) {
            DropFromBuilding(*building, *human);
        }
        human->container = nullptr;
        hooks.free_human_palettes(*human);
    } else if (tvehicle* vehicle = As<tvehicle>(&o)) {
        ClearOrders(vehicle);
        hooks.free_vehicle_palettes(*vehicle);
    } else if (tbuilding* building = As<tbuilding>(&o)) {
        ClearOrders(building);
        building->footprint = tshape();
        building->entrances = tshape();
        building->ring = tshape();
        hooks.free_building_weapon_palette(*building);
        hooks.free_building_palettes(*building);
    }
}

// No hex of the grid may keep pointing at a record once it is freed: the hexes of its body at both of its
// positions are cleared of it (taking it off the map normally did that already).
void ForgetOnGrid(tmapobject& o) {
    if (MapGrid == nullptr) return;
    // A cell that names another object is left alone, and a summary is refreshed only where a cell
    // changed.
    const auto clear = [&](const tmapobject& at) {
        for (const HexPos& h : ObjectBodyHexes(at)) {
            if (!IsHexOnMap(h.x, h.y)) continue;
            tmapcell& cell = MapCell(h.x, h.y);
            if (cell.occupant == &o) {
                cell.occupant = nullptr;
                RefreshHexSummary(h.x, h.y);
            }
        }
    };
    clear(o);
    const int32_t x = o.x;
    const int32_t y = o.y;
    const uint8_t dir = o.dir;
    // The body hexes are worked out from the object itself, so it is put at its previous position
    // for the second pass and then restored.
    o.x = o.prevX;
    o.y = o.prevY;
    o.dir = o.moveFacing;
    clear(o);
    o.x = x;
    o.y = y;
    o.dir = dir;
}

// Step 16: the record goes.
void FreeRecord(tmapobject& o) {
    // The grid is cleaned while the record can still be read. Number 0 stands in neither the table
    // nor the list, so such a record goes straight to the allocator; the others are unlinked
    // first.
    ForgetOnGrid(o);
    if (o.id != 0) {
        ReleaseObjectRecord(&o);
    } else {
        RecordAllocator::Free(&o);
    }
}

}  // namespace

// The human still holds its slot, so the record takes the next new number: with ObjectCount at
// 1999 it gets 2000. Fields not copied below keep the zeros of a new record.
tclovek* KeepDeadCharacter(const tclovek& human) {
    if (ObjectCount() >= DeadRecordNumberLimit) return nullptr;
    tclovek* record = NewNumberedRecord<tclovek>(0);
    if (record == nullptr) return nullptr;
    record->deadRecord = true;
    record->noStop = human.id;
    record->sortNumber = human.sortNumber;
    record->side = human.side;
    record->nation = human.nation;
    record->name = human.name;
    record->gender = human.gender;
    record->humanClass = human.humanClass;
    record->maxLives = human.maxLives;
    record->x = human.x;
    record->y = human.y;
    record->skillLevel = human.skillLevel;
    record->baseSkill = human.baseSkill;
    record->experience = human.experience;
    record->skillLimit = human.skillLimit;
    record->attributes = human.attributes;
    record->selectedAttack = human.selectedAttack;
    record->shotKind = human.shotKind;
    record->speed = human.speed;
    record->defence = human.defence;
    record->importance = human.importance;
    record->lastMission = human.lastMission;
    record->skinColor = human.skinColor;
    record->hairColor = human.hairColor;
    record->headCode = human.headCode;
    record->headVariant = human.headVariant;
    record->faceSource = human.faceSource;
    record->galleryName = human.galleryName;
    record->faceIndex = human.faceIndex;
    record->faceSeed = human.faceSeed;
    record->speaker = human.speaker;
    record->voice = human.voice;
    record->placed = false;
    if (human.portrait) {
        Portraits& portraits = CurrentPortraits();
        // The record needs a portrait of its own, because RemoveGameObject resets the human's.
        record->portrait = portraits.ClonePortret(human.portrait);
        if (record->portrait) {
            portraits.SetShaded(record->portrait, true);
            portraits.GenerujPortret(record->portrait);
        }
    }
    return record;
}

// These must be the fields KeepDeadCharacter leaves uncopied. If one of them is copied there some
// day, it has to leave this list.
void ClearDeadCharacterDerivedValues(tclovek& record) {
    record.unitSize = 0;
    record.damage.Fill(0);
    record.minRange = 0;
    record.maxRange = 0;
    record.workRate = 0;
    record.stepAnimation = false;
}

void RemoveGameObject(tmapobject& o, bool keepRecord) {
    WorldHooks& hooks = CurrentWorldHooks();
    // 1. A dead-character record only gives its slot back.
    if (o.deadRecord) {
        // Such a record is never placed, so the steps for links, containers and the map are
        // skipped.
        hooks.FreeFaceImage(o.id);
        FreeRecord(o);
        return;
    }
    // 2. Its own tick is running: the per-tick pass removes it when the tick ends.
    if (o.id != 0 && o.id == TickingObjectId) {
        // Nothing has been changed yet, so the later call can run from the start. Were this test
        // after step 3, one death would be recorded twice.
        DeferredRemovalId = o.id;
        return;
    }
    // 3. A character who dies while the game runs.
    if (keepRecord && GameRunning) {
        if (tclovek* human = As<tclovek>(&o)) KeepRecordOfDeath(*human);
    }
    // 4. The interface's marked objects and hexes.
    if (!hooks.MarkedObjectListEmpty() && (PlayerSide == 0 || PlayerSide == o.side)) {
        hooks.ClearMarkedObjectList();
        InfoRefreshPending = true;
    }
    // 5. Where an artefact it carries will fall.
    const int32_t x = o.x;
    const int32_t y = o.y;
    // Counted now because step 13 parts a vehicle from its driver, whose load may be the one that
    // counts, and the record is gone by step 17.
    const int32_t artefacts = ArtefactsCarried(o);
    // 6, 7, 8, 9.
    EndLinks(o);
    LeaveHalfStepHex(o);
    LeaveInfoPanel(o);
    CancelMakeWayRequests(o);
    // 10. A crate takes the short way.
    if (As<tcrate>(&o) != nullptr) {
        hooks.ReleaseObjectPics(o);
        RetargetReferences(&o, nullptr);
        if (o.placed) RemoveMovingObject(o, false);
        o.placed = false;
        FreeRecord(o);
        return;
    }
    // 11.
    ObjectsChanged = true;
    hooks.RemovalHook(o);
    RetargetReferences(&o, nullptr);
    // 12. A Behemoth's turret vehicles go with it.
    if (tvehicle* behemoth = As<tvehicle>(&o); behemoth != nullptr && IsBehemoth(behemoth)) {
        for (int32_t slot = 1; slot <= 9; ++slot) {
            tvehicle* turret = behemoth->turretSlots[slot].get();
            // The slot is emptied before the turret is removed, and a slot that names the Behemoth
            // itself is passed over, which would otherwise recurse.
            behemoth->turretSlots[slot] = nullptr;
            if (turret != nullptr && turret != behemoth) RemoveGameObject(*turret, false);
        }
    }
    // 13.
    if (o.placed) {
        TakeOffMapWithContainer(o);
    } else {
        UnlinkUnplaced(o);
    }
    // 14, 15, 16.
    hooks.StopObjectSounds(o);
    ReleaseKindResources(o);
    // Asked before FreeRecord, after which the object's kind can no longer be read.
    const bool building = As<tbuilding>(&o) != nullptr;
    hooks.ReleaseObjectPics(o);
    hooks.FreeFaceImage(o.id);
    if (tclovek* human = As<tclovek>(&o)) human->portrait.reset();
    FreeRecord(o);
    // 17, 18.
    if (artefacts > 0) DropArtefactCrate(x, y, artefacts);
    if (building) {
        // Both run once the record is gone, so they cannot meet the removed building.
        LinkFactoryExtensions(0);
        RecountBases(0);
    }
}

void ClearWorld() {
    CurrentWorldHooks().RemoveAllSpots();
    while (!CorpseList().empty()) DeleteCorpse(CorpseList().front().get());
    // The walk reads each slot as it reaches it, so records freed by nested removals are passed
    // over. GameRunning should be off by now: nested removals ask for dead-character records, and
    // those would get numbers beyond the end of the walk. The off-table loop comes second because
    // removals here may drop artefact crates.
    for (tmapobject& o : TableObjects()) RemoveGameObject(o, false);
    while (!OffTableObjects().empty()) RemoveGameObject(*OffTableObjects().front(), false);
    while (EnvElementCount() > 0) FreeEnvironmentElement(EnvElementAt(1));
    // Counting down means a deletion never shifts a flag still to be deleted.
    for (int32_t n = BattleFlagCount; n >= 1; --n) DeleteBattleFlag(n);
    // This only takes effect when no object is left in the table or off it, so it has to follow
    // both loops.
    RestartObjectNumbering();
    BaseList.clear();
    PoolList.clear();
    // The grid goes last, since the removals above still clear their hexes on it.
    FreeMapGrid(MapGrid);
}

}  // namespace world
