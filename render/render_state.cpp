#include "render/render_state.h"

namespace render {

std::span<const core::StateCell> RenderStateCells() {
    return {};
}

}  // namespace render
