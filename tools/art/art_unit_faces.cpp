/*
 * Draws small side-view pictures of vehicles and buildings, and a question mark for a missing one,
 * out of plain filled shapes. Each of the three public functions starts from Ground, which makes
 * the backdrop, and then paints shapes over it in order, so a later shape covers an earlier one.
 * The shapes come down to Fill, Disc and Dome, which cut off whatever falls outside the picture;
 * callers may therefore let barrels or smoke run over the edge. Rows count downwards, so a smaller
 * y is higher up, and vehicles face right. Numbers that a switch does not list fall to a default
 * shape instead of failing.
 */
#include "tools/art/art_unit_faces.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

using Px = RgbaPixel;

constexpr Px Black{20, 20, 20, 255};
constexpr Px DarkGrey{60, 60, 64, 255};
constexpr Px Grey{128, 128, 132, 255};
constexpr Px LightGrey{190, 190, 196, 255};
constexpr Px Glass{150, 200, 235, 255};
constexpr Px AldurGreen{60, 230, 90, 255};
constexpr Px SolarBlue{40, 60, 150, 255};
constexpr Px Red{210, 40, 30, 255};
constexpr Px Orange{250, 150, 30, 255};
constexpr Px Yellow{240, 220, 60, 255};
constexpr Px Brown{130, 90, 50, 255};
constexpr Px Violet{150, 80, 210, 255};

// The right and bottom edges are exclusive: x0 10 and x1 14 paint columns 10 to 13, and a
// rectangle with x1 <= x0 paints nothing. Pixels are replaced, not blended.
void Fill(RgbaImage& im, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Px c) {
    for (int32_t y = std::max(y0, 0); y < std::min(y1, im.height); ++y)
        for (int32_t x = std::max(x0, 0); x < std::min(x1, im.width); ++x) im.At(x, y) = c;
}
// The rim is inclusive, unlike Fill: radius r covers 2r + 1 pixels across, and radius 0 is a
// single pixel. The bounds test belongs to each pixel because At does not check its range.
void Disc(RgbaImage& im, int32_t cx, int32_t cy, int32_t r, Px c) {
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x < im.width && y < im.height)
                im.At(x, y) = c;
}
// The upper half of a disc (a dome).
void Dome(RgbaImage& im, int32_t cx, int32_t cy, int32_t r, Px c) {
    // Stops at row cy, which is painted too, so the flat base lies on cy itself and the shape is r
    // + 1 rows high.
    for (int32_t y = cy - r; y <= cy; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x < im.width && y < im.height)
                im.At(x, y) = c;
}
// A line `thick` pixels wide.
void Line(RgbaImage& im, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thick, Px c) {
    // One step for each pixel of the longer axis, with both ends included, so the line has no
    // gaps.
    const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int32_t i = 0; i < steps; ++i) {
        // The max keeps a line whose two ends are the same point from dividing by zero; steps is 1
        // there and one square is painted.
        const int32_t x = x0 + (x1 - x0) * i / std::max(steps - 1, 1);
        const int32_t y = y0 + (y1 - y0) * i / std::max(steps - 1, 1);
        // The square sits around the point: thick 3 covers x - 1 to x + 1, while an even thickness
        // leans one pixel to the left and up.
        Fill(im, x - thick / 2, y - thick / 2, x - thick / 2 + thick, y - thick / 2 + thick, c);
    }
}
// Clamps each channel separately, so strong shading can shift the hue: Brown (130, 90, 50) by -50
// becomes (80, 40, 0). The result is opaque whatever alpha came in.
Px Shade(Px c, int32_t by) {
    auto f = [by](uint8_t v) { return static_cast<uint8_t>(std::clamp(int32_t(v) + by, 0, 255)); };
    return {f(c.r), f(c.g), f(c.b), 255};
}

