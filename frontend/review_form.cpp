/*
 * Shows the player's placed objects on three tabs, people, vehicles and buildings, and edits the
 * numbered unit groups. CollectUnits scans the object table into the three face panels, through
 * the filter boxes and then the sort keys. Panels hold a selection as positions, so a change of
 * filter or sort for people or vehicles first stores the selected object numbers in the memory
 * group and later turns them back into positions. The groups are a working copy, filled by
 * LoadGroups and written back by SaveGroups. Tick rebuilds all lists when ReviewRebuildRequest is
 * set.
 */
#include "frontend/review_form.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "frontend/between_mission_cells.h"
#include "frontend/team_form.h"
#include "frontend/unit_info_panel.h"
#include "ingame/input/selection.h"
#include "platform/text.h"
#include "shell/floating_hint.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"
#include "shell/ui_templates.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/side_relations.h"
#include "world/unit_stats.h"

namespace frontend {

namespace {

// The caption's and the hint's text style: centred, word-wrapped.
constexpr uint16_t ReviewTextStyle = 20;
// The character code of "0"; the codes of the digits follow on, so the key less 48 is the group's
// number.
constexpr int32_t DigitZeroKey = 48;
constexpr int32_t SelectAllKey = 65;  // A

shell::TDXLabel* MakeReviewLabel(shell::TDXControl* parent, const char* labelName) {
    auto* label = shell::TDXControl::Create<shell::TDXLabel>(parent, 0, 0, 0, 0, labelName);
    label->autoColor = false;
    return label;
}

// The filter box of a human's class.
int32_t HumanFilter(int32_t humanClass) {
    // A class without a case gives 0, and AddObject leaves an object with box 0 out of the lists.
    switch (humanClass) {
        case world::HumanClass::Apeman:
        case world::HumanClass::ApemanSoldier:
        case world::HumanClass::ApemanEngineer:
        case world::HumanClass::ApemanKamikaze: return 1;
        case world::HumanClass::Engineer: return 2;
        case world::HumanClass::Mechanic: return 3;
        case world::HumanClass::Scientist: return 4;
        case world::HumanClass::Soldier: return 5;
        case world::HumanClass::Sniper: return 6;
        case world::HumanClass::Mortarman: return 7;
        case world::HumanClass::Bazooker: return 8;
        default: return 0;
    }
}

// The filter box of a building's kind.
int32_t BuildingFilter(int32_t kind) {
    // Kinds are compared as ranges with both ends included, so the boxes rest on the order of the
    // kind numbers: a new kind numbered inside a range joins that range's box.
    if (kind >= world::BuildingKind::Depot && kind <= world::BuildingKind::LabFull) return 9;
    if (kind >= world::BuildingKind::Breastwork && kind <= world::BuildingKind::Turret) return 10;
    if (kind >= 26 && kind <= world::BuildingKind::AlduriteMine) return 11;
    if (kind == world::BuildingKind::Teleport || kind == world::BuildingKind::ControlTower) return 12;
    return 0;
}

// The filter box of a vehicle's control.
int32_t VehicleFilter(int32_t control) {
    switch (control) {
        case world::VehicleControl::Manual: return 13;
        case world::VehicleControl::Remote: return 14;
        case world::VehicleControl::Computer: return 15;
        case world::VehicleControl::Apeman: return 16;
        default: return 0;
    }
}

// The value a vehicle is ranked by under a sort key. Keys 3 to 5 stand for weapons 1 to 3, so key
// 4 asks for weapon 2. An entry whose object is gone or is no vehicle counts as 0 and so ranks
// behind every positive value.
int32_t VehicleSortValue(const TFaceEntry& entry, int32_t key) {
    const world::tvehicle* vehicle = world::As<world::tvehicle>(world::ObjectAt(entry.object));
    if (vehicle == nullptr) return 0;
    switch (key) {
        case 1: return vehicle->speed;
        case 2: return vehicle->defence;
        case 3:
        case 4:
        case 5: return world::VehicleWeaponAttack(*vehicle, key - 2);
        default: return 0;
    }
}

// The player's placed object of that number, or nil.
world::tmapobject* PlayerObject(int32_t n) {
    world::tmapobject* object = world::ObjectAt(n);
    if (object == nullptr || !object->placed || !world::IsPlayerSideObject(object)) return nullptr;
    return object;
}

// The right and lower edges are outside: a control at left 100 with width 20 covers 100 to 119.
// The event's position is compared with left and top as they stand, so both must be measured from
// the same origin. A hidden control is never hit.
bool PointerOver(const shell::TDXControl* control, const shell::TDXEvent& event) {
    return control != nullptr && control->visible && event.x >= control->left &&
           event.x < control->left + control->width && event.y >= control->top &&
           event.y < control->top + control->height;
}

}  // namespace

// Gives the first box and the number of boxes, counted from 1. The buildings' boxes 9 to 12 lie
// between those of the people and the vehicles, so the ranges do not follow the order of the tabs.
// An unknown tab gets an empty range, over which the callers' loops do nothing.
ReviewFilterRange ReviewFiltersOfTab(int32_t tab) {
    switch (tab) {
        case ReviewTab::People: return {1, 8};
        case ReviewTab::Vehicles: return {13, 4};
        case ReviewTab::Buildings: return {9, 4};
        default: return {0, 0};
    }
}

// The result counts from 1, so filterBoxes is indexed with one less; 0 means that no box covers
// the object.
int32_t ReviewFilterOf(const world::tmapobject* object) {
    if (const auto* human = world::As<world::tclovek>(object)) return HumanFilter(human->humanClass);
    if (const auto* vehicle = world::As<world::tvehicle>(object)) return VehicleFilter(vehicle->control);
    if (world::As<world::tbuilding>(object) != nullptr) return BuildingFilter(world::ObjectBuildingKind(object));
    return 0;
}

// Larger values come first. The comparison is strict, as a sort needs: of two vehicles with speed
// 40 neither ranks before the other.
bool ReviewVehicleRanksBefore(const TFaceEntry& a, const TFaceEntry& b, int32_t key) {
    return VehicleSortValue(a, key) > VehicleSortValue(b, key);
}

// --- creation and layout ---

void TReview::FormCreate() {
    // All controls are made without place or size; Layout gives them both once the screen width is
    // known.
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "ReviewTeamForm");
    okButton = Create<shell::TDXImageButton>(
        this, 0, 0, 0, 0, "ReviewTeamForm:|" + platform::Utf16ToUtf8(core::GetText(ReviewOkCommand)) + "$1");
    okButton->SetCommandId(ReviewOkCommand);
    okButton->escapeFlag = true;
    captionLabel = MakeReviewLabel(this, "ReviewTeamFormCaption");
    hintLabel = MakeReviewLabel(this, "ReviewTeamFormHint");
    peoplePanel = Create<TFacePanel>(this, 0, 0, 0, 0, "ReviewTeamFormPanel1");
    vehiclePanel = Create<TFacePanel>(this, 0, 0, 0, 0, "ReviewTeamFormPanel2");
    buildingPanel = Create<TFacePanel>(this, 0, 0, 0, 0, "ReviewTeamFormPanel3");
    for (size_t i = 0; i < filterBoxes.size(); ++i) {
        // The box number picks both the key and the handler: box 8 is "$Prof8", box 9 "$Build1"
        // and box 13 "$Cars1". The same split is used by ReviewFiltersOfTab and the filter
        // functions above, so the three must change together.
        const int32_t n = static_cast<int32_t>(i) + 1;
        std::string key;
        if (n <= 8)
            key = "$Prof" + std::to_string(n);
        else if (n <= 12)
            key = "$Build" + std::to_string(n - 8);
        else
            key = "$Cars" + std::to_string(n - 12);
        filterBoxes[i] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "ReviewTeamForm:|", u"", key);
        if (n <= 8)
            filterBoxes[i]->onChange = [this](shell::TDXImageCheckbox*) { PeopleFilterChanged(); };
        else if (n <= 12)
            filterBoxes[i]->onChange = [this](shell::TDXImageCheckbox*) { BuildingFilterChanged(); };
        else
            filterBoxes[i]->onChange = [this](shell::TDXImageCheckbox*) { VehicleFilterChanged(); };
    }
    info = Create<TInfo>(this, 0, 0, 0, 0, "InfoPanelReviewTeamForm");
    // The tab and sort boxes have no handler yet. Layout sets theirs, before it checks the first
    // sort boxes.
    for (size_t t = 0; t < tabBoxes.size(); ++t)
        tabBoxes[t] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "ReviewTeamForm:|", u"",
                                                                 ReviewTabBoxes[t].key);
    for (size_t n = 0; n < peopleSortBoxes.size(); ++n)
        peopleSortBoxes[n] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "ReviewTeamForm:|", u"",
                                                                        "$SortLide" + std::to_string(n + 1));
    for (size_t n = 0; n < vehicleSortBoxes.size(); ++n)
        vehicleSortBoxes[n] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "ReviewTeamForm:|", u"",
                                                                         "$SortAuta" + std::to_string(n + 1));
    for (int32_t g = 0; g < ReviewGroupCount; ++g) {
        groups[static_cast<size_t>(g)].clear();
        const std::string number = std::to_string(g);
        GroupButtons& buttons = groupButtons[static_cast<size_t>(g)];
        buttons.select = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "ReviewTeamForm:|$GD" + number);
        buttons.select->SetCommandId(ReviewSelectCommand + g);
        buttons.redefine = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "ReviewTeamForm:|$GRD" + number);
        buttons.redefine->SetCommandId(ReviewDefineCommand + g);
        buttons.define = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "ReviewTeamForm:|$GNRD" + number);
        // Redefine and define send the same command. They are two buttons so that a filled and an
        // empty group can look different while Ctrl is held.
        buttons.define->SetCommandId(ReviewDefineCommand + g);
    }
    // The memory group is no numbered group and has no buttons; it only carries a selection across
    // a rebuild, and is therefore cleared apart from the loop.
    groups[ReviewMemoryGroup].clear();
    defineMode = false;
    UpdateGroupButtons();
    layoutKey = -1;
    BetweenMissionForms.review = shell::ControlHandle<shell::TDXForm>(this);
}

