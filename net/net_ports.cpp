/*
 * Keeps the process's one NetPorts value behind a mutex and hands out copies, so no caller holds a
 * reference.
 */
#include "net/net_ports.h"

#include <mutex>
#include <utility>

namespace net {

namespace {

std::mutex gNetPortsLock;
NetPorts gNetPorts;

}  // namespace

NetPorts CurrentNetPorts() {
    std::lock_guard lock(gNetPortsLock);
    return gNetPorts;
}

NetPorts SetNetPorts(const NetPorts& ports) {
    std::lock_guard lock(gNetPortsLock);
    return std::exchange(gNetPorts, ports);
}

}  // namespace net
