/*
 * Turns marker, area, order path and mouse text state into items for the overlay register; nothing
 * here draws directly. DrawGameOverlays calls the Draw functions once per pass, after it has
 * cleared the register, so every mark is added anew each frame. Map positions become view
 * positions by subtracting the view origin, and picture sets are looked up by name at each draw. A
 * set that is not loaded comes back as null, and the overlay adders drop such items. Only the
 * click letters change their own state while drawing.
 */
#include "render/overlay_marks.h"

#include "engine/assets/game_graphics.h"
#include "engine/pixel_format.h"
#include "render/overlay_pass.h"
#include "render/view_frame.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"

namespace render {

OrderPathState OrderPathList;
MouseTextState MouseText;

namespace {

// Null covers three cases alike: no such asset, a slot without a set, and a set not yet loaded.
// Callers can therefore pass the result straight to Frames and OverlayAddPic, which both accept
// null.
const engine::TPicSet* GeneralSet(const std::string& editionFreeName) {
    const engine::AssetSlot* slot = engine::GeneralAsset(editionFreeName);
    return slot != nullptr && slot->set != nullptr && slot->set->Loaded() ? slot->set.get() : nullptr;
}

const engine::TPicSet* Logo(const std::string& logo) {
    return GeneralSet("misc\\loga\\logo_" + logo);
}

int32_t Frames(const engine::TPicSet* set) {
    return set != nullptr ? set->MaxFrame() : 0;
}

// A building whose kind draws from a source stands on the hex.
bool MineBuildingAt(int32_t x, int32_t y) {
    if (!world::IsHexOnMap(x, y)) return false;
    const auto* building = world::As<world::tbuilding>(world::MapCell(x, y).occupant);
    if (building == nullptr) return false;
    const int32_t kind = world::BuildingKindOf(building->buildingType);
    return kind == world::BuildingKind::OilMine || kind == world::BuildingKind::AlduriteMine;
}

bool KnownToPlayerTeam(const world::MapMarker& marker) {
    if (world::RevealAll != 0) return true;
    const int32_t team = world::SideTeam[world::PlayerSide];
    return team >= 0 && team <= 8 && marker.visible[team] != 0;
}

void DrawLogoAt(const world::MapMarker& marker, const MarkerLook& look, int32_t tick) {
    const engine::TPicSet* set = Logo(look.logo);
    // An entry read from a saved game may name a hex off the map, which has no screen position.
    if (set == nullptr || !world::IsHexOnMap(marker.x, marker.y)) return;
    // The fixed frame stands unless the look asks for a tick frame, so only Fixed looks use
    // fixedFrame.
    int32_t frame = look.fixedFrame;
    if (look.frame == MarkerLook::Slow) frame = SlowTickFrame(tick, Frames(set));
    if (look.frame == MarkerLook::Fast) frame = FastTickFrame(tick, Frames(set));
    const world::ScreenPos p = HexInView(marker.x, marker.y);
    OverlayAddPic(p.x, p.y - look.raise, set, frame, nullptr);
}

// Where the order path's line stands while it is walked.
struct PathWalk {
    world::ScreenPos start;
    uint16_t colour = 0;
    bool stopped = false;
    const engine::TPicSet* flag = nullptr;
    int32_t flagFrame = 1;
};

world::ScreenPos ObjectInView(const world::tmapobject& object) {
    return {object.screenX - world::ViewOrigin.x, object.screenY - world::ViewOrigin.y};
}

// Walks entries from..to-1 and carries the pen in `walk`, so a second call continues where the
// first stopped. Each drawn point gets a line from the previous point and a flag at its own end,
// then becomes the next start. A restart entry only moves the pen and sets the colour; it adds no
// line or flag.
void WalkPathEntries(PathWalk& walk, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        const OrderPathPoint& e = OrderPathList.entries[static_cast<size_t>(i)];
        if (e.a == -2 || e.a == -3) {
            const world::tmapobject* object = world::ObjectAt(e.b);
            // A restart at a missing object silences the points after it until a restart finds its
            // object, because they would otherwise hang on the wrong start.
            walk.stopped = object == nullptr;
            if (object == nullptr) continue;
            walk.start = ObjectInView(*object);
            walk.colour = e.a == -2 ? engine::RGBToPixel(0, 255, 0) : engine::RGBToPixel(127, 127, 127);
            continue;
        }
        if (walk.stopped) continue;
        int32_t x = e.a;
        int32_t y = e.b;
        if (e.a == -1) {
            const world::tmapobject* object = world::ObjectAt(e.b);
            // A missing target is skipped without moving the start, so the next line runs from the
            // last drawn point directly to the next valid one.
            if (object == nullptr) continue;
            x = object->x;
            y = object->y;
        }
        if (!world::IsHexOnMap(x, y)) continue;
        const world::ScreenPos p = HexInView(x, y);
        OverlayAddLine(walk.start.x, walk.start.y, p.x, p.y, walk.colour);
        OverlayAddPic(p.x, p.y, walk.flag, walk.flagFrame, nullptr);
        walk.start = p;
    }
}

}  // namespace

