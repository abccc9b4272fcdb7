// The game on a real X desktop of a given size (a virtual X server, Xvfb, whose screen is a file): what the player
// sees on the screen, compared pixel by pixel with the game's own screenshots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "programs/tests/program_screens.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/tga_reading.h"

namespace {

namespace fs = std::filesystem;

using program_screens::ButtonHeight;
using program_screens::ButtonLeft;
using program_screens::ButtonTops;
using program_screens::ButtonWidth;

// The virtual X server's program, empty when it is not installed.
std::string XServerProgram() {
    for (const char* path : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (fs::exists(path)) return path;
    return "";
}

// The screen of the virtual X server as it writes it (an X window dump: a big-endian header, a colour map, then the
// pixels), read as 5-5-5 pixels with (0, 0) the top left.
struct XScreen {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

XScreen ReadXScreen(const fs::path& file) {
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(file);
    XScreen screen;
    if (bytes.size() < 100) {
        ADD_FAILURE() << file << " holds no screen";
        return screen;
    }
    const uint32_t headerSize = BigEndian32(bytes, 0), width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20),
                   byteOrder = BigEndian32(bytes, 28), bitsPerPixel = BigEndian32(bytes, 44),
                   bytesPerLine = BigEndian32(bytes, 48), redMask = BigEndian32(bytes, 56),
                   colours = BigEndian32(bytes, 76);
    // A 24-bit screen with its pixels in 32 bits, red in the third byte: the screen the server is started with here.
    if (bitsPerPixel != 32 || redMask != 0xFF0000 || width > 8192 || height > 8192) {
        ADD_FAILURE() << "a screen of " << bitsPerPixel << " bits, red mask " << redMask;
        return screen;
    }
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (bytes.size() < start + static_cast<size_t>(bytesPerLine) * height) {
        ADD_FAILURE() << file << " is shorter than its screen";
        return screen;
    }
    screen.width = static_cast<int>(width);
    screen.height = static_cast<int>(height);
    screen.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * 4;
            const uint32_t value = byteOrder == 0 ? uint32_t{bytes[at]} | bytes[at + 1] << 8 | bytes[at + 2] << 16
                                                  : BigEndian32(bytes, at);
            screen.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint16_t>((value >> 19 & 0x1F) << 10 | (value >> 11 & 0x1F) << 5 | (value >> 3 & 0x1F));
        }
    }
    return screen;
}

// A virtual X server with one screen of the given size, for the life of the object.
class XServer {
public:
    XServer(const std::string& program, int width, int height, const fs::path& folder)
        : screenFile_(folder / "Xvfb_screen0") {
        int ready[2];
        if (::pipe(ready) != 0) return;
        fixtures::ProgramOptions options;
        options.descriptors = {{ready[1], 3}};
        options.killAfterSeconds = 900;
        // -displayfd: the server takes a free display number and writes it on descriptor 3 once it takes clients.
        server_ = std::make_unique<fixtures::RunningProgram>(
            program,
            std::vector<std::string>{"-displayfd", "3", "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-fbdir",
                                     folder.string(), "-nolisten", "tcp", "-br"},
            folder, options);
        ::close(ready[1]);
        std::string number;
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (server_ && server_->Pid() > 0) ::kill(server_->Pid(), SIGTERM);
    }
    // ":N", empty when the server did not start.
    const std::string& Display() const { return display_; }
    XScreen Screen() const { return ReadXScreen(screenFile_); }

private:
    fs::path screenFile_;
    std::string display_;
    std::unique_ptr<fixtures::RunningProgram> server_;
};

// Whether the process has ended (or never was): it is then gone or a zombie.
bool ProcessEnded(pid_t pid) {
    const fs::path statFile = fs::path("/proc") / std::to_string(pid) / "stat";
    std::error_code error;
    if (!fs::exists(statFile, error)) return true;
    std::string stat;
    try {
        stat = fixtures::ReadText(statFile);
    } catch (const std::exception&) {
        return true;
    }
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

// Waits until the game's screenshot `path` is there whole (a 16-bit 800 x 600 picture); its bytes. Empty when the game
// ended without it, or has not written it in five minutes (hung: a guard, never a measure of speed).
std::vector<uint8_t> AwaitShot(const fs::path& path, pid_t game) {
    constexpr uintmax_t Whole = 18 + 800 * 600 * 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (fs::file_size(path, error) >= Whole && !error) return platform::ReadFileBytes(path);
        if (ProcessEnded(game)) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

struct DesktopCase {
    const char* name;
    int width, height;
    bool window;
    // Where the 800 x 600 menu picture must be on the screen.
    int left, top, shownWidth, shownHeight;
};

// The screen against the game's screenshot: inside `c`'s picture area every pixel is the screenshot's pixel there
// (scaled without blending, so a pixel of the area shows the picture's pixel under it or, at a scaled pixel's edge,
// its neighbour), and all round it the screen is black. The pointer, which the screenshot may lack, is the only
// other difference allowed: at most the pixels of a 40 x 40 box at the scale. Returns the mismatches seen.
int CompareScreen(const XScreen& screen, const std::vector<uint8_t>& shot, const DesktopCase& c) {
    int mismatches = 0, margin = 0;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const uint16_t shown = screen.At(x, y);
            const bool inside = x >= c.left && x < c.left + c.shownWidth && y >= c.top && y < c.top + c.shownHeight;
            if (!inside) {
                margin += shown != 0;
                continue;
            }
            const int px = (x - c.left) * 800 / c.shownWidth, py = (y - c.top) * 600 / c.shownHeight;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int sx = px + dx, sy = py + dy;
                    found = sx >= 0 && sx < 800 && sy >= 0 && sy < 600 && fixtures::Tga555At(shot, sx, sy) == shown;
                }
            mismatches += !found;
        }
    }
    EXPECT_EQ(margin, 0) << "pixels that are not black round the picture";
    const int pointer = 40 * 40 * c.shownWidth / 800 * c.shownHeight / 600;
    EXPECT_LE(mismatches, pointer) << "pixels of the picture that the screen does not show";
    return mismatches;
}

