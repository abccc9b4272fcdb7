#include "wiring/game_flow_calls.h"

#include "render/view_frame.h"
#include "shell/main_window.h"

namespace wiring {

void GameFlowCalls::ViewTick() {
    render::ViewTick();
}

void GameFlowCalls::ViewFrame(int32_t frameTime) {
    if (mode_ != Mode::Window) return;
    render::FrameTime = frameTime;
    render::ViewFrame();
}

engine::TMeter* GameFlowCalls::TickMeter() {
    return render::Meters().gameTick.get();
}

void GameFlowCalls::ForcedMusicStep() {
    shell::UpdateMusic(true);
}

}  // namespace wiring
