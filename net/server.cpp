/*
 * Runs the host of a multiplayer game: it seats the players, keeps the game's settings, and
 * collects their commands into numbered ticks that go back to every player still in the game.
 * Datagrams enter through MessageReceived and the periodic work through TimerTick; both take
 * lock_, and the handlers below them rely on it being held. Changes to the table or the options
 * raise a version number, which clients learn from the status answering their keep-alives and then
 * ask for the new data. A start is accepted once the clients have reported the newest versions.
 * HostSlot owns the process's one server and decides when it is made, announced as ending and
 * destroyed.
 */
#include "net/server.h"

#include <algorithm>
#include <random>

#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace net {

namespace {

// Repeated sends make up for lost datagrams. The shutdown announcement lasts at most 20 rounds of
// 100 ms, about 2 s; the lobby's goodbye takes 4 rounds with 3 pauses, about 300 ms.
constexpr int AnnounceRounds = 20;
constexpr int ByeRounds = 4;
constexpr uint32_t RoundGapMs = 100;
constexpr size_t MaxName = 20;
constexpr size_t MaxMessageText = 127;

std::u16string Cut(const std::u16string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

bool Within(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// The commands of one tick record: the first one's text runs to the first byte 1; each further one is the byte 1,
// its sequence and time (4 bytes each) and its text.
TickEntry EntryOf(const core::TickRecord& record) {
    TickEntry entry;
    std::string text = record.Text();
    if (text.empty()) return entry;
    size_t pos = 0;
    // Copies the text from pos up to the next byte 1 or the end and leaves pos on that byte, so
    // the loop below starts at a separator.
    auto textTo = [&](std::string& out) {
        size_t end = text.find('\x01', pos);
        if (end == std::string::npos) end = text.size();
        out = text.substr(pos, end - pos);
        pos = end;
    };
    TickCommand first{record.playerSequence, static_cast<int32_t>(record.time), {}};
    textTo(first.text);
    entry.commands.push_back(std::move(first));
    // Nine bytes are the separator, the sequence and the time. They are stepped over before the
    // next search, so a byte 1 inside the two numbers ends no text. With a first text "AB" the
    // separator is at 2, the sequence at 3, the time at 7 and the next text at 11. The texts hold
    // no byte 1 themselves, since HandleCommands refuses control bytes.
    while (pos + 9 <= text.size()) {
        TickCommand command;
        command.sequence = platform::LoadU32(reinterpret_cast<const uint8_t*>(text.data()) + pos + 1);
        command.time = static_cast<int32_t>(platform::LoadU32(reinterpret_cast<const uint8_t*>(text.data()) + pos + 5));
        pos += 9;
        textTo(command.text);
        entry.commands.push_back(std::move(command));
    }
    return entry;
}

// Both IP addresses with the same four address bytes, whatever their ports.
bool SameHost(const NetAddress& a, const NetAddress& b) {
    return IsIpAddress(a) && IsIpAddress(b) &&
           std::equal(a.bytes.begin() + 4, a.bytes.begin() + 8, b.bytes.begin() + 4);
}

std::string RawIntText(uint32_t value) {
    uint8_t bytes[4];
    platform::StoreU32(bytes, value);
    // The explicit length keeps zero bytes, at which a construction from a plain C string would
    // stop.
    return std::string(reinterpret_cast<const char*>(bytes), 4);
}

}  // namespace

TServer::TServer() : port_(this) {}

TServer::~TServer() {
    // The handlers use this object's tables: the thread ends before they go.
    Stop();
}

// ---- Lifecycle ----

void TServer::Started() {
    std::lock_guard lock(lock_);
    remote_.clear();
    computer_.clear();
    pending_.clear();
    recentJoins_.clear();
    // The history also marks the server as started: MessageReceived and TimerTick do nothing while
    // history_ is null, so it must exist before the first message is handled.
    history_ = std::make_unique<core::TTickHist>(core::SlotCount(HistoryRecords));
    history_->SetName("ServerTickHistory");
    std::mt19937 generator(std::random_device{}());
    // The seed goes to the clients with the options, so that they share one value, and serves as
    // the game's id in the answer to a query.
    seed_ = static_cast<uint32_t>(generator());
    optionsVersion_ = 1;
    reservedA_ = 1;
    SetState(ServerState::Lobby);
}

// Only a lobby says goodbye here; a running game is announced by AnnounceShutdown before the
// thread stops. The pause between rounds is taken without the lock.
void TServer::Stopped() {
    if (State() == ServerState::Lobby) {
        for (int round = 0; round < ByeRounds; ++round) {
            if (round > 0) platform::Sleep(RoundGapMs);
            std::lock_guard lock(lock_);
            for (const TClientInfo& client : remote_) SendBareStatus(client.address);
        }
    }
    std::lock_guard lock(lock_);
    history_.reset();
    remote_.clear();
}

void TServer::AnnounceShutdown() {
    {
        std::lock_guard lock(lock_);
        // ConnectedCount leaves computer players out, so a count of 1 or less means there is no
        // other human player to tell.
        if (State() != ServerState::Running || ConnectedCount() <= 1) return;
        // The host's own client counts as having answered from the start; otherwise the rounds
        // below would wait for it as well.
        if (ownIndex_ >= 0 && static_cast<size_t>(ownIndex_) < remote_.size()) {
            remote_[static_cast<size_t>(ownIndex_)].shutdownAcked = true;
        }
        RecomputeShutdownAcked();
    }
    // Ends early once HandleKeepAlive has seen the migrating flag from the last connected player.
    // The list of receivers is made anew each round, so those who have answered are not told
    // again.
    for (int round = 0; round < AnnounceRounds && !shutdownAcked_.load(); ++round) {
        std::vector<NetAddress> waiting;
        {
            std::lock_guard lock(lock_);
            for (const TClientInfo& client : remote_) {
                if (client.connected && !client.shutdownAcked) waiting.push_back(client.address);
            }
        }
        // Sent outside the lock: the acknowledgements arrive on the socket thread meanwhile.
        for (const NetAddress& address : waiting) Send(address, EmptyMessage{MultiMessageType::ServerGone});
        platform::Sleep(RoundGapMs);
    }
}

void TServer::RecomputeShutdownAcked() {
    // A player that is no longer connected cannot answer.
    bool all = std::all_of(remote_.begin(), remote_.end(),
                           [](const TClientInfo& c) { return !c.connected || c.shutdownAcked; });
    shutdownAcked_.store(all);
}

// ---- Sending ----

void TServer::Send(const NetAddress& address, const Message& message) {
    // MarkGone clears a player's address, so whatever is sent to a gone player ends here and the
    // loops over the table need not test for it.
    if (address.Family() == NoFamily) return;
    core::PacketBuffer packet;
    Encode(message, packet);
    port_->SendPacket(address, packet);
}

void TServer::SendToAll(const Message& message) {
    for (const TClientInfo& client : remote_) Send(client.address, message);
}

void TServer::SendBareStatus(const NetAddress& address) {
    Send(address, Status{});
}

// The versions tell the client whether its table and options are out of date, lastSetting and
// nextChat how far its own numbered messages were taken, and messageCount whether it lacks records
// it can ask for again.
void TServer::SendStatus(const TClientInfo& client) {
    Status status;
    status.member = 1;
    status.hostState = state_.load();
    status.tableVersion = tableVersion_;
    status.optionsVersion = optionsVersion_;
    // The period spans five ticks: 143 ms gives 28 ms per tick, rounded down.
    status.msPerTick = period_ / 5;
    status.connectedMask = PlayerMask();
    status.lastSetting = static_cast<int32_t>(client.lastSetting);
    status.messageCount = static_cast<int32_t>(client.messages.size());
    status.nextChat = client.nextChat;
    status.pause = pause_ ? 1 : 0;
    Send(client.address, status);
}

// A chat text starts with the seats it is meant for, then byte 1, then the words: "02", byte 1,
// "hi" reaches seats 0 and 2 and is shown as "hi". Chat without that separator has an empty prefix
// and reaches nobody. The other kinds go to every seat. The cut comes before the split, so the
// prefix counts towards the 127 characters.
void TServer::PostMessage(int32_t senderIndex, MessageKind kind, const std::u16string& text) {
    std::u16string whole = Cut(text, MaxMessageText);
    std::u16string prefix;
    std::u16string shown = whole;
    size_t split = whole.find(u'\x01');
    if (split != std::u16string::npos) {
        prefix = whole.substr(0, split);
        shown = whole.substr(split + 1);
    }
    for (size_t i = 0; i < remote_.size(); ++i) {
        TClientInfo& client = remote_[i];
        if (kind == MessageKind::Chat && prefix.find(static_cast<char16_t>(u'0' + i)) == std::u16string::npos) {
            continue;
        }
        if (client.messages.size() >= MessageRoom) {
            CountDrop(DropReason::MessageListFull);
            continue;
        }
        MessageRecord record;
        // The index is the record's place in this client's own list, and HandleMessageRequest
        // finds records by it. The same chat line can therefore have different indexes for
        // different clients.
        record.index = static_cast<int32_t>(client.messages.size());
        record.kind = static_cast<int32_t>(kind);
        record.sender = kind == MessageKind::Chat ? senderIndex : 0;
        record.text = shown;
        client.messages.push_back(record);
        Send(client.address, record);
    }
}

// ---- The table ----

int32_t TServer::IndexOfAddress(const NetAddress& address) const {
    for (size_t i = 0; i < remote_.size(); ++i) {
        if (SameAddress(remote_[i].address, address)) return static_cast<int32_t>(i);
    }
    return -1;
}

// Remote and computer players share one numbering, the remote ones first: with 3 remote players,
// computer_[1] has index 4. PlayerMask and SendPlayerTable count in the same order.
int32_t TServer::IndexOfId(int32_t playerId) const {
    for (size_t i = 0; i < remote_.size(); ++i) {
        if (remote_[i].playerId == playerId) return static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < computer_.size(); ++i) {
        if (computer_[i].playerId == playerId) return static_cast<int32_t>(remote_.size() + i);
    }
    return -1;
}

// The pointer leads into one of the two vectors and holds only until a player is added or removed.
TClientInfo* TServer::FindClient(int32_t playerId) {
    int32_t index = IndexOfId(playerId);
    if (index < 0) return nullptr;
    size_t i = static_cast<size_t>(index);
    return i < remote_.size() ? &remote_[i] : &computer_[i - remote_.size()];
}

// Tries sides upwards from 0 until no remote or computer player of the team has it: with sides 0
// and 2 taken the result is 1. The loop ends because the finite number of players can occupy only
// so many sides.
uint8_t TServer::FreePosition(uint8_t team) const {
    for (int side = 0;; ++side) {
        auto uses = [&](const TClientInfo& c) { return c.team == team && c.side == side; };
        if (std::none_of(remote_.begin(), remote_.end(), uses) &&
            std::none_of(computer_.begin(), computer_.end(), uses)) {
            return static_cast<uint8_t>(side);
        }
    }
}

int32_t TServer::ConnectedCount() const {
    return static_cast<int32_t>(
        std::count_if(remote_.begin(), remote_.end(), [](const TClientInfo& c) { return c.connected; }));
}

uint16_t TServer::PlayerMask() const {
    uint16_t mask = 0;
    size_t index = 0;
    for (const auto* list : {&remote_, &computer_}) {
        for (const TClientInfo& client : *list) {
            // The index also advances past players who are not connected, so a bit keeps its
            // seat's number: seats 0 and 2 connected and seat 1 gone give 5.
            if (client.connected && index < MaxPlayers) mask |= static_cast<uint16_t>(1u << index);
            ++index;
        }
    }
    return mask;
}

void TServer::AddComputerPlayer() {
    if (PlayerCount() >= MaxPlayers) return;
    TClientInfo player;
    // The counter is shared with AddPlayer, so computer and remote players draw their ids from one
    // sequence.
    player.playerId = static_cast<int16_t>(++joinCounter_);
    player.name = u"COMP" + platform::AnsiToUtf16(std::to_string(computer_.size()));
    player.team = 0;
    player.side = FreePosition(0);
    player.sideLock = 1;
    player.connected = true;
    computer_.push_back(std::move(player));
    ++tableVersion_;
}

void TServer::RemovePlayer(int32_t playerId) {
    for (size_t i = 0; i < remote_.size(); ++i) {
        if (remote_[i].playerId != playerId) continue;
        // Posted before the erase, while the name still exists and the removed player is still in
        // the list, so that it receives the record too. Removing a computer player posts nothing.
        PostMessage(0, MessageKind::Removed, remote_[i].name);
        remote_.erase(remote_.begin() + static_cast<ptrdiff_t>(i));
        ++tableVersion_;
        return;
    }
    for (size_t i = 0; i < computer_.size(); ++i) {
        if (computer_[i].playerId != playerId) continue;
        computer_.erase(computer_.begin() + static_cast<ptrdiff_t>(i));
        ++tableVersion_;
        return;
    }
}

void TServer::ResetSides() {
    for (size_t i = 0; i < remote_.size(); ++i) {
        remote_[i].team = 0;
        remote_[i].side = static_cast<uint8_t>(i);
        remote_[i].position = 0;
    }
    ++tableVersion_;
}

// Takes a player out of a game that has begun. The seat stays in the list, because commands carry
// the seat index and the later seats must not move. The message goes out while the address is
// still set, so the player itself is told as well. Once the address is cleared, its further
// datagrams count as coming from an unknown sender.
void TServer::MarkGone(TClientInfo& client, MessageKind kind) {
    PostMessage(0, kind, client.name);
    client.connected = false;
    client.gone = true;
    client.address = NetAddress{};
}

// ---- Receiving ----

void TServer::MessageReceived(const NetAddress& sender, const Message& message) {
    std::lock_guard lock(lock_);
    if (!history_) return;  // not started
    // These two members are the context of the message being handled: Current() and the handlers
    // use them, so they are meaningful only while this call runs.
    currentSender_ = sender;
    currentIndex_ = -1;
    MultiMessageType type = TypeOf(message);
    // These three types are answered before the sender is looked up, because it need not have a
    // seat yet.
    switch (type) {
        case MultiMessageType::ServerQuery: AnswerQuery(); return;
        case MultiMessageType::Join: HandleJoin(std::get<Join>(message)); return;
        case MultiMessageType::AskNames: SendPlayerNames(); return;
        default: break;
    }
    currentIndex_ = IndexOfAddress(sender);
    if (currentIndex_ < 0) {
        auto pending = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const TClientInfo& c) { return SameAddress(c.address, sender); });
        if (pending != pending_.end()) {
            if (!FromPendingSeat(static_cast<size_t>(pending - pending_.begin()), type)) return;
            // The new seat was appended by AddPlayer, so its index has to be looked up before the
            // keep-alive itself is dispatched.
            currentIndex_ = IndexOfAddress(sender);
        }
    }
    if (currentIndex_ < 0) {
        CountDrop(DropReason::UnknownSender);
        SendBareStatus(sender);
        return;
    }
    // Any message from a seated player that gets this far counts as a sign of life, even one that
    // Dispatch then drops. It is noted first, so handlers that measure silence see the sender as
    // present.
    Current().lastHeard = platform::GetTickCount();
    Dispatch(type, message);
}

