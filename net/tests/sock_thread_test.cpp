// Socket threads on loopback: sealed packets both ways with exact counters, a burst in one wake-up, a datagram past
// the receive buffer, the timer on a fake clock (also across the wrap of the tick count), a port already taken, the
// stop order, an exception on the thread, and a broadcast kept on 127.0.0.1. Every datagram goes to 127.0.0.1 and a
// port the system chose; every wait is bounded.
#include "net/sock_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/mp_containers.h"
#include "engine/pending_errors.h"
#include "net/net_ports.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "platform/udp_socket.h"
#include "shell/message_loop.h"

namespace net {
namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine; a run that needs it has failed anyway.
constexpr auto Patience = 20s;
const std::array<uint8_t, 4> Loopback = {127, 0, 0, 1};

struct Received {
    NetAddress sender;
    size_t length = 0;
    std::vector<uint8_t> bytes;
    uint32_t wakeup = 0;
};

// Notes ticks and datagrams in order; the hooks run on the socket thread outside the note lock.
class RecordingThread : public TSockThread {
public:
    ~RecordingThread() override { Stop(); }

    // Waits until the condition holds (checked under the note lock); false when patience runs out.
    bool WaitFor(const std::function<bool()>& condition) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, Patience, condition);
    }
    int Ticks() {
        std::lock_guard lock(mutex);
        return ticks;
    }

    std::function<void()> onTick;
    std::function<void(const Received&)> onDatagram;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> log;
    std::vector<Received> received;
    int ticks = 0;
    bool stoppedRan = false;

protected:
    void DatagramReceived(const NetAddress& sender, size_t length, std::span<const uint8_t> bytes) override {
        Received got{sender, length, std::vector<uint8_t>(bytes.begin(), bytes.end()), DataWakeups()};
        if (onDatagram) onDatagram(got);
        std::lock_guard lock(mutex);
        log.push_back("datagram");
        received.push_back(std::move(got));
        changed.notify_all();
    }
    void TimerTick() override {
        if (onTick) onTick();
        std::lock_guard lock(mutex);
        log.push_back("tick");
        ++ticks;
        changed.notify_all();
    }
    void Stopped() override {
        // Long enough that a Stop which did not wait would return before it.
        std::this_thread::sleep_for(50ms);
        std::lock_guard lock(mutex);
        stoppedRan = true;
        changed.notify_all();
    }
};

NetAddress LoopbackOf(const TSockThread& thread) {
    return IpAddress(Loopback, thread.OwnPort());
}

// A packet of `length` payload bytes counting up from `first`.
core::PacketBuffer PacketOf(uint8_t type, size_t length, uint8_t first) {
    core::PacketBuffer packet;
    core::ClearPacket(packet);
    packet.SetMessageType(type);
    for (size_t i = 0; i < length; ++i) packet.bytes[core::PacketBuffer::HeaderSize + i] = uint8_t(first + i);
    packet.SetWritePosition(static_cast<uint32_t>(core::PacketBuffer::HeaderSize + length));
    return packet;
}

bool IsSealed(const std::vector<uint8_t>& datagram) {
    core::PacketBuffer packet;
    if (datagram.size() > core::PacketBuffer::MaxDatagram) return false;
    std::copy(datagram.begin(), datagram.end(), packet.bytes.begin());
    return core::CheckPacket(packet, static_cast<int64_t>(datagram.size()));
}

class SockThreadTest : public ::testing::Test {
protected:
    void SetUp() override { engine::ThreadErrors().Clear(); }
    void TearDown() override { engine::ThreadErrors().Clear(); }
};

