// The game host: one player's machine runs it beside its own client. It keeps the table of players (remote players in
// join order, then computer players; at most 12 together), owns the lobby settings, decides when the game starts,
// merges every player's commands into numbered ticks, hands them out five at a time and relays chat and event
// messages. The host's own player joins through the local address like every other client and is entry 0.
//
// Every handler and the timer work run on the host's socket thread (tests call them on their own thread with the
// fake clock). The host sends through a DatagramPort: its own socket thread, or a test's recording port. One lock
// guards the tables, so that the main thread's shutdown announcement reads them safely.
//
// What the host does not take from a peer (each refusal counted with its reason):
// - a command's player bits are the sender's own, whatever it sent; a command text with a byte below 32 is refused
//   (the byte 1 separates the commands of a tick);
// - the lobby values of clients other than the host's own player are checked before they are stored, and they may
//   set only their own team and side and the location of their own team;
// - Ready and Speed come only from the host's own player;
// - a message request outside the records kept, and records past a list's room of 10,000;
// - in a host migration, an answer whose record count lies outside 0..10,000 or whose chat index is negative (the
//   count pads the player's list with placeholders);
// - a message from an address that is no player (UnknownSender), one the current state does not take (WrongState),
//   a command, setting or chat that is not the sender's next (OutOfSequence).
//
// A lobby seat is pending from the join until the joiner's first keep-alive: only then does it enter the table and
// the others hear that it joined. A pending seat that stays silent for PendingSeatMs, or leaves, is freed without a
// word to anyone, so a sender that joins and leaves in a loop (or never answers) fills nobody's message list and
// holds no seat. An endpoint that got a seat joins again only after JoinGapMs, and one IP address holds at most
// PendingPerAddress pending seats (JoinRateLimited, not answered).
//
// At the own player's ready, a seat silent for more than ReadySilenceMs times out at once: a silent seat never holds
// the start back.
//
// In the game, a player whose backlog has held the ticks back for WaitSilenceMs is waited for as a silent one is,
// and a drop takes it once it has held them back for more than DropSilenceMs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/mp_containers.h"
#include "net/datagram_port.h"
#include "net/message_thread.h"
#include "net/messages.h"

namespace net {

enum class ServerState : uint8_t {
    Off = 0,  // a candidate of a host migration that lost, being stopped by its client
    Lobby = 1,
    TeamSelection = 2,  // handled, but nothing enters it
    Loading = 3,
    Running = 4,
    Migration = 6,  // the host-migration take-over
};

// The kinds of message records.
enum class MessageKind : int32_t {
    Chat = 0,
    Joined = 1,
    Left = 2,
    Removed = 3,
    TimedOut = 4,
    Dropped = 5,
    NewHost = 6,
    // Fills a player's list up to the records it already holds when a host migration's new host takes it over, so
    // that new records get the indices the player expects; never sent.
    Placeholder = -1,
};

// One entry of the player table.
struct TClientInfo {
    bool connected = false;
    bool gone = false;  // left or dropped during the game
    std::string addressText;
    NetAddress address;        // where its datagrams come from; zero when gone
    NetAddress publicAddress;  // given to the other players in the player table
    uint32_t lastHeard = 0;
    std::u16string name;  // at most 20 characters
    int16_t playerId = 0;
    uint8_t nation = 0;
    uint8_t team = 0;  // 0 no team, else 1..8
    uint8_t side = 0;  // unique within the team
    uint8_t position = 0;
    uint8_t colour = 0;
    uint8_t field6 = 0;
    int32_t heldTableVersion = 0;
    int32_t heldOptionsVersion = 0;
    int32_t shownTableVersion = 0;
    uint8_t ready = 0;
    uint8_t sideLock = 0;
    uint8_t loaded = 0;
    uint8_t teamDone = 0;
    uint32_t acceptedCommands = 0;  // low 28 bits of the last command sequence taken
    uint32_t lastSetting = 0;
    std::vector<MessageRecord> messages;  // index = message index
    int32_t nextChat = 0;
    bool shutdownAcked = false;
    bool answeredCandidate = false;
    bool countsForCandidate = false;
    int32_t backlog = 0;
    uint32_t behindSince = 0;  // while its backlog holds the ticks back: since when (0 while not)
};

class TServer : public TMessageThread {
public:
    static constexpr uint32_t PeriodMs = 150;
    static constexpr uint32_t HistoryRecords = 2000;
    static constexpr size_t MessageRoom = 10000;
    static constexpr int TicksPerCommit = 5;
    static constexpr uint32_t LobbySilenceMs = 5000;
    static constexpr uint32_t WaitSilenceMs = 3000;
    static constexpr uint32_t DropSilenceMs = 10000;
    // A lobby seat stays pending until its sender's first keep-alive; one not confirmed within this time is freed.
    static constexpr uint32_t PendingSeatMs = 4000;
    // Pending seats from one IP address at a time, and in all.
    static constexpr size_t PendingPerAddress = 4;
    static constexpr size_t PendingRoom = 16;
    // An endpoint that got a pending seat joins again only after this time.
    static constexpr uint32_t JoinGapMs = 1000;
    // A lobby seat silent for longer holds no start back. A client keeps alive once a second and, once 3 s went
    // unanswered, at every step: one silent for longer is gone.
    static constexpr uint32_t ReadySilenceMs = 4000;
    // A tick record takes no further command once its text and the new one would reach this length.
    static constexpr size_t TickTextLimit = 246;

