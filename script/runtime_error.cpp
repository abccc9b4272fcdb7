#include "script/runtime_error.h"

#include <cstdio>

#include "script/threads.h"

namespace zorl {

namespace {

void WriteToStandardError(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

RuntimeErrorSink& Sink() {
    static RuntimeErrorSink sink = WriteToStandardError;
    return sink;
}

}  // namespace

std::string RuntimeErrorText(int32_t ip, std::string_view message) {
    std::string text = "Runtime error at " + std::to_string(ip) + ": ";
    text += message;
    text += '!';
    return text;
}

void ZORL_runtime_error(const tscriptthread* thread, std::string_view message) {
    if (thread == nullptr) thread = CurrentThread;
    Sink()(RuntimeErrorText(thread != nullptr ? thread->ip : 0, message));
}

void SetRuntimeErrorSink(RuntimeErrorSink sink) {
    Sink() = sink ? std::move(sink) : WriteToStandardError;
}

}  // namespace zorl
