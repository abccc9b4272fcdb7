/*
 * Turns the arguments of script calls into requests to the script hooks and writes each answer
 * into the result variable. A stored character travels through a creation record: either a local
 * one that becomes a human at once, or the shared ScriptGameState.hc, which is only filled for the
 * script to use later. The team and reward handlers drive a form behind the hooks in a fixed order
 * (clear, fill, run, read), since the answers are read from the form after its run. No handler can
 * be reached by its number until InstallCampaignBuiltins has entered the table below.
 */
#include "script/builtins_campaign.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/exclamation_switches.h"
#include "script/builtin_support.h"
#include "script/builtins_interface.h"
#include "script/compile_mission.h"
#include "script/game_builtins.h"
#include "script/runtime_error.h"
#include "script/script_game_state.h"
#include "script/script_hooks.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/object_creation.h"
#include "world/skills.h"

namespace zorl {

namespace {

// The set the scripts save to, and the campaign's start file.
constexpr int32_t ScriptStoreSet = 0;
constexpr int32_t StartStoreSet = 1;

// The team form's face panels and options.
constexpr int32_t TeamPanelChosen = 3;
constexpr int32_t TeamPanelOffered = 2;
// After the form has run, a character in this panel counts as left behind, just like one in panel
// 5.
constexpr int32_t TeamPanelNotOfferedChosen = 4;
constexpr int32_t TeamPanelNeither = 5;
constexpr int32_t TeamOptionCount = 21;

// ---- Humans from stored characters

// Whether character k lies in 1..the live characters under the identifier.
bool StoredCharacterInRange(const std::string& identifier, int32_t k, int32_t set) {
    // k is tested first, so a zero or negative number from a script is refused without a question
    // to the store. With three characters stored, 1 to 3 pass and 4 fails.
    return k >= 1 && k <= CurrentScriptHooks().CountStoredCharacters(identifier, set);
}

// A fresh creation record of the scripts' side.
world::thumancreate StoreCreationRecord() {
    // Only the side is set, taken from ScriptGameState.uc; the other fields keep the record's own
    // initial values until a fetch writes to them.
    world::thumancreate record;
    record.side = ScriptGameState.uc.side;
    return record;
}

// The number of a new human made from character k into `record`, with the class given when there is one; 0 when the
// character is missing or the creation check refuses it.
int32_t HumanFromStoredCharacter(world::thumancreate& record, const std::string& identifier, int32_t k, int32_t set,
                                 std::optional<int32_t> humanClass) {
    if (!CurrentScriptHooks().FetchStoredCharacter(identifier, record, k, set)) return 0;
    // Comes after the fetch, which could otherwise overwrite the script's class, and before the
    // check, which must judge the class the human will really have. The cast keeps the low eight
    // bits, so 256 would arrive as 0.
    if (humanClass) record.humanClass = static_cast<uint8_t>(*humanClass);
    if (!world::CanCreateHuman(record)) return 0;
    const world::tclovek* human = world::NewHumanObject(record, false);
    // A failed creation gives the same 0 as a missing character, so callers need to test only for
    // a nonzero number.
    return human != nullptr ? human->id : 0;
}

// The common path of the handlers that make a single human; set and class are all that tell them
// apart. An index out of range ends the call before any record is built, and each call starts from
// a fresh record.
int32_t CreateStoredHuman(const std::string& identifier, int32_t k, int32_t set, std::optional<int32_t> humanClass) {
    if (!StoredCharacterInRange(identifier, k, set)) return 0;
    world::thumancreate record = StoreCreationRecord();
    return HumanFromStoredCharacter(record, identifier, k, set, humanClass);
}

// Copies character k into the scripts' human creation parameters.
bool PrepareStoredHuman(const std::string& identifier, int32_t k, int32_t set) {
    // A bad index leaves ScriptGameState.hc as it was. A good one is fetched straight into it,
    // without the side from StoreCreationRecord and without the creation check, because no human
    // is made here.
    if (!StoredCharacterInRange(identifier, k, set)) return false;
    return CurrentScriptHooks().FetchStoredCharacter(identifier, ScriptGameState.hc, k, set);
}

// ---- Handlers

void BuiltinOpenCampaignFile(tvar&, BuiltinArgs&) {}

void BuiltinSaveCampaignFile(tvar&, BuiltinArgs& args) {
    const std::string& name = args.String(0);
    // The name becomes part of a path, so one that is not a plain file name stops here with a
    // runtime error in the calling thread, and nothing is saved.
    if (!IsPlainScriptFileName(name)) {
        ZORL_runtime_error(&args.Caller(), "SaveCampaignFile: bad file name");
        return;
    }
    // The ".." steps out of the mission's folder, so the file is shared by its neighbours: mission
    // folder "M1" and name "save" give Missions\M1\..\save.txt, which is Missions\save.txt.
    CurrentScriptHooks().SaveCampaignStore("Missions\\" + ScriptMission() + "\\..\\" + name + ".txt", ScriptStoreSet,
                                           false);
}

// Takes the first character under the identifier and no other. The script gets 0 both when there
// is none and when the creation is refused.
void BuiltinNewCharacter(tvar& result, BuiltinArgs& args) {
    set_var_int(result, CreateStoredHuman(args.String(0), 1, StartStoreSet, std::nullopt));
}

void BuiltinPrepareNewCharacter(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, PrepareStoredHuman(args.String(0), 1, StartStoreSet));
}

void BuiltinTestVariable(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, CurrentScriptHooks().HasStoredVariable(args.String(0), ScriptStoreSet));
}

