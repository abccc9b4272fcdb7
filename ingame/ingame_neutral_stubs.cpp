// The functions of the in-game dialogs, menus and panels that are declared but not built yet, each with its neutral
// answer: it does nothing, reports false or finds nothing. The change that builds one takes it out of here.

#include <utility>

#include "ingame/dialogs/minimap.h"

namespace ingame {

// ---- The minimap: no layer, so no picture; a click goes only to a hook a test set.
namespace {
MinimapClickHook gMinimapClickHook;
}

MinimapImageState MinimapImage;

void MinimapClick(int32_t x, int32_t y, bool leftButton, int32_t shift) {
    if (gMinimapClickHook) gMinimapClickHook(x, y, leftButton, shift);
}

MinimapClickHook SetMinimapClickHook(MinimapClickHook hook) {
    return std::exchange(gMinimapClickHook, std::move(hook));
}

void LayoutMinimap() {}

}  // namespace ingame
