/*
 * Parses command lines into ParsedCommand values and formats such values back into lines. Both
 * directions start from the letter: it picks the family and, for unit commands, a layout whose
 * pattern string drives the reader and the writer alike, so editing a pattern changes both
 * together. The reader threads one position through small field readers, and each step relies on
 * the earlier ones having advanced it. Filtering a unit list is a separate step that neither
 * direction calls; it alone looks at the object table.
 */
#include "simulation/command_layouts.h"

#include <algorithm>
#include <utility>

#include "world/command_fields.h"
#include "world/object_predicates.h"
#include "world/object_table.h"

namespace sim {

namespace {

// The text of each layout after the unit list: '#' stands for a 4-digit number, '?' for the flag character, every
// other character is written as it is and skipped by the reader. The reader's skips are the lengths of the texts
// between the fields; what follows the last field is never read.
constexpr std::array<std::string_view, CommandLayoutCount> LayoutPatterns = {
    "",                      // None
    " to:#,# ",              // Place
    " unit:# ",              // Unit
    " unit:#  par:# ",       // UnitPar
    " unit:#  to:#,# ",      // UnitPlace
    " to:#,#  par:# ",       // PlacePar
    " par:# ",               // Value5
    " prof:# ",              // Prof
    " tech:# ",              // Tech
    " wait:# ",              // Wait
    " zorl:# ",              // Event
    " weapon:# ",            // Weapon
    " a_type:# ",            // Anim
    " unitcr:# ",            // Kind
    " to:#,# unitcr:#,# ",   // Build
    " comb:# # # # ",        // Comb
    " unit:#  x:#  y:# ? ",  // Charge
    " on:#,#",               // Option
    "",                      // Formation: a list of its own
};

// Neither marker may appear as literal text in a pattern, because the reader, the writer and
// ParameterCount would each take it for a field.
constexpr char NumberField = '#';
constexpr char FlagField = '?';

// The enumerator's number is the index, so the pattern table must keep the order of CommandLayout.
// There is no range check: a layout value of CommandLayoutCount or more would read past the table.
constexpr std::string_view PatternOf(CommandLayout layout) {
    return LayoutPatterns[static_cast<size_t>(layout)];
}

// The letters of the unit commands that carry parameters or are listed with none; every other letter is None.
constexpr std::array<CommandLayout, 256> MakeLetterLayouts() {
    using L = CommandLayout;
    // The key is uint8_t, so codes from 130 up index the table directly, where a plain char could
    // be negative. The letters ':', '+' and 149 are left out because FamilyOfLetter sends them
    // elsewhere before a layout is looked up.
    const std::pair<uint8_t, L> listed[] = {
        {'#', L::None},     {'%', L::Place},   {'&', L::Place},    {'*', L::None},      {'-', L::Anim},
        {'/', L::Place},    {'0', L::Value5},  {'1', L::Value5},   {'2', L::None},      {'3', L::None},
        {'4', L::None},     {'5', L::UnitPar}, {'6', L::Unit},     {'7', L::PlacePar},  {'8', L::Value5},
        {'9', L::Value5},   {';', L::Event},   {'<', L::UnitPar},  {'@', L::None},      {'A', L::Unit},
        {'B', L::Build},    {'C', L::None},    {'D', L::Unit},     {'E', L::Unit},      {'F', L::None},
        {'G', L::Place},    {'H', L::None},    {'I', L::None},     {'J', L::None},      {'K', L::None},
        {'L', L::Unit},     {'M', L::Place},   {'N', L::Place},    {'O', L::Unit},      {'P', L::Prof},
        {'Q', L::Unit},     {'R', L::Unit},    {'S', L::None},     {'T', L::UnitPlace}, {'U', L::None},
        {'V', L::PlacePar}, {'W', L::None},    {'X', L::PlacePar}, {'Y', L::Unit},      {'Z', L::None},
        {'\\', L::Unit},    {']', L::Unit},    {'_', L::None},     {'a', L::Place},     {'b', L::Kind},
        {'c', L::Place},    {'d', L::Place},   {'e', L::PlacePar}, {'f', L::Formation}, {'g', L::Place},
        {'h', L::Unit},     {'i', L::Tech},    {'j', L::Comb},     {'k', L::Unit},      {'l', L::Unit},
        {'m', L::Unit},     {'n', L::None},    {'o', L::Option},   {'p', L::Charge},    {'q', L::PlacePar},
        {'r', L::Unit},     {'s', L::Wait},    {'t', L::Unit},     {'u', L::None},      {'v', L::Unit},
        {'w', L::Weapon},   {'x', L::None},    {'y', L::None},     {'z', L::None},      {'|', L::Place},
        {'~', L::None},     {130, L::Unit},    {132, L::Unit},     {134, L::Unit},      {135, L::Unit},
        {136, L::Unit},     {137, L::Unit},    {138, L::Unit},     {139, L::Unit},      {140, L::PlacePar},
        {141, L::None},     {142, L::None},    {143, L::Unit},     {144, L::None},
    };
    std::array<CommandLayout, 256> layouts{};
    layouts.fill(L::None);
    // A letter listed twice would silently take its later row.
    for (const auto& [letter, layout] : listed) layouts[letter] = layout;
    return layouts;
}

constexpr std::array<CommandLayout, 256> LetterLayouts = MakeLetterLayouts();

// One more than the largest number six digits hold, so tick 1234567 is written as 234567.
constexpr int32_t CommandTickModulus = 1000000;

}  // namespace

// The length fits its uint8_t only because MaxLength is 255, the largest value of that type; a
// larger limit needs a wider length_.
CommandText::CommandText(std::string_view text) {
    length_ = static_cast<uint8_t>(std::min(text.size(), MaxLength));
    std::copy_n(text.data(), length_, chars_.data());
}

// ---- Readers

std::optional<uint32_t> ReadDigits(std::string_view text, int32_t& position, int32_t count) {
    // The last character needed is number position - 1 + count. In a text of 8, four digits at
    // position 5 fit (4 + 4 = 8), but at position 6 they do not (5 + 4 = 9). The sum is made in 64
    // bits so that large arguments cannot overflow it.
    if (position < 1 || count < 0 || static_cast<int64_t>(position) - 1 + count > static_cast<int64_t>(text.size()))
        return std::nullopt;
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Going through uint8_t keeps bytes above 127 from being sign-extended.
        const auto code = static_cast<uint8_t>(text[static_cast<size_t>(position - 1 + i)]);
        value = value * 10u + (static_cast<uint32_t>(code) - 48u);
    }
    position += count;
    return value;
}

