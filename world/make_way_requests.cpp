/*
 * Issues, frees and drops make-way requests and packs and unpacks the path they carry. A new
 * request goes to the head of its owner's list, while followers reach it through handles that
 * compare their generation with the one in a pooled stamp. Freeing a request therefore turns the
 * handles on it into none without visiting the followers. Nothing here raises `users`;
 * DropMakeWayRequest lowers it and frees the request at 0, also after the owner has given it up.
 */
#include "world/make_way_requests.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "world/object_records.h"

namespace world {

// The stamps live in blocks that are never given back; the requests themselves are freed, so a raw pointer kept
// past its request's end is caught by the sanitizers.
class MakeWayPool {
public:
    static tmakeway* New() {
        MakeWayStamp* stamp;
        if (Free().empty()) {
            Blocks().push_back(std::make_unique<MakeWayStamp>());
            stamp = Blocks().back().get();
        } else {
            // A reused stamp keeps its raised generation: a handle taken at generation 1 stays
            // none when the stamp serves a new request at generation 2.
            stamp = Free().back();
            Free().pop_back();
        }
        auto* request = new tmakeway();
        request->stamp_ = stamp;
        stamp->request = request;
        ++Live();
        return request;
    }

    static void Delete(tmakeway* request) {
        MakeWayStamp* stamp = request->stamp_;
        // Clearing the pointer matters even with the generation bump below: a retired stamp keeps
        // its generation, so old handles still match it and read none only through this nil.
        stamp->request = nullptr;
        --Live();
        delete request;
        // A block whose generation would wrap is retired.
        if (stamp->generation == UINT32_MAX) return;
        ++stamp->generation;
        Free().push_back(stamp);
    }

    static int32_t& Live() {
        static int32_t live = 0;
        return live;
    }

private:
    static std::vector<std::unique_ptr<MakeWayStamp>>& Blocks() {
        // Allocated with `new` and never destroyed, so a handle read during static destruction
        // still finds its stamp.
        static auto* blocks = new std::vector<std::unique_ptr<MakeWayStamp>>;
        return *blocks;
    }
    static std::vector<MakeWayStamp*>& Free() {
        static auto* free = new std::vector<MakeWayStamp*>;
        return *free;
    }
};

namespace {

// Takes the request out of its owner's list; false when it has an owner whose list does not hold it.
bool UnlinkMakeWayRequest(tmakeway* request) {
    tmapobject* owner = request->owner.get();
    // A given-up request is in no list, which counts as unlinked, so the last user's drop can go
    // on to free it.
    if (owner == nullptr) return true;
    // Walks the links instead of the requests, so removing the head rewrites `owner->request` and
    // removing a later one rewrites the `next` before it, with the same code.
    for (tmakeway** link = &owner->request; *link != nullptr; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return true;
        }
    }
    return false;
}

}  // namespace

tmakeway* NewMakeWayRequest(tmapobject& object) {
    tmakeway* request = MakeWayPool::New();
    request->owner = &object;
    request->next = object.request;
    object.request = request;
    return request;
}

void FreeMakeWayRequest(tmakeway* request, bool free) {
    if (request == nullptr) return;
    if (!UnlinkMakeWayRequest(request)) return;
    if (free) {
        MakeWayPool::Delete(request);
    } else {
        request->owner = nullptr;
    }
}

void DropMakeWayRequest(tmapobject& object) {
    if (tmakeway* request = object.serveFor.get()) {
        if (--request->users <= 0) FreeMakeWayRequest(request, true);
    }
    // Also clears a handle that already read as none; in that case no count is touched.
    object.serveFor = nullptr;
}

void CancelMakeWayRequests(tmapobject& object) {
    for (tmakeway* request = object.request; request != nullptr;) {
        // Read before the request is cut loose, since Delete may free the record that holds it.
        tmakeway* next = request->next;
        request->next = nullptr;
        request->owner = nullptr;
        if (request->users <= 0) MakeWayPool::Delete(request);
        request = next;
    }
    object.request = nullptr;
    DropMakeWayRequest(object);
}

namespace {
constexpr size_t MakeWayPointsAt = 4;

size_t MakeWayPointByte(int32_t i) {
    TREV_ASSERT(i >= 0 && i < MakeWayMaxPoints, "make-way point out of range");
    // The last point, 30, takes bytes 124 to 127, well inside the 252 bytes of the path.
    return MakeWayPointsAt + static_cast<size_t>(i) * 4;
}
}  // namespace

int32_t MakeWayPointCount(const tmakeway& request) {
    // The byte is capped so that a loop over the count stays within MakeWayPointByte's range: a
    // stored 200 gives 30 + 1 = 31 points.
    return std::min<int32_t>(request.path[0], MakeWayMaxPoints - 1) + 1;
}

void SetMakeWayPointCount(tmakeway& request, int32_t points) {
    TREV_ASSERT(points >= 1 && points <= MakeWayMaxPoints, "make-way point count out of range");
    request.path[0] = static_cast<uint8_t>(points - 1);
}

std::pair<int32_t, int32_t> MakeWayPoint(const tmakeway& request, int32_t i) {
    const size_t at = MakeWayPointByte(i);
    const auto half = [&](size_t b) {
        // Going through int16_t restores the sign: bytes 0xFF 0xFF join to 65535 and come back as
        // -1.
        return static_cast<int32_t>(static_cast<int16_t>(request.path[b] | (request.path[b + 1] << 8)));
    };
    return {half(at), half(at + 2)};
}

void SetMakeWayPoint(tmakeway& request, int32_t i, int32_t x, int32_t y) {
    const size_t at = MakeWayPointByte(i);
    const auto put = [&](size_t b, int32_t v) {
        request.path[b] = static_cast<uint8_t>(v & 0xFF);
        request.path[b + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    put(at, x);
    put(at + 2, y);
}

int32_t LiveMakeWayRequests() {
    return MakeWayPool::Live();
}

}  // namespace world
