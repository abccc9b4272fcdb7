// A stand-in sprite maker for tests and benchmarks: the thing's picture is one frame of one set at its position,
// made as the sprite makers make theirs (the two pictures swapped, the new one compared with the previous one).
#pragma once

#include <cstdint>
#include <utility>

#include "render/object_layer.h"
#include "render/reg_pic.h"
#include "world/object_records.h"

namespace render::standin {

inline void MakeStandInPicture(world::RegisteredPic& current, world::RegisteredPic& previous, int32_t x, int32_t y,
                               const engine::TPicSet* set, const uint16_t* palette, int32_t depth, uint16_t frame,
                               bool changed) {
    std::swap(current, previous);
    if (!current) current = CreateRegPic("stand-in");
    if (!previous) previous = CreateRegPic("stand-in");
    auto* now = static_cast<TRegPic*>(current.get());
    auto* before = static_cast<TRegPic*>(previous.get());
    now->Clear();
    now->AddItem(x, y, palette, frame, set, depth);
    now->ComputeBounds();
    StoreRegPicBounds(*now, *before);
    now->redraw = changed || !now->SameAs(before);
}

}  // namespace render::standin
