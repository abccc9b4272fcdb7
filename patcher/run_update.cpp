#include "patcher/run_update.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "patcher/pack_update.h"
#include "patcher/update_config.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/progress_window.h"

namespace fs = std::filesystem;

namespace patcher {

namespace {

void ErrorBox(const std::string& text) {
    platform::ShowMessageBox(text, "Error", platform::BoxButtons::Ok);
}

constexpr std::string_view UsageText =
    "usage: tvupdate CONFIGFILE\n"
    "  Adds the files the configuration names to the packs it names, or replaces their entries.\n"
    "  A line that begins with a blank names a pack; each line after it is NAME#SOURCE: the entry NAME\n"
    "  gets the bytes of SOURCE (relative to the patcher's folder).\n";

// A configuration is a short text: anything larger is no configuration.
constexpr uintmax_t MaxConfigurationBytes = 1 << 20;

// The configuration file named on the command line: from the current folder, letter case as the path layer finds it.
// Only a regular file of at most MaxConfigurationBytes is read: a device or a FIFO would never end.
std::string ReadConfigurationText(const std::string& name) {
    std::optional<fs::path> file = ResolveNamedFile(name);
    // A name that names nothing: the read says so.
    if (!file) file = fs::path(name);
    std::error_code ec;
    const fs::file_status status = fs::status(*file, ec);
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
        throw UpdateError("Configuration file '" + name + "' is not a regular file.");
    }
    if (!ec && fs::is_regular_file(status)) {
        const uintmax_t size = fs::file_size(*file, ec);
        if (!ec && size > MaxConfigurationBytes) {
            throw UpdateError("Configuration file '" + name + "' is larger than " +
                              std::to_string(MaxConfigurationBytes) + " bytes.");
        }
    }
    std::vector<uint8_t> bytes = platform::ReadFileBytes(*file);
    // It grew since: still no configuration.
    if (bytes.size() > MaxConfigurationBytes) {
        throw UpdateError("Configuration file '" + name + "' is larger than " + std::to_string(MaxConfigurationBytes) +
                          " bytes.");
    }
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::string ResultText(int packs) {
    if (packs <= 0) return "No PakFile updated.";
    if (packs == 1) return "1 PakFile updated.";
    if (packs <= 5) return std::to_string(packs) + " PakFiles updated.";
    return "PakFiles updated.";
}

int RunUpdate(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || arguments[1].empty()) {
        ErrorBox("Parameter <configfile> missing!");
        return UpdateFailed;
    }
    if (arguments[1] == "--help" || arguments[1] == "-h") {
        std::fwrite(UsageText.data(), 1, UsageText.size(), stdout);
        return UpdateOk;
    }

    std::vector<PackLine> packs;
    try {
        packs = ReadConfiguration(ReadConfigurationText(arguments[1]),
                                  [](const std::string& path) { return ResolvePackFile(path).has_value(); });
    } catch (const platform::Error& error) {
        ErrorBox(error.what());
        return UpdateFailed;
    }

    platform::ProgressWindow progress(static_cast<int>(packs.size()));
    int updated = 0;
    // The files rewritten so far (where links lead), with the line of the last pack line that did it.
    std::map<fs::path, int> rewritten;
    for (const PackLine& line : packs) {
        try {
            std::optional<fs::path> file = ResolvePackFile(line.path);
            PackUpdate update(line.path, file ? *file : fs::path(line.path));
            std::error_code ec;
            const fs::path where = file ? fs::canonical(*file, ec) : fs::path();
            const auto earlier = file && !ec ? rewritten.find(where) : rewritten.end();
            if (earlier != rewritten.end()) update.SetEarlierUpdate(earlier->second);
            progress.ShowPack(line.path, updated);
            if (!update.OpenPack()) return UpdateCancelled;
            for (const EntryLine& entry : line.entries) update.AddEntryFromFile(entry.source, entry.name);
            update.WritePackDirectory();
            if (file && !ec) rewritten[where] = line.line;
        } catch (const platform::Error& error) {
            progress.Hide();
            ErrorBox(error.what());
            return UpdateFailed;
        }
        progress.SetDone(++updated);
    }
    progress.Hide();
    platform::ShowMessageBox(ResultText(updated), "Information", platform::BoxButtons::Ok);
    return UpdateOk;
}

}  // namespace patcher
