// The one layer between the system's file names and the disk.
//
// Inside the system a name uses "\" or "/" between components (repeats collapse); names the system builds keep
// backslashes. The current folder is always the program folder: nothing resolves against the shell's working folder.
// Absolute names are a leading "/" (a Linux path), a drive letter with ":\", or "\\" (never found). "C:\" is the
// program folder; "A:\" is only a marker and never resolves; "R:\" is the development tree of TREV_DEVTREE; "D:" to
// "Z:" are the disc folders of a setting (none by default). Every component of a name resolves case-insensitively:
// the exact name first, else the first match in byte order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace platform {

class PathError : public Error {
public:
    using Error::Error;
};

// The program folder as the system names it: its Linux path with a trailing "/". Starts as the executable's folder.
std::string ProgramFolder();
// Tests point the program folder elsewhere; an empty text restores the executable's folder.
void SetProgramFolder(const std::string& folder);

// The disc folders for the drive letters D to Z (none by default).
void SetDiscFolders(const std::map<char, std::string>& folders);
std::optional<std::string> DiscFolder(char driveLetter);

// "\" and "/", the separators of a name's components.
inline bool IsNameSeparator(char c) {
    return c == '\\' || c == '/';
}

// The components of a name, split at "\" and "/", empty ones dropped.
std::vector<std::string> SplitName(std::string_view name);

bool IsAbsoluteName(std::string_view name);
// A drive letter (upper case) when the name starts with one and a colon, else 0.
char DriveLetterOf(std::string_view name);

// The check every name that comes from data (maps, scripts, saved games, datagrams) passes before use: relative,
// no "..", no drive, no "\\" or "/" form, not empty.
bool IsSafeDataName(std::string_view name);

// The existing file or folder a name stands for, or none when a component is missing or the name cannot resolve.
std::optional<std::filesystem::path> ResolveExisting(std::string_view name);
// Where to create `name`: the components that exist are reused in their case, the others are taken as given.
// Raises PathError for names that can never resolve ("A:\", "\\", an unset "R:\" or disc letter).
std::filesystem::path ResolveForCreate(std::string_view name);
// As ResolveForCreate, and makes the missing folders of the name (all of its components).
std::filesystem::path CreateFolders(std::string_view name);

// A name as a message to the player shows it, in the one form of the disk: the file or folder it stands for when
// there is one (in its own case), else where it would be made (the folders that exist in their case, "/" between
// the components); a name that can never resolve, with "/" for its separators.
std::string MessagePath(std::string_view name);

// File times in the 32-bit DOS form (date in the high word, time in the low word, 2-second steps), in UTC, so that
// packs built on any machine agree. Times outside 1980..2107 are clamped.
uint32_t ToDosTime(int64_t unixSeconds);
int64_t FromDosTime(uint32_t dosTime);
std::optional<uint32_t> FileDosTime(const std::filesystem::path& path);
void SetFileDosTime(const std::filesystem::path& path, uint32_t dosTime);

}  // namespace platform
