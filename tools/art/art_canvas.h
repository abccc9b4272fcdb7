// A small canvas for the drawn art: shapes filled where a pixel's centre lies inside them, in coordinates relative to
// an origin within the picture.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/art/art_tga.h"

namespace art {

// A corner relative to the canvas's origin, in pixels, with y growing downwards.
struct Point {
    double x = 0, y = 0;
};

// The pixel (x, y) has its centre at (x + 0.5 - ox, y + 0.5 - oy), so with an origin of 8 the
// pixel 8 lies at 0.5. Shapes replace the pixels they cover without blending, so the order of
// drawing decides what stays visible.
class Canvas {
public:
    Canvas(int32_t w, int32_t h, double originX, double originY) : image(w, h), ox(originX), oy(originY) {}

    // Unlike the shapes, this takes picture coordinates counted from the top left corner, not from
    // the origin. Pixels outside the picture are ignored.
    void Set(int32_t x, int32_t y, RgbaPixel c) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.At(x, y) = c;
    }
    // An ellipse about (cx, cy) relative to the origin.
    void Ellipse(double cx, double cy, double rx, double ry, RgbaPixel c) {
        if (rx <= 0 || ry <= 0) return;
        // The bounds are half open, hence the + 1 on the far ones. With ox 8, cx 0, rx 3 and a
        // width of 16 the columns 5 to 11 are tested. A shape wholly outside the picture gets an
        // empty range, so At needs no check of its own.
        const int32_t x0 = Clamp(int32_t(std::floor(ox + cx - rx)), image.width),
                      x1 = Clamp(int32_t(std::ceil(ox + cx + rx)) + 1, image.width),
                      y0 = Clamp(int32_t(std::floor(oy + cy - ry)), image.height),
                      y1 = Clamp(int32_t(std::ceil(oy + cy + ry)) + 1, image.height);
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const double dx = (x + 0.5 - ox - cx) / rx, dy = (y + 0.5 - oy - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) image.At(x, y) = c;
            }
    }
    // A polygon (any winding; even-odd rule).
    void Polygon(const std::vector<Point>& p, RgbaPixel c) {
        if (p.size() < 3) return;
        double left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
        for (const Point& q : p) {
            left = std::min(left, q.x);
            right = std::max(right, q.x);
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y);
        }
        const int32_t x0 = Clamp(int32_t(std::floor(ox + left)), image.width),
                      x1 = Clamp(int32_t(std::ceil(ox + right)) + 1, image.width),
                      y0 = Clamp(int32_t(std::floor(oy + top)), image.height),
                      y1 = Clamp(int32_t(std::ceil(oy + bottom)) + 1, image.height);
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const double px = x + 0.5 - ox, py = y + 0.5 - oy;
                bool inside = false;
                // Each edge that crosses the pixel's row to its right flips the answer. The uneven
                // comparison counts a corner at exactly py once and passes over level edges, which
                // would otherwise divide by zero.
                for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                    if ((p[i].y > py) != (p[j].y > py) &&
                        px < (p[j].x - p[i].x) * (py - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                        inside = !inside;
                if (inside) image.At(x, y) = c;
            }
    }
    // A thick line with square-ish ends.
    void Line(double x0, double y0, double x1, double y1, double thickness, RgbaPixel c) {
        const double dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
        const double half = thickness / 2;
        // Without a length there is no direction to divide by, so a dot is drawn. The extra 0.1
        // keeps its radius above zero even for a thickness of 0.
        if (length < 1e-6) {
            Ellipse(x0, y0, half + 0.1, half + 0.1, c);
            return;
        }
        // The normal, half the thickness long, gives the four corners. From (0, 0) to (10, 0) with
        // thickness 2 it is (0, 1), so the band runs from y -1 to 1 and stops at the end points.
        const double nx = -dy / length * half, ny = dx / length * half;
        Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
    }
    void Rect(double x0, double y0, double x1, double y1, RgbaPixel c) {
        Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c);
    }

    // A darker outline round every opaque pixel: the transparent neighbours of opaque pixels get the colour.
    void Outline(RgbaPixel c) {
        // Neighbours are read from image and the colour goes into the copy; in one picture a
        // freshly coloured pixel would count as opaque and the outline would spread. Diagonal
        // neighbours do not count, so the corners stay open.
        RgbaImage copy = image;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                if (image.At(x, y).a != 0) continue;
                bool near = false;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < image.width && ny < image.height && image.At(nx, ny).a != 0)
                        near = true;
                }
                if (near) copy.At(x, y) = c;
            }
        image = std::move(copy);
    }

    RgbaImage image;
    double ox, oy;

private:
    // A pixel bound limited to 0..size.
    static int32_t Clamp(int32_t v, int32_t size) { return std::max(0, std::min(v, size)); }
};

}  // namespace art