// The ground behind a picture: the nation's colour, lighter towards the top, with a dark rim.
Px NationColour(int32_t nation) {
    switch (nation) {
        case 1: return {70, 100, 160, 255};
        case 2: return {180, 150, 70, 255};
        case 3: return {160, 70, 60, 255};
        default: return {100, 100, 100, 255};
    }
}
RgbaImage Ground(int32_t width, int32_t height, int32_t nation, int32_t groundLine) {
    RgbaImage im(width, height);
    const Px sky = NationColour(nation);
    // Above the ground line the shade falls from +40 at the top to about -20: with groundLine 50,
    // row 0 gets +40, row 25 gets +10 and row 49 gets -18. From the ground line down it is a flat
    // -70.
    for (int32_t y = 0; y < height; ++y)
        Fill(im, 0, y, width, y + 1,
             y < groundLine ? Shade(sky, 40 - 60 * y / std::max(groundLine, 1)) : Shade(sky, -70));
    // Writes through At without clipping, so width and height must be at least 1. The rim is laid
    // before the shapes, and a shape that reaches the edge covers it.
    for (int32_t x = 0; x < width; ++x) im.At(x, 0) = im.At(x, height - 1) = Black;
    for (int32_t y = 0; y < height; ++y) im.At(0, y) = im.At(width - 1, y) = Black;
    return im;
}
// The metal of a nation's vehicles and buildings.
Px Metal(int32_t nation) {
    switch (nation) {
        case 1: return {110, 125, 90, 255};
        case 2: return {195, 170, 115, 255};
        case 3: return {85, 105, 75, 255};
        default: return {140, 140, 140, 255};
    }
}

// ---- Vehicles

void RunningGear(RgbaImage& im, int32_t type, int32_t x0, int32_t x1, int32_t top, int32_t ground) {
    // The wheel radius follows from the room under the hull. DrawVehicleFace leaves 8 rows, or 12
    // for legs, which gives r 4 or 6; cy then lets a wheel of radius r just touch the ground row.
    const int32_t r = std::max((ground - top) / 2, 3);
    const int32_t cy = ground - r;
    switch (type) {
        case 1:  // wheels
            for (int32_t k = 0; k < 3; ++k) {
                // Spreads the three centres so that the outer wheels stay inside x0 and x1: over a
                // width of 40 with r 4 they sit at x0 + 4, x0 + 20 and x0 + 36.
                const int32_t cx = x0 + r + (x1 - x0 - 2 * r) * k / 2;
                Disc(im, cx, cy, r, Black);
                Disc(im, cx, cy, r / 2, Grey);
            }
            break;
        case 3:  // a wheel in front, a track behind
            Disc(im, x1 - r, cy, r, Black);
            Disc(im, x1 - r, cy, r / 2, Grey);
            // The track takes the rear three fifths. Over a width of 40 that is 24 pixels, with
            // road wheels at x0 + 4, x0 + 12 and x0 + 20.
            Fill(im, x0, top, x0 + (x1 - x0) * 3 / 5, ground, Black);
            for (int32_t x = x0 + r; x < x0 + (x1 - x0) * 3 / 5 - 2; x += 2 * r) Disc(im, x, cy, r / 2, Grey);
            break;
        case 4:  // legs
            for (int32_t k = 0; k < 4; ++k) {
                // The 8 taken off is the 3-pixel inset plus the leg's own width of 5, so the last
                // leg ends exactly at x1.
                const int32_t x = x0 + 3 + (x1 - x0 - 8) * k / 3;
                Fill(im, x, top, x + 5, ground, Brown);
            }
            break;
        case 5:  // a small wheel in front, two large ones behind
            // The small wheel's centre is raised by its own radius, r / 2 + 1, so it stands on the
            // same ground row as the large ones.
            Disc(im, x1 - r / 2 - 1, ground - r / 2 - 1, r / 2 + 1, Black);
            Disc(im, x0 + r, cy, r, Black);
            Disc(im, x0 + 3 * r, cy, r, Black);
            Disc(im, x0 + r, cy, r / 2, Grey);
            Disc(im, x0 + 3 * r, cy, r / 2, Grey);
            break;
        case 7:  // a skirt on a cushion of air
            // The skirt ends three rows above the ground, and the broken light line in the gap
            // makes the hull appear to float.
            Fill(im, x0 - 2, top, x1 + 2, ground - 3, Black);
            for (int32_t x = x0; x < x1; x += 6) Fill(im, x, ground - 2, x + 3, ground - 1, LightGrey);
            break;
        // Also taken by a movement type with no case of its own.
        default:  // tracks (2 and 6)
            Fill(im, x0, top, x1, ground, Black);
            Fill(im, x0 + 1, top + 1, x1 - 1, top + 2, DarkGrey);
            for (int32_t x = x0 + r; x < x1 - r / 2; x += 2 * r) Disc(im, x, cy, r / 2, Grey);
            break;
    }
}

