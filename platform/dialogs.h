// Message boxes and the fatal exit. The program's shell installs a windowed message box; headless runs (tests, servers)
// keep the default, which writes the box to standard error and gives a configured answer.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// The answers keep the numbers the system's dialogs use.
enum class BoxAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

using MessageBoxHook = std::function<BoxAnswer(const std::string& text, const std::string& caption, BoxButtons)>;

BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons);
// An empty hook puts the headless default back. Returns the previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
// The headless answer. Without one (the default) a box answers the choice that goes no further: Ok for a lone Ok,
// Cancel where there is one, No for Yes/No, Abort for Abort/Retry/Ignore. An answer the box does not offer is
// replaced by that choice too.
void SetHeadlessAnswer(std::optional<BoxAnswer> answer);

// Fatal exit: runs the registered flush hooks (buffered logs) in the order registered, shows the text through the
// fatal-exit hook (headless: a line on standard error), then ends the process with `exitCode`.
using FlushHook = std::function<void()>;
int RegisterFlushHook(FlushHook hook);  // returns an id for UnregisterFlushHook
void UnregisterFlushHook(int id);

using FatalExitHook = std::function<void(const std::string& text)>;
FatalExitHook SetFatalExitHook(FatalExitHook hook);  // empty: the headless default; returns the previous hook

[[noreturn]] void FatalExit(const std::string& text, int exitCode);

// The box without a display: written to standard error, answered with the headless answer.
BoxAnswer HeadlessMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons);

// Boxes on the display, for programs with a window: SDL message boxes through SetMessageBoxHook, and a fatal-exit box
// through SetFatalExitHook that writes its text to standard error too. Under SDL's dummy video driver SDL is not
// asked; where SDL cannot show a box, the headless answer stands, so no run waits for a click that cannot come.
void InstallWindowedBoxes();

}  // namespace platform
