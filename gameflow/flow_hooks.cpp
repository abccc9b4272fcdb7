#include "gameflow/flow_hooks.h"

#include <utility>

namespace flow {
namespace {

LoadingStatusHook& StatusHook() {
    static LoadingStatusHook hook;
    return hook;
}

MapSceneryHooks defaultScenery;
MapSceneryHooks* currentScenery = &defaultScenery;
ScreenSectorHooks defaultSectors;
ScreenSectorHooks* currentSectors = &defaultSectors;
InterfaceStateHooks defaultInterface;
InterfaceStateHooks* currentInterface = &defaultInterface;

}  // namespace

LoadingStatusHook SetLoadingStatusHook(LoadingStatusHook hook) {
    return std::exchange(StatusHook(), std::move(hook));
}

void ShowLoadingStatus(int32_t textNumber) {
    if (StatusHook()) StatusHook()(textNumber);
}

void MapSceneryHooks::SetTerrain(std::string_view) {}
void MapSceneryHooks::FreeAnimatedGround() {}
void MapSceneryHooks::SetAnimatedGround(const AnimatedGroundItem&, bool) {}
std::vector<AnimatedGroundItem> MapSceneryHooks::AnimatedGround() {
    return {};
}
core::Rectangle MapSceneryHooks::InsectRect() {
    return {};
}
void MapSceneryHooks::SetInsectRect(const core::Rectangle&) {}
BirdsState MapSceneryHooks::GetBirdsState() {
    return {};
}
void MapSceneryHooks::SetBirdsState(const BirdsState&) {}
int32_t MapSceneryHooks::WaveCount() {
    return 0;
}
void MapSceneryHooks::SetWaveCount(int32_t) {}
WaterColours MapSceneryHooks::GetWaterColours() {
    return {};
}
void MapSceneryHooks::SetWaterColours(const WaterColours&) {}

MapSceneryHooks& CurrentMapSceneryHooks() {
    return *currentScenery;
}

void SetMapSceneryHooks(MapSceneryHooks* hooks) {
    currentScenery = hooks != nullptr ? hooks : &defaultScenery;
}

bool ScreenSectorHooks::SectorsReady() {
    return true;
}
void ScreenSectorHooks::FreeSectorsAndReset() {}
void ScreenSectorHooks::SaveSectors(std::string_view) {}
void ScreenSectorHooks::LoadSectors(std::string_view) {}

ScreenSectorHooks& CurrentScreenSectorHooks() {
    return *currentSectors;
}

void SetScreenSectorHooks(ScreenSectorHooks* hooks) {
    currentSectors = hooks != nullptr ? hooks : &defaultSectors;
}

bool InterfaceStateHooks::MouseTextsEnabled() {
    return false;
}
void InterfaceStateHooks::SetMouseTextsEnabled(bool) {}

InterfaceStateHooks& CurrentInterfaceStateHooks() {
    return *currentInterface;
}

void SetInterfaceStateHooks(InterfaceStateHooks* hooks) {
    currentInterface = hooks != nullptr ? hooks : &defaultInterface;
}

}  // namespace flow
