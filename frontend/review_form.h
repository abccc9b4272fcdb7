// The modal overview of the player's forces that the game screen opens during a mission: every human, vehicle and
// building of the player's side on the map, on three tabs, each a face panel with filter boxes by class, control kind
// or building kind and, for people and vehicles, sort boxes. Faces clicked here become the battlefield selection
// (through the selection's own calls). The form also edits the ten unit groups of the digit keys: a group is
// selected into the form or defined from the faces selected in it, by its buttons or the digit keys (Ctrl held:
// define), and the groups are written back when the form closes. Interface state of this machine. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/face_grid.h"
#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageCheckbox;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace world {
struct tmapobject;
}

namespace frontend {

class TInfo;

inline constexpr const char* ReviewTemplate = "Reviewteam";
inline constexpr int32_t ReviewOkCommand = 485;
inline constexpr int32_t ReviewCancelCommand = 486;
// Group g is defined by command ReviewDefineCommand + g and selected by ReviewSelectCommand + g.
inline constexpr int32_t ReviewDefineCommand = 905;
inline constexpr int32_t ReviewSelectCommand = 915;
inline constexpr int32_t ReviewCaptionText = 901;
inline constexpr int32_t ReviewGroupHintText = 646;
inline constexpr int32_t ReviewGroupCount = 10;
// The form's group that keeps the selected faces across a rebuild of a panel.
inline constexpr int32_t ReviewMemoryGroup = 10;

// The tabs, numbered as the current tab counts them.
struct ReviewTab {
    enum : int32_t { People = 1, Vehicles = 2, Buildings = 3 };
};
struct ReviewTabBox {
    const char* key;
    const char* element;
    int32_t hint;
};
inline constexpr std::array<ReviewTabBox, 3> ReviewTabBoxes = {
    {{"$Z1", "zalozka lidi", 643}, {"$Z2", "zalozka auta", 644}, {"$Z3", "zalozka budovy", 645}}};

// The filter boxes 1..16 (at n - 1): 1..8 people by class, 9..12 buildings by kind, 13..16 vehicles by control.
struct ReviewFilterBox {
    const char* element;
    int32_t hint;
};
inline constexpr std::array<ReviewFilterBox, 16> ReviewFilterBoxes = {{{"show ape", 642},
                                                                       {"show eng", 637},
                                                                       {"show mech", 636},
                                                                       {"show sci", 638},
                                                                       {"show sold", 635},
                                                                       {"show snip", 639},
                                                                       {"show mort", 641},
                                                                       {"show baz", 640},
                                                                       {"show mainbldg", 660},
                                                                       {"show defence", 661},
                                                                       {"show resources", 662},
                                                                       {"show special", 663},
                                                                       {"show people", 651},
                                                                       {"show remote", 652},
                                                                       {"show computer", 653},
                                                                       {"show apecar", 654}}};
// The first box and the count of a tab's filter boxes.
struct ReviewFilterRange {
    int32_t first;
    int32_t count;
};
ReviewFilterRange ReviewFiltersOfTab(int32_t tab);

// The sort boxes: people key n (1..4) orders by skill n, vehicle key n (1..5) by speed, defence and the weapon's
// attack values 1..3, highest first.
struct ReviewSortBox {
    const char* element;
    int32_t hint;
};
inline constexpr std::array<ReviewSortBox, 4> ReviewPeopleSorts = {
    {{"sort sold", 647}, {"sort eng", 648}, {"sort mech", 650}, {"sort sci", 649}}};
inline constexpr std::array<ReviewSortBox, 5> ReviewVehicleSorts = {
    {{"sort speed", 655}, {"sort defence", 656}, {"sort sort", 657}, {"sort veh", 658}, {"sort bldg", 659}}};

// The filter box (1..16) that admits the object; 0 for an object no box admits (it is never listed).
int32_t ReviewFilterOf(const world::tmapobject* object);
// Whether vehicle entry a ranks before b under the key (1..5); an object that is no vehicle counts 0.
bool ReviewVehicleRanksBefore(const TFaceEntry& a, const TFaceEntry& b, int32_t key);

class TReview : public shell::TDXForm {
public:
    bool HandleEvent(shell::TDXEvent& event) override;
    // Serves the rebuild request a face panel set when it met a vanished object.
    void Tick() override;
    void FormCreate() override;
    void FormShow() override;
    // A key the focused face panel declined.
    void KeyDown(int32_t key, int32_t shift) override;
    void Command(int32_t id) override;

