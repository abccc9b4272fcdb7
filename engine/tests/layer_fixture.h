// A fixture for layer tests: layers made here are freed after the test, and the layer unit, the pixel format and
// the drawing state start fresh. The parameter is the screen's pixel format (true 5-6-5).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/drawing_state.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"

namespace engine::testing {

class LayerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ScreenIs565 = GetParam();
        ResetLayerUnit();
    }
    void TearDown() override {
        for (TLayer*& layer : layers_) free_layer(layer);
        for (TLayer256*& layer : layers256_) free_layer256(layer);
        ResetLayerUnit();
        ScreenIs565 = false;
    }

public:
    // Physical pixel and depth word, read straight from the planes.
    static uint16_t& Px(TLayer* l, int32_t x, int32_t y) { return l->pixels[y * (l->pitch / 2) + x]; }
    static uint16_t& Z(TLayer* l, int32_t x, int32_t y) { return LayerZPlane(*l)[y * (l->pitch / 2) + x]; }
    // The physical position of view pixel (x, y), by the definition of a floating layer.
    static int32_t Wrap(int64_t v, int32_t m) { return static_cast<int32_t>(((v % m) + m) % m); }
    static uint16_t& ViewPx(TLayer* l, int64_t x, int64_t y) {
        return Px(l, Wrap(x + l->originX, l->width), Wrap(y + l->originY, l->height));
    }
    static uint16_t& ViewZ(TLayer* l, int64_t x, int64_t y) {
        return Z(l, Wrap(x + l->originX, l->width), Wrap(y + l->originY, l->height));
    }

protected:
    TLayer* Keep(TLayer* layer) { return layers_.emplace_back(layer); }
    TLayer256* Keep(TLayer256* layer) { return layers256_.emplace_back(layer); }
    TLayer* Plain(int32_t w, int32_t h) { return Keep(create_layer_zbuffer(w, h, "test")); }
    TLayer* Floating(int32_t w, int32_t h, int32_t ox, int32_t oy) {
        TLayer* layer = Keep(create_floating_layer_zbuffer(w, h, "test"));
        layer->originX = ox;
        layer->originY = oy;
        return layer;
    }

    // Fills both planes with a pattern that differs at every position and between layers.
    static void Pattern(TLayer* l, uint16_t seed) {
        for (int32_t y = 0; y < l->height; ++y)
            for (int32_t x = 0; x < l->width; ++x) {
                Px(l, x, y) = static_cast<uint16_t>(seed + 100 * y + x);
                if (l->zOffset) Z(l, x, y) = static_cast<uint16_t>(seed + 0x4000 + 100 * y + x);
            }
    }
    static std::vector<uint16_t> Plane(TLayer* l, bool depth) {
        const uint16_t* p = depth ? LayerZPlane(*l) : l->pixels;
        return std::vector<uint16_t>(p, p + (l->pitch / 2) * l->height);
    }

    std::vector<TLayer*> layers_;
    std::vector<TLayer256*> layers256_;
};

inline std::string FormatName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "F565" : "F555";
}

}  // namespace engine::testing
