// File lists: the files and subfolders of a disk folder or of a folder of a pack, in one form, so that a caller does
// not care whether it reads a development tree or a pack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class TPak;

struct TFileInfo {
    std::string name;      // without its folder
    uint32_t dosTime = 0;  // date (high word) and time (low word), DOS form
    uint32_t size = 0;
};

// A list of records in the order its listing gives. It owns the records.
class TFileList {
public:
    void Add(TFileInfo info) { items_.push_back(std::move(info)); }
    const TFileInfo& Get(size_t index) const { return items_.at(index); }
    size_t Count() const { return items_.size(); }

private:
    std::vector<TFileInfo> items_;
};

// The subfolders of a disk folder whose names match the folder mask, then its files that match the file mask. Masks
// are wildcard patterns as the system's search takes them ("*", "*.txt"; a name without a dot also matches "*.");
// ";" separates several, as in pack listings; an empty mask lists nothing of its kind. The disk's own order never
// shows: subfolders and files are each sorted by the directory's key (the name with a-z folded to A-Z, in byte order;
// equal keys by their bytes). Folders get their time and size 0. A folder that does not exist lists nothing.
TFileList ListFolderFiles(std::string_view folder, std::string_view fileMask, std::string_view folderMask);

// The files of a folder of a pack that match the file masks, in directory order, each with the entry's time and
// stored size (a name the directory holds more than once is listed once, with the record a lookup finds); then, when
// folder masks are given, the subfolders below it that match them, sorted, with time and size 0. The directory includes
// linked packs' entries. In folder mode this is ListFolderFiles of the folder, taken below the pack's root unless
// absolute.
TFileList ListPakFiles(const TPak& pak, std::string_view folder, std::string_view fileMasks,
                       std::string_view folderMasks = {});

}  // namespace core