    TServer();
    ~TServer() override;

    // Where the host sends; the socket thread itself unless a test sets another (before Started).
    void SetPort(DatagramPort* port) { port_ = port; }

    // A message read elsewhere, handled as one from the host's own socket: a migration's host gets what reaches its
    // client's socket this way.
    void Receive(const NetAddress& sender, const Message& message) { MessageReceived(sender, message); }

    // The socket thread's work, public for the tests that drive the host without one.
    void Started() override;
    void Stopped() override;
    void TimerTick() override;

    // While running with more than one connected remote client: message 17 to every connected remote client that
    // has not acknowledged it, at most 20 times, 100 ms apart, until all have. The main thread, before Stop.
    void AnnounceShutdown();

    // Lobby fields 14 and 13.
    void AddComputerPlayer();
    void RemovePlayer(int32_t playerId);
    // The entry with that player id (remote or computer), or null.
    TClientInfo* FindClient(int32_t playerId);
    // The smallest side that no player of the team uses.
    uint8_t FreePosition(uint8_t team) const;
    // Appends a record to the list of each remote client it is for, and sends it at once.
    void PostMessage(int32_t senderIndex, MessageKind kind, const std::u16string& text);
    // To every remote client that has an address.
    void SendToAll(const Message& message);
    int32_t ConnectedCount() const;
    uint16_t PlayerMask() const;
    // Every remote player to team 0, its index as side, position 0 (the map changed).
    void ResetSides();
    void MarkGone(TClientInfo& client, MessageKind kind);

    // The host migration's take-over on a machine that was not the host (its client's TakeOverHistory, on the
    // client's socket thread while this host is passive): the tick history in order from the base tick, every record
    // marked sent (every client holds those ticks or gets them on request; a command that comes now goes into a new
    // tick); the next commit tick; the players, remote ones and computer ones, in player index order; the own and the
    // old host's player index; speed 35, the migration state. A history whose first record is not of the base tick
    // is a fault of the program. Receiving and the timer stay as they are: the caller enables them last.
    void TakeOver(const core::TTickHist& history, int32_t baseTick, int32_t nextCommitTick, bool oldHostLeft,
                  std::vector<TClientInfo> remote, std::vector<TClientInfo> computer, int32_t ownIndex,
                  int32_t oldHostIndex);

