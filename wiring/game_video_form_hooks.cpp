/*
 * Carries the sequence forms' requests to the query box, the campaign screen and the desktop
 * picture form, and keeps no state of its own.
 */
#include "wiring/game_video_form_hooks.h"

#include "frontend/campaign_form.h"
#include "frontend/campaign_start.h"
#include "frontend/main_menu.h"
#include "ingame/dialogs/query_dialog.h"

namespace wiring {

int32_t GameVideoFormHooks::ShowQuery(std::u16string_view text, std::span<const std::u16string> answers) {
    return ingame::ShowQuery(text, answers, false);
}

std::optional<shell::CampaignNodeChoice> GameVideoFormHooks::SelectedProgressNode() {
    // The raw pointer is only read within this call and takes no ownership; null means no node is
    // chosen.
    const flow::tcampsave* node = frontend::SelectedCampaignNode.get();
    if (!node) return std::nullopt;
    return shell::CampaignNodeChoice{node->mission, node->name};
}

void GameVideoFormHooks::PlayCampaignMission(const std::string& saveName) {
    frontend::PlayCampaignMissionOnGameScreen(saveName);
}

void GameVideoFormHooks::ShowDesktopAndForm(shell::TDXControl* next) {
    frontend::ShowWithDesktopImage(next);
}

}  // namespace wiring