// Places every control from the template of this screen width, whose name begins with the width:
// for 800 it is "800_" followed by ReviewTemplate. It also sets the handlers of tabs and sorts and
// ends by sorting both unit lists by their first key, so a new layout drops the player's choice of
// sort.
void TReview::Layout(int32_t screenWidth) {
    const std::string t = std::to_string(screenWidth) + "_" + ReviewTemplate;
    auto element = [&t](const char* elementName) {
        shell::OElement e;
        shell::FindTemplateElement(t, elementName, e);
        return e;
    };
    frame->templateName = t;
    frame->SetElement(element("window"), true);
    okButton->templateName = t;
    okButton->SetElement(element("ok"), true);
    for (size_t i = 0; i < filterBoxes.size(); ++i) {
        filterBoxes[i]->templateName = t;
        filterBoxes[i]->SetElement(element(ReviewFilterBoxes[i].element), true);
    }
    for (size_t i = 0; i < tabBoxes.size(); ++i) {
        const int32_t tab = static_cast<int32_t>(i) + 1;
        tabBoxes[i]->templateName = t;
        tabBoxes[i]->SetElement(element(ReviewTabBoxes[i].element), true);
        // The tab's number is captured by value, since the loop variable is gone when the box is
        // clicked.
        tabBoxes[i]->onChange = [this, tab](shell::TDXImageCheckbox*) { TabChanged(tab); };
    }
    for (size_t i = 0; i < peopleSortBoxes.size(); ++i) {
        const int32_t n = static_cast<int32_t>(i) + 1;
        peopleSortBoxes[i]->templateName = t;
        peopleSortBoxes[i]->SetElement(element(ReviewPeopleSorts[i].element), true);
        peopleSortBoxes[i]->onChange = [this, n](shell::TDXImageCheckbox*) { PeopleSortChanged(n); };
    }
    for (size_t i = 0; i < vehicleSortBoxes.size(); ++i) {
        const int32_t n = static_cast<int32_t>(i) + 1;
        vehicleSortBoxes[i]->templateName = t;
        vehicleSortBoxes[i]->SetElement(element(ReviewVehicleSorts[i].element), true);
        vehicleSortBoxes[i]->onChange = [this, n](shell::TDXImageCheckbox*) { VehicleSortChanged(n); };
    }
    const shell::OElement review = element("review");
    // The three panels share one rectangle; ShowTab keeps all but one of them hidden.
    for (TFacePanel* panel : {peoplePanel, vehiclePanel, buildingPanel})
        panel->SetBounds(review.x, review.y, review.width, review.height);
    const shell::OElement current = element("current");
    info->SetBounds(current.x, current.y, current.width, current.height);
    info->skillMode = false;
    info->Clear();
    shell::PlaceLabel(*captionLabel, element("caption"), ReviewTextStyle);
    captionLabel->SetCaption(core::GetText(ReviewCaptionText));
    shell::PlaceLabel(*hintLabel, element("hint"), ReviewTextStyle);
    for (int32_t g = 0; g < ReviewGroupCount; ++g) {
        const std::string number = std::to_string(g);
        const shell::OElement place = element(("g" + number).c_str());
        GroupButtons& buttons = groupButtons[static_cast<size_t>(g)];
        // The three buttons of a group lie on the same place and differ in picture alone: group 3
        // uses "def3", "redef3" and "nredef3". UpdateGroupButtons shows at most one of them.
        const std::pair<shell::TDXImageButton*, std::string> looks[] = {{buttons.select, "def" + number},
                                                                        {buttons.redefine, "redef" + number},
                                                                        {buttons.define, "nredef" + number}};
        for (const auto& [button, picture] : looks) {
            shell::OElement e = place;
            // A group without its element keeps no picture, and its buttons stay hidden.
            if (!e.elementName.empty()) e.pictureName = picture;
            button->templateName = t;
            button->SetElement(e, true);
        }
    }
    layoutKey = screenWidth * engine::InterfaceIndex;
    layoutWidth_ = screenWidth;
    layoutIndex_ = engine::InterfaceIndex;
    SetBounds(left, top, frame->width, frame->height);
    CenterOnScreen();
    // Keeps the vertical centring alone: the left edge goes back to 0 after CenterOnScreen has set
    // both.
    SetBounds(0, top, width, height);
    // Checking a box that is checked already reports nothing: its handler runs by hand then.
    if (peopleSortBoxes[0]->checked)
        PeopleSortChanged(1);
    else
        peopleSortBoxes[0]->SetChecked(true);
    if (vehicleSortBoxes[0]->checked)
        VehicleSortChanged(1);
    else
        vehicleSortBoxes[0]->SetChecked(true);
}

