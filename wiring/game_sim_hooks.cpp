#include "wiring/game_sim_hooks.h"

#include "engine/sounds/object_sounds.h"
#include "engine/sounds/plain_sounds.h"

namespace wiring {

void GameSimHooks::PlayDetectionSound(int32_t flag) {
    if (sounds_) engine::PlayDetectionSound(flag != 0);
}

void GameSimHooks::PlayCreatureSound(world::tmapobject& object, int32_t kind) {
    if (sounds_) engine::PlayCreatureSound(object, kind);
}

void GameSimHooks::PlaySpecialSound(world::tmapobject& object, int32_t code) {
    if (sounds_) engine::PlaySpecialSound(object, code);
}

void GameSimHooks::PlayVehicleEngineSound(world::tvehicle& vehicle) {
    if (sounds_) engine::PlayVehicleEngineSound(vehicle);
}

void GameSimHooks::StopVehicleEngineSound(world::tvehicle& vehicle) {
    if (sounds_) engine::StopVehicleEngineSound(vehicle);
}

void GameSimHooks::PlayHumanWeaponSound(world::tclovek& human) {
    if (sounds_) engine::PlayHumanWeaponSound(human);
}

void GameSimHooks::PlayVehicleWeaponSound(world::tvehicle& vehicle) {
    if (sounds_) engine::PlayVehicleWeaponSound(vehicle);
}

void GameSimHooks::PlayBuildingWeaponSound(world::tbuilding& building) {
    if (sounds_) engine::PlayBuildingWeaponSound(building);
}

void GameSimHooks::StopWeaponSound(world::tmapobject& object) {
    if (sounds_) engine::StopWeaponSound(object);
}

void GameSimHooks::RestartBuildingSound(world::tbuilding& building) {
    if (sounds_) engine::RestartBuildingSound(building);
}

}  // namespace wiring
