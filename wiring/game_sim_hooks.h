// The unit simulation's calls up into the running game. Every member forwards to the function that builds it; the
// calls whose function is not built yet keep the simulation's neutral default. The sounds play only where a window
// is: headless they keep the neutral default.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "ai/attack_task.h"
#include "ai/move_task.h"
#include "ai/skirmish_player.h"
#include "ai/task_table.h"
#include "net/lockstep.h"
#include "render/explosion_effects.h"
#include "render/flying_shots.h"
#include "render/smoke.h"
#include "simulation/sim_hooks.h"
#include "wiring/game_mode.h"

namespace wiring {

class GameSimHooks final : public sim::SimHooks {
public:
    explicit GameSimHooks(Mode mode) : mode_(mode) {}

    // ---- Sound: the game sounds of the detection, the creatures, the special effects, the engines and the weapons,
    // and the selected building's sound, where a window is
    void PlayDetectionSound(int32_t flag) override;
    void PlayCreatureSound(world::tmapobject& object, int32_t kind) override;
    void PlaySpecialSound(world::tmapobject& object, int32_t code) override;
    void PlayVehicleEngineSound(world::tvehicle& vehicle) override;
    void StopVehicleEngineSound(world::tvehicle& vehicle) override;
    void PlayHumanWeaponSound(world::tclovek& human) override;
    void PlayVehicleWeaponSound(world::tvehicle& vehicle) override;
    void PlayBuildingWeaponSound(world::tbuilding& building) override;
    void StopWeaponSound(world::tmapobject& object) override;
    void RestartBuildingSound(world::tbuilding& building) override;

    // ---- Battlefield effects: the smoke of the object tick, on every machine
    void SetSmokeLevel(world::tmapobject& object, int32_t level) override { render::SetSmokeLevel(object, level); }
    void SmokeTick(world::tmapobject& object) override { render::SmokeTick(object); }
    // ---- Battlefield effects: the explosion's corner, kind, mode, frame and fog switch; the materialisation's and
    // the warp's last value is the fog switch and the warp's kind, which the drawing does not tell apart.
    void AddExplosion(int32_t x, int32_t y, int32_t corner, int32_t kind, int32_t mode, int32_t frame,
                      int32_t noFogCheck) override {
        render::AddExplosion(x, y, corner, kind, mode, frame, noFogCheck != 0);
    }
    void AddMaterializationEffect(int32_t x, int32_t y, int32_t noFogCheck) override {
        render::AddMaterializationEffect(x, y, noFogCheck != 0);
    }
    void AddWarpEffect(int32_t x, int32_t y, int32_t) override { render::AddWarpEffect(x, y); }
    // ---- Battlefield effects: the drawn shot of a delayed hit; the hit's spread is the target hex's corner.
    void LaunchShot(world::tmapobject& source, int32_t flightTicks, int32_t x, int32_t y, int32_t spread,
                    int32_t kind) override {
        render::LaunchShot(source, flightTicks, x, kind, spread, y);
    }
    // ---- Multiplayer: the command road of the lockstep, in both modes
    void NetSendCommand(std::string_view text) override { net::MultiSendCommand(text); }
    std::optional<sim::TickCommand> NetTakeTickCommand() override {
        std::optional<net::LockstepCommand> command = net::MultiNextCommand();
        if (!command) return std::nullopt;
        return sim::TickCommand{std::move(command->text), command->sender};
    }

    // ---- Group tasks: the task table's kinds and unit events, on every machine
    uint8_t McTaskKind(int32_t handle) override { return static_cast<uint8_t>(ai::McTaskKind(handle)); }
    void McOnOrderDropped(world::tmapobject& unit) override { ai::McOnOrderDropped(unit); }
    void McOnVehicleConstructed(world::tvehicle& vehicle) override { ai::McOnVehicleConstructed(vehicle); }
    void McOnVehicleRepaired(world::tclovek& mechanic, world::tvehicle& vehicle) override {
        ai::McOnVehicleRepaired(mechanic, vehicle);
    }
    void McNoteBlockedUnit(int32_t handle, world::tmapobject& unit) override { ai::McNoteBlockedUnit(handle, unit); }
    void McMoveAskToGiveWay(int32_t handle, world::tmapobject& asker, world::tmapobject& unit) override {
        ai::McMoveAskToGiveWay(handle, asker, unit);
    }
    std::optional<bool> McAttackState(int32_t handle) override { return ai::McAttackMurder(handle); }

    // ---- The in-game interface: the factory choices of the main object and the panels' refresh requests, in both
    // modes.
    void UpdateFactoryChoices() override;
    void RequestPanelRefresh(sim::Panel panel) override;
    // ---- The in-game interface: the player told of a unit under fire, in both modes (headless, the message and the
    // cry go to the neutral hooks).
    void NoteUnitHit(world::tmapobject& target, world::tmapobject& attacker) override;

private:
    Mode mode_;
};

}  // namespace wiring
