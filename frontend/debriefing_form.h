// The debriefing of a won single-player mission, in the menu screen size: the mission's name, the campaign chapter's
// name and picture, the game's length and two graphs of the player's side (the gains, losses and kills timelines; the
// strength chart). Leaving (700) goes back to the campaign screen; continuing (701, or 702 after a campaign's last
// mission) goes on with the campaign.
#pragma once

#include <cstdint>
#include <string>

#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace frontend {

class TGraf;
class TGrafObr;

inline constexpr const char* DebriefingTemplate = "Debriefing";
inline constexpr int32_t LeaveCommand = 700;
inline constexpr int32_t ContinueCommand = 701;
inline constexpr int32_t LastMissionCommand = 702;
// The time label's head; the chapter names of campaigns 1 and 3 (the texts after these), and the name outside them.
inline constexpr int32_t TotalTimeText = 703;
inline constexpr int32_t FirstCampaignChapterText = 759;
inline constexpr int32_t ThirdCampaignChapterText = 764;
inline constexpr int32_t NoChapterText = 760;

// What the debriefing shows for the current mission: the continue command (701 outside a campaign or when the
// node's mission has a successor, 702 after the last one), the chapter's text and the chapter's picture number 1..5.
struct DebriefChapter {
    int32_t continueCommand = ContinueCommand;
    int32_t text = NoChapterText;
    int32_t picture = 1;
};
DebriefChapter CurrentDebriefChapter();

class TDebrief : public shell::TDXForm {
public:
    void FormCreate() override;
    void FormShow() override;
    void Command(int32_t id) override;
    // The time label and both graphs from the player's statistics history.
    void DrawGraphs();

    // The fields, in the order of the definition.
    shell::TDXImageFrame* windowFrame = nullptr;
    shell::TDXImageButton* continueButton = nullptr;
    shell::TDXImageButton* leaveButton = nullptr;
    TGrafObr* picture = nullptr;
    TGraf* graph1 = nullptr;
    TGraf* graph2 = nullptr;
    int32_t builtForInterface = -1;
    shell::TDXLabel* chapterLabel = nullptr;
    shell::TDXLabel* missionLabel = nullptr;
    shell::TDXLabel* timeLabel = nullptr;

protected:
    ~TDebrief() override = default;

private:
    void Layout();
};

// The icons made, the game screen hidden, the form run; the icons freed. The command that closed it: 700, 701 or
// 702 (0 when the program was asked to quit meanwhile).
int32_t ShowDebriefing(TDebrief& form);

}  // namespace frontend