// Works in two stages: the state's own messages first, then those accepted in the other states
// too. A break from the first switch leads to the second, while Migration returns from its own
// switch and never reaches it.
void TServer::Dispatch(MultiMessageType type, const Message& message) {
    ServerState state = State();
    switch (state) {
        case ServerState::Lobby:
            switch (type) {
                case MultiMessageType::AskPlayers: SendPlayerTable(); return;
                case MultiMessageType::AskOptions: SendOptions(); return;
                case MultiMessageType::Ready: HandleReady(std::get<Ready>(message)); return;
                case MultiMessageType::Setting: HandleSetting(std::get<Setting>(message)); return;
                default: break;
            }
            break;
        case ServerState::Running:
            switch (type) {
                case MultiMessageType::AskTicks: HandleTickRequest(std::get<AskTicks>(message)); return;
                case MultiMessageType::Commands: HandleCommands(std::get<Commands>(message)); return;
                case MultiMessageType::Speed: HandleSpeed(std::get<Speed>(message)); return;
                default: break;
            }
            break;
        case ServerState::Migration:
            // The take-over's own messages, and nothing else.
            switch (type) {
                case MultiMessageType::MigrationAnswer:
                    HandleMigrationAnswer(std::get<MigrationAnswer>(message));
                    return;
                case MultiMessageType::Vote: HandleMigrationVote(std::get<Vote>(message)); return;
                default: CountDrop(DropReason::WrongState); return;
            }
        default: break;
    }
    switch (type) {
        case MultiMessageType::KeepAlive: HandleKeepAlive(std::get<KeepAlive>(message)); return;
        case MultiMessageType::AskMessages: HandleMessageRequest(std::get<AskMessages>(message)); return;
        case MultiMessageType::Leave: HandleLeave(); return;
        case MultiMessageType::DropWaited: HandleDropWaited(std::get<DropWaited>(message)); return;
        case MultiMessageType::Chat: HandleChat(std::get<Chat>(message)); return;
        // Another state's message, or one that only a client takes.
        default: CountDrop(DropReason::WrongState); return;
    }
}

