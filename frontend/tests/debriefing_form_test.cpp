// The single-player debriefing on a fixture look: the continue command by the campaign's progress, the chapter's
// name and picture by campaign and chapter, the time label and the first graph's three axes; the commands that close
// it. The chapter pictures are solid colours of their own, one for each number.
#include "frontend/debriefing_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "frontend/debrief_graphs.h"
#include "frontend/tests/frontend_fixture.h"
#include "gameflow/campaign_tree.h"
#include "shell/dx_widgets.h"
#include "shell/image_widgets.h"
#include "shell/screen_modes.h"
#include "tests/fixtures/surf_fixture.h"
#include "world/game_state.h"
#include "world/stats_history.h"

namespace frontend {
namespace {

using ingame::dialog_test::ScreenH;
using ingame::dialog_test::ScreenW;
using test::FrontendTest;

// The first graph is split into three timelines starting at 0, 300 / 3 = 100 and 200. GraphTop
// also anchors the four row areas, so their offsets stay 0, 10, 20 and 30 if the graph is moved.
constexpr int32_t GraphTop = 100, GraphHeight = 300;
// The low byte is blue, as the expected RGBToPixel(0, 0, 0x40) shows. It has to stay distinct from
// the border's 0x50 after reduction to five bits: 0x40 gives 8, 0x50 gives 10.
constexpr int32_t AxisColour = 0x000040;
// Must equal the height that the text lambda in SetUp gives the "text" element, since the pixel
// rows checked below each timeline's start are counted from it.
constexpr int32_t CaptionHeight = 6;

class DebriefingFormTest : public FrontendTest {
protected:
    // Texts, colours, look and pictures are all in place before LoadLook, and the form is created
    // last, on top of the loaded look.
    void SetUp() override {
        FrontendTest::SetUp();
        // The three non-empty modes share one size, so the form's geometry does not depend on
        // which of them is current.
        shell::ScreenModes.sizes = {{{0, 0}, {ScreenW, ScreenH}, {ScreenW, ScreenH}, {ScreenW, ScreenH}}};
        shell::ScreenModes.current = shell::ScreenModeMenu;
        std::string texts = test::FrontendTexts;
        texts += "696\tG\n697\tL\n698\tK\n699\tS\n700\tLeave\n701\tGo on\n702\tFinish\n703\tTotal time\n";
        // Each text carries its own id, so a caption such as "Text 768" shows directly which entry
        // was chosen.
        for (int32_t t = 759; t <= 769; ++t) texts += std::to_string(t) + "\tText " + std::to_string(t) + "\n";
        core::LoadTextTable(core::BuildTextTable(texts, "fixture"), "fixture");
        LoadColours({{"Debriefing SilaLidi", 0x000010},
                     {"Debriefing SilaAut", 0x000020},
                     {"Debriefing SilaBudov", 0x000030},
                     {"Debriefing Hlavni minuty", AxisColour},
                     {"Debriefing Minuty", 0x000050},
                     {"Debriefing Pozadi", 0x000060}});
        fixtures::WidgetLook look = FrontendLook();
        auto area = [](const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
            fixtures::LookElement e = Element("Area", name, x, y, "");
            e.width = w;
            e.height = h;
            return e;
        };
        auto text = [](const char* name, int32_t x, int32_t y) {
            fixtures::LookElement e = Element("Text", name, x, y, "");
            e.width = 200;
            e.height = 6;
            e.colour = "Label text";
            return e;
        };
        fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = 40;
        window.ny = 30;
        look.Template("Debriefing").elements = {window,
                                                Element("Button", "leave", 10, 450, "qbtn"),
                                                Element("Button", "cont", 100, 450, "qbtn"),
                                                text("campaign", 10, 10),
                                                text("subcampaign", 10, 20),
                                                text("total time", 10, 30),
                                                area("img", 400, 10, 50, 50),
                                                area("graf1", 10, GraphTop, 200, GraphHeight),
                                                area("graf2", 300, 100, 200, 100),
                                                area("lide", 10, GraphTop, 200, 10),
                                                area("auta", 10, GraphTop + 10, 200, 10),
                                                area("budovy", 10, GraphTop + 20, 200, 10),
                                                area("technologie", 10, GraphTop + 30, 200, 10),
                                                text("text", 0, 0),
                                                text("cas", 0, 0)};
        look.PutInto(pack_);
        pack_.files["interface\\Amer\\debriefing\\icons.tga"] =
            fixtures::Tga16(126, 65, std::vector<uint16_t>(126 * 65, 0x4000));
        // The pictures share one colour and differ in width: number i is 10 + i pixels wide, so
        // picture 4 is recognised by its width of 14.
        for (int32_t i = 1; i <= 5; ++i) {
            pack_.files["interface\\Amer\\debriefing\\deb" + std::to_string(i) + ".tga"] =
                fixtures::Tga16(static_cast<uint16_t>(10 + i), 8, std::vector<uint16_t>((10 + i) * 8, 0x0100));
        }
        LoadLook(1);
        // Five samples for side 1, the same index as PlayerSide below. So short a history still
        // reads as 0:00 on the time label, because the first minute only shows from sample 6.
        world::StatsHistory[1] = std::make_unique<world::StatsList>(5);
        world::PlayerSide = 1;
        debrief = shell::TDXControl::Create<TDebrief>(shell::WidgetState.desktop, 0, 0, 0, 0, "Debriefing");
    }
    // These globals outlive a single test, so they are put back before the base fixture goes.
    // FreeDebriefIcons may come here a second time, after a test or a run has already freed the
    // icons.
    void TearDown() override {
        FreeDebriefIcons();
        flow::ResetCampaigns();
        world::ClearStatsHistory();
        world::PlayerSide = 0;
        world::CurrentCampaign = 0;
        world::CurrentMission = 0;
        FrontendTest::TearDown();
    }
    // The campaign mission `mission` (chapter `chapter`) running from a node; `last` leaves it without a successor.
    void CampaignMission(int32_t campaign, int32_t mission, int32_t chapter, bool last) {
        world::CurrentCampaign = static_cast<uint8_t>(campaign);
        world::CurrentMission = static_cast<uint8_t>(mission);
        // Writes straight into the loaded campaign's table, so `mission` must be a valid index
        // there.
        flow::LoadedCampaign.missions[static_cast<size_t>(mission)].subcampaign = chapter;
        flow::LoadedCampaign.missions[static_cast<size_t>(mission)].successorCount = last ? 0 : 1;
        // The assignment destroys the previous node, to which CurrentCampaignNode may still point;
        // nothing may read that pointer until it is set again below.
        node_ = std::make_unique<flow::tcampsave>();
        node_->mission = mission;
        flow::CurrentCampaignNode = node_.get();
    }
    // The icons are created on the form before it is shown. A caller that shows again must first
    // hide the form and free them, as the loop over the cases does.
    void ShowIt() {
        CreateDebriefIcons(debrief);
        debrief->Show();
    }
    int32_t PictureWidth() const { return debrief->picture->image->width; }
    // Reads column 0, the graph's left edge, at row y: pixel index y * width. The row counts from
    // the graph's own top, not from the screen's.
    uint16_t Graph1At(int32_t y) const {
        const std::vector<uint16_t> pixels = fixtures::SurfTest::Pixels(*debrief->graph1->surface->surface);
        return pixels[static_cast<size_t>(y * debrief->graph1->surface->width)];
    }

    TDebrief* debrief = nullptr;
    // Owns the node behind the raw CurrentCampaignNode, so it has to live as long as a form may
    // look at it.
    std::unique_ptr<flow::tcampsave> node_;
};

TEST_P(DebriefingFormTest, TheContinueCommandAndTheChapterFollowTheCampaign) {
    struct Case {
        const char* name;
        bool inCampaign;
        int32_t campaign, chapter;
        bool last;
        int32_t command;
        std::u16string chapterText;
        int32_t picture;
    };
    // In campaign 1 the text is 759 + chapter (chapter 2 gives 761), in campaign 3 it is 764 +
    // chapter (chapter 4 gives 768), and the picture is the chapter's number. Campaign 2 and a
    // chapter past 5 both fall back to text 760 and picture 1.
    const Case cases[] = {
        {"no node", false, 1, 2, false, 701, u"Text 761", 2},
        {"a mission with a successor", true, 1, 2, false, 701, u"Text 761", 2},
        {"the final mission", true, 1, 1, true, 702, u"Text 760", 1},
        {"campaign 3, chapter 4", true, 3, 4, false, 701, u"Text 768", 4},
        {"campaign 3, chapter 5", true, 3, 5, false, 701, u"Text 769", 5},
        {"campaign 2 keeps the plain chapter", true, 2, 3, false, 701, u"Text 760", 1},
        {"a chapter past 5", true, 1, 6, false, 701, u"Text 760", 1},
    };
    for (const Case& c : cases) {
        CampaignMission(c.campaign, 4, c.chapter, c.last);
        // CampaignMission always sets a node, so it is taken away afterwards. The mission stays
        // set, and chapter 2 is still expected from it.
        if (!c.inCampaign) flow::CurrentCampaignNode = nullptr;
        ShowIt();
        ASSERT_NE(debrief->continueButton, nullptr) << c.name;
        EXPECT_EQ(debrief->continueButton->commandId, c.command) << c.name;
        EXPECT_EQ(debrief->continueButton->caption, c.command == 702 ? "Finish" : "Go on") << c.name;
        EXPECT_TRUE(debrief->continueButton->escapeFlag) << c.name;
        EXPECT_EQ(debrief->chapterLabel->caption, c.chapterText) << c.name;
        EXPECT_EQ(PictureWidth(), 10 + c.picture) << c.name;
        debrief->Hide();
        FreeDebriefIcons();
    }
    // The picture is drawn over the window's frame, which fills the form.
    const auto& children = debrief->children;
    // Position among the children, where a later child is drawn over an earlier one.
    const auto at = [&](const shell::TDXControl* control) {
        return std::find(children.begin(), children.end(), control) - children.begin();
    };
    EXPECT_GT(at(debrief->picture), at(debrief->windowFrame));
}

TEST_P(DebriefingFormTest, TheTimeLabelAndTheThreeTimelinesOfTheFirstGraph) {
    ShowIt();
    EXPECT_EQ(debrief->timeLabel->caption, u"Total time 0:00");
    EXPECT_EQ(debrief->graph1->height, GraphHeight);
    const uint16_t axis = engine::RGBToPixel(0, 0, 0x40);
    const uint16_t border = engine::RGBToPixel(0, 0, 0x50);
    // Each timeline starts at its place with its caption (the "text" element, 6 high); below it the top border, then
    // the axis, which does not reach the next timeline.
    for (int32_t y : {0, GraphHeight / 3, GraphHeight * 2 / 3}) {
        // For the timeline at 100: row 105 still belongs to the caption, 106 is the border, 107
        // the axis, and by 166 the axis has ended, short of the next start at 200.
        EXPECT_NE(Graph1At(y + CaptionHeight - 1), border) << y;
        EXPECT_EQ(Graph1At(y + CaptionHeight), border) << y;
        EXPECT_EQ(Graph1At(y + CaptionHeight + 1), axis) << y;
        EXPECT_NE(Graph1At(y + CaptionHeight + 60), axis) << y;
    }
    // The rows: offsets from the graph's top, the height of "lide".
    EXPECT_EQ(DebriefRowLayout.offsets, (std::array<int32_t, 4>{0, 10, 20, 30}));
    EXPECT_EQ(DebriefRowLayout.height, 10);
}

TEST_P(DebriefingFormTest, TheButtonsCloseWithTheirCommands) {
    CampaignMission(1, 4, 1, true);
    // The button is looked up when the scripted step runs, not here, because showing the form
    // makes a new continue button.
    Runs({[this](shell::TDXForm&) { return ClickOn(*debrief->continueButton); }});
    EXPECT_EQ(ShowDebriefing(*debrief), 702);
    EXPECT_EQ(DebriefIcon(1, 0), nullptr) << "the icons go with the run";
    Runs({[this](shell::TDXForm&) { return ClickOn(*debrief->leaveButton); }});
    EXPECT_EQ(ShowDebriefing(*debrief), 700);
    // Both buttons take Esc; the later child (the continue button, made at every show) has it first.
    Runs({[](shell::TDXForm&) { return Press("Escape"); }});
    // 702 rather than 700 shows that the continue button took the key ahead of the leave button.
    EXPECT_EQ(ShowDebriefing(*debrief), 702);
}

INSTANTIATE_TEST_SUITE_P(Screen565, DebriefingFormTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend
