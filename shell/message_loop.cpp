/*
 * Drives the interface from one loop: queued messages are worked off first, and only a pass that
 * finds none may draw a frame, tick the forms and run the modal form's callback. Nested modal
 * loops share the hooks held here, so replacing one affects the outer loops too. Hidden controls
 * marked for freeing are destroyed after the walk over the forms, not during it.
 */
#include "shell/message_loop.h"

#include <array>
#include <utility>
#include <vector>

#include "engine/pending_errors.h"
#include "engine/surf.h"
#include "platform/error.h"
#include "shell/dx_image2.h"

namespace shell {

std::string MultiplayerStatusText;
bool KeyHandled = false;
std::function<void(TDXForm* form)> PendingFrameCallback;
ControlHandle<TDXControl> FloatingHint;

namespace {

PerFrameHook gPerFrameHook;
KeyScrollResetHook gKeyScrollResetHook;
MouseLayerHook gMouseLayerHook;

// Function keys have consecutive codes, so F1 + 3 is F4.
constexpr int LoopVkF4 = platform::VkF1 + 3;

// The table below is sized by the slot count, so a new slot needs its own row: a row left out
// would be zero-filled, with a null prefix.
struct ThreadErrorPrefix {
    engine::ThreadErrorSlot slot;
    const char* prefix;
};
// In the order the loop looks at them.
constexpr std::array<ThreadErrorPrefix, engine::ThreadErrorSlotCount> LoopThreadErrorPrefixes = {{
    {engine::ThreadErrorSlot::WindowProcedure, "WndProc: "},
    {engine::ThreadErrorSlot::Mouse, "Mouse thread error:  "},
    {engine::ThreadErrorSlot::Sound, "Sound thread error:  "},
    {engine::ThreadErrorSlot::Music, "Music thread error:  "},
    {engine::ThreadErrorSlot::Multiplayer, "Multiplayer fatal error:  "},
}};

// The stored texts stay: whoever catches the error ends the program.
void RaisePendingThreadErrors() {
    const engine::PendingThreadErrors& errors = engine::ThreadErrors();
    for (const ThreadErrorPrefix& entry : LoopThreadErrorPrefixes) {
        // Throws for the first filled slot in table order; later ones are not looked at.
        if (auto text = errors.Get(entry.slot)) throw platform::Error(entry.prefix + *text);
    }
}

bool LoopKeyHeld(int virtualKey) {
    return (platform::CurrentWindowSystem().GetKeyState(virtualKey) & platform::KeyHeld) != 0;
}

}  // namespace

PerFrameHook SetPerFrameHook(PerFrameHook hook) {
    // The previous hook is handed back so that a caller can put it back later.
    return std::exchange(gPerFrameHook, std::move(hook));
}

KeyScrollResetHook SetKeyScrollResetHook(KeyScrollResetHook hook) {
    return std::exchange(gKeyScrollResetHook, std::move(hook));
}

MouseLayerHook SetMouseLayerHook(MouseLayerHook hook) {
    return std::exchange(gMouseLayerHook, std::move(hook));
}

void ResetKeyScrollStates() {
    if (gKeyScrollResetHook) gKeyScrollResetHook();
}

bool TranslateAccelerator(const platform::Message& message) {
    if (message.kind != platform::MsgKeyDown && message.kind != platform::MsgSysKeyDown) return false;
    platform::WParam command = 0;
    if (message.wParam == static_cast<platform::WParam>(LoopVkF4)) {
        command = CloseCommand;
    } else if (message.wParam == static_cast<platform::WParam>(platform::VkReturn)) {
        command = ScreenSwitchCommand;
    } else {
        return false;
    }
    // The modifiers are asked for only once the key has matched, so ordinary typing costs no
    // key-state calls.
    if (!LoopKeyHeld(platform::VkMenu) || LoopKeyHeld(platform::VkControl) || LoopKeyHeld(platform::VkShift))
        return false;
    platform::CurrentWindowSystem().DispatchMessage({platform::MsgCommand, command, 0});
    return true;
}

void RunMessageLoop(TDXForm* form) {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    // The result is tested before each pass, so a form whose result is already set runs none. The
    // form must outlive the loop.
    while (!form || form->modalResult == 0) {
        RaisePendingThreadErrors();
        platform::Message message;
        if (windows.PeekMessage(message, true)) {
            if (message.kind == platform::MsgQuit) {
                // The loops around a modal one end on the same quit.
                if (form) windows.PostQuitMessage(static_cast<int>(message.wParam));
                // The form's modalResult stays 0 on this way out.
                return;
            }
            if (!TranslateAccelerator(message)) {
                windows.TranslateMessage(message);
                windows.DispatchMessage(message);
            }
            // Back to the top after each message, so a stored error or a new modal result is
            // noticed before the next message is taken.
            continue;
        }
        if (gPerFrameHook && gPerFrameHook()) {
            TickForms();
            if (form && form->frameCallback) form->frameCallback(form);
        } else {
            windows.WaitMessage();
        }
        if (form && gMouseLayerHook) gMouseLayerHook();
    }
}

void TickForms() {
    TDXControl* desktop = WidgetState.desktop;
    if (!desktop) return;
    // A tick may show, hide or free forms: the list as it was, each form while it lives.
    std::vector<ControlHandle<TDXControl>> forms;
    forms.reserve(desktop->children.size());
    for (TDXControl* child : desktop->children) forms.emplace_back(child);
    for (const ControlHandle<TDXControl>& handle : forms) {
        TDXControl* child = handle.Get();
        // Visibility is read at the form's turn: one hidden by an earlier tick is skipped, and one
        // added meanwhile waits for the next call.
        if (child && child->visible) child->TickTree();
    }
    // Read again, since a tick may have changed the desktop.
    if (WidgetState.desktop) FreeMarkedControls(WidgetState.desktop);
}

void FreeMarkedControls(TDXControl* control) {
    for (size_t i = control->children.size(); i-- > 0;) {
        // Destroying a child can shrink the list by more than one. If destroying index 4 leaves
        // two children, indexes 3 and 2 are skipped and the walk resumes at 1.
        if (i >= control->children.size()) continue;
        TDXControl* child = control->children[i];
        if (child->visible) {
            FreeMarkedControls(child);
        } else if (child->freeWhenHidden) {
            child->Destroy();
        }
    }
}

void HideFloatingHint() {
    TDXControl* hint = FloatingHint.Get();
    // Cleared before Hide, so code that Hide runs already finds no floating hint.
    FloatingHint = {};
    if (hint) hint->Hide();
}

void StartFramework() {
    // The element picture registry lives from the program's start; the stack starts empty.
    WidgetState.activeFormStack.clear();
    // Set before the cache call, so surfaces made there already pass through the hook.
    engine::SetSurfaceRegistrationHook(&RegisterControlSurface);
    InterfaceSurfCache();
}

}  // namespace shell