void TServer::TimerTick() {
    std::lock_guard lock(lock_);
    // True before Started has run and again after Stopped.
    if (!history_) return;
    switch (State()) {
        case ServerState::Lobby: DropSilentClients(); return;
        case ServerState::TeamSelection: PhaseTimer(2); return;
        case ServerState::Loading: PhaseTimer(3); return;
        case ServerState::Running: GameTimer(); return;
        case ServerState::Migration: MigrationTimer(); return;
        default: return;
    }
}

// ---- Handlers ----

void TServer::AnswerQuery() {
    // In the lobby the figures are the seats taken and the seats possible. Once the game has begun
    // they are the remote players still connected and the number of seats the game has.
    bool lobby = State() == ServerState::Lobby;
    ServerInfo info;
    info.players = static_cast<uint8_t>(lobby ? PlayerCount() : static_cast<size_t>(ConnectedCount()));
    info.maximum = static_cast<uint8_t>(lobby ? MaxPlayers : PlayerCount());
    info.gameName = platform::Utf8ToUtf16(platform::ComputerName());
    if (info.gameName.empty() && !remote_.empty()) info.gameName = remote_.front().name;
    info.gameName = Cut(info.gameName, MaxName);
    info.gameId = static_cast<int32_t>(seed_);
    Send(currentSender_, info);
}

