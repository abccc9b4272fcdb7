/*
 * Plays VP8 films from IVF files and writes such films. One film plays at a time, held whole in
 * memory: VidInit loads it and decodes its first frame, VidReady tells when the current frame is
 * due, VidGetVideoFrame copies it out, VidNextFrame decodes the next one and VidDone frees
 * everything. These calls share the film without a lock. FilmWriter goes the other way: it
 * converts and encodes each picture, collects the packets, and puts the file head before them at
 * the end.
 */
#include "platform/film_decoder.h"

#include <vpx/vp8cx.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <optional>

#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace platform {

namespace {

constexpr size_t FileHeadSize = 32;
// The size of the frame's data in 4 bytes, then a time stamp in 8.
constexpr size_t FrameHeadSize = 12;
constexpr uint32_t Vp8FourCc = 0x30385056;  // "VP80"
// A VP8 key frame begins with the frame tag (3 bytes), the start code 9D 01 2A, then its width and height (16 bits
// each).
constexpr size_t Vp8KeyFrameHeadSize = 10;

struct FrameSpan {
    size_t offset = 0;
    size_t size = 0;
};

// The film that plays: its bytes, where each whole frame lies, the decoder and the frame it decoded last.
struct Film {
    std::vector<uint8_t> bytes;
    // ReadContainer stores only spans that lie inside bytes, so decoding does not check the bounds
    // again.
    std::vector<FrameSpan> frames;
    int32_t width = 0;
    int32_t height = 0;
    // The speed is the fraction rate / scale in frames a second: 30000 / 1001 is about 29.97.
    uint32_t rate = 0;
    uint32_t scale = 0;
    vpx_codec_ctx_t codec{};
    // Set only once the decoder is made, so that a film given up earlier does not destroy a
    // decoder it never had.
    bool codecOpen = false;
    // Belongs to the decoder and lasts until its next decode call. Null means that there is no
    // picture, and the playing functions then stop at their first check.
    const vpx_image_t* image = nullptr;
    size_t current = 0;
    bool clockStarted = false;
    uint32_t start = 0;

    ~Film() {
        if (codecOpen) vpx_codec_destroy(&codec);
    }

    // Decodes frame n into `image`; false when the frame's own head disagrees with the film (FrameHeadFits), the
    // decoder refuses it or gives a picture of another size.
    bool Decode(size_t n) {
        // Cleared first because decoding ends the life of the last picture. After a failure it
        // stays null, which ends the playing.
        image = nullptr;
        const FrameSpan& frame = frames[n];
        if (!FrameHeadFits(n)) return false;
        if (vpx_codec_decode(&codec, bytes.data() + frame.offset, static_cast<unsigned int>(frame.size), nullptr, 0) !=
            VPX_CODEC_OK)
            return false;
        vpx_codec_iter_t iterator = nullptr;
        const vpx_image_t* decoded = vpx_codec_get_frame(&codec, &iterator);
        // The copying code relies on this layout and size: three planes, the two chroma ones with
        // half the width and height.
        if (!decoded || decoded->fmt != VPX_IMG_FMT_I420 || static_cast<int32_t>(decoded->d_w) != width ||
            static_cast<int32_t>(decoded->d_h) != height)
            return false;
        image = decoded;
        return true;
    }

    // A key frame names its picture's size in its own head, and the decoder makes its buffers for that size before
    // it compares anything: the size is checked against the film's head first. The first frame must be a key frame.
    bool FrameHeadFits(size_t n) const {
        const FrameSpan& frame = frames[n];
        const uint8_t* head = bytes.data() + frame.offset;
        if (frame.size < 3) return false;
        // In the frame tag a lowest bit of 0 marks a key frame.
        const bool keyFrame = (head[0] & 1) == 0;
        // Other frames state no size and build on the frames before them, so one cannot open the
        // film.
        if (!keyFrame) return n > 0;
        if (frame.size < Vp8KeyFrameHeadSize) return false;
        if (head[3] != 0x9D || head[4] != 0x01 || head[5] != 0x2A) return false;
        // 14 bits of size; the top two bits are an upscaling hint that changes no buffer.
        const int32_t frameWidth = LoadU16(head + 6) & 0x3FFF, frameHeight = LoadU16(head + 8) & 0x3FFF;
        return frameWidth == width && frameHeight == height;
    }

    // The milliseconds from the film's start to frame n.
    uint64_t DueAt(size_t n) const { return static_cast<uint64_t>(n) * 1000u * scale / rate; }
    // Stands at 0 until VidReady starts the clock.
    uint64_t Elapsed() const { return clockStarted ? TicksElapsed(start, GetTickCount()) : 0; }
};

// An optional, so that reset runs the destructor and emplace starts with fresh fields.
std::optional<Film>& PlayingFilm() {
    static std::optional<Film> film;
    return film;
}

// Reads the head and finds the whole frames; false for a head that is not a VP8 film of a size we play.
bool ReadContainer(Film& film) {
    ByteReader reader(film.bytes, "film");
    // Checked before any field is read, so the reads of the head cannot run past the end.
    if (reader.Size() < FileHeadSize) return false;
    if (reader.String(4) != "DKIF") return false;
    const uint16_t version = reader.U16();
    const uint16_t headSize = reader.U16();
    const uint32_t codec = reader.U32();
    film.width = reader.U16();
    film.height = reader.U16();
    film.rate = reader.U32();
    film.scale = reader.U32();
    if (version != 0 || headSize != FileHeadSize || codec != Vp8FourCc) return false;
    if (film.width <= 0 || film.height <= 0 || film.width > MaxFilmSide || film.height > MaxFilmSide) return false;
    // At most 1000 frames a second and at least one a minute.
    if (film.rate == 0 || film.scale == 0 || film.rate > 1000ull * film.scale || film.scale > 60ull * film.rate)
        return false;
    // Passes over the rest of the head, which includes a frame count. The frames are found by
    // walking through them, so that count is not relied on.
    reader.Seek(FileHeadSize);
    while (reader.Remaining() >= FrameHeadSize) {
        const uint32_t size = reader.U32();
        // The time stamp is not used: a frame's time follows from its place in the list and the
        // film's rate.
        reader.Skip(8);
        // A frame cut off by the end of the file ends the walk, and the whole frames before it
        // still play.
        if (size == 0 || size > reader.Remaining()) break;
        film.frames.push_back({reader.Position(), size});
        reader.Skip(size);
    }
    return !film.frames.empty();
}

// For example, 0xFF8040 becomes 0xFC08 in 5-6-5 (31, 32, 8) and 0x7E08 in 5-5-5 (31, 16, 8).
uint16_t PackPixel(uint32_t rgb, bool is565) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (is565) return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

int32_t Clamp255(int32_t value) {
    return std::clamp(value, 0, 255);
}

}  // namespace

// Integer BT.601 conversion with factors scaled by 256; the 128 added before the shift rounds.
// Luma runs from 16 for black to 235 for white: 235 with neutral chroma gives (298 * 219 + 128) >>
// 8 = 255. The results are clamped because a decoded picture may hold values outside that range.
uint32_t FilmYuvToRgb(int32_t y, int32_t u, int32_t v) {
    const int32_t c = y - 16, d = u - 128, e = v - 128;
    const int32_t r = Clamp255((298 * c + 409 * e + 128) >> 8);
    const int32_t g = Clamp255((298 * c - 100 * d - 208 * e + 128) >> 8);
    const int32_t b = Clamp255((298 * c + 516 * d + 128) >> 8);
    return static_cast<uint32_t>((r << 16) | (g << 8) | b);
}

// The inverse, for the writer. It needs no clamp: luma stays within 16 to 235 and chroma within 16
// to 240, so each value fits a byte. White gives 235, 128, 128.
void FilmRgbToYuv(uint32_t rgb, int32_t& y, int32_t& u, int32_t& v) {
    const int32_t r = static_cast<int32_t>((rgb >> 16) & 0xFF), g = static_cast<int32_t>((rgb >> 8) & 0xFF),
                  b = static_cast<int32_t>(rgb & 0xFF);
    y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
    u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
    v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}

