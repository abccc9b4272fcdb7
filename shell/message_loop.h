// The one loop of the program: the main message loop (no form) and the loop of a modal form. Each pass raises the
// errors that other threads stored, takes one waiting window message (the main window's accelerators first), and,
// when none is waiting, has the display draw a frame and then ticks every visible form. Also the loop's cells: the
// pause flag, the frame callback handed to the next modal form, the key-handled flag of the forms' key handlers and
// the floating hint.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/display_cells.h"
#include "platform/window.h"
#include "shell/dx_control.h"

namespace shell {

// The single-player pause of the game screen (engine/display_cells.h): the shell sets it, the game view reads it.
using engine::GamePaused;
// The short status text the multiplayer screens keep while a multiplayer game runs; empty until they set it.
extern std::string MultiplayerStatusText;
// Cleared before each TDXForm::KeyDown; the handler sets it to report the key as used.
extern bool KeyHandled;
// Given to the form of the next ShowModal (and cleared there): called once per drawn frame while it runs.
extern std::function<void(TDXForm* form)> PendingFrameCallback;
// The floating hint control, none while no hint floats.
extern ControlHandle<TDXControl> FloatingHint;

// The display's per-frame step: puts the frame together and presents it; true when it drew one. None installed:
// nothing is drawn and the loop waits for the next message. Returns the previous hook.
using PerFrameHook = std::function<bool()>;
PerFrameHook SetPerFrameHook(PerFrameHook hook);

// The game view's reset of its two key-scroll states, run when a modal form starts. None installed: nothing.
using KeyScrollResetHook = std::function<void()>;
KeyScrollResetHook SetKeyScrollResetHook(KeyScrollResetHook hook);
void ResetKeyScrollStates();

// Draws the cursor picture into the game's mouse layer, once a pass of a modal loop. None installed: nothing.
using MouseLayerHook = std::function<void()>;
MouseLayerHook SetMouseLayerHook(MouseLayerHook hook);

// The main window's accelerator commands, sent to the window procedure as a command message: Alt+F4 closes the
// program (unless a modal form runs), Alt+Enter switches between window and full screen.
inline constexpr platform::WParam CloseCommand = 1001;
inline constexpr platform::WParam ScreenSwitchCommand = 1002;

// Turns a key down or system key down (repeats too) of Alt+F4 or Alt+Enter, with neither Ctrl nor Shift held, into
// its command, which goes to the window procedure at once; true when the message was one of them.
bool TranslateAccelerator(const platform::Message& message);

// Runs passes until the quit message, and with a form also until its modal result is other than 0. A pass first
// raises the first stored thread error (window procedure, mouse, sound, music, multiplayer; the text stays stored).
// Then one waiting message is taken: the quit ends the loop (with a form it is posted again, so that every loop
// around this one ends too); an accelerator goes to the window procedure as its command; anything else is
// dispatched. With nothing waiting the display draws; after a drawn frame the forms tick, then the form's frame
// callback runs; when nothing was drawn the loop waits for a message. With a form, the mouse layer is drawn last.
void RunMessageLoop(TDXForm* form);

// Ticks every visible child of the desktop in list order, then frees the marked controls below the desktop.
void TickForms();
// Destroys every hidden child with the free-when-hidden flag below `control`, last child first; hidden children are
// not searched.
void FreeMarkedControls(TDXControl* control);
// Hides the floating hint and forgets it.
void HideFloatingHint();

// The widget framework's start-up: the active-form stack, the registration of a surface with its owner control, and
// the interface's surface cache.
void StartFramework();

}  // namespace shell
