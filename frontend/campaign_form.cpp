/*
 * Builds, lays out and runs the campaign progress screen. FormCreate makes the widgets; FormShow
 * lays them out again when the look has changed, rescans the saves into the progress tree, settles
 * the selection, hangs a provisional next node below it and redraws. A click runs from
 * TCampTree::HandleEvent to TCampForm::ClickTree, which either starts a mission or moves the
 * selection and redraws. Drawing depends on CampaignRowUsed: the tree pass marks the rows that the
 * text pass then labels. SelectedCampaignNode and NextMissionNode are globals that showing,
 * clicking and deleting rewrite.
 */
#include "frontend/campaign_form.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/data_setup.h"
#include "core/file_list.h"
#include "core/folder_tree.h"
#include "core/pak.h"
#include "core/pak_link.h"
#include "core/pak_vfs.h"
#include "core/reg_tree.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/layer.h"
#include "engine/soft_cursor.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "frontend/side_choice.h"
#include "ingame/dialogs/query_dialog.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "platform/text.h"
#include "script/script_game_state.h"
#include "shell/dx_canvas.h"
#include "shell/dx_image2.h"
#include "shell/image_compound.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/ui_templates.h"
#include "world/game_state.h"

namespace frontend {

using flow::tcampsave;
using shell::OElement;
using shell::TDXControl;

flow::CampaignNodeRef SelectedCampaignNode;
flow::CampaignNodeRef NextMissionNode;
std::array<bool, CampaignRows> CampaignRowUsed{};

const std::array<const char*, TreePictureCount> TreePictureFiles = {
    "M1.tga",    "M2.tga",  "M3.tga",     "Star.tga", "Green.tga", "Yellow.tga", "Red.tga",      "Empty.tga",
    "First.tga", "Act.tga", "Shadow.tga", "V1.tga",   "V2.tga",    "V4.tga",     "H1.tga",       "H2.tga",
    "H4.tga",    "V1s.tga", "V2s.tga",    "V4s.tga",  "H1s.tga",   "H2s.tga",    "H4s.tga",      "LT.tga",
    "RT.tga",    "T.tga",   "LTs.tga",    "RTs.tga",  "Ts.tga",    "camera.tga", "question.tga",
};
const std::array<const char*, 3> DifficultyHighlightFiles = {"RectGreen.tga", "RectYellow.tga", "RectRed.tga"};

namespace {

// The key colour of the tree pictures and of the pane surfaces.
constexpr uint32_t TreeKeyColour = 255;
// The side of the surfaces the panes start with.
constexpr int32_t StartSurfaceSide = 2000;
// The explanation's text style (word-wrapped), the mission names' surface flags (outlined, wrapped at the right
// edge) and the difficulty panel's (centred).
constexpr uint16_t ExplanationStyle = 4;
constexpr int32_t MissionNameFlags = engine::TextOutline | engine::TextWrapWhenWide;
constexpr int32_t PanelTextFlags = engine::TextCentre;
constexpr int32_t PanelSecondLine = 15;
constexpr int32_t White = 0xFFFFFF;

// Set on the last line of FormCreate, so CampaignForm() gives nothing while the widgets are still
// being made. TRad::Init ticks a box during that time, and OnCheck tests for the missing form.
shell::ControlHandle<TCampForm> campaignForm;

std::string Utf8Text(int32_t number) {
    return platform::Utf16ToUtf8(core::GetText(number));
}

std::string LookSide() {
    std::string side;
    shell::GetInterfaceSide(side);
    return side;
}

// An unexpected difficulty also returns Empty, so the caller has to test known before it draws the
// picture.
TreePicture NodePicture(uint8_t difficulty, bool& known) {
    known = true;
    switch (difficulty) {
        case 0: return TreePicture::First;
        case 1: return TreePicture::Green;
        case 2: return TreePicture::Yellow;
        case 3: return TreePicture::Red;
        case flow::PlaceholderDifficulty: return TreePicture::Empty;
        default: known = false; return TreePicture::Empty;
    }
}

// Callers also use this as the range check before indexing the three radio boxes with difficulty -
// 1.
bool WonDifficulty(uint8_t difficulty) {
    return difficulty >= 1 && difficulty <= 3;
}

// Visits a node before its children and recurses once per level. The visitor must not add or
// remove nodes, since the loop is walking the child lists.
template <class Visit>
void ForEachNode(tcampsave* node, const Visit& visit) {
    if (node == nullptr) return;
    visit(*node);
    for (const std::unique_ptr<tcampsave>& child : node->children) ForEachNode(child.get(), visit);
}

// The save names of the node and its descendants, the provisional node left out.
void CollectBranchNames(tcampsave& node, std::vector<std::string>& names) {
    // Leaving the provisional node out keeps it from being counted in the number that DeleteBranch
    // shows to the player.
    if (NextMissionNode == &node) return;
    names.push_back(flow::CampaignSaveName(node));
    for (const std::unique_ptr<tcampsave>& child : node.children) CollectBranchNames(*child, names);
}

// Ends with a backslash, so a file name can be appended directly.
std::string GameSavesFolder() {
    return platform::ProgramFolder() + "UserProfiles\\" + world::GetProfileName() + "\\GameSaves\\";
}

// The name up to its last "." (in its last component).
std::string WithoutExtension(const std::string& name) {
    // A dot in a folder name does not count: in "a.b\save" the dot (1) lies before the separator
    // (3) and the name stays whole, while "save.1.tvp" gives "save.1".
    const size_t dot = name.find_last_of('.');
    const size_t separator = name.find_last_of("\\/");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return name;
    return name.substr(0, dot);
}

std::string LastComponent(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The second blank-separated word of the text, empty when there is none.
std::string SecondWord(std::string_view text) {
    size_t at = 0;
    std::string words[2];
    // Each of the two passes skips blanks and then gathers one word. With a single word in the
    // text the second pass adds nothing, which is how the result comes to be empty.
    for (std::string& word : words) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t') word += text[at++];
    }
    return words[1];
}

}  // namespace

uint8_t CampaignDifficulty() {
    return zorl::ScriptGameState.difficulty;
}

void SetCampaignDifficulty(int32_t value) {
    zorl::SetDifficulty(value);
}

TCampForm* CampaignForm() {
    return campaignForm.Get();
}

int32_t TreeNodeX(const tcampsave& node) {
    // The origin is added before rounding, so halves are settled on the final pixel: x 0.8125
    // gives 32.5 + 20 = 52.5, which rounds to 52.
    return platform::RoundHalfEven32(node.x * TreeColumnWidth + TreeOriginX);
}

int32_t TreeNodeY(const tcampsave& node) {
    return node.mission * TreeRowHeight + TreeOriginY;
}

bool MissionHasSuccessor(const tcampsave& node) {
    // A mission number from a save's name may lie outside the definition: such a node leads nowhere.
    if (node.mission < 0 || node.mission > flow::MaxCampaignMission) return false;
    return flow::LoadedCampaign.missions[static_cast<size_t>(node.mission)].successorCount >= 1;
}

std::u16string ReplacePercentS(std::u16string_view text, std::u16string_view value) {
    std::u16string result(text);
    const size_t at = result.find(u"%s");
    if (at != std::u16string::npos) result.replace(at, 2, value);
    return result;
}

std::string ReadSaveCampaignName(const std::string& path) {
    // Starting from this name means that a save without a description, without a "CAMPAIGN" line
    // or without a second word on it comes back as belonging to no node.
    std::string result(NoCampaignSave);
    core::TPak& pak = core::GamePak();
    std::string description;
    std::string linked;
    // Folded to upper case so that the extension matches in any case; a path shorter than four
    // characters has none.
    const std::string extension = path.size() >= 4 ? platform::FoldUpper(path.substr(path.size() - 4)) : "";
    if (extension == ".TVP") {
        const std::optional<std::filesystem::path> file = platform::ResolveExisting(path);
        std::error_code ec;
        // Only a regular file is linked as a pack. Otherwise linked stays empty, and the path is
        // treated below as a folder, even if its name ends in ".tvp".
        if (file && std::filesystem::is_regular_file(*file, ec)) {
            linked =
                "UserProfiles\\" + world::GetProfileName() + "\\GameSaves\\" + WithoutExtension(LastComponent(path));
            core::AddPakFile(pak, linked);
            // Once the pack is linked its description is looked up by the bare name, without the
            // path of the save.
            description = "description.txt";
        }
    }
    if (linked.empty()) description = path + "\\description.txt";
    try {
        // Read whole: a description that is there but empty names no node either.
        if (pak.Vfs().FileExists(description)) {
            if (const std::optional<std::vector<uint8_t>> bytes = pak.ReadFileBuffer(description)) {
                for (const std::string& line : core::SplitTextLines(*bytes)) {
                    const size_t at = line.find("CAMPAIGN");
                    if (at == std::string::npos) continue;
                    // Steps over the keyword and the one character after it. For "CAMPAIGN 3 node"
                    // from is 9, the rest is "3 node" and the second word is "node". If the
                    // keyword ends the line, from is one past the line's size, where substr would
                    // throw, hence the test on the next line.
                    const size_t from = at + std::string_view("CAMPAIGN").size() + 1;
                    const std::string name = from <= line.size() ? SecondWord(std::string_view(line).substr(from)) : "";
                    if (!name.empty()) result = name;
                    // Only the first line with the keyword counts, even when it names nothing.
                    break;
                }
            }
        }
    } catch (...) {
        // The pack must be unlinked on a failed read as well. Left linked, it could answer the
        // next lookup of the same bare "description.txt" with the wrong save's text.
        if (!linked.empty()) core::RemovePakFile(pak, linked);
        throw;
    }
    if (!linked.empty()) core::RemovePakFile(pak, linked);
    return result;
}

void DeleteGameSave(const std::string& path) {
    const std::optional<std::filesystem::path> found = platform::ResolveExisting(path);
    if (!found) return;
    std::error_code ec;
    // The symlink test has to come first, because the other two tests follow links. A link to a
    // folder is thus removed as a link, and the folder it points to keeps its contents. Failures
    // go into ec and are not reported.
    if (std::filesystem::is_symlink(*found, ec) || std::filesystem::is_regular_file(*found, ec)) {
        std::filesystem::remove(*found, ec);
    } else if (std::filesystem::is_directory(*found, ec)) {
        core::DeleteFolderTree(path);
    }
}

// --- The panes ---

namespace {

// Gives the image both scroll bars, the handler and its own blank surface.
void PreparePaneImage(shell::TDXImage* image, const std::function<void()>& onScroll) {
    image->EnableScrollBars(true, true);
    // Both handlers capture their own copy of onScroll. The parameter is a reference that may end
    // with the call, while the handlers live as long as the bars.
    image->horizontalBar->onChange = [onScroll](shell::TDXImageScrollBar*) { onScroll(); };
    image->verticalBar->onChange = [onScroll](shell::TDXImageScrollBar*) { onScroll(); };
    image->picture->name = "CampImSurf";
    // The size is only a starting one; RedrawTree makes the surface anew to fit the tree.
    image->picture->InitBlank(StartSurfaceSide, StartSurfaceSide, true);
    // The picture is drawn by this screen and not read from a file, so the flag is set by hand.
    image->loaded = true;
}

// The image follows its bars.
void FollowBars(shell::TDXImage* image) {
    image->horizontalPosition = image->horizontalBar->position;
    image->verticalPosition = image->verticalBar->position;
    image->Invalidate();
}

}  // namespace

void TCampCont::Init() {
    TDXControl::Init();
    image = Create<TCampTree>(this, 0, 0, 0, 0, "CampFormBox");
    PreparePaneImage(image, [this] { OnScroll(); });
}

void TCampCont::OnScroll() {
    FollowBars(image);
    auto* form = dynamic_cast<TCampForm*>(parent);
    if (!form) return;
    // FormCreate makes the tree pane before the text pane, so textPane can still be null here. The
    // coupling runs one way: TCampCont2::OnScroll never moves the tree's bar, so the two panes
    // cannot keep calling each other.
    if (form->textPane) form->textPane->image->verticalBar->SetPosition(image->verticalBar->position);
    form->Invalidate();
}

void TCampCont2::Init() {
    TDXControl::Init();
    image = Create<TCampText>(this, 0, 0, 0, 0, "CampFormText");
    PreparePaneImage(image, [this] { OnScroll(); });
}

void TCampCont2::OnScroll() {
    FollowBars(image);
    if (parent) parent->Invalidate();
}

bool TCampTree::HandleEvent(shell::TDXEvent& event) {
    TDXImage::HandleEvent(event);
    if (event.kind == shell::EventLeftDown && event.inside) {
        // The image's parent is the pane and the pane's parent is the form. Adding the scroll
        // positions turns a point of the view into one of the surface: x 30 in a view scrolled by
        // 100 is surface x 130.
        if (auto* form = dynamic_cast<TCampForm*>(parent ? parent->parent : nullptr))
            form->ClickTree(event.x + horizontalPosition, event.y + verticalPosition);
    }
    return false;
}

// --- TRad ---

void TRad::Init() {
    TDXControl::Init();
    highlight = Create<shell::TDXImage2>(this, 0, 0, 0, 0, "CampaignRadio radioimg");
    for (size_t i = 0; i < boxes.size(); ++i) {
        // The text numbers of the three difficulties are their command numbers, 508 to 510, so box
        // i takes EasyCommand + i.
        boxes[i] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "CampaignRadio:|",
                                                              core::GetText(EasyCommand + static_cast<int32_t>(i)),
                                                              "$" + std::to_string(i + 1));
        // Boxes are numbered from 1 in OnCheck, to match the difficulty values; the array counts
        // from 0.
        boxes[i]->onChange = [this, i](shell::TDXImageCheckbox*) { OnCheck(static_cast<int32_t>(i) + 1); };
    }
    boxes[2]->SetChecked(true);
    ApplyCheckElements();
    OElement place;
    shell::FindTemplateElement("CampaignRadio", "podklad", place);
    // Kept apart from width and height, which Layout overwrites with the size of the whole group.
    rowWidth = place.width;
    rowHeight = place.height;
    width = place.width;
    height = place.height;
}

