// The names of characters, buildings and multiplayer maps: the generation of a new character's name from the name
// database of the rules (NameDatabase), its shortening to initials, and the texts that stand for the keys of
// characters, buildings and multiplayer maps in the three text lists.
//
// Each list is a sequence of key lines, each followed by its text line. The game flow loads BNamesTexts and
// CharNameTexts from Texts\BNames.wri and Texts\CharName.wri, the multiplayer screens MultiDescTexts from the
// multiplayer description file. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/unicode_string_list.h"

namespace world {

inline core::TUnicodeStringList BNamesTexts;
inline core::TUnicodeStringList CharNameTexts;
inline core::TUnicodeStringList MultiDescTexts;

// The name columns of the name database by the humans they name.
struct NameColumn {
    enum : int32_t { American = 1, DesertWarrior = 2, Arabian = 3, Russian = 4 };
};

// A new character's name (an apeman of nature is named with column 1, gender 1 and nationality 28, the row that
// holds the column totals); every draw is from random stream 15, in this order. A draw over the column's total (the
// weight of row 28) picks the first row 1..28 whose cumulative weight reaches it; when `nationality` is 28 the row
// becomes 28, otherwise `nationality` becomes the row. Then for the surname and, for gender 1 or 2, before it the
// male or female first name: the names of the row, or of row 1 when the row has none of that kind in bands 1..4; a
// band drawn over the band weights until it holds names; a name drawn among the band's. Row 28 keeps the surname
// alone; the name is trimmed.
//
// A database the draws cannot serve gives what it can: when no row reaches the draw (a column whose total is 0) and
// `nationality` is not 28, the name is empty and nothing more is drawn; a name part for which neither the row nor row
// 1 has names of its kind in a band of positive weight is left out, without a draw.
std::string GenerateCharacterName(int32_t column, int32_t gender, int32_t& nationality);

// Initials for all words but the last ("John Ronald Smith" gives "J. R. Smith"); a word that ends in "." or a double
// quote keeps, with all that stands before it, its place at the front; surrounding blanks are dropped first.
std::u16string ShortenName(std::u16string_view name);

// The text line after the key's line in CharNameTexts (the key found without regard to case), trimmed; the key
// itself when the key is not there, is the first line or is the last line (which has no text line).
std::u16string CharacterDisplayName(std::string_view key);
// The same with MultiDescTexts.
std::u16string MultiDescText(std::string_view key);
// The text line after the key's line in BNamesTexts without its leading blanks, tabs, line breaks and NUL characters
// (trailing ones stay), or empty when the key is not there or is the first or last line. "@" and a digit d give
// SidePlayerNames(d); any other key that begins with "@" gives an empty text.
std::u16string BuildingDisplayName(std::string_view key);

}  // namespace world
