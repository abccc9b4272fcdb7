// The start of a mission from its folder "Missions\" + mission + "\" of the game pack: the mission description
// ("description.txt", keyword text read word by word until END_OF_MISSION) names the map, the texts, the script
// sources, the campaign and the campaign store files; the start then loads the colour profile, prepares the palettes
// and makes the scripts ready.
//
// The words of the description:
//   MISSION                      skipped
//   MAP name                     the map, read when it is to be loaded: name up to its first "." + ".bin" in the
//                                binary form when the folder holds it, else the name in the text form
//   TEXTS name                   the mission's text name; the mission text list is emptied
//   SOURCES name                 the script source list, read from the mission folder + name
//   SOURCE_CODES ...             the script source list given in place
//   COMPILED word, UNCOMPILED    ignored
//   CAMPAIGN campaign mission    the mission's campaign (1..3, 0 none) and its number in it
//   AUTOR word                   the author
//   ENABLED_INPUT_OUTPUT in out  the campaign store files, enabled
//   DISABLED_INPUT_OUTPUT in out the campaign store files' names, disabled
//   END_OF_MISSION               the end
// A script source list is SOURCE_CODES, then ENABLED name or DISABLED name any number of times, then
// END_OF_SOURCE_CODES; each entry becomes "+" + name (enabled) or "-" + name (disabled) in the mission's list.
//
// The errors of a description are compile errors (zorl::CompileError) under the source name "description" and the
// reader's line: "Compiling error at description line n: DESCRIPTION: ... at n!". The mission name and every file
// name a description gives come from outside (a peer, a saved game, a user's mission) and must pass
// core::IsSafeDataName; a bad one stops the start with "DESCRIPTION: bad file name '" + name + "' at " + line
// before the file is opened. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flow {

// Set when a quick-restart save of the running mission exists (the script built-in that saves it, a save under a
// temporary name, the loading of a game that holds one); cleared by every mission start.
extern bool QuickRestartAvailable;
// Set when a mission start or a saved game's load has finished.
extern bool MissionLoaded;
// What the description gave: the author, the text name, the campaign store files and whether they are used.
extern std::string MissionAuthor;
extern std::string MissionTextName;
extern std::string StoreInputName;
extern std::string StoreOutputName;
extern bool StoreFilesEnabled;
// The speech pack linked for the running mission; empty when none is.
extern std::string MissionSpeechPack;

// The speech pack of a mission: its name in lower case, without its leading "_" characters, its first "\" and its
// first "_cont" ("__Am\am05_cont" gives "amam05").
std::string MissionSpeechPackName(std::string_view missionName);

// Links (true) or unlinks the speech pack of the name into the game pack and both sound-pack handles. None
// installed: the game pack while the data packs are open and the sound packs while the sound unit runs; a pack that
// is nowhere goes to the pack layer's missing-pack handler. Returns the previous hook.
using SpeechPackLinkHook = std::function<void(const std::string& name, bool link)>;
SpeechPackLinkHook SetSpeechPackLinkHook(SpeechPackLinkHook hook);
// Unlinks the speech pack that the last description linked, if any (the end of the game does this).
void UnlinkMissionSpeechPack();

// The script source list of the file of the game pack: its entries, "+" + name or "-" + name; empty when the file
// does not begin with SOURCE_CODES. A missing file raises "File not found: " + path.
std::vector<std::string> ReadSourceList(std::string_view path);

// The map a mission description names: the value of its first MAP before END_OF_MISSION, read from the text of
// "description.txt" (a comment may open it); none when it names no map. For the tools that read a mission folder.
std::optional<std::string> DescriptionMapName(std::vector<uint8_t> description);

// The binary twin of a mission map: the name up to its first "." with ".bin" ("map.txt" gives "map.bin").
std::string MissionMapTwinName(std::string_view mapName);
// Loads the mission map `mapName` of the folder (a name of the game pack ending in "\"): its binary twin when the
// pack holds it, else the named file in the text form.
void LoadMissionMap(std::string_view folder, std::string_view mapName);

// Reads the description of the mission: remembers the mission name (zorl::SetScriptMission), links its speech pack
// outside multiplayer games, fills the script source list, the campaign and mission numbers, the single-mission
// flag, the author and the store names, reads the map when `loadMap` is set (a saved game brings its own), loads the
// mission's texts and the hint list, and the environment sounds. A missing description raises "File not found: " +
// its name; a damaged map raises the game-state reader's error.
void LoadMissionDescription(std::string_view missionName, bool loadMap);

// The steps of a start that follow the map, for a mission start and a saved game's load alike: the colour profile
// "Missions\" + mission + "\colors.txt", the palettes prepared again, loading status 421, the grass palettes,
// status 422, the scripts' compiled image loaded or else their sources compiled; then the mission counts as loaded.
void PrepareMissionAfterMap(std::string_view missionName);

// Starts the mission: clears QuickRestartAvailable, reads the description, loads the colour profile "Missions\" +
// mission + "\colors.txt", prepares the palettes again, shows loading status 421, builds the grass palettes, shows
// status 422, loads the scripts' compiled image or else compiles their sources, and marks the mission loaded once all
// of it succeeded. Every error of these steps (the description's, the map's, a compile error) reaches the caller.
void StartMission(std::string_view missionName, bool loadMap);

}  // namespace flow
