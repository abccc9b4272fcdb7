/*
 * Adds or replaces entries of a pack file by building a new file beside it and renaming that over
 * the old one. OpenPack reads the directory, AddEntryFromFile encodes each source into memory and
 * gives it an offset behind the old data, and WritePackDirectory writes old data, new data and
 * directory in that order. The offsets hold only if the new pieces are written in the order they
 * were added. Until the rename the pack itself is only read, so an earlier failure leaves it as it
 * was, and the error texts say so through KeptState.
 */
#include "patcher/pack_update.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/pakformat/pack_entry.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/sound_header.h"
#include "core/pakformat/wav_cue.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace patcher {

namespace {

// The pieces the old data area is copied in.
constexpr size_t CopyPiece = 1 << 20;

// The extension of the last component of a path, from its last ".", upper-cased; "" without one.
std::string ExtensionUpper(const std::string& path) {
    // A dot before the last separator belongs to a folder: in "a.b\c" the name starts at 4 and the
    // dot is at 1, so there is no extension, while "snd\x.wav" gives ".WAV".
    size_t start = path.find_last_of("\\/:");
    start = start == std::string::npos ? 0 : start + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < start) return "";
    return platform::FoldUpper(std::string_view(path).substr(dot));
}

std::string WithBackslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A failure that more room would mend (an injected one in tests stands for it).
bool IsOutOfRoom(const platform::Error& error) {
    const auto* file = dynamic_cast<const platform::FileError*>(&error);
    if (!file) return false;
    const int code = file->SystemError();
    // EDQUOT is a used-up quota and EFBIG a file past the size limit. Other codes keep their own
    // text in the message.
    return code == 0 || code == ENOSPC || code == EDQUOT || code == EFBIG;
}

}  // namespace

// The path only decides how the content is encoded; nothing is read from it. A file that is no
// .WAV is compressed, a .WAV whose header does not parse as canonical is stored byte for byte, and
// the others become sound entries.
StoredSource EncodeSourceFile(const std::string& path, std::span<const uint8_t> content) {
    StoredSource out;
    if (ExtensionUpper(path) != ".WAV") {
        out.method = core::PackMethod::Compressed;
        out.stored = core::EncodeEntryData(core::PackMethod::Compressed, content);
        return out;
    }
    std::optional<core::WavHeader> wav = core::ParseCanonicalWavHeader(content);
    if (!wav) {
        out.method = core::PackMethod::Stored;
        out.stored.assign(content.begin(), content.end());
        return out;
    }
    core::WavLoopPoints loop = core::ReadWaveCuePoints(*wav, content);
    // -1 means that the point is absent; one of the two is enough to count as a loop and rule out
    // ADPCM.
    bool loopFound = loop.loopStart != -1 || loop.loopEnd != -1;
    core::SoundEncoding encoding;
    // ADPCM takes 16-bit mono or stereo without a loop and outside an Effects folder. The path
    // gets backslashes first, so "data/Effects/hit.wav" matches the folder test as well.
    encoding.adpcm = wav->bitsPerSample == 16 && (wav->channels == 1 || wav->channels == 2) && !loopFound &&
                     WithBackslashes(path).find("\\Effects\\") == std::string::npos;
    encoding.loopStart = loop.loopStart;
    encoding.loopEnd = loop.loopEnd;
    encoding.loopToEnd = loop.loopToEnd;
    out.method = core::PackMethod::Sound;
    out.stored = core::EncodeSoundEntry(content, encoding);
    return out;
}

std::optional<fs::path> ResolveNamedFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    if (platform::IsAbsoluteName(path)) return platform::ResolveExisting(path);
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    if (ec) return std::nullopt;
    return platform::ResolveExisting(here.string() + "/" + path);
}

// Links are followed, so a link to a regular file passes; a folder gives nothing.
std::optional<fs::path> ResolvePackFile(const std::string& path) {
    std::optional<fs::path> file = ResolveNamedFile(path);
    std::error_code ec;
    if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
    return file;
}

// path_ is the name as given and goes into the messages; file_ is the resolved file that is opened
// and replaced. Nothing is opened until OpenPack.
PackUpdate::PackUpdate(std::string path, fs::path file) : path_(std::move(path)), file_(std::move(file)) {}

