/*
 * Lets the player build a team by moving faces between a selectable and a selected panel, within
 * limits on size and class. The panels own the entries: AddCharacter fills them after FormCreate,
 * MoveFace passes an entry across, and PanelObjects reads out the result. currentEntry only points
 * at one of those entries, so Clear drops it before the lists. Hiring, removing, a change of class
 * and a new current face all lead to Validate, which rewrites the message labels, and OK closes
 * the form only while the first of them is empty.
 */
#include "frontend/team_form.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "frontend/between_mission_cells.h"
#include "frontend/unit_info_panel.h"
#include "gameflow/game_tick.h"
#include "ingame/dialogs/query_dialog.h"
#include "platform/text.h"
#include "shell/floating_hint.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"
#include "shell/ui_templates.h"
#include "simulation/class_change.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_display_names.h"

namespace frontend {

namespace {

// The text styles: the caption centred and word-wrapped, the hint and the two panel labels, the messages.
constexpr uint16_t TeamCaptionStyle = 20;
constexpr uint16_t TeamLabelStyle = 16;
constexpr uint16_t TeamMessageStyle = 4;
// The end of the game the confirmed cancel asks for: the game is left.
constexpr int32_t LeaveGameEnd = -4;
constexpr int32_t TeamSkills = 4;

// The texts of the broken limits.
constexpr int32_t TeamExactText = 728;     // maximum
constexpr int32_t TeamRangeText = 729;     // minimum, maximum
constexpr int32_t TeamTooFewText = 721;    // minimum
constexpr int32_t TeamTooManyText = 722;   // maximum
constexpr int32_t ClassExactText = 727;    // minimum, class name
constexpr int32_t ClassNoneText = 726;     // class name
constexpr int32_t ClassRangeText = 725;    // minimum, maximum, class name
constexpr int32_t ClassTooFewText = 723;   // minimum, class name
constexpr int32_t ClassTooManyText = 724;  // maximum, class name

shell::TDXLabel* MakeTeamLabel(shell::TDXControl* parent, const std::string& labelName) {
    auto* label = shell::TDXControl::Create<shell::TDXLabel>(parent, 0, 0, 0, 0, labelName);
    label->autoColor = false;
    return label;
}

std::u16string Number(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Entry k of the people names; a class past the list has no name.
std::u16string ClassName(int32_t k) {
    if (k < 0 || k > world::MaxPeopleName) return {};
    return world::PeopleNames[static_cast<size_t>(k)];
}

const world::tclovek* HumanOf(const TFaceEntry& entry) {
    return world::As<world::tclovek>(world::ObjectAt(entry.object));
}

// A number that holds no human counts as level 0, so the sums and comparisons of skills need no
// check of their own.
int32_t SkillOf(const TFaceEntry& entry, int32_t k) {
    const world::tclovek* human = HumanOf(entry);
    return human != nullptr ? human->skillLevel[k] : 0;
}

// A text number with the values for its %s marks, in the order in which the text expects them.
// Text 0 means that the limit is kept.
struct Message {
    int32_t text = 0;
    std::vector<std::u16string> values;
};

// The team size's one message, if any; count is the removable members.
Message TeamSizeMessage(int32_t count, int32_t minimum, int32_t maximum) {
    // Equal limits are taken first, so a team of exactly 4 is asked for as 4 and not as the range
    // 4 to 4.
    if (minimum == maximum) {
        if (count != minimum) return {TeamExactText, {Number(maximum)}};
        return {};
    }
    if (count < minimum) {
        // The range text is used only when there is a real maximum to quote: 2 members with limits
        // 3 and 6 are told both numbers, and with no maximum they are told the minimum alone.
        if (maximum < TeamNoMaximum) return {TeamRangeText, {Number(minimum), Number(maximum)}};
        return {TeamTooFewText, {Number(minimum)}};
    }
    if (count > maximum) {
        if (minimum > 0) return {TeamRangeText, {Number(minimum), Number(maximum)}};
        return {TeamTooManyText, {Number(maximum)}};
    }
    return {};
}

// Class k's one message, if any, for n members of it.
Message ClassMessage(int32_t k, int32_t n, int32_t minimum, int32_t maximum) {
    const std::u16string name = ClassName(k);
    // Two limits of 0 are left to the next line, which has a text of its own: the class is barred,
    // not wanted 0 times.
    if (minimum == maximum && minimum != 0 && n != minimum) return {ClassExactText, {Number(minimum), name}};
    if (minimum == 0 && maximum == 0 && n > 0) return {ClassNoneText, {name}};
    if (minimum > 0 && n < minimum) {
        if (maximum < TeamNoMaximum) return {ClassRangeText, {Number(minimum), Number(maximum), name}};
        return {ClassTooFewText, {Number(minimum), name}};
    }
    if (maximum < TeamNoMaximum && n > maximum) {
        if (minimum > 0) return {ClassRangeText, {Number(minimum), Number(maximum), name}};
        return {ClassTooManyText, {Number(maximum), name}};
    }
    return {};
}

}  // namespace

std::u16string FillMark(std::u16string text, std::u16string_view value) {
    // An empty value, such as the name of a class past the list, leaves the mark in the text.
    if (value.empty()) return text;
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, value);
    return text;
}

std::u16string FillMarks(std::u16string text, const std::vector<std::u16string>& values) {
    // Each value takes the first mark still left: "%s to %s" with 3 and 6 becomes "3 to %s" and
    // then "3 to 6". Values beyond the marks are dropped.
    for (const std::u16string& value : values) text = FillMark(std::move(text), value);
    return text;
}

int32_t TotalSkillLevel(const TFaceEntry& entry) {
    int32_t total = 0;
    for (int32_t k = 1; k <= TeamSkills; ++k) total += SkillOf(entry, k);
    return total;
}

// A skill key puts the higher level first; another key, such as 5 for the fifth sort box, puts the
// lower class number first. Ties go to the higher total: with skill 1 at level 5 for both, a total
// of 14 comes before 12. Two equal entries give false both ways, as a sort's comparison has to.
bool TeamRanksBefore(const TFaceEntry& a, const TFaceEntry& b, int32_t key) {
    if (key >= 1 && key <= TeamSkills) {
        const int32_t sa = SkillOf(a, key), sb = SkillOf(b, key);
        if (sa != sb) return sa > sb;
    } else {
        const int32_t ca = world::HumanClassOf(world::ObjectAt(a.object));
        const int32_t cb = world::HumanClassOf(world::ObjectAt(b.object));
        if (ca != cb) return ca < cb;
    }
    return TotalSkillLevel(a) > TotalSkillLevel(b);
}

// --- creation and layout ---

void TTeamForm::FormCreate() {
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "TeamForm");
    hireButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "TeamForm:|$Hire");
    hireButton->SetCommandId(TeamHireCommand);
    removeButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "TeamForm:|$Remo");
    removeButton->SetCommandId(TeamRemoveCommand);
    okButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0,
                                             "TeamForm:|" + platform::Utf16ToUtf8(core::GetText(TeamOkCommand)) + "$2");
    okButton->SetCommandId(TeamOkCommand);
    cancelButton = Create<shell::TDXImageButton>(
        this, 0, 0, 0, 0, "TeamForm:|" + platform::Utf16ToUtf8(core::GetText(TeamCancelCommand)) + "$3");
    cancelButton->SetCommandId(TeamCancelCommand);
    for (size_t b = 0; b < classButtons.size(); ++b) {
        classButtons[b] = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "TeamForm:|$S" + std::to_string(b + 1));
        // The command carries the class, not the button's position, so Command can find the class
        // again from the id alone.
        classButtons[b]->SetCommandId(TeamClassCommandBase + TeamClassButtons[b].humanClass);
    }
    info = Create<TInfo>(this, 0, 0, 0, 0, "TeamFormInfoPanel");
    info->skillMode = false;
    captionLabel = MakeTeamLabel(this, "TeamFormCaption");
    hintLabel = MakeTeamLabel(this, "TeamFormHint");
    teamLabel = MakeTeamLabel(this, "MyTeam");
    candidatesLabel = MakeTeamLabel(this, "ToMyTeam");
    fixedPanel = Create<TFacePanel>(this, 0, 0, 0, 0, "TeamFormPanel2");
    unavailablePanel = Create<TFacePanel>(this, 0, 0, 0, 0, "TeamFormPanel5");
    selectedPanel = Create<TFacePanel>(this, 0, 0, 0, 0, "TeamFormPanel3");
    selectablePanel = Create<TFacePanel>(this, 0, 0, 0, 0, "TeamFormPanel4");
    for (size_t n = 0; n < teamSortBoxes.size(); ++n) {
        const std::string number = std::to_string(n + 1);
        teamSortBoxes[n] =
            shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "TeamForm:|", u"", "$M" + number);
        candidateSortBoxes[n] =
            shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "TeamForm:|", u"", "$A" + number);
    }
    for (size_t i = 0; i < messageLabels.size(); ++i)
        messageLabels[i] = MakeTeamLabel(this, "TeamForm Test" + std::to_string(i + 1));
    dropFace = Create<TFace>(this, 0, 0, DragFaceWidth, DragFaceHeight, "DropFace");
    dropFace->Hide();
    layoutKey = -1;
    sortingSuppressed = false;
    ResetLimits();
    BetweenMissionForms.teamSelection = shell::ControlHandle<shell::TDXForm>(this);
}

