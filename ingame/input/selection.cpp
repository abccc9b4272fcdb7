/*
 * Holds the local selection as a selected byte per object, a running count, the lone selected
 * object and one main object. Clicks, box selection, unit groups and the history change the bytes
 * through SetObjectSelected and then choose a main object, directly or through
 * PickLeaderOfSelection, which reads the bytes and so must run after them. PropagateSelection
 * carries a byte between people, vehicles and buildings. RefreshSelection compares the table with
 * what it saw last and plays the sounds and voices of what changed. Groups and history entries
 * keep object references, so a member that is gone reads as null and is passed over.
 */
#include "ingame/input/selection.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "core/random_streams.h"
#include "ingame/input/command_texts.h"
#include "ingame/input/input_state.h"
#include "ingame/input/panel_model.h"
#include "ingame/screen/screen_cells.h"
#include "platform/error.h"
#include "sounds/object_sounds.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/side_relations.h"
#include "world/world_hooks.h"

namespace ingame {

using world::ObjectRef;
using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// Moves by one with each real change of a selected byte; ClearSelection sets it back to zero.
int32_t SelectedCount = 0;
// Position and newest count from 1, with entry n at index n - 1; position 0 means nothing is
// recorded yet.
SelectionHistoryState SelectionHistory;

namespace {

// The script event of a change of the main object.
constexpr int32_t ActiveUnitChangedEvent = 31;
// The voice of a selection (SayExclamation's category 0, code 0), and how often it speaks: for every human of the
// player's side that became selected, and for a new main object.
constexpr int32_t SelectionVoiceCategory = 0;
constexpr int32_t SelectionVoiceCode = 0;
constexpr int32_t SelectedVoicePercent = 7;
constexpr int32_t MainVoicePercent = 80;
// A class type whose humans stay silent when they become main.
constexpr int32_t SilentMainClassType = 8;
// The special sounds of a tiger and a baggie clicked.
constexpr int32_t TigerClickSound = 4;
constexpr int32_t BaggieClickSound = 6;
// Priorities for LeaderPriority, where the higher wins. A building gets -10, below a non-combat
// vehicle (-2) and an apeman of zero importance (-1).
constexpr int32_t NoPriority = -10;
constexpr int32_t VehiclePriority = 10000;
constexpr int32_t NonCombatVehiclePriority = -2;
constexpr int32_t ZeroApemanPriority = -1;

// Each group starts with its own index as its number, so the numbers hold even before
// ResetUnitGroups runs.
std::array<UnitGroup, UnitGroupCount> groups = [] {
    std::array<UnitGroup, UnitGroupCount> made;
    for (int32_t g = 0; g < UnitGroupCount; ++g) made[static_cast<size_t>(g)].number = g;
    return made;
}();

// What the last refresh saw: per table slot the record that was selected there, and the main object.
std::array<ObjectRef, world::ObjectTableSize + 1> rememberedSelected;
// The main object whose select sound or voice had its turn last; a refresh with the same main
// object stays quiet.
ObjectRef refreshedMain;

bool IsBuilding(const tmapobject* object) {
    return object != nullptr && object->kind == world::ObjectKind::Building;
}

// A building of a type that belongs to another building (a factory's extension).
bool IsPartOfAnotherBuilding(const tbuilding& building) {
    // The range is tested before the table is read, so a type of 0 or above MaxBuilding counts as
    // no extension.
    const int32_t type = building.buildingType;
    return type >= 1 && type <= world::MaxBuilding &&
           world::DefBuildings.building[static_cast<size_t>(type)].isExtension;
}

// A breastwork, bunker or turret: the buildings a Shift click adds and a double click gathers.
bool IsFightingPost(const tmapobject* object) {
    const int32_t kind = world::ObjectBuildingKind(object);
    return kind == world::BuildingKind::Breastwork || kind == world::BuildingKind::Bunker ||
           kind == world::BuildingKind::Turret;
}

// The object carries an attack.
bool IsArmed(const tmapobject& object) {
    return object.shotKind != 0;
}

// A record that is not placed is left out here even when its selected byte is set.
bool IsSelectedPlaced(const tmapobject& object) {
    return object.placed && object.selected;
}

// Draws on the interface's own stream with a bound of 100 and passes below the percent: at 7, a
// draw of 6 passes and a draw of 7 does not.
bool Chance(int32_t percent) {
    return core::DrawRandomStream(core::RandomStreamOf::InGameInterface, 100) < percent;
}

void SaySelectionVoice(tmapobject& object) {
    world::CurrentWorldHooks().SayExclamation(SelectionVoiceCategory, &object, SelectionVoiceCode, 0, 0);
}

// Gives null for a number out of range, which callers must test before use.
UnitGroup* GroupAt(int32_t group) {
    if (group < 0 || group >= UnitGroupCount) return nullptr;
    return &groups[static_cast<size_t>(group)];
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Selected bytes and the main object

void SetObjectSelected(tmapobject* object, bool value) {
    // Setting a byte to the value it already has must stop here, or SelectedCount would move twice
    // for one object and a second message would go out.
    if (object == nullptr || object->selected == value) return;
    object->selected = value;
    if (value) {
        // Tested before the count rises: the first object selected becomes the single one, and a
        // second sets it back to null.
        world::SingleSelectedObject = SelectedCount == 0 ? object : nullptr;
        ++SelectedCount;
    } else {
        // Any deselection empties the single object, even when one selected object is left.
        world::SingleSelectedObject = nullptr;
        --SelectedCount;
        if (IsBuilding(object)) engine::StopObjectSoundsKeepWeapon(*object);
        if (object->selectMarks == 1) object->selectMarks = 0;
    }
    // Sent last, when the byte, the count and the single object already agree.
    SendSelectionMessage(*object, value);
}

void SetContainerSelected(tmapobject* object, bool value) {
    SetObjectSelected(object, value);
}

void SetOccupantSelected(tmapobject* object, bool value) {
    SetObjectSelected(object, value);
}

// The tick lets PickLeaderOfSelection prefer the object that was main most recently. Null is
// allowed and just leaves no main object. The selected byte is not touched, so callers set it
// themselves.
void MakeMainSelected(tmapobject* object) {
    world::MainSelectedObject = object;
    if (object != nullptr) object->becameMainTick = world::CurrentTick;
}

// Ranks candidates for main object: a vehicle with a combat weapon gets 10000, a human its
// importance, an apeman of importance 0 gets -1, a non-combat vehicle -2 and everything else -10.
// An apeman with an importance other than 0 is ranked by it like other humans.
int32_t LeaderPriority(const tmapobject* object) {
    if (const tclovek* human = world::As<tclovek>(object)) {
        if (human->importance == 0 && world::HumanClassType(human) == world::ClassType::Apeman) {
            return ZeroApemanPriority;
        }
        return human->importance;
    }
    if (const tvehicle* vehicle = world::As<tvehicle>(object)) {
        return world::IsNonCombatWeapon(vehicle->weapon) ? NonCombatVehiclePriority : VehiclePriority;
    }
    return NoPriority;
}

// Goes through the table once, and a later object replaces the candidate when it passes one of
// three tests: it is operational and the candidate is not, it has a higher priority, or it was
// main more recently. With equal priority and ticks the earlier table slot stays. The main object
// is emptied first, so an empty selection leaves none.
void PickLeaderOfSelection() {
    world::MainSelectedObject = nullptr;
    tmapobject* candidate = nullptr;
    for (tmapobject& object : world::TableObjects()) {
        if (!IsSelectedPlaced(object)) continue;
        if (world::IsOperational(&object) && (candidate == nullptr || !world::IsOperational(candidate))) {
            candidate = &object;
        } else if (LeaderPriority(&object) > LeaderPriority(candidate)) {
            candidate = &object;
        } else if (candidate == nullptr || object.becameMainTick > candidate->becameMainTick) {
            candidate = &object;
        }
    }
    if (candidate != nullptr) MakeMainSelected(candidate);
}

// Spreads the object's state to those tied to it. Downwards lets a building hand its state to the
// people inside; exact, set for a Shift click, stops a building from spreading anything and a
// selected container from pulling its human back in.
void PropagateSelection(tmapobject* object, bool downwards, bool exact) {
    if (object == nullptr) return;
    if (tclovek* human = world::As<tclovek>(object)) {
        tmapobject* container = human->container.get();
        if (container == nullptr) return;
        // A vehicle follows its human both ways, so deselecting the driver deselects the vehicle.
        // Another container is only ever selected this way, since other people inside may still be
        // selected.
        if (human->selected || container->kind == world::ObjectKind::Vehicle) {
            SetObjectSelected(container, human->selected);
        } else if (container->selected && !exact) {
            SetObjectSelected(human, container->selected);
        }
        return;
    }
    if (tvehicle* vehicle = world::As<tvehicle>(object)) {
        // Only selection goes down to the driver; a deselected vehicle leaves the driver's byte as
        // it is.
        if (vehicle->selected) SetObjectSelected(vehicle->driver.get(), vehicle->selected);
        return;
    }
    tbuilding* building = world::As<tbuilding>(object);
    if (building == nullptr || exact) return;
    if (downwards) {
        // The people are held by the factory, so an extension passes on the factory's state, not
        // its own. Occupants count from 1.
        tbuilding* giver = IsPartOfAnotherBuilding(*building) ? building->extensionOf().get() : building;
        if (giver != nullptr) {
            for (int32_t i = 1; i <= giver->occupantCount; ++i) {
                SetObjectSelected(giver->occupants[i].get(), giver->selected);
            }
            SetObjectSelected(giver->mason.get(), giver->selected);
        }
    }
    // From here the state goes up: one selected occupant or mason is enough to select the
    // building.
    bool anySelected = building->mason && building->mason->selected;
    for (int32_t i = 1; i <= building->occupantCount; ++i) {
        if (const tclovek* occupant = building->occupants[i].get(); occupant != nullptr && occupant->selected) {
            anySelected = true;
        }
    }
    if (anySelected) {
        // With nobody inside selected, the building is dropped only if some other object is main.
        // An empty building that is itself main stays selected, and so does one selected while
        // there is no main object.
        SetObjectSelected(building, true);
    } else if (world::MainSelectedObject && world::MainSelectedObject.get() != building) {
        SetObjectSelected(building, false);
    }
    PropagateBuildingSelection(*building);
}

// Keeps a factory and its five slots in step. A factory gives its state to all its extensions; an
// extension gives its state to the factory and deselects its sisters, so at most one extension
// stays selected when the click was on an extension. Empty slots are passed over by
// SetObjectSelected's null test.
void PropagateBuildingSelection(tbuilding& building) {
    if (IsPartOfAnotherBuilding(building)) {
        tbuilding* factory = building.extensionOf().get();
        if (factory == nullptr) return;
        SetObjectSelected(factory, building.selected);
        for (int32_t slot = 1; slot <= 5; ++slot) {
            tbuilding* other = factory->extensionSlots[slot].get();
            if (other != &building) SetObjectSelected(other, false);
        }
    } else if (world::ObjectBuildingKind(&building) == world::BuildingKind::Factory) {
        for (int32_t slot = 1; slot <= 5; ++slot)
            SetObjectSelected(building.extensionSlots[slot].get(), building.selected);
    }
}

void ClearSelection() {
    GameInput.inputMode = InputMode::Normal;
    for (tmapobject& object : world::TableObjects()) {
        // Dead records are included because ClickSelect can select one that is not placed.
        if (!object.placed && !object.deadRecord) continue;
        SetObjectSelected(&object, false);
        // Without this, an object that was main in an earlier selection would win the tick test in
        // PickLeaderOfSelection.
        object.becameMainTick = 0;
    }
    world::MainSelectedObject = nullptr;
    world::SingleSelectedObject = nullptr;
    SelectedCount = 0;
    for (UnitGroup& group : groups) group.active = false;
    // Runs after the bytes and the main object are emptied, so the remembered state is emptied too
    // and the same object selected again counts as new.
    RefreshSelection();
}

void RefreshSelection() {
    // Must come before the comparison, so that objects selected or dropped by propagation are
    // noticed in the same pass.
    PropagateSelection(world::MainSelectedObject.get(), false, false);
    for (auto it = world::TableObjects().begin(), end = world::TableObjects().end(); it != end; ++it) {
        tmapobject& object = *it;
        if (!object.placed) continue;
        ObjectRef& remembered = rememberedSelected[static_cast<size_t>(it.Number())];
        const bool was = remembered == &object;
        // Only changes since the last refresh go on, so a human who stays selected does not draw
        // for a voice again.
        if (object.selected == was) continue;
        remembered = object.selected ? &object : nullptr;
        CommPanelRefreshRequested = true;
        if (object.selected && object.kind == world::ObjectKind::Human && world::IsPlayerSideObject(&object) &&
            Chance(SelectedVoicePercent)) {
            SaySelectionVoice(object);
        }
    }
    tmapobject* main = world::MainSelectedObject.get();
    if (main != nullptr && main != refreshedMain.get()) {
        if (tvehicle* vehicle = world::As<tvehicle>(main)) {
            engine::PlayVehicleSelectSound(*vehicle);
        } else if (tbuilding* building = world::As<tbuilding>(main)) {
            engine::PlayBuildingSound(*building);
        } else if (main->kind == world::ObjectKind::Human && world::HumanClassType(main) != SilentMainClassType &&
                   Chance(MainVoicePercent)) {
            SaySelectionVoice(*main);
        }
        // Set even when the voice draw fails, so each change of main object gets one chance to
        // speak.
        refreshedMain = main;
    }
    if (main == nullptr) {
        if (tmapobject* earlier = refreshedMain.get()) {
            if (IsBuilding(earlier)) {
                engine::StopObjectSoundsKeepWeapon(*earlier);
            } else if (earlier->kind == world::ObjectKind::Vehicle) {
                engine::StopObjectSelectSounds(*earlier);
            }
        }
        // Forgetting the earlier main object lets it sound again when it is next chosen: a plain
        // click on the main object clears the selection first and so replays its sound.
        refreshedMain = nullptr;
    }
    // Done on every refresh, also with no main object, so the factory choices follow the
    // selection.
    UpdateFactoryChoices(FactoryChoiceOwnerOf(main));
}

// ---------------------------------------------------------------------------------------------------------------
// Click, double-click and box selection

void ClickSelect(tmapobject* object, uint8_t flags, bool fromPanel) {
    if (object == nullptr) return;
    const bool shift = (flags & MouseShift) != 0;
    const bool ctrl = (flags & MouseCtrl) != 0;
    // 1. A dead character's record is selected alone.
    if (object->deadRecord) {
        ClearSelection();
        SetObjectSelected(object, true);
        return;
    }
    // 2. Shift adds nothing to a selection of another side's object.
    const tmapobject* single = world::SingleSelectedObject.get();
    if (shift && single != nullptr && !world::IsPlayerSideObject(single)) return;
    // 3. The double click.
    if (world::MainSelectedObject && (flags & MouseDoubleClick) != 0) {
        // Shift keeps the old selection and adds the like objects to it. SelectLikeObjects
        // refreshes by itself, so the click ends here.
        if (!shift) ClearSelection();
        SelectLikeObjects(object, fromPanel, shift);
        return;
    }
    // 4.
    const bool controllable = world::IsPlayerControllable(object);
    // Shift works only on what the player controls, and Ctrl only on an object already selected,
    // where it makes that object main without dropping the rest.
    if (shift && !controllable) return;
    if (ctrl && !object->selected) return;
    if (shift && IsBuilding(object) && !IsFightingPost(object)) return;
    // 5.
    const tmapobject* main = world::MainSelectedObject.get();
    const tclovek* human = world::As<tclovek>(object);
    // A click without Shift or Ctrl starts afresh. So does any click on a human outside the main
    // building: with a bunker as main, a Shift click on a soldier in the open clears the bunker
    // and leaves the soldier alone selected.
    if ((!shift && !ctrl) || (IsBuilding(main) && human != nullptr && human->container.get() != main)) {
        ClearSelection();
    }
    // 6, 7.
    if (controllable) {
        if (!shift) {
            SetObjectSelected(object, true);
            MakeMainSelected(object);
        } else {
            // A toggle. A new leader is needed only if there is no main object or the toggle has
            // just dropped it.
            SetObjectSelected(object, !object->selected);
            if (!world::MainSelectedObject || !world::MainSelectedObject->selected) PickLeaderOfSelection();
        }
    } else if (!shift && !ctrl) {
        if (world::IsTiger(object)) {
            engine::PlaySpecialSound(*object, TigerClickSound);
        } else if (world::IsBaggie(object)) {
            engine::PlaySpecialSound(*object, BaggieClickSound);
        }
        // An object the player does not control is selected without becoming main; the plain click
        // has already emptied the main object.
        SetObjectSelected(object, true);
    }
    // 8.
    if (world::IsFriendOfPlayer(object)) {
        // Needs the byte set above, since it spreads that value. It can also deselect the main
        // object, hence the second check for a leader.
        PropagateSelection(object, true, shift);
        if (world::IsPlayerSideObject(object) && (!world::MainSelectedObject || !world::MainSelectedObject->selected)) {
            PickLeaderOfSelection();
        }
    }
    // 9.
    RefreshSelection();
}

// Selects the player's controllable objects that are like the clicked one. Those in the open must
// lie inside the view unless all is set; people in a container are taken wherever they are.
void SelectLikeObjects(tmapobject* object, bool all, bool shift) {
    if (object == nullptr || !world::IsPlayerSideObject(object)) return;
    const tmapobject* single = world::SingleSelectedObject.get();
    if (single != nullptr && !world::IsPlayerSideObject(single)) return;
    const core::Rectangle view = world::GetViewRect();
    // A clicked building passes its selection to the people inside; for humans and vehicles this
    // has no effect.
    const bool downwards = IsBuilding(object);
    for (tmapobject& candidate : world::TableObjects()) {
        if (!candidate.placed || !world::IsPlayerSideObject(&candidate) || !IsLikeObject(object, &candidate) ||
            !world::IsPlayerControllable(&candidate)) {
            continue;
        }
        const tclovek* human = world::As<tclovek>(&candidate);
        const bool inContainer = human != nullptr && human->container;
        if (all || inContainer || StrictlyInside(candidate.screenX, candidate.screenY, view)) {
            SetObjectSelected(&candidate, true);
            PropagateSelection(&candidate, downwards, false);
        }
    }
    // Without Shift the clicked object is selected even if it failed the tests above, and becomes
    // main if controllable. With Shift the main object is left alone.
    if (!shift) {
        SetObjectSelected(object, true);
        if (world::IsPlayerControllable(object)) MakeMainSelected(object);
    }
    RefreshSelection();
}

// Gives the index of the list holding the weapon, or -1 for none: weapon 9 gives 0, weapon 48
// gives 10. Each number stands in one list only, so the order of the lists does not affect
// matching.
int32_t LikeWeaponGroup(int32_t weapon) {
    static constexpr std::initializer_list<int32_t> Groups[] = {
        {3, 5, 6, 9, 23, 27, 44, 46},
        {2, 4, 24, 25, 26, 42, 43},
        {7, 28, 45, 47},
        {12, 32, 51},
        {11, 30},
        {13, 52},
        {10},
        {49},
        {14, 53},
        {29},
        {8, 48},
    };
    for (size_t g = 0; g < std::size(Groups); ++g) {
        if (std::find(Groups[g].begin(), Groups[g].end(), weapon) != Groups[g].end()) return static_cast<int32_t>(g);
    }
    return -1;
}

bool IsLikeObject(const tmapobject* clicked, const tmapobject* candidate) {
    if (clicked == nullptr || candidate == nullptr || clicked->kind != candidate->kind) return false;
    switch (clicked->kind) {
        case world::ObjectKind::Human: return world::HumanClassOf(clicked) == world::HumanClassOf(candidate);
        case world::ObjectKind::Vehicle: {
            const tvehicle* a = world::As<tvehicle>(clicked);
            const tvehicle* b = world::As<tvehicle>(candidate);
            // Only the candidate is tested, so weapons 8 and 48 are never gathered. A double click
            // on such a vehicle finds no like ones, and without Shift selects just itself.
            if (a == nullptr || b == nullptr || !world::IsOperational(b) || b->weapon == 8 || b->weapon == 48) {
                return false;
            }
            const int32_t group = LikeWeaponGroup(a->weapon);
            if (group >= 0) return LikeWeaponGroup(b->weapon) == group;
            // A clicked weapon in no list matches by being armed or not, so the candidate may
            // carry a listed weapon.
            return IsArmed(*a) == IsArmed(*b);
        }
        case world::ObjectKind::Building:
            return IsFightingPost(clicked) &&
                   world::ObjectBuildingKind(candidate) == world::ObjectBuildingKind(clicked);
        default: return false;
    }
}

// Toggles each controllable object strictly inside the box, so a box over a selected unit drops
// it. Buildings are passed over.
void SelectInBox() {
    const core::Rectangle box{GameInput.pressX, GameInput.pressY, GameInput.dragX, GameInput.dragY};
    for (tmapobject& object : world::TableObjects()) {
        if (!object.placed || IsBuilding(&object)) continue;
        // People in a container are not toggled on their own; a driver takes the vehicle's new
        // state below. Toggling both could leave them different.
        if (const tclovek* human = world::As<tclovek>(&object); human != nullptr && human->container) continue;
        if (!world::IsPlayerControllable(&object) || !StrictlyInside(object.screenX, object.screenY, box)) continue;
        SetObjectSelected(&object, !object.selected);
        if (tvehicle* vehicle = world::As<tvehicle>(&object))
            SetObjectSelected(vehicle->driver.get(), vehicle->selected);
    }
    // Chosen anew from the whole selection, even if the earlier main object is still selected.
    PickLeaderOfSelection();
    RefreshSelection();
}

// The corners may come in any order, as in a box dragged leftwards: from x 300 to 100, the values
// 101 to 299 are inside. Points on the edge are outside, so a box without width or height holds
// nothing.
bool StrictlyInside(int32_t x, int32_t y, const core::Rectangle& corners) {
    const auto [left, right] = std::minmax(corners.left, corners.right);
    const auto [top, bottom] = std::minmax(corners.top, corners.bottom);
    return x > left && x < right && y > top && y < bottom;
}

// Counts from the table rather than reading SelectedCount, which also includes a selected record
// that is not placed.
int32_t CountSelected() {
    int32_t count = 0;
    for (const tmapobject& object : world::TableObjects()) count += IsSelectedPlaced(object) ? 1 : 0;
    return count;
}

// ---------------------------------------------------------------------------------------------------------------
// Unit groups

UnitGroup& UnitGroupOf(int32_t group) {
    UnitGroup* found = GroupAt(group);
    // A number out of range is an assertion here; the other group functions just return.
    TREV_ASSERT(found != nullptr, "UnitGroupOf: no group " + std::to_string(group));
    return *found;
}

// Adds the group to the current selection without clearing it. An empty group does nothing and is
// not marked active.
void SelectGroup(int32_t group) {
    UnitGroup* g = GroupAt(group);
    if (g == nullptr || g->members.empty()) return;
    g->active = true;
    for (const ObjectRef& member : g->members) {
        tmapobject* object = member.get();
        if (object == nullptr) continue;
        if (world::IsPlayerSideObject(object)) SetObjectSelected(object, true);
        if (world::IsFriendOfPlayer(object)) PropagateSelection(object, true, false);
    }
    // An existing main object is kept. Otherwise the first member is tried, which StoreGroup made
    // the main object of the time, and a leader is picked if it is gone, not the player's or not
    // ready.
    if (!world::MainSelectedObject) {
        tmapobject* first = g->members.front().get();
        if (first != nullptr && world::IsPlayerSideObject(first) && world::IsReadyForDuty(first)) {
            MakeMainSelected(first);
        } else {
            PickLeaderOfSelection();
        }
    }
    RefreshSelection();
}

void DeselectGroup(int32_t group) {
    UnitGroup* g = GroupAt(group);
    if (g == nullptr || g->members.empty()) return;
    g->active = false;
    for (const ObjectRef& member : g->members) SetObjectSelected(member.get(), false);
    // Needed only if the main object was among those just dropped.
    if (world::MainSelectedObject && !world::MainSelectedObject->selected) PickLeaderOfSelection();
    RefreshSelection();
}

// Replaces the members with the main object first, then the other selected objects in table order.
// Buildings and units are never stored together: the main object decides which are kept. Without a
// main object the group ends up empty.
void StoreGroup(int32_t group) {
    UnitGroup* g = GroupAt(group);
    if (g == nullptr) return;
    g->members.clear();
    g->active = true;
    tmapobject* main = world::MainSelectedObject.get();
    if (main == nullptr) return;
    g->members.emplace_back(main);
    const bool buildings = IsBuilding(main);
    for (tmapobject& object : world::TableObjects()) {
        if (&object != main && IsSelectedPlaced(object) && IsBuilding(&object) == buildings) {
            g->members.emplace_back(&object);
        }
    }
}

void AddSelectionToGroup(int32_t group) {
    UnitGroup* g = GroupAt(group);
    tmapobject* main = world::MainSelectedObject.get();
    if (g == nullptr || main == nullptr) return;
    if (g->members.empty()) {
        StoreGroup(group);
        return;
    }
    tmapobject* first = g->members.front().get();
    // The first member keeps its place because SelectGroup tries it as main; if it is gone, the
    // current main object takes over.
    if (first == nullptr) first = main;
    std::vector<ObjectRef> members{ObjectRef(first)};
    for (tmapobject& object : world::TableObjects()) {
        if (&object == first || !object.placed) continue;
        // Each table object is visited once, so one that is both selected and a member is added
        // once. For a table order A, B, C, a group C, A with B selected becomes C, A, B.
        const bool member = std::find(g->members.begin(), g->members.end(), &object) != g->members.end();
        if (object.selected || member) members.emplace_back(&object);
    }
    g->members = std::move(members);
}

// Centres on the mean hex of the members still there: x values 10, 20 and 31 give 61 / 3 = 20. The
// sums are 64-bit, and a group with nobody left returns before the division.
void CentreViewOnGroup(int32_t group) {
    const UnitGroup* g = GroupAt(group);
    if (g == nullptr) return;
    int64_t sumX = 0;
    int64_t sumY = 0;
    int32_t count = 0;
    for (const ObjectRef& member : g->members) {
        if (const tmapobject* object = member.get()) {
            sumX += object->x;
            sumY += object->y;
            ++count;
        }
    }
    if (count == 0 || world::MapGrid == nullptr) return;
    const auto x = static_cast<int32_t>(sumX / count);
    const auto y = static_cast<int32_t>(sumY / count);
    if (!world::IsHexOnMap(x, y)) return;
    CentreViewOnHex(x, y);
}

void CentreViewOnHex(int32_t x, int32_t y) {
    const world::ScreenPos centre = world::HexToScreen(x, y);
    // Half the size comes off the hex's screen point: a centre of 1000 with a width2 of 800 puts
    // the origin at 600. The clamp must follow, as near a map edge this can fall outside the map.
    world::ViewOrigin.x = centre.x - world::ViewOrigin.width2 / 2;
    world::ViewOrigin.y = centre.y - world::ViewOrigin.height2 / 2;
    world::ClampViewToMap();
}

void ResetUnitGroups() {
    for (int32_t g = 0; g < UnitGroupCount; ++g) groups[static_cast<size_t>(g)] = UnitGroup{g, {}, false};
}

// Drops the references to objects but keeps each group's number and active flag, unlike
// ResetUnitGroups.
void FreeUnitGroups() {
    for (UnitGroup& group : groups) group.members.clear();
    world::MainSelectedObject = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The selection history

void RecordSelectionHistory() {
    // Recorded only while there is a single selected object, and only if the selection differs
    // from the entry at the current position.
    if (!world::SingleSelectedObject || !SelectionDiffersFromHistory()) return;
    SelectionHistoryState& h = SelectionHistory;
    // When full, the entries move down by one and the oldest is lost; both counters step back so
    // the new entry takes the last place.
    if (h.position == SelectionHistoryLength) {
        std::move(h.entries.begin() + 1, h.entries.end(), h.entries.begin());
        --h.position;
        --h.newest;
    }
    ++h.position;
    SelectionHistoryEntry& entry = h.entries[static_cast<size_t>(h.position - 1)];
    // The place may still hold an entry left from stepping back, so it is emptied before objects
    // are added.
    entry = {};
    tmapobject* main = world::MainSelectedObject.get();
    const bool buildings = IsBuilding(main);
    for (tmapobject& object : world::TableObjects()) {
        if (static_cast<int32_t>(entry.objects.size()) >= MaxHistoryObjects) break;
        if (IsSelectedPlaced(object) && (main == nullptr || IsBuilding(&object) == buildings)) {
            entry.objects.emplace_back(&object);
        }
    }
    entry.main = main;
    // An entry without objects is taken back, for example when the selected record is not placed.
    if (entry.objects.empty()) --h.position;
    // A new entry cuts off those ahead: at position 3 of 5, recording makes both counters 4, and
    // Forward has nowhere to go.
    h.newest = h.position;
    // The script event is raised only when the main object differs from the last one recorded,
    // with 0 for none.
    if (h.lastMain != main) {
        h.lastMain = main;
        world::RaiseScriptEvent(ActiveUnitChangedEvent, {main != nullptr ? main->id : 0});
    }
}

// Compares the main object and then both ways: every recorded object must still be selected, and
// every selected object must be recorded. The order of objects does not matter.
bool SelectionDiffersFromHistory() {
    const SelectionHistoryState& h = SelectionHistory;
    if (h.position == 0) return true;
    const SelectionHistoryEntry& entry = h.entries[static_cast<size_t>(h.position - 1)];
    if (entry.main != world::MainSelectedObject) return true;
    for (const ObjectRef& ref : entry.objects) {
        const tmapobject* object = ref.get();
        if (object == nullptr || !IsSelectedPlaced(*object)) return true;
    }
    for (tmapobject& object : world::TableObjects()) {
        if (IsSelectedPlaced(object) &&
            std::find(entry.objects.begin(), entry.objects.end(), &object) == entry.objects.end()) {
            return true;
        }
    }
    return false;
}

void SelectionHistoryBack() {
    SelectionHistoryState& h = SelectionHistory;
    if (h.position == 0) return;
    // Steps back only from a single selected object. At position 3 that restores entry 2; with
    // nothing selected, entry 3 itself comes back first.
    if (world::SingleSelectedObject && h.position > 1) --h.position;
    RestoreHistoryEntry(h.position);
}

void SelectionHistoryForward() {
    SelectionHistoryState& h = SelectionHistory;
    if (h.position >= h.newest) return;
    ++h.position;
    RestoreHistoryEntry(h.position);
}

// Sets the bytes again for the objects still placed; the position is the caller's to move. The
// only refresh runs inside ClearSelection, before the restore, so the next RefreshSelection is
// what notices the restored objects.
void RestoreHistoryEntry(int32_t n) {
    if (n < 1 || n > SelectionHistory.newest) return;
    const SelectionHistoryEntry entry = SelectionHistory.entries[static_cast<size_t>(n - 1)];
    ClearSelection();
    for (const ObjectRef& ref : entry.objects) {
        if (tmapobject* object = ref.get(); object != nullptr && object->placed) SetObjectSelected(object, true);
    }
    tmapobject* main = entry.main.get();
    // A recorded main object that is gone or no longer the player's to control gives way to a
    // picked leader.
    if (main != nullptr && main->placed && world::IsPlayerControllable(main) && world::IsPlayerSideObject(main)) {
        MakeMainSelected(main);
    } else {
        PickLeaderOfSelection();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Removal

void ForgetRemovedObject(tmapobject& object) {
    // The world's removal lets go of its main object before it calls here: a selected object going while there is
    // no main object was the main object.
    const bool wasMain = world::MainSelectedObject.get() == &object || (object.selected && !world::MainSelectedObject);
    if (object.selected) {
        // The byte is cleared directly, without the message and sound stop of SetObjectSelected,
        // and before a leader is picked, so the object being removed cannot be chosen.
        object.selected = false;
        world::SingleSelectedObject = nullptr;
        --SelectedCount;
    }
    if (wasMain) {
        world::MainSelectedObject = nullptr;
        PickLeaderOfSelection();
    }
}

}  // namespace ingame
