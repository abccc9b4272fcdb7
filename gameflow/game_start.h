// The start of a single mission in its three phases: the reset for a start, the reset after the mission is loaded
// and the preparation of the loaded game. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace flow {

// Set while a start runs; a start that fails clears it again.
extern bool StartInProgress;

// The texts the start shows as its loading status.
inline constexpr int32_t PreparingGameStatus = 434;
inline constexpr int32_t GameStartedStatus = 435;

// The game result back to 0 (the scripts' reset asks for it).
void ResetGameResult();

// The reset for a start: the packs the game flow names are unlinked before they are forgotten; the campaign node,
// the store files, the followed unit and the camera target are forgotten; the game result becomes 0; every sound
// stops; the message log is emptied; the game is no longer one loaded from a save.
void ResetGameState();
// After the mission is loaded: the tick counter is 0, whatever the map said.
void ResetMissionState();
// The loaded game made ready: loading status 434; out of campaign mode; the view kept in the map; the command queue
// emptied; the map terrain prepared; the world tick reset; the game running.
void PrepareLoadedGame();

// The steps of a mission start, one member each; the default set calls the functions above and StartMission.
struct StartCalls {
    std::function<void()> resetGameState;
    std::function<void(std::string_view)> startMission;
    std::function<void()> resetMissionState;
    std::function<void()> prepareLoadedGame;
};
const StartCalls& DefaultStartCalls();

// Starts the mission of the name: StartInProgress is set; the reset for a start; the mission is loaded with its map;
// the reset after the load; the game is prepared; the after-start hook; loading status 435; StartInProgress is
// cleared. An error of any step clears StartInProgress, cleans the half-built game up as the end of a game does
// (EndGameCleanup) and reaches the caller.
void StartMissionGame(std::string_view name, const StartCalls& calls);
void StartMissionGame(std::string_view name);

}  // namespace flow
