/*
 * Routes message boxes and the fatal exit through replaceable hooks kept in one mutex-guarded
 * state. Hooks are copied out under the lock and called after it is released, so a hook may itself
 * call back into these functions. A box goes to the installed hook, or else to standard error with
 * an answer its buttons offer. The fatal exit runs the flush hooks, then the fatal hook or its
 * default line, and ends the process whatever they throw.
 */
#include "platform/dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct DialogState {
    std::mutex lock;
    MessageBoxHook boxHook;
    std::optional<BoxAnswer> headlessAnswer;
    FatalExitHook fatalHook;
    std::vector<std::pair<int, FlushHook>> flushHooks;
    // Ids count up and are not handed out again after an unregister, so an old id does not remove
    // a later hook.
    int nextFlushId = 1;
};

DialogState& TheDialogState() {
    static DialogState state;
    return state;
}

bool Offers(BoxButtons buttons, BoxAnswer answer) {
    switch (buttons) {
        case BoxButtons::Ok: return answer == BoxAnswer::Ok;
        case BoxButtons::OkCancel: return answer == BoxAnswer::Ok || answer == BoxAnswer::Cancel;
        case BoxButtons::YesNo: return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
        case BoxButtons::YesNoCancel:
            return answer == BoxAnswer::Yes || answer == BoxAnswer::No || answer == BoxAnswer::Cancel;
        case BoxButtons::RetryCancel: return answer == BoxAnswer::Retry || answer == BoxAnswer::Cancel;
        case BoxButtons::AbortRetryIgnore:
            return answer == BoxAnswer::Abort || answer == BoxAnswer::Retry || answer == BoxAnswer::Ignore;
    }
    return false;
}

BoxAnswer GoNoFurther(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok: return BoxAnswer::Ok;
        case BoxButtons::YesNo: return BoxAnswer::No;
        case BoxButtons::AbortRetryIgnore: return BoxAnswer::Abort;
        // Covers OkCancel, YesNoCancel and RetryCancel, which all have a Cancel button.
        default: return BoxAnswer::Cancel;
    }
}

const char* AnswerName(BoxAnswer answer) {
    switch (answer) {
        case BoxAnswer::Ok: return "OK";
        case BoxAnswer::Cancel: return "Cancel";
        case BoxAnswer::Abort: return "Abort";
        case BoxAnswer::Retry: return "Retry";
        case BoxAnswer::Ignore: return "Ignore";
        case BoxAnswer::Yes: return "Yes";
        case BoxAnswer::No: return "No";
    }
    return "?";
}

}  // namespace

BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons) {
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> guard(TheDialogState().lock);
        // Calling the hook under this lock would deadlock once it fell back to HeadlessMessageBox,
        // which takes the same non-recursive mutex.
        hook = TheDialogState().boxHook;
    }
    if (hook) return hook(text, caption, buttons);
    return HeadlessMessageBox(text, caption, buttons);
}

BoxAnswer HeadlessMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons) {
    std::optional<BoxAnswer> answer;
    {
        std::lock_guard<std::mutex> guard(TheDialogState().lock);
        answer = TheDialogState().headlessAnswer;
    }
    // With Yes configured, a YesNo box answers Yes, but an OkCancel box does not offer it and
    // answers Cancel.
    BoxAnswer result = (answer && Offers(buttons, *answer)) ? *answer : GoNoFurther(buttons);
    std::fprintf(stderr, "[%s] %s -> %s\n", caption.c_str(), text.c_str(), AnswerName(result));
    return result;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> guard(TheDialogState().lock);
    return std::exchange(TheDialogState().boxHook, std::move(hook));
}

void SetHeadlessAnswer(std::optional<BoxAnswer> answer) {
    std::lock_guard<std::mutex> guard(TheDialogState().lock);
    TheDialogState().headlessAnswer = answer;
}

int RegisterFlushHook(FlushHook hook) {
    std::lock_guard<std::mutex> guard(TheDialogState().lock);
    int id = TheDialogState().nextFlushId++;
    TheDialogState().flushHooks.emplace_back(id, std::move(hook));
    return id;
}

void UnregisterFlushHook(int id) {
    std::lock_guard<std::mutex> guard(TheDialogState().lock);
    auto& hooks = TheDialogState().flushHooks;
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->first == id) {
            // Erasing invalidates the iterator, so the loop must end here; an id that is not found
            // leaves the list as it was.
            hooks.erase(it);
            return;
        }
    }
}

FatalExitHook SetFatalExitHook(FatalExitHook hook) {
    std::lock_guard<std::mutex> guard(TheDialogState().lock);
    return std::exchange(TheDialogState().fatalHook, std::move(hook));
}

void FatalExit(const std::string& text, int exitCode) {
    std::vector<std::pair<int, FlushHook>> flushHooks;
    FatalExitHook fatalHook;
    {
        std::lock_guard<std::mutex> guard(TheDialogState().lock);
        // The loop below walks this copy, so a hook may unregister itself while running. A hook
        // removed after the copy is taken still runs.
        flushHooks = TheDialogState().flushHooks;
        fatalHook = TheDialogState().fatalHook;
    }
    // A flush hook that fails must not keep the others (or the exit) from running.
    for (auto& [id, hook] : flushHooks) {
        try {
            hook();
        } catch (...) {
        }
    }
    try {
        if (fatalHook) {
            fatalHook(text);
        } else {
            std::fprintf(stderr, "Fatal error: %s\n", text.c_str());
        }
    } catch (...) {
    }
    // _Exit need not write out buffered streams, so whatever the hooks left in them is flushed
    // first.
    std::fflush(nullptr);
    // No static destructors: other threads may still be running.
    std::_Exit(exitCode);
}

}  // namespace platform
