/*
 * Turns pieces of rules text that recur in several sections into values. Each reader takes its
 * tokens from the caller's place in the file and stops just past its own last token, so the
 * caller's keyword loop goes straight on.
 */
#include "world/rules_shared_readers.h"

#include <limits>
#include <string>

#include "platform/error.h"

namespace world {

int32_t ReadNationWord(RulesSection& section) {
    const std::string word = section.String();
    if (word == "American") return 1;
    if (word == "Arabian") return 2;
    if (word == "Russian") return 3;
    if (word == "Nature") return 0;
    throw platform::Error("unknow nation " + (core::IsEndMark(word) ? std::string() : word));
}

void ReadAttackBlock(RulesReader& reader, std::string_view owner, AttackBlock& block) {
    // A section of its own on the caller's reader: only the name in the messages changes, the
    // place in the file is shared.
    RulesSection section(reader, std::string(owner) + " ATTACK");
    block.minRange = 0;
    block.range = 0;
    block.anim[0] = 0;
    block.anim[1] = 0;
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "MINMAX_RANGE") {
            block.minRange = section.Int();
            block.range = section.Int();
        } else if (keyword == "RANGE") {
            // Leaves minRange alone, so MINMAX_RANGE 2 8 followed by RANGE 10 gives 2 and 10.
            block.range = section.Int();
        } else if (keyword == "DAMAGE") {
            for (int32_t& d : block.damage) d = section.Int();
        } else if (keyword == "EFF") {
            for (int32_t& e : block.efficiency) e = section.Int();
        } else if (keyword == "FREQUENCY") {
            for (int32_t& f : block.frequency) f = section.Int();
        } else if (keyword == "ANIM") {
            for (uint8_t& a : block.anim) a = section.Byte();
        } else if (keyword == "END_OF_ATTACK") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

tshape ReadHexList(RulesSection& section) {
    // Zero is valid and gives a shape with no entries; a negative count is a range error.
    const int32_t count = section.Int(0, std::numeric_limits<int32_t>::max());
    tshape shape;
    // The entries grow as they are read: a count the file cannot back ends at its end, with an error, before any
    // large block is taken.
    for (int32_t i = 0; i < count; ++i) {
        const int16_t x = section.Int16();
        const int16_t y = section.Int16();
        shape.entries.push_back(ShapeEntry{x, y});
    }
    return shape;
}

}  // namespace world
