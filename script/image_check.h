// A code image comes from a file, so it is checked before it may run: every instruction lies inside the code, jump
// and call targets and block entries land on instruction starts, and string, variable, built-in and game-variable
// numbers are in range. A word that is no opcode counts as a one-word instruction (it is reported and skipped when
// it runs).
#pragma once

#include <cstdint>

#include "script/code_image.h"
#include "script/runtime_error.h"

namespace zorl {

class CodeImageError : public ScriptError {
public:
    using ScriptError::ScriptError;
};

struct ImageLimits {
    int32_t builtinCount = 0;
    int32_t gameVarCount = 0;
};
// The limits of the installed built-in and game-variable tables.
ImageLimits CurrentImageLimits();

// Raises `CodeImageError` ("Bad code image: ...") naming the first fault found.
void ValidateCodeImage(const CodeImage& image, const ImageLimits& limits);

}  // namespace zorl