std::optional<int32_t> ReadTick6(std::string_view text, int32_t& position) {
    const std::optional<uint32_t> value = ReadDigits(text, position, 6);
    if (!value) return std::nullopt;
    return static_cast<int32_t>(*value);
}

// The unsigned result is taken as signed, so characters below '0' can give a negative number
// instead of a failure: "-123" starts with 45 - 48 = -3 and goes on to -29, -288 and -2877.
// Callers that need a range must test it themselves.
std::optional<int32_t> ReadNumber4(std::string_view text, int32_t& position) {
    const std::optional<uint32_t> value = ReadDigits(text, position, 4);
    if (!value) return std::nullopt;
    return static_cast<int32_t>(*value);
}

std::optional<uint8_t> ReadChar(std::string_view text, int32_t& position) {
    // The test for positions below 1 comes first, so the cast to size_t does not turn a negative
    // position into a huge one.
    if (position < 1 || static_cast<size_t>(position) > text.size()) return std::nullopt;
    const auto code = static_cast<uint8_t>(text[static_cast<size_t>(position - 1)]);
    ++position;
    return code;
}

// ---- Tables

CommandLayout LayoutOfLetter(uint8_t letter) {
    // A uint8_t cannot exceed 255 and the table has 256 entries, so no bounds check is needed.
    return LetterLayouts[letter];
}

CommandFamily FamilyOfLetter(uint8_t letter) {
    switch (letter) {
        case SyncCheckLetter: return CommandFamily::SyncCheck;
        case AttitudeLetter: return CommandFamily::Attitude;
        case SideOptionLetter: return CommandFamily::SideOption;
        default: return CommandFamily::Units;
    }
}

// Counts the field markers of the pattern: Charge has three numbers and a flag, which makes 4. No
// pattern may have more than 4, the size of ParsedCommand::params.
int32_t ParameterCount(CommandLayout layout) {
    const std::string_view pattern = PatternOf(layout);
    return static_cast<int32_t>(
        std::count_if(pattern.begin(), pattern.end(), [](char c) { return c == NumberField || c == FlagField; }));
}

// ---- The reader

