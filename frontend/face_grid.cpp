/*
 * Lays out, draws and handles the mouse for a panel of portraits. UpdateGrid turns the entry count
 * and panel size into columns, rows and a portrait size; Draw uses these and writes each entry's
 * cell, which the mouse code then hit-tests. After entries or the mode change, UpdateGrid has to
 * run before the next drawing, as Draw takes its rows and columns from it. A hit goes through
 * SelectEntry to the info panel and the owning forms, and onChoose reports a choice or a drop.
 * WidgetState.hover marks the panel that holds the mouse between press and release.
 */
#include "frontend/face_grid.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/text_table.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "frontend/between_mission_cells.h"
#include "frontend/unit_info_panel.h"
#include "ingame/input/selection.h"
#include "shell/dx_canvas.h"
#include "shell/face_pictures.h"
#include "shell/key_to_char.h"
#include "shell/screen_modes.h"
#include "shell/ui_tables.h"
#include "world/character_names.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/skills.h"

namespace frontend {

using shell::WidgetState;

namespace {

constexpr int32_t FaceSkills = 4;
constexpr int32_t MaxFaceBarStep = 6;
// Segments are 3 wide and start every 4 pixels, which leaves a one-pixel gap between levels.
constexpr int32_t FaceSegmentWidth = 3;
constexpr int32_t FaceSegmentStep = 4;

// Null for a form that is hidden or does not implement FaceEntryOwner, so callers need only one
// test.
FaceEntryOwner* FaceOwnerOf(const shell::ControlHandle<shell::TDXForm>& form) {
    return FormShown(form) ? dynamic_cast<FaceEntryOwner*>(form.Get()) : nullptr;
}

}  // namespace

FacePortraitSize FaceModeMaximum(int32_t mode) {
    switch (mode) {
        case FacePanelMode::Vehicles: return {80, 64};
        case FacePanelMode::Buildings: return {64, 64};
        default: return {52, 65};
    }
}

// The result can still be wider than the room: the loop ends when ShortenName returns its input
// unchanged, which also keeps it from running for ever. Without a font nothing can be measured and
// the name comes back whole.
std::u16string FittedFaceName(const engine::TDXFont* font, std::u16string name, int32_t room) {
    if (font == nullptr) return name;
    while (font->TextWidth(name) > room) {
        std::u16string shorter = world::ShortenName(name);
        if (shorter == name) break;
        name = std::move(shorter);
    }
    return name;
}

void TFacePanel::Init() {
    TDXControl::Init();
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = shell::GetUIColor(FacePanelColourNames[i]);
    entries.clear();
    selectedIndices.clear();
    current = -1;
    multipleSelection = false;
    mode = FacePanelMode::Humans;
    dragging = false;
    dragEnabled = false;
    partner = nullptr;
}

void TFacePanel::Realign() {
    UpdateGrid();
}

void TFacePanel::UpdateGrid() {
    const FacePortraitSize maximum = FaceModeMaximum(mode);
    const int32_t count = static_cast<int32_t>(entries.size());
    // The height comes before the width in both pairs here, the reverse of FacePortraitSize. All
    // are plain integers, so a swapped pair would compile without complaint.
    const shell::FaceGrid grid = shell::LayoutFaceGrid(count, width, height, FaceCellExtraHeight, FaceCellExtraWidth,
                                                       maximum.height, maximum.width);
    faceWidth = grid.cellWidth;
    faceHeight = grid.cellHeight;
    columns = grid.columns;
    rows = grid.rows;
    // The empty list is handled apart because std::clamp needs a lower bound no greater than the
    // upper one. With entries present a current of -1 becomes 0, so the first face gets selected;
    // a current of 7 in a list of 5 becomes 4.
    current = count == 0 ? -1 : std::clamp(current, 0, count - 1);
    if (!FormShown(BetweenMissionForms.review)) SelectEntry(current);
    Invalidate();
}

// Shows an entry without making it current: callers set `current` themselves. The info panel is
// tested before the owners are told, so with no current info panel the forms hear nothing of the
// selection either.
void TFacePanel::SelectEntry(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
    TFaceEntry* entry = entries[static_cast<size_t>(index)].get();
    if (entry->object < 0 || entry->object > world::ObjectCount()) return;
    TInfo* info = CurrentInfoPanel.Get();
    if (info == nullptr) return;
    info->shownObject = world::ObjectAt(entry->object);
    info->ResetLayout();
    if (FaceEntryOwner* team = FaceOwnerOf(BetweenMissionForms.teamSelection)) team->SetCurrent(entry);
    if (FaceEntryOwner* skills = FaceOwnerOf(BetweenMissionForms.skillsUp)) skills->SetCurrent(entry);
}

void TFacePanel::SetDragPartner(bool enable, shell::TDXControl* newPartner) {
    dragEnabled = enable;
    partner = newPartner;
}

// Relies on the cells of the last Draw. An entry not drawn yet has an all-zero cell, which
// contains no point. Right and bottom edges are excluded, so a point on the border of two cells
// belongs to just one.
int32_t TFacePanel::EntryAt(int32_t x, int32_t y) const {
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::array<int32_t, 4>& c = entries[i]->cell;
        if (x >= c[0] && y >= c[1] && x < c[2] && y < c[3]) return static_cast<int32_t>(i);
    }
    return -1;
}

