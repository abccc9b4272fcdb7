// The mission-accomplished screen on a fixture look: "Mission acomp" with the plate at (10, 20), medal frames of
// 8 x 8 pictures, the medals' growth stepped on the fake clock in steps of 66 ms, and the sounds recorded.
#include "frontend/victory_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/tests/frontend_fixture.h"
#include "shell/anim_panel.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/surf_fixture.h"

namespace frontend {
namespace {

using test::FrontendTest;

constexpr int32_t PadX = 10, PadY = 20;
constexpr int32_t MedalSize = 8;
// Whole-number division drops the fraction, so the step is 66 ms and not 66.67. The test that
// counts frames one by one relies on each step moving a growing medal on by exactly one picture.
constexpr uint32_t FrameStep = 1000 / MedalFrameRate;

// The four sounds in medal order, one for each medal from 1 to 4: a result with medals 1 and 3 is
// expected to play L, then P.
const std::string L = "Effects\\medaile\\medL.wav", S = "Effects\\medaile\\medS.wav", P = "Effects\\medaile\\medP.wav",
                  D = "Effects\\medaile\\medD.wav";

class VictoryFormTest : public FrontendTest {
protected:
    // Builds the whole fixture before the form exists: the texts, then a look, a plate and medal
    // pictures for each side, then the look with index 1 and the form. The paths carry the side's
    // name, so the three sets can share one pack.
    void SetUp() override {
        FrontendTest::SetUp();
        core::LoadTextTable(
            core::BuildTextTable(std::string(test::FrontendTexts) + "707\tMission accomplished\n", "fixture"),
            "fixture");
        for (const char* side : {"Amer", "Rus", "Arab"}) {
            fixtures::WidgetLook look = FrontendLook();
            look.side = side;
            fixtures::LookElement pad = Element("Area", "pad", PadX, PadY, "");
            // The area is only 1 x 1 while the plate picture below is 40 x 30. A plate 40 wide
            // therefore shows that the area gives the position and the picture gives the size.
            pad.width = pad.height = 1;
            fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
            window.nx = 30;
            window.ny = 20;
            look.Template("Mission acomp").elements = {window,
                                                       pad,
                                                       Element("Button", "ok", 100, 180, "qbtn"),
                                                       Text("label", 0, 2, 300, 6),
                                                       Text("hint", 0, 200, 300, 6),
                                                       Text("victory", 0, 10, 300, 6)};
            look.PutInto(pack_);
            pack_.files["interface\\" + std::string(side) + "\\Victory\\pad.tga"] =
                fixtures::Tga16(40, 30, std::vector<uint16_t>(40 * 30, 0x1234));
            // A side with a count of 0 gets no medal files at all, as the inner loop never runs.
            const int32_t frames = MedalFrameCount(side);
            for (int32_t i = 1; i <= 4; ++i) {
                for (int32_t n = 0; n < frames; ++n) {
                    char file[64];
                    // Medals are numbered from 1 and frames from 0, the latter padded to four
                    // digits: the first frame of medal 1 for "Amer" is
                    // interface\Amer\Victory\m10000.tga.
                    std::snprintf(file, sizeof file, "interface\\%s\\Victory\\m%d%04d.tga", side, i, n);
                    pack_.files[file] =
                        fixtures::Tga16(MedalSize, MedalSize, std::vector<uint16_t>(MedalSize * MedalSize, 0x0421));
                }
            }
        }
        LoadLook(1);
        victory = shell::TDXControl::Create<TVictoryForm>(shell::WidgetState.desktop, 0, 0, 0, 0, "VictoryForm");
    }
    static fixtures::LookElement Text(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        fixtures::LookElement e = Element("Text", name, x, y, "");
        e.width = w;
        e.height = h;
        e.colour = "Label text";
        return e;
    }
    // Lines are filled in for medals that were not gained too, so a test can check that the form
    // passes over them while the medals grow.
    static zorl::TMissionResult Result(std::array<bool, 4> gained, std::array<std::u16string, 4> lines) {
        zorl::TMissionResult r;
        r.title = u"Won";
        r.lineCount = 4;
        for (size_t i = 0; i < 4; ++i) r.medalGained[i] = gained[i];
        r.medalLines = lines;
        return r;
    }
    // The form is given the address of r, not a copy, so r has to outlive the showing. Callers
    // keep it in a local variable and do not pass a temporary.
    void ShowWith(const zorl::TMissionResult& r) {
        victory->result = &r;
        victory->Show();
    }
    // One displayed frame: the form's tick, then its medals'; the clock moves on one frame step.
    void Frame() {
        // The tick comes before the clock moves, so the first frame after a show runs with no time
        // gone by.
        shell::TickForms();
        clock_.Advance(FrameStep);
    }
    // A form that has no button yet counts as not showing OK.
    bool OkShown() const { return victory->okButton && victory->okButton->visible; }
    std::u16string Info() const { return victory->infoLabel->caption; }
    // Hands the event straight to the form, without the message loop, so the label can be checked
    // as soon as this returns.
    void MoveTo(int32_t x, int32_t y) {
        shell::TDXEvent e;
        e.kind = shell::EventMouseMove;
        e.isMouse = 1;
        e.x = e.x2 = x;
        e.y = e.y2 = y;
        victory->HandleEvent(e);
    }

