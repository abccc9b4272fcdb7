// Linked packs and the search for a pack file.
//
// Linking a pack into an open pack adds the linked pack's entries to the open pack's directory, where they hide
// entries of the same name; reads through them go to the linked pack. Links are counted: the last unlink closes the
// linked pack. Before a pack is linked its file is searched for in the second-disc folder, the cache folder, the game
// disc and the game folder; when it is nowhere the missing-pack handler runs and the search starts again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/pak.h"

namespace core {

// Where the search looks, below the game folder.
inline constexpr std::string_view SecondDiscFolderName = "Disk2\\";
inline constexpr std::string_view CacheFolderName = "CDCache\\";
inline constexpr std::string_view CacheListName = "content.txt";
// The most packs the cache folder keeps; the least recently used leaves first.
inline constexpr size_t CacheCapacity = 6;
// The pack in the root of the game disc that marks it.
inline constexpr std::string_view DiscMarkPack = "am01";
// The one pack that is never copied from the disc.
inline constexpr std::string_view NeverCachedPack = "DATA5";
// The program-settings value holding the game-disc folders: folders separated by ";", standing for the drives D:,
// E:, ... in order. Empty (the default): no disc.
inline constexpr std::string_view DiscFoldersSetting = "DiscFolders";

std::string CacheFolder();

// Links base name + ".TVP" into the pack, or counts one more user of an existing link (names compared without regard
// to case).
void AddPakFile(TPak& pak, std::string_view baseName);
// Counts one user less; the last user's unlink removes the linked pack's entries and closes it. A base name that is
// not linked fails the assertion "Pak file <name> is not active". When one of the linked pack's entries is open the
// unlink raises PakError "Cannot unlink pak file "<name>" because one of its files (<entry>) is currently in use"
// and changes nothing.
void RemovePakFile(TPak& pak, std::string_view baseName);

// The root ("C:\" .. "Z:\") of the first drive holding "am01.TVP" in its root, or "" for none. "C:\" is the program
// folder and counts as a fixed drive; D: to Z: are the disc folders. A root that is the game folder is no disc, so
// "C:\" is passed over while the game folder is the program folder.
std::string FindDataDiscDrive();
// Reads the disc folders from the program settings (DiscFoldersSetting) into the path layer.
void ApplyDiscFolderSetting();

// Asked with the base name when a pack is nowhere; it must make the pack available or end the program. With none
// installed the search raises PakError "File not found: " + base name + ".TVP" instead of asking. Setting it returns
// the previous hook.
using MissingPackHook = std::function<void(const std::string& baseName)>;
MissingPackHook SetMissingPackHook(MissingPackHook hook);

}  // namespace core
