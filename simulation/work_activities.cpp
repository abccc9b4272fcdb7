/*
 * Runs one step of the longer activities: WorkActivityStep matches the object's activity against a
 * table of building steps, then a switch, and reports whether a step ran. Progress is the object's
 * activityValue2, counted against the length in activityValue1; some steps count it themselves,
 * while production, research and recycling leave it to the workers inside, through ProductionStep
 * and ResearchStep. A head order '_' pauses or resumes and 'x' cancels, and the step that obeys an
 * order also finishes it. Two of the steps can end the whole object tick, because by then the
 * ticking object has left the map or is gone.
 */
#include "simulation/work_activities.h"

#include <algorithm>
#include <cstdint>

#include "platform/rounding.h"
#include "simulation/activity_completion.h"
#include "simulation/activity_starters.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "simulation/work_steps.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/containers.h"
#include "world/game_state.h"
#include "world/map_markers.h"
#include "world/object_creation.h"
#include "world/object_finders.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_removal.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/power.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/ticking_object.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

// A named namespace: the sources of the library are compiled in batches, so their file-local names must not meet.
namespace work {

constexpr int32_t BehemothConstructedEvent = 44;
constexpr int32_t SpecResearchCancelEvent = 47;
constexpr int32_t ResearchCancelEvent = 58;
constexpr int32_t BasicLabKind = 9;
constexpr int32_t WorkerCounterLimit = 24;
constexpr int32_t WorkerStepAt = 20;
constexpr int32_t DeliveryPeriod = 10;
constexpr int32_t PushTicks = 100;
constexpr int32_t RecyclingTicks = 300;
constexpr int32_t RecycledTicks = 20;
constexpr int32_t MaterializeTicks = 35;
constexpr int32_t OilPlantKind = 26;
constexpr int32_t ExtraLabKind = 39;
constexpr int32_t ApemanSound = 1;

bool IsFactory(int32_t kind) {
    return kind == BuildingKind::Workshop || kind == BuildingKind::Factory;
}

bool IsLab(int32_t kind) {
    // The range test relies on the kinds from Lab to LabFull having consecutive values;
    // ExtraLabKind is tested on its own.
    return (kind >= BuildingKind::Lab && kind <= BuildingKind::LabFull) || kind == ExtraLabKind;
}

bool IsMine(int32_t kind) {
    return kind == BuildingKind::OilMine || kind == BuildingKind::AlduriteMine;
}

// Each occupant of the class type keeps its counter in 0..24; at 20 it may work.
template <class F>
void EachWorkerAtItsStep(tbuilding& b, int32_t classType, F&& work) {
    // Occupant slots are numbered from 1. The second bound keeps the index inside the array
    // whatever the count says.
    for (int32_t i = 1; i <= b.occupantCount && i <= MaxOccupants; ++i) {
        tclovek* h = b.occupants[i].get();
        if (h == nullptr || HumanClassType(h) != classType) continue;
        // The counter is the occupant's own activityValue2, which IdleStep raises by one per step.
        // Wrapping 25 back to 0 gives 25 values, so an idle worker gets one turn in 25 ticks as
        // long as both objects step every tick.
        if (h->activityValue2 > WorkerCounterLimit) h->activityValue2 = 0;
        if (h->activityValue2 == WorkerStepAt) work(*h);
    }
}

// A base without a pool counts as having no oil, so the plant steps need no separate null case.
int32_t PoolOil(int32_t baseNumber) {
    const ResourcePool* pool = PoolOfBase(baseNumber);
    return pool != nullptr ? pool->oil : 0;
}

// ---- 23
void CancelProduction(tbuilding& b) {
    RefundProduction(b);
    // The object in actionTarget was waiting for this product, so it is set idle as well and does
    // not wait for something that will never come.
    if (tmapobject* placer = b.actionTarget.get()) {
        placer->activity = actIdle;
        placer->activityValue2 = 0;
        placer->activityFlag = true;
    }
    // ProduceStep also cancels without any 'x' order, when the waiting object has given up, so the
    // head order is finished only if it really is the cancel.
    if (HeadOrderIs(b, 'x')) FinishHeadOrder(b, false);
    StartActivity(b, actIdle, b.activityValue1, 1);
    RecountBases(b.baseNumber);
}

// The apeman leaves the building before being removed, so the occupant list does not keep an entry
// for a removed object. The caller must not use the reference afterwards.
void ConsumeApeman(tbuilding& b, tclovek& apeman) {
    LeaveContainer(b, apeman);
    apeman.placed = false;
    CurrentSimHooks().PlayCreatureSound(apeman, ApemanSound);
    RemoveGameObject(apeman, false);
}

// Raises production by the work of the mechanics inside, then looks at the orders. An
// apeman-controlled product needs an apeman inside only for the first quarter: with a length of
// 400 nothing advances below 100 unless one is present, and the turn that carries the counter to
// 100 or more uses him up. From there on the work needs no apeman.
void ProduceStep(tbuilding& b) {
    const int32_t kind = ObjectBuildingKind(&b);
    if (!IsFactory(kind)) {
        // An extension only mirrors its factory. It goes idle as soon as the factory is gone or
        // does anything other than produce, a pause included.
        const tbuilding* factory = b.extensionOf().get();
        if (factory == nullptr || factory->activity != actProduce) {
            b.activity = actIdle;
            RecountBases(b.baseNumber);
        }
        return;
    }
    const bool apemanProduct = b.research[3] == VehicleControl::Apeman;
    const int32_t quarter = b.activityValue1 / 4;
    tclovek* apeman = nullptr;
    if (apemanProduct && b.activityValue2 < quarter) apeman = FindApemanInside(&b);
    if (!apemanProduct || b.activityValue2 >= quarter || apeman != nullptr) {
        EachWorkerAtItsStep(b, ClassType::Mechanic, [&](tclovek& mechanic) {
            if (!CanBuildingWork(&b)) return;
            // A failed power roll costs the mechanic this turn's progress, but he still counts as
            // busy because idleTicks is cleared either way.
            if (BasePowerRoll(b.baseNumber)) ProductionStep(mechanic, b, false);
            mechanic.idleTicks = 0;
        });
    }
    // The apeman was looked up only while the counter was below the quarter, so this condition
    // holds just on the step that crosses it, and he is consumed once.
    if (apeman != nullptr && b.activityValue2 >= quarter) ConsumeApeman(b, *apeman);
    if (HeadOrderIs(b, '_')) {
        FinishHeadOrder(b, false);
        b.activity = actPaused;
        b.activityFlag = true;
        RecountBases(b.baseNumber);
        return;
    }
    // With research[1] at 0 the product is a weapon for the object in actionTarget. Production is
    // then cancelled when that object has stopped waiting for it or no longer exists, just as on
    // an 'x' order.
    const bool weaponForPlacer = b.research[1] == 0 && b.actionTarget != nullptr;
    if (HeadOrderIs(b, 'x') || (weaponForPlacer && b.actionTarget->activity != actAwaitWeapon) ||
        (b.actionTarget == nullptr && b.research[1] == 0)) {
        CancelProduction(b);
    }
}

// ---- 24
void DeliveryStep(tbuilding& b) {
    if (b.activityValue2 < b.activityValue1 - 1) ++b.activityValue2;
    if (b.activityValue2 == b.activityValue1 - 2) RefreshMapMarkers();
    if (CurrentTick % DeliveryPeriod == 0 && DeliverVehicle(b)) {
        b.activityValue2 = b.activityValue1;
        RefreshMapMarkers();
    }
}

// ---- 26 and the labs' pause
bool IsSpecialResearch(const tbuilding& lab) {
    return lab.actionTarget == &lab || lab.researchTech == 0;
}

void CancelResearch(tbuilding& lab) {
    if (HeadOrderIs(lab, 'x')) FinishHeadOrder(lab, false);
    // Both values are copied before StartActivity replaces the counter, since the percentage in
    // the event is taken from them. A counter of 1 out of 8 is 12.5 and is reported as 12, because
    // halves round to the even number; a zero length reports 0.
    const int32_t counter = lab.activityValue2;
    const int32_t length = lab.activityValue1;
    StartActivity(lab, actIdle, length, 1);
    if (IsSpecialResearch(lab)) {
        const int32_t percent =
            length != 0 ? static_cast<int32_t>(platform::RoundHalfEven(100.0 * counter / length)) : 0;
        RaiseScriptEvent(SpecResearchCancelEvent, {lab.id, percent});
    } else {
        // Ordinary research keeps its progress in SideTechState, which a cancel leaves untouched,
        // so a later start can go on from there.
        RaiseScriptEvent(ResearchCancelEvent, {lab.researchTech, lab.id});
    }
    RecountBases(lab.baseNumber);
}

// Null means that the lab's own counter is the only progress: for special research, and for a
// technology or side number outside the table.
TechState* ResearchState(tbuilding& lab) {
    const int32_t t = lab.researchTech;
    if (IsSpecialResearch(lab) || t < 1 || t > TechnologyCount || lab.side >= SideCount) return nullptr;
    return &SideTechState[t][lab.side];
}

// For an ordinary technology the side's record holds the progress. The counter is loaded from it,
// raised by the scientists and written back, so labs of one side on the same technology add to a
// common total. If the technology is already researched, the counter jumps to the full length,
// ResearchStep adds nothing more, and the finish check can end the activity.
void ResearchActivityStep(tbuilding& lab) {
    if (TechState* state = ResearchState(lab)) {
        lab.activityValue2 = state->researched != 0 ? lab.activityValue1 : state->progress;
        const bool basic = DefTechnologies[lab.researchTech].laboratory == BasicLabKind;
        EachWorkerAtItsStep(lab, ClassType::Scientist, [&](tclovek& scientist) {
            if (!CanBuildingWork(&lab)) return;
            // Technologies of the basic laboratory kind advance without a power roll; the others
            // lose the scientist's turn when the roll fails.
            if (basic || BasePowerRoll(lab.baseNumber)) ResearchStep(scientist, lab);
            scientist.idleTicks = 0;
        });
        lab.activityValue2 = std::max(lab.activityValue2, 1);
        state->progress = lab.activityValue2;
    } else {
        EachWorkerAtItsStep(lab, ClassType::Scientist, [&](tclovek& scientist) {
            if (!CanBuildingWork(&lab)) return;
            ResearchStep(scientist, lab);
            scientist.idleTicks = 0;
        });
    }
    if (HeadOrderIs(lab, '_')) {
        FinishHeadOrder(lab, false);
        lab.activity = actPaused;
        lab.activityFlag = true;
        RecountBases(lab.baseNumber);
        return;
    }
    if (HeadOrderIs(lab, 'x')) CancelResearch(lab);
}

// ---- 27, 28, 49
void MineStep(tbuilding& b) {
    ++b.activityValue2;
    if (b.activityValue2 < b.activityValue1) return;
    b.activityValue2 = 1;
    // Without a base there is no pool to fill. NoMaterialStep puts the mine back to work once it
    // has a base number again.
    if (b.baseNumber < 1) {
        StartActivity(b, actNoFuel, b.activityValue1, 1);
        return;
    }
    if (ResourcePool* pool = PoolOfBase(b.baseNumber)) {
        if (ObjectBuildingKind(&b) == BuildingKind::OilMine) {
            ++pool->oil;
        } else {
            ++pool->aldurite;
        }
    }
}

void PlantStep(tbuilding& b) {
    ++b.activityValue2;
    // Wrapping before the length is reached keeps the finish check from ending the activity, so a
    // plant runs until an order or a lack of oil stops it.
    if (b.activityValue2 >= b.activityValue1) b.activityValue2 = 1;
    if (HeadOrderIs(b, '_')) {
        FinishHeadOrder(b, false);
        b.activity = actPaused;
        b.activityFlag = true;
        RecountBases(b.baseNumber);
        return;
    }
    // Oil is paid at count 2, once per round. When the pool is empty the counter goes back to 1,
    // so a plant restarted by NoMaterialStep reaches 2 on its first step and pays before it runs
    // on.
    if (b.activityValue2 == 2 && ObjectBuildingKind(&b) == OilPlantKind) {
        ResourcePool* pool = PoolOfBase(b.baseNumber);
        if (pool != nullptr && pool->oil > 0) {
            --pool->oil;
        } else {
            b.activity = actNoFuel;
            b.activityValue2 = 1;
            RecountBases(b.baseNumber);
        }
    }
}

void NoMaterialStep(tbuilding& b) {
    const int32_t kind = ObjectBuildingKind(&b);
    if (kind == OilPlantKind) {
        if (HeadOrderIs(b, '_')) {
            FinishHeadOrder(b, false);
            b.activity = actPaused;
            b.activityFlag = true;
        } else if (PoolOil(b.baseNumber) > 0) {
            b.activity = actGenerate;
            RecountBases(b.baseNumber);
        }
    } else if (IsMine(kind) && b.baseNumber >= 1) {
        StartActivity(b, actMine, b.activityValue1, 1);
    }
}

// ---- 30
void PausedStep(tbuilding& b) {
    const int32_t kind = ObjectBuildingKind(&b);
    if (IsFactory(kind)) {
        if (HeadOrderIs(b, '_')) {
            FinishHeadOrder(b, false);
            b.activity = actProduce;
            b.activityFlag = true;
            RecountBases(b.baseNumber);
        } else if (HeadOrderIs(b, 'x')) {
            CancelProduction(b);
        }
    } else if (IsLab(kind)) {
        if (HeadOrderIs(b, '_')) {
            FinishHeadOrder(b, false);
            b.activity = actResearch;
            b.activityFlag = true;
            RecountBases(b.baseNumber);
        } else if (HeadOrderIs(b, 'x') || b.activityValue2 >= b.activityValue1) {
            // A full counter here means that the technology was completed while this lab was
            // paused, for instance by another lab. The lab then goes idle without the cancel event
            // that CancelResearch would raise.
            if (b.activityValue2 < b.activityValue1) {
                CancelResearch(b);
            } else {
                if (HeadOrderIs(b, 'x')) FinishHeadOrder(b, false);
                StartActivity(b, actIdle, b.activityValue1, 1);
                RecountBases(b.baseNumber);
            }
        } else if (TechState* state = ResearchState(b)) {
            // A paused lab keeps following the side's shared progress, which is how it notices
            // that the research was finished elsewhere.
            b.activityValue2 = state->progress;
        }
    } else if (kind == OilPlantKind && HeadOrderIs(b, '_')) {
        FinishHeadOrder(b, false);
        b.activity = PoolOil(b.baseNumber) > 0 ? actGenerate : actNoFuel;
        b.activityFlag = true;
        RecountBases(b.baseNumber);
    }
}

// ---- 37
void AwaitWeaponStep(tbuilding& b) {
    auto* factory = As<tbuilding>(b.actionTarget.get());
    if (HeadOrderIs(b, 'x')) {
        if (factory != nullptr) CancelOrdersFor(*factory, &b, 'j');
        b.activity = actIdle;
        FinishHeadOrder(b, false);
        return;
    }
    if (factory != nullptr && factory->activity == actProduce && factory->actionTarget == &b) {
        b.activityValue2 = factory->activityValue2;
        b.activityValue1 = factory->activityValue1;
    } else if (factory == nullptr || (factory->activity != actPaused && !HasOrderFor(*factory, &b, 'j'))) {
        b.activity = actIdle;
    }
}

// ---- 38
bool OutOfFuel(const tmapobject* o) {
    const auto* v = As<tvehicle>(o);
    return v != nullptr && v->outOfFuel;
}

// The link lasts while the target is out of fuel, the pusher is operational and the target is not
// already past count 4 of entering a recycler. Other orders break it only at count 1, unless the
// head order is ',' or 't' for the same target. StepActivity copies the pushed vehicle's counter
// here, so a move under way is not cut off halfway.
void LinkStep(tmapobject& o) {
    tmapobject* target = o.actionTarget.get();
    const bool aimed =
        o.orders != nullptr && (HeadOrderIs(o, ',') || HeadOrderIs(o, 't')) && o.orders->target == target;
    const bool keeps = target != nullptr && (o.activityValue2 != 1 || o.orders == nullptr || aimed) &&
                       OutOfFuel(target) && IsOperational(&o) &&
                       !(target->activity == actRecycleEnter && target->activityValue2 > 4);
    if (keeps) return;
    o.actionTarget = nullptr;
    StartActivity(o, actIdle, o.activityValue1, 1);
}

// ---- 45, 46
void TeleportStep(tmapobject& o) {
    ++o.activityValue2;
    if (o.activityValue2 != o.activityValue1 / 2) return;
    RemoveMovingObject(o, true);
    CurrentWorldHooks().ReleaseObjectPics(o);
    o.x = o.activityParam1;
    o.y = o.activityParam2;
    o.postX = o.activityParam1;
    o.postY = o.activityParam2;
    o.dir = static_cast<uint8_t>(o.activityParam3);
    o.betweenHexes = false;
    o.activityFlag = true;
    PlaceMovingObject(o, true);
    // Angles count 36 to a full turn and directions 6, so direction 2 becomes angle 12.
    if (auto* v = As<tvehicle>(&o)) v->turretAngle = static_cast<int16_t>(6 * v->dir);
}

// ---- 51: true when the vehicle is inside.
bool RecycleEnterStep(tvehicle& v) {
    // The counter stops two below the length, so the ordinary finish check never ends this
    // activity; the change to actRecycled below does.
    if (v.activityValue2 < v.activityValue1 - 2) ++v.activityValue2;
    if (v.activityValue2 != v.activityValue1 - 2) return false;
    auto* b = As<tbuilding>(v.actionTarget.get());
    if (b == nullptr) return false;
    if (tclovek* driver = v.driver.get()) {
        const int32_t room = b->buildingType <= MaxBuilding ? DefBuildings.building[b->buildingType].humans : 0;
        // The driver moves into the building if both its type and the slot array have room, and
        // otherwise gets out onto the map.
        if (b->occupantCount < room && b->occupantCount < MaxOccupants) {
            v.driver = nullptr;
            // The count is raised first because slots are numbered from 1, so the new count is
            // also the index of the new slot.
            ++b->occupantCount;
            b->occupants[b->occupantCount] = driver;
            driver->x = b->x;
            driver->y = b->y;
            driver->container = b;
            RecomputeHumanStats(*driver);
            RemoveObjectFromMap(*b, true);
            RecomputeBuildingStats(*b);
            PlaceObjectOnMap(*b, true);
        } else {
            ExitVehicleAtBestHex(v);
        }
    }
    // The building takes over the work from zero, and its mechanics raise the counter through
    // ProductionStep. The vehicle itself leaves the map and goes on under actRecycled.
    StartActivity(*b, actRecycle, RecyclingTicks, 0);
    b->actionTarget = &v;
    RemoveMovingObject(v, true);
    v.x = v.fromToPos[4];
    v.y = v.fromToPos[5];
    StartActivity(v, actRecycled, RecycledTicks, 1);
    RefreshMapMarkers();
    return true;
}

// ---- 53
void BehemothBirth(tbuilding& b) {
    const int32_t x = b.x, y = b.y, dir = b.dir, side = b.side;
    TickingObjectId = 0;
    RemoveGameObject(b, false);
    tvehicle* behemoth = SpawnVehicleAt(x, y, dir, side);
    if (behemoth == nullptr) return;
    RaiseScriptEvent(BehemothConstructedEvent, {behemoth->id});
    StartActivity(*behemoth, actMaterialize, MaterializeTicks, 1);
}

}  // namespace work

