// The directory of a pack: entry names mapped to entry records, sorted and compared without regard to case.
//
// A name's key is the name with a-z folded to A-Z; keys are ordered by their bytes, which decides the order of pack
// listings ("_" sorts after the letters). Names with equal keys are one key: every record added under it is kept, in
// the order added, and a lookup finds the one added last.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/pakformat/pack_format.h"
#include "platform/text.h"

namespace core {

class TPak;

// One entry as the pack keeps it in memory: the directory record of the pack file, or a record made at run time for a
// loose disk file.
struct PakEntryRecord {
    PackEntry entry;                 // marker 0 for a loose disk file
    TPak* linkedPak = nullptr;       // the linked pack that owns the entry; none for the pack's own entries
    std::filesystem::path diskPath;  // a loose disk file: where it was found; empty for an entry of a pack file

    bool IsLoose() const { return !diskPath.empty(); }
};

// Orders names by their folded bytes; the directory's key order.
struct FoldedNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return platform::CompareFolded(a, b) < 0; }
};

class PakDirectory {
public:
    using Map = std::multimap<std::string, PakEntryRecord, FoldedNameLess>;

    // Adds the record under its entry's name, behind any records of an equal name. The record stays at its address
    // until it is removed or the directory is cleared.
    PakEntryRecord& Add(PakEntryRecord record);

    // The record added last under the name, or none.
    PakEntryRecord* Find(std::string_view name);
    const PakEntryRecord* Find(std::string_view name) const;

    // Removes every record that the linked pack owns; returns how many.
    size_t RemoveOwnedBy(const TPak* linkedPak);

    void Clear() { map_.clear(); }
    size_t Count() const { return map_.size(); }
    bool Empty() const { return map_.empty(); }

    // In key order; records of one key in the order added.
    Map::const_iterator begin() const { return map_.begin(); }
    Map::const_iterator end() const { return map_.end(); }

private:
    Map map_;
};

}  // namespace core
