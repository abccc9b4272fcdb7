// The built-ins that order units about: ComMoveXY and the other Com... built-ins, which replace the listed units'
// orders, and their AddCom... twins, which append to them. None of them touches an order queue: each writes one
// command text in the form the player's command input writes and queues it on this machine
// (sim::PostLocalCommand), so the command interpreter carries it out at the tick like any other order. Every
// machine of a multiplayer game runs the same scripts, so the texts are never sent to the peers.
//
// A text is the tick (its last six digits), ">" or "+" (the append flag, which is the game variable `com_queue`),
// the order letter, the unit list and the parameter fields of the letter, every number in four digits of its low
// 16 bits; it is cut to 255 bytes. Main thread only.
#pragma once

#include <string>

#include "script/values.h"

namespace zorl {

// The unit list of an order text made of a script list, each element read as an integer: the count and the numbers
// 0..2000 (world::FormatObjectList). An empty list and one with more than 42 such numbers give the empty text (no
// order is posted); a list without any such number gives the count 0000 and no number.
std::string OrderUnitList(const ListNode* units);

// Puts the handlers of this family in the game's table.
void InstallOrderBuiltins();

}  // namespace zorl
