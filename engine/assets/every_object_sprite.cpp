/*
 * Walks the tables of the rules and hands each combination of numbers to the per-object loaders,
 * as if such an object stood in the world. The world records made for this are temporary; what
 * remains is the sprites the loaders put into the shared object table. Both public functions take
 * human kinds from one common loop, so the listed body sets and the loaded ones cover the same
 * kinds. The rules have to be in place before either is called.
 */
#include "engine/assets/every_object_sprite.h"

#include <algorithm>

#include "engine/assets/asset_loaders.h"
#include "engine/assets/object_sprites.h"
#include "world/object_records.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/rules_nations.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"

namespace engine {

namespace {

// Each loop stops at the smaller of the rules' count and the table limit, so a larger count cannot
// index past the arrays. Nation 0 takes part.
template <class Fn>
void ForEveryHumanKind(Fn&& fn) {
    for (int32_t humanClass = 1; humanClass <= world::ClassCount && humanClass <= world::MaxClass; ++humanClass)
        for (int32_t nation = 0; nation <= world::NationCount && nation <= world::MaxNation; ++nation)
            for (int32_t gender = 1; gender <= 2; ++gender) fn(humanClass, nation, gender);
}

}  // namespace

void ForEachHumanBodySet(const std::function<void(const std::string& name, int32_t frames)>& body) {
    ForEveryHumanKind([&](int32_t humanClass, int32_t nation, int32_t gender) {
        // A kind without a picture gives an empty name and is passed over. A class with 10
        // animations reports 60 frames, the number LoadHumanSprites demands of the loaded body.
        const std::string picture = HumanPictureName(humanClass, nation, gender);
        if (!picture.empty())
            body(GraphicsFolder("people") + picture, 6 * world::DefHuman.humanClass[size_t(humanClass)].animCount);
    });
}

void LoadEveryObjectSprite() {
    ForEveryHumanKind([](int32_t humanClass, int32_t nation, int32_t gender) {
        for (uint8_t head = 1; head <= 9; ++head) {
            world::tclovek human;
            human.humanClass = uint8_t(humanClass);
            human.nation = uint8_t(nation);
            human.gender = uint8_t(gender);
            human.headVariant = head;
            LoadHumanSprites(human);
        }
        // The chassis is left at its default, since LoadCorpseSprites takes the human path only
        // when it is 0.
        world::tcorpse corpse;
        corpse.humanClass = uint8_t(humanClass);
        corpse.nation = uint8_t(nation);
        corpse.gender = uint8_t(gender);
        LoadCorpseSprites(corpse);
    });
    const int32_t chassisCount = std::min(world::ChassisCount, world::MaxChassis);
    for (int32_t chassis = 1; chassis <= chassisCount; ++chassis) {
        world::tcorpse corpse;
        corpse.chassis = uint8_t(chassis);
        LoadCorpseSprites(corpse);
        // Weapon 0 is tried as well, for vehicles that carry none; LoadVehicleSprites then loads
        // no weapon set.
        for (int32_t engine = 1; engine <= world::EngineCount && engine <= world::MaxEngine; ++engine)
            for (int32_t control = 1; control <= world::ControlCount && control <= world::MaxControl; ++control)
                for (int32_t weapon = 0; weapon <= world::WeaponCount && weapon <= world::MaxWeapon; ++weapon) {
                    int32_t reason = 0;
                    if (!world::CanConstructVehicle(chassis, engine, control, weapon, reason)) continue;
                    world::tvehicle vehicle;
                    vehicle.chassis = uint8_t(chassis);
                    vehicle.engine = uint8_t(engine);
                    vehicle.control = uint8_t(control);
                    vehicle.weapon = uint8_t(weapon);
                    LoadVehicleSprites(vehicle);
                }
    }
    // Covers the weapons that no constructible vehicle above has brought in.
    for (int32_t weapon = 1; weapon <= world::WeaponCount && weapon <= world::MaxWeapon; ++weapon)
        LoadWeaponSprites(weapon);
    for (int32_t type = 1; type <= world::BuildingCount && type <= world::MaxBuilding; ++type)
        for (int32_t level = 0; level <= 5; ++level) LoadBuildingKindSprites(type, level);
    for (int32_t kind = 1; kind <= world::EnvironmentCount && kind <= world::MaxEnvironment; ++kind) {
        world::tenvelement element;
        element.set = uint8_t(kind);
        LoadEnvironmentSprites(element);
    }
}

}  // namespace engine
