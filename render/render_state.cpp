#include "render/render_state.h"

#include "render/wind.h"

namespace render {

namespace {

// The wind is display state of every machine; the draws of stream 5 that move it are hashed with the stream.
constexpr core::StateCell Cells[] = {
    {"Wind", core::NotHashed, [] { Wind = WindState(); }, core::HashOf<Wind>},
};

}  // namespace

std::span<const core::StateCell> RenderStateCells() {
    return Cells;
}

}  // namespace render
