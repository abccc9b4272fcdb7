// The film library: the intro films are VP8 frames in the IVF container, decoded by libvpx. The program sees the
// five operations of a video library that plays one film at a time; FilmWriter makes films for our tools and tests.
//
// IVF: a head of 32 bytes ("DKIF", version 0, head size 32, the codec "VP80", width and height, the frame rate as a
// rate and a scale (frames per second = rate / scale), the frame count, 4 unused bytes), then per frame a head of
// 12 bytes (the frame's size, its 64-bit time stamp) and the frame's bytes. All numbers are little-endian.
//
// Pacing runs on the platform clock: the film's clock starts at the first VidReady, and frame n is due n / fps
// seconds later. A film that falls behind skips frames instead of slowing down: VidGetVideoFrame answers 0 (go on
// fetching) while the frame after the current one is already due.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/display.h"

namespace platform {

// Opens the film at `path` (a Linux path; its name is matched without regard to case) and decodes its first frame.
// Fills width and height; both 0 when the film cannot be played (missing, a bad head, no whole frame, a first frame
// that is no key frame of the head's size, a frame the decoder refuses). A film that was open is closed first. The
// second argument is unused (0). Answers 0.
int32_t VidInit(const char* path, int32_t unused, int32_t* width, int32_t* height);
// Non-zero when the current frame's time has come (the first call starts the film's clock); 0 without a film.
int32_t VidReady();
// Writes the rectangle (x, y, width, height) of the current frame, cut to the film, into `pixels` (rows `pitch` bytes
// apart) as 5-6-5 (`format` -1) or 5-5-5 (0). Answers 0 while the next frame is already due, else 1 (also without a
// film, so that no caller fetches for ever).
int32_t VidGetVideoFrame(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t* pixels, int32_t pitch,
                         int32_t format);
// Moves on to the next frame and decodes it; 0 when the film has ended: after its last frame, or early at a frame
// past the end of the file, a key frame of another size than the head's, or one the decoder refuses.
int32_t VidNextFrame();
// Closes the film; nothing without one.
void VidDone();

// The five operations as the program binds them.
struct FilmLibrary {
    int32_t (*VidInit)(const char*, int32_t, int32_t*, int32_t*);
    int32_t (*VidReady)();
    int32_t (*VidGetVideoFrame)(int32_t, int32_t, int32_t, int32_t, uint16_t*, int32_t, int32_t);
    int32_t (*VidNextFrame)();
    void (*VidDone)();
};
const FilmLibrary& CompiledFilmLibrary();

// The largest width and height a film may have: a film fills the screen.
inline constexpr int32_t MaxFilmSide = MaxScreenSide;

// Encodes frames of one size into a film. Frames are 0x00RRGGBB pixels, row after row. Raises platform::Error when
// the encoder cannot be made or refuses a frame.
class FilmWriter {
public:
    FilmWriter(int32_t width, int32_t height, int32_t framesPerSecond);
    ~FilmWriter();
    FilmWriter(const FilmWriter&) = delete;
    FilmWriter& operator=(const FilmWriter&) = delete;

    void AddFrame(std::span<const uint32_t> pixels);
    // Flushes the encoder and answers the whole film; no frame may be added afterwards.
    std::vector<uint8_t> Finish();
    // Finish, written to `path` (atomically).
    void Save(const std::filesystem::path& path);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    struct Encoder;
    void TakePackets();

    int32_t width_;
    int32_t height_;
    int32_t fps_;
    int32_t frames_ = 0;
    std::vector<uint8_t> body_;
    Encoder* encoder_ = nullptr;
};

// The BT.601 conversions of the films (studio range), in integers: a pixel 0x00RRGGBB from Y, U and V, and back.
uint32_t FilmYuvToRgb(int32_t y, int32_t u, int32_t v);
void FilmRgbToYuv(uint32_t rgb, int32_t& y, int32_t& u, int32_t& v);

}  // namespace platform
