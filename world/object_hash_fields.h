// The hashed fields of an object record's common part, in the order of the state hash's stream: the one list that
// defines that part of the stream. The hash itself writes the same bytes in a few wide copies (world/state_cells.cpp);
// its tests compare the two over records whose every field is set.
#pragma once

#include "world/object_records.h"

namespace world {

// Calls visit with every hashed field of the common part of r (const or not), in stream order.
template <class Record, class Visit>
decltype(auto) CommonHashedFields(Record& r, Visit&& visit) {
    return visit(r.id, r.ident, r.kind, r.side, r.nation, r.placed, r.dir, r.x, r.y, r.lives, r.expShield, r.unitSize,
                 r.footprint, r.maxLives, r.speed, r.defence, r.sight, r.concealment, r.damage, r.shotKind, r.minRange,
                 r.maxRange, r.fireTarget, r.fireTargetId, r.fireX, r.fireY, r.fireMode, r.actionTarget, r.planFlag,
                 r.noStop, r.plan, r.expireStopsAttack, r.unitMode, r.postX, r.postY, r.rememberX, r.rememberY,
                 r.rememberIn, r.homesickCount, r.autoFailCount, r.lastOrderLetter, r.taskHandle, r.activity,
                 r.activityParam1, r.activityParam2, r.activityParam3, r.activityFlag, r.activityValue1,
                 r.activityValue2, r.phase, r.dying, r.animState2, r.animState3, r.animState4, r.prevX, r.prevY,
                 r.moveDir, r.moveFacing, r.betweenHexes, r.state, r.stateValue, r.burstLeft, r.reloadLeft, r.shotPhase,
                 r.turretAngle, r.aiming, r.aimHold, r.lastAttackerId, r.lastHitTick, r.lastAttackerSide, r.sideMark,
                 r.seenBy, r.tendedBy, r.transport, r.laserLinks, r.drainX, r.drainY, r.actionClock, r.skipsTick,
                 r.material, r.scatterX, r.scatterY, r.idleTicks, r.placeCount, r.fromToPos, r.unitOptions,
                 r.useSideOptions, r.deadRecord, r.sortNumber, r.craters, r.drawX, r.drawY, r.drawValue, r.fromToXY,
                 r.carriedFlag, r.poolNumber, r.mark, r.displayNumber);
}

}  // namespace world
