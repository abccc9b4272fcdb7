// The game set-up: the lobby's choices (each player's team, side within the team, start position, nation and colour,
// the host's map, its options and the lobby teams' map teams) turned into the definition of the game, MultiDef, or
// the reason why the game cannot start yet.
//
// Every machine of the game runs it on its own copy of the host's tables and must come to the same result, so every
// random decision is drawn from random stream 22, seeded with the game seed just before the first draw, in a fixed
// order. A lobby value that can never succeed (more teams than the map has, a position without nations) blocks the
// start with a reason; nothing here ends the program. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_table.h"
#include "net/map_description.h"
#include "net/multi.h"

namespace net {

// The texts of the set-up's reasons.
inline constexpr int32_t NoPositionForNationText = 864;  // player name, nation text
inline constexpr int32_t NoPositionText = 865;           // player name
inline constexpr int32_t PositionOfOtherTeamText = 866;  // position name, map team name
inline constexpr int32_t PositionTakenText = 867;        // position name
inline constexpr int32_t NationNotAllowedText = 868;     // nation text, position name
inline constexpr int32_t ColourTakenText = 869;
inline constexpr int32_t MapTeamTakenText = 870;
inline constexpr int32_t NotReadyText = 871;
inline constexpr int32_t SetupInOrderText = 872;
inline constexpr int32_t OnePlayerText = 875;
inline constexpr int32_t TooManySidesForPositionsText = 882;
inline constexpr int32_t TooFewSidesText = 894;  // the bound
inline constexpr int32_t TooManySidesText = 895;
inline constexpr int32_t TooFewSidesInTeamText = 896;  // the bound, map team name
inline constexpr int32_t TooManySidesInTeamText = 897;
inline constexpr int32_t TooFewTeamsText = 898;  // the bound
inline constexpr int32_t TooManyTeamsText = 899;
// Nations 1..3 are shown as texts 810..812.
inline constexpr int32_t FirstNationText = 810;
// The map parameters of the random options.
inline constexpr int32_t RandomPositionsOption = 27;
inline constexpr int32_t RandomColoursOption = 28;
inline constexpr int32_t SharedSidesOption = 29;
// The draws of one side's map team, position or nation that may fail before the side gives up.
inline constexpr int32_t SetupDrawTries = 999;

// Nation 1..3's text; "?" for any other.
std::u16string NationText(int32_t nation);

// A reason: its text number (0: none, shown "N/A") and the arguments FormatText places.
struct SetupReason {
    int32_t text = 0;
    std::vector<core::FormatArg> args;
    // The reason as the status line shows it.
    std::u16string Format() const;
};

struct GameSetupResult {
    bool allowed = false;
    SetupReason reason;  // 872 when allowed
    MultiDef def;        // written only when allowed; otherwise reset
    int32_t draws = 0;   // of random stream 22
    int32_t attempts = 0;
    int32_t lobbyTeams = 0;  // lobby teams 1..8 with players
};

// One run of the set-up over a copy of the game block (players, seed, local index, team locations, map parameters
// 27-29, and its definition, whose side names a reset keeps) and the map description. A seed outside 32 bits blocks
// without a reason.
GameSetupResult RunGameSetup(const MultiGame& game, const MapDescription& map);

// The lobby's per-frame set-up: when the client holds a player table or options it has not been built from, it
// reads a changed map, runs the set-up and, when it succeeded, puts its definition into the game block and shows the
// held table version. Main thread.
class LobbySetup {
public:
    using MapReader = std::function<std::optional<MapDescriptionReading>(std::u16string_view mapText)>;
    // Without a reader the game pack's description is read (LoadMapDescription) into CurrentMapDescription.
    explicit LobbySetup(MapReader reader = {});

    // True when it ran the set-up this time.
    bool RefreshLobbySetup(TMulti& multi);
    // Forgets what it was built from: the next refresh reads the map again and runs the set-up (a lobby entered
    // anew).
    void Forget();
    // The next refresh runs the set-up again on the tables it holds, without reading the map again.
    void RunAgain();

    // The last run's result; and how many map readings and set-up runs there were.
    const GameSetupResult& Result() const { return result_; }
    int32_t Readings() const { return readings_; }
    int32_t Runs() const { return runs_; }
    const std::u16string& MapText() const { return mapText_; }

private:
    MapReader reader_;
    int32_t rebuiltTable_ = -1;
    int32_t rebuiltOptions_ = -1;
    bool mapRead_ = false;
    std::u16string mapText_;
    GameSetupResult result_;
    int32_t readings_ = 0;
    int32_t runs_ = 0;
};

}  // namespace net