TEST_F(SockThreadTest, TwoThreadsExchangeSealedPacketsAndCountThemExactly) {
    RecordingThread a, b;
    // b answers every datagram to its sender with a packet of its own.
    int replies = 0;
    b.onDatagram = [&](const Received& got) {
        core::PacketBuffer reply = PacketOf(2, 1 + replies % 7, uint8_t(replies));
        ++replies;
        b.SendPacket(got.sender, reply);
    };
    ASSERT_TRUE(a.Create(false, false, 100));
    ASSERT_TRUE(b.Create(false, false, 100));
    ASSERT_NE(a.OwnPort(), b.OwnPort());

    constexpr int Count = 100;
    int64_t bytesA = 0, bytesB = 0;
    std::vector<std::vector<uint8_t>> sentA;
    for (int i = 0; i < Count; ++i) {
        core::PacketBuffer packet = PacketOf(1, size_t(i * 6 % 600), uint8_t(i));
        a.SendPacket(LoopbackOf(b), packet);
        sentA.emplace_back(packet.Datagram().begin(), packet.Datagram().end());
        bytesA += int64_t(packet.Datagram().size());
        bytesB += 8 + 1 + i % 7;
        // One at a time: no socket buffer can overflow, however slowly the other side runs.
        ASSERT_TRUE(a.WaitFor([&] { return a.received.size() == size_t(i + 1); })) << "reply " << i;
    }
    ASSERT_TRUE(b.WaitFor([&] { return b.received.size() == size_t(Count); }));

    EXPECT_EQ(a.PacketsSent(), Count);
    EXPECT_EQ(a.BytesSent(), bytesA);
    EXPECT_EQ(b.PacketsReceived(), Count);
    EXPECT_EQ(b.BytesReceived(), bytesA);
    EXPECT_EQ(b.PacketsSent(), Count);
    EXPECT_EQ(b.BytesSent(), bytesB);
    EXPECT_EQ(a.PacketsReceived(), Count);
    EXPECT_EQ(a.BytesReceived(), bytesB);

    std::lock_guard lockA(a.mutex), lockB(b.mutex);
    for (int i = 0; i < Count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.received[i].bytes, sentA[i]) << "in sending order, byte for byte";
        EXPECT_TRUE(IsSealed(a.received[i].bytes));
        EXPECT_EQ(a.received[i].bytes[8], uint8_t(i));
        // The sender's address is the same 16 bytes each time, so a table lookup finds the stored one.
        EXPECT_TRUE(SameAddress(b.received[i].sender, b.received[0].sender));
    }
    EXPECT_TRUE(SameAddress(b.received[0].sender, LoopbackOf(a)));
    EXPECT_TRUE(SameAddress(a.received[0].sender, LoopbackOf(b)));
}

TEST_F(SockThreadTest, ABurstIsDrainedInOneWakeupInSendingOrder) {
    RecordingThread receiver;
    // While the gate is shut a tick holds the socket thread, so the burst is waiting in full when it looks.
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool holding = false, inTick = false;
    receiver.onTick = [&] {
        std::unique_lock lock(gateLock);
        inTick = true;
        gateChanged.notify_all();
        gateChanged.wait_for(lock, Patience, [&] { return !holding; });
        inTick = false;
    };
    ASSERT_TRUE(receiver.Create(false, false, 100000));
    ASSERT_TRUE(receiver.WaitFor([&] { return receiver.ticks == 1; }));
    {
        std::lock_guard lock(gateLock);
        holding = true;
    }
    receiver.Wake();
    {
        std::unique_lock lock(gateLock);
        ASSERT_TRUE(gateChanged.wait_for(lock, Patience, [&] { return inTick; }));
    }
    platform::UdpSocket sender;
    ASSERT_TRUE(sender.Open(0));
    const std::vector<std::string> words = {"first", "second", "third"};
    for (const std::string& word : words) {
        ASSERT_TRUE(sender.SendTo({Loopback, receiver.OwnPort()},
                                  std::span(reinterpret_cast<const uint8_t*>(word.data()), word.size())));
    }
    {
        std::lock_guard lock(gateLock);
        holding = false;
        gateChanged.notify_all();
    }
    ASSERT_TRUE(receiver.WaitFor([&] { return receiver.received.size() == 3; }));

    std::lock_guard lock(receiver.mutex);
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(std::string(receiver.received[i].bytes.begin(), receiver.received[i].bytes.end()), words[i]);
        EXPECT_EQ(receiver.received[i].wakeup, receiver.received[0].wakeup) << words[i] << ": in the same wake-up";
        EXPECT_TRUE(SameAddress(receiver.received[i].sender, IpAddress(Loopback, sender.BoundPort())));
    }
}

