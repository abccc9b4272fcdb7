/*
 * Keeps one table of numbered texts in memory and hands them out as UTF-16, with optional word
 * substitution and formatting. Loading checks the whole layout first, then asks about the stamp,
 * and only then replaces the shared table; later reads check the text number and rely on the load
 * for the offsets. GetText decodes a text from the raw bytes at each call, and FormatText builds
 * on it. A load must come first, since an empty table answers each number with an empty text.
 */
#include "core/text_table.h"

#include <utility>

#include "core/log_channels.h"
#include "core/text_sources.h"
#include "platform/byte_io.h"
#include "platform/dialogs.h"
#include "platform/text.h"

namespace core {

namespace {

// The texts stay as raw file bytes, and the offset words count from the start of the file. The
// query lives here too, so a reset drops it while a load keeps it.
struct TextTable {
    std::vector<uint8_t> file;
    size_t offsetTable = 0;  // position of offset word 0
    int32_t count = 0;
    std::u16string firstWord;
    std::u16string secondWord;
    TextVariantQuery query;
};

TextTable& Table() {
    static TextTable table;
    return table;
}

// Counts the loads and resets of the table; what is made from its texts is made again when it moves on.
uint32_t gGeneration = 0;

// Text k as stored, with the two marker characters turned into what they stand for.
std::u16string StoredText(int32_t k) {
    const TextTable& table = Table();
    if (k < 1 || k > table.count) return {};
    const uint8_t* words = table.file.data() + table.offsetTable;
    // Text k lies between words k - 1 and k. With a stamp of 2 bytes and the offsets 20, 26 and
    // 30, text 1 is bytes 20 to 25, three characters, and text 2 has two. LoadTextTable has
    // checked that the offsets never fall, so the subtraction cannot wrap.
    const uint32_t begin = platform::LoadU32(words + 4 * static_cast<size_t>(k - 1));
    const uint32_t end = platform::LoadU32(words + 4 * static_cast<size_t>(k));
    std::u16string text((end - begin) / 2, u'\0');
    const uint8_t* p = table.file.data() + begin;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        if (c == u'*') c = u'|';
        if (c == u'~') c = u'\r';
        text[i] = c;
    }
    return text;
}

// Maps one character to one character, so positions found in the capital text also hold in the
// original.
char16_t UpperChar(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c < 0x80) return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    if (c == 0xFF) return 0x178;
    // Must come before the pairs below, which would turn 0x131 into 0x130.
    if (c == 0x131) return u'I';  // dotless i
    // Latin Extended-A: pairs of capital and small letters, the capital first.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? static_cast<char16_t>(c - 1) : c;
    // In these ranges the capital is the odd code: 0x17E becomes 0x17D.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : static_cast<char16_t>(c - 1);
    return c;
}

[[noreturn]] void Corrupted(std::string_view name) {
    FatalTextError("File \"" + std::string(name) + "\" is corrupted.");
}

// Stamps are compared as strings, character by character, so "9" counts as newer than "10".
void AskAboutStamp(const std::string& fileStamp) {
    const std::string ours(TextTableStamp);
    if (fileStamp == ours) return;
    const std::string question =
        fileStamp < ours ? std::string(
                               "Ident list contained in TEXTS.BIN is OLDER than ident list contained in your "
                               "EXE. \rPlease rebuild TEXTS.BIN. \r\rContinue running ?")
                         : std::string(
                               "Ident list contained in TEXTS.BIN is newer than ident list contained in your "
                               "EXE. Please recompile your EXE. Continue running ?");
    if (platform::ShowMessageBox(question, "Warning", platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes) return;
    FlushAllLogs();
    platform::FatalExit("The text table does not belong to this program; the run was not continued.",
                        TextStampRefusedExitCode);
}

}  // namespace

void FatalTextError(const std::string& text) {
    // These ends are ordinary ends of the program: the logs are written out as at any other.
    FlushAllLogs();
    platform::FatalExit(text, TextTableExitCode);
}

void LoadTexts() {
    const std::string name = LocalizeGamePakName(TextTableName);
    EntryBytes bytes = ReadGamePakEntry(name);
    if (!bytes) FatalTextError("Cannot open \"" + name + "\"");
    LoadTextTable(std::move(*bytes), name);
}

