/*
 * Shows the statistics of a finished multiplayer game on four tabs: two with timelines of a pair
 * of sides, one with ten small charts of all sides and one with the score table. Creation makes
 * the controls, Layout places them whenever the interface index has changed, and each show resets
 * the choices and ticks the first boxes. A ticked box leads through its change handler to
 * SelectTab, SelectUpperSide or SelectLowerSide, and from there to Redraw, which clears the graphs
 * and draws the current tab. Sides count from 1 and the control arrays from 0, hence the many "n -
 * 1".
 */
#include "frontend/multi_debriefing.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "frontend/debrief_graphs.h"
#include "ingame/screen/game_screen.h"
#include "platform/rounding.h"
#include "platform/text.h"
#include "script/builtins_interface.h"
#include "script/script_game_state.h"
#include "shell/dx_widgets.h"
#include "shell/floating_hint.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/template_label.h"
#include "shell/ui_templates.h"
#include "simulation/sync_check.h"
#include "world/game_state.h"
#include "world/rules_sides.h"
#include "world/stats_history.h"

namespace frontend {

namespace {

constexpr uint16_t MdCentred = 16;
constexpr uint16_t MdRightAligned = 0x400;
constexpr int32_t MdFormWidth = 800;
constexpr int32_t MdFormHeight = 600;
constexpr int32_t MdSides = 8;
// The height of a summary chart's value axis.
constexpr int32_t MdChartHeight = 50;

// Kept outside the form, so a name given before the form exists is not lost: FormShow puts it into
// the label.
std::u16string gMultiDebriefMapName;
shell::ControlHandle<TMultiDebrief> gLiveMultiDebrief;

shell::OElement MdElement(std::string_view templateName, std::string_view name) {
    shell::OElement element;
    shell::FindTemplateElement(templateName, name, element);
    return element;
}
shell::OElement MdElement(std::string_view name) {
    return MdElement(MultiDebriefingTemplate, name);
}

// The range is tested before the index is used, so a side of -1 or one past the table gives null,
// just like a side without a history.
const world::StatsList* MdHistory(int32_t side) {
    if (side < 0 || side >= static_cast<int32_t>(world::StatsHistory.size())) return nullptr;
    return world::StatsHistory[static_cast<size_t>(side)].get();
}
// A missing history counts as 0 samples, so a caller that subtracts 1 or 2 can get a negative
// number and has to allow for it.
int32_t MdSamples(int32_t side) {
    const world::StatsList* history = MdHistory(side);
    return history ? static_cast<int32_t>(history->size()) : 0;
}

// The samples keep their counts in signed 16 bits. Reading them as unsigned gives back values
// above 32767: a stored -25536 is 40000 again.
int32_t MdUnsigned(int16_t value) {
    return static_cast<uint16_t>(value);
}

// What a summary chart shows of a side at one sample: a count of the sample, or a running total of its events.
struct MdChart {
    int32_t caption;
    int32_t column;  // 0 left, 1 right
    int32_t row;     // 0..4
    // Used only when the first entry of plus is -1; charts of events carry MdNoCount here.
    int32_t (*value)(const world::StatsSample& sample);
    // The first entry also decides the chart's kind: -1 there makes it a plain count, so a list of
    // events has to start with a real kind.
    std::array<int8_t, 3> plus;   // event kinds that add 1; -1 ends the list
    std::array<int8_t, 2> minus;  // event kinds that take 1 off
};
int32_t MdNoCount(const world::StatsSample&) {
    return 0;
}
// Each pair of column and row occurs once. In chart 745 the events 0, 0, 4 and 2 of one sample
// move the total by 3 - 1 = 2. An event can count in two charts: kind 7 lowers 745 and raises 752.
constexpr MdChart MdCharts[] = {
    {743,
     0,
     0,
     [](const world::StatsSample& s) {
         return MdUnsigned(s.humanStrength) + MdUnsigned(s.vehicleStrength) + MdUnsigned(s.buildingStrength);
     },
     {-1, -1, -1},
     {-1, -1}},
    {744, 0, 1, [](const world::StatsSample& s) { return MdUnsigned(s.humans); }, {-1, -1, -1}, {-1, -1}},
    {745, 0, 2, MdNoCount, {0, 4, -1}, {2, 7}},
    {746, 0, 3, MdNoCount, {1, 5, -1}, {3, 8}},
    {747, 0, 4, MdNoCount, {13, -1, -1}, {-1, -1}},
    {751, 1, 0, MdNoCount, {9, 10, 11}, {-1, -1}},
    {752, 1, 1, MdNoCount, {6, 7, 8}, {-1, -1}},
    {748, 1, 2, [](const world::StatsSample& s) { return MdUnsigned(s.cans); }, {-1, -1, -1}, {-1, -1}},
    {749, 1, 3, [](const world::StatsSample& s) { return MdUnsigned(s.oil); }, {-1, -1, -1}, {-1, -1}},
    {750, 1, 4, [](const world::StatsSample& s) { return MdUnsigned(s.aldurium); }, {-1, -1, -1}, {-1, -1}},
};

bool MdCounts(const MdChart& chart) {
    return chart.plus[0] >= 0;
}
// The change the sample's events make to a running total.
int32_t MdEventStep(const MdChart& chart, const world::StatsSample& sample) {
    // A sample without an event list leaves the running total where it was.
    if (!sample.events) return 0;
    int32_t step = 0;
    for (const world::StatsEvent& e : *sample.events) {
        // The test for k >= 0 comes first because -1 cast to 8 bits is 255 and would match an
        // event of that kind.
        for (const int8_t k : chart.plus)
            if (k >= 0 && e.kind == static_cast<uint8_t>(k)) ++step;
        for (const int8_t k : chart.minus)
            if (k >= 0 && e.kind == static_cast<uint8_t>(k)) --step;
    }
    return step;
}

// The values of a side over samples 1..b; a history that ends earlier gives fewer.
std::vector<int32_t> MdSeries(const MdChart& chart, const world::StatsList* history, int32_t b) {
    std::vector<int32_t> values;
    if (!history) return values;
    // Sample 0 is left out, so value k of the result belongs to sample k + 1. A history of 10
    // samples asked for b = 20 gives samples 1 to 9; an empty one makes last -1 and gives nothing.
    const int32_t last = std::min(b, static_cast<int32_t>(history->size()) - 1);
    int32_t total = 0;
    for (int32_t i = 1; i <= last; ++i) {
        const world::StatsSample& sample = (*history)[static_cast<size_t>(i)];
        if (MdCounts(chart)) {
            total += MdEventStep(chart, sample);
            // The total so far is stored for every sample, also for one without events. It can
            // fall below zero; DrawSummaryChart clips that when it draws.
            values.push_back(total);
        } else {
            values.push_back(chart.value(sample));
        }
    }
    return values;
}

void MdFill(TGraf& graph, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
    engine::TSurf* surface = graph.surface.get();
    // A graph whose surface has not been made yet is passed over without drawing, as is an empty
    // or negative size.
    if (!surface || !surface->defined || w <= 0 || h <= 0) return;
    surface->FillRect(x, y, w, h, engine::RgbColor(static_cast<uint32_t>(colour)));
}

// Text into the graph's surface in a font and 0x00RRGGBB colour; false when it cannot be locked.
bool MdText(TGraf& graph, int32_t x, int32_t y, int32_t right, std::u16string_view text, const engine::TDXFont* font,
            int32_t colour) {
    engine::TSurf* surface = graph.surface.get();
    if (!surface || !surface->defined) return false;
    if (!surface->Lock()) return false;
    // Without a font nothing is drawn, yet the result is still true, so a caption keeps its height
    // in the layout. The unlock below runs either way.
    if (font) {
        surface->font = const_cast<engine::TDXFont*>(font);
        const engine::RgbColor c(static_cast<uint32_t>(colour));
        surface->DrawTextLine(x, y, right, surface->height, 0, text, c, c, engine::Pixel16(0));
    }
    surface->Unlock();
    return true;
}

// The width of a summary chart's time axis.
int32_t MdAxisWidth(const TGraf& graph) {
    // A surface 640 wide gives 320 - 10 - 10 = 300. Without a surface the width is 0 and the
    // result |0 - 10| - 10 = 0, an axis of no length.
    const int32_t width = graph.surface && graph.surface->defined ? graph.surface->width : 0;
    return std::abs(width / 2 - 10) - 10;
}

bool MdRusLook() {
    std::string side;
    shell::GetInterfaceSide(side);
    return side == "Rus";
}

}  // namespace

// Sides out of play count too: FillScoreTable gives them -1 first, so with three of them absent
// the score -1 is held by at least three sides.
int32_t CountSidesWithScore(int32_t score) {
    return static_cast<int32_t>(std::count(zorl::MultiplayerScores.begin(), zorl::MultiplayerScores.end(), score));
}

// The text is copied, so the caller's buffer may go afterwards. A form that already has its label
// shows the new name at once.
void MultiDebriefMapName(std::u16string_view name) {
    gMultiDebriefMapName = name;
    if (TMultiDebrief* form = gLiveMultiDebrief.Get(); form && form->mapLabel)
        form->mapLabel->SetCaption(gMultiDebriefMapName);
}

TMultiDebrief::~TMultiDebrief() = default;

void TMultiDebrief::FormCreate() {
    requiredScreenMode = shell::ScreenModeMenu;
    const std::string head = std::string(MultiDebriefingTemplate) + ":|";
    windowFrames[0] = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, head + "Wind");
    for (size_t f = 1; f < windowFrames.size(); ++f)
        windowFrames[f] = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, head + "Window" + std::to_string(f));
    upperGraph1 = Create<TGraf>(this, 0, 0, 0, 0, "GrafUp1");
    upperGraph2 = Create<TGraf>(this, 0, 0, 0, 0, "GrafUp2");
    lowerGraph1 = Create<TGraf>(this, 0, 0, 0, 0, "GrafDown1");
    lowerGraph2 = Create<TGraf>(this, 0, 0, 0, 0, "GrafDown2");
    summaryGraph = Create<TGraf>(this, 0, 0, 0, 0, "GrafSumace");
    for (int32_t n = 1; n <= MdSides; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        const std::string number = std::to_string(n);
        upperBoxes[i] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, head, u"", "$UpCh" + number);
        lowerBoxes[i] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, head, u"", "$DownCh" + number);
        // There are four tabs but eight sides, so each loop over the sides has to guard its use of
        // tabBoxes.
        if (n <= 4)
            tabBoxes[i] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, head, u"", "$Zal" + number);
    }
    auto makeLabel = [this](const std::string& labelName) {
        auto* label = Create<shell::TDXLabel>(this, 0, 0, 0, 0, labelName);
        label->autoColor = false;
        return label;
    };
    for (size_t row = 0; row < scoreLabels.size(); ++row)
        for (size_t column = 0; column < 3; ++column)
            scoreLabels[row][column] = makeLabel("Score " + std::to_string(row + 1) + "x" + std::to_string(column + 1));
    okButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0,
                                             head + platform::Utf16ToUtf8(core::GetText(MultiDebriefOkCommand)) + "$1");
    okButton->SetCommandId(MultiDebriefOkCommand);
    okButton->escapeFlag = true;
    gameLabel = makeLabel("Game");
    mapLabel = makeLabel("Map");
    timeLabel = makeLabel("Time");
    // The handlers are attached only after all the boxes exist, because one tick reaches every
    // other box of its group and Redraw. The number is captured by value, since the loop variable
    // is gone when a handler runs.
    for (int32_t n = 1; n <= MdSides; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        upperBoxes[i]->onChange = [this, n](shell::TDXImageCheckbox*) { UpperBoxChanged(n); };
        lowerBoxes[i]->onChange = [this, n](shell::TDXImageCheckbox*) { LowerBoxChanged(n); };
        if (n <= 4) tabBoxes[i]->onChange = [this, n](shell::TDXImageCheckbox*) { TabBoxChanged(n); };
    }
    // Matches no interface index, so the first show runs Layout.
    builtForInterface = -1;
    gLiveMultiDebrief = shell::ControlHandle<TMultiDebrief>(this);
}