    TVictoryForm* victory = nullptr;
    fixtures::RecordingSoundCalls sounds;
};

TEST_P(VictoryFormTest, TheMedalsGrowInTurnWithTheirSoundsAndLinesAndOkComesAfterTheLast) {
    struct Case {
        const char* name;
        std::array<bool, 4> gained;
        std::array<std::u16string, 4> lines;
        // After the first frame: the sounds and the line; after each further growth, the sounds and lines added.
        std::vector<std::string> firstSounds;
        std::u16string firstLine;
        // The full list since the show, with the first frame's sounds included: medals 1 and 3
        // give {L, P}, not just {P}.
        std::vector<std::string> allSounds;
        std::u16string lastLine;
    };
    // In the last case medal 1 has no line to read, so medal 2 starts in the same frame: both L
    // and S are heard at once and the label already says "two".
    const Case cases[] = {
        {"none gained", {false, false, false, false}, {u"a", u"b", u"c", u"d"}, {}, u"", {}, u""},
        {"medal 4 alone", {false, false, false, true}, {u"", u"", u"", u"kept"}, {D}, u"kept", {D}, u"kept"},
        {"medals 1 and 3", {true, false, true, false}, {u"one", u"", u"three", u""}, {L}, u"one", {L, P}, u"three"},
        {"an empty line starts the next medal with it",
         {true, true, false, false},
         {u"", u"two", u"", u""},
         {L, S},
         u"two",
         {L, S},
         u"two"},
    };
    for (const Case& c : cases) {
        // The cases share one recorder, so the sounds of the case before must go first.
        sounds.plays.clear();
        const zorl::TMissionResult r = Result(c.gained, c.lines);
        ShowWith(r);
        // Checked before any frame has run: the gained medals are all visible from the start, and
        // only their growth is taken in turn.
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(victory->medals[i]->visible, c.gained[i]) << c.name << " " << i;
        Frame();
        EXPECT_EQ(sounds.Names(), c.firstSounds) << c.name;
        EXPECT_EQ(Info(), c.firstLine) << c.name;
        const bool anyGained = c.gained[0] || c.gained[1] || c.gained[2] || c.gained[3];
        EXPECT_EQ(OkShown(), !anyGained) << c.name;
        // The limit of 100 frames turns an OK button that never comes into a failed check instead
        // of an endless loop.
        for (int32_t f = 0; f < 100 && !OkShown(); ++f) Frame();
        EXPECT_TRUE(OkShown()) << c.name;
        EXPECT_EQ(sounds.Names(), c.allSounds) << c.name;
        EXPECT_EQ(Info(), c.lastLine) << c.name;
        victory->Hide();
    }
}

TEST_P(VictoryFormTest, OkComesTheFrameAfterTheLastMedalStopsOnItsLastFrame) {
    const zorl::TMissionResult r = Result({false, false, false, true}, {u"", u"", u"", u"d"});
    ShowWith(r);
    // Medal 4 is the only one gained, so it has no other to wait for and starts in the first
    // frame.
    shell::TDXAnimPanel* medal = victory->medals[3];
    // The first frame starts it and shows its second picture; each 66 ms one more, up to the ninth (frame 8).
    for (int32_t f = 1; f <= 8; ++f) {
        Frame();
        EXPECT_EQ(medal->currentFrame, f);
        EXPECT_FALSE(OkShown()) << f;
    }
    // The ninth frame stops it on its last picture; OK waits for the form's next look.
    Frame();
    // A rate of 0 marks the medal as stopped. The form ticks before its medals, so in this frame
    // it still saw the medal running and can only notice the stop in the next one.
    EXPECT_EQ(medal->frameRate, 0);
    EXPECT_EQ(medal->currentFrame, 8);
    EXPECT_FALSE(OkShown());
    Frame();
    EXPECT_TRUE(OkShown());
}

TEST_P(VictoryFormTest, ThePointerTellsTheMedalUnderItOnlyOnceTheMedalsHaveGrown) {
    const zorl::TMissionResult r = Result({true, false, true, false}, {u"one", u"", u"three", u"four"});
    ShowWith(r);
    Frame();
    // MedalPlace counts medals from 1, unlike the medals array. For "Amer" medal 2 is at (115, 0)
    // from the plate, so the pointer goes to (126, 21).
    const MedalOffset second = MedalPlace("Amer", 2);
    MoveTo(PadX + second.x + 1, PadY + second.y + 1);
    EXPECT_EQ(Info(), u"one") << "a move while medal 1 grows changes nothing";
    for (int32_t f = 0; f < 100 && !OkShown(); ++f) Frame();
    // The checks below hold only once growth is over, so the test stops here if OK never came.
    ASSERT_TRUE(OkShown());
    // Over hidden medal 2, whose line is empty: the next line that is not.
    MoveTo(PadX + second.x + 1, PadY + second.y + 1);
    EXPECT_EQ(Info(), u"three");
    // The right and bottom edges are outside the medal.
    MoveTo(PadX + MedalSize, PadY + MedalSize);
    // Medal 1 covers 10 to 17 across and 20 to 27 down. The point (18, 28) is just past it and
    // empties the label, while (17, 27) is its last pixel.
    EXPECT_EQ(Info(), u"");
    MoveTo(PadX + MedalSize - 1, PadY + MedalSize - 1);
    EXPECT_EQ(Info(), u"one");
}

TEST_P(VictoryFormTest, TheMedalsSitAtThePlateByTheSidesTable) {
    struct Case {
        int32_t index;
        const char* side;
        // Offsets from the plate's corner, not from the form's: medal 4 of "Rus" is expected at
        // (10 + 111, 20 + 133) = (121, 153).
        std::array<MedalOffset, 4> offsets;
    };
    const Case cases[] = {{1, "Amer", {{{0, 0}, {115, 0}, {200, 0}, {110, 170}}}},
                          {2, "Rus", {{{0, 0}, {111, 0}, {228, 0}, {111, 133}}}},
                          {3, "Arab", {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}}};
    const zorl::TMissionResult r = Result({true, true, true, true}, {u"", u"", u"", u""});
    for (const Case& c : cases) {
        LoadLook(c.index);
        ShowWith(r);
        EXPECT_EQ(victory->plate->left, PadX) << c.side;
        EXPECT_EQ(victory->plate->top, PadY) << c.side;
        EXPECT_EQ(victory->plate->width, 40) << c.side;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(victory->medals[i]->left, PadX + c.offsets[i].x) << c.side << " " << i;
            EXPECT_EQ(victory->medals[i]->top, PadY + c.offsets[i].y) << c.side << " " << i;
            EXPECT_EQ(victory->medals[i]->frameCount, MedalFrameCount(c.side)) << c.side;
        }
        victory->Hide();
    }
}

TEST_P(VictoryFormTest, MedalsWithoutFramesCountAsGrownAtOnce) {
    LoadLook(3);  // "Arab": no medal frames
    const zorl::TMissionResult r = Result({true, false, true, false}, {u"one", u"", u"", u""});
    ShowWith(r);
    for (int32_t f = 0; f < 4 && !OkShown(); ++f) Frame();
    EXPECT_TRUE(OkShown());
    // Having no pictures does not silence a medal: both gained medals still play their sounds, in
    // order.
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{L, P}));
    // Each sound once: a medal with nothing to show does not start again.
    for (int32_t f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{L, P}));
}

