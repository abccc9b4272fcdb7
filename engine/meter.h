// Timing meters: the last samples of up to six measured quantities over a window of columns, drawn as stacked
// coloured columns into a small picture for the timing overlay of the game screen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/layer.h"
#include "platform/error.h"

namespace engine {

// A value outside the range its type or argument allows.
class ERangeError : public platform::Error {
public:
    ERangeError() : platform::Error("Range check error") {}
};

class TMeter {
public:
    static constexpr int32_t MaxSeries = 6;
    static constexpr int32_t MaxSample = 100000;

    // A picture of columns + 3 by height pixels ("drawmeter"), cleared to black; the series colours in the screen's
    // pixel format of this moment; every sample, count and total 0. At least one column and one row.
    TMeter(int32_t columns, int32_t height, int32_t seriesCount);
    ~TMeter();
    TMeter(const TMeter&) = delete;
    TMeter& operator=(const TMeter&) = delete;

    // Clamps the value to 0..MaxSample and stores it as the series' sample in the last column; counts it in the
    // series' count and total and in the grand total. A series outside 0..5 or a total that would overflow raises
    // ERangeError and changes nothing.
    void AddSample(int32_t value, int32_t series);
    // Every series one column to the left (the first column's sample is dropped), the last column 0; the grand
    // count grows by 1.
    void Shift();
    // The grand total divided by the grand count; -1 while the grand count is 0.
    int32_t Average() const;
    // Draws the columns, the scale mark in pixel column columns + 1 and the reference line; returns the picture.
    TLayer* Draw();

    // The number of shifts (the grand count) and the sum of every sample added (the grand total).
    int32_t ShiftCount() const { return grandCount_; }
    int32_t Total() const { return grandTotal_; }
    int32_t Scale() const { return scale_; }
    int32_t Sample(int32_t series, int32_t column) const { return samples_[series][column]; }
    int32_t SeriesCount(int32_t series) const { return counts_[series]; }
    int32_t SeriesTotal(int32_t series) const { return totals_[series]; }
    uint16_t SeriesColour(int32_t series) const { return colours_[series]; }
    // The colour a series is drawn in from now on (a screen pixel); a series outside 0..5 raises ERangeError.
    void SetSeriesColour(int32_t series, uint16_t colour);
    TLayer* Picture() const { return picture_; }

private:
    int32_t columns_;
    int32_t height_;
    int32_t scale_ = 0;
    TLayer* picture_ = nullptr;
    int32_t seriesCount_;
    std::array<uint16_t, MaxSeries> colours_{};
    std::array<std::vector<int32_t>, MaxSeries> samples_;
    std::array<int32_t, MaxSeries> counts_{};
    std::array<int32_t, MaxSeries> totals_{};
    int32_t grandCount_ = 0;
    int32_t grandTotal_ = 0;
};

}  // namespace engine