void TRad::ApplyCheckElements() {
    OElement check;
    shell::FindTemplateElement("CampaignRadio", "check", check);
    for (shell::TDXImageCheckbox* box : boxes) box->SetElement(check, true);
}

void TRad::Layout() {
    OElement check;
    shell::FindTemplateElement("CampaignRadio", "check", check);
    // Starts again from the row's width, so that a group widened for long captions can shrink when
    // the look changes. With check.y 4 and rows of 30 the boxes go to 4, 34 and 64, and the group
    // is 90 high.
    width = rowWidth;
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->left = check.x;
        boxes[i]->top = check.y + static_cast<int32_t>(i) * rowHeight;
        width = std::max(width, boxes[i]->left + boxes[i]->width);
    }
    height = 3 * rowHeight;
    Realign();
}

void TRad::ShowDifficulty(int32_t shown) {
    if (shown < 1 || shown > 3) return;
    highlight->LoadImage(LookSide() + "\\Tree\\" + DifficultyHighlightFiles[static_cast<size_t>(shown - 1)],
                         TreeKeyColour);
    if (highlight->picture && highlight->picture->Activate())
        highlight->SetBounds(0, 0, highlight->picture->width, highlight->picture->height);
    // Has to follow SetBounds, which puts the highlight back at the corner. For difficulty 3 and
    // rows of 30 the top is 60; with sideBySide the highlight also moves right by two row widths.
    highlight->top = (shown - 1) * rowHeight;
    if (sideBySide) highlight->left = (shown - 1) * rowWidth;
    Invalidate();
}

void TRad::OnCheck(int32_t box) {
    shell::TDXImageCheckbox* changed = boxes[static_cast<size_t>(box - 1)];
    if (changed->checked) {
        if (TCampForm* form = CampaignForm()) form->SetDifficulty(box);
        // Must be set before the other boxes are cleared, because clearing one can bring it back
        // into OnCheck. Going from 1 to 3, box 1 then finds choice 3 and stays clear; with the old
        // choice still in place it would tick itself again.
        choice = box;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (static_cast<int32_t>(i) != box - 1) boxes[i]->SetChecked(false);
        ShowDifficulty(box);
    } else if (choice == box) {
        // A choice is not cleared by clicking it.
        changed->SetChecked(true);
    }
}

// --- TDiffPanel ---

void TDiffPanel::Draw() {
    if (!canvas->Lock()) return;
    canvas->TextOut(0, 0, White, White, 0, NewDifficultyCaption, PanelTextFlags, 0, width);
    // Difficulty 2, for example, shows text 508 + 2 - 1 = 509. Outside 1 to 3 only the first line
    // is drawn, so no unrelated text number is looked up.
    if (auto* form = dynamic_cast<TCampForm*>(parent); form && form->difficulty >= 1 && form->difficulty <= 3)
        canvas->TextOut(0, PanelSecondLine, White, White, 0, core::GetText(EasyCommand + form->difficulty - 1),
                        PanelTextFlags, 0, width);
    canvas->Unlock();
}

// --- TCampForm ---

void TCampForm::LayerFree::operator()(engine::TLayer* layer) const {
    engine::free_layer(layer);
}

TCampForm::~TCampForm() = default;

void TCampForm::FormCreate() {
    requiredScreenMode = shell::ScreenModeMenu;
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Campaign:|wind");
    radio = Create<TRad>(this, 0, 0, 0, 0, "Radioplace");
    // The caption and key become part of the control's name. Delete and cancel use their command
    // number as the text number too, and OpenMissionText has the same value as OpenMissionCommand.
    auto button = [this](int32_t caption, const char* key, int32_t command) {
        auto* b = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "Campaign:|" + Utf8Text(caption) + key);
        b->SetCommandId(command);
        return b;
    };
    openButton = button(OpenMissionText, "$1", OpenMissionCommand);
    deleteButton = button(DeleteBranchCommand, "$2", DeleteBranchCommand);
    cancelButton = button(CampaignCancelCommand, "$3", CampaignCancelCommand);
    cancelButton->escapeFlag = true;
    explanation = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Campaign");
    explanation->textFlags = ExplanationStyle;
    // The template's colour of its text box, kept when a look's reload realigns the labels.
    explanation->autoColor = false;
    std::u16string caption;
    for (int32_t text : ExplanationTexts) {
        // Puts a blank line between the paragraphs but none before the first.
        if (!caption.empty()) caption += u"\r\n\r\n";
        caption += core::GetText(text);
    }
    explanation->SetCaption(caption);
    difficultyPanel = CreateNamed<TDiffPanel>(this, "CampFormDiffPanel");
    treePane = Create<TCampCont>(this, 0, 0, 0, 0, "Campaign Box  Control");
    textPane = Create<TCampCont2>(this, 0, 0, 0, 0, "Campaign Text Control");
    // Comes after the radio group has ticked its third box in TRad::Init. The two differ until
    // FormShow ticks the box that matches this value.
    difficulty = 2;
    // Gives LoadedCampaign its contents before the first show; FormShow replaces them only when
    // pendingSide names another side.
    flow::LoadCampaignDefinition("Am");
    // Marks the form as not laid out yet, for the comparison with engine::InterfaceIndex in
    // FormShow.
    laidOutIndex = -1;
    campaignForm = shell::ControlHandle<TCampForm>(this);
}

// The order matters. The campaign definition is loaded before the scan and before AddNextMission,
// which looks up successors in it. The provisional node has to exist before the caption is chosen,
// and the pictures have to be loaded before RedrawTree, since Paste skips missing ones.
void TCampForm::FormShow() {
    treePane->image->horizontalBar->SetPosition(0);
    treePane->image->verticalBar->SetPosition(0);
    // Template positions depend on the look, so the layout is redone only when its index has
    // changed since the last one.
    if (engine::InterfaceIndex != laidOutIndex) {
        OElement window;
        shell::FindTemplateElement("Campaign", "window", window);
        frame->SetElement(window, true);
        for (auto [button, element] :
             {std::pair{openButton, "open"}, std::pair{deleteButton, "delete"}, std::pair{cancelButton, "cancel"}}) {
            OElement found;
            shell::FindTemplateElement("Campaign", element, found);
            button->SetElement(found, true);
        }
        OElement place;
        shell::FindTemplateElement("Campaign", "radio", place);
        radio->left = place.x;
        radio->top = place.y;
        radio->ApplyCheckElements();
        radio->Layout();
        OElement kecy;
        shell::FindTemplateElement("Campaign", "kecy", kecy);
        explanation->left = kecy.x;
        explanation->top = kecy.y;
        explanation->width = kecy.width;
        explanation->canvas->font = engine::GetColorFont(kecy.colourName, explanation->textColor);
        for (auto [pane, element] : {std::pair<TDXControl*, const char*>{textPane, "texttree"},
                                     std::pair<TDXControl*, const char*>{treePane, "tree"}}) {
            OElement area;
            shell::FindTemplateElement("Campaign", element, area);
            pane->SetBounds(area.x, area.y, area.width, area.height);
            // The two images have different types, so one branch is cast to the common base to
            // give the conditional a single type.
            TDXControl* image = pane == treePane ? static_cast<TDXControl*>(treePane->image) : textPane->image;
            image->SetBounds(0, 0, area.width, area.height);
        }
        // Takes its size from the frame, which received its element above; centring then needs the
        // final size.
        SetBounds(left, top, frame->width, frame->height);
        CenterOnScreen();
        laidOutIndex = engine::InterfaceIndex;
    }
    if (difficulty >= 1 && difficulty <= 3) {
        shell::TDXImageCheckbox* box = radio->boxes[static_cast<size_t>(difficulty - 1)];
        // Clearing first makes the tick a real change even when the box is already set. That
        // change goes through OnCheck to ShowDifficulty, which loads the highlight from the
        // current look's folder.
        box->SetChecked(false);
        box->SetChecked(true);
    }
    if (!pendingSide.empty()) {
        flow::LoadCampaignDefinition(pendingSide);
        // Used up here, so later shows keep the definition that is loaded.
        pendingSide.clear();
    }
    SelectedCampaignNode = flow::ScanCampaignSaves();
    NextMissionNode = nullptr;
    // A won node preselects the difficulty it was won at, overriding the form's previous choice.
    if (tcampsave* selected = SelectedCampaignNode.get(); selected && WonDifficulty(selected->difficulty))
        radio->boxes[selected->difficulty - 1u]->SetChecked(true);
    // Without a selection from the scan the start node is taken. A node at column 0 is drawn at
    // pixel 20, and 20 / 40 is the 0.5 asked for here, the same measure that ClickTree uses.
    if (!SelectedCampaignNode) SelectedCampaignNode = flow::FindCampaignNodeAt(0, 0.5);
    AddNextMission();
    UpdateButtons();
    for (shell::TDXImage* image :
         {static_cast<shell::TDXImage*>(textPane->image), static_cast<shell::TDXImage*>(treePane->image)}) {
        // RedrawTree fills both surfaces with this colour, so the parts without a drawing let the
        // background through.
        image->picture->SetColorKey(engine::RgbColor(TreeKeyColour));
        image->picture->Activate();
        image->Realign();
    }
    LoadTreePictures();
    const tcampsave* selected = SelectedCampaignNode.get();
    // AddNextMission has already run, so the children looked at here include a provisional node.
    const bool goesOn = selected && !selected->children.empty() && selected->children.front()->mission != 0;
    SetOpenCaption(goesOn ? OpenMissionText : NoNextMissionText);
    RedrawTree();
}

// Leaves NextMissionNode alone when the selection is empty or leads nowhere. Callers must
// therefore have cleared it or removed its node beforehand, or it would still refer to a node
// below the old selection.
void TCampForm::AddNextMission() {
    tcampsave* selected = SelectedCampaignNode.get();
    if (selected && MissionHasSuccessor(*selected)) {
        try {
            NextMissionNode = flow::AddCampaignNextNode(selected);
        } catch (const flow::CampaignError&) {
            // A branch as deep as the tree allows has no room for one more mission.
            NextMissionNode = nullptr;
        }
    }
}

void TCampForm::SetOpenCaption(int32_t text) {
    openButton->LoadElement("Campaign", "open", Utf8Text(text));
}

void TCampForm::LoadTreePictures() {
    const std::string folder = LookSide() + "\\Tree\\";
    for (size_t i = 0; i < TreePictureCount; ++i) {
        // Frees the old picture before the new one is loaded, so the two are not held at once. An
        // entry that stays empty is simply not drawn.
        pictures[i].reset();
        pictures[i].reset(engine::LoadImageToLayer(folder + TreePictureFiles[i]));
    }
}

void TCampForm::Command(int32_t id) {
    switch (id) {
        case CampaignCancelCommand:
            Hide();
            if (shell::TDXForm* back = returnForm.Get()) back->Show();
            break;
        case OpenMissionCommand:
            // The radio group changes only the form's own difficulty. The scripts' variable is
            // written here, at the start of a mission, so leaving the screen with cancel does not
            // alter it.
            SetCampaignDifficulty(difficulty);
            if (LookSide() == "Amer")
                core::ProfileSettings().WriteString(RussianQuestionSetting + world::GetProfileName(), Confirmed);
            StartMission(SelectedCampaignNode.get());
            break;
        case EasyCommand:
        case NormalCommand:
        // Turns the consecutive commands into 1 to 3: NormalCommand gives 509 - 508 + 1 = 2.
        case HardCommand: SetDifficulty(id - EasyCommand + 1); break;
        case DeleteBranchCommand: DeleteBranch(); break;
        default: break;
    }
}

