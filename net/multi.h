// The multiplayer client: every machine of a multiplayer game, the host's included, takes part through one. It finds
// hosts on the local network, joins one, keeps the connection alive, mirrors the host's player table and options into
// its game block, delivers the player's lobby settings, chat texts and commands reliably (each is repeated until the
// host acknowledges it), receives the message records and follows the host's state.
//
// `TMulti` is used by the main thread (forms, game hooks) and by its socket thread `TClient` (dispatch and timer). Its
// lists are guarded by six locks that one thread never takes twice; only SetConnected(true) holds several, in the
// order chat, commands, queued settings. Flags and counters outside the lists are atomics.
//
// The game has one for the run (Multi()); tests make several, each with its own socket and its own game block, and
// may put a recording port in place of the socket and drive Dispatch and ClientTimer on their own thread.
//
// What the client does not take from the network (each refusal counted with its reason):
// - a join result from any address but the one the request went to (NotFromHost);
// - anything but server information, join results and names while not connected, and anything but those from an
//   address other than the host's while connected (NotFromHost);
// - a player table or options whose values lie outside what the host gives out: at most 12 players, the own index
//   below the count, every lobby value in the host's ranges, team locations 0..8, and a map that is no safe data name
//   of one folder, a backslash and one variant (BadField: the message is dropped whole);
// - a status whose period field is 0 gives 1 ms per tick;
// - a host-lost message from anyone but a player present in the table;
// - in a host migration, a candidate's message whose index is no player present in the table or the lost host's, or
//   that comes from another endpoint (address and port) than that player's (NotPermitted; an index outside 0..11 is
//   BadField), or that claims a next tick more than CandidateTickWindow past the last one received
//   (ImplausibleTick);
// - ticks whose commands name a player outside 0..11 (BadField, read with the datagram), and ticks that begin more
//   than one past the last one received (asked for again from there, and dropped);
// - an echo of an own command whose text differs from the own record: the record is removed all the same and the
//   echo counted, since every machine runs the host's text.
//
// The host removes a lobby player it has not heard for more than 5 s, and the keep-alive goes once a second: on a
// lossy way five lost in a row would cost a waiting player its place. So in the lobby, once no status has come for
// 3 s (the last three keep-alives or their answers were lost), the keep-alive goes at every timer step until a status
// comes; the host answers each one as usual.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/mp_containers.h"
#include "core/tmutex.h"
#include "net/datagram_port.h"
#include "net/drop_counts.h"
#include "net/message_thread.h"
#include "net/messages.h"
#include "net/migration.h"

