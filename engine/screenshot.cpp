/*
 * Turns the back surface into a TGA file by overwriting the pixel rows of a template read from the
 * game pack. SaveScreenShot checks the template, locks the surface, lets FillTemplate write the
 * rows and only then picks a number and touches the disk. The template's header is kept apart from
 * its row order bit, so the template and not the surface decides the size of the shot. The rows
 * end up as 5-5-5 pixels whichever 16-bit format the screen uses.
 */
#include "engine/screenshot.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "core/file_list.h"
#include "core/text_sources.h"
#include "engine/display_cells.h"
#include "engine/image_resize.h"
#include "engine/pixel_format.h"
#include "engine/row_convert.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace engine {

namespace {

constexpr std::string_view ScreenShotPrefix = "ScreenShot";
constexpr std::string_view ScreenShotSuffix = ".tga";

// Null for a full-size shot at a width without a template; SaveScreenShot then gives up before it
// reads the pack.
const char* TemplateName(bool small, int32_t backWidth) {
    if (small) return "Interface\\SaveTemplate.tga";
    switch (backWidth) {
        case 640: return "Interface\\SaveTemplate640.tga";
        case 800: return "Interface\\SaveTemplate800.tga";
        case 1024: return "Interface\\SaveTemplate1024.tga";
        default: return nullptr;
    }
}

// The template's rows bottom-up from the locked back surface; false when a shrunk copy cannot be made.
bool FillTemplate(std::vector<uint8_t>& image, int32_t width, int32_t height, const TSurf& back) {
    uint8_t* rows = image.data() + TgaHeaderSize;
    const bool is565 = ScreenIs565;
    auto backRow = [&](int32_t y) {
        return reinterpret_cast<const uint8_t*>(back.pixels) + static_cast<size_t>(y) * back.pitch;
    };
    // Equal widths need no scaling, only a flip: with 480 rows, surface row 0 lands in image row
    // 479. If the template is taller than the surface, the rows left over at the start of the
    // buffer keep the template's own pixels.
    if (width == back.width) {
        const int32_t count = std::min(height, back.height);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* out = rows + static_cast<size_t>(height - 1 - i) * width * 2;
            if (is565)
                Row565To555(backRow(i), out, width * 2);
            else
                std::memcpy(out, backRow(i), static_cast<size_t>(width) * 2);
        }
        return true;
    }
    // The stretcher works on 32-bit pixels, so the whole surface is widened first. This copy is
    // packed, with a stride of back.width * 4, while the surface's own rows lie `pitch` bytes
    // apart.
    std::vector<uint8_t> whole(static_cast<size_t>(back.width) * back.height * 4);
    for (int32_t y = 0; y < back.height; ++y) {
        uint8_t* out = whole.data() + static_cast<size_t>(y) * back.width * 4;
        if (is565)
            Row565To32(backRow(y), out, back.width);
        else
            Row555To32(backRow(y), out, back.width);
    }
    std::vector<uint8_t> shrunk(static_cast<size_t>(width) * height * 4);
    // Failing here leaves the template's rows untouched, as they are written only after the
    // stretch.
    if (!StretchImage32(shrunk.data(), width, height, width * 4, whole.data(), back.width, back.height,
                        back.width * 4)) {
        return false;
    }
    for (int32_t i = 0; i < height; ++i) {
        Row32To555(shrunk.data() + static_cast<size_t>(i) * width * 4,
                   rows + static_cast<size_t>(height - 1 - i) * width * 2, width);
    }
    return true;
}

