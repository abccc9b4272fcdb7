#include "world/record_teardown.h"

#include "world/order_queue.h"

namespace world {

void TearDownObjectRecord(tmapobject& record) {
    ClearOrders(&record);
}

}  // namespace world