// A join alone does not change the table, except for the host's own client. The joiner is put on
// the pending list and gets result 0, and its first keep-alive then seats it through
// FromPendingSeat. The others therefore hear nothing of a joiner that does not follow up.
void TServer::HandleJoin(const Join& join) {
    // The host's own client must be the first entry.
    if (remote_.empty() && !join.hostFlag) return;
    bool lobby = State() == ServerState::Lobby;
    // A client whose answer was lost sends its join again. It gets the same result without a
    // second entry, whether it is seated or still pending.
    if (lobby && IndexOfAddress(currentSender_) >= 0) {
        Send(currentSender_, JoinResult{0});
        return;
    }
    const bool pending = std::any_of(pending_.begin(), pending_.end(),
                                     [&](const TClientInfo& c) { return SameAddress(c.address, currentSender_); });
    if (lobby && pending) {
        Send(currentSender_, JoinResult{0});
        return;
    }
    // The results are 5 for another protocol version, 3 when the lobby is over, 1 when the table
    // is full and 2 when it is locked. The first that applies wins, so a client with another
    // version hears 5 even during a running game.
    uint8_t result = 0;
    if (join.version != ProtocolVersion) {
        result = 5;
    } else if (!lobby) {
        result = 3;
    } else if (PlayerCount() >= MaxPlayers) {
        result = 1;
    } else if (locked_) {
        result = 2;
    }
    if (result == 0) {
        TClientInfo client;
        client.address = currentSender_;
        // Until it is seated: the address it sent the join to.
        client.publicAddress = join.target;
        client.lastHeard = platform::GetTickCount();
        client.name = Cut(join.name, MaxName);
        if (remote_.empty()) {
            // The host's own client (the join carries the host flag) is seated at once.
            AddPlayer(std::move(client), join.target);
        } else {
            // A join over the limits gets no answer at all, not even a result code.
            if (!AdmitJoin()) return;
            pending_.push_back(std::move(client));
        }
    }
    Send(currentSender_, JoinResult{result});
}

// Limits how many joins are taken on. HandleJoin has already answered addresses that are seated or
// pending, so a repeat found here comes from an address that lost its place less than JoinGapMs
// after its join was admitted. A refused join is not recorded and so does not prolong the wait.
bool TServer::AdmitJoin() {
    const uint32_t now = platform::GetTickCount();
    // Expired entries go first, so the tests below see only joins younger than JoinGapMs. In this
    // list lastHeard is the time of the join.
    std::erase_if(recentJoins_,
                  [&](const TClientInfo& c) { return platform::TicksElapsed(c.lastHeard, now) >= JoinGapMs; });
    const bool again = std::any_of(recentJoins_.begin(), recentJoins_.end(),
                                   [&](const TClientInfo& c) { return SameAddress(c.address, currentSender_); });
    // Ports are ignored here, so several clients on one machine share the limit. SameHost is false
    // for IPX addresses, which leaves them to the other limits.
    const size_t fromAddress = static_cast<size_t>(std::count_if(
        pending_.begin(), pending_.end(), [&](const TClientInfo& c) { return SameHost(c.address, currentSender_); }));
    if (again || fromAddress >= PendingPerAddress || pending_.size() >= PendingRoom ||
        recentJoins_.size() >= PendingRoom * PendingPerAddress) {
        CountDrop(DropReason::JoinRateLimited);
        return false;
    }
    TClientInfo recent;
    recent.address = currentSender_;
    recent.lastHeard = now;
    recentJoins_.push_back(std::move(recent));
    return true;
}

// Returns true only when the sender has just been given a seat. Any message other than a leave or
// a keep-alive is dropped, and the joiner stays pending.
bool TServer::FromPendingSeat(size_t index, MultiMessageType type) {
    if (type == MultiMessageType::Leave) {
        // Gone before it was seated: nobody heard of it.
        const NetAddress sender = pending_[index].address;
        pending_.erase(pending_.begin() + static_cast<ptrdiff_t>(index));
        SendBareStatus(sender);
        return false;
    }
    if (type != MultiMessageType::KeepAlive) {
        CountDrop(DropReason::UnknownSender);
        return false;
    }
    // Taken off the pending list before the checks, so a refused joiner does not stay behind
    // there.
    TClientInfo client = std::move(pending_[index]);
    pending_.erase(pending_.begin() + static_cast<ptrdiff_t>(index));
    // The table may have filled, been locked or the game begun while it was pending: it is told it is no member.
    if (State() != ServerState::Lobby || PlayerCount() >= MaxPlayers || locked_) {
        CountDrop(DropReason::NotPermitted);
        SendBareStatus(client.address);
        return false;
    }
    // Until now publicAddress held the address the join was sent to. AddPlayer overwrites it with
    // the client's own address, so the target is copied out first.
    const NetAddress target = client.publicAddress;
    client.lastHeard = platform::GetTickCount();
    AddPlayer(std::move(client), target);
    return true;
}

void TServer::AddPlayer(TClientInfo client, const NetAddress& joinTarget) {
    client.playerId = static_cast<int16_t>(++joinCounter_);
    client.publicAddress = client.address;
    client.addressText = AddressText(client.address, true);
    client.team = 0;
    client.side = FreePosition(0);
    client.connected = true;
    remote_.push_back(std::move(client));
    // The own client joined through 127.0.0.1; the others reach the host at the address this joiner sent to.
    if (remote_.size() > 1 && static_cast<size_t>(ownIndex_) < remote_.size()) {
        // Only the four address bytes change; the host keeps its own port. An ownIndex_ of -1
        // becomes a huge number in the comparison above and skips this.
        NetAddress& own = remote_[static_cast<size_t>(ownIndex_)].publicAddress;
        if (IsIpAddress(own) && IsIpAddress(joinTarget)) {
            std::copy(joinTarget.bytes.begin() + 4, joinTarget.bytes.begin() + 8, own.bytes.begin() + 4);
        }
    }
    // Posted after the player was appended, so the newcomer gets the record of its own joining
    // too.
    PostMessage(0, MessageKind::Joined, remote_.back().name);
    ++tableVersion_;
}

// A pending joiner's lastHeard stays at the time of its join, so this measures how long the first
// keep-alive has been outstanding.
void TServer::ExpirePendingSeats() {
    const uint32_t now = platform::GetTickCount();
    // Freed without a word: the others never heard of it.
    std::erase_if(pending_,
                  [&](const TClientInfo& c) { return platform::TicksElapsed(c.lastHeard, now) > PendingSeatMs; });
}

