// The campaign screen over a fixture campaign and a fixture look whose tree pictures are each one solid colour (the
// selection an outline of one): where the tree and the row marks are drawn, what a click on the tree does, the
// selection and the difficulty a show starts with, the radio group, deleting a branch with its saved games, the
// edge scrolling and the commands.
#include "frontend/campaign_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/pakformat/pack_entry.h"
#include "core/reg_tree.h"
#include "engine/layer.h"
#include "engine/row_convert.h"
#include "engine/soft_cursor.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "frontend/side_choice.h"
#include "frontend/tests/campaign_fixture.h"
#include "gameflow/campaign_tree.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "script/script_game_state.h"
#include "shell/dx_image2.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/surf_fixture.h"

namespace frontend::test {
namespace {

using flow::tcampsave;
using ingame::dialog_test::ScreenH;
using ingame::dialog_test::ScreenW;

// Missions 0 to 3: the start leads to 1 and has a film, 2 asks a question, 3 ends the campaign.
const std::u16string FixtureDefinition =
    u"CAMPAIGN Fixture\r\n"
    u"MISSION 0 NAME \"Start\" NEXT 1 VIDEO 1\r\n"
    u"MISSION 1 NAME \"One\" MAP 01 NEXT 2\r\n"
    u"MISSION 2 NAME \"Two\" MAP 02 NEXTQ \"Which?\" 1 \"On\" 3\r\n"
    u"MISSION 3 NAME \"Three\" MAP 03 FINISH\r\n"
    u"END_OF_CAMPAIGN\r\n";

constexpr uint32_t DOS1 = 0x5A210000, DOS2 = 0x5A210001, DOS3 = 0x5A210002, DOS4 = 0x5A210003;

// The form of the tests: a mission start only counts.
class TestCampForm : public TCampForm {
public:
    void StartMission(tcampsave* node) override {
        ++starts;
        startedFrom = node;
        startDifficulty = CampaignDifficulty();
    }
    int starts = 0;
    tcampsave* startedFrom = nullptr;
    int32_t startDifficulty = 0;

protected:
    ~TestCampForm() override = default;
};

class CampaignFormTest : public CampaignScreenTest {
protected:
    void SetUp() override {
        CampaignScreenTest::SetUp();
        PutDefinition("Am", FixtureDefinition);
    }

    TestCampForm* MakeForm() {
        form_ = shell::TDXControl::Create<TestCampForm>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "CampForm");
        return form_;
    }
    // Made and shown.
    TestCampForm* ShowForm() {
        MakeForm()->Show();
        return form_;
    }

    // The pixel at (x, y) of a pane's surface, and a picture's own colour as the surfaces hold it.
    static uint16_t PixelAt(engine::TSurf* surface, int32_t x, int32_t y) {
        const std::vector<uint16_t> pixels = Pixels(*surface->surface);
        return pixels.at(static_cast<size_t>(y) * surface->width + x);
    }
    uint16_t Colour(TreePicture picture) const { return form_->pictures[static_cast<size_t>(picture)]->pixels[0]; }
    static uint16_t KeyPixel() { return engine::RGBTo16(255); }
    engine::TSurf* TreeSurface() const { return form_->treePane->image->picture; }
    engine::TSurf* TextSurface() const { return form_->textPane->image->picture; }

    static tcampsave* Find(const char* name) { return flow::SearchCampaignNode(name, flow::CampaignRoot()); }

