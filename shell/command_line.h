// The start-up switches: the command-line words, the join address of /J, the program settings that switch parts of
// the display off, the first screen size and the menu offsets. Written once at start-up, read by the screens.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The port a join address without one takes.
inline constexpr uint16_t DefaultJoinPort = 27963;
// The address family of an IPv4 socket address.
inline constexpr uint16_t JoinAddressFamily = 2;

// An IPv4 socket address: the family, the port (host order here; the multiplayer client puts it into network order
// when it opens its socket) and the four address bytes.
struct JoinAddress {
    uint16_t family = JoinAddressFamily;
    uint16_t port = DefaultJoinPort;
    std::array<uint8_t, 4> bytes{};
    friend bool operator==(const JoinAddress&, const JoinAddress&) = default;
};

// The shell's start-up switches (the window mode, the time demo and the frame-rate line are DisplaySwitches of
// main_window.h; sounds, the cursor thread and system memory are the engine's cells).
struct TStartupSwitches {
    bool skipIntro = false;
    std::string demoName;
    bool demoMenu = false;
    bool demo800 = false;
    bool demo640 = false;
    // CONSOLE: F7 shows and hides the developer console.
    bool console = false;
    bool hostAtStart = false;
    bool joinAtStart = false;
    JoinAddress joinAddress;
    // The game view copies its whole picture each frame instead of shifting it on scrolling.
    bool disableHWScroll = false;
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    // Where an 800 x 600 menu layout starts on the screen: (screen - 800) / 2, (screen - 600) / 2.
    int32_t menuOffsetX = 0;
    int32_t menuOffsetY = 0;
};
extern TStartupSwitches StartupSwitches;

// The address of a.b.c.d or a.b.c.d:port: each part read as a decimal number (0 when it is none, kept in a byte),
// the port DefaultJoinPort when the text after ":" is no number. None unless the address written back, with or
// without the port, equals the text exactly: so leading zeros, bytes above 255, blanks and a bad port are refused.
std::optional<JoinAddress> DecodeJoinAddress(std::string_view text);
// The text a join address is read from: "test" stands for the first line of "test.txt" in the program folder (empty
// when the file is missing or empty); any other text is itself.
std::string JoinAddressText(const std::string& parameter);
// What ends a run whose /J has no address two parameters after it.
inline constexpr const char* JoinWithoutAddressText =
    "/J needs an address as the second parameter after it: /J NAME 192.168.0.2 (or 192.168.0.2:PORT)";
// The join address of the parameter into StartupSwitches; a missing parameter ends the program through
// core::FatalError with JoinWithoutAddressText, "test" without an address in test.txt with a line that says so, and
// an address that is not valid with the text followed by " is not valid IP address".
void ParseJoinAddress(const std::string& parameter);

// The switches of the game programs, for --help: one line each.
extern const char* const CommandLineHelpText;
// Whether the parameters ask for the help text ("--help", "-h" or "/?", in any case) instead of a run.
bool AsksForHelp(const std::vector<std::string>& parameters);

// Walks the parameters (those after the program's name), each compared upper-cased with the words on its own: LOG,
// SKIP, WINDOW, TIMEDEMO (the next parameter is the demo name), DEMOMENU, DEMO800, DEMO640, CONSOLE, /H, /J (the
// address is the second parameter after it; nothing after /J is looked at).
void ReadCommandWords(const std::vector<std::string>& parameters);

// The program settings DisableFullScreen into the window mode.
void ReadWindowModeSetting();
// The program settings DisableSounds, DisableAsyncMouse, DisableVidMem, DisableHWScroll and DisableFpsCounter (on
// unless stored "0"); the desktop size from the window system.
void ReadStartupSettings();
// The menu mode with /H, /J or SKIP, else the video mode; DEMO800, then DEMO640 read the game mode again from the
// profile with their defaults; then the menu offsets, which centre 800 x 600 in the menu mode. Sets the screen width
// and height and the current mode to the mode chosen; the display is made later in that size.
void ChooseStartScreenSize();

// Back to a fresh start (tests).
void ResetStartupSwitches();

}  // namespace shell
