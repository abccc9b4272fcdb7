// The surface cache: read-only image surfaces shared by image name and colour key, with a count of their users.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TSurf;

struct TSurfCacheItem {
    TSurf* surface = nullptr;
    std::string imageName;
    int32_t colorKey = -1;
    int32_t users = 0;
};

class TSurfCache {
public:
    TSurfCache() = default;
    // Frees the items; their surfaces stay on the global surface list.
    ~TSurfCache() = default;
    TSurfCache(const TSurfCache&) = delete;
    TSurfCache& operator=(const TSurfCache&) = delete;

    // The item of exactly that name and key, or none.
    TSurfCacheItem* Find(std::string_view imageName, int32_t colorKey);
    // The shared surface, made on a miss (named imageName + "/CacheImSurf", without owner, in system memory, defined
    // by the image, with the key), with one user more.
    TSurf* Acquire(std::string_view imageName, int32_t colorKey);
    // One user less for the surface's item; at none the item goes and `surface` becomes none. A surface that is not
    // in the cache is left alone.
    void Release(TSurf*& surface);
    // Forgets every item, for when the display frees all surfaces (theirs with them); the surfaces are not touched.
    void Clear() { items_.clear(); }

    const std::vector<std::unique_ptr<TSurfCacheItem>>& Items() const { return items_; }

private:
    std::vector<std::unique_ptr<TSurfCacheItem>> items_;
};

}  // namespace engine
