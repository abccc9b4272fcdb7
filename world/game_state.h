// The state of the battlefield as a whole rather than of any one object: the view onto the map, the attitudes and
// teams of the nine sides, the per-side technology and script tables, the side the local player commands, which
// sides are in play, the objects the info panel shows, the profile name and the mission being played.
//
// Also kept here, with their start values, are cells that other parts of the world read and fill later: the map
// marker list, the base and pool lists with their modes, the multiplayer player tables and the reveal-all switch of
// vision. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "platform/error.h"
#include "world/object_records.h"

namespace world {

// ---------------------------------------------------------------------------------------------------------------
// The view

// The top-left corner of the game view in map pixels, and the two view sizes the game screen keeps (the first is the
// size of the game window).
struct ViewState {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t width1 = 0;
    uint16_t height1 = 0;
    uint16_t width2 = 0;
    uint16_t height2 = 0;
};
extern ViewState ViewOrigin;
// The hex the view glides to (column and row; -1, -1 for none) and the pixels the glide has covered so far. The
// mission scripts set them; the game frame's camera glide reads them and drops the target when it has arrived. View
// state like the origin: each machine's own, outside the game state.
struct CameraHex {
    int32_t x = -1;
    int32_t y = -1;
    friend bool operator==(const CameraHex&, const CameraHex&) = default;
};
extern CameraHex CameraTarget;
extern int32_t CameraGlide;
// A game-screen mode in which the view uses the first size and may show the map's outer margins.
extern bool AltViewFlag;

// Makes ViewOrigin legal on the current map (nothing without one): an odd x or y goes down by one, an odd size value
// up by one; then x and y are moved inside the map's inner pixel bounds with the second size, or, in the alternative
// view, inside its outer bounds with the first size. The left and top limits come last, so a view wider or taller
// than the map starts at its left or top edge and reaches beyond the other one.
void ClampViewToMap();
// The same against given bounds: `inner` goes with the second size, `outer` with the first.
void ClampViewToBounds(const core::Rectangle& inner, const core::Rectangle& outer);
// (x, y, x + second width, y + second height).
core::Rectangle GetViewRect();
// Whether the rectangle meets the view rectangle.
bool RectOnView(const core::Rectangle& r);
// Clips the rectangle to the view rectangle, in place.
void ClipRectToView(core::Rectangle& r);

// ---------------------------------------------------------------------------------------------------------------
// Sides

struct Attitude {
    enum : uint8_t { Neutral = 0, Friend = 1, Enemy = 2 };
};

// Attitude of side a to side b: SideAttitudes[a][b].
extern SideArray<SideArray<uint8_t>> SideAttitudes;
// Per side: whether it wins together with its friends.
extern SideArray<uint8_t> AlliedVictory;
// Team of each side; sides with equal numbers form one team.
extern SideArray<int32_t> SideTeam;
// The side the local player commands and views; 0: none, every side then counts as the player's.
extern uint8_t PlayerSide;
// Per side: whether it is in play (MarkActiveSides).
extern SideArray<uint8_t> SideActive;

// Whether the side belongs to the player's team (always, while vision reveals everything).
bool IsPlayerTeamSide(int32_t side);

// SideAttitudes[a][b] := 1 when a = b, 0 when a or b is 0, else 2; every AlliedVictory := 1.
void ResetSideAttitudes();
// SideTeam[s] := s for sides 1..8; side 0 keeps its team.
void ResetSideTeams();
// SideActive[s] := s is PlayerSide, or in a multiplayer game s > 0 and a player plays s.
void MarkActiveSides();

// ---------------------------------------------------------------------------------------------------------------
// Technologies and script tables

inline constexpr int32_t TechnologyCount = 72;
inline constexpr int32_t RestrictionCount = 41;  // restrictions 0..40
inline constexpr int32_t ArtifactEntryCount = 15;

struct TechState {
    uint8_t untouched = 0;
    uint8_t enabled = 0;
    uint8_t researched = 0;
    int32_t progress = 0;  // research time x 50 is 100 %
};

// SideTechState[technology 1..72][side].
extern IndexedArray<SideArray<TechState>, 1, TechnologyCount> SideTechState;
// Per side: the aldurium-detection switch (1 on); the view shows unknown aldurium sources to a side that has it on
// and has researched technology 19. Off at start.
extern SideArray<uint8_t> AlduriumDetectionSwitch;
// Technology 19 researched by the side and its switch on.
bool SideAlduriumDetection(int32_t side);
// RestrictTable[restriction 0..40][side]; 1 allowed.
extern IndexedArray<SideArray<uint8_t>, 0, RestrictionCount - 1> RestrictTable;
extern SideArray<uint8_t> ArtifactResearch;
// ArtifactUse[side][entry 1..15]: two values each.
extern SideArray<IndexedArray<std::array<int16_t, 2>, 1, ArtifactEntryCount>> ArtifactUse;

// Every technology of every side: untouched (side > 0), enabled, not researched, no progress; every restriction
// allowed; artefact research and use cleared.
void ResetTechnologyTables();

// ---------------------------------------------------------------------------------------------------------------
// The info panel and side messages

// The object the info panel shows (the leader of the selection), and the selected object while exactly one is.
extern ObjectRef MainSelectedObject;
extern ObjectRef SingleSelectedObject;
extern bool InfoRefreshPending;
extern bool InfoFullRefreshPending;
// Asks the game screen to redraw itself whole at its next frame (the scripts' interface switches); interface state,
// outside the game-state table.
extern bool GameScreenRefreshRequest;

// Asks the info panel to refresh (with full, to rebuild) when it shows the object.
void RequestInfoRefresh(const tmapobject* object, bool full);

// Where side messages go: the text, how long it shows in milliseconds (0 until replaced), and whether it also goes
// to the console. The game screen installs it; none installed: messages go nowhere. Returns the previous hook.
using SideMessageHook = std::function<void(std::u16string_view text, int32_t durationMs, bool toConsole)>;
SideMessageHook SetSideMessageHook(SideMessageHook hook);

// Hands the text to the side-message hook, unless PlayerSide is not 0 and differs from the side.
void PostSideMessage(int32_t side, std::u16string_view text, int32_t durationMs, bool toConsole);
// The same with localised text textNumber.
void PostSideMessageId(int32_t side, int32_t textNumber, int32_t durationMs, bool toConsole);

// ---------------------------------------------------------------------------------------------------------------
// Profile and mission

// A profile name that cannot name a settings key of its own.
class ProfileNameError : public platform::Error {
public:
    using Error::Error;
};

std::string GetProfileName();
// Whether SetProfileName takes the name: not empty, not "." or "..", without "\" or "/".
bool IsProfileName(std::string_view name);
// Stores the name, writes it to the program settings as "profile" and reopens the profile settings under it. An
// empty name, one holding "\" or "/", and "." or ".." would name no profile key of their own (or another key): they
// raise ProfileNameError and change nothing.
void SetProfileName(std::string_view name);

// The running mission's campaign and mission numbers (0 outside campaigns), set by the mission description loader.
extern uint8_t CurrentCampaign;
extern uint8_t CurrentMission;
// The running mission is not part of a campaign.
extern bool StandaloneMission;
// Makes the text table ask for CurrentCampaign when it chooses the variant of a text.
void InstallCampaignQuery();

// The five game options, in this order.
struct GameOption {
    enum : uint8_t {
        AutoMissionObjectives = 0,
        PermanentStandGround = 1,
        RunAwayWounded = 2,
        RunAwayNonCombat = 3,
        RunAwayVehicles = 4,
    };
};
extern std::array<uint8_t, 5> GameOptions;

// The script source names of the running mission, filled by the mission description loader.
extern std::vector<std::string> MissionScriptSources;
// Entry k (from 0) without its first character, with ".src" appended ("#main" gives "main.src"). Raises
// platform::Error for a k the list does not hold.
std::string ScriptSourceFileName(int32_t k);

// Zeroed scratch records the command icons use to evaluate what a unit would be, and the one they use now.
struct IconPrototypeSet {
    Ref<tclovek> human;
    Ref<tvehicle> vehicle;
    Ref<tbuilding> building;
    ObjectRef current;
};
extern IconPrototypeSet IconPrototypes;

// ---------------------------------------------------------------------------------------------------------------
// Cells of other parts of the world, with their start values

// Vision: 2 reveals everything to the player.
extern uint8_t RevealAll;

// Map markers: mines first, then the permanent entries, then those rebuilt after every base recount.
inline constexpr int32_t MaxMapMarkers = 200;
struct MapMarker {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t kind = 0;
    IndexedArray<uint8_t, 0, 8> visible;  // per team 0..8
    int16_t owner = 0;                    // number of the human that laid a mine
};
struct MapMarkerTable {
    int32_t count = 0;
    IndexedArray<MapMarker, 1, MaxMapMarkers> entries;
};
extern MapMarkerTable MapMarkerList;
// count := 0 and every entry zeroed.
void ResetMapMarkerList();

// Bases and resource pools, numbered from 1 (a building's `baseNumber` is its index in BaseList).
inline constexpr int32_t MaxBases = 50;
struct ResourcePool {
    uint8_t side = 0;
    int32_t cans = 0;
    int32_t oil = 0;
    int32_t aldurite = 0;
    int32_t demand = 0;
    int32_t nominal = 0;
    int32_t supply = 0;
    int32_t output = 0;
    uint8_t powerLevel = 0;  // percent
};
struct BaseRecord {
    uint8_t side = 0;
    ResourcePool* pool = nullptr;  // held by PoolList; bases may share one
    Ref<tbuilding> depot;
};
extern std::vector<std::unique_ptr<BaseRecord>> BaseList;
extern std::vector<std::unique_ptr<ResourcePool>> PoolList;
// On: a side may found any number of bases. Off: at most one.
extern bool MultiBaseMode;
// On: every new base gets a pool of its own. Off: a side's bases share its last pool.
extern bool PoolPerBase;
// Set only while a pool's recount asks a building what it draws: a factory then switches its extensions.
extern bool BaseRecountActive;

// Multiplayer: the flag of a running multiplayer game, the players (at most 12, from 0: the network game's table) and
// per side 1..8 the player that plays it or -1. The network layer fills them.
inline constexpr int32_t MaxPlayers = 12;
inline constexpr int32_t NoPlayer = -1;
struct PlayerEntry {
    bool active = false;
    std::string name;
    int32_t side = 0;
};
struct PlayerTableState {
    int32_t count = 0;
    IndexedArray<PlayerEntry, 0, MaxPlayers - 1> players;
};
extern bool MultiplayerGame;
extern PlayerTableState PlayerTable;
extern IndexedArray<int32_t, 1, 8> SidePlayerTable;

// Outside a multiplayer game the side number; in one, the names of the players of the side in table order joined
// with " + ", or "-" when none plays it.
std::string SidePlayerNames(int32_t side);

// The game's clock and run state, and the two cells of the interface that the world reads.

// The game tick counter: 0 when a mission starts, one up before the world pass of every tick that is not frozen.
extern int32_t CurrentTick;
// Set while a game runs; cleared at its end before the world is cleared.
extern bool GameRunning;
// The side whose view is drawn and remembered (1 at start); it differs between the machines of a game.
extern uint8_t ViewingSide;
// The interface's number (1..15) of the artefact whose use the player has picked, 0 none; it differs between the
// machines of a game.
extern uint8_t PickedArtifact;

// The multiplayer set-up the scripts read, filled by the network layer when a multiplayer game starts: the game
// type, this machine's side and that side's team, the people setting, the nation of each player (in the order of
// PlayerTable), for each side 1..8 its team, nation, start position and number of players, and for each team
// 1..8 its sides in ascending order (a team without sides is not in use).
struct MultiplayerSideSetup {
    int32_t team = 0;
    int32_t nation = 0;
    int32_t position = 0;
    int32_t playerCount = 0;
};
struct MultiplayerSetupState {
    uint32_t seed = 0;  // the game's random seed, which every machine of the game shares
    int32_t gameType = 0;
    int32_t localSide = 0;
    int32_t localTeam = 0;
    int32_t people = 0;
    IndexedArray<int32_t, 0, MaxPlayers - 1> playerNations;
    IndexedArray<MultiplayerSideSetup, 1, 8> sides;
    IndexedArray<std::vector<int32_t>, 1, 8> teamSides;
};
extern MultiplayerSetupState MultiplayerSetup;

// Set while a script dialogue holds the world still: the tick neither advances the world nor runs the group tasks.
extern bool WorldFrozen;
// Ticks per second at each game speed index.
inline constexpr std::array<int32_t, 8> GameSpeedTable{20, 13, 18, 25, 35, 49, 67, 96};
// Index into GameSpeedTable; 4, normal speed, at start. The scripts may store any integer here.
inline constexpr int32_t NormalGameSpeedIndex = 4;
extern int32_t GameSpeedIndex;
// The ticks per second of GameSpeedIndex; an index outside the table counts as the normal speed.
inline int32_t GameSpeedTicksPerSecond() {
    const bool inTable = GameSpeedIndex >= 0 && GameSpeedIndex < static_cast<int32_t>(GameSpeedTable.size());
    return GameSpeedTable[static_cast<size_t>(inTable ? GameSpeedIndex : NormalGameSpeedIndex)];
}
// A side whose unit is attacked by another side turns hostile to it (the script switch `autoenemy`).
extern bool HostileOnAttack;
// While set, damage takes no lives.
extern bool GodMode;
// Set by the developer console: while it is set, every unit above 250 lives loses a few lives each tick.
extern bool Armageddon;

// The profile name back to empty (the world reset; the cells of this file are reset through the world's table of
// game state, world/state_cells.h).
void ResetProfileName();

}  // namespace world
