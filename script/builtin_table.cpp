/*
 * Runs built-in functions for script threads from one installed table. CallBuiltin finds the entry
 * by id, converts the arguments on the thread's stack into a BuiltinArgs, runs the handler and
 * pops the arguments. The handler reads them through accessors that assert the signature letter.
 */
#include "script/builtin_table.h"

#include <utility>

#include "platform/error.h"
#include "script/threads.h"

namespace zorl {

namespace {
std::span<const BuiltinEntry> builtinTable;
}  // namespace
tscriptthread* BuiltinCallerThread = nullptr;

namespace {

int activeCalls = 0;

// Counts a running handler for as long as it is in scope, also when the handler throws. It is a
// count and not a flag because calls can nest.
class ActiveCall {
public:
    ActiveCall() { ++activeCalls; }
    ~ActiveCall() { --activeCalls; }
    ActiveCall(const ActiveCall&) = delete;
    ActiveCall& operator=(const ActiveCall&) = delete;
};

}  // namespace

bool BuiltinCallActive() {
    return activeCalls > 0;
}

std::span<const BuiltinEntry> CurrentBuiltinTable() {
    return builtinTable;
}

// Only the span is stored, so the entries must outlive their installation. The length limit
// matters because CallBuiltin fills the fixed arrays of BuiltinArgs without testing again.
std::span<const BuiltinEntry> SetBuiltinTable(std::span<const BuiltinEntry> table) {
    for (const BuiltinEntry& entry : table) {
        TREV_ASSERT(entry.signature.size() <= static_cast<size_t>(MaxBuiltinArgs),
                    "built-in " + std::string(entry.name) + " has too many arguments");
        TREV_ASSERT(entry.signature.find_first_not_of("ibsl-") == std::string_view::npos,
                    "built-in " + std::string(entry.name) + " has an unknown signature letter");
    }
    return std::exchange(builtinTable, table);
}

char BuiltinArgs::Letter(int k) const {
    TREV_ASSERT(k >= 0 && k < Count(), "built-in argument number out of range");
    return signature_[static_cast<size_t>(k)];
}

void BuiltinArgs::Need(int k, char letter) const {
    TREV_ASSERT(Letter(k) == letter, "built-in argument read against its signature letter");
}

int32_t BuiltinArgs::Int(int k) const {
    Need(k, 'i');
    return ints_[static_cast<size_t>(k)];
}

bool BuiltinArgs::Bool(int k) const {
    Need(k, 'b');
    return ints_[static_cast<size_t>(k)] != 0;
}

const std::string& BuiltinArgs::String(int k) const {
    Need(k, 's');
    return strings_[static_cast<size_t>(k)];
}

ListNode* BuiltinArgs::List(int k) const {
    Need(k, 'l');
    return lists_[static_cast<size_t>(k)];
}

tvar& BuiltinArgs::Value(int k) const {
    // Called only for its range assertion; any letter will do.
    Letter(k);
    return slots_[k];
}

void CallBuiltin(int32_t id, tvar& result, tscriptthread& thread) {
    BuiltinCallerThread = &thread;
    const std::span<const BuiltinEntry> table = CurrentBuiltinTable();
    if (id < 1 || static_cast<size_t>(id) > table.size()) return;
    const BuiltinEntry& entry = table[static_cast<size_t>(id) - 1];
    const int32_t n = static_cast<int32_t>(entry.signature.size());
    // Tested before anything is converted: with three letters and two values the handler does not
    // run and nothing is popped.
    if (thread.paramDepth < n) {
        EndThreadOnFault(thread, "parameter stack underflow, thread ended");
        return;
    }

    // The first argument lies deepest, the last on top.
    BuiltinArgs args;
    args.caller_ = &thread;
    args.id_ = id;
    args.signature_ = entry.signature;
    // With a depth of 5 and two letters, argument 0 is P[3] and argument 1 is P[4].
    args.slots_ = &thread.P[static_cast<size_t>(thread.paramDepth - n)];
    for (int32_t k = 0; k < n; ++k) {
        tvar& slot = args.slots_[k];
        switch (entry.signature[static_cast<size_t>(k)]) {
            case 'i': args.ints_[k] = var_to_int(slot); break;
            case 'b': args.ints_[k] = var_to_bool(slot) ? 1 : 0; break;
            case 's': args.strings_[k] = var_to_string(slot); break;
            case 'l': args.lists_[k] = var_to_list(slot); break;
            default: break;
        }
    }
    if (entry.handler != nullptr) {
        ActiveCall active;
        entry.handler(result, args);
    }

    // Pops from the current depth and tests it each time, since the handler ran in between. A null
    // handler's arguments are popped too.
    for (int32_t k = 0; k < n && thread.paramDepth > 0; ++k) {
        --thread.paramDepth;
        finalize_var(thread.P[static_cast<size_t>(thread.paramDepth)]);
    }
}

}  // namespace zorl