    // The host's tables: read on the socket thread, or by tests while no thread runs.
    ServerState State() const { return static_cast<ServerState>(state_.load()); }
    void SetState(ServerState state) { state_.store(static_cast<uint8_t>(state)); }
    bool Elected() const { return elected_.load(); }
    void SetElected(bool on) { elected_.store(on); }
    const std::vector<TClientInfo>& RemoteClients() const { return remote_; }
    const std::vector<TClientInfo>& ComputerPlayers() const { return computer_; }
    // Joiners not yet confirmed by a keep-alive: not in the table, nobody told of them.
    const std::vector<TClientInfo>& PendingSeats() const { return pending_; }
    const core::TTickHist& History() const { return *history_; }
    int32_t BaseTick() const { return baseTick_; }
    int32_t NextCommitTick() const { return nextCommitTick_; }
    int32_t GameSpeed() const { return speed_; }
    uint32_t Period() const { return period_; }
    int32_t TableVersion() const { return tableVersion_; }
    int32_t OptionsVersion() const { return optionsVersion_; }
    const std::u16string& MapName() const { return mapName_; }
    uint32_t Seed() const { return seed_; }
    bool Locked() const { return locked_ != 0; }
    bool Paused() const { return pause_; }
    const std::array<int32_t, 30>& MapParamValues() const { return mapParams_; }
    const std::array<uint8_t, 8>& TeamLocations() const { return teamLocation_; }
    bool ShutdownAcknowledged() const { return shutdownAcked_.load(); }
    int32_t OwnIndex() const { return ownIndex_; }
    int32_t OldHostIndex() const { return oldHostIndex_; }
    bool OldHostLeft() const { return oldHostLeft_; }

private:
    void MessageReceived(const NetAddress& sender, const Message& message) override;
    void Dispatch(MultiMessageType type, const Message& message);

    void Send(const NetAddress& address, const Message& message);
    void SendBareStatus(const NetAddress& address);
    void SendStatus(const TClientInfo& client);
    TClientInfo& Current() { return remote_[static_cast<size_t>(currentIndex_)]; }
    int32_t IndexOfAddress(const NetAddress& address) const;
    int32_t IndexOfId(int32_t playerId) const;
    size_t PlayerCount() const { return remote_.size() + computer_.size(); }
    void RecomputeShutdownAcked();

    void AnswerQuery();
    void HandleJoin(const Join& join);
    // The join's admission past the table's own checks: false (counted) when the endpoint joined just before, or its
    // address or the host holds too many pending seats.
    bool AdmitJoin();
    // A message from a pending seat: its first keep-alive seats it (true: handle the message), a leave frees it.
    bool FromPendingSeat(size_t pending, MultiMessageType type);
    void AddPlayer(TClientInfo client, const NetAddress& joinTarget);
    void ExpirePendingSeats();
    void HandleKeepAlive(const KeepAlive& keepAlive);
    void SendPlayerTable();
    void SendOptions();
    void SendPlayerNames();
    void HandleReady(const Ready& ready);
    void HandleSetting(const Setting& setting);
    void ApplySetting(const Setting& setting);
    bool SettingAllowed(const Setting& setting, const TClientInfo& sender);
    void ShareSide(const Setting& setting);
    void DropSilentClients();
    void HandleLeave();
    void HandleDropWaited(const DropWaited& drop);
    void PhaseTimer(uint8_t subType);
    void GameTimer();
    void HandleCommands(const Commands& commands);
    void CommitTicks();
    void SendTicks(const TClientInfo& client, int32_t first, int32_t last);
    void HandleTickRequest(const AskTicks& ask);
    void HandleSpeed(const Speed& speed);
    void HandleChat(const Chat& chat);
    void HandleMessageRequest(const AskMessages& ask);
    // The host migration's part (net/migration.cpp).
    void MigrationTimer();
    void HandleMigrationAnswer(const MigrationAnswer& answer);
    void HandleMigrationVote(const Vote& vote);
    int32_t CandidateAnswers() const;