bool TFacePanel::IsSelected(int32_t index) const {
    return std::find(selectedIndices.begin(), selectedIndices.end(), index) != selectedIndices.end();
}

// --- drawing ---

int32_t TFacePanel::OutlineColour(int32_t index) const {
    // With multiple selection the outline follows the selected list alone, and neither `current`
    // nor the focus matters.
    if (multipleSelection) return colours[IsSelected(index) ? SelectFace : UnselectedFace];
    if (index != current) return colours[UnselectedFace];
    return colours[WidgetState.focus == this ? SelectFace : InactiveSelectFace];
}

void TFacePanel::Draw() {
    const int32_t count = static_cast<int32_t>(entries.size());
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t index = r * columns + c;
            if (index >= count) return;
            const int32_t x = (faceWidth + FaceCellExtraWidth) * c, y = (faceHeight + FaceCellExtraHeight) * r;
            TFaceEntry& entry = *entries[static_cast<size_t>(index)];
            // Written before the entry is drawn, so a face whose object is gone still has a place.
            // With a 52 by 65 portrait a cell is 94 by 87, and the entry in column 2, row 1 gets
            // {188, 87, 282, 174}.
            entry.cell = {x, y, x + faceWidth + FaceCellExtraWidth, y + faceHeight + FaceCellExtraHeight};
            DrawEntry(entry, index, x, y);
        }
    }
}

void TFacePanel::DrawEntry(TFaceEntry& entry, int32_t index, int32_t x, int32_t y) {
    world::tmapobject* object = world::ObjectAt(entry.object);
    // The entry outlived its map object. Nothing is drawn for it, and the visible review form is
    // asked through the flag to rebuild its lists.
    if (object == nullptr) {
        if (FormShown(BetweenMissionForms.review)) ReviewRebuildRequest = true;
        return;
    }
    const int32_t outline = OutlineColour(index);
    // The frame starts one pixel in and is two larger than the portrait, which is drawn at +2, so
    // it runs just outside the picture. A colour of -1 means no frame.
    if (outline != -1) canvas->Rectangle(x + 1, y + 1, outline, 1, faceWidth + 2, faceHeight + 2);
    const bool humans = mode == FacePanelMode::Humans;
    if (humans) DrawSkillBars(entry, x, y);
    if (shell::FacePicture* face = shell::FacePictureOf(entry.object)) {
        // An empty source marks a picture not loaded yet, so loading waits until the face is first
        // drawn.
        if (face->source.empty()) shell::LoadObjectFace(entry.object);
        const engine::TLayer view = shell::GetFaceImage(*face, faceWidth, faceHeight);
        if (view.pixels != nullptr && canvas->Lock()) {
            canvas->DrawBitmap(&view, x + 2, y + 2, 0, {0, 0, view.width, view.height});
            canvas->Unlock();
        }
    }
    if (humans) DrawName(entry, x, y);
}

