/*
 * Loads six UTF-16 lists into global name tables and picks one language's part out of a bilingual
 * label. WideList hands out tokens and tracks their line; the loaders join the tokens into pairs
 * or triples and store them. The exclamation list is sorted after loading because its lookup is a
 * binary search. The other tables are not emptied by a load, so a number that a list leaves out
 * keeps its former text until ResetDisplayNameLists.
 */
#include "world/rules_display_names.h"

#include <algorithm>

#include "core/keyword_reader.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "core/wide_reader.h"
#include "platform/text.h"
#include "world/rules_reader.h"

namespace world {

namespace {

// The language letter of this program's labels.
constexpr char LanguageLetter = 'E';

// A UTF-16 list being read, with the line of the last token for the messages.
class WideList {
public:
    explicit WideList(std::string_view stem) : stem_(stem) { core::OpenWideTextFile(file_, DisplayNameFile(stem)); }

    // The next token; false at the end of the file.
    bool Next(std::u16string& token) {
        token = core::ReadWideToken(file_);
        // The token ended at most one character before the read position (its delimiter); count the line ends
        // before that point.
        const size_t end = file_.position == 0 ? 0 : file_.position - 1;
        // counted_ carries on from the previous token, so each character is looked at once over
        // the whole file.
        for (; counted_ < end; ++counted_) {
            const char16_t c = file_.text[counted_];
            if (c == u'\n') {
                ++line_;
            } else if (c == u'\r' && (counted_ + 1 >= file_.text.size() || file_.text[counted_ + 1] != u'\n')) {
                ++line_;
            }
        }
        return !core::IsEndMark(token);
    }

    int32_t Number(const std::u16string& token, int32_t lo, int32_t hi) {
        // May stay unset here, because the catch branch ends in Fail, which never returns.
        int32_t value;
        try {
            value = core::IntFromText(platform::Utf16ToUtf8(token));
        } catch (const core::ConversionError&) {
            Fail("'" + platform::Utf16ToUtf8(token) + "' is not a valid integer value in " + stem_);
        }
        if (value < lo || value > hi) Fail(RangeErrorText(value, lo, hi, stem_));
        return value;
    }

    [[noreturn]] void Fail(const std::string& message) {
        core::ResetWideTextFile(file_);
        throw core::EReadException(message + " (at line " + std::to_string(line_) + ")");
    }

private:
    std::string stem_;
    core::TUniSoubor file_;
    size_t counted_ = 0;
    int32_t line_ = 1;
};

// The array size sets the accepted range: TechNames has 73 elements, so its list takes 0 to 72. A
// number given twice keeps the later text.
template <size_t N>
void LoadNumberedList(std::string_view stem, std::array<std::u16string, N>& list) {
    WideList file(stem);
    std::u16string number;
    std::u16string text;
    while (file.Next(number)) {
        // Converted before the text is read, so that an error gives the line of the number itself.
        const int32_t n = file.Number(number, 0, static_cast<int32_t>(N) - 1);
        if (!file.Next(text)) break;
        list[static_cast<size_t>(n)] = text;
    }
}

void LoadExclamationTexts() {
    WideList file("Exclamations");
    ExclamationTexts.clear();
    std::u16string key;
    std::u16string text;
    // The text is asked for only once a key was found; a key with no text after it ends the loop
    // unstored.
    while (file.Next(key) && file.Next(text)) {
        ExclamationTexts.push_back(ExclamationTextEntry{platform::Utf16ToUtf8(key), tExclamationsText{text}});
    }
    // Must use the same folded order as FindExclamationText. The stable sort keeps equal keys in
    // file order, which makes the lookup return the earliest.
    std::stable_sort(ExclamationTexts.begin(), ExclamationTexts.end(),
                     [](const ExclamationTextEntry& a, const ExclamationTextEntry& b) {
                         return platform::CompareFolded(a.key, b.key) < 0;
                     });
}

// Reads triples of part word, number and text.
void LoadVehicleNames() {
    WideList file("VehicleNames");
    size_t kind = 0;
    std::u16string word;
    std::u16string number;
    std::u16string text;
    while (file.Next(word)) {
        // Any other word leaves kind as the previous triple set it, or 0 at the start, so the file
        // cannot reach row 4.
        if (word == u"Chassis") {
            kind = 0;
        } else if (word == u"Engine") {
            kind = 1;
        } else if (word == u"Control") {
            kind = 2;
        } else if (word == u"Weapon") {
            kind = 3;
        }
        if (!file.Next(number)) break;
        const int32_t n = file.Number(number, 0, MaxVehicleName);
        if (!file.Next(text)) break;
        VehicleNames[kind][static_cast<size_t>(n)] = text;
    }
    // Also set when the loop broke off at a cut triple, but not after a bad number, since that
    // throws.
    VehicleNames[MaxVehicleNameKind][0] = core::GetText(472);
}

}  // namespace

// The search stops at the first key not below the wanted one, which may be a larger key, hence the
// equality test. The pointer leads into the vector and must not be kept across a reload or reset.
const tExclamationsText* FindExclamationText(std::string_view key) {
    auto it = std::lower_bound(ExclamationTexts.begin(), ExclamationTexts.end(), key,
                               [](const ExclamationTextEntry& entry, std::string_view k) {
                                   return platform::CompareFolded(entry.key, k) < 0;
                               });
    if (it == ExclamationTexts.end() || !platform::EqualsFolded(it->key, key)) return nullptr;
    return &it->record;
}

std::string DisplayNameFile(std::string_view stem) {
    return core::LocalizeGamePakName("data\\gameinit\\" + std::string(stem) + ".wri");
}

void LoadDisplayNameLists() {
    LoadExclamationTexts();
    LoadNumberedList("TechNames", TechNames);
    LoadNumberedList("BuildNames", BuildNames);
    LoadNumberedList("PeopleNames", PeopleNames);
    LoadNumberedList("BonusNames", BonusNames);
    LoadVehicleNames();
}

std::string PickLanguageText(std::string_view label) {
    // Ends in a null character because find takes it as a C string.
    const char marker[] = {LanguageLetter, '(', '\0'};
    size_t start = label.find(marker);
    if (start != std::string_view::npos) {
        start += 2;
    } else {
        start = label.find('(');
        if (start == std::string_view::npos) return std::string(label);
        start += 1;
    }
    // In C(Tank)E(Tank II) the marker is found at 7, start becomes 9 and end 16, which gives Tank
    // II. With no closing bracket the rest of the label is taken.
    const size_t end = label.find(')', start);
    return std::string(label.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

void ResetDisplayNameLists() {
    ExclamationTexts.clear();
    for (auto& t : TechNames) t.clear();
    for (auto& t : BuildNames) t.clear();
    for (auto& t : PeopleNames) t.clear();
    for (auto& t : BonusNames) t.clear();
    for (auto& kind : VehicleNames) {
        for (auto& t : kind) t.clear();
    }
}

}  // namespace world
