// The start of a multiplayer game, the multiplayer work of every displayed frame and the game's end. The lobby starts
// the game when it sees the host load (or, in a test start, already run): the hooks of the lockstep go in, the
// players get their game sides, the game's player tables are filled from the game block and the game screen starts
// the multiplayer game. Every frame then follows the host's state: the loading step's one tick, the team selection,
// the wait window and the message records that become hints and console lines; a lost connection leaves the game.
//
// The game screen lies below the multiplayer layer: its hook cells are filled here and its members are called
// directly. Main thread only.
#pragma once

#include <cstdint>

#include "gameflow/flow_hooks.h"
#include "world/game_state.h"

namespace net {

// Set at the game start, cleared by the first frame of the running game.
extern bool MultiFirstFrame;
// The create/join form started the client, which the game's end then stops (the form's flag).
extern bool CreateJoinClientStarted;

// The game screen's command that leaves the game.
inline constexpr int32_t LeaveGameCommand = 592;
// How long the message lines of a running game stay among the hints.
inline constexpr int32_t MessageHintMs = 60000;
// The chat lines' hint colour is this plus the sender's side; the other lines take colour 0.
inline constexpr int32_t ChatHintColour = 20;
// The end kind of a multiplayer game its scripts declared won, which the debriefing is told of.
inline constexpr int32_t WonInMultiplayerEnd = 11;
// The pause of the loading frame.
inline constexpr uint32_t LoadingFrameSleepMs = 100;

// The texts of the message records other than chat: a player left, timed out, was dropped, is the new host.
inline constexpr int32_t PlayerLeftText = 886;
inline constexpr int32_t PlayerTimedOutText = 889;
inline constexpr int32_t PlayerDroppedText = 890;
inline constexpr int32_t NewHostText = 891;

struct MultiGame;

// What the started game reads of the set-up's definition: the game's seed and type, the local side and its team, the
// number of colours in play, each player's nation (its colour's), per colour its team, nation, position and player
// count (nation -1: not in play), per team its side colours.
world::MultiplayerSetupState MultiplayerSetupOf(const MultiGame& game, int32_t gameType);
// The definition the map start takes: the map's folder (which follows "_Multiplayer\"), the colours, the teams and
// the map parameters.
flow::MultiplayerDefinition MultiplayerDefinitionOf(const MultiGame& game);

// All of the game start but the game screen's part. The open drop-down list closed; the game screen's end-of-game
// hook set to MultiGameEnded and its key hook switched on (the lobby switched the frame hook on when it was shown); the
// multiplayer and first-frame flags set; the lockstep started (`Cmds` empty). A test start (`test`): CurrentTick 0, the
// test form made once and shown in place of the lobby, which it remembers. Otherwise: the desktop picture and the lobby
// hidden, every player of each side's list of the game block takes that side as its colour, the game's player tables
// come from the game block (the count, per player its presence, name and side, and per side the first player listed)
// and world::MultiplayerSetup from its definition, with the current map description's game type.
void BeginMultiGame(bool test);
// BeginMultiGame, then (unless a test start) the multiplayer game started on the game screen and shown, and
// CurrentTick 0.
void StartMultiGame(bool test);

// The per-frame work without the leaving: true when the game must be left (the client is not connected and the host
// state it last knew is neither team selection, loading nor running). By the host's state:
// - team selection: once done, the wait window with reason 2 (shown when allowed); else, unless its form is open, the
//   wait window hidden, the team form run and the selection marked done;
// - loading: at CurrentTick 0 one game tick and one game frame; loaded; the wait window with reason 3 (shown when
//   allowed); a pause of 100 ms;
// - running: the first frame hides the wait window and flushes four frames; the wait window with reason 4, shown
// exactly
//   while the client waits and it is allowed; each message record not shown yet becomes a hint of 60 s and a console
//   line: chat in colour 20 + its sender's side, a player's leaving, time-out, drop or becoming host the text 886,
//   889, 890 or 891 with the name, in colour 0; joins and removals (the lobby's) show nothing.
bool MultiFrameWork();
// MultiFrameWork; leaving sends the game screen the command 592.
void MultiFrameHook();

// The end-of-game hook: the key hook switched off, the game left, the client stopped when the create/join form
// started it (and that flag cleared), the multiplayer debriefing (told whether the game ended with end kind 11), the
// desktop picture and the main menu.
void MultiGameEnded();
// The game screen's key hook in a multiplayer game: the key is ignored.
void MultiKeyHook(int32_t key);

}  // namespace net
