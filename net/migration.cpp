#include "net/migration.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/tmutex.h"
#include "net/multi.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace net {

namespace {

using Hold = core::TMutexHold;

constexpr int32_t MigratedSpeed = 35;

bool IsPlayerIndex(int64_t index) {
    return index >= 0 && index < static_cast<int64_t>(MaxPlayers);
}

}  // namespace

int32_t ElectHost(const std::array<ElectionEntry, MaxPlayers>& entries) {
    int32_t best = -1;
    int32_t bestTicks = 0;
    int32_t bestAnswers = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ElectionEntry& e = entries[i];
        // Only an entry above the best so far takes its place: of equal ones the lowest index stays.
        if (e.nextTick > bestTicks || (e.nextTick == bestTicks && e.answers > bestAnswers)) {
            best = static_cast<int32_t>(i);
            bestTicks = e.nextTick;
            bestAnswers = e.answers;
        }
    }
    return best;
}

// ---- The client ----

std::array<ElectionEntry, MaxPlayers> TMulti::Election() const {
    Hold lock(connectionLock_);
    return election_;
}

int32_t TMulti::ElectedIndex() const {
    Hold lock(connectionLock_);
    return electedIndex_;
}

void TMulti::BeginMigration(bool oldHostLeft) {
    // A repeated message 17: the keep-alive acknowledges it again.
    if (migrating_.load()) {
        SendKeepAlive();
        return;
    }
    int32_t local = 0;
    {
        Hold lock(settingsLock_);
        local = game_.localIndex;
    }
    const uint32_t host = hostPlayerIndex_.load();
    const bool localIsHost = static_cast<uint32_t>(local) == host;
    // The own host is the one that leaves.
    if (localIsHost && oldHostLeft) {
        SetConnected(false);
        return;
    }
    const bool hostExists = hostSlot_->Exists();
    TREV_ASSERT(localIsHost || !hostExists, "host migration: a host on a machine that is not the host");
    const uint32_t now = Now();
    {
        Hold lock(connectionLock_);
        election_ = {};
        electedIndex_ = -1;
        electionChanged_ = now;
    }
    // Whether it left or fell silent, the old host's player is never elected: a silent one may be gone for good.
    lostHostIndex_.store(static_cast<int32_t>(host));
    if (oldHostLeft && host < MaxPlayers) {
        Hold lock(settingsLock_);
        game_.players[host].present = 0;
        game_.players[host].publicAddress = NetAddress{};
    }
    migrationStart_.store(now);
    migrating_.store(true);
    // Its migrating flag acknowledges message 17 to the leaving host.
    SendKeepAlive();
    if (hostExists) {
        // The host's own machine: its host becomes a candidate with its whole history.
        hostSlot_->With([](TServer& server) { server.SetState(ServerState::Migration); });
        return;
    }
    if (!hostSlot_->StartMigrated(port_ ? port_ : client_.get())) return;
    migratedHostStarted_.store(true);
    TakeOverHistory(oldHostLeft);
}

void TMulti::TakeOverHistory(bool oldHostLeft) {
    const MultiGame game = Game();
    const int32_t count = std::clamp<int32_t>(game.playerCount, 0, static_cast<int32_t>(MaxPlayers));
    // The computer players come after the remote ones in every numbering; the trailing run of them goes into the
    // host's list of computer players, which it never waits for.
    int32_t firstComputer = count;
    while (firstComputer > 0 && game.players[static_cast<size_t>(firstComputer - 1)].computer) --firstComputer;
    std::vector<TClientInfo> remote;
    std::vector<TClientInfo> computer;
    for (int32_t i = 0; i < count; ++i) {
        const MultiPlayer& player = game.players[static_cast<size_t>(i)];
        TClientInfo client;
        client.connected = player.present != 0;
        client.gone = !client.connected;
        // As the host keeps them: a player that is gone has no address.
        if (client.connected) client.address = player.publicAddress;
        client.publicAddress = player.publicAddress;
        client.addressText = AddressText(player.publicAddress, true);
        CopySeat(player, client);
        client.playerId = player.playerId;
        client.acceptedCommands = static_cast<uint32_t>(player.lastSequence);
        (i < firstComputer ? remote : computer).push_back(std::move(client));
    }
    Hold lock(commandLock_);
    const int32_t last = lastReceivedTick_.load();
    const int32_t base = last - commandsHist_.Count() + 1;
    hostSlot_->With([&](TServer& server) {
        server.TakeOver(commandsHist_, base, last, oldHostLeft, std::move(remote), std::move(computer), game.localIndex,
                        static_cast<int32_t>(hostPlayerIndex_.load()));
        // What comes for the candidate reaches it through this client (ForwardToHost); its own socket takes nothing.
        server.SetTimerEnabled(true);
    });
}

