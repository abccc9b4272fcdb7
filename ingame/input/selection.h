// The player's selection: the selected bytes of the object records and their counts, the main selected object and
// how it is chosen, the carrying of a selection over linked objects (a driver and its vehicle, a building and its
// occupants, a factory and its extensions), the click, double-click and box selections, the ten unit groups of the
// digit keys and the history of selections that PageUp and PageDown step through.
//
// MainSelected and SingleSelected are the world's MainSelectedObject and SingleSelectedObject. The selection differs
// between the machines of a game: the selected bytes, the counts and the groups stay out of the state hash, and no
// draw here touches a stream that the simulation draws on (the voices draw on the machine-local stream). The world
// reaches the selection through its hooks (wiring::GameWorldHooks). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/rect.h"
#include "world/object_ref.h"

namespace world {
struct tmapobject;
struct tbuilding;
}  // namespace world

namespace ingame {

// ---- Selected bytes and the main object

// Incremented on every change of a selected byte to 1, decremented on every change to 0.
extern int32_t SelectedCount;

// Sets the object's selected byte (nothing for nil or when it already has the value) and keeps the counts:
// SingleSelected becomes the object when nothing was selected, else none; a deselected building stops its sounds
// but the weapon's, and a deselected object whose selected-by counter is 1 has it cleared. While the scripts ask for
// selection messages (`mp_selectmsg`) every change posts one.
void SetObjectSelected(world::tmapobject* object, bool value);
// The same, as the world calls them when units board or leave vehicles and buildings.
void SetContainerSelected(world::tmapobject* object, bool value);
void SetOccupantSelected(world::tmapobject* object, bool value);

// MainSelected := the object, and its became-main tick := the current tick (nil: none).
void MakeMainSelected(world::tmapobject* object);
// Nil -10; a human its importance (-1 for an apeman of importance 0); a vehicle 10000, or -2 with a weapon it cannot
// fight with; anything else -10.
int32_t LeaderPriority(const world::tmapobject* object);
// MainSelected chosen among the placed objects whose selected byte is set, in table order: an object is taken when
// it is operational and there is no candidate or the candidate is not; otherwise when its LeaderPriority is higher
// than the candidate's; otherwise when it became main later than the candidate (with no candidate at all, at once).
// The winner's became-main tick becomes the current tick.
void PickLeaderOfSelection();

// Carries the object's selected byte over its links (nothing for nil):
// - a human in a container: a selected human, or one in a vehicle, gives the container its byte; otherwise a
//   selected container gives the human its byte unless `exact` is set;
// - a vehicle: a selected vehicle gives its driver its byte;
// - a building (nothing with `exact`): with `downwards`, the building (an extension: its factory, when linked) gives
//   its byte to its occupants and its builder; then the building is selected when one of its occupants or its
//   builder is, and deselected when none is and another object is MainSelected; last PropagateBuildingSelection.
void PropagateSelection(world::tmapobject* object, bool downwards, bool exact);
// An extension gives its factory its byte and deselects the factory's other extensions; a factory gives each of its
// extensions its byte.
void PropagateBuildingSelection(world::tbuilding& building);

// Normal input mode; every placed object and every dead character's record (which a click may select) deselected,
// its became-main tick cleared; MainSelected, SingleSelected
// none; SelectedCount 0; no group active; RefreshSelection.
void ClearSelection();
// After every selection change: the main object's byte carried over, the command panel's refresh asked for every
// object whose selected byte changed since the last refresh, the selection voices and sounds, and the factory
// choices updated for the main object (its container, or the factory of an extension).
void RefreshSelection();

// ---- Click, double-click and box selection

// A click on the object; `flags` are the mouse flags (Shift, Ctrl and the double click count), `fromPanel` whether
// it came from a face box or a panel (a double click then takes all like units of the side).
void ClickSelect(world::tmapobject* object, uint8_t flags, bool fromPanel);
// The double click: every controllable like unit of the player's side (with `all`; else humans in containers and
// units strictly inside the view) is selected; without Shift the clicked object too, made main when controllable.
void SelectLikeObjects(world::tmapobject* object, bool all, bool shift);
// Whether the candidate is like the clicked object for a double click: the same kind, and humans of one class;
// vehicles by their weapons' group (an operational candidate whose weapon is not 8 or 48), or, for a clicked weapon
// in no group, both armed or both not; breastworks, bunkers and turrets of one kind.
bool IsLikeObject(const world::tmapobject* clicked, const world::tmapobject* candidate);
// The group of like vehicle weapons the weapon falls in (0..10), or -1 for none.
int32_t LikeWeaponGroup(int32_t weapon);
// Toggles every placed, controllable object that is no building and no human in a container whose screen point lies
// strictly inside the box between the input's press and drag points (a vehicle's driver takes the vehicle's new
// byte), then PickLeaderOfSelection and RefreshSelection.
void SelectInBox();
// Strictly between the smaller and the larger corner value of the rectangle on both axes (the corners in any order).
bool StrictlyInside(int32_t x, int32_t y, const core::Rectangle& corners);
// The placed objects whose selected byte is set.
int32_t CountSelected();

// ---- The unit groups of the digit keys

inline constexpr int32_t UnitGroupCount = 10;
struct UnitGroup {
    int32_t number = 0;
    std::vector<world::ObjectRef> members;  // the main object of the moment of storing first; empty: no list
    bool active = false;                    // selected as a group
};
// Group 0..9.
UnitGroup& UnitGroupOf(int32_t group);

// Every member of the player's side selected (and its selection carried over); without MainSelected the first member
// becomes it when it is of the player's side and ready for duty, else a leader is picked. Nothing for an empty group.
void SelectGroup(int32_t group);
// Every member deselected; a leader is picked when MainSelected is no longer selected. Nothing for an empty group.
void DeselectGroup(int32_t group);
// The group becomes MainSelected followed by every other selected placed object that is a building exactly when
// MainSelected is one; empty without MainSelected.
void StoreGroup(int32_t group);
// The group's first member (MainSelected when that is gone) followed by every other placed object that is selected
// or was a member, in table order; the selection itself does not change. Nothing without MainSelected; a group
// without members is stored instead.
void AddSelectionToGroup(int32_t group);
// The view centred on the mean hex of the existing members (integer division); nothing when there are none or the
// mean hex is off the map.
void CentreViewOnGroup(int32_t group);
// The view origin at the hex's centre less half the view size, clamped to the map.
void CentreViewOnHex(int32_t x, int32_t y);
// The start of a game: every group empty, numbered, not active.
void ResetUnitGroups();
// The end of a game: every group's members freed; MainSelected none.
void FreeUnitGroups();

// ---- The selection history

inline constexpr int32_t SelectionHistoryLength = 10;
inline constexpr int32_t MaxHistoryObjects = 255;
struct SelectionHistoryEntry {
    std::vector<world::ObjectRef> objects;
    world::ObjectRef main;
};
struct SelectionHistoryState {
    std::array<SelectionHistoryEntry, SelectionHistoryLength> entries;  // entry n (1..10) at n - 1
    int32_t position = 0;                                               // 0: empty
    int32_t newest = 0;
    world::ObjectRef lastMain;  // MainSelected at the last record, for the scripts' event
};
// It lives for the whole program: games neither clear it nor save it, and its entries are checked when restored.
extern SelectionHistoryState SelectionHistory;

// After a click, double click or box selection: with SingleSelected set and a selection that differs from the
// current entry, a new entry after the current one (the oldest dropped when all ten are used) of the selected placed
// objects, at most 255, buildings only when MainSelected is one and no buildings when it is another object. An entry
// without objects is not kept. When MainSelected changed since the last record, script event 31 with its number.
void RecordSelectionHistory();
// Whether the selection differs from the current entry: the history is empty, the entry's main object is another, one
// of its objects is gone, off the map or not selected, or a selected placed object is not in it.
bool SelectionDiffersFromHistory();
// One entry back (only while SingleSelected is set, and not before the first) and restored.
void SelectionHistoryBack();
// One entry forward and restored, when there is a newer one.
void SelectionHistoryForward();
// The selection cleared, then every object of entry n that is still the same placed record selected; its main object
// made main when it is still that placed record, controllable and of the player's side, else a leader picked.
void RestoreHistoryEntry(int32_t n);

// ---- Removal

// The world's removal hook: a selected object is deselected (the counts follow; no selection message, as the record
// goes), and when it was MainSelected, a new leader is picked at once. The world's removal has let go of
// MainSelected by then, so a selected object going while there is no MainSelected counts as the main one.
void ForgetRemovedObject(world::tmapobject& object);

}  // namespace ingame
