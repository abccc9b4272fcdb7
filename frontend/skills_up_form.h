// The form in which the player spends a campaign mission's experience reward: every rewarded character as a face in
// one panel, the unit info panel in skill mode beside it, where the player picks the skill that takes the points
// (commands 390..393), and OK (485), the only way out. The reward built-in fills the form, runs it and reads back the
// chosen skills. Interface state of this machine. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/face_grid.h"
#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace frontend {

class TInfo;

inline constexpr const char* SkillsUpTemplate = "TeamSkillsUp";
inline constexpr int32_t SkillsUpOkCommand = 485;
inline constexpr int32_t SkillsUpCaptionText = 738;
inline constexpr int32_t SkillsUpExplanationText = 741;
inline constexpr int32_t SkillsUpHintText = 742;

// The words of a reward handed over to the form, as it shows them: each "\n" written as the two characters backslash
// and n is a line break, and blanks at the end of a line are dropped. The first line is the explanation; the rest,
// after the empty lines that follow it, is the hint (empty when there is none).
struct SkillsUpWords {
    std::u16string explanation;
    std::u16string hint;
};
SkillsUpWords SplitRewardText(std::string_view text);

// The whole experience a character gains from the points, as the explanation shows it: the chosen skill's share
// and a quarter for each of the three others, in experience points (points x 1.75 rounded to the nearest, div 30).
int32_t SkillsUpShownExperience(int32_t points);

class TSkillsUp : public shell::TDXForm, public FaceEntryOwner {
public:
    void FormCreate() override;
    void FormShow() override;
    void Command(int32_t id) override;

    // The info panel emptied, every entry freed and the reward's words dropped.
    void Clear();
    // A human n gets an entry with the points, on its class's main skill; anything else is left out.
    void AddCharacter(int32_t n, int32_t points);
    // The chosen skill of the first entry of object n; 0 for a negative or unlisted n.
    int32_t ResultOf(int32_t n) const;
    // The entry edited now; its points and choice become the pending gain.
    void SetCurrent(TFaceEntry* entry) override;
    TFaceEntry* CurrentEntry() const override { return currentEntry; }
    // The current entry's skill := k, shown on the info panel's buttons.
    void ChooseSkill(int32_t k);
    void ShowChosenSkill(int32_t k);

    // The fields, in the order of the definition.
    int32_t layoutKey = -1;
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* okButton = nullptr;
    TFacePanel* panel = nullptr;
    shell::TDXLabel* captionLabel = nullptr;
    shell::TDXLabel* explanationLabel = nullptr;
    shell::TDXLabel* hintLabel = nullptr;
    TFaceEntry* currentEntry = nullptr;
    TInfo* info = nullptr;
    // The reward's own words, handed over by the built-in: shown in place of texts 741 and 742 when given (empty:
    // none; emptied by Clear).
    std::string rewardText;

protected:
    ~TSkillsUp() override = default;

private:
    void Layout(int32_t screenWidth);
    // The width and look the form was laid out for (-1: never).
    int32_t layoutWidth_ = -1;
    int32_t layoutIndex_ = -1;
};

}  // namespace frontend
