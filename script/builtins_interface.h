// The built-ins through which a script talks to the program around the game: the script log, the change of map and
// the end of the program, the display's gamma, sounds and the withdrawn music built-ins, the units' voice
// exclamations, the script event reserved for scripts, and the settings and scores of a multiplayer game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/builtin_table.h"

namespace zorl {

constexpr int32_t DebugLogBuiltinId = 359;
constexpr int32_t DebugLogAllBuiltinId = 360;

// The event a script raises with RaiseZorlEvent.
constexpr int32_t ZorlEventNumber = 23;

// The eight multiplayer scores (side 1..8 at index side - 1), which the scripts set and the multiplayer result
// screens read; zero at every mission start. In the script system's table of game state.
inline constexpr int32_t MultiplayerScoreSides = 8;
extern std::array<int32_t, MultiplayerScoreSides> MultiplayerScores;
// The thirty multiplayer settings 0..29, taken over from the host's game options when a multiplayer game starts.
// In the script system's table of game state.
inline constexpr int32_t MultiplayerSettingCount = 30;
extern std::array<int32_t, MultiplayerSettingCount> MultiplayerSettings;

// The change of map a script asked for: the mission name (a folder below "Missions\"), and whether a change is
// asked for; the game flow carries it out. In the script system's table of game state.
extern std::string PendingMapChange;
extern bool ChangeMapRequested;

// A name a script gives for a file beside others: one plain component that passes core::IsSafeDataName.
bool IsPlainScriptFileName(std::string_view name);

// The folder of the running mission's campaign: the running mission's name up to and including its last "\"
// (empty for a mission without a folder of its own).
std::string CampaignMissionFolder();

// The file of the profile that a change of map keeps the campaign store in.
std::string TemporaryCampaignStorePath();

// The log text of a value: empty "---", an integer in decimal, a real in its text form, a string between double
// quotes, a reference as its scope word, a blank and its index, a list as "[" + its elements' log texts joined by
// "," + "]".
std::string DebugLogText(const tvar& v);

// DebugLog(value): the value's log text as one line of the script log. No result.
void BuiltinDebugLog(tvar& result, BuiltinArgs& args);
// DebugLogAll(): nothing.
void BuiltinDebugLogAll(tvar& result, BuiltinArgs& args);

// Puts the handlers of this family in the game's table.
void InstallInterfaceBuiltins();

}  // namespace zorl
