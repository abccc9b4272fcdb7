// What the world pass finds out about each side at its start: labs, workshops, the selection's hold state, the
// forecasts shown to the player, the counts that the control and specialist limits compare, the nations present
// and the double lasers. The world pass clears and fills it every tick; the predicates of the units, the
// double-laser lookup, the command icons and the game screen read it.
//
// The selection and forecast flags differ between the machines of one game, and every pass rebuilds the whole
// record, so it is reset with the world but left out of the state hash.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace world {

inline constexpr int32_t MaxListedDoubleLasers = 50;

struct SideSummaryRecord {
    // An operational lab of the side has an attached part of each kind.
    bool labOpto = false;
    bool labComputer = false;
    bool labAldurium = false;
    bool labBiological = false;
    bool hasWorkshop = false;                // an operational workshop or factory
    bool selectionHeld = false;              // a selected unit of the side is held at its post
    bool selectionFree = false;              // a selected unit of the side is free
    bool crateForecast = false;              // the player's side only: a crate about to appear is known
    bool quakePending = false;               // the player's side only: a quake is queued
    int32_t computerUnits = 0;               // computer-controlled vehicles, their productions and the turrets
    int32_t remoteUnits = 0;                 // remote-controlled vehicles and their productions
    int32_t specialists = 0;                 // snipers, mortar men and bazookers, and those retraining to be one
    IndexedArray<bool, 0, 3> nationPresent;  // the side owns a human of the nation
    // The side's objects with the double laser (a building's turret counts), the first 50 of them.
    int32_t doubleLaserCount = 0;
    IndexedArray<ObjectRef, 1, MaxListedDoubleLasers> doubleLasers;
};

inline SideArray<SideSummaryRecord> SideSummary;
// Some side has an object in its doubleLasers this tick.
inline bool SideSummaryAnyLaser = false;

// Every side's record zeroed and SideSummaryAnyLaser cleared, as each world pass begins.
void ClearSideSummary();

}  // namespace world