// The steps build on each other: the row offsets at the end need the upper graph's top, and the
// score rows need the fonts that placing the first row brings.
void TMultiDebrief::Layout() {
    // 3.1
    windowFrames[0]->SetElement(MdElement("window"), true);
    for (size_t f = 1; f < windowFrames.size(); ++f)
        windowFrames[f]->SetElement(MdElement("window" + std::to_string(f)), true);
    okButton->SetElement(MdElement("ok"), true);
    // 3.2
    PlaceLabel(*mapLabel, MdElement("map"), MdCentred);
    PlaceLabel(*timeLabel, MdElement("total time"), MdCentred);
    PlaceLabel(*gameLabel, MdElement("game"), MdCentred);
    // 3.3
    auto placePair = [](TGraf& first, TGraf& second, const shell::OElement& e) {
        // The two graphs share the element's height by whole division: of 201 pixels each gets
        // 100, and the last row stays unused.
        first.SetBounds(e.x, e.y, e.width, e.height / 2);
        second.SetBounds(e.x, e.y + e.height / 2, e.width, e.height / 2);
        first.SetSize(first.width, first.height);
        second.SetSize(first.width, first.height);
    };
    placePair(*upperGraph1, *upperGraph2, MdElement("graf1"));
    placePair(*lowerGraph1, *lowerGraph2, MdElement("graf2"));
    const shell::OElement graf3 = MdElement("graf3");
    summaryGraph->SetBounds(graf3.x, graf3.y, graf3.width, graf3.height);
    summaryGraph->SetSize(graf3.width, graf3.height);
    // 3.4
    const shell::OElement columns[3] = {MdElement("poradi"), MdElement("jmeno"), MdElement("score")};
    int32_t rowStep = 0;
    for (int32_t n = 1; n <= MdSides; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        if (n <= 4) tabBoxes[i]->SetElement(MdElement("zalozka" + std::to_string(n)), true);
        for (size_t c = 0; c < 3; ++c) {
            shell::TDXLabel& label = *scoreLabels[i][c];
            const shell::OElement& e = columns[c];
            // Every column takes its element's size: a label without width draws none of its text.
            PlaceLabel(label, e, c == 2 ? MdRightAligned : 0);
            label.SetBounds(e.x, e.y + (n - 1) * rowStep, e.width, e.height);
        }
        // The step is measured once the first row's labels have been placed; that row itself needs
        // none, as n - 1 is 0. With a tallest line of 15 the step is 18, and row 3 stands 36 below
        // the element.
        if (n == 1) {
            int32_t tallest = 0;
            for (const shell::TDXLabel* label : scoreLabels[0])
                if (label->canvas->font) tallest = std::max(tallest, label->canvas->font->lineHeight);
            rowStep = platform::RoundHalfEven32(tallest * 1.2);
        }
        const shell::OElement s = MdElement("s" + std::to_string(n));
        // Both groups take the same element here, so they lie on top of each other until FormShow
        // moves the lower boxes down to the second pair of graphs.
        upperBoxes[i]->SetElement(s, true);
        lowerBoxes[i]->SetElement(s, true);
    }
    // 3.5
    const char* rows[4] = {"lide", "auta", "budovy", "technologie"};
    // Turns form coordinates into graph coordinates: a row at y 150 with the graph's top at 100
    // has the offset 50. The table is shared and its rows come from the "Debriefing" template, not
    // this form's own.
    for (size_t r = 0; r < 4; ++r) DebriefRowLayout.offsets[r] = MdElement("Debriefing", rows[r]).y - upperGraph1->top;
    DebriefRowLayout.height = MdElement("Debriefing", "lide").height;
    // 3.6
    builtForInterface = engine::InterfaceIndex;
}

