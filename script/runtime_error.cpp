/*
 * Formats script faults as one line and passes it to a replaceable sink, or to the script log
 * while the sink is empty. Nothing here stops the faulting thread.
 */
#include "script/runtime_error.h"

#include <utility>

#include "core/log_channels.h"
#include "script/threads.h"

namespace zorl {

namespace {

// Fault reports go to the script log channel, which always writes.
void WriteToScriptLog(const std::string& line) {
    core::WriteLog(core::LogZorl, line);
}

RuntimeErrorSink& Sink() {
    static RuntimeErrorSink sink;  // empty: the script log
    return sink;
}

}  // namespace

// Position 42 with "Bad index" gives "Runtime error at 42: Bad index!".
std::string RuntimeErrorText(int32_t ip, std::string_view message) {
    std::string text = "Runtime error at " + std::to_string(ip) + ": ";
    text += message;
    text += '!';
    return text;
}

void ZORL_runtime_error(const tscriptthread* thread, std::string_view message) {
    if (thread == nullptr) thread = CurrentThread;
    WriteScriptLogLine(RuntimeErrorText(thread != nullptr ? thread->ip : 0, message));
}

void WriteScriptLogLine(const std::string& line) {
    if (Sink()) {
        Sink()(line);
    } else {
        WriteToScriptLog(line);
    }
}

// Returns the previous sink so a caller can restore it; passing an empty one brings back the log.
RuntimeErrorSink SetRuntimeErrorSink(RuntimeErrorSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

}  // namespace zorl