void TReview::FormShow() {
    // Laid out again for another width or look. The key alone would miss a change of width in look 0 (its key is 0
    // for every width) and the first show there (-1 div the width is 0 too).
    const int32_t screenWidth = engine::DisplayState.screenWidth;
    if (screenWidth != layoutWidth_ || engine::InterfaceIndex != layoutIndex_) Layout(screenWidth);
    info->Show();
    // Makes this form's panel the one that others reach through CurrentInfoPanel.
    CurrentInfoPanel = shell::ControlHandle<TInfo>(info);
    peoplePanel->current = -1;
    peoplePanel->mode = FacePanelMode::Humans;
    peoplePanel->UpdateGrid();
    // People and vehicles can be selected in numbers, as groups are made of them; buildings belong
    // to no group and are selected singly.
    peoplePanel->multipleSelection = true;
    vehiclePanel->current = -1;
    vehiclePanel->mode = FacePanelMode::Vehicles;
    vehiclePanel->UpdateGrid();
    vehiclePanel->multipleSelection = true;
    buildingPanel->current = -1;
    buildingPanel->mode = FacePanelMode::Buildings;
    buildingPanel->UpdateGrid();
    buildingPanel->multipleSelection = false;
    // The form opens on the people tab. As in Layout, a box that is already checked needs its
    // handler called by hand.
    if (tabBoxes[0]->checked)
        TabChanged(ReviewTab::People);
    else
        tabBoxes[0]->SetChecked(true);
    // Follows the choice of the tab, because the group buttons depend on which panel is visible.
    UpdateGroupButtons();
    SetFocus(this);
    // Comes last, as it looks the selected units up in the lists and may change what the info
    // panel shows.
    MarkGameSelection();
}