void TMultiDebrief::FormShow() {
    // 1
    currentTab = NoTabYet;
    SetBounds(left, top, MdFormWidth, MdFormHeight);
    CenterOnScreen();
    ingame::CurrentScreenHooks().RelayoutDiplomacyForm();
    tooShort = false;
    // The boxes of the last show are let go, so that this show's ticks take effect (with no tab chosen, unticking
    // a tab box does nothing more).
    for (shell::TDXImageCheckbox* box : tabBoxes) box->SetChecked(false);
    // Cleared before the side boxes are unticked: the handler of a box whose side is still the
    // chosen one would tick it again.
    upperSide = lowerSide = 0;
    for (int32_t n = 1; n <= MdSides; ++n) {
        upperBoxes[static_cast<size_t>(n - 1)]->SetChecked(false);
        lowerBoxes[static_cast<size_t>(n - 1)]->SetChecked(false);
    }
    // 2
    const int32_t player = world::PlayerSide;
    // Three samples are the least that give b = 1 for the summary charts. With fewer the form asks
    // to be closed and skips the rest, so it stays without layout or ticks for this game.
    if (player != 0 && MdSamples(player) < 3) {
        tooShort = true;
        modalResult = 1;
        return;
    }
    // 3
    if (engine::InterfaceIndex != builtForInterface) Layout();
    mapLabel->SetCaption(gMultiDebriefMapName);
    // 4
    RefreshDebriefIcons();
    // Has to come before step 6, which reads SideActive to choose the boxes to show.
    world::MarkActiveSides();
    // 5
    const int32_t graf1Y = MdElement("graf1").y, graf2Y = MdElement("graf2").y;
    std::array<int32_t, MdSides> slotUpperTop{}, slotLowerTop{};
    for (int32_t n = 1; n <= MdSides; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        const shell::OElement s = MdElement("s" + std::to_string(n));
        slotUpperTop[i] = s.y;
        // The lower box keeps the distance its slot has from the first graph: with graf1 at 100,
        // the slot at 130 and graf2 at 340 it goes to 370.
        slotLowerTop[i] = std::abs(graf1Y - s.y) + graf2Y;
        upperBoxes[i]->SetBounds(s.x, slotUpperTop[i], upperBoxes[i]->width, upperBoxes[i]->height);
        lowerBoxes[i]->SetBounds(s.x, slotLowerTop[i], lowerBoxes[i]->width, lowerBoxes[i]->height);
    }
    // 6
    size_t k = 0;
    // The boxes of the sides in play close up to the top. With only sides 2 and 5 active, side 2
    // takes the first slot and side 5 the second, because k counts active sides alone. The left
    // edge stays the side's own.
    for (int32_t n = 1; n <= MdSides; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        for (shell::TDXImageCheckbox* box : {upperBoxes[i], lowerBoxes[i]}) {
            const bool inPlay = world::SideActive[n] != 0;
            // Also the form's record of who took part: the score table and the summary charts test
            // this flag later. SideActive is indexed by the side number itself, the boxes by one
            // less.
            box->enabled = inPlay;
            if (inPlay)
                box->Show();
            else
                box->Hide();
        }
        if (world::SideActive[n] == 0) continue;
        upperBoxes[i]->SetBounds(upperBoxes[i]->left, slotUpperTop[k], upperBoxes[i]->width, upperBoxes[i]->height);
        lowerBoxes[i]->SetBounds(lowerBoxes[i]->left, slotLowerTop[k], lowerBoxes[i]->width, lowerBoxes[i]->height);
        ++k;
    }
    // 7
    if (player != 0) {
        if (player <= MdSides) upperBoxes[static_cast<size_t>(player - 1)]->SetChecked(true);
        // The time of the last sample the summary charts draw: with 10 samples that is sample 8.
        timeLabel->SetCaption(core::GetText(TotalTimeText) + u" " +
                              platform::Utf8ToUtf16(FormatSampleTime(MdSamples(player) - 2)));
        if (MdSamples(player) >= 3) tabBoxes[2]->SetChecked(true);
    } else {
        // Without a player's side there is nothing of one's own to show, and the form asks to be
        // closed.
        Command(MultiDebriefOkCommand);
    }
    // 8
    for (int32_t n = 1; n <= MdSides; ++n) {
        // The lower graphs start with the first active side that is not the player's. If there is
        // none, lowerSide stays 0 and the timeline tabs draw nothing.
        if (world::SideActive[n] == 0 || n == player) continue;
        lowerBoxes[static_cast<size_t>(n - 1)]->SetChecked(true);
        break;
    }
    // 9
    gameLabel->SetCaption(core::GetText(won ? MultiWonText : MultiLostText));
    tabBoxes[2]->SetChecked(true);
    // Comes after the caption for won or lost, which it replaces when the game ended out of step.
    if (sim::SyncFailure) gameLabel->SetCaption(core::GetText(MultiSyncLostText));
    // 10
    if (zorl::ScriptGameState.mpWithScore) {
        tabBoxes[3]->Show();
        tabBoxes[3]->SetChecked(true);
    } else {
        tabBoxes[3]->Hide();
    }
    // 11
    okButton->hot = false;
    Redraw();
}

