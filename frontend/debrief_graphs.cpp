/*
 * Draws a history of samples into graph surfaces: rows of event icons along a time axis, and a
 * chart of stacked strength bars. Graph drawing goes through GraphPen and depends on the shared
 * colour table, row layout and time scale, which have to be set beforehand. The icons are hidden
 * controls kept in gIcons: CreateDebriefIcons makes them blank and loads the colours,
 * RefreshDebriefIcons copies their pictures from a sheet, and the timelines then blit them.
 * RunWithDebriefIcons makes and frees them around a modal form.
 */
#include "frontend/debrief_graphs.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/text_table.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "ingame/screen/game_screen.h"
#include "platform/text.h"
#include "shell/dx_widgets.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"

namespace frontend {

DebriefColours DebriefColourTable;
DebriefRows DebriefRowLayout;
DebriefTimeScale TimeScale;

namespace {

struct IconTable {
    shell::ControlHandle<shell::TDXImage> sheet;
    std::array<shell::ControlHandle<shell::TDXImage>, DebriefIconKinds * DebriefIconSides> icons;
    bool made = false;
};
IconTable gIcons;

// Kinds count from 1 and sides from 0, so with sides 0 to 8 the icon of kind 2, side 3 is number 1
// x 9 + 3 = 12. DebriefIcon checks the ranges first.
size_t IconIndex(int32_t kind, int32_t side) {
    return static_cast<size_t>((kind - 1) * DebriefIconSides + side);
}

// Where an event kind is drawn: its row and icon kind, and whether the icon takes the graph's side or the event's.
struct EventPlace {
    uint8_t kind;
    int32_t row;
    int32_t icon;
    bool ownSide;
};
// Each event kind from 0 to 13 stands in just one of the three tables, so an event belongs to one
// timeline. Kinds can share a row, as 0 and 4 do: the first takes the graph's side, the second the
// side in the event's value.
constexpr EventPlace GainPlaces[] = {{12, 0, 1, true}, {0, 1, 3, true},  {4, 1, 3, false},
                                     {1, 2, 4, true},  {5, 2, 4, false}, {13, 3, 5, true}};
constexpr EventPlace LossPlaces[] = {
    {6, 0, 2, false}, {2, 1, 3, false}, {7, 1, 3, false}, {3, 2, 4, false}, {8, 2, 4, false}};
constexpr EventPlace KillPlaces[] = {{9, 0, 2, false}, {10, 1, 3, false}, {11, 2, 4, false}};

// A sample's value as the history holds it for drawing: unsigned 16 bits.
int32_t Unsigned(int16_t value) {
    // A strength above 32767 sits in the signed field as a negative number: -25536 is read as
    // 40000.
    return static_cast<uint16_t>(value);
}
int32_t TotalStrength(const world::StatsSample& s) {
    return Unsigned(s.humanStrength) + Unsigned(s.vehicleStrength) + Unsigned(s.buildingStrength);
}
// No history counts as 0 samples. The drawings then get n = -1 and skip their loops, so they do
// not divide by n; a single sample gives n = 0 with the same effect.
int32_t SampleCount(const world::StatsList* history) {
    return history ? static_cast<int32_t>(history->size()) : 0;
}

shell::OElement Element(std::string_view templateName, std::string_view name) {
    shell::OElement element;
    shell::FindTemplateElement(templateName, name, element);
    return element;
}

// The drawing calls into one graph's surface; a graph without a surface takes them all and draws nothing.
class GraphPen {
public:
    // The surface is checked once, here, so a pen must not be kept across TGraf::SetSize or
    // TGraf::Done.
    explicit GraphPen(TGraf& graph) : graph_(graph), surface_(graph.surface.get()) {
        valid_ = surface_ && surface_->defined && surface_->width > 0 && surface_->height > 0;
    }
    int32_t Width() const { return valid_ ? surface_->width : 0; }
    int32_t Height() const { return valid_ ? surface_->height : 0; }
    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
        if (valid_ && w > 0 && h > 0) surface_->FillRect(x, y, w, h, engine::RgbColor(static_cast<uint32_t>(colour)));
    }
    // Text in the font and colour of a named interface colour, from (x, y), cut at `right`.
    void Text(int32_t x, int32_t y, int32_t right, std::u16string_view text, const engine::TDXFont* font,
              int32_t colour) {
        if (!valid_ || !font) return;
        surface_->font = const_cast<engine::TDXFont*>(font);
        if (!surface_->Lock()) return;
        const engine::RgbColor c(static_cast<uint32_t>(colour));
        surface_->DrawTextLine(x, y, right, surface_->height, 0, text, c, c, engine::Pixel16(0));
        surface_->Unlock();
    }
    void Icon(int32_t kind, int32_t side, int32_t x, int32_t y) {
        shell::TDXImage* icon = DebriefIcon(kind, side);
        if (!valid_ || !icon || !icon->picture) return;
        engine::TBltSource source;
        source.width = DebriefIconWidth;
        source.height = DebriefIconHeight;
        source.source = icon->picture;
        surface_->BltSurf(x, y, source);
    }
    const TGraf& Graph() const { return graph_; }

private:
    TGraf& graph_;
    engine::TSurf* surface_;
    bool valid_ = false;
};

struct Style {
    const engine::TDXFont* font = nullptr;
    int32_t colour = 0;
    shell::OElement element;
};
Style StyleOf(std::string_view templateName, std::string_view name) {
    Style s;
    s.element = Element(templateName, name);
    s.font = engine::GetColorFont(s.element.colourName, s.colour);
    return s;
}

// Step 1 of every drawing: the caption, and y below it; the caption's end (for the strength chart's labels).
int32_t DrawCaption(GraphPen& pen, std::string_view templateName, int32_t text, int32_t xCorrection, int32_t& y) {
    const Style caption = StyleOf(templateName, "text");
    const int32_t left = pen.Graph().left;
    const std::u16string words = core::GetText(text);
    pen.Text(caption.element.x - left - xCorrection, y,
             caption.element.x + 2 * caption.element.width - left - xCorrection, words, caption.font, caption.colour);
    // y comes in by reference and leaves below the caption, which is where the caller's graph
    // begins.
    y += caption.element.height;
    const int32_t width = caption.font ? caption.font->TextWidth(words) : 0;
    return caption.element.x - left + width;
}

// A time label centred on x, its top one "cas" height above y.
void DrawTimeLabel(GraphPen& pen, const Style& cas, int32_t i, int32_t x, int32_t y, int32_t afterX) {
    const std::u16string label = platform::Utf8ToUtf16(FormatSampleTime(i));
    const int32_t width = cas.font ? cas.font->TextWidth(label) : 0;
    const int32_t left = x - width / 2;
    // For x = 100 and a label 30 wide, left is 85; the label is dropped when the caption ends at
    // 85 or further right, so it does not run into the caption.
    if (left <= afterX) return;
    pen.Text(left, y - cas.element.height, left + width + 1, label, cas.font, DebriefColourTable.minutes);
}

template <size_t N>
void DrawTimeline(TGraf& graph, int32_t xCorrection, int32_t x, const world::StatsList* history,
                  std::string_view templateName, int32_t side, int32_t y, int32_t captionText,
                  const EventPlace (&places)[N], int32_t rows) {
    GraphPen pen(graph);
    // 1, 2
    DrawCaption(pen, templateName, captionText, xCorrection, y);
    const Style cas = StyleOf(templateName, "cas");
    // 3
    const DebriefRows& layout = DebriefRowLayout;
    // A width of 640 gives 600. DrawStrengthChart uses the same formula, so in graphs of equal
    // width one history has the same time axis.
    const int32_t w = std::abs(pen.Width() - 30) - 10;
    // With offsets 0, 20, 40, 60 and a height of 20, the four-row graph is 60 + 40 = 100 high and
    // a three-row one 60 + 20 = 80.
    const int32_t l = layout.offsets[3] + (rows == 4 ? 2 : 1) * layout.height - layout.offsets[0];
    pen.Fill(x, y, 1, l, DebriefColourTable.mainMinutes);
    // 4
    std::array<int32_t, 4> totals{}, ends{};
    const int32_t n = SampleCount(history) - 1;
    // Sample 0 is the start of the axis and its events are not drawn. With n = 120 and w = 600,
    // sample 60 lands at s = 300 and the last one exactly at w.
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t s = i * w / n;
        // 5.1
        std::array<int32_t, 4> in{}, shift{};
        // 5.2
        const world::StatsSample& sample = (*history)[static_cast<size_t>(i)];
        if (sample.events) {
            for (const world::StatsEvent& e : *sample.events) {
                const EventPlace* place = nullptr;
                for (const EventPlace& p : places)
                    if (p.kind == e.kind) place = &p;
                if (!place) continue;
                const auto r = static_cast<size_t>(place->row);
                // Counted before the overlap test, so the total at the right includes events whose
                // icons are left out.
                ++totals[r];
                int32_t at = x + s + in[r];
                // ends holds where the row stopped at the sample before. If that is 108 and this
                // sample stands at 105, its icons move 3 pixels and start at 108; if it is 120,
                // the overlap of 15 is too large and they are left out. Later icons of the sample
                // keep the first one's shift.
                if (in[r] == 0) shift[r] = IconOverlapShift(ends[r], at);
                // A row left out keeps in at 0 and shift at -1, so its end becomes x + s - 1 and
                // the next sample is drawn without a shift.
                if (shift[r] < 0) continue;
                at += shift[r];
                const int32_t iconSide = place->ownSide ? side : e.value;
                // A side outside 0..8 (from a saved history or a script) is counted and draws no icon.
                if (iconSide >= 0 && iconSide < DebriefIconSides)
                    pen.Icon(place->icon, iconSide, at, y + layout.offsets[r] - layout.offsets[0] + layout.height / 2);
                in[r] += 2;
            }
        }
        // 5.3
        for (size_t r = 0; r < 4; ++r) ends[r] = x + s + in[r] + shift[r];
        // 5.4
        if (TimeScale.label > 0 && i % TimeScale.label == 0) {
            pen.Fill(x + s, y, 1, l, DebriefColourTable.mainMinutes);
            DrawTimeLabel(pen, cas, i, x + s, y, -1 << 30);
        }
        // 5.5
        if (TimeScale.minor > 0 && i % TimeScale.minor == 0) {
            pen.Fill(x + s, y + 1, 1, 2, DebriefColourTable.minutes);
            pen.Fill(x + s, y + l - 2, 1, 2, DebriefColourTable.minutes);
        }
    }
    // 6
    pen.Fill(x, y, w + 10, 1, DebriefColourTable.minutes);
    pen.Fill(x, y + l, w + 10, 1, DebriefColourTable.minutes);
    // 7
    for (size_t r = 0; r < static_cast<size_t>(rows); ++r) {
        if (totals[r] <= 0) continue;
        const int32_t at = x + w + 15;
        pen.Text(at, y + layout.offsets[r] - layout.offsets[0] + layout.height / 2, at + 100,
                 platform::Utf8ToUtf16(std::to_string(totals[r])), cas.font, cas.colour);
    }
}

}  // namespace

void LoadDebriefColours() {
    DebriefColours& c = DebriefColourTable;
    c.peopleBand = shell::GetUIColor("Debriefing SilaLidi");
    c.vehicleBand = shell::GetUIColor("Debriefing SilaAut");
    c.buildingBand = shell::GetUIColor("Debriefing SilaBudov");
    c.mainMinutes = shell::GetUIColor("Debriefing Hlavni minuty");
    c.minutes = shell::GetUIColor("Debriefing Minuty");
    c.background = shell::GetUIColor("Debriefing Pozadi");
}

void ChooseTimeScale(int32_t n) {
    // Six samples make a minute. n = 90 gives m = 15 and the step {20, 3, 30}: a tick every 30
    // seconds and labels at 5, 10 and 15 minutes.
    const int32_t m = n / 6;
    struct Step {
        int32_t upTo, minor, label;
    };
    // Keep the steps in rising order, as the first that fits is taken. Each label spacing is a
    // multiple of its tick spacing, so labels fall on ticks.
    constexpr Step Steps[] = {{4, 1, 6},    {10, 2, 12},    {20, 3, 30},   {40, 6, 60},
                              {60, 6, 120}, {120, 12, 180}, {240, 30, 360}};
    TimeScale = {60, 720};
    if (m < 0) return;
    for (const Step& s : Steps) {
        if (m <= s.upTo) {
            TimeScale = {s.minor, s.label};
            return;
        }
    }
}

