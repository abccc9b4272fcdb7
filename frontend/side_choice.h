// The side choice between the main menu and the campaign screen (the American or the Russian campaign, back, or a
// saved game to load), and the list of the game pack's skirmish missions.
#pragma once

#include <cstdint>
#include <string>

#include "shell/dx_control.h"

namespace core {
class TPak;
}
namespace shell {
class TDXImageButton;
class TDXImageFrame;
class TDXImageListBox;
class TDXLabel;
}  // namespace shell

namespace frontend {

// The side choice's commands and results.
inline constexpr int32_t LoadGameCommand = 420;
inline constexpr int32_t SideBackCommand = 486;
inline constexpr int32_t AmericanCommand = 587;
inline constexpr int32_t RussianCommand = 588;
inline constexpr int32_t SideBack = 1;
inline constexpr int32_t SideAmerican = 2;
inline constexpr int32_t SideRussian = 3;
inline constexpr int32_t SideLoad = 4;
// The descriptions over the two side buttons, the Russian question and the load button's caption.
inline constexpr int32_t AmericanDescriptionText = 504;
inline constexpr int32_t RussianDescriptionText = 520;
inline constexpr int32_t RussianQuestionText = 534;
inline constexpr int32_t LoadCaptionText = 614;
// The profile setting of the Russian confirmation ("RussianQuestion" + the profile name) and its two values.
inline constexpr const char* RussianQuestionSetting = "RussianQuestion";
inline constexpr const char* NotConfirmed = "Ne";
inline constexpr const char* Confirmed = "Ano";
// The skirmish missions' folder of the game pack; a sub-folder whose name starts with this character is not listed.
inline constexpr const char* SkirmishFolder = "missions\\_skirmish";
inline constexpr char HiddenSkirmishMark = '^';

class TChoiceSide : public shell::TDXForm {
public:
    // The description label follows the pointer over the side buttons; the event is never taken.
    bool HandleEvent(shell::TDXEvent& event) override;
    void FormCreate() override;
    void FormShow() override;
    void Command(int32_t id) override;
    // The whole form black under its frame, which is narrower than the screen: nothing of the picture before it
    // shows at the edge.
    void Draw() override;

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* russianButton = nullptr;
    shell::TDXImageButton* americanButton = nullptr;
    shell::TDXImageButton* cancelButton = nullptr;
    shell::TDXImageButton* loadButton = nullptr;
    shell::TDXLabel* description = nullptr;
    int32_t laidOutIndex = -1;

protected:
    ~TChoiceSide() override = default;
};

class TSkirmish : public shell::TDXForm {
public:
    void FormCreate() override;
    void FormShow() override;
    void Command(int32_t id) override;

    // The list's change: the chosen mission follows the selection.
    void OnSelect();
    // The skirmish folders of the pack, in the listing's order, without the hidden ones.
    void RefreshList();

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* loadButton = nullptr;
    shell::TDXImageButton* cancelButton = nullptr;
    shell::TDXImageListBox* list = nullptr;
    int32_t laidOutIndex = -1;
    std::string chosenMission;
    // The pack listed; none: the game pack.
    const core::TPak* pack = nullptr;

protected:
    ~TSkirmish() override = default;
};

}  // namespace frontend
