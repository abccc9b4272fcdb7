// The lobby: the form in which the players of one multiplayer game meet before it starts ("OPMulti", 800 x 600, the
// menu look). It shows the chat, the players' names, five tab panels (players, options, map, kick, servers; one shown
// at a time), the lock or ready box, the three lobby option boxes and a status line, and on the host the Start
// button. Every change the player makes goes to the host as a lobby setting; the lobby never changes the shared
// tables itself, and rebuilds itself from each new player table and options the client receives. It makes the wait
// window and the chat input form, and it starts the game when it sees the host load.
//
// Every value the lobby sends lies within the ranges the host gives out: the host checks its other clients' settings,
// not its own client's. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/game_setup.h"
#include "net/net_address.h"
#include "shell/dx_control.h"
#include "shell/ui_templates.h"

namespace core {
class TPak;
}

namespace shell {
class TDXImageButton;
class TDXImageComboBox;
class TDXImageCheckbox;
class TDXImageEdit;
class TDXImageFrame;
class TDXImageListBox;
class TDXLabel;
}  // namespace shell

namespace net {

class TOPChatForm;
class TMMapGame;
class TMOptions;
class TMPlayers;
class TMTeam;

// The commands of the lobby: leave, start; join team t in a free side, join side s of team t.
inline constexpr int32_t LobbyLeaveCommand = 803;
inline constexpr int32_t LobbyStartCommand = 804;
inline constexpr int32_t JoinTeamCommand = 100000;      // + team (0..99)
inline constexpr int32_t JoinTeamSideCommand = 200000;  // + 100 team + side (0..99 each)
// The texts of the form.
inline constexpr int32_t LobbyStartText = 804;
inline constexpr int32_t LobbyLeaveText = 803;
inline constexpr int32_t RandomPositionsText = 831;
inline constexpr int32_t RandomColoursText = 835;
inline constexpr int32_t SharedSidesText = 837;
inline constexpr int32_t LockText = 817;
inline constexpr int32_t ReadyText = 818;
inline constexpr int32_t HostLostText = 873;
inline constexpr int32_t PlayerJoinedText = 885;
inline constexpr int32_t PlayerRemovedText = 888;
// The tool-tips: the chat list, the three option boxes, the lock and the ready box, the chat edit, tabs 1..5.
inline constexpr int32_t ChatListTip = 862;
inline constexpr int32_t RandomPositionsTip = 832;
inline constexpr int32_t SharedSidesTip = 834;
inline constexpr int32_t RandomColoursTip = 836;
inline constexpr int32_t LockTip = 827;
inline constexpr int32_t ReadyTip = 863;
inline constexpr int32_t ChatEditTip = 861;
inline constexpr std::array<int32_t, 5> TabTips = {852, 853, 854, 856, 855};
// The tabs' captions, tabs 1..5: short names that fit beside the boxes; the tool-tips say more.
inline constexpr std::array<int32_t, 5> TabCaptions = {805, 806, 807, 815, 816};
// The option indices of the lock or ready box and of the three lobby option boxes.
inline constexpr int32_t LockOption = 26;
// The lobby settings' fields.
inline constexpr uint8_t NameField = 0;
inline constexpr uint8_t NationField = 1;
inline constexpr uint8_t PositionField = 2;
inline constexpr uint8_t TeamSideField = 3;
inline constexpr uint8_t ReadyField = 8;
inline constexpr uint8_t MapField = 10;
inline constexpr uint8_t OptionField = 11;
inline constexpr uint8_t LockField = 12;
// The chat list keeps at most this many lines; past it the oldest go until one fewer remain.
inline constexpr size_t ChatLineLimit = 3000;
// The chat is polled at most this often.
inline constexpr uint32_t ChatPollMs = 100;
// The longest name sent; the chat edit's length and lines.
inline constexpr size_t LobbyNameLimit = 255;
inline constexpr int32_t ChatEditLength = 375;
inline constexpr int32_t ChatEditLines = 2;
// A "]" at a character position up to this ends the name prefix of a chat line.
inline constexpr size_t ChatPrefixEnd = 39;
// The settings value of the player's name in the lobby.
inline constexpr std::string_view MultiPlayerNameKey = "MultiPlayerName";
// The player's name in the lobby: the settings value, or the profile's name.
std::u16string StoredPlayerName();

// The tabs and their panels, 1..5.
enum LobbyTab : int32_t { PlayersTab = 1, OptionsTab = 2, MapTab = 3, KickTab = 4, ServersTab = 5 };
inline constexpr std::array<const char*, 5> LobbyPanelNames = {"Panel Players", "Panel Options", "Panel Map",
                                                               "Panel Kick", "Panel Servers"};

// The lines a chat text is sent as so that each fits `width` pixels of the chat list, measured with `measure`: a
// line breaks after its last blank, and a "]" at a position up to 39 ends the name prefix, whose width (with a blank)
// starts every further line as the text code "#" + width + " " (measured as the prefix's width, not as text).
std::vector<std::u16string> WrapChatText(std::u16string_view text, int32_t width,
                                         const std::function<int32_t(std::u16string_view)>& measure);

class TOPMultiForm : public shell::TDXForm {
public:
    void FormCreate() override;
    void FormShow() override;
    void Tick() override;
    void Command(int32_t id) override;
    // Gives the status text back to the client.
    void Done() override;

