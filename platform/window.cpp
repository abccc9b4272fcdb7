#include "platform/window.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/event_script.h"
#include "platform/headless_window.h"
#include "platform/sdl_window.h"

namespace platform {

namespace {

std::atomic<WindowSystem*> currentSystem{nullptr};

WindowSystem& DefaultSystem() {
    // Never destroyed: other threads may post while the process ends.
    static WindowSystem* system = new HeadlessWindowSystem();
    return *system;
}

}  // namespace

WindowSystem& CurrentWindowSystem() {
    WindowSystem* system = currentSystem.load();
    return system ? *system : DefaultSystem();
}

void SetWindowSystem(WindowSystem* system) {
    currentSystem.store(system);
}

bool IsHeadless() {
    const char* value = std::getenv("TREV_HEADLESS");
    return value && std::strcmp(value, "1") == 0;
}

std::unique_ptr<WindowSystem> MakeWindowSystem() {
    const char* scriptPath = std::getenv("TREV_EVENTS");
    const bool scripted = scriptPath && *scriptPath;
    std::vector<ScriptedEvent> script;
    if (scripted) script = LoadEventScript(scriptPath);
    if (IsHeadless()) {
        HeadlessOptions options;
        options.frameStepMs = 10;
        options.installClock = true;
        auto system = std::make_unique<HeadlessWindowSystem>(nullptr, options);
        // Headless, no script counts as one that is spent: nothing else could ever end the run.
        system->SetScript(std::move(script), true);
        return system;
    }
    auto system = std::make_unique<SdlWindowSystem>();
    if (scripted) system->SetScript(std::move(script), true);
    return system;
}

}  // namespace platform
