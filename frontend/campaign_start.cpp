#include "frontend/campaign_start.h"

#include <algorithm>
#include <span>

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "engine/sequence_script.h"
#include "frontend/campaign_form.h"
#include "frontend/main_menu.h"
#include "gameflow/campaign_store.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/game_end.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/hint_panel.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/text.h"
#include "shell/dx_widgets.h"
#include "shell/video_forms.h"
#include "sounds/music.h"

namespace frontend {

using flow::tcampsave;

const std::array<SequencePoint, 12> SequencePoints = {{
    {"AM", 0, "AM\\HMV1.seq", true, false},
    {"AM", 3, "AM\\HMV2.seq", true, false},
    {"AM", 8, "AM\\HMV3.seq", true, false},
    {"AM", 11, "AM\\HMV4.seq", true, false},
    {"AM", 15, "AM\\HMV5.seq", true, true},
    {"AM", 19, "AM\\HMV6.seq", true, true},
    {"RU", 0, "Ru\\HMV1.seq", false, false},
    {"RU", 4, "Ru\\HMV2.seq", false, false},
    {"RU", 7, "Ru\\HMV3.seq", false, false},
    {"RU", 11, "Ru\\HMV4.seq", false, false},
    {"RU", 15, "Ru\\HMV5.seq", false, true},
    {"RU", 19, "Ru\\HMV6.seq", false, true},
}};

namespace {

// The first top-level form of the kind that `pick` accepts.
template <class Form, class Pick>
Form* FindTopLevelForm(const Pick& pick) {
    shell::TDXControl* desktop = shell::WidgetState.desktop;
    if (!desktop) return nullptr;
    for (shell::TDXControl* child : desktop->children) {
        if (auto* form = dynamic_cast<Form*>(child); form && pick(*form)) return form;
    }
    return nullptr;
}

shell::TVexSeqForm* SequenceForm(bool fullScreen) {
    shell::TVexSeqForm* form = FindTopLevelForm<shell::TVexSeqForm>(
        [fullScreen](const shell::TVexSeqForm& f) { return f.fullScreen == fullScreen; });
    if (!form) throw platform::Error(fullScreen ? "No full-screen sequence form" : "No receiver sequence form");
    return form;
}

// Whether a mission follows the node: the campaign's start always leads to mission 1; a won mission to its
// successors, and a mission of the campaign's end to none.
bool LeadsToMission(const tcampsave& node) {
    return node.mission == 0 || MissionHasSuccessor(node);
}

// Loads the script (below the video folder) into the form, with the intro pack linked.
void StartSequenceIn(shell::TVexSeqForm& form, std::string_view script) {
    form.StartSequence(core::VideoFolder() + std::string(script));
}

}  // namespace

const SequencePoint* FindSequencePoint(std::string_view saveName, int32_t mission) {
    const std::string whole = platform::FoldUpper(saveName);
    for (const SequencePoint& point : SequencePoints) {
        if (point.mission == 0 && whole == point.side) return &point;
    }
    const std::string side = whole.substr(0, 2);
    for (const SequencePoint& point : SequencePoints) {
        if (point.mission != 0 && point.mission == mission && side == point.side) return &point;
    }
    return nullptr;
}

shell::TVexSeqForm* FullScreenSequenceForm() {
    return FindTopLevelForm<shell::TVexSeqForm>([](const shell::TVexSeqForm& f) { return f.fullScreen; });
}

shell::TVexSeqForm* ReceiverSequenceForm() {
    return FindTopLevelForm<shell::TVexSeqForm>([](const shell::TVexSeqForm& f) { return !f.fullScreen; });
}

void PlayCampaignMissionOnGameScreen(const std::string& saveFile) {
    ingame::TGameScreen* screen = ingame::GameScreen();
    if (!screen) throw platform::Error("No game screen to start the campaign mission " + saveFile + " on");
    screen->PlayCampaignMission(saveFile);
    screen->Show();
}

void AskCampaignQuestion(const tcampsave& node) {
    if (node.mission <= 0 || node.mission > flow::MaxCampaignMission) return;
    const flow::CampaignMission& mission = flow::LoadedCampaign.missions[static_cast<size_t>(node.mission)];
    if (!mission.hasQuestion || mission.successorCount < 1) return;
    const std::span<const std::u16string> answers(
        mission.answers.data(), static_cast<size_t>(std::min(mission.successorCount, flow::MaxCampaignAnswers)));
    engine::SequenceResult = ingame::ShowQuery(mission.question, answers, false) + 1;
}

void SetSequenceCharacterFlags(const tcampsave* node) {
    std::array<bool, SequenceCharacters.size()> alive{true, true, true};
    if (node && node->mission > 0) {
        const std::string store = flow::CampaignSavesFolder() + node->name + ".txt";
        try {
            flow::LoadCampaignStore(store, 0);
        } catch (const platform::Error& error) {
            // The sequence plays all the same: a lost store tells of no living character.
            core::WriteLog(core::LogMulti2, "Campaign store of the sequence not read: " + std::string(error.what()));
        }
        for (size_t i = 0; i < alive.size(); ++i) alive[i] = flow::CountStoredCharacters(SequenceCharacters[i], 0) > 0;
    }
    for (size_t i = 0; i < alive.size(); ++i)
        engine::SequenceConditions[static_cast<size_t>(engine::CondStrelkoAlive) + i].value = alive[i] ? 1 : 0;
}

bool PlayRejectSequence(shell::TDXForm* form) {
    if (!flow::RejectionFlag) return false;
    shell::TVexSeqForm& sequence = *SequenceForm(true);
    StartSequenceIn(sequence, RejectSequenceScript);
    flow::RejectionFlag = false;
    sequence.followUpSave.clear();
    SetSequenceCharacterFlags(nullptr);
    sequence.Show();
    sequence.nextForm = shell::ControlHandle<shell::TDXControl>(form);
    platform::Sleep(FullScreenSequenceWaitMs);
    return true;
}

void ReturnToCampaignScreen() {
    TCampForm* campaign = CampaignForm();
    if (PlayRejectSequence(campaign)) return;
    ShowWithDesktopImage(campaign);
}

void TCampForm::StartMission(tcampsave* node) {
    if (!node) return;
    const SequencePoint* point = FindSequencePoint(node->name, node->mission);
    // A node of the campaign's end leads to no mission: only its sequence, if it has one, is played.
    const bool goesOn = LeadsToMission(*node);
    if (!point && !goesOn) return;

    engine::ReleaseChosenMusic();
    SelectedCampaignNode = node;
    engine::SequenceResult = 1;
    const flow::CampaignNodeRef started(node);
    if (NextMissionNode) flow::RemoveCampaignSave(NextMissionNode);
    // Asked to start from the provisional node itself (which names no save), nothing is left once it is removed.
    if (!started) return;
    // Over the screen the player came from, before anything of the start.
    if (!point) AskCampaignQuestion(*node);
    ingame::SetEndOfGameHook(ReturnToCampaignScreen);
    if (ingame::TDesktopImg* desktop = DesktopImageForm()) desktop->Hide();

    const std::string saveFile = node->name + ".txt";
    Hide();
    if (!point) {
        PlayCampaignMissionOnGameScreen(saveFile);
        return;
    }
    shell::TVexSeqForm& sequence = *SequenceForm(point->fullScreen);
    StartSequenceIn(sequence, point->script);
    if (point->closing || !goesOn) {
        sequence.followUpSave.clear();
        sequence.nextForm = shell::ControlHandle<shell::TDXControl>(this);
    } else {
        sequence.followUpSave = saveFile;
    }
    SetSequenceCharacterFlags(node);
    sequence.Show();
    // The sequence's start took the answer back to 0; a sequence that gives none goes on with the first successor.
    engine::SequenceResult = 1;
    if (point->fullScreen) platform::Sleep(FullScreenSequenceWaitMs);
}

}  // namespace frontend
