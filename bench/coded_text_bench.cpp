// Coded text: 200 message lines of 60 glyphs each, coloured by three colour codes, drawn into a 1024 x 768 layer
// with the clip flag; every other line runs across the right edge of the clip rectangle, so its glyphs there take
// the per-pixel clip. Reports the glyphs drawn per second ("glyphs").
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/coded_text.h"
#include "engine/font.h"
#include "engine/layer.h"
#include "tests/fixtures/font_builder.h"

namespace {

constexpr int32_t Width = 1024;
constexpr int32_t Height = 768;
constexpr int32_t Lines = 200;
constexpr int32_t GlyphsPerLine = 60;

// Printable ASCII, 6 x 10 glyphs with a pattern of set and unset pixels that differs from letter to letter.
std::vector<uint8_t> MessageFont() {
    std::vector<fixtures::FontGlyph> glyphs;
    for (char16_t c = 32; c < 127; ++c) {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < 10; ++y) {
            std::string row;
            for (int32_t x = 0; x < 6; ++x) row += ((x * 3 + y * 5 + c) % 4 == 0) ? '.' : '#';
            rows.push_back(row);
        }
        glyphs.push_back(fixtures::OwnGlyph(c, rows));
    }
    return fixtures::FontFile("message", 10, glyphs);
}

std::u16string MessageLine(int32_t line) {
    static const char16_t* const Codes[] = {u"^0000FF", u"^00FF00", u"^FFFFFF", u"^FF8040"};
    std::u16string text;
    for (int32_t part = 0; part < 3; ++part) {
        text += Codes[(line + part) % 4];
        for (int32_t i = 0; i < GlyphsPerLine / 3; ++i) text += char16_t(u'A' + (line + part * 7 + i) % 58);
    }
    return text;
}

void DrawMessageLines(benchmark::State& state) {
    engine::TDXFont font;
    font.Load(MessageFont(), "message");
    engine::CodedTextFont = &font;
    engine::TLayer* layer = engine::create_layer(Width, Height, "bench");
    engine::set_new_cliper_r(layer, {0, 0, Width, Height});
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < Lines; ++i) lines.push_back(MessageLine(i));
    const int32_t lineWidth = engine::MeasureCodedText(0, 0, lines[0]).right;
    for (auto _ : state) {
        for (int32_t i = 0; i < Lines; ++i) {
            // Even lines lie inside; odd ones start so that half of them hangs over the right edge.
            const int32_t x = (i % 2 == 0) ? 8 : Width - lineWidth / 2;
            const int32_t y = (i * 12) % (Height - 10);
            engine::DrawCodedText(layer, x, y, true, 0, lines[size_t(i)]);
        }
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] =
        benchmark::Counter(double(Lines) * GlyphsPerLine * double(state.iterations()), benchmark::Counter::kIsRate);
    engine::CodedTextFont = nullptr;
    engine::free_layer(layer);
}
BENCHMARK(DrawMessageLines);

}  // namespace