void TFacePanel::DrawSkillBars(TFaceEntry& entry, int32_t x, int32_t y) {
    const world::tclovek* human = world::As<world::tclovek>(world::ObjectAt(entry.object));
    if (human == nullptr) return;
    const bool skillsUp = FormShown(BetweenMissionForms.skillsUp);
    // Outside the skills-up form the highlighted row is the character's class, set again at every
    // drawing; in that form the player's choice must be left alone.
    if (!skillsUp) entry.chosenSkill = world::HumanClassType(human);
    world::SkillPreview chosen;
    if (skillsUp) chosen = world::PreviewSkillGain(*human, entry.chosenSkill, entry.points);
    // Rows are a quarter of the portrait height but at most 6 pixels: a height of 65 gives 6, a
    // height of 20 gives 5.
    const int32_t step = std::min(faceHeight / 4, MaxFaceBarStep);
    for (int32_t k = 1; k <= FaceSkills; ++k) {
        // c is the present level, a the level when the points go to the chosen skill, and b the
        // level when they go to skill k itself. In a row that is not chosen, c = 3, a = 4 and b =
        // 6 paint segments 1 to 3 as OldLevel, 4 as OldNew, and 5 and 6 as OldRelated.
        const int32_t c = human->skillLevel[k];
        const int32_t a = skillsUp ? chosen.level[k] : 0;
        const int32_t b = skillsUp ? world::PreviewSkillGain(*human, k, entry.points).level[k] : 0;
        const int32_t most = std::max({a, b, c});
        const bool chosenRow = k == entry.chosenSkill;
        for (int32_t j = 1; j <= most; ++j) {
            // The later rule wins: the present level over the gains.
            int32_t colour = -1;
            if (chosenRow) {
                if (j <= b) colour = colours[ActiveNew];
                if (j <= c) colour = colours[ActiveOld];
            } else {
                if (j <= b) colour = colours[OldRelated];
                if (j <= a) colour = colours[OldNew];
                if (j <= c) colour = colours[OldLevel];
            }
            if (colour == -1) continue;
            // For a portrait 52 wide and a step of 6, level 3 of skill 2 lands at x + 64, y + 8,
            // and is 3 by 5 pixels.
            canvas->FillRect(x + faceWidth + 4 + (j - 1) * FaceSegmentStep, y + 2 + (k - 1) * step, colour,
                             FaceSegmentWidth, step - 1);
        }
    }
}

void TFacePanel::DrawName(const TFaceEntry& entry, int32_t x, int32_t y) {
    const world::tclovek* human = world::As<world::tclovek>(world::ObjectAt(entry.object));
    if (human == nullptr) return;
    std::u16string text = world::CharacterDisplayName(human->name.str());
    if (text.empty()) text = core::GetText(NamelessCharacterText);
    int32_t colour = 0;
    engine::TDXFont* font = engine::GetColorFont(FaceTextColourName, colour);
    // The name may use the whole cell width, under the skill bars too, and is centred in the
    // 22-pixel strip below the portrait: a line height of 12 puts it 5 pixels down.
    const int32_t room = faceWidth + FaceCellExtraWidth;
    text = FittedFaceName(font, std::move(text), room);
    const int32_t lineHeight = font != nullptr ? font->lineHeight : 0;
    if (!canvas->Lock()) return;
    canvas->font = font;
    canvas->TextOut(x + 1, y + faceHeight + (FaceCellExtraHeight - lineHeight) / 2, colour, colour, 0, text, 0, 0,
                    room - 1);
    canvas->Unlock();
}

