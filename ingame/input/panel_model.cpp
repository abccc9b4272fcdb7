#include "ingame/input/panel_model.h"

#include "core/text_table.h"
#include "platform/text.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_vehicles.h"

namespace ingame {

using world::tbuilding;

FactoryChoiceListsState FactoryChoiceLists;

namespace {

// The nation whose controls of TECHNOLOGY 3 its factories offer.
constexpr int32_t Technology3ControlNation = 2;
// A weapon made in the extension of kind 25 also needs one of kind 18.
constexpr int32_t KindNeedingSecondExtension = 25;
constexpr int32_t SecondExtensionKind = 18;

bool IsFactoryKind(int32_t kind) {
    return kind == world::BuildingKind::Workshop || kind == world::BuildingKind::Factory;
}
bool IsTurretKind(int32_t kind) {
    return kind == world::BuildingKind::Bunker || kind == world::BuildingKind::Turret;
}

bool Researched(const tbuilding& building, int32_t technology) {
    return technology == 0 || world::SideHasTechnology(building.side, technology);
}

// A part the building may make: its technology researched and its extension there.
bool Makes(const tbuilding& building, int32_t technology, int32_t producedIn) {
    return Researched(building, technology) && world::FactoryHasExtension(&building, producedIn);
}

void Add(FactoryChoiceEntries& list, const std::string& label, int32_t index) {
    if (static_cast<int32_t>(list.entries.size()) >= MaxChoiceEntries) return;
    list.entries.push_back({platform::AnsiToUtf16(world::PickLanguageText(label)), index});
}

// The choice of each list becomes the entry of the part the building has chosen (1 when none is).
void ChooseTheBuildingsParts(const tbuilding& building) {
    for (int32_t k = 0; k < ChoiceListCount; ++k) {
        FactoryChoiceEntries& list = FactoryChoiceLists.lists[static_cast<size_t>(k)];
        list.choice = 1;
        for (size_t i = 0; i < list.entries.size(); ++i) {
            if (list.entries[i].index == building.userInterface[k + 1]) list.choice = static_cast<int32_t>(i) + 1;
        }
    }
}

void FillFactoryLists(const tbuilding& building) {
    auto& lists = FactoryChoiceLists.lists;
    const world::tdefvehicles& rules = world::DefVehicles;
    for (int32_t c = 1; c <= world::MaxChassis; ++c) {
        const world::tdefchassis& chassis = rules.chassis[static_cast<size_t>(c)];
        if (!chassis.name.empty() && chassis.nation == building.nation &&
            Makes(building, chassis.technology, chassis.producedIn)) {
            Add(lists[ChoiceList::Chassis], chassis.name, c);
        }
    }
    for (int32_t e = 1; e <= world::MaxEngine; ++e) {
        const world::tdefengine& engine = rules.engine[static_cast<size_t>(e)];
        if (!engine.name.empty() && Makes(building, engine.technology, engine.producedIn)) {
            Add(lists[ChoiceList::Engines], engine.name, e);
        }
    }
    if (lists[ChoiceList::Engines].entries.empty()) {
        lists[ChoiceList::Engines].entries.push_back({core::GetText(NoEngineText), NoEngineIndex});
    }
    for (int32_t k = 1; k <= world::MaxControl; ++k) {
        const world::tdefcontrol& control = rules.control[static_cast<size_t>(k)];
        if (control.name.empty() || !Makes(building, control.technology, control.producedIn)) continue;
        if (control.technology == 3 && building.nation != Technology3ControlNation) continue;
        Add(lists[ChoiceList::Controls], control.name, k);
    }
    for (int32_t w = 1; w <= world::MaxWeapon; ++w) {
        const world::tdefweapon& weapon = rules.weapon[static_cast<size_t>(w)];
        if (weapon.name.empty() || weapon.nation != building.nation ||
            !Makes(building, weapon.technology, weapon.producedIn)) {
            continue;
        }
        if (weapon.producedIn == KindNeedingSecondExtension &&
            !world::FactoryHasExtension(&building, SecondExtensionKind)) {
            continue;
        }
        Add(lists[ChoiceList::Weapons], weapon.name, w);
    }
}

void FillTurretList(const tbuilding& building) {
    FactoryChoiceEntries& list = FactoryChoiceLists.lists[ChoiceList::Weapons];
    for (int32_t w = 1; w <= world::MaxWeapon; ++w) {
        const world::tdefweapon& weapon = world::DefVehicles.weapon[static_cast<size_t>(w)];
        if (weapon.name.empty() || weapon.nation != building.nation) continue;
        const bool reaches = (weapon.hasAttack && weapon.attack.range > 1) || weapon.sight < 0;
        if (reaches && Researched(building, weapon.technology) &&
            world::BaseHasFactoryWith(building.baseNumber, weapon.producedIn, building.nation)) {
            Add(list, weapon.name, w);
        }
    }
}

}  // namespace

world::tmapobject* FactoryChoiceOwnerOf(world::tmapobject* main) {
    if (world::tclovek* human = world::As<world::tclovek>(main); human != nullptr && human->container) {
        return human->container.get();
    }
    if (tbuilding* building = world::As<tbuilding>(main);
        building != nullptr && building->buildingType >= 1 && building->buildingType <= world::MaxBuilding) {
        if (world::DefBuildings.building[building->buildingType].isExtension) return building->extensionOf().get();
    }
    return main;
}

void UpdateMainFactoryChoices() {
    UpdateFactoryChoices(FactoryChoiceOwnerOf(world::MainSelectedObject.get()));
}

void UpdateFactoryChoices(world::tmapobject* object) {
    tbuilding* building = world::As<tbuilding>(object);
    const int32_t kind = world::ObjectBuildingKind(building);
    FactoryChoiceLists = {};
    if (!IsFactoryKind(kind) && !IsTurretKind(kind)) return;
    FactoryChoiceLists.owner = building;
    if (IsFactoryKind(kind)) {
        FillFactoryLists(*building);
    } else {
        FillTurretList(*building);
    }
    ChooseTheBuildingsParts(*building);
    ApplyFactoryChoices();
}

void ApplyFactoryChoices() {
    tbuilding* building = FactoryChoiceLists.owner.get();
    if (building == nullptr) return;
    const bool factory = IsFactoryKind(world::ObjectBuildingKind(building));
    for (int32_t k = 0; k < ChoiceListCount; ++k) {
        if (!factory && k != ChoiceList::Weapons) continue;
        const FactoryChoiceEntries& list = FactoryChoiceLists.lists[static_cast<size_t>(k)];
        if (list.choice < 1 || list.choice > static_cast<int32_t>(list.entries.size())) continue;
        building->userInterface[k + 1] = list.entries[static_cast<size_t>(list.choice - 1)].index;
    }
}

}  // namespace ingame
