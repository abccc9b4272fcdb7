/*
 * Keeps named strings in a text file that other processes may change, with the last known contents
 * cached in one state per process. A read compares the file's stamp with the cached one and parses
 * the file again only when they differ. A write ignores the cache: under the file lock it parses
 * the file afresh, changes one value, replaces the file through a temporary one and then caches
 * the result. The state's mutex is taken before the file lock in both paths. Parse errors travel
 * as RegistryFormatError to the code that moves the damaged file aside.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/file_io.h"
#include "platform/text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr size_t MaxKeyComponent = 255;

// After escaping, a bare "=" or line feed in the file can only be a separator, which is what lets
// the parser cut lines before it looks at escapes.
void AppendEscaped(std::string& out, std::string_view field) {
    for (char c : field) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '=': out += "\\="; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;
            default: out += c;
        }
    }
}

// Key A\B, name x=y and value 1 become the line A\\B=x\=y=1, which SplitLine turns back into the
// same three fields.
std::string FormatLine(std::string_view key, std::string_view name, std::string_view value) {
    std::string line;
    AppendEscaped(line, key);
    line += '=';
    AppendEscaped(line, name);
    line += '=';
    AppendEscaped(line, value);
    line += '\n';
    return line;
}

// Splits one line into its three unescaped fields.
std::vector<std::string> SplitLine(std::string_view line, size_t lineNumber) {
    auto fail = [&](const std::string& what) -> RegistryFormatError {
        return RegistryFormatError("line " + std::to_string(lineNumber) + ": " + what);
    };
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '=') {
            fields.emplace_back();
            continue;
        }
        if (c != '\\') {
            fields.back() += c;
            continue;
        }
        // Stepping onto the character after the backslash consumes it here, so an escaped "="
        // never reaches the test that starts a new field.
        if (++i == line.size()) throw fail("a \"\\\" ends the line");
        switch (line[i]) {
            case '\\': fields.back() += '\\'; break;
            case '=': fields.back() += '='; break;
            case 'n': fields.back() += '\n'; break;
            case 'r': fields.back() += '\r'; break;
            case '0': fields.back() += '\0'; break;
            default: throw fail(std::string("unknown escape \"\\") + line[i] + "\"");
        }
    }
    // Empty names and values pass: "K==" gives K and two empty fields. An unescaped "=" inside a
    // value makes a fourth field and is refused.
    if (fields.size() != 3) throw fail("expected key path=name=value");
    return fields;
}

// Identifies one version of the file: every write makes a new file, an edit in place changes size or time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t mtimeSeconds = 0;
    int64_t mtimeNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

// What this process last read or wrote. One mutex serialises every registry call of the process, so the threads of
// one process never wait for each other's flock.
struct RegistryState {
    // Guards all the fields below. The path is part of the cache because the environment is looked
    // up on every call and may name another file the next time.
    std::mutex lock;
    fs::path path;
    std::optional<FileStamp> stamp;  // none: nothing cached
    RegistryTree tree;
    bool reportedDamage = false;  // the damage of the cached file has been reported
};

RegistryState& TheRegistryState() {
    static RegistryState state;
    return state;
}

// Owns one file descriptor and closes it on every way out, exceptions included. Closing also drops
// a flock taken through it, so the lock lasts exactly as long as this object.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::string ReadAll(int fd, const fs::path& file) {
    std::string text;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal arrived before any byte was read; nothing is lost by reading again.
            if (errno == EINTR) continue;
            throw RegistryError("Cannot read " + file.string() + ": " + std::strerror(errno));
        }
        if (n == 0) return text;
        text.append(chunk, static_cast<size_t>(n));
    }
}

// Opens the file and takes the exclusive lock on it. A writer may have renamed a new file over the path while we
// waited: then the lock is on a file nobody reads any more, and we take it again on the current one.
int LockCurrentFile(const fs::path& file) {
    for (;;) {
        // O_CREAT gives the first writer something to lock; an empty file parses as an empty tree.
        // The caller takes over the returned descriptor and with it the lock.
        int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) throw RegistryError("Cannot open " + file.string() + ": " + std::strerror(errno));
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            throw RegistryError("Cannot lock " + file.string() + ": " + std::strerror(error));
        }
        struct stat held {
        }, current{};
        // Device and inode tell whether the path still leads to the file we hold. If either call
        // fails, for instance because the file was just renamed aside, the loop also starts over.
        if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
            held.st_ino == current.st_ino) {
            return fd;
        }
        ::close(fd);
    }
}

// Renames a damaged file aside to the first free name "<file>.broken", "<file>.broken2", ... and says so on
// standard error. The caller holds the file's lock. Raises when the rename fails.
void MoveAside(const fs::path& file, const std::string& damage, bool report) {
    fs::path aside = file;
    aside += ".broken";
    std::error_code ec;
    // An error while looking counts as a name in use, so a name is taken only when it is known to
    // be free. The search gives up after ".broken1000".
    for (int n = 2; fs::exists(aside, ec) || ec; ++n) {
        if (n > 1000) throw RegistryError("No free name beside " + file.string() + " for the damaged file");
        aside = file;
        aside += ".broken" + std::to_string(n);
    }
    try {
        RenameFile(file, aside);
    } catch (const Error& e) {
        if (report) {
            std::fprintf(stderr,
                         "Settings file %s is damaged (%s) and could not be renamed aside (%s); settings start "
                         "from their defaults and are not saved.\n",
                         file.c_str(), damage.c_str(), e.what());
        }
        // The caller must not go on to write: the damaged file still stands at the path and would
        // be replaced.
        throw RegistryError("Settings file " + file.string() + " is damaged (" + damage + ")");
    }
    std::fprintf(stderr,
                 "Settings file %s is damaged (%s); it was renamed to %s and settings start from their "
                 "defaults.\n",
                 file.c_str(), damage.c_str(), aside.c_str());
}

// The tree of the locked file; a damaged file is moved aside and gives an empty tree.
RegistryTree ReadLocked(RegistryState& state, int fd, const fs::path& file) {
    std::string text = ReadAll(fd, file);
    try {
        return ParseRegistry(text);
    } catch (const RegistryFormatError& e) {
        struct stat st {};
        // True when this very version of the file has already been reported as damaged, so
        // repeated writes against a file that cannot be moved don't repeat the message.
        bool known = ::fstat(fd, &st) == 0 && state.path == file && state.stamp == StampOf(st) && state.reportedDamage;
        // Raises when the file could not be moved, so the empty tree below is returned only once
        // the damaged contents have another name.
        MoveAside(file, e.what(), !known);
        return {};
    }
}

// Brings the cache up to the file on disk.
void Refresh(RegistryState& state, const fs::path& file) {
    struct stat st {};
    // A missing file is an empty registry, not an error. The stamp stays empty, so a file created
    // later is noticed by the next read. Other failures raise, since reading them as empty would
    // pass off existing settings as absent.
    if (::stat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) throw RegistryError("Cannot read " + file.string() + ": " + std::strerror(errno));
        state.path = file;
        state.stamp.reset();
        state.tree.clear();
        state.reportedDamage = false;
        return;
    }
    if (state.path == file && state.stamp == StampOf(st)) return;

    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw RegistryError("Cannot read " + file.string() + ": " + std::strerror(errno));
    // The stamp is taken from the open descriptor and before the contents are read. If the file is
    // edited during the read, the cache keeps the older stamp and the next call reads again.
    if (::fstat(fd.Get(), &st) != 0) throw RegistryError("Cannot read " + file.string() + ": " + std::strerror(errno));
    std::string text = ReadAll(fd.Get(), file);
    try {
        state.tree = ParseRegistry(text);
        state.path = file;
        state.stamp = StampOf(st);
        state.reportedDamage = false;
        return;
    } catch (const RegistryFormatError&) {
    }

    // Damaged: look again under the lock (a writer may have replaced it meanwhile) and move it aside.
    state.path = file;
    // With the old stamp gone, ReadLocked treats the damage as new and reports it.
    state.stamp.reset();
    state.tree.clear();
    state.reportedDamage = false;
    Descriptor locked(LockCurrentFile(file));
    struct stat held {};
    if (::fstat(locked.Get(), &held) != 0)
        throw RegistryError("Cannot read " + file.string() + ": " + std::strerror(errno));
    try {
        // Parsed (the next read takes it from the file again) or moved aside (the path is free now).
        state.tree = ReadLocked(state, locked.Get(), file);
    } catch (const RegistryError&) {
        // It could not be moved aside: it stays where it is and reads as empty, reported once.
        state.stamp = StampOf(held);
        // The stamp kept beside the empty tree makes further reads hit the cache until the file
        // changes.
        state.reportedDamage = true;
    }
}

void WriteTree(const fs::path& file, const RegistryTree& tree, FileStamp& stamp) {
    fs::path temporary = file;
    // The process id keeps two processes from writing the same temporary file; within one process
    // the state's mutex does.
    temporary += ".tmp" + std::to_string(::getpid());
    try {
        OutputFile out = OutputFile::Open(temporary);
        // One write per line: a failure can stop the temporary file anywhere.
        for (const auto& [key, values] : tree) {
            for (const auto& [name, value] : values) out.Write(FormatLine(key, name, value));
        }
        out.Sync();
        out.Close();
        struct stat st {};
        if (::stat(temporary.c_str(), &st) != 0) {
            throw RegistryError("Cannot write " + temporary.string() + ": " + std::strerror(errno));
        }
        // A rename keeps inode, size and modification time, so this stamp also fits the file at
        // its final path. Taken after the rename, it could already describe another writer's file.
        stamp = StampOf(st);
        // Comes last, so an exception from any step before it leaves the old file in place.
        RenameFile(temporary, file);
    } catch (...) {
        std::error_code ec;
        // The error code overload doesn't throw, so a failed clean-up cannot hide the error that
        // is passed on.
        fs::remove(temporary, ec);
        throw;
    }
}

}  // namespace

// Names that differ only in case compare equal and so are one entry in the maps.
bool FoldedLess::operator()(std::string_view a, std::string_view b) const {
    return CompareFolded(a, b) < 0;
}

fs::path RegistryFile() {
    // An empty variable counts as unset. This folder may be relative, unlike the ones below, which
    // are skipped unless they start with "/".
    if (const char* dir = std::getenv("TREV_CONFIG_DIR"); dir && *dir) return fs::path(dir) / "registry.txt";
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        return fs::path(xdg) / "trevanor" / "registry.txt";
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    }
    if (home.empty()) throw RegistryError("No folder for the settings: neither TREV_CONFIG_DIR nor a home folder");
    return fs::path(home) / ".config" / "trevanor" / "registry.txt";
}

bool IsValidRegistryKey(std::string_view keyPath) {
    if (keyPath.empty()) return false;
    size_t start = 0;
    for (;;) {
        // In Software\Morvane the first pass measures 8 bytes and the second, from offset 9,
        // measures 7. A leading, trailing or doubled backslash gives a component of length 0 and
        // fails.
        size_t end = keyPath.find('\\', start);
        size_t length = (end == std::string_view::npos ? keyPath.size() : end) - start;
        if (length == 0 || length > MaxKeyComponent) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// A key without values yields no line, so it is gone after the text is parsed again.
std::string FormatRegistry(const RegistryTree& tree) {
    std::string text;
    for (const auto& [key, values] : tree) {
        for (const auto& [name, value] : values) text += FormatLine(key, name, value);
    }
    return text;
}

RegistryTree ParseRegistry(std::string_view text) {
    RegistryTree tree;
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed is accepted and ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited with CR LF line ends
        if (line.empty()) continue;
        std::vector<std::string> fields = SplitLine(line, lineNumber);
        if (!IsValidRegistryKey(fields[0])) {
            throw RegistryFormatError("line " + std::to_string(lineNumber) + ": invalid key path");
        }
        // For a repeated name the last value wins, but the first spelling stays: "K=a=1" followed
        // by "k=A=2" leaves a = 2 under K.
        tree[fields[0]].insert_or_assign(fields[1], fields[2]);
    }
    return tree;
}

std::optional<std::string> ReadRegistryValue(std::string_view keyPath, std::string_view name) {
    if (!IsValidRegistryKey(keyPath)) throw RegistryError("Invalid registry key \"" + std::string(keyPath) + "\"");
    fs::path file = RegistryFile();
    RegistryState& state = TheRegistryState();
    std::lock_guard<std::mutex> guard(state.lock);
    Refresh(state, file);
    auto key = state.tree.find(keyPath);
    if (key == state.tree.end()) return std::nullopt;
    auto value = key->second.find(name);
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

void WriteRegistryValue(std::string_view keyPath, std::string_view name, std::string_view value) {
    if (!IsValidRegistryKey(keyPath)) throw RegistryError("Invalid registry key \"" + std::string(keyPath) + "\"");
    fs::path file = RegistryFile();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) throw RegistryError("Cannot create " + file.parent_path().string() + ": " + ec.message());

    RegistryState& state = TheRegistryState();
    std::lock_guard<std::mutex> guard(state.lock);
    Descriptor locked(LockCurrentFile(file));
    // Read from the file, not from the cache, so that values other programs have stored since are
    // carried over.
    RegistryTree tree = ReadLocked(state, locked.Get(), file);
    RegistryValues& values = tree[std::string(keyPath)];
    // Assigning through the found entry keeps the spelling the name already has.
    if (auto it = values.find(name); it != values.end()) {
        it->second = std::string(value);
    } else {
        values.emplace(std::string(name), std::string(value));
    }

    FileStamp stamp;
    try {
        WriteTree(file, tree, stamp);
    } catch (...) {
        // The cache no longer vouches for what is on disk; the next read goes to the file.
        state.stamp.reset();
        throw;
    }
    state.path = file;
    state.stamp = stamp;
    state.tree = std::move(tree);
    state.reportedDamage = false;
}

void ResetRegistry() {
    RegistryState& state = TheRegistryState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.path.clear();
    state.stamp.reset();
    state.tree.clear();
    state.reportedDamage = false;
}

}  // namespace platform
