/*
 * Carries out script calls that reach outside the simulation: map change, program exit, display
 * gamma, sound, exclamation switches, multiplayer scores and the script log.
 * InstallInterfaceBuiltins binds each handler to a number; a handler reads its arguments by
 * position from BuiltinArgs and writes `result` only when it has a value to give. Calls to the
 * outside go through CurrentScriptHooks(), while the map change, settings and scores rest in the
 * globals defined first. File names given by a script pass IsPlainScriptFileName before they
 * become part of a path.
 */
#include "script/builtins_interface.h"

#include "core/data_setup.h"
#include "core/path_services.h"
#include "engine/exclamation_switches.h"
#include "script/compile_mission.h"
#include "script/game_builtins.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_hooks.h"
#include "world/game_state.h"

namespace zorl {

std::array<int32_t, MultiplayerScoreSides> MultiplayerScores{};
std::array<int32_t, MultiplayerSettingCount> MultiplayerSettings{};
// Meaningful only together with a true ChangeMapRequested: BuiltinChangeMap writes the name first
// and the flag after it, and a refused name touches neither.
std::string PendingMapChange;
bool ChangeMapRequested = false;

namespace {

// Writes one value that is not a list; DebugLogText hands it to AppendValueText, which deals with
// the lists around it.
void AppendDebugLogScalar(std::string& out, const tvar& v) {
    switch (v.kind) {
        case VarKind::Empty: out += "---"; break;
        case VarKind::Integer: out += std::to_string(v.word); break;
        case VarKind::Real: out += RealToText(v.real); break;
        case VarKind::String:
            out += '"';
            // Copied by count, so zero bytes inside the string are kept. Null `bytes` must come
            // with length 0, since the empty literal has no characters to give.
            out.append(v.str->bytes != nullptr ? v.str->bytes : "", static_cast<size_t>(v.str->length));
            out += '"';
            break;
        case VarKind::Reference:
            out += ReferenceScopeWord(v.scope);
            out += ' ';
            out += std::to_string(v.word);
            break;
        default: out += "???"; break;
    }
}

// ---- The program around the game

void BuiltinChangeMap(tvar&, BuiltinArgs& args) {
    const std::string& map = args.String(1);
    const bool inCampaign = map.starts_with('%');
    const std::string name = inCampaign ? map.substr(1) : map;
    // Tested after the '%' is taken off, so the script's part is a bare name and a folder can come
    // only from the running mission.
    if (!IsPlainScriptFileName(name)) {
        ZORL_runtime_error(&args.Caller(), "ChangeMap: bad file name");
        return;
    }
    // With "North\M1" running, "%M2" becomes "North\M2", while "M2" stays "M2".
    PendingMapChange = (inCampaign ? CampaignMissionFolder() : std::string()) + name;
    ChangeMapRequested = true;
    // The campaign store is saved at once, whereas the change itself waits until the flag is acted
    // on.
    CurrentScriptHooks().SaveCampaignStore(TemporaryCampaignStorePath(), 0, true);
}

void BuiltinExitGame(tvar&, BuiltinArgs&) {
    CurrentScriptHooks().CloseMainWindow();
}

void BuiltinMultiplayerCRC(tvar&, BuiltinArgs&) {}

void BuiltinGetGraphicsGamma(tvar& result, BuiltinArgs&) {
    set_var_int(result, CurrentScriptHooks().StoredGamma());
}

void BuiltinSetGraphicsGamma(tvar&, BuiltinArgs& args) {
    ScriptHooks& hooks = CurrentScriptHooks();
    // The ramp takes brightness and gamma together, so the stored brightness is passed along to
    // keep it as it is.
    hooks.SetGammaRamp(hooks.StoredBrightness(), args.Int(0));
}

void BuiltinGetGraphicsBrightness(tvar& result, BuiltinArgs&) {
    set_var_int(result, CurrentScriptHooks().StoredBrightness());
}

void BuiltinSetGraphicsBrightness(tvar&, BuiltinArgs& args) {
    ScriptHooks& hooks = CurrentScriptHooks();
    hooks.SetGammaRamp(args.Int(0), hooks.StoredGamma());
}

// ---- Sound and music

// The sound is not positioned: x and y are not used.
void BuiltinPlaySoundXY(tvar&, BuiltinArgs& args) {
    const std::string& name = args.String(2);
    if (!IsPlainScriptFileName(name)) {
        ZORL_runtime_error(&args.Caller(), "PlaySoundXY: bad file name");
        return;
    }
    // The extension is added after the name check: a script passes "bang" to play "bang.wav".
    CurrentScriptHooks().PlaySoundFile(name + ".wav");
}

// Shared by the five withdrawn music handlers, which do nothing except report a fault under their
// own name.
void ReportObsoleteMusic(BuiltinArgs& args, std::string_view name) {
    ZORL_runtime_error(&args.Caller(), std::string(name) + ": obsolete ZORL function not supported.");
}
void BuiltinStopMusic(tvar&, BuiltinArgs& args) {
    ReportObsoleteMusic(args, "StopMusic");
}
void BuiltinPlayMusic(tvar&, BuiltinArgs& args) {
    ReportObsoleteMusic(args, "PlayMusic");
}
void BuiltinPlayMusicNoLoop(tvar&, BuiltinArgs& args) {
    ReportObsoleteMusic(args, "PlayMusicNoLoop");
}
void BuiltinAddMusic(tvar&, BuiltinArgs& args) {
    ReportObsoleteMusic(args, "AddMusic");
}
void BuiltinInsertMusic(tvar&, BuiltinArgs& args) {
    ReportObsoleteMusic(args, "InsertMusic");
}

void BuiltinMusicIsPlaying(tvar& result, BuiltinArgs&) {
    set_var_bool(result, CurrentScriptHooks().IsMusicPlaying());
}

// ---- Exclamations

void BuiltinEnableExclamations(tvar&, BuiltinArgs&) {
    engine::ExclamationsOff = false;
}
void BuiltinDisableExclamations(tvar&, BuiltinArgs&) {
    // This switch is stored as "off" and the video one as "on", so the two pairs of handlers
    // assign opposite values.
    engine::ExclamationsOff = true;
}
void BuiltinEnableVideoExclamations(tvar&, BuiltinArgs&) {
    engine::VideoExclamations = true;
}
void BuiltinDisableVideoExclamations(tvar&, BuiltinArgs&) {
    engine::VideoExclamations = false;
}

// ---- Multiplayer and the scripts' own event

void BuiltinGetMultiplayerSetting(tvar& result, BuiltinArgs& args) {
    const int32_t n = args.Int(0);
    // Setting numbers index the array directly, from 0. A number outside it reads as 0, which a
    // script cannot tell from a setting that is 0.
    const bool inRange = n >= 0 && n < MultiplayerSettingCount;
    set_var_int(result, inRange ? MultiplayerSettings[static_cast<size_t>(n)] : 0);
}

void BuiltinRaiseZorlEvent(tvar&, BuiltinArgs& args) {
    ZORL_raise_event1(ZorlEventNumber, args.Int(0));
}

// Guards the `side - 1` index of the score handlers: side 8 reaches the last element, 7, while 0
// and 9 are refused.
bool IsScoreSide(int32_t side) {
    return side >= 1 && side <= MultiplayerScoreSides;
}

void BuiltinSetMultiScore(tvar&, BuiltinArgs& args) {
    const int32_t side = args.Int(0);
    if (IsScoreSide(side)) MultiplayerScores[static_cast<size_t>(side) - 1] = args.Int(1);
}

void BuiltinGetMultiScore(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(0);
    // For a side outside 1..8 `result` is left as it was handed in.
    if (IsScoreSide(side)) set_var_int(result, MultiplayerScores[static_cast<size_t>(side) - 1]);
}

void BuiltinResetMultiScore(tvar&, BuiltinArgs&) {
    MultiplayerScores.fill(0);
}

}  // namespace

bool IsPlainScriptFileName(std::string_view name) {
    // Both kinds of slash are refused whatever IsSafeDataName makes of them, which keeps the name
    // to a single component.
    return core::IsSafeDataName(name) && name.find_first_of("\\/") == std::string_view::npos;
}

std::string CampaignMissionFolder() {
    const std::string& mission = ScriptMission();
    const size_t last = mission.find_last_of("\\/");
    // The separator stays on, so a name can be appended directly: in "North\M1" it is at 5 and six
    // characters are kept, "North\".
    return last == std::string::npos ? std::string() : mission.substr(0, last + 1);
}

std::string TemporaryCampaignStorePath() {
    // No separator is put before the profile name, so UserProfileFolder() has to end with one.
    return core::UserProfileFolder() + world::GetProfileName() + "\\TempSaves\\tmp.txt";
}

std::string DebugLogText(const tvar& v) {
    std::string out;
    AppendValueText(out, v, AppendDebugLogScalar);
    return out;
}

void BuiltinDebugLog(tvar&, BuiltinArgs& args) {
    WriteScriptLogLine(DebugLogText(args.Value(0)));
}

void BuiltinDebugLogAll(tvar&, BuiltinArgs&) {}

// The pairing of number and handler is held here alone; a changed number would bind a script's
// call to a different handler.
void InstallInterfaceBuiltins() {
    SetBuiltinHandler(340, BuiltinChangeMap);
    SetBuiltinHandler(341, BuiltinExitGame);
    SetBuiltinHandler(DebugLogBuiltinId, BuiltinDebugLog);
    SetBuiltinHandler(DebugLogAllBuiltinId, BuiltinDebugLogAll);
    SetBuiltinHandler(361, BuiltinMultiplayerCRC);
    SetBuiltinHandler(362, BuiltinGetGraphicsGamma);
    SetBuiltinHandler(363, BuiltinSetGraphicsGamma);
    SetBuiltinHandler(364, BuiltinGetGraphicsBrightness);
    SetBuiltinHandler(365, BuiltinSetGraphicsBrightness);
    SetBuiltinHandler(366, BuiltinPlaySoundXY);
    SetBuiltinHandler(367, BuiltinStopMusic);
    SetBuiltinHandler(368, BuiltinPlayMusic);
    SetBuiltinHandler(369, BuiltinPlayMusicNoLoop);
    SetBuiltinHandler(370, BuiltinAddMusic);
    SetBuiltinHandler(371, BuiltinInsertMusic);
    SetBuiltinHandler(372, BuiltinMusicIsPlaying);
    SetBuiltinHandler(426, BuiltinGetMultiplayerSetting);
    SetBuiltinHandler(427, BuiltinRaiseZorlEvent);
    SetBuiltinHandler(473, BuiltinEnableExclamations);
    SetBuiltinHandler(474, BuiltinDisableExclamations);
    SetBuiltinHandler(498, BuiltinEnableVideoExclamations);
    SetBuiltinHandler(499, BuiltinDisableVideoExclamations);
    SetBuiltinHandler(506, BuiltinSetMultiScore);
    SetBuiltinHandler(507, BuiltinGetMultiScore);
    SetBuiltinHandler(508, BuiltinResetMultiScore);
}

}  // namespace zorl
