// tvseq: plays a video sequence in the sequence form, full screen in the game's window and display, on the default
// packs beside the program (the intro pack Disk2\Data5.TVP among them), to try a sequence as a new user would see
// it. The keys go to the sequence as in the game: Enter, Escape and the arrows to the script, End ends it.
// TREV_HEADLESS=1 runs it on the headless window, TREV_EVENTS on a script of events (the run ends when it is spent).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/display_cells.h"
#include "engine/screenshot.h"
#include "engine/sequence_script.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "shell/frame_present.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/video_forms.h"
#include "tools/tool_display.h"
#include "tools/tool_usage.h"

namespace {

constexpr std::string_view Usage =
    "usage: tvseq SCRIPT [--shot FILE --at MS]\n"
    "  Plays the sequence SCRIPT of the game pack (\"Videos\\AM\\HMV1.seq\") full screen in the game's window and\n"
    "  display, on the packs beside the program. Enter, Escape and the arrow keys go to the sequence, End ends it.\n"
    "  When the sequence has ended it prints its result and exits 0; a window closed before exits 1.\n"
    "  --shot FILE --at MS writes the frame shown MS milliseconds after the start as a TGA file.\n";
constexpr int BadCommandLine = 2;

constexpr int32_t ScreenWidth = 640;
constexpr int32_t ScreenHeight = 480;

int PlaySequence(const std::string& script, const std::string& shotFile, uint32_t shotAt) {
    std::unique_ptr<platform::WindowSystem> windows = tools::StartToolDisplay(ScreenWidth, ScreenHeight);
    auto* form =
        shell::TVexSeqForm::CreateFullScreen(shell::WidgetState.desktop, "VexSeqForm", 0, 0, ScreenWidth, ScreenHeight);
    form->StartSequence(script);
    const uint32_t start = platform::GetTickCount();
    bool shown = false, finished = false, shot = shotFile.empty();
    std::string shotError;
    shell::SetPerFrameHook([&] {
        const bool drew = shell::PresentFrame();
        if (!shot && drew && platform::TicksElapsed(start, platform::GetTickCount()) >= shotAt) {
            shot = true;
            std::string written;
            if (!engine::SaveScreenShot(false, written)) {
                shotError = "the frame could not be written";
            } else {
                std::error_code error;
                const std::filesystem::path file(written);
                std::filesystem::rename(
                    file.is_absolute() ? file : std::filesystem::path(platform::ProgramFolder() + written), shotFile,
                    error);
                if (error) shotError = "cannot write " + shotFile + ": " + error.message();
            }
        }
        // The form hides itself when the sequence ends.
        if (shown && !form->visible && !finished) {
            finished = true;
            shell::CloseMainWindow();
        }
        return drew;
    });
    form->Show();
    shown = true;
    shell::RunMessageLoop(nullptr);

    int result = 0;
    for (const std::string& error : form->sequence->Errors()) std::fprintf(stderr, "tvseq: %s\n", error.c_str());
    if (finished) {
        std::printf("the sequence ended after %u ms, result %d\n",
                    static_cast<unsigned>(platform::TicksElapsed(start, platform::GetTickCount())),
                    engine::SequenceResult);
    } else {
        std::printf("the window closed at line %d of the sequence\n", form->sequence->LineIndex() + 1);
        result = 1;
    }
    if (!shotFile.empty() && !shotError.empty()) {
        std::fprintf(stderr, "tvseq: %s\n", shotError.c_str());
        result = 1;
    } else if (!shotFile.empty() && !shot) {
        std::fprintf(stderr, "tvseq: the run ended before %u ms\n", static_cast<unsigned>(shotAt));
        result = 1;
    }
    if (form->visible) form->Finish();
    form->Destroy();
    tools::StopToolDisplay();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(Usage);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0].starts_with("--")) return tools::RefuseWithUsage(Usage, BadCommandLine);
    std::string shotFile;
    int64_t shotAt = -1;
    for (size_t n = 1; n < args.size(); ++n) {
        if (args[n] == "--shot" && n + 1 < args.size()) {
            shotFile = args[++n];
        } else if (args[n] == "--at" && n + 1 < args.size() && !args[n + 1].empty() && args[n + 1].size() <= 9 &&
                   args[n + 1].find_first_not_of("0123456789") == std::string::npos) {
            shotAt = std::stoll(args[++n]);
        } else {
            return tools::RefuseWithUsage(Usage, BadCommandLine);
        }
    }
    if (shotFile.empty() != (shotAt < 0)) return tools::RefuseWithUsage(Usage, BadCommandLine);
    // The name goes to the packs: only a plain name inside them.
    if (!platform::IsSafeDataName(args[0])) {
        std::fprintf(stderr, "tvseq: \"%s\" is not a name inside the packs\n", args[0].c_str());
        return BadCommandLine;
    }
    try {
        return PlaySequence(args[0], shotFile, static_cast<uint32_t>(shotAt < 0 ? 0 : shotAt));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvseq: %s\n", e.what());
        return 1;
    }
}
