/*
 * Routes the world's upward calls to whichever WorldHooks object is installed, or to a do-nothing
 * default. Callers go through CurrentWorldHooks, which picks the target anew on each call, and
 * virtual dispatch does the rest. Script events have a second stage: the free RaiseScriptEvent
 * checks the argument count and calls the member, whose base version forwards to a separately
 * installed function. The two installations are independent, so replacing the hooks object leaves
 * the script function in place.
 */
#include "world/world_hooks.h"

#include <utility>

#include "world/object_table.h"

namespace world {

namespace {

// Not owned; null selects the default object.
WorldHooks* currentHooks = nullptr;

// Built on first use, so a call made while other globals are still being initialised finds a
// complete object.
WorldHooks& DefaultHooks() {
    static WorldHooks defaults;
    return defaults;
}

ScriptEventHook& ScriptEventTarget() {
    static ScriptEventHook hook;  // empty: events are dropped
    return hook;
}

}  // namespace

ScriptEventHook SetScriptEventHook(ScriptEventHook hook) {
    // The exchange hands the old function back, so a caller can install its own for a while and
    // then restore the previous one.
    return std::exchange(ScriptEventTarget(), std::move(hook));
}

void WorldHooks::RaiseScriptEvent(int32_t event, std::span<const int32_t> args) {
    // An implementation that overrides this member without calling the base version bypasses the
    // installed function.
    if (ScriptEventTarget()) ScriptEventTarget()(event, args);
}

// The empty bodies let an implementation override just the services it provides; the remaining
// calls fall through to here.
void WorldHooks::SayExclamation(int32_t, tmapobject*, int32_t, int32_t, int32_t) {}
void WorldHooks::StopObjectSounds(tmapobject&) {}
void WorldHooks::LoadHumanSprites(tclovek&) {}
void WorldHooks::LoadVehicleSprites(tvehicle&) {}
void WorldHooks::LoadBuildingSpriteSets(tbuilding&) {}
void WorldHooks::LoadWeaponSprites(int32_t) {}
void WorldHooks::LoadCorpseSprites(tcorpse&) {}
void WorldHooks::LoadEnvironmentSprites(tenvelement&) {}

void WorldHooks::AddHint(std::u16string_view, int32_t, int32_t, int32_t, int32_t) {}
void WorldHooks::MoveObjectFace(int32_t, int32_t) {}
void WorldHooks::FreeFaceImage(int32_t) {}

void WorldHooks::priprav_paletu_pro_cloveka(tclovek&) {}
void WorldHooks::priprav_paletu_pro_vozidlo(tvehicle&) {}
void WorldHooks::priprav_paletu_pro_budovu(tbuilding&) {}
void WorldHooks::priprav_paletu_pro_zbran_auta(tvehicle&) {}
void WorldHooks::priprav_paletu_pro_zbran_budovy(tbuilding&) {}
void WorldHooks::priprav_paletu_pro_mrtvolu(tcorpse&) {}
void WorldHooks::prepare_battle_flag_palette(tbattleflag&) {}
void WorldHooks::free_human_palettes(tclovek&) {}
void WorldHooks::free_vehicle_palettes(tvehicle&) {}
void WorldHooks::free_building_palettes(tbuilding&) {}
void WorldHooks::free_building_weapon_palette(tbuilding&) {}
void WorldHooks::free_corpse_palette(tcorpse&) {}
void WorldHooks::free_battle_flag_palette(int32_t) {}
void WorldHooks::recolor_object(tmapobject*) {}
void WorldHooks::recolor_vehicle_palettes(tvehicle&) {}
void WorldHooks::recolor_building_palettes(tbuilding&) {}
void WorldHooks::recolor_class_type6(tclovek&) {}
void WorldHooks::recolor_by_master_side(tclovek&) {}

RegisteredPic WorldHooks::CreateRegPic(std::string_view) {
    return {};
}
void WorldHooks::ReleaseObjectPics(tmapobject&) {}
void WorldHooks::ReleaseFlagPics(tbattleflag&) {}
void WorldHooks::ReleaseCorpsePics(tcorpse&) {}
void WorldHooks::ReleaseEnvironmentPics(tenvelement&) {}
void WorldHooks::RemoveAllSpots() {}
SmokeHandle WorldHooks::InitSmokeEmitter(int32_t, int32_t) {
    return {};
}
void WorldHooks::AddLinkLine(tmapobject&, tmapobject&) {}
void WorldHooks::RemoveLinkLine(tmapobject&, tmapobject&) {}

void WorldHooks::MarkHexGroundDirty(int32_t, int32_t) {}
void WorldHooks::MarkHexFogDirty(int32_t, int32_t) {}
void WorldHooks::RememberFogBuilding(tbuilding&) {}
void WorldHooks::RememberFogBuildingAt(tbuilding&) {}
void WorldHooks::RememberFogCrate(tmapobject&) {}
void WorldHooks::RememberFogCrateAt(tmapobject&) {}
void WorldHooks::ForgetFogObjectsAt(int32_t, int32_t) {}
void WorldHooks::ForgetFogObjectsUnder(tmapobject*) {}
void WorldHooks::RefreshSpotsAt(int32_t, int32_t) {}
void WorldHooks::ClearFogObjects() {}
std::optional<int32_t> WorldHooks::FogCrateAt(int32_t, int32_t) {
    return std::nullopt;
}
std::span<const FogObject> WorldHooks::FogObjectList() {
    return {};
}

void WorldHooks::SetObjectSelected(tmapobject* object, bool value) {
    // Only the flag changes here. An implementation that keeps counts or lists must update them in
    // its own override.
    if (object != nullptr) object->selected = value;
}
void WorldHooks::SetContainerSelected(tmapobject* object, bool value) {
    if (object != nullptr) object->selected = value;
}
void WorldHooks::SetOccupantSelected(tmapobject* object, bool value) {
    if (object != nullptr) object->selected = value;
}
void WorldHooks::ClearSelection() {
    // Walks the whole object table, as the default keeps no list of selected objects.
    for (tmapobject& object : TableObjects()) object.selected = false;
}
void WorldHooks::PropagateSelection(tmapobject*, bool, bool) {}
void WorldHooks::PickLeaderOfSelection() {}
void WorldHooks::RemovalHook(tmapobject&) {}
bool WorldHooks::MarkedObjectListEmpty() {
    // Agrees with the empty ClearMarkedObjectList below: with no list kept, there is nothing to
    // clear.
    return true;
}
void WorldHooks::ClearMarkedObjectList() {}
void WorldHooks::InfoPanelLeaveMode() {}
int32_t WorldHooks::ShowQuery(std::u16string_view, std::span<const std::u16string>, bool) {
    // Returns at once without asking, so the caller goes on as if the first button had been
    // chosen.
    return 0;
}

void WorldHooks::McOnVehicleCaptured(tmapobject&, tmapobject&) {}

void WorldHooks::BeginStepActivity(tmapobject&) {}
void WorldHooks::PostCommand(std::string_view) {}
int32_t WorldHooks::PathSearchDebugValue(int32_t, int32_t, int32_t) {
    return 0;
}
// The visitor is never called, so a total that the caller gathers through it keeps its starting
// value.
void WorldHooks::ForEachDelayedEffect(int32_t, const std::function<void(const DelayedEffectView&)>&) {}

WorldHooks& CurrentWorldHooks() {
    // A reference obtained here goes on naming the old object after SetWorldHooks, so fetch it
    // again rather than store it.
    return currentHooks != nullptr ? *currentHooks : DefaultHooks();
}

void SetWorldHooks(WorldHooks* hooks) {
    currentHooks = hooks;
}

void RaiseScriptEvent(int32_t event, std::initializer_list<int32_t> args) {
    TREV_ASSERT(args.size() >= 1 && args.size() <= 5, "a script event takes one to five integers");
    // The span views the caller's braced list without copying it. That list lives until the call
    // returns, so a handler that needs the values later must copy them. For example, an event
    // raised with {4, 17} arrives as a span of size 2.
    CurrentWorldHooks().RaiseScriptEvent(event, std::span<const int32_t>(args.begin(), args.size()));
}

}  // namespace world
