/*
 * Plays a clip through one of two players, chosen by file extension, and lays its subtitles on
 * top. Open sets kind_, and the other methods switch on it to reach the player that loaded;
 * without a kind they report no frames and draw an empty layer.
 */
#include "engine/uni_video.h"

#include "core/reg_tree.h"
#include "engine/layer_blit.h"
#include "platform/text.h"

namespace engine {

// "intro.vxx" gives "intro.wri"; "ab" gives "wri".
std::string SubtitleName(std::string_view clip) {
    return std::string(clip.substr(0, clip.size() < 3 ? 0 : clip.size() - 3)) + "wri";
}

TUniVideo::TUniVideo() : subtitles_(core::ProgramSettings().ReadBool(VideoSubtitlesSetting, false)) {}

TUniVideo::~TUniVideo() = default;

void TUniVideo::Open(std::string_view name) {
    const size_t point = name.rfind('.');
    const std::string extension = point == std::string_view::npos ? "" : platform::FoldUpper(name.substr(point));
    if (extension == ".VXX") {
        vex_ = std::make_unique<TVexVideo>();
        vex_->Load(name);
        // The kind is set only once the player exists and has loaded, so the switches below can
        // use its pointer without a null test.
        if (vex_->Loaded()) kind_ = UniVideoVex;
    } else if (extension == ".FRM") {
        ascii_ = std::make_unique<TAsciiVideo>();
        ascii_->Load(name);
        if (ascii_->Loaded()) kind_ = UniVideoAscii;
    }
    captions_ = std::make_unique<TCapVideo>();
    captions_->Load(SubtitleName(name));
}

bool TUniVideo::IsLoaded() const {
    switch (kind_) {
        case UniVideoAscii: return ascii_->Loaded();
        case UniVideoVex: return vex_->Loaded();
        default: return false;
    }
}

int32_t TUniVideo::FrameCount() const {
    switch (kind_) {
        case UniVideoAscii: return ascii_->FrameCount();
        case UniVideoVex: return vex_->FrameCount();
        default: return 0;
    }
}

void TUniVideo::Draw(int32_t n, TLayer* layer) {
    switch (kind_) {
        case UniVideoAscii: ascii_->Draw(n, layer); break;
        case UniVideoVex: vex_->Draw(n, layer); break;
        default: clear_layer(layer, 0); break;
    }
    // captions_ is null until Open has run.
    if (subtitles_ && captions_) captions_->Draw(n, layer);
}

}  // namespace engine
