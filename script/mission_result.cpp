/*
 * Turns the end of a mission into the record the victory screen displays. Title and medal lines
 * are looked up in the mission text list, while the medals come from the two lists the scripts
 * leave in ScriptGameState, won ones first. ComposeMissionResult only gathers this and returns it;
 * ShowMissionResult composes first and then drives sound, music and screen through the script
 * hooks.
 */
#include "script/mission_result.h"

#include "core/text_table.h"
#include "engine/music_cells.h"
#include "platform/text.h"
#include "script/mission_texts.h"
#include "script/script_game_state.h"
#include "script/script_hooks.h"

namespace zorl {

bool SavedAndLoaded = false;

namespace {

constexpr int32_t MedalSlots = 4;
// The music class the mission-accomplished screen plays under.
constexpr int16_t VictoryMusicClass = 4;

// A medal entry of the scripts' lists: its name and which of its lines to show.
struct MedalEntry {
    std::string name;
    int32_t variant = 1;
};

// Only the first two nodes of a list are read; an empty list gives an empty name with variant 1.
MedalEntry MedalOf(const tvar& entry) {
    MedalEntry medal;
    if (entry.kind != VarKind::List) {
        medal.name = var_to_string(entry);
        return medal;
    }
    const ListNode* first = entry.first;
    if (first == nullptr) return medal;
    medal.name = var_to_string(first->value);
    if (first->next != nullptr) medal.variant = var_to_int(first->next->value);
    return medal;
}

// Calls f(entry) for each entry of a medal list; a value that is no list is a list of itself, empty none.
template <class F>
void ForEachMedalEntry(const tvar& list, F&& f) {
    if (list.kind == VarKind::Empty) return;
    if (list.kind != VarKind::List) {
        f(list);
        return;
    }
    for (const ListNode* node = list.first; node != nullptr; node = node->next) f(node->value);
}

// Scans down from the heading and lowers `variant` at each line with the right mark. For a won
// medal with variant 2, the lines "+ A", "- B", "+ C" give "C": the first lowers variant to 1, the
// second is skipped, the third is returned.
std::u16string MedalLine(const MedalEntry& medal, bool gained) {
    const core::TUnicodeStringList& texts = MissionTextList();
    const int32_t at = texts.IndexOf(u"* " + core::WideUpperCase(platform::Utf8ToUtf16(medal.name)));
    if (at < 0) return {};
    const char16_t mark = gained ? u'+' : u'-';
    int32_t variant = medal.variant;
    for (int32_t k = at + 1; k < texts.Count(); ++k) {
        std::u16string line = texts.Get(k);
        // Setting variant to 1 makes the placeholder text return in this same pass, so the scan
        // does not run on into the next block.
        if (line.empty()) {
            line = std::u16string(1, mark) + u" Bad identifier in ZORL";
            variant = 1;
        }
        if (line.front() != mark) continue;
        if (variant < 2) {
            line.erase(0, 1);
            if (!line.empty() && line.front() == u' ') line.erase(0, 1);
            return line;
        }
        --variant;
    }
    return {};
}

}  // namespace

TMissionResult ComposeMissionResult(std::string_view identifier) {
    TMissionResult result;
    const core::TUnicodeStringList& texts = MissionTextList();
    const int32_t at = texts.IndexOf(u"^ " + platform::Utf8ToUtf16(identifier));
    if (at >= 0 && at + 1 < texts.Count()) result.title = texts.Get(at + 1);

    int32_t slot = 0;
    const auto take = [&](const tvar& list, bool gained) {
        ForEachMedalEntry(list, [&](const tvar& entry) {
            // The result arrays have four places, so further entries are dropped. Slots run on
            // from the won list into the missed one.
            if (slot >= MedalSlots) return;
            const MedalEntry medal = MedalOf(entry);
            result.medalGained[static_cast<size_t>(slot)] = gained ? 1 : 0;
            result.medalLines[static_cast<size_t>(slot)] = MedalLine(medal, gained);
            ++slot;
        });
    };
    take(ScriptGameState.gainedMedals, true);
    take(ScriptGameState.missingMedals, false);

    result.medalGained[MedalSlots - 1] = SavedAndLoaded ? 0 : 1;
    result.medalLines[MedalSlots - 1] = core::GetText(SavedAndLoaded ? LoadedMedalText : NoLoadMedalText);
    result.lineCount = MedalSlots;
    return result;
}

void ShowMissionResult(std::string_view identifier) {
    const TMissionResult result = ComposeMissionResult(identifier);
    ScriptHooks& hooks = CurrentScriptHooks();
    hooks.StopAllSounds();
    engine::MusicClass = VictoryMusicClass;
    hooks.UpdateMusic(true);
    hooks.ShowVictory(result);
}

}  // namespace zorl
