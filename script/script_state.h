// The running script program: the installed code image and the three arrays of non-local variables.
#pragma once

#include <vector>

#include "script/code_image.h"
#include "script/interpreter.h"
#include "script/values.h"

namespace zorl {

// The image the threads execute; empty until one is installed.
const CodeImage& ScriptImage();
// The whole installed image, for what compiles, loads or restores it. Enables and marks of a running image change
// through ScriptBlocks() instead.
CodeImage& MutableScriptImage();

// The blocks of the installed image: the instructions ENABLE, DISABLE, MARK and their kin, the script step and the
// built-ins change their enables and marks here, and reach neither the code nor its strings (whose decoded form
// InstallCodeImage made once). A view of the image at the call; an image installed later needs a new one.
class ScriptImageBlocks {
public:
    explicit ScriptImageBlocks(const CodeImage& image) : image_(&image) {}
    ScriptBlock* Starting() const { return image_->startingBlock.get(); }
    ScriptBlock* Final() const { return image_->finalBlock.get(); }
    // Event n's handler; null outside 1..EventCount and for an event without one.
    ScriptBlock* Handler(int32_t event) const { return image_->Handler(event); }
    // The triggers in declaration order.
    const std::vector<std::unique_ptr<ScriptBlock>>& Triggers() const { return image_->triggers; }
    const std::array<std::unique_ptr<ScriptBlock>, EventCount>& Handlers() const { return image_->handlers; }

private:
    const CodeImage* image_;
};
ScriptImageBlocks ScriptBlocks();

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