void TCampForm::SetDifficulty(int32_t value) {
    difficulty = value;
    // The difficulty panel reads the value from the form when it draws, so the form has to be
    // repainted.
    Invalidate();
}

void TCampForm::UpdateButtons() {
    const bool selected = static_cast<bool>(SelectedCampaignNode);
    openButton->SetVisible(selected);
    deleteButton->SetVisible(selected);
}

void TCampForm::Tick() {
    const platform::Point mouse = engine::CurrentCursorInput().CursorPos();
    shell::TDXImageScrollBar* across = treePane->image->horizontalBar;
    if (across && across->visible) {
        int32_t position = across->position;
        if (mouse.x == 0) position -= EdgeScrollStep;
        if (mouse.x == width - 1) position += EdgeScrollStep;
        if (position != across->position) across->SetPosition(position);
    }
    shell::TDXImageScrollBar* down = treePane->image->verticalBar;
    if (down && down->visible) {
        int32_t position = down->position;
        if (mouse.y == 0) position -= EdgeScrollStep;
        if (mouse.y == height - 1) position += EdgeScrollStep;
        if (position != down->position) {
            down->SetPosition(position);
            // Reads the position back from the tree's bar instead of passing the computed one, so
            // that the text pane follows the value the bar really took, also at the ends of its
            // range.
            textPane->image->verticalBar->SetPosition(down->position);
        }
    }
}

void TCampForm::ClickTree(int32_t px, int32_t py) {
    const double column = static_cast<double>(px) / TreeColumnWidth;
    // A node is drawn around y = mission x 35 + 20, and taking off 3 puts that inside its row.
    // Mission 0 owns pixels up to 37, as 34 / 35 is 0, and pixel 38 begins mission 1.
    const int32_t row = (py - 3) / TreeRowHeight;
    tcampsave* found = flow::FindCampaignNodeAt(row, column);
    // The null test is needed because a click on empty space finds nothing and an empty
    // NextMissionNode compares equal to that; without it such a click would start a mission.
    if (found != nullptr && NextMissionNode == found) {
        SetCampaignDifficulty(difficulty);
        // Passes the selected node, not the provisional one, since StartMission expects the node
        // that the new mission follows.
        StartMission(SelectedCampaignNode.get());
        return;
    }
    // Removes the old provisional node before a new one is added, so that the tree holds at most
    // one. The node just found cannot be the one freed, as that case has returned above.
    if (NextMissionNode) flow::RemoveCampaignSave(NextMissionNode);
    // Empty space clears the selection: AddNextMission then adds nothing and UpdateButtons hides
    // the open and delete buttons.
    SelectedCampaignNode = found;
    AddNextMission();
    SetOpenCaption(NextMissionNode ? OpenMissionText : NoNextMissionText);
    RedrawTree();
    if (tcampsave* selected = SelectedCampaignNode.get(); selected && WonDifficulty(selected->difficulty))
        radio->boxes[selected->difficulty - 1u]->SetChecked(true);
    Invalidate();
    UpdateButtons();
}

void TCampForm::Paste(TreePicture which, int32_t x, int32_t y) {
    const engine::TLayer* layer = Picture(which);
    // drawing_ is set only between Lock and Unlock in RedrawTree, so calls outside a pass do
    // nothing. A missing picture leaves a gap and does not stop the drawing.
    if (!drawing_ || !layer) return;
    drawing_->PasteLayer(x, y, engine::RgbColor(TreeKeyColour), engine::PasteTransparent, layer->width, layer->height,
                         0, 0, layer);
}