// --- the lists ---

TFacePanel* TReview::PanelOfTab(int32_t tab) const {
    switch (tab) {
        case ReviewTab::People: return peoplePanel;
        case ReviewTab::Vehicles: return vehiclePanel;
        case ReviewTab::Buildings: return buildingPanel;
        default: return nullptr;
    }
}

// The object numbers in the order shown, that is, after filter and sort.
std::vector<int32_t> TReview::PanelObjects(const TFacePanel& panel) {
    std::vector<int32_t> objects;
    for (const std::unique_ptr<TFaceEntry>& entry : panel.entries) objects.push_back(entry->object);
    return objects;
}

std::vector<int32_t> TReview::SelectedObjects(const TFacePanel& panel) {
    std::vector<int32_t> objects;
    // The indices are kept apart from the entries, so one that no longer fits the list is passed
    // over instead of being read out of range.
    for (int32_t index : panel.selectedIndices)
        if (index >= 0 && index < static_cast<int32_t>(panel.entries.size()))
            objects.push_back(panel.entries[static_cast<size_t>(index)]->object);
    return objects;
}

namespace {
// Selection and current entry are positions in the list, so they go together with the entries;
// kept, they would point at whatever objects are listed next.
void EmptyPanel(TFacePanel& panel) {
    panel.entries.clear();
    panel.selectedIndices.clear();
    panel.current = -1;
}
}  // namespace

void TReview::ClearPeople() {
    EmptyPanel(*peoplePanel);
}

void TReview::ClearVehicles() {
    EmptyPanel(*vehiclePanel);
}

void TReview::ClearBuildings() {
    EmptyPanel(*buildingPanel);
}

void TReview::ClearLists() {
    ClearPeople();
    ClearVehicles();
    ClearBuildings();
}

// Lists the object if its filter box lets it through. With turnOn, as in a full collection, the
// box is checked first, so the object is always listed and the box records that its class is
// present.
void TReview::AddObject(TFacePanel& panel, int32_t n, bool turnOn) {
    const int32_t box = ReviewFilterOf(world::ObjectAt(n));
    if (box == 0) return;
    shell::TDXImageCheckbox* filter = filterBoxes[static_cast<size_t>(box - 1)];
    if (turnOn) filter->SetChecked(true);
    if (!filter->checked) return;
    auto entry = std::make_unique<TFaceEntry>();
    entry->object = n;
    panel.entries.push_back(std::move(entry));
}

