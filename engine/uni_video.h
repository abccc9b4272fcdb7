// The clips of the video sequences: one object for a clip of either kind, a frame video (".VXX") or an ASCII video
// (".FRM"), with the subtitles of the clip's name with "wri" in place of its last three characters. The subtitles
// are drawn over the frame when the program setting "EO_VidTit" is on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ascii_video.h"
#include "engine/cap_video.h"
#include "engine/layer.h"
#include "engine/vex_video.h"

namespace engine {

// The program setting that shows the subtitles of the sequences' clips.
inline constexpr std::string_view VideoSubtitlesSetting = "EO_VidTit";

enum UniVideoKind : int32_t {
    UniVideoNone = 0,
    UniVideoAscii = 1,
    UniVideoVex = 2,
};

class TUniVideo {
public:
    // No clip; the subtitle setting is read here, once.
    TUniVideo();
    ~TUniVideo();
    TUniVideo(const TUniVideo&) = delete;
    TUniVideo& operator=(const TUniVideo&) = delete;

    // Opens the clip of the game pack by the extension of its name (upper-cased): ".VXX" a frame video, which counts
    // when it loads; ".FRM" an ASCII video, which counts when it holds frames; any other leaves no kind. Whatever the
    // kind, the subtitles are loaded from the name with "wri" in place of its last three characters.
    void Open(std::string_view name);
    bool IsLoaded() const;
    int32_t FrameCount() const;
    // Draws frame n of the clip (a layer cleared to 0 without a clip), then, with the setting on, the subtitles of
    // frame n over it.
    void Draw(int32_t n, TLayer* layer);

    int32_t Kind() const { return kind_; }
    bool ShowsSubtitles() const { return subtitles_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    TCapVideo* Captions() const { return captions_.get(); }

private:
    int32_t kind_ = UniVideoNone;
    std::unique_ptr<TAsciiVideo> ascii_;
    std::unique_ptr<TVexVideo> vex_;
    std::unique_ptr<TCapVideo> captions_;
    bool subtitles_ = false;
    std::string name_;
};

// The name of a clip's subtitles: the last three characters of the name (all of a shorter one) become "wri".
std::string SubtitleName(std::string_view clip);

}  // namespace engine
