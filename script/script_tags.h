// The script tags: integer values that scripts keep under integer keys (SetTag, GetTag), kept sorted by key with at
// most one entry per key. A missing key reads 0. The tags are part of the saved script state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {
class PakTextFile;
}

namespace zorl {

struct ScriptTag {
    int32_t key;
    int32_t value;
};

// The tags in ascending key order.
const std::vector<ScriptTag>& ScriptTags();

// Sets the key's value (replacing the one it has).
void ZORL_set_tag(int32_t key, int32_t value);
// The key's value; 0 for a key that has none.
int32_t ZORL_get_tag(int32_t key);
void ZORL_clear_tags();

// Appends the body of the saved state's "TAGS" section: for every tag whose value is not 0, in key order, a line
// with the value and one with the key; then a line "0". Lines end with CR LF.
void ZORL_write_tags(std::string& out);
// Empties the tags and reads pairs (a value line, then a key line) from the open file until a value of 0, a line
// that is no number, or the end of the file; true only when the closing value 0 was read.
bool ZORL_read_tags(core::PakTextFile& file);
// The same test over lines already split: whether they begin with such pairs and the closing value 0.
bool TagLinesClose(std::span<const std::string_view> lines);

}  // namespace zorl
