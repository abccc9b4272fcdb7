#include "world/character_names.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/random_streams.h"
#include "platform/text.h"
#include "world/game_state.h"
#include "world/rules_biographies.h"

namespace world {

namespace {

int32_t DrawNameRandom(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::WorldCreation, n);
}

const std::vector<int16_t>& NameList(int32_t row, int32_t kind, int32_t band) {
    return NameDatabase.lists[static_cast<size_t>(row)][static_cast<size_t>(kind)][static_cast<size_t>(band)];
}

// The cumulative weight of a nationality row in a name column (1..4); 0 for any other column.
int32_t NationalityWeight(int32_t row, int32_t column) {
    if (column < 1 || column > MaxNameColumn) return 0;
    return NameDatabase.row[static_cast<size_t>(row)].weight[static_cast<size_t>(column - 1)];
}

int32_t BandWeight(int32_t band) {
    return NameDatabase.bandWeight[static_cast<size_t>(band)];
}

// Whether the band draw can end on a name of (row, kind): some band 1..4 with names is hit by a draw, that is the
// draws 1..total that no earlier band takes include one that this band takes.
bool NameBandsServe(int32_t row, int32_t kind) {
    const int32_t total = BandWeight(MaxNameBand);
    int32_t taken = 0;  // the highest draw an earlier band takes
    for (int32_t band = 1; band <= MaxNameBand; ++band) {
        if (!NameList(row, kind, band).empty() && taken < std::min(BandWeight(band), total)) return true;
        taken = std::max(taken, BandWeight(band));
    }
    return false;
}

// One name part of the given kind from the row (or row 1) appended with a blank; false when it is left out.
bool AppendNamePart(std::string& name, int32_t row, int32_t kind) {
    int32_t source = row;
    if (!NameBandsServe(source, kind)) {
        if (!NameBandsServe(1, kind)) return false;
        source = 1;
    }
    int32_t band = 0;
    do {
        const int32_t r = DrawNameRandom(BandWeight(MaxNameBand)) + 1;
        band = 0;
        for (int32_t b = 1; b <= MaxNameBand && band == 0; ++b) {
            if (BandWeight(b) >= r) band = b;
        }
    } while (band == 0 || NameList(source, kind, band).empty());
    const std::vector<int16_t>& list = NameList(source, kind, band);
    const int32_t number = list[static_cast<size_t>(DrawNameRandom(static_cast<int32_t>(list.size())))];
    if (number >= 1 && number <= static_cast<int32_t>(NameDatabase.names.size()))
        name += NameDatabase.names[static_cast<size_t>(number - 1)];
    name += ' ';
    return true;
}

// Blanks and control characters off both ends.
template <class S>
S TrimNameText(S text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<uint32_t>(text[first]) <= 0x20) ++first;
    while (last > first && static_cast<uint32_t>(text[last - 1]) <= 0x20) --last;
    return text.substr(first, last - first);
}

// The line after the key's line, when the key is found below the first line and a line follows it.
std::optional<std::u16string> TextAfterKey(const core::TUnicodeStringList& list, std::string_view key) {
    const int32_t i = list.IndexOf(platform::Utf8ToUtf16(key));
    if (i < 1 || i + 1 >= list.Count()) return std::nullopt;
    return list.Get(i + 1);
}

std::u16string DisplayTextOf(const core::TUnicodeStringList& list, std::string_view key) {
    if (std::optional<std::u16string> text = TextAfterKey(list, key)) return TrimNameText(*text);
    return platform::Utf8ToUtf16(key);
}

}  // namespace

std::string GenerateCharacterName(int32_t column, int32_t gender, int32_t& nationality) {
    const int32_t r = DrawNameRandom(NationalityWeight(MaxNationalityRow, column)) + 1;
    int32_t row = 0;
    for (int32_t i = 1; i <= MaxNationalityRow && row == 0; ++i) {
        if (NationalityWeight(i, column) >= r) row = i;
    }
    if (nationality == MaxNationalityRow) {
        row = MaxNationalityRow;
    } else {
        if (row == 0) return {};
        nationality = row;
    }
    const int32_t kind = gender + 1;
    std::string name;
    bool firstName = false;
    for (int32_t c = MaxNameKind; c >= 1; --c) {
        if (c != 1 && c != kind) continue;
        const bool appended = AppendNamePart(name, row, c);
        if (c != 1) firstName = appended;
    }
    // Row 28 keeps the surname alone: what follows the first name's blank, without the surname's blank.
    if (row == MaxNationalityRow && firstName) {
        const size_t blank = name.find(' ');
        name = name.substr(blank + 1);
        if (!name.empty()) name.pop_back();
    }
    return TrimNameText(name);
}

std::u16string ShortenName(std::u16string_view full) {
    const std::u16string_view name = TrimNameText(full);
    std::u16string result;
    int32_t state = 0;
    for (size_t i = name.size(); i-- > 0;) {
        const char16_t c = name[i];
        if (c != u' ') {
            if (state == 0) result.insert(result.begin(), c);
            continue;
        }
        if (state == 1) {
            result.insert(0, std::u16string{name[i + 1], u'.', u' '});
        } else if (state == 2) {
            return std::u16string(name.substr(0, i + 1)) + result;
        }
        state = i > 0 && (name[i - 1] == u'.' || name[i - 1] == u'"') ? 2 : 1;
    }
    if (state == 1 && !name.empty()) result.insert(0, std::u16string{name[0], u'.', u' '});
    return result;
}

std::u16string CharacterDisplayName(std::string_view key) {
    return DisplayTextOf(CharNameTexts, key);
}

std::u16string MultiDescText(std::string_view key) {
    return DisplayTextOf(MultiDescTexts, key);
}

std::u16string BuildingDisplayName(std::string_view key) {
    if (!key.empty() && key[0] == '@') {
        if (key.size() == 2 && key[1] >= '0' && key[1] <= '9')
            return platform::Utf8ToUtf16(SidePlayerNames(key[1] - '0'));
        return {};
    }
    std::optional<std::u16string> text = TextAfterKey(BNamesTexts, key);
    if (!text) return {};
    const size_t first = text->find_first_not_of(std::u16string_view(u" \t\r\n\0", 5));
    return first == std::u16string::npos ? std::u16string() : text->substr(first);
}

}  // namespace world
