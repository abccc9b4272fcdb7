// The minimap: the small picture of the whole map in the bottom right corner, which the minimap frame shows, and
// the clicks on it that move the view or give orders. Not built yet: the layer is none (so the frame draws only its
// background) and a click does nothing.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {
struct TLayer;
}

namespace ingame {

// The minimap picture and the corners of the map it covers within it.
struct MinimapImageState {
    const engine::TLayer* layer = nullptr;  // none: no minimap to show
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
extern MinimapImageState MinimapImage;

// A press on the minimap at a position of its layer: the left button or the right one, and the shift flags.
void MinimapClick(int32_t x, int32_t y, bool leftButton, int32_t shift);
// Where a click goes (tests); none set: nowhere. Returns the previous hook.
using MinimapClickHook = std::function<void(int32_t x, int32_t y, bool leftButton, int32_t shift)>;
MinimapClickHook SetMinimapClickHook(MinimapClickHook hook);
// Places the minimap for the screen size and look.
void LayoutMinimap();

}  // namespace ingame