// Returns 0 on each path, so the caller tells success by a width and height that are not 0. They
// are set last, after the first frame has been decoded.
int32_t VidInit(const char* path, int32_t /*unused*/, int32_t* width, int32_t* height) {
    // The film that played before goes first, so a failed start leaves no film at all.
    VidDone();
    *width = 0;
    *height = 0;
    std::optional<std::filesystem::path> file = path ? ResolveExisting(path) : std::nullopt;
    if (!file) return 0;
    std::optional<Film>& playing = PlayingFilm();
    playing.emplace();
    try {
        playing->bytes = ReadFileBytes(*file);
    } catch (const Error&) {
        playing.reset();
        return 0;
    }
    if (!ReadContainer(*playing)) {
        playing.reset();
        return 0;
    }
    vpx_codec_dec_cfg_t config{};
    config.threads = 1;
    config.w = static_cast<unsigned int>(playing->width);
    config.h = static_cast<unsigned int>(playing->height);
    if (vpx_codec_dec_init(&playing->codec, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK) {
        playing.reset();
        return 0;
    }
    playing->codecOpen = true;
    // Decoding the first frame here refuses a film that cannot begin, and lets VidGetVideoFrame
    // work before any VidNextFrame.
    if (!playing->Decode(0)) {
        playing.reset();
        return 0;
    }
    *width = playing->width;
    *height = playing->height;
    return 0;
}

int32_t VidReady() {
    std::optional<Film>& film = PlayingFilm();
    if (!film || !film->image) return 0;
    // The clock starts at the first question and not at loading, so time spent between the two
    // does not make the film late.
    if (!film->clockStarted) {
        film->clockStarted = true;
        film->start = GetTickCount();
    }
    // At rate 25 and scale 1, frame 3 is due 3 * 1000 * 1 / 25 = 120 ms after the start. Frame 0
    // is due at once.
    return film->Elapsed() >= film->DueAt(film->current) ? 1 : 0;
}

// The buffer's first pixel stands for the film's point x, y, and pitch is in bytes. The result is
// 0 when the next frame is due already, and 1 when it is not or when there is nothing to copy.
int32_t VidGetVideoFrame(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t* pixels, int32_t pitch,
                         int32_t format) {
    std::optional<Film>& film = PlayingFilm();
    if (!film || !film->image || !pixels) return 1;
    const vpx_image_t& image = *film->image;
    // Format -1 asks for 5-6-5 pixels; any other value gives 5-5-5.
    const bool is565 = format == -1;
    // The rectangle is cut to the picture, and the parts of the buffer outside it are left as they
    // were.
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + width, film->width), y1 = std::min(y + height, film->height);
    for (int32_t row = y0; row < y1; ++row) {
        const uint8_t* lumaRow = image.planes[VPX_PLANE_Y] + static_cast<ptrdiff_t>(row) * image.stride[VPX_PLANE_Y];
        // One chroma sample serves a block of 2 x 2 pixels, so rows 0 and 1 both read chroma row
        // 0.
        const uint8_t* uRow = image.planes[VPX_PLANE_U] + static_cast<ptrdiff_t>(row / 2) * image.stride[VPX_PLANE_U];
        const uint8_t* vRow = image.planes[VPX_PLANE_V] + static_cast<ptrdiff_t>(row / 2) * image.stride[VPX_PLANE_V];
        // Taking x off lets the loop index by the film's column: with x = 10, column 10 lands on
        // the first pixel of the buffer's row.
        uint16_t* out =
            reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(row - y) * pitch) -
            x;
        for (int32_t column = x0; column < x1; ++column)
            out[column] = PackPixel(FilmYuvToRgb(lumaRow[column], uRow[column / 2], vRow[column / 2]), is565);
    }
    // Go on fetching while the next frame is due already: a film that fell behind catches up.
    return film->Elapsed() >= film->DueAt(film->current + 1) ? 0 : 1;
}

// Moves on by exactly one frame, since later frames build on earlier ones and none can be left
// out. At the end it returns 0 and keeps the last picture; when a frame is refused it returns 0
// and no picture remains.
int32_t VidNextFrame() {
    std::optional<Film>& film = PlayingFilm();
    if (!film || !film->image) return 0;
    if (film->current + 1 >= film->frames.size()) return 0;
    ++film->current;
    return film->Decode(film->current) ? 1 : 0;
}

void VidDone() {
    PlayingFilm().reset();
}

// The functions go in by position, so their order must match the fields of FilmLibrary.
const FilmLibrary& CompiledFilmLibrary() {
    static const FilmLibrary library{&VidInit, &VidReady, &VidGetVideoFrame, &VidNextFrame, &VidDone};
    return library;
}

// The writer.

struct FilmWriter::Encoder {
    vpx_codec_ctx_t codec{};
    vpx_image_t image{};
    bool imageMade = false;
    ~Encoder() {
        // For a context never initialised or already destroyed this only returns an error, so it
        // may also run when the constructor of FilmWriter gives up halfway.
        vpx_codec_destroy(&codec);
        if (imageMade) vpx_img_free(&image);
    }
};

FilmWriter::FilmWriter(int32_t width, int32_t height, int32_t framesPerSecond)
    : width_(width), height_(height), fps_(framesPerSecond) {
    if (width <= 0 || height <= 0 || width > MaxFilmSide || height > MaxFilmSide || framesPerSecond <= 0 ||
        framesPerSecond > 1000)
        throw Error("Bad film size " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                    std::to_string(framesPerSecond) + " frames a second");
    vpx_codec_enc_cfg_t config{};
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        throw Error("Cannot set up the film encoder");
    config.g_w = static_cast<unsigned int>(width);
    config.g_h = static_cast<unsigned int>(height);
    // One unit of time is one frame, so a packet's time stamp is simply its frame number.
    config.g_timebase.num = 1;
    config.g_timebase.den = framesPerSecond;
    config.g_threads = 1;
    // One packet per frame, none dropped: the container's frames are the pictures given, in order.
    config.g_lag_in_frames = 0;
    config.rc_dropframe_thresh = 0;
    // The rate varies around the target below, in kilobits a second: 640 x 480 at 25 frames gives
    // 7680, while 160 x 120 at 10 would give 192 and is raised to 400.
    config.rc_end_usage = VPX_VBR;
    // About a bit per pixel, and never less than what keeps a small picture sharp.
    config.rc_target_bitrate =
        std::max(400u, static_cast<unsigned int>(static_cast<uint64_t>(width) * height * framesPerSecond / 1000));
    config.rc_min_quantizer = 0;
    // Limits how coarse a picture may become, even if the film then exceeds its target rate.
    config.rc_max_quantizer = 40;
    config.kf_mode = VPX_KF_AUTO;
    // At least one key frame for each second of film.
    config.kf_max_dist = static_cast<unsigned int>(framesPerSecond);
    auto encoder = std::make_unique<Encoder>();
    if (vpx_codec_enc_init(&encoder->codec, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        throw Error("Cannot make the film encoder");
    if (!vpx_img_alloc(&encoder->image, VPX_IMG_FMT_I420, config.g_w, config.g_h, 16)) {
        vpx_codec_destroy(&encoder->codec);
        throw Error("Cannot make the film encoder's picture");
    }
    encoder->imageMade = true;
    vpx_codec_control(&encoder->codec, VP8E_SET_CPUUSED, 4);
    // Held by a unique_ptr up to here, so a throw above frees it; from now on Finish or the
    // destructor deletes it.
    encoder_ = encoder.release();
}

FilmWriter::~FilmWriter() {
    delete encoder_;
}

// Has to run after each encode call: the packets lie in the encoder's memory only until the next
// one, so they are copied into body_ straight away. Each gets the 12-byte head that ReadContainer
// expects.
void FilmWriter::TakePackets() {
    vpx_codec_iter_t iterator = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&encoder_->codec, &iterator)) {
        if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
        ByteWriter head;
        head.U32(static_cast<uint32_t>(packet->data.frame.sz));
        head.U64(static_cast<uint64_t>(packet->data.frame.pts));
        body_.insert(body_.end(), head.Data().begin(), head.Data().end());
        const auto* data = static_cast<const uint8_t*>(packet->data.frame.buf);
        body_.insert(body_.end(), data, data + packet->data.frame.sz);
        ++frames_;
    }
}