// Appends to the panels it is asked for, so the caller must have cleared them first. A full
// collection resets the filters to what is on the map; a partial one obeys them as they are set.
void TReview::CollectUnits(bool people, bool vehicles, bool buildings) {
    // SetChecked runs the filter handlers, which would clear and collect a list again in the
    // middle of this scan. They return at once while the flag is set.
    collecting = true;
    const bool full = people && vehicles && buildings;
    // All boxes start switched off, so that after the scan a checked box means that at least one
    // such object was found.
    if (full)
        for (shell::TDXImageCheckbox* box : filterBoxes) box->SetChecked(false);
    const int32_t last = world::ObjectCount();
    // Object numbers start at 1 and the count itself is a valid number, hence the inclusive end.
    for (int32_t n = 1; n <= last; ++n) {
        const world::tmapobject* object = PlayerObject(n);
        if (object == nullptr) continue;
        if (people && world::As<world::tclovek>(object) != nullptr)
            AddObject(*peoplePanel, n, full);
        else if (vehicles && world::As<world::tvehicle>(object) != nullptr)
            AddObject(*vehiclePanel, n, full);
        else if (buildings && world::As<world::tbuilding>(object) != nullptr)
            AddObject(*buildingPanel, n, full);
    }
    collecting = false;
    if (full) {
        // Only the classes, controls and kinds on the map are offered, all switched on; the current tab shows its
        // own boxes alone, so a rebuild while the form is open leaves the other tabs' boxes hidden.
        for (shell::TDXImageCheckbox* box : filterBoxes) box->enabled = box->checked;
        ShowTab();
    }
    // Sorting moves the entries, so positions are worked out by the callers after this. Buildings
    // have no sort and stay in the order of their object numbers.
    if (people)
        SortFaceEntries(*peoplePanel, [this](const TFaceEntry& a, const TFaceEntry& b) {
            return TeamRanksBefore(a, b, peopleSortKey);
        });
    if (vehicles)
        SortFaceEntries(*vehiclePanel, [this](const TFaceEntry& a, const TFaceEntry& b) {
            return ReviewVehicleRanksBefore(a, b, vehicleSortKey);
        });
}

// --- the groups ---

void TReview::ClearGroups() {
    for (int32_t g = 0; g < ReviewGroupCount; ++g) groups[static_cast<size_t>(g)].clear();
}

// A number outside the numbered groups or beyond the object table is ignored, and a member already
// in the group is not added twice.
void TReview::AddGroupMember(int32_t g, int32_t n) {
    if (g < 0 || g >= ReviewGroupCount || n < 0 || n > world::ObjectCount()) return;
    std::vector<int32_t>& group = groups[static_cast<size_t>(g)];
    if (std::find(group.begin(), group.end(), n) == group.end()) group.push_back(n);
}

// Turns the battlefield's object references into object numbers; a reference whose object is gone
// is dropped.
void TReview::LoadGroups() {
    ClearGroups();
    for (int32_t g = 0; g < ReviewGroupCount; ++g)
        for (const world::ObjectRef& member : ingame::UnitGroupOf(g).members)
            if (const world::tmapobject* object = member.get()) AddGroupMember(g, object->id);
}

// Replaces the battlefield's groups with the form's. Until then, groups defined here stay in the
// form's own copy.
void TReview::SaveGroups() {
    for (int32_t g = 0; g < ReviewGroupCount; ++g) {
        ingame::UnitGroup& kept = ingame::UnitGroupOf(g);
        kept.members.clear();
        // A number whose object is gone names nothing any more; the group keeps the others.
        for (int32_t n : groups[static_cast<size_t>(g)])
            if (world::tmapobject* object = world::ObjectAt(n)) kept.members.emplace_back(object);
        kept.active = false;
    }
}

// Replaces the group with the units selected in the people and the vehicle panel, the hidden one
// included: with person 12 and vehicle 30 selected it becomes 12, 30. With nothing selected the
// group ends up empty. The memory group is accepted too, as the rebuilds store the selection
// there.
void TReview::DefineGroup(int32_t g) {
    if (g < 0 || g > ReviewMemoryGroup) return;
    std::vector<int32_t>& group = groups[static_cast<size_t>(g)];
    group.clear();
    for (const TFacePanel* panel : {peoplePanel, vehiclePanel})
        for (size_t i = 0; i < panel->entries.size(); ++i)
            if (panel->IsSelected(static_cast<int32_t>(i))) group.push_back(panel->entries[i]->object);
}

// Turns object numbers into positions in the panel: with objects 5, 9 and 12 listed, the members
// 12 and 5 give the indices 2 and 0. A member that is not listed, being filtered out or of the
// other panel, is passed over.
void TReview::SelectInto(TFacePanel& panel, const std::vector<int32_t>& members) {
    panel.selectedIndices.clear();
    for (int32_t n : members) {
        for (size_t i = 0; i < panel.entries.size(); ++i) {
            if (panel.entries[i]->object != n) continue;
            panel.selectedIndices.push_back(static_cast<int32_t>(i));
            break;
        }
    }
    panel.Invalidate();
}

// Both panels get the whole group and each picks out its own units. An empty group therefore
// clears both selections.
void TReview::SelectGroup(int32_t g) {
    if (g < 0 || g > ReviewMemoryGroup) return;
    SelectInto(*peoplePanel, groups[static_cast<size_t>(g)]);
    SelectInto(*vehiclePanel, groups[static_cast<size_t>(g)]);
}

// Only the rebuilt panel is restored; the positions in the other one have not moved.
void TReview::RestorePeopleSelection() {
    SelectInto(*peoplePanel, groups[ReviewMemoryGroup]);
}

void TReview::RestoreVehicleSelection() {
    SelectInto(*vehiclePanel, groups[ReviewMemoryGroup]);
}

void TReview::SelectAll() {
    for (TFacePanel* panel : {peoplePanel, vehiclePanel}) {
        // Only the tab in view is selected, so on the buildings tab this does nothing.
        if (!panel->visible) continue;
        panel->selectedIndices.clear();
        for (size_t i = 0; i < panel->entries.size(); ++i) panel->selectedIndices.push_back(static_cast<int32_t>(i));
        panel->Invalidate();
    }
}

