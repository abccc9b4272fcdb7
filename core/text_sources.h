// Where the text readers get their bytes: the named entries of the game pack and of the face pack.
//
// The readers of keyword files, of UTF-16 files and of the text table work on the decoded bytes of an entry. The pack
// system installs one reader per pack at start-up; until it does, every pack answers that it holds no entry, so the
// readers can also run in tests with readers of their own.
//
// 8-bit text is taken as UTF-8 wherever it turns into UTF-16 (our data set is written in UTF-8), and an 8-bit text
// file splits into lines by the one rule below.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using EntryBytes = std::optional<std::vector<uint8_t>>;
// The decoded bytes of the named entry, or none when the pack holds no such entry.
using EntryReader = std::function<EntryBytes(std::string_view name)>;
// The name a language's own copy of an entry has, or the name itself when there is none.
using NameLocalizer = std::function<std::string(std::string_view name)>;

// The game pack (Data1): keyword files, UTF-16 lists, the text table. An empty reader puts the default back. Each
// setter returns what it replaces.
EntryReader SetGamePakEntryReader(EntryReader reader);
EntryBytes ReadGamePakEntry(std::string_view name);

// Whether the game pack holds the entry, asked without reading it: the pack's own quiet test once the data set-up
// installed it; until then (and with an empty test) whether the game pack's entry reader finds the entry.
using EntryTest = std::function<bool(std::string_view name)>;
EntryTest SetGamePakEntryTest(EntryTest test);
bool GamePakHasEntry(std::string_view name);

// The face pack (Data3): the faces' keyword files.
EntryReader SetFacePakEntryReader(EntryReader reader);
EntryBytes ReadFacePakEntry(std::string_view name);

// The game pack's choice of a language's copy of a name; by default the name stays as it is.
NameLocalizer SetGamePakLocalizer(NameLocalizer localizer);
std::string LocalizeGamePakName(std::string_view name);

// The lines of an 8-bit text: a line ends at CR LF, at a lone CR or at a lone LF; a last line without a line end is a
// line too; the line ends themselves are not part of the lines.
std::vector<std::string> SplitTextLines(const std::vector<uint8_t>& bytes);

// Tests: forgets the installed readers, the entry test and the localizer.
void ResetTextSources();

}  // namespace core
