/*
 * Keeps up to 50 wave patches moving along the shore paths and tints them into a 16-bit layer.
 * LoadShorePaths has to supply the paths first, since a wave refers to its path by number.
 * WavesTick then fills the list up to the wanted count, moves the waves, changes their pictures
 * and restarts finished ones through NewWave. DrawWaves only hands wave numbers to the overlay
 * pass; the hook set by InstallWaveStages leads back to DrawWave for the pixels.
 */
#include "render/waves.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/edition.h"
#include "core/random_streams.h"
#include "engine/assets/game_graphics.h"
#include "engine/layer.h"
#include "engine/pic_set.h"
#include "render/object_layer.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "render/reg_back.h"
#include "render/screen_sectors.h"
#include "world/game_state.h"

namespace render {

namespace {

std::vector<ShorePath> gPaths;
std::vector<Wave> gWaves;
int32_t gWanted = 0;
WaveColour gTint;

constexpr WaveStep Directions[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// Waves draw only on the machine that shows them: the machine-local stream.
int32_t R(int32_t n) {
    return core::MachineLocalRandom(n);
}

// Little-endian: bytes 2A 01 00 00 give 298. The size test comes first because size() - 4 would
// wrap on a shorter block. On failure `at` stays where it was.
bool ReadU32(std::span<const uint8_t> block, size_t& at, uint32_t& value) {
    if (block.size() < 4 || at > block.size() - 4) return false;
    value = uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
            uint32_t(block[at + 3]) << 24;
    at += 4;
    return true;
}

void Move(int32_t& x, int32_t& y, uint8_t step) {
    const WaveStep d = WaveDirection(step & 0x0F);
    x += d.dx;
    y += d.dy;
}

const engine::TPicSet* WaveSet(int32_t picture) {
    const engine::AssetSlot* slot =
        engine::GeneralAsset("misc\\vlnky\\vlnka_" + std::to_string(std::clamp(picture, 0, 7) + 2) + ".gmq");
    if (slot == nullptr || slot->set == nullptr || !slot->set->Loaded()) return nullptr;
    return slot->set.get();
}

// Frame 0 stands for no picture and gives null, which MaskByte reads as 0. The data size test lets
// MaskByte index every pixel inside width by height.
const engine::TPic* MaskFrame(const engine::TPicSet* set, int32_t frame) {
    if (set == nullptr || frame <= 0 || frame > set->MaxFrame()) return nullptr;
    const engine::TPic& pic = set->GetFrame(frame);
    if (!pic.loaded || pic.typeLetter != 'Q' || pic.data.size() < size_t(pic.width) * pic.height) return nullptr;
    return &pic;
}

// Outside the picture the answer is 0, no tint: DrawWave walks the box of one frame, and the other
// frame may be smaller.
uint8_t MaskByte(const engine::TPic* pic, int32_t mx, int32_t my) {
    if (pic == nullptr || mx < 0 || my < 0 || mx >= pic->width || my >= pic->height) return 0;
    return pic->data[size_t(my) * pic->width + size_t(mx)];
}

}  // namespace

std::vector<ShorePath>& ShorePathList() {
    return gPaths;
}

std::vector<Wave>& WaveList() {
    return gWaves;
}

WaveStep WaveDirection(int32_t direction) {
    return Directions[direction & 7];
}

// The paths gather in a local list that replaces gPaths only after the whole block is read, so a
// failure leaves no paths rather than some. The waves are emptied too, because their path numbers
// would refer to the old list.
void LoadShorePaths(std::span<const uint8_t> block) {
    gPaths.clear();
    gWaves.clear();
    size_t at = 0;
    uint32_t count = 0;
    if (!ReadU32(block, at, count) || count > uint32_t(MaxShorePaths)) return;
    std::vector<ShorePath> paths;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t x = 0, y = 0, n = 0, picture = 0;
        if (!ReadU32(block, at, x) || !ReadU32(block, at, y) || !ReadU32(block, at, n) || !ReadU32(block, at, picture))
            return;
        // Compared with the bytes left instead of adding n to `at`, so a huge n cannot wrap the
        // sum.
        if (n > block.size() - at) return;
        ShorePath p;
        p.x = int32_t(x);
        p.y = int32_t(y);
        p.picture = int32_t(picture & 7);
        p.steps.assign(block.begin() + std::ptrdiff_t(at), block.begin() + std::ptrdiff_t(at + n));
        at += n;
        paths.push_back(std::move(p));
    }
    gPaths = std::move(paths);
}

void FreeShorePaths() {
    gPaths.clear();
    gWaves.clear();
}

// The paths and the wanted count stay, so the next WavesTick fills the list again.
void ClearPaths() {
    gWaves.clear();
}

int32_t WantedWaves() {
    return gWanted;
}

void SetWantedWaves(int32_t count) {
    gWanted = std::clamp(count, 0, WaveSlots);
}

WaveColour& WaveTint() {
    return gTint;
}

// The wave is built in a local and stored last, so a failure leaves slot k as it was. WavesTick
// asks for an existing slot or the one just past the end, so the resize leaves no unfilled slots
// in between.
bool NewWave(int32_t k) {
    if (k < 1 || k > WaveSlots) return false;
    // Only a path of 42 steps or more can hold a wave of 41; with none no wave is made.
    std::vector<int32_t> long_;
    for (size_t p = 0; p < gPaths.size(); ++p)
        if (gPaths[p].steps.size() > size_t(MinWaveSteps)) long_.push_back(int32_t(p) + 1);
    if (long_.empty()) return false;
    Wave w;
    int32_t a = 0, b = 0;
    // Repeats until the two steps lie at least 41 apart. On a path of 42 steps only steps 0 and 41
    // qualify, so this can take many rounds, each using up random draws.
    do {
        w.path = long_[size_t(R(int32_t(long_.size())))];
        const ShorePath& p = gPaths[size_t(w.path - 1)];
        const int32_t n = int32_t(p.steps.size());
        a = R(n);
        b = R(n);
        if (b < a) std::swap(a, b);
        w.x = p.x;
        w.y = p.y;
        for (int32_t s = 0; s < a; ++s) Move(w.x, w.y, p.steps[size_t(s)]);
        // Leaves at least 20 steps for fading out: a span of 41 gives a first fade of 20 or 21
        // steps, a span of 60 one of 20 to 40.
        w.fadeLength = b - a - 20 > 40 ? 20 + R(21) : 20 + R(std::max(b - a - 39, 0));
        w.fade = 0;
        w.previousFrame = 0;
        w.currentFrame = R(6) + 1;
    } while (b - a < MinWaveSteps);
    w.firstStep = a;
    w.lastStep = b;
    w.step = a;
    w.accumulator = 0;
    if (size_t(k) > gWaves.size()) gWaves.resize(size_t(k));
    gWaves[size_t(k - 1)] = w;
    return true;
}

void WavesTick() {
    if (gPaths.empty()) return;
    if (int32_t(gWaves.size()) > gWanted) gWaves.resize(size_t(gWanted));
    while (int32_t(gWaves.size()) < gWanted)
        if (!NewWave(int32_t(gWaves.size()) + 1)) break;
    for (size_t i = 0; i < gWaves.size(); ++i) {
        Wave& w = gWaves[i];
        const ShorePath& p = gPaths[size_t(w.path - 1)];
        // Speed class 0 adds 32, half a step per tick; class 15 adds 122, nearly two. What is left
        // over carries into the next tick.
        w.accumulator += 6 * (p.steps[size_t(w.step)] >> 4) + 32;
        while (w.accumulator > 64 && w.step <= w.lastStep) {
            Move(w.x, w.y, p.steps[size_t(w.step)]);
            ++w.step;
            w.accumulator -= 64;
            ++w.fade;
            if (w.fade >= w.fadeLength && w.step < w.lastStep) {
                w.previousFrame = w.currentFrame;
                // With 40 or more steps left another picture follows. With fewer the wave fades to
                // frame 0 over exactly the steps left, so 30 left give a fade of 30.
                if (w.lastStep - w.step > 39) {
                    w.currentFrame = R(5) + 1;
                    // A draw of 1 to 5 that repeats the old picture becomes 6, so the picture
                    // always changes.
                    if (w.currentFrame == w.previousFrame) w.currentFrame = 6;
                    w.fade = 0;
                    w.fadeLength = 20 + R(21);
                } else {
                    w.currentFrame = 0;
                    w.fade = 0;
                    w.fadeLength = w.lastStep - w.step;
                }
            }
        }
        // Overwrites this slot in place; the list keeps its size while the loop runs over it.
        if (w.step > w.lastStep) NewWave(int32_t(i) + 1);
    }
}

void DrawWaves() {
    if (gPaths.empty()) return;
    for (size_t i = 0; i < gWaves.size(); ++i) OverlayAddPath(int32_t(i) + 1);
}

// A low mask byte tints strongly, 255 not at all, and 0 means no frame. With previous 55, current
// 155, c 51 and divisor 3, q = 200 * 204 + 100 * 51 = 45900, so a = 60 and m = 195. A red channel
// of 10 and a wave red of 0xD0, 26 in five bits, then give (10 * 195 + 26 * 60) / 256 = 13.
uint16_t WaveBlend(uint16_t pixel, uint8_t previous, uint8_t current, int32_t c, int32_t divisor, uint32_t colour,
                   bool is565) {
    const int32_t q = (previous != 0 ? (255 - previous) * (255 - c) : 0) + (current != 0 ? (255 - current) * c : 0);
    const int32_t a = std::min(q / std::max(divisor, 1) / 255, 255);
    if (a <= 0) return pixel;
    // m + a comes to 255, so no mixed channel can outgrow its bit field.
    const int32_t m = (65280 - 255 * a) / 256;
    const int32_t cr = int32_t(colour & 0xFF), cg = int32_t(colour >> 8 & 0xFF), cb = int32_t(colour >> 16 & 0xFF);
    auto mix = [&](int32_t channel, int32_t wave) { return (channel * m + wave * a) / 256; };
    if (is565) {
        const int32_t r = mix(pixel >> 11 & 31, cr >> 3), g = mix(pixel >> 5 & 63, cg >> 2),
                      b = mix(pixel & 31, cb >> 3);
        return uint16_t(r << 11 | g << 5 | b);
    }
    const int32_t r = mix(pixel >> 10 & 31, cr >> 3), g = mix(pixel >> 5 & 31, cg >> 3), b = mix(pixel & 31, cb >> 3);
    return uint16_t(r << 10 | g << 5 | b);
}

core::Rectangle DrawWave(int32_t wave, bool measure, engine::TLayer* layer) {
    if (wave < 1 || wave > int32_t(gWaves.size()) || gPaths.empty()) return core::NoneRect;
    if (layer == nullptr) layer = ObjectLayer();
    if (layer == nullptr) return core::NoneRect;
    const Wave& w = gWaves[size_t(wave - 1)];
    const ShorePath& path = gPaths[size_t(w.path - 1)];
    const bool small = core::CurrentEdition().small;
    // The small edition scales the full-size position only here: x 1400 becomes 900, y 1200
    // becomes 800.
    const int32_t x = small ? w.x * 9 / 14 : w.x, y = small ? w.y * 8 / 12 : w.y;
    const engine::TPicSet* set = WaveSet(path.picture);
    // The older picture sets the box, or the current one while there is no older. Both masks are
    // read from this box's top left corner.
    const int32_t f = w.previousFrame != 0 ? w.previousFrame : w.currentFrame;
    const engine::TPic* shape = MaskFrame(set, f);
    if (shape == nullptr) return core::NoneRect;
    const int32_t left = x - world::ViewOrigin.x - shape->width / 2, top = y - world::ViewOrigin.y - shape->height / 2;
    core::Rectangle r{left, top, left + shape->width, top + shape->height};
    core::ClipRect(r, {layer->clipLeft, layer->clipTop, layer->clipRight, layer->clipBottom});
    if (r.right <= r.left || r.bottom <= r.top) return core::NoneRect;
    if (world::RevealAll == 0 && (GetSectorFog(x, y) & 1) == 0) return core::NoneRect;
    // Measuring leaves only after the clip and fog tests, so it gives the same rectangle as
    // drawing.
    if (measure) return r;
    if (layer->zOffset == 0) return r;
    const engine::TPic* prev = MaskFrame(set, w.previousFrame);
    const engine::TPic* cur = MaskFrame(set, w.currentFrame);
    const int32_t c = w.fadeLength > 0 ? 255 * w.fade / w.fadeLength : 255;
    auto* base = reinterpret_cast<uint8_t*>(layer->pixels);
    for (int32_t py = r.top; py < r.bottom; ++py) {
        auto* row = reinterpret_cast<uint16_t*>(base + size_t(py) * size_t(layer->pitch));
        // The depth plane lies zOffset bytes after the pixels and shares their pitch; only depths
        // of 16384 and more are tinted.
        auto* depth = reinterpret_cast<uint16_t*>(base + size_t(layer->zOffset) + size_t(py) * size_t(layer->pitch));
        for (int32_t px = r.left; px < r.right; ++px) {
            if ((depth[px] >> 8) < 64) continue;
            const uint8_t P = MaskByte(prev, px - left, py - top), C = MaskByte(cur, px - left, py - top);
            row[px] = WaveBlend(row[px], P, C, c, gTint.divisor, gTint.colour, layer->is565);
        }
    }
    return r;
}

void InstallWaveStages() {
    OverlayStages& o = OverlayStageTable();
    o.clearWaves = ClearPaths;
    o.stepWaves = WavesTick;
    o.drawWaves = DrawWaves;
    o.waveRect = [](int32_t wave) { return DrawWave(wave, true); };
    SetWaveDrawHook([](engine::TLayer* layer, int32_t wave, const core::Rectangle&) { DrawWave(wave, false, layer); });
}

void RemoveWaveStages() {
    OverlayStages& o = OverlayStageTable();
    auto none = [] {};
    o.clearWaves = none;
    o.stepWaves = none;
    o.drawWaves = none;
    o.waveRect = [](int32_t) { return core::NoneRect; };
    SetWaveDrawHook(nullptr);
}

}  // namespace render
