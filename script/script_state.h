// The running script program: the installed code image and the three arrays of non-local variables.
#pragma once

#include <vector>

#include "script/code_image.h"
#include "script/interpreter.h"
#include "script/values.h"

namespace zorl {

// The image the threads execute; empty until one is installed.
const CodeImage& ScriptImage();
// Enables and marks live in the installed image (the instructions ENABLE, DISABLE, MARK and their kin).
CodeImage& MutableScriptImage();

// Checks the image (see `ValidateCodeImage`) and makes it the one that runs; a bad image raises
// `CodeImageError` and changes nothing. The threads and variables of the image it replaces are freed first.
// The code of the installed image is not changed in place: its decoded form is made here, once.
void InstallCodeImage(CodeImage image);
// Frees the threads and variables and empties the image (no check, no table is read).
void FreeCodeImage();
// The installed image's code decoded word by word (see `DecodeInstructions`); empty with the image.
const std::vector<DecodedInstruction>& ScriptInstructions();

// The global, exported and module variables, numbered from 1 (index n - 1).
struct ScriptVariableArrays {
    std::vector<tvar> global;
    std::vector<tvar> exported;
    std::vector<tvar> module;
};
ScriptVariableArrays& ScriptVariables();
// Allocates the arrays with the installed image's counts, every variable empty (what they held is released).
void AllocScriptVariables();
void FreeScriptVariables();

// Frees threads, variables and image, clears the interpreter's globals and resets the cells of the script step and
// the unit-identifier list (tests, and the end of a game).
void ResetScriptRuntime();
// Restores the neutral built-in table, game-variable table (with its two hooks), wait queries and fault sink, leaves
// the world's script events unheard and the map's area names unknown to the compiler.
void ResetScriptHooks();

}  // namespace zorl
