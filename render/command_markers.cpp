/*
 * Keeps up to 100 moving order markers in one shared table. Adding one fills the lowest free slot,
 * each ageing step advances it, and drawing places it by its age between start and target. The
 * count is the bound both loops run to, so it must not fall below an active slot. A new marker has
 * age 0 and stays undrawn until it has been aged once.
 */
#include "render/command_markers.h"

#include "engine/assets/game_graphics.h"
#include "platform/rounding.h"
#include "render/overlay_pass.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_records.h"

namespace render {

CommandMarkerState CommandMarkers;

namespace {

const engine::TPicSet* MarkerSet(int32_t set) {
    static constexpr const char* Names[] = {"misc\\kliknahex_g", "misc\\kliknahex_r", "misc\\kliknahex_y"};
    if (set < 1 || set > 3) return nullptr;
    const engine::AssetSlot* slot = engine::GeneralAsset(Names[set - 1]);
    // A set that is not loaded counts as absent, so AddCommandMarker then records 0 frames.
    return slot != nullptr && slot->set != nullptr && slot->set->Loaded() ? slot->set.get() : nullptr;
}

}  // namespace

int32_t MarkerPoint(int32_t s, int32_t t, int32_t c, int32_t n) {
    // Without frames there is nothing to divide by, so the point is the target itself. Otherwise s
    // 100, t 200, c 3, n 8 gives 37.5, rounded to 38, hence 138.
    if (n <= 0) return t;
    return platform::RoundHalfEven32((static_cast<double>(t) - s) * c / n) + s;
}

int32_t AddCommandMarker(int32_t startX, int32_t startY, int32_t hexX, int32_t hexY, const world::tmapobject* object,
                         int32_t set) {
    if (world::MapGrid == nullptr || !world::IsHexOnMap(hexX, hexY)) return 0;
    for (int32_t i = 1; i <= CommandMarkerSlots; ++i) {
        CommandMarker& m = CommandMarkers.slots[static_cast<size_t>(i)];
        if (m.active) continue;
        m = CommandMarker();
        m.active = true;
        m.startX = startX;
        m.startY = startY;
        if (object != nullptr) {
            m.targetX = object->screenX;
            m.targetY = object->screenY;
        } else {
            const world::ScreenPos p = world::HexToScreen(hexX, hexY);
            m.targetX = p.x;
            m.targetY = p.y;
        }
        m.set = set;
        const engine::TPicSet* pictures = MarkerSet(set);
        // With 0 frames the first ageing step already frees the marker, so it never gets drawn.
        m.frames = pictures != nullptr ? pictures->MaxFrame() : 0;
        if (i > CommandMarkers.count) CommandMarkers.count = i;
        return i;
    }
    return 0;
}

void AgeCommandMarkers() {
    // Runs from the top so that neighbouring markers ending in the same step each lower the count:
    // 5 goes to 4, then 4 to 3.
    for (int32_t i = CommandMarkers.count; i >= 1; --i) {
        CommandMarker& m = CommandMarkers.slots[static_cast<size_t>(i)];
        if (!m.active) continue;
        ++m.age;
        // An age equal to the frame count is still shown: with 8 frames, ages 1 to 8 are drawn and
        // the ninth step frees the slot.
        if (m.age <= m.frames) continue;
        m.active = false;
        if (i == CommandMarkers.count) --CommandMarkers.count;
    }
}

void DrawCommandMarkers() {
    const world::ViewState& view = world::ViewOrigin;
    for (int32_t i = 1; i <= CommandMarkers.count; ++i) {
        const CommandMarker& m = CommandMarkers.slots[static_cast<size_t>(i)];
        if (!m.active || m.age <= 0) continue;
        const int32_t x = MarkerPoint(m.startX, m.targetX, m.age, m.frames) - view.x;
        const int32_t y = MarkerPoint(m.startY, m.targetY, m.age, m.frames) - view.y;
        OverlayAddPic(x, y, MarkerSet(m.set), m.age, nullptr);
    }
}

void ClearCommandMarkers() {
    CommandMarkers = CommandMarkerState();
}

}  // namespace render