namespace net {

class HostSlot;

// One player of the game block, from the host's player table.
struct MultiPlayer {
    std::u16string name;  // at most 20 characters
    uint8_t present = 0;  // its bit of the status's connected mask
    uint8_t computer = 0;
    int32_t nation = 0;
    int32_t team = 0;
    int32_t side = 0;
    int32_t position = 0;
    int32_t colour = 0;  // the game set-up turns it into the player's game side
    int32_t field6 = 0;
    uint8_t ready = 0;
    NetAddress publicAddress;
    uint8_t sideLock = 0;
    uint8_t loaded = 0;        // wait flags: message 16 sub-type 3,
    uint8_t teamDone = 0;      // sub-type 2,
    uint8_t waitedFor = 0;     // sub-type 4
    int32_t lastSequence = 0;  // low 28 bits of the last command received from this player
    int16_t playerId = 0;
    bool operator==(const MultiPlayer& o) const {
        return name == o.name && present == o.present && computer == o.computer && nation == o.nation &&
               team == o.team && side == o.side && position == o.position && colour == o.colour && field6 == o.field6 &&
               ready == o.ready && publicAddress.bytes == o.publicAddress.bytes && sideLock == o.sideLock &&
               loaded == o.loaded && teamDone == o.teamDone && waitedFor == o.waitedFor &&
               lastSequence == o.lastSequence && playerId == o.playerId;
    }
};

// One game side (colour 1..8); the game set-up fills it. Nation -1: the colour is not in play.
struct MultiSide {
    std::u16string names;  // its players' names, each followed by a blank
    int32_t nation = -1;
    int32_t team = 0;  // the lobby team
    int32_t position = -1;
    int32_t extra = -1;
    int32_t playerCount = 0;
    std::array<int32_t, MaxPlayers> players = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t recipient = 0;  // chat goes to this side's players
    bool operator==(const MultiSide&) const = default;
};

// One lobby team (1..8); the game set-up fills it: the start position and colour of its n-th side at n - 1 (-1 empty).
struct MultiTeamDef {
    int32_t sideCount = 0;
    std::array<int32_t, 8> positions = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int32_t, 8> colours = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool operator==(const MultiTeamDef&) const = default;
};

// The definition of the game the set-up writes: colour k at colors[k - 1], lobby team t at teams[t - 1], and the
// colour of the side that holds this machine's player (-1 until a set-up succeeded).
struct MultiDef {
    std::array<MultiSide, 8> colors{};
    std::array<MultiTeamDef, 8> teams{};
    int32_t localSide = -1;
    bool operator==(const MultiDef&) const = default;
};

// The game seed of no game, set on every disconnect.
inline constexpr int64_t NoGameSeed = INT64_MIN;

// The multiplayer game as this machine knows it (guarded by the settings lock).
struct MultiGame {
    int64_t seed = NoGameSeed;
    int32_t playerCount = 0;
    int32_t localIndex = 0;
    std::u16string mapName;  // map folder, backslash, variant
    int32_t reserved = 0;
    std::array<MultiPlayer, MaxPlayers> players{};
    std::array<int32_t, 30> mapParams{};
    std::array<uint8_t, 8> teamLocation{};  // lobby team t's map team at t - 1; 0 none or random
    MultiDef def;
};

struct ServerListEntry {
    NetAddress address;
    uint32_t expiry = 0;  // millisecond clock
    int32_t players = 0;
    int32_t maximum = 0;
    std::u16string gameName;
    int32_t gameId = 0;
};

class TMulti;

// The client's socket thread: a system-chosen port and a 100 ms timer; it hands every read message to its TMulti.
class TClient : public TMessageThread {
public:
    explicit TClient(TMulti& multi) : multi_(multi) {}
    ~TClient() override { Stop(); }

protected:
    void MessageReceived(const NetAddress& sender, const Message& message) override;
    void TimerTick() override;

private:
    TMulti& multi_;
};

class TMulti {
public:
    static constexpr uint32_t PeriodMs = 100;
    static constexpr uint32_t ServerExpiryMs = 2000;
    static constexpr size_t ListRoom = 10000;
    static constexpr uint32_t KeepAliveMs = 1000;
    static constexpr uint32_t HostSilentMs = 4000;
    static constexpr uint32_t HostLostMs = 10000;
    static constexpr uint32_t HostWaitMs = 3000;
    // In the lobby, after this long without a status the keep-alive goes at every step until one comes.
    static constexpr uint32_t UnansweredMs = 3000;
    static constexpr uint32_t JoinTryGapMs = 200;
    static constexpr uint32_t JoinRoundMs = 10;
    static constexpr int JoinTries = 20;
    static constexpr int JoinTriesWithSwitch = 150;
    static constexpr int JoinTriesHosting = 1000000;
    static constexpr int LeaveTries = 10;
    static constexpr int32_t CloseJoinBox = 955;
    // Join results: 0..3 and 5 from the host, 4 while no answer came.
    static constexpr uint8_t NoAnswer = 4;
    // The host state copy while not connected.
    static constexpr uint8_t NotConnected = 5;

    using StatusCallback = std::function<void(const std::u16string& text, void* data)>;

    TMulti();
    ~TMulti();
    TMulti(const TMulti&) = delete;
    TMulti& operator=(const TMulti&) = delete;

    // Where the client sends: its socket thread unless a test sets another. Before any traffic.
    void SetPort(DatagramPort* port) { port_ = port; }
    // The test delivers every datagram and steps the timer itself: StartClient makes no socket thread. Before
    // StartClient.
    void SetTestDriven(bool on) { testDriven_ = on; }