namespace {

// What a client sends to its host; a client takes none of it.
bool IsForHost(MultiMessageType type) {
    switch (type) {
        case MultiMessageType::ServerQuery:
        case MultiMessageType::KeepAlive:
        case MultiMessageType::Join:
        case MultiMessageType::AskNames:
        case MultiMessageType::AskPlayers:
        case MultiMessageType::AskOptions:
        case MultiMessageType::AskTicks:
        case MultiMessageType::AskMessages:
        case MultiMessageType::Leave:
        case MultiMessageType::Ready:
        case MultiMessageType::DropWaited:
        case MultiMessageType::Setting:
        case MultiMessageType::Chat:
        case MultiMessageType::Commands:
        case MultiMessageType::Speed:
        case MultiMessageType::MigrationAnswer:
        case MultiMessageType::Vote: return true;
        default: return false;
    }
}

}  // namespace

bool TMulti::ForwardToHost(const NetAddress& sender, MultiMessageType type, const Message& message) {
    if (!migratedHostStarted_.load() || !IsForHost(type)) return false;
    // The host's own checks of the sender apply as to a datagram of its own socket.
    hostSlot_->With([&](TServer& server) { server.Receive(sender, message); });
    return true;
}

void TMulti::HandleHostLost() {
    BeginMigration(false);
    // Forwarded once: the players it did not reach directly hear it from here.
    SendHostLost();
}

void TMulti::SendHostLost() {
    std::vector<NetAddress> players;
    {
        Hold lock(settingsLock_);
        for (int32_t i = 0; i < game_.playerCount && i < static_cast<int32_t>(MaxPlayers); ++i) {
            players.push_back(game_.players[static_cast<size_t>(i)].publicAddress);
        }
    }
    for (const NetAddress& address : players) Send(address, EmptyMessage{MultiMessageType::HostLost});
}

bool TMulti::HostWaitedFor() const {
    const uint32_t host = hostPlayerIndex_.load();
    Hold lock(settingsLock_);
    return host < MaxPlayers && game_.players[host].waitedFor != 0;
}

void TMulti::WaitWindowDrop(uint8_t reason) {
    // The migration replaces the host already; a host lost sent now would start another at the machines that follow
    // the new one.
    if (migrating_.load()) return;
    if (reason == static_cast<uint8_t>(ServerState::Running) && HostWaitedFor()) {
        SendHostLost();
    } else {
        DropWaitedPlayers(reason);
    }
}

void TMulti::DispatchMigrating(const NetAddress& sender, MultiMessageType type, const Message& message) {
    switch (type) {
        case MultiMessageType::Candidate: HandleCandidate(sender, std::get<Candidate>(message)); return;
        case MultiMessageType::ServerGone: BeginMigration(true); return;
        case MultiMessageType::Ticks:
        case MultiMessageType::WaitStatus: {
            bool fromElected = false;
            {
                Hold lock(connectionLock_);
                fromElected =
                    electedIndex_ >= 0 && SameAddress(sender, election_[static_cast<size_t>(electedIndex_)].address);
            }
            if (!fromElected) break;
            // The datagram itself is not taken: the next ones are.
            FollowElected();
            return;
        }
        default: break;
    }
    drops_.Add(DropReason::OutOfTurn);
}

void TMulti::HandleCandidate(const NetAddress& sender, const Candidate& candidate) {
    // Reading the datagram refuses an index outside the players; a message handed in otherwise is checked the same.
    if (!IsPlayerIndex(candidate.index)) {
        drops_.Add(DropReason::BadField);
        return;
    }
    {
        Hold lock(settingsLock_);
        const MultiPlayer& player = game_.players[static_cast<size_t>(candidate.index)];
        // A candidate is a player of the game, speaking from that player's own endpoint, and not the lost host.
        if (candidate.index >= game_.playerCount || !player.present || !SameAddress(player.publicAddress, sender) ||
            candidate.index == lostHostIndex_.load()) {
            drops_.Add(DropReason::NotPermitted);
            return;
        }
    }
    if (static_cast<int64_t>(candidate.nextTick) >
        static_cast<int64_t>(lastReceivedTick_.load()) + 1 + CandidateTickWindow) {
        drops_.Add(DropReason::ImplausibleTick);
        return;
    }
    {
        Hold lock(connectionLock_);
        election_[static_cast<size_t>(candidate.index)] = ElectionEntry{candidate.answers, candidate.nextTick, sender};
    }
    int32_t held = 0;
    {
        Hold lock(chatLock_);
        held = static_cast<int32_t>(messages_.size());
    }
    Send(sender, MigrationAnswer{lastReceivedTick_.load(), chatAcknowledged_.load(), held});
}