class DesktopProgramTest : public program_screens::ProgramTest {};

// The menu on desktops of 1280 x 1024 and 1024 x 768, full screen and in a window: the whole menu with its six
// buttons is on the screen (full screen scaled to fit with its shape kept, a window at one to one and centred), and a
// click on Campaign, where the screen shows it, opens the side choice, shown the same way.
TEST_P(DesktopProgramTest, TheMenuIsWhollyOnTheScreenAndCampaignOpensTheSideChoice) {
    const std::string xServer = XServerProgram();
    if (xServer.empty()) GTEST_SKIP() << "no virtual X server (Xvfb) is installed";
    CopyDefaultPacks();
    const std::vector<uint8_t> american =
        fixtures::PackFileEntry(fs::path(TREV_BIN_DIR) / "Data1.TVP", "interface\\Alien\\edit\\alien_amer.tga");
    ASSERT_FALSE(american.empty());
    const DesktopCase cases[] = {
        // 1280 / 800 across is the smaller scale: 1280 x 960, the bands above and below black.
        {"full screen on 1280 x 1024", 1280, 1024, false, 0, 32, 1280, 960},
        {"full screen on 1024 x 768", 1024, 768, false, 0, 0, 1024, 768},
        {"window on 1280 x 1024", 1280, 1024, true, 240, 212, 800, 600},
        // The desktop has no room for a 1024 x 768 window and its frame: a smaller one, the picture still centred.
        {"window on 1024 x 768", 1024, 768, true, 112, 84, 800, 600},
    };
    const int x = ButtonLeft + ButtonWidth / 2, y = ButtonTops[1] + ButtonHeight / 2;
    // Each screenshot is followed by a pause in which the test reads the screen, while it still shows the same.
    const std::string events =
        Events("4000 key ctrl+F12\n3000 move " + std::to_string(x) + " " + std::to_string(y) + "\n200 click left " +
                   std::to_string(x) + " " + std::to_string(y) + "\n1500 key ctrl+F12\n3000 key Escape\n500 close\n",
               "desktop.txt");
    for (const DesktopCase& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveLogsAndShots();
        fixtures::TempTree screenFolder;
        XServer server(xServer, c.width, c.height, screenFolder.Root());
        ASSERT_FALSE(server.Display().empty()) << "the X server did not start";

        const fs::path program = tree.Root() / fs::path(GetParam()).filename();
        fs::copy_file(GetParam(), program, fs::copy_options::overwrite_existing);
        fixtures::ProgramOptions options;
        options.keepEnvironment = false;
        options.environment = {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                               "TREV_EVENTS=" + events, "TREV_CONFIG_DIR=" + config.Folder()};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) options.environment.push_back(std::string(name) + "=" + value);
        options.killAfterSeconds = 300;
        std::vector<std::string> parameters{"SKIP"};
        if (c.window) parameters.push_back("WINDOW");
        fixtures::RunningProgram game(program.string(), parameters, tree.Root(), options);
        ASSERT_GT(game.Pid(), 0);

        const std::vector<uint8_t> menu = AwaitShot(tree.Root() / "ScreenShot000.tga", game.Pid());
        ASSERT_FALSE(menu.empty()) << game.Wait().err;
        const XScreen menuScreen = server.Screen();
        ASSERT_EQ(menuScreen.width, c.width);
        ASSERT_EQ(menuScreen.height, c.height);
        CompareScreen(menuScreen, menu, c);

        const std::vector<uint8_t> sides = AwaitShot(tree.Root() / "ScreenShot001.tga", game.Pid());
        ASSERT_FALSE(sides.empty()) << game.Wait().err;
        CompareScreen(server.Screen(), sides, c);
        // The side choice's American picture at (100, 150), 260 x 200.
        for (auto [px, py] : {std::pair{30, 40}, {130, 100}, {200, 160}})
            EXPECT_EQ(fixtures::Tga555At(sides, 100 + px, 150 + py), fixtures::Tga555At(american, px, py))
                << px << ", " << py;

        const fixtures::ProgramRun run = game.Wait();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.signal, 0) << "the run was killed";
    }
}

INSTANTIATE_TEST_SUITE_P(SmallEdition, DesktopProgramTest, ::testing::Values(TREV_GAME_PROGRAM));

}  // namespace
