/*
 * Keeps a sliding window of samples for each series and paints it as stacked bars. AddSample
 * writes into the last column and Shift moves the window on, so the samples of one step are added
 * before the shift. Counts and totals are kept apart from the window and still include what has
 * scrolled out.
 */
#include "engine/meter.h"

#include <algorithm>

#include "engine/layer_blit.h"
#include "engine/pixel_format.h"

namespace engine {
namespace {

constexpr uint8_t SeriesRGB[TMeter::MaxSeries][3] = {
    {0, 50, 255}, {30, 255, 30}, {255, 0, 130}, {255, 30, 255}, {255, 255, 255}, {255, 255, 0},
};

bool AddOverflows(int32_t a, int32_t b) {
    int32_t ignored;
    return __builtin_add_overflow(a, b, &ignored);
}

}  // namespace

TMeter::TMeter(int32_t columns, int32_t height, int32_t seriesCount)
    : columns_(columns), height_(height), seriesCount_(seriesCount) {
    TREV_ASSERT(columns >= 1 && height >= 1, "a meter has at least one column and one row");
    TREV_ASSERT(seriesCount >= 0 && seriesCount <= MaxSeries, "a meter has at most six series");
    picture_ = create_layer(columns + 3, height, "drawmeter");
    clear_layer(picture_, 0);
    for (int32_t k = 0; k < MaxSeries; ++k) {
        colours_[k] = RGBToPixel(SeriesRGB[k][0], SeriesRGB[k][1], SeriesRGB[k][2]);
        // All six series get a window whatever seriesCount is, because AddSample accepts all six.
        samples_[k].assign(static_cast<size_t>(columns), 0);
    }
}

TMeter::~TMeter() {
    free_layer(picture_);
}

void TMeter::AddSample(int32_t value, int32_t series) {
    if (series < 0 || series >= MaxSeries) throw ERangeError();
    value = std::clamp(value, 0, MaxSample);
    if (AddOverflows(counts_[series], 1) || AddOverflows(totals_[series], value) || AddOverflows(grandTotal_, value))
        throw ERangeError();
    // A second sample before the next Shift replaces the first here, but both stay in the totals.
    samples_[series][columns_ - 1] = value;
    counts_[series] += 1;
    totals_[series] += value;
    grandTotal_ += value;
}

void TMeter::Shift() {
    for (auto& series : samples_) {
        std::copy(series.begin() + 1, series.end(), series.begin());
        series.back() = 0;
    }
    if (AddOverflows(grandCount_, 1)) throw ERangeError();
    grandCount_ += 1;
}

int32_t TMeter::Average() const {
    // The divisor counts shifts, not samples: 90 added over 3 shifts gives 30.
    return grandCount_ <= 0 ? -1 : grandTotal_ / grandCount_;
}

TLayer* TMeter::Draw() {
    // The tallest stack sets the scale: 120 units in 50 rows give 120 / 50 + 1 = 3 units per row,
    // so its top unit, 119, lands in row 49 - 39 = 10.
    int32_t largest = 0;
    for (int32_t j = 0; j < columns_; ++j) {
        int32_t sum = 0;
        for (int32_t k = 0; k < seriesCount_; ++k) sum += samples_[k][j];
        largest = std::max(largest, sum);
    }
    // Value units per pixel row, so that the largest column fits the picture.
    scale_ = largest < height_ ? 1 : largest / height_ + 1;

    clear_layer(picture_, 0);
    const uint16_t white = RGBToPixel(255, 255, 255);
    for (int32_t b = 0; b < height_; ++b)
        if (((b * scale_ / 10) & 1) == 0) layer_put_pixel(picture_, columns_ + 1, b, white);

    auto rowOf = [this](int32_t value) { return height_ - 1 - value / scale_; };
    for (int32_t j = 0; j < columns_; ++j) {
        int32_t sum = 0;
        for (int32_t k = 0; k < seriesCount_; ++k) {
            int32_t v = samples_[k][j];
            // At scale 3, five units stacked from unit 4 fill rows 1 and 2 above the bottom; a row
            // shared with the series below takes the later colour.
            if (v > 0)
                for (int32_t row = rowOf(sum + v - 1); row <= rowOf(sum); ++row)
                    layer_put_pixel(picture_, j, row, colours_[k]);
            sum += v;
        }
    }

    if (scale_ > 0) {
        // A scale above the height would put the line one row below the picture, hence the clamp.
        int32_t row = height_ - height_ / scale_;
        if (row >= height_) row = height_ - 1;
        for (int32_t j = 0; j < columns_; ++j) layer_put_pixel(picture_, j, row, white);
    }
    return picture_;
}

void TMeter::SetSeriesColour(int32_t series, uint16_t colour) {
    if (series < 0 || series >= MaxSeries) throw ERangeError();
    colours_[static_cast<size_t>(series)] = colour;
}

}  // namespace engine