void TTeamForm::Layout(int32_t screenWidth) {
    const std::string t = std::to_string(screenWidth) + "_" + TeamFormTemplate;
    auto element = [&t](const char* elementName) {
        shell::OElement e;
        shell::FindTemplateElement(t, elementName, e);
        return e;
    };
    frame->templateName = t;
    frame->SetElement(element("window"), true);
    const std::pair<shell::TDXImageButton*, const char*> buttons[] = {
        {hireButton, "select"}, {removeButton, "unselect"}, {okButton, "ok"}, {cancelButton, "cancel"}};
    for (const auto& [button, elementName] : buttons) {
        button->templateName = t;
        button->SetElement(element(elementName), true);
    }
    for (size_t b = 0; b < classButtons.size(); ++b) {
        classButtons[b]->templateName = t;
        classButtons[b]->SetElement(element(TeamClassButtons[b].element), true);
    }
    const shell::OElement infoPlace = element("info");
    info->SetBounds(infoPlace.x, infoPlace.y, infoPlace.width, infoPlace.height);
    info->skillMode = false;
    PlaceLabel(*hintLabel, element("hint"), TeamLabelStyle);
    const shell::OElement why = element("why");
    // The messages share one place here; Validate moves the later ones down below the first as it
    // fills them.
    for (shell::TDXLabel* label : messageLabels) PlaceLabel(*label, why, TeamMessageStyle);
    const std::pair<TFacePanel*, const char*> panels[] = {{fixedPanel, "non-unselectable"},
                                                          {selectedPanel, "selected"},
                                                          {selectablePanel, "selectable"},
                                                          {unavailablePanel, "unselectable"}};
    for (const auto& [panel, elementName] : panels) {
        const shell::OElement place = element(elementName);
        panel->SetBounds(place.x, place.y, place.width, place.height);
    }
    // Choosing a face in either list runs the same command as the button for that list.
    selectedPanel->onChoose = [this](TFacePanel&) { OnSelectedChosen(); };
    selectablePanel->onChoose = [this](TFacePanel&) { OnSelectableChosen(); };
    PlaceLabel(*captionLabel, element("caption"), TeamCaptionStyle);
    captionLabel->SetCaption(core::GetText(TeamCaptionText));
    PlaceLabel(*teamLabel, element("selected_people"), TeamLabelStyle);
    teamLabel->SetCaption(core::GetText(TeamLabelText));
    PlaceLabel(*candidatesLabel, element("to_select"), TeamLabelStyle);
    candidatesLabel->SetCaption(core::GetText(TeamCandidatesText));
    for (size_t n = 0; n < TeamSortBoxes.size(); ++n) {
        const int32_t number = static_cast<int32_t>(n) + 1;
        teamSortBoxes[n]->templateName = t;
        teamSortBoxes[n]->SetElement(element(TeamSortBoxes[n].teamElement), true);
        teamSortBoxes[n]->onChange = [this, number](shell::TDXImageCheckbox*) { TeamSortChanged(number); };
        candidateSortBoxes[n]->templateName = t;
        candidateSortBoxes[n]->SetElement(element(TeamSortBoxes[n].candidateElement), true);
        candidateSortBoxes[n]->onChange = [this, number](shell::TDXImageCheckbox*) { AvailableSortChanged(number); };
    }
    selectedPanel->SetDragPartner(true, selectablePanel);
    selectablePanel->SetDragPartner(true, selectedPanel);
    layoutKey = screenWidth * engine::InterfaceIndex;
    layoutWidth_ = screenWidth;
    layoutIndex_ = engine::InterfaceIndex;
    SetBounds(left, top, frame->width, frame->height);
    CenterOnScreen();
}

