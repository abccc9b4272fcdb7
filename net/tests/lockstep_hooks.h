// The simulation's two command hooks on one client's lockstep, as the game's wiring sets them on the game's client:
// the tests run several clients in one process.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "net/lockstep.h"
#include "simulation/command_layouts.h"
#include "simulation/sim_hooks.h"

namespace net {

class LockstepHooks final : public sim::SimHooks {
public:
    explicit LockstepHooks(TLockstep& lockstep) : lockstep_(lockstep) {}
    void NetSendCommand(std::string_view text) override { lockstep_.SendCommand(text); }
    std::optional<sim::TickCommand> NetTakeTickCommand() override {
        std::optional<LockstepCommand> command = lockstep_.NextCommand();
        if (!command) return std::nullopt;
        if (onTake) onTake(*command);
        return sim::TickCommand{command->text, command->sender};
    }

    // Sees every command the tick takes.
    std::function<void(const LockstepCommand&)> onTake;

private:
    TLockstep& lockstep_;
};

// The text of a move of one unit to (x, y), with its six tick digits.
inline std::string MoveText(int32_t unit, int32_t x, int32_t y) {
    sim::ParsedCommand c;
    c.mode = '>';
    c.letter = 'M';
    c.units = {unit};
    c.params = {x, y, 0, 0};
    return sim::FormatCommandText(c);
}

}  // namespace net