    // ---- Main thread ----
    void StartClient();
    void StopClient();
    void QueryServers();
    void AskPlayerNames(const NetAddress& address);
    void Host();
    void Join(const NetAddress& address);
    // One round of the join box: resends the request when its gap has passed; CloseJoinBox when connected, answered
    // or out of tries, else 0.
    int32_t JoinBoxTick();
    void Leave();
    // The wait window's leave in the lobby: the next timer step drops the connection (as after a leave the host did
    // not answer); until then LeaveFailed reports the request pending.
    void RequestDisconnect() { leaveFailed_.store(true); }
    // A leave the host did not answer drops the connection now instead of at the next timer step (a join that
    // follows at once would find the client still connected).
    void FinishLeave();
    bool IsHostConnected() const { return connected_.load() && hosting_.load(); }
    void SetLobbyValue(uint8_t field, int32_t value, const std::u16string& text = {}, int32_t targetId = 0,
                       int32_t secondValue = 0);
    void SetReady(uint8_t value);
    void SendChat(const std::u16string& text);
    // The recipient flags of sides 1..8 (at 0..7) for the chat texts from now on.
    void SetRecipients(const std::array<uint8_t, 8>& flags);
    void SendChatToAll(const std::u16string& text);
    void Pause();
    void Unpause();
    // A command of the game (without its tick digits), repeated until the host's ticks echo it. An empty text is not
    // sent, nor one with a byte below 32, which the host would never take.
    void AddMyCommand(const std::string& text);
    // The tick gate's step, under the command lock: moves from the front of the received ticks every record of `tick`
    // (and of tick 0 when `tick` is 1: the loading step ran tick 0 without the gate) into `into`, up to the first
    // record of tick + 1. A record of any other tick is a fault of the program: "Multiplayer: Expected tick <tick>,
    // queue contains tick <its tick>". Returns the records left.
    int32_t MoveTickRecords(int32_t tick, core::TTickList& into);
    void DropWaitedPlayers(uint8_t hostState);
    // The game start's and the frame work's marks, which the next keep-alive tells the host.
    void MarkLoaded() { loaded_.store(true); }
    void MarkTeamSelectionDone() { teamDone_.store(true); }
    bool TeamSelectionDone() const { return teamDone_.load(); }
    // The message records not shown yet, oldest first; from now on they count as shown (under the chat lock). A
    // connection starts with none shown.
    std::vector<MessageRecord> TakeUnshownMessages();
    // The game set-up's definition into the game block.
    void SetSides(const MultiDef& def);
    // Each player of a side's list gets that side (1..8) as its colour; a listed index outside the table is passed
    // over.
    void ColourPlayersBySide();
    void SetStatusText(const std::u16string& text);
    void SetStatusCallback(StatusCallback callback, void* data);

    // ---- Host migration (net/migration.cpp) ----
    // Where this client starts its host (Host) and its candidate host: the process's host unless a test gives it a
    // slot of its own. Before any traffic; the slot outlives the client's use of it.
    void SetHostSlot(HostSlot* slot) { hostSlot_ = slot; }
    // Message 32 to the public address of every player, this machine's own included: it comes back and starts this
    // machine's migration too.
    void SendHostLost();
    // The host's player is among the players waited for.
    bool HostWaitedFor() const;
    // The wait window's drop: in a running game (reason 4) while the host's player is waited for, SendHostLost;
    // otherwise the host drops the players it waits for in that phase (DropWaitedPlayers). Nothing while migrating.
    void WaitWindowDrop(uint8_t reason);

    // ---- Socket thread (tests: their own thread) ----
    void Dispatch(const NetAddress& sender, const Message& message);
    void ClientTimer();
    // The host is gone (message 17: it left, and `oldHostLeft` is set) or lost (message 32): this machine's host
    // becomes a candidate when it is the host's machine; otherwise it starts a candidate filled with what it received
    // (TakeOverHistory). Already migrating: only the keep-alive that acknowledges message 17 again.
    void BeginMigration(bool oldHostLeft);
    // Fills the new candidate host of this machine from the received ticks and the player table, and enables it.
    void TakeOverHistory(bool oldHostLeft);

