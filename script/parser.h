// The parser of the script language: recursive descent over the tokens of one source, emitting code into the
// mission's one code image as it goes (there is no syntax tree). Names are declared in the scopes as they are met;
// every use of a name reserves four code words for the linker.
#pragma once

#include <string_view>

#include "script/scopes.h"

namespace zorl {

// The fixed scopes of the mission being compiled: global (level 0), export (level 1) and the one module scope
// (level 2) that all sources share.
struct ZorlScopeTree {
    ZorlScope* global = nullptr;
    ZorlScope* exports = nullptr;
    ZorlScope* module = nullptr;
};
const ZorlScopeTree& CompilerScopes();
// Frees the old scope tree and makes the three fixed scopes anew.
void ZORL_make_scopes();
// Frees the scope tree with every identifier.
void ZORL_drop_scopes();

// Parses the open source (`ZORL_open_source`, under the same `name`) as a mission module into the code image.
// The first error raises CompileError; there is no recovery. Returns true when the module was parsed.
bool ZORL_parse_module(std::string_view name);

}  // namespace zorl