// False means that the user gave up on opening the file; a directory that cannot be read or fails
// the check throws UpdateError instead.
bool PackUpdate::OpenPack() {
    for (;;) {
        try {
            // The pack is only read through this handle, but asking for write access makes a
            // write-protected file fail here, where the user can retry, before any source is
            // encoded.
            pack_ = platform::OutputFile::Open(file_, platform::OpenMode::ReadWrite);
            break;
        } catch (const platform::FileError& error) {
            std::string text =
                error.SystemError() == ENOENT
                    ? "File not found: \"" + path_ + "\"."
                    : "Unable to modify file:\"" + path_ + "\", file may be in use or drive is write protected...";
            if (platform::ShowMessageBox(text, "Error", platform::BoxButtons::RetryCancel) !=
                platform::BoxAnswer::Retry) {
                return false;
            }
        }
    }

    try {
        auto read = [this](uint64_t offset, std::span<uint8_t> out) { return pack_.ReadAt(offset, out); };
        core::PackDirectory directory = core::ParsePackDirectory(pack_.Size(), read, path_);
        // The game's reader refuses a pack with an entry whose bytes pass the directory's start; so does the update,
        // which would otherwise hand such an entry the bytes of the new ones.
        for (const core::PackEntry& entry : directory.entries) {
            if (!core::EntryInDataArea(entry, directory.directoryOffset)) throw core::PackHeaderError(path_);
        }
        // New data begins where the old directory stood. With the directory at 5000, a first entry
        // of 300 stored bytes gets offset 5000 and the next one 5300; directoryStart_ stays at
        // 5000 as the end of the old data to copy.
        directoryStart_ = writePosition_ = directory.directoryOffset;
        entries_ = std::move(directory.entries);
    } catch (const platform::Error&) {
        throw UpdateError(core::PackHeaderError(path_).what());
    }
    return true;
}

std::string PackUpdate::KeptState() const {
    if (earlierLine_ > 0) return "holds the update of line " + std::to_string(earlierLine_) + " only";
    return "is unchanged";
}

void PackUpdate::AddEntryFromFile(const std::string& source, const std::string& name) {
    const std::string kept = "File '" + path_ + "' " + KeptState() + ".";
    std::optional<fs::path> file = platform::ResolveExisting(source);
    if (!file) throw UpdateError("Cannot find '" + source + "', update failed. " + kept);
    const std::string unreadable = "Cannot read '" + source + "', update failed. " + kept;
    std::vector<uint8_t> content;
    std::optional<uint32_t> dosTime;
    try {
        std::error_code ec;
        uintmax_t size = fs::file_size(*file, ec);
        if (ec) throw UpdateError(unreadable);
        content = platform::ReadFileBytes(*file);
        // A file that grew or shrank between the two looks is refused rather than packed
        // half-changed.
        if (content.size() != size) throw UpdateError(unreadable);
        dosTime = platform::FileDosTime(*file);
        if (!dosTime) throw UpdateError(unreadable);
    } catch (const platform::FileError&) {
        throw UpdateError(unreadable);
    }
    if (content.size() > UINT32_MAX) {
        throw UpdateError("Cannot add '" + source + "': larger than 4 GiB. " + kept);
    }

    // The program folder is put in front only for the extension and folder tests; the bytes come
    // from the file resolved above.
    StoredSource stored = EncodeSourceFile(platform::ProgramFolder() + source, content);
    // This keeps the entry's offset and its end within 32 bits. Both size checks come before the
    // first change to the members, so a refused source leaves the update as it was.
    if (writePosition_ + stored.stored.size() > UINT32_MAX) {
        throw UpdateError("Cannot add '" + source + "': the pack would pass 4 GiB. " + kept);
    }
    core::PackEntry entry;
    entry.marker = core::PackEntryMarker;
    entry.method = stored.method;
    entry.dosTime = *dosTime;
    entry.storedSize = static_cast<uint32_t>(stored.stored.size());
    entry.sourceSize = static_cast<uint32_t>(content.size());
    entry.dataOffset = static_cast<uint32_t>(writePosition_);
    // The cut name is also the one compared below, so two long names that differ only past the
    // limit are the same entry.
    entry.name = name.substr(0, core::PackMaxNameLength);
    // The position moves on after the entry has taken its offset, and the bytes are moved away
    // only after their size was read.
    writePosition_ += stored.stored.size();
    newData_.push_back(std::move(stored.stored));

    auto same = std::find_if(entries_.begin(), entries_.end(),
                             [&](const core::PackEntry& old) { return platform::EqualsFolded(old.name, entry.name); });
    // Only the directory entry goes; its bytes stay in the data area or in newData_, because the
    // offsets of later pieces count on them. The replacement stands at the end of the directory.
    if (same != entries_.end()) entries_.erase(same);
    entries_.push_back(std::move(entry));
}

