#include "wiring/game_flow_calls.h"

#include "engine/color_profile.h"
#include "render/explosion_effects.h"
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

void GameFlowCalls::LoadExtraOptions() {
    if (mode_ == Mode::Window) render::LoadExtraOptions();
}

void GameFlowCalls::InitGameView() {
    if (mode_ == Mode::Window) render::InitGameView();
}

void GameFlowCalls::ResetGameView() {
    if (mode_ == Mode::Window) render::ResetGameView();
}

void GameFlowCalls::StartGameView() {
    if (mode_ == Mode::Window) render::StartGameView();
}

void GameFlowCalls::RequestViewRedraw() {
    if (mode_ == Mode::Window) render::RequestViewRedraw();
}

void GameFlowCalls::FreeGameView() {
    engine::FreeColorProfiles();
    if (mode_ == Mode::Window) render::FreeGameView();
}

void GameFlowCalls::ListExplosionSounds() {
    render::LoadExplosionSounds();
}

}  // namespace wiring
