/*
 * Collects everything drawn over the object layer in one register of pictures, lines, texts and
 * wave paths. InitGameOverlays makes the register; before that, and after FreeGameOverlays, the
 * adders do nothing. Each frame DrawGameOverlays empties it, lets the stages and marks add their
 * items in a set order, then has it save the background and draw. UpdateGameOverlays advances the
 * animations separately from drawing. The view reaches these functions through hooks that
 * InstallOverlayStage fills in.
 */
#include "render/overlay_pass.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/edition.h"
#include "engine/drawing_state.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/object_layer.h"
#include "render/overlay_marks.h"
#include "render/overlay_stages.h"
#include "render/overlay_texts.h"
#include "render/placement_preview.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "world/game_state.h"
#include "world/map_grid.h"

namespace render {

namespace {

// Owned here alone; OverlayRegister hands out a plain pointer that becomes invalid when
// InitGameOverlays replaces the register or FreeGameOverlays drops it.
std::unique_ptr<TRegBack> gRegister;

// Shared test of the picture adders: without a register or a loaded set the item is silently
// dropped, so callers need no test of their own.
bool Usable(const engine::TPicSet* set) {
    return gRegister != nullptr && set != nullptr && set->Loaded();
}

// The register must exist, which each adder checks first. The item comes from the register, is
// filled completely and only then added, so no half-set item enters the list.
template <typename Fill>
void Register(Fill&& fill) {
    TRegBackItem* item = gRegister->NewItem();
    fill(*item);
    gRegister->Add(item);
}

bool OptionOn(int option) {
    return engine::ExtraOptions[static_cast<size_t>(option)] != 0;
}

// Rows and columns are counted from the step back, so the "more" values include it. With a row
// step of 20, y 400, h 600, rowBack 10 and rowMore 15, the first row is 20 - 10 = 10 and the last
// 10 + 30 + 15 = 55. The view itself ends near row 50, leaving 5 rows beyond it.
HexWalkWindow Window(int32_t x, int32_t y, int32_t w, int32_t h, int32_t rowBack, int32_t rowMore, int32_t colBack,
                     int32_t colMore) {
    const core::EditionConstants& e = core::CurrentEdition();
    HexWalkWindow win;
    win.firstRow = y / e.rowStep - rowBack;
    win.lastRow = win.firstRow + h / e.rowStep + rowMore;
    win.columnBase = x / e.columnStep - colBack;
    win.columnSpan = w / e.columnStep + colMore;
    return win;
}

}  // namespace

TRegBack* OverlayRegister() {
    return gRegister.get();
}

void OverlayAddPic(int32_t x, int32_t y, const engine::TPicSet* set, int32_t frame, const uint16_t* palette) {
    if (!Usable(set)) return;
    Register([&](TRegBackItem& i) { i.SetPic(x, y, static_cast<uint16_t>(frame), set, palette); });
}

// The only picture adder that passes a depth with the item; the others give the register no depth
// value.
void OverlayAddPicZ(int32_t x, int32_t y, int32_t depth, const engine::TPicSet* set, int32_t frame,
                    const uint16_t* palette) {
    if (!Usable(set)) return;
    Register([&](TRegBackItem& i) { i.SetPicZ(x, y, static_cast<uint16_t>(frame), set, palette, depth); });
}

void OverlayAddPicOpaque(int32_t x, int32_t y, const engine::TPicSet* set, int32_t frame) {
    if (!Usable(set)) return;
    Register([&](TRegBackItem& i) { i.SetPicOpaque(x, y, static_cast<uint16_t>(frame), set); });
}

void OverlayAddPicX(int32_t x, int32_t y, const engine::TPicSet* set, int32_t frame, const uint16_t* palette) {
    if (!Usable(set)) return;
    Register([&](TRegBackItem& i) { i.SetPicX(x, y, static_cast<uint16_t>(frame), set, palette); });
}

void OverlayAddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
    // A line between equal points is dropped, which happens when a path names the same hex twice
    // in a row.
    if (gRegister == nullptr || (x1 == x2 && y1 == y2)) return;
    Register([&](TRegBackItem& i) { i.SetLine(x1, y1, x2, y2, colour); });
}