    // ---- State, from any thread ----
    bool Running() const { return running_.load(); }
    bool Stopped() const { return stopped_.load(); }
    bool Connected() const { return connected_.load(); }
    bool Joining() const { return joining_.load(); }
    bool Hosting() const { return hosting_.load(); }
    uint8_t JoinResultValue() const { return joinResult_.load(); }
    uint8_t HostState() const { return hostState_.load(); }
    // The lock of the game as the last options gave it.
    uint8_t LockedCopy() const { return lockedCopy_.load(); }
    bool HostSilent() const { return hostSilent_.load(); }
    bool HostLost() const { return hostLost_.load(); }
    // The lobby has told the player of the lost host.
    void ClearHostLost() { hostLost_.store(false); }
    bool LeaveFailed() const { return leaveFailed_.load(); }
    bool Waiting() const { return waiting_.load(); }
    bool PauseFlag() const { return pause_.load(); }
    // The host's start request (SetReady) waits to be sent: it stays so until the next connection.
    bool ReadyPending() const { return readyPending_.load(); }
    uint32_t MsPerTick() const { return msPerTick_.load(); }
    bool Migrating() const { return migrating_.load(); }
    // The election of a migration, under the connection lock: one entry per player index, and the candidate chosen
    // (-1 for none).
    std::array<ElectionEntry, MaxPlayers> Election() const;
    int32_t ElectedIndex() const;
    uint32_t HostPlayerIndex() const { return hostPlayerIndex_.load(); }
    bool MigratedHostStarted() const { return migratedHostStarted_.load(); }
    uint32_t MigrationStart() const { return migrationStart_.load(); }
    NetAddress HostAddress() const;
    // The host address zeroed (the statistics page's test of a lost address); the connection itself stays.
    void ForgetHostAddress();
    int32_t HeldTableVersion() const { return heldTableVersion_.load(); }
    int32_t HeldOptionsVersion() const { return heldOptionsVersion_.load(); }
    int32_t ShownTableVersion() const { return shownTableVersion_.load(); }
    void SetShownTableVersion(int32_t version) { shownTableVersion_.store(version); }
    int32_t ChatAcknowledged() const { return chatAcknowledged_.load(); }
    void SetPlayerName(const std::u16string& name);
    std::u16string PlayerName() const;
    std::u16string StatusText() const;
    // Copies taken under their locks.
    MultiGame Game() const;
    // Every player's team -1, so that no side line matches until the next player table comes.
    void ForgetTeams();
    // The game block with the versions of the player table and options it holds, taken together.
    struct HeldTables {
        MultiGame game;
        int32_t tableVersion = 0;
        int32_t optionsVersion = 0;
    };
    HeldTables Held() const;
    std::vector<ServerListEntry> Servers() const;
    std::u16string NamesText() const;
    std::vector<MessageRecord> Messages() const;
    std::vector<std::u16string> ChatTexts() const;
    std::vector<Setting> QueuedSettings() const;
    std::vector<core::TickRecord> MyCommands() const;
    int32_t MyCommandCount() const;
    // The received ticks not yet taken by the gate, and the history of the last 2000 ticks (one record per tick: its
    // first command's sequence and time with the tick's whole text, as the host sent it).
    std::vector<core::TickRecord> ReceivedCommands() const;
    std::vector<core::TickRecord> CommandsHistory() const;
    int32_t LastReceivedTick() const { return lastReceivedTick_.load(); }
    // Own commands whose echo in the host's ticks carried another text (each was removed all the same).
    uint32_t EchoMismatches() const { return echoMismatches_.load(); }
    // What Dispatch refused.
    const DropCounts& Drops() const { return drops_; }
    // The socket thread (null while not running).
    TClient* Client() const { return client_.get(); }

private:
    friend class TClient;

    void Send(const NetAddress& address, const Message& message);
    void SendToHost(const Message& message);
    void WakeClient();
    uint32_t Now() const;

    void HandleServerInfo(const NetAddress& sender, const ServerInfo& info);
    void HandleJoinResult(const NetAddress& sender, const JoinResult& result);
    void HandlePlayerNames(const Names& names);
    void HandleStatus(const Status& status);
    void HandlePlayerTable(const Players& players);
    void HandleOptions(const Options& options);
    void HandleMessageRecord(const MessageRecord& record);
    void HandleWaitStatus(const WaitStatus& status);
    void HandlePauseState(const PauseState& state);
    void HandleTicks(const Ticks& ticks);
    bool IsPresentPlayer(const NetAddress& sender);

    // The host migration (net/migration.cpp).
    void DispatchMigrating(const NetAddress& sender, MultiMessageType type, const Message& message);
    void HandleHostLost();
    void HandleCandidate(const NetAddress& sender, const Candidate& candidate);
    // A message for a host, while this machine runs a migration's candidate (or the host it became): handed to it,
    // true. False for any other message, or when there is no such host.
    bool ForwardToHost(const NetAddress& sender, MultiMessageType type, const Message& message);
    void FollowElected();
    void ElectionTimer();

