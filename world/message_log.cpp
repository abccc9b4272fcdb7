/*
 * Fills and empties one global list that is allocated on first use by either function, so a reader
 * has to test the pointer first.
 */
#include "world/message_log.h"

#include "world/game_state.h"
#include "world/object_records.h"

namespace world {

std::unique_ptr<std::vector<TDialogLog>> MessageLog;

void ClearMessageLog() {
    if (MessageLog == nullptr) {
        MessageLog = std::make_unique<std::vector<TDialogLog>>();
    } else {
        MessageLog->clear();
    }
}

void AddLogMessage(const tmapobject* object, std::u16string_view text, int32_t kind, int32_t jumpKind, int32_t x,
                   int32_t y) {
    if (object != nullptr && object->side != PlayerSide && kind != 0) return;
    if (MessageLog == nullptr) MessageLog = std::make_unique<std::vector<TDialogLog>>();
    TDialogLog entry;
    entry.text = text;
    entry.kind = static_cast<uint8_t>(kind);
    entry.jumpKind = static_cast<uint8_t>(jumpKind);
    if (object != nullptr) {
        entry.x = -1;
        // The number is kept instead of the pointer, so the entry holds nothing that could dangle;
        // a later jump looks the object up again.
        entry.y = object->id;
    } else {
        entry.x = x;
        entry.y = y;
    }
    MessageLog->push_back(std::move(entry));
}

}  // namespace world
