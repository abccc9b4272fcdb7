// The form in which the player chooses the characters that take part in the next campaign mission: four face panels
// (fixed members, the removable team, the candidates, the unavailable), the unit info panel, Hire and Remove, seven
// class buttons for the characters that may change class, two groups of sort boxes, and OK, which refuses to close
// while a limit of the team size or of a class is broken and lists the broken limits. The mission script fills it
// through the team hooks; the multiplayer start shows it empty. Interface state of this machine, except the class
// change, which reaches the game's record at once. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/face_grid.h"
#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageCheckbox;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace frontend {

class TInfo;

inline constexpr const char* TeamFormTemplate = "Teamform";
inline constexpr int32_t TeamHireCommand = 716;
inline constexpr int32_t TeamRemoveCommand = 717;
inline constexpr int32_t TeamOkCommand = 485;
inline constexpr int32_t TeamCancelCommand = 486;
// A class button's command is this plus its class.
inline constexpr int32_t TeamClassCommandBase = 997;
inline constexpr int32_t TeamCancelQuestionText = 600;
inline constexpr int32_t TeamCaptionText = 715;
inline constexpr int32_t TeamLabelText = 719;
inline constexpr int32_t TeamCandidatesText = 720;

// The classes the limits cover, 1..TeamClassCount; the messages OK lists at most.
inline constexpr int32_t TeamClassCount = 21;
inline constexpr int32_t TeamMessageCount = 6;
// A maximum of this or more is no limit.
inline constexpr int32_t TeamNoMaximum = 1000;

// The face panels by number: fixed members, the removable team ("selected"), the candidates ("selectable"), the
// unavailable.
struct TeamPanel {
    enum : int32_t { Fixed = 2, Selected = 3, Selectable = 4, Unavailable = 5 };
};

// The class buttons, in order: the template element, the class, the hint text.
struct TeamClassButton {
    const char* element;
    int32_t humanClass;
    int32_t hint;
};
inline constexpr std::array<TeamClassButton, 7> TeamClassButtons = {{{"vojak", 1, 731},
                                                                     {"inzenyr", 2, 732},
                                                                     {"mechanik", 3, 733},
                                                                     {"vedec", 4, 734},
                                                                     {"sniper", 5, 735},
                                                                     {"mortarer", 8, 736},
                                                                     {"bazuker", 9, 737}}};

// The sort keys 1..5, box n selecting key n: the team box's element, the candidate box's, the hint. Keys 1..4 are the
// skills 1..4 (combat, engineering, mechanics, science), highest first; key 5 the class, lowest first.
struct TeamSortBox {
    const char* teamElement;
    const char* candidateElement;
    int32_t hint;
};
inline constexpr std::array<TeamSortBox, 5> TeamSortBoxes = {{{"sortmyteam sold", "sortapeople sold", 647},
                                                              {"sortmyteam eng", "sortapeople eng", 648},
                                                              {"sortmyteam mech", "sortapeople mech", 650},
                                                              {"sortmyteam sci", "sortapeople sci", 649},
                                                              {"sortmyteam prof", "sortapeople prof", 755}}};

// The text with the value put in place of its first "%s"; a text without one, or an empty value, leaves it as it is.
std::u16string FillMark(std::u16string text, std::u16string_view value);
// Each value in turn into the text (FillMark).
std::u16string FillMarks(std::u16string text, const std::vector<std::u16string>& values);

// The sum of the four skill levels of the entry's human; 0 for an object that is no human.
int32_t TotalSkillLevel(const TFaceEntry& entry);
// Whether a ranks before b under the sort key (1..5); the higher total breaks a tie.
bool TeamRanksBefore(const TFaceEntry& a, const TFaceEntry& b, int32_t key);

class TTeamForm : public shell::TDXForm, public FaceEntryOwner {
public:
    void Draw() override {}
    bool HandleEvent(shell::TDXEvent& event) override;
    // Centred on the screen.
    void Realign() override;
    void FormCreate() override;
    void FormShow() override;
    void Command(int32_t id) override;

