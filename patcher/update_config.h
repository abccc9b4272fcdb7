// The patcher's configuration file: lines that name packs, each followed by the entries to add to it or replace in it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace patcher {

// A failure of the update; the message is the box's text.
class UpdateError : public platform::Error {
public:
    using platform::Error::Error;
};

struct EntryLine {
    int line = 0;        // its number in the file, from 1
    std::string name;    // the entry's name in the pack, at most 127 bytes
    std::string source;  // the source file, relative to the patcher's folder
};

struct PackLine {
    std::string path;  // as written, trimmed
    std::vector<EntryLine> entries;
    int line = 0;  // its number in the file, from 1
};

// The packs to update, in the order of the file. A line whose first character is a blank names a pack (the rest,
// trimmed of blanks and control characters at both ends); any other non-empty line is an entry line "name#source"
// (no "#": an empty name and the whole line as the source), used as written but for the CR of a CR LF file. Entry
// lines before the first pack line, and after a pack line whose pack does not exist (`packExists`), are ignored, as
// are those pack lines. An entry line that applies with an empty name raises UpdateError
// "Line <n>: no entry name before '#'"; one whose name (cut to 127 bytes) fails IsSafeDataName or holds a byte below
// 32 raises "Line <n>: unsafe entry name '<name>'" (such bytes shown as "\xNN"): the game's pack reader and the pack
// tool's extraction refuse such a pack whole.
std::vector<PackLine> ReadConfiguration(std::string_view text,
                                        const std::function<bool(const std::string& path)>& packExists);

}  // namespace patcher
