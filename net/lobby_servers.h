// Two panels of the lobby: the servers panel, which lists the other games on the network and the players of the one
// chosen and joins it, and the host's kick panel, which lists the other players of its game and removes the one
// chosen. Both are laid out from the look's "Servers" and "Kick" templates at the lobby's panel place. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "net/create_join_form.h"
#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageListBox;
class TDXLabel;
}  // namespace shell

namespace net {

struct MultiGame;

// The lobby's commands from these panels, their texts and the panels' notes.
inline constexpr int32_t ServerJoinCommand = 839;
inline constexpr int32_t KickCommand = 840;
inline constexpr int32_t ServersNoteText = 847;
inline constexpr int32_t ServerPlayersNoteText = 846;
// The lobby setting that removes a player (its id as the value).
inline constexpr uint8_t KickField = 13;

class TMServers : public shell::TDXControl {
public:
    void Init() override;
    // A line chosen: its server is asked for its players.
    void ServerPlayersRequested();

    shell::TDXLabel* serversNote = nullptr;
    shell::TDXLabel* playersNote = nullptr;
    shell::TDXImageButton* joinButton = nullptr;
    // The server lines and the names of the chosen server's players.
    ServerListView list;

protected:
    ~TMServers() override = default;
};

class TMKick : public shell::TDXControl {
public:
    void Init() override;
    // The players 1 .. count - 1 of the game (the host's own client, 0, is not listed), each with its id.
    void Fill(const MultiGame& game);
    // The id of the selected player; none without a valid selection.
    bool SelectedId(int16_t& id) const;

    shell::TDXLabel* note = nullptr;
    shell::TDXImageListBox* players = nullptr;
    shell::TDXImageButton* kickButton = nullptr;
    std::vector<int16_t> playerIds;

protected:
    ~TMKick() override = default;
};

}  // namespace net
