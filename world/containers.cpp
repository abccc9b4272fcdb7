/*
 * Keeps a building's occupant array, its mason link and the human's own container pointer in step
 * when somebody leaves, and makes the placed crate that holds an artefact. LeaveContainer ends in
 * DropEnterOrders, which acts only once the occupant count is zero.
 */
#include "world/containers.h"

#include "core/random_streams.h"
#include "platform/error.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/object_creation.h"
#include "world/object_records.h"
#include "world/order_queue.h"

namespace world {

void LeaveContainer(tbuilding& building, tclovek& human) {
    int32_t place = 0;
    for (int32_t i = 1; i <= building.occupantCount && i <= MaxOccupants; ++i) {
        if (building.occupants[i] == &human) {
            place = i;
            break;
        }
    }
    if (place > 0) {
        human.container = nullptr;
        const int32_t count = building.occupantCount;
        // With three occupants and place 1, slots 2 and 3 move into 1 and 2, then slot 3 is
        // cleared. The second bound keeps i + 1 from passing slot MaxOccupants.
        for (int32_t i = place; i < count && i < MaxOccupants; ++i) building.occupants[i] = building.occupants[i + 1];
        building.occupants[count <= MaxOccupants ? count : MaxOccupants] = nullptr;
        --building.occupantCount;
    } else if (building.mason == &human) {
        human.container = nullptr;
        building.mason = nullptr;
    } else {
        throw platform::Error("Leave building error!");
    }
    RequestInfoRefresh(&building, true);
    // Must follow the decrement, since it reads occupantCount to see whether the last occupant has
    // gone.
    DropEnterOrders(building);
}

void DropEnterOrders(tbuilding& building) {
    if (building.occupantCount != 0) return;
    OrderNode* node = building.orders;
    while (node != nullptr) {
        // Read before DeleteOrder, which frees the node.
        OrderNode* next = node->next;
        if (node->letter == 'M' || node->letter == 'e') DeleteOrder(building, node);
        node = next;
    }
}

tcrate* DropArtefactCrate(int32_t x, int32_t y, int32_t amount) {
    tcratecreate record;
    record.id = -1;
    record.placed = true;
    record.x = x;
    record.y = y;
    record.amount = amount;
    record.material = Material::Artefact;
    record.timed = false;
    record.placeLater = false;
    if (!CanCreateCrate(record)) return nullptr;
    record.dir = static_cast<uint8_t>(core::RandomStream15(6));
    tcrate* crate = NewCrateObject(record);
    if (crate == nullptr) return nullptr;
    crate->appearTick() = -1;
    crate->expShield = 0;
    return crate;
}

}  // namespace world
