/*
 * Decides whether an awaited state holds right now: files are looked up afresh on each call, other
 * kinds go to the single installed hook, and without one the answer is no.
 */
#include "platform/script_conditions.h"

#include <utility>

#include "platform/paths.h"

namespace platform {

namespace {

ScriptConditionHook conditionHook;

}  // namespace

ScriptConditionHook SetScriptConditionHook(ScriptConditionHook hook) {
    return std::exchange(conditionHook, std::move(hook));
}

bool ScriptConditionHolds(std::string_view kind, std::string_view argument) {
    if (kind == "file") return ResolveExisting(argument).has_value();
    return conditionHook && conditionHook(kind, argument);
}

}  // namespace platform