void TTeamForm::Realign() {
    CenterOnScreen();
    TDXForm::Realign();
}

void TTeamForm::FormShow() {
    // 1: laid out again for another width or look. The key alone would miss a change of width in look 0 (its key
    // is 0 for every width) and the first show there (-1 div the width is 0 too).
    const int32_t screenWidth = engine::DisplayState.screenWidth;
    if (screenWidth != layoutWidth_ || engine::InterfaceIndex != layoutIndex_) Layout(screenWidth);
    // 2
    info->Show();
    CurrentInfoPanel = shell::ControlHandle<TInfo>(info);
    for (TFacePanel* panel : {fixedPanel, selectedPanel, selectablePanel, unavailablePanel}) {
        panel->current = -1;
        panel->UpdateGrid();
    }
    // Checking a box that is checked already reports nothing: its handler runs by hand then.
    for (auto [boxes, handler] : {std::pair{&teamSortBoxes, &TTeamForm::TeamSortChanged},
                                  std::pair{&candidateSortBoxes, &TTeamForm::AvailableSortChanged}}) {
        shell::TDXImageCheckbox* first = (*boxes)[0];
        if (first->checked)
            (this->*handler)(1);
        else
            first->SetChecked(true);
    }
    // Hides the hire, remove and class buttons and runs Validate, so the messages match the lists
    // from the start.
    SetCurrent(nullptr);
}