// The marks are built upwards from hullTop, with x as their middle. The aldurite disc also reaches
// two rows into the hull, so the hull must already be painted.
void EngineMark(RgbaImage& im, int32_t engine, int32_t x, int32_t hullTop) {
    switch (engine) {
        case 2:  // solar panel
            Fill(im, x - 8, hullTop - 3, x + 8, hullTop, SolarBlue);
            for (int32_t k = x - 8; k < x + 8; k += 4) Fill(im, k, hullTop - 3, k + 1, hullTop, Glass);
            break;
        case 3:  // aldurite core
            Disc(im, x, hullTop - 2, 4, AldurGreen);
            Disc(im, x, hullTop - 2, 2, Shade(AldurGreen, 60));
            break;
        default:  // exhaust pipe
            Fill(im, x - 2, hullTop - 9, x + 2, hullTop, DarkGrey);
            Fill(im, x - 3, hullTop - 11, x + 3, hullTop - 9, Black);
            break;
    }
}

void ControlMark(RgbaImage& im, int32_t control, int32_t x, int32_t hullTop) {
    switch (control) {
        case 2:  // remote: an antenna
            Line(im, x, hullTop, x + 4, hullTop - 16, 1, Black);
            Disc(im, x + 4, hullTop - 16, 2, Red);
            break;
        case 3:  // computer: a chip
            Fill(im, x - 5, hullTop - 7, x + 5, hullTop, Black);
            // Three pins, at x - 4, x - 1 and x + 2. The lower row lies on the hull itself and
            // would vanish if the hull were painted afterwards.
            for (int32_t k = x - 4; k < x + 5; k += 3) {
                Fill(im, k, hullTop - 9, k + 1, hullTop - 7, Yellow);
                Fill(im, k, hullTop, k + 1, hullTop + 2, Yellow);
            }
            break;
        case 4:  // rider: a head
            Fill(im, x - 2, hullTop - 6, x + 3, hullTop, Brown);
            Disc(im, x, hullTop - 9, 3, Px{230, 190, 150, 255});
            break;
        default:  // manual: a cab with a window
            Fill(im, x - 7, hullTop - 8, x + 7, hullTop, Shade(Grey, -20));
            Fill(im, x - 4, hullTop - 6, x + 5, hullTop - 2, Glass);
            break;
    }
}

bool IsCrane(int32_t weapon) {
    return weapon == 13 || weapon == 52;
}
bool IsCargo(int32_t weapon) {
    return weapon == 12 || weapon == 32 || weapon == 51;
}

