// Identifier scopes and the linker. The parser declares names in nested scopes and records every use of a name
// together with four reserved code words (a NOP4); after every source of the mission is parsed, `ZORL_link`
// resolves each use and writes the final instruction into its words.
//
// The fixed scopes: the global scope (level 0), the export scope (level 1) and one module scope (level 2) shared by
// all sources, whose names carry the source's prefix "$" + name + ":" so that equal module names of different
// sources stay apart; blocks and functions open scopes of kind 4 below the scope they stand in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorl {

enum ZorlScopeKind : int32_t { ScopeKindGlobal = 1, ScopeKindExport = 2, ScopeKindModule = 3, ScopeKindBlock = 4 };
enum ZorlIdentKind : int32_t { IdentFunction = 1, IdentVariable = 2, IdentVarParam = 3 };
enum ZorlUseKind : int32_t { UseCall = 1, UseAssign = 2, UseValue = 3, UseBuiltin = 5 };

// Names are kept to this many characters.
constexpr size_t MaxIdentLength = 100;

struct ZorlScope;

struct ZorlIdent {
    std::string name;  // module names with their prefix
    int32_t kind = IdentVariable;
    int32_t number = 0;  // a function: its entry address; otherwise its 1-based index in its scope
    int32_t paramCount = 0;
    std::vector<bool> paramIsVar;  // functions: whether parameter k is a `var` parameter
    ZorlScope* scope = nullptr;
};

struct ZorlScope {
    int32_t kind = ScopeKindBlock;
    int32_t level = 0;
    ZorlScope* parent = nullptr;
    std::vector<std::unique_ptr<ZorlScope>> children;     // the newest first
    std::vector<std::unique_ptr<ZorlIdent>> identifiers;  // in declaration order
    int32_t variableCount = 0;
};

struct tuse {
    std::string name;  // as written; a game variable or built-in: "@" + its number
    std::string modulePrefix;
    int32_t kind = UseValue;
    int32_t line = 0;
    int32_t source = 0;
    int32_t address = 0;  // the first of the four reserved words
    ZorlScope* scope = nullptr;
    ZorlIdent* resolved = nullptr;
    int32_t argCount = 0;
    std::vector<bool> argByRef;     // calls: whether argument k is a name that can be passed by reference
    tuse* enclosingCall = nullptr;  // a value that is an argument: the call, and its position from 1
    int32_t argPosition = 0;
};

// The code being compiled: its size is the current code address, and the linker patches it. A failed link empties
// it, so nothing of it runs.
extern std::vector<int32_t> CompiledCode;

// A new scope as `parent`'s first child (level 0 and owned by the caller when there is no parent: free it with
// `ZORL_free_scopes`).
ZorlScope* ZORL_new_scope(int32_t kind, ZorlScope* parent);
// Declares a name in the scope (with the current source's prefix in the module scope). A name the scope has already,
// letter case ignored, fails the compile with "identifier redefined '" + name + "'". A function's number is the
// current code address; a variable's or parameter's the scope's count + 1.
ZorlIdent* ZORL_declare(std::string_view name, int32_t kind, ZorlScope* scope);
// Records a use at the current code address in the current source.
tuse* ZORL_add_use(ZorlScope* scope, std::string_view name, int32_t kind, int32_t line);
// Resolves every use, then patches every one; a failure raises the link error of the use and empties the code.
bool ZORL_link();
void ZORL_free_scopes(ZorlScope* global);
void ZORL_free_uses();
// The uses in the order of creation.
const std::vector<std::unique_ptr<tuse>>& ZorlUses();

}  // namespace zorl
