#include "tools/art/art_sprite_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "engine/pixel_format.h"
#include "platform/rounding.h"
#include "platform/text.h"
#include "tools/art/art_canvas.h"
#include "tools/art/art_human_poses.h"
#include "tools/art/art_mark_pictures.h"

namespace art {
namespace {

constexpr double Pi = 3.14159265358979323846;

// The ramps' base colours (dark to bright each), slot 1..7: the side colour (grey), skin, hair, metal, cloth, leather,
// rubber. The game refills slots 1 and 2 (and the heads' slots) with the object's own colours.
constexpr std::array<std::array<uint8_t, 3>, 7> SlotBase = {{
    {240, 240, 240},
    {236, 188, 150},
    {150, 100, 60},
    {190, 196, 204},
    {150, 160, 110},
    {170, 120, 80},
    {110, 110, 118},
}};

constexpr std::array<std::array<uint8_t, 3>, size_t(Fixed::Count)> FixedBase = {{
    {16, 16, 16},    {120, 128, 140}, {190, 198, 208}, {70, 74, 80},   {150, 104, 56},  {96, 64, 32},
    {60, 128, 48},   {32, 80, 32},    {120, 180, 80},  {100, 72, 48},  {224, 224, 208}, {136, 132, 124},
    {88, 84, 80},    {184, 180, 170}, {240, 120, 24},  {255, 224, 64}, {176, 40, 16},   {118, 114, 104},
    {120, 200, 232}, {255, 72, 200},  {40, 36, 32},    {96, 232, 160}, {200, 176, 64},
}};

// The 8-bit colour that reads back as the 5-6-5 word of (r, g, b), so that a given palette's search finds it.
RgbaPixel Exact(int32_t r, int32_t g, int32_t b) {
    const uint16_t word = engine::RGBTo565(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                                           uint8_t(std::clamp(b, 0, 255)));
    const int32_t r5 = word >> 11, g6 = (word >> 5) & 63, b5 = word & 31;
    return {uint8_t(r5 << 3 | r5 >> 2), uint8_t(g6 << 2 | g6 >> 4), uint8_t(b5 << 3 | b5 >> 2), 255};
}

// Every opaque pixel replaced by one colour: a shadow set's frame draws where the picture does.
RgbaImage Silhouette(RgbaImage image) {
    for (RgbaPixel& p : image.pixels)
        if (p.a != 0) p = {0, 0, 0, 255};
    return image;
}

// The screen angle of hex direction d (0 the upper right, clockwise), y pointing down.
double HexAngle(double d) {
    return (d - 1) * Pi / 3;
}

RgbaPixel Side(int32_t step) {
    return SlotShade(1, step);
}
RgbaPixel F(Fixed c) {
    return FixedColour(c);
}

// ---- Names

std::string Folded(std::string_view stem) {
    std::string text = platform::FoldUpper(stem);
    for (size_t at; (at = text.find("_SMALL")) != std::string::npos;) text.erase(at, 6);
    return text;
}

std::string AfterLastSlash(const std::string& s) {
    const size_t at = s.find_last_of('\\');
    return at == std::string::npos ? s : s.substr(at + 1);
}

bool StartsWith(const std::string& s, std::string_view p) {
    return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}
bool EndsWith(const std::string& s, std::string_view p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// ---- Humans

struct HumanLook {
    std::string cls;     // the class's three letters: SOL, ENG, MEC, SCI, BAZ, GRE, GUA, MOR, SCO, SNI, WAR, ...
    std::string nation;  // AM, AR, RU, NA
    bool female = false;
};

HumanLook HumanLookOf(const std::string& file) {
    HumanLook look;
    look.nation = file.substr(0, 2);
    look.cls = file.size() >= 6 ? file.substr(3, 3) : "SOL";
    look.female = !file.empty() && file.back() == '2';
    return look;
}

bool IsAnimal(const std::string& cls) {
    return cls == "TIG" || cls == "BAG" || cls == "LEA" || cls == "FIS" || cls == "FRO" || cls == "PHO";
}
bool IsApe(const std::string& cls) {
    return StartsWith(cls, "AP");
}

// Body frame geometry: the feet at the anchor, the neck under the head point (24 above it).
SpriteGeometry HumanGeometry() {
    return {20, 28, -10, -24};
}

// The gear a class carries, drawn from the hand at (hx, hy) towards the facing (fx, fy).
void DrawGear(Canvas& c, const std::string& cls, double hx, double hy, double fx, double fy, bool firing) {
    const RgbaPixel dark = F(Fixed::Gunmetal), steel = F(Fixed::Steel);
    if (cls == "SOL" || cls == "GUA" || cls == "SCO") {
        const double len = cls == "SCO" ? 5 : 7;
        c.Line(hx, hy, hx + fx * len, hy + fy * len * 0.6 - 1, 1.6, dark);
        if (cls == "GUA") c.Rect(hx - 3 - fx, hy - 2, hx - 1 - fx, hy + 3, steel);  // the guard's shield
    } else if (cls == "SNI") {
        c.Line(hx - fx * 2, hy, hx + fx * 10, hy + fy * 6 - 1, 1.2, F(Fixed::WoodDark));
        c.Line(hx, hy - 1.5, hx + fx * 3, hy + fy * 2 - 1.5, 1.2, steel);  // the scope
    } else if (cls == "BAZ") {
        c.Line(hx - fx * 4, hy - 4, hx + fx * 7, hy + fy * 4 - 4, 3.0, F(Fixed::LeafDark));  // the tube on a shoulder
    } else if (cls == "MOR") {
        c.Line(hx - 2, hy - 8, hx + 1, hy + 2, 3.0, dark);  // the mortar tube on the back
    } else if (cls == "GRE") {
        c.Line(hx, hy, hx + fx * 5, hy + fy * 3, 1.4, dark);
        c.Ellipse(hx - fx * 3, hy + 2, 2, 2, F(Fixed::LeafDark));  // the grenade bag
    } else if (cls == "ENG" || cls == "MEC") {
        c.Line(hx, hy, hx + fx * 4, hy - 5, 1.5, cls == "ENG" ? F(Fixed::Wood) : steel);  // a hammer / wrench
        c.Rect(hx + fx * 4 - 1.5, hy - 6.5, hx + fx * 4 + 1.5, hy - 4.5, dark);
        if (cls == "ENG") c.Rect(hx - 7, hy + 1, hx - 3, hy + 4, F(Fixed::FlameYellow));  // the tool box
    } else if (cls == "SCI") {
        c.Rect(hx - 2, hy, hx + 3, hy + 4, F(Fixed::WoodDark));  // the case
        c.Line(hx - 1, hy, hx + 2, hy, 0.8, F(Fixed::SteelLight));
    } else if (cls == "WAR") {
        c.Line(hx, hy + 4, hx + fx * 3, hy - 10, 1.2, F(Fixed::Wood));  // a spear
        c.Line(hx + fx * 3, hy - 10, hx + fx * 3.6, hy - 12, 1.4, F(Fixed::SteelLight));
    } else {
        c.Line(hx, hy, hx + fx * 5, hy + fy * 3, 1.4, dark);
    }
    if (firing) c.Ellipse(hx + fx * 8, hy + fy * 5 - 1, 1.6, 1.6, F(Fixed::FlameYellow));
}

// How a class dresses: the shades of the side colour on its torso and legs, a coat to the knees, a pattern.
struct ClassDress {
    int32_t torso = 14, legs = 8;
    bool coat = false;
    int32_t pattern = 0;  // 0 plain, 1 camouflage blots, 2 a bright stripe, 3 bare arms
};

ClassDress DressOf(const std::string& cls) {
    if (cls == "SOL") return {14, 7, false, 1};
    if (cls == "ENG") return {19, 5, false, 2};
    if (cls == "MEC") return {6, 6, false, 2};
    if (cls == "SCI") return {23, 9, true, 0};
    if (cls == "BAZ") return {11, 4, false, 1};
    if (cls == "GRE") return {16, 10, false, 0};
    if (cls == "GUA") return {9, 15, false, 0};
    if (cls == "MOR") return {13, 4, false, 2};
    if (cls == "SCO") return {21, 13, false, 0};
    if (cls == "SNI") return {8, 3, true, 1};
    if (cls == "WAR") return {18, 8, false, 3};
    return {};
}

// How a figure stands: what its legs, body and arms do.
struct Figure {
    bool moving = false;  // the legs (or knees and elbows) stride
    double stride = 0;    // the stride's phase, in cycles of both legs
    double crouch = 0;    // 0 upright .. 1 down on the knees
    bool lying = false;
    double aim = 0;       // the gear's turn from the facing, radians
    bool raised = false;  // the weapon up at the shoulder
    bool firing = false;
    bool carrying = false;  // both hands forward, holding material
    double tool = -1;       // working: the tool's swing, 0 up .. 0.5 down .. 1 up; below 0 none
    double strike = -1;     // a blow or a throw: the arm from behind over the head and forward; below 0 none
    double tend = -1;       // tending: the hands working in front; below 0 none
};

Figure FigureOf(const HumanPose& pose) {
    Figure f;
    const double t = pose.steps > 0 ? double(pose.step) / pose.steps : 0;
    switch (pose.kind) {
        case HumanPoseKind::Stand: break;
        case HumanPoseKind::Walk:
        case HumanPoseKind::Animal:
            f.moving = pose.kind == HumanPoseKind::Walk || pose.step != 0;
            f.stride = t;
            break;
        case HumanPoseKind::AimWalk:
            f.moving = true;
            f.stride = t;
            f.raised = true;
            break;
        case HumanPoseKind::Aim:
            f.raised = true;
            f.aim = pose.aim * Pi / 18;
            break;
        case HumanPoseKind::Fire:
            f.raised = true;
            f.firing = true;
            break;
        case HumanPoseKind::Carry: f.carrying = true; break;
        case HumanPoseKind::CarryWalk:
            f.carrying = true;
            f.moving = true;
            f.stride = t;
            break;
        case HumanPoseKind::Kneel: f.crouch = pose.step == 0 ? 0.55 : 0.9; break;
        case HumanPoseKind::Lie: f.lying = true; break;
        case HumanPoseKind::LieAim:
            f.lying = true;
            f.raised = true;
            f.aim = pose.aim * Pi / 18;
            break;
        case HumanPoseKind::Crawl:
            f.lying = true;
            f.moving = true;
            f.stride = t;
            break;
        case HumanPoseKind::Work: f.tool = t; break;
        case HumanPoseKind::Tend:
            f.crouch = 0.55;
            f.tend = t;
            break;
        case HumanPoseKind::Strike: f.strike = t; break;
    }
    return f;
}

// A figure facing direction d, its side colour on the clothing.
RgbaImage DrawHumanFigure(const HumanLook& look, int32_t d, const Figure& f) {
    const SpriteGeometry g = HumanGeometry();
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double a = HexAngle(d), fx = std::cos(a), fy = std::sin(a);
    const double gx = std::cos(a + f.aim), gy = std::sin(a + f.aim);  // where the gear points
    const double cycle = f.stride * 2 * Pi;
    const double swing = f.moving ? std::sin(cycle) * 3.0 : 0;     // the legs' stride
    const double armSwing = f.moving ? std::cos(cycle) * 1.5 : 0;  // the arms a quarter step behind
    const ClassDress dress = DressOf(look.cls);
    const RgbaPixel cloth = Side(dress.torso), clothDark = Side(dress.legs),
                    clothLight = Side(std::min(23, dress.torso + 6)), skin = SlotShade(2, 14);
    const RgbaPixel boots = SlotShade(6, 6);
    if (IsAnimal(look.cls)) {
        // A four-legged animal, a fish or a bird: a long body along the facing.
        const double len = look.cls == "TIG" ? 8 : 6;
        const double bob = std::abs(swing) * 0.3;
        if (look.cls != "FIS" && look.cls != "PHO")
            for (int leg = -1; leg <= 1; leg += 2) {
                c.Line(fx * len * 0.5 * leg, -4 + fy * 2 * leg, fx * len * 0.5 * leg + swing * 0.4 * leg, 0, 1.6,
                       clothDark);
            }
        if (look.cls == "PHO")
            for (int leg = -1; leg <= 1; leg += 2)
                c.Line(leg * 1.0, -9, leg * 1.0 + fx * swing * leg * 0.8, 0, 1.2, clothDark);  // the bird's legs
        if (look.cls == "FIS")
            c.Polygon({{-fx * 8, -5 - swing * 0.5}, {-fx * 5, -5}, {-fx * 8, -5 + swing * 0.5 + 2}},
                      clothDark);  // the tail beats
        c.Ellipse(0, -5 - bob - (look.cls == "PHO" ? 8 : 0), len * 0.6 + std::abs(fx) * len * 0.4, 3, cloth);
        c.Ellipse(fx * len * 0.9, -6 - bob + fy * 2 - (look.cls == "PHO" ? 8 : 0), 2.5, 2.2, clothLight);
        if (look.cls == "PHO")
            c.Polygon({{-6, -14 - swing}, {0, -12}, {6, -14 + swing}, {0, -10}}, clothLight);  // the wings
        if (look.cls == "TIG")
            for (int s = -2; s <= 2; ++s) c.Line(s * 1.6, -8, s * 1.6 + 0.6, -3, 0.6, SlotShade(3, 4));
        c.Outline(Side(3));
        return c.image;
    }
    if (f.lying) {
        // Lying along the facing, the head end forward: crawling, knees and elbows take turns.
        const double push = f.moving ? std::sin(cycle) * 1.2 : 0;
        const double px = -fy, py = fx * 0.5;  // across the body, on the ground
        c.Line(-fx * 7, -2 - fy * 2, fx * 4, -2 + fy * 2, 4.5, cloth);
        for (int side = -1; side <= 1; side += 2) {
            const double k = side * push;
            c.Line(-fx * 6 + px * side * 1.5, -2 - fy * 2 + py * side, -fx * 9 + px * side * (2 + k), -1 - fy * 3 + k,
                   1.8, clothDark);  // a leg, its knee drawn up in turn
            c.Line(fx * 3 + px * side * 1.5, -2 + fy * 1.5 + py * side, fx * (5 - k) + px * side * 2.5,
                   -1 + fy * 2.5 + py * side, 1.4, clothDark);  // an elbow
        }
        c.Rect(-fx * 1 - 2.5, -3.5, -fx * 1 + 2.5, -2.5, SlotShade(6, 8));  // the belt across the back
        if (f.raised || !f.moving) DrawGear(c, look.cls, fx * 5, -2 + fy * 2, gx, gy, f.firing);
        c.Outline(Side(3));
        return c.image;
    }
    const double hunch = IsApe(look.cls) ? 3 : 0;
    const double drop = f.crouch * 7;  // how far the body sinks on bent knees
    // The legs, one swinging forward as the other goes back; kneeling, the thighs go forward to the knees.
    for (int leg = -1; leg <= 1; leg += 2) {
        const double footX = leg * 1.6 + fx * swing * leg, footY = -0.5 + fy * swing * leg * 0.5;
        if (drop > 0) {
            const double kneeX = leg * 1.8 + fx * (leg < 0 ? 3.5 : 1.5), kneeY = -3.5 + fy * 1.5;
            c.Line(leg * 1.5, -9 + drop, kneeX, kneeY, 2.2, clothDark);
            c.Line(kneeX, kneeY, footX - fx * (leg < 0 ? 0 : 2.5), footY, 2.0, clothDark);
            c.Ellipse(footX - fx * (leg < 0 ? 0 : 2.5), footY, 1.4, 0.9, boots);
        } else {
            c.Line(leg * 1.5, -9, footX, footY, 2.2, clothDark);
            c.Ellipse(footX, footY, 1.4, 0.9, boots);
        }
    }
    const double top = -20 + hunch + drop, waist = -9 + drop;
    // The torso: the side colour, a belt, and for women a skirt line.
    c.Polygon({{-3.5 + hunch, top}, {3.5 + hunch, top}, {3, waist}, {-3, waist}}, cloth);
    if (dress.coat)
        c.Polygon({{-3.5, -12 + drop}, {3.5, -12 + drop}, {4.5, -4 + drop * 0.4}, {-4.5, -4 + drop * 0.4}}, cloth);
    if (dress.pattern == 1)
        for (int32_t k = 0; k < 5; ++k)
            c.Ellipse(-2.5 + (k * 7 % 5), -18 + k * 2 + drop, 1.0, 0.8, Side(std::max(0, dress.torso - 6)));
    else if (dress.pattern == 2)
        c.Rect(-3.2, -15 + drop, 3.2, -14 + drop, F(Fixed::FlameYellow));
    if (look.female) c.Polygon({{-3.5, -11 + drop}, {3.5, -11 + drop}, {4.5, -7 + drop}, {-4.5, -7 + drop}}, clothDark);
    c.Rect(-3, -11 + drop, 3, -10 + drop, SlotShade(6, 8));
    c.Line(-3.5 + hunch, top, 3.5 + hunch, top, 1.0, clothLight);
    // The neck under the head point; the nation's mark on the chest.
    c.Rect(-1, -23 + hunch + drop, 1, top, skin);
    if (look.nation == "AR")
        c.Line(-3, -19 + drop, 3, -13 + drop, 1.0, SlotShade(5, 10));  // a sash
    else if (look.nation == "RU")
        c.Rect(-3.2, -16 + drop, 3.2, -15 + drop, SlotShade(7, 6));  // a stripe
    else if (look.nation == "AM")
        c.Rect(-2.5, -19 + drop, -0.5, -17 + drop, SlotShade(4, 18));  // a badge
    // The arms: the far one swings or helps, the near one holds the gear.
    const RgbaPixel arm = dress.pattern == 3 ? skin : clothDark;
    const double shoulderY = -19 + hunch + drop;
    double hx = fx * 3.5 + hunch, hy = -14 + fy * 2 + hunch * 2 + drop;
    double gearX = gx, gearY = gy;
    if (f.raised) {
        // The weapon at the shoulder, pointing where it aims.
        hx = gx * 4.5;
        hy = shoulderY + 2 + gy * 1.5;
    } else if (f.carrying) {
        hx = fx * 4;
        hy = -15 + fy * 2 + drop;
    } else if (f.tool >= 0) {
        // The tool over the head, then struck down in front, then up again.
        const double up = std::cos(f.tool * 2 * Pi);
        hx = fx * (3 + 2 * (1 - up));
        hy = shoulderY - 1 - up * 6 + (1 - up) * 2;
        gearX = fx * 0.6;
        gearY = up > 0 ? -1 : 1;
    } else if (f.strike >= 0) {
        // From behind the back over the head and forward down.
        const double t = f.strike * Pi;
        hx = -fx * 4 * std::cos(t) + fx * 1.5;
        hy = shoulderY - 6 * std::sin(t) + 2;
        gearX = fx * std::sin(t) - fx * std::cos(t) * 0.3;
        gearY = -std::cos(t);
    } else if (f.tend >= 0) {
        hx = fx * (4 + std::sin(f.tend * 2 * Pi) * 1.5);
        hy = -10 + fy * 2 + drop * 0.6 + std::cos(f.tend * 2 * Pi);
    }
    if (f.carrying || f.tend >= 0) {
        c.Line(-fx * 1.5 - fy * 2, shoulderY, hx - fy * 1.5, hy, 1.6, arm);
        c.Ellipse(hx - fy * 1.5, hy, 1.0, 1.0, skin);
    } else {
        c.Line(-fx * 3.5, shoulderY, -fx * 2.5 - armSwing, -12 + hunch * 2 + drop, 1.6, arm);
    }
    c.Line(fx * 3.2 * 0.3, shoulderY, hx, hy, 1.6, arm);
    c.Ellipse(hx, hy, 1.0, 1.0, skin);
    if (!f.carrying && f.tend < 0) DrawGear(c, look.cls, hx, hy, gearX, gearY, f.firing);
    c.Outline(Side(3));
    return c.image;
}

// The figure in one of the poses a body set's frames show.
RgbaImage DrawHumanFigure(const HumanLook& look, int32_t d, const HumanPose& pose) {
    return DrawHumanFigure(look, d, FigureOf(pose));
}

// Walking phase p (0..7) of a figure standing (kind 0), firing (1) or lying (2).
RgbaImage DrawHumanFigure(const HumanLook& look, int32_t d, int32_t p, int32_t kind) {
    Figure f;
    f.moving = p != 0;
    f.stride = p / 8.0;
    f.raised = f.firing = kind == 1;
    f.lying = kind == 2;
    return DrawHumanFigure(look, d, f);
}

// How far a body frame's head and weapon points move from where they are standing: lower kneeling, on the ground
// at the front of the body lying.
struct BodyPointShift {
    double headX = 0, headY = 0, aimX = 0, aimY = 0;
};
BodyPointShift BodyPointShiftOf(const HumanPose& pose, int32_t d) {
    const Figure f = FigureOf(pose);
    const double a = HexAngle(d), fx = std::cos(a), fy = std::sin(a);
    BodyPointShift p;
    if (f.lying) {
        p.headX = fx * 7;
        p.headY = 20 + fy * 2.5;
        p.aimX = fx * 2;
        p.aimY = 13 + fy * 2;
    } else {
        p.headY = f.crouch * 7;
        p.aimY = f.crouch * 7;
    }
    return p;
}

// The falling body: frame k (0..11) tips over from standing to lying on the ground.
RgbaImage DrawFallen(const HumanLook& look, int32_t d, int32_t k) {
    const SpriteGeometry g = HumanGeometry();
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double a = HexAngle(d + 3), fx = std::cos(a), fy = std::sin(a);
    const double t = std::min(1.0, k / 8.0), up = 16 * (1 - t);
    const double tipX = fx * 9 * t, tipY = -up - 2 + fy * 3 * t;
    c.Line(0, -1, tipX, tipY, 4.0, Side(12));
    c.Ellipse(tipX * 1.1, tipY - 1, 2.2, 2.0, SlotShade(2, 12));
    if (k >= 9) c.Ellipse(0, 0, 2 + (k - 8), 1 + (k - 8) * 0.5, F(Fixed::Ember));  // the pool grows
    if (look.cls == "SOL") c.Line(tipX * 0.5, tipY * 0.5 + 2, tipX * 0.5 + 6, tipY * 0.5 + 3, 1.2, F(Fixed::Gunmetal));
    c.Outline(Side(3));
    return c.image;
}

// A head facing d: the face in skin (slot 2), hair in slot 3, a helmet or cap in slot 1; lying heads lie lower.
RgbaImage DrawHead(const SpriteGeometry& g, bool female, int32_t d, bool lying) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double a = HexAngle(d), fx = std::cos(a), fy = std::sin(a);
    const double cy = lying ? 1.0 : 0.0;
    if (female) c.Ellipse(-fx * 1.2, cy + 0.8, 3.4, 3.6, SlotShade(3, 12));
    c.Ellipse(0, cy, 2.8, 3.0, SlotShade(2, 15));
    c.Ellipse(-fx * 0.8, cy - 1.4, 3.0, 1.8, female ? SlotShade(3, 14) : SlotShade(1, 12));
    if (fy > -0.3) c.Set(int32_t(c.ox + fx * 1.6), int32_t(c.oy + cy + 0.2), SlotShade(3, 2));  // an eye
    c.Outline(SlotShade(3, 1));
    return c.image;
}

// Carried material: a crate held in front.
RgbaImage DrawCarried(int32_t d, int32_t k) {
    const SpriteGeometry g = HumanGeometry();
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double a = HexAngle(d), fx = std::cos(a), fy = std::sin(a);
    const double bob = (k % 2) * 0.5;
    const double cx = fx * 4, cy = -15 + fy * 2 + bob;
    c.Rect(cx - 3, cy - 2.5, cx + 3, cy + 2.5, F(Fixed::Wood));
    c.Line(cx - 3, cy, cx + 3, cy, 0.8, F(Fixed::WoodDark));
    c.Outline(F(Fixed::WoodDark));
    return c.image;
}

// The seated rider of a ridden animal: the figure with its legs hidden by the saddle. The pictures depend on the
// nation, direction, phase and pose alone, so every set of a nation shares them.
RgbaImage SeatedRider(const HumanLook& look, int32_t d, int32_t phase, int32_t kind) {
    static std::mutex lock;
    static std::map<std::string, RgbaImage> drawn;
    const std::string key =
        look.nation + "/" + std::to_string(d) + "/" + std::to_string(phase) + "/" + std::to_string(kind);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (auto it = drawn.find(key); it != drawn.end()) return it->second;
    }
    RgbaImage seated = DrawHumanFigure(look, d, phase, kind);
    const int32_t hip = seated.height - 9;
    for (int32_t y = hip; y < seated.height; ++y)
        for (int32_t x = 0; x < seated.width; ++x) seated.At(x, y) = {};
    std::lock_guard<std::mutex> guard(lock);
    return drawn.emplace(key, std::move(seated)).first->second;
}

// The pose of frame f (0-based) of a direction of body set `file`; a set of letters that name no class walks
// through its frames.
HumanPose BodyFramePose(const std::string& file, int32_t f) {
    static std::mutex lock;
    static std::map<std::string, std::vector<HumanPose>> known;
    std::vector<HumanPose> poses;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = known.find(file);
        if (it == known.end()) {
            const std::optional<HumanBody> body = HumanBodyOf(file);
            it = known.emplace(file, body ? HumanPoses(*body) : std::vector<HumanPose>{}).first;
        }
        poses = it->second;
    }
    if (!poses.empty()) return f < int32_t(poses.size()) ? poses[size_t(f)] : HumanPose{};
    return f == 0 ? HumanPose{} : HumanPose{HumanPoseKind::Walk, f % 8, 8, 0};
}

