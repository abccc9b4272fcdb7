/*
 * Keeps and draws the strip of resource rows, one row to a pool of the player's side, and answers
 * the mouse on it. RefreshResourcePanel rebuilds pools, rowCount and currentRow from the world's
 * lists and sets the bounds; Draw and HandleEvent then work from those fields, so they show and
 * click the rows of the latest refresh. Pools are kept by number, the position in PoolList plus
 * one, and looked up again at each use, so a slot emptied meanwhile yields null. Row height comes
 * from the background picture and is shared by drawing, clicks and panel size.
 */
#include "ingame/screen/resource_panel.h"

#include <algorithm>
#include <string>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "ingame/input/map_input.h"
#include "ingame/screen/command_panel.h"
#include "shell/dx_canvas.h"
#include "shell/floating_hint.h"
#include "shell/message_loop.h"
#include "shell/ui_tables.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/object_records.h"

namespace ingame {
namespace {

// The order is shared by the figures in Draw and the midpoints in HintAt; index 3 has to stay the
// power column, which Draw tests by number.
constexpr const char* ColumnParams[4] = {"ResourcePanelMaterial1", "ResourcePanelMaterial2", "ResourcePanelMaterial3",
                                         "ResourcePanelEnergy"};

std::u16string Decimal(int32_t v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// The side look of the interface index: 1 the first, 2 the second, 3 the third (0 for the "Alien" index 0).
int32_t Look() {
    // Looks repeat every three indexes: index 4 gives (4 - 1) % 3 + 1 = 1 and index 6 gives 3.
    return engine::InterfaceIndex <= 0 ? 0 : (engine::InterfaceIndex - 1) % 3 + 1;
}

const world::ResourcePool* PoolOf(int32_t number) {
    if (number < 1 || number > static_cast<int32_t>(world::PoolList.size())) return nullptr;
    return world::PoolList[static_cast<size_t>(number - 1)].get();
}

}  // namespace

TResourcePanel::~TResourcePanel() = default;

void TResourcePanel::Init() {
    TDXControl::Init();
    background = std::make_unique<engine::TSurf>("ResourcePanelBk", this);
    background->InitImage(GameScreenPicture("ResourceBar.tga"));
}

void TResourcePanel::Done() {
    background.reset();
    TDXControl::Done();
}

// Zero means no usable picture, and HandleEvent tests for it before dividing. The picture holds
// five rows of equal height, so 100 pixels give 20.
int32_t TResourcePanel::RowHeight() const {
    if (!background || !background->Activate()) return 0;
    return background->height / ResourceBarRow::Count;
}

uint32_t TResourcePanel::FigureColour(bool current) {
    switch (Look()) {
        case 1: return current ? 0x000000 : 0x548F80;  // (84, 143, 128)
        case 2: return 0x00C000;
        default: return 0xC0AA00;
    }
}

void TResourcePanel::Draw() {
    if (!background || !background->Activate()) return;
    const int32_t h = RowHeight(), w = background->width;
    // With rows 20 high, picture row 3 is the source strip from y 60 to 80, copied to y 20 for
    // panel row 1.
    auto row = [&](int32_t at, int32_t pictureRow) {
        canvas->Draw(background.get(), 0, at * h, 0, {0, pictureRow * h, w, pictureRow * h + h});
    };
    if (rowCount == 0) {
        row(0, ResourceBarRow::NoPools);
        return;
    }
    for (int32_t i = 0; i < rowCount; ++i) {
        const bool current = i == currentRow;
        if (i == 0)
            row(i, current ? ResourceBarRow::FirstCurrent : ResourceBarRow::FirstOther);
        else
            row(i, current ? ResourceBarRow::FurtherCurrent : ResourceBarRow::FurtherOther);
    }
    const int32_t screenWidth = engine::DisplayState.screenWidth;
    const char* fontName = screenWidth == 800   ? "Resource Panel 800 Text"
                           : screenWidth == 640 ? "Resource Panel 640 Text"
                                                : "Resource Panel Text";
    int32_t ignored = 0;
    if (engine::TDXFont* font = engine::GetColorFont(fontName, ignored)) canvas->font = font;
    // Unlock below is reached only after a successful Lock; a failed one leaves the row pictures
    // without figures.
    if (!canvas->Lock()) return;
    for (int32_t i = 0; i < rowCount; ++i) {
        const world::ResourcePool* pool = PoolOf(pools[static_cast<size_t>(i)]);
        if (!pool) continue;
        const uint32_t colour = FigureColour(i == currentRow);
        const std::u16string figures[4] = {Decimal(pool->cans), Decimal(pool->oil), Decimal(pool->aldurite),
                                           Decimal(pool->demand) + u"/" + Decimal(pool->supply)};
        for (int32_t c = 0; c < 4; ++c) {
            const shell::UIParamEntry& at = PanelParam(ColumnParams[c]);
            // Only a real shortage turns red: demand 50 with supply 40 does, 40 with 40 keeps the
            // row's colour.
            const uint32_t textColour = c == 3 && pool->supply < pool->demand ? PowerShortRgb : colour;
            canvas->TextOut(at.x, at.y + i * h, static_cast<int32_t>(textColour), -1, 0, figures[c], 0, h, at.width);
        }
    }
    canvas->Unlock();
}

// Splits the panel halfway between neighbouring columns, so the parameters must rise from left to
// right. Columns at 10, 50, 90 and 130 split at 30, 70 and 110, and x 30 already counts as oil.
int32_t TResourcePanel::HintAt(int32_t x) const {
    int32_t xs[4];
    for (int32_t c = 0; c < 4; ++c) xs[c] = PanelParam(ColumnParams[c]).x;
    if (x < (xs[0] + xs[1]) / 2) return ResourceHintCans;
    if (x < (xs[1] + xs[2]) / 2) return ResourceHintOil;
    if (x < (xs[2] + xs[3]) / 2) return ResourceHintAldurite;
    return ResourceHintPower;
}

bool TResourcePanel::HandleEvent(shell::TDXEvent& event) {
    if (event.kind == shell::EventLeftDown || event.kind == shell::EventRightDown) {
        const int32_t h = RowHeight();
        if (h <= 0) return false;
        const int32_t row = event.y / h;
        if (row < 0 || row >= rowCount) return false;
        ClickPoolDepot(pools[static_cast<size_t>(row)], event.shift);
        return true;
    }
    if (event.kind != shell::EventMouseMove) return false;
    const bool inside = event.x >= 0 && event.x < width && event.y > 0 && event.y < height;
    if (inside)
        shell::WidgetState.hover = this;
    else if (shell::WidgetState.hover == this)
        shell::WidgetState.hover = nullptr;
    if (shell::WidgetState.hover != this) {
        // Forgetting the hint here makes the next entry take the delayed path again.
        lastHint = 0;
        return false;
    }
    if (rowCount == 0) return true;
    const int32_t text = HintAt(event.x);
    const bool shownBefore = lastHint != 0;
    if (text != lastHint) shell::HideFloatingHint();
    lastHint = text;
    if (!shell::FloatingHint.Get()) {
        if (shownBefore)
            shell::ShowFloatingHint(this, core::GetText(text));
        else
            shell::ShowDelayedHint(this, core::GetText(text));
    }
    return true;
}

int32_t SelectedPoolNumber() {
    const world::tmapobject* main = world::MainSelectedObject.get();
    if (!main || main->kind != world::ObjectKind::Building) return 0;
    const int32_t base = static_cast<const world::tbuilding*>(main)->baseNumber;
    if (base < 1 || base > static_cast<int32_t>(world::BaseList.size())) return 0;
    const world::BaseRecord* record = world::BaseList[static_cast<size_t>(base - 1)].get();
    if (!record || !record->pool) return 0;
    // The record holds a pointer while the panel keeps numbers, so the pool is found by address
    // and its position plus one returned.
    for (size_t i = 0; i < world::PoolList.size(); ++i)
        if (world::PoolList[i].get() == record->pool) return static_cast<int32_t>(i + 1);
    return 0;
}

void ClickPoolDepot(int32_t poolNumber, uint8_t shift) {
    const world::ResourcePool* pool = PoolOf(poolNumber);
    // Without this return a null pool would match the first base that has none.
    if (!pool) return;
    for (const std::unique_ptr<world::BaseRecord>& base : world::BaseList) {
        if (!base || base->pool != pool) continue;
        if (world::tbuilding* depot = base->depot.get()) FaceClick(depot, shift);
        return;
    }
}

void RefreshResourcePanel(TResourcePanel* panel) {
    if (!panel) return;
    panel->currentRow = -1;
    const int32_t selected = SelectedPoolNumber();
    const world::ResourcePool* selectedPool = selected > 0 ? PoolOf(selected) : nullptr;
    const int32_t before = panel->rowCount;
    int32_t rows = 0;
    for (size_t i = 0; i < world::PoolList.size() && rows < MaxResourceRows; ++i) {
        const world::ResourcePool* pool = world::PoolList[i].get();
        if (!pool || pool->side != world::PlayerSide) continue;
        // rows is still the index this pool is about to take, since it is raised only on the next
        // line.
        if (pool == selectedPool) panel->currentRow = rows;
        panel->pools[static_cast<size_t>(rows++)] = static_cast<int32_t>(i + 1);
    }
    panel->rowCount = rows;
    const int32_t pictureWidth = panel->background && panel->background->Activate() ? panel->background->width : 0;
    const int32_t height = panel->RowHeight() * std::max(1, rows);
    // Compared before SetBounds replaces the old height. Going from one pool to none keeps the
    // height at one row, so the row count is tested too.
    if ((height != panel->height || (rows == 0 && before > 0)) && shell::WidgetState.desktop)
        shell::WidgetState.desktop->Invalidate();
    panel->SetBounds(engine::DisplayState.screenWidth - pictureWidth, 0, pictureWidth, height);
}

}  // namespace ingame
