// tvupdate: applies a patch to the game's packs as its configuration file names it.
#include <string>
#include <vector>

#include "patcher/run_update.h"
#include "platform/dialogs.h"
#include "platform/window.h"

int main(int argc, char** argv) {
    // With a display the boxes are the window system's; without one they are lines on standard error.
    if (!platform::IsHeadless()) platform::InstallWindowedBoxes();
    return patcher::RunUpdate(std::vector<std::string>(argv, argv + argc));
}
