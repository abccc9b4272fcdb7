/*
 * Turns names in parsed scripts into instruction words. While a source is parsed, scopes collect
 * declared identifiers, and a file-wide list collects the uses, each tied to the scope it stands
 * in and to its place in `CompiledCode`. Linking then walks from each use's scope outwards to a
 * declaration, picks an instruction from the identifier's kind, its scope level and the way the
 * use stands, and overwrites the reserved words. The uses point into the scope tree without owning
 * it, so the tree must live until linking is done.
 */
#include "script/scopes.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/text.h"
#include "script/code_image.h"
#include "script/game_builtins.h"
#include "script/game_variables.h"
#include "script/lexer.h"
#include "script/threads.h"

namespace zorl {

std::vector<int32_t> CompiledCode;

namespace {

// The elements are held by pointer, so a `tuse*` handed out earlier, such as an `enclosingCall`,
// stays valid while the list grows.
std::vector<std::unique_ptr<tuse>>& ScopeUseList() {
    static std::vector<std::unique_ptr<tuse>> uses;
    return uses;
}

// Declarations and uses are cut alike; two names that agree in their first 100 characters are
// therefore the same name.
std::string ScopeCutName(std::string_view name) {
    return std::string(name.substr(0, std::min(name.size(), MaxIdentLength)));
}

ZorlIdent* ScopeFind(const ZorlScope& scope, std::string_view name) {
    for (const auto& ident : scope.identifiers)
        if (platform::EqualsFolded(ident->name, name)) return ident.get();
    return nullptr;
}

// What a load instruction takes from a variable.
enum ScopeLoad { ScopeLoadValue, ScopeLoadFrom, ScopeLoadAddress };

using ScopePatch = std::array<int32_t, 4>;

// The rows follow the order of `ScopeLoad`, the columns the level of the declaring scope, with
// level 3 and deeper sharing the last. Only that last column needs a distance: variable 2 of a
// level 3 scope, read from level 5, gives LD_VAR, 2, 2, 0. The distance is never negative, since
// resolving only climbs from the use to its ancestors.
ScopePatch ScopeLoadWords(ScopeLoad load, const ZorlIdent& ident, const tuse& use) {
    static constexpr Op ops[3][4] = {
        {Op::LD_GLOB, Op::LD_EXP, Op::LD_LOC, Op::LD_VAR},
        {Op::LD_FROM_GLOB, Op::LD_FROM_EXP, Op::LD_FROM_LOC, Op::LD_FROM_VAR},
        {Op::LD_ADDR_GLOB, Op::LD_ADDR_EXP, Op::LD_ADDR_LOC, Op::LD_ADDR_VAR},
    };
    const int32_t level = ident.scope->level;
    const Op op = ops[load][std::min(level, 3)];
    if (level < 3) return {Word(op), ident.number, 0, 0};
    return {Word(op), use.scope->level - level, ident.number, 0};
}

// The third word counts levels below the module scope: 0 for a function declared at level 2 or
// above it, 1 for one declared in a level 3 block.
ScopePatch ScopeCallWords(const ZorlIdent& function) {
    return {Word(Op::CALL), function.number, std::max(function.scope->level - 2, 0), function.paramCount};
}

// Whether every `var` parameter of the function gets a name that can be passed by reference.
bool ScopeArgumentsFit(const ZorlIdent& function, const tuse& use) {
    // A value parameter takes either sort of argument; an argument without an entry in `argByRef`
    // counts as not passable by reference.
    if (use.argCount != function.paramCount) return false;
    for (int32_t k = 0; k < function.paramCount; ++k) {
        const bool isVar = static_cast<size_t>(k) < function.paramIsVar.size() && function.paramIsVar[k];
        const bool byRef = static_cast<size_t>(k) < use.argByRef.size() && use.argByRef[k];
        if (isVar && !byRef) return false;
    }
    return true;
}

// Whether a value stands as the argument of a `var` parameter. Built-in parameters are all values.
bool ScopeWantsReference(const tuse& use) {
    // Reads the resolution of another use, the enclosing call, so it gives a true answer only once
    // every use has been resolved.
    const tuse* call = use.enclosingCall;
    if (call == nullptr || call->kind != UseCall || call->resolved == nullptr) return false;
    const ZorlIdent& function = *call->resolved;
    if (function.kind != IdentFunction) return false;
    const int32_t k = use.argPosition - 1;
    return k >= 0 && static_cast<size_t>(k) < function.paramIsVar.size() && function.paramIsVar[k];
}

// Skips the "@": "@12" gives 12. Text without digits leaves 0, which is no valid built-in number.
int32_t ScopeAtNumber(const std::string& name) {
    int32_t number = 0;
    std::from_chars(name.data() + 1, name.data() + name.size(), number);
    return number;
}

ScopePatch ScopeBuiltinWords(const tuse& use) {
    const int32_t id = ScopeAtNumber(use.name);
    const auto table = GameBuiltinTable();
    if (id < 1 || static_cast<size_t>(id) > table.size())
        ZORL_link_error(use.source, use.line, "undefined identifier '" + use.name + "'");
    // Built-in numbers start at 1, so number 1 is entry 0 of the table.
    const BuiltinEntry& entry = table[static_cast<size_t>(id) - 1];
    if (use.argCount != static_cast<int32_t>(entry.signature.size()))
        ZORL_link_error(use.source, use.line, "type of tv function '" + std::string(entry.name) + "' don't match");
    return {Word(Op::CALL_TV), id, 0, 0};
}

ScopePatch ScopeGameVariableWords(const tuse& use) {
    const int32_t number = ScopeAtNumber(use.name);
    if (use.kind == UseAssign) return {Word(Op::LD_ADDR_TVVAR), number, 0, 0};
    if (ScopeWantsReference(use)) {
        if (ZORL_game_var_read_only(number))
            ZORL_link_error(use.source, use.line,
                            "read only variable " + std::to_string(number) + " used as var parameter");
        return {Word(Op::LD_ADDR_TVVAR), number, 0, 0};
    }
    return {Word(Op::LD_TVVAR), number, 0, 0};
}

ScopePatch ScopePatchFor(const tuse& use) {
    // Comes before the test for "@", because the name of a built-in starts with it too. Both sorts
    // have no `resolved` identifier and must be handled before it is dereferenced.
    if (use.kind == UseBuiltin) return ScopeBuiltinWords(use);
    if (!use.name.empty() && use.name[0] == '@') return ScopeGameVariableWords(use);
    const ZorlIdent& ident = *use.resolved;
    const auto fail = [&use](const std::string& message) { ZORL_link_error(use.source, use.line, message); };
    switch (use.kind) {
        case UseCall:
            if (ident.kind != IdentFunction) fail("variable '" + use.name + "' used as a function");
            if (!ScopeArgumentsFit(ident, use)) fail("type of function '" + use.name + "' don't match");
            return ScopeCallWords(ident);
        case UseAssign:
            if (ident.kind == IdentFunction) fail("function '" + use.name + "' used as left value");
            // A `var` parameter already holds a reference, so its plain value is the target of the
            // assignment; another variable needs its address loaded.
            return ScopeLoadWords(ident.kind == IdentVarParam ? ScopeLoadValue : ScopeLoadAddress, ident, use);
        default: {
            const bool byRef = ScopeWantsReference(use);
            // A function named as a value is a call, so without arguments it fits only a function
            // that has no parameters.
            if (ident.kind == IdentFunction) {
                if (byRef) fail("function '" + use.name + "' used as var parameter");
                if (!ScopeArgumentsFit(ident, use)) fail("function '" + use.name + "' type don't match");
                return ScopeCallWords(ident);
            }
            // Passing a `var` parameter on to another one hands over the reference it holds;
            // reading it goes through that reference.
            if (ident.kind == IdentVarParam) return ScopeLoadWords(byRef ? ScopeLoadValue : ScopeLoadFrom, ident, use);
            return ScopeLoadWords(byRef ? ScopeLoadAddress : ScopeLoadValue, ident, use);
        }
    }
}

// The innermost declaration wins and hides outer ones of the same name. In the module scope the
// prefix stored with the use is searched, not the current one, since linking runs after all
// sources are parsed.
void ScopeResolve(tuse& use) {
    use.resolved = nullptr;
    if (use.kind == UseBuiltin || (!use.name.empty() && use.name[0] == '@')) return;
    const std::string name = ScopeCutName(use.name);
    for (const ZorlScope* scope = use.scope; scope != nullptr; scope = scope->parent) {
        ZorlIdent* found = ScopeFind(*scope, scope->kind == ScopeKindModule ? use.modulePrefix + name : name);
        if (found != nullptr) {
            use.resolved = found;
            return;
        }
    }
    ZORL_link_error(use.source, use.line, "undefined identifier '" + use.name + "'");
}

}  // namespace

ZorlScope* ZORL_new_scope(int32_t kind, ZorlScope* parent) {
    auto scope = std::make_unique<ZorlScope>();
    scope->kind = kind;
    scope->parent = parent;
    if (parent == nullptr) return scope.release();
    scope->level = parent->level + 1;
    // The parent owns the new scope; its address does not change when later siblings are put in
    // front of it.
    parent->children.insert(parent->children.begin(), std::move(scope));
    return parent->children.front().get();
}

ZorlIdent* ZORL_declare(std::string_view name, int32_t kind, ZorlScope* scope) {
    std::string stored = ScopeCutName(name);
    // The prefix goes on before the search for duplicates, so two sources may declare the same
    // module name. It is added after the cut and does not count towards the length limit.
    if (scope->kind == ScopeKindModule) stored = CurrentModulePrefix() + stored;
    if (ScopeFind(*scope, stored) != nullptr) ZORL_compile_error("identifier redefined '" + stored + "'");
    auto ident = std::make_unique<ZorlIdent>();
    ident->name = std::move(stored);
    ident->kind = kind;
    ident->scope = scope;
    if (kind == IdentFunction) {
        // The entry address is the code size at this moment, so a function must be declared before
        // its first instruction is appended.
        ident->number = static_cast<int32_t>(CompiledCode.size());
    } else {
        // A local lives on the parameter stack of its thread, which holds StackSlots values.
        if (scope->kind == ScopeKindBlock && scope->variableCount == StackSlots) {
            ZORL_compile_error("more than " + std::to_string(StackSlots) + " local variables in one block or function");
        }
        ident->number = ++scope->variableCount;
    }
    scope->identifiers.push_back(std::move(ident));
    return scope->identifiers.back().get();
}

tuse* ZORL_add_use(ZorlScope* scope, std::string_view name, int32_t kind, int32_t line) {
    auto use = std::make_unique<tuse>();
    use->name = ScopeCutName(name);
    use->modulePrefix = CurrentModulePrefix();
    use->kind = kind;
    use->line = line;
    use->source = CurrentSourceNumber();
    // Must be called before the reserved words are appended: with 40 words of code, the use owns
    // words 40 to 43.
    use->address = static_cast<int32_t>(CompiledCode.size());
    use->scope = scope;
    ScopeUseList().push_back(std::move(use));
    return ScopeUseList().back().get();
}

// Works in three passes. All uses are resolved first, because the choice between value and
// reference depends on the enclosing call; the patches are then gathered aside, and the code is
// written only when none of them failed.
bool ZORL_link() {
    auto& uses = ScopeUseList();
    std::vector<ScopePatch> patches;
    try {
        for (auto& use : uses) ScopeResolve(*use);
        patches.reserve(uses.size());
        for (const auto& use : uses) {
            // All four words must lie inside the code: address 40 in a code of 42 words fails, as
            // 44 exceeds 42.
            if (use->address < 0 || static_cast<size_t>(use->address) + 4 > CompiledCode.size())
                ZORL_link_error(use->source, use->line, "undefined identifier '" + use->name + "'");
            patches.push_back(ScopePatchFor(*use));
        }
    } catch (...) {
        CompiledCode.clear();
        throw;
    }
    for (size_t k = 0; k < uses.size(); ++k)
        std::copy(patches[k].begin(), patches[k].end(), CompiledCode.begin() + uses[k]->address);
    return true;
}

// Takes the parentless scope only; its children and identifiers go with it, and the `scope` and
// `resolved` pointers of remaining uses must not be followed afterwards.
void ZORL_free_scopes(ZorlScope* global) {
    delete global;
}

// Ends the life of every `tuse*` that `ZORL_add_use` returned.
void ZORL_free_uses() {
    ScopeUseList().clear();
}

const std::vector<std::unique_ptr<tuse>>& ZorlUses() {
    return ScopeUseList();
}

}  // namespace zorl
