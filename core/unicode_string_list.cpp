/*
 * Keeps strings and their object pointers in one vector, so an index names both and they move
 * together on insertion and deletion. The methods that take an index pass it through one check,
 * which throws before anything is touched. Loading replaces the contents from a game pack entry
 * and splits it by one of two rules, chosen by the extension of the name.
 */
#include "core/unicode_string_list.h"

#include "core/text_sources.h"
#include "core/text_table.h"
#include "platform/file_io.h"
#include "platform/text.h"

namespace core {

namespace {

// The extension of a name (from its last "." after the last separator), in lower case.
std::string LowerExtension(std::string_view name) {
    // Looks for the last dot or separator, whichever comes later: in "a.b\c" that is the
    // backslash, so the name has no extension.
    const size_t dot = name.find_last_of(".\\/:");
    if (dot == std::string_view::npos || name[dot] != '.') return {};
    return platform::FoldLower(name.substr(dot));
}

}  // namespace

void TUnicodeStringList::Check(int32_t index, size_t limit) const {
    // The limit itself is outside. The sign is tested first, since a negative index turned into
    // size_t would become a huge number.
    if (index < 0 || static_cast<size_t>(index) >= limit) {
        throw ListIndexError("List index out of bounds (" + std::to_string(index) + ")");
    }
}

int32_t TUnicodeStringList::Add(std::u16string_view text) {
    return AddObject(text, nullptr);
}

int32_t TUnicodeStringList::AddObject(std::u16string_view text, void* object) {
    items_.push_back(TUniItem{std::u16string(text), object});
    return Count() - 1;
}

void TUnicodeStringList::InsertObject(int32_t index, std::u16string_view text, void* object) {
    // One more than the size lets index == Count() through, which inserts at the end.
    Check(index, items_.size() + 1);
    items_.insert(items_.begin() + index, TUniItem{std::u16string(text), object});
}

void TUnicodeStringList::Delete(int32_t index) {
    Check(index, items_.size());
    // Later items move down by one; the object is not freed, as the list does not own it.
    items_.erase(items_.begin() + index);
}

void TUnicodeStringList::Clear() {
    items_.clear();
}

const std::u16string& TUnicodeStringList::Get(int32_t index) const {
    Check(index, items_.size());
    // The reference points into the list, so adding, inserting, deleting or clearing can leave it
    // dangling.
    return items_[static_cast<size_t>(index)].text;
}

void TUnicodeStringList::Put(int32_t index, std::u16string_view text) {
    Check(index, items_.size());
    items_[static_cast<size_t>(index)].text = std::u16string(text);
}

void* TUnicodeStringList::GetObject(int32_t index) const {
    Check(index, items_.size());
    return items_[static_cast<size_t>(index)].object;
}

void TUnicodeStringList::SetObject(int32_t index, void* object) {
    Check(index, items_.size());
    items_[static_cast<size_t>(index)].object = object;
}

int32_t TUnicodeStringList::IndexOf(std::u16string_view text) const {
    const std::u16string wanted = WideUpperCase(text);
    for (size_t i = 0; i < items_.size(); ++i) {
        // The upper case is made character by character and keeps the length, so texts of another
        // length are passed over without converting them.
        if (items_[i].text.size() == wanted.size() && WideUpperCase(items_[i].text) == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t TUnicodeStringList::IndexOfObject(const void* object) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        // Compares addresses only; a null pointer finds the first item without an object.
        if (items_[i].object == object) return static_cast<int32_t>(i);
    }
    return -1;
}

void TUnicodeStringList::LoadFromFile(std::string_view name) {
    // Comes before the read, so a missing entry leaves the list empty and not with its old items.
    Clear();
    EntryBytes bytes = ReadGamePakEntry(name);
    if (!bytes) throw platform::FileError("Cannot open " + std::string(name));
    if (LowerExtension(name) != ".wri") {
        for (const std::string& line : SplitTextLines(*bytes)) Add(platform::Utf8ToUtf16(line));
        return;
    }
    const std::vector<uint8_t>& data = *bytes;
    // Counts the 16-bit units behind the mark. Below 2 bytes the unsigned subtraction would wrap
    // round; an odd last byte is dropped, so 7 bytes give 2 units.
    const size_t count = data.size() < 2 ? 0 : (data.size() - 2) / 2;
    std::u16string line;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
        if (c == u'\r') {
            Add(line);
            line.clear();
        } else if (c == u'\n') {
            // After a CR the line is already empty. An LF alone discards what came before it:
            // "ab", LF, "cd", CR adds only "cd".
            line.clear();
        } else {
            line.push_back(c);
        }
    }
}

}  // namespace core
