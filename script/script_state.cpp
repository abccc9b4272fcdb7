/*
 * Owns the code image, its decoded instructions and the script variables, and ties their lifetimes
 * together. Installing or freeing an image first frees the threads and variables of the old one.
 * AllocScriptVariables then has to be called to size the new arrays from the image's counts.
 */
#include "script/script_state.h"

#include "core/state_table.h"
#include "platform/error.h"
#include "script/builtin_table.h"
#include "script/game_var_table.h"
#include "script/game_variables.h"
#include "script/image_check.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_cells.h"
#include "script/script_hooks.h"
#include "script/threads.h"
#include "script/wait_queries.h"
#include "world/world_hooks.h"

namespace zorl {

namespace {

CodeImage image;
std::vector<DecodedInstruction> instructions;  // decoded from image.code
ScriptVariableArrays variables;

// Each value is finalised first, as clearing the vector is not relied on to release what a tvar
// owns.
void Release(std::vector<tvar>& values) {
    for (tvar& v : values) finalize_var(v);
    values.clear();
}

}  // namespace

const CodeImage& ScriptImage() {
    return image;
}

CodeImage& MutableScriptImage() {
    return image;
}

ScriptImageBlocks ScriptBlocks() {
    return ScriptImageBlocks(image);
}

void InstallCodeImage(CodeImage newImage) {
    // Replacing the image frees every thread, so it must not happen while one of them is inside a built-in.
    TREV_ASSERT(!BuiltinCallActive(), "a code image installed while a script runs");
    // Checking and decoding come before anything is freed, so an error thrown by either leaves the
    // old image, threads and variables in place.
    ValidateCodeImage(newImage, CurrentImageLimits());
    std::vector<DecodedInstruction> decoded = DecodeInstructions(newImage.code);
    ZORL_free_threads();
    FreeScriptVariables();
    image = std::move(newImage);
    instructions = std::move(decoded);
}

void FreeCodeImage() {
    ZORL_free_threads();
    FreeScriptVariables();
    image = CodeImage{};
    instructions.clear();
}

const std::vector<DecodedInstruction>& ScriptInstructions() {
    return instructions;
}

ScriptVariableArrays& ScriptVariables() {
    return variables;
}

void AllocScriptVariables() {
    // Emptying the arrays first makes the resizes create every variable fresh; otherwise old
    // values would survive in the elements kept.
    FreeScriptVariables();
    variables.global.resize(static_cast<size_t>(image.globalCount));
    variables.exported.resize(static_cast<size_t>(image.exportCount));
    variables.module.resize(static_cast<size_t>(image.moduleCount));
}

void FreeScriptVariables() {
    Release(variables.global);
    Release(variables.exported);
    Release(variables.module);
}

void ResetScriptRuntime() {
    FreeCodeImage();
    // The threads were freed just above, so these pointers must not keep referring to them.
    CurrentThread = nullptr;
    ExclusiveThread = nullptr;
    BuiltinCallerThread = nullptr;
    SpeechPause = 0;
    core::ResetCells(ScriptStateCells());
}

// Touches only installed tables and hooks; the image, threads and variables are left to
// ResetScriptRuntime.
void ResetScriptHooks() {
    SetBuiltinTable({});
    SetGameVariableTable(nullptr);
    SetEndOfMissionHook(nullptr);
    SetPlayerSideChangedHook(nullptr);
    SetWaitQueries(nullptr);
    SetRuntimeErrorSink(nullptr);
    world::SetScriptEventHook(nullptr);
    SetAreaNameLookupHook(nullptr);
    SetScriptHooks(nullptr);
}

}  // namespace zorl
