// The multiplayer maps: the folders below "missions\_multiplayer" of the game pack, the variants of each (its
// "MultiDesc" + variant + ".wri" files), and the reading of one variant's description into the one global
// CurrentMapDescription: its name, texts, game type, limits, the options the lobby offers and the teams and start
// positions with their nations.
//
// The lobby names a map by its map text, folder + "\" + variant. A map text comes from the host, so it is read only
// when its folder is a listed map and its variant one of that folder's; any other text reads nothing, as a missing
// file does. The reading also answers where the lobby places each option's label and control and which option
// defaults it queues (lobby field 11); the controls themselves are the lobby's. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "world/object_records.h"

namespace core {
class TPak;
}

namespace net {

// An unknown keyword ("Unexpected identifier in MultiDesc: \"...\"") or a value outside its range
// ("Range check error"). The missing end words, the fixed words and the tenth team are assertions (AssertionError).
class MapDescriptionError : public platform::Error {
public:
    using Error::Error;
};

inline constexpr int32_t MapOptionCount = 30;  // options 0..29
inline constexpr int32_t MapTeamLast = 8;      // teams 0..8; 0 holds the players without a team
inline constexpr int32_t MapPositionLast = 8;  // positions 1..8
// The two entries of a check-box option's list: entry 0 means on, entry 1 off.
inline constexpr int32_t CheckBoxOnText = 483;
inline constexpr int32_t CheckBoxOffText = 484;
// Team entry 0's name while a file is read; after the reading it is "?".
inline constexpr int32_t NoTeamText = 843;

enum class MapOptionKind : uint8_t { None, CheckBox, ListBox };

struct MapOption {
    int32_t value = 0;       // the default the file gives
    std::u16string offText;  // a check box's status texts for the values 0 and 1
    std::u16string onText;
    std::u16string spare1;  // never filled
    std::u16string spare2;
    // What the lobby builds the option's control from: a check box's entries are texts 483 and 484, a list's its
    // items, each with its hint (a check box has none).
    MapOptionKind kind = MapOptionKind::None;
    std::u16string caption;
    std::vector<std::u16string> entries;
    std::vector<std::u16string> hints;
};

struct MapTeamDef {
    std::u16string name;   // empty: not defined
    int32_t minimum = -1;  // -1: no bound
    int32_t maximum = -1;
    world::IndexedArray<uint8_t, 1, MapPositionLast> member;  // 1 when that position belongs to the team
    int32_t positionCount = 0;                                // POSITION lines given for this team
};

// Nations as bits 1..3 of the set: 1 (U), 2 (A), 3 (R).
using NationSet = uint32_t;
inline constexpr NationSet NationBit(int32_t nation) {
    return NationSet{1} << nation;
}

struct MapPosition {
    uint8_t inUse = 0;  // its nation set is not empty
    std::u16string name;
    NationSet nations = 0;
};

struct MapDescription {
    int32_t gameType = 0;
    std::u16string name;
    std::u16string description;
    std::u16string rules;
    uint8_t randomNations = 0;
    int32_t playersMin = 0;
    int32_t playersMax = 0;
    int32_t spare = 0;
    int32_t teamsMin = 0;
    int32_t teamsMax = 0;
    int32_t sidesPerTeamMin = 0;
    int32_t sidesPerTeamMax = 0;
    int32_t playersPerSideMin = 0;
    int32_t playersPerSideMax = 0;
    uint8_t sharedVisionDefault = 0;
    uint8_t sharedVisionChangeable = 0;
    int32_t highestOption = 0;
    // A reading fills the options it meets and leaves the others as they were: the options of the current map are
    // those its reading placed.
    std::array<MapOption, MapOptionCount> options;
    int32_t positionLineCount = 0;
    int32_t teamDefCount = 0;
    world::IndexedArray<MapTeamDef, 0, MapTeamLast> mapTeams;
    int32_t positionCount = 0;
    world::IndexedArray<MapPosition, 1, MapPositionLast> mapPositions;
};

// The description of the current map, replaced by every reading.
extern MapDescription CurrentMapDescription;

// Where the options go in the options panel: the template element "Servers" / "hint1" gives the first column's left
// and the top of every column; the panel's size and the height of one option control.
struct MapOptionLayout {
    int32_t left = 0;
    int32_t top = 0;
    int32_t panelWidth = 0;
    int32_t panelHeight = 0;
    int32_t controlHeight = 0;
};

// One option as the reading placed it: its label at (x, labelY), its control at (x, controlY).
struct MapOptionPlacement {
    int32_t index = 0;
    int32_t x = 0;
    int32_t labelY = 0;
    int32_t controlY = 0;
};

// What a reading gives the lobby besides the description: the options in the order read, each placed, and the
// defaults to queue as lobby field 11 (value: the option's index, second value: its default), in the same order.
struct MapDescriptionReading {
    std::vector<MapOptionPlacement> placements;
    std::vector<std::pair<int32_t, int32_t>> defaults;
};

// The clearing before every reading: game type, the nation flag, HighestOption and the counts 0; every team without
// name, members and bounds (-1), every position unused, unnamed and without nations; team entry 0 named text 843.
// Name, Description, Rules, the limits and the options stay as they were.
void ClearMapDescription();

// Clears, then reads the bytes of a description file (UTF-16 with its 2-byte mark) into CurrentMapDescription; at the
// end team entry 0 is named "?". Raises on the faults of the file as the header above says, a bad number or a boolean
// that is not TRUE or FALSE as the wide reader does.
MapDescriptionReading ReadMapDescription(const std::vector<uint8_t>& bytes, const MapOptionLayout& layout);

// The maps: the folders of "missions\_multiplayer" of the pack (from a pack file in the directory's order, case
// aside), without those whose name begins with "^". None raises the assertion "No multiplayer maps. How do you want
// to play?".
std::vector<std::u16string> ListMultiplayerMaps(core::TPak& pak);
std::vector<std::u16string> ListMultiplayerMaps();  // of the game pack
// A map folder's variants: of its files "MultiDesc*.wri" in the pack's order, each name without its extension from
// its 10th character on ("" for "MultiDesc.wri"). None raises the assertion "Multiplayer: Missing map WRI !".
std::vector<std::u16string> ListMapVariants(core::TPak& pak, std::u16string_view folder);
std::vector<std::u16string> ListMapVariants(std::u16string_view folder);
// The variant of the folder's first description file.
std::u16string FirstMapVariant(core::TPak& pak, std::u16string_view folder);
std::u16string FirstMapVariant(std::u16string_view folder);

// The folder (the text before the last backslash) and the variant (the text after it). A text without a backslash
// is a folder, as the reading takes it: "Crossing" gives ("Crossing", "").
std::pair<std::u16string, std::u16string> SplitMapName(std::u16string_view mapText);

// The pack name of a map text's description: a backslash appended when the text holds none, then
// "Missions\_multiplayer\" + the folder path with its backslash + "MultiDesc" + variant + ".wri", in the game pack's
// localised form.
std::string MapDescriptionFile(std::u16string_view mapText);

// The lobby's reading of the map text's description: clears CurrentMapDescription, and when the map text's folder is a
// map of the pack and its variant one of that folder's, and the pack holds the file, reads it. Nothing (and the
// description left cleared) for any other map text and for a missing file: then no set-up follows.
std::optional<MapDescriptionReading> LoadMapDescription(core::TPak& pak, std::u16string_view mapText,
                                                        const MapOptionLayout& layout);
std::optional<MapDescriptionReading> LoadMapDescription(std::u16string_view mapText, const MapOptionLayout& layout);

// Loads the shown names of the map folders and variants, "Texts\MultiDesc.wri" in the game pack's localised form,
// into world::MultiDescTexts; the lobby's creation calls it.
void LoadMultiDescTexts();

}  // namespace net
