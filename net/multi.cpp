/*
 * Runs a player's end of a network game: it finds and joins a host, exchanges lobby data, chat and
 * commands with it, and hands the received ticks to the game. Datagrams enter through Dispatch and
 * periodic sends leave through ClientTimer, while forms and the game call in from outside, so
 * shared state sits in atomics or behind one lock per group. Delivery rests on repetition: queued
 * items are sent again until a status or an echoed tick shows that the host has them. StartClient
 * comes first, then Join or Host, then Leave and StopClient; SetConnected resets the state of a
 * connection.
 */
#include "net/multi.h"

#include <algorithm>

#include "core/text_table.h"
#include "net/net_ports.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shell/command_line.h"

namespace net {

namespace {

// Leave waits this long once before its first message and again after each one, so that an answer
// can arrive in between.
constexpr uint32_t LeaveGapMs = 100;
constexpr uint32_t CommandListRoom = 200;
constexpr uint32_t CommandHistoryRoom = 2000;

using Hold = core::TMutexHold;

bool InRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// Time `at` has come (wrap-safe, for times less than 2^31 ms apart).
bool Reached(uint32_t now, uint32_t at) {
    // The unsigned difference is read as signed. With at = 0xFFFFFFF0 and now = 0x10 it is 32, so
    // the time has come although the counter wrapped; with the two swapped it is -32 and it has
    // not.
    return static_cast<int32_t>(now - at) >= 0;
}

// The values the host gives out: what its lobby checks let through, and the sides FreePosition and ResetSides give.
bool PlayersInRange(const Players& players) {
    // The count is checked first because it bounds the loop over the entries. An empty table has
    // no own index to check.
    if (players.count > MaxPlayers) return false;
    if (players.count > 0 && players.ownIndex >= players.count) return false;
    for (size_t i = 0; i < players.count; ++i) {
        const PlayerEntry& e = players.entries[i];
        if (!InRange(e.nation, 0, 3) || !InRange(e.team, 0, 8) || !InRange(e.side, 0, MaxPlayers - 1) ||
            !InRange(e.position, 0, 8) || !InRange(e.colour, 0, 8) || e.sideLock > 1 || e.ready > 1 || e.computer > 1) {
            return false;
        }
    }
    return true;
}

// No map yet, or one folder, a backslash and one variant that is a safe data name. The variant may be empty: a
// folder's "MultiDesc.wri" is its variant "" (see ListMapVariants), named "Folder\".
bool IsMapName(const std::u16string& name) {
    if (name.empty()) return true;
    std::string text = platform::Utf16ToUtf8(name);
    // For "Folder\Name" the split is 6. A split of 0 would be an empty folder, and a second
    // backslash or a slash would reach below the one folder level, so these are refused.
    size_t split = text.find('\\');
    if (split == std::string::npos || split == 0) return false;
    if (text.find('\\', split + 1) != std::string::npos || text.find('/') != std::string::npos) return false;
    return platform::IsSafeDataName(text);
}

bool OptionsInRange(const Options& options) {
    if (!IsMapName(options.mapName)) return false;
    return std::all_of(options.teamLocation.begin(), options.teamLocation.end(), [](uint8_t v) { return v <= 8; });
}

}  // namespace

// ---- The socket thread ----

void TClient::MessageReceived(const NetAddress& sender, const Message& message) {
    // Runs on the socket thread, as ClientTimer does, so the message handlers and the timer steps
    // do not overlap each other; they do overlap calls from the forms and the game.
    multi_.Dispatch(sender, message);
}

void TClient::TimerTick() {
    multi_.ClientTimer();
}

// ---- Life ----

TMulti::TMulti()
    : commands_("Commands", core::SlotCount(CommandListRoom)),
      commandsHist_(core::SlotCount(CommandHistoryRoom)),
      myCommands_("MyCommands", core::SlotCount(CommandListRoom)) {
    commandsHist_.SetName("CommandsHist");
    // The slot is only noted here. Host starts it, and Leave stops it if this client owns it.
    hostSlot_ = &ProcessHost();
}

TMulti::~TMulti() {
    // A migration's host sends through this client's socket thread: it ends before that.
    if (migratedHostStarted_.exchange(false)) hostSlot_->Stop();
    // The socket thread calls into this object: it ends first.
    client_.reset();
}

uint32_t TMulti::Now() const {
    return platform::GetTickCount();
}

// A port set in port_ goes before the client's own. Without a port, or for an address of no
// family, the message is dropped silently, so callers need not check for a connection first.
void TMulti::Send(const NetAddress& address, const Message& message) {
    DatagramPort* port = port_ ? port_ : client_.get();
    if (!port || address.Family() == NoFamily) return;
    core::PacketBuffer packet;
    Encode(message, packet);
    port->SendPacket(address, packet);
}

void TMulti::SendToHost(const Message& message) {
    Send(HostAddress(), message);
}

void TMulti::WakeClient() {
    if (client_) client_->Wake();
}

// A second call while running does nothing. In test-driven mode no socket thread is made, and the
// steps have to be driven from outside.
void TMulti::StartClient() {
    if (running_.load()) return;
    if (!testDriven_) {
        client_ = std::make_unique<TClient>(*this);
        client_->Create(false, false, PeriodMs);
    }
    running_.store(true);
    stopped_.store(false);
    hostState_.store(NotConnected);
}

// Leave comes first because its messages still need the client's socket. The server list is
// cleared after the client has stopped, so no late answer can fill it again.
void TMulti::StopClient() {
    Leave();
    ClearQueues();
    running_.store(false);
    stopped_.store(true);
    if (client_) {
        client_->Stop();
        client_.reset();
    }
    {
        Hold lock(serverListLock_);
        servers_.clear();
    }
    // Leave hands an unanswered goodbye to the next timer step, but the thread that runs those
    // steps is gone by now, so the connection is ended here.
    if (connected_.load()) SetConnected(false);
}

// ---- Finding and joining a host ----

void TMulti::QueryServers() {
    if (stopped_.load()) return;
    core::PacketBuffer packet;
    Encode(EmptyMessage{MultiMessageType::ServerQuery}, packet);
    if (port_) {
        port_->SendPacket(CurrentNetPorts().broadcast, packet);
    } else if (client_) {
        client_->BroadcastPacket(packet);
    }
}

void TMulti::AskPlayerNames(const NetAddress& address) {
    Send(address, EmptyMessage{MultiMessageType::AskNames});
}

void TMulti::Host() {
    if (stopped_.load()) return;
    if (!hostSlot_->Start()) {
        SetStatusText(u"Unable to create server");
        return;
    }
    // Both flags must be set before Join: it reads hosting_ for its number of tries and for the
    // host mark in the request, and Leave stops the host only when ownsServer_ is set.
    ownsServer_.store(true);
    hosting_.store(true);
    Join(hostSlot_->JoinAddress());
    // A host that its own player could not join is of no use, so Leave stops it again.
    if (!connected_.load()) Leave();
}

// Blocks the caller until the join is accepted, refused or out of tries. The answer arrives on the
// socket thread, so this must not be called from there.
void TMulti::Join(const NetAddress& address) {
    if (stopped_.load() || connected_.load()) return;
    int tries = JoinTries;
    if (hosting_.load()) {
        tries = JoinTriesHosting;
    } else if (shell::StartupSwitches.joinAtStart) {
        tries = JoinTriesWithSwitch;
    }
    {
        // The request, target and tries are filled under the lock before joining_ rises.
        // HandleJoinResult tests joining_ under the same lock and therefore compares the sender
        // with the new target, not an earlier one.
        Hold lock(connectionLock_);
        joinRequest_ = net::Join{ProtocolVersion, playerName_, address, static_cast<uint8_t>(hosting_.load() ? 1 : 0)};
        joinTarget_ = address;
        joinTriesLeft_ = tries;
        joinTried_ = false;
        joinResult_.store(NoAnswer);
        joining_.store(true);
    }
    SetStatusText(core::GetText(883));
    // Headless the rounds of the join box run here, one every 10 ms.
    while (JoinBoxTick() != CloseJoinBox) platform::Sleep(JoinRoundMs);
    {
        // From here on a late answer is ignored by HandleJoinResult.
        Hold lock(connectionLock_);
        joining_.store(false);
    }
    if (connected_.load()) {
        SetStatusText(u"");
        return;
    }
    // Indexed by the result: 1 shows text 879 and 5 shows 884. Slot 0 only keeps the numbering
    // straight, and a result outside 1 to 5 leaves the text set before the loop.
    static constexpr int32_t ResultTexts[] = {0, 879, 880, 881, 883, 884};
    uint8_t result = joinResult_.load();
    if (result >= 1 && result <= 5) SetStatusText(core::GetText(ResultTexts[result]));
}

// One round of a join: sends a try when it is due and returns CloseJoinBox once the join is
// decided, otherwise 0 to be called again.
int32_t TMulti::JoinBoxTick() {
    uint32_t now = Now();
    bool send = false;
    bool outOfTries = false;
    net::Join request;
    NetAddress target;
    {
        Hold lock(connectionLock_);
        // The first try goes at once, later ones after the gap. With two tries, the first round
        // sends and leaves 1, the next after a gap sends and leaves 0, and only a round after one
        // more gap reports that the tries are used up.
        bool gapPassed = !joinTried_ || platform::TicksElapsed(lastJoinTry_, now) > JoinTryGapMs;
        if (gapPassed && joinTriesLeft_ > 0) {
            --joinTriesLeft_;
            lastJoinTry_ = now;
            joinTried_ = true;
            send = true;
        }
        // The last try has had its time to be answered.
        outOfTries = joinTriesLeft_ == 0 && gapPassed && !send;
        request = joinRequest_;
        target = joinTarget_;
    }
    // The request was copied out so that the datagram goes without the lock, which
    // HandleJoinResult needs to take in the answer.
    if (send) Send(target, request);
    if (connected_.load() || joinResult_.load() != NoAnswer || outOfTries) return CloseJoinBox;
    return 0;
}

void TMulti::Leave() {
    hosting_.store(false);
    // The exchange makes the stop happen once, even when Leave runs again, as it does when
    // StopClient follows a Leave.
    if (ownsServer_.exchange(false)) hostSlot_->Stop();
    // A candidate of a host migration, or the host it became.
    if (migratedHostStarted_.exchange(false)) hostSlot_->Stop();
    platform::Sleep(LeaveGapMs);
    // The loop ends early once connected_ falls, which happens on the socket thread when
    // HandleStatus receives a status that no longer counts this player as a member.
    for (int i = 0; i < LeaveTries && connected_.load(); ++i) {
        SendToHost(EmptyMessage{MultiMessageType::Leave});
        platform::Sleep(LeaveGapMs);
    }
    // The next timer step disconnects.
    if (connected_.load()) leaveFailed_.store(true);
}

// Does at once what the next timer step would do. The exchange lets just one of the two act on the
// flag.
void TMulti::FinishLeave() {
    if (leaveFailed_.exchange(false)) SetConnected(false);
}

// ---- What the lobby and the game send ----

void TMulti::SetLobbyValue(uint8_t field, int32_t value, const std::u16string& text, int32_t targetId,
                           int32_t secondValue) {
    {
        Hold lock(queueLock_);
        Setting setting;
        setting.field = field;
        // Sequences start at 1 after a new connection, so an acknowledged value of 0 means that
        // the host has taken none. The number is given under the lock that guards the push, which
        // keeps the queue in rising order, as HandleStatus needs.
        setting.sequence = ++settingSequence_;
        setting.value = value;
        setting.secondValue = secondValue;
        setting.targetId = targetId;
        setting.text = text;
        queuedSettings_.push_back(std::move(setting));
    }
    WakeClient();
}

void TMulti::SetReady(uint8_t value) {
    if (!IsHostConnected()) return;
    // The value is stored before the flag, so a timer step that sees the flag sends the new value.
    // The flag stays up and the lobby steps repeat the value; the due time is moved to now so that
    // a keep-alive goes with the next step.
    readyValue_.store(value);
    readyPending_.store(true);
    nextKeepAlive_.store(Now());
    WakeClient();
}

void TMulti::QueueChat(const std::u16string& text) {
    {
        Hold lock(chatLock_);
        // A text's place in the list is its chat index at the host, so sent texts stay in the list
        // and a full list drops the new text rather than an old one.
        if (chatTexts_.size() >= ListRoom) return;
        chatTexts_.push_back(text);
    }
    SendNewChat();
}

void TMulti::SendChat(const std::u16string& text) {
    std::u16string prefix;
    std::u16string name;
    {
        Hold lock(settingsLock_);
        for (const MultiSide& side : game_.def.colors) {
            if (!side.recipient || side.playerCount <= 0) continue;
            for (int32_t index : side.players) {
                if (InRange(index, 0, MaxPlayers - 1)) prefix += static_cast<char16_t>(u'0' + index);
            }
        }
        if (InRange(game_.localIndex, 0, MaxPlayers - 1)) name = game_.players[game_.localIndex].name;
    }
    // The digits before the character 1 name the receiving players. Players 0 and 2 as recipients,
    // the name Red and the text hi give "02", the character 1 and "[Red]  hi". Without a valid own
    // index the brackets stay empty.
    QueueChat(prefix + u'\x01' + u"[" + name + u"]  " + text);
}

void TMulti::SetRecipients(const std::array<uint8_t, 8>& flags) {
    // The flags live in the side definitions, so a later SetSides replaces them with those it is
    // given.
    Hold lock(settingsLock_);
    for (size_t s = 0; s < flags.size(); ++s) game_.def.colors[s].recipient = flags[s] != 0 ? 1 : 0;
}

// Addresses every seat of the player table: three players give the prefix "012". Unlike SendChat
// it adds no sender name.
void TMulti::SendChatToAll(const std::u16string& text) {
    std::u16string prefix;
    {
        Hold lock(settingsLock_);
        for (int32_t i = 0; i < game_.playerCount && i < static_cast<int32_t>(MaxPlayers); ++i) {
            prefix += static_cast<char16_t>(u'0' + i);
        }
    }
    QueueChat(prefix + u'\x01' + text);
}

// Goes as a chat text without recipient digits. Nothing is paused here: pause_ follows from the
// host's status or pause message, so the machines act on the host's word.
void TMulti::Pause() {
    QueueChat(u"#PAUSE#");
}

void TMulti::Unpause() {
    QueueChat(u"#UNPAUSE#");
}

void TMulti::AddMyCommand(const std::string& text) {
    if (text.empty()) return;
    // The host refuses such a text (a byte 1 parts the commands of a tick) and takes the player's commands in
    // sequence only: queued, it would be sent for ever and hold back every command after it.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 32; })) return;
    uint32_t count = ownCommandCount_.fetch_add(1) + 1;
    core::TickRecord record;
    record.tick = 0;
    // The low 28 bits count the player's commands from 1 and the top 4 hold the player index plus
    // 1: the fifth command of player 2 is 0x30000005. HandleTicks recognises the echo by this
    // number.
    record.playerSequence = (count & 0x0FFFFFFFu) | playerBits_.load();
    record.time = Now();
    record.SetText(text);
    {
        Hold lock(commandLock_);
        // The command stays here, and is sent again at each running timer step, until HandleTicks
        // finds it in a received tick.
        myCommands_.Add(record);
    }
    WakeClient();
}

// Sent once and not kept: if the datagram is lost, the caller has to ask again.
void TMulti::DropWaitedPlayers(uint8_t hostState) {
    SendToHost(DropWaited{hostState});
}

std::vector<MessageRecord> TMulti::TakeUnshownMessages() {
    Hold lock(chatLock_);
    std::vector<MessageRecord> records;
    // With 5 records held and 3 shown, records 3 and 4 are returned and the mark moves to 5. The
    // mark counts places in messages_, so it must be reset wherever that list is cleared.
    if (shownMessages_ < messages_.size()) {
        records.assign(messages_.begin() + static_cast<std::ptrdiff_t>(shownMessages_), messages_.end());
    }
    shownMessages_ = messages_.size();
    return records;
}

void TMulti::SetSides(const MultiDef& def) {
    Hold lock(settingsLock_);
    game_.def = def;
}

// Colours are the side's place plus 1, so players of the first side get 1. A newer player table
// rebuilds the entries, and colours given here last only until then.
void TMulti::ColourPlayersBySide() {
    Hold lock(settingsLock_);
    for (size_t s = 0; s < game_.def.colors.size(); ++s) {
        const MultiSide& side = game_.def.colors[s];
        const int32_t listed = std::clamp<int32_t>(side.playerCount, 0, static_cast<int32_t>(MaxPlayers));
        for (int32_t k = 0; k < listed; ++k) {
            const int32_t index = side.players[static_cast<size_t>(k)];
            if (InRange(index, 0, MaxPlayers - 1))
                game_.players[static_cast<size_t>(index)].colour = static_cast<int32_t>(s) + 1;
        }
    }
}

// The callback is copied and called after the lock is left, so it may itself read or set the
// status text. It runs on the thread of whoever sets the text.
void TMulti::SetStatusText(const std::u16string& text) {
    StatusCallback callback;
    void* data = nullptr;
    {
        Hold lock(connectionLock_);
        statusText_ = text;
        callback = statusCallback_;
        data = callbackData_;
    }
    if (callback) callback(text, data);
}

// A call that has already copied the old callback can still run after this returns, so the old
// data must stay valid until then.
void TMulti::SetStatusCallback(StatusCallback callback, void* data) {
    Hold lock(connectionLock_);
    statusCallback_ = std::move(callback);
    callbackData_ = data;
}

// ---- Receiving ----

bool TMulti::IsPresentPlayer(const NetAddress& sender) {
    Hold lock(settingsLock_);
    // The table gives the address and the latest status the present mark, so a player whom the
    // host counts as gone does not match.
    for (int32_t i = 0; i < game_.playerCount && i < static_cast<int32_t>(MaxPlayers); ++i) {
        const MultiPlayer& player = game_.players[static_cast<size_t>(i)];
        if (player.present && SameAddress(player.publicAddress, sender)) return true;
    }
    return false;
}

// The order of the tests decides who is heard: first messages for a host run on this machine, then
// those accepted without a connection, then the election's, then reports from fellow players, and
// last those that must come from the host.
void TMulti::Dispatch(const NetAddress& sender, const Message& message) {
    MultiMessageType type = TypeOf(message);
    if (ForwardToHost(sender, type, message)) return;
    switch (type) {
        // These must pass before the connection test: servers are listed and a join is answered
        // while there is no connection yet.
        case MultiMessageType::ServerInfo: HandleServerInfo(sender, std::get<ServerInfo>(message)); return;
        case MultiMessageType::JoinResult: HandleJoinResult(sender, std::get<JoinResult>(message)); return;
        case MultiMessageType::Names: HandlePlayerNames(std::get<Names>(message)); return;
        default: break;
    }
    if (!connected_.load()) {
        drops_.Add(DropReason::NotFromHost);
        return;
    }
    // The host's address no longer decides who may speak during an election, so the test against
    // it further down must not be reached.
    if (migrating_.load()) {
        DispatchMigrating(sender, type, message);
        return;
    }
    // A candidate of a migration that is over (or never was).
    if (type == MultiMessageType::Candidate) {
        drops_.Add(DropReason::OutOfTurn);
        return;
    }
    // This report comes from another player, so it is tested against the player table here; the
    // host address test below would drop it.
    if (type == MultiMessageType::HostLost) {
        if (!IsPresentPlayer(sender)) {
            drops_.Add(DropReason::NotPermitted);
            return;
        }
        HandleHostLost();
        return;
    }
    if (!SameAddress(sender, HostAddress())) {
        drops_.Add(DropReason::NotFromHost);
        return;
    }
    // Whatever message comes from the host counts as a sign of life. The running game measures the
    // host's silence by this, the lobby by lastStatus_.
    lastFromHost_.store(Now());
    switch (type) {
        case MultiMessageType::Status: HandleStatus(std::get<Status>(message)); return;
        case MultiMessageType::Players: HandlePlayerTable(std::get<Players>(message)); return;
        case MultiMessageType::Options: HandleOptions(std::get<Options>(message)); return;
        case MultiMessageType::MessageRecord: HandleMessageRecord(std::get<MessageRecord>(message)); return;
        case MultiMessageType::WaitStatus: HandleWaitStatus(std::get<WaitStatus>(message)); return;
        case MultiMessageType::PauseState: HandlePauseState(std::get<PauseState>(message)); return;
        case MultiMessageType::Ticks: HandleTicks(std::get<Ticks>(message)); return;
        case MultiMessageType::ServerGone: BeginMigration(true); return;
        default: drops_.Add(DropReason::NotPermitted); return;
    }
}

void TMulti::HandleServerInfo(const NetAddress& sender, const ServerInfo& info) {
    Hold lock(serverListLock_);
    auto entry = std::find_if(servers_.begin(), servers_.end(),
                              [&](const ServerListEntry& e) { return SameAddress(e.address, sender); });
    if (entry == servers_.end()) {
        // A full list takes no new server, but those already in it are still refreshed.
        if (servers_.size() >= ListRoom) return;
        servers_.push_back(ServerListEntry{sender, 0, 0, 0, {}, 0});
        entry = servers_.end() - 1;
    }
    entry->players = info.players;
    entry->maximum = info.maximum;
    entry->gameName = info.gameName;
    entry->gameId = info.gameId;
    // Each answer moves the expiry on; ExpireServers removes a server that stops answering.
    entry->expiry = Now() + ServerExpiryMs;
}

void TMulti::HandleJoinResult(const NetAddress& sender, const JoinResult& result) {
    {
        Hold lock(connectionLock_);
        if (!joining_.load()) return;
        // Only the address the request went to answers it: anyone else would make itself the host.
        if (!SameAddress(sender, joinTarget_)) {
            drops_.Add(DropReason::NotFromHost);
            return;
        }
        // Must be in place before the connection rises, since Dispatch compares every later sender
        // with it.
        hostAddress_ = sender;
    }
    SetConnected(result.result == 0);
    // The lobby's silence is counted from here. With an old time left in place, the next timer
    // step could take the new host for lost.
    lastStatus_.store(Now());
    // Last: the join loop reads the connection once it sees a result.
    joinResult_.store(result.result);
}

void TMulti::HandlePlayerNames(const Names& names) {
    Hold lock(serverListLock_);
    namesText_ = names.names;
}

// The status drives all catching up: it names the host's versions and counts, and the client asks
// for what it lacks and drops what the host has taken. A lost request needs no timer of its own,
// as the next status causes it again.
void TMulti::HandleStatus(const Status& status) {
    if (!status.member) {
        lastStatus_.store(0);
        SetConnected(false);
        return;
    }
    lastStatus_.store(Now());
    if (status.tableVersion > heldTableVersion_.load()) SendToHost(EmptyMessage{MultiMessageType::AskPlayers});
    if (status.optionsVersion > heldOptionsVersion_.load()) SendToHost(EmptyMessage{MultiMessageType::AskOptions});
    int32_t held = 0;
    {
        Hold lock(chatLock_);
        // The number of records held is also the index of the first one missing: with records 0 to
        // 3 held and 6 at the host, the request names 4.
        held = static_cast<int32_t>(messages_.size());
        chatAcknowledged_.store(status.nextChat);
    }
    if (status.messageCount > held) SendToHost(AskMessages{held});
    pause_.store(status.pause != 0);
    hostState_.store(status.hostState);
    // A period of 0 would stop the game's clock.
    msPerTick_.store(std::max<uint32_t>(status.msPerTick, 1));
    {
        Hold lock(settingsLock_);
        // Bit i stands for player i: a mask of 5 marks players 0 and 2 as present.
        for (size_t i = 0; i < MaxPlayers; ++i) game_.players[i].present = (status.connectedMask >> i) & 1;
    }
    // A negative number counts as 0, so nothing is removed. With 3, 4 and 5 queued and 4 accepted,
    // only 5 stays and is sent again.
    uint32_t accepted = status.lastSetting > 0 ? static_cast<uint32_t>(status.lastSetting) : 0;
    Hold lock(queueLock_);
    auto done = std::find_if(queuedSettings_.begin(), queuedSettings_.end(),
                             [&](const Setting& s) { return s.sequence > accepted; });
    queuedSettings_.erase(queuedSettings_.begin(), done);
}

void TMulti::HandlePlayerTable(const Players& players) {
    if (!PlayersInRange(players)) {
        drops_.Add(DropReason::BadField);
        return;
    }
    // Versions only rise, so a repeated or late datagram cannot bring back an older table. A new
    // connection holds version 0, and the first table must be above that.
    if (players.tableVersion <= heldTableVersion_.load()) return;
    {
        Hold lock(settingsLock_);
        game_.playerCount = players.count;
        game_.localIndex = players.ownIndex;
        playerBits_.store(static_cast<uint32_t>(players.ownIndex + 1) << 28);
        for (size_t i = 0; i < MaxPlayers; ++i) {
            MultiPlayer& player = game_.players[i];
            // Each entry is rebuilt from nothing, which also drops its loaded, done and waited-for
            // marks and leaves seats past the count blank.
            player = MultiPlayer{};
            if (i >= players.count) continue;
            const PlayerEntry& e = players.entries[i];
            CopySeat(e, player);
            player.computer = e.computer;
            player.publicAddress = e.address;
            player.playerId = e.id;
            player.present = 1;
        }
        heldTableVersion_.store(players.tableVersion);
    }
    // The waited-for marks went with the old entries, so the overall flag must fall with them.
    waiting_.store(false);
}

void TMulti::HandleOptions(const Options& options) {
    if (!OptionsInRange(options)) {
        drops_.Add(DropReason::BadField);
        return;
    }
    // As with the player table, only a higher version is taken. The version is stored last, under
    // the same lock as the values, so that Held reads both together.
    if (options.optionsVersion <= heldOptionsVersion_.load()) return;
    Hold lock(settingsLock_);
    game_.seed = options.seed;
    reservedA_.store(1);
    game_.mapName = options.mapName;
    game_.reserved = 0;
    lockedCopy_.store(options.locked);
    for (size_t i = 0; i < game_.mapParams.size(); ++i) game_.mapParams[i] = options.mapParams[i];
    game_.teamLocation = options.teamLocation;
    heldOptionsVersion_.store(options.optionsVersion);
}

void TMulti::HandleMessageRecord(const MessageRecord& record) {
    Hold lock(chatLock_);
    // Out of order: dropped, and asked for again through the next status.
    if (record.index != static_cast<int32_t>(messages_.size()) || messages_.size() >= ListRoom) return;
    messages_.push_back(record);
}

void TMulti::HandleWaitStatus(const WaitStatus& status) {
    bool any = false;
    Hold lock(settingsLock_);
    for (size_t i = 0; i < MaxPlayers; ++i) {
        uint8_t flag = status.players[i];
        any = any || flag != 0;
        MultiPlayer& player = game_.players[i];
        // The subtype picks which mark is replaced, for all players at once, so a 0 clears an
        // older mark. Only subtype 4, waiting for players, touches the overall flag.
        if (status.subType == 3) player.loaded = flag;
        if (status.subType == 2) player.teamDone = flag;
        if (status.subType == 4) player.waitedFor = flag;
    }
    if (status.subType == 4) waiting_.store(any);
}

void TMulti::HandlePauseState(const PauseState& state) {
    // The status carries the same value, so a lost pause message is made good by the next status.
    pause_.store(state.pause != 0);
}

// Takes ticks without a gap and each tick whole, into commands_ for the game and commandsHist_ as
// the record of what was received. Datagrams may overlap: with tick 10 held, one carrying 9 to 12
// adds 11 and 12, while one starting at 12 is left out entirely and the ticks after 10 are asked
// for.
void TMulti::HandleTicks(const Ticks& ticks) {
    // Reading the datagram refuses these already; a message handed in otherwise is checked the same.
    for (const TickEntry& entry : ticks.entries) {
        // All commands are checked before the first is taken, so a refused datagram changes
        // nothing and the player numbers below are valid array indexes.
        for (const TickCommand& command : entry.commands) {
            const int player = SequencePlayer(command.sequence);
            if (player < 0 || player >= static_cast<int>(MaxPlayers)) {
                drops_.Add(DropReason::BadField);
                return;
            }
        }
    }
    // Each player's last sequence, noted under the settings lock once the command lock is left.
    std::array<int32_t, MaxPlayers> lastSequences{};
    std::array<bool, MaxPlayers> sequenceSeen{};
    bool gap = false;
    int32_t lastTick = 0;
    {
        Hold lock(commandLock_);
        lastTick = lastReceivedTick_.load();
        // Compared in 64 bits, as adding 1 to the largest tick would overflow 32. A new connection
        // holds tick -1, so the first tick taken is 0.
        if (static_cast<int64_t>(ticks.firstTick) > static_cast<int64_t>(lastTick) + 1) {
            gap = true;
        } else {
            const uint32_t own = playerBits_.load();
            for (size_t i = 0; i < ticks.entries.size(); ++i) {
                const int64_t tick = static_cast<int64_t>(ticks.firstTick) + static_cast<int64_t>(i);
                // Taken already; a tick is taken whole, so none of its commands is missing.
                if (tick <= lastTick) continue;
                if (tick > INT32_MAX) break;
                const TickEntry& entry = ticks.entries[i];
                core::TickRecord record;
                record.tick = static_cast<int32_t>(tick);
                // A tick without commands still gets a record: MoveTickRecords expects the tick
                // numbers to follow one another and would fail on a missing one.
                if (entry.commands.empty()) {
                    commands_.Add(record);
                    commandsHist_.Add(record.tick, 0, 0, "");
                } else {
                    for (const TickCommand& command : entry.commands) {
                        const int player = SequencePlayer(command.sequence);
                        lastSequences[static_cast<size_t>(player)] =
                            static_cast<int32_t>(SequenceCount(command.sequence));
                        sequenceSeen[static_cast<size_t>(player)] = true;
                        record.playerSequence = command.sequence;
                        record.time = static_cast<uint32_t>(command.time);
                        record.SetText(command.text);
                        commands_.Add(record);
                        // The top four bits name the player. An own command that comes back in a
                        // tick has been committed by the host, so it leaves myCommands_ and is no
                        // longer sent.
                        if ((command.sequence & 0xF0000000u) != own) continue;
                        for (int32_t k = 0; k < myCommands_.Count(); ++k) {
                            const core::TickRecord mine = myCommands_.Get(k);
                            if (mine.playerSequence != command.sequence) continue;
                            // A differing text is only counted. The command is removed all the
                            // same, because the host has used up its sequence number.
                            if (mine.Text() != command.text) echoMismatches_.fetch_add(1);
                            myCommands_.Delete(k);
                            break;
                        }
                    }
                    const TickCommand& first = entry.commands.front();
                    // The history holds one record per tick, with the sequence and time of the
                    // first command and the text of all of them, whereas commands_ holds one
                    // record per command.
                    commandsHist_.Add(record.tick, first.sequence, static_cast<uint32_t>(first.time), TickText(entry));
                }
                lastTick = record.tick;
            }
            lastReceivedTick_.store(lastTick);
        }
    }
    if (gap) {
        // The request names the last tick held, not the first one missing, and is sent after the
        // command lock is left.
        SendToHost(AskTicks{lastTick});
        return;
    }
    {
        Hold lock(settingsLock_);
        for (size_t p = 0; p < MaxPlayers; ++p) {
            if (sequenceSeen[p]) game_.players[p].lastSequence = lastSequences[p];
            // A tick that arrives shows that the game goes on, so the waiting marks fall,
            // including the one ClientTimer sets for a silent host.
            game_.players[p].waitedFor = 0;
        }
    }
    waiting_.store(false);
}

// Moves the records of one tick to the game and returns how many records, not ticks, are left.
// Ticks must be asked for in order: any number other than this tick or the next one is an error.
// An empty queue moves nothing.
int32_t TMulti::MoveTickRecords(int32_t tick, core::TTickList& into) {
    Hold lock(commandLock_);
    while (commands_.Count() > 0) {
        const core::TickRecord record = commands_.Get(0);
        if (record.tick == tick + 1) break;
        // Tick 0 is handed over together with tick 1: asked for 1, a queue of 0, 1, 1, 2 gives up
        // its first three records, keeps 2 and returns 1.
        if (record.tick != tick && !(record.tick == 0 && tick == 1)) {
            throw platform::Error("Multiplayer: Expected tick " + std::to_string(tick) + ", queue contains tick " +
                                  std::to_string(record.tick));
        }
        into.Add(record);
        commands_.Delete(0);
    }
    return commands_.Count();
}

// ---- The timer ----

void TMulti::ClientTimer() {
    uint32_t now = Now();
    if (!connected_.load()) {
        ExpireServers();
        // No connection is left to end, so a flag that Leave raised too late is dropped before it
        // can touch the next one.
        leaveFailed_.store(false);
        return;
    }
    if (leaveFailed_.exchange(false)) {
        SetConnected(false);
        return;
    }
    // The steps below talk to a settled host, so during an election its own timer takes the whole
    // step.
    if (migrating_.load()) {
        ElectionTimer();
        return;
    }
    bool keepAliveDue = Reached(now, nextKeepAlive_.load());
    // Unanswered for a while: the host must hear this player before its lobby limit.
    if (hostState_.load() == static_cast<uint8_t>(ServerState::Lobby) &&
        platform::TicksElapsed(lastStatus_.load(), now) > UnansweredMs) {
        keepAliveDue = true;
    }
    if (keepAliveDue) SendKeepAlive();
    SendNewChat();
    switch (hostState_.load()) {
        case static_cast<uint8_t>(ServerState::Lobby): {
            uint32_t silence = platform::TicksElapsed(lastStatus_.load(), now);
            // The longer silence ends the connection. The shorter one only sets a mark, which is
            // worked out anew at each step and so clears by itself after the next status.
            if (silence > HostLostMs) {
                ServerLost();
                return;
            }
            hostSilent_.store(silence > HostSilentMs);
            ExpireServers();
            ResendSettings();
            if (IsHostConnected() && readyPending_.load()) {
                SendReady();
                SendKeepAlive();
            }
            return;
        }
        case static_cast<uint8_t>(ServerState::Running):
            // In a running game silence does not cut the connection: the host's player is shown as
            // waited for, and the next ticks clear that again.
            if (platform::TicksElapsed(lastFromHost_.load(), now) > HostWaitMs) {
                {
                    Hold lock(settingsLock_);
                    uint32_t host = hostPlayerIndex_.load();
                    if (host < MaxPlayers) game_.players[host].waitedFor = 1;
                }
                waiting_.store(true);
            }
            SendMyCommands();
            return;
        case NotConnected: TREV_ASSERT(false, "multiplayer client timer: connected in host state 5"); return;
        default: return;
    }
}

void TMulti::SendKeepAlive() {
    KeepAlive keepAlive;
    keepAlive.tableVersion = heldTableVersion_.load();
    keepAlive.optionsVersion = heldOptionsVersion_.load();
    keepAlive.shownTableVersion = shownTableVersion_.load();
    keepAlive.loaded = loaded_.load() ? 1 : 0;
    keepAlive.teamDone = teamDone_.load() ? 1 : 0;
    keepAlive.migrating = migrating_.load() ? 1 : 0;
    {
        Hold lock(commandLock_);
        // This counts received records the game has not yet moved out, so a tick with several
        // commands counts several times.
        keepAlive.backlog = commands_.Count();
    }
    // The next one is timed from here whoever asked for this one, so an extra keep-alive also puts
    // off the regular one.
    nextKeepAlive_.store(Now() + KeepAliveMs);
    SendToHost(keepAlive);
}

void TMulti::SendNewChat() {
    std::vector<Chat> chats;
    {
        Hold lock(chatLock_);
        // Everything from the first unacknowledged text is sent again: with 5 texts and 3
        // acknowledged, texts 3 and 4 go. The lower bound matters because a negative number from
        // the host would turn into a huge index.
        int32_t from = std::max(chatAcknowledged_.load(), 0);
        for (size_t i = static_cast<size_t>(from); i < chatTexts_.size(); ++i) {
            chats.push_back(Chat{static_cast<int32_t>(i), chatTexts_[i]});
        }
    }
    for (const Chat& chat : chats) SendToHost(chat);
}

void TMulti::ResendSettings() {
    std::vector<Setting> settings;
    {
        Hold lock(queueLock_);
        // The whole queue goes at every lobby step, in sequence order, until HandleStatus removes
        // what the host has accepted.
        settings = queuedSettings_;
    }
    for (const Setting& setting : settings) SendToHost(setting);
}

void TMulti::SendReady() {
    SendToHost(Ready{readyValue_.load()});
}

void TMulti::SendMyCommands() {
    std::vector<Commands> commands;
    {
        Hold lock(commandLock_);
        // All commands without an echo go each time, oldest first. The host takes them in
        // sequence, so a lost one holds back those after it until it is sent again.
        for (int32_t i = 0; i < myCommands_.Count(); ++i) {
            core::TickRecord record = myCommands_.Get(i);
            commands.push_back(Commands{record.playerSequence, static_cast<int32_t>(record.time), record.Text()});
        }
    }
    for (const Commands& command : commands) SendToHost(command);
}

void TMulti::ServerLost() {
    // Set before the connection falls, so that whoever sees it gone can already tell a lost host
    // from a normal leave.
    hostLost_.store(true);
    SetConnected(false);
}

void TMulti::ExpireServers() {
    uint32_t now = Now();
    Hold lock(serverListLock_);
    std::erase_if(servers_, [&](const ServerListEntry& e) { return Reached(now, e.expiry); });
    // The names text is not tied to a list entry, so it is cleared once no server is left.
    if (servers_.empty()) namesText_.clear();
}

void TMulti::SetConnected(bool on) {
    // A repeated acceptance stops here; without this it would wipe the game of the standing
    // connection.
    if (connected_.load() == on) return;
    if (on) {
        {
            // The three locks are held together so that no other thread sees the lists half
            // cleared. Code that needs more than one of them must take them in this order, or two
            // threads could block each other.
            Hold chat(chatLock_);
            Hold commands(commandLock_);
            Hold queue(queueLock_);
            heldTableVersion_.store(0);
            heldOptionsVersion_.store(0);
            shownTableVersion_.store(0);
            // One before the first tick, so that HandleTicks expects tick 0 next.
            lastReceivedTick_.store(-1);
            ownCommandCount_.store(0);
            settingSequence_ = 0;
            commands_.Clear();
            lockedCopy_.store(0);
            hostState_.store(static_cast<uint8_t>(ServerState::Lobby));
            loaded_.store(false);
            teamDone_.store(false);
            readyPending_.store(false);
            chatAcknowledged_.store(0);
            queuedSettings_.clear();
            messages_.clear();
            shownMessages_ = 0;
            chatTexts_.clear();
            commandsHist_.Clear();
            myCommands_.Clear();
        }
        // A new connection starts from a clean game block: nothing of an earlier game (its players, options,
        // sides and chat recipients) is taken into this one. The own command bits follow the cleared own index.
        {
            Hold settings(settingsLock_);
            game_ = MultiGame{};
        }
        playerBits_.store(1u << 28);
        hostSilent_.store(false);
        hostLost_.store(false);
        leaveFailed_.store(false);
        migrating_.store(false);
        waiting_.store(false);
        hostPlayerIndex_.store(0);
        // The first keep-alive goes at the next step: it seats this player at the host.
        nextKeepAlive_.store(Now());
        // Raised last: from here on Dispatch, the timer and the join loop rely on the state
        // cleared above.
        connected_.store(true);
        return;
    }
    // Going down keeps the message, chat and command lists, so they can still be read; ClearQueues
    // or the next connection empties them.
    connected_.store(false);
    hostState_.store(NotConnected);
    {
        Hold lock(settingsLock_);
        game_.seed = NoGameSeed;
    }
    Hold lock(connectionLock_);
    hostAddress_ = NetAddress{};
}

// Empties the lists but leaves the counters and the last received tick alone, which the next
// SetConnected resets. The locks are taken one after another, not nested.
void TMulti::ClearQueues() {
    {
        Hold lock(queueLock_);
        queuedSettings_.clear();
    }
    {
        Hold lock(chatLock_);
        messages_.clear();
        shownMessages_ = 0;
        chatTexts_.clear();
    }
    Hold lock(commandLock_);
    commandsHist_.Clear();
    commands_.Clear();
    myCommands_.Clear();
}

// ---- Copies for the forms and tests ----

NetAddress TMulti::HostAddress() const {
    Hold lock(connectionLock_);
    return hostAddress_;
}

void TMulti::ForgetHostAddress() {
    // Clears the address alone: connected_ and the tables held stay as they are.
    Hold lock(connectionLock_);
    hostAddress_ = NetAddress{};
}

void TMulti::SetPlayerName(const std::u16string& name) {
    Hold lock(connectionLock_);
    // Join copies the name into its request, so a change during a join counts only for the next
    // one.
    playerName_ = name;
}

std::u16string TMulti::PlayerName() const {
    Hold lock(connectionLock_);
    return playerName_;
}

std::u16string TMulti::StatusText() const {
    Hold lock(connectionLock_);
    return statusText_;
}

MultiGame TMulti::Game() const {
    // The copy is made under one hold of the lock, so its players, sides and options belong
    // together. Changing it does not change the game block.
    Hold lock(settingsLock_);
    return game_;
}

void TMulti::ForgetTeams() {
    Hold lock(settingsLock_);
    // The value -1 lies outside the 0 to 8 that PlayersInRange lets through, so it cannot be
    // mistaken for a team from the host.
    for (MultiPlayer& player : game_.players) player.team = -1;
}

TMulti::HeldTables TMulti::Held() const {
    // The handlers store the versions under this same lock, so the versions returned here belong
    // to the copied block.
    Hold lock(settingsLock_);
    return {game_, heldTableVersion_.load(), heldOptionsVersion_.load()};
}

std::vector<ServerListEntry> TMulti::Servers() const {
    Hold lock(serverListLock_);
    return servers_;
}

std::u16string TMulti::NamesText() const {
    Hold lock(serverListLock_);
    return namesText_;
}

std::vector<MessageRecord> TMulti::Messages() const {
    // Unlike TakeUnshownMessages this leaves the mark of shown records where it is.
    Hold lock(chatLock_);
    return messages_;
}

std::vector<std::u16string> TMulti::ChatTexts() const {
    Hold lock(chatLock_);
    return chatTexts_;
}

std::vector<Setting> TMulti::QueuedSettings() const {
    Hold lock(queueLock_);
    return queuedSettings_;
}

std::vector<core::TickRecord> TMulti::MyCommands() const {
    // These are the commands still waiting for their echo in a tick.
    Hold lock(commandLock_);
    std::vector<core::TickRecord> records;
    for (int32_t i = 0; i < myCommands_.Count(); ++i) records.push_back(myCommands_.Get(i));
    return records;
}

int32_t TMulti::MyCommandCount() const {
    Hold lock(commandLock_);
    return myCommands_.Count();
}

std::vector<core::TickRecord> TMulti::ReceivedCommands() const {
    // These are the records MoveTickRecords has not taken yet; CommandsHistory also keeps those
    // the game has moved out.
    Hold lock(commandLock_);
    std::vector<core::TickRecord> records;
    for (int32_t i = 0; i < commands_.Count(); ++i) records.push_back(commands_.Get(i));
    return records;
}

std::vector<core::TickRecord> TMulti::CommandsHistory() const {
    Hold lock(commandLock_);
    std::vector<core::TickRecord> records;
    for (int32_t i = 0; i < commandsHist_.Count(); ++i) records.push_back(commandsHist_.Get(i));
    return records;
}

TMulti& Multi() {
    // Made at the first call and shared by the whole process; the language makes that first call
    // safe from several threads at once.
    static TMulti multi;
    return multi;
}

}  // namespace net
