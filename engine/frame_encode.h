// Encoders for every frame encoding: a picture in, the frame data out, so that DecodeFrame gives the picture back.
// The art tools make our own picture sets with them.
//   'A'  opaque pixels carry level (0..15) and colour word
//   'C', 'X'  opaque pixels carry an index (every index is drawn, 0 included)
//   'E', 'Q'  opaque pixels carry an index of 1..255 (byte 0 is the transparent pixel)
//   'M', 'S'  opaque pixels are the marked / shadowed ones
//   'T'  opaque pixels carry the number of the background pixel they show (below 0xFF00)
//   'Z'  opaque pixels carry an index of 1..255 and a height
// Runs are split where a count would not fit its code; runs cross row ends in the run streams.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/frame_formats.h"

namespace engine {

// Raises EPicException when the letter is unknown or a pixel cannot be held by the encoding (an opaque 'E', 'Q' or
// 'Z' pixel of index 0, a level above 15, a 'T' pixel number of 0xFF00 or more, or one outside the frame's area).
std::vector<uint8_t> EncodeFrame(char letter, const FramePicture& picture);

}  // namespace engine
