/*
 * Scrolls pre-rendered lines over a picture by blending them into the locked screen bitmap. The
 * form turns elapsed time into a scroll position, DrawCredits turns that into a top row for each
 * line by adding up the style spacings, and DrawCreditLine picks or mixes the renditions row by
 * row and hands their weights to PlaceRow. The data and the scroll state are shared through
 * CreditLines, so LoadCredits and InitCreditStyles must run before a frame is drawn. Draw sets the
 * closing-line flag, DrawCreditLine clears it, and Draw reads it back to find where the roll
 * stops.
 */
#include "frontend/credits_roll.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/pak.h"
#include "core/text_sources.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "frontend/main_menu.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/rounding.h"
#include "platform/window.h"
#include "shell/dx_canvas.h"
#include "shell/screen_modes.h"
#include "shell/top_forms.h"

namespace frontend {

TCreditLines CreditLines;

namespace {

constexpr uint32_t CreditWhite = 0xFFFFFF;
// The fades at the two edges of the screen and the band of the cross-fade between the renditions.
constexpr int32_t FadeInTop = 550;
constexpr int32_t FadeOutBottom = 50;
constexpr int32_t FadeRows = 50;
constexpr int32_t UpperRenditionBelow = 340;  // at and above this row only rendition 2
constexpr int32_t LowerRenditionFrom = 360;   // at and below this row only rendition 1
constexpr int32_t CrossFadeRows = 20;
// Line 18's colour while its top lies strictly between these rows.
constexpr int32_t BlushTop = 380, BlushBottom = 420, BlushMiddle = 400, BlushSpread = 25;

std::vector<uint8_t> LoadPackFile(const std::string& name) {
    core::EntryBytes bytes = core::ReadGamePakEntry(name);
    if (!bytes) throw core::PakError("Cannot load " + name);
    return std::move(*bytes);
}

// One rendition's pixels, when it lies wholly inside tit2.bin with a size of 0 or more.
struct Rendition {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool usable = false;
    // The weights (K, T) of pixel `column` of `row`; a rendition without pixels leaves the screen as it is.
    void Weights(int32_t row, int32_t column, uint8_t& background, uint8_t& text) const {
        if (width <= 0) {
            background = 255;
            text = 0;
            return;
        }
        // Two bytes a pixel and no padding between rows: with a width of 10, row 2, column 3
        // starts at byte (2 x 10 + 3) x 2 = 46. The row is not checked here; DrawCreditLine keeps
        // it below the height.
        const uint8_t* at = pixels + (static_cast<size_t>(row) * static_cast<size_t>(width) + column) * 2;
        background = at[0];
        text = at[1];
    }
};

// The size is worked out in 64 bits, as the file's values can make width x height x 2 overflow 32.
// On failure the width and height are still set but pixels stays null, so test usable before
// asking for weights.
Rendition RenditionOf(int32_t width, int32_t height, int32_t offset) {
    Rendition r;
    r.width = width;
    r.height = height;
    const std::vector<uint8_t>& data = CreditLines.pixels;
    if (width < 0 || height < 0 || offset < 0) return r;
    const int64_t bytes = static_cast<int64_t>(width) * height * 2;
    if (static_cast<int64_t>(offset) + bytes > static_cast<int64_t>(data.size())) return r;
    r.pixels = data.data() + offset;
    r.usable = true;
    return r;
}

// The source pixel of each of `outWidth` output pixels, by the running sum that starts at half the source width:
// before each output pixel, while the sum is below the source width, add the output width and take the next source
// pixel; then take the source width off.
void ResampleColumns(int32_t sourceWidth, int32_t outWidth, std::vector<int32_t>& columns) {
    columns.assign(static_cast<size_t>(std::max(outWidth, 0)), 0);
    // Traced for 4 source and 2 output pixels: the sum starts at 2, reaches 4 after one pixel
    // taken, drops to 0, then takes two more, so the columns are 0 and 2. Stretching 2 to 4 gives
    // 0, 0, 1, 1.
    int64_t sum = sourceWidth / 2;
    int32_t taken = -1;
    for (int32_t j = 0; j < outWidth; ++j) {
        while (sum < sourceWidth) {
            sum += outWidth;
            ++taken;
        }
        sum -= sourceWidth;
        // With a source width of 0 nothing is taken and the index would be -1; the clamp makes it
        // 0.
        columns[static_cast<size_t>(j)] = std::clamp(taken, 0, std::max(sourceWidth - 1, 0));
    }
}

uint16_t BackgroundAt(const engine::TLayer& background, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= background.width || y >= background.height || !background.pixels) return 0;
    const auto* row =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(background.pixels) + y * background.pitch);
    return row[x];
}

uint16_t* ScreenRow(engine::TLayer& screen, int32_t y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(screen.pixels) +
                                       static_cast<ptrdiff_t>(y) * screen.pitch);
}

// One row placed centred on screen row r: `weights(j, K, T)` gives output pixel j's weights.
template <class Weights>
void PlaceRow(engine::TLayer& screen, const engine::TLayer& background, int32_t r, int32_t rowWidth, uint32_t colour,
              Weights&& weights) {
    // On an 800 wide screen a 300 wide row covers 250 to 549. If the clip starts at 260, the
    // weights begin at j = 10, so cutting does not shift the picture. A row wider than the screen
    // starts at a negative column.
    const int32_t first = (screen.width - rowWidth) / 2;
    const int32_t from = std::max(first, screen.clipLeft), to = std::min(first + rowWidth, screen.clipRight);
    if (from >= to) return;
    uint16_t* row = ScreenRow(screen, r);
    for (int32_t x = from; x < to; ++x) {
        uint8_t k = 0, t = 0;
        weights(x - first, k, t);
        row[x] = BlendCreditPixel(t, k, colour, BackgroundAt(background, x, r), row[x]);
    }
}

}  // namespace

void LoadCredits(const std::string& recordsFile, const std::string& pixelsFile) {
    const std::vector<uint8_t> records = LoadPackFile(recordsFile);
    // The records up to the first of type 0, at most 250, and never past the last whole record of the file.
    std::vector<CreditRecord> lines;
    const size_t whole = std::min(records.size() / CreditRecordSize, MaxCreditLines);
    for (size_t i = 0; i < whole; ++i) {
        platform::ByteReader in(std::span<const uint8_t>(records).subspan(i * CreditRecordSize, CreditRecordSize),
                                "credits record");
        CreditRecord line;
        line.type = in.U8("type");
        if (line.type == 0) break;
        in.Skip(15);
        line.singleRendition = in.U8("single rendition") != 0;
        in.Skip(3);
        line.width1 = in.I32("width 1");
        line.width2 = in.I32("width 2");
        line.height1 = in.I32("height 1");
        line.height2 = in.I32("height 2");
        line.offset1 = in.I32("offset 1");
        line.offset2 = in.I32("offset 2");
        lines.push_back(line);
    }
    std::vector<uint8_t> pixels = LoadPackFile(pixelsFile);
    // The shared state changes after both files have been read, so a missing pixel file throws
    // while the earlier records and pixels still belong together.
    CreditLines.records = std::move(lines);
    CreditLines.pixels = std::move(pixels);
}

void InitCreditStyles() {
    // The type byte is the index, so 256 entries cover each value it can have. A type left at (0,
    // 0) is still drawn, but does not move the next line down.
    CreditLines.styles = {};
    CreditLines.styles[CreditBlankType] = {0, 16};
    CreditLines.styles['*'] = {32, 64};
    CreditLines.styles['+'] = {32, 48};
    CreditLines.styles['-'] = {12, 36};
    CreditLines.styles[CreditClosingType] = {0, 24};
    CreditLines.styles['a'] = {0, 24};
}

uint16_t BlendCreditPixel(uint8_t text, uint8_t background, uint32_t colour, uint16_t backgroundPixel,
                          uint16_t screenPixel) {
    const uint8_t cr = static_cast<uint8_t>(colour >> 16), cg = static_cast<uint8_t>(colour >> 8),
                  cb = static_cast<uint8_t>(colour);
    if (text == 255) return engine::RGBToPixel(cr, cg, cb);
    if (text == 0 && background == 255) return screenPixel;
    if (text == 0 && background == 0) return engine::RGBToPixel(0, 0, 0);
    uint8_t br, bg, bb;
    engine::PixelToRGB(backgroundPixel, br, bg, bb);
    auto channel = [&](uint8_t c, uint8_t b) {
        // A channel of 200 over 100 with T = 128 and K = 127 gives 100 + 49 = 149. T and K have to
        // add up to at most 255 for the result to be sure of fitting in 8 bits.
        uint32_t value = static_cast<uint32_t>(c) * text / 255;
        if (background > 0) value += static_cast<uint32_t>(b) * background / 255;
        return static_cast<uint8_t>(value);  // truncated to 8 bits
    };
    return engine::RGBToPixel(channel(cr, br), channel(cg, bg), channel(cb, bb));
}

void DrawCreditLine(engine::TLayer& screen, const engine::TLayer& background, size_t k, int32_t y, uint32_t colour) {
    if (k >= CreditLines.records.size()) return;
    const CreditRecord& line = CreditLines.records[k];
    const bool single = line.singleRendition;
    const Rendition first = RenditionOf(line.width1, line.height1, line.offset1);
    const Rendition second = single ? first : RenditionOf(line.width2, line.height2, line.offset2);
    // The smaller height, so that row i exists in both renditions; with a negative height the loop
    // does not run.
    const int32_t rows = single ? line.height1 : std::min(line.height1, line.height2);

    if (static_cast<int32_t>(k) + 1 == CreditBlushingLine && y > BlushTop && y < BlushBottom) {
        // The colour is deepest in the middle: y = 400 gives 127, so 0xFF7F7F, y = 390 gives 151
        // and y = 381 gives 208. The line thus steps from white to a light pink and deepens
        // smoothly from there.
        const double angle = (static_cast<double>(y - BlushMiddle) / BlushSpread) * std::numbers::pi / 2;
        const int32_t c = std::clamp(platform::RoundHalfEven32((1 - std::cos(angle)) * 128 + 127), 0, 255);
        colour = 0xFF0000u | static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(c);
    }

    std::vector<int32_t> columns1, columns2;
    const int32_t top = std::max(screen.clipTop, 0), bottom = std::min(screen.clipBottom, screen.height);
    for (int32_t i = 0; i < rows; ++i) {
        const int64_t row = static_cast<int64_t>(y) + i;
        if (row < 0 || row >= screen.height) continue;
        const int32_t r = static_cast<int32_t>(row);
        // This stands before the clip test, so a row on the screen counts even when the clip area
        // or an unusable rendition keeps it from being seen. Otherwise clipping could end the roll
        // early.
        if (line.type != CreditClosingType) CreditLines.onlyClosingLines = false;
        if (r < top || r >= bottom) continue;

        if (r < FadeOutBottom || r > FadeInTop) {
            // The fades: rendition 2 at the top edge, rendition 1 at the bottom edge.
            const Rendition& from = r < FadeOutBottom ? second : first;
            if (!from.usable) continue;
            // The strength a rises from 0 at row 0 to 1 at row 50, and falls from 1 at row 550 to
            // 0 at row 600.
            const double a = r < FadeOutBottom ? static_cast<double>(r) / FadeRows
                                               : 1 - static_cast<double>(r - FadeInTop) / FadeRows;
            PlaceRow(screen, background, r, from.width, colour, [&](int32_t j, uint8_t& kk, uint8_t& t) {
                from.Weights(i, j, kk, t);
                // T shrinks towards 0 while K grows towards 255, the pair that leaves the screen
                // pixel alone. At a = 0.5, T = 200 and K = 55 become 100 and 155, which still add
                // up to 255.
                t = static_cast<uint8_t>(platform::RoundHalfEven32(a * t));
                kk = static_cast<uint8_t>(255 - platform::RoundHalfEven32(a * (255 - kk)));
            });
        } else if (single || r >= LowerRenditionFrom || r <= UpperRenditionBelow) {
            const Rendition& from = single || r >= LowerRenditionFrom ? first : second;
            if (!from.usable) continue;
            PlaceRow(screen, background, r, from.width, colour,
                     [&](int32_t j, uint8_t& kk, uint8_t& t) { from.Weights(i, j, kk, t); });
        } else {
            if (!first.usable || !second.usable) continue;
            // x is the share of rendition 1. Row 345 gives 0.25, so widths of 200 and 240 make a
            // row of 50 + 180 = 230 pixels. Both renditions are resampled to that width, and again
            // for each row, because x changes with r.
            const double x = static_cast<double>(r - UpperRenditionBelow) / CrossFadeRows;
            const int32_t width = platform::RoundHalfEven32(x * first.width + (1 - x) * second.width);
            ResampleColumns(first.width, width, columns1);
            ResampleColumns(second.width, width, columns2);
            PlaceRow(screen, background, r, width, colour, [&](int32_t j, uint8_t& kk, uint8_t& t) {
                uint8_t k1, t1, k2, t2;
                first.Weights(i, columns1[static_cast<size_t>(j)], k1, t1);
                second.Weights(i, columns2[static_cast<size_t>(j)], k2, t2);
                t = static_cast<uint8_t>(platform::RoundHalfEven32(x * t1 + (1 - x) * t2));
                kk = static_cast<uint8_t>(platform::RoundHalfEven32(x * k1 + (1 - x) * k2));
            });
        }
    }
}

