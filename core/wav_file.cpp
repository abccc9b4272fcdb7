/*
 * Opens a sound from the pack or from disk and hands out its PCM bytes piece by piece, decoding
 * ADPCM chunk by chunk where the data is coded. Opening reads the header, settles the loop and
 * leaves the file at the first data byte, where reading begins. For coded data, reading and
 * seeking share the coder states, a buffer with one decoded chunk and three counters: stored bytes
 * consumed, PCM bytes delivered and PCM bytes still waiting in the buffer. These must change
 * together with the file position, or the decoder would go on from the wrong state.
 */
#include "core/wav_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/wav_cue.h"
#include "core/path_services.h"
#include "platform/byte_io.h"
#include "platform/error.h"

namespace core {

namespace {

bool TagAt(const uint8_t* bytes, size_t offset, const char* tag) {
    return std::memcmp(bytes + offset, tag, 4) == 0;
}

// The checks a disk WAV file's header must pass to be streamed.
bool CanonicalDiskHeader(const uint8_t* h) {
    // The fixed offsets demand that the data chunk directly follows a 16-byte format chunk. The
    // size is compared as a signed number, so an empty data chunk and one of 2 GB or more are both
    // refused.
    return TagAt(h, 0, "RIFF") && TagAt(h, 8, "WAVE") && TagAt(h, 12, "fmt ") && platform::LoadU32(h + 16) == 16 &&
           TagAt(h, 36, "data") && static_cast<int32_t>(platform::LoadU32(h + 40)) >= 1;
}

// Closes a virtual file when the scope ends unless it was handed on.
class HandleGuard {
public:
    HandleGuard(TPakVFS& vfs, int32_t handle) : vfs_(vfs), handle_(handle) {}
    ~HandleGuard() {
        if (handle_ >= 0) vfs_.FileClose(handle_);
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    // Leaves -1 behind, so the destructor closes nothing and the caller owns the handle.
    int32_t Release() { return std::exchange(handle_, -1); }

private:
    TPakVFS& vfs_;
    int32_t handle_;
};

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

}  // namespace

TWavFile::~TWavFile() {
    // The object owns its handle but only refers to the pack, which must therefore outlive it.
    pak_.Vfs().FileClose(handle_);
}

void TWavFile::Invalid() const {
    throw PakError(
        "File " + name_ +
        " is invalid, run MAKE_SOUND. (Napred nezapomen najit a smazat ten TVP soubor ve kterem se nachazi)");
}

void TWavFile::DecodeNextChunk() {
    // The last chunk may be shorter. When the stored data runs out before the promised PCM is
    // delivered, this is 0 and ends in Invalid too. Consumed never exceeds the stored size, so the
    // subtraction cannot wrap.
    uint32_t d = std::min<uint32_t>(AdpcmChunkStoredBytes, storedDataSize_ - storedConsumed_);
    // A chunk of its state alone would decode to nothing and never move the stream on.
    if (d <= AdpcmStateBytes) Invalid();
    if (pak_.Vfs().FileRead(handle_, chunk_.data(), static_cast<int32_t>(d)) != static_cast<int32_t>(d)) Invalid();
    storedConsumed_ += d;

    std::array<int16_t, AdpcmChunkPcmBytes / 2> samples;
    size_t count = 0;
    try {
        count =
            DecodeAdpcmChunk(std::span<const uint8_t>(chunk_.data(), d), format_.channels == 2, left_, right_, samples);
    } catch (const PackEntryError&) {
        Invalid();
    }
    // The samples end at the end of the buffer, so a short last chunk leaves its front unused.
    uint8_t* out = pcm_.data() + AdpcmChunkPcmBytes - 2 * count;
    for (size_t i = 0; i < count; ++i) platform::StoreU16(out + 2 * i, static_cast<uint16_t>(samples[i]));
    // Counts bytes and also marks the read position: the next byte to deliver lies this far before
    // the end of the buffer.
    pcmWaiting_ = static_cast<uint32_t>(2 * count);
}

int32_t TWavFile::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t wanted = static_cast<uint32_t>(count);
    if (!coded_) {
        // Chunks behind the data of a disk WAV file are no sound.
        uint32_t left = pcmDelivered_ < pcmDataSize_ ? pcmDataSize_ - pcmDelivered_ : 0;
        int32_t got = pak_.Vfs().FileRead(handle_, out, static_cast<int32_t>(std::min(wanted, left)));
        pcmDelivered_ += static_cast<uint32_t>(got);
        return got;
    }