namespace {

// Reads the family's three fields (SyncCheck, Attitude, SideOption); false when one lies outside the text.
bool ReadFamilyFields(std::string_view text, int32_t& position, ParsedCommand& command) {
    std::optional<int32_t> first, second, third;
    switch (command.family) {
        case CommandFamily::SyncCheck: {
            first = ReadTick6(text, position);
            // Separators are stepped over without being looked at; only their width matters.
            ++position;
            second = ReadNumber4(text, position);
            ++position;
            const std::optional<uint32_t> value = ReadDigits(text, position, 10);
            // Ten digits can hold any 32-bit value; those above 2147483647 come back negative,
            // 4294967295 as -1.
            if (value) third = static_cast<int32_t>(*value);
            break;
        }
        case CommandFamily::Attitude:
            first = ReadNumber4(text, position);
            ++position;
            second = ReadNumber4(text, position);
            ++position;
            third = ReadNumber4(text, position);
            break;
        case CommandFamily::SideOption:
            // The code is a single raw character, and the side follows it at once with no
            // separator to skip.
            if (const std::optional<uint8_t> code = ReadChar(text, position)) first = *code;
            second = ReadNumber4(text, position);
            ++position;
            third = ReadNumber4(text, position);
            break;
        // ParseCommandText sends this family to ReadUnitFields, so the case only completes the
        // switch.
        case CommandFamily::Units: return false;
    }
    // A failed read does not move the position, so a shorter field behind it may still succeed.
    // Testing all three here is what rejects such a line.
    if (!first || !second || !third) return false;
    command.params = {*first, *second, *third, 0};
    command.paramCount = 3;
    return true;
}

// Reads the unit list or the formation and the layout's parameters; false when a field lies outside the text.
bool ReadUnitFields(std::string_view text, int32_t& position, ParsedCommand& command) {
    const std::optional<int32_t> count = ReadNumber4(text, position);
    // The limit is applied before either loop, so a count of 9999 is refused without reading one
    // unit, for formations as well as lists.
    if (!count || *count > static_cast<int32_t>(MaxReadUnits)) return false;
    if (command.layout == CommandLayout::Formation) {
        ++position;  // ':'
        for (int32_t i = 0; i < *count; ++i) {
            const std::optional<int32_t> unit = ReadNumber4(text, position);
            ++position;  // '('
            const std::optional<int32_t> x = ReadNumber4(text, position);
            ++position;  // ','
            const std::optional<int32_t> y = ReadNumber4(text, position);
            // After the last entry this may move the position past the end of the text. That does
            // no harm, since a later read there would give none.
            position += 2;  // ')' and ','
            if (!unit || !x || !y) return false;
            command.formation.push_back({*unit, *x, *y});
        }
        return true;
    }
    for (int32_t i = 0; i < *count; ++i) {
        ++position;  // ':' before the first number, ',' between them
        const std::optional<int32_t> unit = ReadNumber4(text, position);
        if (!unit) return false;
        command.units.push_back(*unit);
    }
    // Literal characters are counted, not compared, so a keyword of another length would shift the
    // fields behind it. With Place, " to:0012,0034 " skips 4 characters, reads 12, skips the comma
    // and reads 34, giving params {12, 34, 0, 0} and paramCount 2. The blank at the end may be
    // missing.
    for (const char c : PatternOf(command.layout)) {
        if (c == NumberField) {
            const std::optional<int32_t> value = ReadNumber4(text, position);
            if (!value) return false;
            // The index is not checked; it stays in range only while patterns have at most four
            // fields.
            command.params[static_cast<size_t>(command.paramCount++)] = *value;
        } else if (c == FlagField) {
            const std::optional<uint8_t> flag = ReadChar(text, position);
            if (!flag) return false;
            command.params[static_cast<size_t>(command.paramCount++)] = *flag == '1' ? 1 : 0;
        } else {
            ++position;
        }
    }
    return true;
}

}  // namespace