// Without Ctrl the filled groups show their select button. With Ctrl the filled ones show redefine
// and the empty ones define. On the buildings tab all are hidden, since groups hold units only.
void TReview::UpdateGroupButtons() {
    const bool units = peoplePanel->visible || vehiclePanel->visible;
    for (int32_t g = 0; g < ReviewGroupCount; ++g) {
        const GroupButtons& buttons = groupButtons[static_cast<size_t>(g)];
        const bool empty = groups[static_cast<size_t>(g)].empty();
        buttons.select->SetVisible(units && !empty && !defineMode);
        buttons.redefine->SetVisible(units && !empty && defineMode);
        buttons.define->SetVisible(units && empty && defineMode);
        // The buttons change places under a resting pointer, so the mark is taken off all three,
        // or a hidden one could come back with it.
        for (shell::TDXImageButton* button : {buttons.select, buttons.redefine, buttons.define}) button->hot = false;
    }
}

// Moves the battlefield's selection into the form: each selected unit that is listed becomes
// selected in its panel and is deselected in the game. A selected unit that the filters leave out
// keeps its selection in the game.
void TReview::MarkGameSelection() {
    info->Clear();
    peoplePanel->selectedIndices.clear();
    vehiclePanel->selectedIndices.clear();
    // Collects the change, so that the leader and the selection are refreshed once after the loop
    // and not for each unit.
    bool deselected = false;
    const int32_t last = world::ObjectCount();
    for (int32_t n = 1; n <= last; ++n) {
        world::tmapobject* object = PlayerObject(n);
        if (object == nullptr || !object->selected) continue;
        const bool human = world::As<world::tclovek>(object) != nullptr;
        if (!human && world::As<world::tvehicle>(object) == nullptr) continue;
        TFacePanel& panel = human ? *peoplePanel : *vehiclePanel;
        for (size_t i = 0; i < panel.entries.size(); ++i) {
            if (panel.entries[i]->object != n) continue;
            panel.selectedIndices.push_back(static_cast<int32_t>(i));
            // The first selected person, by object number, is the one shown in the info panel; a
            // selected vehicle does not claim the place.
            if (human && !info->shownObject) {
                info->shownObject = object;
                info->ResetLayout();
            }
            ingame::SetObjectSelected(object, false);
            deselected = true;
            break;
        }
    }
    // The battlefield's main object goes with its selection, as when a group is deselected: no command goes to a
    // unit that is no longer selected.
    if (deselected) {
        if (world::MainSelectedObject && !world::MainSelectedObject->selected) ingame::PickLeaderOfSelection();
        ingame::RefreshSelection();
    }
    // With no selected person, the info panel shows the first one of the sorted list; with no
    // people listed it stays empty.
    if (!info->shownObject && !peoplePanel->entries.empty()) {
        info->shownObject = world::ObjectAt(peoplePanel->entries.front()->object);
        info->ResetLayout();
    }
    peoplePanel->Invalidate();
    vehiclePanel->Invalidate();
}

// --- tabs, filters and sorts ---

void TReview::ShowTab() {
    const ReviewFilterRange own = ReviewFiltersOfTab(currentTab);
    for (size_t i = 0; i < filterBoxes.size(); ++i) {
        const int32_t n = static_cast<int32_t>(i) + 1;
        const bool mine = n >= own.first && n < own.first + own.count;
        // A box is offered if it belongs to the tab and CollectUnits found such objects, which it
        // keeps in enabled. A box the player has unchecked stays enabled and so remains in view.
        filterBoxes[i]->SetVisible(mine && filterBoxes[i]->enabled);
    }
    for (shell::TDXImageCheckbox* box : peopleSortBoxes) box->SetVisible(currentTab == ReviewTab::People);
    for (shell::TDXImageCheckbox* box : vehicleSortBoxes) box->SetVisible(currentTab == ReviewTab::Vehicles);
    for (int32_t tab = ReviewTab::People; tab <= ReviewTab::Buildings; ++tab)
        PanelOfTab(tab)->SetVisible(tab == currentTab);
}

void TReview::TabChanged(int32_t tab) {
    if (tab < ReviewTab::People || tab > ReviewTab::Buildings) return;
    shell::TDXImageCheckbox* box = tabBoxes[static_cast<size_t>(tab - 1)];
    if (box->checked) {
        // Must be set before the other boxes are switched off, as that calls this handler again
        // for each box that was on. Going from tab 1 to 2, the nested call for 1 finds its box off
        // and currentTab already 2, and does nothing; with currentTab still 1 it would switch tab
        // 1 on again.
        currentTab = tab;
        for (size_t i = 0; i < tabBoxes.size(); ++i)
            if (static_cast<int32_t>(i) + 1 != tab) tabBoxes[i]->SetChecked(false);
        ShowTab();
        Invalidate();
        return;
    }
    // One tab is always on.
    if (tab == currentTab) box->SetChecked(true);
}

