// Building packs: a pack opened with a source root is built from the files under it, or brought up to date when its
// file exists (only what changed is appended; unchanged entries keep their data where it is).
//
// A build writes into a temporary file beside the pack (the old data area copied as it is, new data behind it, then
// the directory and the trailer) and renames it over the pack only when it is complete, so a build that fails on the
// way leaves the old pack as it was. The result is the same, byte for byte, as appending to the old file in place.
//
// The process-wide state of building is the four build lists, the intro-build switch and the make-language code;
// ResetPakBuild puts all of them back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class TPak;

// The root that makes a build take its sources from the build lists instead of a folder tree.
inline constexpr std::string_view BuildListRoot = "A:\\";

// Folders (each taken with a trailing backslash) and, at the same index, the root their entry names are made relative
// to; likewise single files. Callers fill them before they open the pack and clear them when they start a new build.
extern std::vector<std::string> PakBuildFolders;
extern std::vector<std::string> PakBuildFolderRoots;
extern std::vector<std::string> PakBuildFiles;
extern std::vector<std::string> PakBuildFileRoots;

// Empties the four build lists.
void ClearPakBuildLists();

// Set by the intro pack builder while it builds: files named PLOCHA_C.WAV are left out.
void SetIntroBuild(bool on);
bool IntroBuild();

// A build leaves out every file whose path holds "^" (a work file, or a folder kept out of what ships); with this
// switch on it packs them too, for a pack whose "^" entries the game hides by their names (a hidden skirmish mission).
void SetHiddenFilesPacked(bool on);
bool HiddenFilesPacked();

// The language whose folders a build packs ("#GER"): files below a folder whose name starts with "#" are packed only
// when their path holds this code (letter case aside). Empty: no language folder is packed.
void SetMakeLanguageCode(std::string code);
std::string MakeLanguageCode();

// Tests: empty build lists, the intro and hidden-files switches off, no make-language code.
void ResetPakBuild();

// How a pack built while the game runs stores its entries (the saved games and the campaign store choose).
struct PakBuildFlags {
    bool noCompression = false;
    bool noScramble = false;
    // The zlib level of the compressed entries (1..9): any level reads back alike; a save that must not hold the
    // game up takes a fast one.
    int compressionLevel = 9;
};

// Builds a new pack file (its full path, extension included) from every file under the source folder, entry names
// relative to it, for packs made while the game runs (saved games, the campaign store). No progress line, no box,
// and never the end of the program: the pack is written into the build's temporary file, synced, its directory read
// back, and only then renamed over `packFile`. Any failure (a full disk, a damaged result, a file that cannot be
// made) removes the temporary file, leaves `packFile` as it was and raises PakError with the builder's text.
void BuildPakFile(std::string_view debugName, std::string_view sourceFolder, std::string_view packFile,
                  PakBuildFlags flags = {});

// One file of a pack built from memory: its entry name and its bytes.
struct PakMemoryFile {
    std::string_view name;
    std::span<const uint8_t> bytes;
};

// Builds a new pack file from files held in memory, in the order given (a caller that wants the pack a folder of the
// files would give lists them files first, then the folders, each in the directory's key order), every entry taking
// `dosTime`; sound files get no coding of their own. The pack is made whole in `image` (the caller's buffer, kept
// between builds so that its room is not made again), its directory checked, then written into a temporary file,
// synced and renamed over `packFile`. Any failure leaves `packFile` as it was and raises PakError.
void BuildPakFileFromMemory(std::span<const PakMemoryFile> files, std::string_view packFile, uint32_t dosTime,
                            std::vector<uint8_t>& image, PakBuildFlags flags = {});

// One progress line of a build ("Adding: ...") on standard error, unless the pack was opened with the
// no-progress-window flag (packs that saved games build at run time stay silent). On a terminal the line is written
// over the one before it, cut to the terminal's width, so that a build shows one line that changes; elsewhere (a log,
// a pipe) each line stands on its own.
void ShowBuildProgress(const TPak& pak, std::string_view text);
// Ends a progress line left on the terminal; the end of every build calls it.
void EndBuildProgress();

}  // namespace core
