/*
 * Keeps two lists drawn over the view, laser beams and link lines, and hands their loading,
 * clearing, stepping and drawing to the overlay stages. A beam enters through AddLaser or
 * LoadLaser, ages in LaserTick and is turned by DrawLasers into a chain of segment pictures. A
 * link line measures its points when the pair is added; LinkTick then moves a pulse counter, and
 * DrawLinkLines turns that counter into dots along the points. Positions stay in map pixels and
 * lose the view origin only at drawing. Removing an entry moves the last one into its place, so an
 * index holds only until the next removal.
 */
#include "render/laser_beams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/pic_set.h"
#include "render/effect_ages.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "render/sprite_makers.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace render {

namespace {

// To the nearest integer, ties to even.
int32_t BeamRnd(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

const engine::TPicSet* BeamLoadedSet(const std::string& editionFree) {
    const engine::AssetSlot* slot = engine::GeneralAsset(editionFree);
    // An absent slot, an empty slot and an unloaded set give null alike. The pointer returned is
    // borrowed: the asset slot keeps the set.
    if (slot == nullptr || slot->set == nullptr || !slot->set->Loaded()) return nullptr;
    return slot->set.get();
}

const engine::TPicSet* BeamSegmentSet(int32_t type) {
    return BeamLoadedSet("efects\\lasers\\lasseg_" + std::to_string(type) + ".gma");
}

const engine::TPicSet* BeamFlashSet(int32_t type) {
    return BeamLoadedSet("efects\\lasers\\lasseg_end_" + std::to_string(type) + ".gma");
}

// The live object of the number, or nil.
world::tmapobject* BeamLiveObject(int32_t id) {
    // A beam's default shooter number -1 is turned away here, before the table is asked.
    if (id <= 0) return nullptr;
    world::tmapobject* o = world::ObjectAt(id);
    return o != nullptr && o->kind != world::ObjectKind::None ? o : nullptr;
}

// The order must match the members of LaserBeam and the indices in LoadLaser, which takes element
// 9 as the type; changing it changes the saved form.
LaserValues BeamValuesOf(const LaserBeam& b) {
    return {b.x1, b.y1, b.z, b.x2, b.y2, b.height, b.duration, b.shooter, b.age, b.type};
}

int32_t BeamPlayerTeam() {
    return world::SideTeam[world::PlayerSide];
}

// The drawn segments of a beam from (x, y) over (dx, dy) view pixels.
void BeamDrawBeamSegments(const LaserBeam& b, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t thickness) {
    const engine::TPicSet* set = BeamSegmentSet(b.type);
    // Equal extents count as y-major, and so does a beam with no extent at all, which the y branch
    // then turns away before the division by major.
    const bool yMajor = !(std::abs(dy) < std::abs(dx));
    int32_t major = 0, minor = 0, count = 0, L = 0;
    if (!yMajor) {
        major = dx;
        minor = dy;
        // The x-major length is rounded differently from the y-major one: for 20 pixels it gives L
        // = 17 and 2 segments, where the y branch gives L = 24 and 3 segments.
        L = ((std::abs(dx) - 1) & ~7) + 1;
        count = std::abs(dx) / LaserSegmentLength;
    } else {
        // A beam without extent has no direction to draw in.
        if (dy == 0) return;
        major = dy;
        minor = dx;
        L = ((std::abs(dy) - 1) & ~7) + 8;
        count = L / LaserSegmentLength;
    }
    if (count <= 0) return;
    // L takes the sign of major so that L / major stays positive and m keeps the sign of minor.
    if (major < 0) L = -L;
    const int32_t m = BeamRnd(double(minor) * L / major);
    const int32_t step = major > 0 ? LaserSegmentLength : -LaserSegmentLength;
    for (int32_t i = 1; i <= count; ++i) {
        // The minor step is the difference of two rounded running positions, so the steps add up
        // to exactly m and no rounding error builds up. With m = 5 over 2 segments the positions
        // are 0, 2 and 5, giving steps 2 and 3. As minor is no longer than major, a step stays
        // within -8..8, the range LaserSegmentFrame has pictures for.
        const int32_t s = BeamRnd(double(i) * m / count) - BeamRnd(double(i - 1) * m / count);
        const int32_t frame = LaserSegmentFrame(thickness, i == 1, yMajor, major > 0, s);
        OverlayAddPicZ(x, y, -b.z, set, frame, nullptr);
        if (yMajor) {
            y += step;
            x += s;
        } else {
            x += step;
            y += s;
        }
    }
}

void BeamAddLinkPoint(LinkLine& link, int32_t x, int32_t y) {
    LinkPoint p;
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    // A full link gives up its last point for the new one, so the line still ends at the point
    // added last.
    if (int32_t(link.points.size()) >= LinkPoints) link.points.pop_back();
    if (!link.points.empty()) {
        const LinkPoint& last = link.points.back();
        const double ex = double(x) - last.x, ey = double(y) - last.y;
        // The length is measured from the point before, and the distance sums the lengths so far;
        // the first point keeps 0 for both.
        p.length = static_cast<int16_t>(BeamRnd(std::sqrt(ex * ex + ey * ey)));
        p.distance = static_cast<int16_t>(last.distance + p.length);
    }
    link.points.push_back(p);
    // Whole steps only: a line of 310 pixels at speed 15 has 20. A line shorter than the speed has
    // 0 and is not drawn.
    link.steps = link.points.back().distance / link.speed;
}

// An object's aim point, or its hex centre 20 pixels higher while it has none.
void BeamObjectPoint(const world::tmapobject& o, int32_t& x, int32_t& y) {
    if (o.aimX != 0 || o.aimY != 0) {
        x = o.aimX;
        y = o.aimY;
        return;
    }
    const world::ScreenPos p = world::HexToScreen(o.x, o.y);
    x = p.x;
    y = p.y - 20;
}

// The pair is matched in the order given; the same two objects the other way round are not found.
int32_t BeamFindLink(int32_t a, int32_t b) {
    const std::vector<LinkLine>& list = LinkList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].a == a && list[i].b == b) return int32_t(i);
    return -1;
}