void PackUpdate::CopyDataArea(platform::OutputFile& out) {
    // An area of 2500000 bytes goes in pieces of 1048576, 1048576 and 402848; an empty one skips
    // the loop.
    std::vector<uint8_t> piece(std::min<uint64_t>(CopyPiece, directoryStart_));
    for (uint64_t at = 0; at < directoryStart_;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), directoryStart_ - at));
        size_t got = 0;
        // A read that throws leaves got at 0, and n is at least 1 here, so it ends in the same
        // error as a short read.
        try {
            got = pack_.ReadAt(at, std::span<uint8_t>(piece.data(), n));
        } catch (const platform::FileError&) {
        }
        // The pack changed under the update, or its disk fails.
        if (got != n) throw UpdateError(core::PackHeaderError(path_).what());
        // The write stands outside the try, so a full disk keeps its FileError and is told apart
        // in WritePackDirectory.
        out.Write(piece.data(), n);
        at += n;
    }
}

void PackUpdate::WritePackDirectory() {
    // A link is followed to the file it names: that file gets the new bytes, the link (and every other link to it)
    // stays.
    std::error_code ec;
    fs::path target = fs::canonical(file_, ec);
    if (ec) target = file_;
    fs::path temporary = target;
    // The temporary file lies in the target's own folder, since a rename cannot cross file
    // systems.
    temporary += ".tmp";
    bool made = false;
    try {
        struct stat old {};
        if (::stat(target.c_str(), &old) != 0) {
            throw platform::FileError("Cannot read " + target.string() + ": " + std::strerror(errno), errno);
        }
        platform::OutputFile out = platform::OutputFile::Open(temporary, platform::OpenMode::Create);
        made = true;
        // The owner first: a change of owner may clear the set-id bits of the mode.
        if (::chown(temporary.c_str(), old.st_uid, old.st_gid) != 0) {
            // errno is saved first, because building the message may change it.
            const int error = errno;
            throw platform::FileError("Cannot keep the owner of " + target.string() + ": " + std::strerror(error),
                                      error);
        }
        // The mask keeps the permission, set-id and sticky bits and drops the file type.
        if (::chmod(temporary.c_str(), old.st_mode & 07777) != 0) {
            const int error = errno;
            throw platform::FileError("Cannot keep the mode of " + target.string() + ": " + std::strerror(error),
                                      error);
        }
        CopyDataArea(out);
        for (const std::vector<uint8_t>& data : newData_) out.Write(data);
        std::vector<uint8_t> directory = core::EncodePackDirectory(entries_);
        out.Write(directory);
        // The bytes must be on the disk before the rename, or a crash could leave the pack's name
        // on an incomplete file.
        out.Sync();
        out.Close();
        pack_.Close();
        platform::RenameFile(temporary, target);
    } catch (const platform::Error& error) {
        pack_ = platform::OutputFile();
        // Only what this update made goes: a folder or file of that name that was there stays.
        if (made) fs::remove(temporary, ec);
        // An UpdateError from CopyDataArea has its final wording already and passes unchanged.
        if (dynamic_cast<const UpdateError*>(&error)) throw;
        if (IsOutOfRoom(error))
            throw UpdateError("Disk full, " + path_ + " " + KeptState() + ". Free some space and try again.");
        throw UpdateError(std::string(error.what()) + ". File '" + path_ + "' " + KeptState() + ".");
    }
    fs::path folder = target.parent_path();
    try {
        // The rename itself is durable only once the folder is synced. The new pack is in place by
        // now, so a failure here reports it as updated and does not use KeptState. A bare file
        // name has no parent path, hence ".".
        platform::SyncFolder(folder.empty() ? fs::path(".") : folder);
    } catch (const platform::FileError& error) {
        throw UpdateError(std::string(error.what()) + ". File '" + path_ + "' is updated.");
    }
}

}  // namespace patcher
