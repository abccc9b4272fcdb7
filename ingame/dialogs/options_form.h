// The options form of the in-game menu (also opened from the main menus): the three sound volumes, gamma,
// brightness and the game speed on skinned scroll bars, the graphics switches and the unit-behaviour game options on
// check boxes, laid out from the template "Options" of the side look in use. The volumes, gamma and brightness take
// effect and are written while their bars move; the switches and the speed on OK.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageCheckbox;
class TDXImageFrame;
class TDXImageScrollBar;
class TDXLabel;
}  // namespace shell

namespace ingame {

// The two sounds the effects and speech bars play at their new volume (one shared test sound); the speech one
// below "Dialogs" + the language's folder.
inline constexpr std::string_view EffectsTestSound = "Effects\\People\\Weapons\\Am\\pistol.wav";
inline constexpr std::string_view SpeechTestSoundFile = "Am\\Exclamations\\EX_CA-ARM-2.wav";

// The bars, in the order of the form's table.
enum class OptionBar : int32_t { Music, Effects, Speech, Gamma, Brightness, Speed };
inline constexpr int32_t OptionBarCount = 6;
// The check boxes, in the order of the form's table: four graphics switches, then the five game options.
enum class OptionBox : int32_t {
    Subtitles,
    Ground,
    Shadows,
    Water,
    AutoObjectives,
    HoldMode,
    Wounded,
    NonSoldiers,
    Vehicles
};
inline constexpr int32_t OptionBoxCount = 9;
inline constexpr int32_t OptionLabelCount = 11;

// A volume's bar position: value + 5000 (volumes are -5000..0 hundredths of a decibel).
inline constexpr int32_t VolumeBarOffset = 5000;

class TOptiony : public shell::TDXForm {
public:
    void FormCreate() override;
    void FormShow() override;
    // Esc cancels.
    void KeyDown(int32_t key, int32_t shift) override;
    // 485 applies and closes, 486 reverts and closes; other numbers are ignored.
    void Command(int32_t id) override;

    shell::TDXImageScrollBar* Bar(OptionBar bar) const { return bars[static_cast<size_t>(bar)]; }
    shell::TDXImageCheckbox* Box(OptionBox box) const { return boxes[static_cast<size_t>(box)]; }

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* okButton = nullptr;
    shell::TDXImageButton* cancelButton = nullptr;
    std::array<shell::TDXImageScrollBar*, OptionBarCount> bars{};
    std::array<shell::TDXImageCheckbox*, OptionBoxCount> boxes{};
    std::array<shell::TDXLabel*, OptionLabelCount> labels{};
    // Remembered at show time for Cancel.
    int32_t shownGamma = 0;
    int32_t shownBrightness = 0;
    int32_t shownSpeed = 0;
    int32_t shownMusicVolume = 0;
    int32_t shownEffectsVolume = 0;
    int32_t shownSpeechVolume = 0;
    int32_t lastLayoutIndex = -1;
    // Off while the form sets its controls, so that setting them plays no test sound.
    bool ready = false;
    shell::TDXEvent lastEvent;
    bool hasLastEvent = false;
    // The test sound the effects and speech bars share (0: none yet).
    int32_t testSoundId = 0;

protected:
    ~TOptiony() override = default;

private:
    void Layout();
    void BarChanged(OptionBar bar);
    void PlayTestSound(std::string_view sound, int32_t volume);
    void GameOptionChanged();
    // The delayed hint of the check box under the remembered event, when there is one.
    void ShowBoxHint();
    shell::TDXImageCheckbox* BoxAt(int32_t x, int32_t y) const;
};

}  // namespace ingame
