/*
 * Draws a row of hint icons from the shared hint list, shows a hint's text while the mouse rests
 * on its icon, and opens the whole text in a query when the icon is clicked. Drawing and mouse
 * handling both read that list afresh at each call, so an index into it is good only until
 * something changes the list. A left click marks the hint, runs the query, may move the map view
 * to the hint's target and then removes the hint. The desktop image form at the end is separate
 * and shows one picture at a fixed size.
 */
#include "ingame/screen/hint_panel.h"

#include <cmath>

#include "core/text_sources.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/screen/command_panel.h"
#include "platform/clock.h"
#include "shell/dx_canvas.h"
#include "shell/dx_image2.h"
#include "shell/floating_hint.h"
#include "shell/hint_list.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/screen_modes.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"

namespace ingame {
namespace {

constexpr int32_t DesktopImageWidth = 800;
constexpr int32_t DesktopImageHeight = 600;

// The hex a hint's target object stands on, or that of the vehicle or building holding it; false when the object
// is gone or not placed.
bool ObjectHex(int32_t number, int32_t& x, int32_t& y) {
    // For a human inside a container, the holder replaces the object before the placed test, so
    // the holder's state and hex count. The outputs stay untouched when the result is false.
    const world::tmapobject* object = world::ObjectAt(number);
    if (!object) return false;
    if (object->kind == world::ObjectKind::Human) {
        if (const world::tmapobject* holder = static_cast<const world::tclovek*>(object)->container.get())
            object = holder;
    }
    if (!object->placed) return false;
    x = object->x;
    y = object->y;
    return true;
}

}  // namespace

// Speed is in frames per second. A nonzero loop wraps round; zero runs forwards and then
// backwards, showing each end frame twice. With 4 frames the order is 0 1 2 3 3 2 1 0, so step 5
// gives 2 * 4 - 5 - 1 = 2.
int32_t HintFrame(const shell::THintDefinition& slot, uint32_t elapsed) {
    if (slot.speed <= 0 || slot.frameCount <= 0) return 0;
    const int32_t count = slot.frameCount;
    const auto t = static_cast<int64_t>(std::nearbyint(elapsed / (1000.0 / slot.speed)));
    if (slot.loop != 0) return static_cast<int32_t>(t % count);
    auto f = static_cast<int32_t>(t % (2 * count));
    if (f >= count) f = 2 * count - f - 1;
    return f;
}

void THintPanel::Draw() {
    const uint32_t now = platform::GetTickCount();
    // Runs from the last hint to the first, so where icons overlap the lowest index lies on top,
    // the same one HintAt finds first.
    for (size_t n = shell::HintList.size(); n-- > 0;) {
        const shell::THint& hint = shell::HintList[n];
        if (hint.kind < 0 || hint.kind >= static_cast<int32_t>(shell::HintDefinitionSlots)) continue;
        shell::THintDefinition& slot = shell::HintDefinitionTable[static_cast<size_t>(hint.kind)];
        if (!slot.fileName.empty() && !slot.surface) {
            // The picture is loaded at first use and kept in the slot for later hints of this
            // kind. Clearing the name of a missing picture selects the default icon below and
            // saves repeating the lookup at every draw.
            if (core::GamePakHasEntry(engine::ResolveImagePath(slot.fileName))) {
                slot.surface = std::make_unique<engine::TSurf>("HintPanel/HintIcon", this);
                slot.surface->InitImage(slot.fileName);
                slot.surface->colorKey = 255;
            } else {
                slot.fileName.clear();
            }
        }
        if (slot.fileName.empty()) {
            engine::TSurf* bar = shell::MainDisplay.scrollbarImages;
            if (bar && bar->Activate())
                canvas->Draw(bar, hint.place, 0, 0,
                             {DefaultHintIconX, DefaultHintIconY, DefaultHintIconX + HintIconSize,
                              DefaultHintIconY + HintIconSize});
            continue;
        }
        if (!slot.surface || !slot.surface->Activate() || slot.frameCount <= 0) continue;
        // Frames are stacked from top to bottom: a picture 96 high with 4 frames has 24 rows each,
        // and frame 2 takes rows 48 up to 72.
        const int32_t frameHeight = slot.surface->height / slot.frameCount;
        const int32_t f = HintFrame(slot, now - hint.startTime);
        canvas->Draw(slot.surface.get(), hint.place, 0, 0,
                     {0, f * frameHeight, slot.surface->width, (f + 1) * frameHeight});
    }
}

int32_t THintPanel::HintAt(int32_t x, int32_t y) const {
    for (size_t n = 0; n < shell::HintList.size(); ++n) {
        const shell::THint& h = shell::HintList[n];
        // A clicked hint stays in the list while its query runs, but can be neither hovered nor
        // clicked again.
        if (h.clicked) continue;
        if (x >= h.place && x < h.place + HintIconSize && y >= 0 && y < HintIconSize) return static_cast<int32_t>(n);
    }
    return -1;
}

std::u16string THintPanel::HoverText(int32_t n) {
    const shell::THint& hint = shell::HintList[static_cast<size_t>(n)];
    std::u16string line;
    size_t from = 0;
    // Finds the first line that isn't empty: "\rAb\rCd" gives "Ab". The test includes the size
    // itself, so a text ending in a carriage return still ends through the npos break.
    while (from <= hint.text.size()) {
        const size_t end = hint.text.find(u'\r', from);
        line = hint.text.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from);
        if (!line.empty() || end == std::u16string::npos) break;
        from = end + 1;
    }
    if (!world::MultiplayerGame && hint.kind == 0) line = core::GetText(HintKindZeroText) + u" " + line;
    return line;
}

bool THintPanel::HandleEvent(shell::TDXEvent& event) {
    if (event.kind == shell::EventLeftDown || event.kind == shell::EventRightDown) {
        const int32_t n = HintAt(event.x, event.y);
        if (n < 0) return false;
        shell::HideFloatingHint();
        if (shell::WidgetState.hover == this) shell::WidgetState.hover = nullptr;
        if (event.kind != shell::EventLeftDown) return true;
        // A copy, because the query below may change the list and leave a reference dangling.
        shell::THint hint = shell::HintList[static_cast<size_t>(n)];
        shell::HintList[static_cast<size_t>(n)].clicked = true;
        int32_t tx = hint.targetX, ty = hint.targetY;
        // With targetX at -1, targetY holds an object number: (-1, 57) means wherever object 57
        // stands at the time of the click. If it can't be found, both become -1 and the query
        // offers no jump.
        if (tx == -1 && ty != -1) {
            int32_t x = 0, y = 0;
            if (ObjectHex(ty, x, y)) {
                tx = x;
                ty = y;
            } else {
                ty = -1;
            }
        }
        if (tx == -1) {
            ShowQuery(hint.text, QueryOk, true);
        } else if (ShowQuery(hint.text, QueryOkGoTo, false) == 1) {
            const world::ScreenPos at = world::HexToScreen(tx, ty);
            // Centres the view on the target: a target at 2000 with a view 800 wide puts the
            // origin at 1600. The clamp then corrects origins near the map's edge.
            world::ViewOrigin.x = at.x - world::ViewOrigin.width2 / 2;
            world::ViewOrigin.y = at.y - world::ViewOrigin.height2 / 2;
            world::ClampViewToMap();
        }
        // The list may have changed while the query ran: the clicked hint goes by its place in it.
        for (size_t k = 0; k < shell::HintList.size(); ++k) {
            if (shell::HintList[k].clicked && shell::HintList[k].startTime == hint.startTime &&
                shell::HintList[k].text == hint.text) {
                shell::HintList.erase(shell::HintList.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        }
        return true;
    }
    if (event.kind != shell::EventMouseMove) return false;
    const bool inside = event.x >= 0 && event.y >= 0 && event.x < width && event.y < height;
    if (inside)
        shell::WidgetState.hover = this;
    else if (shell::WidgetState.hover == this)
        shell::WidgetState.hover = nullptr;
    if (shell::WidgetState.hover != this) {
        // Forgetting the text makes the next entry into the panel wait for the delayed hint again.
        lastText.clear();
        return false;
    }
    const int32_t n = HintAt(event.x, event.y);
    const std::u16string text = n < 0 ? std::u16string() : HoverText(n);
    // Moving straight from one icon's text to another's shows the new one at once; coming from no
    // text uses the delay.
    const bool shownBefore = !lastText.empty();
    if (text != lastText) shell::HideFloatingHint();
    lastText = text;
    if (!text.empty() && !shell::FloatingHint.Get()) {
        if (shownBefore)
            shell::ShowFloatingHint(this, text);
        else
            shell::ShowDelayedHint(this, text);
    }
    return true;
}

void LayoutHintPanel(THintPanel* panel) {
    // A null panel is accepted and nothing is laid out.
    if (!panel) return;
    const shell::UIParamEntry& e = PanelParam("HintPanel");
    panel->SetBounds(e.x, e.y, e.width, e.height);
}

void TDesktopImg::FormCreate() {
    requiredScreenMode = 1;
    // Must run before ShowImage or HideImage, which use the image without a null test.
    image = Create<shell::TDXImage2>(this, 0, 0, DesktopImageWidth, DesktopImageHeight, "Pozadi");
}

void TDesktopImg::ShowImage(const std::string& pictureName) {
    image->LoadImage(pictureName, -1);
    // Sets the full 800 by 600 bounds again after each load, whatever picture was loaded.
    image->SetBounds(0, 0, DesktopImageWidth, DesktopImageHeight);
    image->Show();
}

void TDesktopImg::HideImage() {
    image->Hide();
}

}  // namespace ingame
