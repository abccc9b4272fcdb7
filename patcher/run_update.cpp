#include "patcher/run_update.h"

#include <filesystem>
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

// The configuration file named on the command line: from the current folder, letter case as the path layer finds it.
std::string ReadConfigurationText(const std::string& name) {
    std::optional<fs::path> file = ResolvePackFile(name);
    std::vector<uint8_t> bytes = platform::ReadFileBytes(file ? *file : fs::path(name));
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
    for (const PackLine& line : packs) {
        try {
            std::optional<fs::path> file = ResolvePackFile(line.path);
            PackUpdate update(line.path, file ? *file : fs::path(line.path));
            progress.ShowPack(line.path, updated);
            if (!update.OpenPack()) return UpdateCancelled;
            for (const EntryLine& entry : line.entries) update.AddEntryFromFile(entry.source, entry.name);
            update.WritePackDirectory();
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
