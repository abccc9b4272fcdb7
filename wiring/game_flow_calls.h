// The game tick's and the game frame's calls up into the running game: the view's tick, frame and meter of the
// battlefield drawing, and the forced music step of the main window. The view's frame is drawn only where a window
// is; the view's tick runs in both modes, as every machine of a game runs it. The in-game interface, the group
// tasks and the rest of the game sounds keep the game flow's neutral defaults until they are built.
#pragma once

#include "gameflow/flow_hooks.h"
#include "wiring/game_mode.h"

namespace wiring {

class GameFlowCalls final : public flow::GameFlowHooks {
public:
    explicit GameFlowCalls(Mode mode) : mode_(mode) {}

    void ViewTick() override;
    void ViewFrame(int32_t frameTime) override;
    engine::TMeter* TickMeter() override;
    void ForcedMusicStep() override;

private:
    Mode mode_;
};

}  // namespace wiring
