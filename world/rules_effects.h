// Rules sections EXPLOSIONS, EXCLAMATIONS, VOICES and MUSIC: the kinds of explosion, the units' spoken reactions
// with their groups of alternative voice items, the voice items themselves and the music tracks by category.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/rules_reader.h"

namespace world {

inline constexpr int32_t MaxExplosion = 50;
inline constexpr int32_t MaxExplosionType = 13;
inline constexpr int32_t MaxExclamation = 60;
inline constexpr int32_t MaxExclamationGroup = 3;
inline constexpr int32_t MaxExclamationItem = 35;
inline constexpr int32_t MaxVoice = 35;
inline constexpr int32_t MaxMusic = 60;
inline constexpr int32_t MusicCategories = 6;

struct tdefexplosion {
    std::string name;
    int32_t speed = 0;
    std::string sound;
    std::array<bool, MaxExplosionType> type{};  // type t at index t - 1
};

// One alternative of a group: a voice item and another exclamation said after it (0 none).
struct ExclamationItem {
    uint8_t voice = 0;
    int8_t link = 0;
};

struct ExclamationRecord {
    std::string code;  // at most 2 characters
    bool log = false;
    bool display = false;
    bool enemy = false;
    bool fade = false;
    bool hint = false;
    // Group g, item i at [g - 1][i - 1].
    std::array<std::array<ExclamationItem, MaxExclamationItem>, MaxExclamationGroup> items{};
    uint8_t groupCount = 0;
};

struct VoiceItem {
    uint8_t number = 0;
    std::string name;  // at most 255 characters
};

struct tdefmusic {
    int8_t a = 0;
    int8_t b = 0;
    std::string name;
};

// Entry n of each table at index n.
inline std::array<tdefexplosion, MaxExplosion + 1> DefExplosions;
inline int32_t ExplosionCount = 0;
inline std::array<ExclamationRecord, MaxExclamation + 1> Exclamations;
// The number of the last EXCL read, minus one.
inline int32_t ExclamationCount = 0;
inline std::array<VoiceItem, MaxVoice + 1> VoiceItems;
inline int32_t VoiceCount = 0;
inline std::array<tdefmusic, MaxMusic + 1> DefMusic;
inline int16_t MusicCount = 0;
// The number of tracks of each category pair (a, b).
inline std::array<std::array<int16_t, MusicCategories>, MusicCategories> MusicCategoryCount{};

// Each reads its section after the keyword, up to END_OF_ + the keyword.
void ReadExplosionsSection(RulesReader& reader);
void ReadExclamationsSection(RulesReader& reader);
void ReadVoicesSection(RulesReader& reader);
void ReadMusicSection(RulesReader& reader);

}  // namespace world