void RefundProduction(tbuilding& factory) {
    // At 100 of 200 the factor is 0.75, and at the full length 0.5, so at least half the price
    // comes back. A zero length gives the full price instead of dividing by zero.
    const double factor =
        factory.activityValue1 != 0 ? 1.0 - factory.activityValue2 * 0.5 / factory.activityValue1 : 1.0;
    RefundToBase(factory.baseNumber, ScaledVehicleCost(factory.research[1], factory.research[2], factory.research[3],
                                                       factory.research[4], factor));
}

// The activity code is matched before the type of object. A non-building in a building's activity
// therefore gets NotWork, and ObjectTick passes it on to ActivityStep.
WorkStep WorkActivityStep(tmapobject& o) {
    using namespace work;
    // The steps of a building's own activities; another object in one of them has no work step.
    static constexpr struct {
        ActivityCode activity;
        void (*step)(tbuilding&);
    } BuildingSteps[] = {
        {actProduce, ProduceStep},
        {actDeliverVehicle, DeliveryStep},
        {actResearch, ResearchActivityStep},
        {actMine, MineStep},
        {actGenerate, PlantStep},
        {actPaused, PausedStep},
        {actAwaitWeapon, AwaitWeaponStep},
        {actNoFuel, NoMaterialStep},
    };
    auto* b = As<tbuilding>(&o);
    for (const auto& s : BuildingSteps) {
        if (o.activity != s.activity) continue;
        if (b == nullptr) return WorkStep::NotWork;
        s.step(*b);
        return WorkStep::Done;
    }
    switch (o.activity) {
        case actLink: LinkStep(o); return WorkStep::Done;
        case actTeleported:
        case actTeleport: TeleportStep(o); return WorkStep::Done;
        case actRecycleEnter:
            if (auto* v = As<tvehicle>(&o)) return RecycleEnterStep(*v) ? WorkStep::EndsTick : WorkStep::Done;
            return WorkStep::NotWork;
        case actRecycle:
            if (b == nullptr) return WorkStep::NotWork;
            // Recycling asks neither CanBuildingWork nor the power roll, and its quiet flag leaves
            // out the announcements of a finished product.
            EachWorkerAtItsStep(*b, ClassType::Mechanic,
                                [&](tclovek& mechanic) { ProductionStep(mechanic, *b, true); });
            return WorkStep::Done;
        case actBehemothBirth:
            if (b == nullptr) return WorkStep::NotWork;
            BehemothBirth(*b);
            return WorkStep::EndsTick;
        default: return WorkStep::NotWork;
    }
}

}  // namespace sim
