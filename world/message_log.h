// The message log: the texts of a running game (dialogue lines, messages, hints, level-ups) that the player can read
// again in the log window, each with where a click on it jumps the view. The log holds the player's side's entries
// only, so it differs between the machines of one game; it is saved with the game but stays out of the state hash.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace world {

struct tmapobject;

struct LogJump {
    enum : uint8_t { None = 0, ToObject = 1, ToHex = 2, ToObjectAndSelect = 3 };
};

// In this order.
struct TDialogLog {
    std::u16string text;
    uint8_t kind = 0;  // 0 plain, 1 dialogue or hint, 7 level-up; other values chosen by the callers
    uint8_t jumpKind = LogJump::None;
    int32_t x = 0;  // -1 for an object
    int32_t y = 0;  // the object's number, or the hex row
};

// Nil until the first ClearMessageLog.
extern std::unique_ptr<std::vector<TDialogLog>> MessageLog;

// Makes the list when it is missing, else empties it.
void ClearMessageLog();

// Appends (text, kind, jumpKind) with, for an object, x = -1 and its number, else x and y. Nothing is added when the
// object is not nil, its side differs from PlayerSide and kind is not 0. The list is made when it is missing.
void AddLogMessage(const tmapobject* object, std::u16string_view text, int32_t kind, int32_t jumpKind, int32_t x,
                   int32_t y);

}  // namespace world
