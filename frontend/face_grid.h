// The grid of portraits the between-mission team forms share: a list of face entries, one per map object, laid out
// to fit the panel, each drawn with its selection outline and, for a human, four skill bars and the name. The mouse
// selects (one entry, or several with Shift where the owning form allows it), chooses by double click and, in the
// team selection's two movable panels, drags a face onto the partner panel. The entry the player selects is shown in
// the current unit info panel and handed to the form that owns it. `TFace` draws the portrait being dragged.
// Interface state of this machine. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/dx_control.h"

namespace engine {
class TDXFont;
}

namespace frontend {

// One portrait of a panel. The owning form makes it all zero and fills in the object; the panel writes the cell.
struct TFaceEntry {
    int32_t object = 0;             // the map object's number, 1..2000
    std::array<int32_t, 4> cell{};  // left, top, right, bottom in panel coordinates, written by every Draw
    bool classMayChange = false;    // team selection: the class buttons apply to this character
    bool movable = false;           // team selection: it may move between "selected" and "selectable"
    int32_t points = 0;             // skills-up form: the experience offered, in thirtieths
    int32_t chosenSkill = 0;        // skills-up form: the skill 1..4 the points go to (else the class type)
};

// What a face panel's owning form answers: the entry the player selected, and the entry it edits now (none: no
// entry). The team selection and the skills-up form take the selection; the dragged face reads the current one.
class FaceEntryOwner {
public:
    virtual void SetCurrent(TFaceEntry* entry) = 0;
    virtual TFaceEntry* CurrentEntry() const = 0;

protected:
    ~FaceEntryOwner() = default;
};

// The panel's modes: the objects it holds and the largest portrait the grid may give them.
struct FacePanelMode {
    enum : int32_t { Humans = 1, Vehicles = 2, Buildings = 3 };
};
struct FacePortraitSize {
    int32_t width = 0;
    int32_t height = 0;
};
// The largest portrait of a mode; a mode outside 1..3 takes the humans'.
FacePortraitSize FaceModeMaximum(int32_t mode);

// The room each cell has beyond its portrait, across and down.
inline constexpr int32_t FaceCellExtraWidth = 42;
inline constexpr int32_t FaceCellExtraHeight = 22;
// How far the pointer must move from the press before a drag starts (more than this, in x or in y).
inline constexpr int32_t FaceDragThreshold = 25;
// The text of a character without a name.
inline constexpr int32_t NamelessCharacterText = 708;
// The dragged face's largest portrait.
inline constexpr int32_t DragFaceWidth = 40;
inline constexpr int32_t DragFaceHeight = 50;

// The UI colours the panel reads, in the order of its colour fields, and the colour of the names.
inline constexpr std::array<const char*, 8> FacePanelColourNames = {"SkillsUp aktold",
                                                                    "SkillsUp aktnew",
                                                                    "SkillsUp old",
                                                                    "SkillsUp oldnew",
                                                                    "SkillsUp oldrel",
                                                                    "Teamform select face",
                                                                    "Teamform inactive select face",
                                                                    "Teamform unselected face"};
inline constexpr const char* FaceTextColourName = "Teamform face text";

// The name as a face shows it: shortened while it is wider than `room` and shortening still changes it.
std::u16string FittedFaceName(const engine::TDXFont* font, std::u16string name, int32_t room);

class TFacePanel : public shell::TDXControl {
public:
    // The colours (an unknown one raises), the lists empty, current -1, humans, single selection, no drag.
    void Init() override;
    // Grid, outlines, skill bars, portraits and names.
    void Draw() override;
    // Selection, choice and drag as the drag flag says.
    bool HandleEvent(shell::TDXEvent& event) override;
    // The grid again for the new size.
    void Realign() override;

    // The grid for the entries and the panel's size; current kept inside the list (-1 for an empty one); the
    // current entry selected unless the review form is visible; the panel redrawn.
    void UpdateGrid();
    // The entry's object into the current info panel, and the entry to the visible team selection or skills-up
    // form. Nothing for a negative or unlisted index, an object number outside 1..the high-water mark, or no panel.
    void SelectEntry(int32_t index);
    void SetDragPartner(bool enable, shell::TDXControl* newPartner);

    // The entry under the point (cells hold their left and top edge); -1 for none.
    int32_t EntryAt(int32_t x, int32_t y) const;
    bool IsSelected(int32_t index) const;

    enum Colour : uint8_t {
        ActiveOld = 0,
        ActiveNew,
        OldLevel,
        OldNew,
        OldRelated,
        SelectFace,
        InactiveSelectFace,
        UnselectedFace,
    };

    // The fields, in the order of the definition.
    int32_t current = -1;
    int32_t faceWidth = 0, faceHeight = 0;
    int32_t columns = 0, rows = 0;
    std::vector<std::unique_ptr<TFaceEntry>> entries;
    std::function<void(TFacePanel& panel)> onChoose;
    bool multipleSelection = false;
    std::vector<int32_t> selectedIndices;
    int32_t mode = FacePanelMode::Humans;
    int32_t dragStartX = 0, dragStartY = 0;
    bool dragging = false;
    bool dragEnabled = false;
    shell::TDXControl* partner = nullptr;
    std::array<int32_t, 8> colours{};

protected:
    ~TFacePanel() override = default;

private:
    void DrawEntry(TFaceEntry& entry, int32_t index, int32_t x, int32_t y);
    void DrawSkillBars(TFaceEntry& entry, int32_t x, int32_t y);
    void DrawName(const TFaceEntry& entry, int32_t x, int32_t y);
    int32_t OutlineColour(int32_t index) const;
    shell::TDXControl* DropFace() const;
    void HandleDrag(shell::TDXEvent& event);
    void HandleSelection(shell::TDXEvent& event);
    void ToggleSelected(int32_t index);
};

// The panel's entries in the order every team form sorts them: over every ordered pair of positions (i from first to
// last, j inside from first to last) the entries at i and j change places when the one at i ranks before the one at
// j. The current index follows its entry.
void SortFaceEntries(TFacePanel& panel,
                     const std::function<bool(const TFaceEntry& a, const TFaceEntry& b)>& ranksBefore);

// The portrait dragged out of a panel of the team selection, "DropFace" in that form.
class TFace : public shell::TDXControl {
public:
    void Draw() override;

protected:
    ~TFace() override = default;
};

}  // namespace frontend
