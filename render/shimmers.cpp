/*
 * Keeps two lists of short animations, one per effect, and runs both through the same helpers. A
 * tick first ages the list and drops what has run out, then walks the map's linear hex index in a
 * random stride and appends an entry at each hex that the effect's own test accepts. Drawing
 * changes nothing: it turns an entry's countdown into a frame and its map pixels into view pixels.
 */
#include "render/shimmers.h"

#include <functional>
#include <string>

#include "core/random_streams.h"
#include "engine/assets/game_graphics.h"
#include "engine/pic_set.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "simulation/delayed_events.h"
#include "world/game_state.h"
#include "world/hex_fog.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/vision_tables.h"

namespace render {

namespace {

std::vector<Shimmer> gContamination;
std::vector<Shimmer> gTimeLapse;

int32_t R(int32_t n) {
    return core::RandomStream17(n);
}

const engine::TPicSet* Picture(const char* prefix, int32_t n) {
    const engine::AssetSlot* slot = engine::GeneralAsset(std::string(prefix) + std::to_string(n) + ".gma");
    if (slot == nullptr || slot->set == nullptr || !slot->set->Loaded()) return nullptr;
    return slot->set.get();
}

constexpr const char* ContaminationPrefix = "efects\\sibcont\\sibcont_";
constexpr const char* TimeLapsePrefix = "efects\\lapser\\time_lapser_";

// Probes the numbers 0, 1, 2 and so on up to the first gap, so picture 3 is not used while picture
// 2 is missing; at most 8 count.
int32_t PictureCount(const char* prefix) {
    int32_t n = 0;
    while (n < 8 && Picture(prefix, n) != nullptr) ++n;
    return n;
}

bool Seen(int32_t x, int32_t y) {
    return world::RevealAll != 0 || world::GetHexFog(x, y) == 0;
}

// An entry with countdown 0 lives on until the next tick, so a start value of 39 stays in the list
// for 40 ticks.
void Retire(std::vector<Shimmer>& list) {
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].countdown > 0) {
            --list[i].countdown;
        } else {
            // The last entry fills the gap. As the loop runs from the end, that entry has already
            // been aged in this pass, so none is aged twice. The order of the list is not kept.
            list[i] = list.back();
            list.pop_back();
        }
    }
}

void Scatter(std::vector<Shimmer>& list, const char* prefix, int32_t strideBase, int32_t ticksPerFrame,
             const std::function<bool(int32_t, int32_t)>& qualifies) {
    const int32_t pictures = PictureCount(prefix);
    if (pictures == 0) return;
    // Stride and start are drawn anew each tick, so the samples shift over the map. A stride of
    // 1760 with a start of 500 tests the indexes 500, 2260, 4020 and so on.
    const int32_t stride = strideBase + R(50);
    for (int32_t n = R(stride);; n += stride) {
        int32_t x = 0, y = 0;
        // This is the loop's only end: the first index that gives no hex on the map, or a full
        // list.
        if (!SampleHex(n, x, y) || list.size() >= size_t(ShimmerSlots)) return;
        if (!qualifies(x, y)) continue;
        const world::ScreenPos at = world::HexToScreen(x, y);
        const int32_t picture = R(pictures);
        const engine::TPicSet* set = Picture(prefix, picture);
        const int32_t frames = set != nullptr ? set->MaxFrame() : 0;
        // One below frames times ticksPerFrame makes the animation run from the last frame to the
        // first: 8 frames of 10 ticks give 79, and 79 / 10 + 1 is 8. The countdown is a byte, so
        // the product must not pass 256.
        list.push_back({at.x, at.y, uint8_t(picture), uint8_t(frames * ticksPerFrame - 1)});
    }
}

void Draw(const std::vector<Shimmer>& list, const char* prefix, int32_t (*frame)(const Shimmer&)) {
    const int32_t vx = world::ViewOrigin.x, vy = world::ViewOrigin.y;
    for (const Shimmer& s : list) OverlayAddPic(s.x - vx, s.y - vy, Picture(prefix, s.picture), frame(s), nullptr);
}

}  // namespace

std::vector<Shimmer>& ContaminationShimmers() {
    return gContamination;
}

std::vector<Shimmer>& TimeLapseShimmers() {
    return gTimeLapse;
}

