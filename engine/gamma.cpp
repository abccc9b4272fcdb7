#include "engine/gamma.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

#include "core/reg_tree.h"
#include "engine/pixel_format.h"
#include "platform/rounding.h"

namespace engine {
namespace {

// The gamma settings belong to the user profile's display settings.
int32_t DefaultSetting(const char* name, int32_t defaultValue) {
    return core::ProfileSettings().ReadInt(name, defaultValue);
}

struct GammaTables {
    GammaSettingReader reader;  // under buildLock
    std::mutex buildLock;
    std::atomic<bool> built{false};
    int32_t setting = 100;
    std::array<uint8_t, 256> channel{};
    std::array<uint16_t, 65536> pixel{};
};

GammaTables& Tables() {
    static GammaTables tables;
    return tables;
}

// x ^ y as the gamma curve takes it: 0 for x = 0, else exp(y ln x).
double GammaPower(double x, double y) {
    return x == 0.0 ? 0.0 : std::exp(y * std::log(x));
}

void Build(GammaTables& t) {
    const GammaSettingReader read = t.reader ? t.reader : GammaSettingReader(&DefaultSetting);
    int32_t g = read("Software gamma", 100);
    int32_t type = read("Software gamma type", 0);
    t.setting = g;
    for (int i = 0; i < 256; ++i) {
        int64_t v =
            type == 0 ? platform::RoundHalfEven(GammaPower(i / 255.0, g / 100.0) * 255.0) : static_cast<int64_t>(i) + g;
        // The additive form with a negative setting would go below 0; such channels stay black rather than wrap.
        t.channel[i] = static_cast<uint8_t>(v > 255 ? 255 : v < 0 ? 0 : v);
    }
    for (uint32_t p = 0; p < 65536; ++p) {
        uint8_t r, gr, b;
        PixelToRGB(static_cast<uint16_t>(p), r, gr, b);
        t.pixel[p] = RGBToPixel(t.channel[r], t.channel[gr], t.channel[b]);
    }
}

}  // namespace

GammaSettingReader SetGammaSettingReader(GammaSettingReader reader) {
    GammaTables& t = Tables();
    std::lock_guard<std::mutex> hold(t.buildLock);
    return std::exchange(t.reader, std::move(reader));
}

void ApplyGamma(uint16_t& pixel) {
    GammaTables& t = Tables();
    if (!t.built.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> hold(t.buildLock);
        if (!t.built.load(std::memory_order_relaxed)) {
            Build(t);
            t.built.store(true, std::memory_order_release);
        }
    }
    if (t.setting != 0) pixel = t.pixel[pixel];
}

void ResetGammaTables() {
    GammaTables& t = Tables();
    std::lock_guard<std::mutex> hold(t.buildLock);
    t.built.store(false, std::memory_order_release);
}

}  // namespace engine
