// The mission-accomplished screen a won mission's script shows over the game screen: the title, a plate with up to
// four medals, a fixed caption and an information line. The gained medals grow one after another, each with its own
// sound, the information line following them; once the last has grown the OK button shows and the line tells the
// medal under the pointer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/mission_result.h"
#include "shell/dx_control.h"
#include "shell/ui_templates.h"

namespace shell {
class TDXAnimPanel;
class TDXImage;
class TDXImageButton;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace frontend {

inline constexpr const char* VictoryTemplate = "Mission acomp";
// The OK button's command and caption, and the caption label's text.
inline constexpr int32_t VictoryOkCommand = 485;
inline constexpr int32_t VictoryCaptionText = 707;
// The medals' frame rate while they grow.
inline constexpr int32_t MedalFrameRate = 15;
inline constexpr std::array<const char*, 4> MedalSounds = {"Effects\\medaile\\medL.wav", "Effects\\medaile\\medS.wav",
                                                           "Effects\\medaile\\medP.wav", "Effects\\medaile\\medD.wav"};

struct MedalOffset {
    int32_t x = 0;
    int32_t y = 0;
};
// The frames of a medal and its place from the plate's, by the look's side folder ("Amer", "Rus"; the other sides
// have no frames and every medal at the plate's place).
int32_t MedalFrameCount(std::string_view sideFolder);
MedalOffset MedalPlace(std::string_view sideFolder, int32_t medal);

class TVictoryForm : public shell::TDXForm {
public:
    bool HandleEvent(shell::TDXEvent& event) override;
    void Tick() override;
    void FormCreate() override;
    void FormShow() override;
    void KeyDown(int32_t key, int32_t shift) override;
    void Command(int32_t id) override;

    // Medal i (1..4) has grown and stands still; one without frames has nothing to grow and counts as grown once
    // it has been started. A missing medal counts as grown while it stands.
    bool MedalFinished(int32_t medal) const;

    // The fields, in the order of the definition.
    shell::OElement okElement, windowElement, padElement, labelElement, hintElement, victoryElement;
    shell::TDXImageButton* okButton = nullptr;
    shell::TDXImageFrame* windowFrame = nullptr;
    shell::TDXImage* plate = nullptr;
    std::array<shell::TDXAnimPanel*, 4> medals{};
    std::array<std::string, 4> medalSounds;
    int32_t lastGainedMedal = 1;
    int32_t builtForInterface = -1;
    shell::TDXLabel* mainLabel = nullptr;
    shell::TDXLabel* infoLabel = nullptr;
    shell::TDXLabel* captionLabel = nullptr;
    const zorl::TMissionResult* result = nullptr;
    // Whether each medal's growth has begun in this show (a frame count of 0 or 1 never leaves frame 0).
    std::array<bool, 4> medalStarted{};

protected:
    ~TVictoryForm() override = default;

private:
    void Layout(const std::string& sideFolder);
    bool Gained(int32_t medal) const;
};

// Shows the form over the game screen until OK or Esc closes it; the result is read only meanwhile.
void ShowVictory(TVictoryForm& form, const zorl::TMissionResult& result);

}  // namespace frontend
