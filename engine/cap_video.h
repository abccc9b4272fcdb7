// Clip subtitles: the text lines of a clip, timed by frame number, shown in a strip at the bottom of the picture.
//
// A subtitle file is a UTF-16 list of the game pack; each line holds "start,end:text", start and end decimal frame
// numbers, and the entry shows for the frames f with start <= f < end. The text may hold the colour codes of coded
// text. The strip is rendered once when the entry shown changes and pasted on every draw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer.h"
#include "engine/rectangle.h"

namespace engine {

inline constexpr int32_t CapStripWidth = 500;
inline constexpr int32_t CapStripHeight = 47;
inline constexpr int32_t CapMaxEntries = 500;
inline constexpr int32_t CapMaxLines = 3;

struct TCapEntry {
    int32_t start = 0;
    int32_t end = 0;
    std::u16string text;

    bool operator==(const TCapEntry&) const = default;
};

class TCapVideo {
public:
    TCapVideo();
    ~TCapVideo();
    TCapVideo(const TCapVideo&) = delete;
    TCapVideo& operator=(const TCapVideo&) = delete;

    // One line of a subtitle file. Without a colon the entry is "ERROR" from 0 to 0; otherwise the text is what
    // follows the first colon, and the part before it splits at its first comma into start and end. A start or end
    // that is not a decimal integer (or a part without a comma) gives an entry from 0 to 0, which never shows.
    static TCapEntry ParseLine(std::u16string_view line);

    // Forgets the entries; when the game pack holds the named file, reads its first CapMaxEntries lines into
    // entries and is loaded.
    void Load(std::string_view name);
    // The first entry with start <= n < end, or -1.
    int32_t EntryAt(int32_t n) const;
    // Shows the entry of frame n: renders it into the strip when it is not the one rendered last, and pastes the
    // strip's text rectangle without the background colour at (target width div 2 - 250, target height - 52).
    void Draw(int32_t n, TLayer* target);

    bool Loaded() const { return loaded_; }
    const std::vector<TCapEntry>& Entries() const { return entries_; }
    TLayer* Strip() const { return strip_; }
    int32_t LastRendered() const { return lastRendered_; }
    const Rectangle& TextRect() const { return textRect_; }
    uint16_t Background() const { return background_; }

private:
    void Render(int32_t entry);

    TLayer* strip_ = nullptr;
    uint16_t background_ = 0;
    std::vector<TCapEntry> entries_;
    bool loaded_ = false;
    int32_t lastRendered_ = -1;
    Rectangle textRect_{};
};

}  // namespace engine
