// The world's calls up into the running game. Every member forwards to the function that builds it; the calls
// whose function is not built yet keep the world's neutral default.
#pragma once

#include "engine/assets/object_sprites.h"
#include "render/object_layer.h"
#include "render/screen_sectors.h"
#include "shell/hint_list.h"
#include "simulation/command_queue.h"
#include "simulation/delayed_effects.h"
#include "simulation/path_search.h"
#include "simulation/step_activity.h"
#include "world/world_hooks.h"

namespace wiring {

class GameWorldHooks final : public world::WorldHooks {
public:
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
    // ---- Drawing: the screen sectors over a hex whose fog changed
    void MarkHexFogDirty(int32_t x, int32_t y) override { render::MarkHexSectorsDirty(x, y); }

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
};

}  // namespace wiring
