/*
 * Carries a multiplayer game on the main thread from its start to its end. At the start, a copy of
 * the client's game block is turned into the world's player tables and set-up state. From then on
 * the frame hook compares the connection with the host's state, opens the team form, runs tick 0,
 * drives the wait window and shows new messages. When the host state is no longer one of a game
 * and the connection is gone, the frame work reports it and the hook sends the screen back to the
 * menu. The end-of-game hook leaves the host and shows the debriefing.
 */
#include "net/multi_game.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/console_output.h"
#include "core/text_table.h"
#include "gameflow/game_frame.h"
#include "gameflow/game_tick.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "net/lobby_form.h"
#include "net/lockstep.h"
#include "net/map_description.h"
#include "net/multi.h"
#include "net/multiplayer_screens.h"
#include "net/server.h"
#include "net/wait_window.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/text.h"
#include "shell/dx_control.h"
#include "shell/hint_list.h"
#include "shell/image_compound.h"
#include "shell/main_window.h"
#include "shell/top_forms.h"
#include "world/game_state.h"

namespace net {

namespace {

MultiplayerScreens neutralScreens;
// Never null: SetMultiplayerScreens puts the neutral screens back when given null, so callers use
// the reference unchecked.
MultiplayerScreens* screens = &neutralScreens;
// Stays true for the rest of the run, so later test games reuse the form made by the first.
bool testFormMade = false;

// A combo box's list left open on the desktop would stay over the game.
void HideOpenDropForm() {
    shell::TDXControl* desktop = shell::WidgetState.desktop;
    if (desktop == nullptr) return;
    for (shell::TDXControl* child : desktop->children) {
        if (dynamic_cast<shell::TDXDropForm*>(child) != nullptr && child->visible) child->Hide();
    }
}

// The game's player tables from the game block: its count; per player its presence, its name and its side (the
// colour the game start gave it); per side the first player of its list.
void FillPlayerTables(const MultiGame& game) {
    world::PlayerTable = {};
    // The count comes from the network side and indexes fixed arrays below, so it is bounded
    // first.
    const int32_t count = std::clamp<int32_t>(game.playerCount, 0, world::MaxPlayers);
    world::PlayerTable.count = count;
    for (int32_t i = 0; i < count; ++i) {
        const MultiPlayer& player = game.players[static_cast<size_t>(i)];
        world::PlayerEntry& entry = world::PlayerTable.players[i];
        entry.active = player.present != 0;
        entry.name = platform::Utf16ToUtf8(player.name);
        // The colour must already hold the side, which is why BeginMultiGame calls
        // ColourPlayersBySide before it takes the copy.
        entry.side = player.colour;
    }
    for (int32_t s = 1; s <= 8; ++s) {
        world::SidePlayerTable[s] = world::NoPlayer;
        const MultiSide& side = game.def.colors[static_cast<size_t>(s - 1)];
        const int32_t listed = std::clamp<int32_t>(side.playerCount, 0, static_cast<int32_t>(MaxPlayers));
        for (int32_t k = 0; k < listed; ++k) {
            const int32_t index = side.players[static_cast<size_t>(k)];
            // Indexes outside the table are passed over. With a count of 3 and a list of 5, 2, the
            // side gets player 2; a side without a valid index keeps NoPlayer.
            if (index >= 0 && index < count) {
                world::SidePlayerTable[s] = index;
                break;
            }
        }
    }
}

// The side a message's sender plays, 0 when unknown.
int32_t SideOfPlayer(int32_t index) {
    if (index < 0 || index >= std::min(world::PlayerTable.count, world::MaxPlayers)) return 0;
    return world::PlayerTable.players[index].side;
}

// One line among the hints and on the console.
void ShowMessageLine(const std::u16string& text, int32_t colour) {
    shell::AddHint(text, MessageHintMs, colour, -1, -1);
    core::ConsoleWrite(platform::Utf16ToUtf8(text));
}

// Taking the records also marks them as shown, so a line appears once even though this runs every
// frame of a running game. A chat line's colour is the base plus the sender's side: side 3 gives
// ChatHintColour + 3, an unknown sender the base itself.
void ShowNewMessages() {
    for (const MessageRecord& record : Multi().TakeUnshownMessages()) {
        switch (static_cast<MessageKind>(record.kind)) {
            case MessageKind::Chat: ShowMessageLine(record.text, ChatHintColour + SideOfPlayer(record.sender)); break;
            case MessageKind::Left: ShowMessageLine(core::FormatText(PlayerLeftText, {record.text}), 0); break;
            case MessageKind::TimedOut: ShowMessageLine(core::FormatText(PlayerTimedOutText, {record.text}), 0); break;
            case MessageKind::Dropped: ShowMessageLine(core::FormatText(PlayerDroppedText, {record.text}), 0); break;
            case MessageKind::NewHost: ShowMessageLine(core::FormatText(NewHostText, {record.text}), 0); break;
            // Joins and removals happen in the lobby, which shows them itself.
            case MessageKind::Joined:
            case MessageKind::Removed:
            // Only a host's lists hold placeholders; none is ever sent.
            case MessageKind::Placeholder: break;
        }
    }
}

}  // namespace

// True until the first frame in the Running state, which then hides the wait window left from
// loading and flushes the frames. A new game and a lost connection set it again.
bool MultiFirstFrame = false;
// While set, the end of a game also stops the client's socket thread; otherwise the client keeps
// running after the leave.
bool CreateJoinClientStarted = false;
bool WaitWindowEnabled = false;

MultiplayerScreens& CurrentMultiplayerScreens() {
    return *screens;
}

// The pointer is kept without taking ownership, so the object must outlive its use here. Null
// restores the neutral screens.
void SetMultiplayerScreens(MultiplayerScreens* s) {
    screens = s != nullptr ? s : &neutralScreens;
}

world::MultiplayerSetupState MultiplayerSetupOf(const MultiGame& game, int32_t gameType) {
    world::MultiplayerSetupState setup;
    // Keeps the low 32 bits of the 64-bit seed; NoGameSeed, for example, becomes 0.
    setup.seed = static_cast<uint32_t>(game.seed);
    setup.gameType = gameType;
    const MultiDef& def = game.def;
    setup.localSide = def.localSide;
    // The local side is -1 until a set-up succeeded; the team then keeps its default instead of
    // indexing outside the array.
    if (def.localSide >= 1 && def.localSide <= 8)
        setup.localTeam = def.colors[static_cast<size_t>(def.localSide - 1)].team;
    for (int32_t s = 1; s <= 8; ++s) {
        const MultiSide& side = def.colors[static_cast<size_t>(s - 1)];
        setup.sides[s] = {side.team, side.nation, side.position, side.playerCount};
        if (side.nation == -1) continue;
        // Counts sides in play, not players: two players sharing one side add 1.
        ++setup.people;
        const int32_t listed = std::clamp<int32_t>(side.playerCount, 0, static_cast<int32_t>(MaxPlayers));
        for (int32_t k = 0; k < listed; ++k) {
            const int32_t index = side.players[static_cast<size_t>(k)];
            // Bounded by the table's size, not by the player count, since playerNations is filled
            // for any valid slot.
            if (index >= 0 && index < static_cast<int32_t>(MaxPlayers)) setup.playerNations[index] = side.nation;
        }
    }
    for (int32_t t = 1; t <= 8; ++t) {
        const MultiTeamDef& team = def.teams[static_cast<size_t>(t - 1)];
        const int32_t count = std::clamp(team.sideCount, 0, 8);
        for (int32_t k = 0; k < count; ++k) setup.teamSides[t].push_back(team.colours[static_cast<size_t>(k)]);
    }
    return setup;
}

flow::MultiplayerDefinition MultiplayerDefinitionOf(const MultiGame& game) {
    flow::MultiplayerDefinition definition;
    definition.mapName = platform::Utf16ToUtf8(SplitMapName(game.mapName).first);
    // One loop serves both arrays, as there are eight colours and eight teams; entry k stands for
    // colour k + 1 and for team k + 1.
    for (size_t k = 0; k < 8; ++k) {
        const MultiSide& side = game.def.colors[k];
        flow::MultiplayerColourDef& colour = definition.colours[k];
        colour.nation = side.nation;
        colour.team = side.team;
        colour.position = side.position;
        colour.extra = side.extra;
        colour.playerCount = side.playerCount;
        colour.players = side.players;
        const MultiTeamDef& team = game.def.teams[k];
        definition.teams[k] = {team.sideCount, team.positions, team.colours};
    }
    definition.mapParams = game.mapParams;
    return definition;
}

// The steps shared by a real and a test game. A test game returns early with the test form open,
// so its player tables and set-up state are not filled here.
void BeginMultiGame(bool test) {
    HideOpenDropForm();
    ingame::SetEndOfGameHook(MultiGameEnded);
    ingame::MultiKeyHookOn = true;
    world::MultiplayerGame = true;
    MultiFirstFrame = true;
    Lockstep().Start();
    MultiplayerScreens& forms = CurrentMultiplayerScreens();
    if (test) {
        world::CurrentTick = 0;
        if (!testFormMade) {
            forms.MakeTestForm();
            testFormMade = true;
        }
        forms.SetTestFormReturnToLobby();
        HideLobbyForm();
        forms.ShowTestForm();
        return;
    }
    forms.HideDesktopImage();
    HideLobbyForm();
    Multi().ColourPlayersBySide();
    // One copy taken under the settings lock feeds both the tables and the set-up, so they agree
    // even if the socket thread changes the game block meanwhile.
    const MultiGame game = Multi().Game();
    FillPlayerTables(game);
    world::MultiplayerSetup = MultiplayerSetupOf(game, CurrentMapDescription.gameType);
}

void StartMultiGame(bool test) {
    // Comes first so that the player tables and the set-up state are in place when the screen
    // starts the game.
    BeginMultiGame(test);
    if (test) return;
    ingame::TGameScreen* screen = ingame::GameScreen();
    TREV_ASSERT(screen != nullptr, "StartMultiGame: no game screen");
    screen->StartMultiplayerGame();
    screen->Show();
    // The loading step runs tick 0 only while the current tick is 0.
    world::CurrentTick = 0;
}

// Returns true when the game must be left. A missing connection alone is not enough: while the
// host state is still one of the three game states, the work goes on.
bool MultiFrameWork() {
    TMulti& multi = Multi();
    // Read once, because the socket thread can change it between the test below and the switch.
    const uint8_t state = multi.HostState();
    const bool inGame = state == static_cast<uint8_t>(ServerState::TeamSelection) ||
                        state == static_cast<uint8_t>(ServerState::Loading) ||
                        state == static_cast<uint8_t>(ServerState::Running);
    if (!multi.Connected() && !inGame) {
        MultiFirstFrame = true;
        HideWaitWindow();
        return true;
    }
    switch (static_cast<ServerState>(state)) {
        case ServerState::TeamSelection:
            if (multi.TeamSelectionDone()) {
                SetWaitWindow(WaitForTeams, WaitWindowEnabled || WaitWindowShown());
            } else if (!CurrentMultiplayerScreens().TeamFormOpen()) {
                HideWaitWindow();
                CurrentMultiplayerScreens().RunTeamForm();
                multi.MarkTeamSelectionDone();
            }
            break;
        case ServerState::Loading:
            // Tick 0 runs here without the tick gate, before this machine reports itself loaded.
            // The gate later takes the records of tick 0 together with those of tick 1.
            if (world::CurrentTick == 0) {
                flow::GameTick();
                flow::GameFrame();
            }
            // Repeated every loading frame without harm: it sets a flag that the next keep-alive
            // passes to the host.
            multi.MarkLoaded();
            SetWaitWindow(WaitForLoading, WaitWindowEnabled || WaitWindowShown());
            platform::Sleep(LoadingFrameSleepMs);
            break;
        case ServerState::Running:
            if (MultiFirstFrame) {
                HideWaitWindow();
                shell::FlushFrames();
                MultiFirstFrame = false;
            }
            // Unlike the two phases above, a window already shown does not stay by itself: it
            // needs the client to be waiting and the window to be enabled.
            SetWaitWindow(WaitInGame, multi.Waiting() && WaitWindowEnabled);
            ShowNewMessages();
            break;
        default: break;
    }
    return false;
}

void MultiFrameHook() {
    if (!MultiFrameWork()) return;
    if (ingame::TGameScreen* screen = ingame::GameScreen()) screen->Command(ingame::ScreenCommand::LeaveToMenu);
}

void MultiGameEnded() {
    ingame::MultiKeyHookOn = false;
    TMulti& multi = Multi();
    // Leaving comes before StopClient, while the socket thread still runs to receive the host's
    // answer.
    multi.Leave();
    if (CreateJoinClientStarted) {
        multi.StopClient();
        CreateJoinClientStarted = false;
    }
    MultiplayerScreens& forms = CurrentMultiplayerScreens();
    forms.ShowMultiDebriefing(flow::GameResult == WonInMultiplayerEnd);
    forms.ShowDesktopImage();
    shell::ShowMainMenu();
}

void MultiKeyHook(int32_t key) {
    (void)key;
}

}  // namespace net
