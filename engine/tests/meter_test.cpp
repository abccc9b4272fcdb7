/*
 * Tests a bar meter through its numbers and its picture. Samples go into the last column, Shift
 * moves the columns left and opens an empty one, and Draw renders the window into a layer that is
 * read back pixel by pixel. The remaining tests cover limits on samples and totals, the average
 * over shifts, and how long the picture layer stays listed.
 */
#include "engine/meter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/fixtures/layer_fixture.h"

namespace engine {
namespace {

using fixtures::LayerTest;

class Meter : public LayerTest {};
INSTANTIATE_TEST_SUITE_P(Formats, Meter, ::testing::Values(true, false), fixtures::FormatName);

// The picture column by column, top row first: '.' black, 'W' white, '0'..'5' the series colours.
std::vector<std::string> Columns(const TMeter& meter, int32_t series) {
    TLayer* picture = meter.Picture();
    uint16_t white = RGBToPixel(255, 255, 255);
    std::vector<std::string> columns;
    for (int32_t x = 0; x < picture->width; ++x) {
        std::string column;
        for (int32_t y = 0; y < picture->height; ++y) {
            uint16_t p = layer_get_pixel(picture, x, y);
            char c = p == 0 ? '.' : p == white ? 'W' : '?';
            // A series colour overrides the character chosen above. '?' is left for a pixel that
            // matches nothing, so a stray colour fails the comparison.
            for (int32_t k = 0; k < series; ++k)
                if (p == meter.SeriesColour(k)) c = static_cast<char>('0' + k);
            column += c;
        }
        columns.push_back(column);
    }
    return columns;
}

TEST_P(Meter, DrawStacksSeriesUnderTheScale) {
    TMeter meter(4, 50, 2);
    EXPECT_EQ(meter.Picture()->width, 7);
    EXPECT_EQ(meter.SeriesColour(0), RGBToPixel(0, 50, 255));
    EXPECT_EQ(meter.SeriesColour(1), RGBToPixel(30, 255, 30));
    // Column 0: 60 + 60 (the largest sum, 120); column 1: 30 + 0; column 2: 0 + 7; column 3 empty.
    const int32_t samples[4][2] = {{60, 60}, {30, 0}, {0, 7}, {0, 0}};
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t k = 0; k < 2; ++k) meter.AddSample(samples[j][k], k);
        // Three shifts for four columns: the first pair ends in column 0 and the last pair stays
        // in column 3.
        if (j < 3) meter.Shift();
    }
    meter.Draw();
    EXPECT_EQ(meter.Scale(), 3);
    // 120 / 3 rows of stack; the reference line at row 50 - 50 / 3 = 34; the scale mark in column 5 is white
    // where row x 3 / 10 is even.
    const std::vector<std::string> expected = {
        "..........111111111111111111110000W000000000000000", "..................................W.....0000000000",
        "..................................W............111", "..................................W...............",
        "..................................................", "WWWW...WWW....WWW...WWWW...WWW....WWW...WWWW...WWW",
        "..................................................",
    };
    // A partly filled row counts: 7 at scale 3 takes three rows, not two. The reference line lies
    // over the stack, hence the white pixel inside series 0 at row 34.
    EXPECT_EQ(Columns(meter, 2), expected);
}

TEST_P(Meter, ScaleAndReferenceLine) {
    struct Case {
        int32_t largest, scale, line;
    };
    // The scale is largest / 50 + 1, so 49 gives 1 and 50 gives 2. The line is at 50 - 50 / scale;
    // for scale 101 that is row 50, just past the picture, so the last row, 49, is expected.
    const Case cases[] = {{0, 1, 0}, {49, 1, 0}, {50, 2, 25}, {120, 3, 34}, {5000, 101, 49}};
    for (const Case& c : cases) {
        TMeter meter(3, 50, 1);
        meter.AddSample(c.largest, 0);
        TLayer* picture = meter.Draw();
        EXPECT_EQ(meter.Scale(), c.scale) << c.largest;
        uint16_t white = RGBToPixel(255, 255, 255);
        for (int32_t y = 0; y < 50; ++y)
            EXPECT_EQ(layer_get_pixel(picture, 0, y) == white, y == c.line) << c.largest << " row " << y;
    }
}

TEST_P(Meter, SamplesCountsAndAverage) {
    TMeter meter(3, 20, 6);
    EXPECT_EQ(meter.Average(), -1);
    // Samples are limited to 0..100000 before they are stored and totalled.
    meter.AddSample(-5, 0);
    EXPECT_EQ(meter.Sample(0, 2), 0);
    meter.AddSample(250000, 5);
    EXPECT_EQ(meter.Sample(5, 2), 100000);
    meter.AddSample(7, 5);  // replaces the last column's sample, counts it again
    EXPECT_EQ(meter.Sample(5, 2), 7);
    EXPECT_EQ(meter.SeriesCount(5), 2);
    EXPECT_EQ(meter.SeriesTotal(5), 100007);
    EXPECT_EQ(meter.Average(), -1);  // no shift yet
    meter.Shift();
    EXPECT_EQ(meter.Sample(5, 1), 7);
    EXPECT_EQ(meter.Sample(5, 2), 0);
    meter.AddSample(3, 1);
    meter.Shift();
    meter.Shift();
    meter.Shift();  // the first samples fall out of the window
    EXPECT_EQ(meter.Sample(5, 0), 0);
    // The divisor is the four shifts, and the total keeps samples that left the window: 100000 + 7
    // + 3.
    EXPECT_EQ(meter.Average(), 100010 / 4);

    for (int32_t series : {-1, 6, INT32_MAX}) EXPECT_THROW(meter.AddSample(1, series), ERangeError) << series;
    try {
        meter.AddSample(1, 6);
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Range check error");
    }
}

TEST_P(Meter, OverflowingTotalsRaiseAndChangeNothing) {
    TMeter meter(2, 10, 2);
    // 21,474 samples of 100,000 make 2,147,400,000; one more would pass the 32-bit range.
    for (int i = 0; i < 21474; ++i) meter.AddSample(100000, 0);
    meter.AddSample(83647, 1);  // the grand total is now exactly INT32_MAX
    // The limit applies to the sum over both series: series 1 holds only 83647. The refused sample
    // must leave its total, count and column as they were.
    EXPECT_THROW(meter.AddSample(1, 1), ERangeError);
    EXPECT_EQ(meter.SeriesTotal(1), 83647);
    EXPECT_EQ(meter.SeriesCount(1), 1);
    EXPECT_EQ(meter.Sample(1, 1), 83647);
    meter.AddSample(0, 1);  // a zero still fits
    meter.Shift();
    EXPECT_EQ(meter.Average(), INT32_MAX);
}

TEST_P(Meter, PictureIsAListedLayerUntilTheMeterGoes) {
    size_t before = LayerLog()->Objects().size();
    {
        TMeter meter(5, 8, 1);
        EXPECT_EQ(LayerLog()->Objects().size(), before + 1);
        EXPECT_EQ(meter.Picture()->height, 8);
    }
    EXPECT_EQ(LayerLog()->Objects().size(), before);
}

}  // namespace
}  // namespace engine
