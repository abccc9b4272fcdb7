#include "net/sock_thread.h"

#include <algorithm>
#include <array>
#include <climits>
#include <exception>

#include "engine/pending_errors.h"
#include "net/net_ports.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace net {

TSockThread::TSockThread() = default;

TSockThread::~TSockThread() {
    Stop();
}

bool TSockThread::Create(bool fixedPort, bool passive, uint32_t periodMs) {
    TREV_ASSERT(!thread_.joinable(), "socket thread created twice");
    NetPorts ports = CurrentNetPorts();
    requestedPort_ = fixedPort ? ports.hostPort : 0;
    udpBroadcast_ = ports.broadcast;
    periodMs_.store(periodMs);
    receiveEnabled_.store(!passive);
    timerEnabled_.store(!passive);
    {
        std::lock_guard lock(stateLock_);
        reported_ = false;
        running_.store(true);
    }
    thread_ = std::thread([this] { Execute(); });
    std::unique_lock lock(stateLock_);
    stateChanged_.wait(lock, [this] { return reported_; });
    return started_.load();
}

void TSockThread::Stop() {
    if (!thread_.joinable()) return;
    TREV_ASSERT(thread_.get_id() != std::this_thread::get_id(), "socket thread stopped from itself");
    stopEvent_.Set();
    thread_.join();
    // Closed only once the thread has ended, so that no send meets a descriptor the system has given to another.
    udp_.Close();
}

void TSockThread::Wake() {
    wakeRequested_.store(true);
    wakeEvent_.Set();
}

void TSockThread::Poke() {
    std::unique_lock lock(stateLock_);
    if (!running_.load()) return;
    TREV_ASSERT(thread_.get_id() != std::this_thread::get_id(), "socket thread poked from itself");
    uint64_t ticket = ++pokesAsked_;
    wakeEvent_.Set();
    stateChanged_.wait(lock, [&] { return pokesSeen_ >= ticket || !running_.load(); });
}

void TSockThread::SendTo(const NetAddress& address, std::span<const uint8_t> bytes) {
    bytesSent_.fetch_add(static_cast<int32_t>(bytes.size()));
    packetsSent_.fetch_add(1);
    // An IPX address is never sent: there is no IPX socket.
    if (IsIpAddress(address)) udp_.SendTo(ToEndpoint(address), bytes);
}

void TSockThread::Broadcast(std::span<const uint8_t> bytes) {
    SendTo(ipxBroadcast_, bytes);
    SendTo(udpBroadcast_, bytes);
}

void TSockThread::SendPacket(const NetAddress& address, core::PacketBuffer& packet) {
    core::SealPacket(packet);
    SendTo(address, packet.Datagram());
}

void TSockThread::BroadcastPacket(core::PacketBuffer& packet) {
    core::SealPacket(packet);
    Broadcast(packet.Datagram());
}

void TSockThread::Execute() {
    bool opened = false;
    try {
        if (udp_.Open(requestedPort_)) {
            opened = true;
            ownPort_ = udp_.BoundPort();
            localAddress_ = IpAddress({127, 0, 0, 1}, requestedPort_);
        }
        if (!opened) {
            // Nothing to work with: wait for Stop, answering pokes, and end.
            failed_.store(true);
            ReportState();
            for (;;) {
                platform::WaitResult woke = platform::SocketWait(nullptr, stopEvent_, wakeEvent_, -1);
                if (woke.first) break;
                if (woke.second) wakeEvent_.Take();
                // Every poke counted so far set the event before this wake-up, or sets it again.
                std::lock_guard lock(stateLock_);
                pokesSeen_ = pokesAsked_;
                stateChanged_.notify_all();
            }
        } else {
            Started();
            started_.store(true);
            ReportState();
            WaitLoop();
        }
    } catch (const std::exception& e) {
        engine::ThreadErrors().Set(engine::ThreadErrorSlot::Multiplayer, e.what());
    } catch (...) {
        engine::ThreadErrors().Set(engine::ThreadErrorSlot::Multiplayer, "Unknown exception on the socket thread");
    }
    if (opened) {
        try {
            Stopped();
        } catch (const std::exception& e) {
            engine::ThreadErrors().Set(engine::ThreadErrorSlot::Multiplayer, e.what());
        } catch (...) {
            engine::ThreadErrors().Set(engine::ThreadErrorSlot::Multiplayer, "Unknown exception on the socket thread");
        }
    }
    std::lock_guard lock(stateLock_);
    running_.store(false);
    reported_ = true;
    stateChanged_.notify_all();
}

void TSockThread::ReportState() {
    std::lock_guard lock(stateLock_);
    reported_ = true;
    stateChanged_.notify_all();
}

void TSockThread::WaitLoop() {
    bool ticked = false;
    uint32_t lastTick = 0;
    for (;;) {
        uint64_t asked;
        {
            std::lock_guard lock(stateLock_);
            asked = pokesAsked_;
        }
        // The clock is read after the pokes: a poke asked before this point sees the time its asker set.
        uint32_t now = platform::GetTickCount();
        uint32_t elapsed = platform::TicksElapsed(lastTick, now);
        uint32_t period = periodMs_.load();
        bool due = !ticked || elapsed >= period;
        if (wakeRequested_.exchange(false)) due = true;
        if (due) {
            lastTick = now;
            ticked = true;
            if (timerEnabled_.load()) TimerTick();
        }
        {
            std::lock_guard lock(stateLock_);
            pokesSeen_ = std::max(pokesSeen_, asked);
            stateChanged_.notify_all();
        }
        // After a tick only a look: the next pass measures the period afresh (the tick may have taken a while).
        int timeout = 0;
        if (!due) timeout = static_cast<int>(std::min<uint32_t>(period - elapsed, INT_MAX));
        platform::WaitResult woke = platform::SocketWait(&udp_, stopEvent_, wakeEvent_, timeout);
        if (woke.first) return;
        // A wake asks through its flag, looked at in the next pass; a poke only makes the pass happen.
        if (woke.second) wakeEvent_.Take();
        if (woke.socketReady) DrainSocket();
    }
}

void TSockThread::DrainSocket() {
    std::array<uint8_t, MaxDatagramBytes> buffer;
    bool counted = false;
    for (;;) {
        platform::ReceiveResult got = udp_.ReceiveFrom(buffer);
        if (got.status == platform::ReceiveStatus::Empty) return;
        if (!counted) {
            dataWakeups_.fetch_add(1);
            counted = true;
        }
        packetsReceived_.fetch_add(1);
        // A failed receive is counted and not dispatched; the next wake-up tries again.
        if (got.status == platform::ReceiveStatus::Failed) return;
        bytesReceived_.fetch_add(static_cast<int32_t>(got.size));
        // Built from the number fields only, so the bytes that carry nothing are zero.
        NetAddress sender = FromEndpoint(got.sender);
        if (receiveEnabled_.load()) {
            DatagramReceived(sender, got.size,
                             std::span<const uint8_t>(buffer.data(), std::min(got.size, MaxDatagramBytes)));
        }
    }
}

}  // namespace net
