/*
 * Checks the arithmetic that places a picture in an outer area and the two mappings between points
 * of both. FitPicture turns two sizes into the rectangle that OuterToPicture and PictureToOuter
 * take as their area. The first two tests compare tables of cases with exact rectangles and
 * points, since all the results are whole pixels and the direction of rounding matters. The last
 * one runs the two mappings against each other.
 */
#include "platform/picture_fit.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PictureFit, PlacesThePictureInTheOuterArea) {
    struct Case {
        const char* name;
        Size outer;
        Size picture;
        bool scaleUp;
        WindowRect expected;
    };
    // In "larger in one way only" the height decides: 700 / 768 is the smaller ratio, the width
    // becomes 1024 * 700 / 768 = 933, and the margin of 67 puts 33 on the left.
    const Case cases[] = {
        {"same size", {800, 600}, {800, 600}, true, {0, 0, 800, 600}},
        {"smaller, centred", {1024, 768}, {800, 600}, false, {112, 84, 912, 684}},
        {"smaller, scaled up", {1024, 768}, {800, 600}, true, {0, 0, 1024, 768}},
        // 1280 x 1024 is taller than 4 : 3: bands of 32 above and below.
        {"taller desktop", {1280, 1024}, {1024, 768}, true, {0, 32, 1280, 992}},
        {"wider desktop", {1920, 1080}, {800, 600}, true, {240, 0, 1680, 1080}},
        {"larger, scaled down", {400, 300}, {800, 600}, false, {0, 0, 400, 300}},
        {"larger in one way only", {1000, 700}, {1024, 768}, false, {33, 0, 966, 700}},
        // An odd margin leaves its odd pixel on the right.
        {"odd margin", {5, 2}, {2, 2}, false, {1, 0, 3, 2}},
        {"a sliver keeps a pixel", {1000, 1}, {1, 1000}, false, {499, 0, 500, 1}},
        {"empty outer", {0, 600}, {800, 600}, true, {}},
        {"empty picture", {800, 600}, {0, 0}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitPicture(c.outer, c.picture, c.scaleUp), c.expected);
    }
}

TEST(PictureFit, MapsPointsOfTheAreaBackOntoThePicture) {
    struct Case {
        const char* name;
        Point point;
        WindowRect area;
        Size picture;
        Point expected;
    };
    // A point is taken relative to the area, scaled and then clamped to the picture: 799 * 800 /
    // 1280 = 499.4 gives 499, and 399 * 800 / 400 gives 798, not 799.
    const Case cases[] = {
        {"unscaled, shifted", {212, 184}, {112, 84, 912, 684}, {800, 600}, {100, 100}},
        {"scaled up 1.6, the fraction dropped", {799, 32}, {0, 32, 1280, 992}, {800, 600}, {499, 0}},
        {"left of the area clamps", {-5, 500}, {100, 0, 500, 600}, {400, 600}, {0, 500}},
        {"one left of the area is not the first column", {99, 10}, {100, 0, 500, 600}, {400, 600}, {0, 10}},
        {"below the area clamps", {300, 999}, {0, 0, 800, 600}, {800, 600}, {300, 599}},
        {"scaled down keeps the last pixel", {399, 299}, {0, 0, 400, 300}, {800, 600}, {798, 598}},
        {"no area: clamped as it is", {900, -1}, {}, {800, 600}, {799, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OuterToPicture(c.point, c.area, c.picture), c.expected);
    }
}

// Each pixel of the picture goes out to a point that maps back onto it, where the picture is not scaled down.
TEST(PictureFit, PicturePointsGoOutAndComeBack) {
    // The scales here are 1, 1.6, 1.28 and 1.8, so fractional steps are covered as well as the
    // plain shift.
    const WindowRect areas[] = {{112, 84, 912, 684}, {0, 32, 1280, 992}, {0, 0, 1024, 768}, {240, 0, 1680, 1080}};
    const Size picture{800, 600};
    for (const WindowRect& area : areas) {
        for (int x = 0; x < picture.width; x += 7) {
            for (int y : {0, 1, 299, 599}) {
                const Point out = PictureToOuter({x, y}, area, picture);
                ASSERT_EQ(OuterToPicture(out, area, picture), (Point{x, y})) << area.left << ": " << x << ", " << y;
                // The first such point: one to the left belongs to the pixel before.
                if (x > 0) {
                    // This holds only if the way out rounds up. At scale 1.6 column 7 starts at
                    // 11.2, so it must go to 12, which maps back to 7, while 11 maps to 6.
                    ASSERT_EQ(OuterToPicture({out.x - 1, out.y}, area, picture).x, x - 1);
                }
            }
        }
    }
}

}  // namespace
}  // namespace platform
