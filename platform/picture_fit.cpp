/*
 * Centers a picture in an outer area, scaled in proportion where needed, and maps points between
 * the two. Both mappings take the area FitPicture gives, along with the picture's size. Products
 * are formed in 64 bits, as two 32-bit sizes can overflow 32. OuterToPicture rounds down and
 * PictureToOuter up, so a picture point survives the way out and back where the area is no smaller
 * than the picture.
 */
#include "platform/picture_fit.h"

#include <algorithm>
#include <cstdint>

namespace platform {

WindowRect FitPicture(Size outer, Size picture, bool scaleUp) {
    if (outer.width <= 0 || outer.height <= 0 || picture.width <= 0 || picture.height <= 0) return {};
    int64_t width = picture.width, height = picture.height;
    const bool fits = width <= outer.width && height <= outer.height;
    if (scaleUp || !fits) {
        // The side that meets the outer edge first sets the scale; the other follows, its fraction dropped.
        if (int64_t{outer.width} * picture.height <= int64_t{outer.height} * picture.width) {
            width = outer.width;
            height = std::max<int64_t>(1, int64_t{outer.width} * picture.height / picture.width);
        } else {
            height = outer.height;
            // 800x600 in 1920x1080 becomes 1080 * 800 / 600 = 1440 wide, which puts left at 240.
            // The minimum of 1 keeps a very thin picture from vanishing.
            width = std::max<int64_t>(1, int64_t{outer.height} * picture.width / picture.height);
        }
    }
    const int32_t left = static_cast<int32_t>((outer.width - width) / 2);
    const int32_t top = static_cast<int32_t>((outer.height - height) / 2);
    return {left, top, left + static_cast<int32_t>(width), top + static_cast<int32_t>(height)};
}

Point OuterToPicture(Point point, const WindowRect& area, Size picture) {
    const int32_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    int64_t x = point.x, y = point.y;
    if (areaWidth > 0 && areaHeight > 0) {
        // Floor division, so that the points left of or above the area clamp to the edge as well.
        const auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        x = floorDiv((x - area.left) * picture.width, areaWidth);
        y = floorDiv((y - area.top) * picture.height, areaHeight);
    }
    // The inner max holds the upper bound at 0 for an empty picture, since clamp needs its bounds
    // in order.
    return {static_cast<int32_t>(std::clamp<int64_t>(x, 0, std::max(0, picture.width - 1))),
            static_cast<int32_t>(std::clamp<int64_t>(y, 0, std::max(0, picture.height - 1)))};
}

Point PictureToOuter(Point point, const WindowRect& area, Size picture) {
    const int32_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    if (areaWidth <= 0 || areaHeight <= 0 || picture.width <= 0 || picture.height <= 0) return point;
    const auto ceilDiv = [](int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); };
    // With 800 pixels shown 1440 wide from 240, x = 1 gives 240 + 2 = 242, which maps back to 1;
    // 241 would map to 0.
    return {static_cast<int32_t>(area.left + ceilDiv(int64_t{point.x} * areaWidth, picture.width)),
            static_cast<int32_t>(area.top + ceilDiv(int64_t{point.y} * areaHeight, picture.height))};
}

}  // namespace platform
