// Remote control: which remote operator a new link would use, which one holds vehicles, and how a remote vehicle
// (`control` 2) is linked to its operator (`remoteOperator`) and unlinked. Who counts as an operator and whether a
// vehicle is under control are the readiness tests of world/object_readiness.h; the count of an operator's
// vehicles is RecountRemoteLinks of the unit statistics.
//
// A link's change marks the info panel and the object list for refreshing (InfoRefreshPending, ObjectsChanged) and
// re-places the vehicle: it is taken off the map, its values are recomputed and it is put back, so that its sight
// and values follow. Main thread only.
#pragma once

#include "world/object_records.h"

namespace world {

// The operator a new link from the object would use:
// - a human that is a remote operator with a free link (IsRemoteOperatorWithFreeLink): itself;
// - a vehicle with the control-tower weapon (31): its driver, when that one has a free link;
// - a control tower (kind 36): among its occupants with a free link the one with the highest mechanical skill
//   level - 2 x `remoteCount`, the earlier on equal scores;
// - anything else, and nil: nil.
tclovek* FindRemoteOperator(tmapobject* object);
// The operator holding at least one vehicle (`remoteCount` above 0), whether or not it is still an operator: a human
// itself, a vehicle with weapon 31 its driver, a control tower the occupant with the highest mechanical skill level,
// the earlier on equal levels; else nil.
tclovek* FindActiveOperator(tmapobject* object);
// Links the remote vehicle to the operator, after unlinking it from an operator it has. False, with nothing changed,
// for a nil vehicle or operator, an operator that is not a human, and a vehicle whose `control` is not 2. The
// operator's vehicles are recounted (RecountRemoteLinks); when it is no remote operator the vehicle is left without
// one and the answer is false. Either way the flags are set and the vehicle is recomputed, and re-placed when it
// stands on the map.
bool LinkRemoteVehicle(tmapobject* vehicle, tmapobject* operatorHuman);
// Ends the vehicle's link and recounts its former operator's vehicles; a placed vehicle is re-placed. False for nil,
// a vehicle whose `control` is not 2 and one without an operator.
bool UnlinkRemoteVehicle(tmapobject* vehicle);
// Unlinks every placed remote vehicle of the table that the human holds.
void UnlinkVehiclesOf(const tmapobject& human);

}  // namespace world
