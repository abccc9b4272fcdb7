/*
 * Holds one process-wide lock and the result of the last check, both inside a function's static
 * object. SingleInstanceCheck replaces the lock and rebuilds the state from it and the parameters;
 * SingleInstance hands out a reference to that same state, so a later check or reset changes what
 * its callers see. Before the first check the state reads as no other copy.
 */
#include "shell/single_instance.h"

#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace shell {

namespace {

struct Instance {
    platform::InstanceLock lock;
    SingleInstanceState state;
};

Instance& TheInstance() {
    static Instance instance;
    return instance;
}

// The first four parameters (missing ones empty), joined with `" "` between each two.
std::string JoinFirstFour(const std::vector<std::string>& parameters) {
    // The separators go in even for missing parameters: "a" and "b" give a" "b" "" ". A word split
    // over two parameters is therefore not found.
    std::string joined;
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0) joined += "\" \"";
        if (i < parameters.size()) joined += parameters[i];
    }
    return joined;
}

}  // namespace

void SingleInstanceCheck(const std::vector<std::string>& parameters) {
    Instance& instance = TheInstance();
    instance.lock = platform::InstanceLock();  // a second check must not find its own lock
    instance.lock = platform::InstanceLock::Take(platform::ProgramFolder() + InstanceLockName);
    // Starting from a fresh state keeps a warning from an earlier check from surviving.
    instance.state = SingleInstanceState();
    instance.state.otherInstance = instance.lock.OtherHolder();
    instance.state.multiTrev = platform::FoldUpper(JoinFirstFour(parameters)).find("MULTITREV") != std::string::npos;
    if (instance.state.otherInstance && !instance.state.multiTrev) {
        instance.state.message = AlreadyRunningMessage(SystemFamily::Other);
    }
}

const SingleInstanceState& SingleInstance() {
    return TheInstance().state;
}

std::string AlreadyRunningMessage(SystemFamily family) {
    const std::string start = "Game is already running. If previous game is not visible, use ";
    const std::string end = " to find and close application named \"Trevanor\"";
    if (family == SystemFamily::Windows95) return start + "Ctrl+Alt+Del" + end + ".";
    return start + "Task Manager (Ctrl+Shift+Esc)" + end;
}

void ResetSingleInstance() {
    Instance& instance = TheInstance();
    instance.lock = platform::InstanceLock();
    instance.state = SingleInstanceState();
}

}  // namespace shell
