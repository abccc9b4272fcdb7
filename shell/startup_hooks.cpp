/*
 * Connects the core services' start-up hooks to the shell and handles the LOG parameter. The hooks
 * are only stored here and run when the core calls them.
 */
#include "shell/startup_hooks.h"

#include <cstdlib>

#include "core/core_startup.h"
#include "core/log_channels.h"
#include "core/pak_link.h"
#include "core/text_table.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "shell/single_instance.h"

namespace shell {

void StartupMissingPackPrompt(const std::string& /*baseName*/) {
    std::string text = platform::Utf16ToUtf8(core::GetText(MissingPackText));
    platform::BoxAnswer answer = platform::ShowMessageBox(text, MissingPackCaption, platform::BoxButtons::OkCancel);
    if (answer == platform::BoxAnswer::Ok) return;
    // std::exit does not come back, so the logs are written out first.
    core::FlushAllLogs();
    std::exit(MissingPackExitCode);
}

void InstallStartupHooks(const std::vector<std::string>& parameters) {
    // The lambda holds its own copy of the parameters, since it can run after the caller's vector
    // is gone.
    core::SetSingleInstanceHook([parameters] { SingleInstanceCheck(parameters); });
    core::SetMissingPackHook(StartupMissingPackPrompt);
}

bool ApplyLogSwitch(const std::vector<std::string>& parameters) {
    for (const std::string& parameter : parameters) {
        if (platform::EqualsFolded(parameter, "LOG")) {
            core::SwitchOnDebugLog();
            return true;
        }
    }
    return false;
}

}  // namespace shell
