/*
 * Shares one image surface among the callers that ask for the same name and colour key, and counts
 * its users. Acquire adds a user on a hit and a miss alike, so each call needs its own Release.
 * The last Release drops the item but leaves the surface itself alive.
 */
#include "engine/surf_cache.h"

#include "engine/surf.h"

namespace engine {

TSurfCacheItem* TSurfCache::Find(std::string_view imageName, int32_t colorKey) {
    for (const auto& item : items_) {
        if (item->imageName == imageName && item->colorKey == colorKey) return item.get();
    }
    return nullptr;
}

TSurf* TSurfCache::Acquire(std::string_view imageName, int32_t colorKey) {
    TSurfCacheItem* item = Find(imageName, colorKey);
    if (!item) {
        auto made = std::make_unique<TSurfCacheItem>();
        made->surface = new TSurf(std::string(imageName) + "/CacheImSurf", nullptr);
        made->surface->systemMemory = true;
        made->surface->InitImage(std::string(imageName));
        // The constructor sets the key to -1 through SetOwner, so the wanted one goes in
        // afterwards.
        made->surface->colorKey = colorKey;
        made->imageName = std::string(imageName);
        made->colorKey = colorKey;
        item = items_.emplace_back(std::move(made)).get();
    }
    ++item->users;
    return item->surface;
}

void TSurfCache::Release(TSurf*& surface) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if ((*it)->surface != surface) continue;
        if (--(*it)->users <= 0) {
            items_.erase(it);
            surface = nullptr;
        }
        return;
    }
}

}  // namespace engine
