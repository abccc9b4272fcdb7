// The delayed effects: everything that happens some ticks after its cause (impacts of shots in flight, area effects,
// contaminations, time-lapse fields) waits in one list. New entries go in at the head, so within a tick the newest
// runs first. Here are the list, its entry and the tick pass that runs it.
//
// Also here: the two values of the per-tick path search that the game state keeps (the budget of the tick and the
// index the per-object pass starts from). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "world/object_records.h"
#include "world/object_ref.h"

namespace sim {

struct DelayedEvent {
    // The tick at which the effect happens; for the continuous kinds a countdown of ticks.
    int32_t due = 0;
    uint8_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    // The direction of the effect (0..5 a neighbour, 6 the hex itself), or a flag of some kinds.
    uint8_t spread = 0;
    // Against humans, vehicles and buildings, copied when the entry is made.
    std::array<int32_t, 3> damage{};
    world::ObjectRef source;
    int32_t sourceId = -1;
    int32_t sourceSide = -1;
    bool done = false;
    std::unique_ptr<DelayedEvent> next;
};

// The head of the list; nil when nothing waits.
extern std::unique_ptr<DelayedEvent> DelayedEventList;

// Makes an entry with every field from the arguments (not done), puts it at the head of the list and returns it.
DelayedEvent* AddDelayedEvent(int32_t due, uint8_t kind, world::tmapobject* source,
                              const std::array<int32_t, 3>& damage, int32_t x, int32_t y, uint8_t spread,
                              int32_t sourceId, int32_t sourceSide);

// AddDelayedEvent with the source's object number and side (-1 and -1 without a source). `due` is stored as it is:
// an absolute tick, or the countdown of a continuous kind.
DelayedEvent* ScheduleObjectEvent(int32_t due, uint8_t kind, world::tmapobject* source,
                                  const std::array<int32_t, 3>& damage, int32_t x, int32_t y, uint8_t spread);

// Runs the list once per game tick.
void DelayedEventsTick();

// Frees every entry. The list is freed entry by entry, so a long one does not recurse deeply.
void ClearDelayedEvents();

// The path searches the current tick may still make, and the object-table index the per-object pass starts from.
extern int32_t PathSearchBudget;
extern int32_t WorldPassStart;

}  // namespace sim