// Works in two passes that cannot be swapped: drawing the tree fills CampaignRowUsed, and the text
// pass then writes the names of just those rows.
void TCampForm::RedrawTree() {
    CampaignRowUsed.fill(false);
    int32_t maxX = 0, maxY = 0;
    ForEachNode(flow::CampaignRoot(), [&](const tcampsave& node) {
        maxX = std::max(maxX, TreeNodeX(node));
        maxY = std::max(maxY, TreeNodeY(node));
    });
    engine::TSurf* tree = treePane->image->picture;
    engine::TSurf* text = textPane->image->picture;
    // The margins leave room for the pictures around the outermost nodes. With mission 30 as the
    // lowest row, maxY is 30 x 35 + 20 = 1070 and both surfaces become 1170 high. The heights must
    // be equal, because the two panes share one vertical scroll position.
    tree->InitBlank(maxX + 50, maxY + 100, false);
    // The width is kept at 1 or more, in case the pane has not been laid out yet.
    text->InitBlank(std::max(textPane->image->width, 1), maxY + 100, false);
    treePane->image->Realign();
    textPane->image->Realign();

    tree->FillRect(0, 0, tree->width, tree->height, engine::RgbColor(TreeKeyColour));
    tree->font = engine::GetColorFont(MissionListColour, listColour);
    if (tree->Lock()) {
        drawing_ = tree;
        if (tcampsave* root = flow::CampaignRoot()) {
            // The shadows of the whole tree go first. Drawn node by node, a shadow could fall over
            // a neighbouring picture or line that is already there.
            DrawTreeNode(*root, true);
            DrawTreeNode(*root, false);
        }
        drawing_ = nullptr;
        tree->Unlock();
    }

    text->FillRect(0, 0, text->width, text->height, engine::RgbColor(TreeKeyColour));
    text->font = engine::GetColorFont(MissionListColour, listColour);
    if (text->Lock()) {
        drawing_ = text;
        const engine::TLayer* camera = Picture(TreePicture::Camera);
        const int32_t cameraWidth = camera ? camera->width : 0;
        const int32_t cameraHeight = camera ? camera->height : 0;
        const int32_t fontHeight = text->font ? text->font->lineHeight : 0;
        for (int32_t r = 0; r < CampaignRows; ++r) {
            if (!CampaignRowUsed[static_cast<size_t>(r)]) continue;
            const flow::CampaignMission& mission = flow::LoadedCampaign.missions[static_cast<size_t>(r)];
            // Both pictures go to the same spot, so for a mission with both the question mark is
            // painted over the camera.
            if (mission.video) Paste(TreePicture::Camera, 10, TreeRowHeight * r + 5);
            if (mission.hasQuestion) Paste(TreePicture::Question, 10, TreeRowHeight * r + 5);
            // Names start to the right of the camera picture, in rows without one too, so that
            // they line up. A 16 wide camera gives 20 + 10 = 30; without the picture x is 10. In
            // row 2, with a 20 high camera and a 12 high font, y is 70 + (10 - 6 + 15) - 10 = 79.
            const int32_t x = platform::RoundHalfEven32(cameraWidth * 1.25) + 10;
            const int32_t y = TreeRowHeight * r + (cameraHeight / 2 - fontHeight / 2 + 15) - 10;
            text->DrawText(x, y, text->width, text->height, MissionNameFlags, mission.name,
                           engine::RgbColor(static_cast<uint32_t>(listColour)),
                           engine::RgbColor(static_cast<uint32_t>(listColour)), engine::Pixel16(0));
        }
        drawing_ = nullptr;
        text->Unlock();
    }
    // The text pane is scrolled along with the tree, so its bars are hidden again after Realign;
    // the vertical one still holds the position.
    textPane->image->horizontalBar->Hide();
    textPane->image->verticalBar->Hide();
    treePane->image->Invalidate();
    textPane->image->Invalidate();
}

// Draws the node, then the lines to its children, then each child's branch, either all as shadows
// or all as pictures. Both passes must use the same geometry, or the shadows would come apart from
// the tree.
void TCampForm::DrawTreeNode(tcampsave& node, bool shadow) {
    const int32_t x = TreeNodeX(node);
    const int32_t y = TreeNodeY(node);
    if (shadow) {
        Paste(TreePicture::Shadow, x - 17 + 2, y - 12 + 2);
    } else {
        bool known = false;
        const TreePicture picture = NodePicture(node.difficulty, known);
        const bool selected = SelectedCampaignNode == &node;
        // The selected node and the provisional one are drawn 2 pixels up and to the left while
        // their shadows stay put. The distance to the shadow grows from 2 to 4 pixels, which makes
        // them look raised.
        const int32_t shift = (selected || node.difficulty == flow::PlaceholderDifficulty) ? -2 : 0;
        const int32_t nx = x + shift, ny = y + shift;
        if (known) Paste(picture, nx - 17, ny - 12);
        if (selected) Paste(TreePicture::Act, nx - 17, ny - 12);
        if (WonDifficulty(node.difficulty)) {
            // There are pictures for three medals only, so higher counts are cut to 3.
            const int32_t medals = std::min<int32_t>(node.medals, 3);
            // Picks the picture by counting on from Medal1, so the three medal entries of
            // TreePicture must stay consecutive. The medals sit 4, 13 and 22 pixels from the
            // picture's left edge.
            for (int32_t i = 1; i <= medals; ++i)
                Paste(static_cast<TreePicture>(static_cast<int32_t>(TreePicture::Medal1) + i - 1),
                      nx - 17 + 4 + 9 * (i - 1), ny - 12 + 3);
            if (node.playedThrough) Paste(TreePicture::Star, nx - 17 + 11, ny - 12 + 19);
        }
    }
    // A mission number outside the rows marks none.
    if (node.mission >= 0 && node.mission < CampaignRows) CampaignRowUsed[static_cast<size_t>(node.mission)] = true;
    if (node.children.size() == 1) {
        tcampsave& child = *node.children.front();
        // The line keeps the parent's x, so an only child is expected in the same column. From
        // mission 2 (y 90) to mission 3 (y 125) it runs from 103 to 113.
        DrawTreeVLine(x, y + 13, TreeNodeY(child) - 12, false, shadow);
        DrawTreeNode(child, shadow);
    } else if (node.children.size() > 1) {
        // A short stem of 4 pixels: the piece of 2 is drawn at y + 13 and the junction at y + 15,
        // which is also the top of the horizontal lines drawn at y + 17.
        DrawTreeVLine(x, y + 13, y + 17, true, shadow);
        for (const std::unique_ptr<tcampsave>& child : node.children) {
            const int32_t cx = TreeNodeX(*child);
            // A child straight below the parent gets no horizontal line, since both ends have the
            // same x; only the vertical one joins it to the junction.
            DrawTreeHLine(x, cx, y + 17, shadow);
            DrawTreeVLine(cx, y + 20, TreeNodeY(*child) - 12, false, shadow);
            DrawTreeNode(*child, shadow);
        }
    }
}

