// Helpers of the art tests: running the art programs and a picture made from a function of its pixels.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tools/art/art_tga.h"

extern char** environ;

namespace art::testing {

struct ArtRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs the program with the arguments (no shell), its output and errors caught in files of `scratch`.
inline ArtRun RunArtProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& scratch) {
    const std::filesystem::path outFile = scratch / "art_stdout.txt", errFile = scratch / "art_stderr.txt";
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ArtRun run;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> out = platform::ReadFileBytes(outFile), err = platform::ReadFileBytes(errFile);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

inline ArtRun RunTvart(const std::vector<std::string>& arguments, const std::filesystem::path& scratch) {
    return RunArtProgram(TREV_TVART, arguments, scratch);
}

// A picture of w x h pixels, each given by the function.
inline RgbaImage MakeArtPicture(int32_t w, int32_t h, const std::function<RgbaPixel(int32_t x, int32_t y)>& pixel) {
    RgbaImage image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) image.At(x, y) = pixel(x, y);
    return image;
}

}  // namespace art::testing
