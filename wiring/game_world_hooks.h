// The world's calls up into the running game. Every member forwards to the function that builds it; the calls
// whose function is not built yet keep the world's neutral default.
#pragma once

#include "ai/task_table.h"
#include "engine/assets/object_sprites.h"
#include "engine/redraw_rects.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/input/selection.h"
#include "render/fog_memories.h"
#include "render/ground_layer.h"
#include "render/ground_spots.h"
#include "render/laser_beams.h"
#include "render/object_layer.h"
#include "render/screen_sectors.h"
#include "render/smoke.h"
#include "render/sprite_palettes.h"
#include "shell/face_pictures.h"
#include "shell/hint_list.h"
#include "simulation/command_queue.h"
#include "simulation/delayed_effects.h"
#include "simulation/path_search.h"
#include "simulation/step_activity.h"
#include "sounds/exclamations.h"
#include "sounds/object_sounds.h"
#include "wiring/game_mode.h"
#include "world/world_hooks.h"

namespace wiring {

class GameWorldHooks final : public world::WorldHooks {
public:
    explicit GameWorldHooks(Mode mode) : mode_(mode) {}

    // ---- Sound: an object's slots stop as it goes, where a window is (headless nothing plays into them).
    void StopObjectSounds(world::tmapobject& object) override {
        if (mode_ == Mode::Window) engine::StopObjectSounds(object);
    }

    // ---- Sprite loading: the asset tables need no display and load in every mode.
    void LoadHumanSprites(world::tclovek& human) override { engine::LoadHumanSprites(human); }
    void LoadVehicleSprites(world::tvehicle& vehicle) override { engine::LoadVehicleSprites(vehicle); }
    void LoadBuildingSpriteSets(world::tbuilding& building) override { engine::LoadBuildingSpriteSets(building); }
    void LoadWeaponSprites(int32_t weapon) override { engine::LoadWeaponSprites(weapon); }
    void LoadCorpseSprites(world::tcorpse& corpse) override { engine::LoadCorpseSprites(corpse); }
    void LoadEnvironmentSprites(world::tenvelement& element) override { engine::LoadEnvironmentSprites(element); }

    // ---- Drawing: registered pictures
    world::RegisteredPic CreateRegPic(std::string_view name) override { return render::CreateRegPic(name); }
    void ReleaseObjectPics(world::tmapobject& object) override { render::ReleaseObjectPics(object); }
    void ReleaseFlagPics(world::tbattleflag& flag) override { render::ReleaseFlagPics(flag); }
    void ReleaseCorpsePics(world::tcorpse& corpse) override { render::ReleaseCorpsePics(corpse); }
    void ReleaseEnvironmentPics(world::tenvelement& element) override { render::ReleaseEnvironmentPics(element); }
    // ---- Drawing: a vehicle's smoke emitter. The vehicle maker hands over the puffs' maximum age (12) first and the
    // level (0) second: taken the other way round no puff would ever live long enough to be drawn.
    world::SmokeHandle InitSmokeEmitter(int32_t maxAge, int32_t level) override {
        return render::NewSmokeEmitter(level, maxAge);
    }
    // ---- Drawing: the beam between two linked double lasers
    void AddLinkLine(world::tmapobject& first, world::tmapobject& partner) override {
        render::AddLinkLine(first, partner);
    }
    void RemoveLinkLine(world::tmapobject& first, world::tmapobject& second) override {
        render::RemoveLinkLine(first, second);
    }
    // ---- Drawing: ground spots
    void RemoveAllSpots() override { render::RemoveAllSpots(); }
    void RefreshSpotsAt(int32_t x, int32_t y) override { render::RefreshSpotFog(x, y); }
    // ---- Drawing: the screen sectors over a hex whose fog changed
    void MarkHexFogDirty(int32_t x, int32_t y) override { render::MarkHexSectorsDirty(x, y); }
    // ---- Drawing: what the player's team remembers under the fog
    void RememberFogBuilding(world::tbuilding& building) override { render::RememberFogBuilding(building); }
    void RememberFogBuildingAt(world::tbuilding& building) override { render::RememberFogBuildingAt(building); }
    void RememberFogCrate(world::tmapobject& crate) override { render::RememberFogCrate(crate); }
    void RememberFogCrateAt(world::tmapobject& crate) override { render::RememberFogCrateAt(crate); }
    void ForgetFogObjectsAt(int32_t x, int32_t y) override { render::ForgetFogObjectsAt(x, y); }
    void ForgetFogObjectsUnder(world::tmapobject* object) override { render::ForgetFogObjectsUnder(object); }
    void ClearFogObjects() override { render::ClearFogObjects(); }
    std::optional<int32_t> FogCrateAt(int32_t x, int32_t y) override { return render::FogCrateAt(x, y); }
    std::span<const world::FogObject> FogObjectList() override { return render::FogObjectList(); }
    // ---- Drawing: the ground under a node whose remembered look changed
    // Only a view takes the queued rectangles out again, so without one (headless) nothing is queued.
    void MarkHexGroundDirty(int32_t nx, int32_t ny) override {
        if (engine::CurrentViewGeometry().width > 0) render::MarkHexGroundDirty(nx, ny);
    }

