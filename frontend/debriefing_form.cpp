/*
 * Builds the form of labels, a picture and two graphs once in FormCreate, then fills it anew on
 * each show. FormShow asks CurrentDebriefChapter what to name and where to continue, remakes the
 * continue button, calls Layout when the interface has changed since the last one, and ends with
 * DrawGraphs. Layout has to come before the drawing: it gives the graphs their surfaces and writes
 * the row offsets into the shared DebriefRowLayout. Command closes the modal run by storing the
 * pressed id as its result.
 */
#include "frontend/debriefing_form.h"

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "frontend/debrief_graphs.h"
#include "gameflow/campaign_tree.h"
#include "ingame/screen/game_screen.h"
#include "platform/text.h"
#include "shell/dx_widgets.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/template_label.h"
#include "shell/ui_templates.h"
#include "world/game_state.h"
#include "world/stats_history.h"

namespace frontend {

using shell::TDXControl;

namespace {

constexpr uint16_t Centred = 16;
constexpr int32_t MenuWidth = 800;
constexpr int32_t MenuHeight = 600;

shell::OElement Element(const char* name) {
    shell::OElement element;
    shell::FindTemplateElement(DebriefingTemplate, name, element);
    return element;
}

// The command numbers double as text numbers: LeaveCommand passed here gives "Debriefing:|", then
// text 700, then "$2".
std::string ButtonName(int32_t text, const char* key) {
    return std::string(DebriefingTemplate) + ":|" + platform::Utf16ToUtf8(core::GetText(text)) + "$" + key;
}

}  // namespace

// Two sources are combined: the continue command follows the campaign tree's current node, while
// chapter text and picture follow world::CurrentMission. In campaign 1, subcampaign 3 gives text
// 759 + 3 = 762 and picture 3; in campaign 3, subcampaign 2 gives text 766 and picture 2.
DebriefChapter CurrentDebriefChapter() {
    DebriefChapter chapter;
    if (const flow::tcampsave* node = flow::CurrentCampaignNode.get()) {
        const int32_t mission = node->mission;
        if (mission >= 0 && mission <= flow::MaxCampaignMission &&
            flow::LoadedCampaign.missions[static_cast<size_t>(mission)].successorCount == 0)
            chapter.continueCommand = LastMissionCommand;
    }
    // A mission past the table leaves c at 0, which fails the 1..5 test below, so the default text
    // 760 and picture 1 stay.
    int32_t c = 0;
    if (world::CurrentMission <= flow::MaxCampaignMission)
        c = flow::LoadedCampaign.missions[world::CurrentMission].subcampaign;
    if (c >= 1 && c <= 5) {
        // The whole struct is assigned again, so the command found above is carried over;
        // otherwise a 702 would be lost.
        if (world::CurrentCampaign == 1) chapter = {chapter.continueCommand, FirstCampaignChapterText + c, c};
        if (world::CurrentCampaign == 3) chapter = {chapter.continueCommand, ThirdCampaignChapterText + c, c};
    }
    return chapter;
}

// Everything starts with an empty rectangle, because the places come from the template in Layout.
// The continue button is not made here, since its caption and command depend on the mission just
// won.
void TDebrief::FormCreate() {
    requiredScreenMode = shell::ScreenModeMenu;
    picture = Create<TGrafObr>(this, 0, 0, 0, 0, "Img");
    windowFrame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, std::string(DebriefingTemplate) + ":|Wind");
    // The frame, made after the picture, fills the window: the chapter's picture lies on it, not under it.
    picture->BringToFront();
    graph1 = Create<TGraf>(this, 0, 0, 0, 0, "Graf1");
    graph2 = Create<TGraf>(this, 0, 0, 0, 0, "Graf2");
    auto makeLabel = [this](const char* labelName) {
        auto* label = Create<shell::TDXLabel>(this, 0, 0, 0, 0, labelName);
        label->autoColor = false;
        return label;
    };
    missionLabel = makeLabel("Camp");
    chapterLabel = makeLabel("SubCamp");
    timeLabel = makeLabel("Time");
    leaveButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, ButtonName(LeaveCommand, "2"));
    leaveButton->SetCommandId(LeaveCommand);
    leaveButton->escapeFlag = true;
    // -1 means not laid out yet, so the first FormShow with an interface index of 0 or more calls
    // Layout.
    builtForInterface = -1;
}

