// The command text: one line of at most 255 bytes that carries every order and every game-wide setting from the
// player's input, the scripts, the computer players and the peers to the command interpreter. This file holds its
// readers and writers and the two tables they share: the parameter layouts and the letters with their layouts.
//
// Every line starts with the tick it was made at (6 digits, informational), the mode (">" replace the units' orders,
// "+" append to them, "&" no effect) and the command letter; the rest depends on the letter's family. Numbers are
// fixed-width decimal fields, read without a check that their characters are digits. Texts come from peers, so the
// reader treats them as outside input: it never reads outside the text, and a field that does not lie wholly inside
// it makes the whole parse fail. Texts are byte strings (letters 130..154 have no printable form) and are never
// re-encoded. Main thread only (FilterUnitList reads the object table).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A command text as it is queued and sent: at most MaxLength bytes.
class CommandText {
public:
    static constexpr size_t MaxLength = 255;

    CommandText() = default;
    // The text, cut to MaxLength bytes.
    explicit CommandText(std::string_view text);

    std::string_view View() const { return {chars_.data(), length_}; }
    size_t Length() const { return length_; }
    bool Empty() const { return length_ == 0; }

    friend bool operator==(const CommandText& a, const CommandText& b) { return a.View() == b.View(); }

private:
    std::array<char, MaxLength> chars_{};
    uint8_t length_ = 0;
};

// ---- The number readers. Positions count the characters from 1. Each read takes its characters at `position` and
// advances it past them; when they do not lie wholly inside the text it gives none and leaves the position alone.
// A digit is worth its character code minus 48, whatever the character: value = value * 10 + (code - 48), in 32-bit
// unsigned arithmetic, so ten digits wrap as a 32-bit read does.

// `count` digits.
std::optional<uint32_t> ReadDigits(std::string_view text, int32_t& position, int32_t count);
// A tick field (6 digits).
std::optional<int32_t> ReadTick6(std::string_view text, int32_t& position);
// A number field (4 digits): a unit, coordinate, parameter, count or side.
std::optional<int32_t> ReadNumber4(std::string_view text, int32_t& position);
// One character, as it is.
std::optional<uint8_t> ReadChar(std::string_view text, int32_t& position);

// ---- The command families, chosen by the letter.
enum class CommandFamily : uint8_t {
    SyncCheck,   // ":": the checked tick, the player index, the check value
    Attitude,    // "+": side a, side b, the value
    SideOption,  // 149: the option code character, the side, the value
    Units,       // every other letter: a unit list (or the formation of "f") and the letter's parameters
};

inline constexpr uint8_t SyncCheckLetter = ':';
inline constexpr uint8_t AttitudeLetter = '+';
inline constexpr uint8_t SideOptionLetter = 149;
inline constexpr uint8_t FormationLetter = 'f';

// The parameter layouts of the unit commands. Every number in them is a 4-digit field; the comments give the text
// the writers put after the unit list (# a number, ? the flag character).
enum class CommandLayout : uint8_t {
    None,       // nothing
    Place,      // " to:#,# "
    Unit,       // " unit:# "
    UnitPar,    // " unit:#  par:# "
    UnitPlace,  // " unit:#  to:#,# "
    PlacePar,   // " to:#,#  par:# "
    Value5,     // " par:# "
    Prof,       // " prof:# "
    Tech,       // " tech:# "
    Wait,       // " wait:# "
    Event,      // " zorl:# "
    Weapon,     // " weapon:# "
    Anim,       // " a_type:# "
    Kind,       // " unitcr:# "
    Build,      // " to:#,# unitcr:#,# "
    Comb,       // " comb:# # # # "
    Charge,     // " unit:#  x:#  y:# ? ": the flag is the digit 1 (1) or anything else (0)
    Option,     // " on:#,#"
    Formation,  // letter "f" only, in place of the unit list: ":" then unit "(" x "," y ")" per unit, joined by ","
};
inline constexpr size_t CommandLayoutCount = 19;

// The layout of a unit command's letter; None for every letter the table does not list.
CommandLayout LayoutOfLetter(uint8_t letter);
// The family of the letter.
CommandFamily FamilyOfLetter(uint8_t letter);
// The number of parameters the layout carries (0 for None and Formation).
int32_t ParameterCount(CommandLayout layout);

// One unit of a formation move and the hex it goes to.
struct FormationEntry {
    int32_t unit = 0;
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const FormationEntry&, const FormationEntry&) = default;
};

// The most numbers the reader keeps of one unit list.
inline constexpr size_t MaxReadUnits = 1000;

// A command text taken apart, and what the writer puts together.
struct ParsedCommand {
    int32_t tick = 0;  // when the line was made; the interpreter ignores it
    uint8_t mode = '>';
    uint8_t letter = 0;
    CommandFamily family = CommandFamily::Units;  // the letter's; set by the reader, derived by the writer
    CommandLayout layout = CommandLayout::None;   // the letter's (unit commands); likewise
    std::vector<int32_t> units;                   // unit commands other than "f"
    std::vector<FormationEntry> formation;        // "f"
    // The parameters in the order of the layout's fields (unit commands), or the family's three values:
    // SyncCheck (checked tick, player index, check value), Attitude (a, b, value), SideOption (code, side, value).
    std::array<int32_t, 4> params{};
    int32_t paramCount = 0;  // set by the reader

    friend bool operator==(const ParsedCommand&, const ParsedCommand&) = default;
};

// The command of the text, or none when a field it needs does not lie wholly inside the text (or its unit list
// would hold more than MaxReadUnits numbers). A unit count below 0 reads as an empty list. The mode is returned as
// read. The units are as listed: FilterUnitList is the interpreter's next step.
std::optional<ParsedCommand> ParseCommandText(std::string_view text);

// The text of the command: the tick (its last six digits), the mode, the letter and the family's fields, or the
// unit list (world::FormatObjectList) and the letter's parameters with the writers' keywords and blanks. A unit
// command whose list gives the empty text (no number kept, or more than 42) and a formation move without entries
// give the empty text: nothing is posted. Callers keep a formation to 14 entries, so its text fits.
std::string FormatCommandText(const ParsedCommand& command);

// From the second listed unit on, drops every building of kind workshop, factory, laboratory or half or full
// laboratory, unless the letter is one of "7 8 9 _ b i j w x ~" or 144, which act on those buildings themselves.
// The first unit is always kept, and numbers that name no object stay (the interpreter skips them).
void FilterUnitList(uint8_t letter, std::vector<int32_t>& units);

}  // namespace sim
