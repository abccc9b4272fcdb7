// The command interpreter: carries out one command text, turning it into orders in the queues of the listed units
// or into a change of a game-wide table. It is the only way the player's orders, the scripts' command built-ins,
// the computer players and the peers reach the units, and in a multiplayer game every machine runs it with the same
// texts at the same tick, so everything it draws comes from the numbered random streams.
//
// Texts from peers are outside input: a text that does not parse does nothing, index values are used only inside
// their tables, and a text sent by a player acts only for that player's side. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "world/object_records.h"
#include "world/order_queue.h"

namespace sim {

// The sender of a text that no peer sent: the local queue, and the network's texts of scripts and computer players.
inline constexpr int32_t NoSender = -1;

// Carries out one command text. `sender` is the player index of the peer that sent it, or NoSender. With a sender
// (whose side is its PlayerTable entry's), listed units of other sides are passed over, and an attitude or side
// option for another side, a check line for another player index and a redirected order whose receiver is of
// another side change nothing.
void ExecuteCommand(std::string_view text, int32_t sender = NoSender);

// The number of unit options a side shares with the units that use them.
inline constexpr size_t SideUnitOptionCount = 14;
// Per side, the unit options that units with `useSideOptions` 1 share.
extern world::SideArray<std::array<uint8_t, SideUnitOptionCount>> SideUnitOptions;

// The voice rule. Only humans answer; other objects give false without a draw. A forced call speaks; an unforced
// one takes exactly one draw below 100 from the command interpreter's stream and speaks below 40 when nothing is
// the main selected object, below 80 when the unit is, and below 10 when another object is. Speaking says the
// node's letter (nothing without a node); the result is whether the unit spoke.
bool AcknowledgeOrder(world::tmapobject& unit, const world::OrderNode* node, bool forced);
// The same rule, speaking the group acknowledgement.
bool AcknowledgeGroupOrder(world::tmapobject& unit, bool forced);

}  // namespace sim
