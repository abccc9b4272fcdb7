/*
 * Wraps non-blocking IPv4 datagram sockets and eventfd counters in objects that own their
 * descriptors, and polls them together. A thread waits in SocketWait, then takes the events and
 * reads the datagrams itself, since the wait consumes neither. A descriptor of -1 means closed,
 * and the socket calls check for it before they reach the system. Calls interrupted by a signal
 * are repeated.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/error.h"

namespace platform {

namespace {

// The port goes through htons while the address bytes are copied as they stand, because a.b.c.d is
// already the order the network uses.
sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    std::memcpy(&address.sin_addr.s_addr, endpoint.address.data(), 4);  // already in network order
    return address;
}

Ipv4Endpoint FromSockaddr(const sockaddr_in& address) {
    Ipv4Endpoint endpoint;
    std::memcpy(endpoint.address.data(), &address.sin_addr.s_addr, 4);
    endpoint.port = ntohs(address.sin_port);
    return endpoint;
}

}  // namespace

// The source is left at -1, so its destructor does not close the descriptor that moved here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this test a move onto itself would close the socket and lose the descriptor.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UdpSocket::~UdpSocket() {
    Close();
}

bool UdpSocket::Open(uint16_t port) {
    Close();
    // Non-blocking mode is what lets ReceiveFrom report Empty instead of waiting; close-on-exec
    // keeps the descriptor out of programs started later.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    int on = 1;
    sockaddr_in address = ToSockaddr(Ipv4Endpoint{{0, 0, 0, 0}, port});
    // The system refuses to send to a broadcast address unless this option is on.
    if (::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    return true;
}

uint16_t UdpSocket::BoundPort() const {
    if (fd_ < 0) return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

bool UdpSocket::SendTo(const Ipv4Endpoint& to, std::span<const uint8_t> bytes) const {
    if (fd_ < 0) return false;
    sockaddr_in address = ToSockaddr(to);
    ssize_t sent;
    do {
        sent = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                        sizeof address);
    } while (sent < 0 && errno == EINTR);
    // An empty datagram succeeds with 0 == 0. A full send buffer gives -1 and so false, and is not
    // retried.
    return sent == static_cast<ssize_t>(bytes.size());
}

ReceiveResult UdpSocket::ReceiveFrom(std::span<uint8_t> buffer) const {
    ReceiveResult result;
    if (fd_ < 0) {
        result.status = ReceiveStatus::Failed;
        return result;
    }
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ssize_t got;
    do {
        // MSG_TRUNC: the result is the datagram's real size, even past the buffer.
        got = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &length);
    } while (got < 0 && errno == EINTR);
    // Zero is not an error or an end here: it is a datagram without contents. When size exceeds
    // the buffer, say 1500 into 512, only the first 512 bytes are there to read.
    if (got < 0) {
        result.status = (errno == EAGAIN || errno == EWOULDBLOCK) ? ReceiveStatus::Empty : ReceiveStatus::Failed;
        return result;
    }
    result.status = ReceiveStatus::Datagram;
    result.size = static_cast<size_t>(got);
    if (address.sin_family == AF_INET) result.sender = FromSockaddr(address);
    return result;
}

void UdpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

SocketEvent::SocketEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Without its events a socket thread could never be stopped: that is no state to go on in.
    if (fd_ < 0) throw Error(std::string("Cannot create a socket event: ") + std::strerror(errno));
}

SocketEvent::~SocketEvent() {
    ::close(fd_);
}

void SocketEvent::Set() {
    uint64_t one = 1;
    // The counter cannot overflow in practice; a failed write leaves the event set anyway.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// Reading returns the whole counter and resets it to 0, so three calls of Set give one true and
// then false. An unset event makes the non-blocking read fail at once.
bool SocketEvent::Take() {
    uint64_t count = 0;
    ssize_t got;
    do {
        got = ::read(fd_, &count, sizeof count);
    } while (got < 0 && errno == EINTR);
    return got == sizeof count && count > 0;
}

WaitResult SocketWait(const UdpSocket* socket, const SocketEvent& first, const SocketEvent& second, int timeoutMs) {
    pollfd fds[3] = {{first.Handle(), POLLIN, 0}, {second.Handle(), POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 2;
    if (socket && socket->IsOpen()) {
        fds[2].fd = socket->Handle();
        count = 3;
    }
    WaitResult result;
    int ready;
    do {
        ready = ::poll(fds, count, timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // A timeout and a failed poll look alike to the caller: no flag is set.
    if (ready <= 0) return result;
    result.first = (fds[0].revents & POLLIN) != 0;
    result.second = (fds[1].revents & POLLIN) != 0;
    // Accepts any returned flag because poll reports errors unasked; the next receive then picks
    // the error up.
    result.socketReady = count == 3 && fds[2].revents != 0;
    return result;
}

std::optional<std::array<uint8_t, 4>> LookUpIpv4(const std::string& hostName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the lookup from repeating each address for every type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* answers = nullptr;
    if (hostName.empty() || ::getaddrinfo(hostName.c_str(), nullptr, &hints, &answers) != 0) return std::nullopt;
    std::optional<std::array<uint8_t, 4>> found;
    for (const addrinfo* answer = answers; answer; answer = answer->ai_next) {
        if (answer->ai_family == AF_INET && answer->ai_addrlen >= sizeof(sockaddr_in)) {
            // Copies the four bytes out, so the result outlives the list freed below.
            found = FromSockaddr(*reinterpret_cast<const sockaddr_in*>(answer->ai_addr)).address;
            break;
        }
    }
    ::freeaddrinfo(answers);
    return found;
}

}  // namespace platform
