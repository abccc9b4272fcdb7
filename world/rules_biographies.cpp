/*
 * Parses the biography rules into the global NameDatabase, one reader function for each
 * subsection. The main reader dispatches on keywords, and each subsection reader consumes input
 * through its own end keyword before control returns. Names refer to nationality codes by their
 * row, so the nationality rows must be in the database before the names are read. Nationality and
 * band weights are turned into running totals while they are stored.
 */
#include "world/rules_biographies.h"

namespace world {

namespace {

void ReadNationality(RulesReader& reader) {
    RulesSection section(reader, "BIO NATIONALITY");
    int32_t rows = 0;
    std::array<uint32_t, MaxNameColumn> sum{};
    for (;;) {
        const std::string code = section.Keyword();
        if (code == "END_OF_NATIONALITY") break;
        if (core::IsEndMark(code)) section.Unexpected(code);
        ++rows;
        if (rows > MaxNationalityRow) section.OutOfRange(rows, 1, MaxNationalityRow);
        NationalityRow& row = NameDatabase.row[static_cast<size_t>(rows)];
        // Cut to two characters because the name lists refer to a nationality by a two-character
        // code.
        row.code = code.substr(0, 2);
        for (size_t c = 0; c < sum.size(); ++c) {
            // Added in 64 bits so that a huge value is caught by the range test and not wrapped.
            // Weights 10 and 20 in two rows are stored as 10 and 30; a negative weight passes as
            // long as the total stays at 0 or more.
            const int64_t total = int64_t{sum[c]} + section.Int();
            if (total < 0 || total > 65535) section.OutOfRange(total, 0, 65535);
            sum[c] = static_cast<uint32_t>(total);
            row.weight[c] = static_cast<uint16_t>(total);
        }
    }
    // The rows after the last one carry its totals, so that row 28 always holds the column totals.
    for (int32_t r = rows + 1; r <= MaxNationalityRow; ++r) {
        NationalityRow& row = NameDatabase.row[static_cast<size_t>(r)];
        row.code.clear();
        for (size_t c = 0; c < sum.size(); ++c) row.weight[c] = static_cast<uint16_t>(sum[c]);
    }
}

// Gives the first row with the code, so a duplicate code further down is never found; 0 means no
// match, as rows start at 1.
int32_t NationalityRowOf(std::string_view code) {
    for (int32_t r = 1; r <= MaxNationalityRow; ++r) {
        if (NameDatabase.row[static_cast<size_t>(r)].code == code) return r;
    }
    return 0;
}

void ReadNames(RulesReader& reader) {
    RulesSection section(reader, "BIO NAMES");
    NameDatabase.names.clear();
    for (auto& byKind : NameDatabase.lists) {
        for (auto& byBand : byKind) {
            for (auto& list : byBand) list.clear();
        }
    }
    NameDatabase.listEntries = 0;
    // A kind heading holds for the names after it until the next heading; names before the first
    // heading count as male surnames.
    int32_t kind = 1;
    for (;;) {
        const std::string token = section.Keyword();
        if (token == "END_OF_NAMES") return;
        if (token == "MALE_SURNAME") {
            kind = 1;
        } else if (token == "MALE_FIRST") {
            kind = 2;
        } else if (token == "FEMALE_FIRST") {
            kind = 3;
        } else {
            if (core::IsEndMark(token)) section.Unexpected(token);
            // The number is one above the current size and stays right because the name is
            // appended after its groups are handled. A name without a complete group still takes a
            // number.
            const int32_t number = static_cast<int32_t>(NameDatabase.names.size()) + 1;
            if (number > MaxCharacterName) section.OutOfRange(number, 1, MaxCharacterName);
            const std::string codes = section.String();
            // Each complete group of three characters: a nationality code and a band digit.
            for (size_t g = 0; !core::IsEndMark(codes) && g + 3 <= codes.size(); g += 3) {
                const std::string code = codes.substr(g, 2);
                const int32_t row = NationalityRowOf(code);
                if (row == 0) reader.Fail("Value " + code + " out of range of the nationality codes in BIO NAMES");
                const char digit = codes[g + 2];
                if (digit < '0' || digit > '9') {
                    reader.Fail("'" + std::string(1, digit) + "' is not a valid integer value in BIO NAMES");
                }
                const int32_t band = digit - '0';
                if (band > MaxNameBand) section.OutOfRange(band, 0, MaxNameBand);
                // Tested before the append, so entry 6500 still fits and entry 6501 is reported.
                // One name uses an entry for each of its groups.
                if (NameDatabase.listEntries >= MaxNameListEntries) {
                    section.OutOfRange(NameDatabase.listEntries + 1, 1, MaxNameListEntries);
                }
                NameDatabase.lists[static_cast<size_t>(row)][static_cast<size_t>(kind)][static_cast<size_t>(band)]
                    .push_back(static_cast<int16_t>(number));
                ++NameDatabase.listEntries;
            }
            NameDatabase.names.push_back(token);
        }
    }
}

void ReadNameBands(RulesReader& reader) {
    RulesSection section(reader, "BIO NAMES_PROB");
    // Remembered here because the errors below are found later, when the reader has moved on from
    // the start of the subsection.
    const int32_t line = reader.Line();
    std::array<int32_t, MaxNameBand + 1> weight{};
    for (;;) {
        const std::string token = section.Keyword();
        if (token == "END_OF_NAMES_PROB") break;
        if (core::IsEndMark(token)) reader.FailAt(line, "Missing END_OF_NAMES_PROB in BIO");
        // Other tokens are skipped. A band given twice keeps its last weight, and one not given
        // keeps 0.
        if (token != "Freq_band") continue;
        const int32_t band = section.Int(1, MaxNameBand);
        weight[static_cast<size_t>(band)] = section.Int(0, 255);
    }
    // Kept as bytes: four weights that add up to more than 255 would wrap.
    int32_t total = 0;
    // Weights 100, 80, 50 and 25 are stored as 100, 180, 230 and 255; a band of weight 0 repeats
    // the total before it.
    for (int32_t b = 1; b <= MaxNameBand; ++b) {
        total += weight[static_cast<size_t>(b)];
        if (total > 255) reader.FailAt(line, RangeErrorText(total, 0, 255, "BIO NAMES_PROB"));
        NameDatabase.bandWeight[static_cast<size_t>(b)] = static_cast<uint8_t>(total);
    }
}

}  // namespace

void ReadBiographiesSection(RulesReader& reader) {
    RulesSection section(reader, "BIO");
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "NATIONALITY") {
            ReadNationality(reader);
        } else if (keyword == "NAMES") {
            ReadNames(reader);
        } else if (keyword == "NAMES_PROB") {
            ReadNameBands(reader);
        } else if (keyword == "END_OF_BIOGRAPHIES") {
            return;
        } else {
            // An end of input also lands here, as it matches none of the keywords.
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
