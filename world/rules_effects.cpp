/*
 * Reads four rules sections into fixed tables whose slot 0 stays unused. Each reader loops over
 * keywords and returns at its own end keyword. Explosions, voices and music tracks are numbered in
 * the order they appear, with the next number checked against the table size before it becomes an
 * index. Exclamations carry explicit numbers, and their items are placed by a current record,
 * group and item.
 */
#include "world/rules_effects.h"

namespace world {

void ReadExplosionsSection(RulesReader& reader) {
    RulesSection section(reader, "EXPLOSIONS");
    ExplosionCount = 0;
    // A value before the first NAME has no explosion to go to.
    auto current = [&]() -> tdefexplosion& {
        if (ExplosionCount < 1) section.OutOfRange(ExplosionCount, 1, MaxExplosion);
        return DefExplosions[static_cast<size_t>(ExplosionCount)];
    };
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "NAME") {
            if (ExplosionCount + 1 > MaxExplosion) section.OutOfRange(ExplosionCount + 1, 1, MaxExplosion);
            ++ExplosionCount;
            current().name = section.String();
        } else if (keyword == "SPEED") {
            // Called before the value is read, so that a SPEED with no NAME before it is reported
            // as such, whatever follows it.
            tdefexplosion& e = current();
            e.speed = section.Int();
        } else if (keyword == "SOUND") {
            tdefexplosion& e = current();
            e.sound = section.String();
        } else if (keyword == "TYPE") {
            tdefexplosion& e = current();
            const int32_t k = section.Int();
            // A second TYPE for the same explosion replaces the first list and does not add to it.
            e.type = {};
            // The count comes first, then that many type numbers: 3 1 4 13 sets indices 0, 3 and
            // 12. A count of 0 leaves no type set, and a repeated number changes nothing.
            for (int32_t i = 0; i < k; ++i) e.type[static_cast<size_t>(section.Int(1, MaxExplosionType) - 1)] = true;
        } else if (keyword == "END_OF_EXPLOSIONS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

// EXCL picks the record, PROB the group within it, and ITEM fills the next place in that group.
// EXCL does not touch group or item, so each record needs its own PROB before its items.
void ReadExclamationsSection(RulesReader& reader) {
    RulesSection section(reader, "EXCLAMATIONS");
    int32_t current = 1;
    int32_t group = 1;
    int32_t item = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        ExclamationRecord& e = Exclamations[static_cast<size_t>(current)];
        if (keyword == "EXCL") {
            current = section.Int(1, MaxExclamation);
        } else if (keyword == "NAME") {
            // Taking the part from position 0 is valid for an empty string too, which stays empty.
            e.code = section.String().substr(0, 2);
        } else if (keyword == "LOG") {
            e.log = section.Int() != 0;
        } else if (keyword == "DISPLAY") {
            e.display = section.Int() != 0;
        } else if (keyword == "ENEMY") {
            e.enemy = section.Int() != 0;
        } else if (keyword == "FADE") {
            e.fade = section.Int() != 0;
        } else if (keyword == "HINT") {
            e.hint = section.Int() != 0;
        } else if (keyword == "PROB") {
            group = section.Int(1, MaxExclamationGroup);
            // Each group fills from its start: after PROB 2, the first two ITEMs go to [1][0] and
            // [1][1].
            item = 1;
            ++e.groupCount;
        } else if (keyword == "ITEM") {
            const uint8_t voice = section.Byte();
            const int8_t link = section.SignedByte();
            // item already stands one past the last stored place, so the 36th ITEM of a group is
            // reported here before it is stored.
            if (item > MaxExclamationItem) section.OutOfRange(item, 1, MaxExclamationItem);
            e.items[static_cast<size_t>(group - 1)][static_cast<size_t>(item - 1)] = ExclamationItem{voice, link};
            ++item;
        } else if (keyword == "END_OF_EXCLAMATIONS") {
            ExclamationCount = current - 1;
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

// Counts locally and sets VoiceCount only at the end keyword, so an exception on the way leaves
// the former count, although slots may already hold new entries.
void ReadVoicesSection(RulesReader& reader) {
    RulesSection section(reader, "VOICES");
    int32_t count = 0;
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "ITEM") {
            const uint8_t number = section.Byte();
            const std::string name = section.String();
            if (count + 1 > MaxVoice) section.OutOfRange(count + 1, 1, MaxVoice);
            ++count;
            VoiceItems[static_cast<size_t>(count)] = VoiceItem{number, name.substr(0, 255)};
        } else if (keyword == "END_OF_VOICES") {
            VoiceCount = count;
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

void ReadMusicSection(RulesReader& reader) {
    RulesSection section(reader, "MUSIC");
    MusicCount = 0;
    // The pair counts are only ever raised below, so without this a second load would add to the
    // first.
    MusicCategoryCount = {};
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "WAV") {
            const int8_t a = section.SignedByte();
            const int8_t b = section.SignedByte();
            const std::string name = section.String();
            if (MusicCount + 1 > MaxMusic) section.OutOfRange(MusicCount + 1, 1, MaxMusic);
            ++MusicCount;
            DefMusic[static_cast<size_t>(MusicCount)] = tdefmusic{a, b, name};
            // The values come from signed bytes and may be negative, so both ends are tested
            // before they serve as indices; 0 to 5 are accepted.
            if (a < 0 || a >= MusicCategories) section.OutOfRange(a, 0, MusicCategories - 1);
            if (b < 0 || b >= MusicCategories) section.OutOfRange(b, 0, MusicCategories - 1);
            // A track with the values 2 and 0 raises [2][0]; the order of the pair matters.
            ++MusicCategoryCount[static_cast<size_t>(a)][static_cast<size_t>(b)];
        } else if (keyword == "END_OF_MUSIC") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
