/*
 * Fills DefHuman from the PEOPLE section, which nests subsections of its own. ReadPeopleSection
 * takes the labels and the sight value itself and passes the same reader down for the rest:
 * ReadClasses for CLASSES, ReadSmallSubsection for the four simpler lists. Each of them returns
 * once it has consumed its end keyword, so the outer loop goes on with the word after it. In these
 * lists a number selects the current entry and the keywords after it write there, which makes
 * their order matter, above all NATION before SYMBOLS in a class.
 */
#include "world/rules_people.h"

#include <utility>

#include "core/edition.h"
#include "core/text_sources.h"

namespace world {

namespace {

// COLORS, GENDERS, ATTRIBUTES and SKILLS: a label, entries chosen by number, each with a name (and for genders a
// symbol).
template <typename Entry, size_t N>
void ReadSmallSubsection(RulesReader& reader, const char* name, const char* labelKeyword, const char* entryKeyword,
                         const char* endKeyword, std::string& label, std::array<Entry, N>& entries, int32_t& count) {
    RulesSection section(reader, name);
    // Index 0 is left unused, so an array of N entries takes numbers 1 to N - 1; with five
    // elements that is 1 to 4.
    constexpr int32_t max = static_cast<int32_t>(N) - 1;
    count = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        Entry& entry = entries[static_cast<size_t>(current)];
        if (keyword == labelKeyword) {
            label = section.String();
        } else if (keyword == entryKeyword) {
            current = section.Int(1, max);
            if (current > count) count = current;
            entries[static_cast<size_t>(current)].name.clear();
        } else if (keyword == "NAME") {
            entry.name = section.String();
        } else if constexpr (requires { entry.symbol; }) {
            // This branch is compiled only for entries with a symbol member and swallows every
            // remaining keyword, so the end keyword has to be tested here as well as below; for
            // other entries SYMBOL is unexpected.
            if (keyword == "SYMBOL") {
                entry.symbol = section.String();
            } else if (keyword == endKeyword) {
                return;
            } else {
                section.Unexpected(keyword);
            }
        } else if (keyword == endKeyword) {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

// The defaults a CLASS keyword gives; class type, symbol flags, animation count, fall directions and attacks stay.
void ResetClassEntry(tdefclass& c) {
    c.name.clear();
    // -1 means no nation, the state in which SYMBOLS and FALL_DIRECTIONS take six values until a
    // NATION keyword comes.
    c.nation = -1;
    for (auto& byNation : c.symbols) {
        for (std::string& s : byNation) s.clear();
    }
    c.defenceBonus = 0;
    c.speedBonus = 0;
    c.sightBonus = 0;
    c.defenceBonusByte = 0;
    c.speedBonusByte = 0;
    c.sightBonusByte = 0;
    c.selX = 0;
    c.selY = -30;
    c.soundName = "none";
    c.soundCycles = false;
}

// SYMBOLS and FALL_DIRECTIONS: six values (nations 1..3, two variants each) while the class has no nation, else
// the two variants of its nation.
template <typename T, typename Read>
void ReadByNation(const tdefclass& c, std::array<std::array<T, 2>, MaxNation + 1>& values, Read read) {
    // For a class of nation 2 the two reads fill values[2][0] and values[2][1]; without a nation
    // the six go to [1][0], [1][1], [2][0] and on to [3][1], leaving row 0 alone.
    if (c.nation == -1) {
        for (int32_t n = 1; n <= MaxNation; ++n) {
            for (T& v : values[static_cast<size_t>(n)]) v = read();
        }
        return;
    }
    for (T& v : values[static_cast<size_t>(c.nation)]) v = read();
}

void ReadClasses(RulesReader& reader) {
    RulesSection section(reader, "PEOPLE CLASSES");
    ClassCount = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        tdefclass& c = DefHuman.humanClass[static_cast<size_t>(current)];
        if (keyword == "CLASS_LABEL") {
            DefHuman.classesLabel = section.String();
        } else if (keyword == "CLASS") {
            current = section.Int(1, MaxClass);
            if (current > ClassCount) ClassCount = current;
            // c still refers to the class chosen before, so the new one is indexed afresh.
            ResetClassEntry(DefHuman.humanClass[static_cast<size_t>(current)]);
        } else if (keyword == "NAME") {
            c.name = section.String();
        } else if (keyword == "CLASS_TYPE") {
            c.classType = section.Int();
        } else if (keyword == "NATION") {
            c.nation = ReadNationWord(section);
        } else if (keyword == "SYMBOLS") {
            ReadByNation(c, c.symbols, [&] { return section.String(); });
            // Every slot is gone through, including those not just read; an empty symbol counts as
            // absent without asking the pack for a file named just ".gmz".
            for (size_t n = 0; n < c.symbols.size(); ++n) {
                for (size_t v = 0; v < 2; ++v) {
                    const std::string& symbol = c.symbols[n][v];
                    c.symbolFilePresent[n][v] = !symbol.empty() && core::GamePakHasEntry(PeopleSymbolFile(symbol));
                }
            }
        } else if (keyword == "FALL_DIRECTIONS") {
            ReadByNation(c, c.fallDirections, [&] { return section.Int(); });
        } else if (keyword == "SPEED_BONUS") {
            // Two numbers follow the keyword, the byte first; swapping the reads would mix up the
            // two fields. The armour and sight bonuses do the same.
            c.speedBonusByte = section.Byte();
            c.speedBonus = section.Int();
        } else if (keyword == "ARMOR_BONUS") {
            c.defenceBonusByte = section.Byte();
            c.defenceBonus = section.Int();
        } else if (keyword == "SIGHT_BONUS") {
            c.sightBonusByte = section.Byte();
            c.sightBonus = section.Int();
        } else if (keyword == "ATTACKS") {
            // Stored as given: the ATTACK branch below neither raises nor checks it.
            c.attackCount = section.Int();
        } else if (keyword == "ANIM_COUNT") {
            c.animCount = section.Int();
        } else if (keyword == "ATTACK") {
            // Attacks are numbered from 1 in the file, so ATTACK 1 fills attacks[0]; the block is
            // read from the same reader.
            const int32_t k = section.Int(1, MaxClassAttacks);
            ReadAttackBlock(reader, "PEOPLE CLASSES", c.attacks[static_cast<size_t>(k - 1)]);
        } else if (keyword == "SEL_XY") {
            c.selX = section.Int();
            c.selY = section.Int();
        } else if (keyword == "SOUND_NAME") {
            c.soundName = section.String();
        } else if (keyword == "SOUND_CYCLE") {
            // Only 1 turns it on; any other number, 2 for example, gives false.
            c.soundCycles = section.Int() == 1;
        } else if (keyword == "END_OF_CLASSES") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace

// A symbol abc becomes people\abc.gmz, or people_small\abc.gmz in the small edition.
std::string PeopleSymbolFile(std::string_view symbol) {
    const std::string folder = core::CurrentEdition().small ? "people_small\\" : "people\\";
    return folder + std::string(symbol) + ".gmz";
}

void ReadPeopleSection(RulesReader& reader) {
    RulesSection section(reader, "PEOPLE");
    // The subsections can come in any order, and a second one of the same kind starts its count
    // again at 0 while entries it does not name stay.
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "HUMAN_LABEL") {
            DefHuman.humanLabel = section.String();
        } else if (keyword == "NAME_LABEL") {
            DefHuman.nameLabel = section.String();
        } else if (keyword == "DESCRIPTION_LABEL") {
            DefHuman.descriptionLabel = section.String();
        } else if (keyword == "SIGHT") {
            DefHuman.sight = section.Int();
        } else if (keyword == "COLORS") {
            ReadSmallSubsection(reader, "PEOPLE COLORS", "COLORS_LABEL", "COLOR", "END_OF_COLORS", DefHuman.colorsLabel,
                                DefHuman.color, HumanColorCount);
        } else if (keyword == "CLASSES") {
            ReadClasses(reader);
        } else if (keyword == "GENDERS") {
            ReadSmallSubsection(reader, "PEOPLE GENDERS", "GENDER_LABEL", "GENDER", "END_OF_GENDERS",
                                DefHuman.gendersLabel, DefHuman.gender, GenderCount);
        } else if (keyword == "ATTRIBUTES") {
            ReadSmallSubsection(reader, "PEOPLE ATTRIBUTES", "ATTRIBUTES_LABEL", "ATTRIBUTE", "END_OF_ATTRIBUTES",
                                DefHuman.attributesLabel, DefHuman.attribute, AttributeCount);
        } else if (keyword == "SKILLS") {
            ReadSmallSubsection(reader, "PEOPLE SKILLS", "SKILLS_LABEL", "SKILL", "END_OF_SKILLS", DefHuman.skillsLabel,
                                DefHuman.skill, SkillCount);
        } else if (keyword == "END_OF_PEOPLE") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