// ---- Vehicles

struct ChassisLook {
    double length = 10, width = 6, height = 4;
    int running = 0;  // 0 wheels, 1 tracks, 2 hover, 3 legs
};

ChassisLook ChassisLookOf(const std::string& file) {
    // p-NN_KK: KK's first letter the weight (l light, m medium, h heavy, b behemoth), the second the running gear.
    ChassisLook look;
    const std::string kind = file.size() >= 7 ? file.substr(5, 2) : "MW";
    const char weight = kind[0], gear = kind.size() > 1 ? kind[1] : 'W';
    const double scale = weight == 'L' ? 0.8 : weight == 'M' ? 1.0 : weight == 'H' ? 1.2 : 1.45;
    look.length = 18 * scale;
    look.width = 9 * scale;
    look.height = 5 * scale;
    look.running = gear == 'T' ? 1 : gear == 'C' ? 2 : gear == 'A' ? 3 : 0;
    if (kind == "BE") look.running = 1;
    return look;
}

SpriteGeometry VehicleGeometry(core::EditionKind) {
    return {40, 32, -20, -20};
}

// The oblique view: ground plan (u along the heading, v across) to screen, y squashed to half.
Point Plan(double u, double v, double heading, double lift = 0) {
    const double cx = std::cos(heading), sy = std::sin(heading);
    return {u * cx - v * sy, (u * sy + v * cx) * 0.55 - lift};
}