std::vector<ContaminationSource> ContaminationSourceList() {
    std::vector<ContaminationSource> sources;
    for (const sim::DelayedEvent* e = sim::DelayedEventList.get();
         e != nullptr && sources.size() < size_t(ContaminationSources); e = e->next.get()) {
        if (e->kind == 20) sources.push_back({e->x, e->y, 10});
        if (e->kind == 25) sources.push_back({e->x, e->y, 20});
    }
    return sources;
}

// The width of row 0 serves for all rows: with 100 columns there, index 250 is row 2, 50 columns
// after that row's first. The outputs may already be written when the result is false.
bool SampleHex(int32_t n, int32_t& x, int32_t& y) {
    const world::tmapgrid* g = world::MapGrid;
    if (g == nullptr || n < 0) return false;
    const int32_t w = g->rowLastColumn[0] + 1;
    if (w <= 0) return false;
    y = n / w;
    if (y > g->lastRow || y >= world::MaxMapRows) return false;
    x = g->rowFirstColumn[size_t(y)] + n % w;
    return world::IsHexOnMap(x, y);
}

void ContaminationTick() {
    Retire(gContamination);
    const std::vector<ContaminationSource> sources = ContaminationSourceList();
    Scatter(gContamination, ContaminationPrefix, 1750, 10, [&](int32_t x, int32_t y) {
        if (!Seen(x, y)) return false;
        for (const ContaminationSource& s : sources) {
            if (world::HexDistance(s.x, s.y, x, y) > 100) continue;
            const int32_t dx = x - s.x, dy = y - s.y;
            if (!world::InSightTable(dx, dy)) continue;
            // The integer division lets a radius of 10 reach table distances up to 945, as 945 /
            // 86 is 10 and 946 / 86 is 11.
            if (s.radius >= world::SightDistance(dx, dy) / 86) return true;
        }
        return false;
    });
}

void DrawContamination() {
    Draw(gContamination, ContaminationPrefix, ContaminationFrame);
}

void ClearContamination() {
    gContamination.clear();
}

void TimeLapseTick() {
    Retire(gTimeLapse);
    // The 4 ticks per frame must match the divisor in TimeLapseFrame, as the 10 in
    // ContaminationTick must match the one in ContaminationFrame.
    Scatter(gTimeLapse, TimeLapsePrefix, 250, 4,
            [](int32_t x, int32_t y) { return Seen(x, y) && world::MapCell(x, y).timeField >= TimeLapseLevel; });
}

void DrawTimeLapse() {
    Draw(gTimeLapse, TimeLapsePrefix, TimeLapseFrame);
}

void ClearTimeLapsers() {
    gTimeLapse.clear();
}

int32_t TimeLapserCount() {
    return static_cast<int32_t>(gTimeLapse.size());
}

Shimmer GetTimeLapser(int32_t n) {
    if (n < 0 || n >= TimeLapserCount()) return {};
    return gTimeLapse[size_t(n)];
}

void LoadTimeLapser(int32_t x, int32_t y, uint8_t picture, uint8_t countdown) {
    if (gTimeLapse.size() >= size_t(ShimmerSlots)) return;
    gTimeLapse.push_back({x, y, picture, countdown});
}

int32_t ContaminationFrame(const Shimmer& s) {
    return s.countdown / 10 + 1;
}

int32_t TimeLapseFrame(const Shimmer& s) {
    return s.countdown / 4 + 1;
}

void InstallShimmerStages() {
    OverlayStages& o = OverlayStageTable();
    o.clearTimeLapseShimmers = ClearTimeLapsers;
    o.clearContaminationShimmers = ClearContamination;
    o.stepTimeLapseShimmers = TimeLapseTick;
    o.stepContaminationShimmers = ContaminationTick;
    o.drawTimeLapseShimmers = DrawTimeLapse;
    o.drawContaminationShimmers = DrawContamination;
}

void RemoveShimmerStages() {
    OverlayStages& o = OverlayStageTable();
    auto none = [] {};
    o.clearTimeLapseShimmers = none;
    o.clearContaminationShimmers = none;
    o.stepTimeLapseShimmers = none;
    o.stepContaminationShimmers = none;
    o.drawTimeLapseShimmers = none;
    o.drawContaminationShimmers = none;
}

}  // namespace render
