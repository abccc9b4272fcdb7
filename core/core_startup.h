// The start-up and the end of the core services, each step once and in this order:
//   1. the multiplayer data (packet buffer cleared, then the single-instance test installed by the program);
//   2. the log channels;
//   3. the memory tracker;
//   4. the program settings, and the disc folders read from them;
//   5. the pack system, the build lists, the video folder suffix "\" and the language parameter;
//   6. the data set-up (data_setup.h);
//   7. the text table.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace core {

// The single-instance test of the program's shell, installed by the program's main before the core starts; the
// first step runs it. None installed: no test. Returns the previous hook.
using SingleInstanceHook = std::function<void()>;
SingleInstanceHook SetSingleInstanceHook(SingleInstanceHook hook);

// `parameters` are the command-line parameters after the program's name.
void StartCoreServices(const std::vector<std::string>& parameters);
// Closes the face pack and the game pack, writes the pack shutdown report, writes out every log and dumps the memory
// blocks.
void ShutdownCoreServices();

}  // namespace core
