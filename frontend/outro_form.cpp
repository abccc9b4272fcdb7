/*
 * Ends the run in two steps that share one entry point. The first call of OutroCloseHook clears
 * the desktop and makes the form; while the handle outroForm still finds that form, a further call
 * posts the close message instead. The form's input and its Tick call the same hook, so a click
 * and the timeout leave by the same way.
 */
#include "frontend/outro_form.h"

#include <vector>

#include "engine/sound_calls.h"
#include "engine/surf.h"
#include "gameflow/game_end.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "shell/dx_widgets.h"
#include "shell/screen_modes.h"

namespace frontend {

namespace {

shell::ControlHandle<TOutroForm> outroForm;
// Bounds the hiding in OutroCloseHook: forms that keep showing one another could otherwise hold
// the loop for ever.
constexpr int32_t HidePasses = 8;

}  // namespace

void TOutroForm::FormCreate() {
    requiredScreenMode = shell::ScreenModeMenu;
    image = Create<shell::TDXImage>(this, 0, 0, OutroWidth, OutroHeight, "OutroBkIm");
    // The picture takes no input, so that every click reaches the form.
    image->enabled = false;
    image->LoadImage(flow::WonFlag ? OutroWonPicture : OutroPicture, -1);
    createdAt = platform::GetTickCount();
}

void TOutroForm::FormShow() {
    image->picture->Activate();
    engine::CurrentSoundCalls().StopAll();
}

bool TOutroForm::HandleEvent(shell::TDXEvent& event) {
    const bool closes =
        event.kind == shell::EventLeftDown || event.kind == shell::EventRightDown ||
        (event.kind == shell::EventKeyDown &&
         (event.key == platform::VkReturn || event.key == platform::VkEscape || event.key == platform::VkSpace));
    if (!closes) return TDXForm::HandleEvent(event);
    OutroCloseHook();
    return true;
}

void TOutroForm::Tick() {
    if (platform::TicksElapsed(createdAt, platform::GetTickCount()) > OutroShownMs) OutroCloseHook();
}

void OutroCloseHook() {
    if (outroForm.Get()) {
        platform::CurrentWindowSystem().PostMessage(platform::MsgClose, 0, 0);
        return;
    }
    shell::TDXControl* desktop = shell::WidgetState.desktop;
    if (!desktop) return;
    // Hiding a form may show another (the credits show the menu again): the pass runs again while one is visible.
    for (int32_t pass = 0; pass < HidePasses; ++pass) {
        // Hiding a control can change the desktop's children or destroy another control, so the
        // pass walks its own list of handles and asks each again before using it.
        std::vector<shell::ControlHandle<shell::TDXControl>> controls;
        for (shell::TDXControl* control : desktop->children)
            if (control->visible) controls.emplace_back(control);
        if (controls.empty()) break;
        for (const shell::ControlHandle<shell::TDXControl>& handle : controls)
            if (shell::TDXControl* control = handle.Get(); control && control->visible) control->Hide();
    }
    auto* form = shell::TDXControl::Create<TOutroForm>(desktop, 0, 0, OutroWidth, OutroHeight, "OutroForm");
    // Stored before Show, so that a hook call during the showing already takes the closing path.
    outroForm = shell::ControlHandle<TOutroForm>(form);
    form->Show();
}

TOutroForm* OutroForm() {
    return outroForm.Get();
}

}  // namespace frontend
