#include "world/message_log_jump.h"

#include <array>
#include <string>

#include "core/text_table.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/object_table.h"
#include "world/world_hooks.h"

namespace world {

namespace {

// The kind of the dialogue and hint entries, whose text the query box shows again.
constexpr uint8_t RepeatedLogKind = 1;
constexpr int32_t OkAnswerText = 485;

// The placed object of the entry's number, nil when there is none.
tmapobject* LogJumpObject(int32_t number) {
    if (number < 1) return nullptr;
    tmapobject* object = ObjectAt(number);
    return object != nullptr && object->placed ? object : nullptr;
}

}  // namespace

void GoToLogMessage(int32_t index) {
    if (MessageLog == nullptr || index < 0 || index >= static_cast<int32_t>(MessageLog->size())) return;
    // A copy: the query box runs a modal loop, in which the log may change.
    const TDialogLog entry = (*MessageLog)[static_cast<size_t>(index)];
    WorldHooks& hooks = CurrentWorldHooks();
    if (entry.kind == RepeatedLogKind) {
        const size_t colon = entry.text.find(u':');
        const std::u16string rest = colon == std::u16string::npos ? entry.text : entry.text.substr(colon + 1);
        const std::array<std::u16string, 1> answers{core::GetText(OkAnswerText)};
        hooks.ShowQuery(u"\r" + rest, answers, true);
    }
    bool target = false;
    int32_t x = 0;
    int32_t y = 0;
    switch (entry.jumpKind) {
        case LogJump::ToObject:
        case LogJump::ToObjectAndSelect:
            if (tmapobject* object = LogJumpObject(entry.y)) {
                target = true;
                x = object->x;
                y = object->y;
                if (entry.jumpKind == LogJump::ToObjectAndSelect) {
                    hooks.ClearSelection();
                    hooks.SetObjectSelected(object, true);
                }
            }
            break;
        case LogJump::ToHex:
            if (IsHexOnMap(entry.x, entry.y)) {
                target = true;
                x = entry.x;
                y = entry.y;
            }
            break;
        default: break;
    }
    if (!target) return;
    const ScreenPos screen = HexToScreen(x, y);
    ViewOrigin.x = screen.x - ViewOrigin.width1 / 2;
    ViewOrigin.y = screen.y - ViewOrigin.height1 / 2;
    ClampViewToMap();
}

}  // namespace world