void OverlayAddText(int32_t x, int32_t y, uint16_t colour, std::u16string_view text) {
    if (gRegister == nullptr || text.empty()) return;
    Register([&](TRegBackItem& i) { i.SetText(x, y, text, colour); });
}

void OverlayAddPath(int32_t wave) {
    if (gRegister == nullptr) return;
    // The wave's rectangle comes from the stage table, and a wave without one adds nothing.
    const core::Rectangle rect = OverlayStageTable().waveRect(wave);
    if (core::IsNoneRect(rect)) return;
    Register([&](TRegBackItem& i) { i.SetPath(wave, rect); });
}

// Running it again replaces the meters and the register, and with the register all items it held.
// The effect lists are cleared as well, so the first frame starts without leftovers.
void InitGameOverlays() {
    FrameMeters& m = Meters();
    m.graphics = std::make_unique<engine::TMeter>(150, 50, 5);
    m.gameTick = std::make_unique<engine::TMeter>(150, 50, 5);
    m.display = std::make_unique<engine::TMeter>(150, 50, 5);
    m.gameTick->SetSeriesColour(0, engine::RGBToPixel(255, 255, 255));
    m.gameTick->SetSeriesColour(1, engine::RGBToPixel(0, 180, 20));
    m.gameTick->SetSeriesColour(2, engine::RGBToPixel(210, 20, 100));
    m.gameTick->SetSeriesColour(3, engine::RGBToPixel(0, 100, 250));
    // The meter layers draw these from now on, never the ones they replaced.
    CurrentOverlayTextLayers().ShowMeterLayers(!MetersHidden);
    gRegister = std::make_unique<TRegBack>();
    OverlayStages& s = OverlayStageTable();
    s.loadLaserPictures();
    s.clearTimeLapseShimmers();
    s.clearContaminationShimmers();
    s.clearLinkLines();
    s.clearWarpEffects();
    s.setUpBirds();
}

// The birds need the map's pixel bounds, so the map should be in place before this runs; without
// one they are started with NoneRect.
void StartGameOverlays() {
    OverlayStages& s = OverlayStageTable();
    s.clearWaves();
    const core::Rectangle bounds = world::MapGrid != nullptr ? world::MapGrid->pixelBounds : core::NoneRect;
    s.startBirds(bounds);
}

// Empties the effects listed here but keeps the register and its items, which ClearGameOverlays
// handles. Waves are not touched; StartGameOverlays clears them.
void ResetGameOverlays() {
    OverlayStages& s = OverlayStageTable();
    s.clearLasers();
    s.clearTimeLapseShimmers();
    s.clearContaminationShimmers();
    s.clearLinkLines();
    s.clearWarpEffects();
    s.clearBirds();
    s.clearShots();
}

void ClearGameOverlays() {
    if (gRegister) gRegister->Clear();
}

void RestoreGameOverlays() {
    if (gRegister) gRegister->RestoreBackground();
}

// Moves the animations on without registering or drawing anything. Waves and birds are tested
// against the same options as in DrawGameOverlays, so while switched off they are neither moved
// nor drawn.
void UpdateGameOverlays() {
    OverlayStages& s = OverlayStageTable();
    if (OptionOn(engine::EoWaterAnimations)) s.stepWaves();
    s.stepExplosions();
    s.stepShots();
    s.stepLasers();
    s.stepTimeLapseShimmers();
    s.stepContaminationShimmers();
    s.stepLinkLines();
    s.stepWarpEffects();
    if (OptionOn(engine::EoBirds)) s.stepBirds();
}