void TServer::HandleKeepAlive(const KeepAlive& keepAlive) {
    TClientInfo& client = Current();
    // What the client reports here is what the host acts on later: the versions decide in
    // HandleReady whether the game can start, loaded and teamDone end the phases in PhaseTimer,
    // and the backlog can hold the game back in GameTimer.
    client.heldTableVersion = keepAlive.tableVersion;
    client.heldOptionsVersion = keepAlive.optionsVersion;
    client.shownTableVersion = keepAlive.shownTableVersion;
    client.loaded = keepAlive.loaded;
    client.teamDone = keepAlive.teamDone;
    client.backlog = keepAlive.backlog;
    // The flag is the client's answer to ServerGone. When the last connected player has set it,
    // AnnounceShutdown stops repeating itself.
    if (keepAlive.migrating) {
        client.shutdownAcked = true;
        RecomputeShutdownAcked();
    }
    SendStatus(client);
}

void TServer::SendPlayerTable() {
    Players players;
    players.tableVersion = tableVersion_;
    players.count = static_cast<uint8_t>(std::min(PlayerCount(), MaxPlayers));
    // The table names the receiver's own seat, so it is made for the current sender alone and
    // cannot be shared between clients.
    players.ownIndex = static_cast<uint8_t>(currentIndex_);
    size_t index = 0;
    for (const auto* list : {&remote_, &computer_}) {
        for (const TClientInfo& client : *list) {
            if (index >= MaxPlayers) break;
            PlayerEntry& e = players.entries[index++];
            e.address = client.publicAddress;
            CopySeat(client, e);
            e.id = client.playerId;
            e.computer = list == &computer_ ? 1 : 0;
        }
    }
    Send(currentSender_, players);
}

void TServer::SendOptions() {
    Options options;
    options.optionsVersion = optionsVersion_;
    options.mapName = mapName_;
    options.seed = static_cast<int32_t>(seed_);
    options.locked = locked_;
    for (size_t i = 0; i < mapParams_.size(); ++i) options.mapParams[i] = static_cast<int8_t>(mapParams_[i]);
    options.teamLocation = teamLocation_;
    Send(currentSender_, options);
}

void TServer::SendPlayerNames() {
    std::u16string names;
    for (const TClientInfo& client : remote_) names += client.name + u"\r";
    // Each name ends with a carriage return, and the whole is cut to 255 characters, so the last
    // name of a long list may be incomplete.
    Send(currentSender_, Names{Cut(names, 255)});
}

void TServer::HandleReady(const Ready& ready) {
    if (currentIndex_ != ownIndex_) {
        CountDrop(DropReason::NotPermitted);
        return;
    }
    // A silent seat holds no start back: it times out now, as it would after LobbySilenceMs.
    const uint32_t now = platform::GetTickCount();
    // After an erase the next seat moves to index i, so i advances only past seats that stay.
    for (size_t i = 0; i < remote_.size();) {
        if (static_cast<int32_t>(i) == currentIndex_ ||
            platform::TicksElapsed(remote_[i].lastHeard, now) <= ReadySilenceMs) {
            ++i;
            continue;
        }
        std::u16string name = remote_[i].name;
        remote_.erase(remote_.begin() + static_cast<ptrdiff_t>(i));
        // The sender's seat moves down when an earlier one goes: from 2 to 1, for example. Without
        // this, currentIndex_ would name another player.
        if (static_cast<int32_t>(i) < currentIndex_) --currentIndex_;
        ++tableVersion_;
        PostMessage(0, MessageKind::TimedOut, name);
    }
    for (TClientInfo& client : remote_) client.loaded = 0;
    // The game starts only when every seat holds the newest table and options and also shows that
    // table. A seat timed out above has just raised the table version, so this message then starts
    // nothing, and the ready has to be sent again once the rest have caught up.
    bool current = std::all_of(remote_.begin(), remote_.end(), [&](const TClientInfo& c) {
        return c.heldTableVersion == tableVersion_ && c.shownTableVersion == tableVersion_ &&
               c.heldOptionsVersion == optionsVersion_;
    });
    if (!current) return;
    SetState(ready.value == 0 ? ServerState::Loading : ServerState::Running);
    speed_ = 35;
}

// The host's own client may set everything. The others may change only what concerns their own
// seat or team, within the ranges given here. The map, its parameters, the lock, removals and
// computer players (fields 10 to 14) fall to the default and are refused.
bool TServer::SettingAllowed(const Setting& s, const TClientInfo& sender) {
    if (currentIndex_ == ownIndex_) return true;
    DropReason refused = DropReason::None;
    switch (s.field) {
        case 0: break;
        case 1: refused = Within(s.value, 0, 3) ? DropReason::None : DropReason::RefusedValue; break;
        case 2: refused = Within(s.value, 0, 8) ? DropReason::None : DropReason::RefusedValue; break;
        case 3: {
            bool self = s.targetId == 0 || s.targetId == -1 || s.targetId == sender.playerId;
            // The cast turns -1 into 255, which stands for the next free side.
            uint8_t side = static_cast<uint8_t>(s.secondValue);
            if (!self) {
                refused = DropReason::NotPermitted;
            } else if (!Within(s.value, 0, 8) || !(side <= 11 || side == 255)) {
                refused = DropReason::RefusedValue;
            }
            break;
        }
        case 5: refused = Within(s.value, 0, 8) ? DropReason::None : DropReason::RefusedValue; break;
        case 6: break;
        case 7:
        case 8: refused = Within(s.value, 0, 1) ? DropReason::None : DropReason::RefusedValue; break;
        case 9:
            if (s.value != sender.team) refused = DropReason::NotPermitted;
            break;
        default: refused = DropReason::NotPermitted; break;
    }
    if (refused == DropReason::None) return true;
    CountDrop(refused);
    return false;
}