// The picture changes every 8 ticks. Tick 50 with 5 frames gives 50 / 8 = 6, 6 % 5 = 1, so frame
// 2. The test on `frames` also prevents a division by zero.
int32_t SlowTickFrame(int32_t tick, int32_t frames) {
    return frames > 0 ? (tick / 8) % frames + 1 : 1;
}

// The picture changes every 4 ticks, five steps ahead of tick / 4. With 6 frames, tick 0 gives 5 %
// 6 + 1 = 6 and tick 4 wraps to frame 1.
int32_t FastTickFrame(int32_t tick, int32_t frames) {
    return frames > 0 ? ((tick + 20) / 4) % frames + 1 : 1;
}

// Spreads the 101 values -100..0 over frames 1..16: -100 gives 1, -50 gives 800 / 101 + 1 = 8, and
// 0 gives 1600 / 101 + 1 = 16. Dividing by 101 instead of 100 keeps the top value from reaching
// frame 17.
int32_t MineFrame(int32_t v) {
    return ((v + 100) * 16) / 101 + 1;
}

MarkerLook MarkerLookOf(uint8_t kind) {
    switch (kind) {
        case 1: return {"ropa", 0, MarkerLook::Fast};
        case 2: return {"sib", 0, MarkerLook::Fast};
        case 3: return {"power_0", 30, MarkerLook::Slow};
        case 4: return {"power_1", 30, MarkerLook::Slow};
        case 5: return {"power_2", 30, MarkerLook::Slow};
        case 6: return {"power_3", 30, MarkerLook::Slow};
        case 7: return {"lab", 30, MarkerLook::Fast};
        case 8: return {"mech", 30, MarkerLook::Fast};
        case 9: return {"exten", 30, MarkerLook::Fast};
        case 10: return {"teleportexit", 0, MarkerLook::Fast};
        case 11: return {"teleport", 0, MarkerLook::Fast};
        case 12: return {"auto", 30, MarkerLook::Fast};
        case 13: return {"ape", 30, MarkerLook::Fast};
        case 155: return {"mina_remote", 0, MarkerLook::Fast};
        default: break;
    }
    // Mines are stored as signed values in the unsigned byte: 156 is -100 and 206 is -50. Kind 155
    // would be -101, just outside this range, so it needs its own case above.
    const auto v = static_cast<int8_t>(kind);
    if (v >= -100 && v <= 0) return {"mina", 0, MarkerLook::Fixed, MineFrame(v)};
    return {};
}

void DrawMapMarkers() {
    const int32_t tick = world::CurrentTick;
    const bool detects = world::SideAlduriumDetection(world::PlayerSide);
    // The list is 1-based, and the second bound keeps a count larger than the table from reading
    // past it.
    for (int32_t n = 1; n <= world::MapMarkerList.count && n <= world::MaxMapMarkers; ++n) {
        const world::MapMarker& marker = world::MapMarkerList.entries[n];
        // Signed kinds below 3 are 1, 2, 0 and the negative ones, including 155. These markers
        // give way to a mine building on their hex; kinds 3 to 13 are drawn even there.
        const bool underMine = static_cast<int8_t>(marker.kind) < 3 && MineBuildingAt(marker.x, marker.y);
        if (KnownToPlayerTeam(marker)) {
            if (underMine) continue;
            const MarkerLook look = MarkerLookOf(marker.kind);
            if (!look.logo.empty()) DrawLogoAt(marker, look, tick);
        } else if (marker.kind == 2 && !underMine && detects) {
            // A kind 2 marker unknown to the team still shows through the side's detection, but
            // with another logo raised by 10 pixels.
            DrawLogoAt(marker, {"sibdetect", 10, MarkerLook::Fast}, tick);
        }
    }
}

