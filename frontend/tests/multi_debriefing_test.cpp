// The multiplayer debriefing on a fixture look: the packing of the side boxes into consecutive slots, the radio
// groups, the ranking of the score table with its ties, the ten summary charts of tab 3 (their segments worked out by
// hand), the shared strength scale of tab 2, the closes of a game too short or without a player side, the game label
// and the map name. The side boxes stand in a column at (20, 100 + 15 (n - 1)); "graf1" is at y 100, "graf2" at 320,
// "graf3" (the summary graph) at (420, 100), 360 x 400.
#include "frontend/multi_debriefing.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "frontend/debrief_graphs.h"
#include "frontend/debriefing_form.h"
#include "frontend/tests/frontend_fixture.h"
#include "ingame/screen/game_screen.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "script/builtins_interface.h"
#include "script/script_game_state.h"
#include "shell/dx_widgets.h"
#include "shell/floating_hint.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "simulation/sync_check.h"
#include "tests/fixtures/surf_fixture.h"
#include "world/game_state.h"
#include "world/rules_sides.h"
#include "world/stats_history.h"

namespace frontend {
namespace {

using ingame::dialog_test::ScreenH;
using ingame::dialog_test::ScreenW;
using test::FrontendTest;

// The tops of "graf1" and "graf2" in the template. The boxes of the lower side are laid out as far
// below those of the upper side as the two graphs are apart: 220 pixels.
constexpr int32_t Graf1Y = 100, Graf2Y = 320;
// The place of the first side box and the step to the next: slot 1 is at 100, slot 2 at 115, slot
// 8 at 205. PutTemplates and the checks use the same three values.
constexpr int32_t SlotX = 20, SlotY = 100, SlotStep = 15;
constexpr int32_t SummaryX = 420, SummaryW = 360, SummaryH = 400;
// The height of the template's text fields. A summary chart begins this far below the top of its
// row, under its caption.
constexpr int32_t CaptionH = 6;
// The width of a summary chart: |360 div 2 - 10| - 10.
constexpr int32_t ChartW = 160;
// 360 / 2 + 20 = 200. A chart of 160 from there ends at 360, one past the last column of the
// graph, which is why the checks treat the ends of the two columns differently.
constexpr int32_t RightColumnX = SummaryW / 2 + 20;
// The value fits in the lowest byte, so the tests can pass it directly as the blue channel when
// they look for the axes and borders.
constexpr int32_t MinutesColour = 0x000050;

// Side colours as the rules give them (00BBGGRR).
constexpr uint32_t SideColour(int32_t side) {
    // Side 1 gets 0x00282C36 and side 8 gets 0x00D08060. No byte overflows into the next for sides
    // 1 to 8, and the top byte steps by 0x18, so the sides still differ after the conversion to a
    // 16-bit pixel.
    return 0x00102030u + static_cast<uint32_t>(side) * 0x00180C06u;
}

// The form reads its data from globals: the player table, the side tables, the histories and the
// scores. SetUp starts with no side in play; a test adds sides with InPlay, fills samples, sets
// the player's side and calls ShowIt. Tests with several cases call TearDown and SetUp themselves
// to start each from an empty world.
class MultiDebriefingTest : public FrontendTest {
protected:
    // Texts, colours, templates and icon files are put in place before LoadLook, and the form is
    // made last, with its size left at zero.
    void SetUp() override {
        FrontendTest::SetUp();
        shell::ScreenModes.sizes = {{{0, 0}, {ScreenW, ScreenH}, {ScreenW, ScreenH}, {ScreenW, ScreenH}}};
        shell::ScreenModes.current = shell::ScreenModeMenu;
        std::string texts = test::FrontendTexts;
        texts += "696\tG\n697\tL\n698\tK\n699\tS\n703\tTotal time\n";
        // The ten chart captions are "C743" to "C752" and the box hints "Hint 857" to "Hint 860",
        // so an expected text shows which number it came from.
        for (int32_t t = 743; t <= 752; ++t) texts += std::to_string(t) + "\tC" + std::to_string(t) + "\n";
        for (int32_t t = 857; t <= 860; ++t) texts += std::to_string(t) + "\tHint " + std::to_string(t) + "\n";
        texts += "892\tWon\n893\tLost\n900\tOut of step\n";
        core::LoadTextTable(core::BuildTextTable(texts, "fixture"), "fixture");
        // Each entry has a value of its own, so counting the pixels of one colour tells which part
        // of a graph was drawn.
        LoadColours({{"Debriefing SilaLidi", 0x000010},
                     {"Debriefing SilaAut", 0x000020},
                     {"Debriefing SilaBudov", 0x000030},
                     {"Debriefing Hlavni minuty", 0x000040},
                     {"Debriefing Minuty", MinutesColour},
                     {"Debriefing Pozadi", 0x000060},
                     {"ToolTip text", 0x00F8F8}});
        fixtures::WidgetLook look = FrontendLook();
        // Both looks get the same templates. The Rus one is needed by the test that compares where
        // the captions stand.
        PutTemplates(look);
        look.PutInto(pack_);
        fixtures::WidgetLook rus = FrontendLook();
        rus.side = "Rus";
        PutTemplates(rus);
        rus.PutInto(pack_);
        // CreateDebriefIcons is called in either look, so both sides get an icon sheet. The
        // picture is 126 x 65, and the word list has to have exactly that many entries.
        for (const char* side : {"Amer", "Rus"})
            pack_.files["interface\\" + std::string(side) + "\\debriefing\\icons.tga"] =
                fixtures::Tga16(126, 65, std::vector<uint16_t>(126 * 65, 0x4000));
        LoadLook(1);
        world::MultiplayerGame = true;
        // Sides count from 1. Without a player a side is out of play; InPlay later overwrites the
        // entry for the sides of a test.
        for (int32_t s = 1; s <= 8; ++s) {
            world::SidePlayerTable[s] = world::NoPlayer;
            world::DefSides.side[static_cast<size_t>(s)].color = SideColour(s);
        }
        debrief = shell::TDXControl::Create<TMultiDebrief>(shell::WidgetState.desktop, 0, 0, 0, 0, "MultiDebriefing");
    }
    // Also called in the middle of tests, so it has to leave each global as a following SetUp
    // expects it. The form's own things go first and the base fixture last.
    void TearDown() override {
        FreeDebriefIcons();
        MultiDebriefMapName(u"");
        world::ClearStatsHistory();
        world::PlayerSide = 0;
        world::MultiplayerGame = false;
        // Clearing the whole table also sets its count back, so the next InPlay begins again with
        // player 0.
        world::PlayerTable = {};
        world::SidePlayerTable.Fill(world::NoPlayer);
        world::SideActive.Fill(0);
        world::DefSides = {};
        zorl::MultiplayerScores.fill(0);
        zorl::ScriptGameState.mpWithScore = false;
        // A test may have pointed this at a record of its own, so it must not stay set after the
        // test.
        sim::SyncFailure = nullptr;
        FrontendTest::TearDown();
    }

    // An element with an explicit size and no picture. A text element also needs a colour name;
    // areas are left without one.
    static fixtures::LookElement Sized(const char* kind, const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        fixtures::LookElement e = Element(kind, name, x, y, "");
        e.width = w;
        e.height = h;
        if (std::string(kind) == "Text") e.colour = "Label text";
        return e;
    }
    static void PutTemplates(fixtures::WidgetLook& look) {
        fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = 10;
        window.ny = 10;
        std::vector<fixtures::LookElement> elements = {window};
        // The three extra frames are copies of the main window under their own names, with 1, 2
        // and 3 tiles a side, so they differ in size.
        for (int32_t f = 1; f <= 3; ++f) {
            fixtures::LookElement frame = window;
            frame.name = "window" + std::to_string(f);
            frame.nx = frame.ny = f;
            elements.push_back(frame);
        }
        const std::vector<fixtures::LookElement> rest = {Element("Button", "ok", 700, 560, "qbtn"),
                                                         Sized("Text", "map", 10, 10, 200, CaptionH),
                                                         Sized("Text", "total time", 10, 20, 200, CaptionH),
                                                         Sized("Text", "game", 10, 30, 200, CaptionH),
                                                         Sized("Area", "graf1", 100, Graf1Y, 300, 200),
                                                         Sized("Area", "graf2", 100, Graf2Y, 300, 200),
                                                         Sized("Area", "graf3", SummaryX, 100, SummaryW, SummaryH),
                                                         Sized("Text", "poradi", 420, 100, 40, CaptionH),
                                                         Sized("Text", "jmeno", 470, 100, 200, CaptionH),
                                                         Sized("Text", "score", 680, 100, 60, CaptionH),
                                                         Sized("Text", "text", 100, 100, 200, CaptionH),
                                                         Sized("Text", "cas", 0, 0, 60, CaptionH),
                                                         Sized("Text", "text2", SummaryX, 100, 150, CaptionH)};
        elements.insert(elements.end(), rest.begin(), rest.end());
        // The tab boxes stand in a row at x 30, 50, 70 and 90, apart from the column of side
        // boxes, so a mouse position in one group cannot hit the other.
        for (int32_t n = 1; n <= 4; ++n)
            elements.push_back(Element("Checkbox", ("zalozka" + std::to_string(n)).c_str(), 10 + 20 * n, 60, "tick"));
        for (int32_t n = 1; n <= 8; ++n)
            elements.push_back(
                Element("Checkbox", ("s" + std::to_string(n)).c_str(), SlotX, SlotY + SlotStep * (n - 1), "tick"));
        // Two templates are filled: the form's own and that of the other debriefing, which
        // supplies the four areas "lide", "auta", "budovy" and "technologie".
        look.Template(MultiDebriefingTemplate).elements = elements;
        look.Template(DebriefingTemplate).elements = {
            Sized("Area", "lide", 10, Graf1Y, 200, 10), Sized("Area", "auta", 10, Graf1Y + 10, 200, 10),
            Sized("Area", "budovy", 10, Graf1Y + 20, 200, 10), Sized("Area", "technologie", 10, Graf1Y + 30, 200, 10)};
    }

    // The side in play with a history of `samples` samples, played by one player of that name.
    void InPlay(int32_t side, int32_t samples, const std::string& player = "") {
        // Players are numbered in the order of the calls, not by side. The side table points to
        // the player and the player back to the side, so the two have to agree. Without a name the
        // player is "P" and the side, such as "P5".
        const int32_t index = world::PlayerTable.count++;
        world::PlayerTable.players[index] = {true, player.empty() ? "P" + std::to_string(side) : player, side};
        world::SidePlayerTable[side] = index;
        world::StatsHistory[static_cast<size_t>(side)] = std::make_unique<world::StatsList>(samples);
    }
    // InPlay must have been called for the side, since the history is null before, and i must be
    // below its number of samples.
    static world::StatsSample& SampleOf(int32_t side, int32_t i) {
        return (*world::StatsHistory[static_cast<size_t>(side)])[static_cast<size_t>(i)];
    }
    // Adds one event per kind, with 0 as its second value. A sample has no event list until its
    // first event, so the list is made on demand, and a second call adds to it.
    static void Events(int32_t side, int32_t i, const std::vector<uint8_t>& kinds) {
        auto& events = SampleOf(side, i).events;
        if (!events) events = std::make_unique<std::vector<world::StatsEvent>>();
        for (const uint8_t k : kinds) events->push_back({k, 0});
    }
    // The icons and the won flag must be there before Show. A test that shows again hides the form
    // and frees the icons in between; after the last show TearDown frees them.
    void ShowIt(bool won = false) {
        CreateDebriefIcons(debrief);
        debrief->won = won;
        debrief->Show();
    }
    // Reads the graph's own surface, not the screen, so the coordinates are relative to the graph.
    // The pixels lie row by row, and x and y are not checked against the size.
    uint16_t SummaryAt(int32_t x, int32_t y) const {
        const engine::TSurf& s = *debrief->summaryGraph->surface;
        return fixtures::SurfTest::Pixels(*s.surface)[static_cast<size_t>(y * s.width + x)];
    }
    // Counts exact matches on the whole surface, so the result means something only for a colour
    // no other part of the graph uses.
    static int32_t Count(const TGraf& graph, uint16_t pixel) {
        int32_t n = 0;
        for (const uint16_t p : fixtures::SurfTest::Pixels(*graph.surface->surface)) n += p == pixel ? 1 : 0;
        return n;
    }
    // The screen pixel of a side's line, converted from the 00BBGGRR value SetUp gave the side.
    static uint16_t Line(int32_t side) { return engine::ColorRefToPixel(SideColour(side)); }

    TMultiDebrief* debrief = nullptr;
};

// The upper side is the player's own, and the lower one is the lowest numbered other side in play,
// or 0 if there is none: with sides 1, 3 and 8 and the player on 3 the lower is 1. The boxes of
// sides out of play leave no gap in the column.
TEST_P(MultiDebriefingTest, TheBoxesOfTheSidesInPlayStandInConsecutiveSlots) {
    struct Case {
        const char* name;
        std::vector<int32_t> sides;
        int32_t player;
        int32_t upper, lower;
    };
    const Case cases[] = {
        {"sides 2 and 5, the player on 5", {2, 5}, 5, 5, 2},
        {"three sides, the player in the middle", {1, 3, 8}, 3, 3, 1},
        {"the player first", {4, 6}, 4, 4, 6},
        {"the player alone", {7}, 7, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sides and histories of the case before would still count as in play, so the world and
        // the form are made anew.
        TearDown();
        SetUp();
        for (const int32_t s : c.sides) InPlay(s, 3);
        world::PlayerSide = static_cast<uint8_t>(c.player);
        ShowIt();
        EXPECT_EQ(debrief->upperSide, c.upper);
        EXPECT_EQ(debrief->lowerSide, c.lower);
        // Counts the sides in play as the loop meets them. With sides 2 and 5, side 2 has slot 0
        // at 100 and side 5 slot 1 at 115; their lower boxes are at 320 and 335.
        int32_t slot = 0;
        for (int32_t n = 1; n <= 8; ++n) {
            const shell::TDXImageCheckbox& upper = *debrief->upperBoxes[static_cast<size_t>(n - 1)];
            const shell::TDXImageCheckbox& lower = *debrief->lowerBoxes[static_cast<size_t>(n - 1)];
            const bool inPlay = std::find(c.sides.begin(), c.sides.end(), n) != c.sides.end();
            EXPECT_EQ(upper.enabled, inPlay) << n;
            EXPECT_EQ(lower.enabled, inPlay) << n;
            EXPECT_EQ(upper.checked, n == c.upper) << n;
            EXPECT_EQ(lower.checked, n == c.lower) << n;
            if (!inPlay) {
                EXPECT_FALSE(upper.visible) << n;
                EXPECT_FALSE(lower.visible) << n;
                continue;
            }
            // Tab 3 hides the boxes; tab 1 shows those of the sides in play.
            EXPECT_FALSE(upper.visible) << n;
            const int32_t slotTop = SlotY + SlotStep * slot++;
            EXPECT_EQ(upper.left, SlotX) << n;
            EXPECT_EQ(upper.top, slotTop) << n;
            EXPECT_EQ(lower.top, slotTop - Graf1Y + Graf2Y) << n;
        }
        // Ticking the box of tab 1 switches the tab, which brings up the side boxes that tab 3
        // kept hidden.
        debrief->tabBoxes[0]->SetChecked(true);
        for (const int32_t s : c.sides) EXPECT_TRUE(debrief->upperBoxes[static_cast<size_t>(s - 1)]->visible) << s;
        debrief->Hide();
        FreeDebriefIcons();
    }
}

TEST_P(MultiDebriefingTest, EachGroupOfBoxesKeepsOneTicked) {
    InPlay(2, 3);
    InPlay(5, 3);
    world::PlayerSide = 5;
    ShowIt();
    ASSERT_EQ(debrief->currentTab, 3);
    // Paints the last pixel of the summary graph in a colour of its own and returns it as read
    // back. A redraw wipes the mark, so a mark that survives shows that nothing was drawn again.
    auto marked = [this] {
        debrief->summaryGraph->surface->FillRect(SummaryW - 1, SummaryH - 1, 1, 1, engine::RgbColor(0x00FF00FF));
        return SummaryAt(SummaryW - 1, SummaryH - 1);
    };
    shell::TDXImageCheckbox& upper5 = *debrief->upperBoxes[4];
    shell::TDXImageCheckbox& upper2 = *debrief->upperBoxes[1];
    shell::TDXImageCheckbox& tab3 = *debrief->tabBoxes[2];
    struct Case {
        const char* name;
        shell::TDXImageCheckbox* box;
        bool tick;
        bool redrawn;
    };
    // The order of the rows matters: the first three must change nothing, and the fourth really
    // moves the tick from side 5 to side 2, which the checks after the loop rely on.
    const Case cases[] = {
        {"unticking the upper side", &upper5, false, false},
        {"unticking the current tab", &tab3, false, false},
        {"ticking the ticked upper side", &upper5, true, false},
        {"ticking another upper side", &upper2, true, true},
    };
    for (const Case& c : cases) {
        const uint16_t before = marked();
        c.box->SetChecked(c.tick);
        // Unticking the box that holds the group's tick must not take: it stays checked, as one of
        // the group has to be.
        EXPECT_TRUE(c.box->checked) << c.name;
        EXPECT_EQ(SummaryAt(SummaryW - 1, SummaryH - 1) == before, !c.redrawn) << c.name;
    }
    EXPECT_EQ(debrief->upperSide, 2);
    EXPECT_FALSE(upper5.checked);
    // A tab ticked: the others go, and its frame alone of the three shows.
    debrief->tabBoxes[1]->SetChecked(true);
    EXPECT_EQ(debrief->currentTab, 2);
    EXPECT_FALSE(tab3.checked);
    EXPECT_TRUE(debrief->windowFrames[1]->visible);
    EXPECT_FALSE(debrief->windowFrames[2]->visible);
    EXPECT_FALSE(debrief->windowFrames[3]->visible);
    debrief->tabBoxes[2]->SetChecked(true);
    EXPECT_FALSE(debrief->windowFrames[1]->visible);
    EXPECT_TRUE(debrief->windowFrames[2]->visible);
}

TEST_P(MultiDebriefingTest, AScoreOpensOnTheScoreTabAndAShowStartsAfresh) {
    InPlay(2, 3);
    InPlay(5, 3);
    world::PlayerSide = 5;
    // The same form is shown with a score, without and with it again. The tab and the visibility
    // left by one show must not carry over to the next.
    for (const bool score : {true, false, true}) {
        zorl::ScriptGameState.mpWithScore = score;
        ShowIt();
        EXPECT_EQ(debrief->currentTab, score ? 4 : 3) << score;
        EXPECT_EQ(debrief->tabBoxes[3]->visible, score) << score;
        EXPECT_EQ(debrief->tabBoxes[2]->checked, !score) << score;
        EXPECT_EQ(debrief->scoreLabels[0][1]->visible, score) << score;
        EXPECT_EQ(debrief->windowFrames[3]->visible, score) << score;
        debrief->Hide();
        FreeDebriefIcons();
    }
}

// The first row of a tie carries the range of places and the other rows of it none; the next rank
// counts the rows above it. Scores 30, 30, 20, 10 therefore read "1. - 2.", blank, "3." and "4.".
TEST_P(MultiDebriefingTest, TheScoreTableRanksTiesOnceAndBlanksTheSidesOutOfPlay) {
    using Row = std::array<std::u16string, 3>;
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> scores;  // side in play, score
        std::array<Row, 4> rows;                          // rows 5..8 stay empty
        std::array<int32_t, 4> nameSides;                 // the side whose colour each row's name has
    };
    const Case cases[] = {
        {"a tie at the top",
         {{1, 10}, {2, 30}, {3, 30}, {4, 20}},
         {Row{u"1. - 2.", u"P2", u"30"}, Row{u"", u"P3", u"30"}, Row{u"3.", u"P4", u"20"}, Row{u"4.", u"P1", u"10"}},
         {2, 3, 4, 1}},
        {"two sides apart",
         {{3, 0}, {7, 4}},
         {Row{u"1.", u"P7", u"4"}, Row{u"2.", u"P3", u"0"}, Row{}, Row{}},
         {7, 3, 0, 0}},
        {"a side in play at -1 ties with the sides out of play",
         {{1, 5}, {2, -1}},
         {Row{u"1.", u"P1", u"5"}, Row{u"2. - 8.", u"P2", u"-1"}, Row{}, Row{}},
         {1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Each side starts with a score higher than any of the cases. If the form did not set the
        // sides out of play to -1, their 77 would come out on top of the table.
        zorl::MultiplayerScores.fill(77);
        for (const auto& [side, score] : c.scores) {
            InPlay(side, 3);
            zorl::MultiplayerScores[static_cast<size_t>(side - 1)] = score;
        }
        // The player is the side named first in the case. The ranking does not depend on it, but
        // the form closes itself without a player's side.
        world::PlayerSide = static_cast<uint8_t>(c.scores.front().first);
        zorl::ScriptGameState.mpWithScore = true;
        ShowIt();
        ASSERT_EQ(debrief->currentTab, 4);
        for (size_t r = 0; r < 8; ++r) {
            // Rows 5 to 8 are compared with empty strings, and so are the rows a case leaves as
            // Row{}.
            const Row expected = r < 4 ? c.rows[r] : Row{};
            for (size_t col = 0; col < 3; ++col)
                EXPECT_EQ(debrief->scoreLabels[r][col]->caption, expected[col]) << "row " << r + 1 << " column " << col;
            // A 0 marks a row without a name, whose colour is not checked. ScoreSideColours is
            // indexed by the side's number itself, not by the number less one.
            if (r < 4 && c.nameSides[r] > 0) {
                EXPECT_EQ(debrief->scoreLabels[r][1]->textColor, ScoreSideColours[static_cast<size_t>(c.nameSides[r])])
                    << r + 1;
            }
        }
        // Showing the table changes the global scores: for a side out of play the -1 is written
        // back and not just left out of the rows.
        for (int32_t n = 1; n <= 8; ++n) {
            bool inPlay = false;
            for (const auto& entry : c.scores) inPlay = inPlay || entry.first == n;
            if (!inPlay) {
                EXPECT_EQ(zorl::MultiplayerScores[static_cast<size_t>(n - 1)], -1) << n;
            }
        }
        // The rows are one font height x 1.2 apart (6 x 1.2 = 7.2, rounded to 7); the score column is right-aligned.
        EXPECT_EQ(debrief->scoreLabels[3][0]->top, 100 + 3 * 7);
        EXPECT_EQ(debrief->scoreLabels[3][2]->textFlags, 0x400);
        EXPECT_EQ(debrief->scoreLabels[3][2]->width, 60);
        debrief->Hide();
        FreeDebriefIcons();
    }
    // Refers to the last case, whose scores are still in place after the loop.
    EXPECT_EQ(CountSidesWithScore(-1), 7) << "side 2 and the six out of play";
}

// Sides 2 and 5, three samples each: b = 1, so every chart is one segment from (x, y + 50) to (x + 160,
// y + 50 - v x 50 div max), y below the 6 high caption. The values of sample 1 by chart; a scaled value of 0 lies on
// the axis, which is drawn over it.
TEST_P(MultiDebriefingTest, TheTenSummaryChartsDrawOneSegmentPerSideAfterThreeSamples) {
    InPlay(2, 3);
    InPlay(5, 3);
    // Side 7 is in play but gets no values, so its line stays at zero in each chart. It is counted
    // at the end of the test.
    InPlay(7, 3);
    world::PlayerSide = 5;
    world::StatsSample& a = SampleOf(2, 1);
    world::StatsSample& b = SampleOf(5, 1);
    // The first chart adds up the strengths: 10 + 10 = 20 against 30 + 5 + 5 = 40. With the
    // maximum at 50 pixels, side 2 ends at 20 x 50 / 40 = 25.
    a.humanStrength = 10, a.vehicleStrength = 10;
    b.humanStrength = 30, b.vehicleStrength = 5, b.buildingStrength = 5;
    // 2 x 50 / 8 is 12.5; the expected end is 12, as the division drops the rest.
    a.humans = 8, b.humans = 2;
    a.cans = 100, b.cans = 50;
    b.oil = 7;
    // The field is a signed 16-bit one, so 60000 has to be stored as 60000 - 65536 = -5536. Read
    // as signed it would fall below zero and side 2 would set the scale.
    a.aldurium = 30000, b.aldurium = static_cast<int16_t>(-5536);  // 60000 read unsigned
    // The kinds feed different charts: 0, 4 and 2 the one captioned 745, 1, 5 and 3 the next, 13
    // the one after, then 9, 10 and 11, and 6 the last. Kinds 2 and 3 count as minus one. The sums
    // are noted at the cases below.
    Events(2, 1, {0, 0, 4, 2, 1, 13, 13, 13, 13, 9, 10, 6});
    Events(5, 1, {4, 5, 5, 5, 5, 3, 13, 9, 10, 11, 11, 6, 6});
    // Sample 2 is past b: it draws nothing.
    SampleOf(2, 2).humans = 500;
    struct Case {
        int32_t caption;
        int32_t x, row;
        int32_t end2, end5;  // the scaled value at the segment's end; 0: on the axis
    };
    const Case cases[] = {
        {743, 0, 0, 25, 50},             // strengths 20 and 40
        {744, 0, 1, 50, 12},             // humans 8 and 2
        {745, 0, 2, 50, 25},             // +0 +0 +4 -2 = 2; +4 = 1
        {746, 0, 3, 16, 50},             // +1 = 1; +5 x 4 - 3 = 3
        {747, 0, 4, 50, 12},             // four 13s; one
        {751, RightColumnX, 0, 25, 50},  // 9, 10; 9, 10, 11, 11
        {752, RightColumnX, 1, 25, 50},  // one 6; two 6s
        {748, RightColumnX, 2, 50, 25},  // cans
        {749, RightColumnX, 3, 0, 50},   // oil
        {750, RightColumnX, 4, 25, 50},  // aldurite 30000 and 60000
    };
    ShowIt();
    ASSERT_EQ(debrief->currentTab, 3);
    EXPECT_EQ(debrief->timeLabel->caption, u"Total time 0:00");
    const uint16_t axis = engine::RGBToPixel(0, 0, MinutesColour);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Five rows share the height of 400, so a row starts each 80 pixels; the chart's own top
        // is 6 lower, under the caption.
        const int32_t top = SummaryH * c.row / 5;
        const int32_t y = top + CaptionH;
        // The caption in the block font at the chart's place (text2 is at the graph's own left).
        EXPECT_NE(SummaryAt(c.x + 1, top + 1), engine::RGBToPixel(0, 0, 0xFF));
        for (const auto& [side, end] : {std::pair{2, c.end2}, std::pair{5, c.end5}}) {
            // At zero the line lies on the time axis, which is drawn later and covers it, so there
            // is no pixel of the side to look for.
            if (end == 0) continue;
            // The right column's end lies just past the surface's edge: its last column on it is one before.
            if (c.x == 0) {
                EXPECT_EQ(SummaryAt(c.x + ChartW, y + 50 - end), Line(side)) << side;
            }
            // The height of the line one column before its end: for 25 that is 25 x 159 / 160 =
            // 24. The search takes one pixel more on either side, because the rounding of the line
            // drawing may differ from this sum.
            const int32_t nearEnd = y + 50 - end * (ChartW - 1) / ChartW;
            bool found = false;
            for (int32_t yy = nearEnd - 1; yy <= nearEnd + 1; ++yy)
                found = found || SummaryAt(c.x + ChartW - 1, yy) == Line(side);
            EXPECT_TRUE(found) << side;
        }
        // The axes: the value axis at x, the time axis along y + 50, ChartW long; side 7 had nothing and drew on it.
        EXPECT_EQ(SummaryAt(c.x, y + 10), axis);
        EXPECT_EQ(SummaryAt(c.x + ChartW - 1, y + 50), axis);
        if (c.x == 0) {
            // The time axis covers columns 0 to 159 of the chart, while the lines run on to column
            // 160, so this point must not have the axis colour. In the right column it would be
            // off the surface.
            EXPECT_NE(SummaryAt(c.x + ChartW, y + 50), axis);
        }
    }
    // Side 7 stays at zero: its lines lie under the time axes, all but the end points of the left column's charts,
    // one past the axis.
    EXPECT_EQ(Count(*debrief->summaryGraph, Line(7)), 5);
}

TEST_P(MultiDebriefingTest, ASideWhoseHistoryEndsEarlyStopsAtItsLastSample) {
    // The number of segments is the samples less two, so four samples give b = 2 and a segment is
    // 80 wide. Side 2 has no sample for the second segment.
    InPlay(2, 2);  // samples 0 and 1 only
    InPlay(5, 4);  // b = 2
    world::PlayerSide = 5;
    SampleOf(2, 1).humans = 10;
    SampleOf(5, 1).humans = 5;
    SampleOf(5, 2).humans = 10;
    ShowIt();
    // The chart of the humans is the second in the left column: 80 + 6 = 86.
    const int32_t y = SummaryH * 1 / 5 + CaptionH;
    // The larger value of both sides is 10, so side 2 reaches the top at sample 1, side 5 is at
    // half the height, 25 lower, and reaches the top at sample 2.
    EXPECT_EQ(SummaryAt(ChartW / 2, y), Line(2));
    EXPECT_EQ(SummaryAt(ChartW / 2, y + 25), Line(5));
    EXPECT_EQ(SummaryAt(ChartW, y), Line(5));
    // Searches the whole chart area right of sample 1, down to just above the time axis, for any
    // pixel of side 2: its line must stop there and not run on to zero.
    for (int32_t x = ChartW / 2 + 1; x <= ChartW; ++x)
        for (int32_t yy = y; yy < y + 50; ++yy) ASSERT_NE(SummaryAt(x, yy), Line(2)) << x << "," << yy;
}

TEST_P(MultiDebriefingTest, TheCaptionsOfTheRusLookStandTenPixelsLower) {
    InPlay(2, 3);
    InPlay(5, 3);
    world::PlayerSide = 5;
    SampleOf(5, 1).humans = 1;
    // The pure blue of the parts of the graph where nothing is drawn; a pixel that differs from it
    // belongs to a caption here.
    const uint16_t key = engine::RGBToPixel(0, 0, 0xFF);
    for (const int32_t look : {1, 2}) {
        LoadLook(look);
        ShowIt();
        const int32_t shift = look == 2 ? 10 : 0;
        EXPECT_NE(SummaryAt(1, 1 + shift), key) << look;
        // The other of the two places is checked as well: row 11 must be empty in the Amer look,
        // where the caption is at row 1, and row 1 in the Rus look.
        EXPECT_EQ(SummaryAt(1, 1 + 10 - shift), key) << look;
        debrief->Hide();
        FreeDebriefIcons();
    }
}

// Tab 2: the gains and the strength charts of both sides, the strengths on the scale of the larger side, so that a
// side of half the strength stands half as high.
TEST_P(MultiDebriefingTest, TheStrengthChartsOfBothSidesShareOneScale) {
    InPlay(2, 4);
    InPlay(5, 4);
    world::PlayerSide = 5;
    // Sample 0 is left as it is; from sample 1 on both strengths are constant at two to one, so
    // the filled areas should have the same ratio.
    for (int32_t i = 1; i <= 3; ++i) {
        SampleOf(5, i).humanStrength = 100;
        SampleOf(2, i).humanStrength = 50;
    }
    ShowIt();
    debrief->tabBoxes[1]->SetChecked(true);
    // The value given to "Debriefing SilaLidi" in SetUp, again used directly as the blue channel.
    const uint16_t people = engine::RGBToPixel(0, 0, 0x10);
    const int32_t upper = Count(*debrief->upperGraph2, people);
    const int32_t lower = Count(*debrief->lowerGraph2, people);
    ASSERT_GT(upper, 0);
    // Twice the smaller area must match the larger within 32 pixels, which leaves room for
    // rounding at the edges. Had each side its own scale, the two areas would be about equal and
    // the check would fail.
    EXPECT_NEAR(lower * 2, upper, 2 * ChartW / 10) << "one scale for both";
    EXPECT_EQ(Count(*debrief->summaryGraph, Line(5)), 0) << "tab 3 is cleared";
    // Tab 1: the losses and kills of both, each graph with its borders.
    debrief->tabBoxes[0]->SetChecked(true);
    const uint16_t border = engine::RGBToPixel(0, 0, MinutesColour);
    for (const TGraf* graph : {debrief->upperGraph1, debrief->upperGraph2, debrief->lowerGraph1, debrief->lowerGraph2})
        EXPECT_GT(Count(*graph, border), 0) << graph->name;
    // The upper graph shows something else on tab 1, so no pixel of the strength chart may be left
    // from tab 2.
    EXPECT_EQ(Count(*debrief->upperGraph2, people), 0);
}

// The form closes itself through modalResult. Too short a game sets 1 during the show and leaves
// the label empty, and the next Tick makes it 485; without a player's side it is 485 at once, with
// the label filled in. A lost synchronisation takes the place of won or lost on the label.
TEST_P(MultiDebriefingTest, AShortGameOrNoPlayerSideClosesTheFormAndTheLabelTellsTheEnd) {
    struct Case {
        const char* name;
        int32_t player;
        int32_t samples;
        bool won;
        bool syncLost;
        int32_t resultAfterShow;
        int32_t resultAfterTick;
        std::u16string game;
    };
    const Case cases[] = {
        {"won", 5, 3, true, false, 0, 0, u"Won"},
        {"lost", 5, 3, false, false, 0, 0, u"Lost"},
        {"out of step", 5, 3, true, true, 0, 0, u"Out of step"},
        {"too short", 5, 2, true, false, 1, 485, u""},
        {"no player side", 0, 3, false, false, 485, 485, u"Lost"},
    };
    // Declared outside the loop, because the global points to it from one case into the next,
    // until TearDown clears the pointer.
    sim::SyncCheckRecord record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        InPlay(2, 3);
        // The number of samples applies to the player's side; side 2 has three in each case. The
        // short history of the player alone is enough to close the form.
        InPlay(5, c.samples);
        world::PlayerSide = static_cast<uint8_t>(c.player);
        sim::SyncFailure = c.syncLost ? &record : nullptr;
        // Set to zero first, so the value found after the show was put there by the show.
        debrief->modalResult = 0;
        ShowIt(c.won);
        EXPECT_EQ(debrief->modalResult, c.resultAfterShow);
        EXPECT_EQ(debrief->gameLabel->caption, c.game);
        debrief->Tick();
        EXPECT_EQ(debrief->modalResult, c.resultAfterTick);
        debrief->Hide();
        FreeDebriefIcons();
    }
    // A too short game ends the modal run at once with 1.
    TearDown();
    SetUp();
    InPlay(5, 2);
    world::PlayerSide = 5;
    // No script is queued for this run: it has to return by itself, before any input.
    EXPECT_EQ(ShowMultiDebriefing(*debrief, true), 1);
    EXPECT_EQ(DebriefIcon(1, 0), nullptr) << "the icons go with the run";
}

TEST_P(MultiDebriefingTest, EnterAndEscapeCloseTheRunAndTheBoxesGiveHints) {
    InPlay(2, 3);
    InPlay(5, 3);
    world::PlayerSide = 5;
    for (const char* key : {"Return", "Escape"}) {
        // A run uses up its script, so a new one is queued for each key. Both keys must give the
        // same result, 485.
        Runs({[key](shell::TDXForm&) { return Press(key); }});
        EXPECT_EQ(ShowMultiDebriefing(*debrief, false), 485) << key;
        EXPECT_FALSE(debrief->won);
    }
    ShowIt();
    // The side boxes are hidden on tab 3, where the form opens; tab 1 makes them visible, so they
    // can give hints.
    debrief->tabBoxes[0]->SetChecked(true);
    shell::TDXEvent move;
    move.kind = shell::EventMouseMove;
    move.isMouse = 1;
    // Moves the one shared event to a point just inside the control and returns its address, so
    // the result is good until the next call.
    auto at = [&move](const shell::TDXControl& c) {
        move.x = c.left + 1;
        move.y = c.top + 1;
        return &move;
    };
    struct Case {
        const shell::TDXControl* box;
        std::u16string hint;
    };
    // The hint numbers run against the order of the tabs: tab 1 has 859, tab 3 has 857. A side box
    // gives the name of the side's player instead of a fixed text.
    const Case cases[] = {{debrief->tabBoxes[0], u"Hint 859"},
                          {debrief->tabBoxes[1], u"Hint 858"},
                          {debrief->tabBoxes[2], u"Hint 857"},
                          {debrief->upperBoxes[4], u"P5"},
                          {debrief->lowerBoxes[1], u"P2"}};
    for (const Case& c : cases) {
        // The hint of the case before is taken away first, so the one found afterwards was made by
        // this event.
        shell::HideFloatingHint();
        EXPECT_TRUE(debrief->HandleEvent(*at(*c.box))) << c.box->name;
        const auto* hint = dynamic_cast<const shell::TDXHint*>(shell::FloatingHint.Get());
        ASSERT_NE(hint, nullptr) << c.box->name;
        EXPECT_EQ(hint->text, c.hint) << c.box->name;
    }
    // Tab 4 is hidden without a score: no hint of it.
    shell::HideFloatingHint();
    EXPECT_FALSE(debrief->HandleEvent(*at(*debrief->tabBoxes[3])));
    // A point with no box under it, below and left of both columns: the event must be left
    // unhandled.
    move.x = 5;
    move.y = 590;
    EXPECT_FALSE(debrief->HandleEvent(move));
}

// Every show marks the diplomacy window to lay itself out again.
class RelayoutCount : public ingame::ScreenHooks {
public:
    void RelayoutDiplomacyForm() override { ++count; }
    int32_t count = 0;
};

TEST_P(MultiDebriefingTest, TheMapNameGoesOnTheMapLabelAndTheDiplomacyWindowIsLaidOutAgain) {
    InPlay(5, 3);
    world::PlayerSide = 5;
    RelayoutCount hooks;
    // Declared after the counter, so it is destroyed first and the counter outlives its time as
    // the current hooks.
    platform::ScopedDevice<ingame::ScreenHooks> useHooks{&ingame::CurrentScreenHooks, &ingame::SetScreenHooks, &hooks};
    // Set before the show, the name is kept and put on the label when the form is shown; the
    // second call, further down, reaches the label without another show.
    MultiDebriefMapName(u"Crossing");
    ShowIt();
    EXPECT_EQ(debrief->mapLabel->caption, u"Crossing");
    EXPECT_EQ(hooks.count, 1);
    MultiDebriefMapName(u"The Ford");
    EXPECT_EQ(debrief->mapLabel->caption, u"The Ford") << "at once while the form exists";
}

// As with the menu's tests, the suite is run once, with true as its parameter.
INSTANTIATE_TEST_SUITE_P(Screen565, MultiDebriefingTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend
