/*
 * Pack entries sit in a multimap sorted by folded name, so adding, lookup and listing share one
 * order.
 */
#include "core/pak_directory.h"

#include <iterator>

namespace core {

PakEntryRecord& PakDirectory::Add(PakEntryRecord record) {
    std::string key = record.entry.name;
    // A multimap puts a new element behind the elements of an equal key.
    return map_.emplace(std::move(key), std::move(record))->second;
}

PakEntryRecord* PakDirectory::Find(std::string_view name) {
    // The search lands behind all equal keys, so the element before it is the newest match, or a
    // smaller name: "B" among "A" and "C" finds "A", which the comparison rejects.
    auto last = map_.upper_bound(name);
    if (last == map_.begin()) return nullptr;
    auto found = std::prev(last);
    return platform::EqualsFolded(found->first, name) ? &found->second : nullptr;
}

const PakEntryRecord* PakDirectory::Find(std::string_view name) const {
    return const_cast<PakDirectory*>(this)->Find(name);
}

size_t PakDirectory::RemoveOwnedBy(const TPak* linkedPak) {
    return std::erase_if(map_, [linkedPak](const auto& item) { return item.second.linkedPak == linkedPak; });
}

}  // namespace core
