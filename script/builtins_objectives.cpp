/*
 * Changes the mission objectives and shows campaign hints, both by finding a heading in a list of
 * text lines and reading the lines below it. ChangeMissionObjectives edits ObjectiveList command
 * by command, then rebuilds the display and may open the objectives window. ShowMissionHint
 * gathers a hint's text, following references to other hints, and passes it to the screen and the
 * message log. The handlers at the end of the unnamed namespace only fetch arguments and turn the
 * outcome into a script result.
 */
#include "script/builtins_objectives.h"

#include <set>
#include <string>

#include "core/text_table.h"
#include "platform/text.h"
#include "script/builtin_support.h"
#include "script/builtins_dialogue.h"
#include "script/game_builtins.h"
#include "script/mission_texts.h"
#include "script/objectives.h"
#include "script/runtime_error.h"
#include "script/script_hooks.h"
#include "world/common_hints.h"
#include "world/game_state.h"
#include "world/message_log.h"
#include "world/world_hooks.h"

namespace zorl {
namespace {

// ---- Objectives

struct ObjectiveTypeWord {
    // Must be in capitals, as it is compared with the start of a line already put in capitals.
    std::u16string_view word;
    int32_t type;
};
// In the order they are tested: "OPTIONALY" before "OPTIONAL".
constexpr ObjectiveTypeWord ObjectiveTypeWords[] = {
    {u"MAIN", ObjectiveType::Main},           {u"PRIMARY", ObjectiveType::Main},
    {u"SECONDARY", ObjectiveType::Secondary}, {u"ALTERNATIVE", ObjectiveType::Optional},
    {u"OPTIONALY", ObjectiveType::Optional},  {u"OPTIONAL", ObjectiveType::Optional},
};

// A command word and the blank after it.
constexpr size_t ObjectiveCommandLength = 4;

std::u16string ObjectiveKeyUpper(std::string_view key) {
    return core::WideUpperCase(platform::Utf8ToUtf16(key));
}

// The objective whose key equals `key` in capitals, or the end of the list.
std::vector<ObjectiveLine>::iterator FindObjectiveKey(const std::u16string& key) {
    // `key` must already be in capitals, since only the stored keys are converted here. With
    // duplicate keys the first one is found.
    auto it = ObjectiveList.begin();
    while (it != ObjectiveList.end() && ObjectiveKeyUpper(it->params.key) != key) ++it;
    return it;
}

// The text after a command word and its blank.
std::u16string AfterObjectiveCommand(const std::u16string& line) {
    // "OUT bridge" gives "bridge"; a line of four characters or fewer gives an empty key.
    return line.size() > ObjectiveCommandLength ? line.substr(ObjectiveCommandLength) : std::u16string();
}

// `show` is only ever raised here, never cleared, so one objective of a known type is enough to
// ask for the window.
void AddObjectiveLine(const std::u16string& rest, const std::u16string& text, bool& show) {
    const std::u16string upper = core::WideUpperCase(rest);
    tobjective_params params;
    params.state = ObjectiveNew;
    std::u16string key = rest;
    bool known = false;
    for (const ObjectiveTypeWord& w : ObjectiveTypeWords) {
        if (upper.starts_with(w.word)) {
            params.type = w.type;
            // The key is cut from the original line and keeps its case: "MAIN bridge" gives
            // "bridge", and "MAIN" alone an empty key. Were "OPTIONAL" tested first, "OPTIONALY
            // K1" would leave " K1", with a blank in front.
            key = rest.size() > w.word.size() ? rest.substr(w.word.size() + 1) : std::u16string();
            known = true;
            break;
        }
    }
    if (known) {
        show = true;
    } else {
        // The objective is still added, with the whole rest of the line as its key, but it does
        // not ask for the window.
        ZORL_runtime_error(BuiltinCallerThread, "Unknown objective type '" + platform::Utf16ToUtf8(rest) + "'");
    }
    params.key = platform::Utf16ToUtf8(key);
    AddObjective(platform::Utf16ToUtf8(text), params);
}

// ---- Hints

// A hint line break, as the interface's texts have it.
constexpr char16_t MissionHintBreak = u'\r';
// Hints go to the message log as dialogue entries without a jump.
constexpr int32_t MissionHintLogKind = 1;
constexpr int32_t MissionHintLogJump = 4;
constexpr int32_t MissionHintLogText = 379;
// A reference line "//" + four more characters + the key referred to.
constexpr size_t MissionHintReferenceLength = 6;

// `key` must have been through HintKey, as each line is before the comparison. Gives the first
// match, or -1.
int32_t FindHintLine(const core::TUnicodeStringList& lines, const std::u16string& key) {
    for (int32_t i = 0; i < lines.Count(); ++i) {
        if (world::HintKey(lines.Get(i)) == key) return i;
    }
    return -1;
}

// ---- Handlers

void BuiltinChangeMissionObjectives(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, ChangeMissionObjectives(args.String(0)));
}

// NotCampaign and Unfinished write nothing, so `result` then stays as it was handed in.
void SetHintResult(tvar& result, HintOutcome outcome) {
    if (outcome == HintOutcome::NotFound) set_var_bool(result, false);
    if (outcome == HintOutcome::Shown) set_var_bool(result, true);
}

void BuiltinHintSpec(tvar& result, BuiltinArgs& args) {
    SetHintResult(result, ShowMissionHint(args.String(0), args.Int(1)));
}

void BuiltinHint(tvar& result, BuiltinArgs& args) {
    SetHintResult(result, ShowMissionHint(args.String(0), 0));
}

}  // namespace

bool ChangeMissionObjectives(std::string_view name) {
    const core::TUnicodeStringList& lines = MissionTextList();
    const std::u16string heading = core::WideUpperCase(u"# " + platform::Utf8ToUtf16(name));
    int32_t at = 0;
    while (at < lines.Count() && core::WideUpperCase(lines.Get(at)) != heading) ++at;
    // Nothing has been changed yet, so the display needs no rebuilding.
    if (at >= lines.Count()) return false;

    bool show = false;
    bool ended = false;
    for (++at; at < lines.Count() && !ended; ++at) {
        const std::u16string& line = lines.Get(at);
        const std::u16string upper = core::WideUpperCase(line);
        ended = upper == u"#";
        if (upper.starts_with(u"ADD")) {
            if (at + 1 >= lines.Count()) break;
            // Stepping over the text line here keeps an objective text that begins with "DEL" or
            // "#" from being read as a command.
            AddObjectiveLine(AfterObjectiveCommand(line), lines.Get(++at), show);
        } else if (upper.starts_with(u"OUT")) {
            auto it = FindObjectiveKey(core::WideUpperCase(AfterObjectiveCommand(line)));
            // Struck objectives stay in the list; an unknown key is passed over without a report.
            if (it != ObjectiveList.end()) it->params.state = ObjectiveStruck;
        } else if (upper.starts_with(u"CHG")) {
            if (at + 1 >= lines.Count()) break;
            // Taken before the key is looked up, so the text line is skipped even when no
            // objective has that key.
            const std::u16string& text = lines.Get(++at);
            auto it = FindObjectiveKey(core::WideUpperCase(AfterObjectiveCommand(line)));
            if (it != ObjectiveList.end()) it->text = platform::Utf16ToUtf8(text);
        } else if (upper.starts_with(u"DEL")) {
            auto it = FindObjectiveKey(core::WideUpperCase(AfterObjectiveCommand(line)));
            if (it != ObjectiveList.end()) ObjectiveList.erase(it);
        } else if (upper.starts_with(u"DND")) {
            // Cancels the ADD lines above it; an ADD of a known type further down raises `show`
            // again.
            show = false;
        }
    }

    // The window shows the new objectives as new; the list kept afterwards holds them as old.
    RebuildObjectivesDisplay();
    // Only ADD raises `show`, so a section that merely strikes, rewords or removes objectives does
    // not open the window.
    if (show && world::GameOptions[world::GameOption::AutoMissionObjectives] != 0)
        CurrentScriptHooks().ShowMissionObjectives();
    RebuildObjectivesDisplay();
    return true;
}

HintOutcome ShowMissionHint(std::string_view name, int32_t kind) {
    const int32_t campaign = world::CurrentCampaign;
    if (campaign == 0) return HintOutcome::NotCampaign;
    const int32_t mission = world::CurrentMission;
    // Mission 3 is written "03" to match the two-digit headings.
    const std::string number = (mission < 10 ? "0" : "") + std::to_string(mission);
    std::u16string key = world::HintKey(
        platform::Utf8ToUtf16(std::string(CampaignSpeechFolder(campaign)) + number + " HINT X " + std::string(name)));

    // Stands in when no hint texts are loaded, so the search then ends in the ordinary "Hint not
    // found" report.
    static const core::TUnicodeStringList noHints;
    const core::TUnicodeStringList& lines = world::HintTexts != nullptr ? *world::HintTexts : noHints;
    std::set<std::u16string> keysMet;
    for (;;) {
        // References that lead back to a key already looked up would go round for ever.
        if (!keysMet.insert(key).second) return HintOutcome::Unfinished;
        const int32_t at = FindHintLine(lines, key);
        if (at < 0) {
            ZORL_runtime_error(BuiltinCallerThread, "Hint not found: " + platform::Utf16ToUtf8(key));
            return HintOutcome::NotFound;
        }
        // Begun afresh for each key: text gathered before a reference line is dropped, and only
        // the hint referred to is shown.
        std::u16string text;
        int32_t appended = 0;
        bool referred = false;
        for (int32_t i = at + 1; i < lines.Count() && !referred; ++i) {
            const std::u16string& line = lines.Get(i);
            if (line == u"---") {
                world::CurrentWorldHooks().AddHint(text, 0, kind, -1, -1);
                // The screen gets the leading breaks, the log does not. If the text is nothing but
                // breaks, the search gives npos and all of it is erased.
                text.erase(0, text.find_first_not_of(MissionHintBreak));
                const std::u16string logged = core::GetText(MissionHintLogText) + u": " + text;
                world::AddLogMessage(nullptr, logged, MissionHintLogKind, MissionHintLogJump, 0, 0);
                return HintOutcome::Shown;
            }
            if (line.empty()) {
                // An empty line adds a blank rather than a break and does not count as a text
                // line.
                text += u' ';
            } else if (line.starts_with(u"//")) {
                // The minimum keeps substr within a line shorter than six characters, where it
                // would otherwise throw; the key is then empty.
                key =
                    world::HintKey(std::u16string_view(line).substr(std::min(MissionHintReferenceLength, line.size())));
                referred = true;
            } else if (line[0] != u'[' && line[0] != u'$') {
                // Sets the first text line apart from the rest: lines A, B, C become break A,
                // break break B, break C.
                if (appended == 1) text += MissionHintBreak;
                text += MissionHintBreak;
                text += line;
                ++appended;
            }
        }
        // The list ended before "---"; the gathered text is discarded without a fault report.
        if (!referred) return HintOutcome::Unfinished;
    }
}

void InstallObjectiveBuiltins() {
    SetBuiltinHandler(337, BuiltinChangeMissionObjectives);
    SetBuiltinHandler(338, BuiltinHintSpec);
    SetBuiltinHandler(339, BuiltinHint);
}

}  // namespace zorl