void BuiltinTestCharacters(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, CurrentScriptHooks().HasStoredCharacters(args.String(0), ScriptStoreSet));
}

void BuiltinCheckCharacterSet(tvar& result, BuiltinArgs& args) {
    set_var_int(result, CurrentScriptHooks().CountStoredCharacters(args.String(0), ScriptStoreSet));
}

void BuiltinLoadVariable(tvar& result, BuiltinArgs& args) {
    // The hook writes a stored value directly into the result. The second argument is the script's
    // default and is copied only when the fetch reports failure.
    if (!CurrentScriptHooks().FetchStoredVariable(args.String(0), result, ScriptStoreSet))
        copy_var(result, args.Value(1));
}

void BuiltinCreateCharacterSet(tvar& result, BuiltinArgs& args) {
    const std::string& identifier = args.String(0);
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    const int32_t count = CurrentScriptHooks().CountStoredCharacters(identifier, ScriptStoreSet);
    // One record serves the whole loop, unlike CreateStoredHuman with its fresh record per human,
    // so a field that a fetch does not write keeps its value from the character before.
    world::thumancreate record = StoreCreationRecord();
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t number = HumanFromStoredCharacter(record, identifier, k, ScriptStoreSet, std::nullopt);
        // A character that cannot be made is left out rather than listed as 0, so the list may be
        // shorter than the count: five stored with one refused gives four numbers, still in stored
        // order.
        if (number != 0) list_append_int(result, cursor, number);
    }
}

void BuiltinCreateOneCharacterFromSet(tvar& result, BuiltinArgs& args) {
    set_var_int(result, CreateStoredHuman(args.String(0), args.Int(1), ScriptStoreSet, std::nullopt));
}

void BuiltinCreateOneCharacterFromSetWithClass(tvar& result, BuiltinArgs& args) {
    // The class argument always counts as given, so even a 0 from the script replaces the stored
    // class instead of meaning "keep it".
    set_var_int(result, CreateStoredHuman(args.String(0), args.Int(1), ScriptStoreSet, args.Int(2)));
}

void BuiltinCreateCharacter(tvar& result, BuiltinArgs& args) {
    set_var_int(result, CreateStoredHuman(args.String(0), 1, ScriptStoreSet, std::nullopt));
}

void BuiltinCreateCharacterWithClass(tvar& result, BuiltinArgs& args) {
    set_var_int(result, CreateStoredHuman(args.String(0), 1, ScriptStoreSet, args.Int(1)));
}

void BuiltinPrepareOneCharacterFromSet(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, PrepareStoredHuman(args.String(0), args.Int(1), ScriptStoreSet));
}

void BuiltinPrepareCharacter(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, PrepareStoredHuman(args.String(0), 1, ScriptStoreSet));
}

void BuiltinSaveCharacters(tvar& result, BuiltinArgs& args) {
    // The value to save is the script's first argument and the identifier its second; the loading
    // and deleting handlers take the identifier first. SaveVariable shares this order.
    set_var_bool(result, CurrentScriptHooks().StoreCharacters(args.String(1), args.Value(0), ScriptStoreSet));
}

void BuiltinSaveVariable(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, CurrentScriptHooks().StoreVariable(args.String(1), args.Value(0), ScriptStoreSet));
}

void BuiltinDeleteCharacters(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, CurrentScriptHooks().DeleteStoredCharacters(args.String(0), ScriptStoreSet));
}

void BuiltinDeleteVariable(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, CurrentScriptHooks().DeleteStoredVariable(args.String(0), ScriptStoreSet));
}

// ---- Team selection

int32_t TeamPanelOf(bool offered, bool chosen) {
    // Both flags give 3, offered alone 2, chosen alone 4 and neither 5.
    if (offered) return chosen ? TeamPanelChosen : TeamPanelOffered;
    return chosen ? TeamPanelNotOfferedChosen : TeamPanelNeither;
}

void OfferTeamCharacters(const BuiltinArgs& args, int k) {
    ScriptHooks& hooks = CurrentScriptHooks();
    // These flags last from element to element: a negative marker changes them for the numbers
    // that follow, not for those before. The list [12, -3, 15, -2, 18] puts human 12 in panel 2,
    // 15 in panel 3 and 18 in panel 4.
    bool offered = true, chosen = false, marked = false;
    ForEachListArg(args, k, [&](const tvar& element) {
        const int32_t n = var_to_int(element);
        switch (n) {
            case -1: offered = true; return;
            case -2: offered = false; return;
            case -3: chosen = true; return;
            case -4: chosen = false; return;
            case -5: marked = true; return;
            case -6: marked = false; return;
            default: break;
        }
        // A number that names no human, including any negative one that is not a marker, is passed
        // over without an error.
        if (world::As<world::tclovek>(ObjectOfNumber(n)) != nullptr)
            hooks.AddTeamCharacter(TeamPanelOf(offered, chosen), n, chosen, marked);
    });
}

// A number n in 1..21 enables option n; a list [n, a, b] also gives it the values that are present.
void EnableTeamOptions(const BuiltinArgs& args, int k) {
    ScriptHooks& hooks = CurrentScriptHooks();
    ForEachListArg(args, k, [&](const tvar& element) {
        std::optional<int32_t> a, b;
        int32_t n = 0;
        // ListElement counts from 1. [5, 2, 7] enables option 5 with a = 2 and b = 7, while [5]
        // and a plain 5 both enable it with no values; an empty list is skipped.
        if (element.kind == VarKind::List) {
            const tvar* first = ListElement(element.first, 1);
            if (first == nullptr) return;
            n = var_to_int(*first);
            if (const tvar* v = ListElement(element.first, 2)) a = var_to_int(*v);
            if (const tvar* v = ListElement(element.first, 3)) b = var_to_int(*v);
        } else {
            n = var_to_int(element);
        }
        if (n >= 1 && n <= TeamOptionCount) hooks.EnableTeamOption(n, a, b);
    });
}

void BuiltinCharacterSelection(tvar& result, BuiltinArgs& args) {
    ScriptHooks& hooks = CurrentScriptHooks();
    // Clearing must come before the two filling calls, or it would wipe what they add.
    hooks.ClearTeamForm(args.String(0), args.Int(1), args.Int(2));
    OfferTeamCharacters(args, 3);
    EnableTeamOptions(args, 4);
    hooks.RunTeamForm();

    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    // Only the numbers in panel 3 after the run are returned, so the player's changes count and
    // not the script's first proposal.
    for (int32_t unit : hooks.TeamPanel(TeamPanelChosen)) list_append_int(result, cursor, unit);
    // The characters left behind miss the mission; the count does not go below 0.
    for (int32_t panel : {TeamPanelNotOfferedChosen, TeamPanelNeither}) {
        for (int32_t unit : hooks.TeamPanel(panel)) {
            // The panels hold numbers, so each object is looked up again after the form has run,
            // and one that is no longer a human is skipped. Humans still in panel 2 are not
            // visited.
            world::tclovek* human = world::As<world::tclovek>(ObjectOfNumber(unit));
            if (human != nullptr && human->lastMission > 0) --human->lastMission;
        }
    }
}

// ---- Experience reward

std::string RewardFormText(int32_t points) {
    // Dividing by the factor shows the reward before scaling: 12000 points are announced as 400.
    // The "\\n" parts are a backslash and an n in the text, not line breaks.
    return "You gained " + std::to_string(points / RewardFactor) +
           " experience points for each of your characters. \\n"
           "\\n"
           "Select a character and then select skill you want to add experience to. "
           "Even if the skill does not increase (no yellow bar appears), experience isn't lost; it makes next "
           "level-up closer. \\n"
           "When you go through all your characters, click OK.";
}

void BuiltinRewardPeople(tvar&, BuiltinArgs& args) {
    const int32_t mission = world::CurrentMission;
    // Leaves before the voices are silenced or the form is touched, so outside the rewarded
    // missions this call has no effect at all.
    if (mission < 1 || mission > RewardMissions) return;
    const tvar& medals = ScriptGameState.gainedMedals;
    // Only a list can hold medals; a variable of another kind counts as none gained, which still
    // earns the least reward.
    const int32_t gained = medals.kind == VarKind::List ? medals.word : 0;
    const int32_t points = RewardPoints(mission, gained);

    // The characters' voices keep still while the player chooses, and speak again afterwards in any case.
    engine::ExclamationsOff = true;
    ScriptHooks& hooks = CurrentScriptHooks();
    hooks.ClearSkillsForm(RewardFormText(points));
    ForEachListArg(args, 0, [&](const tvar& element) {
        const int32_t n = var_to_int(element);
        if (world::As<world::tclovek>(ObjectOfNumber(n)) != nullptr) hooks.AddSkillsCharacter(n, points);
    });
    hooks.RunSkillsForm();
    // The list is walked a second time because the chosen skills are known only after the form has
    // run. Each human is looked up anew, and a number that appears twice is rewarded at each
    // appearance.
    ForEachListArg(args, 0, [&](const tvar& element) {
        const int32_t n = var_to_int(element);
        world::tclovek* human = world::As<world::tclovek>(ObjectOfNumber(n));
        if (human == nullptr) return;
        // A skill outside 1..4 (a class whose main skill is none of them) spreads a quarter to each of the four.
        world::AddSkillExperienceRaw(*human, hooks.SkillsFormResultOf(n), points);
    });
    engine::ExclamationsOff = false;
}

// The number is what binds a script call to its handler; the order of the rows has no effect.
constexpr struct {
    int32_t id;
    BuiltinHandler handler;
} CampaignHandlers[] = {
    {23, BuiltinOpenCampaignFile},
    {24, BuiltinSaveCampaignFile},
    {25, BuiltinNewCharacter},
    {26, BuiltinPrepareNewCharacter},
    {27, BuiltinTestVariable},
    {28, BuiltinTestCharacters},
    {29, BuiltinCheckCharacterSet},
    {30, BuiltinLoadVariable},
    {31, BuiltinCreateCharacterSet},
    {32, BuiltinCreateOneCharacterFromSet},
    {33, BuiltinCreateOneCharacterFromSetWithClass},
    {34, BuiltinCreateCharacter},
    {35, BuiltinCreateCharacterWithClass},
    {36, BuiltinPrepareOneCharacterFromSet},
    {37, BuiltinPrepareCharacter},
    {38, BuiltinSaveCharacters},
    {39, BuiltinSaveVariable},
    {40, BuiltinDeleteCharacters},
    {41, BuiltinDeleteVariable},
    {42, BuiltinCharacterSelection},
    {43, BuiltinRewardPeople},
};

}  // namespace

int32_t RewardPoints(int32_t mission, int32_t medals) {
    if (mission < 1 || mission > RewardMissions) return 0;
    const int32_t g = std::clamp(medals, 0, 3);
    const auto m = static_cast<size_t>(mission) - 1;
    // Multiplying before the integer division makes three medals give exactly the most. Mission 3
    // with one medal: 1 x (1100 - 600) / 3 = 166, plus 600 is 766, times 30 is 22980.
    return (g * (RewardMost[m] - RewardLeast[m]) / 3 + RewardLeast[m]) * RewardFactor;
}

void InstallCampaignBuiltins() {
    for (const auto& entry : CampaignHandlers) SetBuiltinHandler(entry.id, entry.handler);
}

}  // namespace zorl