TEST_F(SockThreadTest, ADatagramPastTheBufferKeepsItsSizeAndItsFirstBytes) {
    RecordingThread receiver;
    ASSERT_TRUE(receiver.Create(false, false, 100));
    std::vector<uint8_t> big(2500);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    platform::UdpSocket sender;
    ASSERT_TRUE(sender.Open(0));
    ASSERT_TRUE(sender.SendTo({Loopback, receiver.OwnPort()}, big));
    ASSERT_TRUE(receiver.WaitFor([&] { return receiver.received.size() == 1; }));

    std::lock_guard lock(receiver.mutex);
    EXPECT_EQ(receiver.received[0].length, 2500u);
    EXPECT_EQ(receiver.received[0].bytes, std::vector<uint8_t>(big.begin(), big.begin() + 2000));
    EXPECT_EQ(receiver.BytesReceived(), 2500);
    EXPECT_EQ(receiver.PacketsReceived(), 1);
}

TEST_F(SockThreadTest, TheTimerRunsStartToStartOnTheFakeClockAcrossTheWrap) {
    // The second start wraps the tick count between the first and the second tick.
    for (uint32_t start : {1000u, 0xFFFFFFFFu - 100u}) {
        SCOPED_TRACE(start);
        platform::FakeClock clock(start);
        platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
        RecordingThread thread;
        // The second tick takes 40 ms of the clock: the period counts from its start, not its end.
        int calls = 0;  // on the socket thread only
        thread.onTick = [&] {
            if (++calls == 2) clock.Advance(40);
        };
        ASSERT_TRUE(thread.Create(false, false, 150));

        platform::UdpSocket sender;
        ASSERT_TRUE(sender.Open(0));
        const uint8_t hello[] = {'h', 'i'};
        ASSERT_TRUE(sender.SendTo({Loopback, thread.OwnPort()}, hello));
        ASSERT_TRUE(thread.WaitFor([&] { return thread.received.size() == 1; }));
        {
            std::lock_guard lock(thread.mutex);
            EXPECT_EQ(thread.log, (std::vector<std::string>{"tick", "datagram"})) << "the first tick comes at once";
        }

        clock.Advance(149);
        thread.Poke();
        EXPECT_EQ(thread.Ticks(), 1) << "149 ms";
        clock.Advance(1);
        thread.Poke();
        EXPECT_EQ(thread.Ticks(), 2) << "150 ms";
        clock.Advance(109);
        thread.Poke();
        EXPECT_EQ(thread.Ticks(), 2) << "299 ms";
        clock.Advance(1);
        thread.Poke();
        EXPECT_EQ(thread.Ticks(), 3) << "300 ms, 150 after the slow tick's start";

        clock.Advance(60);
        thread.Wake();
        ASSERT_TRUE(thread.WaitFor([&] { return thread.ticks == 4; })) << "a wake ticks at once";
        clock.Advance(149);
        thread.Poke();
        EXPECT_EQ(thread.Ticks(), 4) << "the period starts again at the wake";
        clock.Advance(1);
        thread.Poke();
        EXPECT_EQ(thread.Ticks(), 5);
        thread.Stop();
    }
}

TEST_F(SockThreadTest, APassiveThreadCountsButCallsNothingUntilEnabled) {
    RecordingThread thread;
    ASSERT_TRUE(thread.Create(false, true, 150));
    platform::UdpSocket sender;
    ASSERT_TRUE(sender.Open(0));
    const uint8_t hello[] = {1, 2, 3};
    ASSERT_TRUE(sender.SendTo({Loopback, thread.OwnPort()}, hello));
    // The count grows on the socket thread; look until it shows.
    for (auto until = std::chrono::steady_clock::now() + Patience;
         thread.PacketsReceived() == 0 && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(1ms);
    }
    thread.Poke();
    EXPECT_EQ(thread.PacketsReceived(), 1);
    EXPECT_EQ(thread.BytesReceived(), 3);
    {
        std::lock_guard lock(thread.mutex);
        EXPECT_TRUE(thread.log.empty());
    }

    thread.SetTimerEnabled(true);
    thread.SetReceiveEnabled(true);
    thread.Wake();
    ASSERT_TRUE(thread.WaitFor([&] { return thread.ticks == 1; }));
    ASSERT_TRUE(sender.SendTo({Loopback, thread.OwnPort()}, hello));
    ASSERT_TRUE(thread.WaitFor([&] { return thread.received.size() == 1; }));
}