    void ClearLists();
    void ClearPeople();
    void ClearVehicles();
    void ClearBuildings();
    // The player's placed objects of the kinds asked for into their panels, each through its filter box; with all
    // three, every box present is checked and offered, the others hidden.
    void CollectUnits(bool people, bool vehicles, bool buildings);
    // The form's groups 0..9 from the unit groups, and back (the groups' flag cleared).
    void LoadGroups();
    void SaveGroups();
    void ClearGroups();
    // n joins group g (0..9) when it is 0..the high-water number and not in the group yet.
    void AddGroupMember(int32_t g, int32_t n);
    // Group g (0..10) := the objects of the selected people faces, then of the selected vehicle faces.
    void DefineGroup(int32_t g);
    // The faces of group g's members become the selected ones; the battlefield selection is left alone.
    void SelectGroup(int32_t g);
    void RestorePeopleSelection();
    void RestoreVehicleSelection();
    void SelectAll();
    void UpdateGroupButtons();
    // The battlefield's selected units of the player become the selected faces and leave the battlefield selection.
    void MarkGameSelection();

    void TabChanged(int32_t tab);
    void PeopleFilterChanged();
    void VehicleFilterChanged();
    void BuildingFilterChanged();
    void PeopleSortChanged(int32_t n);
    void VehicleSortChanged(int32_t n);
    void RebuildPeople();
    void RebuildVehicles();

    // The panel of the tab (1..3); nullptr for another.
    TFacePanel* PanelOfTab(int32_t tab) const;
    // The object numbers of a panel in display order, and of its selected entries in the order of the selection.
    static std::vector<int32_t> PanelObjects(const TFacePanel& panel);
    static std::vector<int32_t> SelectedObjects(const TFacePanel& panel);

    // The three buttons of a group: select it, redefine it (it has members), define it (it is empty).
    struct GroupButtons {
        shell::TDXImageButton* select = nullptr;
        shell::TDXImageButton* redefine = nullptr;
        shell::TDXImageButton* define = nullptr;
    };

    // The fields, in the order of the definition (the rebuild request is ReviewRebuildRequest).
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* okButton = nullptr;
    TFacePanel* peoplePanel = nullptr;
    TFacePanel* vehiclePanel = nullptr;
    TFacePanel* buildingPanel = nullptr;
    int32_t layoutKey = -1;
    shell::TDXLabel* captionLabel = nullptr;
    shell::TDXLabel* hintLabel = nullptr;
    std::array<shell::TDXImageCheckbox*, 16> filterBoxes{};
    TInfo* info = nullptr;
    std::array<shell::TDXImageCheckbox*, 3> tabBoxes{};
    std::array<shell::TDXImageCheckbox*, 4> peopleSortBoxes{};
    std::array<shell::TDXImageCheckbox*, 5> vehicleSortBoxes{};
    int32_t currentTab = ReviewTab::People;
    int32_t peopleSortKey = 1;
    int32_t vehicleSortKey = 1;
    bool collecting = false;
    bool defineMode = false;
    // Groups 0..9 and, at ReviewMemoryGroup, the rebuild memory: object numbers.
    std::array<std::vector<int32_t>, ReviewGroupCount + 1> groups;
    std::array<GroupButtons, ReviewGroupCount> groupButtons{};
    bool sortingSuppressed = false;

protected:
    ~TReview() override = default;

private:
    void Layout(int32_t screenWidth);
    // The filter boxes of the current tab shown when enabled, the others hidden; the sort boxes and panels alike.
    void ShowTab();
    void AddObject(TFacePanel& panel, int32_t n, bool turnOn);
    void SortChanged(int32_t n, bool people);
    void SelectInto(TFacePanel& panel, const std::vector<int32_t>& members);
    // Define mode from Ctrl, Ctrl+A, Esc and the digits; whether the key counts as handled.
    bool HandleKey(uint8_t kind, int32_t key, int32_t shift);
    void UpdateHints(const shell::TDXEvent& event);
    // The width and look the form was laid out for (-1: never).
    int32_t layoutWidth_ = -1;
    int32_t layoutIndex_ = -1;
};

}  // namespace frontend