// --- the mouse ---

shell::TDXControl* TFacePanel::DropFace() const {
    // The dragged face is looked up by name among the panel's siblings; without one a drag shows
    // nothing and cannot drop.
    if (parent == nullptr) return nullptr;
    for (shell::TDXControl* child : parent->children)
        if (child->name == "DropFace") return child;
    return nullptr;
}

bool TFacePanel::HandleEvent(shell::TDXEvent& event) {
    const bool result = TDXControl::HandleEvent(event);
    if (!event.isMouse) return result;
    if (dragEnabled)
        HandleDrag(event);
    else
        HandleSelection(event);
    return result;
}

void TFacePanel::HandleDrag(shell::TDXEvent& event) {
    const int32_t x = event.x, y = event.y;
    if (event.kind == shell::EventLeftDown) {
        // The press point is kept because the drag threshold is measured from it, not from the
        // previous move.
        dragStartX = x;
        dragStartY = y;
        if (WidgetState.focus != this) {
            SelectEntry(current);
            SetFocus(this);
        }
        const int32_t hit = EntryAt(x, y);
        if (hit >= 0) {
            current = hit;
            SelectEntry(hit);
            // Returning here skips the capture below, so the moves after a double click start no
            // drag.
            if ((event.shift & shell::DoubleClicked) != 0 && onChoose) {
                onChoose(*this);
                return;
            }
        }
        // Taking the hover lets later moves count as a drag. A press beside the faces leaves
        // `current` as it was, so the capture then concerns the entry selected before.
        if (current != -1) WidgetState.hover = this;
        return;
    }
    if (event.kind == shell::EventMouseMove && WidgetState.hover == this) {
        shell::TDXControl* drop = DropFace();
        if (!dragging &&
            (std::abs(x - dragStartX) > FaceDragThreshold || std::abs(y - dragStartY) > FaceDragThreshold)) {
            if (drop != nullptr) drop->Show();
            dragging = true;
        }
        if (dragging && drop != nullptr) {
            // The event is in panel coordinates and the face is placed in the parent's, so the
            // position goes through the screen: panel at 300, parent at 100 and x = 40 give 240.
            drop->SetBounds(ScreenLeft() + x - parent->ScreenLeft(), ScreenTop() + y - parent->ScreenTop(), drop->width,
                            drop->height);
        }
        return;
    }
    if (event.kind == shell::EventLeftUp) {
        shell::TDXControl* drop = DropFace();
        // The face's top left corner, which follows the pointer, must lie inside the partner. The
        // callback runs before the drag state is cleared, so `dragging` is still true in it.
        if (dragging && drop != nullptr && partner != nullptr && onChoose &&
            shell::PtInBounds(drop->ScreenLeft(), drop->ScreenTop(), partner->ScreenLeft(), partner->ScreenTop(),
                              partner->width, partner->height))
            onChoose(*this);
        if (drop != nullptr) drop->Hide();
        dragging = false;
        if (WidgetState.hover == this) WidgetState.hover = nullptr;
    }
}

void TFacePanel::ToggleSelected(int32_t index) {
    const auto found = std::find(selectedIndices.begin(), selectedIndices.end(), index);
    if (found != selectedIndices.end())
        selectedIndices.erase(found);
    else
        selectedIndices.push_back(index);
}