void TMulti::FollowElected() {
    int32_t elected = -1;
    {
        Hold lock(connectionLock_);
        elected = electedIndex_;
        hostAddress_ = election_[static_cast<size_t>(elected)].address;
    }
    hostPlayerIndex_.store(static_cast<uint32_t>(elected));
    // This machine's candidate lost (or the host it was, when a message 32 made it one).
    hostSlot_->With([](TServer& server) { server.SetState(ServerState::Off); });
    hostSlot_->Stop();
    migratedHostStarted_.store(false);
    {
        // The frame's reading of the message records is past before the records of the new host come.
        Hold lock(chatLock_);
    }
    lastFromHost_.store(Now());
    migrating_.store(false);
}

void TMulti::ElectionTimer() {
    const uint32_t now = Now();
    int32_t local = 0;
    {
        Hold lock(settingsLock_);
        local = game_.localIndex;
    }
    int32_t best = -1;
    NetAddress address;
    {
        Hold lock(connectionLock_);
        best = ElectHost(election_);
        if (best != electedIndex_) {
            electedIndex_ = best;
            electionChanged_ = now;
            return;
        }
        if (best < 0 || best != local || platform::TicksElapsed(electionChanged_, now) <= ElectionStableMs) return;
        address = election_[static_cast<size_t>(best)].address;
    }
    { Hold lock(chatLock_); }
    // This machine's candidate has stayed chosen: it becomes the host.
    if (!hostSlot_->With([](TServer& server) { server.SetElected(true); })) return;
    {
        Hold lock(connectionLock_);
        hostAddress_ = address;
    }
    hostPlayerIndex_.store(static_cast<uint32_t>(best));
    lastFromHost_.store(now);
    migrating_.store(false);
}

// ---- The candidate host ----

void TServer::TakeOver(const core::TTickHist& history, int32_t baseTick, int32_t nextCommitTick, bool oldHostLeft,
                       std::vector<TClientInfo> remote, std::vector<TClientInfo> computer, int32_t ownIndex,
                       int32_t oldHostIndex) {
    std::lock_guard lock(lock_);
    TREV_ASSERT(history_ != nullptr, "host migration: the candidate host has not started");
    TREV_ASSERT(history.Count() == 0 || history.Get(0).tick == baseTick,
                "host migration: the history does not begin with the base tick");
    history_->Clear();
    for (int32_t i = 0; i < history.Count(); ++i) {
        const core::TickRecord& record = history.Get(i);
        history_->Add(record.tick, record.playerSequence, record.time, record.Text());
        // Every client holds this tick or asks for it: nothing more goes into it.
        history_->Get(history_->Count() - 1).flag = 1;
    }
    baseTick_ = baseTick;
    nextCommitTick_ = nextCommitTick;
    oldHostLeft_ = oldHostLeft;
    remote_ = std::move(remote);
    computer_ = std::move(computer);
    ownIndex_ = ownIndex;
    oldHostIndex_ = oldHostIndex;
    speed_ = MigratedSpeed;
    elected_.store(false);
    SetState(ServerState::Migration);
}

int32_t TServer::CandidateAnswers() const {
    return static_cast<int32_t>(
        std::count_if(remote_.begin(), remote_.end(), [](const TClientInfo& c) { return c.countsForCandidate; }));
}

void TServer::MigrationTimer() {
    auto nameOf = [&](int32_t index) -> std::u16string {
        if (index < 0) return {};
        const size_t i = static_cast<size_t>(index);
        if (i < remote_.size()) return remote_[i].name;
        if (i - remote_.size() < computer_.size()) return computer_[i - remote_.size()].name;
        return {};
    };
    if (elected_.load()) {
        if (oldHostLeft_) PostMessage(0, MessageKind::Left, nameOf(oldHostIndex_));
        PostMessage(0, MessageKind::NewHost, nameOf(ownIndex_));
        elected_.store(false);
        SetState(ServerState::Running);
        return;
    }
    SendToAll(Candidate{ownIndex_, CandidateAnswers(), nextCommitTick_});
}

void TServer::HandleMigrationAnswer(const MigrationAnswer& answer) {
    TClientInfo& client = Current();
    // The count pads the player's list, which holds at most its room.
    if (answer.recordCount < 0 || static_cast<size_t>(answer.recordCount) > MessageRoom || answer.ackedChat < 0) {
        CountDrop(DropReason::BadField);
        return;
    }
    // Every candidate's message is answered; the first answer counts.
    if (client.answeredCandidate) return;
    client.answeredCandidate = true;
    client.countsForCandidate = true;
    client.nextChat = answer.ackedChat;
    while (client.messages.size() < static_cast<size_t>(answer.recordCount)) {
        MessageRecord placeholder;
        placeholder.index = static_cast<int32_t>(client.messages.size());
        placeholder.kind = static_cast<int32_t>(MessageKind::Placeholder);
        client.messages.push_back(placeholder);
    }
}

void TServer::HandleMigrationVote(const Vote& vote) {
    TClientInfo& client = Current();
    if (!client.answeredCandidate) return;
    client.countsForCandidate = vote.index == ownIndex_;
}

}  // namespace net