// --- the team ---

void TTeamForm::ResetLimits() {
    // Classes count from 1, so index 0 gets no limits here. With classAllowed off, no class button
    // shows until a caller turns it on.
    for (int32_t k = 1; k <= TeamClassCount; ++k) {
        classMinimum[static_cast<size_t>(k)] = 0;
        classMaximum[static_cast<size_t>(k)] = TeamNoMaximum;
        classAllowed[static_cast<size_t>(k)] = false;
    }
    teamMinimum = 0;
    teamMaximum = TeamNoMaximum;
}

void TTeamForm::Clear() {
    info->Clear();
    // Set directly, without SetCurrent, so the buttons and messages keep their last state until
    // the next FormShow.
    currentEntry = nullptr;
    for (TFacePanel* panel : {fixedPanel, selectedPanel, selectablePanel, unavailablePanel}) {
        panel->entries.clear();
        panel->selectedIndices.clear();
        panel->current = -1;
    }
    ResetLimits();
}

TFacePanel* TTeamForm::Panel(int32_t panelNumber) const {
    switch (panelNumber) {
        case TeamPanel::Fixed: return fixedPanel;
        case TeamPanel::Selected: return selectedPanel;
        case TeamPanel::Selectable: return selectablePanel;
        case TeamPanel::Unavailable: return unavailablePanel;
        default: return nullptr;
    }
}

std::vector<int32_t> TTeamForm::PanelObjects(int32_t panelNumber) const {
    std::vector<int32_t> objects;
    if (const TFacePanel* panel = Panel(panelNumber))
        for (const std::unique_ptr<TFaceEntry>& entry : panel->entries) objects.push_back(entry->object);
    return objects;
}

// Appends without sorting or validating, both of which wait for FormShow. A number added twice
// gets two entries, and in the team Validate counts both.
void TTeamForm::AddCharacter(int32_t panelNumber, int32_t n, bool classMayChange, bool movable) {
    // Only the object table's numbers: anything past it names no object.
    if (n < 1 || n > world::ObjectTableSize) return;
    if (world::As<world::tclovek>(world::ObjectAt(n)) == nullptr) return;
    TFacePanel* panel = Panel(panelNumber);
    if (panel == nullptr) return;
    auto entry = std::make_unique<TFaceEntry>();
    entry->object = n;
    entry->classMayChange = classMayChange;
    entry->movable = movable;
    panel->entries.push_back(std::move(entry));
}

int32_t TTeamForm::PanelOf(const TFaceEntry* entry) const {
    if (entry == nullptr) return 0;
    // Relies on the panel numbers running without a gap from Fixed to Unavailable, as Panel gives
    // null for others and its result is dereferenced here.
    for (int32_t p = TeamPanel::Fixed; p <= TeamPanel::Unavailable; ++p)
        for (const std::unique_ptr<TFaceEntry>& held : Panel(p)->entries)
            if (held.get() == entry) return p;
    return 0;
}

