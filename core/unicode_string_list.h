// The list of UTF-16 strings the interface keeps its texts in: an ordered list of items, each a string with an
// object pointer. The list owns its items, not the objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace core {

// An index outside the list: "List index out of bounds (<index>)".
class ListIndexError : public platform::Error {
public:
    using Error::Error;
};

struct TUniItem {
    std::u16string text;
    void* object = nullptr;
};

class TUnicodeStringList {
public:
    // Appends with no object; returns the new index.
    int32_t Add(std::u16string_view text);
    int32_t AddObject(std::u16string_view text, void* object);
    // Inserts before `index`; Count() appends.
    void InsertObject(int32_t index, std::u16string_view text, void* object);
    void Delete(int32_t index);
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }

    const std::u16string& Get(int32_t index) const;
    void Put(int32_t index, std::u16string_view text);
    void* GetObject(int32_t index) const;
    void SetObject(int32_t index, void* object);

    // The first index whose text equals `text` without regard to case (WideUpperCase of text_table.h), or -1.
    int32_t IndexOf(std::u16string_view text) const;
    int32_t IndexOfObject(const void* object) const;

    // Clears the list and fills it from the named entry of the game pack; a missing entry raises "Cannot open " +
    // name. A ".wri" file (extension in any case) is UTF-16 after a 2-byte mark: each CR ends a line, which is added;
    // an LF moves the line start behind it; characters after the last CR are not added. Any other file is 8-bit text
    // (UTF-8) whose lines are added.
    void LoadFromFile(std::string_view name);

private:
    void Check(int32_t index, size_t limit) const;

    std::vector<TUniItem> items_;
};

}  // namespace core