void TServer::HandleSetting(const Setting& s) {
    TClientInfo& sender = Current();
    // Settings are taken strictly in order, so a repeated one is dropped and not applied twice.
    // The status returns lastSetting, which shows the client what has arrived.
    if (s.sequence != sender.lastSetting + 1) {
        CountDrop(DropReason::OutOfSequence);
        return;
    }
    // A refused setting still uses up its number: the client moves on to the next.
    sender.lastSetting = s.sequence;
    if (!SettingAllowed(s, sender)) return;

    // Comparing the versions afterwards shows which data changed. Only the sender is sent it at
    // once; the others notice the new version in their next status.
    int32_t tableBefore = tableVersion_;
    int32_t optionsBefore = optionsVersion_;
    NetAddress senderAddress = currentSender_;
    ApplySetting(s);
    // A sender that removed itself has nothing left to be told.
    currentIndex_ = IndexOfAddress(senderAddress);
    if (currentIndex_ < 0) return;
    if (optionsVersion_ != optionsBefore) SendOptions();
    if (tableVersion_ != tableBefore) {
        // Runs before the table is sent, so that the sender gets the values as shared.
        // ApplySetting has already raised the version for them.
        ShareSide(s);
        SendPlayerTable();
    }
}

void TServer::ApplySetting(const Setting& s) {
    TClientInfo& sender = Current();
    // The version rises only for a real change, so setting the same value again makes no client
    // fetch the table anew.
    auto set = [&](uint8_t& field, uint8_t value) {
        if (field == value) return;
        field = value;
        ++tableVersion_;
    };
    uint8_t low = static_cast<uint8_t>(s.value);
    switch (s.field) {
        case 0: {
            std::u16string name = Cut(s.text, MaxName);
            if (name != sender.name) {
                sender.name = name;
                ++tableVersion_;
            }
            return;
        }
        case 1: set(sender.nation, low); return;
        case 2: set(sender.position, low); return;
        case 3: {
            // Target 0 or -1 is the sender itself. For -1, ShareSide also makes the sender adopt
            // the values of the side it moves to.
            TClientInfo* target = s.targetId == 0 || s.targetId == -1 ? &sender : FindClient(s.targetId);
            if (!target) return;
            uint8_t team = low;
            uint8_t side = static_cast<uint8_t>(s.secondValue);
            if (side == 255) side = FreePosition(team);
            if (target->team == team && target->side == side) return;
            target->team = team;
            target->side = side;
            ++tableVersion_;
            return;
        }
        case 5: set(sender.colour, low); return;
        case 6: set(sender.field6, low); return;
        case 7: set(sender.sideLock, low); return;
        case 8: set(sender.ready, low); return;
        case 9: {
            // Teams 1 to 8 map to entries 0 to 7; team 0 has no location.
            if (!Within(s.value, 1, 8)) return;
            bool changed = false;
            uint8_t& location = teamLocation_[static_cast<size_t>(s.value - 1)];
            if (location != static_cast<uint8_t>(s.secondValue)) {
                location = static_cast<uint8_t>(s.secondValue);
                changed = true;
            }
            // The nation and position of every remote player in the team are cleared, even when
            // the location stayed the same; changed only records whether anything differed.
            for (TClientInfo& client : remote_) {
                if (client.team != s.value) continue;
                changed = changed || client.nation != 0 || client.position != 0;
                client.nation = 0;
                client.position = 0;
            }
            if (changed) {
                ++tableVersion_;
                ++optionsVersion_;
            }
            return;
        }
        case 10:
            if (s.text != mapName_) {
                ResetSides();
                mapName_ = s.text;
                ++optionsVersion_;
            }
            return;
        case 11:
            // The range test comes first, so an index outside 0 to 29 never reaches the array.
            if (!Within(s.value, 0, 29) || mapParams_[static_cast<size_t>(s.value)] == s.secondValue) return;
            mapParams_[static_cast<size_t>(s.value)] = s.secondValue;
            ++optionsVersion_;
            if (s.value == 27 || s.value == 28) ++tableVersion_;
            return;
        case 12:
            if (locked_ != low) {
                locked_ = low;
                ++optionsVersion_;
            }
            return;
        case 13: RemovePlayer(s.value); return;
        case 14: AddComputerPlayer(); return;
        default: return;
    }
}

// Keeps players on the same team and side alike in nation, position, colour and field6. Normally
// the sender's values go to the others. In a take-over the sender first adopts those of the first
// player found there: if seats 0 and 3 are on the side, it takes seat 0's values and then hands
// them to seat 3.
void TServer::ShareSide(const Setting& s) {
    TClientInfo& sender = Current();
    bool takeOver = s.field == 3 && s.targetId == -1;
    for (size_t i = 0; i < remote_.size(); ++i) {
        if (static_cast<int32_t>(i) == currentIndex_) continue;
        TClientInfo& other = remote_[i];
        if (other.team != sender.team || other.side != sender.side) continue;
        TClientInfo& from = takeOver ? other : sender;
        TClientInfo& to = takeOver ? sender : other;
        to.nation = from.nation;
        to.position = from.position;
        to.colour = from.colour;
        to.field6 = from.field6;
        // Once the sender has taken the values over, the others of the side already agree with it.
        if (takeOver) takeOver = false;
    }
}

void TServer::DropSilentClients() {
    ExpirePendingSeats();
    uint32_t now = platform::GetTickCount();
    for (size_t i = 0; i < remote_.size();) {
        if (platform::TicksElapsed(remote_[i].lastHeard, now) <= LobbySilenceMs) {
            ++i;
            continue;
        }
        // The name is copied because the erase destroys it. The message follows the erase, so it
        // goes to the remaining players and not to the silent one.
        std::u16string name = remote_[i].name;
        remote_.erase(remote_.begin() + static_cast<ptrdiff_t>(i));
        ++tableVersion_;
        PostMessage(0, MessageKind::TimedOut, name);
    }
}

// In the lobby the seat disappears and the later ones move up. In a running game it stays and is
// marked gone, so the seat numbers hold. In the other states nothing changes, and the sender only
// gets the bare status.
void TServer::HandleLeave() {
    NetAddress sender = currentSender_;
    if (State() == ServerState::Lobby) {
        PostMessage(0, MessageKind::Left, Current().name);
        remote_.erase(remote_.begin() + currentIndex_);
        currentIndex_ = -1;
        ++tableVersion_;
    } else if (State() == ServerState::Running) {
        MarkGone(Current(), MessageKind::Left);
    }
    SendBareStatus(sender);
}

