// What both debriefings draw the course of a game with: the graph controls, the small side-coloured icons of the
// statistics events, the named colours, the time scale, the three event timelines (gains, losses, kills) and the
// stacked strength chart, all over a side's statistics history (one sample every 10 seconds of game time; sample 0 is
// never drawn).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/dx_control.h"
#include "world/stats_history.h"

namespace engine {
class TSurf;
}
namespace shell {
class TDXImage;
}

namespace frontend {

inline constexpr int32_t DebriefIconWidth = 14;
inline constexpr int32_t DebriefIconHeight = 13;
inline constexpr int32_t DebriefIconKinds = 5;  // 1 tamed apeman, 2 human, 3 vehicle, 4 building, 5 technology
inline constexpr int32_t DebriefIconSides = 9;  // sides 0..8
// The colour key of the graphs and icons (pure blue).
inline constexpr int32_t DebriefColourKey = 255;
// The caption texts of the four drawings.
inline constexpr int32_t GainsCaptionText = 696;
inline constexpr int32_t LossesCaptionText = 697;
inline constexpr int32_t KillsCaptionText = 698;
inline constexpr int32_t StrengthCaptionText = 699;

// The six named colours (0x00RRGGBB), looked up for the current look.
struct DebriefColours {
    int32_t peopleBand = 0;    // "Debriefing SilaLidi"
    int32_t vehicleBand = 0;   // "Debriefing SilaAut"
    int32_t buildingBand = 0;  // "Debriefing SilaBudov"
    int32_t mainMinutes = 0;   // "Debriefing Hlavni minuty": axes and the grid at labelled times
    int32_t minutes = 0;       // "Debriefing Minuty": borders, minor ticks, time labels
    int32_t background = 0;    // "Debriefing Pozadi": looked up, drawn with nothing
};
extern DebriefColours DebriefColourTable;
void LoadDebriefColours();

// The rows of the timelines (people, vehicles, buildings, technologies) as offsets from the first graph's top, and
// their height; the form that lays the graphs out sets them.
struct DebriefRows {
    std::array<int32_t, 4> offsets{};
    int32_t height = 0;
};
extern DebriefRows DebriefRowLayout;

// The spacing of the minor ticks and of the labelled times, in samples.
struct DebriefTimeScale {
    int32_t minor = 1;
    int32_t label = 6;
};
extern DebriefTimeScale TimeScale;
// The scale for a history of n samples.
void ChooseTimeScale(int32_t n);
// "m:ss"-like time of sample i (10 s a sample): "0:00" below 0, "0:" + minutes below an hour, else "h:mm".
std::string FormatSampleTime(int32_t i);
// How far the first icon of a sample at x must move right to follow the previous sample's icons, which end at
// previousEnd: 0 when it is clear of them, the gap when that is at most 12 pixels, else -1 (the icons are left out).
int32_t IconOverlapShift(int32_t previousEnd, int32_t x);

// A graph: one image "Grf" over a blank surface "Grf" keyed on pure blue.
class TGraf : public shell::TDXControl {
public:
    void Init() override;
    void Done() override;
    // The image and its surface at the size; a width or height of 0 or less makes no surface, and every drawing
    // into such a graph draws nothing.
    void SetSize(int32_t width, int32_t height);
    // The whole surface in the colour key.
    void Clear();

    shell::TDXImage* image = nullptr;
    std::unique_ptr<engine::TSurf> surface;

protected:
    ~TGraf() override;
};

// A picture beside the graphs: one image "GrafImg".
class TGrafObr : public shell::TDXControl {
public:
    void Init() override;

    shell::TDXImage* image = nullptr;

protected:
    ~TGrafObr() override = default;
};

// The icons of the statistics events: made on a form, filled from the look's sheet, freed after the form's run.
void CreateDebriefIcons(shell::TDXControl* form);
void RefreshDebriefIcons();
void FreeDebriefIcons();
// The icon of kind 1..5 and side 0..8; none outside them or before CreateDebriefIcons.
shell::TDXImage* DebriefIcon(int32_t kind, int32_t side);
// A debriefing's run: the icons made on the form, the game screen hidden, the form run modally; the icons freed also
// when the run throws. The form's modal result.
int32_t RunWithDebriefIcons(shell::TDXForm& form);

// The drawings into a graph, from its graph-relative (x, y); the template's elements "text" and "cas" give the
// caption's and the time labels' style; xCorrection is taken off the caption's place.
void DrawGainsTimeline(TGraf& graph, int32_t xCorrection, int32_t x, const world::StatsList* history,
                       std::string_view templateName, int32_t side, int32_t y);
void DrawLossesTimeline(TGraf& graph, int32_t xCorrection, int32_t x, const world::StatsList* history,
                        std::string_view templateName, int32_t y);
void DrawKillsTimeline(TGraf& graph, int32_t xCorrection, int32_t x, const world::StatsList* history,
                       std::string_view templateName, int32_t y);
// maximum -1: the largest total strength of this history.
void DrawStrengthChart(TGraf& graph, int32_t xCorrection, int32_t x, const world::StatsList* history,
                       std::string_view templateName, int32_t maximum, int32_t y);
// The largest people + vehicle + building strength over samples 1.. of one or two histories (none: 0).
int32_t MaxTotalStrength(const world::StatsList* first, const world::StatsList* second);

}  // namespace frontend