    DatagramPort* port_;
    std::mutex lock_;

    std::vector<TClientInfo> remote_;
    std::vector<TClientInfo> computer_;
    std::vector<TClientInfo> pending_;      // lastHeard: the join's time; publicAddress: the address joined at
    std::vector<TClientInfo> recentJoins_;  // address and lastHeard of the endpoints that got a seat lately
    std::unique_ptr<core::TTickHist> history_;
    int32_t baseTick_ = 0;
    int32_t nextCommitTick_ = 0;
    std::atomic<uint8_t> state_{static_cast<uint8_t>(ServerState::Lobby)};
    int32_t ownIndex_ = 0;
    int32_t oldHostIndex_ = 0;
    std::atomic<bool> shutdownAcked_{false};
    std::atomic<bool> elected_{false};
    bool oldHostLeft_ = false;
    int32_t speed_ = 0;
    uint32_t period_ = PeriodMs;
    int32_t tableVersion_ = 0;
    int32_t optionsVersion_ = 1;
    std::u16string mapName_;
    uint32_t seed_ = 0;
    int32_t reservedA_ = 1;
    int32_t reservedB_ = 0;
    uint8_t locked_ = 0;
    NetAddress currentSender_;
    int32_t currentIndex_ = -1;
    bool waitSent_ = false;
    std::array<int32_t, 30> mapParams_{};
    std::array<uint8_t, 8> teamLocation_{};
    int32_t joinCounter_ = 0;
    bool pause_ = false;
};

// Where a host lives and the lock over it. The process has one (ProcessHost); a test that runs several machines in one
// process gives each client a slot of its own. The main thread starts and stops the host, and in a host migration
// the client's socket thread does too (its candidate lost), so the host is reached only through the slot.
class HostSlot {
public:
    HostSlot() = default;
    virtual ~HostSlot();
    HostSlot(const HostSlot&) = delete;
    HostSlot& operator=(const HostSlot&) = delete;

    // On the host port (true at once when a host exists); false when its socket could not be opened.
    bool Start();
    // A host migration's candidate: a system-chosen port, passive, 150 ms, sending through `sendThrough` (its
    // client's socket thread, which hands it what comes for it). False when a host exists already (the migration
    // never asks then) or its socket could not be opened.
    bool StartMigrated(DatagramPort* sendThrough);
    // Announces the shutdown to a running game and ends the host; nothing when there is none.
    void Stop();
    // Runs the work on the host while nobody can stop it; false when there is none. The work takes no slot's lock.
    bool With(const std::function<void(TServer&)>& work);
    bool Exists();
    // The host, or null; for the thread that alone stops it, or tests.
    TServer* Current();
    // The address at which the host's own client joins (the host's local address); a test's slot, whose hosts have
    // no socket, names one of its own.
    virtual NetAddress JoinAddress();

protected:
    // Starts the host's socket thread; a test's slot starts none and drives the host on its own thread.
    virtual bool Launch(TServer& server, bool fixedPort, bool passive);

private:
    bool Open(bool migrated, DatagramPort* sendThrough);

    std::mutex lock_;
    std::unique_ptr<TServer> server_;
    NetAddress joinAddress_;
};

// The one host slot of the process.
HostSlot& ProcessHost();

// The process's host: StartServer creates it on the host port (true at once when it exists); false when its socket
// could not be opened. StopServer announces the shutdown to a running game and ends it. Main thread.
bool StartServer();
void StopServer();
// The process's candidate host of a host migration (HostSlot::StartMigrated).
bool StartMigratedServer(DatagramPort* sendThrough);
// The running host, or null.
TServer* CurrentServer();
// The address at which the host's own client joins (the host's local address).
NetAddress ServerJoinAddress();

}  // namespace net