RgbaImage DrawChassis(const ChassisLook& look, double heading, double tilt) {
    const SpriteGeometry g = VehicleGeometry(core::EditionKind::Full);
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double L = look.length / 2, W = look.width / 2, H = look.height;
    auto plan = [&](double u, double v, double lift) { return Plan(u, v, heading, lift + u * tilt); };
    // The running gear under the hull.
    const RgbaPixel rubber = SlotShade(7, 5), rubberLight = SlotShade(7, 12);
    if (look.running == 1) {
        for (int s = -1; s <= 1; s += 2) {
            const double v = s * (W + 0.2);
            c.Polygon({plan(-L - 0.5, v - 1.2, 0), plan(L + 0.5, v - 1.2, 0), plan(L + 0.5, v + 1.2, 0),
                       plan(-L - 0.5, v + 1.2, 0), plan(-L - 0.5, v + 1.2, 2), plan(L + 0.5, v + 1.2, 2),
                       plan(L + 0.5, v - 1.2, 2)},
                      rubber);
            for (double u = -L; u <= L; u += 2.4) {
                const Point q = plan(u, v + 1.2 * s, 1);
                c.Set(int32_t(c.ox + q.x), int32_t(c.oy + q.y), rubberLight);
            }
        }
    } else if (look.running == 2) {
        std::vector<Point> skirt;
        for (int k = 0; k < 16; ++k) {
            const double t = k * Pi / 8;
            skirt.push_back(plan(std::cos(t) * (L + 1), std::sin(t) * (W + 1), 0.5));
        }
        c.Polygon(skirt, rubber);
    } else if (look.running == 3) {
        for (int s = -1; s <= 1; s += 2)
            for (int e = -1; e <= 1; e += 2) {
                const Point top = plan(e * L * 0.6, s * W, H), foot = plan(e * L * 0.8, s * (W + 1.5), -1);
                c.Line(top.x, top.y, foot.x, foot.y, 1.5, SlotShade(6, 8));
            }
    } else {
        for (int s = -1; s <= 1; s += 2)
            for (int e = -1; e <= 1; e += 2) {
                const Point w = plan(e * L * 0.6, s * W, 1.2);
                c.Ellipse(w.x, w.y, 1.8, 1.6, rubber);
            }
    }
    // The hull: its sides in the side colour, darker to the back, its deck lighter; a sloped front.
    const double lift = look.running == 2 ? 2.5 : 1.5;
    const Point b0 = plan(-L, -W, lift), b1 = plan(L * 0.8, -W, lift), b2 = plan(L, 0, lift),
                b3 = plan(L * 0.8, W, lift), b4 = plan(-L, W, lift);
    const Point t0 = plan(-L, -W, lift + H), t1 = plan(L * 0.8, -W, lift + H), t2 = plan(L, 0, lift + H * 0.7),
                t3 = plan(L * 0.8, W, lift + H), t4 = plan(-L, W, lift + H);
    c.Polygon({b0, b1, b2, b3, b4, t4, t3, t2, t1, t0}, Side(9));
    c.Polygon({b1, b2, t2, t1}, Side(12));
    c.Polygon({b2, b3, t3, t2}, Side(11));
    c.Polygon({t0, t1, t2, t3, t4}, Side(17));
    // The cab's window at the front.
    const Point w0 = plan(L * 0.35, -W * 0.6, lift + H + 0.1), w1 = plan(L * 0.7, -W * 0.5, lift + H + 0.1),
                w2 = plan(L * 0.7, W * 0.5, lift + H + 0.1), w3 = plan(L * 0.35, W * 0.6, lift + H + 0.1);
    c.Polygon({w0, w1, w2, w3}, F(Fixed::Glass));
    // A hatch at the back.
    const Point h = plan(-L * 0.55, 0, lift + H + 0.1);
    c.Ellipse(h.x, h.y, 1.5, 1.0, SlotShade(4, 8));
    c.Outline(Side(2));
    return c.image;
}

// The ridden beast: a heavy body on four legs, its head and tusks to the front, striding by the phase.
RgbaImage DrawBeast(double heading, int32_t phase) {
    const SpriteGeometry g = VehicleGeometry(core::EditionKind::Full);
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double fx = std::cos(heading), fy = std::sin(heading) * 0.55;
    const double stride = std::sin(phase * Pi / 6) * 2.0;
    const RgbaPixel hide = SlotShade(3, 10), hideDark = SlotShade(3, 5), tusk = F(Fixed::BarkLight);
    for (int leg = 0; leg < 4; ++leg) {
        const double u = leg < 2 ? 5 : -5, v = leg % 2 ? 3 : -3, step = (leg % 3 == 0 ? stride : -stride);
        const double x = fx * u - std::sin(heading) * v, y = fy * u + std::cos(heading) * v * 0.55;
        c.Line(x, y - 6, x + fx * step, y + fy * step, 2.6, hideDark);
    }
    c.Ellipse(0, -9, 9 + std::abs(fx) * 3, 6, hide);
    c.Ellipse(fx * 10, -9 + fy * 10, 3.5, 3.2, hide);
    c.Line(fx * 12, -8 + fy * 12, fx * 15, -5 + fy * 15, 1.2, tusk);
    c.Rect(-3, -16, 3, -14, Side(14));  // the saddle cloth in the side's colour
    c.Outline(SlotShade(3, 1));
    return c.image;
}

struct WeaponLook {
    int barrels = 1;
    double length = 7, thickness = 1.4;
    int kind = 0;  // 0 gun, 1 rockets, 2 laser, 3 flame, 4 tool (crane, blade, cargo), 5 mortar
    double dome = 2.8;
};

WeaponLook WeaponLookOf(const std::string& code) {
    WeaponLook w;
    if (code == "MG")
        w = {2, 6, 0.9, 0, 2.4};
    else if (code == "GG")
        w = {3, 6, 0.8, 0, 2.6};
    else if (code == "LG")
        w = {1, 7, 1.3, 0, 2.6};
    else if (code == "HG" || code == "BG")
        w = {1, 10, 2.0, 0, 3.4};
    else if (code == "DG")
        w = {2, 8, 1.4, 0, 3.0};
    else if (code == "RL" || code == "RA" || code == "HM")
        w = {1, 4, 4.0, 1, 3.2};
    else if (code == "LA" || code == "DL")
        w = {code == "DL" ? 2 : 1, 9, 0.9, 2, 2.6};
    else if (code == "FT")
        w = {1, 6, 2.2, 3, 2.8};
    else if (code == "CR" || code == "CB" || code == "BD" || code == "DM" || code == "CT")
        w = {1, 7, 1.2, 4, 3.0};
    else if (code == "GU" || code == "TU")
        w = {1, 8, 2.4, 5, 3.0};
    else if (code == "TL")
        w = {1, 5, 3.0, 2, 3.6};
    return w;
}

RgbaImage DrawTurret(const WeaponLook& w, const std::string& code, double heading, double tilt, bool firing) {
    const SpriteGeometry g = VehicleGeometry(core::EditionKind::Full);
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double fx = std::cos(heading) * 1.4, fy = std::sin(heading) * 0.55 * 1.4;
    const double base = -8;
    const RgbaPixel metal = SlotShade(4, 10), metalLight = SlotShade(4, 18), metalDark = SlotShade(4, 4);
    auto barrelEnd = [&](double side, double len) {
        const double sx = -std::sin(heading) * side, sy = std::cos(heading) * side * 0.55;
        return std::pair<Point, Point>{{sx, base - 1 + sy}, {sx + fx * len, base - 1 + sy + fy * len - tilt * len}};
    };
    const bool behind = fy < 0;  // a barrel pointing away is drawn before the dome
    auto barrels = [&] {
        for (int b = 0; b < w.barrels; ++b) {
            const double side = (b - (w.barrels - 1) / 2.0) * (w.thickness + 0.6);
            auto [p0, p1] = barrelEnd(side, w.length);
            if (w.kind == 1) {
                c.Line(p0.x, p0.y, p1.x, p1.y, w.thickness, SlotShade(5, 10));  // the rocket box
                c.Line(p1.x - fx, p1.y - fy, p1.x, p1.y, w.thickness * 0.7, F(Fixed::Ember));
            } else if (w.kind == 2) {
                c.Line(p0.x, p0.y, p1.x, p1.y, w.thickness, metalDark);
                c.Ellipse(p1.x, p1.y, 1.0, 1.0, F(Fixed::Laser));
            } else if (w.kind == 3) {
                c.Line(p0.x, p0.y, p1.x, p1.y, w.thickness, metalDark);
                c.Ellipse(p0.x + fx * 2, p0.y + fy * 2 + 1.5, 1.6, 1.6, F(Fixed::Flame));  // the fuel tank
            } else if (w.kind == 4) {
                if (code == "CB") {
                    c.Rect(p0.x - 3, p0.y - 3, p0.x + 3, p0.y + 1, SlotShade(6, 12));  // the cargo bed
                } else if (code == "BD") {
                    auto [q0, q1] = barrelEnd(-3.5, w.length);
                    auto [r0, r1] = barrelEnd(3.5, w.length);
                    c.Line(q1.x, q1.y + 1, r1.x, r1.y + 1, 2.2, metalLight);  // the blade
                } else {
                    c.Line(p0.x, p0.y, p0.x + fx * 2, p0.y - 7, 1.2, F(Fixed::FlameYellow));  // the jib
                    c.Line(p0.x + fx * 2, p0.y - 7, p1.x, p1.y - 5, 1.0, F(Fixed::FlameYellow));
                }
            } else if (w.kind == 5) {
                c.Line(p0.x, p0.y, p1.x, p1.y - 4, w.thickness, metalDark);
            } else {
                c.Line(p0.x, p0.y, p1.x, p1.y, w.thickness, metalDark);
            }
            if (firing && w.kind != 4) c.Ellipse(p1.x + fx * 1.5, p1.y + fy * 1.5, 2.0, 1.6, F(Fixed::FlameYellow));
        }
    };
    if (behind) barrels();
    c.Ellipse(0, base, w.dome * 1.7, w.dome * 1.1, metal);
    c.Ellipse(-0.8, base - 1.1, w.dome * 0.8, w.dome * 0.45, metalLight);
    if (!behind) barrels();
    c.Outline(metalDark);
    return c.image;
}

// ---- Buildings

SpriteGeometry BuildingGeometry() {
    return {64, 56, -32, -40};
}

RgbaImage DrawBuilding(const std::string& kind, int32_t level, int32_t frame) {
    const SpriteGeometry g = BuildingGeometry();
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const RgbaPixel wall = Side(12), wallDark = Side(8), roof = Side(17), metal = SlotShade(4, 10),
                    metalDark = SlotShade(4, 5);
    // A box in the oblique view: its base a rhombus of half sizes (hw, hd) at (x, y), height h.
    auto box = [&](double x, double y, double hw, double hd, double h, RgbaPixel side, RgbaPixel front, RgbaPixel top) {
        const Point l{x - hw, y}, f{x, y + hd}, r{x + hw, y}, b{x, y - hd};
        c.Polygon({l, f, {f.x, f.y - h}, {l.x, l.y - h}}, side);
        c.Polygon({f, r, {r.x, r.y - h}, {f.x, f.y - h}}, front);
        c.Polygon({{l.x, l.y - h}, {f.x, f.y - h}, {r.x, r.y - h}, {b.x, b.y - h}}, top);
    };
    auto chimney = [&](double x, double y, double h) {
        c.Rect(x - 1.5, y - h, x + 1.5, y, metalDark);
        if (frame % 4 < 2) c.Ellipse(x, y - h - 2, 2, 1.5, F(Fixed::Smoke));
    };
    auto window = [&](double x, double y) { c.Rect(x - 1, y - 1, x + 1, y + 1, F(Fixed::Glass)); };
    const bool ruin = level == 0 && false;
    (void)ruin;
    if (kind == "DEPOT") {
        box(0, 0, 20, 10, 10, wallDark, wall, roof);
        box(0, -4, 8, 4, 16, wallDark, wall, roof);
        c.Polygon({{-3, -22}, {3, -22}, {0, -28}}, F(Fixed::FlameYellow));  // the flag on top
        c.Rect(-6, -3, 6, 5, metalDark);                                    // the great door
    } else if (kind == "WAREHOUSE") {
        box(0, 0, 18, 9, 10, wallDark, wall, roof);
        c.Polygon({{-18, -10}, {0, -19}, {18, -10}, {0, -1}}, SlotShade(6, 12));
        c.Rect(-5, -2, 5, 4, metalDark);
    } else if (kind == "FACTORY" || kind == "WORKSHOP") {
        box(0, 0, 22, 11, 10, wallDark, wall, roof);
        for (int k = 0; k < 3; ++k)  // the saw-tooth roof
            c.Polygon({{-16.0 + k * 11, -12}, {-10.0 + k * 11, -20}, {-10.0 + k * 11, -12}}, F(Fixed::Glass));
        chimney(14, -10, kind == "FACTORY" ? 18 : 10);
    } else if (StartsWith(kind, "LAB")) {
        box(0, 0, 16, 8, 10, wallDark, wall, roof);
        c.Ellipse(0, -14, 9, 6, SlotShade(4, 16));  // the dome
        c.Ellipse(-2, -16, 4, 2.5, SlotShade(4, 22));
        c.Line(6, -18, 10, -28, 1.0, metalDark);  // the antenna
        c.Ellipse(10, -28, 1.5, 1.5, F(Fixed::Laser));
    } else if (kind == "BARRACKS") {
        box(0, 0, 20, 9, 9, wallDark, wall, roof);
        c.Polygon({{-20, -9}, {0, -18}, {20, -9}, {0, 0}}, SlotShade(5, 10));
        for (int k = -2; k <= 2; ++k) window(k * 6.0 + 3, -2.0 + k * 0.0);
    } else if (kind == "ARMOURY") {
        box(0, 0, 18, 9, 12, wallDark, wall, roof);
        c.Polygon({{-10, -18}, {-6, -26}, {-2, -18}}, metalDark);
        c.Line(2, -16, 14, -22, 2.0, metalDark);  // a gun on the roof
    } else if (kind == "BUNKER" || kind == "BREASTWORK") {
        const double h = kind == "BUNKER" ? 8 : 4;
        c.Ellipse(0, -h / 2, 16, 8 + h / 2, F(Fixed::StoneDark));
        c.Ellipse(0, -h, 14, 7, F(Fixed::Stone));
        if (kind == "BUNKER") c.Rect(-6, -h, 6, -h + 2, F(Fixed::Black));  // the firing slit
        c.Ellipse(0, -h - 1, 4, 2, wall);
    } else if (kind == "TURRET") {
        box(0, 0, 10, 5, 12, F(Fixed::StoneDark), F(Fixed::Stone), roof);
        c.Ellipse(0, -14, 7, 4, metal);
    } else if (kind == "SOLAR_POWER") {
        box(0, 0, 10, 5, 5, wallDark, wall, roof);
        for (int k = -1; k <= 1; ++k) {
            const double x = k * 13.0;
            c.Polygon({{x - 6, -10}, {x + 6, -12}, {x + 5, -4}, {x - 7, -2}}, SlotShade(4, 3));
            c.Line(x - 6, -7, x + 6, -9, 0.6, F(Fixed::Glass));
        }
    } else if (kind == "OIL_POWER" || kind == "ALD_POWER") {
        box(-6, 0, 12, 6, 10, wallDark, wall, roof);
        c.Ellipse(12, -8, 6, 10, metal);  // the cooling tower
        c.Ellipse(12, -17, 5, 2, metalDark);
        if (kind == "ALD_POWER") c.Ellipse(-6, -13, 3, 2, F(Fixed::Aldurium));
        chimney(-12, -10, 10);
    } else if (kind == "OIL_MINE" || kind == "ALD_MINE") {
        c.Ellipse(0, 0, 12, 6, F(Fixed::StoneDark));
        // The derrick.
        c.Polygon({{-7, 0}, {-1, -30}, {1, -30}, {7, 0}, {5, 0}, {0, -26}, {-5, 0}}, metalDark);
        for (int k = 1; k <= 3; ++k) c.Line(-6 + k * 1.3, -k * 7.0, 6 - k * 1.3, -k * 7.0, 0.8, metalDark);
        c.Ellipse(0, -2, 4, 2, kind == "OIL_MINE" ? F(Fixed::Oil) : F(Fixed::Aldurium));
        const double beam = std::sin(frame * Pi / 4) * 3;
        c.Line(-10, -12 + beam, 6, -12 - beam, 1.6, wall);  // the pump beam
    } else if (StartsWith(kind, "EXT")) {
        box(0, 0, 9, 5, 7, wallDark, wall, roof);
        const std::string part = kind.substr(std::min<size_t>(kind.size(), 4));
        if (part == "RADAR" || part == "RADIO") {
            c.Line(0, -7, 0, -20, 1.0, metalDark);
            c.Ellipse(0, -20, part == "RADAR" ? 5 : 1.5, part == "RADAR" ? 2 : 1.5, metal);
        } else if (part == "GUN" || part == "LASER" || part == "ROCKET") {
            c.Line(0, -10, 9, -14, part == "ROCKET" ? 3.0 : 1.6, part == "LASER" ? F(Fixed::Laser) : metalDark);
        } else if (part == "ALD") {
            c.Ellipse(0, -10, 3, 3, F(Fixed::Aldurium));
        } else if (part == "TRACK") {
            c.Rect(-8, -2, 8, 1, SlotShade(7, 6));
        } else {
            c.Rect(-3, -12, 3, -7, metal);
        }
    } else if (kind == "FORT") {
        box(0, 0, 20, 10, 12, F(Fixed::StoneDark), F(Fixed::Stone), F(Fixed::StoneLight));
        for (int k = -2; k <= 2; ++k)
            c.Rect(k * 7.0 - 2, -16 + std::abs(k) * 2.0, k * 7.0 + 2, -12 + std::abs(k) * 2.0, F(Fixed::Stone));
    } else {
        box(0, 0, 14, 7, 10, wallDark, wall, roof);
        c.Rect(-3, -4, 3, 2, metalDark);
    }
    // The levels: one more roof piece each.
    for (int32_t k = 1; k <= level && k <= 5; ++k) c.Rect(-20 + k * 6.0, -2 - k * 0.5, -17 + k * 6.0, 1, metal);
    c.Outline(Side(2));
    return c.image;
}

// ---- Trees, boulders, crates

SpriteGeometry EnvironmentGeometry() {
    return {32, 40, -16, -34};
}

RgbaImage DrawEnvironment(const std::string& name, int32_t frame) {
    const SpriteGeometry g = EnvironmentGeometry();
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double sway = std::sin(frame * Pi / 3) * 0.8;
    const int32_t variant = frame % 4;
    const double scale = 0.8 + 0.08 * variant;
    if (name == "PINE" || name == "SPRUCE" || name == "FIR") {
        c.Rect(-1, -6, 1, 0, F(Fixed::Bark));
        for (int k = 0; k < 3; ++k) {
            const double y = -6 - k * 8 * scale, w = (10 - k * 2.5) * scale;
            c.Polygon({{-w + sway * k, y}, {w + sway * k, y}, {sway * (k + 1), y - 12 * scale}},
                      k % 2 ? F(Fixed::LeafDark) : F(Fixed::Leaf));
        }
    } else if (name == "BIRCH") {
        c.Line(0, 0, sway, -18 * scale, 2.0, F(Fixed::BarkLight));
        for (int k = 0; k < 3; ++k) c.Set(int32_t(c.ox), int32_t(c.oy - 4 - k * 4), F(Fixed::Black));
        c.Ellipse(sway, -22 * scale, 7 * scale, 8 * scale, F(Fixed::LeafLight));
        c.Ellipse(sway - 2, -24 * scale, 3 * scale, 3 * scale, F(Fixed::Leaf));
    } else if (name == "BOULDER" || name == "CRAG" || name == "ROCK" || name == "STONE") {
        const double s = name == "CRAG" ? 1.5 : 1.0;
        c.Polygon({{-8 * s, 0}, {-6 * s, -6 * s}, {0, -9 * s}, {7 * s, -5 * s}, {9 * s, 0}, {0, 3}}, F(Fixed::Stone));
        c.Polygon({{-6 * s, -6 * s}, {0, -9 * s}, {2 * s, -4 * s}}, F(Fixed::StoneLight));
        c.Polygon({{2 * s, -4 * s}, {7 * s, -5 * s}, {9 * s, 0}, {0, 3}}, F(Fixed::StoneDark));
    } else {
        // A broad-leaved tree: a thick trunk and a round crown.
        c.Line(0, 0, sway * 0.5, -14 * scale, 3.0, F(Fixed::Bark));
        c.Ellipse(sway, -20 * scale, 10 * scale, 8 * scale, F(Fixed::LeafDark));
        c.Ellipse(sway - 2, -22 * scale, 7 * scale, 5.5 * scale, F(Fixed::Leaf));
        c.Ellipse(sway - 4, -24 * scale, 3 * scale, 2.5 * scale, F(Fixed::LeafLight));
    }
    c.Outline(F(Fixed::Black));
    return c.image;
}

RgbaImage DrawCrate(int32_t variant, int32_t size, core::EditionKind) {
    const SpriteGeometry g{24, 20, -12, -14};
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const RgbaPixel colours[4] = {F(Fixed::Cans), F(Fixed::Oil), F(Fixed::Aldurium), F(Fixed::Wood)};
    const int32_t count = size + 1;
    for (int32_t k = 0; k < count; ++k) {
        const double x = (k % 3 - 1) * 5.0, y = -(k / 3) * 4.0 + (k % 2) * 1.0;
        c.Rect(x - 2.5, y - 4, x + 2.5, y, colours[variant % 4]);
        c.Line(x - 2.5, y - 4, x + 2.5, y - 4, 0.8, F(Fixed::WoodDark));
    }
    c.Outline(F(Fixed::WoodDark));
    return c.image;
}

// ---- Effects

SpriteGeometry EffectGeometry() {
    return {40, 40, -20, -28};
}

// An explosion that grows, then fades into smoke, as t runs from 0 to 1.
RgbaImage DrawExplosion(double t, bool alpha) {
    const SpriteGeometry g = EffectGeometry();
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double r = 4 + 12 * std::sqrt(t);
    const uint8_t fade = uint8_t(alpha ? std::clamp(255.0 * (1.1 - t), 40.0, 255.0) : 255);
    auto a = [&](RgbaPixel p) {
        p.a = fade;
        return p;
    };
    c.Ellipse(0, -r * 0.6, r, r * 0.8, a(t < 0.6 ? F(Fixed::Flame) : F(Fixed::Smoke)));
    if (t < 0.8) c.Ellipse(0, -r * 0.7, r * 0.6, r * 0.5, a(F(Fixed::FlameYellow)));
    for (int k = 0; k < 5; ++k) {
        const double ang = k * 2 * Pi / 5 + t;
        c.Ellipse(std::cos(ang) * r, -r * 0.6 + std::sin(ang) * r * 0.6, r * 0.3, r * 0.3,
                  a(t < 0.5 ? F(Fixed::Ember) : F(Fixed::Smoke)));
    }
    return c.image;
}

RgbaImage DrawFlash(double heading, int32_t phase) {
    const SpriteGeometry g{16, 16, -8, -8};
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double fx = std::cos(heading), fy = std::sin(heading) * 0.55, len = 3 + phase % 3;
    c.Polygon({{-fy * 1.5, fx * 1.5}, {fx * len * 2, fy * len * 2}, {fy * 1.5, -fx * 1.5}}, F(Fixed::FlameYellow));
    c.Ellipse(fx, fy, 1.5, 1.5, F(Fixed::BarkLight));
    return c.image;
}

RgbaImage DrawFire(int32_t k) {
    const SpriteGeometry g{20, 24, -10, -20};
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double flick = std::sin(k * 1.7) * 1.5;
    c.Polygon({{-5, 0}, {-3 + flick, -10}, {0, -16 - flick}, {3, -9}, {5, 0}}, F(Fixed::Flame));
    c.Polygon({{-2.5, 0}, {-1 + flick * 0.5, -6}, {0, -10 + flick}, {2, -5}, {2.5, 0}}, F(Fixed::FlameYellow));
    return c.image;
}

// The grass of a hex at cover level k (1..15): from a few tufts to a carpet over the whole hex cell, more and taller
// blades as it grows; trampled blades lie flat and darker.
RgbaImage DrawGrass(int32_t k, bool trampled, int32_t variant, core::EditionKind edition) {
    const core::EditionConstants& cell = core::EditionConstantsOf(edition);
    const int32_t w = cell.cellWidth, h = cell.cellHeight;
    Canvas c(w, h, w / 2.0, h / 2.0);
    // The carpet: the cell's diamond, its pixels picked by a fixed scatter, denser at higher levels.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t dx = std::abs(2 * x + 1 - w) * h, dy = std::abs(2 * y + 1 - h) * w;
            if (dx + dy > w * h) continue;
            const int32_t hash = (x * 73 + y * 151 + variant * 29 + x * y * 7) % 16;
            if (hash >= k + 6) continue;
            const int32_t tone = hash >= k ? 2 : (x * 5 + y * 3 + variant) % 2;
            const RgbaPixel colour = trampled ? (tone == 0 ? F(Fixed::Bark) : F(Fixed::LeafDark))
                                              : (tone == 0   ? F(Fixed::LeafLight)
                                                 : tone == 1 ? F(Fixed::Leaf)
                                                             : F(Fixed::LeafDark));
            c.Set(x, y, colour);
            // A blade above the root, taller with the level.
            const int32_t tall = trampled ? 0 : std::min(3, k / 5);
            for (int32_t up = 1; up <= tall && y - up >= 0; ++up)
                if ((hash + up) % 3 == 0) c.Set(x, y - up, F(Fixed::LeafLight));
        }
    return c.image;
}

// A running-gear part at heading h: a wheel turned to the heading, a run of track or the hover skirt's segment; the
// phase moves its tread.
RgbaImage DrawRunningPart(const std::string& part, double heading, int32_t phase) {
    const SpriteGeometry g{16, 12, -8, -6};
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double fx = std::cos(heading), fy = std::sin(heading) * 0.55;
    const RgbaPixel rubber = SlotShade(7, 4), tread = SlotShade(7, 12), hub = SlotShade(4, 14);
    if (part == "TRACK" || part == "WIDE_TRACK") {
        const double w = part == "WIDE_TRACK" ? 3.0 : 2.2;
        c.Line(-fx * 5, -fy * 5, fx * 5, fy * 5, w, rubber);
        for (int k = -2; k <= 2; ++k) {
            const double t = k * 2.0 + (phase % 3) * 0.66;
            c.Set(int32_t(c.ox + fx * t), int32_t(c.oy + fy * t - 1), tread);
        }
    } else if (part == "SKIRT") {
        c.Ellipse(0, 0, 4 + std::abs(fx) * 2, 2, rubber);
        c.Line(-fx * 3, -fy * 3 + 1, fx * 3, fy * 3 + 1, 0.8, tread);
    } else {
        const double r = part == "SMALL_WHEEL" ? 1.8 : 2.4;
        // Seen from the side across the heading the wheel is round; along the heading it narrows.
        c.Ellipse(0, 0, std::max(0.9, r * std::abs(fx)), r, rubber);
        c.Ellipse(0, 0, std::max(0.5, r * 0.4 * std::abs(fx)), r * 0.4, hub);
        c.Set(int32_t(c.ox), int32_t(c.oy - r + 1 + (phase % 3)), tread);
    }
    return c.image;
}

// An engine or control part on the hull: the engine's block by its fuel, the control by its kind.
RgbaImage DrawVehiclePart(const std::string& kind, double heading, int32_t phase) {
    const SpriteGeometry g = VehicleGeometry(core::EditionKind::Full);
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double fx = std::cos(heading), fy = std::sin(heading) * 0.55;
    const double bx = -fx * 4, by = -fy * 4 - 5;  // at the back of the deck
    if (kind == "ALD") {
        c.Ellipse(bx, by, 2.2, 1.6, SlotShade(4, 8));
        c.Ellipse(bx, by - 0.5, 1.2, 0.8, F(Fixed::Aldurium));
    } else if (kind == "SOL") {
        c.Polygon({{bx - 3, by - 1}, {bx + 3, by - 2}, {bx + 3, by + 1}, {bx - 3, by + 2}}, SlotShade(4, 3));
        c.Line(bx - 3, by, bx + 3, by - 1, 0.6, F(Fixed::Glass));
    } else if (kind == "COMB") {
        c.Rect(bx - 1.5, by - 1.5, bx + 1.5, by + 1.5, SlotShade(4, 6));
        c.Line(bx + 1, by - 1, bx + 1, by - 4, 1.0, F(Fixed::Gunmetal));  // the exhaust pipe
        if (phase % 3 == 1) c.Ellipse(bx + 1, by - 5.5, 1.2, 1.0, F(Fixed::Smoke));
    } else if (kind == "COM" || kind == "REM") {
        const double ax = fx * 2, ay = fy * 2 - 6;
        c.Line(ax, ay, ax, ay - 5, 0.8, F(Fixed::Gunmetal));  // the antenna
        if (kind == "REM")
            c.Ellipse(ax, ay - 5, 2, 1, SlotShade(4, 16));
        else
            c.Ellipse(ax, ay - 5, 0.8, 0.8, F(Fixed::Laser));
    } else {
        // A seat with a crew member or animal in it: a small figure at the front of the deck.
        const double sx = fx * 2, sy = fy * 2 - 6;
        c.Rect(sx - 1.5, sy - 3, sx + 1.5, sy, kind == "APE" ? SlotShade(3, 10) : Side(12));
    }
    return c.image;
}

// A shot in flight at heading h: a bullet's streak, a shell, a rocket with its flame.
RgbaImage DrawProjectile(const std::string& kind, double heading, int32_t phase) {
    const SpriteGeometry g{16, 12, -8, -6};
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double fx = std::cos(heading), fy = std::sin(heading) * 0.55;
    if (kind.find("ROCKET") != std::string::npos || kind.find("SROCK") != std::string::npos ||
        kind.find("BAZOOKA") != std::string::npos) {
        c.Line(-fx * 3, -fy * 3, fx * 3, fy * 3, 1.6, SlotShade(4, 14));
        c.Line(-fx * 5, -fy * 5, -fx * 3, -fy * 3, 1.4, phase % 2 ? F(Fixed::FlameYellow) : F(Fixed::Flame));
    } else if (kind.find("MORTAR") != std::string::npos || kind.find("BALISTA") != std::string::npos) {
        c.Ellipse(0, 0, 1.6, 1.6, F(Fixed::Gunmetal));
    } else if (kind == "END" || kind == "SROCK_END" || kind == "OBLACKY") {
        c.Ellipse(-fx * 2, -fy * 2, 2.0 + phase % 3 * 0.5, 1.5, F(Fixed::Smoke));
    } else {
        c.Line(-fx * 3, -fy * 3, fx * 2, fy * 2, 1.0, F(Fixed::FlameYellow));
    }
    return c.image;
}

// The waves on water: arcs that move with the frame; the ripple round a wading figure a ring that widens.
RgbaImage DrawWaves(bool ring, int32_t k, core::EditionKind edition) {
    const core::EditionConstants& cell = core::EditionConstantsOf(edition);
    const int32_t w = cell.cellWidth, h = cell.cellHeight;
    Canvas c(w, h, w / 2.0, h / 2.0);
    const RgbaPixel foam = F(Fixed::Glass);
    if (ring) {
        const double r = 3 + k % 4;
        c.Ellipse(0, 0, r, r * 0.5, foam);
        c.Ellipse(0, 0, r - 1, r * 0.5 - 1, {0, 0, 0, 0});
        return c.image;
    }
    for (int32_t j = 0; j < 3; ++j) {
        const double x = ((j * 7 + k * 2) % (w - 4)) - w / 2.0 + 2, y = j * h / 4.0 - h / 4.0;
        c.Line(x - 2, y, x, y - 1, 0.8, foam);
        c.Line(x, y - 1, x + 2, y, 0.8, foam);
    }
    return c.image;
}

// A flag: its cloth waving by the frame (the pole drawn by its own set), or the pole.
RgbaImage DrawFlag(bool pole, int32_t k) {
    const SpriteGeometry g{20, 28, -4, -26};
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    if (pole) {
        c.Line(0, 0, 0, -24, 1.0, F(Fixed::WoodDark));
        return c.image;
    }
    const double wave = std::sin(k * Pi / 4) * 1.5;
    c.Polygon({{1, -24}, {7, -24 + wave}, {13, -24 - wave}, {13, -17 - wave}, {7, -17 + wave}, {1, -17}}, Side(14));
    c.Line(1, -21, 13, -21 - wave, 0.8, Side(20));
    return c.image;
}

// Smoke: a puff that grows and thins with age.
RgbaImage DrawSmoke(int32_t k, int32_t frames) {
    const SpriteGeometry g = EffectGeometry();
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double t = frames > 1 ? double(k) / (frames - 1) : 0.5;
    RgbaPixel grey = F(Fixed::Smoke);
    grey.a = uint8_t(200 - 150 * t);
    c.Ellipse(t * 3, -6 - t * 12, 3 + t * 7, 2.5 + t * 5, grey);
    return c.image;
}

// A crater: a scorched hollow with a rim of thrown earth, its size by the set, its shape by the variant.
RgbaImage DrawCrater(double size, int32_t variant) {
    const SpriteGeometry g = EffectGeometry();
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double rx = 5 * size + variant % 2, ry = 2.6 * size + (variant / 2) % 2 * 0.6;
    RgbaPixel rim = F(Fixed::Bark), hollow = F(Fixed::Oil);
    rim.a = 220;
    hollow.a = 235;
    c.Ellipse(0, 0, rx + 1.5, ry + 1, rim);
    c.Ellipse(variant * 0.3, 0.3, rx * 0.75, ry * 0.7, hollow);
    return c.image;
}

// A laser's piece: a bright core in a glow, larger for the thicker beams; the target's flash a star of light.
RgbaImage DrawLaserPiece(int32_t thickness, bool flash, int32_t k) {
    const SpriteGeometry g{12, 12, -6, -6};
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    RgbaPixel glow = F(Fixed::Laser), core = F(Fixed::BarkLight);
    glow.a = 150;
    const double r = flash ? 3.0 + k % 2 : 0.8 + thickness * 0.5;
    c.Ellipse(0, 0, r + 1, r + 1, glow);
    c.Ellipse(0, 0, r * 0.5 + 0.3, r * 0.5 + 0.3, core);
    if (flash) {
        c.Line(-5, 0, 5, 0, 0.8, core);
        c.Line(0, -5, 0, 5, 0.8, core);
    }
    return c.image;
}

// The pool under a corpse, growing frame by frame.
RgbaImage DrawPool(int32_t k, core::EditionKind edition) {
    const core::EditionConstants& cell = core::EditionConstantsOf(edition);
    Canvas c(cell.cellWidth, cell.cellHeight, cell.cellWidth / 2.0, cell.cellHeight / 2.0);
    const double grow = 1 + k * 0.5;
    c.Ellipse(0, 1, grow * 1.4, grow * 0.7, F(Fixed::Ember));
    c.Ellipse(-grow * 0.3, 0.8, grow * 0.5, grow * 0.25, SlotShade(3, 3));
    return c.image;
}

// A mouse cursor by its name: the arrow with the mark of what a click does beside it, or, for aiming and refusal,
// a centred sign. Its frames pulse the mark.
constexpr int32_t CursorSize = 32;

bool CursorIsCentred(const std::string& name) {
    return StartsWith(name, "ATTACK") || StartsWith(name, "SELECTTARGET") ||
           name.find("UNPASSABLE") != std::string::npos || StartsWith(name, "ZKAZ") || StartsWith(name, "CLOCK") ||
           StartsWith(name, "MOVE");
}

