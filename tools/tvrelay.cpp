// tvrelay: the test relay between UDP peers on loopback, as a program for tests that start processes. It listens on
// the host's face, loses, repeats and holds back datagrams by a seeded draw, stops by itself after its time, and
// prints what it did: "forwarded N dropped N doubled N delayed N refused N" (and " held N" with a hold).
//
//   tvrelay --host 127.0.0.1:PORT --seconds S [--face-port N] [--port-file FILE] [--drop P] [--double Q]
//           [--hold MS] [--seed N] [--idle S] [--hold-player NAME --hold-from TICK --hold-for MS]
//           [--kill PID --at-tick T]
//
// With --idle it also ends once no datagram has come for S seconds after the first one (its peers have ended).
//
// The kill ends the host mid-game: when the first tick of a game tick datagram from the host reaches T, the relay
// sends SIGKILL to the process PID (the host's) and from then on forwards nothing from the host, what it holds back of
// it included; " killed N" joins the counts.
// The hold cuts one player of a multiplayer game off: the peer that asked to join as NAME gets nothing and sends
// nothing from the first game ticks the host hands out that reach TICK on, for MS milliseconds.
//
// The host and every sender must be on 127.0.0.0/8. --port-file names a file that gets the port of the host's face
// (written whole once the face is open), for a test that let the system choose it.
#include <signal.h>
#include <sys/types.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/messages.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "tests/fixtures/udp_relay.h"
#include "tools/tool_usage.h"

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;
constexpr uint32_t MaxSeconds = 3600;

constexpr std::string_view UsageText =
    "usage: tvrelay --host 127.0.0.1:PORT --seconds S [--face-port N] [--port-file FILE] [--drop P] [--double Q]\n"
    "               [--hold MS] [--seed N] [--idle S] [--hold-player NAME --hold-from TICK --hold-for MS]\n"
    "               [--kill PID --at-tick T]\n";