// Makes the eight boxes act as radio buttons. A tick selects the side, and a click that would
// untick the chosen one is undone. A box unticked by SelectUpperSide meets neither condition and
// stays off.
void TMultiDebrief::UpperBoxChanged(int32_t n) {
    shell::TDXImageCheckbox* box = upperBoxes[static_cast<size_t>(n - 1)];
    if (box->checked) {
        SelectUpperSide(n);
    } else if (n == upperSide) {
        // Ticked again as it stands: the same side stays chosen, and nothing is drawn anew.
        box->checked = true;
        box->checkedShown = false;
        box->Invalidate();
    }
}

// The same rule for the lower group. The two groups know nothing of each other, so one side can be
// chosen in both.
void TMultiDebrief::LowerBoxChanged(int32_t n) {
    shell::TDXImageCheckbox* box = lowerBoxes[static_cast<size_t>(n - 1)];
    if (box->checked) {
        SelectLowerSide(n);
    } else if (n == lowerSide) {
        box->checked = true;
        box->checkedShown = false;
        box->Invalidate();
    }
}

// The same rule for the tabs. NoTabYet, which FormShow sets, is what lets every tab box be
// unticked for a moment.
void TMultiDebrief::TabBoxChanged(int32_t t) {
    shell::TDXImageCheckbox* box = tabBoxes[static_cast<size_t>(t - 1)];
    if (box->checked) {
        SelectTab(t);
    } else if (t == currentTab) {
        box->checked = true;
        box->checkedShown = false;
        box->Invalidate();
    }
}

void TMultiDebrief::SelectUpperSide(int32_t n) {
    // Set before the other boxes are unticked. Going from side 2 to 5, box 2 finds 5 here and
    // stays off; with the old value still in place its handler would tick it again.
    upperSide = n;
    for (int32_t m = 1; m <= MdSides; ++m)
        if (m != n) upperBoxes[static_cast<size_t>(m - 1)]->SetChecked(false);
    Redraw();
}

void TMultiDebrief::SelectLowerSide(int32_t n) {
    lowerSide = n;
    for (int32_t m = 1; m <= MdSides; ++m)
        if (m != n) lowerBoxes[static_cast<size_t>(m - 1)]->SetChecked(false);
    Redraw();
}

void TMultiDebrief::SelectTab(int32_t t) {
    // Stored first for the same reason as the chosen side: the old tab's box must no longer find
    // itself current.
    currentTab = t;
    for (int32_t m = 1; m <= 4; ++m)
        if (m != t) tabBoxes[static_cast<size_t>(m - 1)]->SetChecked(false);
    // The two timeline tabs share the first of these frames, while the summary and the score table
    // have one each. Frame 0 is the window itself and is never hidden here, hence f + 1.
    const bool shown[3] = {t == 1 || t == 2, t == 3, t == 4};
    for (size_t f = 0; f < 3; ++f) {
        if (shown[f])
            windowFrames[f + 1]->Show();
        else
            windowFrames[f + 1]->Hide();
    }
    Redraw();
}

void TMultiDebrief::Redraw() {
    // All five are cleared whatever the tab, so nothing of the tab before stays on a graph the new
    // one does not draw.
    for (TGraf* graph : {upperGraph1, upperGraph2, lowerGraph1, lowerGraph2, summaryGraph}) graph->Clear();
    auto showSideBoxes = [this](bool show) {
        for (int32_t n = 1; n <= MdSides; ++n) {
            const auto i = static_cast<size_t>(n - 1);
            for (shell::TDXImageCheckbox* box : {upperBoxes[i], lowerBoxes[i]}) {
                if (show && world::SideActive[n] != 0)
                    box->Show();
                else
                    box->Hide();
            }
        }
    };
    // The two timeline graphs draw the caption at the "text" element less the graph's left already, so they are
    // given no further correction.
    switch (currentTab) {
        case 1:
        case 2: {
            // The score labels go and the side boxes come before the guard: a game of one side still leaves the
            // score table when another tab is chosen.
            HideScoreLabels();
            showSideBoxes(true);
            if (upperSide < 1 || lowerSide < 1) return;
            const world::StatsList* upper = MdHistory(upperSide);
            const world::StatsList* lower = MdHistory(lowerSide);
            // The scale is shared state that later drawing reads. On the losses tab it is chosen a
            // second time for the lower side, whose history can have another length.
            ChooseTimeScale(MdSamples(upperSide) - 1);
            LoadDebriefColours();
            if (currentTab == 1) {
                DrawLossesTimeline(*upperGraph1, 0, 0, upper, MultiDebriefingTemplate, 0);
                DrawKillsTimeline(*upperGraph2, 0, 0, upper, MultiDebriefingTemplate, 0);
                ChooseTimeScale(MdSamples(lowerSide) - 1);
                LoadDebriefColours();
                DrawLossesTimeline(*lowerGraph1, 0, 0, lower, MultiDebriefingTemplate, 0);
                DrawKillsTimeline(*lowerGraph2, 0, 0, lower, MultiDebriefingTemplate, 0);
            } else {
                // One maximum over both sides goes to both strength charts, so that equal heights
                // mean equal strength above and below.
                const int32_t most = MaxTotalStrength(upper, lower);
                DrawGainsTimeline(*upperGraph1, 0, 0, upper, MultiDebriefingTemplate, upperSide, 0);
                DrawStrengthChart(*upperGraph2, 0, 0, upper, MultiDebriefingTemplate, most, 0);
                DrawGainsTimeline(*lowerGraph1, 0, 0, lower, MultiDebriefingTemplate, lowerSide, 0);
                DrawStrengthChart(*lowerGraph2, 0, 0, lower, MultiDebriefingTemplate, most, 0);
            }
            return;
        }
        case 3: {
            const int32_t player = world::PlayerSide;
            if (player == 0) return;
            HideScoreLabels();
            showSideBoxes(false);
            // The last sample is left out as well as sample 0: 12 samples, numbered 0 to 11, give
            // b = 10 and charts of samples 1 to 10.
            const int32_t b = MdSamples(player) - 2;
            ChooseTimeScale(b);
            LoadDebriefColours();
            if (b <= 0) return;
            for (const MdChart& chart : MdCharts) DrawSummaryChart(chart.column, chart.row, b);
            return;
        }
        case 4:
            showSideBoxes(false);
            LoadDebriefColours();
            // The labels are shown first and filled afterwards; rows without a side in play are
            // left with empty captions.
            ShowScoreLabels();
            FillScoreTable();
            return;
        default: return;
    }
}

void TMultiDebrief::ShowScoreLabels() {
    for (auto& row : scoreLabels)
        for (shell::TDXLabel* label : row) label->Show();
}

void TMultiDebrief::HideScoreLabels() {
    for (auto& row : scoreLabels) {
        for (shell::TDXLabel* label : row) {
            label->Hide();
            label->SetCaption(u" ");
        }
    }
}

// Also changes the shared scores: sides out of play are set to -1, which moves them below every
// score of 0 or more. The rest then works on pairs of score and side, highest first.
void TMultiDebrief::FillScoreTable() {
    auto inPlay = [this](int32_t side) {
        return side >= 1 && side <= MdSides && upperBoxes[size_t(side - 1)]->enabled;
    };
    // 1
    for (int32_t n = 1; n <= MdSides; ++n)
        if (!inPlay(n)) zorl::MultiplayerScores[static_cast<size_t>(n - 1)] = -1;
    // 2
    std::array<std::pair<int32_t, int32_t>, MdSides> ranked{};
    for (int32_t n = 1; n <= MdSides; ++n)
        ranked[static_cast<size_t>(n - 1)] = {zorl::MultiplayerScores[size_t(n - 1)], n};
    // Sorts downwards by exchanging. Sides with equal scores need not keep their order: 5, 5, 9
    // for sides 1, 2, 3 becomes side 3, then 2, then 1.
    for (size_t i = 0; i + 1 < ranked.size(); ++i)
        for (size_t j = i + 1; j < ranked.size(); ++j)
            if (ranked[i].first < ranked[j].first) std::swap(ranked[i], ranked[j]);
    // 3
    for (auto& row : scoreLabels)
        for (shell::TDXLabel* label : row) label->SetCaption(u"");
    // 4
    auto write = [&](int32_t row, int32_t column, const std::u16string& text) {
        if (row < 1 || row > MdSides) return;
        scoreLabels[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)]->SetCaption(text);
    };
    // A row outside the table gives side 0, which inPlay refuses, so nothing is written for it.
    auto sideAt = [&](int32_t row) { return row >= 1 && row <= MdSides ? ranked[size_t(row - 1)].second : 0; };
    auto writeSide = [&](int32_t row, int32_t score) {
        const int32_t side = sideAt(row);
        if (!inPlay(side)) return;
        write(row, 2, platform::Utf8ToUtf16(world::SidePlayerNames(side)));
        scoreLabels[static_cast<size_t>(row - 1)][1]->textColor = ScoreSideColours[static_cast<size_t>(side)];
        write(row, 3, platform::Utf8ToUtf16(std::to_string(score)));
    };
    auto number = [](int32_t v) { return platform::Utf8ToUtf16(std::to_string(v)); };
    // Scores of 9, 5, 5 and 2 give "1." in row 1, "2. - 3." in row 2, no place in row 3 and "4."
    // in row 4. A group of equal scores is written whole when its first member is met; the others
    // are skipped because they equal previous.
    int32_t row = 0, previous = -1;
    // The side of the pair is not needed here: row moves through the same ranking, and sideAt(row)
    // finds the side to write.
    for (const auto& [s, side] : ranked) {
        (void)side;
        const int32_t e = CountSidesWithScore(s);
        if (e == 1) {
            ++row;
            if (inPlay(sideAt(row))) write(row, 1, number(row) + u".");
            writeSide(row, s);
        } else if (e > 1 && s != previous) {
            ++row;
            if (inPlay(sideAt(row))) write(row, 1, number(row) + u". - " + number(row + e - 1) + u".");
            for (int32_t g = 1; g <= e; ++g) {
                if (g > 1) ++row;
                writeSide(row, s);
            }
        }
        previous = s;
    }
}

// Returns the height by which the chart has to move down, or 0 when the text could not be drawn,
// in which case the chart starts at the row's top.
int32_t TMultiDebrief::DrawSmallChartCaption(int32_t x, int32_t y, int32_t text) {
    const shell::OElement e = MdElement("text2");
    int32_t colour = 0;
    const engine::TDXFont* font = engine::GetColorFont(e.colourName, colour);
    // Turns the element's place on the form into one on the graph: an element at 60 with the
    // graph's left at 40 starts 20 to the right of the column.
    const int32_t at = std::abs(e.x - summaryGraph->left) + x;
    // Moves only the text in this look; the returned height stays the same, so the chart below
    // does not move with it.
    if (MdRusLook()) y += 10;
    if (!MdText(*summaryGraph, at, y, at + 2 * e.width, core::GetText(text), font, colour)) return 0;
    return e.height;
}

void TMultiDebrief::DrawSmallTimeAxis(int32_t x, int32_t y, int32_t b) {
    const shell::OElement cas = MdElement("cas");
    int32_t colour = 0;
    const engine::TDXFont* font = engine::GetColorFont(cas.colourName, colour);
    ChooseTimeScale(b);
    const int32_t w2 = MdAxisWidth(*summaryGraph);
    const DebriefColours& c = DebriefColourTable;
    MdFill(*summaryGraph, x, y, 1, MdChartHeight, c.minutes);
    for (int32_t i = 1; i <= b; ++i) {
        // Multiplying before dividing keeps the error below one pixel and puts the last sample
        // exactly at the end: with w2 = 300 and b = 40, sample 3 is at 22 and sample 40 at 300.
        const int32_t xi = i * w2 / b;
        // The steps are tested for being above zero first, since a remainder by 0 is undefined.
        if (TimeScale.label > 0 && i % TimeScale.label == 0) {
            MdFill(*summaryGraph, x + xi, y + MdChartHeight - 4, 1, 4, c.mainMinutes);
            const std::u16string label = platform::Utf8ToUtf16(FormatSampleTime(i));
            const int32_t width = font ? font->TextWidth(label) : 0;
            // Centres the time under its tick. Without a font the width is 0 and the label is not
            // drawn, but the ticks are.
            const int32_t labelX = x + xi - width / 2;
            MdText(*summaryGraph, labelX, y + MdChartHeight + cas.height / 4, labelX + width + 1, label, font, colour);
        }
        // Drawn after the label's longer tick, so where both steps meet it covers the lower two of
        // that tick's four pixels.
        if (TimeScale.minor > 0 && i % TimeScale.minor == 0)
            MdFill(*summaryGraph, x + xi, y + MdChartHeight - 2, 1, 2, c.minutes);
    }
    MdFill(*summaryGraph, x, y + MdChartHeight, w2, 1, c.minutes);
}

// Draws one cell of two columns and five rows. All sides share one value scale within a chart, but
// each chart has its own, so heights can be compared only inside one chart.
void TMultiDebrief::DrawSummaryChart(int32_t column, int32_t row, int32_t b) {
    const MdChart* chart = nullptr;
    for (const MdChart& c : MdCharts)
        if (c.column == column && c.row == row) chart = &c;
    if (!chart || b <= 0) return;
    // On a graph 640 wide the right column starts at 340 and its axis of 300 ends at the right
    // edge.
    const int32_t x = column == 0 ? 0 : summaryGraph->width / 2 + 20;
    int32_t y = summaryGraph->height * row / 5;
    // 1, 2
    y += DrawSmallChartCaption(x, y, chart->caption);
    const int32_t w2 = MdAxisWidth(*summaryGraph);
    // 3
    std::array<std::vector<int32_t>, MdSides + 1> series;
    int32_t most = 0;
    for (int32_t n = 1; n <= MdSides; ++n) {
        if (!upperBoxes[static_cast<size_t>(n - 1)]->enabled) continue;
        series[static_cast<size_t>(n)] = MdSeries(*chart, MdHistory(n), b);
        for (const int32_t v : series[static_cast<size_t>(n)]) most = std::max(most, v);
    }
    // 5
    engine::TSurf* surface = summaryGraph->surface.get();
    // A largest value of 0 would mean dividing by zero below; such a chart shows its caption and
    // axes only.
    if (most > 0 && surface && surface->defined) {
        for (int32_t n = 1; n <= MdSides; ++n) {
            const std::vector<int32_t>& values = series[static_cast<size_t>(n)];
            const engine::Pixel16 pixel(engine::ColorRefToPixel(world::DefSides.side[static_cast<size_t>(n)].color));
            // Each line starts at the foot of the value axis, as if sample 0 had the value 0.
            int32_t px = x, py = y + MdChartHeight;
            for (size_t k = 0; k < values.size(); ++k) {
                const auto i = static_cast<int32_t>(k + 1);
                // The product is taken in 64 bits because a large value times the height can pass
                // 32. With most = 200 a value of 80 stands 20 pixels high; a negative total is
                // drawn on the base line.
                const int32_t scaled = std::max(0, static_cast<int32_t>(int64_t{values[k]} * MdChartHeight / most));
                const int32_t qx = x + i * w2 / b, qy = y + MdChartHeight - scaled;
                surface->DrawLine(px, py, qx, qy, pixel);
                px = qx;
                py = qy;
            }
        }
    }
    // 6
    DrawSmallTimeAxis(x, y, b);
}

bool TMultiDebrief::HandleEvent(shell::TDXEvent& event) {
    if (event.kind == shell::EventKeyDown && event.key == 13) {
        Command(MultiDebriefOkCommand);
        return true;
    }
    if (event.kind == shell::EventMouseMove) {
        // Only visible controls count, so the hidden boxes of sides out of play, and the score tab
        // of a game without scores, give no hint.
        auto over = [&event](const shell::TDXControl* c) {
            return c && c->visible && shell::PtInBounds(event.x, event.y, c->left, c->top, c->width, c->height);
        };
        constexpr int32_t TabHints[4] = {LossesTabHintText, StrengthTabHintText, SummaryTabHintText, ScoreTabHintText};
        for (size_t t = 0; t < 4; ++t) {
            if (!over(tabBoxes[t])) continue;
            shell::ShowDelayedHint(tabBoxes[t], core::GetText(TabHints[t]));
            // The move ends here, so the base form does not see it while the mouse is over one of
            // these boxes.
            return true;
        }
        for (int32_t n = 1; n <= MdSides; ++n) {
            const auto i = static_cast<size_t>(n - 1);
            for (shell::TDXImageCheckbox* box : {upperBoxes[i], lowerBoxes[i]}) {
                if (!over(box)) continue;
                shell::ShowDelayedHint(box, platform::Utf8ToUtf16(world::SidePlayerNames(n)));
                return true;
            }
        }
    }
    return TDXForm::HandleEvent(event);
}

void TMultiDebrief::Tick() {
    // FormShow already asked for closing when the history was too short; the request is repeated
    // at every tick.
    if (tooShort) Command(MultiDebriefOkCommand);
}

void TMultiDebrief::Command(int32_t id) {
    if (id == MultiDebriefOkCommand) modalResult = MultiDebriefOkCommand;
}

int32_t ShowMultiDebriefing(TMultiDebrief& form, bool won) {
    // Set before the form runs, because FormShow reads it to choose the caption for won or lost.
    form.won = won;
    return RunWithDebriefIcons(form);
}

}  // namespace frontend