std::string FormatSampleTime(int32_t i) {
    const auto two = [](int32_t v) { return v >= 10 ? std::to_string(v) : "0" + std::to_string(v); };
    if (i < 0) return "0:00";
    // Sample 90 gives 0:15; sample 450 is one hour and 90 samples more, so 1:15.
    const int32_t m = i / 6;
    if (m < 60) return "0:" + two(m);
    return std::to_string(i / 360) + ":" + two((i % 360) / 6);
}

// Icons move by 12 pixels at most: for x = 100 an end of 112 gives 12, while 113 gives -1, which
// tells DrawTimeline to leave the icon out.
int32_t IconOverlapShift(int32_t previousEnd, int32_t x) {
    if (x >= previousEnd) return 0;
    const int32_t d = previousEnd - x;
    return d <= 12 ? d : -1;
}

// --- TGraf, TGrafObr ---

TGraf::~TGraf() = default;

void TGraf::Init() {
    TDXControl::Init();
    image = Create<shell::TDXImage>(this, 0, 0, 0, 0, "Grf");
    surface = std::make_unique<engine::TSurf>("Grf", this);
    surface->colorKey = DebriefColourKey;
    image->picture = surface.get();
    image->loaded = true;
}

void TGraf::Done() {
    // The image is detached before the surface is freed, or it would keep pointing at a destroyed
    // one.
    if (image) image->picture = nullptr;
    surface.reset();
    TDXControl::Done();
}