    // The info panel emptied, every entry freed, no current entry, the limits back to none and no class offered.
    void Clear();
    // A new entry for human n in panel 2..5 (other panels add nothing); n outside 1..2000, no object or no human:
    // nothing.
    void AddCharacter(int32_t panelNumber, int32_t n, bool classMayChange, bool movable);
    void SetCurrent(TFaceEntry* entry) override;
    TFaceEntry* CurrentEntry() const override { return currentEntry; }
    // The current entry from one panel to the other, current in its new panel.
    void MoveFace(TFacePanel& from, TFacePanel& to);
    void OnSelectableChosen();
    void OnSelectedChosen();
    // The current character takes the class at once; the buttons follow.
    void SetClass(int32_t humanClass);
    // The handlers of team sort box n and candidate sort box n (1..5).
    void TeamSortChanged(int32_t n);
    void AvailableSortChanged(int32_t n);
    void SortTeam();
    void SortAvailable();
    // The broken limits into the messages and their labels.
    void Validate();

    // The panel of that number (2..5); nullptr for another.
    TFacePanel* Panel(int32_t panelNumber) const;
    // The object numbers of the panel in display order.
    std::vector<int32_t> PanelObjects(int32_t panelNumber) const;

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    std::array<shell::TDXImageButton*, 7> classButtons{};
    shell::TDXImageButton* okButton = nullptr;
    shell::TDXImageButton* hireButton = nullptr;
    shell::TDXImageButton* removeButton = nullptr;
    shell::TDXImageButton* cancelButton = nullptr;
    std::array<std::u16string, TeamMessageCount> messages;
    std::array<shell::TDXLabel*, TeamMessageCount> messageLabels{};
    bool sortingSuppressed = false;
    int32_t layoutKey = -1;
    TInfo* info = nullptr;
    TFacePanel* fixedPanel = nullptr;        // panel 2
    TFacePanel* selectedPanel = nullptr;     // panel 3
    TFacePanel* selectablePanel = nullptr;   // panel 4
    TFacePanel* unavailablePanel = nullptr;  // panel 5
    shell::TDXLabel* captionLabel = nullptr;
    shell::TDXLabel* hintLabel = nullptr;
    shell::TDXLabel* teamLabel = nullptr;
    shell::TDXLabel* candidatesLabel = nullptr;
    TFace* dropFace = nullptr;
    TFaceEntry* currentEntry = nullptr;
    std::string scriptText;
    // By class 1..21 (index 0 unused).
    std::array<int32_t, TeamClassCount + 1> classMinimum{};
    std::array<int32_t, TeamClassCount + 1> classMaximum{};
    std::array<bool, TeamClassCount + 1> classAllowed{};
    int32_t teamMinimum = 0;
    int32_t teamMaximum = TeamNoMaximum;
    std::array<shell::TDXImageCheckbox*, 5> teamSortBoxes{};
    std::array<shell::TDXImageCheckbox*, 5> candidateSortBoxes{};
    int32_t candidateSortKey = 1;
    int32_t teamSortKey = 1;

protected:
    ~TTeamForm() override = default;

private:
    void Layout(int32_t screenWidth);
    void ResetLimits();
    void SortChanged(std::array<shell::TDXImageCheckbox*, 5>& boxes, int32_t& key, int32_t n, bool team);
    void SortPanel(TFacePanel& panel, int32_t key);
    // The panel number (2..5) that holds the entry, searched in that order; 0 for none.
    int32_t PanelOf(const TFaceEntry* entry) const;
    // The delayed hint of the control unless it already shows that text.
    void HintOver(shell::TDXControl* control, int32_t text);
    // The width and look the form was laid out for (-1: never).
    int32_t layoutWidth_ = -1;
    int32_t layoutIndex_ = -1;
};

}  // namespace frontend