void LoadTextTable(std::vector<uint8_t> bytes, std::string_view name) {
    // Sizes are kept in 64 bits so that the sums below cannot wrap, even with the largest 32-bit
    // count.
    const uint64_t size = bytes.size();
    if (size < 2) Corrupted(name);
    uint64_t stampLength = platform::LoadU16(bytes.data());
    // A zero length still takes one byte, so the count then starts at byte 3.
    if (stampLength == 0) stampLength = 1;
    if (size < stampLength + 6) Corrupted(name);
    const uint64_t count = platform::LoadU32(bytes.data() + 2 + stampLength);
    const uint64_t offsetTable = 6 + stampLength;
    // count + 1 words: the last one is the end of the last text.
    const uint64_t tableEnd = offsetTable + 4 * (count + 1);
    if (count > 0x7FFFFFFE || size < tableEnd) Corrupted(name);
    // Starting at the end of the offset words keeps texts from overlapping them; equal neighbours
    // are allowed and mean an empty text.
    uint64_t previous = tableEnd;
    for (uint64_t i = 0; i <= count; ++i) {
        const uint64_t offset = platform::LoadU32(bytes.data() + offsetTable + 4 * i);
        if (offset < previous || offset > size) Corrupted(name);
        previous = offset;
    }

    AskAboutStamp(std::string(reinterpret_cast<const char*>(bytes.data() + 2), stampLength));

    TextTable& table = Table();
    table.file = std::move(bytes);
    table.offsetTable = offsetTable;
    table.count = static_cast<int32_t>(count);
    // StoredText reads the shared table, so the three fields above must be set first. It also
    // leaves out the substitution, which needs these two words.
    table.firstWord = StoredText(FirstSubstitutionText);
    table.secondWord = StoredText(SecondSubstitutionText);
    ++gGeneration;
}

uint32_t TextTableGeneration() {
    return gGeneration;
}

int32_t TextCount() {
    return Table().count;
}

std::u16string GetText(int32_t k) {
    std::u16string text = StoredText(k);
    if (text.empty() || k == 997 || k == 998) return text;
    return ApplyTextSubstitution(text);
}

FormatArg::FormatArg(std::string_view text) : kind_(Kind::Text), text_(platform::Utf8ToUtf16(text)) {}

std::u16string FormatText(int32_t k, std::initializer_list<FormatArg> args) {
    return FormatText(k, std::vector<FormatArg>(args));
}

std::u16string FormatText(int32_t k, const std::vector<FormatArg>& args) {
    const std::u16string text = GetText(k);
    std::u16string result;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            result.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) break;
        const char16_t c = text[i];
        const bool integer = c == u'd' || c == u'D';
        const bool string = c == u's' || c == u'S';
        // A character other than these is dropped together with its %, so %% prints nothing.
        if (!integer && !string) continue;
        if (next >= args.size()) {
            throw TextFormatError("Unexpected %" + platform::Utf16ToUtf8(std::u16string_view(&c, 1)) + " in \"" +
                                  platform::Utf16ToUtf8(text) + "\"");
        }
        const FormatArg& arg = args[next++];
        if (integer != (arg.GetKind() == FormatArg::Kind::Integer)) throw TextFormatError("Invalid format parameters");
        if (integer) {
            for (char digit : std::to_string(arg.Integer())) result.push_back(static_cast<char16_t>(digit));
        } else {
            result += arg.Text();
        }
    }
    if (result.empty()) return result;
    // GetText has already substituted in the pattern; this pass also covers words brought in by
    // the arguments.
    return ApplyTextSubstitution(result);
}

TextVariantQuery SetTextVariantQuery(TextVariantQuery query) {
    return std::exchange(Table().query, std::move(query));
}

std::u16string ApplyTextSubstitution(std::u16string_view original) {
    const TextTable& table = Table();
    std::u16string text(original);
    if (!table.query || table.query() != 3) return text;
    const std::u16string secondUpper = WideUpperCase(table.secondWord);
    // A word that equals its replacement would be found again after every replacement: the text's length bounds
    // the number of replacements.
    for (size_t replacements = 0; replacements < original.size(); ++replacements) {
        const std::u16string upper = WideUpperCase(text);
        size_t at = std::u16string::npos;
        if (!table.firstWord.empty()) at = upper.find(table.firstWord);
        if (at == std::u16string::npos && !secondUpper.empty()) at = upper.find(secondUpper);
        if (at == std::u16string::npos) break;
        // A slash before the match ends the whole loop, so later matches stay as they are too.
        if (at > 0 && text[at - 1] == u'/') break;
        // Five characters are replaced and the case of the first is kept: if the first word were
        // STONE, "Stones" would become "Alasks".
        const std::u16string replacement = text[at] == u's' ? u"alask" : u"Alask";
        text.replace(at, 5, replacement);
    }
    return text;
}

std::u16string WideUpperCase(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper) c = UpperChar(c);
    return upper;
}

void ResetTextTable() {
    Table() = TextTable();
    ++gGeneration;
}

}  // namespace core