void DrawMapAreas() {
    const world::ViewState& v = world::ViewOrigin;
    const core::Rectangle view{v.x, v.y, v.x + ViewWidth, v.y + ViewHeight};
    for (const auto& area : world::AreaList()) {
        const int32_t digit = area->shownColour;
        // Two digits share one picture set: odd ones draw the border only, even ones the whole
        // area. Digit 7 gives area_3 as a border, digit 8 gives area_3 filled. Other digits hide
        // the area.
        if (digit < 1 || digit > 10 || !core::RectsIntersect(area->bounds, view)) continue;
        const engine::TPicSet* set = Logo("area_" + std::to_string((digit - 1) / 2));
        if (set == nullptr) continue;
        const bool borderOnly = digit % 2 == 1;
        const int32_t frame = (world::CurrentTick / 4) % std::max(Frames(set), 1) + 1;
        const world::AreaBitmap& bits = area->hexes;
        for (int32_t j = 0; j < bits.height; ++j) {
            for (int32_t i = 0; i < bits.width; ++i) {
                const int32_t x = bits.x0 + i;
                const int32_t y = bits.y0 + j;
                // At takes positions inside the bitmap, while Holds below takes map hexes; mixing
                // them up would shift the border by x0 and y0.
                if ((bits.At(i, j) & 1) == 0 || !world::IsHexOnMap(x, y)) continue;
                if (borderOnly) {
                    bool border = false;
                    for (size_t d = 0; d < 6 && !border; ++d) {
                        const int32_t nx = x + world::HexDx[d];
                        const int32_t ny = y + world::HexDy[d];
                        // A neighbour off the map does not count as outside, so an area running up
                        // to the map edge has no border along that edge.
                        border = world::IsHexOnMap(nx, ny) && !bits.Holds(nx, ny);
                    }
                    if (!border) continue;
                }
                world::ScreenPos p = world::HexToScreen(x, y);
                // The row is made even in map pixels, before the view origin is taken off, so the
                // rounding does not change as the view scrolls.
                if ((p.y & 1) != 0) ++p.y;
                OverlayAddPic(p.x - v.x, p.y - v.y, set, frame, nullptr);
            }
        }
    }
}

void DrawOrderPath() {
    // The capped count and the clamped ownCount keep both ranges, own..count-1 and 0..own-1,
    // within the 100 entries. A count of 120 with ownCount 130 becomes 100 and 100, which leaves
    // no extra entries.
    const int32_t count = std::min(OrderPathList.count, OrderPathSize);
    if (count <= 0) return;
    const int32_t own = std::clamp(OrderPathList.ownCount, 0, count);
    PathWalk walk;
    walk.flag = GeneralSet("misc\\vlajka");
    walk.flagFrame = (FrameTime / 4) % std::max(Frames(walk.flag), 1) + 1;
    // The extra entries first, from the view's top-left corner in colour 0 unless they restart.
    WalkPathEntries(walk, own, count);
    if (own == 0) return;
    if (const world::tmapobject* head = world::ObjectAt(OrderPathList.head.b)) {
        walk.start = ObjectInView(*head);
        walk.colour = engine::RGBToPixel(255, 255, 255);
    }
    WalkPathEntries(walk, 0, own);
}

// There is one slot only: a new text replaces the one still rising and starts its own frame count.
void ShowMouseText(std::u16string_view text, int32_t x, int32_t y, int32_t frames) {
    MouseText.text = std::u16string(text);
    MouseText.framesLeft = frames;
    MouseText.x = x;
    MouseText.y = y;
}

int32_t ClickLetterFrame(char16_t letter) {
    switch (letter) {
        case u'D': return 2;
        case u'L': return 1;
        case u'R': return 3;
        case u'a': return 6;
        case u'c': return 5;
        case u's': return 4;
        default: return 0;
    }
}

void DrawClickLetters() {
    if (MouseText.framesLeft <= 0) return;
    // Counting down before drawing gives exactly `frames` draws, the first already 1 right of and
    // 2 above the given point. The state advances even if the picture set is not loaded.
    --MouseText.framesLeft;
    MouseText.x += 1;
    MouseText.y -= 2;
    const engine::TPicSet* set = GeneralSet("misc\\textiky");
    int32_t previous = 0;
    int32_t y = MouseText.y;
    for (size_t i = MouseText.text.size(); i-- > 0;) {
        int32_t frame = ClickLetterFrame(MouseText.text[i]);
        // The loop runs from the end, so "previous" is the letter to the right in the text. In
        // "xs" the s is drawn with frame 4 and the x, 10 pixels higher, repeats frame 4; in "sx"
        // the x is skipped.
        if (frame == 0) frame = previous;
        if (frame != 0) OverlayAddPic(MouseText.x, y, set, frame, nullptr);
        previous = frame;
        y -= 10;
    }
}

}  // namespace render