void DrawGameOverlays() {
    OverlayStages& s = OverlayStageTable();
    engine::TLayer* layer = ObjectLayer();
    // 1, 2, 3
    CurrentOverlayTextLayers().ShowMeterLayers(!MetersHidden);
    // The meter layers are switched before this test, so they follow MetersHidden even when there
    // is no register or object layer.
    if (gRegister == nullptr || layer == nullptr) return;
    // Last frame's items must go before any stage adds new ones, and the layer is set each time
    // because RecreateObjectLayer may have replaced it.
    gRegister->Clear();
    gRegister->SetLayer(layer);
    engine::RedrawRectGroups(layer);
    const world::ViewState& v = world::ViewOrigin;
    // 4
    if (OptionOn(engine::EoWaterAnimations)) s.drawWaves();
    // 5
    // One walk over the hexes serves both windows: the objects of the second are kept for their turn below.
    static std::vector<world::tmapobject*> marked;
    // The static vector keeps its memory between frames, but its pointers are last frame's and may
    // name objects that are gone. WalkHexWindows only appends, so it must be emptied here.
    marked.clear();
    WalkHexWindows(FirstWalkWindow(v.x, v.y, ViewWidth, ViewHeight), SecondWalkWindow(v.x, v.y, ViewWidth, ViewHeight),
                   marked, [&s](world::tmapobject& object) {
                       s.detectionLogo(object);
                       // Humans have no branch here: in this walk they get only the detection
                       // logo, and their marks follow in the later loop.
                       if (auto* vehicle = world::As<world::tvehicle>(&object)) {
                           s.vehicleFire(*vehicle);
                           s.smokePuffs(*vehicle);
                       } else if (auto* building = world::As<world::tbuilding>(&object)) {
                           s.buildingAnimParts(*building);
                       }
                   });
    // 6
    s.drawLasers();
    s.drawLinkLines();
    s.drawShots();
    s.drawExplosions();
    s.drawTimeLapseShimmers();
    s.drawContaminationShimmers();
    s.drawWarpEffects();
    // 7, 8
    DrawMapAreas();
    if (OptionOn(engine::EoBirds)) s.drawBirds();
    // 9
    s.drawClickMarkers();
    DrawMapMarkers();
    DrawOrderPath();
    if (engine::PlacementPreview.state != 0) DrawPlacementPreview();
    DrawSpeakerFace();
    DrawDialogueTexts();
    DrawMessageTexts();
    // The marks wait until the map areas, markers, order path and texts are registered; adding
    // them during the walk would put them ahead of all those.
    for (world::tmapobject* marks : marked) {
        world::tmapobject& object = *marks;
        if (auto* human = world::As<world::tclovek>(&object))
            s.humanMarks(*human);
        else if (auto* vehicle = world::As<world::tvehicle>(&object))
            s.vehicleMarks(*vehicle);
        else if (auto* building = world::As<world::tbuilding>(&object))
            s.buildingMarks(*building);
    }
    DrawClickLetters();
    // 10, 11
    s.drawSelectionBox();
    // The background has to be saved once all items are known and before any is drawn, otherwise
    // RestoreGameOverlays would bring back pixels that already contain overlays.
    gRegister->SaveBackground();
    gRegister->DrawItems();
}

// The window for logos, fire, smoke and building parts: it starts 10 rows and columns before the
// view and ends about 15 - 10 = 5 after it.
HexWalkWindow FirstWalkWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
    return Window(x, y, w, h, 10, 15, 10, 15);
}

// The window for the marks: 2 rows before the view and about 11 after it, 5 columns before and
// about 4 after. It is not a mere shrinking of the first, since it reaches further down.
HexWalkWindow SecondWalkWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
    return Window(x, y, w, h, 2, 13, 5, 9);
}

// Visits row by row with rising columns, both ends included. Hexes off the map are skipped, so a
// window may start at negative rows. A cell counts only if it has an occupant and bit 2 of its
// drawBits is set.
void WalkHexes(const HexWalkWindow& window, const std::function<void(world::tmapobject& object)>& visit) {
    if (world::MapGrid == nullptr) return;
    for (int32_t row = window.firstRow; row <= window.lastRow; ++row) {
        const int32_t first = window.FirstColumn(row);
        for (int32_t column = first; column <= first + window.columnSpan; ++column) {
            if (!world::IsHexOnMap(column, row)) continue;
            const world::tmapcell& cell = world::MapCell(column, row);
            if (cell.occupant != nullptr && (cell.drawBits & 2) != 0) visit(*cell.occupant);
        }
    }
}