// Needs Init first, as image and surface are used unchecked. A width or height of 0 or less marks
// the surface undefined, and a GraphPen built on it then draws nothing.
void TGraf::SetSize(int32_t w, int32_t h) {
    image->SetBounds(0, 0, std::max(w, 0), std::max(h, 0));
    if (w <= 0 || h <= 0) {
        surface->Deactivate();
        surface->defined = false;
        return;
    }
    surface->InitBlank(w, h, true);
    surface->systemMemory = true;
    surface->colorKey = DebriefColourKey;
    surface->Activate();
    image->Realign();
}

void TGraf::Clear() {
    GraphPen pen(*this);
    // Filled with the colour key, so what is not drawn over stays transparent.
    pen.Fill(0, 0, pen.Width(), pen.Height(), DebriefColourKey);
}

void TGrafObr::Init() {
    TDXControl::Init();
    image = Create<shell::TDXImage>(this, 0, 0, 0, 0, "GrafImg");
}

// --- The icons ---

void CreateDebriefIcons(shell::TDXControl* form) {
    // An earlier set is freed first, since the handles are about to be overwritten and its
    // controls could no longer be reached through them.
    FreeDebriefIcons();
    LoadDebriefColours();
    std::string side;
    shell::GetInterfaceSide(side);
    auto* sheet = shell::TDXControl::Create<shell::TDXImage>(form, 0, 0, 0, 0, "Icony");
    sheet->LoadImage(side + "\\debriefing\\icons.tga", -1);
    if (sheet->picture && sheet->picture->Activate())
        sheet->SetBounds(0, 0, sheet->picture->width, sheet->picture->height);
    sheet->Hide();
    gIcons.sheet = shell::ControlHandle<shell::TDXImage>(sheet);
    for (int32_t kind = 1; kind <= DebriefIconKinds; ++kind) {
        for (int32_t s = 0; s < DebriefIconSides; ++s) {
            auto* icon =
                shell::TDXControl::Create<shell::TDXImage>(form, 0, 0, DebriefIconWidth, DebriefIconHeight,
                                                           "Icon" + std::to_string(kind) + " " + std::to_string(s));
            icon->picture->InitBlank(DebriefIconWidth, DebriefIconHeight, true);
            icon->picture->systemMemory = true;
            icon->picture->colorKey = DebriefColourKey;
            icon->loaded = true;
            icon->Hide();
            gIcons.icons[IconIndex(kind, s)] = shell::ControlHandle<shell::TDXImage>(icon);
        }
    }
    gIcons.made = true;
}

