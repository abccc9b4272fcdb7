// UDP datagram sockets of the multiplayer layer on IPv4, the events that wake a socket thread, and the wait over
// both. The system's address structures stay in here: callers see four address bytes and a port in host order.
// Nothing on the data path raises; results say what happened.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// An IPv4 address and port, both as numbers (the address bytes in the order they are written, a.b.c.d).
struct Ipv4Endpoint {
    std::array<uint8_t, 4> address{};
    uint16_t port = 0;
    friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

enum class ReceiveStatus {
    Datagram,  // one datagram was taken
    Empty,     // nothing waiting
    Failed,    // the receive call failed
};

struct ReceiveResult {
    ReceiveStatus status = ReceiveStatus::Empty;
    Ipv4Endpoint sender;
    // The datagram's real size, also when it was longer than the buffer (only the buffer's size was kept).
    size_t size = 0;
};

class UdpSocket {
public:
    UdpSocket() = default;
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    ~UdpSocket();

    // Opens a socket, switches broadcasting on and binds it to the port (0: the system chooses) on every local
    // address. False when any step fails; the socket is then closed.
    bool Open(uint16_t port);
    bool IsOpen() const { return fd_ >= 0; }
    // The port the system bound (0 when closed).
    uint16_t BoundPort() const;
    // Hands the datagram to the system; false when the send call failed or the socket is closed.
    bool SendTo(const Ipv4Endpoint& to, std::span<const uint8_t> bytes) const;
    // Takes the next waiting datagram without blocking, its first buffer.size() bytes into the buffer.
    ReceiveResult ReceiveFrom(std::span<uint8_t> buffer) const;
    void Close();

    // The descriptor, for SocketWait (-1 when closed).
    int Handle() const { return fd_; }

private:
    int fd_ = -1;
};

// An event that any thread may set and the waiting thread takes. Set twice before a take counts once.
class SocketEvent {
public:
    SocketEvent();
    SocketEvent(const SocketEvent&) = delete;
    SocketEvent& operator=(const SocketEvent&) = delete;
    ~SocketEvent();

    void Set();
    // True when the event was set; clears it.
    bool Take();
    int Handle() const { return fd_; }

private:
    int fd_ = -1;
};

// What woke a wait. Several may be true at once; none when the time ran out.
struct WaitResult {
    bool first = false;
    bool second = false;
    bool socketReady = false;  // the socket has a datagram (or an error) waiting
};

// Waits until one of the two events is set, the socket (when open) has data, or timeoutMs passed (a negative
// timeout waits without limit). The events are not taken.
WaitResult SocketWait(const UdpSocket* socket, const SocketEvent& first, const SocketEvent& second, int timeoutMs);

// The first IPv4 address the host name lookup gives for the name, none when it fails.
std::optional<std::array<uint8_t, 4>> LookUpIpv4(const std::string& hostName);

}  // namespace platform
