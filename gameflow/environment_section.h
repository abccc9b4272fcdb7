// The environment elements of a game-state file (trees, boulders and the like), in the section ENVIROMENT:
//   SET number name          one line per environment set of the rules, for the reader's eyes only
//   ON_HEX column row        for every element on the map, from its own record, in the order of the element list
//     packed row             s the set, i the variant, o the element's type when not 0
// (a map's own file may give them in any order: they join the list in the order they are read)
// The reader makes each element as a map's elements are made: the set, the variant and, as the third value, the
// variant again (a field c gives the third value instead; o is dropped). When the creation check refuses it, set 1
// with variant 1 and third value 1 is tried, and when that is refused too the hex keeps no element. SET lines are
// passed over, and so are TREE rows of older maps (fields P with three values, T and f with two, A and a with one).
#pragma once

#include "gameflow/game_state_file.h"

namespace flow {

void WriteEnvironment(GsWriteContext& context);
void ReadEnvironment(GsLoadContext& context);

}  // namespace flow
