// What the network tests on real sockets share: a bounded wait on the real clock, a free port, and the guard that
// stops the process's host when a test ends early.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "net/server.h"
#include "platform/udp_socket.h"

namespace net {

// Waits (real time) until the condition holds; false when the limit passed.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A port no socket holds just now.
inline uint16_t FreePort() {
    platform::UdpSocket probe;
    EXPECT_TRUE(probe.Open(0));
    return probe.BoundPort();
}

// Stops the process's host when a test ends early, so that the next test starts without one.
struct HostGuard {
    ~HostGuard() { StopServer(); }
};

}  // namespace net
