// The object table: 2000 slots, slot n holding the object whose number is n, and `ObjectCount`, the high-water mark
// of the numbers handed out. Objects with a negative number (every crate made in play has -1) live off the table on
// `OffTableObjects`; a detached building has number 0 and lives in neither. Beside the table lie the three lists of
// things that are drawn on the map but are no game objects: corpses, environment elements and battle flags.
//
// The table is read directly (ObjectAt, TableObjects); it is written only through the primitives below, which keep
// slot n and the number of its object in step. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <forward_list>
#include <memory>
#include <optional>
#include <string>

#include "world/object_records.h"

namespace world {

inline constexpr int32_t ObjectTableSize = 2000;
// The number of every crate made in play.
inline constexpr int32_t OffTableNumber = -1;
// The lowest number an off-table object can carry (object numbers are 16-bit).
inline constexpr int32_t LowestObjectNumber = -32768;

namespace detail {
// The slots behind ObjectAt, slot 0 never used; written only by the primitives of object_table.cpp. They stand in the
// header so that the table's readers (every scan of the simulation walks it) read a slot without a call.
extern std::array<tmapobject*, ObjectTableSize + 1> ObjectSlots;
}  // namespace detail

// The object with number n; nil for an empty slot and for any n outside 1..2000.
inline tmapobject* ObjectAt(int32_t n) {
    return n >= 1 && n <= ObjectTableSize ? detail::ObjectSlots[static_cast<size_t>(n)] : nullptr;
}
// The high-water mark of the numbers handed out; never lowered while a mission runs.
int32_t ObjectCount();

// The number a new object gets for the requested number, or none when it can get none (nothing changes either way):
// - 0: ObjectCount + 1, none when ObjectCount is 2000 already;
// - 1..2000: that number, none when its slot is taken;
// - -32768..-1: that number, off the table;
// - anything else, from a map, a saved game or a script, is refused: it is checked at its full width, before it is
//   narrowed to an object's 16-bit number.
std::optional<int32_t> ChooseObjectNumber(int32_t requested);

// A new zero-filled record of the kind, numbered as ChooseObjectNumber says and entered: in its slot (ObjectCount
// rises to its number when below), or at the head of OffTableObjects; while GameStateLoading is set at its end
// instead, so that the list of a game-state file, written in list order, is read back in that order. Nil, with
// nothing allocated, when the number is refused or the kind is not 1..4.
tmapobject* NewNumberedRecord(uint8_t kind, int32_t requested);
template <class T>
T* NewNumberedRecord(int32_t requested) {
    return static_cast<T*>(NewNumberedRecord(KindOf<T>::value, requested));
}

// A new zero-filled record with number 0, in neither the table nor the list: a detached building, a scratch record.
template <class T>
T* NewDetachedRecord() {
    return RecordAllocator::New<T>();
}

// Takes the record out of its slot or off OffTableObjects (where it is found there) and frees it: every reference to
// it reads as none from now on. Nil is accepted.
void ReleaseObjectRecord(tmapobject* record);

// Gives an object the next new number (ObjectCount + 1, which ObjectCount becomes) and moves it there: its old slot
// is emptied, or it leaves OffTableObjects. False, with nothing changed, when ObjectCount is 2000 already.
bool MoveToNewNumber(tmapobject& record);

// Uses up one number without an object: while ObjectCount is below 2000 it grows by one and that slot stays empty.
// False when it is 2000.
bool UseUpObjectNumber();

// Raises ObjectCount to count (at most 2000) when it is below: a saved game's numbers used up by objects gone since.
void RaiseObjectCount(int32_t count);

// The objects off the table, newest first (but those read from a game-state file, which keep the file's order).
const std::forward_list<tmapobject*>& OffTableObjects();

// A walk over the slots 1 .. ObjectCount (the count when the walk starts) that skips empty slots. Each slot is read
// when the walk reaches it, so objects removed on the way are passed over; off-table and detached objects are
// never met.
class TableWalk {
public:
    class iterator {
    public:
        iterator(int32_t n, int32_t last) : n_(n), last_(last) { Settle(); }
        tmapobject& operator*() const { return *ObjectAt(n_); }
        tmapobject* operator->() const { return ObjectAt(n_); }
        iterator& operator++() {
            ++n_;
            Settle();
            return *this;
        }
        bool operator==(const iterator& other) const { return n_ == other.n_; }
        // The number of the slot the walk stands on.
        int32_t Number() const { return n_; }

    private:
        void Settle() {
            while (n_ <= last_ && ObjectAt(n_) == nullptr) ++n_;
        }
        int32_t n_;
        int32_t last_;
    };

    explicit TableWalk(int32_t last) : last_(last) {}
    iterator begin() const { return iterator(1, last_); }
    iterator end() const { return iterator(last_ + 1, last_); }

private:
    int32_t last_;
};
TableWalk TableObjects();

// Clears the `changed` flag of every object in the table.
void ClearObjectChangedFlags();

// Starts the numbering again from 1 once the table and OffTableObjects are empty (clearing the world): ObjectCount
// := 0. False, with nothing changed, while some object is left.
bool RestartObjectNumbering();

// Global state kept with the table.
extern std::string LastPlacementError;  // the message of the last failed creation check
extern bool GameStateLoading;           // a map or saved game is being read
extern bool PreviewPlacement;           // the placement preview asks the building check
extern bool CreatingObject;             // a human, vehicle or building is being created
extern bool ObjectsChanged;             // an object came, went or changed type; the game screen clears it

// ---------------------------------------------------------------------------------------------------------------
// The lists beside the table

// Corpses, newest first.
const std::forward_list<std::unique_ptr<tcorpse>>& CorpseList();
// Puts the corpse at the head of the list and returns it.
tcorpse* PushCorpse(std::unique_ptr<tcorpse> corpse);
// Takes the corpse out of the list and hands it back; nil when it is not in the list.
std::unique_ptr<tcorpse> TakeCorpse(const tcorpse* corpse);

// Environment elements, 1..EnvElementCount; each knows its position (`listIndex`).
inline constexpr int32_t EnvElementCapacity = 1000;
int32_t EnvElementCount();
// Element i (1-based); nil outside 1..count.
tenvelement* EnvElementAt(int32_t i);
// Appends the element and sets its `listIndex`; the list takes it. Nil, and the element stays with the caller, when
// the list holds EnvElementCapacity elements.
tenvelement* AppendEnvElement(std::unique_ptr<tenvelement>& element);
// Takes the element out of the list: the last element moves into its position and gets that `listIndex`; the taken
// element's `listIndex` becomes 0 and it is handed back. Nil when it is not in the list.
std::unique_ptr<tenvelement> TakeEnvElement(const tenvelement* element);

// Battle flags, entries 1..BattleFlagCount without gaps; flag identifiers are never reused within a mission.
inline constexpr int32_t MaxBattleFlags = 32;
extern IndexedArray<tbattleflag, 1, MaxBattleFlags> BattleFlagTable;
extern int32_t BattleFlagCount;
extern int32_t LastBattleFlagId;

// Empties the table (freeing every record in it and off it), sets ObjectCount to 0, clears the five flags above and
// empties the three lists. The world reset calls it; records held elsewhere (detached ones, scratch records) are
// freed there.
void ClearObjectTable();

}  // namespace world