// For "000120>A0001:0005 unit:0007 " the tick is 120, the mode '>' and the letter 'A'. The count
// then starts at position 9 and gives units {5}, and the Unit layout gives params[0] = 7.
std::optional<ParsedCommand> ParseCommandText(std::string_view text) {
    ParsedCommand command;
    int32_t position = 1;
    const std::optional<int32_t> tick = ReadTick6(text, position);
    const std::optional<uint8_t> mode = ReadChar(text, position);
    const std::optional<uint8_t> letter = ReadChar(text, position);
    // When the tick does not fit, the mode and letter were read from the tick's own place, so none
    // of the three may be used before all are tested.
    if (!tick || !mode || !letter) return std::nullopt;
    command.tick = *tick;
    command.mode = *mode;
    command.letter = *letter;
    command.family = FamilyOfLetter(*letter);
    if (command.family == CommandFamily::Units) {
        command.layout = LayoutOfLetter(*letter);
        if (!ReadUnitFields(text, position, command)) return std::nullopt;
    } else if (!ReadFamilyFields(text, position, command)) {
        return std::nullopt;
    }
    return command;
}

// ---- The writer

std::string FormatCommandText(const ParsedCommand& command) {
    using world::ZeroPadWord4;
    // The unsigned cast keeps the remainder between 0 and 999999 even for a negative tick: -1
    // gives 967295.
    const auto tick = static_cast<int32_t>(static_cast<uint32_t>(command.tick) % CommandTickModulus);
    std::string text = world::ZeroPadInt6(tick);
    text += static_cast<char>(command.mode);
    text += static_cast<char>(command.letter);
    const std::array<int32_t, 4>& p = command.params;
    // The letter decides, not command.family, so a caller need not fill in family, layout or
    // paramCount.
    switch (FamilyOfLetter(command.letter)) {
        case CommandFamily::SyncCheck:
            text += world::ZeroPadInt6(p[0]) + ',' + ZeroPadWord4(p[1]) + ',' + world::ZeroPadInt10(p[2]);
            return text;
        case CommandFamily::Attitude:
            text += ZeroPadWord4(p[0]) + ' ' + ZeroPadWord4(p[1]) + ' ' + ZeroPadWord4(p[2]) + ' ';
            return text;
        case CommandFamily::SideOption:
            text += static_cast<char>(p[0]);
            text += ZeroPadWord4(p[1]) + ' ' + ZeroPadWord4(p[2]) + ' ';
            return text;
        case CommandFamily::Units: break;
    }
    const CommandLayout layout = LayoutOfLetter(command.letter);
    if (layout == CommandLayout::Formation) {
        if (command.formation.empty()) return {};
        text += ZeroPadWord4(static_cast<int32_t>(command.formation.size())) + ':';
        for (size_t i = 0; i < command.formation.size(); ++i) {
            const FormationEntry& e = command.formation[i];
            if (i > 0) text += ',';
            text += ZeroPadWord4(e.unit) + '(' + ZeroPadWord4(e.x) + ',' + ZeroPadWord4(e.y) + ')';
        }
        return text;
    }
    const std::string list = world::FormatObjectList(command.units);
    // Returning here drops the prefix already built, so the caller gets an empty string rather
    // than a command without units.
    if (list.empty()) return {};
    text += list;
    size_t field = 0;
    // Takes the parameters in pattern order without consulting paramCount, so one the caller left
    // unset is written as 0. With Build, {10, 20, 3, 1} becomes " to:0010,0020 unitcr:0003,0001 ".
    for (const char c : PatternOf(layout)) {
        if (c == NumberField) {
            text += ZeroPadWord4(p[field++]);
        } else if (c == FlagField) {
            text += p[field++] == 1 ? '1' : '0';
        } else {
            text += c;
        }
    }
    return text;
}

// ---- The building rule

void FilterUnitList(uint8_t letter, std::vector<int32_t>& units) {
    constexpr std::string_view ActOnBuildings = "789_bijwx~\x90";  // 0x90: letter 144
    // The size test also makes begin() + 1 below valid. The letter is cast to char so that 144
    // compares equal to the byte '\x90' whether char is signed or not.
    if (units.size() < 2 || ActOnBuildings.find(static_cast<char>(letter)) != std::string_view::npos) return;
    const auto dropped = [](int32_t number) {
        switch (world::ObjectBuildingKind(world::ObjectAt(number))) {
            case world::BuildingKind::Workshop:
            case world::BuildingKind::Factory:
            case world::BuildingKind::Lab:
            case world::BuildingKind::LabHalf:
            case world::BuildingKind::LabFull: return true;
            default: return false;
        }
    };
    // The remaining units keep their order: with 30 a Lab, {12, 30, 41} becomes {12, 41}, while a
    // Lab in first place stays.
    units.erase(std::remove_if(units.begin() + 1, units.end(), dropped), units.end());
}

}  // namespace sim
