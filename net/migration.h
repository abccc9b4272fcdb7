// Host migration: a running multiplayer game survives the loss of its host. When the host leaves (message 17), or a
// player who waits for a silent host gives up on it (message 32, which every machine forwards once), every remaining
// machine starts a candidate host of its own, filled with what that machine has received, while the host's own
// machine, when it is still there, makes its host a candidate with its whole history. Each candidate announces
// itself every 150 ms (message 28: its player index, the players that answered it, the next tick it will commit);
// every client answers each one (message 27: the last tick it holds, the chat index acknowledged, the message records
// it holds) and elects one. A client whose own candidate stays chosen for more than 2000 ms makes it the host; the
// others follow once its first ticks or wait status arrive, and stop their own candidates. The game goes on with the
// same player numbering, command sequences and tick numbers, and each player's message and chat numbering goes on.
//
// The election takes the candidate that holds the most ticks, then the one with the most answers, then the lowest
// player index. It must never choose a machine that holds fewer ticks than another: the commands of the ticks it
// lacks were echoed to that other machine already and are never sent again, and the two would part.
//
// The members of TMulti and TServer that do the migration are in net/migration.cpp; their fields are in those
// classes.
#pragma once

#include <array>
#include <cstdint>

#include "net/messages.h"
#include "net/net_address.h"

namespace net {

// What a client knows of one candidate, from its last message 28.
struct ElectionEntry {
    int32_t answers = 0;   // the players that answered the candidate
    int32_t nextTick = 0;  // the candidate's next commit tick
    NetAddress address;    // where the candidate's message came from
    bool operator==(const ElectionEntry& o) const {
        return answers == o.answers && nextTick == o.nextTick && address.bytes == o.address.bytes;
    }
};

// The candidate chosen from the entries (one per player index): the most ticks, then the most answers, then the lowest
// index; -1 when no entry is above (0 ticks, 0 answers).
int32_t ElectHost(const std::array<ElectionEntry, MaxPlayers>& entries);

// How long the own candidate must stay chosen before it takes over: more than this.
inline constexpr uint32_t ElectionStableMs = 2000;

}  // namespace net