void BeamRemoveLinkAt(int32_t n) {
    std::vector<LinkLine>& list = LinkList();
    list[size_t(n)] = std::move(list.back());
    list.pop_back();
}

// The point at distance d along the link.
void BeamPointAt(const LinkLine& link, int32_t d, int32_t& x, int32_t& y) {
    const std::vector<LinkPoint>& pts = link.points;
    // The last point is the answer for a distance beyond the line's end. There must be at least
    // one point.
    x = pts.back().x;
    y = pts.back().y;
    for (size_t j = 1; j < pts.size(); ++j) {
        if (pts[j].distance < d) continue;
        const LinkPoint& p0 = pts[j - 1];
        const LinkPoint& p1 = pts[j];
        const int32_t along = d - p0.distance;
        // Linear between the two points around d: from (0, 0) to (30, 40), length 50, d = 25 gives
        // (15, 20). A segment of length 0 yields its start instead of dividing by zero.
        x = p1.length > 0 ? p0.x + (p1.x - p0.x) * along / p1.length : p0.x;
        y = p1.length > 0 ? p0.y + (p1.y - p0.y) * along / p1.length : p0.y;
        return;
    }
}

}  // namespace

std::vector<LaserBeam>& LaserList() {
    static std::vector<LaserBeam> list = [] {
        std::vector<LaserBeam> v;
        v.reserve(LaserSlots);
        return v;
    }();
    return list;
}

void AddLaser(world::tmapobject& shooter, int32_t x2, int32_t y2, int32_t type, int32_t duration, int32_t height) {
    std::vector<LaserBeam>& list = LaserList();
    if (int32_t(list.size()) >= LaserSlots) return;
    // The position is updated before the aim fields are read, as the beam copies them here.
    UpdateObjectScreenPos(shooter);
    LaserBeam b;
    b.x1 = shooter.aimX;
    b.y1 = shooter.aimY;
    b.z = shooter.aimZ;
    b.x2 = x2;
    b.y2 = y2;
    b.height = height;
    b.duration = duration;
    b.shooter = shooter.id;
    b.age = 0;
    b.type = type;
    list.push_back(b);
}

