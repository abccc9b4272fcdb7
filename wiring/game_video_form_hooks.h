// What the sequence forms ask of the screens above them: the query box for the question after a sequence, the
// progress node chosen on the campaign screen, the start of the follow-up campaign mission on the game screen, and
// the desktop picture form under the form that follows a sequence.
#pragma once

#include "shell/video_forms.h"

namespace wiring {

class GameVideoFormHooks final : public shell::VideoFormHooks {
public:
    // The question has to be answered: Esc is not taken.
    int32_t ShowQuery(std::u16string_view text, std::span<const std::u16string> answers) override;
    std::optional<shell::CampaignNodeChoice> SelectedProgressNode() override;
    void PlayCampaignMission(const std::string& saveName) override;
    void ShowDesktopAndForm(shell::TDXControl* next) override;
};

}  // namespace wiring
