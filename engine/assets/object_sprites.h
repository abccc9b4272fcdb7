// The sprites of single objects: humans, corpses, weapons, buildings, environment elements and vehicles, loaded when
// an object that needs them appears, each asset once, its palette registered with the colour profiles when it is
// first loaded.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/assets/asset_loaders.h"
#include "platform/error.h"
#include "world/object_records.h"

namespace engine {

// The human frame-count check.
class EAssetException : public platform::Error {
public:
    using platform::Error::Error;
};

// The per-object table: every asset by its name as asked for.
std::map<std::string, AssetSlot>& ObjectSpriteTable();
// The slot of an asset, nullptr before it was asked for.
const AssetSlot* ObjectSprite(const std::string& name);

void LoadHumanSprites(const world::tclovek& human);
void LoadCorpseSprites(const world::tcorpse& corpse);
void LoadWeaponSprites(int32_t weaponKind);
void LoadBuildingKindSprites(int32_t buildingType, int32_t level);
void LoadBuildingSpriteSets(const world::tbuilding& building);
void LoadEnvironmentSprites(const world::tenvelement& element);
void LoadVehicleSprites(const world::tvehicle& vehicle);

// A type's pictures and animation records come in the levels 0..5, while engineers raise a standing building up to
// level 10: a building above the last level shows that level's pictures.
inline constexpr int32_t HighestPictureLevel = 5;
constexpr int32_t BuildingPictureLevel(int32_t level) {
    return level < HighestPictureLevel ? level : HighestPictureLevel;
}

// The body set of a building type at a level ("...\\b-B\\b-B_level") and the set of its animated part p
// ("...\\b-B\\a-B_p_level"); "" for a type without nation or identifier.
std::string BuildingBodySetName(int32_t buildingType, int32_t level);
std::string BuildingPartSetName(int32_t buildingType, int32_t part, int32_t level);

// The picture name of a human of (class, nation, gender) from the rules; "" when the rules have none.
std::string HumanPictureName(int32_t humanClass, int32_t nation, int32_t gender);

}  // namespace engine
