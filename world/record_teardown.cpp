/*
 * Empties an object's order queue, then withdraws its make-way requests in both directions.
 */
#include "world/record_teardown.h"

#include "world/make_way_requests.h"
#include "world/order_queue.h"

namespace world {

void TearDownObjectRecord(tmapobject& record) {
    ClearOrders(&record);
    CancelMakeWayRequests(record);
    DropMakeWayRequest(record);
}

}  // namespace world
