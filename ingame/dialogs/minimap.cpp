/*
 * Draws the map's hexes, remembered objects, resource sources and warning rings into one small
 * layer, and turns clicks on it into view moves or game input. InitMinimap makes the layer,
 * LayoutMinimap picks the scale for the map, and UpdateMinimap then redraws the hexes when due,
 * draws the rings over them and publishes the result in MinimapImage. The state sits in Minimap.
 * Its bounds minX to maxY grow as hexes are plotted, then clip the rings, cut out the part shown
 * and serve MinimapClick as the scale from picture to map. Ground colours are cached in the map
 * cells and recomputed at longer intervals.
 */
#include "ingame/dialogs/minimap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

#include "engine/display_cells.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "gameflow/game_frame.h"
#include "ingame/screen/command_panel.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/minimap_frame.h"
#include "platform/clock.h"
#include "platform/rounding.h"
#include "render/fog_memories.h"
#include "shell/ui_tables.h"
#include "simulation/delayed_events.h"
#include "world/activity_codes.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_grounds.h"
#include "world/rules_sides.h"
#include "world/side_relations.h"
#include "world/side_summary.h"

namespace ingame {

MinimapImageState MinimapImage;
// Owns the layer, which InitMinimap creates and FreeMinimap releases. MinimapImage merely points
// to it, so it has to be emptied whenever the layer goes.
MinimapState Minimap;

namespace {

MinimapClickHook gMinimapClickHook;

// The colours of the table, packed 0x00BBGGRR.
constexpr uint32_t EnemyRef = 0x0000FF;
constexpr uint32_t AlduriteRef = 0xB8E8B8;
// Blue is the high byte here: 0xB0E0E8 means red E8, green E0, blue B0.
constexpr uint32_t OilRef = 0xB0E0E8;
constexpr uint32_t CansRef = 0xE8E0B8;
constexpr uint32_t ArtefactRef = 0xFFFFFF;
constexpr uint32_t RingBeforeRef = 0x008080;
constexpr uint32_t RingAfterRef = 0x00FFFF;
constexpr uint32_t CratePulseRef = 0xFF00FF;
constexpr uint32_t DelayedRingRef = 0x008000;
constexpr uint32_t UnderAttackRef = 0x0000FF;
constexpr uint32_t DestroyableRef = 0x103800;
constexpr uint32_t EnvironmentRef = 0x808080;
// The grass of the ground cover, and the slope's light by direction.
constexpr int32_t GrassRgb[3] = {80, 112, 8};
// Percentages for the six slope directions: above 100 lightens the ground, below 100 darkens it.
constexpr int32_t SlopeLight[6] = {160, 130, 80, 60, 80, 130};

// The technologies and the delayed effect the rings ask for.
constexpr int32_t TechMatDet = 7;
constexpr int32_t TechMatPred = 9;
constexpr uint8_t QuakeEffectKind = 24;
// The map marker kinds of the two sources; entries of kinds 3..9 end the sources.
constexpr uint8_t OilSourceKind = 1;
constexpr uint8_t AlduriumSourceKind = 2;

uint32_t NowMs() {
    return platform::GetTickCount();
}

void Unpack(uint16_t pixel, int32_t rgb[3]) {
    uint8_t r = 0, g = 0, b = 0;
    engine::PixelToRGB(pixel, r, g, b);
    rgb[0] = r, rgb[1] = g, rgb[2] = b;
}
uint16_t Pack(const int32_t rgb[3]) {
    return engine::RGBToPixel(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
}

uint32_t SideColourRef(int32_t side) {
    if (side < 0 || side > world::MaxSide) return 0;
    const world::tdefside& s = world::DefSides.side[static_cast<size_t>(side)];
    // A side without a minimap colour of its own uses its general colour; 0 means not set.
    return s.minimapColor != 0 ? s.minimapColor : s.color;
}

// The side colours are copied from DefSides at this moment, so a change there shows after the next
// call.
void ConvertColours() {
    MinimapColours& c = Minimap.colours;
    c.enemy = engine::ColorRefToPixel(EnemyRef);
    c.aldurite = engine::ColorRefToPixel(AlduriteRef);
    c.oil = engine::ColorRefToPixel(OilRef);
    c.cans = engine::ColorRefToPixel(CansRef);
    c.artefact = engine::ColorRefToPixel(ArtefactRef);
    c.ringBefore = engine::ColorRefToPixel(RingBeforeRef);
    c.ringAfter = engine::ColorRefToPixel(RingAfterRef);
    c.cratePulse = engine::ColorRefToPixel(CratePulseRef);
    c.delayedRing = engine::ColorRefToPixel(DelayedRingRef);
    c.underAttack = engine::ColorRefToPixel(UnderAttackRef);
    c.destroyable = engine::ColorRefToPixel(DestroyableRef);
    c.environment = engine::ColorRefToPixel(EnvironmentRef);
    for (int32_t s = 0; s <= world::MaxSide; ++s)
        c.sides[static_cast<size_t>(s)] = engine::ColorRefToPixel(SideColourRef(s));
}

uint16_t MaterialColour(int32_t material) {
    const MinimapColours& c = Minimap.colours;
    switch (material) {
        case world::Material::Cans: return c.cans;
        case world::Material::Oil: return c.oil;
        case world::Material::Aldurite: return c.aldurite;
        case world::Material::Artefact: return c.artefact;
        // 0 means no colour. DrawFogMemories must test for it, since PlotMinimapHex takes 0 as a
        // request to work out the colour itself.
        default: return 0;
    }
}

void ResetBounds() {
    // The minimum above the maximum marks a picture with nothing drawn; ShowDrawnPart and
    // MinimapClick test for that. The first pixel then sets both ends.
    Minimap.minX = Minimap.minY = 1000;
    Minimap.maxX = Minimap.maxY = -1000;
}

void ClearPicture() {
    engine::TLayer* layer = Minimap.layer;
    if (!layer || !layer->pixels) return;
    std::memset(layer->pixels, 0, static_cast<size_t>(layer->pitch) * static_cast<size_t>(layer->height));
}

void PutPixel(int32_t x, int32_t y, uint16_t colour) {
    if (x < 0 || y < 0 || x >= MinimapWidth || y >= MinimapHeight || !Minimap.layer) return;
    // Hexes widen the bounds, rings are clipped to them. If rings widened them too, the part shown
    // and the click scale would shift with every ring near the edge.
    if (Minimap.ringMode) {
        if (x < Minimap.minX || x > Minimap.maxX || y < Minimap.minY || y > Minimap.maxY) return;
    } else {
        Minimap.minX = std::min(Minimap.minX, x);
        Minimap.maxX = std::max(Minimap.maxX, x);
        Minimap.minY = std::min(Minimap.minY, y);
        Minimap.maxY = std::max(Minimap.maxY, y);
    }
    engine::layer_put_pixel(Minimap.layer, x, y, colour);
}

// Reads the row table directly, so the grid must exist and r must be a valid index into it.
int32_t FirstColumn(int32_t r) {
    return world::MapGrid->rowFirstColumn[static_cast<size_t>(r)];
}
int32_t LastColumn(int32_t r) {
    return world::MapGrid->rowLastColumn[static_cast<size_t>(r)];
}

// The local player's team sees the hex, or vision reveals everything.
bool PlayerSeesHex(int32_t x, int32_t y) {
    // This comes before the map test, so with everything revealed even a hex off the map counts as
    // seen.
    if (world::RevealAll != 0) return true;
    if (!world::IsHexOnMap(x, y)) return false;
    return world::MapCell(x, y).vision[world::PlayerSide] > 0;
}

// The occupant of the hex when the player sees it there (see MinimapHexColour).
const world::tmapobject* VisibleObjectAt(int32_t c, int32_t r) {
    const world::tmapcell& cell = world::MapCell(c, r);
    const world::tmapobject* o = cell.occupant;
    if (!o) return nullptr;
    // An object between hexes is accepted only near its own position: distance 0 for sizes 1 and
    // 2, 1 for sizes 3 and 4, 2 for size 5. Any other size leaves the reach at -1, which no
    // distance meets.
    if (o->betweenHexes) {
        const int32_t distance = world::HexDistance(o->x, o->y, c, r);
        int32_t reach = -1;
        switch (o->unitSize) {
            case 1:
            case 2: reach = 0; break;
            case 3:
            case 4: reach = 1; break;
            case 5: reach = 2; break;
            default: break;
        }
        if (distance > reach) return nullptr;
    }
    if (world::RevealAll != 0) return o;
    if (cell.vision[world::PlayerSide] <= 0) return nullptr;
    // A hiding enemy is left out even on a hex the player sees; RevealAll has already returned it
    // above.
    if (o->activity == world::actHide && world::IsEnemyOfSide(world::PlayerSide, o)) return nullptr;
    return o;
}

// The colour of the first area with the hex's colour digit; 0 none.
int32_t AreaMarkColour(uint8_t digit) {
    for (const auto& area : world::AreaList())
        if (area->shownColour == digit) return area->colour;
    return 0;
}

bool Researched(int32_t technology, int32_t side) {
    return world::SideTechState[technology][side].researched != 0;
}

// Plots the hexes around a point again, which also wipes a ring drawn there. The radius in hexes
// is turned into pixels, then n grows until n rows cover them. At scale 4, k is 10, so radius 5
// gives 6 pixels and n = 6: rows y - 7 to y + 7 and columns x - 9 to x + 9, cut to the map.
void ReplotAround(int32_t x, int32_t y, int32_t radius) {
    const world::tmapgrid& g = *world::MapGrid;
    const int32_t k = std::abs(HexToMinimap(10, 10).y - HexToMinimap(0, 0).y);
    const int32_t pixels = radius * k / 10 + 1;
    const int32_t py = HexToMinimap(x, y).y;
    int32_t n = 1;
    while (n < MinimapHeight && std::abs(HexToMinimap(x + n, y + n).y - py) < pixels) ++n;
    for (int32_t r = std::max<int32_t>(y - n - 1, g.firstRow); r <= std::min<int32_t>(y + n + 1, g.lastRow); ++r) {
        for (int32_t c = std::max(x - n - 3, FirstColumn(r)); c <= std::min(x + n + 3, LastColumn(r)); ++c)
            PlotMinimapHex(c, r, 0);
    }
}

// The remembered buildings and crates of the fog.
void DrawFogMemories() {
    const std::span<const world::FogObject> objects = render::FogObjectList();
    for (size_t n = 0; n < objects.size(); ++n) {
        // The position n in this list is also the index FogMemoryAt expects for the crate's
        // material.
        const world::FogObject& o = objects[n];
        if (o.kind == world::FogObjectKind::Building) {
            const uint16_t colour = Minimap.colours.sides[std::min<size_t>(o.side, world::MaxSide)];
            for (const world::HexPos& h : o.footprint)
                if (world::IsHexOnMap(h.x, h.y)) PlotMinimapHex(h.x, h.y, colour);
        } else if (o.kind == world::FogObjectKind::Crate && world::IsHexOnMap(o.x, o.y)) {
            const uint16_t colour = MaterialColour(render::FogMemoryAt(static_cast<int32_t>(n)).material);
            if (colour != 0) PlotMinimapHex(o.x, o.y, colour);
        }
    }
}

// The sources of the map markers the player's side knows, up to the first entry of another kind.
void DrawSources() {
    const int32_t side = world::PlayerSide;
    const bool detection = world::SideAlduriumDetection(side);
    const int32_t team = world::SideTeam[side];
    for (int32_t n = 1; n <= world::MapMarkerList.count && n <= world::MaxMapMarkers; ++n) {
        const world::MapMarker& m = world::MapMarkerList.entries[n];
        if (m.kind >= 3 && m.kind <= 9) break;
        if (m.kind != OilSourceKind && m.kind != AlduriumSourceKind) continue;
        // An occupied hex keeps the colour of its occupant, and the map test has to come before
        // MapCell.
        if (!world::IsHexOnMap(m.x, m.y) || world::MapCell(m.x, m.y).occupant) continue;
        const bool seen = world::RevealAll != 0 || (team >= 0 && team <= 8 && m.visible[team] != 0);
        if (m.kind == OilSourceKind && seen) PlotMinimapHex(m.x, m.y, Minimap.colours.oil);
        // Detection by the player's side reveals this kind without sight; oil has to be seen by
        // the team.
        if (m.kind == AlduriumSourceKind && (seen || detection)) PlotMinimapHex(m.x, m.y, Minimap.colours.aldurite);
    }
}

void AddRing(int32_t x, int32_t y, uint16_t colour, double radius, int32_t clearRadius, bool full) {
    if (Minimap.rings.size() >= MaxMinimapRings) return;
    // On a partial update the hexes under the previous ring are plotted again to erase it. On a
    // full one RedrawMinimap has already run.
    if (!full) ReplotAround(x, y, clearRadius);
    Minimap.rings.push_back({x, y, colour, radius});
}

// A landing 0..60 ticks ahead: the ring closes in, olive before the landing and yellow after, drawn below 10 hexes.
void AddLandingRing(int32_t x, int32_t y, int32_t ahead, bool full) {
    // 60 ticks ahead gives -5, 30 gives 0 and 0 gives 5. The ring shrinks in one colour and, from
    // 30 ticks on, grows in the other. Its size stays within the 5 hexes that are cleared for it.
    const double radius = (300.0 - 10.0 * ahead) / 60.0;
    if (std::abs(radius) >= 10) return;
    AddRing(x, y, radius < 0 ? Minimap.colours.ringBefore : Minimap.colours.ringAfter, std::abs(radius), 5, full);
}
// Swings between 4 and 12 hexes with a period of 60 ticks: 12 at 15 ticks ahead, 4 at 45. The
// callers clear 12 hexes, the largest size.
double PulseRadius(int32_t ahead) {
    return std::sin(2 * std::numbers::pi * ahead / 60.0) * 4 + 8;
}

void DrawRing(const MinimapRing& ring) {
    const MinimapPoint centre = HexToMinimap(ring.x, ring.y);
    const int32_t k = std::abs(HexToMinimap(10, 10).y - HexToMinimap(0, 0).y);
    // Without this test the lower limit of one pixel below would turn a radius of 0 into a small
    // dot ring.
    if (ring.radius == 0) return;
    const int32_t d = std::max<int32_t>(1, platform::RoundHalfEven32(k * ring.radius / 10));
    // Walks the left half of the circle in steps of a tenth of a pixel and mirrors each point into
    // all four quarters. With d = 5 and f = -4, g is 3, which sets the pixels at 4 left and right,
    // 3 up and down.
    for (int32_t step = 0;; ++step) {
        const double f = -d + step * 0.1;
        if (f >= 0) break;
        const double g = std::sqrt(static_cast<double>(d) * d - f * f);
        const auto fx = static_cast<int32_t>(f), gy = static_cast<int32_t>(g);
        PutPixel(centre.x + fx, centre.y + gy, ring.colour);
        PutPixel(centre.x - fx, centre.y + gy, ring.colour);
        PutPixel(centre.x + fx, centre.y - gy, ring.colour);
        PutPixel(centre.x - fx, centre.y - gy, ring.colour);
    }
}

void ShowDrawnPart() {
    const bool drawn = Minimap.maxX >= Minimap.minX && Minimap.maxY >= Minimap.minY;
    // The bounds include their last pixel while the image's right and bottom edges lie one past
    // it: columns 0 to 99 give a right edge of 100.
    MinimapImage =
        drawn ? MinimapImageState{Minimap.layer, Minimap.minX, Minimap.minY, Minimap.maxX + 1, Minimap.maxY + 1}
              : MinimapImageState{};
    if (TGameScreen* screen = GameScreen()) {
        if (screen->miniMap) screen->miniMap->Invalidate();
    }
}

}  // namespace

void InitMinimap() {
    if (!Minimap.layer) Minimap.layer = engine::create_layer(MinimapWidth, MinimapHeight, "minimap");
    ClearPicture();
    ResetBounds();
    Minimap.lastFullMs = Minimap.lastTerrainMs = 0;
    // These flags, not the zeroed times, force the first terrain pass and the first full redraw,
    // whatever the clock reads.
    Minimap.terrainComputed = Minimap.drawnOnce = false;
    Minimap.lastRingTick = 0;
    ConvertColours();
    MinimapImage = {};
}

void FreeMinimap() {
    // The layer has to be freed before the state is reset, as the reset drops the pointer to it.
    if (Minimap.layer) engine::free_layer(Minimap.layer);
    Minimap = {};
    MinimapImage = {};
}

// The scale counts quarter pixels per hex: 4 is one pixel, 6 is one and a half, 8 is two. The
// tighter axis decides: an area of 200 by 150 for 100 columns and 100 rows gives 8 and 6, so 6.
int32_t MinimapScaleFor(int32_t w, int32_t h, int32_t columns, int32_t rows) {
    if (columns <= 0 || rows <= 0) return 1;
    return std::clamp(std::min(4 * w / columns, 4 * h / rows), 1, MinimapLargestScale);
}

void LayoutMinimap() {
    // Without a map, or without the picture (a headless run makes none), there is nothing to lay out.
    if (!world::MapGrid || !Minimap.layer) return;
    const world::tmapgrid& g = *world::MapGrid;
    const shell::UIParamEntry& area = PanelParam("Minimap");
    // The width is taken from the first row alone.
    const int32_t columns = LastColumn(g.firstRow) - FirstColumn(g.firstRow) + 1;
    const int32_t rows = g.lastRow - g.firstRow + 1;
    Minimap.scale = MinimapScaleFor(area.width, area.height, columns, rows);
    ResetBounds();
    ClearPicture();
    ConvertColours();
    // A new scale makes the old pixels and bounds useless. Clearing this flag makes the next
    // UpdateMinimap ask for a full redraw; until a part is drawn the image stays empty.
    Minimap.drawnOnce = false;
    Minimap.rings.clear();
    MinimapImage = {};
}

// Gives the pixel that stands for a hex, used as a ring's centre and to measure distances. Each
// row starts half a hex further along in column numbers, and (r + 1) / 2 takes that out: at scale
// 4, column 7 of row 4 lies at 7 - 2 = 5, so at pixel (5, 4).
MinimapPoint HexToMinimap(int32_t c, int32_t r) {
    switch (Minimap.scale) {
        case 1:
        case 2:
        case 3: return {(c - (r + 1) / 2) / 2, r / 2};
        case 4:
        case 5: return {c - (r + 1) / 2, r};
        case 6:
        case 7: {
            const int32_t first =
                world::MapGrid && world::MapGrid->HasHex(FirstColumn(r), r) ? FirstColumn(r) : (r + 1) / 2;
            return {((c - first) / 4) * 6 + 1, (3 * r) / 2};
        }
        default: {
            const int32_t first =
                world::MapGrid && world::MapGrid->HasHex(FirstColumn(r), r) ? FirstColumn(r) : (r + 1) / 2;
            return {2 * (c - first), 2 * r};
        }
    }
}

// Colour 0 asks for the hex's own colour; any other value is drawn as given. At the small scales
// some hexes are skipped, but one with a visible object is drawn regardless, so that units do not
// vanish.
void PlotMinimapHex(int32_t c, int32_t r, uint16_t colour) {
    if (!world::IsHexOnMap(c, r)) return;
    bool shown = false;
    if (colour == 0) {
        colour = MinimapHexColour(c, r, shown);
    } else {
        shown = VisibleObjectAt(c, r) != nullptr;
    }
    // d is the column with the slant of the rows removed, t the column counted from the start of
    // this row.
    const int32_t d = c - (r + 1) / 2;
    const int32_t t = c - FirstColumn(r);
    const bool last = c == LastColumn(r);
    const bool lastRow = r == world::MapGrid->lastRow;
    switch (Minimap.scale) {
        case 1:
        case 2:
            // Every second column and row is kept: d = 4, r = 6 goes to pixel (2, 3). An object at
            // d = 5 in that row falls on the same pixel.
            if ((d % 2 == 0 && r % 2 == 0) || shown) PutPixel(d / 2, r / 2, colour);
            return;
        case 3:
            // Every fourth column and row is dropped: d = 3 gives 3, d = 5 gives 4. An object at d
            // = 4 gives 3 and shares its neighbour's pixel.
            if ((d % 4 != 0 && r % 4 != 0) || shown) PutPixel(d - d / 4, r - r / 4, colour);
            return;
        case 4:
        case 5: PutPixel(d, r, colour); return;
        case 6:
        case 7: {
            // Four hexes span six pixels and two rows span three, fitted like bricks. Row 2 fills
            // pixel row 3 and offsets 0, 3 and 5 of pixel row 4; row 3 fills offsets 1, 2 and 4 of
            // pixel row 4 and all of pixel row 5. A change to one pixel here leaves a hole or an
            // overlap in the other row.
            const int32_t m = (t / 4) * 6, y = (3 * r) / 2;
            if (r % 2 == 1) {
                switch (t % 4) {
                    case 0: PutPixel(m + 1, y, colour), PutPixel(m + 1, y + 1, colour); break;
                    case 1:
                        PutPixel(m + 2, y, colour), PutPixel(m + 2, y + 1, colour);
                        if (!last) PutPixel(m + 3, y + 1, colour);
                        break;
                    case 2: PutPixel(m + 4, y, colour), PutPixel(m + 4, y + 1, colour); break;
                    default:
                        PutPixel(m + 5, y + 1, colour);
                        if (!last) PutPixel(m + 6, y + 1, colour);
                        break;
                }
                // In odd rows offset 0 belongs to the last hex of the block before. The first
                // block has none before it, so its first hex fills the pixel.
                if (t == 0) PutPixel(0, y + 1, colour);
            } else {
                switch (t % 4) {
                    case 0:
                        PutPixel(m, y, colour);
                        if (!lastRow) PutPixel(m, y + 1, colour);
                        if (last) PutPixel(m + 1, y, colour);
                        break;
                    case 1: PutPixel(m + 1, y, colour), PutPixel(m + 2, y, colour); break;
                    case 2:
                        PutPixel(m + 3, y, colour);
                        if (!lastRow) PutPixel(m + 3, y + 1, colour);
                        if (last) PutPixel(m + 4, y, colour);
                        break;
                    default:
                        PutPixel(m + 4, y, colour), PutPixel(m + 5, y, colour);
                        if (!lastRow) PutPixel(m + 5, y + 1, colour);
                        break;
                }
            }
            return;
        }
        default: {
            // Each hex is a block of 2 by 2 pixels, with odd rows moved right by one. The first
            // hex of an odd row also fills the gap at pixel 0 and the last one drops its right
            // half, so rows of ten hexes both end at pixel 19.
            const int32_t y = 2 * r;
            if (r % 2 == 0) {
                PutPixel(2 * t, y, colour), PutPixel(2 * t, y + 1, colour);
                PutPixel(2 * t + 1, y, colour), PutPixel(2 * t + 1, y + 1, colour);
            } else {
                if (t == 0) PutPixel(0, y, colour), PutPixel(0, y + 1, colour);
                PutPixel(2 * t + 1, y, colour), PutPixel(2 * t + 1, y + 1, colour);
                if (!last) PutPixel(2 * t + 2, y, colour), PutPixel(2 * t + 2, y + 1, colour);
            }
            return;
        }
    }
}

uint16_t MinimapTerrainColour(int32_t c, int32_t r) {
    const world::tmapcell& cell = world::MapCell(c, r);
    // 1. A hex that blocks movement shows its environment.
    if (cell.walkFlags != 0 && !world::IsInvalidHex(c, r)) {
        if (cell.element) {
            return world::IsDestroyableElement(cell.element) ? Minimap.colours.destroyable
                                                             : Minimap.colours.environment;
        }
        // A blocked hex without an element of its own takes the destroyable colour from a
        // neighbour. If no neighbour has one, it is coloured as ordinary ground.
        for (size_t d = 0; d < 6; ++d) {
            const int32_t nx = c + world::HexDx[d], ny = r + world::HexDy[d];
            if (world::IsHexOnMap(nx, ny) && world::IsDestroyableElement(world::MapCell(nx, ny).element))
                return Minimap.colours.destroyable;
        }
    }
    // 2. The ground with its grass.
    const world::NodePos node = world::HexToNode(c, r);
    int32_t grass = 0;
    if (world::IsNodeOnMap(node.nx, node.ny)) {
        const world::tmapnode& n = world::MapNode(node.nx, node.ny);
        // The low four bits hold the cover, 0 to 15; without growth it counts half, so 15 becomes
        // 7 and some ground still shows through.
        grass = n.rememberedCover & 15;
        if (n.rememberedGrowth == 0) grass /= 2;
    }
    const uint32_t base =
        cell.ground >= 1 && cell.ground <= world::MaxGround ? world::DefGrounds.ground[cell.ground].dummyColor : 0;
    int32_t rgb[3] = {static_cast<int32_t>(base & 0xFF), static_cast<int32_t>((base >> 8) & 0xFF),
                      static_cast<int32_t>((base >> 16) & 0xFF)};
    // Mixes ground and grass in eighths, with pure grass from 8 up. Grass 4 over a channel of 40
    // with a grass value of 80 gives (4 * 40 + 4 * 80) / 8 = 60.
    for (int32_t i = 0; i < 3; ++i)
        rgb[i] = grass >= 8 ? GrassRgb[i] : ((8 - grass) * rgb[i] + grass * GrassRgb[i]) / 8;
    // 3. The slope's light (a direction outside 0..5 has none).
    const int32_t direction = world::SlopeDirection(cell.slope), steepness = world::SlopeRise(cell.slope);
    if (steepness != 0 && direction <= 5) {
        // Steepness scales the distance from 100 percent: direction 0 with steepness 3 gives 60 *
        // 3 / 6 + 100 = 130, so a channel of 100 becomes 130. The clamp catches bright ground that
        // would pass 255.
        const int32_t p = (SlopeLight[direction] - 100) * steepness / 6 + 100;
        for (int32_t& channel : rgb) channel = std::clamp(channel * p / 100, 0, 255);
    }
    return Pack(rgb);
}

// Stores the ground colour in each cell, where MinimapHexColour picks it up. A change of the
// ground stays out of the picture until this runs again.
void ComputeMinimapTerrain() {
    if (!world::MapGrid) return;
    world::ForEachHex(*world::MapGrid,
                      [](int32_t c, int32_t r) { world::MapCell(c, r).minimapColour = MinimapTerrainColour(c, r); });
}

// Decides by priority: a visible object hides everything else, then comes the fog, then the ground
// with its area mark. objectShown tells PlotMinimapHex to draw the hex even where the scale would
// skip it.
uint16_t MinimapHexColour(int32_t c, int32_t r, bool& objectShown) {
    const world::tmapcell& cell = world::MapCell(c, r);
    const bool seeAll = world::RevealAll != 0;
    if (const world::tmapobject* o = VisibleObjectAt(c, r)) {
        objectShown = true;
        // RedrawMinimap flips blink at each full redraw, so the player's own objects with a hit
        // recorded alternate between this colour and their usual one.
        if (o->side == world::PlayerSide && o->lastHitTick != 0 && Minimap.blink) return Minimap.colours.underAttack;
        if (o->kind == world::ObjectKind::Crate) return MaterialColour(o->material);
        const uint16_t side = Minimap.colours.sides[std::min<size_t>(o->side, world::MaxSide)];
        if (!o->selected) return side;
        int32_t rgb[3];
        Unpack(side, rgb);
        // A selected object is drawn halfway to white: a channel of 81 becomes 168.
        for (int32_t& channel : rgb) channel = (channel + 255) / 2;
        return Pack(rgb);
    }
    objectShown = false;
    // The top bit is masked off. Of the rest, 4 leaves the hex black and 2 halves its brightness,
    // unless everything is revealed.
    const int32_t fog = cell.fog & 0x7F;
    if (fog == 4 && !seeAll) return 0;
    int32_t rgb[3];
    Unpack(cell.minimapColour, rgb);
    if (fog == 2 && !seeAll)
        for (int32_t& channel : rgb) channel /= 2;
    if (cell.areaColour != 0) {
        if (const int32_t mark = AreaMarkColour(cell.areaColour); mark != 0) {
            const int32_t area[3] = {mark & 0xFF, (mark >> 8) & 0xFF, (mark >> 16) & 0xFF};
            // The mark is mixed in half and half after the dimming, so it keeps its full strength
            // in the fog.
            for (int32_t i = 0; i < 3; ++i) rgb[i] = (rgb[i] + area[i]) / 2;
        }
    }
    return Pack(rgb);
}

void RedrawMinimap(int32_t x, int32_t y, int32_t radius) {
    if (!world::MapGrid || !Minimap.layer) return;
    // 1. Every five seconds this call recomputes the terrain instead.
    const uint32_t now = NowMs();
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFFB to 5
    // it is 10.
    if (!Minimap.terrainComputed || static_cast<int32_t>(now - Minimap.lastTerrainMs) > int32_t{MinimapTerrainMs}) {
        ComputeMinimapTerrain();
        Minimap.lastTerrainMs = now;
        Minimap.terrainComputed = true;
        // Nothing is plotted in this call. On the first one drawnOnce stays false, so the next
        // UpdateMinimap asks for the full redraw again.
        return;
    }
    // 2
    if (radius == 0) {
        // Radius 0 means the whole map, and x and y are then ignored.
        Minimap.lastFullMs = now;
        Minimap.blink = !Minimap.blink;
        Minimap.drawnOnce = true;
        world::ForEachHex(*world::MapGrid, [](int32_t c, int32_t r) { PlotMinimapHex(c, r, 0); });
    } else {
        ReplotAround(x, y, radius);
    }
    // 3, 4
    DrawFogMemories();
    // Memories and sources come after the hexes, which would otherwise paint over them.
    DrawSources();
    Minimap.lastRingTick = world::CurrentTick;
}

// Collects the rings of this tick and draws them over the hexes, and returns whether there were
// any. Crates and humans use the tick in animState3 to tell how far off they are.
bool DrawMinimapPings(bool full) {
    if (!world::MapGrid || !Minimap.layer) return false;
    const int32_t n = world::CurrentTick;
    // Between full redraws the rings move on every third tick: after tick 10, ticks 11 and 12 are
    // passed over and 13 is due.
    if (n - Minimap.lastRingTick > 2) Minimap.lastRingTick = n;
    const bool due = full || n == Minimap.lastRingTick;
    const int32_t side = world::PlayerSide;
    const world::SideSummaryRecord& summary = world::SideSummary[side];
    Minimap.rings.clear();
    if (!due) return false;
    const bool seeAll = world::RevealAll != 0;
    // Both abilities need the technology researched and the matching laboratory in the side's
    // summary.
    const bool matDet = Researched(TechMatDet, side) && summary.labOpto;
    const bool matPred = Researched(TechMatPred, side) && summary.labComputer;
    // 1. Crates about to land.
    if (summary.crateForecast) {
        for (int32_t k = 1; k <= world::ObjectCount(); ++k) {
            const world::tmapobject* o = world::ObjectAt(k);
            if (!o || o->kind != world::ObjectKind::Crate) continue;
            const int32_t ahead = o->animState3 - n;
            // Close landings show with detection or on a hex in view; from 66 to 525 ticks ahead a
            // pulsing ring needs prediction. From 61 to 65 ticks there is no ring.
            if (ahead >= 0 && ahead <= 60 && (matDet || PlayerSeesHex(o->x, o->y) || seeAll)) {
                AddLandingRing(o->x, o->y, ahead, full);
            } else if (ahead >= 66 && ahead <= 525 && matPred) {
                AddRing(o->x, o->y, Minimap.colours.cratePulse, PulseRadius(ahead), 12, full);
            }
        }
    }
    // 2. The quakes to come.
    if (summary.quakePending) {
        for (const sim::DelayedEvent* e = sim::DelayedEventList.get(); e; e = e->next.get()) {
            if (e->kind != QuakeEffectKind || e->done) continue;
            const int32_t c = e->due;
            // Between full redraws a quake is added when its due value is a multiple of 5, or when
            // another ring is being drawn anyway.
            if (c * 25 % 125 != 0 && !full && Minimap.rings.empty()) continue;
            // This is 25 - due / 5 hexes: 23 at 10, 5 at 100, 0 at 125. At 5 it reaches 24 and is
            // no longer drawn.
            const double radius = (3125.0 - 25.0 * c) / 125.0;
            if (radius < 24)
                AddRing(e->x, e->y, Minimap.colours.delayedRing, radius, platform::RoundHalfEven32(radius), full);
        }
    }
    // 3. Humans about to arrive.
    if (summary.crateForecast && matPred) {
        for (int32_t k = 1; k <= world::ObjectCount(); ++k) {
            const world::tmapobject* o = world::ObjectAt(k);
            // Only humans not yet placed on the map are of interest; those already there appear as
            // ordinary objects.
            if (!o || o->kind != world::ObjectKind::Human || o->placed) continue;
            const int32_t ahead = o->animState3 - n;
            if (ahead >= 0 && ahead <= 60) {
                AddLandingRing(o->x, o->y, ahead, full);
            } else if (ahead > 65) {
                AddRing(o->x, o->y, Minimap.colours.delayedRing, PulseRadius(ahead), 12, full);
            }
        }
    }
    // 4
    Minimap.ringMode = true;
    // All rings are gathered before the first is drawn, because the replot in AddRing would wipe
    // parts of a neighbouring ring. ringMode is on just for this loop, so that they stay within
    // the drawn part.
    for (const MinimapRing& ring : Minimap.rings) DrawRing(ring);
    Minimap.ringMode = false;
    return !Minimap.rings.empty();
}

// Returns true when the picture changed and was published. Rings alone are enough for that,
// without a full redraw.
bool UpdateMinimap(bool force) {
    if (!world::MapGrid || !Minimap.layer) return false;
    const bool full =
        force || !Minimap.drawnOnce || static_cast<int32_t>(NowMs() - Minimap.lastFullMs) > int32_t{MinimapRedrawMs};
    Minimap.ringMode = false;
    if (full) RedrawMinimap(0, 0, 0);
    const bool ringed = DrawMinimapPings(full);
    if (!full && !ringed) return false;
    ShowDrawnPart();
    return true;
}

void MinimapClick(int32_t x, int32_t y, bool leftButton, int32_t shift) {
    // The hook runs first and gets the raw picture position, even when there is no map to act on.
    if (gMinimapClickHook) gMinimapClickHook(x, y, leftButton, shift);
    // Before anything is drawn there is nothing to map the click through.
    if (!world::MapGrid || Minimap.maxX < Minimap.minX || Minimap.maxY < Minimap.minY) return;
    const core::Rectangle& map = world::MapGrid->pixelBounds;
    // Clicks beside the drawn part count as clicks on its edge. The position is then scaled
    // linearly: with bounds 0 to 100 and a map 2000 wide, x = 25 leads to 500.
    x = std::clamp(x, Minimap.minX, Minimap.maxX);
    y = std::clamp(y, Minimap.minY, Minimap.maxY);
    // A drawn part one pixel wide or high maps that axis to the map's left or top edge.
    const double fx = Minimap.maxX == Minimap.minX ? 0.0
                                                   : static_cast<double>(x - Minimap.minX) * (map.right - map.left) /
                                                         (Minimap.maxX - Minimap.minX);
    const double fy = Minimap.maxY == Minimap.minY ? 0.0
                                                   : static_cast<double>(y - Minimap.minY) * (map.bottom - map.top) /
                                                         (Minimap.maxY - Minimap.minY);
    const int32_t mapX = platform::RoundHalfEven32(fx) + map.left;
    const int32_t mapY = platform::RoundHalfEven32(fy) + map.top;
    world::ViewState& view = world::ViewOrigin;
    if (leftButton) {
        // Letting go of the followed unit and the camera target keeps them from competing with the
        // position chosen here.
        flow::Camera.followedUnit = 0;
        world::CameraTarget = {-1, -1};
        // Puts the clicked point in the middle of the view; the clamp afterwards pulls the view
        // back inside when the point lies near the map's edge.
        view.x = mapX - view.width2 / 2;
        view.y = mapY - view.height2 / 2;
        world::ClampViewToMap();
    } else {
        // Other buttons leave the view where it is and pass the point on relative to its origin,
        // so the values can be negative or lie beyond the screen. The second call repeats the
        // position with shift 0.
        flow::GameMouseWheel(shift, mapX - view.x, mapY - view.y, 0);
        flow::GameMouseWheel(0, mapX - view.x, mapY - view.y, 0);
    }
}

// Hands back the previous hook, so that a caller can put it back later. An empty hook switches the
// call off.
MinimapClickHook SetMinimapClickHook(MinimapClickHook hook) {
    return std::exchange(gMinimapClickHook, std::move(hook));
}

}  // namespace ingame
