// The registry of the current user: a tree of keys holding named string values, kept in one text file.
//
// The file is `registry.txt` in the folder named by TREV_CONFIG_DIR, else in `$XDG_CONFIG_HOME/trevanor` (an absolute
// XDG_CONFIG_HOME only), else in `$HOME/.config/trevanor`. One line per value:
//     key path "=" value name "=" value
// each field with "\" as "\\", "=" as "\=", line feed as "\n", carriage return as "\r" and a zero byte as "\0"; the
// text is UTF-8. Key paths are relative to the user's root ("Software\Morvane\Trevanor"), their components are
// separated by "\", none empty and none longer than 255 bytes. Key paths and value names compare without regard to
// ASCII case, as the system's registry does; a name keeps the case it was first written with. A key exists while it
// holds a value.
//
// Several programs may share the file. Every write takes an exclusive flock on it, reads it again, changes the one
// value, writes a temporary file beside it and renames that over it: two writers never drop each other's values, and
// a write that fails at any point leaves the old file or the new one. A file that cannot be parsed is renamed aside
// (never overwritten) with one line on standard error; from then on the registry starts empty.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

class RegistryError : public Error {
public:
    using Error::Error;
};

// The file the registry lives in (from the environment, looked up on every call). Raises RegistryError when no
// folder can be found (no TREV_CONFIG_DIR, XDG_CONFIG_HOME or home folder).
std::filesystem::path RegistryFile();

// True for a key path the registry can hold.
bool IsValidRegistryKey(std::string_view keyPath);

// The value, or none when the key or the value is missing. Raises RegistryError for an invalid key path or a file
// that exists but cannot be read. A damaged file is renamed aside and reads as empty.
std::optional<std::string> ReadRegistryValue(std::string_view keyPath, std::string_view name);

// Stores one value (creating its key). Raises RegistryError or FileError when the value could not be stored; the
// file on disk is then the one from before.
void WriteRegistryValue(std::string_view keyPath, std::string_view name, std::string_view value);

// Forgets what was read, so the next read goes to the file (tests).
void ResetRegistry();

// The registry's contents and its text form, exposed for tests.
struct FoldedLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};
using RegistryValues = std::map<std::string, std::string, FoldedLess>;
using RegistryTree = std::map<std::string, RegistryValues, FoldedLess>;

class RegistryFormatError : public RegistryError {
public:
    using RegistryError::RegistryError;
};

// The file text of a tree: keys and, in each, names in folded byte order.
std::string FormatRegistry(const RegistryTree& tree);
// Raises RegistryFormatError naming the line ("line 3: ...") when the text is not a registry file.
RegistryTree ParseRegistry(std::string_view text);

}  // namespace platform
