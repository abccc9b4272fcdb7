/*
 * Keeps integer tags in one vector shared by the whole program, sorted by key so that setting and
 * reading a tag use the same binary search. Writing puts each value before its key, since a value
 * of 0 closes the section where another pair could start. Reading goes through the normal setter,
 * so keys that come out of order or twice still give a sorted list in which the last value wins.
 */
#include "script/script_tags.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "core/pak_text.h"

namespace zorl {

namespace {

std::vector<ScriptTag> tagList;

std::vector<ScriptTag>::iterator FindTagSlot(int32_t key) {
    return std::lower_bound(tagList.begin(), tagList.end(), key,
                            [](const ScriptTag& tag, int32_t k) { return tag.key < k; });
}

// A whole line as a signed decimal in 32 bits.
bool ParseTagNumber(std::string_view line, int32_t& value) {
    const char* end = line.data() + line.size();
    auto [ptr, ec] = std::from_chars(line.data(), end, value);
    // The end check refuses a number followed by other characters, such as 12x; a value beyond 32
    // bits fails through ec.
    return ec == std::errc{} && ptr == end && !line.empty();
}

}  // namespace

const std::vector<ScriptTag>& ScriptTags() {
    return tagList;
}

void ZORL_set_tag(int32_t key, int32_t value) {
    auto it = FindTagSlot(key);
    if (it != tagList.end() && it->key == key) {
        it->value = value;
    } else {
        tagList.insert(it, ScriptTag{key, value});
    }
}

int32_t ZORL_get_tag(int32_t key) {
    auto it = FindTagSlot(key);
    return it != tagList.end() && it->key == key ? it->value : 0;
}

void ZORL_clear_tags() {
    tagList.clear();
}

void ZORL_write_tags(std::string& out) {
    for (const ScriptTag& tag : tagList) {
        // A 0 written here would be read back as the closing value and cut off the later tags.
        if (tag.value == 0) continue;
        out += std::to_string(tag.value);
        out += "\r\n";
        out += std::to_string(tag.key);
        out += "\r\n";
    }
    out += "0\r\n";
}

bool ZORL_read_tags(core::PakTextFile& file) {
    ZORL_clear_tags();
    while (!file.Eof()) {
        int32_t value = 0;
        if (!ParseTagNumber(file.ReadLine(), value)) return false;
        if (value == 0) return true;
        int32_t key = 0;
        // On failure the pairs read so far stay set.
        if (file.Eof() || !ParseTagNumber(file.ReadLine(), key)) return false;
        ZORL_set_tag(key, value);
    }
    return false;
}

bool TagLinesClose(std::span<const std::string_view> lines) {
    for (size_t i = 0; i < lines.size(); i += 2) {
        int32_t value = 0;
        if (!ParseTagNumber(lines[i], value)) return false;
        if (value == 0) return true;
        int32_t key = 0;
        if (i + 1 >= lines.size() || !ParseTagNumber(lines[i + 1], key)) return false;
    }
    return false;
}

}  // namespace zorl
