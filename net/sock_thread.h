// The socket thread: every network endpoint (the host and the client) is one. It owns a UDP socket, receives its
// datagrams and runs the endpoint's periodic work, so that all of an endpoint's protocol handling runs on this one
// thread: `DatagramReceived` and `TimerTick` are never called at the same time.
//
// The wait loop sleeps in one poll over the socket and two events (stop, and wake). The timer is measured from the
// start of one tick to the start of the next on the system tick count, wrap-safe; the first tick comes at once, and
// `Wake` runs it at once and starts the period again. A burst of datagrams is drained in one wake-up, in arrival
// order. IPX does not exist here: the IPX socket is always absent, so a thread whose UDP port is taken fails.
//
// An exception leaving a handler would end the program; the thread catches every one, stores its text in the
// multiplayer slot of the pending thread errors (which the message loop raises), leaves the loop and calls `Stopped`.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

#include "core/mp_containers.h"
#include "net/datagram_port.h"
#include "net/net_address.h"
#include "platform/udp_socket.h"

namespace net {

class TSockThread : public DatagramPort {
public:
    // At most this many bytes of a datagram are taken; its real size is still passed on.
    static constexpr size_t MaxDatagramBytes = 2000;

    TSockThread();
    TSockThread(const TSockThread&) = delete;
    TSockThread& operator=(const TSockThread&) = delete;
    // Stops a thread still running; an endpoint stops its thread in its own destructor, while its handlers can
    // still run.
    ~TSockThread() override;

    // Starts the thread: the socket on the host port of NetPorts with the fixed-port flag, else on one the system
    // chooses; receiving and the timer are off when passive. Returns once the thread has started (true) or failed,
    // that is found no socket (false; the thread then waits for Stop).
    bool Create(bool fixedPort, bool passive, uint32_t periodMs);
    // Ends the loop and returns once the thread has ended (after `Stopped`). Any thread but the socket thread itself
    // may call it, more than once.
    void Stop();
    // Runs the timer work at once and starts the period again. Any thread.
    void Wake();
    // Wakes the loop to look at the clock without running the timer, and returns once it has (tests step the period
    // with a fake clock). Not on the socket thread.
    void Poke();

    // Counts the datagram, then sends it on the UDP socket for an IP address; anything else is not sent. Errors are
    // not reported. Any thread.
    void SendTo(const NetAddress& address, std::span<const uint8_t> bytes);
    // To the IPX broadcast address (counted, never sent), then to the broadcast address of NetPorts.
    void Broadcast(std::span<const uint8_t> bytes);
    // Seals the packet and sends its datagram.
    void SendPacket(const NetAddress& address, core::PacketBuffer& packet) override;
    void BroadcastPacket(core::PacketBuffer& packet);

    bool StartedFlag() const { return started_.load(); }
    bool FailedFlag() const { return failed_.load(); }
    // True from Create until the thread body has ended (on Stop, or after an error).
    bool Running() const { return running_.load(); }
    // 127.0.0.1 with the requested port (the host port, or 0 when the system chose).
    const NetAddress& LocalAddress() const { return localAddress_; }
    // The port the system bound.
    uint16_t OwnPort() const { return ownPort_; }
    uint32_t TimerPeriod() const { return periodMs_.load(); }
    // A new period, measured from the last tick. Any thread.
    void SetTimerPeriod(uint32_t periodMs) { periodMs_.store(periodMs); }
    void SetReceiveEnabled(bool on) { receiveEnabled_.store(on); }
    void SetTimerEnabled(bool on) { timerEnabled_.store(on); }

    // Only grow; the statistics overlay reads them from another thread.
    int32_t BytesSent() const { return bytesSent_.load(); }
    int32_t BytesReceived() const { return bytesReceived_.load(); }
    int32_t PacketsSent() const { return packetsSent_.load(); }
    int32_t PacketsReceived() const { return packetsReceived_.load(); }
    // Wake-ups that found datagrams waiting (a burst is drained in one).
    uint32_t DataWakeups() const { return dataWakeups_.load(); }

protected:
    // One received datagram: `length` is its real size, `bytes` its first min(length, MaxDatagramBytes) bytes.
    virtual void DatagramReceived(const NetAddress& sender, size_t length, std::span<const uint8_t> bytes) = 0;
    virtual void TimerTick() {}
    // On the socket thread, once before the loop and once after it.
    virtual void Started() {}
    virtual void Stopped() {}

private:
    void Execute();
    void WaitLoop();
    void DrainSocket();
    void ReportState();

    platform::UdpSocket udp_;
    platform::SocketEvent stopEvent_;
    platform::SocketEvent wakeEvent_;
    std::thread thread_;

    uint16_t requestedPort_ = 0;
    std::atomic<uint32_t> periodMs_{0};
    NetAddress localAddress_;
    NetAddress udpBroadcast_;
    // Without an IPX socket nothing fills it; a broadcast still counts the datagram it would have sent.
    NetAddress ipxBroadcast_;
    uint16_t ownPort_ = 0;

    std::atomic<bool> started_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> receiveEnabled_{false};
    std::atomic<bool> timerEnabled_{false};
    std::atomic<bool> wakeRequested_{false};

    std::atomic<int32_t> bytesSent_{0};
    std::atomic<int32_t> bytesReceived_{0};
    std::atomic<int32_t> packetsSent_{0};
    std::atomic<int32_t> packetsReceived_{0};
    std::atomic<uint32_t> dataWakeups_{0};

    // Create waits for the start, Poke for the loop to have looked at the clock.
    std::mutex stateLock_;
    std::condition_variable stateChanged_;
    bool reported_ = false;
    uint64_t pokesAsked_ = 0;
    uint64_t pokesSeen_ = 0;
};

}  // namespace net
