/*
 * Turns the system's names into disk paths, and file times into DOS times. RootOf picks the folder
 * a name starts from, SplitName cuts up the rest, and Walk goes down one component at a time,
 * matching each against the real folder; ResolveExisting and ResolveForCreate are that walk with
 * different answers to a missing component. The program folder and the disc folders sit in one
 * shared state behind a mutex, which each accessor takes for itself and releases before its caller
 * goes on with a copy. The time functions go through day counts in UTC.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/system_info.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

struct PathState {
    std::mutex lock;
    std::string programFolder;  // empty: the executable's folder
    std::map<char, std::string> discFolders;
};

PathState& ThePathState() {
    static PathState state;
    return state;
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Where a name's relative part starts from, and where that part begins in the name.
struct Root {
    std::optional<fs::path> folder;  // none: the name never resolves
    std::string why;                 // why it does not
    size_t rest = 0;
};

// The order of the tests matters: two backslashes are refused before they could pass as a relative
// name. rest skips just the prefix, so "C:\data" leaves "\data", whose empty first component
// SplitName drops, and "C:data" leads to the same path.
Root RootOf(std::string_view name) {
    if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
        return {std::nullopt, "network names are not available", 0};
    }
    if (!name.empty() && name[0] == '/') return {fs::path("/"), {}, 1};
    if (char drive = DriveLetterOf(name)) {
        switch (drive) {
            case 'C': return {fs::path(ProgramFolder()), {}, 2};
            case 'R': {
                const char* tree = std::getenv("TREV_DEVTREE");
                if (!tree || !tree[0]) return {std::nullopt, "the development tree R:\\ is not set (TREV_DEVTREE)", 2};
                return {fs::path(tree), {}, 2};
            }
            default:
                // A and B find no folder here, because SetDiscFolders keeps just D to Z without R.
                if (auto disc = DiscFolder(drive)) return {fs::path(*disc), {}, 2};
                return {std::nullopt, std::string("drive ") + drive + ": is not available", 2};
        }
    }
    // A relative name, or one rooted with a single "\" on the current drive: both start at the program folder.
    return {fs::path(ProgramFolder()), {}, 0};
}

// The entry of `folder` whose name matches `component`: the exact name first, else the first case-insensitive match in
// byte order.
std::optional<std::string> MatchComponent(const fs::path& folder, const std::string& component) {
    std::error_code ec;
    if (fs::exists(folder / component, ec)) return component;
    std::optional<std::string> best;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        // The iterator's order is unspecified, so the smallest match is kept: with "DATA.pak" and
        // "data.pak" on disk, "Data.pak" gives "DATA.pak" on each run.
        if (EqualsFolded(name, component) && (!best || name < *best)) best = name;
    }
    return best;
}

// Walks the components below the root. With `create`, missing components are taken as given; without, a missing one
// ends the walk with none.
std::optional<fs::path> Walk(std::string_view name, bool create, bool mustResolve) {
    Root root = RootOf(name);
    if (!root.folder) {
        if (mustResolve) throw PathError("Cannot use the name " + std::string(name) + ": " + root.why);
        return std::nullopt;
    }
    fs::path path = *root.folder;
    bool missing = false;
    for (const std::string& component : SplitName(name.substr(root.rest))) {
        if (component == ".") continue;
        if (component == "..") {
            if (path.has_relative_path()) path = path.parent_path();
            continue;
        }
        std::optional<std::string> match;
        // After the first missing component nothing more is looked up; the later ones are taken as
        // given.
        if (!missing) match = MatchComponent(path, component);
        if (!match) {
            if (!create) return std::nullopt;
            missing = true;
            match = component;
        }
        path /= *match;
    }
    return path;
}

}  // namespace

// The executable's folder is looked up once, outside the lock, and kept for later calls. The mutex
// is not recursive, so a caller must not hold it.
std::string ProgramFolder() {
    {
        std::lock_guard<std::mutex> guard(ThePathState().lock);
        if (!ThePathState().programFolder.empty()) return ThePathState().programFolder;
    }
    static const std::string executableFolder = ExecutableFolder();
    return executableFolder;
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(ThePathState().lock);
    ThePathState().programFolder = folder.empty() ? std::string() : WithSlash(folder);
}

void SetDiscFolders(const std::map<char, std::string>& folders) {
    std::lock_guard<std::mutex> guard(ThePathState().lock);
    ThePathState().discFolders.clear();
    for (auto [letter, folder] : folders) {
        char upper = FoldUpper(letter);
        // Other letters are dropped without an error; RootOf gives C and R their own meaning.
        // Where both 'd' and 'D' are given, 'd' comes later in the map and wins.
        if (upper >= 'D' && upper <= 'Z' && upper != 'R') ThePathState().discFolders[upper] = WithSlash(folder);
    }
}

std::optional<std::string> DiscFolder(char driveLetter) {
    std::lock_guard<std::mutex> guard(ThePathState().lock);
    auto it = ThePathState().discFolders.find(FoldUpper(driveLetter));
    if (it == ThePathState().discFolders.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> SplitName(std::string_view name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        // The end counts as a separator, which closes the last component. The size test must come
        // first, as name[i] is out of range there.
        if (i == name.size() || IsNameSeparator(name[i])) {
            if (i > start) parts.emplace_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

char DriveLetterOf(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') {
        char letter = FoldUpper(name[0]);
        if (letter >= 'A' && letter <= 'Z') return letter;
    }
    return 0;
}

// A single leading "\" counts as absolute here, although RootOf starts such a name at the program
// folder.
bool IsAbsoluteName(std::string_view name) {
    return (!name.empty() && IsNameSeparator(name[0])) || DriveLetterOf(name) != 0;
}

bool IsSafeDataName(std::string_view name) {
    if (name.empty() || IsAbsoluteName(name)) return false;
    // Catches the colons that DriveLetterOf does not take for a drive, as in "1:x" or "maps:x".
    if (name.find(':') != std::string_view::npos) return false;
    for (const std::string& component : SplitName(name)) {
        // Whole components are compared, so "a..b" passes and "a/../b" does not.
        if (component == "..") return false;
    }
    return !SplitName(name).empty();
}

std::optional<fs::path> ResolveExisting(std::string_view name) {
    return Walk(name, false, false);
}

fs::path ResolveForCreate(std::string_view name) {
    // With both flags set Walk returns a path or throws, so there is a value to take.
    return *Walk(name, true, true);
}

fs::path CreateFolders(std::string_view name) {
    fs::path path = ResolveForCreate(name);
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path)) {
        throw PathError("Cannot create folder " + std::string(name) + ": " + (ec ? ec.message() : "not a folder"));
    }
    return path;
}

namespace {

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is made to start in March, so that the leap day comes last and one formula gives
    // the month starts. For 1980-01-01 y becomes 1979, era 4, yoe 379, doy 306 and doe 138732, and
    // the result is 584388 + 138732 - 719468 = 3652.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March: 10 and 11 are January and February, which belong to the next civil
    // year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

const int64_t kDosFirst = DaysFromCivil(1980, 1, 1) * 86400;
// 86398 is 23:59:58, the last time of day in 2-second steps; 2107 is 1980 + 127, the most that
// seven bits of year hold.
const int64_t kDosLast = DaysFromCivil(2107, 12, 31) * 86400 + 86398;

}  // namespace

// Time 0 is raised to 1980-01-01, whose date is 1 << 5 | 1 = 33, so the result is 0x00210000. An
// odd second is rounded down.
uint32_t ToDosTime(int64_t unixSeconds) {
    int64_t t = std::clamp(unixSeconds, kDosFirst, kDosLast);
    int64_t days = t / 86400;  // t >= 0 here
    int64_t secs = t % 86400;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    uint32_t date = static_cast<uint32_t>(((y - 1980) << 9) | (m << 5) | d);
    uint32_t time = static_cast<uint32_t>(((secs / 3600) << 11) | (((secs / 60) % 60) << 5) | ((secs % 60) / 2));
    return (date << 16) | time;
}

int64_t FromDosTime(uint32_t dosTime) {
    uint32_t date = dosTime >> 16, time = dosTime & 0xFFFF;
    int64_t y = 1980 + (date >> 9);
    // The bits can hold month 0 or day 0, which no date has; dosTime 0 thus reads as 1980-01-01,
    // or 315532800 seconds.
    unsigned m = std::clamp<unsigned>((date >> 5) & 15, 1, 12);
    unsigned d = std::max<unsigned>(date & 31, 1);
    int64_t secs = (time >> 11) * 3600 + ((time >> 5) & 63) * 60 + (time & 31) * 2;
    return DaysFromCivil(y, m, d) * 86400 + secs;
}

std::optional<uint32_t> FileDosTime(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return ToDosTime(static_cast<int64_t>(st.st_mtime));
}

void SetFileDosTime(const fs::path& path, uint32_t dosTime) {
    timeval times[2];
    // utimes takes both times, so the access time is set as well.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(FromDosTime(dosTime));
    times[0].tv_usec = times[1].tv_usec = 0;
    if (::utimes(path.c_str(), times) != 0) throw PathError("Cannot set the time of " + path.string());
}

std::string MessagePath(std::string_view name) {
    if (const std::optional<std::filesystem::path> existing = ResolveExisting(name)) return existing->string();
    try {
        return ResolveForCreate(name).string();
    } catch (const PathError&) {
        std::string shown(name);
        for (char& c : shown)
            if (c == '\\') c = '/';
        return shown;
    }
}

}  // namespace platform
