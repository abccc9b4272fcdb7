// The boxes of a program with a window, on SDL.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dialogs.h"

namespace platform {

namespace {

// SDL's message boxes talk to the display themselves, whatever the video driver; under the drivers without a
// display there is nothing to show a box on.
bool BoxesPossible() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    return !(driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0));
}

std::vector<SDL_MessageBoxButtonData> Buttons(BoxButtons buttons) {
    using A = BoxAnswer;
    auto button = [](A answer, const char* text) {
        return SDL_MessageBoxButtonData{0, static_cast<int>(answer), text};
    };
    std::vector<SDL_MessageBoxButtonData> result;
    switch (buttons) {
        case BoxButtons::Ok: result = {button(A::Ok, "OK")}; break;
        case BoxButtons::OkCancel: result = {button(A::Ok, "OK"), button(A::Cancel, "Cancel")}; break;
        case BoxButtons::YesNo: result = {button(A::Yes, "Yes"), button(A::No, "No")}; break;
        case BoxButtons::YesNoCancel:
            result = {button(A::Yes, "Yes"), button(A::No, "No"), button(A::Cancel, "Cancel")};
            break;
        case BoxButtons::RetryCancel: result = {button(A::Retry, "Retry"), button(A::Cancel, "Cancel")}; break;
        case BoxButtons::AbortRetryIgnore:
            result = {button(A::Abort, "Abort"), button(A::Retry, "Retry"), button(A::Ignore, "Ignore")};
            break;
    }
    result.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    return result;
}

BoxAnswer WindowedBox(const std::string& text, const std::string& caption, BoxButtons buttons) {
    if (!BoxesPossible()) return HeadlessMessageBox(text, caption, buttons);
    std::vector<SDL_MessageBoxButtonData> data = Buttons(buttons);
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    // Closing the box without a button gives -1: the choice that goes no further, as headless.
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) return HeadlessMessageBox(text, caption, buttons);
    return static_cast<BoxAnswer>(pressed);
}

void FatalBox(const std::string& text) {
    std::fprintf(stderr, "Fatal error: %s\n", text.c_str());
    std::fflush(stderr);
    if (BoxesPossible()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Trevanor", text.c_str(), nullptr);
}

}  // namespace

void InstallWindowedBoxes() {
    SetMessageBoxHook(WindowedBox);
    SetFatalExitHook(FatalBox);
}

}  // namespace platform