void TDebrief::Layout() {
    // 4.1
    windowFrame->SetElement(Element("window"), true);
    leaveButton->SetElement(Element("leave"), true);
    // 4.2
    shell::PlaceLabel(*missionLabel, Element("campaign"), Centred);
    shell::PlaceLabel(*chapterLabel, Element("subcampaign"), Centred);
    shell::PlaceLabel(*timeLabel, Element("total time"), Centred);
    // 4.3
    const shell::OElement img = Element("img");
    picture->SetBounds(img.x, img.y, img.width, img.height);
    // 4.4
    const shell::OElement graf1 = Element("graf1");
    graph1->SetBounds(graf1.x, graf1.y, graf1.width, graf1.height);
    graph1->SetSize(graf1.width, graf1.height);
    // 4.5
    const char* rows[4] = {"lide", "auta", "budovy", "technologie"};
    // The offsets are relative to graph1->top, so graph1 must have its bounds by now: with the
    // graph at 100 and a row at 130 the offset is 30. One height, that of "lide", serves all four
    // rows.
    for (size_t i = 0; i < 4; ++i) DebriefRowLayout.offsets[i] = Element(rows[i]).y - graph1->top;
    DebriefRowLayout.height = Element("lide").height;
    // 4.6
    const shell::OElement graf2 = Element("graf2");
    graph2->SetBounds(graf2.x, graf2.y, graf2.width, graf2.height);
    graph2->SetSize(graf2.width, graf2.height);
    // 4.7
    builtForInterface = engine::InterfaceIndex;
}

void TDebrief::FormShow() {
    // 1
    SetBounds(0, 0, MenuWidth, MenuHeight);
    // 2, 3
    const DebriefChapter chapter = CurrentDebriefChapter();
    // The old button goes before its pointer is overwritten; on the first show there is none. The
    // new one is placed here and not in Layout, which is skipped while the interface stays the
    // same.
    if (continueButton) continueButton->Destroy();
    continueButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, ButtonName(chapter.continueCommand, "1"));
    continueButton->SetCommandId(chapter.continueCommand);
    continueButton->escapeFlag = true;
    continueButton->SetElement(Element("cont"), true);
    // 4
    if (engine::InterfaceIndex != builtForInterface) Layout();
    // 5, 6
    std::string sideFolder;
    shell::GetInterfaceSide(sideFolder);
    chapterLabel->SetCaption(core::GetText(chapter.text));
    picture->image->LoadImage(sideFolder + "\\debriefing\\deb" + std::to_string(chapter.picture) + ".tga", 255);
    // 7
    DrawGraphs();
    // 8
    int32_t w = 0, h = 0;
    // The size is read only after Activate has succeeded; a picture that is absent or cannot be
    // activated gets a 0 by 0 image.
    if (picture->image->picture && picture->image->picture->Activate()) {
        w = picture->image->picture->width;
        h = picture->image->picture->height;
    }
    picture->image->SetBounds(0, 0, w, h);
}

void TDebrief::DrawGraphs() {
    const world::StatsList* history = world::StatsHistory[world::PlayerSide % world::StatsHistory.size()].get();
    // n is the index of the last sample, -1 for an absent or empty history, which FormatSampleTime
    // turns into "0:00". A history of 61 samples gives n = 60, ten minutes, shown as "0:10".
    const int32_t n = history ? static_cast<int32_t>(history->size()) - 1 : -1;
    // 7.1
    graph1->Clear();
    graph2->Clear();
    // 7.2
    timeLabel->SetCaption(core::GetText(TotalTimeText) + u" " + platform::Utf8ToUtf16(FormatSampleTime(n)));
    // 7.3
    ChooseTimeScale(n);
    LoadDebriefColours();
    RefreshDebriefIcons();
    // 7.4
    DrawGainsTimeline(*graph1, 0, 0, history, DebriefingTemplate, world::PlayerSide, 0);
    // The three timelines share one surface in equal thirds: with a height of 300 they start at 0,
    // 100 and 200.
    DrawLossesTimeline(*graph1, 0, 0, history, DebriefingTemplate, graph1->height / 3);
    DrawKillsTimeline(*graph1, 0, 0, history, DebriefingTemplate, graph1->height * 2 / 3);
    // 7.5
    DrawStrengthChart(*graph2, 0, 0, history, DebriefingTemplate, -1, 0);
}

void TDebrief::Command(int32_t id) {
    // Other ids leave modalResult alone, so the form stays open.
    if (id == LeaveCommand || id == ContinueCommand || id == LastMissionCommand) modalResult = id;
}

int32_t ShowDebriefing(TDebrief& form) {
    return RunWithDebriefIcons(form);
}

}  // namespace frontend
