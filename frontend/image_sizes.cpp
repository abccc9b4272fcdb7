#include "frontend/image_sizes.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/data_setup.h"
#include "core/file_list.h"
#include "core/pak.h"
#include "engine/surf.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "shell/dx_widgets.h"
#include "shell/ui_templates.h"

namespace frontend {

namespace {

// The colour key the pictures are loaded with.
constexpr int32_t SizePictureKey = 255;

std::filesystem::path ExistingFile(const std::string& name) {
    const std::optional<std::filesystem::path> path = platform::ResolveExisting(name);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error))
        throw platform::FileError("File not found: " + platform::MessagePath(name));
    return *path;
}

// The size of an interface picture, as its surface has it once made.
void MeasurePicture(const std::string& name, int32_t& width, int32_t& height) {
    shell::ControlPtr<shell::TDXImage> image(
        shell::TDXControl::Create<shell::TDXImage>(shell::WidgetState.desktop, 0, 0, 0, 0, "PomImg"));
    image->LoadImage(name, SizePictureKey);
    if (!image->picture->Activate()) throw platform::FileError("Cannot load " + name);
    width = image->picture->width;
    height = image->picture->height;
}

}  // namespace

void RebuildImageSizes(core::TPak& pak) {
    std::string side;
    shell::GetInterfaceSide(side);
    const std::string edit = side + "\\edit\\";
    const std::string devTable = std::string(DevDataFolder) + "Interface\\" + edit + "sizes.txt";
    const std::string devBackup = std::string(DevDataFolder) + "Interface\\" + edit + "sizes.bak";

    // 1. The old table of the development tree becomes the backup.
    const std::filesystem::path backup = platform::ResolveForCreate(devBackup);
    platform::RenameFile(ExistingFile(devTable), backup);
    // 2. The new table below the pack's root, empty.
    platform::OutputFile table =
        platform::OutputFile::Open(platform::ResolveForCreate(pak.FullPath("Interface\\" + edit + "sizes.txt")));
    // 3. The side's pictures.
    const core::TFileList pictures = core::ListFolderFiles(pak.FullPath("interface/" + side + "/edit"), "*.tga", "");
    // 4. A record for each.
    for (size_t i = 0; i < pictures.Count(); ++i) {
        const std::string& file = pictures.Get(i).name;
        int32_t width = 0, height = 0;
        MeasurePicture(edit + file, width, height);
        table.Write("File=" + file.substr(0, file.size() - 4) + "\r\nWidth=" + std::to_string(width) +
                    "\r\nHeight=" + std::to_string(height) + "\r\n\r\n");
    }
    // 5. The table closed, the backup gone.
    table.Close();
    std::error_code error;
    std::filesystem::remove(backup, error);
    if (error) throw platform::FileError("Cannot delete " + backup.string() + ": " + error.message(), error.value());
}

void RebuildImageSizes() {
    if (!core::DataPaksOpen()) throw platform::FileError("Rebuild img sizes: the game pack is not open");
    RebuildImageSizes(core::GamePak());
}

}  // namespace frontend
