// Making, freeing and dropping make-way requests (the request record is in world/make_way.h).
#pragma once

#include <cstdint>

#include "world/make_way.h"

namespace world {

struct tmapobject;

// A new request with `owner` = the object and no users, pushed on the object's list; the caller fills the path.
tmakeway* NewMakeWayRequest(tmapobject& object);
// Unlinks the request from its owner's list; nothing further when it has an owner but is not in the list. With
// `free` it is freed, whatever its users (their handles then read as none); without, only its `owner` is cleared. A
// request without owner is freed when `free` is set. Nil: nothing.
void FreeMakeWayRequest(tmakeway* request, bool free);
// The request the object serves loses one user; at 0 users it is unlinked and freed. `serveFor` := none.
void DropMakeWayRequest(tmapobject& object);
// Every request of the object loses its owner and stays alive for its users (one that has none is freed at once:
// nobody could reach it any more); the list is emptied and the object's own served request dropped.
void CancelMakeWayRequests(tmapobject& object);

// The requests alive.
int32_t LiveMakeWayRequests();

}  // namespace world
