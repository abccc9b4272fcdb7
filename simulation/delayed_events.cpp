/*
 * Keeps the linked list in which effects wait, each entry owning the next. ScheduleObjectEvent
 * reads the source's number and side when the entry is made, so both outlast the source, and
 * passes them to AddDelayedEvent.
 */
#include "simulation/delayed_events.h"

#include <utility>

namespace sim {

std::unique_ptr<DelayedEvent> DelayedEventList;
int32_t PathSearchBudget = 0;
int32_t WorldPassStart = 1;

DelayedEvent* AddDelayedEvent(int32_t due, uint8_t kind, world::tmapobject* source,
                              const std::array<int32_t, 3>& damage, int32_t x, int32_t y, uint8_t spread,
                              int32_t sourceId, int32_t sourceSide) {
    auto event = std::make_unique<DelayedEvent>();
    event->due = due;
    event->kind = kind;
    event->x = x;
    event->y = y;
    event->spread = spread;
    event->damage = damage;
    event->source = source;
    event->sourceId = sourceId;
    event->sourceSide = sourceSide;
    // The old head must move into the new entry before the head is overwritten, or the waiting
    // entries would be freed.
    event->next = std::move(DelayedEventList);
    DelayedEventList = std::move(event);
    // The list keeps ownership; the pointer holds only until the entry is unlinked or the list
    // cleared.
    return DelayedEventList.get();
}

DelayedEvent* ScheduleObjectEvent(int32_t due, uint8_t kind, world::tmapobject* source,
                                  const std::array<int32_t, 3>& damage, int32_t x, int32_t y, uint8_t spread) {
    return AddDelayedEvent(due, kind, source, damage, x, y, spread, source ? source->id : -1,
                           source ? source->side : -1);
}

void ClearDelayedEvents() {
    std::unique_ptr<DelayedEvent> head = std::move(DelayedEventList);
    while (head) head = std::move(head->next);
}

}  // namespace sim
