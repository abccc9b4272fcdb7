/*
 * Turns text typed in the console, or a line picked from its list, into one of the fixed commands
 * and reports back in the same list. KeyDown passes Tab to Complete and Enter to Execute, which
 * looks the name up and hands its index to RunCommand; that acts on global state of the world,
 * rendering, shell and game flow. Reports go through core::ConsoleWrite to the hook set in
 * FormCreate and on to AddLine. The other methods use the list and the edit box without a null
 * check, so FormCreate has to run first.
 */
#include "frontend/console_form.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/console_output.h"
#include "core/heap_status.h"
#include "engine/display_cells.h"
#include "engine/layer.h"
#include "engine/pic_set.h"
#include "frontend/multi_debug_form.h"
#include "gameflow/game_tick.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/window.h"
#include "render/fog_memories.h"
#include "render/view_frame.h"
#include "script/script_events.h"
#include "shell/command_line.h"
#include "shell/main_window.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/ground_memory.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/sight.h"

namespace frontend {

namespace {

// The values are indexes into ConsoleCommands, so both must keep the same order: CmdQuit is 0 for
// "Quit", CmdHealAll 14 for "HealAll".
enum ConsoleCommand : size_t {
    CmdQuit,
    CmdGodMode,
    CmdArmageddon,
    CmdMemStat,
    CmdSpecMemStat,
    CmdNetStat,
    CmdShowFPS,
    CmdShowMem,
    CmdShowMeter,
    CmdZorlEvent,
    CmdZorlTick,
    CmdFogOff,
    CmdSkillsUp,
    CmdAddResources,
    CmdHealAll,
};

// The value of RevealAll that counts every side as the player's team for vision.
constexpr uint8_t RevealEverySide = 2;

// The commands that change the battlefield, refused in a multiplayer game.
bool ChangesBattlefield(size_t index) {
    // A command not listed here counts as harmless and runs in multiplayer too, so a new one that
    // alters the world needs its own case.
    switch (index) {
        case CmdGodMode:
        case CmdArmageddon:
        case CmdZorlEvent:
        case CmdZorlTick:
        case CmdFogOff:
        case CmdSkillsUp:
        case CmdAddResources:
        case CmdHealAll: return true;
        default: return false;
    }
}

std::string ConsoleUpper(std::string_view text) {
    return platform::FoldUpper(text);
}

// Strips spaces only, not tabs; empty or all-blank text gives an empty string. It lets Execute
// take a line Complete has listed: "      HealAll" becomes "HealAll".
std::string TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Every placed human of the player's side.
template <class Work>
void ForPlayerHumans(Work work) {
    for (int32_t n = 1; n <= world::ObjectTableSize; ++n) {
        auto* human = world::As<world::tclovek>(world::ObjectAt(n));
        if (human && human->placed && human->side == world::PlayerSide) work(*human);
    }
}

// Flips between 0 and RevealEverySide, any other value going to RevealEverySide first. The result
// is true when the fog is now off, which the report shows as ON.
bool FogOff() {
    world::RevealAll = world::RevealAll == RevealEverySide ? 0 : RevealEverySide;
    // With no map loaded only the value changes, as there is nothing to redraw.
    if (world::MapGrid != nullptr) {
        render::ClearFogObjects();
        world::MarkAllHexesForRedraw();
        world::RememberAllGround();
        world::GameScreenRefreshRequest = true;
        world::InfoRefreshPending = true;
    }
    return world::RevealAll == RevealEverySide;
}

}  // namespace

std::string GroupMemoryDigits(int64_t value) {
    std::string text = std::to_string(value);
    auto digitAt = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // The second offset is 7, not 6, because the first dot is already in the text: 1234567 becomes
    // "1234.567", now 8 long, and the next dot goes in at 8 - 7 = 1, giving "1.234.567". The digit
    // test keeps a dot from following a minus sign: -123456 gives "-123.456".
    for (size_t fromEnd : {size_t{3}, size_t{7}}) {
        if (text.size() <= fromEnd) break;
        const size_t at = text.size() - fromEnd;
        if (digitAt(at - 1)) text.insert(at, ".");
    }
    return text;
}

std::string SwitchReport(std::string_view name, bool on) {
    return std::string(name) + " is " + (on ? " ON" : " OFF");
}

void TConsoleForm::FormCreate() {
    list = Create<shell::TDXListBox>(this, 0, 0, width, height - ConsoleEditHeight, "Lst");
    list->enabled = false;
    // Nor is it a tab stop: Tab completes the edit text and leaves the keys with the edit box.
    list->tabStop = false;
    // The hook is kept outside the form, so it holds a handle instead of `this`; once the handle
    // gives null, lines still reach stdout but no list.
    shell::ControlHandle<TConsoleForm> self(this);
    core::SetConsoleOutputHook([self](const std::string& line) {
        // The terminal the game runs from shows the lines as well: the chat and the messages of a multiplayer game
        // come to the console while the form is hidden.
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
        if (TConsoleForm* console = self.Get()) console->AddLine(line);
    });
    AddLine("Running: " + platform::ExecutablePath() + "    Resolution:" +
            std::to_string(engine::DisplayState.screenWidth) + "x" + std::to_string(engine::DisplayState.screenHeight));
    AddLine(std::string("Hardware scroll: ") + shell::OnOffText(!shell::StartupSwitches.disableHWScroll));
    edit = Create<shell::TDXEdit>(this, 0, height - ConsoleEditHeight, width, ConsoleEditHeight, "Ed");
    edit->onEnter = [this](shell::TDXEdit*, int32_t) { KeyDown(platform::VkReturn, 0); };
}

void TConsoleForm::FormShow() {
    width = engine::DisplayState.screenWidth;
    height = ConsoleShownHeight;
    list->width = width;
    list->height = ConsoleListHeight;
    list->Realign();
    edit->width = width;
    // Taken from the list's bottom edge, so the list must have its new height first.
    edit->top = list->Bottom();
    edit->Realign();
    SetFocus(edit);
}

void TConsoleForm::AddLine(std::string_view line) {
    list->items.Add(platform::Utf8ToUtf16(line));
    // Selecting the newest line also makes it the one that Enter runs while the edit box is empty.
    list->selection = list->items.Count() - 1;
    list->UpdateSelection();
    list->Invalidate();
}

void TConsoleForm::KeyDown(int32_t key, int32_t shift) {
    switch (key) {
        case platform::VkTab: Complete(); break;
        case platform::VkReturn: Execute(); break;
        case platform::VkEscape: edit->SetText(""); break;
        case platform::VkPrior:
        case platform::VkNext:
        case platform::VkEnd:
        case platform::VkHome:
        case platform::VkUp:
        case platform::VkDown: {
            SetFocus(list);
            shell::TDXEvent event;
            event.kind = shell::EventKeyDown;
            event.key = key;
            event.shift = static_cast<uint8_t>(shift);
            list->HandleEvent(event);
            SetFocus(edit);
            // Execute reads the list only when the edit box is empty, so clearing it lets the next
            // Enter run the line just selected.
            edit->SetText("");
            break;
        }
        default: break;
    }
}

// Ignores case. "g" has one match and becomes "\GodMode"; "showme" fits ShowMem and ShowMeter, so
// both are listed and the text stays. Empty text lists every command, and text without a match
// does nothing.
void TConsoleForm::Complete() {
    const std::string typed = ConsoleUpper(edit->text);
    std::vector<std::string> matches;
    for (const char* name : ConsoleCommands)
        if (ConsoleUpper(name).starts_with(typed)) matches.emplace_back(name);
    std::sort(matches.begin(), matches.end());
    if (matches.size() == 1) {
        edit->SetText("\\" + matches.front());
    } else if (matches.size() > 1) {
        core::ConsoleWrite("\\" + edit->text);
        for (const std::string& match : matches) core::ConsoleWrite("      " + match);
    }
}

void TConsoleForm::Execute() {
    if (edit->text.empty() && list->selection >= 0 && list->selection < list->items.Count())
        edit->SetText(TrimBlanks(platform::Utf16ToUtf8(list->items.Get(list->selection))));
    // This is a view into the edit box's text, so `wanted` has to be built from it before the box
    // is emptied below.
    std::string_view word = edit->text;
    if (word.starts_with('\\')) word.remove_prefix(1);
    const std::string wanted = ConsoleUpper(word);
    // The array's size stands for "not found"; such a line is only echoed. The whole name must
    // match, so "god" runs nothing.
    size_t command = ConsoleCommands.size();
    for (size_t i = 0; i < ConsoleCommands.size(); ++i) {
        if (ConsoleUpper(ConsoleCommands[i]) == wanted) {
            command = i;
            break;
        }
    }
    // Echoed before the command runs, so its output follows. After a command that prints nothing,
    // such as SkillsUp, the echo stays selected and Enter on the empty box repeats it.
    core::ConsoleWrite(edit->text);
    edit->SetText("");
    if (command < ConsoleCommands.size()) RunCommand(command);
}

void TConsoleForm::RunCommand(size_t index) {
    // at() throws std::out_of_range for an index past the table, before anything is changed.
    const char* name = ConsoleCommands.at(index);
    // Checked here and not in Execute, so direct callers of this public method are refused as
    // well.
    if (world::MultiplayerGame && ChangesBattlefield(index)) {
        core::ConsoleWrite(std::string(name) + " is not allowed in a multiplayer game");
        return;
    }
    switch (index) {
        case CmdQuit: shell::CloseMainWindow(); break;
        case CmdGodMode:
            world::GodMode = !world::GodMode;
            core::ConsoleWrite(SwitchReport(name, world::GodMode));
            break;
        case CmdArmageddon: world::Armageddon = true; break;
        case CmdMemStat: core::ConsoleWrite(core::HeapStatusText()); break;
        case CmdSpecMemStat:
            core::ConsoleWrite("Graphics/Layers: " + GroupMemoryDigits(engine::PicSetMemoryTotal()) + "/" +
                               GroupMemoryDigits(engine::layers_memory_total()));
            break;
        case CmdNetStat: MultiStatusText(); break;
        case CmdShowFPS:
            // The stored switch means "disabled", so the report negates it: going from false to
            // true prints OFF. ShowMeter and ZorlTick work the same way.
            shell::DisplaySwitches.disableFpsCounter = !shell::DisplaySwitches.disableFpsCounter;
            core::ConsoleWrite(SwitchReport(name, !shell::DisplaySwitches.disableFpsCounter));
            break;
        case CmdShowMem:
            shell::ConsoleCells.showMem = !shell::ConsoleCells.showMem;
            core::ConsoleWrite(SwitchReport(name, shell::ConsoleCells.showMem));
            break;
        case CmdShowMeter:
            render::MetersHidden = !render::MetersHidden;
            core::ConsoleWrite(SwitchReport(name, !render::MetersHidden));
            break;
        case CmdZorlEvent: zorl::ZORL_raise_event1(ConsoleZorlEvent, 0); break;
        case CmdZorlTick:
            flow::ScriptTickOff = !flow::ScriptTickOff;
            core::ConsoleWrite(SwitchReport(name, !flow::ScriptTickOff));
            break;
        case CmdFogOff: core::ConsoleWrite(SwitchReport(name, FogOff())); break;
        case CmdSkillsUp:
            ForPlayerHumans([](world::tclovek& human) {
                // Levels 1 to 4 each rise by one per call and stop at 10; entry 0 is left alone.
                for (int32_t skill = 1; skill <= 4; ++skill)
                    if (human.skillLevel[skill] < CheatSkillLimit) ++human.skillLevel[skill];
            });
            break;
        case CmdAddResources:
            // Bases are numbered from 1, and one without a pool is skipped.
            for (int32_t base = 1; base <= world::BaseCount(); ++base) {
                if (world::ResourcePool* pool = world::PoolOfBase(base)) {
                    pool->cans += CheatResources;
                    pool->oil += CheatResources;
                    pool->aldurite += CheatResources;
                }
            }
            break;
        // Sets the lives instead of adding to them, so repeating the command does not pile them
        // up.
        case CmdHealAll: ForPlayerHumans([](world::tclovek& human) { human.lives = CheatLives; }); break;
        default: break;
    }
}

}  // namespace frontend
