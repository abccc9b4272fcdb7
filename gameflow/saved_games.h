// Saved games: one pack per save in the profile's save folder, built in memory from the save description
// "description.txt", the map state "map.bin" (the binary form of the game-state file) with its node side file, the
// script state "zorl.txt", the dialog log "dialogs.bin", the unit identifiers, the campaign store input and a preview
// picture, and, while a quick-restart save exists, a copy of it below "QuickSave\".
//
// The save description, in the order written (each item on its own line, indented by two spaces below SAVE):
//   SAVE
//   ANSWER n CAMPAIGN campaign node   in a campaign (ANSWER only when n is above 1)
//   MISSION name
//   UNIT_IDENTIFIERS "unit_idents.txt" when the mission has identifiers
//   INPUT_FILE "input.txt"            when a store input file is set
//   OUTPUT_FILE name                  when a store output file is set: relative to the game pack's root
//   MAP "map.txt"                     the loader reads "map.bin" for it
//   ZORL "zorl.txt"
//   SAVED_AND_LOADED                  when the flag is set
//   DIALOGS "dialogs.bin"
//   WIND s t e a w b g                the wind: its three times, three strengths and gust (the map state's reader
//                                     puts fixed strengths in their place)
//   UNIT_STATE "units.bin"            the units' run state the map state leaves out (unit_state_file.h)
//   GAMEWASPAUSED                     when the game was paused
//   SCRIPTS_NOT_STARTED               when the first script step has not run yet (a save before the first tick)
//   SIDE_OPTIONS ...                  the four per-side option tables (sides 0..8) and the units' options of the
//                                     sides (9 x 14), 162 numbers; a reader that does not know the word skips them
//   SIDE_CONTACTS ...                 the contacts of the sides: the last contact ticks, the intensities and the
//                                     pairs in battle (9 x 9 each), 243 numbers
//   MC_WEIGHTS w1 w1 w1 w2 w2 w2      the group tasks' weights of the last strength comparison, six reals
//   END_OF_SAVE
// The loader passes over every word it does not know.
//
// Every name a save takes from outside (the typed save name, the names of a description) is checked before it joins
// a path: a bad one is "Bad name in saved game: " + name. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace flow {

// A saved game that cannot be loaded as it stands (a bad name in it).
class SavedGameError : public platform::Error {
public:
    using Error::Error;
};

// The saves of their own: the quick-restart save (written when a script asks for it), the save of the game the
// player leaves, the automatic save, and the at sign that makes a temporary save.
inline constexpr std::string_view QuickRestartSaveName = "___tmp";
inline constexpr std::string_view InterruptSaveName = "___interrupt";
inline constexpr std::string_view AutoSaveName = "AutoSave";
inline constexpr char TempSaveMark = '@';
// The debug name of the packs this file builds.
inline constexpr std::string_view SavePakDebugName = "savepak";
// The message of a name that must not join a path.
inline constexpr std::string_view BadSaveNameText = "Bad name in saved game: ";

// The files of a save's copy of the quick-restart save, below "QuickSave\", in the order they are copied.
std::span<const std::string_view> QuickSaveFiles();

// The names of the world's and the simulation's cells that the description's SIDE_OPTIONS and SIDE_CONTACTS carry.
std::span<const std::string_view> SideOptionCells();

// The folder of the save of the name (a system name ending in "\"): the profile folder + "\TempSaves\" for a name
// that begins with the at sign, else + "\GameSaves\".
std::string SaveRoot(std::string_view name);
// The name without its at sign.
std::string SaveBaseName(std::string_view name);
// Whether the typed name may name a save: not empty (the at sign aside), holding no "\", "/", ":" or "..".
bool IsGoodSaveName(std::string_view name);
// The save's pack as AddPakFile takes it: its base name below the game folder ("UserProfiles\" + profile +
// "\GameSaves\" + name, or "\TempSaves\" for a name with the at sign).
std::string SaveLinkName(std::string_view name);
// Whether the save of the name is kept as a pack (its ".tvp" file), rather than as a plain folder.
bool SavePackExists(std::string_view name);

// Writes the saved game of the name, with the preview file (a system name, moved into the save) when one is given.
// Every file is made in memory and packed there; the pack is written into a temporary file and renamed over the old
// save only when it is complete: a failure leaves the old save as it was, removes the temporary pack, logs "SaveGame
// <name>: " and the message on the game flow's log channel and gives false. "AutoSave" deletes its old folder tree
// first; a name with the at sign goes to the temporary saves and marks a quick restart available; another name takes a
// copy of the quick-restart save while one is available.
bool SaveGame(std::string_view name, std::string_view previewFile = {});
// The quick-restart save "___tmp"; true when it was written.
bool SaveQuickRestart();

// Reads the saved game of the name: from the game pack when its pack is linked into it (`fromPack`), else from the
// plain folder save root + name + "\". A missing description raises "File not found: " + its name, a bad name in it
// SavedGameError, a damaged file its reader's error.
void LoadSavedGame(std::string_view name, bool fromPack);

// Starts the saved game of the name: the reset for a start; its pack linked into the game pack while it loads (when
// it exists, else the plain folder is read); the saved-and-loaded flag set unless it is the quick-restart or the
// interrupt save; the game prepared; the after-start hook; loading status 435. An error of the load cleans the
// half-built game up and reaches the caller; the pack is unlinked whatever happens.
void StartSavedGame(std::string_view name);
// Starts the quick-restart save when a quick restart is available (false when not), and shows the restart hint
// once.
bool RestartFromQuickSave();

// The unit identifiers: UNIT_IDENTIFIERS, one indented line per identifier with its object number,
// END_OF_UNIT_IDENTIFIERS. `path` is a system name.
void WriteUnitIdentifiers(std::string_view path);
// The same text, for a save made in memory.
std::string UnitIdentifiersText();
void LoadUnitIdentifiers(std::string_view path);

// The dialog log "dialogs.bin": the string "Dialogs Log 1.0", a count, then per entry the wide text, the kind, the
// jump kind and the two values as 4-byte numbers. A file with another first string loads an empty log.
void WriteDialogLog(std::string_view path);
// The same bytes into `out`; its room is kept.
void WriteDialogLogBytes(std::vector<uint8_t>& out);
void LoadDialogLog(std::string_view path);

// Folders on the disk (system names): made with their missing parents (true when the folder is there afterwards),
// the files in one deleted (its folders stay), and whether a name is a folder.
bool CreateFolderPath(std::string_view path);
void DeleteFilesIn(std::string_view folder);
bool IsFolder(std::string_view path);

}  // namespace flow
