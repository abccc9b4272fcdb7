// The world's calls of the sprite loaders, for the game to install with world::SetWorldHooks; every other call keeps
// the world's neutral default.
#pragma once

#include "engine/assets/object_sprites.h"
#include "world/world_hooks.h"

namespace engine {

class AssetWorldHooks : public world::WorldHooks {
public:
    void LoadHumanSprites(world::tclovek& human) override { engine::LoadHumanSprites(human); }
    void LoadVehicleSprites(world::tvehicle& vehicle) override { engine::LoadVehicleSprites(vehicle); }
    void LoadBuildingSpriteSets(world::tbuilding& building) override { engine::LoadBuildingSpriteSets(building); }
    void LoadWeaponSprites(int32_t weapon) override { engine::LoadWeaponSprites(weapon); }
    void LoadCorpseSprites(world::tcorpse& corpse) override { engine::LoadCorpseSprites(corpse); }
    void LoadEnvironmentSprites(world::tenvelement& element) override { engine::LoadEnvironmentSprites(element); }
};

}  // namespace engine
