/*
 * Reads timed subtitle lines, finds the one for a frame number and keeps its rendered picture in a
 * strip for pasting. Load fills the entries through ParseLine; Draw looks up the entry, calls
 * Render when it differs from lastRendered_, then pastes textRect_ out of the strip. The cache
 * compares entry indexes, not texts, so replacing the entries must also reset lastRendered_.
 */
#include "engine/cap_video.h"

#include <limits>
#include <optional>

#include "core/text_sources.h"
#include "core/unicode_string_list.h"
#include "engine/coded_text.h"
#include "engine/layer_blit.h"
#include "engine/pixel_format.h"

namespace engine {
namespace {

// A decimal integer with an optional sign, blanks around it allowed; none for anything else or past 32 bits.
std::optional<int32_t> DecimalInteger(std::u16string_view text) {
    size_t at = 0, end = text.size();
    while (at < end && text[at] == u' ') ++at;
    while (end > at && text[end - 1] == u' ') --end;
    bool negative = false;
    if (at < end && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    if (at == end) return std::nullopt;
    int64_t value = 0;
    for (; at < end; ++at) {
        if (text[at] < u'0' || text[at] > u'9') return std::nullopt;
        value = value * 10 + (text[at] - u'0');
        // Stops before a long digit string can overflow 64 bits. The bound is 2147483648, one past
        // the largest int32_t, so that -2147483648 gets through; the positive value is refused
        // below.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace

TCapVideo::TCapVideo() : strip_(create_layer(CapStripWidth, CapStripHeight, "titulky")) {}

TCapVideo::~TCapVideo() {
    free_layer(strip_);
}

TCapEntry TCapVideo::ParseLine(std::u16string_view line) {
    TCapEntry entry;
    const size_t colon = line.find(u':');
    if (colon == std::u16string_view::npos) {
        entry.text = u"ERROR";
        return entry;
    }
    entry.text = std::u16string(line.substr(colon + 1));
    const std::u16string_view times = line.substr(0, colon);
    const size_t comma = times.find(u',');
    if (comma == std::u16string_view::npos) return entry;
    const std::optional<int32_t> start = DecimalInteger(times.substr(0, comma));
    const std::optional<int32_t> end = DecimalInteger(times.substr(comma + 1));
    // One bad number discards both, so "5,x:Hi" keeps its text but stays at 0 to 0.
    if (start && end) {
        entry.start = *start;
        entry.end = *end;
    }
    return entry;
}

void TCapVideo::Load(std::string_view name) {
    entries_.clear();
    loaded_ = false;
    // Without this, an entry of the new file with the same index as the one rendered last would
    // show the old picture.
    lastRendered_ = -1;
    if (!core::GamePakHasEntry(name)) return;
    core::TUnicodeStringList lines;
    lines.LoadFromFile(name);
    for (int32_t i = 0; i < lines.Count() && i < CapMaxEntries; ++i) entries_.push_back(ParseLine(lines.Get(i)));
    loaded_ = true;
}

int32_t TCapVideo::EntryAt(int32_t n) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].start <= n && n < entries_[i].end) return static_cast<int32_t>(i);
    return -1;
}

void TCapVideo::Render(int32_t entry) {
    clear_layer(strip_, background_);
    // textRect_ keeps its old value here; Draw returns before using it when the entry is negative.
    if (entry < 0) return;
    Rectangle rect = core::UnsetRect;
    std::u16string text = entries_[static_cast<size_t>(entry)].text;
    for (int32_t i = 0; i < CapMaxLines && !text.empty(); ++i) {
        std::u16string rest;
        // Leaves the part that fits in text and the remainder in rest. The limit of 490 pixels
        // keeps 5 free at each side of a centred line.
        SplitTextAtWidth(text, rest, CapStripWidth - 10);
        const Rectangle extent = MeasureCodedText(0, 0, text);
        const int32_t x = CapStripWidth / 2 - (extent.right - extent.left) / 2;
        const int32_t y = 15 * i + 2;
        // The nonzero colour starts each line in 0xFFFF again, so a colour code does not carry
        // over to the next line.
        DrawCodedText(strip_, x, y, true, 0xFFFF, text);
        rect = core::RectUnion(rect, Rectangle{extent.left + x, extent.top + y, extent.right + x, extent.bottom + y});
        text = rest;
    }
    textRect_ = Rectangle{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2};
    layer_outline(strip_, background_, RGBToPixel(80, 80, 80), textRect_);
}

void TCapVideo::Draw(int32_t n, TLayer* target) {
    const int32_t entry = EntryAt(n);
    if (entry != lastRendered_) {
        Render(entry);
        lastRendered_ = entry;
    }
    if (entry < 0) return;
    // A text that drew no line leaves the rectangle inverted: nothing to paste.
    if (textRect_.right <= textRect_.left || textRect_.bottom <= textRect_.top) return;
    // For a 640 by 480 target the strip's corner falls at (70, 428); textRect_ is shifted by the
    // same amounts, so source and destination sizes agree.
    const int32_t x = target->width / 2 - CapStripWidth / 2;
    const int32_t y = target->height - CapStripHeight - 5;
    paste_layer2layer_rect_transparent(
        textRect_, strip_, Rectangle{textRect_.left + x, textRect_.top + y, textRect_.right + x, textRect_.bottom + y},
        background_, target);
}

}  // namespace engine
