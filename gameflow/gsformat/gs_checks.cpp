/*
 * Turns bad table numbers and broken section items into reader errors that name the keyword
 * concerned.
 */
#include "gameflow/gsformat/gs_checks.h"

#include <string>

#include "gameflow/gsformat/gs_keywords.h"

namespace flow {

int32_t GsCheckNumber(const GsReader& reader, int32_t value, int32_t lo, int32_t hi, uint8_t keyword) {
    if (value < lo || value > hi) GsBadNumber(reader, value, keyword);
    return value;
}

void GsBadNumber(const GsReader& reader, int32_t value, uint8_t keyword) {
    reader.Fatal("Bad number " + std::to_string(value) + " in " + GsKeywordText(keyword));
}

uint8_t GsNextItem(GsReader& reader, uint8_t endKeyword) {
    const uint8_t k = reader.ReadKeyword();
    // At the end of the file the message names the keyword that would have closed the section,
    // which shows what was left open.
    if (k == GsEndOfFile) reader.KeywordExpected(GsKeywordText(endKeyword));
    if (k == GsNotKeyword) reader.UnknownKeyword();
    return k;
}

}  // namespace flow