// Gives each window the same objects in the same order as its own WalkHexes would, reading each
// cell once. Objects of the first window are visited during the walk, those of the second are
// appended to `inSecond`; an object in both gets both. Nothing removes duplicates if several
// matching cells name one occupant.
void WalkHexWindows(const HexWalkWindow& first, const HexWalkWindow& second, std::vector<world::tmapobject*>& inSecond,
                    const std::function<void(world::tmapobject& object)>& visitFirst) {
    if (world::MapGrid == nullptr) return;
    // The first column depends on the row, so membership has to be worked out per row and not
    // against a fixed rectangle.
    auto holds = [](const HexWalkWindow& w, int32_t column, int32_t row) {
        const int32_t from = w.FirstColumn(row);
        return row >= w.firstRow && row <= w.lastRow && column >= from && column <= from + w.columnSpan;
    };
    for (int32_t row = std::min(first.firstRow, second.firstRow); row <= std::max(first.lastRow, second.lastRow);
         ++row) {
        // Each row spans from the leftmost start to the rightmost end of both windows. That may
        // include cells belonging to neither, which `holds` rejects below.
        const int32_t from = std::min(first.FirstColumn(row), second.FirstColumn(row));
        const int32_t to =
            std::max(first.FirstColumn(row) + first.columnSpan, second.FirstColumn(row) + second.columnSpan);
        for (int32_t column = from; column <= to; ++column) {
            if (!world::IsHexOnMap(column, row)) continue;
            const world::tmapcell& cell = world::MapCell(column, row);
            if (cell.occupant == nullptr || (cell.drawBits & 2) == 0) continue;
            if (holds(first, column, row)) visitFirst(*cell.occupant);
            if (holds(second, column, row)) inSecond.push_back(cell.occupant);
        }
    }
}

// The result is not clipped: a hex at map pixel (1300, 700) with the view origin at (1000, 800)
// gives (300, -100), above the view.
world::ScreenPos HexInView(int32_t x, int32_t y) {
    const world::ScreenPos p = world::HexToScreen(x, y);
    return {p.x - world::ViewOrigin.x, p.y - world::ViewOrigin.y};
}

void InstallOverlayStage() {
    ViewStageHooks& s = ViewStages();
    s.initGameOverlays = InitGameOverlays;
    s.startGameOverlays = StartGameOverlays;
    s.resetGameOverlays = ResetGameOverlays;
    s.clearGameOverlays = ClearGameOverlays;
    s.restoreGameOverlays = RestoreGameOverlays;
    s.drawGameOverlays = DrawGameOverlays;
    s.updateGameOverlays = UpdateGameOverlays;
}

// Puts back only the seven hooks that InstallOverlayStage sets, so hooks filled in by other stages
// stay as they are.
void UninstallOverlayStage() {
    const ViewStageHooks neutral = NeutralViewStages();
    ViewStageHooks& s = ViewStages();
    s.initGameOverlays = neutral.initGameOverlays;
    s.startGameOverlays = neutral.startGameOverlays;
    s.resetGameOverlays = neutral.resetGameOverlays;
    s.clearGameOverlays = neutral.clearGameOverlays;
    s.restoreGameOverlays = neutral.restoreGameOverlays;
    s.drawGameOverlays = neutral.drawGameOverlays;
    s.updateGameOverlays = neutral.updateGameOverlays;
}

void FreeGameOverlays() {
    // From here on the adders, ClearGameOverlays and RestoreGameOverlays find no register and
    // return at once, so hooks that are still installed can call them.
    gRegister.reset();
    // The meter layers let go of the meters before they go.
    Meters() = FrameMeters();
    CurrentOverlayTextLayers().ShowMeterLayers(false);
    FreePlacementPictures();
}

}  // namespace render