// The weapon number is looked at first, and shotKind only decides the barrel for a weapon that
// none of the tests above it has claimed. A new piece of equipment without a gun needs its own
// early return, or it is drawn with a turret.
void WeaponShape(RgbaImage& im, const VehicleFaceParts& p, int32_t cx, int32_t hullTop, Px metal) {
    // Zero or a negative number means no weapon, and the hull stays bare.
    if (p.weapon <= 0) return;
    if (IsCrane(p.weapon)) {
        Line(im, cx - 6, hullTop - 2, cx + 16, hullTop - 20, 3, Yellow);
        Line(im, cx + 16, hullTop - 20, cx + 16, hullTop - 10, 1, Black);
        Fill(im, cx + 14, hullTop - 10, cx + 19, hullTop - 8, Black);
        return;
    }
    if (IsCargo(p.weapon)) {
        Fill(im, cx - 10, hullTop - 12, cx + 10, hullTop, Brown);
        Line(im, cx - 10, hullTop - 12, cx + 9, hullTop - 1, 1, Shade(Brown, -50));
        Line(im, cx + 9, hullTop - 12, cx - 10, hullTop - 1, 1, Shade(Brown, -50));
        return;
    }
    if (p.weapon == 31) {  // control tower: a mast with rings
        Fill(im, cx - 1, hullTop - 24, cx + 2, hullTop, DarkGrey);
        for (int32_t y = hullTop - 22; y < hullTop - 4; y += 6) Fill(im, cx - 5, y, cx + 6, y + 2, LightGrey);
        return;
    }
    if (p.weapon == 1 || p.weapon == 11 || p.weapon == 15 || p.weapon == 30) {  // radar and other kit: a dish
        Fill(im, cx - 1, hullTop - 8, cx + 2, hullTop, DarkGrey);
        Dome(im, cx, hullTop - 8, 8, LightGrey);
        // Smaller and two rows lower than the light dome, so four light rows remain above it at
        // the centre as the rim of the dish.
        Dome(im, cx, hullTop - 6, 6, NationColour(p.nation));
        return;
    }
    // A turret, and a barrel by the kind of shot.
    Dome(im, cx, hullTop, 8, Shade(metal, -25));
    // The barrel's axis is halfway up the turret. At that height the dome reaches 6 pixels from
    // cx, so barrels that start at cx + 4 join it without a gap.
    const int32_t y = hullTop - 4;
    switch (p.shotKind) {
        case 1:  // bursts: twin thin barrels
            Fill(im, cx + 4, y - 2, cx + 30, y - 1, Black);
            Fill(im, cx + 4, y + 1, cx + 30, y + 2, Black);
            break;
        case 5:  // rockets: a launcher with tips
            Fill(im, cx - 6, y - 10, cx + 14, y - 1, DarkGrey);
            // The tips are two rows high at a spacing of three, which fits all three within the
            // nine rows of the launcher.
            for (int32_t k = 0; k < 3; ++k) Fill(im, cx + 14, y - 9 + 3 * k, cx + 18, y - 7 + 3 * k, Red);
            break;
        case 7:  // flames: a short nozzle and its flame
            Fill(im, cx + 4, y - 2, cx + 18, y + 2, Black);
            Disc(im, cx + 22, y, 4, Orange);
            Disc(im, cx + 22, y, 2, Yellow);
            break;
        case 9:  // laser: a thin emitter and its beam
            Fill(im, cx + 4, y - 1, cx + 20, y + 1, LightGrey);
            Fill(im, cx + 20, y - 1, cx + 36, y, Red);
            break;
        case 11:  // close combat: a ram
            Line(im, cx + 4, y + 6, cx + 22, y + 2, 3, Grey);
            break;
        // Shot kinds without a case end here too.
        default:  // shells: one thick barrel
            Fill(im, cx + 4, y - 2, cx + 34, y + 2, Black);
            Fill(im, cx + 30, y - 3, cx + 35, y + 3, Black);
            break;
    }
}

// ---- Buildings

void Hall(RgbaImage& im, int32_t x0, int32_t x1, int32_t top, int32_t ground, Px c) {
    // The body is painted first; the darker top two rows then read as the edge of the roof.
    Fill(im, x0, top, x1, ground, c);
    Fill(im, x0, top, x1, top + 2, Shade(c, -50));
}
void Door(RgbaImage& im, int32_t cx, int32_t w, int32_t h, int32_t ground) {
    // Half of w goes to each side, so an odd width comes out one pixel narrower; the callers pass
    // even ones.
    Fill(im, cx - w / 2, ground - h, cx + w / 2, ground, Black);
}
void Window(RgbaImage& im, int32_t x, int32_t y) {
    Fill(im, x, y, x + 5, y + 4, Glass);
}
void Chimney(RgbaImage& im, int32_t x, int32_t top, int32_t bottom, bool smoke) {
    Fill(im, x, top, x + 4, bottom, DarkGrey);
    if (smoke) {
        // The smoke rises to 12 rows above the chimney's top. At top 8, as for the factory, the
        // second puff is centred on row 0 and its upper half is cut off.
        Disc(im, x + 3, top - 4, 3, LightGrey);
        Disc(im, x + 7, top - 8, 4, LightGrey);
    }
}
void Flag(RgbaImage& im, int32_t x, int32_t top, int32_t nation) {
    Fill(im, x, top, x + 1, top + 16, Black);
    // Shaded by +60 while the sky gets at most +40, so the cloth stands out from a backdrop made
    // from the same nation colour.
    Fill(im, x + 1, top, x + 11, top + 7, Shade(NationColour(nation), 60));
}
void Derrick(RgbaImage& im, int32_t cx, int32_t top, int32_t ground) {
    Line(im, cx - 12, ground, cx, top, 2, DarkGrey);
    Line(im, cx + 12, ground, cx, top, 2, DarkGrey);
    for (int32_t y = top + 8; y < ground; y += 8) {
        // The crossbars widen in step with the slanting legs: with top 8 and ground 56, the bar at
        // y 32 gets 12 * 24 / 48 = 6 pixels to each side. The loop only runs when ground lies more
        // than 8 below top, so the divisor is never zero.
        const int32_t half = 12 * (y - top) / (ground - top);
        Line(im, cx - half, y, cx + half, y, 1, DarkGrey);
    }
}