template <class T>
std::optional<T> Number(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// a.b.c.d:port with every part a decimal number in range.
std::optional<platform::Ipv4Endpoint> Endpoint(std::string_view text) {
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    platform::Ipv4Endpoint endpoint;
    std::string_view address = text.substr(0, colon);
    for (size_t part = 0; part < 4; ++part) {
        size_t dot = part < 3 ? address.find('.') : address.size();
        if (dot == std::string_view::npos) return std::nullopt;
        std::optional<uint8_t> byte = Number<uint8_t>(address.substr(0, dot));
        if (!byte) return std::nullopt;
        endpoint.address[part] = *byte;
        address = part < 3 ? address.substr(dot + 1) : std::string_view();
    }
    std::optional<uint16_t> port = Number<uint16_t>(text.substr(colon + 1));
    if (!port || *port == 0) return std::nullopt;
    endpoint.port = *port;
    return endpoint;
}

// What the hold reads of the game's datagrams; a datagram that fails the game's own checks is none of them.
net::DecodeResult Read(std::span<const uint8_t> datagram) {
    return net::ReadDatagram(datagram.data(), datagram.size());
}

std::string JoinName(std::span<const uint8_t> datagram) {
    const net::DecodeResult read = Read(datagram);
    if (read.reason != net::DropReason::None || !std::holds_alternative<net::Join>(read.message)) return {};
    return platform::Utf16ToUtf8(std::get<net::Join>(read.message).name);
}

std::optional<int32_t> FirstTick(std::span<const uint8_t> datagram) {
    const net::DecodeResult read = Read(datagram);
    if (read.reason != net::DropReason::None || !std::holds_alternative<net::Ticks>(read.message)) return std::nullopt;
    return std::get<net::Ticks>(read.message).firstTick;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    fixtures::UdpRelayOptions options;
    std::optional<platform::Ipv4Endpoint> host;
    std::optional<uint32_t> seconds;
    std::string portFile;
    int32_t killPid = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return tools::RefuseWithUsage(UsageText, ExitUsage);
        const std::string_view value = argv[++i];
        bool good = true;
        if (option == "--host") {
            host = Endpoint(value);
            good = host.has_value();
        } else if (option == "--seconds") {
            seconds = Number<uint32_t>(value);
            good = seconds && *seconds > 0 && *seconds <= MaxSeconds;
        } else if (option == "--face-port") {
            std::optional<uint16_t> port = Number<uint16_t>(value);
            good = port.has_value();
            options.hostFacePort = port.value_or(0);
        } else if (option == "--port-file") {
            portFile = value;
            good = !portFile.empty();
        } else if (option == "--drop" || option == "--double") {
            std::optional<double> chance = Number<double>(value);
            good = chance && *chance >= 0 && *chance <= 1;
            (option == "--drop" ? options.dropChance : options.doubleChance) = chance.value_or(0);
        } else if (option == "--hold") {
            std::optional<uint32_t> hold = Number<uint32_t>(value);
            good = hold && *hold <= 60000;
            options.maxHoldMs = hold.value_or(0);
        } else if (option == "--idle") {
            std::optional<uint32_t> idle = Number<uint32_t>(value);
            good = idle && *idle > 0 && *idle <= MaxSeconds;
            options.idleEndMs = idle.value_or(0) * 1000;
        } else if (option == "--hold-player") {
            options.holdName = value;
            good = !value.empty();
        } else if (option == "--hold-from") {
            std::optional<int32_t> tick = Number<int32_t>(value);
            good = tick && *tick >= 0;
            options.holdFromTick = tick.value_or(0);
        } else if (option == "--hold-for") {
            std::optional<uint32_t> ms = Number<uint32_t>(value);
            good = ms && *ms > 0 && *ms <= 600000;
            options.holdMs = ms.value_or(0);
        } else if (option == "--kill") {
            // Never the process group (0), every process (-1) or the first one.
            std::optional<int32_t> pid = Number<int32_t>(value);
            good = pid && *pid > 1;
            killPid = pid.value_or(0);
        } else if (option == "--at-tick") {
            std::optional<int32_t> tick = Number<int32_t>(value);
            good = tick && *tick >= 0;
            options.killFromTick = tick.value_or(-1);
        } else if (option == "--seed") {
            std::optional<uint32_t> seed = Number<uint32_t>(value);
            good = seed.has_value();
            options.seed = seed.value_or(0);
        } else {
            good = false;
        }
        if (!good) return tools::RefuseWithUsage(UsageText, ExitUsage);
    }
    if (!host || !seconds) return tools::RefuseWithUsage(UsageText, ExitUsage);
    // A hold names its player, its tick and its time, or none of them.
    if (!options.holdName.empty() != (options.holdMs > 0)) return tools::RefuseWithUsage(UsageText, ExitUsage);
    // A kill names its process and its tick, or neither.
    if ((killPid != 0) != (options.killFromTick >= 0)) return tools::RefuseWithUsage(UsageText, ExitUsage);
    if (killPid != 0) {
        options.onKill = [killPid] {
            ::kill(static_cast<pid_t>(killPid), SIGKILL);
            std::fprintf(stderr, "tvrelay: killed the host's process %d\n", static_cast<int>(killPid));
        };
    }
    options.joinName = JoinName;
    options.firstTick = FirstTick;
    if (!fixtures::UdpRelay::IsLoopback(*host)) {
        std::fprintf(stderr, "tvrelay: the host must be on 127.0.0.0/8\n");
        return ExitFailure;
    }
    options.host = *host;
    options.lifetimeMs = *seconds * 1000;
    options.printCounts = true;
    fixtures::UdpRelay relay(options);
    if (!relay.Start()) {
        std::fprintf(stderr, "tvrelay: cannot open the host's face\n");
        return ExitFailure;
    }
    if (!portFile.empty()) {
        std::string text = std::to_string(relay.HostFace().port) + "\n";
        try {
            platform::WriteFileAtomic(portFile, std::vector<uint8_t>(text.begin(), text.end()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tvrelay: %s\n", e.what());
            relay.Stop();
            return ExitFailure;
        }
    }
    // It ends by itself; the limit only guards against a relay that does not.
    relay.WaitForEnd(options.lifetimeMs + 60000);
    relay.Stop();
    return 0;
}
