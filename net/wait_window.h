// The wait window and the lobby's chat input form. The wait window stands over the lobby while the host does not
// answer and over a starting or running game while players are late: it lists whom the game waits for, offers to drop
// them (or, when the host itself is late in a running game, to start the host migration) and to leave. The lobby
// makes both forms once; the lobby and the game's per-frame work show and hide the wait window, each with its reason.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageEdit;
class TDXImageFrame;
class TDXImageListBox;
class TDXImageText;
}  // namespace shell

namespace net {

// The buttons: drop the late players (left), leave (right).
inline constexpr int32_t WaitDropCommand = 823;
inline constexpr int32_t WaitLeaveCommand = 803;
// Why the window is shown, and the caption of each reason.
inline constexpr uint8_t WaitInLobby = 1;  // the host does not answer
inline constexpr uint8_t WaitForTeams = 2;
inline constexpr uint8_t WaitForLoading = 3;
inline constexpr uint8_t WaitInGame = 4;
inline constexpr int32_t WaitInLobbyText = 874;
inline constexpr int32_t WaitForTeamsText = 876;
inline constexpr int32_t WaitForLoadingText = 877;
inline constexpr int32_t WaitInGameText = 875;
// The list of the late players is made again at most this often.
inline constexpr uint32_t WaitListRefreshMs = 100;
// What follows the host's player in the list.
inline constexpr std::u16string_view WaitHostMark = u" (server)";

class TWaitFor : public shell::TDXForm {
public:
    // The frame, the two buttons, the caption and the list.
    void FormCreate() override;
    // Laid out from the "Waitfor" template when the look changed; centred on the screen every time.
    void FormShow() override;
    void FormHide() override;
    // A new reason's caption; at most every 100 ms the list of the players waited for.
    void Tick() override;
    // 803: hidden; in the lobby the client is asked to disconnect, in a game the window may not come back and the
    // game screen asks whether to leave. 823: the client drops the late players (or gives the late host up).
    void Command(int32_t id) override;

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* dropButton = nullptr;
    shell::TDXImageButton* leaveButton = nullptr;
    shell::TDXImageListBox* list = nullptr;
    shell::TDXImageText* caption = nullptr;
    uint8_t reason = WaitInLobby;
    uint8_t reasonShown = 0;  // 0: none
    uint32_t lastRefresh = 0;
    int32_t laidOutIndex = -1;

protected:
    ~TWaitFor() override = default;

private:
    bool refreshDue_ = true;
};

// The lobby's one-line chat input: Enter sends the text to the chosen recipients, hides the form and empties it.
class TOPChatForm : public shell::TDXForm {
public:
    void FormCreate() override;
    void Entered();

    shell::TDXImageEdit* edit = nullptr;

protected:
    ~TOPChatForm() override = default;
};

// The wait window the lobby made ("Multiplayer wait for someone" in the desktop), none before; made at most once.
TWaitFor* WaitWindow();
TWaitFor* MakeWaitWindow(shell::TDXControl* desktop);
// Gives the wait window its reason and shows or hides it; nothing without one.
void SetWaitWindow(uint8_t reason, bool shown);
void HideWaitWindow();
// Whether the wait window is shown, and its reason (0 without a window).
bool WaitWindowShown();
uint8_t WaitWindowReason();

}  // namespace net