void ClearLasers() {
    LaserList().clear();
}

void LaserTick() {
    AgeEffects(LaserList());
}

int32_t LaserThickness(int32_t duration, int32_t age) {
    // A beam of one tick has no half: it counts as one, so that it is drawn instead of dividing by nothing.
    const int32_t h = std::max(duration / 2, 1);
    // The distance in ticks from the nearer end of the beam's life, held at 0 once the age passes
    // 2 * h, as it can with an odd duration.
    const int32_t c = age > h ? std::max(2 * h - age, 0) : age;
    // With duration 20, h is 10: age 0 gives 1, age 5 gives 2, age 10 gives 4, cut to 3, and age
    // 15 gives 2 again.
    const int32_t t = 4 * c / h;
    return t == 0 ? 1 : t >= 4 ? 3 : t;
}

int32_t LaserSegmentFrame(int32_t thickness, bool first, bool yMajor, bool positive, int32_t step) {
    // Each combination of thickness and flags owns 17 frames, one for each step from -8 to 8.
    // Thickness 2, first, y-major, positive and step -3 give 136 + 68 + 34 + 17 + 5 + 1 = 261; the
    // range is 1..408.
    return 136 * (thickness - 1) + 68 * int32_t(first) + 34 * int32_t(yMajor) + 17 * int32_t(positive) + (step + 8) + 1;
}

void DrawLasers() {
    for (LaserBeam& b : LaserList()) {
        const int32_t h = std::max(b.duration / 2, 1);
        const bool past = b.age > h;
        const int32_t c = past ? std::max(2 * h - b.age, 0) : b.age;
        // The start follows a living shooter; once it is gone the beam keeps the last start
        // stored.
        if (const world::tmapobject* shooter = BeamLiveObject(b.shooter)) {
            b.x1 = shooter->aimX;
            b.y1 = shooter->aimY;
            b.z = shooter->aimZ;
        }
        // While growing, the beam covers c / h of the way: with duration 20 and a target 80 pixels
        // to the right, age 5 draws 40 pixels. At age 0 both extents are 0 and nothing is drawn.
        const int32_t dx = past ? b.x2 - b.x1 : c * (b.x2 - b.x1) / h;
        const int32_t dy = past ? b.y2 - b.y1 : c * (b.y2 - b.y1) / h;
        BeamDrawBeamSegments(b, b.x1 - world::ViewOrigin.x, b.y1 - world::ViewOrigin.y, dx, dy,
                             LaserThickness(b.duration, b.age));
        if (!past) continue;
        const engine::TPicSet* flash = BeamFlashSet(b.type);
        if (flash == nullptr || flash->MaxFrame() < 1) continue;
        // The flash runs through frames 1..MaxFrame with the game tick; the unsigned remainder
        // cannot turn negative.
        const int32_t frame = int32_t(uint32_t(world::CurrentTick) % uint32_t(flash->MaxFrame())) + 1;
        OverlayAddPicZ(b.x2 - world::ViewOrigin.x, b.y2 - world::ViewOrigin.y, -b.z, flash, frame, nullptr);
    }
}

int32_t LaserCount() {
    return int32_t(LaserList().size());
}

LaserValues GetLaser(int32_t n) {
    // Counted from 0; a number outside the list throws std::out_of_range.
    return BeamValuesOf(LaserList().at(size_t(n)));
}

void LoadLaser(const LaserValues& v) {
    std::vector<LaserBeam>& list = LaserList();
    // The type picks the beam's picture sets: a record naming none is passed over.
    if (int32_t(list.size()) >= LaserSlots || v[9] < 1 || v[9] > 3) return;
    list.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
}

std::vector<LaserValues> SavedLasers() {
    std::vector<LaserValues> saved;
    for (const LaserBeam& b : LaserList()) saved.push_back(BeamValuesOf(b));
    return saved;
}

