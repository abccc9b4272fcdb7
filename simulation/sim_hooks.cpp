/*
 * Supplies the do-nothing defaults of the simulation's hooks and holds the one pointer through
 * which the simulation reaches the installed set. The bodies leave their arguments untouched, and
 * those that return something give 0 or an empty optional, so a derived class overrides only what
 * it serves. Callers go through CurrentSimHooks, which follows whatever SetSimHooks stored last.
 */
#include "simulation/sim_hooks.h"

namespace sim {

void SimHooks::PlayDetectionSound(int32_t) {}
void SimHooks::PlayCreatureSound(world::tmapobject&, int32_t) {}
void SimHooks::PlaySpecialSound(world::tmapobject&, int32_t) {}
void SimHooks::PlayVehicleEngineSound(world::tvehicle&) {}
void SimHooks::StopVehicleEngineSound(world::tvehicle&) {}
void SimHooks::PlayHumanWeaponSound(world::tclovek&) {}
void SimHooks::PlayVehicleWeaponSound(world::tvehicle&) {}
void SimHooks::PlayBuildingWeaponSound(world::tbuilding&) {}
void SimHooks::StopWeaponSound(world::tmapobject&) {}
void SimHooks::RestartBuildingSound(world::tbuilding&) {}

void SimHooks::SetSmokeLevel(world::tmapobject&, int32_t) {}
void SimHooks::SmokeTick(world::tmapobject&) {}
void SimHooks::AddMaterializationEffect(int32_t, int32_t, int32_t) {}
void SimHooks::AddWarpEffect(int32_t, int32_t, int32_t) {}
void SimHooks::AddExplosion(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void SimHooks::LaunchShot(world::tmapobject&, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void SimHooks::UpdateFactoryChoices() {}
void SimHooks::RequestPanelRefresh(Panel) {}
void SimHooks::NoteUnitHit(world::tmapobject&, world::tmapobject&) {}

uint8_t SimHooks::McTaskKind(int32_t) {
    return 0;
}
void SimHooks::McNoteBlockedUnit(int32_t, world::tmapobject&) {}
void SimHooks::McOnOrderDropped(world::tmapobject&) {}
void SimHooks::McOnVehicleConstructed(world::tvehicle&) {}
void SimHooks::McOnVehicleRepaired(world::tclovek&, world::tvehicle&) {}
// The empty optional means no attack state at all, which a caller must keep apart from a contained
// false.
std::optional<bool> SimHooks::McAttackState(int32_t) {
    return std::nullopt;
}

void SimHooks::McMoveAskToGiveWay(int32_t, world::tmapobject&, world::tmapobject&) {}

void SimHooks::NetSendCommand(std::string_view) {}
std::optional<TickCommand> SimHooks::NetTakeTickCommand() {
    return std::nullopt;
}

namespace {

SimHooks neutralSimHooks;
// Starts at the neutral object and is never null, so CurrentSimHooks can dereference it without a
// check.
SimHooks* installedSimHooks = &neutralSimHooks;

}  // namespace

SimHooks& CurrentSimHooks() {
    return *installedSimHooks;
}

// Only the pointer is stored; the hooks set before are neither deleted nor told.
void SetSimHooks(SimHooks* hooks) {
    installedSimHooks = hooks != nullptr ? hooks : &neutralSimHooks;
}

}  // namespace sim
