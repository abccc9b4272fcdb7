// The developer console: a form across the top of the screen with a list of output lines and a one-line edit box.
// Every ConsoleWrite of the program lands in its list (it installs its line sink when it is made), shown or not. It
// runs fifteen fixed commands: quitting, switches for invulnerability and display aids, memory and network reports,
// a script event, a stop of the script tick, and four cheats.
//
// The commands that change the battlefield (GodMode, Armageddon, ZorlEvent, ZorlTick and the four cheats) would
// change one machine's world outside the command stream of a multiplayer game and split the lockstep game: there
// each refuses with "<name> is not allowed in a multiplayer game" and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/dx_control.h"

namespace shell {
class TDXEdit;
class TDXListBox;
}  // namespace shell

namespace frontend {

// The commands, in the order of their numbers.
inline constexpr std::array<const char*, 15> ConsoleCommands = {
    "Quit",      "GodMode",   "Armageddon", "MemStat", "SpecMemStat", "NetStat",      "ShowFPS", "ShowMem",
    "ShowMeter", "ZorlEvent", "ZorlTick",   "FogOff",  "SkillsUp",    "AddResources", "HealAll",
};

// The script event the ZorlEvent command raises (with the argument 0).
inline constexpr int32_t ConsoleZorlEvent = 23;
// What AddResources adds to each material of a base's pool, and what HealAll gives each human.
inline constexpr int32_t CheatResources = 1000;
inline constexpr int32_t CheatLives = 1000;
// The highest skill level SkillsUp raises to.
inline constexpr uint8_t CheatSkillLimit = 10;

// The heights of the form, its list and the edit box while shown.
inline constexpr int32_t ConsoleShownHeight = 300;
inline constexpr int32_t ConsoleListHeight = 270;
inline constexpr int32_t ConsoleEditHeight = 18;

// A number of SpecMemStat's line: decimal, with a "." before the last three digits and another before the three
// digits before those, each only where a digit stands in front of it (1234567890 is "1234.567.890", -123 "-123").
std::string GroupMemoryDigits(int64_t value);

// "<name> is " + "  ON" or " OFF": the report line of a switch, ON when the named feature is now active.
std::string SwitchReport(std::string_view name, bool on);

class TConsoleForm : public shell::TDXForm {
public:
    // The list "Lst" (disabled: the form forwards the paging keys to it) and the edit "Ed" under it; the line sink;
    // the program's path and screen size, and the hardware scroll switch, as the first two lines.
    void FormCreate() override;
    // The screen's width, 300 high: the list 270 high, the edit under it, which takes the focus.
    void FormShow() override;
    // Tab completes, Enter runs (the selected line when the edit is empty), Esc empties the edit, and the six paging
    // keys move the list's selection.
    void KeyDown(int32_t key, int32_t shift) override;

    // The line sink: the line appended and selected, the list scrolled to it.
    void AddLine(std::string_view line);
    // Runs command `index` of ConsoleCommands (a multiplayer game refuses the battlefield's).
    void RunCommand(size_t index);

    // The fields, in the order of the definition.
    shell::TDXListBox* list = nullptr;
    shell::TDXEdit* edit = nullptr;

protected:
    ~TConsoleForm() override = default;

private:
    void Complete();
    void Execute();
};

}  // namespace frontend
