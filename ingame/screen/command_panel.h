// The command panel at the bottom of the game screen: one button for each command icon that has a place in the
// button layout, of which the shown category's icons in a visible state are shown, and the five factory combo boxes
// in which the player picks the parts of the vehicles a factory builds. A button opens a sub-panel, goes back to the
// parent category, or gives its icon's key code to the game's key handling.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/dx_control.h"
#include "shell/icon_tables.h"

namespace engine {
class TSurf;
}
namespace shell {
class TDXImageCheckbox;
class TDXImageComboBox;
}  // namespace shell

namespace ingame {

class TCommButton;

// The texts of the combo boxes' captions, the cost line of a hint and the floating hint's delay.
inline constexpr int32_t ChassisComboText = 372;
inline constexpr int32_t EngineComboText = 373;
inline constexpr int32_t ControlComboText = 377;
inline constexpr int32_t WeaponComboText = 376;
inline constexpr int32_t CostLineText = 370;
inline constexpr uint32_t CommandHintDelayMs = 500;
inline constexpr int32_t FactoryComboCount = 5;
inline constexpr int32_t OptionButtonCount = 11;

// The ordinals the panel treats apart.
struct PanelIcon {
    enum : int32_t {
        Back = 0,
        BackToo = 1,
        Cancel = 3,
        ConstructVehicle = 47,
        ReplaceBuilding1 = 72,
        ReplaceBuilding2 = 73,
        HumanRole = 81,
        BuildTurret = 216,
        BuildTurret2 = 217,
        ResearchLevels = 201,
        Upgrade1 = 43,
        Upgrade2 = 44,
    };
};

// Where the click sounds are.
inline constexpr const char* CancelSound = "Effects\\Interface\\cancel.wav";
inline constexpr const char* FunctionSound = "Effects\\Interface\\funkce.wav";

class TCommPanel : public shell::TDXControl {
public:
    // The two pictures ("CommPanel.tga" with its frames side by side and "Buttons.tga"), the hidden option buttons
    // and check box.
    void Init() override;
    void Done() override;
    // The background frame of the look and the requested category.
    void Draw() override;
    bool HandleEvent(shell::TDXEvent&) override { return false; }

    // Makes the buttons again from the button layout and the "CommButtons" parameter, and the five combo boxes
    // named after the screen width.
    void BuildButtons();
    void LayoutCombos();
    // Lays out the category's buttons and combo boxes.
    void SetCategory(uint8_t category);
    // Shows the category that holds the button which opened the shown sub-panel.
    void Back();
    // The frame of "CommPanel.tga" drawn for the look and requested category.
    int32_t BackgroundFrame() const;

    // The fields, in the order of the definition.
    std::array<TCommButton*, shell::CommandIconCount> buttons{};
    uint8_t requestedCategory = 0;
    uint8_t shownCategory = 0;
    std::unique_ptr<engine::TSurf> background;      // "CommPanelBk"
    std::unique_ptr<engine::TSurf> buttonPictures;  // "CommPanelBtnIm"
    std::array<shell::TDXImageComboBox*, FactoryComboCount> combos{};
    int32_t lastChain = 0;
    shell::UIParamEntry buttonsSize;
    bool shiftOneShot = false;
    std::array<shell::TDXControl*, OptionButtonCount> optionButtons{};
    shell::TDXImageCheckbox* globalBox = nullptr;

protected:
    ~TCommPanel() override;
};

class TCommButton : public shell::TDXControl {
public:
    void Draw() override;
    bool HandleEvent(shell::TDXEvent& event) override;
    // Shows the hint as a floating hint once it has been pointed at for longer than the delay.
    void Tick() override;
    void MouseLeave() override;

    void Click(int32_t shift);
    void SetPressed(bool flag);
    // The hint of the button as hovering builds it: caption, cost or the reason of a disabled icon.
    std::u16string BuildHint() const;
    // The column of the button's icon in the icon sheet for the icon width a.
    int32_t PictureColumn(int32_t a) const;

    // The fields, in the order of the definition.
    bool pressed = false;
    TCommPanel* panel = nullptr;
    int32_t index = 0;
    uint8_t ordinal = 0;
    char16_t hotKey = 0;
    std::u16string caption;
    int32_t keyCode = 0;
    shell::TIconState state;
    int32_t pictureNumber = -1;
    bool pressedByMouse = false;
    bool hovered = false;
    bool halfWidth = false;
    uint32_t hintStart = 0;
    std::u16string hint;

protected:
    ~TCommButton() override = default;
};

// The entry of a UI parameter for the look in use (entry 1 when the parameter has at most two).
const shell::UIParamEntry& PanelParam(std::string_view name);
// A picture of the game screen for the look and the screen width: "<side>\\<width>\\GameScreen\\<file>".
std::string GameScreenPicture(std::string_view file);

// The hint of an icon's button: the caption; the cost of the vehicle or turret weapon chosen in the factory boxes
// after a line break (ConstructVehicle and the two turret icons); a disabled icon's reason in parentheses; else the
// cost of what the icon builds for the selected object (text 370 with cans, oil and aldurite).
std::u16string CommandHint(int32_t ordinal, std::u16string_view caption, const shell::TIconState& state);

// The combo boxes' change handler: the box's choice into the factory choice lists and the selected factory.
void FactoryComboChanged(shell::TDXImageComboBox* combo);

}  // namespace ingame
