// The small path services the pack system and several other subsystems share. Names are the system's own: "\" or
// "/" between components, resolved on the disk by the path layer of platform/.
#pragma once

#include <string>
#include <string_view>

#include "platform/paths.h"

namespace core {

// The one check for names that come from data (maps, scripts, saved games, datagrams): relative, no "..", no drive,
// "\\" or "/" form. Readers call it before they open anything such a name points at.
using platform::IsSafeDataName;

// Creates a folder and its missing parents. An empty path raises "ForceDirectories failed". A trailing separator is
// ignored; a root ("", "\", "/", a bare drive "X:"), an existing folder, or a path whose parent part equals itself
// counts as done. Otherwise the parent is made first, then the folder: the result says whether the folder was
// created (false, without raising, when a parent cannot be made).
bool ForceDirectories(std::string_view path);

// The path exists and is a folder.
bool FolderExists(std::string_view path);

// The path with "\" appended unless it already ends with a separator; an empty path gives "\".
std::string IncludeTrailingBackslash(std::string_view path);

// A drive with ":\" at the second and third characters, a "\\" network name, or a "/" Linux path.
bool IsAbsolutePath(std::string_view path);

// Equal without regard to letter case (a-z folded to A-Z, never by the locale).
bool SameFileName(std::string_view a, std::string_view b);

// The text's first characters, as many as the prefix has, equal the prefix without regard to letter case (A to Z).
bool StartsWithText(std::string_view prefix, std::string_view text);

// The folder part of a path, up to and including its last separator (or the colon of a bare drive); "" when none.
std::string ExtractFilePath(std::string_view path);

// A relative name that, component by component, climbs above the folder it starts from ("..\x", "a\..\..\x").
bool ClimbsOutOfFolder(std::string_view name);

}  // namespace core
