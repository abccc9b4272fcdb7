/*
 * Holds the installed callbacks of both packs in one object shared by the whole process, and sends
 * each lookup through the one that fits. A setter swaps its callback in and hands back the earlier
 * one, so a caller can restore it later. Where no callback is installed, the lookups fall back to
 * a fixed default. The splitting of lines stands apart and uses none of this state.
 */
#include "core/text_sources.h"

#include <utility>

namespace core {

namespace {

struct Sources {
    EntryReader gamePak;
    EntryReader facePak;
    EntryTest gamePakTest;
    NameLocalizer localizer;
};

Sources& TheSources() {
    // Built on the first call, so a setter may already run while other globals are being
    // initialised.
    static Sources sources;
    return sources;
}

}  // namespace

EntryReader SetGamePakEntryReader(EntryReader reader) {
    return std::exchange(TheSources().gamePak, std::move(reader));
}

EntryBytes ReadGamePakEntry(std::string_view name) {
    const EntryReader& reader = TheSources().gamePak;
    if (!reader) return std::nullopt;
    return reader(name);
}

EntryTest SetGamePakEntryTest(EntryTest test) {
    return std::exchange(TheSources().gamePakTest, std::move(test));
}

bool GamePakHasEntry(std::string_view name) {
    const EntryTest& test = TheSources().gamePakTest;
    if (test) return test(name);
    // Without a test, the entry is read and its bytes are dropped.
    return ReadGamePakEntry(name).has_value();
}

EntryReader SetFacePakEntryReader(EntryReader reader) {
    return std::exchange(TheSources().facePak, std::move(reader));
}

EntryBytes ReadFacePakEntry(std::string_view name) {
    const EntryReader& reader = TheSources().facePak;
    if (!reader) return std::nullopt;
    return reader(name);
}

NameLocalizer SetGamePakLocalizer(NameLocalizer localizer) {
    return std::exchange(TheSources().localizer, std::move(localizer));
}

std::string LocalizeGamePakName(std::string_view name) {
    const NameLocalizer& localizer = TheSources().localizer;
    if (!localizer) return std::string(name);
    return localizer(name);
}

std::vector<std::string> SplitTextLines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // characters (or nothing yet) after the last line end
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string has no promised content, so it is cleared before reuse.
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        line.push_back(c);
        open = true;
    }
    // The text "a\n" gives one line, not a second empty one.
    if (open) lines.push_back(std::move(line));
    return lines;
}

void ResetTextSources() {
    TheSources() = Sources();
}

}  // namespace core
