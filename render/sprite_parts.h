#pragma once
// The small pieces every sprite adder of a unit kind uses: the step of an activity, the frames and shadow of a
// picture set, and one registered part of a picture.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>

#include "engine/assets/asset_loaders.h"
#include "render/reg_pic.h"
#include "world/object_records.h"

namespace render::sprite_parts {

// a mod m, never negative (m > 0).
inline int32_t Mod(int32_t a, int32_t m) {
    const int32_t r = a % m;
    return r < 0 ? r + m : r;
}

// The length of the object's step; a step shorter than a tick counts as one.
inline int32_t Duration(const world::tmapobject& o) {
    return o.activityValue1 < 1 ? 1 : o.activityValue1;
}

inline bool ActivityIn(uint32_t activity, std::initializer_list<uint32_t> list) {
    return std::find(list.begin(), list.end(), activity) != list.end();
}

inline bool SlotLoaded(const engine::AssetSlot* slot) {
    return slot != nullptr && slot->set != nullptr && slot->set->Loaded();
}
inline const engine::TPicSet* FramesOf(const engine::AssetSlot* slot) {
    return slot != nullptr ? slot->set.get() : nullptr;
}
inline const engine::TPicSet* ShadowOf(const engine::AssetSlot* slot) {
    return slot != nullptr ? slot->shadow.get() : nullptr;
}

// Found slots by key, forgotten when the asset tables are loaded anew; a miss is looked up again.
template <class Key>
class SlotCache {
public:
    template <class Find>
    const engine::AssetSlot* Get(const Key& key, Find find) {
        const uint32_t generation = engine::AssetTablesGeneration();
        if (!valid_ || generation_ != generation) {
            found_.clear();
            generation_ = generation;
            valid_ = true;
        }
        auto it = found_.find(key);
        if (it != found_.end()) return it->second;
        const engine::AssetSlot* slot = find();
        if (slot != nullptr) found_[key] = slot;
        return slot;
    }

private:
    uint32_t generation_ = 0;
    bool valid_ = false;
    std::map<Key, const engine::AssetSlot*> found_;
};

// One frame of a set as a part of the picture; nothing for a missing set or a frame outside 1..65535.
inline void Add(TRegPic& pic, int32_t x, int32_t y, const uint16_t* palette, int32_t frame, const engine::TPicSet* set,
                int32_t depth) {
    if (set == nullptr || frame < 1 || frame > 0xFFFF) return;
    pic.AddItem(x, y, palette, uint16_t(frame), set, depth);
}

}  // namespace render::sprite_parts