    // The first chunk has no stored state before it and starts from the zero state; later chunks
    // go on from the state the previous one left.
    if (storedConsumed_ == 0) left_ = right_ = AdpcmState{};
    uint32_t done = 0;
    while (done < wanted && pcmDelivered_ < pcmDataSize_) {
        // Decoding overwrites the buffer, so it waits until the last chunk is used up. What one
        // call leaves over serves the next.
        if (pcmWaiting_ == 0) DecodeNextChunk();
        // Limited by the request, the buffer and the end of the sound. With 1000 bytes wanted and
        // 300 waiting, 300 are copied, and the next round decodes a chunk for the other 700.
        uint32_t n = std::min({wanted - done, pcmWaiting_, pcmDataSize_ - pcmDelivered_});
        std::memcpy(out + done, pcm_.data() + AdpcmChunkPcmBytes - pcmWaiting_, n);
        pcmWaiting_ -= n;
        pcmDelivered_ += n;
        done += n;
    }
    // For coded data, less than the request means that the sound has ended; damage throws instead.
    return static_cast<int32_t>(done);
}

void TWavFile::Seek(int32_t position) {
    const uint32_t target = static_cast<uint32_t>(std::clamp<int64_t>(position, 0, pcmDataSize_));
    if (!coded_) {
        pak_.Vfs().FileSeek(handle_, ClampToInt32(int64_t{position} + headerSize_), 0);
        pcmDelivered_ = target;
        return;
    }
    // Coded data restarts at the chunk that holds the position, from the coder state stored behind the chunk before
    // it, and decodes its way to the position.
    TPakVFS& vfs = pak_.Vfs();
    // Rounds down to a whole chunk: a target 10 bytes into the third chunk gives 2, and those 10
    // bytes are skipped after decoding.
    const uint32_t chunk = target / static_cast<uint32_t>(AdpcmChunkPcmBytes);
    const uint32_t stored = chunk * static_cast<uint32_t>(AdpcmChunkStoredBytes);
    // Needed here as well as in Read: a target inside the first chunk is decoded below without
    // passing through Read's reset.
    left_ = right_ = AdpcmState{};
    if (chunk > 0) {
        // Equality is allowed, since a sound of whole chunks has its end exactly there and nothing
        // more is decoded. Beyond it, the remaining size in DecodeNextChunk would wrap round.
        if (stored > storedDataSize_) Invalid();
        std::array<uint8_t, AdpcmStateBytes> state;
        // The state fills the last bytes of the chunk before, so reading it leaves the file at the
        // start of the wanted chunk.
        const int32_t at = ClampToInt32(int64_t{headerSize_} + stored - static_cast<int64_t>(AdpcmStateBytes));
        if (vfs.FileSeek(handle_, at, 0) != at ||
            vfs.FileRead(handle_, state.data(), static_cast<int32_t>(state.size())) !=
                static_cast<int32_t>(state.size())) {
            Invalid();
        }
        left_ = LoadAdpcmState(state.data());
        right_ = LoadAdpcmState(state.data() + 3);
    } else {
        vfs.FileSeek(handle_, static_cast<int32_t>(headerSize_), 0);
    }
    // The counters are set to the chunk's start before decoding, because DecodeNextChunk takes the
    // remaining size from them. Clearing the waiting bytes drops what was decoded for the old
    // position.
    storedConsumed_ = stored;
    pcmDelivered_ = chunk * static_cast<uint32_t>(AdpcmChunkPcmBytes);
    pcmWaiting_ = 0;
    // A target on a chunk boundary needs no decoding now; the next Read does it.
    if (target > pcmDelivered_) {
        DecodeNextChunk();
        // A short last chunk may hold fewer bytes than are to be skipped; the position then stays
        // at the end of what it gave.
        const uint32_t skipped = std::min(target - pcmDelivered_, pcmWaiting_);
        pcmWaiting_ -= skipped;
        pcmDelivered_ += skipped;
    }
}

// Returns null when the file cannot be opened, is shorter than its header or, on disk, fails the
// header checks. The guard closes the handle on those ways out.
std::unique_ptr<TWavFile> OpenWavFile(TPak& pak, std::string_view name, bool readLoops) {
    TPakVFS& vfs = pak.Vfs();
    int32_t handle = vfs.FileOpen(name, false);
    if (handle < 0) return nullptr;
    HandleGuard guard(vfs, handle);

    // An absolute path means a disk file even in pack mode. The choice decides the header size and
    // whether the coding and loop fields come from the header.
    bool packEntry = pak.IsPackMode() && !IsAbsolutePath(name);
    uint32_t headerSize = packEntry ? static_cast<uint32_t>(SoundHeaderSize) : static_cast<uint32_t>(WavHeaderSize);
    std::array<uint8_t, SoundHeaderSize> bytes{};  // a disk WAV leaves the sound part zero
    if (vfs.FileRead(handle, bytes.data(), static_cast<int32_t>(headerSize)) != static_cast<int32_t>(headerSize)) {
        return nullptr;
    }
    if (!packEntry && !CanonicalDiskHeader(bytes.data())) return nullptr;
    platform::ByteReader in(bytes, "sound header");
    SoundHeader header = DecodeSoundHeader(in);
    if (!packEntry) {
        // A disk file is treated as plain PCM, so its stored size equals its PCM size, and -1
        // stands for no loop until the cue points are read.
        header.coded = false;
        header.loopStart = header.loopEnd = -1;
        header.loopToEnd = false;
        header.storedDataSize = header.wav.dataSize;
        // Must run while the file still stands right behind the header, since that position is
        // taken as the start of the data.
        if (readLoops) ReadWavCueChunk(pak, handle, header);
    }

    std::unique_ptr<TWavFile> wav(new TWavFile(pak, guard.Release()));
    const WavHeader& w = header.wav;
    wav->format_ = {w.formatTag, w.channels, w.samplesPerSecond, w.bytesPerSecond, w.blockAlign, w.bitsPerSample};
    wav->pcmDataSize_ = w.dataSize;
    wav->storedDataSize_ = header.storedDataSize;
    wav->loopStart_ = header.loopStart;
    wav->loopEnd_ = header.loopEnd;
    wav->coded_ = header.coded;
    wav->name_ = std::string(name);
    wav->headerSize_ = headerSize;

    // What the entry really holds behind its header, whatever the header claims.
    const uint32_t held = static_cast<uint32_t>(std::max<int64_t>(int64_t{vfs.FileSize(handle)} - headerSize, 0));
    if (!header.coded) {
        wav->heldPcmBytes_ = std::min(w.dataSize, held);
    } else {
        const uint32_t stored = std::min(header.storedDataSize, held);
        const uint32_t rest = stored % AdpcmChunkStoredBytes;
        // Each stored byte behind the state gives 4 PCM bytes: two whole chunks and a rest of the
        // state plus 100 bytes make two chunks of PCM plus 400. A rest no longer than the state
        // adds nothing, as DecodeNextChunk refuses it. The product is taken in 64 bits so that it
        // cannot overflow.
        const uint64_t decodable = uint64_t{stored / AdpcmChunkStoredBytes} * AdpcmChunkPcmBytes +
                                   (rest > AdpcmStateBytes ? (rest - AdpcmStateBytes) * 4 : 0);
        wav->heldPcmBytes_ = static_cast<uint32_t>(std::min<uint64_t>(w.dataSize, decodable));
    }
    if (readLoops) {
        const bool none = header.loopStart == -1 && header.loopEnd == -1;
        // The end may equal the held size, as it lies behind the last byte of the loop. The first
        // two tests make it positive before the cast.
        const bool inData = header.loopStart >= 0 && header.loopStart < header.loopEnd &&
                            static_cast<uint32_t>(header.loopEnd) <= wav->heldPcmBytes_;
        // A loop of 0..500 in a sound holding 400 bytes is refused and logged. The loop positions
        // keep the header's values even then, so this flag has to be asked first.
        wav->hasLoop_ = inData;
        wav->loopToEnd_ = inData && header.loopToEnd;
        if (!none && !inData) {
            WriteLog(LogUsedFiles, "Loop " + std::to_string(header.loopStart) + ".." + std::to_string(header.loopEnd) +
                                       " outside the " + std::to_string(wav->heldPcmBytes_) + " bytes of " +
                                       wav->name_ + ": played without its loop");
        }
    }
    if (wav->coded_) {
        wav->chunk_.resize(AdpcmChunkStoredBytes);
        wav->pcm_.resize(AdpcmChunkPcmBytes);
    }
    return wav;
}

void ReadWavCueChunk(TPak& pak, int32_t handle, SoundHeader& header) {
    TPakVFS& vfs = pak.Vfs();
    // Moves by 0 from the current position, which only reports where the data starts.
    int64_t back = vfs.FileSeek(handle, 0, 1);
    int64_t fileSize = vfs.FileSize(handle);
    auto read = [&](uint64_t offset, std::span<uint8_t> out) -> size_t {
        // FileSeek takes a signed 32-bit position, so a larger offset counts as nothing read
        // instead of turning negative.
        if (offset > INT32_MAX || vfs.FileSeek(handle, static_cast<int32_t>(offset), 0) != static_cast<int64_t>(offset))
            return 0;
        int32_t got = vfs.FileRead(handle, out.data(), static_cast<int32_t>(out.size()));
        return got > 0 ? static_cast<size_t>(got) : 0;
    };
    WavLoopPoints loop = ReadWaveCuePoints(header.wav, static_cast<uint64_t>(back) + header.wav.dataSize,
                                           static_cast<uint64_t>(std::max<int64_t>(fileSize, 0)), read);
    header.loopStart = loop.loopStart;
    header.loopEnd = loop.loopEnd;
    header.loopToEnd = loop.loopToEnd;
    // The search has moved the file; without going back, the first Read would start at the wrong
    // place.
    vfs.FileSeek(handle, static_cast<int32_t>(back), 0);
}

}  // namespace core
