// Whole-buffer zlib (RFC 1950) streams: pack directories and compressed pack entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace core {

// The zlib stream of `data` at the given compression level (packs use 9). Raises ZlibError when zlib fails.
std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level = 9);

// Makes zlib streams of one level, one after another, with the state zlib needs made once: each stream is the one
// Deflate gives for its data at that level.
class Deflater {
public:
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Appends the zlib stream of `data` to `out` and gives its length. Raises ZlibError when zlib fails.
    size_t Append(std::span<const uint8_t> data, std::vector<uint8_t>& out);

private:
    struct State;
    State* state_;
};

enum class InflateStatus {
    Ok,           // the stream ended after exactly the expected number of bytes
    WrongLength,  // the stream is sound but inflates to another length
    Damaged,      // zlib refused the stream, or it ends before its end marker
};

struct InflateResult {
    InflateStatus status = InflateStatus::Damaged;
    std::vector<uint8_t> data;  // the inflated bytes when the status is Ok
    std::string error;          // zlib's own message when the status is Damaged
};

// Inflates one zlib stream expecting `expectedSize` bytes; bytes after the stream's end are ignored. Memory
// follows what the stream can produce, not what the caller expects, so a hostile size costs nothing.
InflateResult InflateExact(std::span<const uint8_t> stream, size_t expectedSize);
// The same for a stream given in two pieces, `head` followed by `tail` (a sealed stream's unsealed first word
// and the rest of it in place).
InflateResult InflateExact(std::span<const uint8_t> head, std::span<const uint8_t> tail, size_t expectedSize);

}  // namespace core
