#include "world/make_way_requests.h"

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
    if (owner == nullptr) return true;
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
    object.serveFor = nullptr;
}

void CancelMakeWayRequests(tmapobject& object) {
    for (tmakeway* request = object.request; request != nullptr;) {
        tmakeway* next = request->next;
        request->next = nullptr;
        request->owner = nullptr;
        if (request->users <= 0) MakeWayPool::Delete(request);
        request = next;
    }
    object.request = nullptr;
    DropMakeWayRequest(object);
}

int32_t LiveMakeWayRequests() {
    return MakeWayPool::Live();
}

}  // namespace world
