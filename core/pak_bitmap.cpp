/*
 * Decodes uncompressed BMP bytes held in memory into a picture whose rows run from the top down
 * without padding. LoadBitmap reads the whole entry from the pack, hands the bytes to DecodeBmp
 * and moves the result into the caller's bitmap as its last step. DecodeBmp compares the headers,
 * the palette and the rows with the length of the bytes before it copies from them.
 */
#include "core/pak_bitmap.h"

#include <cstring>
#include <string>

#include "core/pak.h"
#include "platform/byte_io.h"

namespace core {

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr uint32_t MinInfoHeaderSize = 40;
constexpr uint32_t UncompressedRgb = 0;

// Releases a hold when the scope ends, however it ends.
class EntryHold {
public:
    EntryHold(TPak& pak, std::string_view name) : pak_(pak), entry_(pak.FindFile(name)) {}
    ~EntryHold() { pak_.UnFindFile(entry_); }
    EntryHold(const EntryHold&) = delete;
    EntryHold& operator=(const EntryHold&) = delete;

private:
    TPak& pak_;
    PakEntryRecord* entry_;
};

}  // namespace

std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> file) {
    if (file.size() < FileHeaderSize + MinInfoHeaderSize || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    const uint8_t* p = file.data();
    uint64_t pixelOffset = platform::LoadU32(p + 10);
    uint32_t infoSize = platform::LoadU32(p + 14);
    auto width = static_cast<int32_t>(platform::LoadU32(p + 18));
    auto height = static_cast<int32_t>(platform::LoadU32(p + 22));
    uint16_t planes = platform::LoadU16(p + 26);
    uint16_t bits = platform::LoadU16(p + 28);
    uint32_t compression = platform::LoadU32(p + 30);
    uint32_t colours = platform::LoadU32(p + 46);
    // INT32_MIN is refused because it has no positive counterpart: the negation below would
    // overflow.
    if (infoSize < MinInfoHeaderSize || planes != 1 || compression != UncompressedRgb || (bits != 8 && bits != 24) ||
        width <= 0 || height == 0 || height == INT32_MIN) {
        return std::nullopt;
    }

    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height < 0 ? -height : height;
    bitmap.bitsPerPixel = bits;
    if (bits == 8) {
        if (colours == 0) colours = 256;
        if (colours > 256) return std::nullopt;
        uint64_t paletteStart = FileHeaderSize + uint64_t{infoSize};
        if (paletteStart + uint64_t{colours} * 4 > file.size()) return std::nullopt;
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* quad = p + paletteStart + 4 * i;  // blue, green, red, unused
            bitmap.palette.push_back({quad[2], quad[1], quad[0]});
        }
    }

    uint64_t rowBytes = bitmap.RowBytes();
    // Rounds up to a multiple of 4: a 24-bit row of 5 pixels has 15 bytes and takes 16 in the
    // file.
    uint64_t paddedRow = (rowBytes + 3) & ~uint64_t{3};
    uint64_t rows = static_cast<uint64_t>(bitmap.height);
    // The offset is tested first so that the subtraction cannot wrap. The product fits 64 bits
    // even for the largest width and height.
    if (pixelOffset > file.size() || paddedRow * rows > file.size() - pixelOffset) return std::nullopt;
    bitmap.pixels.resize(rowBytes * rows);
    for (uint64_t row = 0; row < rows; ++row) {
        // In a bottom-up picture of 3 rows, row 0 comes from stored row 2.
        uint64_t stored = height < 0 ? row : rows - 1 - row;
        std::memcpy(bitmap.pixels.data() + row * rowBytes, p + pixelOffset + stored * paddedRow, rowBytes);
    }
    return bitmap;
}

void LoadBitmap(TPak& pak, Bitmap& bitmap, std::string_view name) {
    std::optional<std::vector<uint8_t>> data = pak.ReadFileBuffer(name);
    // For a missing entry the hold is null, which UnFindFile accepts when the throw below unwinds
    // it.
    EntryHold hold(pak, name);
    std::optional<Bitmap> decoded;
    if (data) decoded = DecodeBmp(*data);
    if (!decoded) throw PakError("Cannot load bitmap " + std::string(name));
    bitmap = std::move(*decoded);
}

}  // namespace core