    TestCampForm* form_ = nullptr;
};

TEST_P(CampaignFormTest, TheTreeAndTheRowMarksAreDrawnInTheirPlaces) {
    // The root, mission 1 won at difficulty 2 with one medal and the star ("Q" = "A" + 3 + 1 + 12), and its two
    // mission-2 children; the newest of them is selected, and the provisional node of mission 3 stands below it.
    WriteSave("Am01-0$Q.txt", DOS1);
    WriteSave("Am02-0$0$B.txt", DOS2);
    WriteSave("Am02-0$1$B.txt", DOS3);
    ShowForm();
    tcampsave* root = flow::CampaignRoot();
    tcampsave* one = Find("Am01-0$Q");
    tcampsave* selected = Find("Am02-0$1$B");
    tcampsave* other = Find("Am02-0$0$B");
    ASSERT_TRUE(root && one && selected && other);
    ASSERT_EQ(SelectedCampaignNode.get(), selected);
    ASSERT_TRUE(NextMissionNode);
    tcampsave* next = NextMissionNode.get();
    EXPECT_EQ(next->mission, 3);
    EXPECT_EQ(next->parent, selected);

    // Each node at column x 40 + 20 rounded, mission x 35 + 20.
    for (const tcampsave* node : {root, one, selected, other, next}) {
        EXPECT_EQ(TreeNodeX(*node), platform::RoundHalfEven32(node->x * 40 + 20)) << node->name;
        EXPECT_EQ(TreeNodeY(*node), node->mission * 35 + 20) << node->name;
    }
    const int32_t rx = TreeNodeX(*root), ry = TreeNodeY(*root);
    const int32_t mx = TreeNodeX(*one), my = TreeNodeY(*one);
    const int32_t sx = TreeNodeX(*selected), sy = TreeNodeY(*selected);
    const int32_t ox = TreeNodeX(*other), oy = TreeNodeY(*other);
    const int32_t px = TreeNodeX(*next), py = TreeNodeY(*next);
    ASSERT_EQ(mx, 40) << "midway between the two children";
    ASSERT_EQ(std::abs(sx - ox), 40);

    engine::TSurf* tree = TreeSurface();
    EXPECT_EQ(tree->width, std::max({rx, mx, sx, ox, px}) + 50);
    EXPECT_EQ(tree->height, 3 * 35 + 20 + 100);

    struct Probe {
        const char* what;
        int32_t x, y;
        TreePicture picture;  // the picture expected there
        bool key = false;     // the key colour instead
    };
    // The corner of the child to the right and the one to the left.
    const bool selectedRight = sx > mx;
    const int32_t rightX = selectedRight ? sx : ox, leftX = selectedRight ? ox : sx;
    const Probe probes[] = {
        {"root", rx - 17, ry - 12, TreePicture::First},
        {"root's shadow, 2 px right and down", rx + 18, ry + 13, TreePicture::Shadow},
        {"past the shadow", rx + 19, ry + 14, TreePicture::First, true},
        {"won node", mx - 17, my - 12, TreePicture::Yellow},
        {"its medal at (x - 13, y - 9)", mx - 13, my - 9, TreePicture::Medal1},
        {"no second medal", mx - 13 + 9, my - 9, TreePicture::Yellow},
        {"its star at (x - 6, y + 7)", mx - 6, my + 7, TreePicture::Star},
        {"the other child, not shifted", ox - 17, oy - 12, TreePicture::Yellow},
        {"left of it", ox - 18, oy - 12, TreePicture::First, true},
        {"the selected node's outline, 2 px up and left", sx - 19, sy - 14, TreePicture::Act},
        {"the selected node inside it", sx - 19 + 5, sy - 14 + 5, TreePicture::Yellow},
        {"the provisional node, 2 px up and left", px - 19, py - 14, TreePicture::Empty},
        // From the root down to its one child, y + 13 to the child's y - 12: 4 + 4 + 2.
        {"first 4-px piece", rx - 2, ry + 13, TreePicture::V4},
        {"second 4-px piece", rx - 2, ry + 17, TreePicture::V4},
        {"2-px piece", rx - 2, ry + 21, TreePicture::V2},
        {"the line's shadow", rx + 2, ry + 15, TreePicture::V4s},
        // Under the branching node: y + 13 to y + 15 and the junction.
        {"junction's piece", mx - 2, my + 13, TreePicture::V2},
        {"junction", mx - 2, my + 15, TreePicture::Junction},
        {"horizontal piece to the right", mx + 2, my + 15, TreePicture::H4},
        {"horizontal piece to the left", leftX + 2, my + 15, TreePicture::H4},
        {"right corner's foot", rightX - 3, my + 16 + 3, TreePicture::RightCorner},
        {"left corner's foot", leftX + 3, my + 16 + 3, TreePicture::LeftCorner},
        // From y + 20 to the child's y - 12: 2 + 1.
        {"child's 2-px piece", ox - 2, my + 20, TreePicture::V2},
        {"child's 1-px piece", ox - 2, my + 22, TreePicture::V1},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(PixelAt(tree, p.x, p.y), p.key ? KeyPixel() : Colour(p.picture));
    }

    // The text pane: the film's camera in row 0, the question in row 2, nothing in row 1; the names in the list
    // colour (outlined, so the text itself is one pixel right of where it starts).
    engine::TSurf* text = TextSurface();
    EXPECT_EQ(text->width, 80);
    EXPECT_EQ(text->height, tree->height);
    EXPECT_EQ(PixelAt(text, 10, 5), Colour(TreePicture::Camera));
    EXPECT_EQ(PixelAt(text, 10, 35 + 5), KeyPixel());
    EXPECT_EQ(PixelAt(text, 10, 2 * 35 + 5), Colour(TreePicture::Question));
    // x = 16 x 1.25 + 10, y = 35 r + (5 - 3 + 15) - 10.
    for (int32_t row = 0; row <= 3; ++row)
        EXPECT_EQ(PixelAt(text, 30 + 1 + 1, 35 * row + 7 + 1), engine::RGBTo16(ListColour)) << row;
    EXPECT_EQ(PixelAt(text, 31, 35 * 4 + 8), KeyPixel()) << "no name below the last used row";
    for (int32_t row = 0; row < CampaignRows; ++row) EXPECT_EQ(CampaignRowUsed[row], row <= 3) << row;
    form_->Hide();
}

TEST_P(CampaignFormTest, AClickSelectsMovesTheProvisionalNodeOrStartsTheMission) {
    // The root, mission 1 and its two mission-2 children at columns 0 and 1 (mission 1 at 0.5).
    WriteSave("Am01-0$B.txt", DOS1);
    WriteSave("Am02-0$0$B.txt", DOS2);
    WriteSave("Am02-0$1$C.txt", DOS3);
    core::ProfileSettings().WriteString("RussianQuestionBob", "Ne");

    struct Case {
        const char* label;
        int32_t x, y;              // in the tree image
        int32_t scrollX, scrollY;  // its offsets
        const char* selected;      // the selection after the click; "" none, "start" the mission starts
        int32_t caption;           // the open button's caption after it
    };
    // Column = px / 40, row = (py - 3) div 35; the two children lie at [0, 1) and [1, 2) of row 2.
    const Case cases[] = {
        {"the root (row 0, column 0.5)", 20, 20, 0, 0, "Am", OpenMissionText},
        {"the left child (the newest first)", 10, 80, 0, 0, "Am02-0$1$C", OpenMissionText},
        {"x = c + 1 is the next node to the right", 40, 80, 0, 0, "Am02-0$0$B", OpenMissionText},
        {"the same through the scroll offsets", 30, 40, 10, 40, "Am02-0$0$B", OpenMissionText},
        {"the row is (py - 3) div 35: py 72 is row 1", 20, 72, 0, 0, "Am01-0$B", OpenMissionText},
        {"an empty spot", 150, 80, 0, 0, "", NoNextMissionText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ShowForm();
        shell::TDXEvent press;
        press.kind = shell::EventLeftDown;
        press.isMouse = 1;
        press.inside = 1;
        press.x = c.x;
        press.y = c.y;
        form_->treePane->image->horizontalPosition = c.scrollX;
        form_->treePane->image->verticalPosition = c.scrollY;
        EXPECT_FALSE(form_->treePane->image->HandleEvent(press)) << "never taken";
        const std::string want = c.selected;
        if (want.empty()) {
            EXPECT_FALSE(SelectedCampaignNode);
            EXPECT_FALSE(NextMissionNode);
            EXPECT_FALSE(form_->openButton->visible);
            EXPECT_FALSE(form_->deleteButton->visible);
        } else {
            ASSERT_TRUE(SelectedCampaignNode);
            EXPECT_EQ(SelectedCampaignNode->name, want);
            ASSERT_TRUE(NextMissionNode);
            EXPECT_EQ(NextMissionNode->parent, SelectedCampaignNode.get()) << "below the selection";
            EXPECT_EQ(NextMissionNode->mission, SelectedCampaignNode->mission + 1);
            EXPECT_TRUE(form_->openButton->visible);
            EXPECT_TRUE(form_->deleteButton->visible);
            int placeholders = 0;
            std::function<void(const tcampsave&)> count = [&](const tcampsave& n) {
                placeholders += n.difficulty == flow::PlaceholderDifficulty;
                for (const auto& child : n.children) count(*child);
            };
            count(*flow::CampaignRoot());
            EXPECT_EQ(placeholders, 1) << "the old provisional node went";
        }
        EXPECT_EQ(form_->openButton->normal.caption, platform::Utf16ToUtf8(core::GetText(c.caption)));
        EXPECT_EQ(form_->starts, 0);
        form_->Hide();
        form_->Destroy();
    }

    // The provisional node starts the mission at once with the form's difficulty, and writes no setting.
    ShowForm();
    tcampsave* selected = SelectedCampaignNode.get();
    ASSERT_TRUE(NextMissionNode);
    form_->SetDifficulty(1);
    shell::TDXEvent press;
    press.kind = shell::EventLeftDown;
    press.isMouse = press.inside = 1;
    press.x = TreeNodeX(*NextMissionNode.get());
    press.y = TreeNodeY(*NextMissionNode.get());
    form_->treePane->image->HandleEvent(press);
    EXPECT_EQ(form_->starts, 1);
    EXPECT_EQ(form_->startedFrom, selected);
    EXPECT_EQ(form_->startDifficulty, 1);
    EXPECT_EQ(CampaignDifficulty(), 1);
    EXPECT_EQ(core::ProfileSettings().ReadString("RussianQuestionBob", ""), "Ne");
    // Another button than the left one does nothing.
    press.kind = shell::EventRightDown;
    form_->treePane->image->HandleEvent(press);
    EXPECT_EQ(form_->starts, 1);
    form_->Hide();
}

TEST_P(CampaignFormTest, AShowSelectsTheNewestSaveOrTheRoot) {
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, uint32_t>> saves;
        const char* selected;
        int32_t difficulty;   // the form's and the radio group's afterwards
        int32_t nextMission;  // 0: no provisional node
        int32_t caption;
    };
    const Case cases[] = {
        {"no saves: the root and mission 1", {}, "Am", 2, 1, OpenMissionText},
        {"the newest won at 3",
         {{"Am01-0$A.txt", DOS2}, {"Am01-1$C.txt", DOS3}, {"Am01-2$B.txt", DOS1}},
         "Am01-1$C",
         3,
         2,
         OpenMissionText},
        {"a mission without a successor",
         {{"Am01-0$A.txt", DOS1}, {"Am02-0$0$A.txt", DOS2}, {"Am03-0$0$0$A.txt", DOS3}},
         "Am03-0$0$0$A",
         1,
         0,
         NoNextMissionText},
        // The mission number decodes beyond the definition's rows: the scan passes the save over, and the show
        // goes on from the root.
        {"a mission past the rows", {{"Am99-0$B.txt", DOS4}}, "Am", 2, 1, OpenMissionText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(ProfileRoot() / "CampaignSaves");
        for (const auto& [name, time] : c.saves) WriteSave(name, time);
        ShowForm();
        ASSERT_TRUE(SelectedCampaignNode);
        EXPECT_EQ(SelectedCampaignNode->name, c.selected);
        EXPECT_EQ(form_->difficulty, c.difficulty);
        EXPECT_EQ(form_->radio->choice, c.difficulty);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(form_->radio->boxes[i]->checked, static_cast<int32_t>(i) + 1 == c.difficulty) << i;
        if (c.nextMission == 0) {
            EXPECT_FALSE(NextMissionNode);
        } else {
            ASSERT_TRUE(NextMissionNode);
            EXPECT_EQ(NextMissionNode->mission, c.nextMission);
        }
        EXPECT_EQ(form_->openButton->normal.caption, platform::Utf16ToUtf8(core::GetText(c.caption)));
        EXPECT_TRUE(form_->openButton->visible);
        // The form took the window's size and stands centred.
        EXPECT_EQ(form_->width, 320);
        EXPECT_EQ(form_->height, 220);
        form_->Hide();
        form_->Destroy();
        zorl::ScriptGameState.difficulty = 2;
    }
}

TEST_P(CampaignFormTest, ANodeOutsideTheRowsIsDrawnAndLeadsNowhere) {
    // A node whose mission lies past the 31 rows (as a save name can say): drawn in its place, no row marked, no
    // provisional node below it when it is selected.
    WriteSave("Am01-0$B.txt", DOS1);
    ShowForm();
    tcampsave* node = Find("Am01-0$B");
    ASSERT_TRUE(node);
    node->mission = 99;
    node->row = 99;
    EXPECT_FALSE(MissionHasSuccessor(*node));
    form_->ClickTree(TreeNodeX(*node), TreeNodeY(*node));
    EXPECT_EQ(SelectedCampaignNode.get(), node);
    EXPECT_FALSE(NextMissionNode);
    EXPECT_EQ(form_->openButton->normal.caption, "No mission");
    EXPECT_EQ(TreeSurface()->height, 99 * 35 + 20 + 100);
    EXPECT_EQ(PixelAt(TreeSurface(), TreeNodeX(*node) - 19 + 5, TreeNodeY(*node) - 14 + 5),
              Colour(TreePicture::Yellow));
    for (int32_t row = 0; row < CampaignRows; ++row) EXPECT_EQ(CampaignRowUsed[row], row == 0) << row;
    form_->Hide();
}

TEST_P(CampaignFormTest, TheRadioGroupKeepsOneChoiceAndThePanelNamesIt) {
    ShowForm();
    TRad* radio = form_->radio;
    ASSERT_EQ(radio->choice, 2);
    // The rows one under the other, the highlight on the chosen one.
    EXPECT_EQ(radio->left, 100);
    EXPECT_EQ(radio->top, 170);
    EXPECT_EQ(radio->height, 36);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(radio->boxes[i]->left, 2);
        EXPECT_EQ(radio->boxes[i]->top, 3 + 12 * static_cast<int32_t>(i));
    }
    EXPECT_EQ(radio->highlight->top, 12);
    EXPECT_EQ(radio->highlight->width, 60);

    // A click on the ticked box keeps it ticked; another box takes the choice.
    radio->boxes[1]->SetChecked(false);
    EXPECT_TRUE(radio->boxes[1]->checked);
    EXPECT_EQ(form_->difficulty, 2);
    radio->boxes[0]->SetChecked(true);
    EXPECT_EQ(form_->difficulty, 1);
    EXPECT_EQ(radio->choice, 1);
    EXPECT_FALSE(radio->boxes[1]->checked);
    EXPECT_FALSE(radio->boxes[2]->checked);
    EXPECT_EQ(radio->highlight->top, 0);

    // 508 to 510 set the difficulty, and the panel draws its name below "New difficulty:".
    struct Case {
        int32_t command;
        int32_t difficulty;
    };
    for (const Case& c : {Case{EasyCommand, 1}, Case{NormalCommand, 2}, Case{HardCommand, 3}}) {
        form_->Command(c.command);
        EXPECT_EQ(form_->difficulty, c.difficulty) << c.command;
    }
    // The panel at (200, 190) of the centred form: its second line is "Hard" (4 letters of 4 x 6, centred in 100).
    // The fixture has no fixed fonts: the panel is given the fixture's font.
    int32_t unused = 0;
    form_->difficultyPanel->canvas->font = engine::GetColorFont("Button text", unused);
    Pump();
    shell::WidgetState.desktop->Invalidate();
    shell::WidgetState.desktop->Paint();
    ASSERT_EQ(form_->difficultyPanel->width, 100);
    const std::vector<uint16_t> screen = Pixels(*engine::DisplayState.back->surface);
    const int32_t screenWidth = engine::DisplayState.back->width;
    auto whiteRun = [&](int32_t y) {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < 100; ++x) {
            const int32_t at =
                (form_->difficultyPanel->ScreenTop() + y) * screenWidth + form_->difficultyPanel->ScreenLeft() + x;
            if (screen.at(static_cast<size_t>(at)) == engine::RGBTo16(0xFFFFFF)) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return std::pair{first, last};
    };
    const auto [hardFirst, hardLast] = whiteRun(15 + 2);
    EXPECT_EQ(hardLast - hardFirst + 1, 4 * 4) << "the four letters of \"Hard\"";
    EXPECT_EQ(hardFirst, (100 - 16) / 2);
    const auto [captionFirst, captionLast] = whiteRun(2);
    EXPECT_EQ(captionLast - captionFirst + 1, 13 * 4 + 2)
        << "\"New difficulty\": 13 letters and a blank (the fixture font has no \":\")";
    form_->Hide();
}

TEST_P(CampaignFormTest, DeletingABranchAsksTwiceAndTakesTheSavesWithIt) {
    // Mission 1 and its child (a packed save) are the branch; one saved game (a folder) belongs to the child,
    // another to no campaign.
    WriteSave("Am01-0$B.txt", DOS1);
    WriteSave("Am02-0$0$B.tvp", DOS2);
    const std::filesystem::path saves = ProfileRoot() / "GameSaves";
    tree_.Write("UserProfiles/Bob/GameSaves/ours/description.txt", "SAVE\r\n  CAMPAIGN Am Am02-0$0$B\r\n");
    tree_.Write("UserProfiles/Bob/GameSaves/ours/deeper/map.txt", "x");
    tree_.Write("UserProfiles/Bob/GameSaves/skirmish/description.txt", "SAVE\r\n  MISSION Meadow\r\n");

    std::vector<std::u16string> asked;
    auto answer = [&](size_t index) {
        return [&asked, index](shell::TDXForm& f) {
            asked.push_back(dynamic_cast<ingame::TDialogForm&>(f).textLabel->caption);
            return Answering(f, index);
        };
    };
    ShowForm();
    form_->ClickTree(TreeNodeX(*Find("Am01-0$B")), TreeNodeY(*Find("Am01-0$B")));
    ASSERT_EQ(SelectedCampaignNode->name, "Am01-0$B");

    // No to the first question, then no to the second: nothing goes.
    Runs({answer(1)});
    form_->Command(DeleteBranchCommand);
    Runs({answer(0), answer(1)});
    form_->Command(DeleteBranchCommand);
    EXPECT_EQ(RunsLeft(), 0u);
    EXPECT_EQ(asked,
              (std::vector<std::u16string>{u"Delete 2 saves?", u"Delete 2 saves?", u"Delete 1 saved games too?"}));
    EXPECT_TRUE(SaveExists("Am01-0$B.txt"));
    EXPECT_TRUE(SaveExists("Am02-0$0$B.tvp"));
    EXPECT_TRUE(std::filesystem::exists(saves / "ours"));
    EXPECT_EQ(SelectedCampaignNode->name, "Am01-0$B");

    // Yes to both: the branch's saves, the saved game with its tree; the other saved game stays.
    asked.clear();
    Runs({answer(0), answer(0)});
    form_->Command(DeleteBranchCommand);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(SaveExists("Am01-0$B.txt"));
    EXPECT_FALSE(SaveExists("Am02-0$0$B.tvp"));
    EXPECT_FALSE(std::filesystem::exists(saves / "ours"));
    EXPECT_TRUE(std::filesystem::exists(saves / "skirmish" / "description.txt"));
    EXPECT_FALSE(SelectedCampaignNode);
    EXPECT_FALSE(NextMissionNode);
    ASSERT_NE(flow::CampaignRoot(), nullptr);
    EXPECT_TRUE(flow::CampaignRoot()->children.empty());
    // Redrawn: the root alone.
    EXPECT_EQ(TreeSurface()->height, 20 + 100);
    // The buttons keep their visibility until the next click; the delete command then does nothing.
    EXPECT_TRUE(form_->deleteButton->visible);
    Runs({answer(0)});
    form_->Command(DeleteBranchCommand);
    EXPECT_EQ(RunsLeft(), 1u) << "no question without a selection";
    Runs({});
    // As before, the open command still sets the difficulty and writes the confirmation; it starts from none.
    form_->SetDifficulty(3);
    form_->Command(OpenMissionCommand);
    EXPECT_EQ(CampaignDifficulty(), 3);
    EXPECT_EQ(core::ProfileSettings().ReadString("RussianQuestionBob", ""), "Ano");
    EXPECT_EQ(form_->starts, 1);
    EXPECT_EQ(form_->startedFrom, nullptr);
    form_->Hide();
}

TEST_P(CampaignFormTest, OneSaveIsAskedAboutWithTheSingleQuestion) {
    WriteSave("Am01-0$B.txt", DOS1);
    ShowForm();
    ASSERT_EQ(SelectedCampaignNode->name, "Am01-0$B");
    std::u16string asked;
    Runs({[&](shell::TDXForm& f) {
        asked = dynamic_cast<ingame::TDialogForm&>(f).textLabel->caption;
        return Answering(f, 0);
    }});
    form_->Command(DeleteBranchCommand);
    EXPECT_EQ(asked, u"Delete the save?") << "the provisional node is no save";
    EXPECT_FALSE(SaveExists("Am01-0$B.txt"));
    form_->Hide();
}

TEST_P(CampaignFormTest, ASavedGameNamesItsCampaignNodeOrNone) {
    const std::string folder = platform::ProgramFolder() + "UserProfiles\\Bob\\GameSaves\\";
    core::PackImageWriter packed;
    packed.Add("description.txt", core::PackMethod::Stored,
               fixtures::Bytes("SAVE\r\n  ANSWER 2 CAMPAIGN Am Am02-0$0$B\r\n  MISSION x\r\n"));
    platform::CreateFolders(folder);
    platform::WriteFileAtomic(ProfileRoot() / "GameSaves" / "packed.tvp", packed.Finish());
    tree_.Write("UserProfiles/Bob/GameSaves/plain/description.txt", "CAMPAIGN Am Am01-0$B\r\nCAMPAIGN Am other\r\n");
    tree_.Write("UserProfiles/Bob/GameSaves/none/description.txt", "SAVE\r\n  MISSION x\r\n");
    tree_.Write("UserProfiles/Bob/GameSaves/short/description.txt", "CAMPAIGN Am\r\n");
    tree_.Write("UserProfiles/Bob/GameSaves/empty/description.txt", "");
    std::filesystem::create_directories(ProfileRoot() / "GameSaves" / "bare");
    struct Case {
        const char* save;
        const char* name;
    };
    const Case cases[] = {
        {"packed.tvp", "Am02-0$0$B"},  // linked while read: the text after "CAMPAIGN" and its blank, second word
        {"plain", "Am01-0$B"},         // the first line holding "CAMPAIGN" counts
        {"none", "CHYBA"},             // no such line
        {"short", "CHYBA"},            // no second word
        {"empty", "CHYBA"},            // an empty description
        {"bare", "CHYBA"},             // none at all
        {"missing.tvp", "CHYBA"},      // no pack
    };
    for (const Case& c : cases) EXPECT_EQ(ReadSaveCampaignName(folder + c.save), c.name) << c.save;
    EXPECT_TRUE(core::GamePak().Links().empty()) << "the pack is unlinked again";

    EXPECT_EQ(ReplacePercentS(u"Delete %s of %s?", u"3"), u"Delete 3 of %s?");
    EXPECT_EQ(ReplacePercentS(u"Delete all?", u"3"), u"Delete all?");
}

TEST_P(CampaignFormTest, TheMouseOnAnEdgeScrollsTheTree) {
    // A tree wider and higher than its pane: mission 3 at the bottom and several columns.
    WriteSave("Am01-0$B.txt", DOS1);
    WriteSave("Am01-1$B.txt", DOS1);
    WriteSave("Am01-2$B.txt", DOS1);
    WriteSave("Am01-3$B.txt", DOS1);
    WriteSave("Am01-4$B.txt", DOS1);
    WriteSave("Am01-5$B.txt", DOS2);
    WriteSave("Am02-5$0$B.txt", DOS3);
    ShowForm();
    struct FakeCursor : engine::CursorInput {
        platform::Point CursorPos() override { return at; }
        platform::Point at{100, 100};
    } cursor;
    engine::SetCursorInput(&cursor);
    shell::TDXImageScrollBar* across = form_->treePane->image->horizontalBar;
    shell::TDXImageScrollBar* down = form_->treePane->image->verticalBar;
    ASSERT_TRUE(across->visible);
    ASSERT_TRUE(down->visible);
    across->SetPosition(25);
    down->SetPosition(25);
    EXPECT_EQ(form_->textPane->image->verticalBar->position, 25) << "the text pane follows the vertical bar";
    EXPECT_EQ(form_->textPane->image->verticalPosition, 25);

    // The left edge: 10 a frame down to the minimum.
    cursor.at = {0, 100};
    std::vector<int32_t> positions;
    for (int frame = 0; frame < 4; ++frame) {
        form_->Tick();
        positions.push_back(across->position);
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{15, 5, 0, 0}));
    EXPECT_EQ(form_->treePane->image->horizontalPosition, 0);
    EXPECT_EQ(down->position, 25);
    // The bottom edge of the form: down by 10, the text pane with it.
    cursor.at = {100, form_->height - 1};
    form_->Tick();
    EXPECT_EQ(down->position, std::min(35, down->maximum));
    EXPECT_EQ(form_->textPane->image->verticalBar->position, down->position);
    EXPECT_EQ(form_->treePane->image->verticalPosition, down->position);
    engine::SetCursorInput(nullptr);
    form_->Hide();
}

