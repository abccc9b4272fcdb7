// Wild creatures and taming: the scans by which the animals of nation 0 flee, attack or follow, and the choice of
// the creature a tamer would tame.
#pragma once

#include "world/object_records.h"

namespace sim {

void WildApemanTick(world::tclovek& apeman);
void WildMastodonTick(world::tvehicle& mastodont);
void WildTigerTick(world::tclovek& tiger);
void WildBirdTick(world::tclovek& bird);

// The creature the tamer would tame now, or nil; the search ends at once on the preferred one.
world::tmapobject* FindTameTarget(world::tmapobject& tamer, world::tmapobject* preferred);

}  // namespace sim
