/*
 * Turns the command line and the stored settings into the start-up state the screens read later.
 * ReadCommandWords matches the words and sends the address after /J through JoinAddressText and
 * DecodeJoinAddress, while the settings readers fill in the stored switches and the desktop size.
 * ChooseStartScreenSize decides by what ReadCommandWords found, so it has to run after it. The
 * results are not returned but spread over StartupSwitches, DisplaySwitches, ScreenModes and the
 * engine's cells.
 */
#include "shell/command_line.h"

#include "core/log_channels.h"
#include "core/reg_tree.h"
#include "engine/display_cells.h"
#include "engine/sound_system.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"

namespace shell {

TStartupSwitches StartupSwitches;

namespace {

// A decimal number with an optional sign; `fallback` for anything else, and for more digits than any byte or port
// could hold (they are refused by the written-back comparison anyway).
int64_t JoinDecimalOr(std::string_view text, int64_t fallback) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // An empty text or a lone sign also ends here. At most 12 digits keep the value far inside
    // int64_t, so the sum below cannot overflow.
    if (i == text.size() || text.size() - i > 12) return fallback;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return fallback;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::string JoinAddressWithoutPort(const JoinAddress& address) {
    std::string text;
    for (size_t i = 0; i < address.bytes.size(); ++i) {
        if (i != 0) text += '.';
        text += std::to_string(address.bytes[i]);
    }
    return text;
}

bool StartupFlag(std::string_view name, bool fallback) {
    return core::ProgramSettings().ReadBool(name, fallback);
}

}  // namespace

std::optional<JoinAddress> DecodeJoinAddress(std::string_view text) {
    JoinAddress address;
    std::string_view rest = text;
    for (size_t i = 0; i < 3; ++i) {
        const size_t dot = rest.find('.');
        const std::string_view part = dot == std::string_view::npos ? rest : rest.substr(0, dot);
        // The cast keeps the low byte, so 300 becomes 44; the text written back then differs from
        // the input and the address is refused.
        address.bytes[i] = static_cast<uint8_t>(JoinDecimalOr(part, 0));
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    const size_t colon = rest.find(':');
    address.bytes[3] = static_cast<uint8_t>(JoinDecimalOr(rest.substr(0, colon), 0));
    if (colon != std::string_view::npos)
        address.port = static_cast<uint16_t>(JoinDecimalOr(rest.substr(colon + 1), DefaultJoinPort));
    const std::string plain = JoinAddressWithoutPort(address);
    if (text != plain && text != plain + ":" + std::to_string(address.port)) return std::nullopt;
    return address;
}

std::string JoinAddressText(const std::string& parameter) {
    if (parameter != "test") return parameter;
    std::vector<uint8_t> bytes;
    try {
        bytes = platform::ReadFileBytes(platform::ProgramFolder() + "test.txt");
    } catch (const platform::Error&) {
        return "";
    }
    std::string line(bytes.begin(), bytes.end());
    // Cutting at either character also drops the carriage return of a CR LF line end, which would
    // otherwise spoil the exact comparison in DecodeJoinAddress.
    const size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos) line.resize(end);
    return line;
}

void ParseJoinAddress(const std::string& parameter) {
    const std::string text = JoinAddressText(parameter);
    // An empty address would read " is not valid IP address": say what is missing instead.
    if (parameter.empty()) core::FatalError(JoinWithoutAddressText);
    if (text.empty()) core::FatalError("test.txt in the program folder names no address for /J test");
    const std::optional<JoinAddress> address = DecodeJoinAddress(text);
    // The dereference below relies on core::FatalError ending the program; if it returned, an
    // empty optional would be read.
    if (!address) core::FatalError(text + " is not valid IP address");
    StartupSwitches.joinAddress = *address;
}

// The text is written by hand, apart from the comparisons in ReadCommandWords and AsksForHelp, so
// a word changed there has to be changed here too.
const char* const CommandLineHelpText =
    "Usage: trevlite [WORD...] (trevfull takes the same words, in any case)\n"
    "  SKIP               no intro film: straight to the main menu\n"
    "  WINDOW             in a window instead of full screen (the setting DisableFullScreen does the same)\n"
    "  LOG                write every log channel (files LOG_*.txt in the program folder)\n"
    "  DEMOMENU           the developer test menu instead of the main menu\n"
    "  TIMEDEMO MISSION   with DEMOMENU: start the test mission MISSION at once (as named in MapList.txt)\n"
    "  DEMO800, DEMO640   the game screen at 800 x 600 or 640 x 480 unless the profile names a size\n"
    "  CONSOLE            F7 shows and hides the developer console\n"
    "  /H                 start as the host of a multiplayer game\n"
    "  /J NAME ADDRESS    start by joining the host at ADDRESS (a.b.c.d or a.b.c.d:PORT; port 27963 by default)\n"
    "  --help             this text\n"
    "Keys: F6 switches between window and full screen, Ctrl+F12 saves a screenshot, Esc leaves a screen.\n";

bool AsksForHelp(const std::vector<std::string>& parameters) {
    for (const std::string& parameter : parameters) {
        const std::string word = platform::FoldUpper(parameter);
        if (word == "--HELP" || word == "-H" || word == "/?") return true;
    }
    return false;
}

void ReadCommandWords(const std::vector<std::string>& parameters) {
    for (size_t i = 0; i < parameters.size(); ++i) {
        const std::string word = platform::FoldUpper(parameters[i]);
        if (word == "LOG") core::SwitchOnDebugLog();
        if (word == "SKIP") StartupSwitches.skipIntro = true;
        if (word == "WINDOW") DisplaySwitches.windowMode = true;
        if (word == "TIMEDEMO") {
            DisplaySwitches.timeDemo = true;
            // The name comes from the parameter itself, not from the upper-cased word, so it keeps
            // its case. As the last word, TIMEDEMO leaves the name empty.
            StartupSwitches.demoName = i + 1 < parameters.size() ? parameters[i + 1] : "";
        }
        if (word == "DEMOMENU") StartupSwitches.demoMenu = true;
        if (word == "DEMO800") StartupSwitches.demo800 = true;
        if (word == "DEMO640") StartupSwitches.demo640 = true;
        if (word == "CONSOLE") StartupSwitches.console = true;
        if (word == "/H") StartupSwitches.hostAtStart = true;
        if (word == "/J") {
            StartupSwitches.joinAtStart = true;
            // The word directly after /J is stepped over and the one after that is the address:
            // with /J at index 2 it is taken from index 4. Returning here keeps a player name such
            // as "LOG" from being read as a switch.
            ParseJoinAddress(i + 2 < parameters.size() ? parameters[i + 2] : "");
            return;
        }
    }
}

void ReadWindowModeSetting() {
    // This assigns the flag outright, so a call after ReadCommandWords would overwrite what the
    // word WINDOW had set.
    DisplaySwitches.windowMode = StartupFlag("DisableFullScreen", false);
}

void ReadStartupSettings() {
    engine::DisableSounds = StartupFlag("DisableSounds", false);
    engine::DisableAsyncMouse = StartupFlag("DisableAsyncMouse", false);
    engine::DisableVidMem = StartupFlag("DisableVidMem", false);
    StartupSwitches.disableHWScroll = StartupFlag("DisableHWScroll", false);
    DisplaySwitches.disableFpsCounter = StartupFlag("DisableFpsCounter", true);
    const platform::Size desktop = platform::CurrentWindowSystem().DesktopSize();
    StartupSwitches.desktopWidth = desktop.width;
    StartupSwitches.desktopHeight = desktop.height;
}

void ChooseStartScreenSize() {
    // Hosting, joining and SKIP each go past the intro film, so the display can start in the
    // menu's size at once.
    const bool menuFirst = StartupSwitches.hostAtStart || StartupSwitches.joinAtStart || StartupSwitches.skipIntro;
    const int32_t mode = menuFirst ? ScreenModeMenu : ScreenModeVideo;
    const ScreenModeSize size = ScreenModes.sizes[mode];
    engine::DisplayState.screenWidth = size.width;
    engine::DisplayState.screenHeight = size.height;
    // The mode in use is the one whose size the display starts with, so that the main menu, when it follows the
    // intro or comes at once without it, switches to the menu mode instead of showing its picture cut to the video
    // size.
    ScreenModes.current = mode;
    const core::TRegTree& profile = core::ProfileSettings();
    ScreenModeSize& game = ScreenModes.sizes[ScreenModeGame];
    // A size stored in the profile wins over the demo defaults. With both words given and nothing
    // stored, the second block finds no value either and the game mode ends at 640 x 480.
    if (StartupSwitches.demo800)
        game = {profile.ReadInt("ScreenModeGameW", 800), profile.ReadInt("ScreenModeGameH", 600)};
    if (StartupSwitches.demo640)
        game = {profile.ReadInt("ScreenModeGameW", 640), profile.ReadInt("ScreenModeGameH", 480)};
    // The menu forms centre their 800 x 600 layout in the menu mode, whatever size the screen starts with.
    const ScreenModeSize menu = ScreenModes.sizes[ScreenModeMenu];
    // A menu mode of 1024 x 768 gives the offsets 112 and 84; a mode smaller than 800 x 600 gives
    // negative ones.
    StartupSwitches.menuOffsetX = (menu.width - 800) / 2;
    StartupSwitches.menuOffsetY = (menu.height - 600) / 2;
}

void ResetStartupSwitches() {
    // Just this structure goes back to its defaults; DisplaySwitches, ScreenModes and the engine's
    // cells keep what the readers stored in them.
    StartupSwitches = {};
}

}  // namespace shell
