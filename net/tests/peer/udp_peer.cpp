// udp_peer: a small UDP peer on loopback that the relay's process test runs twice, once at each end.
//
//   udp_peer echo PORTFILE QUIETMS LIMITMS   sends every datagram back to its sender; writes its port into PORTFILE
//                                           once its socket is open; ends QUIETMS after the last datagram (or after
//                                           LIMITMS) and prints "received N"
//   udp_peer send PORT COUNT QUIETMS LIMITMS sends COUNT datagrams to 127.0.0.1:PORT, 2 ms apart, then ends
//                                           QUIETMS after the last one it received (or after LIMITMS) and prints
//                                           "sent N received N"
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "platform/udp_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// Takes datagrams until QUIETMS passed without one (or LIMITMS in all); echo sends each back.
int Listen(const platform::UdpSocket& socket, bool echo, long quietMs, long limitMs) {
    platform::SocketEvent never, neverEither;
    std::array<uint8_t, 2048> buffer;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    int received = 0;
    while (MsSince(start) < limitMs) {
        // The echo waits for its first datagram; the sender has sent its own just before.
        if ((received > 0 || !echo) && MsSince(last) >= quietMs) break;
        platform::SocketWait(&socket, never, neverEither, 20);
        for (;;) {
            platform::ReceiveResult got = socket.ReceiveFrom(buffer);
            if (got.status != platform::ReceiveStatus::Datagram) break;
            ++received;
            last = Clock::now();
            if (echo)
                socket.SendTo(got.sender, std::span<const uint8_t>(buffer.data(), std::min(got.size, buffer.size())));
        }
    }
    return received;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    platform::UdpSocket socket;
    if (!socket.Open(0)) return 1;
    if (args.size() == 4 && args[0] == "echo") {
        std::string port = std::to_string(socket.BoundPort()) + "\n";
        platform::WriteFileAtomic(args[1], std::vector<uint8_t>(port.begin(), port.end()));
        int received = Listen(socket, true, std::atol(args[2].c_str()), std::atol(args[3].c_str()));
        std::printf("received %d\n", received);
        return 0;
    }
    if (args.size() == 5 && args[0] == "send") {
        const platform::Ipv4Endpoint to{{127, 0, 0, 1}, static_cast<uint16_t>(std::atoi(args[1].c_str()))};
        const int count = std::atoi(args[2].c_str());
        for (int i = 0; i < count; ++i) {
            const std::array<uint8_t, 4> datagram = {uint8_t(i), uint8_t(i >> 8), 0x5A, 0xA5};
            socket.SendTo(to, datagram);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        int received = Listen(socket, false, std::atol(args[3].c_str()), std::atol(args[4].c_str()));
        std::printf("sent %d received %d\n", count, received);
        return 0;
    }
    std::fprintf(stderr, "usage: udp_peer echo PORTFILE QUIETMS LIMITMS | send PORT COUNT QUIETMS LIMITMS\n");
    return 2;
}
