// Making, freeing and dropping make-way requests (the request record is in world/make_way.h).
#pragma once

#include <cstdint>
#include <utility>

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

// The hexes of a request's path: a count c in the first byte, then c + 1 points (the first the owner's own hex),
// each as two 16-bit little-endian values from byte 4 on.
inline constexpr int32_t MakeWayMaxPoints = 31;
int32_t MakeWayPointCount(const tmakeway& request);                            // c + 1
void SetMakeWayPointCount(tmakeway& request, int32_t points);                  // 1..MakeWayMaxPoints
std::pair<int32_t, int32_t> MakeWayPoint(const tmakeway& request, int32_t i);  // i = 0..points - 1
void SetMakeWayPoint(tmakeway& request, int32_t i, int32_t x, int32_t y);      // x, y kept to 16 bits

// The requests alive.
int32_t LiveMakeWayRequests();

}  // namespace world