// The pixels are 0xRRGGBB values, row by row from the top with no padding.
void FilmWriter::AddFrame(std::span<const uint32_t> pixels) {
    if (!encoder_) throw Error("The film is finished");
    if (pixels.size() != static_cast<size_t>(width_) * height_)
        throw Error("A film frame of " + std::to_string(pixels.size()) + " pixels for a film of " +
                    std::to_string(width_) + "x" + std::to_string(height_));
    vpx_image_t& image = encoder_->image;
    // Rounded up, so a width of 5 gets 3 chroma columns.
    const int32_t chromaWidth = (width_ + 1) / 2, chromaHeight = (height_ + 1) / 2;
    for (int32_t row = 0; row < height_; ++row) {
        uint8_t* luma = image.planes[VPX_PLANE_Y] + static_cast<ptrdiff_t>(row) * image.stride[VPX_PLANE_Y];
        for (int32_t column = 0; column < width_; ++column) {
            int32_t y, u, v;
            FilmRgbToYuv(pixels[static_cast<size_t>(row) * width_ + column], y, u, v);
            luma[column] = static_cast<uint8_t>(y);
        }
    }
    // Each chroma sample is the mean of the pixels of its 2 x 2 block that lie on the picture.
    for (int32_t row = 0; row < chromaHeight; ++row) {
        uint8_t* uOut = image.planes[VPX_PLANE_U] + static_cast<ptrdiff_t>(row) * image.stride[VPX_PLANE_U];
        uint8_t* vOut = image.planes[VPX_PLANE_V] + static_cast<ptrdiff_t>(row) * image.stride[VPX_PLANE_V];
        for (int32_t column = 0; column < chromaWidth; ++column) {
            int32_t uSum = 0, vSum = 0, count = 0;
            for (int32_t dy = 0; dy < 2; ++dy) {
                for (int32_t dx = 0; dx < 2; ++dx) {
                    const int32_t px = column * 2 + dx, py = row * 2 + dy;
                    // At an odd edge the block reaches past the picture. Its first pixel always
                    // lies on it, so count is at least 1 for the division below.
                    if (px >= width_ || py >= height_) continue;
                    int32_t y, u, v;
                    FilmRgbToYuv(pixels[static_cast<size_t>(py) * width_ + px], y, u, v);
                    uSum += u;
                    vSum += v;
                    ++count;
                }
            }
            // Adding half the count rounds to the nearest value: a sum of 515 over 4 pixels gives
            // 517 / 4 = 129, not 128.
            uOut[column] = static_cast<uint8_t>((uSum + count / 2) / count);
            vOut[column] = static_cast<uint8_t>((vSum + count / 2) / count);
        }
    }
    // frames_ counts the packets taken so far. As each picture yields one packet, it is also the
    // number of this picture.
    if (vpx_codec_encode(&encoder_->codec, &image, frames_, 1, 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK)
        throw Error(std::string("The film encoder refused a frame: ") + vpx_codec_error(&encoder_->codec));
    TakePackets();
}

std::vector<uint8_t> FilmWriter::Finish() {
    if (!encoder_) throw Error("The film is finished");
    // A null picture tells the encoder that no more will come and makes it hand out what it still
    // holds.
    if (vpx_codec_encode(&encoder_->codec, nullptr, -1, 1, 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK)
        throw Error(std::string("The film encoder failed at the end: ") + vpx_codec_error(&encoder_->codec));
    TakePackets();
    delete encoder_;
    // A null encoder marks the film as finished: AddFrame and a second Finish then raise an error.
    encoder_ = nullptr;
    ByteWriter film;
    film.String("DKIF");
    film.U16(0);
    film.U16(FileHeadSize);
    film.U32(Vp8FourCc);
    film.U16(static_cast<uint16_t>(width_));
    film.U16(static_cast<uint16_t>(height_));
    // The speed as a fraction, here frames a second over 1, which ReadContainer reads back as rate
    // and scale.
    film.U32(static_cast<uint32_t>(fps_));
    film.U32(1);
    // Known only now, which is why the packets were collected apart and the head is written last.
    film.U32(static_cast<uint32_t>(frames_));
    film.U32(0);
    film.Bytes(body_);
    body_.clear();
    return film.Take();
}

// Finishes the film, so it works once and no frame can follow. The bytes are not kept if the write
// fails; a caller that wants to try again should call Finish and hold on to the result.
void FilmWriter::Save(const std::filesystem::path& path) {
    const std::vector<uint8_t> film = Finish();
    WriteFileAtomic(path, film);
}

}  // namespace platform
