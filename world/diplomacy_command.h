// The command of a change of attitude chosen in the multiplayer diplomacy dialog: posted like any order, it is
// carried out on every machine at its tick by the command interpreter, which decides whether the sender may change
// it.
#pragma once

#include <cstdint>

namespace world {

// Posts (through the world hooks' PostCommand) the text: the current tick in six digits, ">", the order letter "+",
// then sideA, sideB and the attitude, each in four digits followed by a blank. The tick field only tells when the
// line was made, so past tick 999999 it carries the tick's last six digits and keeps its width.
void QueueDiplomacyCommand(int32_t sideA, int32_t sideB, int32_t attitude);

}  // namespace world
