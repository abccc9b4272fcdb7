/*
 * Loads the sprite sets that a human, corpse, vehicle, weapon, building or environment element
 * needs, and keeps them in one table under their full names. Each loader builds names from the
 * numbers in the object and the symbols in the rules, then loads only sets not yet present, so
 * objects of one kind share them and repeated calls add nothing. A palette is registered when its
 * set is first loaded. Numbers outside the rules mostly lead to an empty name or an early return.
 * Drawing code can fetch the results with ObjectSprite, using the same names.
 */
#include "engine/assets/object_sprites.h"

#include "engine/color_profile.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_environments.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"

namespace engine {

namespace {

// Creates an empty slot for a name not seen before; ObjectSprite is the lookup that does not.
AssetSlot& ObjectSlot(const std::string& name) {
    return ObjectSpriteTable()[name];
}

// EnsurePicSetZ of an object asset; the palette registered when the set is new.
AssetSlot& EnsureObjectSet(const std::string& name, bool frameTable, int32_t kind, int32_t subKind,
                           const std::string& registration, int32_t index, bool shadow) {
    // The first request for a name settles its registration and whether it has a shadow. A later
    // call with other arguments finds the set present and changes nothing, so all users of one
    // name should pass the same values.
    AssetSlot& slot = ObjectSlot(name);
    if (EnsurePicSetZ(name, slot.set, slot.palette, frameTable)) {
        RegisterPalette(slot.palette.get(), kind, subKind, registration, index);
        if (shadow) LoadPicSetS(name, slot.shadow, frameTable);
    }
    return slot;
}

// Classes count from 1. The null result for any other number is what makes HumanPictureName return
// an empty name.
const world::tdefclass* ClassRules(int32_t humanClass) {
    if (humanClass < 1 || humanClass > world::MaxClass) return nullptr;
    return &world::DefHuman.humanClass[size_t(humanClass)];
}

// The index humanClass * 2 + gender is different for every pair: class 3 gives 7 and 8, class 4
// gives 9 and 10. The standing body registers with the same index and is told apart by the "-fal"
// in the name.
void LoadFallenSprites(int32_t humanClass, int32_t nation, int32_t gender) {
    const std::string picture = HumanPictureName(humanClass, nation, gender);
    if (picture.empty()) return;
    EnsureObjectSet(GraphicsFolder("people") + picture + "-fal", FrameTablesOn(), PaletteHuman, nation,
                    picture + "-fal", humanClass * 2 + gender, true);
}

// Only nations 1 to 3 have a building folder. The empty result for others, nation 0 included,
// tells callers that there is nothing to load.
std::string BuildingFolder(int32_t nation) {
    static const char* const Nations[] = {"", "Us", "Ar", "Ru"};
    if (nation < 1 || nation > 3) return {};
    return GraphicsFolder("buildings") + Nations[nation] + "\\";
}

}  // namespace

// The elements of a std::map keep their address while others are added. LoadHumanSprites depends
// on this, as it holds the body's slot while the fallen and head sets are entered.
std::map<std::string, AssetSlot>& ObjectSpriteTable() {
    static std::map<std::string, AssetSlot> table;
    return table;
}

const AssetSlot* ObjectSprite(const std::string& name) {
    auto it = ObjectSpriteTable().find(name);
    return it == ObjectSpriteTable().end() ? nullptr : &it->second;
}

// For nation 1, ident "x" and level 2 the name ends in "Us\b-x\b-x_2". The level goes into the
// name unchecked; an unknown type, nation or ident gives an empty string.
std::string BuildingBodySetName(int32_t buildingType, int32_t level) {
    if (buildingType < 1 || buildingType > world::MaxBuilding) return {};
    const world::tdefbuilding& rules = world::DefBuildings.building[size_t(buildingType)];
    const std::string folder = BuildingFolder(rules.nation);
    if (folder.empty() || rules.ident.empty()) return {};
    return folder + "b-" + rules.ident + "\\b-" + rules.ident + "_" + std::to_string(level);
}

// Sits in the same folder as the body but begins with "a-" and has the part before the level: part
// 3 at level 2 of ident "x" is "a-x_3_2".
std::string BuildingPartSetName(int32_t buildingType, int32_t part, int32_t level) {
    if (buildingType < 1 || buildingType > world::MaxBuilding) return {};
    const world::tdefbuilding& rules = world::DefBuildings.building[size_t(buildingType)];
    const std::string folder = BuildingFolder(rules.nation);
    if (folder.empty() || rules.ident.empty()) return {};
    return folder + "b-" + rules.ident + "\\a-" + rules.ident + "_" + std::to_string(part) + "_" +
           std::to_string(level);
}

// Nation 0 is valid here, unlike for buildings. Gender is 1 or 2 and indexes the symbols as 0 or
// 1.
std::string HumanPictureName(int32_t humanClass, int32_t nation, int32_t gender) {
    const world::tdefclass* rules = ClassRules(humanClass);
    if (!rules || nation < 0 || nation > world::MaxNation || gender < 1 || gender > 2) return {};
    return rules->symbols[size_t(nation)][size_t(gender - 1)];
}

// Loads the body, its fallen set and the head, then compares the body with the rules. The
// comparison comes last, so when it throws, the sets are already in the table.
void LoadHumanSprites(const world::tclovek& human) {
    const int32_t humanClass = human.humanClass, nation = human.nation, gender = human.gender;
    const std::string picture = HumanPictureName(humanClass, nation, gender);
    const std::string folder = GraphicsFolder("people");
    AssetSlot* body = nullptr;
    if (!picture.empty()) {
        body = &EnsureObjectSet(folder + picture, FrameTablesOn(), PaletteHuman, nation, picture,
                                humanClass * 2 + gender, true);
        LoadFallenSprites(humanClass, nation, gender);
    }
    // The head does not depend on the body picture: gender 2 with head variant 4 loads "w-4head"
    // even for a kind without a picture. Its palette is not registered.
    if (gender == 1 || gender == 2) {
        const std::string head = folder + (gender == 1 ? "m-" : "w-") + std::to_string(human.headVariant) + "head";
        AssetSlot& slot = ObjectSlot(head);
        EnsurePicSetZ(head, slot.set, slot.palette, false);
    }
    // Class 20 is exempt from the frame check, and a body that did not load is not an error here.
    // Past this line the class is known to be valid, because only a valid class gives a picture
    // name, so ClassRules cannot return null below.
    if (humanClass == 20 || !body || !body->set || !body->set->Loaded()) return;
    const int32_t count = ClassRules(humanClass)->animCount;
    const int32_t frames = body->set->MaxFrame();
    // The count must match exactly: 10 animations need 60 frames, and both 59 and 61 throw. The
    // check runs on every call, also for a body loaded earlier.
    if (frames != 6 * count)
        throw EAssetException("unit:" + std::to_string(human.id) + " narod:" + std::to_string(nation) +
                              "povolani:" + std::to_string(humanClass) + "pohlaqv:" + std::to_string(gender) + " " +
                              picture + ".count=" + std::to_string(frames) + " != 6*" + std::to_string(count) + "(" +
                              std::to_string(6 * count) + ")");
}

// A chassis other than 0 marks a wreck and takes precedence over the human fields. The number
// indexes the rules directly and has to be a valid chassis. Name, registration and shadow agree
// with those in LoadVehicleSprites, so it does not matter which of the two comes first.
void LoadCorpseSprites(const world::tcorpse& corpse) {
    if (corpse.chassis != 0) {
        const world::tdefchassis& chassis = world::DefVehicles.chassis[corpse.chassis];
        EnsureObjectSet(GraphicsFolder("vehicles") + "p-" + chassis.symbol, FrameTablesOn(), PaletteVehicle,
                        corpse.chassis, world::PickLanguageText(chassis.name), 1, true);
        return;
    }
    LoadFallenSprites(corpse.humanClass, corpse.nation, corpse.gender);
}

// Loads the set named by the weapon's symbol alone, without chassis, frame table or shadow.
// Building turrets and vehicle weapons that look the same on every chassis share it.
void LoadWeaponSprites(int32_t weaponKind) {
    if (weaponKind <= 0 || weaponKind > world::MaxWeapon) return;
    const world::tdefweapon& weapon = world::DefVehicles.weapon[size_t(weaponKind)];
    if (!weapon.symbol.empty())
        EnsureObjectSet(GraphicsFolder("vehicles") + weapon.symbol, false, PaletteVehicle, weaponKind,
                        world::PickLanguageText(weapon.name), 2, false);
    // These two kinds bring a second kind with them, even when their own symbol is empty. The
    // recursion ends after one step, since 15 and 55 bring nothing further.
    if (weaponKind == 8) LoadWeaponSprites(15);
    if (weaponKind == 48) LoadWeaponSprites(55);
}

// The body is loaded for whatever level is given; the animated parts need a level from 0 to 5,
// because it indexes their frame lists.
void LoadBuildingKindSprites(int32_t buildingType, int32_t level) {
    if (buildingType < 1 || buildingType > world::MaxBuilding) return;
    const world::tdefbuilding& rules = world::DefBuildings.building[size_t(buildingType)];
    const std::string folder = BuildingFolder(rules.nation);
    if (folder.empty() || rules.ident.empty()) return;
    const std::string registration = world::PickLanguageText(rules.name);
    {
        const std::string name = BuildingBodySetName(buildingType, level);
        AssetSlot& slot = ObjectSlot(name);
        if (EnsurePicSetZS(name, slot.set, slot.palette, slot.shadow))
            RegisterPalette(slot.palette.get(), PaletteBuilding, buildingType, registration, 1);
    }
    // The animated parts: the elements of every animation in the direction the level names; a negative palette
    // number -p is the building's own part picture p, any other an effect of the effect table.
    if (level < 0 || level > 5) return;
    for (const auto& anim : rules.anims) {
        if (!anim) continue;
        for (const world::AnimFrame& element : anim->frames[size_t(level)]) {
            // The number is stored low byte first and read as signed. Bytes FE FF give -2, the
            // building's own part picture 2, while 05 00 gives effect 5.
            const int16_t part = int16_t(element.bytes[6] | element.bytes[7] << 8);
            if (part < 0) {
                const std::string name = BuildingPartSetName(buildingType, -part, level);
                AssetSlot& slot = ObjectSlot(name);
                // A part usually recurs in several frames; only the first one loads and registers
                // it.
                if (EnsurePicSetZ(name, slot.set, slot.palette, false))
                    RegisterPalette(slot.palette.get(), PaletteBuilding, buildingType, registration, 1);
            } else if (part <= world::MaxBuildingEffect) {
                const std::string& effect = world::DefBuildings.effect[size_t(part)].name;
                if (effect.empty()) continue;
                const std::string name = GraphicsFolder("buildings") + "efects\\" + effect;
                AssetSlot& slot = ObjectSlot(name);
                // Effects lie in a folder common to all nations, so another building may have
                // loaded this one already. The test for an existing set stands in for the Ensure
                // call used elsewhere.
                if (!slot.set) LoadPicSetA(name, slot.set, false);
            }
        }
    }
}

// Besides the building's own sprites this loads those of its turret weapon and of its possible
// upgrades, so that they are in the table before the upgrade happens. The stored level is first
// turned into a picture level, which is used for the upgrades too.
void LoadBuildingSpriteSets(const world::tbuilding& building) {
    const int32_t level = BuildingPictureLevel(building.level);
    LoadBuildingKindSprites(building.buildingType, level);
    if (building.turretWeapon != 0) LoadWeaponSprites(building.turretWeapon);
    if (building.buildingType < 1 || building.buildingType > world::MaxBuilding) return;
    const world::tdefbuilding& rules = world::DefBuildings.building[building.buildingType];
    // A negative value means that there is no upgrade. Otherwise it is compared with the kind of
    // each type, not with the type number, so several types may match. Only one step is followed,
    // not the upgrades of the upgrade.
    if (rules.upgradedTo < 0) return;
    // The types of its nation it can turn into, at its level.
    for (int32_t type = 1; type <= world::BuildingCount && type <= world::MaxBuilding; ++type) {
        const world::tdefbuilding& other = world::DefBuildings.building[size_t(type)];
        if (other.nation == rules.nation && other.kind == rules.upgradedTo) LoadBuildingKindSprites(type, level);
    }
}

// Elements of types other than 2 and 3 get no sprites here. Shadow and registration follow only
// when the set is new, with the element's number as the index.
void LoadEnvironmentSprites(const world::tenvelement& element) {
    if (element.set < 1 || element.set > world::MaxEnvironment) return;
    const world::tdefenviroment& kind = world::DefEnvironments.element[element.set];
    if (kind.type != 2 && kind.type != 3) return;
    const std::string name = GraphicsFolder("enviroment") + world::DefEnvironments.symbol + "-" + kind.name;
    AssetSlot& slot = ObjectSlot(name);
    if (!EnsurePicSetZ(name, slot.set, slot.palette, false)) return;
    LoadPicSetS(name, slot.shadow, false);
    const bool tree = kind.type == 2;
    RegisterPalette(slot.palette.get(), tree ? PaletteSingleTree : PaletteBoulder, 1,
                    (tree ? "STree: " : "Boulder: ") + world::PickLanguageText(kind.name), element.set);
}

// Assembles a vehicle from separate sets for chassis, wheels, engine, control and weapon. A
// chassis out of range ends the call, as its symbol is part of the other names; any other
// component out of range is just left out.
void LoadVehicleSprites(const world::tvehicle& vehicle) {
    using world::DefVehicles;
    using world::PickLanguageText;
    if (vehicle.chassis < 1 || vehicle.chassis > world::MaxChassis) return;
    const bool frameTables = FrameTablesOn();
    const std::string folder = GraphicsFolder("vehicles");
    const world::tdefchassis& chassis = DefVehicles.chassis[vehicle.chassis];
    const std::string chassisName = chassis.symbol;
    {
        const std::string name = folder + "p-" + chassisName;
        AssetSlot& slot = ObjectSlot(name);
        if (EnsurePicSetZ(name, slot.set, slot.palette, frameTables)) {
            RegisterPalette(slot.palette.get(), PaletteVehicle, vehicle.chassis, PickLanguageText(chassis.name), 1);
            LoadPicSetS(name, slot.shadow, frameTables);
        }
        // The wheels also when a corpse of the chassis loaded its set first.
        if (slot.set && slot.set->Loaded()) {
            // Entries that name no valid wheel are skipped, and a wheel used in several places is
            // loaded once.
            for (int32_t i = 0; i < chassis.wheelCount && i < world::MaxChassisWheels; ++i) {
                const int32_t part = chassis.wheels[size_t(i)];
                if (part < 1 || part > world::MaxWheel) continue;
                const world::tdefwheel& wheel = DefVehicles.wheel[size_t(part)];
                EnsureObjectSet(folder + wheel.name, frameTables, PaletteVehicle, part, PickLanguageText(wheel.name), 3,
                                false);
            }
        }
    }
    if (vehicle.engine >= 1 && vehicle.engine <= world::MaxEngine) {
        const world::tdefengine& engine = DefVehicles.engine[vehicle.engine];
        // Engine and control sets exist per chassis: chassis "c1" with engine symbol "e1" needs
        // "e-c1-e1".
        EnsureObjectSet(folder + "e-" + chassisName + "-" + engine.symbol, frameTables, PaletteVehicle, vehicle.engine,
                        PickLanguageText(engine.name), 2, false);
    }
    if (vehicle.control >= 1 && vehicle.control <= world::MaxControl) {
        const world::tdefcontrol& control = DefVehicles.control[vehicle.control];
        EnsureObjectSet(folder + "c-" + chassisName + "-" + control.symbol, frameTables, PaletteVehicle,
                        vehicle.control, PickLanguageText(control.name), 2, false);
        // A remote control on a Behemoth also shows the manual control's set.
        if (vehicle.control == 2 && chassis.vehicleType == 2) {
            const world::tdefcontrol& extra = DefVehicles.control[1];
            EnsureObjectSet(folder + "c-" + chassisName + "-" + extra.symbol, frameTables, PaletteVehicle, 1,
                            PickLanguageText(extra.name), 2, false);
        }
    }
    if (vehicle.weapon >= 1 && vehicle.weapon <= world::MaxWeapon) {
        const world::tdefweapon& weapon = DefVehicles.weapon[vehicle.weapon];
        // A weapon with a chassis modifier has a set for each chassis, with the chassis symbol
        // last. Any other uses the shared set, and only that path also loads the companion kinds
        // in LoadWeaponSprites.
        if (weapon.chassisModifier != 0)
            EnsureObjectSet(folder + weapon.symbol + "-" + chassisName, frameTables, PaletteVehicle, vehicle.weapon,
                            PickLanguageText(weapon.name), 2, false);
        else
            LoadWeaponSprites(vehicle.weapon);
    }
}

}  // namespace engine