// The emblem of a factory extension or laboratory part, in a box.
void ExtensionEmblem(RgbaImage& im, int32_t kind, int32_t cx, int32_t cy) {
    // Takes the same numbers as DrawBuildingFace, whose default branch hands them on. Some
    // extensions share an emblem with a laboratory part, such as 21 with 11; a number not listed
    // gets a plain grey disc.
    switch (kind) {
        case 16: Fill(im, cx - 10, cy - 3, cx + 10, cy + 4, Black); break;  // tracks
        case 17: Fill(im, cx - 8, cy - 2, cx + 12, cy + 2, Black); break;   // gun
        case 18:                                                            // rocket
            Fill(im, cx - 8, cy - 2, cx + 6, cy + 2, LightGrey);
            Fill(im, cx + 6, cy - 2, cx + 10, cy + 2, Red);
            break;
        case 19: Line(im, cx - 8, cy + 6, cx + 8, cy - 6, 3, Grey); break;  // tools
        case 20: Dome(im, cx, cy + 4, 8, LightGrey); break;                 // radar
        case 21:
        case 11: Disc(im, cx, cy, 6, AldurGreen); break;  // aldurite
        case 22:
            Line(im, cx, cy + 8, cx, cy - 8, 1, Black);
            Disc(im, cx, cy - 8, 2, Red);
            break;                                                              // radio
        case 23: Fill(im, cx - 10, cy - 4, cx + 10, cy + 4, SolarBlue); break;  // stitching, solar
        case 24:
        case 12:
            Fill(im, cx - 6, cy - 6, cx + 6, cy + 6, Black);
            Fill(im, cx - 3, cy - 3, cx + 3, cy + 3, Yellow);
            break;
        case 25:
        case 15:
            Fill(im, cx - 10, cy - 1, cx + 10, cy + 1, Red);
            Disc(im, cx - 10, cy, 3, LightGrey);
            break;
        case 10: Fill(im, cx - 8, cy - 2, cx + 12, cy + 2, Black); break;  // weapons laboratory
        case 13: Disc(im, cx, cy, 6, Px{200, 60, 120, 255}); break;        // biological
        case 14:
            Disc(im, cx, cy, 7, Violet);
            Disc(im, cx, cy, 4, Shade(Violet, 70));
            break;  // space-time
        default: Disc(im, cx, cy, 5, Grey); break;
    }
}

}  // namespace

RgbaImage DrawVehicleFace(const VehicleFaceParts& p) {
    constexpr int32_t ground = VehicleFaceHeight - 10;
    RgbaImage im = Ground(VehicleFaceWidth, VehicleFaceHeight, p.nation, ground);
    // Bounds the size of the hull: weights 1 to 4 give lengths from 44 to 68 and heights from 12
    // to 21, and a weight outside that range is drawn as the nearest one.
    const int32_t weight = std::clamp(p.weight, 1, 4);
    const int32_t length = 36 + 8 * weight;
    const int32_t hullHeight = 9 + 3 * weight;
    const int32_t gear = p.movementType == 4 ? 14 : 10;
    // Six pixels left of centre, leaving room for a barrel in front. At weight 1 the shell barrel
    // ends at x0 + 55, 11 pixels beyond the hull's front at x0 + 44.
    const int32_t x0 = (VehicleFaceWidth - length) / 2 - 6;
    const int32_t x1 = x0 + length;
    // The running gear fills the space from here to the ground, so it is gear - 2 rows high.
    const int32_t hullBottom = ground - gear + 2;
    const int32_t hullTop = hullBottom - hullHeight;
    const Px metal = p.movementType == 4 ? Brown : Metal(p.nation);
    RunningGear(im, p.movementType, x0 + 2, x1 - 2, hullBottom, ground);
    // The hull has to come before the engine, control and weapon marks, since some of them paint
    // over its top rows.
    Fill(im, x0, hullTop, x1, hullBottom, metal);
    Fill(im, x0, hullTop, x1, hullTop + 2, Shade(metal, 40));
    Fill(im, x0, hullBottom - 2, x1, hullBottom, Shade(metal, -40));
    // The engine sits at the back, the control at the front, the weapon in the middle.
    EngineMark(im, p.engine, x0 + 8, hullTop);
    ControlMark(im, p.control, x1 - 9, hullTop);
    // Painted last, so that on a short hull the barrel passes in front of the control mark.
    WeaponShape(im, p, (x0 + x1) / 2 - 2, hullTop, metal);
    return im;
}