// Also called with the entry that is already current, to bring the buttons and messages up to date
// after a change of class. A class button shows only if there is an entry, its class may change
// and the button's class is allowed.
void TTeamForm::SetCurrent(TFaceEntry* entry) {
    currentEntry = entry;
    for (size_t b = 0; b < classButtons.size(); ++b) {
        const size_t humanClass = static_cast<size_t>(TeamClassButtons[b].humanClass);
        classButtons[b]->SetVisible(entry != nullptr && entry->classMayChange && classAllowed[humanClass]);
    }
    const int32_t panel = PanelOf(entry);
    const bool movable = entry != nullptr && entry->movable;
    hireButton->SetVisible(movable && panel == TeamPanel::Selectable);
    removeButton->SetVisible(movable && panel == TeamPanel::Selected);
    Validate();
}

// Moves the current face of one panel to the end of the other. With A, B, C and current 1, B goes
// over and C slides to index 1. The two panels must differ: adding to the same list could move its
// storage and leave the iterator dangling.
void TTeamForm::MoveFace(TFacePanel& from, TFacePanel& to) {
    if (from.current < 0 || from.current >= static_cast<int32_t>(from.entries.size())) return;
    const auto at = from.entries.begin() + from.current;
    to.entries.push_back(std::move(*at));
    to.current = static_cast<int32_t>(to.entries.size()) - 1;
    // The move left a null pointer in this slot, which has to go before the grid is updated or the
    // list sorted. The entry itself kept its address, so currentEntry stays valid.
    from.entries.erase(at);
    // The stored indices count from the old list and would point at other faces.
    from.selectedIndices.clear();
    to.UpdateGrid();
    from.UpdateGrid();
}

void TTeamForm::OnSelectableChosen() {
    Command(TeamHireCommand);
}

void TTeamForm::OnSelectedChosen() {
    Command(TeamRemoveCommand);
}

// The new class goes to the game object at once, not into the entry. SetCurrent then runs again
// because the class counts, and so the messages, may have changed.
void TTeamForm::SetClass(int32_t humanClass) {
    if (currentEntry == nullptr) return;
    if (auto* human = world::As<world::tclovek>(world::ObjectAt(currentEntry->object)))
        sim::ChangeUnitClass(*human, humanClass);
    SetCurrent(currentEntry);
    Invalidate();
}

void TTeamForm::Command(int32_t id) {
    // Sorting follows the move because MoveFace appends, and only the list that gained a face is
    // sorted. Validate comes after both lists have changed, so it counts the new team.
    if (id == TeamHireCommand) {
        MoveFace(*selectablePanel, *selectedPanel);
        SortTeam();
        info->ResetLayout();
        Validate();
        if (selectablePanel->entries.empty()) hireButton->Hide();
        return;
    }
    if (id == TeamRemoveCommand) {
        MoveFace(*selectedPanel, *selectablePanel);
        SortAvailable();
        info->ResetLayout();
        Validate();
        if (selectedPanel->entries.empty()) removeButton->Hide();
        return;
    }
    for (const TeamClassButton& button : TeamClassButtons) {
        if (id != TeamClassCommandBase + button.humanClass) continue;
        SetClass(button.humanClass);
        info->ResetLayout();
        return;
    }
    if (id == TeamOkCommand) {
        // Validate fills the labels from the first on, so an empty first one means that it found
        // no broken limit. Otherwise the player sees that message and the form stays open.
        if (messageLabels[0]->caption.empty())
            modalResult = TeamOkCommand;
        else
            ingame::ShowQuery(messageLabels[0]->caption, ingame::QueryOk, true);
        return;
    }
    if (id == TeamCancelCommand) {
        // An answer of 0 goes ahead; with another the form stays as it is.
        if (ingame::ShowQuery(core::GetText(TeamCancelQuestionText), ingame::QueryYesNo, false) != 0) return;
        flow::RequestGameEnd(LeaveGameEnd);
        modalResult = TeamCancelCommand;
    }
}

// --- sorting ---

void TTeamForm::SortChanged(std::array<shell::TDXImageCheckbox*, 5>& boxes, int32_t& key, int32_t n, bool team) {
    // The callback needs team to know which list to sort, as the boxes and the key don't say. One
    // suppression flag serves both groups of boxes.
    shell::CheckBoxGroupChanged(boxes, key, n, sortingSuppressed, [this, team] {
        if (team)
            SortTeam();
        else
            SortAvailable();
    });
}

void TTeamForm::TeamSortChanged(int32_t n) {
    SortChanged(teamSortBoxes, teamSortKey, n, true);
}

void TTeamForm::AvailableSortChanged(int32_t n) {
    SortChanged(candidateSortBoxes, candidateSortKey, n, false);
}

void TTeamForm::SortPanel(TFacePanel& panel, int32_t key) {
    SortFaceEntries(panel, [key](const TFaceEntry& a, const TFaceEntry& b) { return TeamRanksBefore(a, b, key); });
    Invalidate();
}

