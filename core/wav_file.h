// Sound streaming: the PCM data of a sound entry read piece by piece, ADPCM-coded data decoded one stored chunk at
// a time. A pack entry begins with the 58-byte sound header; a disk WAV file (an absolute name, or any name of a pack
// in folder mode) with the canonical 44-byte header, and its loop points come from its "cue " chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/pakformat/adpcm.h"
#include "core/pakformat/sound_header.h"

namespace core {

class TPak;

// The 16 bytes from offset 20 of the header, as the sound system sets its buffers up with them.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;

    bool operator==(const WaveFormat&) const = default;
};

class TWavFile {
public:
    // Closes the virtual file.
    ~TWavFile();
    TWavFile(const TWavFile&) = delete;
    TWavFile& operator=(const TWavFile&) = delete;

    // Delivers up to `count` PCM bytes and returns how many; 0 once the whole PCM data size has been delivered.
    // Coded data that ends before it decodes to that size, or a chunk too short to hold any codes, raises PakError
    // "File <name> is invalid, run MAKE_SOUND. (...)".
    int32_t Read(void* buffer, int32_t count);
    // Moves to a position in PCM bytes (kept within the PCM data size). Coded data restarts its decoder at the chunk
    // that holds the position; a chunk it cannot read raises the same PakError as Read.
    void Seek(int32_t position);

    const WaveFormat& Format() const { return format_; }
    uint32_t PcmDataSize() const { return pcmDataSize_; }
    uint32_t StoredDataSize() const { return storedDataSize_; }
    // The PCM bytes the data the entry really holds can give: the PCM data size at most. Buffers are sized from
    // this, never from the header alone.
    uint32_t HeldPcmBytes() const { return heldPcmBytes_; }
    bool Coded() const { return coded_; }
    // In PCM bytes as the header gives them, -1 for none.
    int32_t LoopStart() const { return loopStart_; }
    int32_t LoopEnd() const { return loopEnd_; }
    // Asked-for loops only, and only points inside the data the entry holds (0 <= start < end <= HeldPcmBytes); other
    // points play without a loop, with a line on the pack system's log channel.
    bool LoopToEnd() const { return loopToEnd_; }
    bool HasLoop() const { return hasLoop_; }
    const std::string& Name() const { return name_; }
    // 58 for a pack entry, 44 for a disk WAV file.
    uint32_t HeaderSize() const { return headerSize_; }
    int32_t Handle() const { return handle_; }

private:
    friend std::unique_ptr<TWavFile> OpenWavFile(TPak& pak, std::string_view name, bool readLoops);
    TWavFile(TPak& pak, int32_t handle) : pak_(pak), handle_(handle) {}

    [[noreturn]] void Invalid() const;
    void DecodeNextChunk();

    TPak& pak_;
    int32_t handle_;
    uint32_t storedConsumed_ = 0;
    uint32_t pcmDelivered_ = 0;
    uint32_t pcmWaiting_ = 0;     // decoded bytes at the end of the PCM buffer not yet delivered
    std::vector<uint8_t> chunk_;  // coded sounds: one stored chunk
    std::vector<uint8_t> pcm_;    // coded sounds: 2048 bytes of decoded PCM
    AdpcmState left_, right_;
    WaveFormat format_;
    int32_t loopStart_ = -1;
    int32_t loopEnd_ = -1;
    bool loopToEnd_ = false;
    bool hasLoop_ = false;
    uint32_t pcmDataSize_ = 0;
    uint32_t storedDataSize_ = 0;
    uint32_t heldPcmBytes_ = 0;
    bool coded_ = false;
    std::string name_;
    uint32_t headerSize_ = 0;
};

// Opens a sound: none when the entry is missing, or its header is short or (a disk WAV) not canonical: "RIFF",
// "WAVE", "fmt " of 16 bytes, "data" at offset 36 and a data size of at least 1. A compressed or scrambled entry
// raises the virtual files' "VFS.FileOpen not supported" error. With `readLoops` the loop flags are taken (a disk
// WAV's loop points from its cue chunk); without it they stay clear.
std::unique_ptr<TWavFile> OpenWavFile(TPak& pak, std::string_view name, bool readLoops);

// Reads the loop points of a WAV file open on `handle` of the pack's virtual files (or, in pass-through mode, on a
// system file) whose position is just behind its 44-byte header, by the rules of ReadWaveCuePoints (the chunks behind
// the data chunk). The file's position is set back where it was.
void ReadWavCueChunk(TPak& pak, int32_t handle, SoundHeader& header);

}  // namespace core