    void SendKeepAlive();
    void SendNewChat();
    void ResendSettings();
    void SendReady();
    void SendMyCommands();
    void ServerLost();
    void ExpireServers();
    void SetConnected(bool on);
    void ClearQueues();
    void QueueChat(const std::u16string& text);

    DatagramPort* port_ = nullptr;
    bool testDriven_ = false;
    std::unique_ptr<TClient> client_;
    DropCounts drops_;

    std::atomic<bool> hosting_{false};
    // This client started the process's host (Host), so its Leave stops it; a client of another host in the same
    // process leaves that one running.
    std::atomic<bool> ownsServer_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> joining_{false};
    std::atomic<uint8_t> joinResult_{NoAnswer};
    std::atomic<bool> hostSilent_{false};
    std::atomic<bool> hostLost_{false};
    std::atomic<bool> leaveFailed_{false};
    std::atomic<bool> waiting_{false};
    std::atomic<bool> pause_{false};
    std::atomic<uint8_t> hostState_{NotConnected};
    std::atomic<uint32_t> msPerTick_{30};
    std::atomic<bool> migrating_{false};
    std::atomic<bool> loaded_{false};
    std::atomic<bool> teamDone_{false};
    std::atomic<bool> readyPending_{false};
    std::atomic<uint8_t> readyValue_{0};
    std::atomic<uint32_t> nextKeepAlive_{0};
    std::atomic<uint32_t> lastStatus_{0};
    std::atomic<uint32_t> lastFromHost_{0};
    std::atomic<int32_t> heldTableVersion_{0};
    std::atomic<int32_t> heldOptionsVersion_{0};
    std::atomic<int32_t> shownTableVersion_{0};
    std::atomic<int32_t> chatAcknowledged_{0};
    std::atomic<uint8_t> lockedCopy_{0};
    std::atomic<int32_t> reservedA_{1};
    std::atomic<int32_t> lastReceivedTick_{-1};
    std::atomic<uint32_t> ownCommandCount_{0};
    std::atomic<uint32_t> playerBits_{1u << 28};
    std::atomic<uint32_t> hostPlayerIndex_{0};
    std::atomic<uint32_t> echoMismatches_{0};
    std::atomic<uint32_t> migrationStart_{0};
    std::atomic<bool> migratedHostStarted_{false};
    std::atomic<int32_t> lostHostIndex_{-1};  // the host a migration replaces: never a candidate
    HostSlot* hostSlot_ = nullptr;            // the process's host unless a test sets another

    // The server list lock: the list and the names text.
    mutable core::TMutex serverListLock_;
    std::vector<ServerListEntry> servers_;
    std::u16string namesText_;

    // The connection lock: the join in progress, the host address, the status text, the player name and the
    // election of a host migration.
    mutable core::TMutex connectionLock_;
    NetAddress hostAddress_;
    std::array<ElectionEntry, MaxPlayers> election_{};
    int32_t electedIndex_ = -1;
    uint32_t electionChanged_ = 0;
    NetAddress joinTarget_;
    net::Join joinRequest_;
    int joinTriesLeft_ = 0;
    uint32_t lastJoinTry_ = 0;
    bool joinTried_ = false;
    std::u16string statusText_;
    StatusCallback statusCallback_;
    void* callbackData_ = nullptr;
    std::u16string playerName_ = u"asdf";

    // The settings lock: the game block.
    mutable core::TMutex settingsLock_;
    MultiGame game_;

    // The queue lock: the settings waiting for the host's acknowledgement.
    mutable core::TMutex queueLock_;
    std::vector<Setting> queuedSettings_;
    uint32_t settingSequence_ = 0;

    // The chat lock: message records and outgoing chat texts.
    mutable core::TMutex chatLock_;
    std::vector<MessageRecord> messages_;
    size_t shownMessages_ = 0;
    std::vector<std::u16string> chatTexts_;

    // The command lock: the tick lists.
    mutable core::TMutex commandLock_;
    core::TTickList commands_;
    core::TTickHist commandsHist_;
    core::TTickList myCommands_;
};

// The game's client, for the whole run.
TMulti& Multi();

}  // namespace net