    // ---- Drawing: palettes. Display state, prepared in every mode so that a headless run holds what a view would.
    void priprav_paletu_pro_cloveka(world::tclovek& human) override { render::priprav_paletu_pro_cloveka(human); }
    void priprav_paletu_pro_vozidlo(world::tvehicle& vehicle) override { render::priprav_paletu_pro_vozidlo(vehicle); }
    void priprav_paletu_pro_budovu(world::tbuilding& building) override { render::priprav_paletu_pro_budovu(building); }
    void priprav_paletu_pro_zbran_auta(world::tvehicle& vehicle) override {
        render::priprav_paletu_pro_zbran_auta(vehicle);
    }
    void priprav_paletu_pro_zbran_budovy(world::tbuilding& building) override {
        render::priprav_paletu_pro_zbran_budovy(building);
    }
    void priprav_paletu_pro_mrtvolu(world::tcorpse& corpse) override { render::priprav_paletu_pro_mrtvolu(corpse); }
    void prepare_battle_flag_palette(world::tbattleflag& flag) override { render::prepare_battle_flag_palette(flag); }
    void free_human_palettes(world::tclovek& human) override { render::free_human_palettes(human); }
    void free_vehicle_palettes(world::tvehicle& vehicle) override { render::free_vehicle_palettes(vehicle); }
    void free_building_palettes(world::tbuilding& building) override { render::free_building_palettes(building); }
    void free_building_weapon_palette(world::tbuilding& building) override {
        render::free_building_weapon_palette(building);
    }
    void free_corpse_palette(world::tcorpse& corpse) override { render::free_corpse_palette(corpse); }
    void free_battle_flag_palette(int32_t flagNumber) override { render::free_battle_flag_palette(flagNumber); }
    void recolor_object(world::tmapobject* object) override { render::recolor_object(object); }
    void recolor_vehicle_palettes(world::tvehicle& vehicle) override { render::recolor_vehicle_palettes(vehicle); }
    void recolor_building_palettes(world::tbuilding& building) override { render::recolor_building_palettes(building); }
    void recolor_class_type6(world::tclovek& human) override { render::recolor_class_type6(human); }
    void recolor_by_master_side(world::tclovek& human) override { render::recolor_by_master_side(human); }

    // ---- Commands: the world's commands (the diplomacy dialog's) are posted as every other command is.
    void PostCommand(std::string_view text) override { sim::PostCommand(text); }

    // ---- The unit simulation
    void BeginStepActivity(world::tmapobject& unit) override { sim::BeginStepActivity(unit); }
    int32_t PathSearchDebugValue(int32_t mode, int32_t x, int32_t y) override {
        return sim::PathSearchDebugValue(mode, x, y);
    }
    void ForEachDelayedEffect(int32_t kind,
                              const std::function<void(const world::DelayedEffectView&)>& visit) override {
        sim::VisitDelayedEffects(kind, visit);
    }

    // ---- The shell
    void AddHint(std::u16string_view text, int32_t lifeMs, int32_t kind, int32_t value, int32_t value2) override {
        shell::AddHint(text, lifeMs, kind, value, value2);
    }
    void MoveObjectFace(int32_t oldNumber, int32_t newNumber) override { shell::MoveObjectFace(oldNumber, newNumber); }
    void FreeFaceImage(int32_t number) override { shell::FreeFaceImage(number); }

    // ---- The in-game interface: the selection, kept alike with a window or without.
    void SetObjectSelected(world::tmapobject* object, bool value) override { ingame::SetObjectSelected(object, value); }
    void SetContainerSelected(world::tmapobject* object, bool value) override {
        ingame::SetContainerSelected(object, value);
    }
    void SetOccupantSelected(world::tmapobject* object, bool value) override {
        ingame::SetOccupantSelected(object, value);
    }
    void ClearSelection() override { ingame::ClearSelection(); }
    void PropagateSelection(world::tmapobject* object, bool downwards, bool exact) override {
        ingame::PropagateSelection(object, downwards, exact);
    }
    void PickLeaderOfSelection() override { ingame::PickLeaderOfSelection(); }
    void RemovalHook(world::tmapobject& object) override { ingame::ForgetRemovedObject(object); }

    // ---- The in-game interface: the query where a window is; headless runs take the neutral answer 0.
    int32_t ShowQuery(std::u16string_view text, std::span<const std::u16string> buttons, bool flag) override {
        if (mode_ != Mode::Window) return WorldHooks::ShowQuery(text, buttons, flag);
        return ingame::ShowQuery(text, buttons, flag);
    }

    // ---- Group tasks: a capture by a unit of a task, on every machine
    void McOnVehicleCaptured(world::tmapobject& capturer, world::tmapobject& object) override {
        ai::McOnVehicleCaptured(capturer, object);
    }

    // ---- Sound: the units' voice exclamations where a window is; headless runs say nothing. The world passes the
    // forced flag first and the order letter last.
    void SayExclamation(int32_t category, world::tmapobject* object, int32_t code, int32_t a, int32_t b) override {
        if (mode_ == Mode::Window) engine::SayExclamation(category, object, code, b, a != 0);
    }

private:
    Mode mode_;
};

}  // namespace wiring