void TCampForm::DrawTreeVLine(int32_t x, int32_t y1, int32_t y2, bool junction, bool shadow) {
    if (y1 == y2) return;
    int32_t y = std::min(y1, y2);
    int32_t d = std::abs(y2 - y1);
    // Leaves the last 2 pixels of the length to the junction picture.
    if (junction) d -= 2;
    const int32_t offset = shadow ? 2 : 0;
    auto put = [&](TreePicture normal, TreePicture shadowed) {
        Paste(shadow ? shadowed : normal, x - 2 + offset, y + offset);
    };
    // Fills the length with pieces of 4 and then at most one of 2 and one of 1, so any length
    // comes out exactly: 10 is 4 + 4 + 2, and 7 is 4 + 2 + 1.
    while (d >= 4) {
        put(TreePicture::V4, TreePicture::V4s);
        y += 4;
        d -= 4;
    }
    if (d >= 2) {
        put(TreePicture::V2, TreePicture::V2s);
        y += 2;
        d -= 2;
    }
    if (d >= 1) {
        put(TreePicture::V1, TreePicture::V1s);
        y += 1;
        d -= 1;
    }
    if (junction) put(TreePicture::Junction, TreePicture::JunctionShadow);
}

void TCampForm::DrawTreeHLine(int32_t x1, int32_t x2, int32_t y, bool shadow) {
    if (x1 == x2) return;
    const int32_t top = y - 2;
    const int32_t offset = shadow ? 2 : 0;
    int32_t from = x1, to = x2;
    // The corner always belongs to the child's end, x2. For a child on the left the ends are then
    // swapped, so that the filling below can run from left to right in both cases.
    if (x2 > x1) {
        Paste(shadow ? TreePicture::RightCornerShadow : TreePicture::RightCorner, x2 - 3 + offset, top + 1 + offset);
    } else {
        Paste(shadow ? TreePicture::LeftCornerShadow : TreePicture::LeftCorner, x2 - 1 + offset, top + 1 + offset);
        from = x2;
        to = x1;
    }
    int32_t x = from + 2;
    // Keeps 2 pixels free at each end, for the junction and the corner. From 60 to 100 the run
    // starts at 62 with 36 pixels, nine pieces of 4. Ends less than 4 apart give a negative length
    // and no piece at all.
    int32_t d = to - from - 4;
    auto put = [&](TreePicture normal, TreePicture shadowed) {
        Paste(shadow ? shadowed : normal, x + offset, top + offset);
    };
    while (d >= 4) {
        put(TreePicture::H4, TreePicture::H4s);
        x += 4;
        d -= 4;
    }
    if (d >= 2) {
        put(TreePicture::H2, TreePicture::H2s);
        x += 2;
        d -= 2;
    }
    if (d >= 1) put(TreePicture::H1, TreePicture::H1s);
}

// Asks first about the branch and then, if saved games belong to it, about those. Nothing is
// deleted until the last question is answered, so a refusal at either one leaves both the tree and
// the saves as they were.
void TCampForm::DeleteBranch() {
    tcampsave* selected = SelectedCampaignNode.get();
    if (!selected) return;
    std::vector<std::string> names;
    CollectBranchNames(*selected, names);
    const std::u16string question =
        names.size() == 1
            ? core::GetText(DeleteOneSaveText)
            : ReplacePercentS(core::GetText(DeleteSavesText), platform::Utf8ToUtf16(std::to_string(names.size())));
    // ShowQuery gives 0 for yes; any other answer stops here.
    if (ingame::ShowQuery(question, ingame::QueryYesNo, false) != 0) return;

    const std::string folder = GameSavesFolder();
    std::vector<std::string> kept;
    const core::TFileList saves = core::ListFolderFiles(folder, "*.tvp", "*");
    for (size_t i = 0; i < saves.Count(); ++i) {
        const std::string path = folder + saves.Get(i).name;
        const std::string name = ReadSaveCampaignName(path);
        for (const std::string& branchName : names) {
            if (platform::EqualsFolded(name, branchName)) {
                kept.push_back(path);
                // Stops at the first match, so a saved game is listed and counted once.
                break;
            }
        }
    }
    if (!kept.empty()) {
        const std::u16string again =
            ReplacePercentS(core::GetText(DeleteGameSavesText), platform::Utf8ToUtf16(std::to_string(kept.size())));
        if (ingame::ShowQuery(again, ingame::QueryYesNo, false) != 0) return;
        for (const std::string& path : kept) DeleteGameSave(path);
    }
    // The question may have outlived the node (nothing else changes the tree meanwhile, but the handle says so).
    if (tcampsave* still = SelectedCampaignNode.get()) flow::DeleteCampaignSubtree(still);
    // Cleared even though the handles read as none once their nodes are freed, so that the redraw
    // starts without a selection or a provisional node.
    SelectedCampaignNode = nullptr;
    NextMissionNode = nullptr;
    // The remaining tree may be smaller than the old scroll position, so the view goes back to the
    // start before redrawing.
    treePane->image->horizontalBar->SetPosition(treePane->image->horizontalBar->minimum);
    treePane->image->verticalBar->SetPosition(treePane->image->verticalBar->minimum);
    RedrawTree();
}

}  // namespace frontend
