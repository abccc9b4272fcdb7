// The campaign screen: the player's progress through one side's campaign drawn as a tree (a node for the start and
// for every won mission, rows by mission number, a provisional node below the selection for the mission that follows
// it), the names of the used rows beside it, the choice of the difficulty, starting the next mission and deleting a
// branch of the tree with its saves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gameflow/campaign_tree.h"
#include "shell/dx_control.h"
#include "shell/dx_widgets.h"
#include "shell/top_forms.h"

namespace engine {
struct TLayer;
class TSurf;
}  // namespace engine
namespace shell {
class TDXImage2;
class TDXImageButton;
class TDXImageCheckbox;
class TDXImageFrame;
class TDXImageScrollBar;
class TDXLabel;
}  // namespace shell

namespace frontend {

// The screen's commands: back to the return form, start the next mission, the three difficulties, delete a branch.
inline constexpr int32_t CampaignCancelCommand = 486;
inline constexpr int32_t OpenMissionCommand = 506;
inline constexpr int32_t EasyCommand = 508;
inline constexpr int32_t NormalCommand = 509;
inline constexpr int32_t HardCommand = 510;
inline constexpr int32_t DeleteBranchCommand = 517;
// The open button's caption without a next mission; with one (the command's own text); the delete questions (one
// save, "%s" saves, "%s" saved games that go with them); the three paragraphs of the explanation.
inline constexpr int32_t NoNextMissionText = 505;
inline constexpr int32_t OpenMissionText = 506;
inline constexpr int32_t DeleteOneSaveText = 511;
inline constexpr int32_t DeleteSavesText = 512;
inline constexpr int32_t DeleteGameSavesText = 513;
inline constexpr int32_t ExplanationTexts[] = {514, 515, 516};
// The name of a saved game that belongs to no campaign node.
inline constexpr std::string_view NoCampaignSave = "CHYBA";
// The colour (and font) of the mission names, and the difficulty panel's first line.
inline constexpr const char* MissionListColour = "Campaign Map List Text";
inline constexpr const char16_t* NewDifficultyCaption = u"New difficulty:";

// The tree's geometry on the pane surfaces: the origin, a column's width and a row's height.
inline constexpr int32_t TreeOriginX = 20;
inline constexpr int32_t TreeOriginY = 20;
inline constexpr int32_t TreeColumnWidth = 40;
inline constexpr int32_t TreeRowHeight = 35;
// One row per mission number 0..30.
inline constexpr int32_t CampaignRows = flow::MaxCampaignMission + 1;
// The edge scrolling's step per frame.
inline constexpr int32_t EdgeScrollStep = 10;

// The selected node and the provisional node below it: handles into the progress tree that read as none once their
// node is freed.
extern flow::CampaignNodeRef SelectedCampaignNode;
extern flow::CampaignNodeRef NextMissionNode;
// Set while drawing for every row that holds a node.
extern std::array<bool, CampaignRows> CampaignRowUsed;

// The difficulty the next campaign mission is played at: the scripts' game variable `difficulty`.
uint8_t CampaignDifficulty();
void SetCampaignDifficulty(int32_t value);

// The tree pictures, loaded from the look's folder + "\Tree\" on every show.
enum class TreePicture : int32_t {
    Medal1,
    Medal2,
    Medal3,
    Star,
    Green,
    Yellow,
    Red,
    Empty,
    First,
    Act,
    Shadow,
    V1,
    V2,
    V4,
    H1,
    H2,
    H4,
    V1s,
    V2s,
    V4s,
    H1s,
    H2s,
    H4s,
    LeftCorner,
    RightCorner,
    Junction,
    LeftCornerShadow,
    RightCornerShadow,
    JunctionShadow,
    Camera,
    Question,
};
inline constexpr size_t TreePictureCount = 31;
// The file names, in the order of TreePicture.
extern const std::array<const char*, TreePictureCount> TreePictureFiles;
// The radio group's highlights of the difficulties 1, 2 and 3, in the same folder.
extern const std::array<const char*, 3> DifficultyHighlightFiles;

class TCampForm;

// The tree image: a click selects a node or starts the provisional one.
class TCampTree : public shell::TDXImage {
public:
    // A left-button press; never taken.
    bool HandleEvent(shell::TDXEvent& event) override;

protected:
    ~TCampTree() override = default;
};

// The image of the mission names.
class TCampText : public shell::TDXImage {
protected:
    ~TCampText() override = default;
};

// The tree pane: the tree image with both scroll bars on a blank drawing surface of its own.
class TCampCont : public shell::TDXControl {
public:
    void Init() override;
    // The bars' change: the image follows them, and the text pane the vertical one.
    void OnScroll();

    TCampTree* image = nullptr;

protected:
    ~TCampCont() override = default;
};

// The text pane: the text image with both scroll bars on a blank drawing surface of its own.
class TCampCont2 : public shell::TDXControl {
public:
    void Init() override;
    void OnScroll();

    TCampText* image = nullptr;

protected:
    ~TCampCont2() override = default;
};

// The difficulty radio group: three check boxes over a highlight of the chosen row.
class TRad : public shell::TDXControl {
public:
    void Init() override;
    // The template element "CampaignRadio"/"check" to each box.
    void ApplyCheckElements();
    // The boxes one row apart; the group as wide as its widest box and three rows high.
    void Layout();
    // The highlight of the choice (1..3) on its row; any other value does nothing.
    void ShowDifficulty(int32_t choice);
    // A box's change (1..3): ticked, it becomes the choice; unticked while it is the choice, it is ticked again.
    void OnCheck(int32_t box);

    // The fields, in the order of the definition.
    bool sideBySide = false;
    int32_t rowWidth = 0;
    int32_t rowHeight = 0;
    int32_t choice = 0;
    shell::TDXImage2* highlight = nullptr;
    std::array<shell::TDXImageCheckbox*, 3> boxes{};

protected:
    ~TRad() override = default;
};

// "New difficulty:" and the name of the form's difficulty.
class TDiffPanel : public shell::TDXControl {
public:
    void Draw() override;

protected:
    ~TDiffPanel() override = default;
};

class TCampForm : public shell::TDXForm {
public:
    // Paints nothing: the panes and the widgets do.
    void Draw() override {}
    // The edge scrolling.
    void Tick() override;
    void FormCreate() override;
    void FormShow() override;
    void Command(int32_t id) override;

    void SetDifficulty(int32_t value);
    // The open and delete buttons are shown while a node is selected.
    void UpdateButtons();
    // Sizes both surfaces and draws the tree and the row texts.
    void RedrawTree();
    void DeleteBranch();
    // Starts the campaign mission that follows the node, or first the sequence of its point of the campaign (none:
    // nothing starts); in campaign_start.cpp.
    virtual void StartMission(flow::tcampsave* node);

    // The tree pane's click: selects the node at the point, or starts the provisional one.
    void ClickTree(int32_t px, int32_t py);

    // The fields, in the order of the definition.
    TCampCont2* textPane = nullptr;
    TCampCont* treePane = nullptr;
    int32_t difficulty = 2;
    TDiffPanel* difficultyPanel = nullptr;
    int32_t laidOutIndex = -1;
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* openButton = nullptr;
    shell::TDXImageButton* deleteButton = nullptr;
    shell::TDXImageButton* cancelButton = nullptr;
    shell::TDXLabel* explanation = nullptr;
    TRad* radio = nullptr;
    shell::ControlHandle<shell::TDXForm> returnForm;
    std::string pendingSide;
    int32_t listColour = 0;
    struct LayerFree {
        void operator()(engine::TLayer* layer) const;
    };
    std::array<std::unique_ptr<engine::TLayer, LayerFree>, TreePictureCount> pictures;

protected:
    ~TCampForm() override;

private:
    const engine::TLayer* Picture(TreePicture which) const { return pictures[static_cast<size_t>(which)].get(); }
    void Paste(TreePicture which, int32_t x, int32_t y);
    void LoadTreePictures();
    void DrawTreeNode(flow::tcampsave& node, bool shadow);
    void DrawTreeVLine(int32_t x, int32_t y1, int32_t y2, bool junction, bool shadow);
    void DrawTreeHLine(int32_t x1, int32_t x2, int32_t y, bool shadow);
    // Adds the provisional node below the selection when its mission has a successor; the open button's caption.
    void AddNextMission();
    void SetOpenCaption(int32_t text);

    engine::TSurf* drawing_ = nullptr;  // the tree surface while a pass draws
};

// The campaign screen as it was made at start-up; none before.
TCampForm* CampaignForm();

// The node's place on the tree surface: x the nearest integer (halves to even) to column x 40 + 20, y mission x
// 35 + 20.
int32_t TreeNodeX(const flow::tcampsave& node);
int32_t TreeNodeY(const flow::tcampsave& node);
// Whether the node's mission is one of the definition's (0..30) and has at least one successor.
bool MissionHasSuccessor(const flow::tcampsave& node);

// The campaign node's save name a saved game's description gives (its first line holding "CAMPAIGN": the second
// word after it), or "CHYBA". A pack (".tvp") is linked into the game pack while its description is read; a folder's
// description is its "description.txt".
std::string ReadSaveCampaignName(const std::string& path);
// Deletes a saved game: a pack as a file, a folder with its whole tree.
void DeleteGameSave(const std::string& path);
// The first "%s" of the text replaced by the value; a text without one stays as it is.
std::u16string ReplacePercentS(std::u16string_view text, std::u16string_view value);

}  // namespace frontend