void LoadLaserPictures() {
    engine::GeneralAssets& tables = engine::GeneralAssetTables();
    for (int32_t type = 1; type <= 3; ++type) {
        for (const std::string& file :
             {"lasseg_" + std::to_string(type) + ".gma", "lasseg_end_" + std::to_string(type) + ".gma"}) {
            const std::string name = engine::GraphicsFolder("efects") + "lasers\\" + file;
            // Loading again replaces the set in its slot, while the name enters the order list
            // only the first time.
            auto [it, added] = tables.byName.try_emplace(name);
            if (added) tables.order.push_back(name);
            engine::LoadPicSetFile(name, it->second.set);
        }
    }
}

std::vector<LinkLine>& LinkList() {
    static std::vector<LinkLine> list;
    return list;
}

void AddLinkLine(world::tmapobject& a, world::tmapobject& b) {
    const int32_t n = BeamFindLink(a.id, b.id);
    // Only the side of the first object is looked at; the second is taken to be of the same team.
    if (world::SideTeam[a.side] != BeamPlayerTeam()) {
        if (n >= 0) BeamRemoveLinkAt(n);
        return;
    }
    std::vector<LinkLine>& list = LinkList();
    LinkLine* link = nullptr;
    if (n >= 0) {
        link = &list[size_t(n)];
    } else {
        if (int32_t(list.size()) >= LinkSlots) return;
        link = &list.emplace_back();
    }
    *link = LinkLine{};
    // The link was reset to defaults just before, so an existing one loses its old points and its
    // pulse starts again at 0.
    link->a = a.id;
    link->b = b.id;
    int32_t x = 0, y = 0;
    BeamObjectPoint(a, x, y);
    BeamAddLinkPoint(*link, x, y);
    BeamObjectPoint(b, x, y);
    BeamAddLinkPoint(*link, x, y);
}

void RemoveLinkLine(world::tmapobject& a, world::tmapobject& b) {
    const int32_t n = BeamFindLink(a.id, b.id);
    if (n >= 0) BeamRemoveLinkAt(n);
}

void ClearLinkLines() {
    LinkList().clear();
}

void LinkTick() {
    for (LinkLine& link : LinkList()) {
        link.pulse += link.direction;
        // With 20 steps the pulse runs 0..19 and back, staying two ticks at either end. With 0
        // steps the first test leaves -1 and the second brings it back to 0, so the order of the
        // tests matters.
        if (link.pulse >= link.steps) {
            link.pulse = link.steps - 1;
            link.direction = -1;
        }
        if (link.pulse < 0) {
            link.pulse = 0;
            link.direction = 1;
        }
    }
}

void DrawLinkLines() {
    const engine::TPicSet* set = BeamLoadedSet("efects\\lasers\\dlaser");
    for (const LinkLine& link : LinkList()) {
        if (link.steps < 1 || link.points.empty()) continue;
        const int32_t total = link.points.back().distance;
        for (const int32_t offset : {0, -1, 1, -2, 2}) {
            // Near an end the outer dots are clamped and fall on the same place as their
            // neighbours.
            const int32_t k = std::clamp(link.pulse + offset, 0, link.steps - 1);
            int32_t x = 0, y = 0;
            // Scaling by the whole length spreads the remainder of the division by speed: with
            // length 310 and 20 steps, step 10 lies at 155. The frame falls from 3 at the centre
            // to 1 at the outer dots.
            BeamPointAt(link, k * total / link.steps, x, y);
            OverlayAddPic(x - world::ViewOrigin.x, y - world::ViewOrigin.y, set, 3 - std::abs(offset), nullptr);
        }
    }
}

void InstallLaserStages() {
    OverlayStages& o = OverlayStageTable();
    o.loadLaserPictures = LoadLaserPictures;
    o.clearLasers = ClearLasers;
    o.stepLasers = LaserTick;
    o.drawLasers = DrawLasers;
    o.clearLinkLines = ClearLinkLines;
    o.stepLinkLines = LinkTick;
    o.drawLinkLines = DrawLinkLines;
}

void RemoveLaserStages() {
    OverlayStages& o = OverlayStageTable();
    // Empty functions rather than null ones, so that the stages can still be called.
    auto none = [] {};
    o.loadLaserPictures = none;
    o.clearLasers = none;
    o.stepLasers = none;
    o.drawLasers = none;
    o.clearLinkLines = none;
    o.stepLinkLines = none;
    o.drawLinkLines = none;
}

}  // namespace render