// The largest number in the program folder plus one; past the largest number there is, the largest free one below
// it. -1 when every number is taken.
int32_t NextScreenShotNumber() {
    const core::TFileList files = core::ListFolderFiles(platform::ProgramFolder(), "ScreenShot*.tga", "");
    std::vector<int32_t> taken;
    for (size_t i = 0; i < files.Count(); ++i) {
        // The mask also lets through names with other text in the middle; those give -1 and do not
        // count.
        const int32_t number = ScreenShotNumber(files.Get(i).name);
        if (number >= 0) taken.push_back(number);
    }
    if (taken.empty()) return 0;
    std::sort(taken.begin(), taken.end());
    if (taken.back() < std::numeric_limits<int32_t>::max()) return taken.back() + 1;
    // Downwards from the largest: the first number whose place in the sorted list is not held by itself.
    int32_t candidate = taken.back();
    // With 5, max - 1 and max taken, the candidate goes from max to max - 1, the loop stops at 5,
    // and max - 2 is returned. Equal numbers, as from "7" and "007", leave the candidate as it is.
    // A candidate of 0 means nothing is free below.
    for (auto it = taken.rbegin(); it != taken.rend() && *it >= candidate - 1; ++it) candidate = *it;
    return candidate > 0 ? candidate - 1 : -1;
}

}  // namespace

// Only the lengths of the prefix and suffix are used, not their letters, so the name must already
// match the mask. "ScreenShot012.tga" has 17 characters, 14 of them fixed, which leaves "012" and
// gives 12.
int32_t ScreenShotNumber(std::string_view fileName) {
    if (fileName.size() < ScreenShotPrefix.size() + ScreenShotSuffix.size()) return -1;
    const std::string_view digits =
        fileName.substr(ScreenShotPrefix.size(), fileName.size() - ScreenShotPrefix.size() - ScreenShotSuffix.size());
    if (digits.empty()) return -1;
    // from_chars alone would accept a minus sign and stop quietly at the first other character.
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
    }
    int32_t number = -1;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Digits beyond the int32_t range give -1 too, so such a file has no say in the numbering.
    return result.ec == std::errc() ? number : -1;
}

bool SaveScreenShot(bool small, std::string& fileName) {
    fileName.clear();
    TSurf* back = DisplayState.back;
    if (!back) return false;
    const char* name = TemplateName(small, back->width);
    if (!name) return false;
    core::EntryBytes entry = core::ReadGamePakEntry(name);
    if (!entry) return false;
    std::vector<uint8_t> image = std::move(*entry);
    // The size is tested first so that the header bytes can be read; byte 16 is the bits per
    // pixel.
    if (image.size() < TgaHeaderSize || image[16] != 16)
        throw platform::Error("Invalid TGA image " + std::string(name));
    const int32_t width = image[12] | image[13] << 8, height = image[14] | image[15] << 8;
    if (image.size() < TgaHeaderSize + static_cast<size_t>(width) * height * 2) {
        throw platform::Error("Invalid TGA image " + std::string(name));
    }
    // A caller may already hold the lock; it is released below only if it was taken here.
    const bool lockedBefore = back->pixels != nullptr;
    if (!back->Lock()) return false;
    const bool filled = FillTemplate(image, width, height, *back);
    // The rows are written bottom-up, whichever way the template stored its own.
    image[17] &= static_cast<uint8_t>(~TgaTopRowFirst);
    if (!lockedBefore) back->Unlock();
    if (!filled) return false;

    const int32_t next = NextScreenShotNumber();
    if (next < 0) return false;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", next);
    const std::string path =
        platform::ProgramFolder() + std::string(ScreenShotPrefix) + number + std::string(ScreenShotSuffix);
    // Both are declared outside the try so that the handler knows which file to remove and whether
    // this call opened it.
    std::filesystem::path disk;
    bool made = false;
    try {
        disk = platform::ResolveForCreate(path);
        // A shot never takes the place of a file that is there.
        std::error_code error;
        // symlink_status does not follow links, so a link to nothing counts as a file too. The
        // error code keeps a failed query from throwing a type the handler below does not catch.
        if (std::filesystem::exists(std::filesystem::symlink_status(disk, error))) return false;
        platform::OutputFile file = platform::OutputFile::Open(disk);
        made = true;
        file.Write(image.data(), image.size());
        file.Close();
    } catch (const platform::Error&) {
        // A file written in part is no screenshot.
        std::error_code ignored;
        if (made) std::filesystem::remove(disk, ignored);
        return false;
    }
    fileName = path;
    return true;
}

}  // namespace engine
