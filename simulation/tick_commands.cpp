#include <optional>

#include "simulation/command_interpreter.h"
#include "simulation/command_queue.h"
#include "simulation/sim_hooks.h"
#include "simulation/world_tick.h"
#include "world/game_state.h"

namespace sim {

namespace {

void RunLocalQueue() {
    CommandText text;
    while (TakeDueCommand(text)) {
        if (!text.Empty()) ExecuteCommand(text.View(), NoSender);
    }
}

}  // namespace

void RunTickCommands(bool fromFrame) {
    if (!world::MultiplayerGame) {
        RunLocalQueue();
        return;
    }
    while (std::optional<TickCommand> command = CurrentSimHooks().NetTakeTickCommand()) {
        if (command->text.empty()) continue;
        const int32_t sender = command->player >= 0 ? command->player : NoSender;
        ExecuteCommand(CommandText(command->text).View(), sender);
    }
    // The scripts' and computer players' texts run at the tick on every machine alike, never at a frame.
    if (!fromFrame) RunLocalQueue();
}

}  // namespace sim
