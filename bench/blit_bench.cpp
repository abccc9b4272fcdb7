// Frame blitters drawing a screen's worth of typical sprites: 192 sprites of 64 x 64 (an ellipse filling about 78
// per cent of the box, with runs and varied pixels inside) tiled over a 1024 x 768 layer with a z-plane. Each reports
// "pixels", the frame pixels handled per second (e.g. 900M/s is 900 megapixels per second), transparent ones
// included, as a screen of sprites costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/blit_depth.h"
#include "engine/blit_direct.h"
#include "engine/blit_palette.h"
#include "engine/blit_shadow.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"

namespace {

using namespace engine;

constexpr int32_t ScreenW = 1024, ScreenH = 768, Size = 64;

// The frame each benchmark encodes. Pixels outside the circle are skipped and keep FramePixel's
// defaults, so the corners become the transparent part of every row.
FramePicture Sprite() {
    FramePicture pic(Size, Size);
    for (int32_t y = 0; y < Size; ++y)
        for (int32_t x = 0; x < Size; ++x) {
            // Doubled coordinates keep the centre, which lies between pixels 31 and 32, in whole
            // numbers: x = 31 gives -1, x = 32 gives 1, and the ends give -63 and 63.
            int32_t dx = 2 * x - Size + 1, dy = 2 * y - Size + 1;
            bool inside = dx * dx + dy * dy < Size * Size;
            FramePixel& p = pic.At(x, y);
            if (!inside) continue;
            p.opaque = true;
            // The outer ring, about 4 pixels wide because the distances are doubled (56 against
            // 64), gets level 4 instead of 8, so frames carry two levels.
            bool edge = dx * dx + dy * dy > (Size - 8) * (Size - 8);
            // Bands of one colour with a varied stripe, as shaded art has.
            p.index = uint8_t(((x / 6) % 3 == 0) ? 1 + (x * 7 + y * 13) % 254 : 1 + (y / 4) * 3);
            p.level = edge ? 4 : 8;
            p.word = uint16_t(0x1234 + y * 97);
            p.height = uint8_t(y / 2);
        }
    return pic;
}

// Owns its layer from construction to free_layer, so it is handed on by reference; a copy would
// free the layer twice.
struct Screen {
    TLayer* layer = create_layer_zbuffer(ScreenW, ScreenH, "bench");
    uint16_t palette[256];
    Screen() {
        // Repeats the index in both bytes, which fills 16 bits exactly: 1 gives 0x0101 and 255
        // gives 0xFFFF.
        for (int i = 0; i < 256; ++i) palette[i] = uint16_t(i * 257);
    }
    ~Screen() { free_layer(layer); }
    // The offsets of minus half the size make x and y the sprite's centre: (32, 32) covers the box
    // from (0, 0).
    BlitPlacement Place(int32_t x, int32_t y) const {
        return {x, y, Size, Size, -Size / 2, -Size / 2, 0, 0, ScreenW, ScreenH};
    }
};

// Encodes one frame outside the timing, then tiles it. The letter must name the encoding that the
// blitter inside draw reads, as draw gets only raw bytes.
template <class Draw>
void DrawScreen(benchmark::State& state, char letter, Draw draw) {
    ScreenIs565 = true;
    Screen screen;
    std::vector<uint8_t> data = EncodeFrame(letter, Sprite());
    int64_t sprites = 0;
    // Neither the pixels nor the z-plane is reset between passes, so later passes draw over what
    // earlier ones left.
    for (auto _ : state) {
        // Centres run 32, 96 and so on to 736 down and 992 across: 12 rows of 16 whole sprites,
        // none cut by the screen's edge.
        for (int32_t y = Size / 2; y < ScreenH + Size / 2; y += Size)
            for (int32_t x = Size / 2; x < ScreenW + Size / 2; x += Size) {
                draw(data.data(), screen, screen.Place(x, y));
                ++sprites;
            }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(double(sprites) * Size * Size, benchmark::Counter::kIsRate);
}

// The head of a lambda without captures; the braces after each use are its body.
#define DRAW [](const uint8_t* d, Screen& s, const BlitPlacement& p)

void A(benchmark::State& st) {
    DrawScreen(
        st, 'A', DRAW { blit_a_565(d, s.layer->pixels, s.layer->pitch, p); });
}
void AZ(benchmark::State& st) {
    DrawScreen(
        st, 'A', DRAW { blit_a_z_565(d, s.layer->pixels, s.layer->pitch, s.layer->zOffset, p, 300); });
}
void E(benchmark::State& st) {
    DrawScreen(
        st, 'E', DRAW { blit_e_565(d, s.layer->pixels, s.layer->pitch, s.palette, p); });
}
void X(benchmark::State& st) {
    DrawScreen(
        st, 'X', DRAW { blit_x(d, s.layer->pixels, s.layer->pitch, s.palette, p); });
}
// Takes the same encoded frame as X, so the two results differ by the blitter alone.
void XHalf(benchmark::State& st) {
    DrawScreen(
        st, 'X', DRAW { blit_x_half_565(d, s.layer->pixels, s.layer->pitch, s.palette, p); });
}
void C(benchmark::State& st) {
    DrawScreen(
        st, 'C', DRAW { blit_c(d, s.layer->pixels, s.layer->pitch, s.palette, p); });
}
void Q(benchmark::State& st) {
    DrawScreen(
        st, 'Q', DRAW { blit_q(d, s.layer->pixels, s.layer->pitch, s.palette, p); });
}
void S(benchmark::State& st) {
    DrawScreen(
        st, 'S', DRAW { blit_s_565(d, s.layer->pixels, s.layer->pitch, p); });
}
void SZ(benchmark::State& st) {
    DrawScreen(
        st, 'S', DRAW { blit_s_z_565(d, s.layer->pixels, s.layer->pitch, s.layer->zOffset, p, 300); });
}
void M(benchmark::State& st) {
    DrawScreen(
        st, 'M', DRAW { blit_m(d, s.layer->pixels, s.layer->pitch, p); });
}
void Z(benchmark::State& st) {
    DrawScreen(
        st, 'Z', DRAW { blit_z(d, s.layer->pixels, s.layer->pitch, s.layer->zOffset, s.palette, p, 10); });
}
void ZMark(benchmark::State& st) {
    DrawScreen(
        st, 'Z', DRAW { blit_z_mark(d, s.layer->pixels, s.layer->pitch, s.layer->zOffset, s.palette, p, 10); });
}
void ZDither(benchmark::State& st) {
    DrawScreen(
        st, 'Z', DRAW { blit_z_dither2(d, s.layer->pixels, s.layer->pitch, s.layer->zOffset, s.palette, p, 10, 1); });
}
// Neither 333 (5 x 64 + 13) nor 222 (3 x 64 + 30) is a multiple of the sprite size.
void ZFloat(benchmark::State& st) {
    // The view scrolled so that sprites split at the physical edges.
    DrawScreen(
        st, 'Z', DRAW {
            blit_z_float(d, s.layer->pixels, s.layer->pitch, s.layer->zOffset, s.palette, p, 10,
                         {333, 222, ScreenW, ScreenH});
        });
}

#undef DRAW

// Each run builds its own layer and frame, so any one can be filtered out and run alone.
BENCHMARK(A);
BENCHMARK(AZ);
BENCHMARK(E);
BENCHMARK(X);
BENCHMARK(XHalf);
BENCHMARK(C);
BENCHMARK(Q);
BENCHMARK(S);
BENCHMARK(SZ);
BENCHMARK(M);
BENCHMARK(Z);
BENCHMARK(ZMark);
BENCHMARK(ZDither);
BENCHMARK(ZFloat);

}  // namespace
