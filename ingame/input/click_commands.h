// A click on the map or on a face turned into a command: the action type that the world's action rules give for the
// pointer (or that an icon armed) picks the command, its fields and the click marker that shows where it went.
// Main thread only.
#pragma once

#include <cstdint>

namespace ingame {

// The click markers' colour sets.
struct ClickMarkerSet {
    enum : int32_t { Green = 1, Red = 2, Yellow = 3 };
};

// Posts the command of the action on the target object (0 for none) or the hex (x, y), with the mark from Shift and
// the main-only choice from Ctrl of the input's flags, and adds its click marker from the pointer, following the
// target or fixed at the hex:
//   1, 30  with a target: a crate on the hex "c" to the hex (3, follows the crate), else 130 to the unit (3,
//          follows); without one "M" to the hex (1 at the hex)
//   2      with a target "A" (2, follows); without one 124 to the hex when something stands on it, else "a" (2)
//   3 / 4 / 6   "L" / "R" / "r" on a living unit / a machine vehicle / a building (3, follows)
//   5, 41  "B" / "X" at the placement's position with its type / facing, the placement state cleared first (2 at the
//          placement hex)
//   7, 8   "p" with the occupant (0 for none or a crate), remote for 8 (2)
//   9      "l" with the target's remote operator, when it has one (no marker)
//   11, 25 "T" on a living unit with to:0000,0000 (3), else "T" unit:0000 to the hex (1)
//   12..15 "<" on a building with par 1, 2, 3 or 5; else on a crate of the material (any for 15) "N" to the hex (3)
//   16, 17 "%", "&" to the hex (2); 18 "O", 19 132, 20 "E", 21 134, 23 135, 28 137, 35 138, 42 139 on the target
//          (3, follows); 22 "c" to the hex (3); 24 136 on the target (1)
//   26, 40 "e", "q" to the hex with the pending parameter (2)
//   29 "h" on a vehicle, 34 "t" on a human or a driven vehicle, 37 "Y" / 38 "Q" on a building (2)
//   31     "<" on the target with par the building's material, 5 for anything else (3)
//   32     "g" to a hex with an environment element (2)
//   33     with MainSelected: "G" to an aldurite mine's hex, else to an aldurium source of the main object's side (2)
//   43, 51 with MainSelected: "V" par 3 / 140 par 3 to the hex the fog resolution moves it to (2); 44 "V" par 4 (2);
//          45 124 to the hex (2)
//   46     on a vehicle: 143 when MainSelected is a human and the acting object's operator, else "5" with the main
//          object's operator as par (no marker); 47 "6" on a vehicle (no marker)
//   48     the picked artefact n by its use kind: "7" to the target (use kinds 4, 8..15 with a target), to the hex
//          (use kind 3) or to 0000,0000, par n (3)
//   49     "]" on a building (1)
//   0, 10, 27, 36, 39, 50 and any other: nothing.
// Nothing while the scripts' in-game video runs; a condition that fails posts nothing and adds no marker.
void DispatchClickCommand(int32_t action, int32_t target, int32_t x, int32_t y);

}  // namespace ingame
