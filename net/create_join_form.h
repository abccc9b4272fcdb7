// The way into multiplayer ("OPSerMulti", the menu look): it lists the games the client finds on the network and the
// players of the one chosen, and lets the player create a game (becoming its host), join the chosen one, or go back
// to the form that opened it. The main menu opens it; the host and join switches of the command line press its
// Create and Join at start-up. It starts the client at its first showing and stops it on Return; in between the
// client keeps running while the player goes to the lobby and back. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "net/multi.h"
#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageFrame;
class TDXImageListBox;
}  // namespace shell

namespace net {

// The form's commands, and their texts.
inline constexpr int32_t CreateGameCommand = 801;
inline constexpr int32_t JoinGameCommand = 802;
inline constexpr int32_t ReturnCommand = 814;
// The servers are asked this often, the lists rebuilt this often; a later showing waits this long before both.
inline constexpr uint32_t ServerQueryMs = 1000;
inline constexpr uint32_t ServerRebuildMs = 500;
inline constexpr uint32_t ReshowDelayMs = 600;

// Whether a period has passed since `last` (0: at once); a time ahead of `now` is not due yet.
bool PeriodDue(uint32_t last, uint32_t now, uint32_t period);

// The server list of a form and the copies of the entries its lines show.
struct ServerListView {
    shell::TDXImageListBox* servers = nullptr;
    shell::TDXImageListBox* players = nullptr;
    std::vector<ServerListEntry> entries;

    // The entry of the selected line; none without a valid selection.
    const ServerListEntry* Selected() const;
    // Empties both lists and forgets the entries.
    void Clear();
    // The client's servers as lines "<protocol>      <game name>  <players>/<maximum>", the game this machine is in
    // left out, the server selected before selected again by its address (nothing selected when it is gone); the
    // players list from the client's names text, one line per part up to a carriage return, up to the first empty
    // part. The selection changes without a report.
    void Rebuild(const TMulti& multi);
};

// One line of the server list.
std::u16string ServerLine(const ServerListEntry& entry);

class TCreateJoinRetunForm : public shell::TDXForm {
public:
    void FormCreate() override;
    void FormShow() override;
    void Tick() override;
    bool HandleEvent(shell::TDXEvent& event) override;
    void Command(int32_t id) override;

    void SetReturnForm(shell::TDXForm* form) { returnForm = shell::ControlHandle<shell::TDXForm>(form); }
    // A line chosen: its server is asked for its players; an invalid selection is cleared.
    void ServerSelected();
    // A double click joins.
    void ServerDoubleClicked();

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* joinButton = nullptr;
    shell::TDXImageButton* createButton = nullptr;
    shell::TDXImageButton* returnButton = nullptr;
    ServerListView list;
    int32_t laidOutIndex = -1;
    shell::ControlHandle<shell::TDXForm> returnForm;
    uint32_t lastServerQuery = 0;
    uint32_t lastServerRebuild = 0;

protected:
    ~TCreateJoinRetunForm() override = default;

private:
    void LayOut();
    void CreatePressed();
    void JoinPressed();
    void ReturnPressed();
};

// The form, once made; none before.
TCreateJoinRetunForm* CreateJoinRetunForm();
// "OPSerMulti" in the desktop, made at most once (it makes the lobby).
TCreateJoinRetunForm* MakeCreateJoinForm(shell::TDXControl* desktop);

}  // namespace net
