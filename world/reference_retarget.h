// Moving or dropping the references that placed objects hold to an object that is captured, absorbed or removed:
// their targets and fire targets, the carrier they serve, the medic tending them, their tamer and post, their
// orders, and the fire targets of a Behemoth's turret vehicles. Main thread only.
#pragma once

#include <string_view>

namespace world {

struct tmapobject;

// The order letters whose orders keep pointing at the old object when references move to a new one.
inline constexpr std::string_view LettersKeepingOldTarget = "EOUXlr";

// Replaces, for every placed object of the table, its references to a by b, or drops them when b is nil:
// - `actionTarget`, `fireTarget` and `transport` become b; `tendedBy` is cleared (never replaced);
// - a human tamed by a: a tiger's tamer becomes b when b is given; else a mastodon a with a rider, both with lives
//   left, hands the creature to the rider; else, when a has no lives left, the tamer is cleared and the creature
//   recoloured;
// - a human whose post is a (postX -1, postY a's number): the post becomes b, or without b the human's own hex;
// - orders: with b, those aimed at a get b unless their letter is one of LettersKeepingOldTarget; without b, the
//   orders aimed at a are deleted from the head on, until one whose letter is in keepLetters (it and every order
//   after it stay);
// - a Behemoth's turret vehicles aiming at a aim at b.
// Nothing for a nil a or a = b.
void RetargetReferences(tmapobject* a, tmapobject* b, std::string_view keepLetters = {});

}  // namespace world
