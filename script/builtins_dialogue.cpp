/*
 * Lets characters speak and asks the player questions, with texts looked up by identifier in the
 * mission text list. The speaking handlers go through SayBuiltin to SayDialogue, which finds the
 * text, starts the sound and writes the log; SayBuiltin then may make the calling thread wait for
 * that sound. The question handlers go from FindQuestion to AskQuestion and turn the dialog's
 * index, counted from 0, into the option number the script knows, counted from 1. The current
 * campaign and mission choose the speech file, and ScriptGameState can silence it.
 */
#include "script/builtins_dialogue.h"

#include <algorithm>

#include "core/data_setup.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "script/builtin_support.h"
#include "script/builtins_general.h"
#include "script/game_builtins.h"
#include "script/mission_texts.h"
#include "script/script_game_state.h"
#include "script/script_hooks.h"
#include "script/threads.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/message_log.h"
#include "world/object_predicates.h"
#include "world/world_hooks.h"

namespace zorl {
namespace {

// A started line holds its thread this many ticks before the wait for its sound begins.
constexpr int32_t SpeechStartTicks = 5;
// A human at or below these lives speaks only when stimulated.
constexpr int32_t DyingLives = 250;

// The kinds and jump kinds of the message log entries written here.
constexpr int32_t LogSeparatorJump = 4;
constexpr int32_t LogQueryCaption = 8;
constexpr int32_t LogQueryOption = 9;
constexpr int32_t LogQueryChosen = 10;

// The text of a line of the block without its two-character prefix; a shorter line has none.
std::u16string WithoutPrefix(const std::u16string& line) {
    return line.size() > 2 ? line.substr(2) : std::u16string();
}

// The index of the heading line prefix + identifier in the mission text list, or -1.
int32_t FindHeading(std::u16string_view prefix, std::string_view identifier) {
    // The identifier arrives as UTF-8 while the list holds UTF-16, so it is converted before the
    // search.
    return MissionTextList().IndexOf(std::u16string(prefix) + platform::Utf8ToUtf16(identifier));
}

bool CanSpeak(const world::tclovek& human) {
    // Sleep forbids speech even to a stimulated human. Awake, 251 lives are enough, while 250 need
    // stimulation.
    if (human.sleepTicks > 0) return false;
    return human.lives > DyingLives || world::IsStimulated(&human);
}

std::string MissionNumberText(int32_t mission) {
    std::string n = std::to_string(mission);
    // 7 becomes "07"; 12 and 100 stay as they are.
    if (n.size() < 2) n.insert(0, 2 - n.size(), '0');
    return n;
}

// ---- Speaking

void SayBuiltin(tvar& result, BuiltinArgs& args, bool face, bool force, bool radio, bool name) {
    const int32_t unit = args.Int(0);
    // Negative units stop here as well, although SayDialogue accepts them, so these handlers speak
    // only for a numbered unit. Speech without a speaker goes through BuiltinSayEffect.
    if (unit <= 0) {
        set_var_bool(result, false);
        return;
    }
    const int32_t handle = SayDialogue(unit, args.String(1), face, force, radio, name);
    // True means that a sound was started. A line that only reached the message log gives false.
    set_var_bool(result, handle >= 0);
    tscriptthread& caller = args.Caller();
    // Only a synchronous thread is held, and only when there is a sound to wait for; without a
    // handle the script runs on at once.
    if (caller.sync && handle >= 0) {
        caller.waitKind = WaitKind::SpeechThenSound;
        caller.waitTicks = SpeechStartTicks;
        caller.waitHandle = handle;
    }
}

void BuiltinSay(tvar& result, BuiltinArgs& args) {
    // The flags are face, force, radio and name, in that order, here and in the handlers below.
    // They are all that tells these handlers apart.
    SayBuiltin(result, args, true, false, false, true);
}
void BuiltinSayNoFace(tvar& result, BuiltinArgs& args) {
    SayBuiltin(result, args, false, false, false, true);
}
void BuiltinSayNoName(tvar& result, BuiltinArgs& args) {
    SayBuiltin(result, args, true, false, false, false);
}
void BuiltinForceSay(tvar& result, BuiltinArgs& args) {
    SayBuiltin(result, args, true, true, false, true);
}
void BuiltinForceSayNoName(tvar& result, BuiltinArgs& args) {
    SayBuiltin(result, args, true, true, false, false);
}
void BuiltinForceSayNoFace(tvar& result, BuiltinArgs& args) {
    SayBuiltin(result, args, false, true, false, true);
}
void BuiltinSayRadio(tvar& result, BuiltinArgs& args) {
    SayBuiltin(result, args, true, false, true, true);
}
void BuiltinSayRadioNoName(tvar& result, BuiltinArgs& args) {
    SayBuiltin(result, args, true, false, true, false);
}

void BuiltinSayEffect(tvar& result, BuiltinArgs& args) {
    // Without a human there is never a handle, so the result is always false and the caller does
    // not wait for the sound.
    SayDialogue(-1, args.String(0), false, true, false, false);
    set_var_bool(result, false);
}

// ---- Questions

void BuiltinQuery(tvar& result, BuiltinArgs& args) {
    QuestionBlock question;
    if (!FindQuestion(args.String(0), question)) {
        set_var_int(result, 0);
        return;
    }
    const int32_t index = AskQuestion(question.caption, question.options);
    const auto count = static_cast<int32_t>(question.options.size());
    // Escape (on a single option) gives -1; an index that names no option gives 0.
    int32_t chosen = 0;
    // With three options, index 2 gives the script 3.
    if (index >= 0 && index < count) {
        chosen = index + 1;
    } else if (index == -2) {
        chosen = -1;
    }
    set_var_int(result, chosen);
}

void BuiltinSelectiveQuery(tvar& result, BuiltinArgs& args) {
    QuestionBlock question;
    if (!FindQuestion(args.String(0), question)) {
        set_var_int(result, 0);
        return;
    }
    std::vector<int32_t> wanted;
    ForEachListArg(args, 1, [&wanted](const tvar& v) { wanted.push_back(var_to_int(v)); });
    std::vector<std::u16string> shown;
    std::vector<int32_t> numbers;
    // The options keep the question's order whatever the order of the wanted list, and a number
    // wanted twice is shown once. For wanted [4, 2], options 2 and 4 are shown, and index 1 then
    // stands for option 4 through the numbers list.
    for (size_t k = 0; k < question.options.size(); ++k) {
        const auto number = static_cast<int32_t>(k) + 1;
        if (std::find(wanted.begin(), wanted.end(), number) == wanted.end()) continue;
        shown.push_back(question.options[k]);
        numbers.push_back(number);
    }
    // When no wanted number fits, the dialog is still asked with an empty list, and the result is
    // 0 whatever it returns.
    const int32_t index = AskQuestion(question.caption, shown);
    // Escape, or an index that names no shown option, gives 0.
    set_var_int(result,
                index >= 0 && index < static_cast<int32_t>(numbers.size()) ? numbers[static_cast<size_t>(index)] : 0);
}

void BuiltinBuildQuery(tvar&, BuiltinArgs&) {}

void BuiltinMsg(tvar& result, BuiltinArgs&) {
    set_var_int(result, 1);
}

struct DialogueRow {
    int32_t id;
    BuiltinHandler handler;
};

constexpr DialogueRow DialogueBuiltins[] = {
    {88, BuiltinSay},      {89, BuiltinSayNoFace},      {90, BuiltinSayNoName},
    {91, BuiltinForceSay}, {92, BuiltinForceSayNoName}, {93, BuiltinForceSayNoFace},
    {94, BuiltinSayRadio}, {95, BuiltinSayRadioNoName}, {96, BuiltinSayEffect},
    {97, BuiltinQuery},    {98, BuiltinSelectiveQuery}, {99, BuiltinBuildQuery},
    {100, BuiltinMsg},
};

}  // namespace

// An empty answer also tells SayDialogue that the campaign has no speech files, so no sound is
// attempted.
std::string_view CampaignSpeechFolder(int32_t campaign) {
    switch (campaign) {
        case 1: return "Am";
        case 2: return "Ar";
        case 3: return "Ru";
        case 4: return "Ap";
        default: return {};
    }
}

int32_t SayDialogue(int32_t unit, std::string_view identifier, bool, bool force, bool radio, bool) {
    if (unit == 0) return -1;
    world::tclovek* human = nullptr;
    // A negative unit passes with no human, which later selects the plain sound and skips the log.
    if (unit > 0) {
        human = world::As<world::tclovek>(ObjectOfNumber(unit));
        if (human == nullptr) return -1;
        if (!force && !CanSpeak(*human)) return -1;
    }

    const core::TUnicodeStringList& texts = MissionTextList();
    const int32_t at = FindHeading(u"$ ", identifier);
    // Leaves before both sound and log, so an unknown identifier has no effect.
    if (at < 0) return -1;
    // A heading on the list's last line has an empty text.
    const std::u16string spoken = at + 1 < texts.Count() ? WithoutPrefix(texts.Get(at + 1)) : std::u16string();

    ScriptHooks& hooks = CurrentScriptHooks();
    int32_t handle = -1;
    const std::string_view folder = CampaignSpeechFolder(world::CurrentCampaign);
    // These conditions silence only the sound. For a human the log entries below are still
    // written, so a skipped dialogue can be read afterwards.
    if (!ScriptGameState.dialogueSkipped && world::CurrentMission != 0 && !folder.empty()) {
        const std::string n = MissionNumberText(world::CurrentMission);
        // The test for empty is needed because substr(1) throws on an empty view.
        const std::string_view id = identifier.empty() ? identifier : identifier.substr(1);
        // Campaign 1, mission 7 and identifier "D1-a" give Am\07\07_1-a.
        const std::string stem = std::string(folder) + "\\" + n + "\\" + n + "_" + std::string(id);
        if (human == nullptr) {
            const std::string file = "Dialogs" + core::VideoFolderSuffix() + stem + ".wav";
            if (platform::IsSafeDataName(file)) hooks.PlayNamedSound(file);
        } else if (platform::IsSafeDataName(stem)) {
            // The radio sound has no part in the result: the handle a caller may wait for is that
            // of the spoken line.
            if (radio) hooks.PlayRadioSound(stem);
            handle = hooks.PlayDialogLine(*human, stem, spoken, radio);
        }
    }

    if (human != nullptr) {
        // Only the log gets the cleaned text; PlayDialogLine was given the text as it stands in
        // the list.
        const std::u16string cleaned = hooks.CleanDialogText(spoken);
        world::AddLogMessage(nullptr, u"", 0, LogSeparatorJump, 0, 0);
        world::AddLogMessage(human, world::CharacterDisplayName(human->name.str()) + u": " + cleaned, 0,
                             world::LogJump::ToObject, 0, 0);
    }
    return handle;
}

bool FindQuestion(std::string_view identifier, QuestionBlock& question) {
    const core::TUnicodeStringList& texts = MissionTextList();
    const int32_t at = FindHeading(u"? ", identifier);
    if (at < 0) return false;
    // Emptied only after the heading is found, so on failure the caller's block is unchanged, and
    // on success nothing of an earlier question remains.
    question = {};
    int32_t k = at + 1;
    // The caption is kept whole, without the prefix removal the options get. A heading on the last
    // line leaves both caption and options empty, and the result is still true.
    if (k < texts.Count()) question.caption = texts.Get(k++);
    for (; k < texts.Count(); ++k) {
        const std::u16string& line = texts.Get(k);
        // This line is the next heading and is not taken. The lines "? Q1", "Go?", "- Yes", "-
        // No", "? Q2" give the caption "Go?" with the options "Yes" and "No". A blank line does
        // not end the block; it becomes an empty option.
        if (!line.empty() && line.front() == u'?') break;
        question.options.push_back(WithoutPrefix(line));
        // Unlike the test above, this one runs after the option has been added, so the line that
        // ends the block here is kept as its last option.
        if (!question.options.back().empty() && question.options.back().front() == u'?') break;
    }
    return true;
}

int32_t AskQuestion(const std::u16string& caption, const std::vector<std::u16string>& options) {
    // The dialog comes before the log entries because its index decides which option is marked as
    // chosen.
    const int32_t index = world::CurrentWorldHooks().ShowQuery(caption, options, false);
    world::AddLogMessage(nullptr, ModeSeparator, 0, LogSeparatorJump, 0, 0);
    world::AddLogMessage(nullptr, caption, LogQueryCaption, world::LogJump::None, 0, 0);
    for (size_t k = 0; k < options.size(); ++k) {
        // A negative index equals no option, so after an escape every option is logged with " - ".
        const bool chosen = static_cast<int32_t>(k) == index;
        world::AddLogMessage(nullptr, (chosen ? u" * " : u" - ") + options[k], chosen ? LogQueryChosen : LogQueryOption,
                             world::LogJump::None, 0, 0);
    }
    return index;
}

void InstallDialogueBuiltins() {
    for (const DialogueRow& row : DialogueBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