RgbaImage DrawCursor(const std::string& name, int32_t k) {
    const bool centred = CursorIsCentred(name);
    Canvas c(CursorSize, CursorSize, centred ? CursorSize / 2.0 : 1.0, centred ? CursorSize / 2.0 : 1.0);
    const RgbaPixel white = F(Fixed::BarkLight), dark = F(Fixed::Black), red = F(Fixed::Ember),
                    yellow = F(Fixed::FlameYellow), green = F(Fixed::LeafLight);
    const double pulse = (k % 4) * 0.4;
    auto ring = [&](double x, double y, double r, double t, RgbaPixel col) {
        for (int i = 0; i < 24; ++i) {
            const double a0 = i * Pi / 12, a1 = (i + 1) * Pi / 12;
            c.Line(x + std::cos(a0) * r, y + std::sin(a0) * r, x + std::cos(a1) * r, y + std::sin(a1) * r, t, col);
        }
    };
    if (name.find("UNPASSABLE") != std::string::npos || StartsWith(name, "ZKAZ")) {
        ring(0, 0, 8, 2.5, red);
        c.Line(-6, 6, 6, -6, 2.5, red);
    } else if (StartsWith(name, "ATTACK") || StartsWith(name, "SELECTTARGET")) {
        ring(0, 0, 7 + pulse, 1.6, red);
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            c.Line(dx * 4.0, dy * 4.0, dx * 11.0, dy * 11.0, 1.6, red);
    } else if (StartsWith(name, "CLOCK")) {
        c.Polygon({{-6, -9}, {6, -9}, {0, 0}}, white);
        c.Polygon({{-6, 9}, {6, 9}, {0, 0}}, white);
        c.Polygon({{-3, 6 - pulse}, {3, 6 - pulse}, {5, 9}, {-5, 9}}, yellow);
    } else if (StartsWith(name, "MOVE")) {
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const double tip = 10 + pulse;
            c.Polygon({{dx * tip, dy * tip},
                       {dx * 6.0 - dy * 3.5, dy * 6.0 + dx * 3.5},
                       {dx * 6.0 + dy * 3.5, dy * 6.0 - dx * 3.5}},
                      green);
        }
        c.Ellipse(0, 0, 2, 2, green);
    } else {
        // The arrow, its tip at the hot spot.
        c.Polygon({{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}}, white);
        // The mark of the click's deed at its lower right.
        const double mx = 18, my = 18;
        if (StartsWith(name, "BUILD")) {
            c.Line(mx - 5, my + 5, mx + 2, my - 2, 2, yellow);
            c.Polygon({{mx, my - 5}, {mx + 4, my - 7}, {mx + 7, my - 2}, {mx + 3, my}}, white);
        } else if (StartsWith(name, "REPAIR") || StartsWith(name, "REFUEL")) {
            c.Line(mx - 5, my + 5, mx + 2, my - 2, 2, yellow);
            ring(mx + 3, my - 3, 2.5, 1.6, yellow);
        } else if (StartsWith(name, "HEAL")) {
            c.Rect(mx - 1.5, my - 5, mx + 1.5, my + 5, red);
            c.Rect(mx - 5, my - 1.5, mx + 5, my + 1.5, red);
        } else if (StartsWith(name, "ENTER") || StartsWith(name, "LOAD") || StartsWith(name, "TRANSPORT")) {
            c.Rect(mx - 4, my - 5, mx + 4, my + 5, yellow);
            c.Rect(mx - 2, my - 3, mx + 2, my + 5, dark);
        } else if (StartsWith(name, "UNLOAD") || StartsWith(name, "COLLECT") || StartsWith(name, "SELECTMATERIAL")) {
            c.Rect(mx - 4, my - 3, mx + 4, my + 4, F(Fixed::Wood));
        } else if (StartsWith(name, "TAME") || StartsWith(name, "INFECT")) {
            c.Ellipse(mx, my + 1, 3, 2.5, green);
            for (int t = 0; t < 3; ++t) c.Ellipse(mx - 3 + t * 3, my - 3, 1.2, 1.2, green);
        } else if (StartsWith(name, "PATROL") || StartsWith(name, "FOLLOW")) {
            ring(mx, my, 4.5, 1.6, yellow);
        } else if (StartsWith(name, "LAYMINE")) {
            c.Ellipse(mx, my, 4, 2.5, red);
        } else if (StartsWith(name, "PLACE")) {
            ring(mx, my, 4, 1.4, yellow);
            c.Ellipse(mx, my, 1.5, 1.5, yellow);
        } else if (StartsWith(name, "SELECT") || StartsWith(name, "PUSH")) {
            c.Polygon({{mx - 5, my}, {mx, my - 5}, {mx + 5, my}, {mx, my + 5}}, green);
        } else if (StartsWith(name, "STANDBY")) {
            c.Rect(mx - 4, my - 4, mx - 1, my + 4, yellow);
            c.Rect(mx + 1, my - 4, mx + 4, my + 4, yellow);
        }
    }
    c.Outline(dark);
    return c.image;
}

}  // namespace

namespace {

// Every colour of the sprite palette, the 168 slot steps then the fixed colours, each its own 5-6-5 word: a colour
// whose word an earlier one holds is nudged a step of blue, red or green until it is free.
const std::vector<RgbaPixel>& SpriteColours() {
    static const std::vector<RgbaPixel> colours = [] {
        std::vector<std::array<int32_t, 3>> wanted;
        for (const auto& base : SlotBase)
            for (int32_t s = 0; s < 24; ++s) {
                // From a fifth of the colour at step 0 to the colour at step 23.
                std::array<int32_t, 3> c{};
                for (size_t k = 0; k < 3; ++k) c[k] = base[k] / 5 + (base[k] - base[k] / 5) * s / 23;
                wanted.push_back(c);
            }
        for (const auto& c : FixedBase) wanted.push_back({c[0], c[1], c[2]});
        std::vector<RgbaPixel> out;
        std::set<uint16_t> used;
        for (const auto& c : wanted) {
            RgbaPixel p = Exact(c[0], c[1], c[2]);
            static constexpr std::array<std::array<int32_t, 3>, 6> Nudges = {
                {{0, 0, 8}, {8, 0, 0}, {0, 4, 0}, {0, 0, -8}, {-8, 0, 0}, {0, -4, 0}}};
            for (int32_t tries = 0; used.count(engine::RGBTo565(p.r, p.g, p.b)) != 0 && tries < 60; ++tries) {
                const auto& n = Nudges[size_t(tries % 6)];
                const int32_t times = tries / 6 + 1;
                p = Exact(c[0] + n[0] * times, c[1] + n[1] * times, c[2] + n[2] * times);
            }
            used.insert(engine::RGBTo565(p.r, p.g, p.b));
            out.push_back(p);
        }
        return out;
    }();
    return colours;
}

}  // namespace

RgbaPixel SlotShade(int32_t slot, int32_t step) {
    return SpriteColours()[size_t((std::clamp(slot, 1, 7) - 1) * 24 + std::clamp(step, 0, 23))];
}

RgbaPixel FixedColour(Fixed colour) {
    return SpriteColours()[size_t(7 * 24 + int32_t(colour))];
}

std::string SpriteFamilyOf(std::string_view stem) {
    const std::string name = Folded(stem);
    const std::string file = AfterLastSlash(name);
    if (std::string mark = MarkFamilyOf(name); !mark.empty()) return mark;
    if (StartsWith(name, "PEOPLE\\")) {
        if (EndsWith(file, "HEAD")) return "head";
        if (EndsWith(file, "-FAL")) return "fallen";
        if (file.find("-BOX") != std::string::npos) return "carried";
        if (file.size() == 7 && file[2] == '_') return "human";
        return "";
    }
    if (StartsWith(name, "VEHICLES\\")) {
        if (StartsWith(file, "P-")) return "chassis";
        if (StartsWith(file, "C-") && EndsWith(file, "-RID")) return "rider";
        if (file == "WHEEL" || file == "SMALL_WHEEL" || file == "TRIKE_WHEEL" || file == "TRACK" ||
            file == "WIDE_TRACK" || file == "SKIRT")
            return "running";
        if ((StartsWith(file, "E-") || StartsWith(file, "C-")) && !EndsWith(file, "-RID")) return "part";
        if (file.size() == 5 && file[2] == '_') return "weapon";
        return "";
    }
    if (StartsWith(name, "BUILDINGS\\PLACE\\")) return "placement";
    if (StartsWith(name, "BUILDINGS\\") && StartsWith(file, "B-") && name.find("\\EFECTS\\") == std::string::npos &&
        name.find("\\PLACE\\") == std::string::npos)
        return "building";
    if (StartsWith(name, "ENVIROMENT\\")) return "environment";
    if (StartsWith(name, "GRASS\\")) return "grass";
    if (StartsWith(name, "MISC\\BOX")) return "crate";
    if (StartsWith(name, "EFECTS\\EXPLOSIONS\\")) return "explosion";
    if (StartsWith(name, "EFECTS\\FLASH\\")) return "flash";
    if (StartsWith(name, "CURSORS\\")) return "cursor";
    if (StartsWith(name, "EFECTS\\MISSILES\\")) return "projectile";
    if (StartsWith(name, "MISC\\VLNKY")) return "waves";
    if (StartsWith(name, "MISC\\VLAJKA")) return "flag";
    if (name.find("SMOKE") != std::string::npos || StartsWith(name, "EFECTS\\OHEN\\OBL")) return "smoke";
    if (StartsWith(name, "EFECTS\\OHEN\\PLAMEN") || StartsWith(name, "EFECTS\\FIRES\\FIRE")) return "fire";
    if (StartsWith(name, "EFECTS\\CRATERS\\")) return "crater";
    if (StartsWith(name, "EFECTS\\LASERS\\")) return "laser";
    if (StartsWith(name, "MISC\\CREW")) return "pool";
    return "";
}

std::optional<SpriteGeometry> SpriteGeometryOf(std::string_view stem, core::EditionKind edition) {
    const std::string family = SpriteFamilyOf(stem);
    if (family.empty()) return std::nullopt;
    if (!MarkFamilyOf(Folded(stem)).empty()) return MarkGeometryOf(family, Folded(stem), edition);
    if (family == "human" || family == "fallen" || family == "carried" || family == "rider") return HumanGeometry();
    if (family == "placement") return BuildingGeometry();
    if (family == "head") return SpriteGeometry{10, 10, -5, -5};
    if (family == "chassis" || family == "weapon") return VehicleGeometry(edition);
    if (family == "building") return BuildingGeometry();
    if (family == "environment") return EnvironmentGeometry();
    if (family == "crate") return SpriteGeometry{24, 20, -12, -14};
    if (family == "grass") {
        const core::EditionConstants& cell = core::EditionConstantsOf(edition);
        return SpriteGeometry{cell.cellWidth, cell.cellHeight, int16_t(-cell.cellWidth / 2),
                              int16_t(-cell.cellHeight / 2)};
    }
    if (family == "explosion") return EffectGeometry();
    if (family == "flash") return SpriteGeometry{16, 16, -8, -8};
    if (family == "cursor") {
        const bool centred = CursorIsCentred(AfterLastSlash(Folded(stem)));
        return SpriteGeometry{CursorSize, CursorSize, int16_t(centred ? -CursorSize / 2 : -1),
                              int16_t(centred ? -CursorSize / 2 : -1)};
    }
    if (family == "running" || family == "projectile") return SpriteGeometry{16, 12, -8, -6};
    if (family == "part") return VehicleGeometry(edition);
    if (family == "flag") return SpriteGeometry{20, 28, -4, -26};
    if (family == "smoke" || family == "crater") return EffectGeometry();
    if (family == "laser") return SpriteGeometry{12, 12, -6, -6};
    if (family == "pool") {
        const core::EditionConstants& cell = core::EditionConstantsOf(edition);
        return SpriteGeometry{cell.cellWidth, cell.cellHeight, int16_t(-cell.cellWidth / 2),
                              int16_t(-cell.cellHeight / 2)};
    }
    if (family == "waves") {
        const core::EditionConstants& cell = core::EditionConstantsOf(edition);
        return SpriteGeometry{cell.cellWidth, cell.cellHeight, int16_t(-cell.cellWidth / 2),
                              int16_t(-cell.cellHeight / 2)};
    }
    if (family == "fire") return SpriteGeometry{20, 24, -10, -20};
    return std::nullopt;
}

std::optional<std::vector<RgbaImage>> DrawSpriteSet(std::string_view stem, char letter, int32_t frames,
                                                    core::EditionKind edition) {
    const std::string family = SpriteFamilyOf(stem);
    if (family.empty() || frames < 1) return std::nullopt;
    const bool shadow = letter == 'S';
    // The warp's displacement is a 'T' set; the others draw colours.
    if (letter == 'T' && family != "warp") return std::nullopt;
    if (!shadow && letter != 'Z' && letter != 'Q' && letter != 'X' && letter != 'A' && letter != 'T')
        return std::nullopt;
    const std::string name = Folded(stem);
    const std::string file = AfterLastSlash(name);
    if (!MarkFamilyOf(name).empty()) {
        std::vector<RgbaImage> marks;
        for (int32_t n = 0; n < frames; ++n) {
            RgbaImage image = DrawMarkFrame(family, name, n, frames, edition);
            marks.push_back(shadow ? Silhouette(std::move(image)) : std::move(image));
        }
        return marks;
    }
    std::vector<RgbaImage> out;
    out.reserve(size_t(frames));
    // Pictures already drawn in this set, by what decides them.
    std::map<std::string, RgbaImage> drawn;
    auto once = [&](const std::string& key, auto draw) -> const RgbaImage& {
        auto it = drawn.find(key);
        if (it == drawn.end()) it = drawn.emplace(key, draw()).first;
        return it->second;
    };
    for (int32_t n = 0; n < frames; ++n) {
        RgbaImage image;
        if (family == "human") {
            // Each direction's frames in the poses the sprite code shows them for.
            const HumanLook look = HumanLookOf(file);
            const int32_t per = std::max(1, frames / 6);
            const int32_t d = std::min(5, n / per);
            const HumanPose pose = BodyFramePose(file, n % per);
            image =
                once(std::to_string(d) + "/" + std::to_string(int32_t(pose.kind)) + "/" + std::to_string(pose.step) +
                         "/" + std::to_string(pose.steps) + "/" + std::to_string(pose.aim),
                     [&] { return DrawHumanFigure(look, d, pose); });
        } else if (family == "rider") {
            // c-NN_KK-rid: the rider of nation NN, seated (the legs hidden by the saddle): per direction its 89
            // riding frames, then 36 at rest and 36 firing, six to a direction.
            const HumanLook look = HumanLookOf(file.substr(2, 2) + "_SOL1");
            const bool riding = n < 6 * 89;
            const int32_t d = riding ? n / 89 : std::min(5, (n - 6 * 89) % 36 / 6);
            const int32_t kind = riding || n < 6 * 89 + 36 ? 0 : 1;
            const int32_t phase = riding ? n % 89 % 8 : 0;
            // The riders of one nation look alike whatever they ride: drawn once for all their sets.
            image = SeatedRider(look, d, phase, kind);
        } else if (family == "placement") {
            // buildings\place\Symbol-NN_KIND: the building at its first level, the same for each direction but
            // for the arrow of its front.
            std::string kind = file.size() > 7 ? file.substr(7) : file;
            if (kind.size() > 3 && kind[2] == '_') kind = kind.substr(3);
            const int32_t d = n % 6;
            const RgbaImage& building = once("building", [&] { return DrawBuilding(kind, 1, 0); });
            image = once(std::to_string(d), [&] {
                RgbaImage picture = building;
                Canvas arrow(picture.width, picture.height, picture.width / 2.0, picture.height - 16.0);
                arrow.image = std::move(picture);
                const double a = HexAngle(d), fx = std::cos(a), fy = std::sin(a) / 2;
                arrow.Line(fx * 14, fy * 14, fx * 22, fy * 22, 2, Side(23));
                arrow.Polygon(
                    {{fx * 26, fy * 26}, {fx * 20 - fy * 8, fy * 20 + fx * 4}, {fx * 20 + fy * 8, fy * 20 - fx * 4}},
                    Side(23));
                return arrow.image;
            });
        } else if (family == "fallen") {
            const int32_t d = std::min(5, n / 12), k = n % 12;
            image = DrawFallen(HumanLookOf(file), d, k);
        } else if (family == "head") {
            const bool lying = n >= 36;
            const int32_t d = (n % 36) / 6;
            image = once(std::to_string(d) + (lying ? "l" : "s"), [&] {
                return DrawHead(SpriteGeometry{10, 10, -5, -5}, file[0] == 'W', d, lying);
            });
        } else if (family == "carried") {
            image = DrawCarried(std::min(5, n / 18), n % 18);
        } else if (family == "chassis") {
            const ChassisLook look = ChassisLookOf(file);
            if (look.running == 3) {
                const int32_t per = std::max(1, frames / 6);
                image = DrawBeast(HexAngle(std::min(5, n / per)), n % per);
                out.push_back(shadow ? Silhouette(std::move(image)) : std::move(image));
                continue;
            }
            double heading = 0, tilt = 0;
            if (n < 36 || frames < 72) {
                heading = (n % 36) * Pi / 18 - Pi / 3;
            } else {
                heading = ((n - 36) % 18) * Pi / 9 - Pi / 3;
                tilt = n < 54 ? 0.15 : -0.15;
            }
            image = DrawChassis(look, heading, tilt);
        } else if (family == "weapon") {
            const std::string code = file.substr(3, 2);
            const WeaponLook look = WeaponLookOf(code);
            const int32_t run = n / 36;
            const double heading = (n % 36) * Pi / 18 - Pi / 3;
            const double tilt = run == 1 ? 0.15 : run == 2 ? -0.15 : 0;
            const bool firing = run >= 3 && run % 2 == 1;
            image = once(std::to_string(n % 36) + "/" + std::to_string(run % 6),
                         [&] { return DrawTurret(look, code, heading, tilt, firing); });
        } else if (family == "building") {
            // b-NN_KIND_L: the kind between the nation and the level.
            std::string kind = file.size() > 5 ? file.substr(5) : file;
            int32_t level = 0;
            if (kind.size() >= 2 && kind[kind.size() - 2] == '_' && kind.back() >= '0' && kind.back() <= '9') {
                level = kind.back() - '0';
                kind.resize(kind.size() - 2);
            }
            if (StartsWith(file, "B-FORT")) kind = "FORT";
            image = once(std::to_string(n % 8), [&] { return DrawBuilding(kind, level, n); });
        } else if (family == "environment") {
            const size_t dash = file.find_last_of('-');
            image = DrawEnvironment(dash == std::string::npos ? file : file.substr(dash + 1), n);
        } else if (family == "grass") {
            const bool trampled = file.find("FLAT") != std::string::npos;
            image = DrawGrass(n % 15 + 1, trampled, file.empty() ? 0 : file.back() - '0', edition);
        } else if (family == "crate") {
            const int32_t box = file.size() > 3 && file[3] >= '1' && file[3] <= '9' ? file[3] - '1' : 0;
            image = DrawCrate(box + n / 5, n % 5, edition);
        } else if (family == "explosion") {
            image = DrawExplosion(frames > 1 ? double(n) / (frames - 1) : 0.5, letter == 'A');
        } else if (family == "flash") {
            image = DrawFlash((n % 36) * Pi / 18 - Pi / 3, n / 36);
        } else if (family == "running") {
            const int32_t per = file.find("WHEEL") != std::string::npos && file != "TRIKE_WHEEL" ? 36 : 72;
            const double heading = (n % per) * (per == 36 ? Pi / 18 : Pi / 18) - Pi / 3;
            image = once(std::to_string(n % 36) + "/" + std::to_string(n / per % 3),
                         [&] { return DrawRunningPart(file, heading, n / per); });
        } else if (family == "part") {
            const size_t dash = file.find_last_of('-');
            const std::string kind = dash == std::string::npos ? file : file.substr(dash + 1);
            const double heading = (n % 36) * Pi / 18 - Pi / 3;
            image = once(std::to_string(n % 36) + "/" + std::to_string(n / 72 % 3),
                         [&] { return DrawVehiclePart(kind, heading, n / 72); });
        } else if (family == "projectile") {
            const std::string kind = file.size() > 10 ? file.substr(10) : file;
            const int32_t per = frames >= 72 ? 72 : std::max(1, frames);
            image = DrawProjectile(kind, (n % per) * Pi / 36 - Pi / 3, n / per + n);
        } else if (family == "waves") {
            image = DrawWaves(file.find("CLOVICKA") != std::string::npos, n, edition);
        } else if (family == "flag") {
            image = DrawFlag(EndsWith(file, "ZERD"), n);
        } else if (family == "smoke") {
            image = DrawSmoke(n, frames);
        } else if (family == "cursor") {
            image = once(std::to_string(n % 4), [&] { return DrawCursor(file, n); });
        } else if (family == "crater") {
            const double size = file.find("BIG") != std::string::npos ? 2.2
                                : file.find("CAR") != std::string::npos || file.find("SMALL") != std::string::npos
                                    ? 1.4
                                    : 1.0;
            image = DrawCrater(size, n);
        } else if (family == "laser") {
            const bool flash = file.find("END") != std::string::npos || file == "DLASER";
            const int32_t thickness = file.empty() || file.back() < '1' || file.back() > '3' ? 1 : file.back() - '0';
            image = once(std::to_string(flash ? n % 2 : 0), [&] { return DrawLaserPiece(thickness, flash, n); });
        } else if (family == "pool") {
            image = DrawPool(n, edition);
        } else if (family == "fire") {
            image = DrawFire(n);
        }
        if (shadow) {
            // The shadow lies on the ground: the shape squashed to its lower third and sheared away from the light.
            const RgbaImage shape = Silhouette(image);
            RgbaImage flat(shape.width, shape.height);
            const SpriteGeometry g = *SpriteGeometryOf(stem, edition);
            const int32_t ground = -g.offsetY;
            for (int32_t y = 0; y < shape.height; ++y)
                for (int32_t x = 0; x < shape.width; ++x) {
                    if (shape.At(x, y).a == 0) continue;
                    const int32_t up = ground - y;
                    const int32_t sy = ground - up / 3, sx = x + up / 2;
                    if (sx >= 0 && sx < flat.width && sy >= 0 && sy < flat.height) flat.At(sx, sy) = shape.At(x, y);
                }
            image = std::move(flat);
        }
        out.push_back(std::move(image));
    }
    return out;
}

std::vector<int16_t> SpriteFrameHotSpots(std::string_view stem, int32_t n, int32_t frames,
                                         const std::vector<int16_t>& hotSpots) {
    if (SpriteFamilyOf(stem) != "human" || hotSpots.size() < 9 || frames < 6) return hotSpots;
    const std::string file = AfterLastSlash(Folded(stem));
    const int32_t per = frames / 6;
    const int32_t d = std::min(5, n / per);
    const BodyPointShift shift = BodyPointShiftOf(BodyFramePose(file, n % per), d);
    std::vector<int16_t> out = hotSpots;
    auto move = [&](size_t at, double by) { out[at] = int16_t(out[at] + platform::RoundHalfEven32(by)); };
    move(0, shift.headX);
    move(2, shift.headY);
    for (size_t point : {size_t(3), size_t(6)}) {
        move(point, shift.aimX);
        move(point + 2, shift.aimY);
    }
    return out;
}

}  // namespace art
