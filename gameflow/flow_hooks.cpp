/*
 * Holds the hooks through which the game flow calls the layers above it, and sends each call to
 * whichever hook is installed. Two hooks are std::function objects that their setters swap and
 * hand back; the others are objects reached through a file-local pointer, which starts at a
 * default object and returns to it when a setter gets null. The default methods mostly drop their
 * input and return empty or neutral values, so reading, writing and ticking can go on with nothing
 * attached. The exceptions free a fog building, empty the unit groups and set the player side's
 * options. Nothing here is locked.
 */
#include "gameflow/flow_hooks.h"

#include <string>
#include <utility>

#include "gameflow/game_state_file.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/side_options.h"

namespace flow {
namespace {

// The static is built on the first call, so a hook set while another source file's globals are
// still being initialised finds a finished object.
LoadingStatusHook& StatusHook() {
    static LoadingStatusHook hook;
    return hook;
}

EnvironmentSoundHook& EnvSoundHook() {
    static EnvironmentSoundHook hook;
    return hook;
}

// Each pointer starts at its default object and its setter turns null back into that address, so
// it is never null. The Current accessors rely on this and dereference without a test.
PaletteHooks defaultPalettes;
PaletteHooks* currentPalettes = &defaultPalettes;
MapSceneryHooks defaultScenery;
MapSceneryHooks* currentScenery = &defaultScenery;
ScreenSectorHooks defaultSectors;
ScreenSectorHooks* currentSectors = &defaultSectors;
InterfaceStateHooks defaultInterface;
InterfaceStateHooks* currentInterface = &defaultInterface;
EffectStateHooks defaultEffects;
EffectStateHooks* currentEffects = &defaultEffects;
WindHooks defaultWind;
WindHooks* currentWind = &defaultWind;
FogMemoryHooks defaultFogMemory;
FogMemoryHooks* currentFogMemory = &defaultFogMemory;
GameFlowHooks defaultGameFlow;
GameFlowHooks* currentGameFlow = &defaultGameFlow;

}  // namespace

// The previous function comes back by value, so a caller can keep it and set it again later to
// undo its own change. Passing an empty function uninstalls the hook.
LoadingStatusHook SetLoadingStatusHook(LoadingStatusHook hook) {
    return std::exchange(StatusHook(), std::move(hook));
}

// Calling an empty std::function throws std::bad_function_call, so the test is what makes a
// missing hook a no-op.
void ShowLoadingStatus(int32_t textNumber) {
    if (StatusHook()) StatusHook()(textNumber);
}

void PaletteHooks::reprepare_all_palettes() {}
void PaletteHooks::prepare_grass_palettes() {}

PaletteHooks& CurrentPaletteHooks() {
    return *currentPalettes;
}

// Only the address is stored, and the previous hooks are not returned. A caller that wants to put
// them back must take the address of CurrentPaletteHooks() before this call; that works for the
// default object too.
void SetPaletteHooks(PaletteHooks* hooks) {
    currentPalettes = hooks != nullptr ? hooks : &defaultPalettes;
}

EnvironmentSoundHook SetEnvironmentSoundHook(EnvironmentSoundHook hook) {
    return std::exchange(EnvSoundHook(), std::move(hook));
}

// The name is a view that owns no text, so a hook that needs it after the call must copy it.
void LoadEnvironmentSounds(std::string_view mapName) {
    if (EnvSoundHook()) EnvSoundHook()(mapName);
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
// The braces use the struct's own initialisers, not zeros: both values are 3 and both colours are
// 0x00FFE0D0.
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

// The default says a grid exists although it keeps none, so a caller that tests for a missing grid
// finds nothing to build.
bool ScreenSectorHooks::SectorsReady() {
    return true;
}
void ScreenSectorHooks::FreeSectorsAndReset() {}
void ScreenSectorHooks::FreeSectors() {}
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
// The group number is ignored, so any number gives an empty group with its flag off.
UnitGroupState InterfaceStateHooks::UnitGroup(int32_t) {
    return {};
}
void InterfaceStateHooks::SetUnitGroup(int32_t, const UnitGroupState&) {}

InterfaceStateHooks& CurrentInterfaceStateHooks() {
    return *currentInterface;
}

void SetInterfaceStateHooks(InterfaceStateHooks* hooks) {
    currentInterface = hooks != nullptr ? hooks : &defaultInterface;
}

std::vector<FogObjectRecord> FogMemoryHooks::RememberedObjects() {
    return {};
}
// The caller gives up the building here and the default has nowhere to keep it, so it is released
// at once. The record is passed by reference and its pointer is cleared, so the caller is not left
// holding a freed building. A crate arrives with the pointer already null.
void FogMemoryHooks::LoadFogObject(FogObjectRecord& record) {
    world::ReleaseObjectRecord(record.building);
    record.building = nullptr;
}
FogMemoryHooks& CurrentFogMemoryHooks() {
    return *currentFogMemory;
}
// Nothing moves from the old hooks to the new ones: objects loaded before the switch stay with, or
// were freed by, the hooks then in use.
void SetFogMemoryHooks(FogMemoryHooks* hooks) {
    currentFogMemory = hooks != nullptr ? hooks : &defaultFogMemory;
}

void EffectStateHooks::ClearMissiles() {}
std::vector<MissileRecord> EffectStateHooks::SavedMissiles() {
    return {};
}
// No missile is stored, so there is no place an object could later be written to, and nothing is
// registered in the refs.
void EffectStateHooks::LoadMissile(const MissileRecord&, DeferredRefs&) {}
void EffectStateHooks::ClearExplosions() {}
std::vector<ExplosionRecord> EffectStateHooks::SavedExplosions() {
    return {};
}
void EffectStateHooks::LoadExplosion(const ExplosionRecord&, DeferredRefs&) {}
void EffectStateHooks::ClearGroundSpots() {}
std::vector<GroundSpotRecord> EffectStateHooks::SavedGroundSpots() {
    return {};
}
void EffectStateHooks::LoadGroundSpot(const GroundSpotRecord&, DeferredRefs&) {}
void EffectStateHooks::ClearLaserBeams() {}
std::vector<LaserBeamRecord> EffectStateHooks::SavedLaserBeams() {
    return {};
}
void EffectStateHooks::LoadLaserBeam(const LaserBeamRecord&, DeferredRefs&) {}
void EffectStateHooks::ClearLapserEffects() {}
std::vector<LapserRecord> EffectStateHooks::SavedLapserEffects() {
    return {};
}
void EffectStateHooks::LoadLapserEffect(const LapserRecord&, DeferredRefs&) {}

EffectStateHooks& CurrentEffectStateHooks() {
    return *currentEffects;
}

void SetEffectStateHooks(EffectStateHooks* hooks) {
    currentEffects = hooks != nullptr ? hooks : &defaultEffects;
}

WindRecord WindHooks::GetWind() {
    return {};
}
void WindHooks::SetWind(const WindRecord&) {}

WindHooks& CurrentWindHooks() {
    return *currentWind;
}

void SetWindHooks(WindHooks* hooks) {
    currentWind = hooks != nullptr ? hooks : &defaultWind;
}

void GameFlowHooks::UpdateWind() {}
void GameFlowHooks::ViewTick() {}
void GameFlowHooks::ViewFrame(int32_t) {}
// Null is a normal answer here, so a caller must test the pointer before using the meter.
engine::TMeter* GameFlowHooks::TickMeter() {
    return nullptr;
}
void GameFlowHooks::ViewMouseHandling() {}
void GameFlowHooks::GameMouseEvent(int32_t, int32_t, int32_t, int32_t) {}
bool GameFlowHooks::GameScreenKeyDown(int32_t, int32_t) {
    return false;
}
bool GameFlowHooks::GameScreenKeyUp(int32_t, int32_t) {
    return false;
}
bool GameFlowHooks::InterfaceHidden() {
    return false;
}
void GameFlowHooks::AddViewDragPoints(int32_t, int32_t) {}
// Unlike the other numeric defaults this is not 0, so a tick length worked out from it stays
// finite: 1000 / 35 is about 28.6 ms.
int32_t GameFlowHooks::TicksPerSecond() {
    return 35;
}
ScreenMouse GameFlowHooks::MouseOnScreen() {
    return {};
}
void GameFlowHooks::ForcedMusicStep() {}
void GameFlowHooks::PlayQueuedScriptSound() {}
void GameFlowHooks::EnvironmentSoundsTick() {}
void GameFlowHooks::StopDialogLine() {}
// 0 is none of the answers 700, 701 and 702, so it picks neither the menu nor the campaign.
int32_t GameFlowHooks::RunDebriefing() {
    return 0;
}
void GameFlowHooks::HideGameScreen() {}
void GameFlowHooks::SendScreenCommand(int32_t) {}
void GameFlowHooks::EndOfGame() {}
void GameFlowHooks::BeforeNextCampaignMission() {}
void GameFlowHooks::StartNextCampaignMission() {}
void GameFlowHooks::AfterCampaignStart() {}
void GameFlowHooks::StopAllSounds() {}
void GameFlowHooks::FreeGameView() {}
void GameFlowHooks::FreeMissionDialogueTexts() {}
void GameFlowHooks::StopAmbientSounds() {}
void GameFlowHooks::FirstCleanupHook() {}
void GameFlowHooks::ClearPlacementPreview() {}
void GameFlowHooks::SecondCleanupHook() {}
void GameFlowHooks::AfterStart() {}
void GameFlowHooks::InitMinimap() {}
void GameFlowHooks::CreateScratchPicture(int32_t, int32_t) {}
void GameFlowHooks::ListExplosionSounds() {}
void GameFlowHooks::StopMusic() {}
void GameFlowHooks::CreateMissionDialogueTexts() {}
void GameFlowHooks::SwitchOffGround256() {}
void GameFlowHooks::ResetInputState() {}
void GameFlowHooks::ResetUnitGroups() {}
// Goes through the interface hooks in use at the time, so installing those alone is enough to have
// groups 0 to 9 emptied. The empty braces also clear each group's flag. An override that does not
// call this version must empty the groups itself.
void GameFlowHooks::FreeUnitGroups() {
    for (int32_t g = 0; g < UnitGroupCount; ++g) CurrentInterfaceStateHooks().SetUnitGroup(g, {});
}
// All four choices are written on each call, so a caller changing one must pass the present values
// of the other three. MultiplayerGame and PlayerSide must already describe the game being set up,
// because they decide whether and where to write.
void GameFlowHooks::SetSideOptions(bool holdMode, bool woundedRetreat, bool nonSoldiersRetreat, bool vehiclesRetreat) {
    // The tables are hashed game state: in a multiplayer game one machine's choices reach every machine only as
    // lockstep commands (the in-game input sends them), so this machine writes nothing of its own.
    if (world::MultiplayerGame) return;
    // One entry changes in each table. With PlayerSide 2 and holdMode true, SideHoldMode[2]
    // becomes 1 and the other sides keep their values.
    const uint8_t side = world::PlayerSide;
    world::SideHoldMode[side] = holdMode ? 1 : 0;
    world::SideWoundedRetreat[side] = woundedRetreat ? 1 : 0;
    world::SideNonSoldierRetreat[side] = nonSoldiersRetreat ? 1 : 0;
    world::SideVehicleRetreat[side] = vehiclesRetreat ? 1 : 0;
}
void GameFlowHooks::LayoutMinimap() {}
void GameFlowHooks::StartAmbientSounds() {}
// The member initialisers matter here: every colour gets nation -1 and so is not in play, whereas
// a zeroed definition would give all eight colours nation 0.
MultiplayerDefinition GameFlowHooks::GameMultiplayerDefinition() {
    return {};
}
void GameFlowHooks::LoadExtraOptions() {}
void GameFlowHooks::InitGameView() {}
void GameFlowHooks::ResetGameView() {}
void GameFlowHooks::StartGameView() {}
void GameFlowHooks::RequestViewRedraw() {}

// Ask for this at each use instead of keeping the reference: after SetGameFlowHooks a kept one
// would still lead to the earlier object.
GameFlowHooks& CurrentGameFlowHooks() {
    return *currentGameFlow;
}

void SetGameFlowHooks(GameFlowHooks* hooks) {
    currentGameFlow = hooks != nullptr ? hooks : &defaultGameFlow;
}

}  // namespace flow