void TFacePanel::HandleSelection(shell::TDXEvent& event) {
    const bool press = event.kind == shell::EventLeftDown || event.kind == shell::EventRightDown;
    const bool captured = WidgetState.hover == this;
    if (press || (event.kind == shell::EventMouseMove && captured)) {
        WidgetState.hover = this;
        // Read before SetFocus, which would otherwise make the answer true every time.
        const bool wasFocused = WidgetState.focus == this;
        if (!wasFocused) SetFocus(this);
        const bool shift = (event.shift & shell::ShiftHeld) != 0;
        const bool review = FormShown(BetweenMissionForms.review);
        bool hitAny = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::array<int32_t, 4>& c = entries[i]->cell;
            if (!(event.x >= c[0] && event.y >= c[1] && event.x < c[2] && event.y < c[3])) continue;
            hitAny = true;
            const int32_t index = static_cast<int32_t>(i);
            // Moves arrive repeatedly over one face; without this test each would toggle it again
            // while Shift is held. A press that brings the focus still goes through, even on the
            // current face.
            if (index == current && wasFocused) continue;
            current = index;
            world::tmapobject* object = world::ObjectAt(entries[i]->object);
            if (shift) {
                ToggleSelected(index);
                // In the review form the click also selects the object in the game, with the same
                // Shift meaning as in the panel.
                if (review && object != nullptr) ingame::ClickSelect(object, shell::ShiftHeld, true);
            } else {
                selectedIndices = {index};
                if (review && object != nullptr) ingame::ClickSelect(object, 0, true);
            }
            SelectEntry(current);
        }
        // Pressing or moving beside the faces clears the whole selection, with or without Shift.
        if (!hitAny) {
            selectedIndices.clear();
            current = -1;
        }
        // This also runs for a double click that hit no face, so the callback must accept a
        // `current` of -1.
        if (press && (event.shift & shell::DoubleClicked) != 0 && onChoose) onChoose(*this);
        return;
    }
    if ((event.kind == shell::EventLeftUp || event.kind == shell::EventRightUp) && captured) {
        WidgetState.hover = nullptr;
        Invalidate();
    }
}

void SortFaceEntries(TFacePanel& panel,
                     const std::function<bool(const TFaceEntry& a, const TFaceEntry& b)>& ranksBefore) {
    std::vector<std::unique_ptr<TFaceEntry>>& entries = panel.entries;
    const int32_t count = static_cast<int32_t>(entries.size());
    // The full inner loop is intended: the first pass brings the entry that ranks last to the
    // front, and each later pass inserts one more into the sorted part. With smaller numbers
    // ranking first, 3 1 2 becomes 1 3 2 and then 1 2 3. Only the owning pointers move, so a
    // TFaceEntry pointer held by a form stays valid.
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = 0; j < count; ++j) {
            if (!ranksBefore(*entries[static_cast<size_t>(i)], *entries[static_cast<size_t>(j)])) continue;
            std::swap(entries[static_cast<size_t>(i)], entries[static_cast<size_t>(j)]);
            // Both directions are tested, since the current entry may be on either side of the
            // exchange.
            if (panel.current == i)
                panel.current = j;
            else if (panel.current == j)
                panel.current = i;
        }
    }
}

void TFace::Draw() {
    shell::TDXForm* team = BetweenMissionForms.teamSelection.Get();
    // The cast of a null form gives null, so a missing team selection ends at the entry test, and
    // `team` is valid below it.
    const FaceEntryOwner* owner = dynamic_cast<const FaceEntryOwner*>(team);
    const TFaceEntry* entry = owner != nullptr ? owner->CurrentEntry() : nullptr;
    if (entry == nullptr) return;
    if (shell::FacePicture* face = shell::FacePictureOf(entry->object)) {
        if (face->source.empty()) shell::LoadObjectFace(entry->object);
        const engine::TLayer view = shell::GetFaceImage(*face, DragFaceWidth, DragFaceHeight);
        if (view.pixels != nullptr && canvas->Lock()) {
            canvas->DrawBitmap(&view, 0, 0, 0, {0, 0, view.width, view.height});
            canvas->Unlock();
        }
        // The control shrinks or grows to the picture's real size, keeping the position that the
        // drag gave it.
        SetBounds(left, top, view.width, view.height);
    }
    // The desktop is drawn again, so that the moving picture leaves no trail.
    if (team->parent != nullptr) team->parent->Invalidate();
}

}  // namespace frontend
