#include "core/pakformat/zlib_codec.h"

#include <zlib.h>

#include <algorithm>

#include "core/pakformat/pack_errors.h"

namespace core {

namespace {

// Deflate can describe at most 258 bytes in two bits, so no stream inflates to more than 1032 times its size.
// A larger expectation cannot be met; such a stream is inflated without keeping its output, only to tell a
// damaged stream from a wrong length.
constexpr uint64_t MaxInflateRatio = 1032;
constexpr size_t MaxZlibPiece = size_t{1} << 30;  // zlib counts in 32 bits

std::string ZlibMessage(const z_stream& zs, int rc) {
    if (zs.msg != nullptr) return zs.msg;
    if (rc == Z_BUF_ERROR) return "unexpected end of file";
    return zError(rc);
}

class InflateStream {
public:
    InflateStream() { rc_ = inflateInit(&zs_); }
    ~InflateStream() {
        if (rc_ == Z_OK) inflateEnd(&zs_);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool Started() const { return rc_ == Z_OK; }
    int InitResult() const { return rc_; }
    z_stream& Stream() { return zs_; }

private:
    z_stream zs_{};
    int rc_ = Z_STREAM_ERROR;
};

InflateResult Inflate(std::span<const uint8_t> head, std::span<const uint8_t> tail, size_t expectedSize,
                      bool keepOutput) {
    InflateResult result;
    InflateStream inflater;
    if (!inflater.Started()) {
        result.error = zError(inflater.InitResult());
        return result;
    }
    z_stream& zs = inflater.Stream();
    if (keepOutput) result.data.resize(expectedSize);

    uint8_t scratch[16384];
    const uint8_t* in = head.data();
    size_t inLeft = head.size();
    bool onTail = false;
    uint64_t produced = 0;
    for (;;) {
        if (zs.avail_in == 0 && inLeft == 0 && !onTail) {
            in = tail.data();
            inLeft = tail.size();
            onTail = true;
        }
        if (zs.avail_in == 0 && inLeft > 0) {
            size_t piece = std::min(inLeft, MaxZlibPiece);
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = static_cast<uInt>(piece);
            in += piece;
            inLeft -= piece;
        }
        // Output beyond the expected length (or all of it, when it is not kept) goes to the scratch buffer:
        // one byte there is enough to know the length is wrong.
        uint8_t* out = scratch;
        size_t room = sizeof scratch;
        if (keepOutput && produced < expectedSize) {
            out = result.data.data() + produced;
            room = std::min<size_t>(expectedSize - produced, MaxZlibPiece);
        }
        zs.next_out = out;
        zs.avail_out = static_cast<uInt>(room);
        int rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) {
            result.data.clear();
            result.error = ZlibMessage(zs, rc);
            return result;
        }
        if (produced > expectedSize) {
            result.data.clear();
            result.status = InflateStatus::WrongLength;
            return result;
        }
    }
    if (produced != expectedSize) {
        result.data.clear();
        result.status = InflateStatus::WrongLength;
        return result;
    }
    result.status = InflateStatus::Ok;
    return result;
}

}  // namespace

std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level) {
    uLongf size = compressBound(data.size());
    std::vector<uint8_t> out(size);
    int rc = compress2(out.data(), &size, data.data(), data.size(), level);
    if (rc != Z_OK) throw ZlibError(zError(rc));
    out.resize(size);
    return out;
}

struct Deflater::State {
    z_stream zs{};
    int init = Z_STREAM_ERROR;
};

Deflater::Deflater(int level) : state_(new State) {
    state_->init = deflateInit(&state_->zs, level);
}

Deflater::~Deflater() {
    if (state_->init == Z_OK) deflateEnd(&state_->zs);
    delete state_;
}

size_t Deflater::Append(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
    if (state_->init != Z_OK) throw ZlibError(zError(state_->init));
    z_stream& zs = state_->zs;
    int rc = deflateReset(&zs);
    if (rc != Z_OK) throw ZlibError(zError(rc));
    // zlib counts in 32 bits; one call with all the input and the room of the bound ends the stream.
    if (data.size() > MaxZlibPiece) throw ZlibError("data too large for one zlib stream");
    const size_t start = out.size();
    out.resize(start + deflateBound(&zs, data.size()));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data() + start;
    zs.avail_out = static_cast<uInt>(out.size() - start);
    rc = deflate(&zs, Z_FINISH);
    if (rc != Z_STREAM_END) {
        out.resize(start);
        throw ZlibError(zs.msg != nullptr ? zs.msg : zError(rc == Z_OK ? Z_BUF_ERROR : rc));
    }
    const size_t produced = zs.total_out;
    out.resize(start + produced);
    return produced;
}

InflateResult InflateExact(std::span<const uint8_t> stream, size_t expectedSize) {
    return InflateExact(stream, {}, expectedSize);
}

InflateResult InflateExact(std::span<const uint8_t> head, std::span<const uint8_t> tail, size_t expectedSize) {
    bool reachable = expectedSize / MaxInflateRatio <= head.size() + tail.size();
    InflateResult result = Inflate(head, tail, expectedSize, reachable);
    if (!reachable && result.status == InflateStatus::Ok) {
        // Only if the bound above were ever wrong: inflate again, keeping the bytes this time.
        result = Inflate(head, tail, expectedSize, true);
    }
    return result;
}

}  // namespace core
