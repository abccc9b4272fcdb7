// The compile driver: makes the mission's scripts ready from their sources. Every enabled entry of the mission's
// script list ("+" + name; any other first character disables it) is read through the source reader, parsed into
// the one code image, and the whole program is linked; the image is then installed and its run-time storage
// allocated. Also the life cycle of the script system over a game: its reset at start-up and its release at the end.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace core {
class TPak;
}

namespace zorl {

// The mission whose sources are compiled (its folder name).
void SetScriptMission(std::string_view name);
const std::string& ScriptMission();

// Gives the text of the source `name` (an entry of the script list without its first character). None installed:
// the game pack's text driver reads "Missions\" + mission + "\" + name + ".src", and a missing one raises the pack's
// "Cannot open " + its name. Tests and tools read from memory or a folder.
using ScriptSourceReaderHook = std::function<std::string(const std::string& name)>;
ScriptSourceReaderHook SetScriptSourceReaderHook(ScriptSourceReaderHook hook);
// The text of the source through the installed reader.
std::string ReadScriptSource(const std::string& name);
// The text of a source file of a pack, read as the default reader reads the game pack's (a missing one raises
// "Cannot open " + path).
std::string ReadPakScriptSource(core::TPak& pak, const std::string& path);

// Clears every global of the script system: nothing loaded, no blocks, scopes or threads, counts 0.
void ZORL_reset();
// Before a compilation: the loaded image goes with its variables, threads, strings and blocks; the scopes are made
// anew and the emitter is reset; nothing is loaded and the first script step is still to come.
void ZORL_prepare();
// Compiles the current mission's sources (`world::MissionScriptSources`). An empty list leaves the scripts unloaded
// and returns false. A compile or link error raises CompileError with its message and leaves nothing loaded.
// Otherwise the image is installed, its storage allocated, and the result is true.
bool ZORL_compile_mission();
// Makes the mission's scripts ready as a mission start and the loading of a saved game do: the compiled image of
// the mission folder when it is up to date (`ZORL_load_code`), else the sources (`ZORL_compile_mission`). Returns
// whether scripts are loaded; an image that cannot be loaded raises its error as a compile error does. Without an
// argument the game pack is asked.
bool PrepareMissionScripts(core::TPak& pak);
bool PrepareMissionScripts();
// Before the first script step of loaded scripts: no exclusive thread, the variables allocated empty, every trigger
// and handler enabled, the built-ins' state reset.
void ZORL_alloc_runtime();
// At the end of a game: variables, threads, scopes, strings, blocks and code released; nothing loaded.
void ZORL_free_all();

}  // namespace zorl
