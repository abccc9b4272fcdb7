/*
 * Serves a pack entry's bytes, loaded whole into memory, as text read by character or by line.
 * AssignTextFile looks the entry up, reads its bytes and hands them over with a callback that
 * gives the entry back on Close. Open must come before a read, and the reading calls share one
 * position. LoadStringList runs the whole sequence for one entry.
 */
#include "core/pak_text.h"

#include <optional>
#include <utility>

#include "core/log_channels.h"
#include "core/pak.h"

namespace core {

void PakTextFile::Assign(std::string name, std::vector<uint8_t> data, std::function<void()> release) {
    Close();
    name_ = std::move(name);
    requestedName_ = name_;
    data_ = std::move(data);
    release_ = std::move(release);
}

void PakTextFile::AssignMissing(std::string name) {
    Close();
    requestedName_ = std::move(name);
}

void PakTextFile::Open(TextOpenMode mode) {
    if (mode != TextOpenMode::Read || name_.empty()) {
        throw InOutError(InOutAccessDenied, "Cannot open " + requestedName_);
    }
    position_ = 0;
    open_ = true;
}

void PakTextFile::Close() {
    open_ = false;
    name_.clear();
    data_ = {};
    position_ = 0;
    // The callback is taken out of the member before it runs, so a second Close, or the destructor
    // after it, finds none to run again.
    if (std::function<void()> release = std::exchange(release_, {})) release();
}

void PakTextFile::RequireOpen() const {
    if (!open_) throw InOutError(InOutFileNotOpen, "File not open: " + requestedName_);
}

bool PakTextFile::Eof() const {
    RequireOpen();
    return position_ >= data_.size();
}

char PakTextFile::ReadChar() {
    if (Eof()) return TextEndOfFile;
    return static_cast<char>(data_[position_++]);
}

std::string PakTextFile::ReadLine() {
    RequireOpen();
    size_t start = position_;
    while (position_ < data_.size() && data_[position_] != '\r' && data_[position_] != '\n') ++position_;
    std::string line(data_.begin() + static_cast<std::ptrdiff_t>(start),
                     data_.begin() + static_cast<std::ptrdiff_t>(position_));
    if (position_ < data_.size()) {
        bool cr = data_[position_++] == '\r';
        // CR LF counts as one line end: in "a\r\nb" the read stops at 1, passes the CR to 2 and
        // the LF to 3, so the next line starts at b.
        if (cr && position_ < data_.size() && data_[position_] == '\n') ++position_;
    }
    return line;
}

void AssignTextFile(TPak& pak, PakTextFile& file, std::string_view name) {
    file.AssignMissing(std::string(name));
    PakEntryRecord* entry = pak.FindFile(name);
    if (!entry) return;
    int32_t size = 0;
    std::optional<std::vector<uint8_t>> data;
    try {
        data = pak.ReadFile(name, size);
    } catch (...) {
        pak.UnFindFile(entry);
        throw;
    }
    if (!data) {
        pak.UnFindFile(entry);
        FatalError("Cannot open " + std::string(name));
    }
    // The callback keeps a reference to the pack and a pointer to the entry, so both must outlive
    // the open file.
    file.Assign(entry->entry.name, std::move(*data), [&pak, entry] { pak.UnFindFile(entry); });
}

void LoadStringList(TPak& pak, std::vector<std::string>& list, std::string_view name) {
    list.clear();
    PakTextFile file;
    AssignTextFile(pak, file, name);
    file.Open();
    while (!file.Eof()) list.push_back(file.ReadLine());
    file.Close();
}

}  // namespace core
