// The unit simulation's way up for what world::WorldHooks does not carry: the sounds, effects and smoke it starts,
// the interface's panels and factory choices, the group tasks it tells about its units, and the network's command
// relay. The selection calls (PickLeaderOfSelection, PropagateSelection) are WorldHooks members and are not
// repeated here.
//
// The running game installs its implementation (wiring::GameSimHooks); until then, and after SetSimHooks(nullptr),
// the neutral default answers: nothing is done, nothing is found, numbers are 0. Tests install a fake with
// platform::ScopedDevice. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "world/object_records.h"

namespace sim {

// The panels of the in-game interface that the simulation asks to be redrawn.
enum class Panel : uint8_t { Base, Research, Command };

// One command of the current tick from the network, with the player index of its sender; a negative index for a
// text that no player sent (the scripts' and the computer players'), which acts for every side.
struct TickCommand {
    std::string text;
    int32_t player = 0;
};

class SimHooks {
public:
    virtual ~SimHooks() = default;

    // ---- Sound
    // Flag 0: the detection sound, not positioned.
    virtual void PlayDetectionSound(int32_t flag);
    // Kind 1: the apeman's yell at the object.
    virtual void PlayCreatureSound(world::tmapobject& object, int32_t kind);
    // Special sound `code` 0..10 at the object, in its special sound slot.
    virtual void PlaySpecialSound(world::tmapobject& object, int32_t code);
    virtual void PlayVehicleEngineSound(world::tvehicle& vehicle);
    virtual void StopVehicleEngineSound(world::tvehicle& vehicle);
    // The weapon sounds of a shot, in the shooter's weapon slot, and the soft stop of that slot.
    virtual void PlayHumanWeaponSound(world::tclovek& human);
    virtual void PlayVehicleWeaponSound(world::tvehicle& vehicle);
    virtual void PlayBuildingWeaponSound(world::tbuilding& building);
    virtual void StopWeaponSound(world::tmapobject& object);
    // The selected building's sound starts again for the activity it is in now.
    virtual void RestartBuildingSound(world::tbuilding& building);

    // ---- Battlefield effects
    virtual void SetSmokeLevel(world::tmapobject& object, int32_t level);
    // Moves the object's smoke puffs and emits new ones.
    virtual void SmokeTick(world::tmapobject& object);
    virtual void AddMaterializationEffect(int32_t x, int32_t y, int32_t kind);
    virtual void AddWarpEffect(int32_t x, int32_t y, int32_t kind);
    virtual void AddExplosion(int32_t x, int32_t y, int32_t a, int32_t type, int32_t b, int32_t c, int32_t d);
    // A projectile of shot kind `kind` (-1: the source's own) from the source to the hex, arriving after the flight
    // ticks; it is only drawn.
    virtual void LaunchShot(world::tmapobject& source, int32_t flightTicks, int32_t x, int32_t y, int32_t spread,
                            int32_t kind);

    // ---- The in-game interface
    // Rebuilds the component choices of the selected factory.
    virtual void UpdateFactoryChoices();
    virtual void RequestPanelRefresh(Panel panel);
    // A weapon hit by an attacker, once the target's lives are taken: the interface may tell the player that the unit
    // is under fire. Nothing of the battlefield may change in it: it runs on every machine, for every side's hits.
    virtual void NoteUnitHit(world::tmapobject& target, world::tmapobject& attacker);

    // ---- Group tasks
    // The kind byte of the task slot that the handle names; 0 by default (no task).
    virtual uint8_t McTaskKind(int32_t handle);
    // The blocked-unit slot of the task, when empty, receives the unit.
    virtual void McNoteBlockedUnit(int32_t handle, world::tmapobject& unit);
    // The unit of a task is about to give up its current order: its destination stayed out of reach too long, or a
    // failed order `P` is given up.
    virtual void McOnOrderDropped(world::tmapobject& unit);
    virtual void McOnVehicleConstructed(world::tvehicle& vehicle);
    // The task's mechanic brought a burning vehicle back above 250 lives.
    virtual void McOnVehicleRepaired(world::tclovek& mechanic, world::tvehicle& vehicle);
    // The attack state of the task: none when the task has none (the default), else whether it lets its attackers
    // finish off badly hurt humans.
    virtual std::optional<bool> McAttackState(int32_t handle);
    // The asker met the unit of the task in its way; the task may move it aside.
    virtual void McMoveAskToGiveWay(int32_t handle, world::tmapobject& asker, world::tmapobject& unit);

    // ---- Multiplayer
    // Hands a command text to the network, which sends it to every peer.
    virtual void NetSendCommand(std::string_view text);
    // The next command of the current tick, taken off the network's list; none when none remains (the default).
    virtual std::optional<TickCommand> NetTakeTickCommand();
};

// The hooks in use. SetSimHooks(nullptr) restores the neutral default. The caller keeps the hooks alive while they
// are set.
SimHooks& CurrentSimHooks();
void SetSimHooks(SimHooks* hooks);

}  // namespace sim
