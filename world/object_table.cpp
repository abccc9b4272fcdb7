/*
 * Holds the storage for numbered objects, corpses, environment elements and battle flags, and the
 * primitives that change it. A numbered record enters its slot or the off-table list on creation,
 * may move to a new number, and is unlinked before it is freed. Throughout, a record in slot n
 * carries the number n, and no slot above the object count is filled. The count only rises until
 * the numbering is restarted or the table is cleared, so freed numbers leave gaps.
 */
#include "world/object_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "world/target_candidates.h"

namespace world {

std::string LastPlacementError;
bool GameStateLoading = false;
bool PreviewPlacement = false;
bool CreatingObject = false;
bool ObjectsChanged = false;

IndexedArray<tbattleflag, 1, MaxBattleFlags> BattleFlagTable;
int32_t BattleFlagCount = 0;
int32_t LastBattleFlagId = 0;

namespace detail {
std::array<tmapobject*, ObjectTableSize + 1> ObjectSlots{};
}  // namespace detail

namespace {

// Slot 0 is never used, so slot n is entry n.
std::array<tmapobject*, ObjectTableSize + 1>& slots = detail::ObjectSlots;
int32_t objectCount = 0;
// Holds plain pointers: the records belong to RecordAllocator, so taking one off this list does
// not free it.
std::forward_list<tmapobject*> offTable;

std::forward_list<std::unique_ptr<tcorpse>> corpses;
std::vector<std::unique_ptr<tenvelement>> elements;

bool IsSlotNumber(int32_t n) {
    return n >= 1 && n <= ObjectTableSize;
}

// Takes the record out of whichever of the slot and the off-table list holds it.
void Unlink(tmapobject& record) {
    // The slot must hold this very record, not just have its number. A record found in neither
    // place is left as it is, since removing an absent entry from the list does nothing.
    if (IsSlotNumber(record.id) && slots[static_cast<size_t>(record.id)] == &record) {
        slots[static_cast<size_t>(record.id)] = nullptr;
        return;
    }
    offTable.remove(&record);
}

// Puts the record at the end of the off-table list.
void AppendOffTable(tmapobject* record) {
    // The list has no link to its tail, so the last entry is found by walking. On an empty list
    // this stays before the beginning and the record becomes the first.
    auto last = offTable.before_begin();
    for (auto it = offTable.begin(); it != offTable.end(); ++it) last = it;
    offTable.insert_after(last, record);
}

}  // namespace

int32_t ObjectCount() {
    return objectCount;
}

std::optional<int32_t> ChooseObjectNumber(int32_t requested) {
    // Gaps are not filled: with numbers 1 to 5 handed out and 3 freed, the next is 6. Only an
    // explicit request can take 3 again.
    if (requested == 0) {
        if (objectCount >= ObjectTableSize) return std::nullopt;
        return objectCount + 1;
    }
    if (requested > 0) {
        if (requested > ObjectTableSize || slots[static_cast<size_t>(requested)] != nullptr) return std::nullopt;
        return requested;
    }
    // Negative numbers are not checked for being taken, so many objects can share -1.
    if (requested < LowestObjectNumber) return std::nullopt;
    return requested;
}

tmapobject* NewNumberedRecord(uint8_t kind, int32_t requested) {
    if (kind < ObjectKind::Human || kind > ObjectKind::Crate) return nullptr;
    // Settled before anything is allocated, so a refusal leaves nothing to undo.
    const std::optional<int32_t> number = ChooseObjectNumber(requested);
    if (!number) return nullptr;
    NoteCandidateChange();
    tmapobject* record = nullptr;
    switch (kind) {
        case ObjectKind::Human: record = RecordAllocator::New<tclovek>(); break;
        case ObjectKind::Vehicle: record = RecordAllocator::New<tvehicle>(); break;
        case ObjectKind::Building: record = RecordAllocator::New<tbuilding>(); break;
        default: record = RecordAllocator::New<tcrate>(); break;
    }
    record->id = static_cast<int16_t>(*number);
    // The number is never 0 here, as a request for 0 has become ObjectCount + 1; the other
    // branches therefore get negative numbers only.
    if (*number > 0) {
        slots[static_cast<size_t>(*number)] = record;
        // Asking for 50 with the count at 10 raises it to 50 and leaves 11 to 49 empty; a later
        // request for 20 leaves it at 50.
        objectCount = std::max(objectCount, *number);
    } else if (GameStateLoading) {
        AppendOffTable(record);
    } else {
        offTable.push_front(record);
    }
    return record;
}

void ReleaseObjectRecord(tmapobject* record) {
    if (record == nullptr) return;
    // Comes before the free because it reads the record's number to find the slot.
    Unlink(*record);
    RecordAllocator::Free(record);
}

bool MoveToNewNumber(tmapobject& record) {
    if (objectCount >= ObjectTableSize) return false;
    NoteCandidateChange();
    // Must run while the record still has its old number, which leads to the old slot. The record
    // itself stays in its block, so references to it remain good.
    Unlink(record);
    ++objectCount;
    slots[static_cast<size_t>(objectCount)] = &record;
    record.id = static_cast<int16_t>(objectCount);
    return true;
}

bool UseUpObjectNumber() {
    if (objectCount >= ObjectTableSize) return false;
    ++objectCount;
    return true;
}

void RaiseObjectCount(int32_t count) {
    // A count of 2500 is cut to 2000, and one below the present count changes nothing.
    objectCount = std::max(objectCount, std::min(count, ObjectTableSize));
}

const std::forward_list<tmapobject*>& OffTableObjects() {
    return offTable;
}

TableWalk TableObjects() {
    return TableWalk(objectCount);
}

void ClearObjectChangedFlags() {
    for (tmapobject& object : TableObjects()) object.changed = false;
}

bool RestartObjectNumbering() {
    if (!offTable.empty()) return false;
    // Slots above the count need no look, as every entry into a slot raises the count to at least
    // its number.
    for (int32_t n = 1; n <= objectCount; ++n) {
        if (slots[static_cast<size_t>(n)] != nullptr) return false;
    }
    objectCount = 0;
    return true;
}

const std::forward_list<std::unique_ptr<tcorpse>>& CorpseList() {
    return corpses;
}

tcorpse* PushCorpse(std::unique_ptr<tcorpse> corpse) {
    corpses.push_front(std::move(corpse));
    return corpses.front().get();
}

std::unique_ptr<tcorpse> TakeCorpse(const tcorpse* corpse) {
    if (corpse == nullptr) return nullptr;
    // Trails one entry behind, because a singly linked list can erase only after a known entry.
    auto before = corpses.before_begin();
    for (auto it = corpses.begin(); it != corpses.end(); before = it, ++it) {
        if (it->get() == corpse) {
            std::unique_ptr<tcorpse> taken = std::move(*it);
            corpses.erase_after(before);
            return taken;
        }
    }
    return nullptr;
}

int32_t EnvElementCount() {
    return static_cast<int32_t>(elements.size());
}

tenvelement* EnvElementAt(int32_t i) {
    if (i < 1 || i > EnvElementCount()) return nullptr;
    return elements[static_cast<size_t>(i - 1)].get();
}

tenvelement* AppendEnvElement(std::unique_ptr<tenvelement>& element) {
    // On refusal the element has not been moved from, so the caller still owns it; on success the
    // caller's pointer is empty.
    if (element == nullptr || EnvElementCount() >= EnvElementCapacity) return nullptr;
    elements.push_back(std::move(element));
    tenvelement* appended = elements.back().get();
    appended->listIndex = EnvElementCount();
    return appended;
}

std::unique_ptr<tenvelement> TakeEnvElement(const tenvelement* element) {
    if (element == nullptr) return nullptr;
    // An element outside the list has index 0, for which EnvElementAt gives nil, so the test below
    // refuses it.
    const int32_t i = element->listIndex;
    // The position the element believes in must hold it; otherwise it is not in the list.
    if (EnvElementAt(i) != element) return nullptr;
    const auto pos = static_cast<size_t>(i - 1);
    std::unique_ptr<tenvelement> taken = std::move(elements[pos]);
    // Taking element 2 of 5 moves element 5 into position 2, so the order is not kept. When the
    // last one is taken there is nothing to move.
    if (pos + 1 != elements.size()) {
        elements[pos] = std::move(elements.back());
        elements[pos]->listIndex = i;
    }
    elements.pop_back();
    taken->listIndex = 0;
    return taken;
}

// Frees records directly, without the steps of RemoveGameObject: no hooks run and no map hexes are
// cleared. All the slots are visited, whatever the count says, since nil is accepted.
void ClearObjectTable() {
    for (int32_t n = 1; n <= ObjectTableSize; ++n) ReleaseObjectRecord(slots[static_cast<size_t>(n)]);
    while (!offTable.empty()) ReleaseObjectRecord(offTable.front());
    objectCount = 0;
    corpses.clear();
    elements.clear();
    for (tbattleflag& flag : BattleFlagTable) flag = tbattleflag{};
    BattleFlagCount = 0;
    LastBattleFlagId = 0;
    LastPlacementError.clear();
    GameStateLoading = false;
    PreviewPlacement = false;
    CreatingObject = false;
    ObjectsChanged = false;
}

}  // namespace world