void RefreshDebriefIcons() {
    shell::TDXImage* sheet = gIcons.sheet.Get();
    if (!gIcons.made || !sheet || !sheet->picture || !sheet->picture->Activate()) return;
    for (int32_t kind = 1; kind <= DebriefIconKinds; ++kind) {
        for (int32_t s = 0; s < DebriefIconSides; ++s) {
            shell::TDXImage* icon = gIcons.icons[IconIndex(kind, s)].Get();
            if (!icon || !icon->picture) continue;
            // The icon's key is taken off while it is the target of the copy and put back
            // afterwards, for when the icon is itself drawn into a graph.
            icon->picture->colorKey = -1;
            engine::TBltSource source;
            // The sheet has a column for each side and a row for each kind: kind 2, side 3 starts
            // three widths across and one height down.
            source.sourceX = DebriefIconWidth * s;
            source.sourceY = DebriefIconHeight * (kind - 1);
            source.width = DebriefIconWidth;
            source.height = DebriefIconHeight;
            source.source = sheet->picture;
            icon->picture->BltSurf(0, 0, source);
            icon->picture->colorKey = DebriefColourKey;
            icon->Hide();
        }
    }
}

void FreeDebriefIcons() {
    if (shell::TDXImage* sheet = gIcons.sheet.Get()) sheet->Destroy();
    for (auto& handle : gIcons.icons)
        if (shell::TDXImage* icon = handle.Get()) icon->Destroy();
    // This also clears made, after which DebriefIcon answers null and the timelines draw no icons.
    gIcons = {};
}

shell::TDXImage* DebriefIcon(int32_t kind, int32_t side) {
    if (!gIcons.made || kind < 1 || kind > DebriefIconKinds || side < 0 || side >= DebriefIconSides) return nullptr;
    return gIcons.icons[IconIndex(kind, side)].Get();
}

// --- The drawings ---

void DrawGainsTimeline(TGraf& graph, int32_t xCorrection, int32_t x, const world::StatsList* history,
                       std::string_view templateName, int32_t side, int32_t y) {
    DrawTimeline(graph, xCorrection, x, history, templateName, side, y, GainsCaptionText, GainPlaces, 4);
}

void DrawLossesTimeline(TGraf& graph, int32_t xCorrection, int32_t x, const world::StatsList* history,
                        std::string_view templateName, int32_t y) {
    // The side passed is 0 and has no effect, as no entry of LossPlaces takes the graph's side;
    // the same holds for KillPlaces.
    DrawTimeline(graph, xCorrection, x, history, templateName, 0, y, LossesCaptionText, LossPlaces, 3);
}

void DrawKillsTimeline(TGraf& graph, int32_t xCorrection, int32_t x, const world::StatsList* history,
                       std::string_view templateName, int32_t y) {
    DrawTimeline(graph, xCorrection, x, history, templateName, 0, y, KillsCaptionText, KillPlaces, 3);
}