TEST_P(CampaignFormTest, TheOpenAndCancelCommands) {
    auto* back = shell::TDXControl::Create<BaseForm>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "Back");
    ShowForm();
    form_->returnForm = shell::ControlHandle<shell::TDXForm>(back);
    tcampsave* selected = SelectedCampaignNode.get();
    form_->SetDifficulty(3);

    // In the Amer look 506 writes the Russian confirmation of the profile and starts from the selection.
    form_->Command(OpenMissionCommand);
    EXPECT_EQ(form_->starts, 1);
    EXPECT_EQ(form_->startedFrom, selected);
    EXPECT_EQ(form_->startDifficulty, 3);
    EXPECT_EQ(core::ProfileSettings().ReadString("RussianQuestionBob", ""), "Ano");
    // Under another look it writes nothing.
    world::SetProfileName("Cy");
    engine::InterfaceIndex = 2;
    form_->Command(OpenMissionCommand);
    EXPECT_EQ(core::ProfileSettings().ReadString("RussianQuestionCy", ""), "");
    engine::InterfaceIndex = 1;

    form_->Command(CampaignCancelCommand);
    EXPECT_FALSE(form_->visible);
    EXPECT_TRUE(back->visible);
    back->Hide();
}

INSTANTIATE_TEST_SUITE_P(Screen565, CampaignFormTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