TEST_P(VictoryFormTest, ASecondShowKeepsTheControlsAndAnotherLookMakesThemAgain) {
    const zorl::TMissionResult r = Result({true, false, false, false}, {u"x", u"", u"", u""});
    ShowWith(r);
    // Handles are used because they turn null when their control is destroyed. A bare pointer
    // could not show that, as a new control may be given the old address.
    shell::ControlHandle<shell::TDXImageButton> ok(victory->okButton);
    shell::ControlHandle<shell::TDXAnimPanel> medal(victory->medals[0]);
    victory->Hide();
    ShowWith(r);
    EXPECT_EQ(ok.Get(), victory->okButton);
    EXPECT_EQ(medal.Get(), victory->medals[0]);
    EXPECT_EQ(victory->medals[0]->currentFrame, 0);
    victory->Hide();
    LoadLook(4);  // the same side at another size
    ShowWith(r);
    EXPECT_EQ(ok.Get(), nullptr);
    EXPECT_EQ(medal.Get(), nullptr);
    EXPECT_EQ(victory->builtForInterface, 4);
}

TEST_P(VictoryFormTest, EscClosesBeforeOkAndOkClosesWith485) {
    const zorl::TMissionResult r = Result({true, true, true, true}, {u"a", u"b", u"c", u"d"});
    // The steps are queued first, because ShowModal does not return until the form closes; they
    // run while it is open.
    Runs({[](shell::TDXForm&) { return Press("Escape"); }});
    victory->result = &r;
    EXPECT_EQ(victory->ShowModal(), -1);
    EXPECT_FALSE(victory->visible);
    // With no medal gained OK appears in the first frame, so the click needs no growth to finish
    // first.
    const zorl::TMissionResult none = Result({false, false, false, false}, {u"", u"", u"", u""});
    // The button is looked up when the step runs, not when it is queued, so it is the one the open
    // form is using.
    Runs({[this](shell::TDXForm&) { return ClickOn(*victory->okButton); }});
    ShowVictory(*victory, none);
    EXPECT_EQ(victory->modalResult, VictoryOkCommand);
    // ShowVictory takes its pointer to the result back out, so the form is not left pointing at
    // the caller's local variable.
    EXPECT_EQ(victory->result, nullptr);
}

// TEST_P bodies run only through an instantiation like this one; with the single value true each
// test runs once.
INSTANTIATE_TEST_SUITE_P(Screen565, VictoryFormTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend
