/*
 * Lets scripts read and write game state as named, numbered variables. A sorted index turns a name
 * into a number, and that number selects a case in one switch for reading and another for writing,
 * where game fields are converted to and from script values. Every read fills the same shared
 * value, so a result lasts only until the next read, while a write first has to pass the read-only
 * check. Two hooks connect other code: one supplies the end-of-mission value, the other is told
 * when the player's side changes.
 */
#include "script/game_variables.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/random_streams.h"
#include "engine/music_cells.h"
#include "platform/text.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "world/game_state.h"
#include "world/ground_memory.h"
#include "world/object_table.h"
#include "world/side_options.h"
#include "world/sight.h"
#include "world/world_hooks.h"

namespace zorl {

namespace {

// The variable's number is its row's position plus one, and both switches below use these numbers
// as literal case labels. A row put in the middle therefore means renumbering every later case in
// both; a row added at the end leaves the others alone.
struct GameVariableRow {
    std::string_view name;
    // Tested before a write reaches `WriteGameVariable`, and used to pick the numbers that
    // `WritableGameVariables` lists. The rows marked false are exactly those that have a case in
    // the writing switch, and the two should be changed together.
    bool readOnly;
};

// By number, from 1.
constexpr GameVariableRow GameVariableRows[] = {
    {"tick", false},                         // 1
    {"your_side", false},                    // 2
    {"all_units", true},                     // 3
    {"multiplayer", true},                   // 4
    {"multi_players", true},                 // 5
    {"mp_game_type", true},                  // 6
    {"mp_player_side", true},                // 7
    {"mp_player_team", true},                // 8
    {"mp_people", true},                     // 9
    {"mp_names", true},                      // 10
    {"mp_nations", true},                    // 11
    {"mp_teams", true},                      // 12
    {"mp_selectmsg", false},                 // 13
    {"mp_with_score", false},                // 14
    {"mp_sides_teams", true},                // 15
    {"mp_sides_nations", true},              // 16
    {"mp_sides_positions", true},            // 17
    {"mp_sides_players_counts", true},       // 18
    {"mp_sides_players_names", true},        // 19
    {"uc_side", false},                      // 20
    {"uc_nation", false},                    // 21
    {"uc_x", false},                         // 22
    {"uc_y", false},                         // 23
    {"uc_direction", false},                 // 24
    {"uc_placed", false},                    // 25
    {"hc_name", false},                      // 26
    {"hc_sex", false},                       // 27
    {"hc_class", false},                     // 28
    {"hc_attr", false},                      // 29
    {"hc_basic_skills", false},              // 30
    {"hc_skills", false},                    // 31
    {"hc_importance", false},                // 32
    {"hc_gallery", false},                   // 33
    {"hc_face_number", false},               // 34
    {"hc_agressivity", false},               // 35
    {"hc_last_mission", false},              // 36
    {"vc_chassis", false},                   // 37
    {"vc_control", false},                   // 38
    {"vc_engine", false},                    // 39
    {"vc_weapon", false},                    // 40
    {"vc_fuel_battery", false},              // 41
    {"bc_type", false},                      // 42
    {"bc_level", false},                     // 43
    {"bc_kind1", false},                     // 44
    {"bc_kind2", false},                     // 45
    {"bc_tread", false},                     // 46
    {"display_strings", false},              // 47
    {"debug_strings", false},                // 48
    {"com_queue", false},                    // 49
    {"disable_prediction", false},           // 50
    {"enable_human_prediction", false},      // 51
    {"ingame_video", false},                 // 52
    {"hide_interface_automaticaly", false},  // 53
    {"interface_hidden", false},             // 54
    {"stop_action", false},                  // 55
    {"stop_talking", false},                 // 56
    {"end_the_mission_allowed", false},      // 57
    {"stored_tick", false},                  // 58
    {"dialogue_skipped", false},             // 59
    {"mission_result", false},               // 60
    {"gained_medals", false},                // 61
    {"missing_medals", false},               // 62
    {"end_of_mission", true},                // 63
    {"max_undisplayed_ticks", false},        // 64
    {"game_speed", false},                   // 65
    {"ZORL_randseed", false},                // 66
    {"difficulty", false},                   // 67
    {"mission_name", true},                  // 68
    {"campaign_id", true},                   // 69
    {"mission_number", true},                // 70
    {"music_nat", false},                    // 71
    {"music_class", false},                  // 72
    {"holdfreemode", true},                  // 73
    {"autoenemy", false},                    // 74
    {"godmode", false},                      // 75
};
// Checks the count only. A new row also needs a case in `ReadGameVariable` and, when it is
// writable, one in `WriteGameVariable`.
static_assert(std::size(GameVariableRows) == GameVariableCount, "one row per game variable");

// Numbers sorted by name, letter case ignored.
const std::vector<int32_t>& GameVariableNameIndex() {
    // Built once, at the first call. The numbers are sorted and the rows stay where they are,
    // because a row's position is its number.
    static const std::vector<int32_t> index = [] {
        std::vector<int32_t> made;
        for (int32_t n = 1; n <= GameVariableCount; ++n) made.push_back(n);
        // Orders the numbers by the names behind them. `ZORL_find_game_var` searches with the same
        // comparison, and the two have to stay alike for its binary search to work.
        std::sort(made.begin(), made.end(), [](int32_t a, int32_t b) {
            return platform::CompareFolded(GameVariableRows[a - 1].name, GameVariableRows[b - 1].name) < 0;
        });
        return made;
    }();
    return index;
}

const std::vector<int32_t>& WritableGameVariableNumbers() {
    // Comes out in ascending order, beginning 1, 2, 13, 14, 20, and holds 55 of the 75 numbers.
    // Being static, it can be handed out as a span that stays valid.
    static const std::vector<int32_t> numbers = [] {
        std::vector<int32_t> made;
        for (int32_t n = 1; n <= GameVariableCount; ++n) {
            if (!GameVariableRows[n - 1].readOnly) made.push_back(n);
        }
        return made;
    }();
    return numbers;
}

// While this is not set, end_of_mission reads as 0.
EndOfMissionHook endOfMissionHook;
// Called by `WritePlayerSide` only when the side really changes.
PlayerSideChangedHook playerSideChangedHook;

// The value every read fills.
tvar gameVarValue{};

// Element k (from 1) of a value taken as a list: a list's element, any other value but the empty one its own first
// element; 0 past the end.
int32_t ListElementInt(const tvar& v, int32_t k) {
    if (v.kind == VarKind::Empty) return 0;
    // A single value counts as a list of one: writing 5 to a list variable gives 5 for its first
    // element and 0 for the others.
    if (v.kind != VarKind::List) return k == 1 ? var_to_int(v) : 0;
    const ListNode* node = v.first;
    // Follows k - 1 links and stops early at the end of a short list. For k = 3 in a list of two,
    // the first step reaches the second node, the next gives null, and the result is 0.
    for (int32_t i = 1; i < k && node != nullptr; ++i) node = node->next;
    return node != nullptr ? var_to_int(node->value) : 0;
}

template <class Array>
void SetIntList(tvar& out, const Array& values) {
    set_var_empty_list(out);
    // Starts as null for a new list and is then passed to each append of that same list.
    ListNode* cursor = nullptr;
    for (const auto& value : values) list_append_int(out, cursor, static_cast<int32_t>(value));
}

// The sides 1..8 each through `field`.
template <class Field>
void SetSideList(tvar& out, Field field) {
    std::array<int32_t, 8> values{};
    // Side s goes into slot s - 1, so that side 1 becomes the first element of the script's list.
    // Entry 0 of the setup is not read.
    for (int32_t s = 1; s <= 8; ++s) values[static_cast<size_t>(s) - 1] = field(world::MultiplayerSetup.sides[s]);
    SetIntList(out, values);
}

void SetString(tvar& out, const std::string& text) {
    set_var_string(out, new_str_rec(text));
}

// Builds a new list of ids at every read, in the order of the object table. Objects that are in
// the table but not placed are left out.
void ReadAllUnits(tvar& out) {
    set_var_empty_list(out);
    ListNode* cursor = nullptr;
    for (const world::tmapobject& object : world::TableObjects()) {
        if (object.placed) list_append_int(out, cursor, object.id);
    }
}

// Counts sides, not persons: each side adds 1 at most, so players on sides 1, 3 and 4 give 3.
int32_t SidesWithPlayers() {
    int32_t count = 0;
    for (int32_t s = 1; s <= 8; ++s) {
        if (world::SidePlayerTable[s] != world::NoPlayer) ++count;
    }
    return count;
}

void ReadPlayerNations(tvar& out) {
    set_var_empty_list(out);
    ListNode* cursor = nullptr;
    // The count is used as the limit for indexing `playerNations`, so it is held within that
    // range: a negative count gives an empty list, and one that is too large stops at
    // `MaxPlayers`. Players are numbered from 0 here, unlike sides.
    const int32_t count = std::clamp(world::PlayerTable.count, 0, world::MaxPlayers);
    for (int32_t p = 0; p < count; ++p) list_append_int(out, cursor, world::MultiplayerSetup.playerNations[p]);
}

void ReadTeams(tvar& out) {
    set_var_empty_list(out);
    ListNode* cursor = nullptr;
    for (const std::vector<int32_t>& sides : world::MultiplayerSetup.teamSides) {
        // Teams without sides are skipped, so an element's position is not a team number: if only
        // two teams have sides, the list has two elements, whichever teams they are.
        if (sides.empty()) continue;
        ScopedVar team;
        SetIntList(team.v, sides);
        list_append_var(out, cursor, team.v);
    }
}

// Adds one string for each of the 8 sides without skipping any, so element s always belongs to
// side s.
void ReadSideNames(tvar& out) {
    set_var_empty_list(out);
    ListNode* cursor = nullptr;
    for (int32_t s = 1; s <= 8; ++s) {
        ScopedVar name;
        SetString(name.v, world::SidePlayerNames(s));
        list_append_var(out, cursor, name.v);
    }
}

// Scripts see the total level, while `hc.skills` holds only the part above the basic skill: a
// basic skill of 3 with 2 on top reads as 5. `WriteSkills` does the reverse, and the two have to
// change together.
void ReadSkills(tvar& out) {
    const world::thumancreate& hc = ScriptGameState.hc;
    std::array<int32_t, 4> levels{};
    for (int32_t k = 1; k <= 4; ++k) levels[static_cast<size_t>(k) - 1] = hc.baseSkills[k] + hc.skills[k];
    SetIntList(out, levels);
}

bool HoldFreeMode() {
    const int32_t side = world::PlayerSide;
    // The bound is tested first, so a side above 8 gives false without indexing the table.
    return side <= 8 && world::SideHoldMode[side] != 0;
}

void ReadGameVariable(int32_t number, tvar& out) {
    ScriptGameStateRecord& s = ScriptGameState;
    const world::MultiplayerSetupState& mp = world::MultiplayerSetup;
    switch (number) {
        case 1: set_var_int(out, ScriptClock()); break;
        case 2: set_var_int(out, world::PlayerSide); break;
        case 3: ReadAllUnits(out); break;
        case 4: set_var_bool(out, world::MultiplayerGame); break;
        case 5: set_var_int(out, SidesWithPlayers()); break;
        case 6: set_var_int(out, mp.gameType); break;
        case 7: set_var_int(out, mp.localSide); break;
        case 8: set_var_int(out, mp.localTeam); break;
        case 9: set_var_int(out, mp.people); break;
        case 11: ReadPlayerNations(out); break;
        case 12: ReadTeams(out); break;
        case 13: set_var_bool(out, s.mpSelectMsg); break;
        case 14: set_var_bool(out, s.mpWithScore); break;
        case 15: SetSideList(out, [](const world::MultiplayerSideSetup& side) { return side.team; }); break;
        case 16: SetSideList(out, [](const world::MultiplayerSideSetup& side) { return side.nation; }); break;
        case 17: SetSideList(out, [](const world::MultiplayerSideSetup& side) { return side.position; }); break;
        case 18: SetSideList(out, [](const world::MultiplayerSideSetup& side) { return side.playerCount; }); break;
        case 19: ReadSideNames(out); break;
        case 20: set_var_int(out, s.uc.side); break;
        case 21: set_var_int(out, s.uc.nation); break;
        case 22: set_var_int(out, s.uc.x); break;
        case 23: set_var_int(out, s.uc.y); break;
        case 24: set_var_int(out, s.uc.dir); break;
        case 25: set_var_bool(out, s.uc.placed); break;
        case 26: SetString(out, s.hc.name); break;
        case 27: set_var_int(out, s.hc.gender); break;
        case 28: set_var_int(out, s.hc.humanClass); break;
        case 29: SetIntList(out, s.hc.attributes); break;
        case 30: SetIntList(out, s.hc.baseSkills); break;
        case 31: ReadSkills(out); break;
        case 32: set_var_int(out, s.hc.importance); break;
        case 33: SetString(out, s.hc.galleryName); break;
        case 34: set_var_int(out, s.hc.faceIndex); break;
        case 35: set_var_int(out, s.hc.aggressivity); break;
        case 36: set_var_int(out, s.hc.lastMission); break;
        case 37: set_var_int(out, s.vc.chassis); break;
        case 38: set_var_int(out, s.vc.control); break;
        case 39: set_var_int(out, s.vc.engine); break;
        case 40: set_var_int(out, s.vc.weapon); break;
        case 41: set_var_int(out, s.vc.energyStore); break;
        case 42: set_var_int(out, s.bc.buildingType); break;
        case 43: set_var_int(out, s.bc.level); break;
        case 44: set_var_int(out, s.bc.labPartA); break;
        case 45: set_var_int(out, s.bc.labPartB); break;
        case 46: set_var_bool(out, s.bcTread); break;
        // This one, debug_strings, mission_result and the two medal variables are stored as script
        // values, so they are copied whole with no conversion to a fixed type.
        case 47: copy_var(out, s.displayStrings); break;
        case 48: copy_var(out, s.debugStrings); break;
        case 49: set_var_bool(out, s.appendOrders); break;
        // The field says enabled and the variable says disable, so the value is negated here and
        // again when it is written.
        case 50: set_var_bool(out, !s.predictionEnabled); break;
        case 51: set_var_bool(out, s.humanPrediction); break;
        case 52: set_var_bool(out, s.inGameVideo); break;
        case 53: set_var_bool(out, s.hideInterfaceAutomatically); break;
        case 54: set_var_bool(out, s.interfaceHidden); break;
        case 55: set_var_bool(out, world::WorldFrozen); break;
        case 56: set_var_bool(out, s.stopTalking); break;
        case 57: set_var_bool(out, s.endTheMissionAllowed); break;
        case 58: set_var_int(out, s.storedTick); break;
        case 59: set_var_bool(out, s.dialogueSkipped); break;
        case 60: copy_var(out, s.missionResult); break;
        case 61: copy_var(out, s.gainedMedals); break;
        case 62: copy_var(out, s.missingMedals); break;
        case 63: set_var_int(out, endOfMissionHook ? endOfMissionHook() : 0); break;
        case 64: set_var_int(out, s.maxUndisplayedTicks); break;
        case 65: set_var_int(out, world::GameSpeedIndex); break;
        // The seed is unsigned and the script value signed, so a seed of 4294967295 reads as -1.
        // Writing -1 back gives the same seed, so a script can save and restore it without loss.
        case 66: set_var_int(out, static_cast<int32_t>(core::RandomStreamSeed(14))); break;
        case 67: set_var_int(out, s.difficulty); break;
        case 71: set_var_int(out, engine::MusicNation); break;
        case 72: set_var_int(out, engine::MusicClass); break;
        case 73: set_var_bool(out, HoldFreeMode()); break;
        case 74: set_var_bool(out, world::HostileOnAttack); break;
        case 75: set_var_bool(out, world::GodMode); break;
        // `out` is the shared value, which still holds what the previous read left there, so it
        // has to be cleared even when there is nothing to read.
        default: finalize_var(out); break;  // 10, 68, 69, 70: no reading
    }
}

void WriteTick(int32_t value) {
    // The world's own tick is left alone; only the difference is stored. Setting tick to 100 when
    // the world is at 250 stores -150. The subtraction is done unsigned because it then wraps
    // round, where signed overflow would be undefined.
    ScriptClockOffset = static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(world::CurrentTick));
}

void WritePlayerSide(int32_t side) {
    // Writing the side already in force does nothing, which spares the full redraw and keeps the
    // player's selection. The range is checked on the full integer before it is narrowed, since
    // 257 would otherwise turn into side 1.
    if (side < 0 || side > 8 || side == world::PlayerSide) return;
    world::PlayerSide = static_cast<uint8_t>(side);
    // A player with a side views through its team; one watching without a side keeps the view it had.
    if (side != 0) world::ViewingSide = static_cast<uint8_t>(world::SideTeam[side]);
    // Runs after the player's side and the viewing side have been set, so a hook that reads them
    // gets the new values, and before the redraw and selection steps below.
    if (playerSideChangedHook) playerSideChangedHook();
    world::MarkAllHexesForRedraw();
    world::RememberAllGround();
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    hooks.ClearFogObjects();
    hooks.ClearSelection();
    world::GameScreenRefreshRequest = true;
}

template <class Array>
void WriteIntList(Array& target, const tvar& v) {
    // The arrays carry their own first index, which need not be 0, while list elements count from
    // 1; k - first + 1 matches them up. Every slot is written, so a list shorter than the array
    // sets the remaining slots to 0.
    for (int32_t k = Array::first; k <= Array::last; ++k) target[k] = ListElementInt(v, k - Array::first + 1);
}

void WriteSkills(const tvar& v) {
    world::thumancreate& hc = ScriptGameState.hc;
    // Stores what the given total adds to the basic skill, never less than 0. With a basic skill
    // of 3, a total of 5 stores 2, and a total of 2 stores 0 and then reads back as 3. The basic
    // skills must be written first: changing them afterwards leaves the stored part as it is and
    // so shifts the total.
    for (int32_t k = 1; k <= 4; ++k) hc.skills[k] = std::max(ListElementInt(v, k) - hc.baseSkills[k], 0);
}

template <class T>
T Narrow(const tvar& v) {
    // Narrowing to an unsigned byte keeps the low eight bits: 300 becomes 44.
    return static_cast<T>(var_to_int(v));
}

void WriteGameVariable(int32_t number, const tvar& v) {
    ScriptGameStateRecord& s = ScriptGameState;
    // Converted once here for all the on/off cases; the other cases ignore it and convert `v` in
    // their own way.
    const bool flag = var_to_bool(v);
    switch (number) {
        case 1: WriteTick(var_to_int(v)); break;
        case 2: WritePlayerSide(var_to_int(v)); break;
        case 13: s.mpSelectMsg = flag; break;
        case 14: s.mpWithScore = flag; break;
        case 20: s.uc.side = Narrow<uint8_t>(v); break;
        case 21: s.uc.nation = Narrow<uint8_t>(v); break;
        case 22: s.uc.x = var_to_int(v); break;
        case 23: s.uc.y = var_to_int(v); break;
        case 24: s.uc.dir = Narrow<uint8_t>(v); break;
        case 25: s.uc.placed = flag; break;
        case 26: s.hc.name = var_to_string(v); break;
        case 27: s.hc.gender = Narrow<uint8_t>(v); break;
        case 28: s.hc.humanClass = Narrow<uint8_t>(v); break;
        case 29: WriteIntList(s.hc.attributes, v); break;
        case 30: WriteIntList(s.hc.baseSkills, v); break;
        case 31: WriteSkills(v); break;
        case 32: s.hc.importance = Narrow<uint8_t>(v); break;
        case 33: s.hc.galleryName = var_to_string(v); break;
        case 34: s.hc.faceIndex = var_to_int(v); break;
        case 35: s.hc.aggressivity = var_to_int(v); break;
        case 36: s.hc.lastMission = var_to_int(v); break;
        case 37: s.vc.chassis = var_to_int(v); break;
        case 38: s.vc.control = var_to_int(v); break;
        case 39: s.vc.engine = var_to_int(v); break;
        case 40: s.vc.weapon = var_to_int(v); break;
        case 41: s.vc.energyStore = var_to_int(v); break;
        case 42: s.bc.buildingType = var_to_int(v); break;
        case 43: s.bc.level = Narrow<uint8_t>(v); break;
        case 44: s.bc.labPartA = Narrow<uint8_t>(v); break;
        case 45: s.bc.labPartB = Narrow<uint8_t>(v); break;
        case 46: s.bcTread = flag; break;
        case 47: copy_var(s.displayStrings, v); break;
        case 48: copy_var(s.debugStrings, v); break;
        case 49: s.appendOrders = flag; break;
        case 50: s.predictionEnabled = !flag; break;
        case 51: s.humanPrediction = flag; break;
        case 52: s.inGameVideo = flag; break;
        case 53: s.hideInterfaceAutomatically = flag; break;
        case 54: s.interfaceHidden = flag; break;
        case 55: world::WorldFrozen = flag; break;
        case 56: s.stopTalking = flag; break;
        case 57: s.endTheMissionAllowed = flag; break;
        case 58: s.storedTick = var_to_int(v); break;
        case 59: s.dialogueSkipped = flag; break;
        case 60: copy_var(s.missionResult, v); break;
        case 61: copy_var(s.gainedMedals, v); break;
        case 62: copy_var(s.missingMedals, v); break;
        case 64: s.maxUndisplayedTicks = var_to_int(v); break;
        case 65: world::GameSpeedIndex = var_to_int(v); break;
        case 66: core::SetRandomStreamSeed(14, static_cast<uint32_t>(var_to_int(v))); break;
        // Goes through a function where its neighbours assign directly, though reading takes
        // `s.difficulty` as it stands.
        case 67: SetDifficulty(var_to_int(v)); break;
        case 71: engine::MusicNation = Narrow<int16_t>(v); break;
        case 72: engine::MusicClass = Narrow<int16_t>(v); break;
        case 74: world::HostileOnAttack = flag; break;
        case 75: world::GodMode = flag; break;
        // Read-only numbers and those outside 1..75 would end here, but `ZORL_set_game_var` turns
        // them away before the call.
        default: break;
    }
}

// Offers the functions below through the interface the interpreter uses. It has no state of its
// own, so its `Get` returns the same shared value as `ZORL_get_game_var`, and its `Set` ignores
// read-only variables in the same way.
class GameVariableTableOfTheGame : public GameVariableTable {
public:
    int32_t Count() const override { return GameVariableCount; }
    const tvar& Get(int32_t number) override { return ZORL_get_game_var(number); }
    void Set(int32_t number, const tvar& value) override { ZORL_set_game_var(number, value); }
};

GameVariableTableOfTheGame gameVariableTable;

}  // namespace

bool ZORL_find_game_var(std::string_view name, int32_t& number) {
    const std::vector<int32_t>& index = GameVariableNameIndex();
    auto it = std::lower_bound(index.begin(), index.end(), name, [](int32_t n, std::string_view key) {
        return platform::CompareFolded(GameVariableRows[n - 1].name, key) < 0;
    });
    // The search gives the first name not below the key, so "hc" stops at hc_agressivity and is
    // rejected here. The end is tested first because it cannot be dereferenced. On false, `number`
    // is left unchanged.
    if (it == index.end() || platform::CompareFolded(GameVariableRows[*it - 1].name, name) != 0) return false;
    number = *it;
    return true;
}

// A number outside 1..75 gives an empty view. Any other result points at a literal and stays
// valid.
std::string_view GameVariableName(int32_t number) {
    return number >= 1 && number <= GameVariableCount ? GameVariableRows[number - 1].name : std::string_view{};
}

// Each call overwrites the value that earlier references point to, so a caller that needs two
// variables at once has to copy the first before reading the second.
const tvar& ZORL_get_game_var(int32_t number) {
    ReadGameVariable(number, gameVarValue);
    return gameVarValue;
}

// A refused write is dropped without any report; a caller that wants to tell the script about it
// must ask `ZORL_game_var_read_only` itself.
void ZORL_set_game_var(int32_t number, const tvar& value) {
    if (ZORL_game_var_read_only(number)) return;
    WriteGameVariable(number, value);
}

// Numbers without a row count as read-only, so this one test also protects the writer from bad
// numbers. The range tests come first and keep the row from being indexed when they fail.
bool ZORL_game_var_read_only(int32_t number) {
    return number < 1 || number > GameVariableCount || GameVariableRows[number - 1].readOnly;
}

std::span<const int32_t> WritableGameVariables() {
    return WritableGameVariableNumbers();
}

// Only returns the table; the interpreter uses it once it has been passed to
// `SetGameVariableTable`.
GameVariableTable& GameVariables() {
    return gameVariableTable;
}

// Returns the hook that was set before, so that a caller can put it back when it is done.
EndOfMissionHook SetEndOfMissionHook(EndOfMissionHook hook) {
    return std::exchange(endOfMissionHook, std::move(hook));
}

PlayerSideChangedHook SetPlayerSideChangedHook(PlayerSideChangedHook hook) {
    return std::exchange(playerSideChangedHook, std::move(hook));
}

}  // namespace zorl
