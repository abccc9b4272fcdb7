// The window procedure of the main window: activity, moves, closing, the window and display commands, the keys the
// window itself handles, and input handed to the desktop. An error raised while a message is handled is written to
// the crash log and stored for the message loop to raise.
#pragma once

#include "platform/window.h"

namespace shell {

platform::LResult MainWndProc(const platform::Message& message);

}  // namespace shell
