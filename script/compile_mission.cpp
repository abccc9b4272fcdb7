/*
 * Drives the way from a mission's script list to an installed, runnable program, and its release
 * again. Enabled sources are parsed into shared emitter state, then jump labels are patched, the
 * program is linked, and code, blocks and variable counts are gathered into one image.
 * ScriptsLoaded ties the steps together: it turns true here only once that image is installed, and
 * run-time storage is allocated after that.
 */
#include "script/compile_mission.h"

#include <utility>

#include "core/data_setup.h"
#include "core/pak_text.h"
#include "script/code_emitter.h"
#include "script/code_file.h"
#include "script/lexer.h"
#include "script/parser.h"
#include "script/scopes.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_state.h"
#include "script/threads.h"
#include "script/unit_names.h"
#include "world/game_state.h"

namespace zorl {

namespace {

std::string& DriverMission() {
    static std::string name;
    return name;
}

ScriptSourceReaderHook& DriverReader() {
    static ScriptSourceReaderHook hook;
    return hook;
}

std::string DriverReadFromPack(const std::string& name) {
    const std::string path = "Missions\\" + DriverMission() + "\\" + name + ".src";
    // Without the packs there is no file to find, as with a missing one.
    if (!core::DataPaksOpen()) throw core::InOutError(core::InOutAccessDenied, "Cannot open " + path);
    return ReadPakScriptSource(core::GamePak(), path);
}

// What a failed compilation leaves: nothing of its code, labels, uses or scopes.
void DriverDiscard() {
    ZORL_close_source();
    ZORL_free_labels();
    ZORL_free_uses();
    ZORL_emit_reset();
    ZORL_drop_scopes();
    ScriptsLoaded = false;
}

}  // namespace

void SetScriptMission(std::string_view name) {
    DriverMission() = std::string(name);
}

const std::string& ScriptMission() {
    return DriverMission();
}

ScriptSourceReaderHook SetScriptSourceReaderHook(ScriptSourceReaderHook hook) {
    // The hook that was in place is handed back so that a caller can restore it later.
    return std::exchange(DriverReader(), std::move(hook));
}

std::string ReadScriptSource(const std::string& name) {
    const ScriptSourceReaderHook& hook = DriverReader();
    return hook ? hook(name) : DriverReadFromPack(name);
}

std::string ReadPakScriptSource(core::TPak& pak, const std::string& path) {
    core::PakTextFile file;
    core::AssignTextFile(pak, file, path);
    file.Open();
    std::string text;
    while (!file.Eof()) text += file.ReadChar();
    file.Close();
    return text;
}

void ZORL_reset() {
    ZORL_free_all();
    ResetScriptRuntime();
}

void ZORL_prepare() {
    if (ScriptsLoaded) FreeScriptVariables();
    InstallCodeImage(CodeImage{});
    ZORL_make_scopes();
    ZORL_free_uses();
    ZORL_emit_reset();
    ScriptsLoaded = false;
    FirstTickDone = false;
}

bool ZORL_compile_mission() {
    const std::vector<std::string>& sources = world::MissionScriptSources;
    if (sources.empty()) {
        ScriptsLoaded = false;
        return false;
    }
    ZORL_prepare();
    if (UnitNameList().empty()) ZORL_build_unit_names();
    try {
        ZORL_forget_sources();
        for (size_t k = 0; k < sources.size(); ++k) {
            const std::string& entry = sources[k];
            const std::string name = entry.empty() ? std::string() : entry.substr(1);
            // Disabled entries are registered too, so a source's number stays its position in the
            // list: in "+A", "-B", "+C", source C is number 2.
            ZORL_set_source(static_cast<int32_t>(k), name);
            if (entry.empty() || entry[0] != '+') continue;
            const std::string text = ReadScriptSource(name);
            ZORL_open_source(static_cast<int32_t>(k), name, text);
            const bool parsed = ZORL_parse_module(name);
            ZORL_close_source();
            // A false result ends the loop without an error; later sources are skipped, and the
            // code parsed so far is still finished and linked.
            if (!parsed) break;
        }
        ZORL_finish_code();
        ZORL_link();
    } catch (...) {
        DriverDiscard();
        throw;
    }
    ZORL_free_labels();
    ZORL_free_uses();

    // Blocks and strings sit in the compiling image while the words sit in CompiledCode, so the
    // two are joined here. The clear gives the moved-from vector a definite empty state.
    CodeImage image = std::move(CompilingImage());
    image.code = std::move(CompiledCode);
    CompiledCode.clear();
    const ZorlScopeTree& scopes = CompilerScopes();
    image.globalCount = scopes.global->variableCount;
    image.exportCount = scopes.exports->variableCount;
    image.moduleCount = scopes.module->variableCount;
    InstallCodeImage(std::move(image));
    // Must precede ZORL_alloc_runtime, which does nothing while the flag is false.
    ScriptsLoaded = true;
    ZORL_alloc_runtime();
    return true;
}

bool PrepareMissionScripts(core::TPak& pak) {
    // Compiling is the fallback only for an image that is not up to date. One that is current but
    // damaged throws, and the sources are not tried.
    return ZORL_load_code(pak) || ZORL_compile_mission();
}

bool PrepareMissionScripts() {
    return ZORL_load_code() || ZORL_compile_mission();
}

void ZORL_alloc_runtime() {
    // Once the first tick is done this changes nothing, so a later call cannot reset the variables
    // of running scripts.
    if (FirstTickDone || !ScriptsLoaded) return;
    ExclusiveThread = nullptr;
    AllocScriptVariables();
    CodeImage& image = MutableScriptImage();
    // Overrides the enabled flags read from code.bin, so a trigger stored as disabled also starts
    // enabled.
    for (auto& trigger : image.triggers) trigger->enabled = true;
    for (auto& handler : image.handlers)
        if (handler) handler->enabled = true;
    ResetScriptGameState();
}

void ZORL_free_all() {
    InstallCodeImage(CodeImage{});
    ZORL_free_labels();
    ZORL_free_uses();
    ZORL_emit_reset();
    ZORL_drop_scopes();
    ZORL_free_unit_names();
    ScriptsLoaded = false;
    FirstTickDone = false;
}

}  // namespace zorl
