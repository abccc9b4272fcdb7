/*
 * Turns the text of a patch configuration into a list of packs with their entries. A line that
 * starts with a space names a pack, and the other lines that are not empty are "name#source"
 * entries of the pack above them. Entries before the first pack, or under one that packExists
 * turns down, are skipped without being checked. The first bad entry throws, so the caller gets
 * the whole list or none of it.
 */
#include "patcher/update_config.h"

#include <algorithm>
#include <cstdio>

#include "core/pakformat/pack_format.h"
#include "platform/paths.h"

namespace patcher {

namespace {

// Blanks and control characters.
bool IsTrimmed(char c) {
    // Without the cast, a byte such as 0xC3 would be negative where char is signed, and would be
    // trimmed.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string Trim(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && IsTrimmed(text[first])) ++first;
    while (last > first && IsTrimmed(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

// The name for a message: bytes below 32 as "\xNN".
std::string Shown(const std::string& name) {
    std::string shown;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= ' ') {
            shown += c;
            continue;
        }
        // Four characters such as \x09 and the closing zero.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        shown += hex;
    }
    return shown;
}

bool IsSafeEntryName(const std::string& name) {
    return platform::IsSafeDataName(name) &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

}  // namespace

std::vector<PackLine> ReadConfiguration(std::string_view text,
                                        const std::function<bool(const std::string& path)>& packExists) {
    std::vector<PackLine> packs;
    bool skip = true;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before any line is dropped, so messages give the line's place in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        if (line.front() == ' ') {
            std::string path = Trim(line);
            skip = !packExists(path);
            if (!skip) packs.push_back(PackLine{path, {}, number});
            continue;
        }
        if (skip) continue;
        EntryLine entry;
        entry.line = number;
        size_t hash = line.find('#');
        if (hash == std::string_view::npos) {
            entry.source = std::string(line);
        } else {
            entry.name = std::string(line.substr(0, std::min(hash, core::PackMaxNameLength)));
            entry.source = std::string(line.substr(hash + 1));
        }
        // No file could ever be found by an empty name.
        if (entry.name.empty()) throw UpdateError("Line " + std::to_string(number) + ": no entry name before '#'");
        if (!IsSafeEntryName(entry.name)) {
            throw UpdateError("Line " + std::to_string(number) + ": unsafe entry name '" + Shown(entry.name) + "'");
        }
        // skip is false only once a pack has been added, so back() exists.
        packs.back().entries.push_back(std::move(entry));
    }
    return packs;
}

}  // namespace patcher
