// Errors of the script system and the run-time fault report of a running script.
//
// A fault that an instruction or a built-in function detects never stops the script: it is reported through
// `ZORL_runtime_error` and the operation completes with its neutral result. The report is one line,
// "Runtime error at " + the thread's instruction pointer + ": " + message + "!", handed to a sink; the default sink
// writes it to the script log channel.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace zorl {

struct tscriptthread;

// An error raised out of the interpreter (a built-in function's error under its wrapped message, an instruction
// that must never run, a damaged value); nothing in the script system catches it.
class ScriptError : public platform::Error {
public:
    using platform::Error::Error;
};

// Reports a fault of a running script. `thread` may be null: the report then names `CurrentThread`'s pointer.
void ZORL_runtime_error(const tscriptthread* thread, std::string_view message);

// The text of a fault report.
std::string RuntimeErrorText(int32_t ip, std::string_view message);

// Writes one line where fault reports go (the built-in `DebugLog` writes there too, so both keep their order).
void WriteScriptLogLine(const std::string& line);

// Where fault reports go; an empty function restores the default (the script log channel). Returns the previous sink.
using RuntimeErrorSink = std::function<void(const std::string& line)>;
RuntimeErrorSink SetRuntimeErrorSink(RuntimeErrorSink sink);

}  // namespace zorl
