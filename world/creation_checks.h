// The checks a creation record passes before its object is made. Scripts check and then create, the game-state
// loader checks while it reads a map or a saved game, order execution checks a building site and a vehicle leaving a
// factory, the path search asks whether a building could stand at a goal, and the interface and the computer base
// builder preview building sites.
//
// Each check answers yes or no. On no it leaves its reason, one fixed English message, in LastPlacementError; on yes
// it leaves LastPlacementError alone. Some checks also complete the record for the creation that follows: the
// vehicle a human boards, the driver of a vehicle, the footprint of a building and a site moved onto a resource
// source or an extension slot. Nothing is raised. Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace world {

// The text number the interface shows for an extension whose factory already has one of its type.
inline constexpr int32_t ExtensionExistsMessageId = 444;

// Yes when the record's identifier is empty or no object of the table (slots 1 .. ObjectCount) has the same one,
// compared upper-cased; objects off the table are not compared.
bool CheckIdentifierFree(const tcreatehead& record);

// A human: an unplaced one passes (its `container` cleared and, outside loading, its `crawl` too); a placed one
// needs a valid hex that is free or holds a vehicle it may board now, which becomes its `container`.
bool CanCreateHuman(thumancreate& record);

// A crate: a valid hex that holds no element and no occupant and that a human could walk on (during loading the
// walking is not asked). The identifier is not tested.
bool CanCreateCrate(const tcratecreate& record);

// A vehicle: an unplaced one passes with no driver; a placed one needs its hex and the six around it valid, and the
// hexes its chassis' UNIT_SIZE covers free of elements and of objects but one human who can drive it, who becomes
// its `driver`.
bool CanCreateVehicle(tvehiclecreate& record);

// A building. makeShape is set by the callers that go on to create (scripts, order execution, path search, the
// loader) and clear for the previews; checkUnknown is clear for the computer base builder only. messageId becomes
// ExtensionExistsMessageId with "Extension already exist", 0 otherwise.
//
// An extension is moved onto a slot of the nearest factory and a mine onto the nearest source (not during loading;
// an extension not during the placement preview either); a failure keeps the site where it was moved. The footprint
// (`footprint`, `footprintMade`) is the type's, turned to the facing. It stays with the record on a yes with makeShape
// set, and on the answer "acceptable but occupied": a no without a new message when only units that can make way
// stand on it. On every other no after the footprint was made, and on a yes with makeShape clear, it is emptied
// again and `footprintMade` is clear.
bool CanCreateBuilding(tbuildingcreate& record, bool makeShape, int32_t& messageId, bool checkUnknown);

// An environment element: a hex inside the map and a defined set with at least `variantCheck` pictures. Fills
// `elementType` (the set's TYPE) and `occupiesHex` (the picture `variant` has an empty SHAPE); an element that
// occupies its hex needs it free of elements and objects.
bool CanCreateEnvironment(tenvcreate& record);

}  // namespace world
