// The multiplayer layer on loopback: how many datagrams a second the host's socket thread checks, reads and handles
// from eight sender sockets, and the delay of the lockstep road at eight players (from AddMyCommand until the command
// has left the gate on all eight machines) with the ticks a second released.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "net/lockstep.h"
#include "net/messages.h"
#include "net/multi.h"
#include "net/net_ports.h"
#include "net/server.h"
#include "platform/udp_socket.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::array<uint8_t, 4> Loopback = {127, 0, 0, 1};

// Opening on port 0 lets the system pick an unused port. The caller gets the number alone, as the
// probe socket ends with the function.
uint16_t FreePort() {
    platform::UdpSocket probe;
    probe.Open(0);
    return probe.BoundPort();
}

// The message is encoded before the packet is sealed. The span looks into the local packet, so its
// bytes are copied out before the packet goes.
std::vector<uint8_t> Datagram(const net::Message& message) {
    core::PacketBuffer packet;
    net::Encode(message, packet);
    core::SealPacket(packet);
    std::span<const uint8_t> bytes = packet.Datagram();
    return {bytes.begin(), bytes.end()};
}

// Polls about once a millisecond and returns whether the condition came true. The condition runs
// at least once, and again on each poll, so one with side effects must bear repetition.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Eight raw sockets joined to a running host send keep-alives and commands in turn; the host's count of handled
// messages tells when it is through.
void HostDatagramsPerSecond(benchmark::State& state) {
    const uint16_t port = FreePort();
    net::ScopedNetPorts ports({port, net::IpAddress(Loopback, port)});
    if (!net::StartServer()) {
        state.SkipWithError("no host");
        return;
    }
    net::TServer& host = *net::CurrentServer();
    const platform::Ipv4Endpoint hostAt{Loopback, port};
    constexpr int Senders = 8;
    std::vector<platform::UdpSocket> senders(Senders);
    // The first joiner is the host's own player.
    for (int i = 0; i < Senders; ++i) {
        senders[i].Open(0);
        // The count is read before the send, or a quickly handled join would be missed. Waiting
        // for each join keeps the order, so that sender 0 comes first, with the flag 1.
        const uint32_t before = host.MessagesTaken();
        senders[i].SendTo(hostAt, Datagram(net::Join{net::ProtocolVersion, u"S", net::FromEndpoint(hostAt),
                                                     static_cast<uint8_t>(i == 0 ? 1 : 0)}));
        WaitFor([&] { return host.MessagesTaken() > before; }, 1000ms);
    }
    host.SetState(net::ServerState::Running);
    // The numbers are incremented before use, so each sender's first command carries 1, and they
    // run on from round to round.
    std::vector<uint32_t> sequence(Senders, 0);
    constexpr int Burst = 32;  // per sender and round: the socket's buffer holds them
    int64_t handled = 0;
    for (auto _ : state) {
        const uint32_t before = host.MessagesTaken();
        for (int k = 0; k < Burst; ++k) {
            for (int i = 0; i < Senders; ++i) {
                // Even k sends a keep-alive and odd k a command, so a round holds 128 of each.
                if (k % 2 == 0) {
                    senders[i].SendTo(hostAt, Datagram(net::KeepAlive{}));
                } else {
                    ++sequence[i];
                    senders[i].SendTo(hostAt, Datagram(net::Commands{net::MakeSequence(i, sequence[i]), 0, "M 1"}));
                }
            }
        }
        // A round adds 32 * 8 = 256 messages: from a count of 1000 the host must reach 1256.
        const uint32_t expected = before + Burst * Senders;
        // A dropped datagram is not sent again, so a round that loses one waits out the full
        // second and its time counts.
        WaitFor([&] { return host.MessagesTaken() >= expected; }, 1000ms);
        handled += host.MessagesTaken() - before;
        // What the host sent back is not looked at.
        std::array<uint8_t, 700> buffer{};
        // Emptying the sockets keeps replies from piling up over the rounds. This is part of the
        // timed loop.
        for (auto& s : senders) {
            while (s.ReceiveFrom(buffer).status == platform::ReceiveStatus::Datagram) {
            }
        }
    }
    state.SetItemsProcessed(handled);
    // Sent minus handled: 100 rounds send 25600, so 25590 handled gives 10.
    state.counters["lost"] = static_cast<double>(static_cast<int64_t>(state.iterations()) * Burst * Senders - handled);
    net::StopServer();
}
// Real time, because the host works on its own thread while this one mostly sleeps in WaitFor.
BENCHMARK(HostDatagramsPerSecond)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A host and eight clients (the host's own player is the first), each posting a command every 100 ms for five
// seconds, and each running a loop of the gate and the next-command hook.
void LockstepDelayAtEightPlayers(benchmark::State& state) {
    core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
    for (auto _ : state) {
        const uint16_t port = FreePort();
        net::ScopedNetPorts ports({port, net::IpAddress(Loopback, port)});
        constexpr int Players = 8;
        // `multi` is declared before `lockstep`, which is built on a reference to it. The machines
        // are held by pointer so that their addresses stay fixed while the vector grows and the
        // threads run.
        struct Machine {
            net::TMulti multi;
            net::TLockstep lockstep{multi};
            std::thread loop;
            // Written by the machine's own loop thread and read after that thread is joined, so it
            // needs no lock.
            int32_t released = 0;
        };
        std::vector<std::unique_ptr<Machine>> machines;
        for (int i = 0; i < Players; ++i) {
            machines.push_back(std::make_unique<Machine>());
            machines.back()->multi.StartClient();
            if (i == 0) {
                machines.back()->multi.Host();
            } else {
                machines.back()->multi.Join(net::IpAddress(Loopback, port));
            }
        }
        const bool started = WaitFor(
            [&] {
                for (auto& m : machines) {
                    if (m->multi.Game().playerCount != Players) return false;
                }
                // Reached once all eight machines see eight players. Each poll repeats this step
                // and the host's ready call until every machine reports the running state.
                for (auto& m : machines) m->multi.SetShownTableVersion(m->multi.HeldTableVersion());
                machines[0]->multi.SetReady(1);
                for (auto& m : machines) {
                    if (m->multi.HostState() != static_cast<uint8_t>(net::ServerState::Running)) return false;
                }
                return true;
            },
            30000ms);
        if (!started) {
            state.SkipWithError("the game did not start");
            for (auto& m : machines) m->multi.StopClient();
            return;
        }
        // Guards `posted` and `left`, which all eight loop threads write.
        std::mutex lock;
        std::map<std::string, Clock::time_point> posted;
        std::map<std::string, std::pair<int, Clock::time_point>> left;  // machines through the gate, the last time
        std::atomic<bool> stop{false};
        const auto begin = Clock::now();
        for (int i = 0; i < Players; ++i) {
            Machine& machine = *machines[i];
            machine.lockstep.Start();
            // `i` and the machine's pointer are copied because they change with each pass of the
            // for loop. The other captures are references to locals that outlive the threads,
            // which are joined below.
            machine.loop = std::thread([&, i, mp = &machine] {
                Machine& m = *mp;
                int k = 0;
                auto nextPost = Clock::now();
                while (!stop.load()) {
                    // Posting ends after five seconds and the threads are stopped after about six,
                    // which leaves the last commands a second to get through.
                    if (Clock::now() >= nextPost && Clock::now() < begin + 5s) {
                        // Player and running number, such as "p3 17", make the text unique, so it
                        // can serve as the key in both maps.
                        const std::string text = "p" + std::to_string(i) + " " + std::to_string(k++);
                        {
                            std::lock_guard hold(lock);
                            posted[text] = Clock::now();
                        }
                        // The six leading characters are cut off again at the gate: "000000p3 17"
                        // is counted as "p3 17".
                        m.lockstep.SendCommand("000000" + text);
                        // Counting on from the planned time, not from now, lets a late loop catch
                        // up, so each player posts about 50 commands.
                        nextPost += 100ms;
                    }
                    // With no tick released the loop goes back to the posting check after a short
                    // sleep, so waiting at the gate does not hold up the next post.
                    if (!m.lockstep.WaitForTick()) {
                        std::this_thread::sleep_for(1ms);
                        continue;
                    }
                    ++m.released;
                    while (std::optional<net::LockstepCommand> command = m.lockstep.NextCommand()) {
                        // Skipped before the cut below, since substr(6) throws on an empty string.
                        if (command->text.empty()) continue;
                        std::lock_guard hold(lock);
                        auto& entry = left[command->text.substr(6)];
                        ++entry.first;
                        // Each machine overwrites the time, so after the eighth it is the moment
                        // the last machine got the command.
                        entry.second = Clock::now();
                    }
                }
            });
        }
        std::this_thread::sleep_for(6s);
        stop.store(true);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        // After the joins no thread touches the maps, so they are read below without the lock.
        for (auto& m : machines) m->loop.join();
        std::vector<double> delays;
        for (const auto& [text, at] : posted) {
            auto through = left.find(text);
            // A command that has not left the gate on all eight machines gives no delay. It shows
            // as the gap between "posted" and "commands".
            if (through == left.end() || through->second.first < Players) continue;
            delays.push_back(std::chrono::duration<double, std::milli>(through->second.second - at).count());
        }
        std::sort(delays.begin(), delays.end());
        // Picks from the sorted delays: with 400 of them a share of 0.5 takes index 200. The cap
        // keeps the index within the list, and an empty list gives 0.
        auto at = [&](double share) {
            return delays.empty() ? 0.0
                                  : delays[std::min(delays.size() - 1, static_cast<size_t>(share * delays.size()))];
        };
        state.counters["commands"] = static_cast<double>(delays.size());
        state.counters["posted"] = static_cast<double>(posted.size());
        state.counters["median_ms"] = at(0.5);
        state.counters["p95_ms"] = at(0.95);
        state.counters["max_ms"] = delays.empty() ? 0.0 : delays.back();
        state.counters["ticks_per_s"] = machines[0]->released / seconds;
        for (auto& m : machines) m->multi.StopClient();
    }
}
// One iteration already lasts more than six seconds, and real time is used because this thread
// sleeps through most of it.
BENCHMARK(LockstepDelayAtEightPlayers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