    // The tab box n (1..5) was clicked: checked, its panel is selected; the current tab cannot be unchecked.
    void TabClicked(int32_t n);
    // Tab n current and checked, the others unchecked; panel n shown alone.
    void SelectTab(int32_t n);
    // Lobby field 3: join `team` in `side` (-1: a free side, sent as 255); the side's values are taken over with
    // `takeOver`, else the side takes the sender's.
    void SendTeamSide(int32_t team, int32_t side, bool takeOver);
    // The set-up's reason: the start is blocked and the status line shows why.
    void SetStartError(const std::u16string& reason);
    // The client's status text in the join-result label.
    void ShowJoinStatus(const std::u16string& text);
    // Enter in the name edit, and in the chat edit.
    void NameEntered();
    void ChatEntered();
    void LockClicked();
    void ReadyClicked();
    // The chat list and edit emptied; the map read again and the set-up run again at the next step.
    void ClearChat();
    // The client becomes the host of a new game, with the map text it had or the first map's first variant.
    void CreateGame();
    void JoinGame(const NetAddress& address);
    // Each line of WrapChatText to every player.
    void SendWrappedChat(const std::u16string& text);
    // Sends the name edit's text as the player's name and stores it as the lobby name.
    void SendName();
    // The kick panel lists the game's other players.
    void FillKickList();
    // The servers panel's chosen game: the one the player is in is left, the chosen one joined; the lobby shows
    // again when connected, else the create/join form.
    void JoinChosenServer();

    // The players panel's choices: the own side's colour (shown at once), position and nation, a team's location
    // (the chosen entry's map team) and the side lock.
    void ColourChanged(shell::TDXImageComboBox* combo);
    void PositionChanged(shell::TDXImageComboBox* combo);
    void NationChanged(shell::TDXImageComboBox* combo);
    void TeamLocationChanged(TMTeam* team, shell::TDXImageComboBox* combo);
    void SideLockChanged(shell::TDXImageCheckbox* box);
    // An option control of the options panel changed: a list option sends its entry, a check box 1 - its entry and
    // takes the option's status text.
    void OptionChanged(shell::TDXImageComboBox* combo, int32_t index);
    void ListOptionChanged(shell::TDXImageComboBox* combo, int32_t index);
    void CheckOptionChanged(shell::TDXImageComboBox* combo, int32_t index);
    // One of the random-positions (27), random-colours (28) and several-players-per-side (29) boxes changed.
    void LobbyOptionClicked(shell::TDXImageCheckbox* box, int32_t index);
    // The map parameters shown in the option controls and the lobby's boxes; a changed random-colours or
    // several-players-per-side box runs the set-up again.
    void ApplyOptions();

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageFrame* tabFrame = nullptr;
    std::array<shell::TDXImageCheckbox*, 6> tabs{};  // 1..5
    shell::TDXImageButton* startButton = nullptr;
    shell::TDXImageButton* leaveButton = nullptr;
    shell::ControlHandle<shell::TDXForm> returnForm;
    shell::TDXImageEdit* rememberedEdit = nullptr;
    shell::TDXImageCheckbox* lockBox = nullptr;
    shell::TDXImageCheckbox* randomPositionsBox = nullptr;
    shell::TDXImageCheckbox* randomColoursBox = nullptr;
    shell::TDXImageCheckbox* sharedSidesBox = nullptr;
    shell::TDXImageListBox* chatList = nullptr;
    shell::TDXImageEdit* nameEdit = nullptr;
    shell::TDXImageEdit* chatEdit = nullptr;
    shell::TDXLabel* captionLabel = nullptr;
    shell::TDXLabel* joinResultLabel = nullptr;
    shell::TDXLabel* counterLabel = nullptr;
    shell::TDXLabel* statusLabel = nullptr;
    // The five panels at the "panel" place, made anew at each layout; index 1..5 as the tabs.
    std::array<shell::TDXControl*, 6> panels{};
    int32_t laidOutIndex = -1;
    std::vector<std::u16string> mapFolders;
    uint32_t lastServerQuery = 0;
    uint32_t lastServerRebuild = 0;
    uint32_t lastChatPoll = 0;
    // The rebuilt versions and the map text last read are the set-up's.
    LobbySetup setup;
    int32_t chatRecordsShown = 0;
    std::u16string noChoiceText;
    std::array<std::u16string, 4> nationTexts;
    bool startBlocked = false;
    std::u16string startReason;
    shell::TDXLabel* measureLabel = nullptr;
    shell::OElement chatFont;
    int32_t currentTab = 0;

    // The players, options and map panels (also in `panels`).
    TMPlayers* playersPanel = nullptr;
    TMOptions* optionsPanel = nullptr;
    TMMapGame* mapPanel = nullptr;
    int32_t appliedOptions = -1;

    // The pack the maps are listed and read from; none: the game pack.
    core::TPak* pak = nullptr;
    // The chat input form it made.
    TOPChatForm* chatForm = nullptr;

protected:
    ~TOPMultiForm() override = default;

private:
    // Makes panel n at the place; the panels are plain controls of their names.
    shell::TDXControl* MakePanel(int32_t n, const shell::OElement& place);
    void LayOut();
    void PollChat();
    void RefreshFromTables();
    void FollowFocus();
    bool PreviewMouse(shell::TDXEvent& event);
    void ShowTip(shell::TDXControl* control, int32_t text);
    // The join-result label's text in the query box, and the label emptied.
    void ShowJoinResult();
    std::u16string StoredName() const;
    // The set-up's reading of a map text: the description read, the option controls placed, the description drawn.
    std::optional<MapDescriptionReading> ReadLobbyMap(std::u16string_view mapText);
    std::u16string lockCaption_;
};

// The lobby form, once made; none before.
TOPMultiForm* LobbyForm();
// The lobby "OPMulti" in the desktop, made at most once.
TOPMultiForm* MakeLobbyForm(shell::TDXControl* desktop);
// Hides the lobby when it is shown (the game starts).
void HideLobbyForm();

}  // namespace net