RgbaImage DrawBuildingFace(int32_t nation, int32_t kind) {
    constexpr int32_t s = BuildingFaceSize;
    // Wall bottoms and doors hang on this line, but most columns and roof rows are fixed numbers,
    // so a change of BuildingFaceSize would not scale the drawings.
    constexpr int32_t ground = s - 8;
    RgbaImage im = Ground(s, s, nation, ground);
    const Px wall = Metal(nation);
    switch (kind) {
        case 0:  // depot: a low hall with a wide door and crates
        case 1:  // warehouse: taller
            // Both kinds share the hall and crates; the warehouse's roof is just ten rows higher.
            Hall(im, 8, 50, kind == 0 ? 30 : 20, ground, wall);
            Door(im, 26, 16, 14, ground);
            Fill(im, 50, ground - 8, 58, ground, Brown);
            Fill(im, 52, ground - 14, 58, ground - 8, Shade(Brown, 30));
            break;
        case 2:  // workshop: a saw-tooth roof
        case 3:  // factory: and a chimney
            Hall(im, 6, 58, 28, ground, wall);
            // Four teeth, starting at x 6, 19, 32 and 45, each rising from row 28 to row 20; the
            // last ends at 57, just inside the hall's right edge.
            for (int32_t x = 6; x < 58; x += 13) Line(im, x, 28, x + 12, 20, 2, Shade(wall, -40));
            Door(im, 32, 14, 12, ground);
            if (kind == 3) Chimney(im, 48, 8, 28, true);
            break;
        case 4:  // armoury: a house with a flag
        case 5:  // barracks: two storeys
            Hall(im, 10, 54, kind == 4 ? 30 : 18, ground, wall);
            // Four windows to a storey, at x 14, 24, 34 and 44. The barracks have this row at 24
            // and a second one at 36, where the armoury has its only row.
            for (int32_t x = 14; x < 50; x += 10) Window(im, x, kind == 4 ? 36 : 24);
            if (kind == 5)
                for (int32_t x = 14; x < 50; x += 10) Window(im, x, 36);
            Door(im, 32, 8, 10, ground);
            // The pole is 16 rows long, so these tops set its foot on the roof: 14 + 16 = 30 for
            // the armoury and 2 + 16 = 18 for the barracks.
            Flag(im, 50, kind == 4 ? 14 : 2, nation);
            break;
        case 6:
        case 7:
        case 8:  // laboratory: a dome, with a wing for each part
            Hall(im, 16, 48, 34, ground, wall);
            // The base lies on the hall's roof row, 34, and is painted over the dark roof edge.
            Dome(im, 32, 34, 14, LightGrey);
            // The wings add up: kind 7 gets the left one, kind 8 both.
            if (kind >= 7) Hall(im, 4, 16, 40, ground, Shade(wall, -20));
            if (kind >= 8) Hall(im, 48, 60, 40, ground, Shade(wall, -20));
            Door(im, 32, 8, 10, ground);
            break;
        case 26:  // oil power plant
            Hall(im, 10, 50, 30, ground, wall);
            Chimney(im, 16, 12, 30, true);
            Chimney(im, 30, 16, 30, true);
            break;
        case 27:  // solar power plant: tilted panels
            for (int32_t k = 0; k < 3; ++k) {
                // Each panel rises to the right, and the post below drops from its upper end to
                // the ground.
                Line(im, 6 + 18 * k, ground - 4, 20 + 18 * k, ground - 22, 5, SolarBlue);
                Line(im, 20 + 18 * k, ground - 22, 20 + 18 * k, ground, 1, Black);
            }
            break;
        case 28:  // aldurite power plant: a glowing core
            Hall(im, 10, 54, 28, ground, wall);
            Disc(im, 32, 40, 9, AldurGreen);
            Disc(im, 32, 40, 4, Shade(AldurGreen, 80));
            break;
        case 29:  // oil drilling tower
            Derrick(im, 32, 8, ground);
            Fill(im, 20, ground - 6, 44, ground, Black);
            break;
        case 30:  // aldurite mine
            Derrick(im, 32, 10, ground);
            Disc(im, 32, ground - 6, 6, AldurGreen);
            break;
        case 31:  // breastwork: a wall of sandbags
            // Bags of radius 4 every 8 pixels touch each other. The middle row is shifted by half
            // a bag, and each higher row is 10 darker, going from +40 to +20.
            for (int32_t row = 0; row < 3; ++row)
                for (int32_t x = 8 + 4 * (row % 2); x < 56; x += 8)
                    Disc(im, x, ground - 4 - 6 * row, 4, Shade(Brown, 40 - 10 * row));
            break;
        case 32:  // bunker: a concrete dome with a slit
        case 33:  // turret: and a gun
            Dome(im, 32, ground, 22, Grey);
            Fill(im, 22, ground - 12, 42, ground - 9, Black);
            // The cupola and gun are added over the finished bunker, so a change to the bunker's
            // shape changes the turret as well.
            if (kind == 33) {
                Dome(im, 32, ground - 18, 8, Shade(wall, -20));
                Fill(im, 38, ground - 24, 60, ground - 20, Black);
            }
            break;
        case 34:  // teleport: a ring
            Disc(im, 32, 32, 20, Violet);
            // Nothing here can cut a hole, so the inside of the ring is a second disc in a tone
            // near that of the sky behind it.
            Disc(im, 32, 32, 13, Shade(NationColour(nation), 20));
            Fill(im, 20, ground - 4, 44, ground, DarkGrey);
            break;
        case 35:  // fort: a tower with battlements
            Hall(im, 16, 48, 16, ground, Grey);
            // Four merlons, 4 pixels wide with gaps of 4, standing on the tower's roof at row 16.
            for (int32_t x = 16; x < 48; x += 8) Fill(im, x, 10, x + 4, 16, Grey);
            Door(im, 32, 8, 12, ground);
            break;
        case 36:  // control tower: a mast with a dish
            Fill(im, 30, 12, 34, ground, DarkGrey);
            Dome(im, 32, 16, 10, LightGrey);
            // Painted after the mast, so the hall hides its foot.
            Hall(im, 20, 44, 44, ground, wall);
            break;
        case 37:  // behemoth: a huge hull on legs
            Fill(im, 6, 18, 58, 36, DarkGrey);
            for (int32_t x = 10; x < 56; x += 12) Fill(im, x, 36, x + 5, ground, Black);
            Fill(im, 40, 22, 62, 26, Black);
            break;
        case 38:  // eon: a floating sphere
        case 39:  // alien building: crystal spires
            if (kind == 38) {
                Disc(im, 32, 28, 16, Violet);
                Disc(im, 28, 24, 5, Shade(Violet, 80));
            } else {
                // The factor k % 2 starts the middle spire at row 18 and the outer two at row 10.
                for (int32_t k = 0; k < 3; ++k) Line(im, 18 + 14 * k, ground, 18 + 14 * k, 10 + 8 * (k % 2), 6, Violet);
            }
            break;
        default:  // factory extensions and laboratory parts: a small box with their emblem
            // Any kind without a case of its own arrives here. The box spans x 12 to 52, so an
            // emblem centred on 32 sits in its middle.
            Hall(im, 12, 52, 26, ground, wall);
            ExtensionEmblem(im, kind, 32, 40);
            break;
    }
    return im;
}

RgbaImage DrawMissingFace() {
    constexpr int32_t s = MissingFaceSize;
    // Nation 0 selects the neutral grey, and a ground line at the full height leaves no dark strip
    // at the bottom.
    RgbaImage im = Ground(s, s, 0, s);
    // A question mark of 5 x 7 cells, 8 pixels to a cell.
    constexpr const char* Mark[] = {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."};
    // Cell (row, col) starts at x 20 + 8 * col and y 12 + 8 * row, so the '#' in row 0, column 1
    // fills x 28 to 35 and y 12 to 19. The whole mark ends at x 59 and y 67, and the blank row 5
    // sets the dot apart.
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t col = 0; col < 5; ++col)
            if (Mark[row][col] == '#') Fill(im, 20 + 8 * col, 12 + 8 * row, 28 + 8 * col, 20 + 8 * row, LightGrey);
    return im;
}

}  // namespace art