void TReview::PeopleFilterChanged() {
    if (collecting) return;
    // The selection has to be stored before ClearPeople empties it. After the new collection it is
    // looked up again by object number, so units that the filter now hides lose their selection.
    DefineGroup(ReviewMemoryGroup);
    ClearPeople();
    CollectUnits(true, false, false);
    RestorePeopleSelection();
    peoplePanel->UpdateGrid();
    Invalidate();
}

void TReview::VehicleFilterChanged() {
    if (collecting) return;
    // Stores the people's selection along with the vehicles', but only the vehicles are looked up
    // again, since the people's list is not rebuilt.
    DefineGroup(ReviewMemoryGroup);
    ClearVehicles();
    CollectUnits(false, true, false);
    RestoreVehicleSelection();
    vehiclePanel->UpdateGrid();
    Invalidate();
}

void TReview::BuildingFilterChanged() {
    if (collecting) return;
    // Buildings never enter the memory group, so a change of their filter drops the selection.
    ClearBuildings();
    CollectUnits(false, false, true);
    buildingPanel->UpdateGrid();
    Invalidate();
}

// Serves both rows of sort boxes; the flag picks the row, its key and the list to rebuild. The
// rebuild is handed over as a callback, and CollectUnits then sorts by the key that the row holds.
void TReview::SortChanged(int32_t n, bool people) {
    const std::span<shell::TDXImageCheckbox* const> boxes =
        people ? std::span<shell::TDXImageCheckbox* const>(peopleSortBoxes)
               : std::span<shell::TDXImageCheckbox* const>(vehicleSortBoxes);
    shell::CheckBoxGroupChanged(boxes, people ? peopleSortKey : vehicleSortKey, n, sortingSuppressed, [this, people] {
        if (people)
            RebuildPeople();
        else
            RebuildVehicles();
    });
}

void TReview::PeopleSortChanged(int32_t n) {
    SortChanged(n, true);
}

void TReview::VehicleSortChanged(int32_t n) {
    SortChanged(n, false);
}

// A new order is made by collecting again, as CollectUnits sorts at its end. If object 7 moves
// from position 0 to 3, the stored number 7 finds it there, where a stored position would have
// selected another person.
void TReview::RebuildPeople() {
    DefineGroup(ReviewMemoryGroup);
    ClearPeople();
    CollectUnits(true, false, false);
    RestorePeopleSelection();
    peoplePanel->current = -1;
    peoplePanel->UpdateGrid();
    Invalidate();
}

// The same steps as for the people, with the vehicles' list and sort key.
void TReview::RebuildVehicles() {
    DefineGroup(ReviewMemoryGroup);
    ClearVehicles();
    CollectUnits(false, true, false);
    RestoreVehicleSelection();
    vehiclePanel->current = -1;
    vehiclePanel->UpdateGrid();
    Invalidate();
}

// --- commands, keys, hints and the rebuild ---

void TReview::Command(int32_t id) {
    // Both close the form, and the result tells the caller which of the two it was.
    if (id == ReviewOkCommand || id == ReviewCancelCommand) {
        modalResult = id;
        return;
    }
    // The range covers the numbered groups alone: with the first define command plus 3, group 3
    // takes the selection.
    if (id >= ReviewDefineCommand && id < ReviewDefineCommand + ReviewGroupCount) {
        DefineGroup(id - ReviewDefineCommand);
        // The group's buttons follow its new members at once.
        UpdateGroupButtons();
        return;
    }
    // Selecting leaves the groups' members as they are, so the buttons need no update.
    if (id >= ReviewSelectCommand && id < ReviewSelectCommand + ReviewGroupCount) SelectGroup(id - ReviewSelectCommand);
}

// Takes the key's press and its release, because define mode follows Ctrl: every key event sets it
// anew, and letting go of Ctrl ends it. The result tells whether the key was used, which holds for
// any key with Ctrl and for a pressed digit.
bool TReview::HandleKey(uint8_t kind, int32_t key, int32_t shift) {
    const bool ctrl = (shift & shell::CtrlHeld) != 0;
    defineMode = ctrl;
    // The commands on the press alone: the release of a key that opened the form does not close it again.
    const bool press = kind == shell::EventKeyDown;
    if (press && ctrl && key == SelectAllKey) SelectAll();
    // Runs for releases too, so that the buttons change as soon as Ctrl goes down or up.
    UpdateGroupButtons();
    bool digit = false;
    // Esc leaves the form as OK does, not as Cancel.
    if (press && key == platform::VkEscape) {
        Command(ReviewOkCommand);
    } else if (press && key >= DigitZeroKey && key <= DigitZeroKey + 9) {
        // For the key 3, with code 51, this gives the first define command plus 3 while Ctrl is
        // held, and otherwise the first select command plus 3.
        Command((defineMode ? ReviewDefineCommand : ReviewSelectCommand) + key - DigitZeroKey);
        digit = true;
    }
    return ctrl || digit;
}

