// Command texts: the writer's bytes for every layout, the reader's quirks, the limits of the unit list, the building
// rule of the unit list, and the reader on damaged texts (run these under the sanitizers: every text is read from a
// buffer of exactly its length).
#include "simulation/command_layouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fixtures/simulation_test.h"
#include "world/command_fields.h"

namespace sim {

// Readable failure messages: letters 130..154 and the modes are shown as numbers.
void PrintTo(const ParsedCommand& c, std::ostream* os) {
    *os << "{tick " << c.tick << ", mode " << int(c.mode) << ", letter " << int(c.letter) << ", family "
        << int(c.family) << ", layout " << int(c.layout) << ", units [";
    // The numbers are signed 32-bit, so a negative unit or parameter that the reader lets through
    // shows up as such in the message.
    for (const int32_t u : c.units) *os << u << ' ';
    *os << "], formation [";
    for (const FormationEntry& e : c.formation) *os << e.unit << '(' << e.x << ',' << e.y << ") ";
    *os << "], params";
    // Only the first paramCount values are printed. Two commands that differ in a value behind the
    // count print alike.
    for (int32_t i = 0; i < c.paramCount; ++i) *os << ' ' << c.params[static_cast<size_t>(i)];
    *os << '}';
}

namespace {

using L = CommandLayout;

// Expected commands are built field by field rather than by the reader, so the tests compare
// against something independent of it. The formation stays empty here; FormationCommand fills it
// afterwards.
ParsedCommand UnitCommand(int32_t tick, char mode, uint8_t letter, L layout, std::vector<int32_t> units,
                          std::vector<int32_t> params) {
    ParsedCommand c;
    c.tick = tick;
    c.mode = static_cast<uint8_t>(mode);
    c.letter = letter;
    c.family = CommandFamily::Units;
    c.layout = layout;
    c.units = std::move(units);
    // The copy does not check the size of params, so a caller must not pass more values than it
    // holds. The longest lists in these tests have four, for Build, Comb and Charge.
    for (size_t i = 0; i < params.size(); ++i) c.params[i] = params[i];
    c.paramCount = static_cast<int32_t>(params.size());
    return c;
}

// The command starts as a unit command without units and with layout None, then gets its real
// family. The mode is fixed to '>', so a case with another mode must set it afterwards.
ParsedCommand FamilyCommand(int32_t tick, uint8_t letter, CommandFamily family, std::vector<int32_t> params) {
    ParsedCommand c = UnitCommand(tick, '>', letter, L::None, {}, std::move(params));
    c.family = family;
    return c;
}

// The units of a formation live in the formation entries together with their places. The plain
// unit list stays empty and paramCount is 0.
ParsedCommand FormationCommand(int32_t tick, char mode, std::vector<FormationEntry> formation) {
    ParsedCommand c = UnitCommand(tick, mode, 'f', L::Formation, {}, {});
    c.formation = std::move(formation);
    return c;
}

// A text of the letters 130..154, which have no printable form.
std::string With(std::string_view head, uint8_t letter, std::string_view tail) {
    // Adding the letter as a single char avoids a hex escape inside the literal: an escape takes
    // in every hex digit after it, so the digits of the count would become part of the letter.
    return std::string(head) + static_cast<char>(letter) + std::string(tail);
}

// The text is an owning string, not a view, because some entries are temporaries returned by With
// and a view of them would dangle.
struct Golden {
    const char* name;
    ParsedCommand command;
    std::string text;
};

// One text per layout and family, written as the writers of the commands write them.
std::vector<Golden> GoldenTexts() {
    // In the first entry 012345 is the tick, > the mode, M the letter and 0002 the count, followed
    // by two units and a place of two numbers. Trailing and doubled spaces belong to the expected
    // bytes, and some layouts, such as the option, end without one. The sync check writes its last
    // value as ten unsigned digits, so -1 becomes 4294967295.
    return {
        {"place", UnitCommand(12345, '>', 'M', L::Place, {17, 18}, {40, 31}), "012345>M0002:0017,0018 to:0040,0031 "},
        {"unit", UnitCommand(42, '>', 'A', L::Unit, {12}, {77}), "000042>A0001:0012 unit:0077 "},
        {"unit+par", UnitCommand(42, '>', '<', L::UnitPar, {12}, {77, 1}), "000042><0001:0012 unit:0077  par:0001 "},
        {"unit+place", UnitCommand(35, '>', 'T', L::UnitPlace, {3}, {0, 5, 6}),
         "000035>T0001:0003 unit:0000  to:0005,0006 "},
        {"place+par", UnitCommand(42, '+', 'V', L::PlacePar, {12}, {40, 31, 3}),
         "000042+V0001:0012 to:0040,0031  par:0003 "},
        {"value5", UnitCommand(10, '>', '1', L::Value5, {12}, {1}), "000010>10001:0012 par:0001 "},
        {"prof", UnitCommand(42, '>', 'P', L::Prof, {12, 13}, {4}), "000042>P0002:0012,0013 prof:0004 "},
        {"tech", UnitCommand(42, '>', 'i', L::Tech, {20}, {3}), "000042>i0001:0020 tech:0003 "},
        {"wait", UnitCommand(42, '+', 's', L::Wait, {12}, {100}), "000042+s0001:0012 wait:0100 "},
        {"event", UnitCommand(42, '>', ';', L::Event, {12}, {7}), "000042>;0001:0012 zorl:0007 "},
        {"weapon", UnitCommand(42, '>', 'w', L::Weapon, {20}, {2}), "000042>w0001:0020 weapon:0002 "},
        {"anim", UnitCommand(42, '>', '-', L::Anim, {12}, {12}), "000042>-0001:0012 a_type:0012 "},
        {"kind", UnitCommand(42, '>', 'b', L::Kind, {20}, {6}), "000042>b0001:0020 unitcr:0006 "},
        {"build: type and facing", UnitCommand(42, '>', 'B', L::Build, {12}, {40, 31, 5, 2}),
         "000042>B0001:0012 to:0040,0031 unitcr:0005,0002 "},
        {"comb: four values", UnitCommand(42, '>', 'j', L::Comb, {20}, {1, 2, 1, 3}),
         "000042>j0001:0020 comb:0001 0002 0001 0003 "},
        {"charge, remote", UnitCommand(42, '>', 'p', L::Charge, {12}, {0, 40, 31, 1}),
         "000042>p0001:0012 unit:0000  x:0040  y:0031 1 "},
        {"charge, delayed", UnitCommand(42, '>', 'p', L::Charge, {12}, {77, 40, 31, 0}),
         "000042>p0001:0012 unit:0077  x:0040  y:0031 0 "},
        {"option: two values", UnitCommand(42, '>', 'o', L::Option, {12}, {3, 1}), "000042>o0001:0012 on:0003,0001"},
        {"formation of three", FormationCommand(1234, '>', {{12, 40, 31}, {13, 41, 31}, {14, 40, 32}}),
         "001234>f0003:0012(0040,0031),0013(0041,0031),0014(0040,0032)"},
        {"none", UnitCommand(35, '+', 'S', L::None, {7}, {}), "000035+S0001:0007"},
        {"130: unit", UnitCommand(42, '>', 130, L::Unit, {12}, {77}), With("000042>", 130, "0001:0012 unit:0077 ")},
        {"139: unit", UnitCommand(42, '>', 139, L::Unit, {12}, {77}), With("000042>", 139, "0001:0012 unit:0077 ")},
        {"140: place+par", UnitCommand(42, '>', 140, L::PlacePar, {12}, {40, 31, 3}),
         With("000042>", 140, "0001:0012 to:0040,0031  par:0003 ")},
        {"141: none", UnitCommand(42, '>', 141, L::None, {12}, {}), With("000042>", 141, "0001:0012")},
        {"142: none", UnitCommand(42, '>', 142, L::None, {12, 13}, {}), With("000042>", 142, "0002:0012,0013")},
        {"143: unit", UnitCommand(42, '>', 143, L::Unit, {12}, {77}), With("000042>", 143, "0001:0012 unit:0077 ")},
        {"144: none", UnitCommand(42, '>', 144, L::None, {12}, {}), With("000042>", 144, "0001:0012")},
        {"131: not in the table", UnitCommand(42, '>', 131, L::None, {12}, {}), With("000042>", 131, "0001:0012")},
        {"$: not in the table", UnitCommand(42, '>', '$', L::None, {12}, {}), "000042>$0001:0012"},
        {"sync check", FamilyCommand(105, ':', CommandFamily::SyncCheck, {105, 3, -1}),
         "000105>:000105,0003,4294967295"},
        {"attitude", FamilyCommand(42, '+', CommandFamily::Attitude, {2, 5, 1}), "000042>+0002 0005 0001 "},
        {"side option", FamilyCommand(100, 149, CommandFamily::SideOption, {150, 1, 1}),
         With("000100>", 149, With("", 150, "0001 0001 "))},
    };
}

// A command of every letter, with every field its layout or family has, each with its own value.
ParsedCommand CommandOfLetter(uint8_t letter) {
    // Family and layout come from the same tables that the reader and writer are tested with. A
    // round trip of this command therefore shows that the two agree, but not that a letter has the
    // right layout; the golden texts pin that for the letters they list.
    ParsedCommand c;
    c.tick = 654321;
    c.mode = '+';
    c.letter = letter;
    c.family = FamilyOfLetter(letter);
    switch (c.family) {
        // The negative value goes through the ten-digit unsigned field and must come back as -5.
        // The fourth value stays 0 because paramCount will be 3.
        case CommandFamily::SyncCheck: c.params = {999999, 7, -5, 0}; break;
        case CommandFamily::Attitude: c.params = {8, 0, 2, 0}; break;
        case CommandFamily::SideOption: c.params = {154, 8, 1, 0}; break;
        case CommandFamily::Units: {
            c.layout = LayoutOfLetter(letter);
            if (c.layout == L::Formation) {
                // The entries include 0 and 2000, the ends of the range of unit numbers that the
                // writer keeps in a unit list. A unit outside it would be left out there and the
                // round trip would fail.
                c.formation = {{1, 2, 3}, {2000, 259, 199}, {0, 0, 0}};
            } else {
                c.units = {1, 2000, 0};
            }
            c.paramCount = ParameterCount(c.layout);
            // The remainder keeps each value within the four digits of its field, and the step of
            // 1111 makes the values of one command differ, so swapped fields are noticed. Letter
            // B, code 66, gets 2442, 3553, 4664 and 5775.
            for (int32_t i = 0; i < c.paramCount; ++i)
                c.params[static_cast<size_t>(i)] = (letter * 37 + i * 1111) % 10000;
            // The last value of a charge is a single character that reads as 1 or 0, so the
            // four-digit number from the loop would not come back. For p, code 112, the flag is 0.
            if (c.layout == L::Charge) c.params[3] = letter % 2;
            break;
        }
    }
    // The three other families do not go through the layout table, so their count is set here.
    // Each of them carries three values.
    if (c.family != CommandFamily::Units) c.paramCount = 3;
    return c;
}

// The reader on a copy of the text in a buffer of exactly its length, so that the sanitizers see any read past it.
std::optional<ParsedCommand> ParseExact(std::string_view text) {
    // The buffer has no terminating zero, so code that looks for one runs past the end and is
    // reported. It is freed on return, which is why the result must own its lists instead of
    // pointing into the text.
    const std::unique_ptr<char[]> bytes(new char[text.size()]);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(bytes.get(), text.data(), text.size());
    return ParseCommandText(std::string_view(bytes.get(), text.size()));
}

// Writer and reader are each compared with the literal text. A round trip alone would miss an
// error that both make in the same way, such as a wrong keyword of the right length.
TEST(CommandTextTest, EachLayoutIsWrittenByteForByteAndReadBack) {
    for (const Golden& g : GoldenTexts()) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(FormatCommandText(g.command), g.text);
        EXPECT_EQ(ParseExact(g.text), std::optional<ParsedCommand>(g.command));
    }
}

TEST(CommandTextTest, EveryLetterComesBackFromItsText) {
    // The counter is wider than a byte because a uint8_t could not reach 256 and the loop would
    // not end.
    for (int32_t letter = 0; letter < 256; ++letter) {
        SCOPED_TRACE(letter);
        const ParsedCommand c = CommandOfLetter(static_cast<uint8_t>(letter));
        const std::string text = FormatCommandText(c);
        EXPECT_EQ(ParseExact(text), std::optional<ParsedCommand>(c)) << text;
    }
}

TEST(CommandTextTest, TheReaderSkipsAndReadsWithoutLookingAtTheCharacters) {
    struct Case {
        const char* name;
        std::string text;
        ParsedCommand command;
    };
    // Digits are summed by place without a check. In 001: the colon has code 58 and counts as 10,
    // giving 20; in 00/0 the slash, code 47, counts as -1 and gives -10. Six spaces, each -16,
    // make a tick of -16 * 111111 = -1777776. Ten nines less twice 4294967296 leave 1410065407.
    // The text _at_ works because it is as long as the usual " to:".
    const Case cases[] = {
        {"a flag other than 1 reads 0", "000042>p0001:0012 unit:0000  x:0040  y:0031 x ",
         UnitCommand(42, '>', 'p', L::Charge, {12}, {0, 40, 31, 0})},
        {"ten digits wrap as a 32-bit read", "000105>:000105,0003,9999999999",
         FamilyCommand(105, ':', CommandFamily::SyncCheck, {105, 3, 1410065407})},
        {"keywords and separators are only skipped", "000042>M0002;0017;0018_at_0040_0031",
         UnitCommand(42, '>', 'M', L::Place, {17, 18}, {40, 31})},
        {"a digit is its code minus 48", "000042>A0001:001: unit:00/0 ",
         UnitCommand(42, '>', 'A', L::Unit, {20}, {-10})},
        {"a count below 0 lists nothing", "000042>S000/", UnitCommand(42, '>', 'S', L::None, {}, {})},
        {"the tick as read", "      >S0000", UnitCommand(-1777776, '>', 'S', L::None, {}, {})},
        {"the mode as read", "000042&M0001:0012 to:0001,0002 ", UnitCommand(42, '&', 'M', L::Place, {12}, {1, 2})},
        {"an unknown mode as read", "000042?M0001:0012 to:0001,0002 ",
         UnitCommand(42, '?', 'M', L::Place, {12}, {1, 2})},
        {"an empty formation", "000042>f0000", FormationCommand(42, '>', {})},
        {"the letter + after the mode +", "000042++0001 0001 0000 ",
         [] {
             // FamilyCommand sets the mode '>', so it is replaced here. The case shows that the
             // family follows from the letter in the eighth place, not from an equal character in
             // the mode before it.
             ParsedCommand c = FamilyCommand(42, '+', CommandFamily::Attitude, {1, 1, 0});
             c.mode = '+';
             return c;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseExact(c.text), std::optional<ParsedCommand>(c.command));
    }
}

TEST(CommandTextTest, AFieldOutsideTheTextDropsTheWholeCommand) {
    // Each text ends inside or just before a field that its letter needs. With a count of 5, the
    // list takes 0001, 0002, then the characters of unit and 0003 as its next entries, and finds
    // no text for the fifth: a wrong count is noticed only when the text runs out, not when the
    // list meets a keyword.
    const std::string cases[] = {
        "",
        "00004",                                         // the tick
        "000042>",                                       // the letter
        "000042>M",                                      // the count
        "000042>M0002:0017,0018",                        // the place
        "000042>A0005:0001,0002 unit:0003 ",             // a unit list that runs past the text
        "001234>f0003:0012(0040,0031),0013(0041,0031)",  // a formation that runs past the text
        "000042>p0001:0012 unit:0000  x:0040  y:0031 ",  // the charge's flag
        "000042>j0001:0020 comb:0001 0002 0001 000",     // the last value cut
        "000105>:000105,0003,429496729",                 // nine digits of ten
        "000042>+0002 0005 000",                         // the attitude's value
        With("000100>", 149, With("", 150, "0001 ")),    // the side option's value
        With("000100>", 149, ""),                        // its code
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseExact(text), std::nullopt);
    }
}

TEST(CommandTextTest, UnitListsStopAt42AndTheLongestLineFits) {
    std::vector<int32_t> units;
    // The units are 1958 to 1999, all within the range that the writer keeps, so none is left out
    // and the count stays 42.
    for (int32_t i = 0; i < 42; ++i) units.push_back(1958 + i);
    const ParsedCommand stop = UnitCommand(7, '>', 'S', L::None, units, {});
    const std::string stopText = FormatCommandText(stop);
    // Tick, mode, letter and count take 6 + 1 + 1 + 4 = 12 characters, and each unit takes 5 with
    // the separator before it: 12 + 42 * 5 = 222.
    EXPECT_EQ(stopText.size(), 222u);
    EXPECT_EQ(ParseExact(stopText), std::optional<ParsedCommand>(stop));

    // The longest parameters after 42 units still fit in a command text, so nothing is cut.
    const ParsedCommand build = UnitCommand(999999, '+', 'B', L::Build, units, {9999, 9999, 9999, 9999});
    // The place adds 13 characters, the type and facing 17 and the last space 1, so the text has
    // 222 + 31 = 253 characters, two below the limit of 255. A longer keyword or one more field in
    // this layout could break the limit.
    const std::string buildText = FormatCommandText(build);
    EXPECT_LE(buildText.size(), CommandText::MaxLength);
    // Passing the text through CommandText before reading it makes a cut visible: a lost digit at
    // the end would drop the command.
    EXPECT_EQ(ParseExact(CommandText(buildText).View()), std::optional<ParsedCommand>(build));

    // 2000 is itself a valid unit number, so the empty result comes from the count of 43. The
    // writer gives up the whole command and does not shorten the list to 42.
    units.push_back(2000);
    EXPECT_EQ(FormatCommandText(UnitCommand(7, '>', 'S', L::None, units, {})), "");
    // Numbers outside 0..2000 are left out, the count follows the list, and with none left nothing is written.
    EXPECT_EQ(FormatCommandText(UnitCommand(7, '>', 'M', L::Place, {-1, 5, 2001}, {1, 2})),
              "000007>M0001:0005 to:0001,0002 ");
    EXPECT_EQ(FormatCommandText(UnitCommand(7, '>', 'M', L::Place, {-1, 2001}, {1, 2})), "");
    // Here writer and reader differ on purpose of the test: an empty formation is not written,
    // although the text f0000 is read as one.
    EXPECT_EQ(FormatCommandText(FormationCommand(7, '>', {})), "");
}

TEST(CommandTextTest, TicksKeepSixDigitsAndLongTextsAreCut) {
    // The tick only tells when the line was made: past 999999 its last six digits keep the fields in place.
    EXPECT_EQ(FormatCommandText(UnitCommand(1234567, '>', 'S', L::None, {5}, {})), "234567>S0001:0005");
    // The remainder of 1000000 is 0 and still takes six digits. A shorter tick would shift each
    // field behind it, since the reader goes by position.
    EXPECT_EQ(FormatCommandText(UnitCommand(1000000, '>', 'S', L::None, {5}, {})), "000000>S0001:0005");

    // 300 characters exceed the limit by 45. The cut must keep the first 255 unchanged, while the
    // short text below comes back whole.
    const std::string longText(300, 'a');
    const CommandText cut(longText);
    EXPECT_EQ(cut.Length(), 255u);
    EXPECT_EQ(cut.View(), std::string_view(longText).substr(0, 255));
    EXPECT_EQ(CommandText("012345").View(), "012345");
}

TEST(CommandTextTest, TheReadersStayInsideTheTextAndMoveOnlyOnSuccess) {
    const std::string_view text = "12345";
    int32_t position = 2;
    // Positions start at 1, so the four digits are characters 2 to 5. Afterwards the position is
    // 6, one past the end, which is a valid position to hold but not to read from.
    EXPECT_EQ(ReadDigits(text, position, 4), std::optional<uint32_t>(2345));
    EXPECT_EQ(position, 6);
    EXPECT_EQ(ReadChar(text, position), std::nullopt);
    EXPECT_EQ(position, 6);
    position = 3;
    EXPECT_EQ(ReadNumber4(text, position), std::nullopt);  // 3..6 runs one past the end
    EXPECT_EQ(position, 3);
    // The failed read before left the position at 3, so this one still gets the character there. A
    // reader that moved before checking would break this.
    EXPECT_EQ(ReadChar(text, position), std::optional<uint8_t>('3'));
    EXPECT_EQ(position, 4);
    position = 0;  // positions count from 1
    EXPECT_EQ(ReadChar(text, position), std::nullopt);
    EXPECT_EQ(ReadDigits(text, position, 1), std::nullopt);
    position = 1;
    // Six digits are asked from a text of five, so nothing is read even though the start is valid.
    EXPECT_EQ(ReadTick6(text, position), std::nullopt);
    // Zero digits succeed with the value 0, which differs from the empty result of a failed read.
    EXPECT_EQ(ReadDigits(text, position, 0), std::optional<uint32_t>(0));
}

// ---- The building rule of the unit list

using UnitListFilterTest = fixtures::SimulationTest;

TEST_F(UnitListFilterTest, FactoriesWorkshopsAndLabsAfterTheFirstUnitOnlyForTheirOwnLetters) {
    using namespace fixtures;
    MakeBareMap(40, 40);
    world::tclovek* human = Human({1, 1, 16, 8, 0}, tiny::Soldier);
    world::tbuilding* factory = Building({1, 1, 16, 14, 0}, tiny::Factory);
    world::tbuilding* workshop = Building({1, 1, 28, 14, 0}, tiny::Workshop);
    world::tbuilding* lab = Building({1, 1, 22, 24, 0}, tiny::Lab);
    world::tbuilding* depot = Building({1, 1, 34, 24, 0}, tiny::Depot);
    // The ids are read on the next line, so the test must stop here if one of the objects could
    // not be placed.
    ASSERT_TRUE(human && factory && workshop && lab && depot);
    const int32_t h = human->id, f = factory->id, w = workshop->id, l = lab->id, d = depot->id;
    const int32_t emptySlot = 1999;

    struct Case {
        const char* name;
        uint8_t letter;
        std::vector<int32_t> units, kept;
    };
    // In the long case the first w stays because of its place, while the same number at the end is
    // dropped: the rule goes by position, not by whether a number was already kept. With f and l
    // also gone, w, h, 0, d and 1999 remain in their old order.
    const Case cases[] = {
        {"a factory second is dropped for M", 'M', {h, f}, {h}},
        {"kept for j", 'j', {h, f}, {h, f}},
        {"kept when first", 'M', {f, h}, {f, h}},
        {"workshops and labs too; depots, numbers of nothing and the first stay",
         'A',
         {w, h, f, 0, l, d, emptySlot, w},
         {w, h, 0, d, emptySlot}},
        {"a single unit", 'M', {l}, {l}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter changes the list in place, so it works on a copy of the case's units.
        std::vector<int32_t> units = c.units;
        FilterUnitList(c.letter, units);
        EXPECT_EQ(units, c.kept);
    }
    // The letters that act on these buildings themselves keep them; every other letter drops them.
    const std::string_view keeping = "789_bijwx~\x90";
    for (int32_t letter = 0; letter < 256; ++letter) {
        SCOPED_TRACE(letter);
        // The human stands first, so the exemption of the first unit covers none of the three
        // buildings and each of them is put to the rule.
        std::vector<int32_t> units = {h, f, w, l};
        FilterUnitList(static_cast<uint8_t>(letter), units);
        // The cast gives letter 144 the same char value as \x90 in the literal, whether char is
        // signed or not. Letter 0 is not found, since the view does not include the terminating
        // zero.
        const bool keeps = keeping.find(static_cast<char>(letter)) != std::string_view::npos;
        const std::vector<int32_t> kept = keeps ? std::vector<int32_t>{h, f, w, l} : std::vector<int32_t>{h};
        EXPECT_EQ(units, kept);
    }
}

// ---- Damaged texts

// Every text of the tests above: the golden ones and one of every letter.
std::vector<std::string> AllTexts() {
    std::vector<std::string> texts;
    for (const Golden& g : GoldenTexts()) texts.push_back(g.text);
    for (int32_t letter = 0; letter < 256; ++letter)
        texts.push_back(FormatCommandText(CommandOfLetter(static_cast<uint8_t>(letter))));
    return texts;
}

TEST(CommandTextDamageTest, EveryPrefixIsReadAsTheWholeTextOrDropped) {
    for (const std::string& text : AllTexts()) {
        SCOPED_TRACE(text);
        const std::optional<ParsedCommand> whole = ParseExact(text);
        // The damage tests need texts that are valid as a whole; otherwise each prefix could be
        // dropped and the loop below would prove nothing.
        ASSERT_TRUE(whole.has_value());
        // The reader reads fixed positions: once a prefix holds every field it reads, it reads what the whole
        // text reads, and so does every longer prefix.
        bool read = false;
        // A prefix can be complete without being the whole text: the place command for M is
        // already readable without its final space, as no field lies there. Length 0 is included,
        // the whole text is not.
        for (size_t length = 0; length < text.size(); ++length) {
            const std::optional<ParsedCommand> prefix = ParseExact(std::string_view(text).substr(0, length));
            if (read) {
                ASSERT_TRUE(prefix.has_value()) << "length " << length;
            }
            if (prefix) {
                read = true;
                // A prefix that is accepted must give the same command. This catches a field cut
                // in the middle being taken as a shorter number.
                ASSERT_EQ(prefix, whole) << "length " << length;
            }
        }
    }
}

TEST(CommandTextDamageTest, RandomTextsAreReadOrDroppedAndMoreBytesChangeNothing) {
    // The fixed seed makes a failure repeatable, and the index i in the message identifies the
    // text. Adding or reordering calls of below changes each text after that point.
    std::mt19937 random(90);
    // The standard fixes the output of mt19937 but not that of the library's distributions, so a
    // plain remainder gives the same texts on each platform.
    const auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    const std::string_view separators = " :,()";
    int32_t read = 0;
    for (int32_t i = 0; i < 100000; ++i) {
        // Lengths run from 0 to 255, so empty texts occur as well.
        const size_t length = below(256);
        std::string text;
        if (i % 3 == 0) {
            // Any bytes at all.
            while (text.size() < length) text += static_cast<char>(below(256));
        } else {
            // Something like a command: a tick, a mode, any letter, a small count, then digits and separators
            // with now and then any byte.
            for (int32_t k = 0; k < 6; ++k) text += static_cast<char>('0' + below(10));
            text += ">+&"[below(3)];
            text += static_cast<char>(below(256));
            // Counts run from 0 to 49, so some lists claim more than the 42 units that the writer
            // allows.
            text += world::ZeroPadWord4(static_cast<int32_t>(below(50)));
            while (text.size() < length) {
                // Six in ten characters are digits, three are separators and one is any byte.
                const uint32_t pick = below(10);
                if (pick < 6) {
                    text += static_cast<char>('0' + below(10));
                } else if (pick < 9) {
                    text += separators[below(static_cast<uint32_t>(separators.size()))];
                } else {
                    text += static_cast<char>(below(256));
                }
            }
            // The header takes 12 characters, so a length below that skips the loop above and cuts
            // the header here. For longer texts nothing changes.
            text.resize(length);
        }
        const std::optional<ParsedCommand> command = ParseExact(text);
        // A dropped text is a valid outcome; for it the test only shows that the reader came back
        // without reading outside the buffer.
        if (!command) continue;
        ++read;
        // The count comes from the text and can claim far more units than a command may hold, so
        // the reader itself has to keep the limit.
        ASSERT_LE(command->units.size(), MaxReadUnits);
        std::string longer = text;
        // One to eight bytes of any value are added. They lie behind the last field read, so a
        // change in the result would mean that the reader depends on the length or looks past its
        // fields.
        for (uint32_t k = below(8) + 1; k > 0; --k) longer += static_cast<char>(below(256));
        ASSERT_EQ(ParseExact(longer), command) << "text " << i;
    }
    // Enough of them are commands for the second check to mean something.
    EXPECT_GT(read, 20000);
}

}  // namespace
}  // namespace sim