void DrawCredits(engine::TLayer& screen, const engine::TLayer& background, int32_t scroll) {
    // At scroll -600 the first line's space begins at row 600; a first line of type '*' has its
    // top at 632 and the next line's space begins at 696. Blank lines are not drawn but still move
    // y.
    int64_t y = -static_cast<int64_t>(scroll);
    for (size_t k = 0; k < CreditLines.records.size(); ++k) {
        const CreditLineStyle& style = CreditLines.styles[CreditLines.records[k].type];
        y += style.above;
        // A line far off the screen has no row on it.
        if (CreditLines.records[k].type != CreditBlankType && y > INT32_MIN / 2 && y < INT32_MAX / 2)
            DrawCreditLine(screen, background, k, static_cast<int32_t>(y), CreditWhite);
        y += style.advance;
    }
}

// --- TTitleForm ---

TTitleForm::~TTitleForm() = default;

void TTitleForm::FormCreate() {
    requiredScreenMode = shell::ScreenModeMenu;
    // The canvas draws the first surface, while the blending reads single pixels from the system
    // memory copy. The form owns both; background and backgroundCopy merely point at them.
    ownBackground_ = std::make_unique<engine::TSurf>(CreditBackgroundSurface, this);
    ownBackground_->InitImage(CreditBackgroundPicture);
    ownBackgroundCopy_ = std::make_unique<engine::TSurf>(CreditBackgroundSurface, this);
    ownBackgroundCopy_->systemMemory = true;
    ownBackgroundCopy_->InitImage(CreditBackgroundPicture);
    background = ownBackground_.get();
    backgroundCopy = ownBackgroundCopy_.get();
}

void TTitleForm::FormShow() {
    if (!loaded) {
        LoadCredits(core::LocalizeGamePakName(CreditRecordsFile), core::LocalizeGamePakName(CreditPixelsFile));
        InitCreditStyles();
        // Set last, so that a load that throws is tried again on the next show.
        loaded = true;
    }
    endPosition = 0;
    background->Activate();
    backgroundCopy->Activate();
    // The clock starts after the loading, so time spent reading the files does not skip part of
    // the roll.
    startTime = platform::GetTickCount();
}

void TTitleForm::FormHide() {
    background->Deactivate();
    backgroundCopy->Deactivate();
    if (MainMenu()) {
        ShowMainMenu();
    } else if (shell::TDXForm* demo = shell::TopForms.Get(shell::TopForm::DemoMenu)) {
        demo->Show();
    }
}

void TTitleForm::Tick() {
    Invalidate();
}

bool TTitleForm::HandleEvent(shell::TDXEvent& event) {
    const bool leave =
        event.kind == shell::EventLeftDown ||
        (event.kind == shell::EventKeyDown && (event.key == platform::VkEscape || event.key == platform::VkReturn));
    if (!leave) return false;
    Hide();
    return true;
}

void TTitleForm::Draw() {
    auto position = [this] {
        const uint32_t elapsed = platform::TicksElapsed(startTime, platform::GetTickCount());
        return platform::RoundHalfEven32(static_cast<double>(elapsed) / CreditMsPerPixel + CreditStartPosition);
    };
    int32_t p = position();
    // Time runs on after the roll has stopped, so p still changes and the wait ends.
    while (p == CreditLines.lastDrawn) {
        platform::Sleep(CreditWaitMs);
        p = position();
    }
    CreditLines.lastDrawn = p;
    // Must be set before the lines are drawn, as drawing them can clear the flag but not set it.
    CreditLines.onlyClosingLines = true;

    // The picture goes down first, because a pixel with T = 0 and K = 255 keeps what is already on
    // the screen.
    canvas->Draw(background, 0, 0, 0, {0, 0, width, height});
    if (!canvas->LockBitmap()) return;
    if (backgroundCopy->Activate() && backgroundCopy->LockLayer()) {
        if (endPosition <= 0) {
            DrawCredits(canvas->bitmap, backgroundCopy->layer, p);
            // A screen without any rows also leaves the flag set, so the test on p keeps the empty
            // screen at the start from passing for the end. The stored value is above 1000 and
            // cannot be confused with the 0 of a running roll.
            if (p > CreditEndAfter && CreditLines.onlyClosingLines) endPosition = p;
        } else {
            DrawCredits(canvas->bitmap, backgroundCopy->layer, endPosition);
        }
        backgroundCopy->Unlock();
    }
    canvas->Unlock();
}

}  // namespace frontend
