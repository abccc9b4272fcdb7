// The start of a game through the game screen: a single mission, a multiplayer map, a campaign mission, a saved game,
// a restart of the running mission and a restart from the quick-restart save. Every start has three phases: a
// preparation that fills and shows the loading form (the mission's picture, name, coordinate and briefing), the start
// proper in the game flow, and FinishStart, which fits the game screen's look to the screen width and the player's
// nation and hides the loading form again. The caller shows the game screen afterwards; a start that fails takes the
// loading form down again and its error reaches the caller. Also the game screen's share
// of the clean-up at the end of a game (CloseGame) and the follow-on mission a script asks for.
//
// The members of TGameScreen named here are defined in game_start.cpp; this header adds the free functions they are
// made of and the seams through which the tests replace what lies below. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ingame/screen/game_screen.h"

namespace flow {
struct tcampsave;
}

namespace ingame {

class TLoadingForm;

// The kinds of start StartGame dispatches.
struct StartKind {
    enum : int32_t {
        Mission = 0,
        Multiplayer = 1,
        CampaignMission = 2,
        SavedGame = 3,
        RestartMission = 4,
        QuickRestart = 5,
    };
};

// The texts of the start: the loading line of the first start of the run, and the line shown while the 256-colour
// ground is built for a map without terrain tiles.
inline constexpr int32_t FirstStartText = 420;
inline constexpr int32_t Ground256Text = 436;

// The UTF-16 file of the campaign missions' loading texts (its language's copy where the pack holds one): a key line
// "__" + campaign prefix + "\" + mission number (+ "_cont"), then the header lines.
inline constexpr std::string_view CampaignHeadersFile = "Campaigns\\Headers.wri";
// The message of a save description that ends before END_OF_SAVE.
inline constexpr std::string_view SaveCorruptedText = "Save corrupted!";

// Set once the first start of the program's run has made the one-time set-up (flow::GameInitOnce).
extern bool GameInitDone;

// ---- The loading form's inputs

// The three texts of a campaign mission's header.
struct CampaignHeader {
    std::u16string missionName;
    std::u16string coordinate;
    std::u16string briefing;
    friend bool operator==(const CampaignHeader&, const CampaignHeader&) = default;
};
// The header of the key: the lines 1, 5 and 3 after the key line (found without regard to case) are the mission name,
// the coordinate and the briefing; a line past the end of the file is empty. A missing file reads as a missing key:
// three empty texts.
CampaignHeader ReadCampaignHeader(std::string_view key);

// The loading picture name and the header key of a campaign mission.
struct CampaignLoadingNames {
    std::string name;  // campaign prefix + two-digit mission number (+ "_cont"): "Am01"
    std::string key;   // "__" + campaign prefix + "\" + number (+ "_cont"): "__Am\01"
    friend bool operator==(const CampaignLoadingNames&, const CampaignLoadingNames&) = default;
};
// The names of the mission that follows the node's mission for the answer in the loaded campaign definition (the
// campaign's first mission after its root), the answer held within 1 and the mission's answer count as the campaign
// start holds it; without a node mission "01". The prefix is flow::CampaignName.
CampaignLoadingNames CampaignLoadingNamesOf(const flow::tcampsave* node, int32_t answer, bool continuation);

// What a saved game's description tells the loading form: the campaign node (none outside a campaign), the answer
// and whether the mission is a continuation (its name holds "_cont").
struct SaveLoadingInfo {
    flow::tcampsave* node = nullptr;
    int32_t answer = 1;
    bool continuation = false;
};
// Reads "description.txt" of the save of the name: from its pack, linked into the game pack while it is read, when
// the profile's save folder holds name + ".tvp", else from the save's folder. The campaign node is forgotten first;
// CAMPAIGN loads the campaign's definition when it is not the loaded one and finds the node of its key. A name that
// must not join a path raises flow::SavedGameError "Bad name in saved game: " + name before anything is linked (so
// does a bad name in the description); the end of the file before END_OF_SAVE raises "Save corrupted!". The pack is
// unlinked again whatever happens; a save that is neither pack nor folder raises the file reader's "File not found".
SaveLoadingInfo ReadSaveDescriptionForLoading(std::string_view saveName);

// The loading picture of a multiplayer map: "multiplayer\" + the map's folder (below "_Multiplayer\", as the game
// flow's start takes it) without its trailing "\". The path comes from the host: one that must not join a path gives
// an empty name.
std::string MultiplayerLoadingPicture(std::string_view mapPath);

// The loading form the game screen made ("LoadingForm" among the desktop's forms); none when there is none.
TLoadingForm* GameLoadingForm();

// ---- What a start calls below the game screen

// The game flow's starts and the look's application, which the tests replace by recorders. The default calls the
// real functions.
class GameStartCalls {
public:
    virtual ~GameStartCalls() = default;
    virtual void GameInitOnce();
    virtual void StartMissionGame(const std::string& name);
    virtual void StartMultiplayerMap();
    virtual void StartCampaignMission(const std::string& saveName, int32_t answer);
    virtual void StartSavedGame(const std::string& name);
    virtual void RestartMission();
    virtual bool RestartFromQuickSave();
    virtual void EndGameCleanup();
    // TGameScreen::ApplyInterface.
    virtual void ApplyInterface(TGameScreen& screen, int32_t index);
    // Whether the map's terrain tiles or their palette are missing, and the fallback then: the 256-colour ground
    // image built, its mode switched on and the whole view redrawn.
    virtual bool TerrainMissing();
    virtual void BuildGround256();
};
// The calls in use; SetGameStartCalls(nullptr) restores the default. The caller keeps the calls alive while set.
GameStartCalls& CurrentGameStartCalls();
void SetGameStartCalls(GameStartCalls* calls);

// ---- The clean-up

// The steps of CloseGame, one member each; the default set does the real work on the game screen. A test replaces
// members by recorders.
struct CloseGameSteps {
    std::function<void()> clearObjectLayer;     // the map view's object layer filled with colour 0
    std::function<void()> clearPauseFlags;      // GamePaused, PauseLabelShown, MultiplayerPaused
    std::function<void()> clearInfoSubject;     // object 0, kind -1
    std::function<void()> requestPanelRefresh;  // the face lists rebuilt and the info panel refreshed
    std::function<void()> clearMainSelection;
    std::function<void()> clearResourceBases;  // the resource panel shows no bases
    std::function<void()> freeFaces;
    std::function<void()> clearHints;
    std::function<void()> releaseMouseCapture;  // the control that holds the mouse gets MouseLeave and lets it go
    std::function<void()> clearFocus;
    std::function<void()> stopAllSounds;
    std::function<void()> drawMouseLayer;
};
CloseGameSteps DefaultCloseGameSteps(TGameScreen& screen);
// The steps in the order of the members.
void CloseGame(const CloseGameSteps& steps);

}  // namespace ingame