void TReview::KeyDown(int32_t key, int32_t shift) {
    // A key the focused face panel declined.
    HandleKey(shell::EventKeyDown, key, shift);
}

bool TReview::HandleEvent(shell::TDXEvent& event) {
    // Keys are dealt with here and do not reach TDXForm::HandleEvent; a release is reported as
    // taken only when HandleKey used it.
    if (event.kind == shell::EventKeyDown || event.kind == shell::EventKeyUp) {
        const bool handled = HandleKey(event.kind, event.key, event.shift);
        // A top-level form takes every press.
        return handled || event.kind == shell::EventKeyDown;
    }
    // The base class sees the mouse first, so the hints are chosen by the state it leaves behind.
    const bool result = TDXForm::HandleEvent(event);
    if (event.isMouse && event.kind == shell::EventMouseMove) UpdateHints(event);
    return result;
}

void TReview::UpdateHints(const shell::TDXEvent& event) {
    // Brings the focus back to the form on a move over the people or vehicle tab, so that Ctrl and
    // the digits work there again after a control had taken it.
    if (!buildingPanel->visible && shell::WidgetState.focus != this) SetFocus(this);
    hintLabel->SetCaption(u"");
    for (const GroupButtons& buttons : groupButtons) {
        for (shell::TDXImageButton* button : {buttons.select, buttons.redefine, buttons.define}) {
            // The group buttons are tried before everything else, and a hit ends the search.
            // Hidden buttons do not count, so of the three on one place only the shown one can
            // match.
            if (!PointerOver(button, event)) continue;
            // The group hint stays up while the pointer is over any group button: it does not hide itself.
            if (shell::FloatingHint.Get() == nullptr)
                if (shell::TDXHint* hint = shell::ShowDelayedHint(button, core::GetText(ReviewGroupHintText)))
                    hint->followOwner = false;
            return;
        }
    }
    // The first control under the pointer that has a hint: the tabs, then the shown tab's offered boxes.
    shell::TDXControl* target = nullptr;
    int32_t text = 0;
    // Keeps the first control that is hit and ignores the rest, so the order of the calls below is
    // the order of precedence.
    auto consider = [&](shell::TDXControl* control, int32_t hint) {
        if (target != nullptr || !PointerOver(control, event)) return;
        target = control;
        text = hint;
    };
    for (size_t i = 0; i < tabBoxes.size(); ++i) consider(tabBoxes[i], ReviewTabBoxes[i].hint);
    // The boxes count from 1, while filterBoxes and the table of hints are indexed from 0. Boxes
    // without objects on the map are passed over.
    auto considerFilters = [&](int32_t tab) {
        const ReviewFilterRange range = ReviewFiltersOfTab(tab);
        for (int32_t n = range.first; n < range.first + range.count; ++n) {
            shell::TDXImageCheckbox* box = filterBoxes[static_cast<size_t>(n - 1)];
            if (box->enabled) consider(box, ReviewFilterBoxes[static_cast<size_t>(n - 1)].hint);
        }
    };
    if (peoplePanel->visible) {
        considerFilters(ReviewTab::People);
        for (size_t i = 0; i < peopleSortBoxes.size(); ++i) consider(peopleSortBoxes[i], ReviewPeopleSorts[i].hint);
    }
    if (vehiclePanel->visible) {
        considerFilters(ReviewTab::Vehicles);
        for (size_t i = 0; i < vehicleSortBoxes.size(); ++i) consider(vehicleSortBoxes[i], ReviewVehicleSorts[i].hint);
    }
    if (buildingPanel->visible) considerFilters(ReviewTab::Buildings);
    // Off the group buttons the hint that is up goes, the group hint among them; the one of the control still under
    // the pointer stays, so that a small move does not start its delay again.
    const std::u16string hintText = target != nullptr ? core::GetText(text) : std::u16string();
    const auto* up = dynamic_cast<const shell::TDXHint*>(shell::FloatingHint.Get());
    // Owner and text must both match: the same control with another text needs a new hint, as does
    // another control with the same text.
    const bool keep = up != nullptr && target != nullptr && up->owner.Get() == target && up->text == hintText;
    if (shell::FloatingHint.Get() != nullptr && !keep) shell::HideFloatingHint();
    // A hint that was kept is still up here, so a new one starts only after the old one has gone
    // or when there was none.
    if (target != nullptr && shell::FloatingHint.Get() == nullptr) shell::ShowDelayedHint(target, hintText);
}

void TReview::Tick() {
    if (!ReviewRebuildRequest) return;
    // The order matters: CollectUnits only appends, so the lists are emptied first, and
    // MarkGameSelection needs them filled. The grids are updated last, when entries and selection
    // are final. The groups hold object numbers and not positions, so they need no change here.
    ClearLists();
    info->Clear();
    CollectUnits(true, true, true);
    MarkGameSelection();
    for (TFacePanel* panel : {peoplePanel, vehiclePanel, buildingPanel}) panel->UpdateGrid();
    ReviewRebuildRequest = false;
}

}  // namespace frontend