void TServer::HandleDropWaited(const DropWaited& drop) {
    ServerState state = State();
    // The request names the state its sender saw. If the host has moved on since, the players
    // waited for then are not those the rules below would pick, so nobody is dropped.
    if (drop.hostState != static_cast<uint8_t>(state)) {
        CountDrop(DropReason::WrongState);
        return;
    }
    uint32_t now = platform::GetTickCount();
    for (TClientInfo& client : remote_) {
        if (client.gone) continue;
        bool waited = false;
        if (state == ServerState::TeamSelection) waited = !client.teamDone;
        if (state == ServerState::Loading) waited = !client.loaded;
        // A running game waits for two kinds of player: the silent, and those who answer but have
        // been behind for too long. A behindSince of 0 means not behind.
        if (state == ServerState::Running) {
            waited = platform::TicksElapsed(client.lastHeard, now) > DropSilenceMs ||
                     (client.behindSince != 0 && platform::TicksElapsed(client.behindSince, now) > DropSilenceMs);
        }
        if (waited) MarkGone(client, MessageKind::Dropped);
    }
}

// Serves both the team selection (2) and loading (3). Here a 1 in the status means the player is
// done, whereas in GameTimer it means the player is waited for. Gone players count as done, so
// dropping the last one waited for lets the game go on at the next timer tick.
void TServer::PhaseTimer(uint8_t subType) {
    WaitStatus status;
    status.subType = subType;
    bool all = true;
    for (size_t i = 0; i < remote_.size() && i < MaxPlayers; ++i) {
        const TClientInfo& c = remote_[i];
        bool done = c.gone || (subType == 2 ? c.teamDone != 0 : c.loaded != 0);
        status.players[i] = done ? 1 : 0;
        all = all && done;
    }
    SendToAll(status);
    if (all) SetState(ServerState::Running);
}

void TServer::GameTimer() {
    uint32_t now = platform::GetTickCount();
    WaitStatus status;
    status.subType = 4;
    bool waiting = false;
    bool behind = false;
    for (size_t i = 0; i < remote_.size(); ++i) {
        TClientInfo& c = remote_[i];
        if (c.gone) continue;
        bool waitedFor = platform::TicksElapsed(c.lastHeard, now) >= WaitSilenceMs;
        // The limit is one and a half times the speed, rounded down: at speed 35 a backlog of 52
        // counts as behind. This stops new ticks at once, but the player is shown as waited for
        // only after WaitSilenceMs.
        if (c.backlog >= speed_ * 3 / 2) {
            behind = true;
            // A time of 0 means "not behind": a clock reading of 0 counts from 1 ms later.
            if (c.behindSince == 0) c.behindSince = now != 0 ? now : 1;
            // Holding the game back as long as a silent player would have it waited for: the players see it too.
            waitedFor = waitedFor || platform::TicksElapsed(c.behindSince, now) >= WaitSilenceMs;
        } else {
            c.behindSince = 0;
        }
        if (waitedFor) {
            waiting = true;
            if (i < MaxPlayers) status.players[i] = 1;
        }
    }
    // Once more after the wait: the players learn that nobody is waited for any longer.
    if (waiting || waitSent_) SendToAll(status);
    waitSent_ = waiting;
    // One silent or lagging player, or the pause, holds back new ticks for everyone, which keeps
    // the players together.
    if (!waiting && !behind && !pause_) CommitTicks();
}

void TServer::HandleCommands(const Commands& commands) {
    TClientInfo& client = Current();
    uint32_t count = SequenceCount(commands.sequence);
    // The expected number goes through SequenceCount as well, so both sides of the comparison are
    // reduced in the same way when the count runs over.
    if (count != SequenceCount(client.acceptedCommands + 1)) {
        CountDrop(DropReason::OutOfSequence);
        return;
    }
    // Byte 1 separates the commands of a tick, so a text containing it would be split wrongly by
    // EntryOf. The cast keeps characters above 127 from being negative where char is signed, which
    // would make them fail the test.
    if (std::any_of(commands.text.begin(), commands.text.end(), [](char c) { return static_cast<uint8_t>(c) < 32; })) {
        CountDrop(DropReason::ControlByteInCommand);
        return;
    }
    client.acceptedCommands = count;
    // The player bits are the sender's own, whatever it wrote.
    uint32_t sequence = MakeSequence(currentIndex_, count);
    uint32_t time = static_cast<uint32_t>(commands.time);
    core::TTickHist& history = *history_;
    // A new tick is opened when there is none yet, when the newest has already been sent (its flag
    // is set by SendTicks), or when this text would bring it to the size limit.
    bool fresh = history.Count() == 0;
    if (!fresh) {
        const core::TickRecord& newest = history.Get(history.Count() - 1);
        fresh = newest.flag != 0 || newest.textLength + commands.text.size() >= TickTextLimit;
    }
    if (fresh) {
        // The record at position i is tick baseTick_ + i: with base 100 and 50 records the new one
        // is 150. When Add returns true the base moves up by one, which keeps that relation.
        if (history.Add(baseTick_ + history.Count(), sequence, time, commands.text)) ++baseTick_;
        return;
    }
    core::TickRecord& newest = history.Get(history.Count() - 1);
    if (newest.textLength == 0) {
        // An empty tick not yet sent: the command becomes its first.
        newest.playerSequence = sequence;
        newest.time = time;
        newest.SetText(commands.text);
        return;
    }
    newest.SetText(newest.Text() + '\x01' + RawIntText(sequence) + RawIntText(time) + commands.text);
}

void TServer::CommitTicks() {
    core::TTickHist& history = *history_;
    // The sum is the first tick that does not exist yet. Ticks without commands are added as empty
    // ones up to the end of this commit, because the players need every tick to go on, including
    // those in which nothing happens.
    while (baseTick_ + history.Count() <= nextCommitTick_ + TicksPerCommit - 1) {
        if (history.Add(baseTick_ + history.Count(), 0, 0, "")) ++baseTick_;
    }
    for (const TClientInfo& client : remote_) {
        if (!client.gone) SendTicks(client, nextCommitTick_, nextCommitTick_ + TicksPerCommit - 1);
    }
    nextCommitTick_ += TicksPerCommit;
}

