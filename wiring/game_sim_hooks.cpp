/*
 * Passes the unit simulation's events on to the sounds and the in-game interface. The sound calls
 * reach the engine only in Mode::Window and otherwise do nothing, so the simulation can make them
 * without asking which mode it runs in. The factory choices, the panel requests and the hit notes
 * carry no mode test, so they go through headless too.
 */
#include "wiring/game_sim_hooks.h"

#include "ingame/input/panel_model.h"
#include "ingame/screen/screen_cells.h"
#include "ingame/screen/under_fire.h"
#include "sounds/object_sounds.h"
#include "sounds/plain_sounds.h"
#include "world/game_state.h"

namespace wiring {

void GameSimHooks::PlayDetectionSound(int32_t flag) {
    // The simulation gives a number and the sound code takes a bool: 0 becomes false, any other
    // value, such as 2 or -1, true.
    if (mode_ == Mode::Window) engine::PlayDetectionSound(flag != 0);
}

void GameSimHooks::PlayCreatureSound(world::tmapobject& object, int32_t kind) {
    if (mode_ == Mode::Window) engine::PlayCreatureSound(object, kind);
}

void GameSimHooks::PlaySpecialSound(world::tmapobject& object, int32_t code) {
    if (mode_ == Mode::Window) engine::PlaySpecialSound(object, code);
}

void GameSimHooks::PlayVehicleEngineSound(world::tvehicle& vehicle) {
    if (mode_ == Mode::Window) engine::PlayVehicleEngineSound(vehicle);
}

void GameSimHooks::StopVehicleEngineSound(world::tvehicle& vehicle) {
    if (mode_ == Mode::Window) engine::StopVehicleEngineSound(vehicle);
}

void GameSimHooks::PlayHumanWeaponSound(world::tclovek& human) {
    if (mode_ == Mode::Window) engine::PlayHumanWeaponSound(human);
}

void GameSimHooks::PlayVehicleWeaponSound(world::tvehicle& vehicle) {
    if (mode_ == Mode::Window) engine::PlayVehicleWeaponSound(vehicle);
}

void GameSimHooks::PlayBuildingWeaponSound(world::tbuilding& building) {
    if (mode_ == Mode::Window) engine::PlayBuildingWeaponSound(building);
}

void GameSimHooks::StopWeaponSound(world::tmapobject& object) {
    if (mode_ == Mode::Window) engine::StopWeaponSound(object);
}

void GameSimHooks::RestartBuildingSound(world::tbuilding& building) {
    if (mode_ == Mode::Window) engine::RestartBuildingSound(building);
}

void GameSimHooks::UpdateFactoryChoices() {
    ingame::UpdateMainFactoryChoices();
}

// The command panel has a request of its own; the base and research panels are the info panel's.
void GameSimHooks::RequestPanelRefresh(sim::Panel panel) {
    // Only raises a flag, so repeated requests leave the same single true until it is taken back.
    // A panel other than Command takes the second branch.
    if (panel == sim::Panel::Command) {
        ingame::CommPanelRefreshRequested = true;
    } else {
        world::InfoRefreshPending = true;
    }
}

void GameSimHooks::NoteUnitHit(world::tmapobject& target, world::tmapobject& attacker) {
    ingame::NoteUnitUnderFire(target, attacker);
}

}  // namespace wiring