void DrawStrengthChart(TGraf& graph, int32_t xCorrection, int32_t x, const world::StatsList* history,
                       std::string_view templateName, int32_t maximum, int32_t y) {
    GraphPen pen(graph);
    // 1
    const int32_t captionEnd = DrawCaption(pen, templateName, StrengthCaptionText, xCorrection, y);
    const int32_t textHeight = Element(templateName, "text").height;
    // 2
    const int32_t w = std::abs(pen.Width() - 30) - 10;
    const int32_t n = SampleCount(history) - 1;
    // Passing the larger maximum of two histories puts both charts on one scale; -1 scales this
    // chart to its own history.
    const int32_t d = maximum == -1 ? MaxTotalStrength(history, nullptr) : maximum;
    // 3
    const int32_t bottom = pen.Height();
    pen.Fill(x, y, 1, bottom - y, DebriefColourTable.mainMinutes);
    pen.Fill(x, y, 1, 5, DebriefColourTable.minutes);
    pen.Fill(x, bottom - 5, 1, 5, DebriefColourTable.minutes);
    const Style cas = StyleOf(templateName, "cas");
    // 4
    const int32_t v = pen.Height() - textHeight - 20;
    int32_t previous = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t xi = i * w / n;
        if (TimeScale.label > 0 && i % TimeScale.label == 0) {
            // Drawn before the next sample's bar, which begins in this column, so the line shows
            // above that bar and not through it.
            pen.Fill(x + xi, y, 1, bottom - y, DebriefColourTable.mainMinutes);
            DrawTimeLabel(pen, cas, i, x + xi, y, captionEnd);
        }
        if (TimeScale.minor > 0 && i % TimeScale.minor == 0) {
            pen.Fill(x + xi, y, 1, 2, DebriefColourTable.minutes);
            pen.Fill(x + xi, bottom - 2, 1, 2, DebriefColourTable.minutes);
        }
        // A bar spans the stretch from the sample before to this one, and the stretch up to sample
        // 1 stays empty. A scale of 0 draws no bars and avoids the division.
        if (i >= 2 && d > 0) {
            const world::StatsSample& s = (*history)[static_cast<size_t>(i)];
            const int64_t p = Unsigned(s.humanStrength), vv = Unsigned(s.vehicleStrength),
                          b = Unsigned(s.buildingStrength);
            const auto bar = [&](int64_t value, int32_t colour) {
                const auto h = static_cast<int32_t>(int64_t{v} * value / d);
                pen.Fill(x + previous, bottom - 10 - h, xi - previous, h, colour);
            };
            // Tallest first, as each bar paints over the lower part of the one before and leaves a
            // band of it showing. With p = 100, b = 50, vv = 50, d = 200 and v = 160 the heights
            // are 160, 120 and 80.
            bar(p + vv + b, DebriefColourTable.vehicleBand);
            bar(p + b, DebriefColourTable.buildingBand);
            bar(p, DebriefColourTable.peopleBand);
        }
        previous = xi;
    }
    // 5
    pen.Fill(x, y, w + 10, 1, DebriefColourTable.minutes);
    pen.Fill(x, bottom - 1, w + 10, 1, DebriefColourTable.minutes);
}

// Leaves out sample 0, as the chart does, and takes null for either history. The result is 0 when
// there is nothing to measure.
int32_t MaxTotalStrength(const world::StatsList* first, const world::StatsList* second) {
    int32_t most = 0;
    for (const world::StatsList* history : {first, second}) {
        for (int32_t i = 1; i < SampleCount(history); ++i)
            most = std::max(most, TotalStrength((*history)[static_cast<size_t>(i)]));
    }
    return most;
}

int32_t RunWithDebriefIcons(shell::TDXForm& form) {
    CreateDebriefIcons(&form);
    // The game screen is hidden here and not shown again by this function.
    if (ingame::TGameScreen* screen = ingame::GameScreen()) screen->Hide();
    int32_t answer = 0;
    try {
        answer = form.ShowModal();
    } catch (...) {
        // The icons are freed on this way out too, as they were made on this form and gIcons would
        // otherwise keep them after it.
        FreeDebriefIcons();
        throw;
    }
    FreeDebriefIcons();
    return answer;
}

}  // namespace frontend
