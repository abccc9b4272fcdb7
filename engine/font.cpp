/*
 * Reads a bitmap font out of the bytes of its file, then measures, cuts and wraps text with it.
 * Load fills a table with one cell for each possible char16_t, so a lookup needs no bounds check.
 * Bitmaps are not copied: the cells point into bytes_, which has to stay unchanged while they are
 * in use. ClipText and WrapText both take their cuts from FitCount, which adds up the same
 * advances as TextWidth.
 */
#include "engine/font.h"

#include <algorithm>
#include <limits>

#include "core/pak.h"
#include "core/text_sources.h"
#include "engine/display_cells.h"
#include "platform/byte_io.h"

namespace engine {

namespace {

constexpr size_t FontNameBytes = 64;
// The 64 name bytes plus three 16-bit fields: record count, unused word and line height.
constexpr size_t FontHeaderBytes = 70;
constexpr size_t FontRecordBytes = 8;

[[noreturn]] void RaiseDamagedFont(std::string_view fileName) {
    throw platform::Error("Font file " + std::string(fileName) + " is damaged");
}

// Sums are kept in 64 bits, so a very long text ends at the int32 limit instead of overflowing.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool IsWrapBreak(char16_t c) {
    return c == u' ' || c == u'\r';
}

}  // namespace

TDXFont::TDXFont() : cells_(std::make_unique<TFontCell[]>(65536)) {}

TDXFont::TDXFont(std::string_view fileName) : TDXFont() {
    if (fileName.empty()) return;
    core::EntryBytes bytes = core::ReadGamePakEntry(fileName);
    if (!bytes) throw core::PakError("Cannot load " + std::string(fileName));
    Load(std::move(*bytes), fileName);
}

void TDXFont::Load(std::vector<uint8_t> bytes, std::string_view fileName) {
    // Cells of an earlier load point into the old bytes_, so they are cleared before that buffer
    // is replaced.
    std::fill(cells_.get(), cells_.get() + 65536, TFontCell{});
    name.clear();
    lineHeight = 0;
    bytes_ = std::move(bytes);
    if (bytes_.size() < FontHeaderBytes) RaiseDamagedFont(fileName);
    platform::ByteReader reader(bytes_, "font file");
    const std::span<const uint8_t> nameField = reader.Bytes(FontNameBytes);
    const auto nameEnd = std::find(nameField.begin(), nameField.end(), uint8_t{0});
    name.assign(nameField.begin(), nameEnd);
    const uint16_t count = reader.U16();
    reader.U16();  // not used
    lineHeight = reader.U16();
    for (uint16_t i = 0; i < count; ++i) {
        if (reader.Remaining() < FontRecordBytes) RaiseDamagedFont(fileName);
        TFontCell cell;
        const uint16_t code = reader.U16();
        cell.width = reader.I16();
        cell.height = reader.I16();
        cell.glyph = reader.U16();
        if (cell.width < 0 || cell.height < 0) RaiseDamagedFont(fileName);
        // A record naming another code unit has no bitmap bytes after it, so the next record
        // follows at once. Skipping width x height there would put the reader out of step.
        if (cell.glyph == code) {
            const size_t size = static_cast<size_t>(cell.width) * static_cast<size_t>(cell.height);
            if (reader.Remaining() < size) RaiseDamagedFont(fileName);
            cell.bitmap = bytes_.data() + reader.Position();
            reader.Skip(size);
        }
        // When a code unit occurs twice, the later record wins.
        cells_[code] = cell;
    }
}

int32_t TDXFont::TextWidth(std::u16string_view text) const {
    int64_t sum = 0;
    for (char16_t c : text) sum += cells_[c].width + LetterSpacing;
    return ClampToInt32(sum);
}

int32_t TDXFont::FitCount(std::u16string_view text, int32_t width, int32_t last, int32_t first) const {
    const int64_t length = static_cast<int64_t>(text.size());
    int64_t to = (last < 0 || last > length) ? length : last;
    // A start beyond the end is pulled back to the last character. For an empty text either from
    // becomes 0 or to stays below from, and the next line returns 0.
    int64_t from = first < 1 ? 1 : std::min<int64_t>(first, length);
    if (from < 1 || to < from) return 0;
    int64_t sum = 0;
    for (int64_t i = from; i <= to; ++i) {
        sum += cells_[text[static_cast<size_t>(i - 1)]].width + LetterSpacing;
        // Character i is the first that no longer fits, so the count excludes it. With advances of
        // 6 each and a width of 13, the sums are 6, 12 and 18, and the result is 2.
        if (sum > width) return static_cast<int32_t>(i - from);
    }
    return static_cast<int32_t>(to - from + 1);
}

std::u16string TDXFont::ClipText(std::u16string_view text, int32_t width) const {
    if (width < 0) return {};
    return std::u16string(text.substr(0, static_cast<size_t>(FitCount(text, width))));
}

TWrappedText TDXFont::WrapText(std::u16string_view text, int32_t width) const {
    TWrappedText out;
    const int64_t length = static_cast<int64_t>(text.size());
    // Positions are 1-based, as in the line table; at(p) is the character at p.
    auto at = [&](int64_t p) { return text[static_cast<size_t>(p - 1)]; };
    int64_t start = 1;
    while (start <= length) {
        while (start <= length && at(start) == u' ') ++start;
        if (start > length) break;
        int64_t fit = FitCount(text, width, -1, ClampToInt32(start));
        const size_t returnAt = text.find(u'\r', static_cast<size_t>(start - 1));
        // The line may not run past the next carriage return. The distance counts the characters
        // before it, so end then lands on the return itself and the search below finds it at once.
        if (returnAt != std::u16string_view::npos) {
            const int64_t distance = static_cast<int64_t>(returnAt) + 1 - start;
            if (distance < fit) fit = distance;
        }
        const int64_t end = start + fit;
        int64_t lineLength = fit;
        // When the rest of the text fits and holds no return, end lies past the text and the whole
        // rest becomes the line.
        if (end <= length) {
            int64_t lineBreak = end;
            for (int64_t p = end; p >= start; --p) {
                if (!IsWrapBreak(at(p))) continue;
                int64_t first = p;
                while (first > start && IsWrapBreak(at(first - 1))) --first;
                // A break at a space leaves the space to be skipped by the next round; a break at
                // a return keeps the return in this line. "ab cd" with room for four characters
                // breaks at position 3, giving length 2; "ab\rcd" breaks at 4, giving length 3.
                lineBreak = at(first) == u' ' ? first : first + 1;
                break;
            }
            lineLength = lineBreak - start;
        }
        // Only a positive length moves start forward, so stopping here also keeps the loop from
        // running forever.
        if (lineLength <= 0 || out.lines.size() >= MaxWrappedLines) break;
        out.lines.push_back({ClampToInt32(start), ClampToInt32(lineLength)});
        out.widest = std::max(out.widest,
                              TextWidth(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(lineLength))));
        start += lineLength;
    }
    return out;
}

}  // namespace engine
