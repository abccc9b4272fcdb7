// The debriefing of a multiplayer game, in the menu screen size: the sides of the game compared in four tabs. Tab 1
// shows the losses and kills of two chosen sides one above the other, tab 2 their gains and strength charts on one
// scale, tab 3 ten small line charts with a line for every side in play, tab 4 (only when the game keeps a score)
// the sides ranked by their multiplayer score. Two columns of side boxes choose the upper and the lower side; a
// label tells whether the local player won. OK or Enter closes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageCheckbox;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace frontend {

class TGraf;

inline constexpr const char* MultiDebriefingTemplate = "MultiDebriefing";
inline constexpr int32_t MultiDebriefOkCommand = 485;
// The game label: won, lost, and lost synchronisation.
inline constexpr int32_t MultiWonText = 892;
inline constexpr int32_t MultiLostText = 893;
inline constexpr int32_t MultiSyncLostText = 900;
// The captions of the ten summary charts: 743..752.
inline constexpr int32_t FirstSummaryCaptionText = 743;
// The tool-tips of tab boxes 3, 2, 1 and 4.
inline constexpr int32_t SummaryTabHintText = 857;
inline constexpr int32_t StrengthTabHintText = 858;
inline constexpr int32_t LossesTabHintText = 859;
inline constexpr int32_t ScoreTabHintText = 860;
// The tab the form shows while it is being shown, before a tab is chosen.
inline constexpr int32_t NoTabYet = 5;

// The text colours (0x00RRGGBB) of the player names in the score table, by side 0..8.
inline constexpr std::array<int32_t, 9> ScoreSideColours = {0x909090, 0x4080FF, 0xFFFF80, 0xE04040, 0x80FFFF,
                                                            0xFFC040, 0xFF80FF, 0x40FF40, 0xEFEFEF};

// How many of the sides 1..8 have this multiplayer score.
int32_t CountSidesWithScore(int32_t score);

// The map's name, which the lobby's map panel gives whenever it shows a map: kept for every later show of the form,
// and put on the map label of a form that exists at once.
void MultiDebriefMapName(std::u16string_view name);

class TMultiDebrief : public shell::TDXForm {
public:
    void FormCreate() override;
    void FormShow() override;
    bool HandleEvent(shell::TDXEvent& event) override;
    void Tick() override;
    void Command(int32_t id) override;

    // The radio groups: side n (1..8) for the upper or the lower graphs, tab t (1..4).
    void SelectUpperSide(int32_t n);
    void SelectLowerSide(int32_t n);
    void SelectTab(int32_t t);
    // The graphs of the current tab, drawn anew.
    void Redraw();
    void ShowScoreLabels();
    void HideScoreLabels();
    // The ranking of the sides by score; the scores of the sides not in play become -1 (the scripts read them).
    void FillScoreTable();
    // The caption of a summary chart at the summary graph's (x, y); the height it takes (0 when the surface cannot
    // be locked).
    int32_t DrawSmallChartCaption(int32_t x, int32_t y, int32_t text);
    // The axes, marks and time labels of a summary chart of b samples whose value axis starts at (x, y).
    void DrawSmallTimeAxis(int32_t x, int32_t y, int32_t b);

    // The fields, in the order of the definition.
    bool won = false;
    bool tooShort = false;
    std::array<shell::TDXImageFrame*, 4> windowFrames{};
    shell::TDXImageButton* okButton = nullptr;
    TGraf* upperGraph1 = nullptr;
    TGraf* upperGraph2 = nullptr;
    TGraf* lowerGraph1 = nullptr;
    TGraf* lowerGraph2 = nullptr;
    TGraf* summaryGraph = nullptr;
    int32_t builtForInterface = -1;
    std::array<shell::TDXImageCheckbox*, 8> upperBoxes{};
    std::array<shell::TDXImageCheckbox*, 8> lowerBoxes{};
    std::array<shell::TDXImageCheckbox*, 4> tabBoxes{};
    std::array<std::array<shell::TDXLabel*, 3>, 8> scoreLabels{};  // row 1..8, column 1 rank, 2 names, 3 score
    shell::TDXLabel* mapLabel = nullptr;
    shell::TDXLabel* gameLabel = nullptr;
    shell::TDXLabel* timeLabel = nullptr;
    int32_t upperSide = 0;
    int32_t lowerSide = 0;
    int32_t currentTab = NoTabYet;

protected:
    ~TMultiDebrief() override;

private:
    void Layout();
    void DrawSummaryChart(int32_t column, int32_t row, int32_t b);
    void UpperBoxChanged(int32_t n);
    void LowerBoxChanged(int32_t n);
    void TabBoxChanged(int32_t t);
};

// The icons made on the form, the game screen hidden, the form run with `won` (the game ended with the local
// player's multiplayer victory); the icons freed. The command that closed it.
int32_t ShowMultiDebriefing(TMultiDebrief& form, bool won);

}  // namespace frontend
