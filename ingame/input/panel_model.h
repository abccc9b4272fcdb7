// The selection panel model: what the command and info panels show of the selection. Here: the choice lists of the
// selected workshop, factory, bunker or turret, which the command panel's combo boxes show, and the chosen parts
// they write into their building. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/object_ref.h"

namespace world {
struct tmapobject;
struct tbuilding;
}  // namespace world

namespace ingame {

// The most entries one list holds: the first ones in rules order.
inline constexpr int32_t MaxChoiceEntries = 15;
// The one engine entry when no engine qualifies, with the index NoEngineIndex.
inline constexpr int32_t NoEngineText = 359;
inline constexpr int32_t NoEngineIndex = -1;

// The four lists, which are also the building's four chosen parts (`userInterface` 1..4) less one.
struct ChoiceList {
    enum : int32_t { Chassis = 0, Engines = 1, Controls = 2, Weapons = 3 };
};
inline constexpr int32_t ChoiceListCount = 4;

struct FactoryChoice {
    std::u16string name;  // the part's name in the player's language
    int32_t index = 0;    // its entry in the rules' table
    friend bool operator==(const FactoryChoice&, const FactoryChoice&) = default;
};
struct FactoryChoiceEntries {
    std::vector<FactoryChoice> entries;
    int32_t choice = 1;  // the current entry, from 1
};
struct FactoryChoiceListsState {
    // The building the lists are for; it reads as none once the building is gone.
    world::Ref<world::tbuilding> owner;
    // A workshop or factory fills all four; a bunker or turret only the weapons.
    std::array<FactoryChoiceEntries, ChoiceListCount> lists;
};
extern FactoryChoiceListsState FactoryChoiceLists;

// The lists for the object, which becomes their owner when it is a workshop or factory (chassis, engines, controls,
// weapons its nation may use, its side has researched and it has the extensions for) or a bunker or turret (the
// weapons of range above 1 or negative sight that an operational workshop or factory of its base can make); each
// list's choice the entry of the part the building has chosen. Then ApplyFactoryChoices. For anything else (and nil)
// the owner becomes none and the lists empty.
void UpdateFactoryChoices(world::tmapobject* object);
// The object whose factory choices the panel shows for the main object: the container of a human inside one, the
// factory of a linked extension (none for one not linked), else the object itself.
world::tmapobject* FactoryChoiceOwnerOf(world::tmapobject* main);
// UpdateFactoryChoices for the main selected object's owner, as the world asks when a factory starts or ends its
// work.
void UpdateMainFactoryChoices();
// The owner's chosen parts become the rules indices of the current entries: all four for a workshop or factory, the
// weapon for a bunker or turret. Nothing when the owner is gone or a choice names no entry.
void ApplyFactoryChoices();

}  // namespace ingame