void TTeamForm::SortTeam() {
    SortPanel(*selectedPanel, teamSortKey);
}

void TTeamForm::SortAvailable() {
    SortPanel(*selectablePanel, candidateSortKey);
}

// --- the limits ---

void TTeamForm::Validate() {
    // 1: the fixed members count for the classes, the removable ones for the size as well.
    std::array<int32_t, TeamClassCount + 1> n{};
    // With two fixed members of class 1 and three selected, one of them of class 1, n[1] is 3 and
    // count is 3.
    for (const TFacePanel* panel : {fixedPanel, selectedPanel}) {
        for (const std::unique_ptr<TFaceEntry>& entry : panel->entries) {
            const int32_t k = world::HumanClassOf(world::ObjectAt(entry->object));
            // The check keeps a class number outside the table from writing past the array. Class
            // 0 is counted, but the loop over the limits starts at 1.
            if (k >= 0 && k <= TeamClassCount) ++n[static_cast<size_t>(k)];
        }
    }
    const int32_t count = static_cast<int32_t>(selectedPanel->entries.size());
    // 2
    for (size_t i = 0; i < messages.size(); ++i) {
        // The messages are emptied first, so a limit put right since leaves no old message behind.
        messages[i].clear();
        messageLabels[i]->SetCaption(u"");
    }
    // 3, 4, 5
    size_t found = 0;
    // This has no bound of its own: the first call finds an empty list, and the loop below stops
    // once the list is full.
    auto note = [this, &found](const Message& message) {
        if (message.text == 0) return;
        messages[found++] = FillMarks(core::GetText(message.text), message.values);
    };
    // The size comes first, so a wrong team size is the message that OK shows.
    note(TeamSizeMessage(count, teamMinimum, teamMaximum));
    // Broken class limits past the last label go unshown until an earlier one is put right; OK is
    // blocked all the same.
    for (int32_t k = 1; k <= TeamClassCount && found < messages.size(); ++k) {
        const size_t c = static_cast<size_t>(k);
        note(ClassMessage(k, n[c], classMinimum[c], classMaximum[c]));
    }
    // 6
    for (size_t i = 0; i < messages.size() && !messages[i].empty(); ++i) {
        shell::TDXLabel* label = messageLabels[i];
        label->SetCaption(messages[i]);
        if (i > 0) {
            // Each message goes 2 below the one above: one at 100 and 30 high puts the next at
            // 132. The upper one has its caption already, so its height is read after its text is
            // set.
            const shell::TDXLabel* above = messageLabels[i - 1];
            label->SetBounds(label->left, above->top + above->height + 2, label->width, label->height);
        }
    }
}

// --- hints ---

void TTeamForm::HintOver(shell::TDXControl* control, int32_t text) {
    const std::u16string hintText = core::GetText(text);
    auto* hint = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get());
    // Mouse moves come in a stream: the same hint for the same control is left alone, or its delay
    // would start again with each one.
    if (hint != nullptr && hint->owner.Get() == control && hint->text == hintText) return;
    if (hint != nullptr) shell::HideFloatingHint();
    shell::ShowDelayedHint(control, hintText);
}

bool TTeamForm::HandleEvent(shell::TDXEvent& event) {
    // The base class handles the event first and its answer is returned unchanged; showing a hint
    // doesn't take the event.
    const bool result = TDXForm::HandleEvent(event);
    if (!event.isMouse || event.kind != shell::EventMouseMove) return result;
    hintLabel->SetCaption(u"");
    auto over = [&event](const shell::TDXControl* control) {
        // The right and bottom edges are outside: left 10 and width 20 cover x from 10 to 29. A
        // hidden control doesn't match, so hidden class buttons give no hint.
        return control->visible && event.x >= control->left && event.x < control->left + control->width &&
               event.y >= control->top && event.y < control->top + control->height;
    };
    for (size_t n = 0; n < TeamSortBoxes.size(); ++n) {
        if (over(teamSortBoxes[n])) HintOver(teamSortBoxes[n], TeamSortBoxes[n].hint);
        if (over(candidateSortBoxes[n])) HintOver(candidateSortBoxes[n], TeamSortBoxes[n].hint);
    }
    for (size_t b = 0; b < classButtons.size(); ++b)
        if (over(classButtons[b])) HintOver(classButtons[b], TeamClassButtons[b].hint);
    return result;
}

}  // namespace frontend
