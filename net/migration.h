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
// A candidate is known only by the endpoint of its player's client, as the old host's player table gives it: a
// candidate host sends through its own client's socket, and that client hands its candidate every message for a
// host that reaches it. So nobody but the player's own machine can speak for a player, even from the same IP
// address (another program on that machine, or behind the same NAT). The lost host's player is never a candidate,
// and a candidate that claims more ticks than any machine can hold is refused; each refusal is counted.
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

// How many ticks past the last one a client received a candidate may claim to hold. Every machine receives the same
// commits; one whose datagrams are lost asks again, and the host stops committing once a player is silent for 3 s:
// the ticks of those 3 s (20 steps of 5) bound how far one survivor can be ahead of another. A claim beyond is no
// machine of the game, and electing it would stop every survivor's game.
inline constexpr int32_t CandidateTickWindow = 100;

}  // namespace net
