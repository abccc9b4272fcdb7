// The outro: the closing picture of a run. The main menu's quit calls the program's close hook, which this installs
// (through the wiring): the first call hides every form and shows one 800 x 600 picture, the winner's when a game of
// the run was won; the next call, a click, Enter, Esc, Space or 30 seconds then close the main window.
#pragma once

#include <cstdint>

#include "shell/dx_control.h"

namespace shell {
class TDXImage;
}

namespace frontend {

inline constexpr const char* OutroPicture = "demo-outro.tga";
inline constexpr const char* OutroWonPicture = "demo-outro-youwon.tga";
inline constexpr int32_t OutroWidth = 800, OutroHeight = 600;
// The outro closes the window by itself once this much has passed since it was made.
inline constexpr uint32_t OutroShownMs = 30000;

class TOutroForm : public shell::TDXForm {
public:
    // A left or right press, or Enter, Esc or Space, calls OutroCloseHook.
    bool HandleEvent(shell::TDXEvent& event) override;
    // More than 30000 ms since the form was made calls OutroCloseHook.
    void Tick() override;
    // The menu screen mode; the picture by flow::WonFlag, without a colour key; the time of the making.
    void FormCreate() override;
    // The picture made ready and every sound stopped.
    void FormShow() override;

    // The fields, in the order of the definition.
    shell::TDXImage* image = nullptr;  // "OutroBkIm"
    uint32_t createdAt = 0;

protected:
    ~TOutroForm() override = default;
};

// The program's close procedure: the first call hides every control of the desktop and shows the outro ("OutroForm",
// 0, 0, 800 x 600); every later call, while the outro form lives, posts the close to the main window.
void OutroCloseHook();
// The outro form, none before the first call.
TOutroForm* OutroForm();

}  // namespace frontend
