// The built-in functions as the interpreter calls them. Each id (1-based) has a name, a signature of one letter per
// argument and a handler:
//   i  a 32-bit integer (`var_to_int`)      b  a flag (`var_to_bool`)       s  a string (`var_to_string`)
//   l  the first node of a list: the stack value is made a list in place     -  the value itself, unconverted
// A call takes its arguments from the top of the calling thread's parameter stack (the last on top), and after the
// handler returns pops and releases as many values as the signature has letters.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script/values.h"

namespace zorl {

struct tscriptthread;

constexpr int MaxBuiltinArgs = 7;

// The converted arguments of one call, numbered from 0 in signature order.
class BuiltinArgs {
public:
    tscriptthread& Caller() const { return *caller_; }
    // The id of the built-in being called.
    int32_t Id() const { return id_; }
    int Count() const { return static_cast<int>(signature_.size()); }
    char Letter(int k) const;
    int32_t Int(int k) const;                // 'i'
    bool Bool(int k) const;                  // 'b'
    const std::string& String(int k) const;  // 's'
    ListNode* List(int k) const;             // 'l': the chain still belongs to the stack value
    tvar& Value(int k) const;                // the parameter-stack slot itself (for '-', or after any conversion)

private:
    friend void CallBuiltin(int32_t id, tvar& result, tscriptthread& thread);

    // Whether a built-in function's handler is running (threads run inside it are a nested run).
    bool BuiltinCallActive();
    void Need(int k, char letter) const;

    tscriptthread* caller_ = nullptr;
    int32_t id_ = 0;
    std::string_view signature_;
    tvar* slots_ = nullptr;
    std::array<int32_t, MaxBuiltinArgs> ints_{};
    std::array<std::string, MaxBuiltinArgs> strings_;
    std::array<ListNode*, MaxBuiltinArgs> lists_{};
};

// A handler stores its result into `result` (left empty when it has none) and reports faults through
// `ZORL_runtime_error` of the caller; an exception it raises ends the script step under the built-in's name.
using BuiltinHandler = void (*)(tvar& result, BuiltinArgs& args);

struct BuiltinEntry {
    std::string_view name;
    std::string_view signature;
    BuiltinHandler handler;  // null: the call does nothing and its result stays empty
};

// The installed table: id n is entry n - 1. Empty until the game installs it.
std::span<const BuiltinEntry> CurrentBuiltinTable();
// Installs a table (kept by the caller; an empty one is the neutral default); every signature must be at most 7 of
// the letters above. Returns the previous table.
std::span<const BuiltinEntry> SetBuiltinTable(std::span<const BuiltinEntry> table);

// The thread whose built-in call runs, or ran last.
extern tscriptthread* BuiltinCallerThread;

// Converts the arguments of built-in `id` in place on `thread`'s parameter stack, calls its handler with `result`
// and pops the arguments. An id outside the table does nothing. An exception of the handler passes through and the
// arguments stay on the stack. Too few values on the stack end the thread with a fault report.
void CallBuiltin(int32_t id, tvar& result, tscriptthread& thread);

// Whether a built-in function's handler is running (threads run inside it are a nested run).
bool BuiltinCallActive();

}  // namespace zorl