TEST_F(SockThreadTest, APortAlreadyTakenFailsAndAFreeOneIsTheLocalAddress) {
    platform::UdpSocket holder;
    ASSERT_TRUE(holder.Open(0));
    const uint16_t taken = holder.BoundPort();
    {
        ScopedNetPorts ports({taken, IpAddress(Loopback, taken)});
        RecordingThread thread;
        EXPECT_FALSE(thread.Create(true, false, 150));
        EXPECT_TRUE(thread.FailedFlag());
        EXPECT_FALSE(thread.StartedFlag());
        thread.Poke();
        thread.Stop();
        EXPECT_FALSE(thread.Running());
        std::lock_guard lock(thread.mutex);
        EXPECT_TRUE(thread.log.empty());
        EXPECT_FALSE(thread.stoppedRan) << "a thread that never started does not stop";
    }

    // The port once its holder lets go: the thread binds it and names it in its local address.
    holder.Close();
    ScopedNetPorts ports({taken, IpAddress(Loopback, taken)});
    RecordingThread thread;
    ASSERT_TRUE(thread.Create(true, false, 150));
    EXPECT_TRUE(thread.StartedFlag());
    EXPECT_FALSE(thread.FailedFlag());
    EXPECT_EQ(thread.OwnPort(), taken);
    EXPECT_TRUE(SameAddress(thread.LocalAddress(), IpAddress(Loopback, taken)));
}

TEST_F(SockThreadTest, StopReturnsOnlyAfterStopped) {
    RecordingThread thread;
    ASSERT_TRUE(thread.Create(false, false, 100));
    EXPECT_TRUE(thread.Running());
    thread.Stop();
    EXPECT_FALSE(thread.Running());
    {
        std::lock_guard lock(thread.mutex);
        EXPECT_TRUE(thread.stoppedRan);
    }
    thread.Stop();  // a second time does nothing
}

TEST_F(SockThreadTest, AnExceptionOnTheThreadEndsItAndTheMessageLoopRaisesIt) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"the system's error", [] { throw platform::Error("tick fault"); }, "tick fault"},
        {"a library error", [] { throw std::out_of_range("vector index"); }, "vector index"},
        {"not an exception class", [] { throw 42; }, "Unknown exception on the socket thread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ThreadErrors().Clear();
        RecordingThread thread;
        std::atomic<bool> armed{false};
        thread.onTick = [&] {
            if (armed.load()) c.fault();
        };
        ASSERT_TRUE(thread.Create(false, false, 100000));
        ASSERT_TRUE(thread.WaitFor([&] { return thread.ticks == 1; }));
        armed.store(true);
        thread.Wake();
        ASSERT_TRUE(thread.WaitFor([&] { return thread.stoppedRan; })) << "Stopped runs after the fault";
        thread.Stop();
        EXPECT_FALSE(thread.Running());
        EXPECT_EQ(engine::ThreadErrors().Get(engine::ThreadErrorSlot::Multiplayer), c.text);
        try {
            shell::RunMessageLoop(nullptr);
            ADD_FAILURE() << "the loop raised nothing";
        } catch (const platform::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Multiplayer fatal error:  " + c.text);
        }
    }
}

TEST_F(SockThreadTest, ABroadcastReachesTheSocketOnTheBroadcastPort) {
    platform::UdpSocket listener;
    ASSERT_TRUE(listener.Open(0));
    ScopedNetPorts ports({0, IpAddress(Loopback, listener.BoundPort())});
    RecordingThread thread;
    ASSERT_TRUE(thread.Create(false, false, 100));
    core::PacketBuffer packet = PacketOf(9, 20, 0);
    thread.BroadcastPacket(packet);
    // Counted twice: once for the IPX broadcast, which has no socket to go out on.
    EXPECT_EQ(thread.PacketsSent(), 2);
    EXPECT_EQ(thread.BytesSent(), 2 * 28);

    platform::SocketEvent never, neither;
    ASSERT_TRUE(platform::SocketWait(&listener, never, neither, 20000).socketReady);
    std::array<uint8_t, 100> buffer{};
    platform::ReceiveResult got = listener.ReceiveFrom(buffer);
    ASSERT_EQ(got.status, platform::ReceiveStatus::Datagram);
    EXPECT_EQ(got.size, 28u);
    EXPECT_TRUE(IsSealed(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 28)));
    EXPECT_EQ(got.sender, (platform::Ipv4Endpoint{Loopback, thread.OwnPort()}));

    // An IPX address is counted and not sent.
    thread.SendTo(IpxAddress({0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, listener.BoundPort()), packet.Datagram());
    EXPECT_EQ(thread.PacketsSent(), 3);
}

}  // namespace
}  // namespace net