void TServer::SendTicks(const TClientInfo& client, int32_t first, int32_t last) {
    core::TTickHist& history = *history_;
    // The range is limited to the ticks still held; a request reaching further back starts at the
    // oldest one.
    first = std::max(first, baseTick_);
    last = std::min(last, baseTick_ + history.Count() - 1);
    int32_t tick = first;
    while (tick <= last) {
        Ticks ticks;
        ticks.firstTick = tick;
        size_t bytes = 0;
        while (tick <= last) {
            core::TickRecord& record = history.Get(tick - baseTick_);
            TickEntry entry = EntryOf(record);
            size_t size = TickEntryBytes(entry);
            // The first entry goes in whatever its size. Otherwise an entry above the limit would
            // leave the packet empty and the outer loop would never advance.
            if (!ticks.entries.empty() && bytes + size > MaxTickEntryBytes) break;
            // From here on HandleCommands adds nothing to this tick, so a client that asks for it
            // again gets the same commands as the others did.
            record.flag = 1;
            bytes += size;
            ticks.entries.push_back(std::move(entry));
            ++tick;
        }
        Send(client.address, ticks);
    }
}

void TServer::HandleTickRequest(const AskTicks& ask) {
    if (history_->Count() == 0) return;
    // Computed in 64 bits, so that the largest 32-bit tick number does not overflow. With lastTick
    // 41 and nextCommitTick_ 50, ticks 42 to 49 are sent; a start outside the committed ticks held
    // is ignored.
    int64_t from = static_cast<int64_t>(ask.lastTick) + 1;
    if (from < baseTick_ || from > static_cast<int64_t>(nextCommitTick_) - 1) return;
    SendTicks(Current(), static_cast<int32_t>(from), nextCommitTick_ - 1);
}

void TServer::HandleSpeed(const Speed& speed) {
    if (currentIndex_ != ownIndex_) {
        CountDrop(DropReason::NotPermitted);
        return;
    }
    // The speed is in ticks per second and moves by 10 per step. From 35 one step up gives 45 and
    // a period of 111 ms; the limits 10 and 1000 give 500 ms and 5 ms.
    speed_ = std::clamp(speed_ + 10 * speed.step, 10, 1000);
    // 1000 / (speed / 5), to the nearest millisecond.
    period_ = static_cast<uint32_t>((5000 + speed_ / 2) / speed_);
    SetTimerPeriod(period_);
}

void TServer::HandleChat(const Chat& chat) {
    TClientInfo& client = Current();
    if (chat.index != client.nextChat) {
        CountDrop(DropReason::OutOfSequence);
        return;
    }
    // The number is used up by pause commands as well, since they travel as chat.
    ++client.nextChat;
    if (chat.text == u"#PAUSE#" || chat.text == u"#UNPAUSE#") {
        bool pause = chat.text == u"#PAUSE#";
        // Only a change is sent to all. A player who misses that datagram still finds the pause in
        // the next status.
        if (pause != pause_) {
            pause_ = pause;
            SendToAll(PauseState{static_cast<uint8_t>(pause ? 1 : 0)});
        }
        return;
    }
    PostMessage(currentIndex_, MessageKind::Chat, chat.text);
}

void TServer::HandleMessageRequest(const AskMessages& ask) {
    const TClientInfo& client = Current();
    // An index equal to the list's size is valid and sends nothing. With 7 records, a request from
    // 5 sends records 5 and 6.
    if (ask.firstMissing < 0 || static_cast<size_t>(ask.firstMissing) > client.messages.size()) {
        CountDrop(DropReason::BadMessageIndex);
        return;
    }
    for (size_t i = static_cast<size_t>(ask.firstMissing); i < client.messages.size(); ++i) {
        if (client.messages[i].kind == static_cast<int32_t>(MessageKind::Placeholder)) continue;
        Send(client.address, client.messages[i]);
    }
}

// ---- The process's host ----

// A host still there ends with its socket thread, without announcing anything (the process ends).
HostSlot::~HostSlot() = default;

bool HostSlot::Launch(TServer& server, bool fixedPort, bool passive) {
    return server.Create(fixedPort, passive, TServer::PeriodMs);
}

// With a host already there, an ordinary start counts as successful and a migrated one as failed.
// An ordinary host asks for the fixed port; a migrated one does not, and starts passive.
bool HostSlot::Open(bool migrated, DatagramPort* sendThrough) {
    {
        std::lock_guard lock(lock_);
        if (server_) return !migrated;
        server_ = std::make_unique<TServer>();
        // Set before the launch, because the thread may send as soon as it runs.
        if (sendThrough) server_->SetPort(sendThrough);
        if (Launch(*server_, !migrated, migrated)) {
            joinAddress_ = server_->LocalAddress();
            return true;
        }
    }
    // Reached only when the launch failed. The block above has ended by then, since Stop takes
    // lock_ itself.
    Stop();
    return false;
}

bool HostSlot::Start() {
    return Open(false, nullptr);
}

bool HostSlot::StartMigrated(DatagramPort* sendThrough) {
    return Open(true, sendThrough);
}

// The server is moved out under the lock, so from then on the other members find none, and the
// announcement, which can take about 2 s, does not block them. A second Stop finds nothing and
// returns.
void HostSlot::Stop() {
    std::unique_ptr<TServer> server;
    {
        std::lock_guard lock(lock_);
        server = std::move(server_);
    }
    if (!server) return;
    // Announced while the socket thread still runs, because the players' answers arrive on it.
    if (server->StartedFlag() && server->Running()) server->AnnounceShutdown();
    server->Stop();
}

// The lock is held while the work runs, so Stop cannot take the server away in the middle of it.
bool HostSlot::With(const std::function<void(TServer&)>& work) {
    std::lock_guard lock(lock_);
    if (!server_) return false;
    work(*server_);
    return true;
}

bool HostSlot::Exists() {
    std::lock_guard lock(lock_);
    return server_ != nullptr;
}

// The lock is released on return, so the pointer holds only until the next Stop. Use With where
// another thread may stop the host.
TServer* HostSlot::Current() {
    std::lock_guard lock(lock_);
    return server_.get();
}

// Stop does not clear this address, so after a stop it is still that of the last host launched.
NetAddress HostSlot::JoinAddress() {
    std::lock_guard lock(lock_);
    return joinAddress_;
}

HostSlot& ProcessHost() {
    // Made at the first call. The free functions below all act on this one slot.
    static HostSlot slot;
    return slot;
}

bool StartServer() {
    return ProcessHost().Start();
}

void StopServer() {
    ProcessHost().Stop();
}

bool StartMigratedServer(DatagramPort* sendThrough) {
    return ProcessHost().StartMigrated(sendThrough);
}

TServer* CurrentServer() {
    return ProcessHost().Current();
}

NetAddress ServerJoinAddress() {
    return ProcessHost().JoinAddress();
}

}  // namespace net
