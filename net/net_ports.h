// The port a host binds and the address a broadcast goes to. The game uses the defaults; tests and the headless
// programs point both at 127.0.0.1 and a free port, so that their datagrams never leave the machine.
#pragma once

#include <cstdint>

#include "net/net_address.h"
#include "shell/command_line.h"

namespace net {

struct NetPorts {
    // The port of a socket thread created with the fixed-port flag.
    uint16_t hostPort = shell::DefaultJoinPort;
    // Where Broadcast sends.
    NetAddress broadcast = IpAddress({255, 255, 255, 255}, shell::DefaultJoinPort);
};

// The ports in use; socket threads read them when they are created. SetNetPorts returns the previous ones.
NetPorts CurrentNetPorts();
NetPorts SetNetPorts(const NetPorts& ports);

// Sets the ports while it lives (tests).
class ScopedNetPorts {
public:
    explicit ScopedNetPorts(const NetPorts& ports) : previous_(SetNetPorts(ports)) {}
    ~ScopedNetPorts() { SetNetPorts(previous_); }
    ScopedNetPorts(const ScopedNetPorts&) = delete;
    ScopedNetPorts& operator=(const ScopedNetPorts&) = delete;

private:
    NetPorts previous_;
};

}  // namespace net
