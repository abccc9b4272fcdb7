// tvpak: builds, lists and unpacks pack files with the game's own pack code.
//
//   tvpak build PACK TREE [--no-compression] [--no-scramble] [--with-hidden]
//   tvpak list PACK [FOLDER [MASKS]]
//   tvpak cat PACK ENTRY
//   tvpak extract PACK FOLDER
//
// PACK is a pack file (".TVP" is added when the name lacks it). A build brings an existing pack up to date: only files
// whose size or time changed are appended; --with-hidden packs the files whose path holds "^" too, which a build
// otherwise leaves out. `cat` writes what a read of the entry gives: for a sound entry its stored
// header and data. Errors go to standard error with a non-zero exit.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_build.h"
#include "core/pak_vfs.h"
#include "core/pakformat/pack_entry.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/pack_format.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tools/tool_usage.h"

namespace fs = std::filesystem;

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;

class ToolError : public platform::Error {
public:
    using platform::Error::Error;
};

constexpr std::string_view UsageText =
    "usage: tvpak build PACK TREE [--no-compression] [--no-scramble] [--with-hidden]\n"
    "       tvpak list PACK [FOLDER [MASKS]]\n"
    "       tvpak cat PACK ENTRY\n"
    "       tvpak extract PACK FOLDER\n";

int Usage() {
    return tools::RefuseWithUsage(UsageText, ExitUsage);
}

// The pack file's full path, ending in ".TVP" (added when the name lacks it; a ".tvp" in other letter case is
// taken as it, and an existing file is found without regard to case, as packs are).
std::string PackFile(const std::string& argument) {
    std::string path = fs::absolute(argument).lexically_normal().string();
    std::string tail = path.size() >= 4 ? platform::FoldUpper(path.substr(path.size() - 4)) : "";
    if (tail == ".TVP") path.resize(path.size() - 4);
    return path + ".TVP";
}

// The pack name that makes TPak open the file at `path` (which ends in ".TVP").
std::string PackName(const std::string& path) {
    return "|" + path.substr(0, path.size() - 4);
}

// Opens an existing pack for reading, after checking what would otherwise end the program without a word of why.
std::unique_ptr<core::TPak> OpenPack(const std::string& argument) {
    std::string path = PackFile(argument);
    std::optional<fs::path> disk = platform::ResolveExisting(path);
    std::error_code ec;
    if (!disk || !fs::is_regular_file(*disk, ec)) throw ToolError("no pack file " + path);
    std::ifstream file(*disk, std::ios::binary);
    auto read = [&file](uint64_t offset, std::span<uint8_t> out) -> size_t {
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return static_cast<size_t>(file.gcount());
    };
    try {
        core::ReadPakDirectory(fs::file_size(*disk), read, path);
    } catch (const core::PackHeaderError& e) {
        throw ToolError(std::string("damaged pack: ") + e.what());
    }
    return std::make_unique<core::TPak>("tvpak", "", PackName(path));
}

int Build(const std::vector<std::string>& args) {
    if (args.size() < 2) return Usage();
    bool noCompression = false, noScramble = false;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--no-compression") {
            noCompression = true;
        } else if (args[i] == "--no-scramble") {
            noScramble = true;
        } else if (args[i] == "--with-hidden") {
            core::SetHiddenFilesPacked(true);
        } else {
            return Usage();
        }
    }
    std::string tree = fs::absolute(args[1]).lexically_normal().string();
    std::error_code ec;
    if (!fs::is_directory(tree, ec)) throw ToolError("no folder " + tree);
    if (tree.back() != '/') tree += '/';
    std::string path = PackFile(args[0]);
    fs::create_directories(fs::path(path).parent_path(), ec);
    core::TPak pak("tvpak", tree, PackName(path), noCompression, false, noScramble);
    return 0;
}

std::string Method(core::PackMethod method) {
    switch (method) {
        case core::PackMethod::Stored: return "stored";
        case core::PackMethod::Sound: return "sound";
        case core::PackMethod::Compressed: return "compressed";
        case core::PackMethod::Scrambled: return "scrambled";
    }
    return "method" + std::to_string(static_cast<int>(method));
}

// Without a folder: every entry in directory order, with its method, sizes and time. With one: its files that match
// the masks, then its subfolders (marked with a trailing backslash).
int List(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 3) return Usage();
    std::unique_ptr<core::TPak> pak = OpenPack(args[0]);
    if (args.size() == 1) {
        for (const auto& [key, record] : pak->Directory()) {
            const core::PackEntry& e = record.entry;
            std::printf("%-10s %10u %10u %08X %s\n", Method(e.method).c_str(), e.sourceSize, e.storedSize, e.dosTime,
                        e.name.c_str());
        }
        return 0;
    }
    std::string masks = args.size() == 3 ? args[2] : "*";
    core::TFileList files = core::ListPakFiles(*pak, args[1], masks, "");
    for (size_t i = 0; i < files.Count(); ++i) std::printf("%s\n", files.Get(i).name.c_str());
    core::TFileList folders = core::ListPakFiles(*pak, args[1], "", "*");
    for (size_t i = 0; i < folders.Count(); ++i) std::printf("%s\\\n", folders.Get(i).name.c_str());
    return 0;
}

int Cat(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage();
    std::unique_ptr<core::TPak> pak = OpenPack(args[0]);
    core::PackEntry entry;
    core::PakRead outcome;
    std::optional<std::vector<uint8_t>> data = pak->ReadFileEntry(args[1], entry, &outcome);
    if (outcome == core::PakRead::Missing) throw ToolError("no entry " + args[1] + " in " + PackFile(args[0]));
    if (outcome == core::PakRead::Failed) throw ToolError("cannot read " + args[1] + " from " + PackFile(args[0]));
    if (data && std::fwrite(data->data(), 1, data->size(), stdout) != data->size()) {
        throw ToolError("cannot write to standard output");
    }
    if (std::fflush(stdout) != 0) throw ToolError("cannot write to standard output");
    return 0;
}

// Every entry as a file below FOLDER, folders made as needed, with the entry's time.
int Extract(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage();
    std::unique_ptr<core::TPak> pak = OpenPack(args[0]);
    std::string folder = fs::absolute(args[1]).lexically_normal().string();
    if (folder.back() != '/') folder += '/';
    std::vector<std::string> names;
    for (const auto& [key, record] : pak->Directory()) names.push_back(record.entry.name);
    for (const std::string& name : names) {
        if (!platform::IsSafeDataName(name)) throw ToolError("entry " + name + " points outside its folder");
        std::string disk = folder + name;
        platform::CreateFolders(disk.substr(0, disk.find_last_of("\\/") + 1));
        fs::path path = platform::ResolveForCreate(disk);
        if (fs::exists(path)) fs::remove(path);
        pak->ExtractFile(name, disk);
        // An entry without bytes gives an empty file.
        if (!fs::exists(path)) platform::OutputFile::Open(path).Close();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    std::string command = args[0];
    args.erase(args.begin());
    try {
        core::InitPakSystem();
        if (command == "build") return Build(args);
        if (command == "list") return List(args);
        if (command == "cat") return Cat(args);
        if (command == "extract") return Extract(args);
        return Usage();
    } catch (const std::exception& e) {
        std::cerr << "tvpak: " << e.what() << "\n";
        return ExitFailure;
    }
}
