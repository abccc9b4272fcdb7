/*
 * Reads a multiplayer map's description from a keyword text into one shared object, and lists the
 * maps and variants that have such a text. Loading clears the object, checks the map text against
 * the listed folders and variants, builds the file name, reads the bytes and hands them to the
 * keyword loop. That loop fills the object and also returns where the option controls go and what
 * their defaults are. Numbers used as array indexes are range-checked as they are read, and an
 * unknown top-level keyword ends the reading with an exception.
 */
#include "net/map_description.h"

#include <algorithm>

#include "core/data_setup.h"
#include "core/file_list.h"
#include "core/pak.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "core/wide_reader.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "world/character_names.h"

namespace net {

// Clearing and reading both write this one object, so values taken from it hold only until the
// next map is loaded.
MapDescription CurrentMapDescription;

namespace {

constexpr std::string_view MapsFolder = "missions\\_multiplayer";
constexpr std::string_view DescriptionMask = "MultiDesc*.wri";
constexpr size_t VariantStart = 9;  // the length of "MultiDesc"
constexpr char HiddenMapMark = '^';

// The options panel's rule: a label 21 high and 2 below it its control, 10 below that the next label; a new column
// once y has passed the panel's height less 50.
constexpr int32_t OptionLabelHeight = 21;
constexpr int32_t OptionLabelGap = 2;
constexpr int32_t OptionControlGap = 10;
constexpr int32_t OptionColumnMargin = 50;

[[noreturn]] void RangeError() {
    throw MapDescriptionError("Range check error");
}

// Both bounds are allowed values. Callers use the result as an array index, so the check has to
// come before that use.
int32_t ReadInRange(core::TUniSoubor& file, int32_t low, int32_t high) {
    const int32_t value = core::ReadWideInt(file);
    if (value < low || value > high) RangeError();
    return value;
}

// The next token must be `word`, letter case aside.
void ExpectWord(core::TUniSoubor& file, std::u16string_view word) {
    const std::u16string token = core::ReadWideToken(file);
    if (core::WideUpperCase(token) != core::WideUpperCase(word)) {
        platform::RaiseAssertion(
            "Expected '" + platform::Utf16ToUtf8(word) + "', but found '" + platform::Utf16ToUtf8(token) + "'",
            __FILE__, __LINE__);
    }
}

// The tokens of a DESCRIPTION or RULES block, each after one blank, up to the end word (matched exactly).
std::u16string ReadBlock(core::TUniSoubor& file, std::u16string_view endWord) {
    std::u16string text;
    for (;;) {
        const std::u16string token = core::ReadWideToken(file);
        // The text ended inside the block, so the end word can no longer come.
        if (core::IsEndMark(token)) {
            platform::RaiseAssertion("Missing " + platform::Utf16ToUtf8(endWord), __FILE__, __LINE__);
        }
        if (token == endWord) return text;
        text += u' ';
        text += token;
    }
}

// A list's entry count: no more entries than the rest of the text has characters, as each takes at least one.
int32_t ReadEntryCount(core::TUniSoubor& file) {
    const int32_t count = core::ReadWideInt(file);
    // The inner min keeps the subtraction from wrapping when the position lies past the end. With
    // 100 characters and position 90, a count of up to 10 passes. The check runs before ReadTokens
    // reserves memory, so a huge count in the file cannot ask for a huge buffer.
    if (count < 0 || static_cast<size_t>(count) > file.text.size() - std::min(file.position, file.text.size())) {
        RangeError();
    }
    return count;
}

// The count must not be negative, since the cast for reserve would turn it into an enormous size;
// ReadEntryCount sees to that.
std::vector<std::u16string> ReadTokens(core::TUniSoubor& file, int32_t count) {
    std::vector<std::u16string> tokens;
    tokens.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) tokens.push_back(core::ReadWideToken(file));
    return tokens;
}

// Each known letter sets one bit, in either case: "UR" gives the bits of nations 1 and 3. Repeated
// letters change nothing and other characters are passed over, so a word without a known letter
// gives 0, which marks a position as not in use.
NationSet NationsOf(std::u16string_view letters) {
    NationSet nations = 0;
    for (char16_t c : letters) {
        if (c == u'U' || c == u'u') nations |= NationBit(1);
        if (c == u'A' || c == u'a') nations |= NationBit(2);
        if (c == u'R' || c == u'r') nations |= NationBit(3);
    }
    return nations;
}

void ReadTeamsDefinition(core::TUniSoubor& file, MapDescription& d) {
    // The team that the following PLAYERS and POSITION lines belong to. Before the first TEAM line
    // that is entry 0.
    int32_t current = 0;
    for (;;) {
        const std::u16string token = core::ReadWideToken(file);
        if (core::IsEndMark(token)) platform::RaiseAssertion("Missing END_TEAMS_DEFINITION", __FILE__, __LINE__);
        const std::u16string word = core::WideUpperCase(token);
        if (word == u"END_TEAMS_DEFINITION") return;
        if (word == u"TEAM") {
            // Tested before counting, so at most MapTeamLast + 1 TEAM lines are accepted. Lines
            // are counted here, not different team numbers.
            if (d.teamDefCount > MapTeamLast) {
                platform::RaiseAssertion("Prekrocen pocet tymu na mape !", __FILE__, __LINE__);
            }
            current = ReadInRange(file, 0, MapTeamLast);
            MapTeamDef& team = d.mapTeams[current];
            team.name = core::ReadWideToken(file);
            team.positionCount = 0;
            ++d.teamDefCount;
        } else if (word == u"PLAYERS") {
            d.mapTeams[current].minimum = core::ReadWideInt(file);
            d.mapTeams[current].maximum = core::ReadWideInt(file);
        } else if (word == u"TEAMS") {
            // Entry 0 holds the limits of the TEAMS line in the same two fields that the other
            // teams use for their PLAYERS line.
            d.mapTeams[0].minimum = core::ReadWideInt(file);
            d.mapTeams[0].maximum = core::ReadWideInt(file);
        } else if (word == u"POSITION") {
            const int32_t k = ReadInRange(file, 1, MapPositionLast);
            MapPosition& position = d.mapPositions[k];
            // An empty name means the position has not been seen yet, so this test must come
            // before the name is stored below. A named position 3 listed under teams 1 and 2 adds
            // one to positionCount but two to positionLineCount.
            if (position.name.empty()) ++d.positionCount;
            MapTeamDef& team = d.mapTeams[current];
            team.member[k] = 1;
            ++team.positionCount;
            ++d.positionLineCount;
            position.name = core::ReadWideToken(file);
            // The name and nations belong to the position, not to the team, so when several teams
            // list it the last line read decides both.
            position.nations = NationsOf(core::ReadWideToken(file));
            position.inUse = position.nations != 0 ? 1 : 0;
        }
    }
}

// The reading's cursor over the options panel.
class OptionPlacer {
public:
    // A column is a third of the panel less the left margin twice: a panel 600 wide with left 10
    // gives steps of 180.
    explicit OptionPlacer(const MapOptionLayout& layout)
        : layout_(layout), x_(layout.left), y_(layout.top), columnWidth_(layout.panelWidth / 3 - 2 * layout.left) {}

    // Before each keyword: past the panel's foot, the next column.
    void NextKeyword() {
        // For a panel 400 high the column changes once y is above 350. The test comes before a
        // keyword, so a label and its control are not split between two columns.
        if (y_ > layout_.panelHeight - OptionColumnMargin) {
            y_ = layout_.top;
            x_ += columnWidth_;
        }
    }
    // With y at 100 the label stands at 100 and its control at 123. A control height of 20 then
    // puts the next label at 153. The control's y stays 0 until PlaceControl sets it, so the two
    // calls go in pairs, label first.
    MapOptionPlacement PlaceLabel(int32_t index) {
        MapOptionPlacement placed{index, x_, y_, 0};
        y_ += OptionLabelHeight + OptionLabelGap;
        return placed;
    }
    void PlaceControl(MapOptionPlacement& placed) {
        placed.controlY = y_;
        y_ += layout_.controlHeight + OptionControlGap;
    }

private:
    MapOptionLayout layout_;
    int32_t x_;
    int32_t y_;
    int32_t columnWidth_;
};

std::vector<std::u16string> FolderNames(const core::TFileList& list) {
    std::vector<std::u16string> names;
    for (size_t i = 0; i < list.Count(); ++i) names.push_back(platform::Utf8ToUtf16(list.Get(i).name));
    return names;
}

std::vector<std::u16string> MapFolders(core::TPak& pak) {
    std::vector<std::u16string> maps;
    for (std::u16string& name : FolderNames(core::ListPakFiles(pak, MapsFolder, "", "*"))) {
        // The empty test guards the look at the first character. Folders that begin with '^' are
        // left out, and since loading checks against this list too, they cannot be loaded by name
        // either.
        if (!name.empty() && name[0] != HiddenMapMark) maps.push_back(std::move(name));
    }
    return maps;
}

// None for a folder name that could leave the maps' folder.
std::vector<std::u16string> VariantsOf(core::TPak& pak, std::u16string_view folder) {
    const std::string name = platform::Utf16ToUtf8(folder);
    std::vector<std::u16string> variants;
    if (!platform::IsSafeDataName(name) || name.find_first_of("\\/") != std::string::npos) return variants;
    const std::string path = std::string(MapsFolder) + "\\" + name;
    for (const std::u16string& file : FolderNames(core::ListPakFiles(pak, path, DescriptionMask))) {
        // "MultiDesc2.wri" gives the variant "2" and "MultiDesc.wri" the empty variant. Without a
        // dot rfind returns npos, and the min then takes the whole name.
        const std::u16string stem = file.substr(0, std::min(file.size(), file.rfind(u'.')));
        variants.push_back(stem.size() > VariantStart ? stem.substr(VariantStart) : std::u16string());
    }
    return variants;
}

// Compares with letter case folded, so a map text that differs from the listed name only in case
// is still found. An empty name matches only a listed empty variant.
bool HoldsFolded(const std::vector<std::u16string>& names, std::u16string_view name) {
    const std::string wanted = platform::Utf16ToUtf8(name);
    return std::any_of(names.begin(), names.end(), [&wanted](const std::u16string& listed) {
        return platform::EqualsFolded(platform::Utf16ToUtf8(listed), wanted);
    });
}

}  // namespace

// Resets the counts, teams and positions. The name, the texts, the player limits and the options
// keep their old values until a reading replaces them.
void ClearMapDescription() {
    MapDescription& d = CurrentMapDescription;
    d.highestOption = 0;
    d.gameType = 0;
    d.randomNations = 0;
    d.teamDefCount = 0;
    d.positionCount = 0;
    for (MapTeamDef& team : d.mapTeams) team = MapTeamDef();
    for (MapPosition& position : d.mapPositions) position = MapPosition();
    d.mapTeams[0].name = core::GetText(NoTeamText);
}

// Each round reads one keyword and then exactly the tokens that belong to it, so that the next
// token is a keyword again. An exception on the way leaves CurrentMapDescription partly filled.
MapDescriptionReading ReadMapDescription(const std::vector<uint8_t>& bytes, const MapOptionLayout& layout) {
    ClearMapDescription();
    MapDescription& d = CurrentMapDescription;
    d.positionLineCount = 0;
    core::TUniSoubor file;
    core::OpenWideTextData(file, bytes);
    MapDescriptionReading reading;
    OptionPlacer placer(layout);
    // The index of the last option read, carried over the keywords that are not options. It starts
    // at 0, so highestOption is 0 even for a text without options.
    int32_t lastIndex = 0;
    for (;;) {
        const std::u16string token = core::ReadWideToken(file);
        if (core::IsEndMark(token)) break;
        placer.NextKeyword();
        const std::u16string word = core::WideUpperCase(token);
        if (word == u"NAME") {
            d.name = core::ReadWideToken(file);
        } else if (word == u"DESCRIPTION") {
            d.description = ReadBlock(file, u"END_OF_DESCRIPTION");
        } else if (word == u"RULES") {
            d.rules = ReadBlock(file, u"END_OF_RULES");
        } else if (word == u"PLAYERS_MIN") {
            d.playersMin = core::ReadWideInt(file);
        } else if (word == u"PLAYERS_MAX") {
            d.playersMax = core::ReadWideInt(file);
        } else if (word == u"NUMBER_OF_TEAMS_MIN") {
            d.teamsMin = core::ReadWideInt(file);
        } else if (word == u"NUMBER_OF_TEAMS_MAX") {
            d.teamsMax = core::ReadWideInt(file);
        } else if (word == u"SIDES_PER_TEAM_MIN") {
            d.sidesPerTeamMin = core::ReadWideInt(file);
        } else if (word == u"SIDES_PER_TEAM_MAX") {
            d.sidesPerTeamMax = core::ReadWideInt(file);
        } else if (word == u"PLAYERS_PER_SIDE_MIN") {
            d.playersPerSideMin = core::ReadWideInt(file);
        } else if (word == u"PLAYERS_PER_SIDE_MAX") {
            d.playersPerSideMax = core::ReadWideInt(file);
        } else if (word == u"SHARED_VISION_DEFAULT") {
            d.sharedVisionDefault = core::ReadWideBool(file) ? 1 : 0;
        } else if (word == u"SHARED_VISION_CHANGEABLE") {
            d.sharedVisionChangeable = core::ReadWideBool(file) ? 1 : 0;
        } else if (word == u"RANDOMNATIONS") {
            d.randomNations = 1;
        } else if (word == u"NUMEDIT") {
            // Its index is held to the options' range too, so HighestOption never names an option that is not.
            lastIndex = ReadInRange(file, 0, MapOptionCount - 1);
            // A NUMEDIT entry is read to its end but its values are dropped: it stores no option,
            // takes no place on the panel and gives no default. The tokens must still be consumed,
            // or they would be taken for keywords.
            core::ReadWideToken(file);
            for (std::u16string_view fixed : {u"min", u"max", u"default"}) {
                ExpectWord(file, fixed);
                core::ReadWideInt(file);
            }
            core::ReadWideToken(file);
        } else if (word == u"CHECKBOX") {
            // The range check comes before the index reaches the options array.
            const int32_t index = lastIndex = ReadInRange(file, 0, MapOptionCount - 1);
            MapOption& option = d.options[static_cast<size_t>(index)];
            option.kind = MapOptionKind::CheckBox;
            option.caption = core::ReadWideToken(file);
            MapOptionPlacement placed = placer.PlaceLabel(index);
            placer.PlaceControl(placed);
            // The entries hold the on text first, while the file gives the off text before the on
            // text further down.
            option.entries = {core::GetText(CheckBoxOnText), core::GetText(CheckBoxOffText)};
            option.hints.clear();
            ExpectWord(file, u"default");
            option.value = core::ReadWideBool(file) ? 1 : 0;
            option.offText = core::ReadWideToken(file);
            option.onText = core::ReadWideToken(file);
            reading.placements.push_back(placed);
            reading.defaults.emplace_back(index, option.value);
        } else if (word == u"LISTBOX") {
            const int32_t index = lastIndex = ReadInRange(file, 0, MapOptionCount - 1);
            MapOption& option = d.options[static_cast<size_t>(index)];
            option.kind = MapOptionKind::ListBox;
            option.caption = core::ReadWideToken(file);
            MapOptionPlacement placed = placer.PlaceLabel(index);
            ExpectWord(file, u"count");
            const int32_t count = ReadEntryCount(file);
            placer.PlaceControl(placed);
            ExpectWord(file, u"items");
            // The entries and the hints are read with the same count, so hint i belongs to entry
            // i.
            option.entries = ReadTokens(file, count);
            ExpectWord(file, u"default");
            option.value = core::ReadWideInt(file);
            option.hints = ReadTokens(file, count);
            // Placements and defaults grow together, one of each per CHECKBOX or LISTBOX, in file
            // order.
            reading.placements.push_back(placed);
            reading.defaults.emplace_back(index, option.value);
        } else if (word == u"TEAMS") {
            // Accepted at the top level, and nothing more.
        } else if (word == u"GAMETYPE") {
            d.gameType = core::ReadWideInt(file);
        } else if (word == u"TEAMS_DEFINITION") {
            ReadTeamsDefinition(file, d);
        } else {
            throw MapDescriptionError("Unexpected identifier in MultiDesc: \"" + platform::Utf16ToUtf8(token) + "\"");
        }
        // The maximum is kept because indexes may come in any order: option 4 followed by option 2
        // leaves 4.
        d.highestOption = std::max(d.highestOption, lastIndex);
    }
    // Replaces the name ClearMapDescription took from the text table, and also one that a TEAM 0
    // line may have set. It has to stay after the loop for that reason.
    d.mapTeams[0].name.assign(1, u'?');
    return reading;
}

std::vector<std::u16string> ListMultiplayerMaps(core::TPak& pak) {
    std::vector<std::u16string> maps = MapFolders(pak);
    // The assertion is made here and not in MapFolders, so that LoadMapDescription can search an
    // empty list and simply return nothing.
    TREV_ASSERT(!maps.empty(), "No multiplayer maps. How do you want to play?");
    return maps;
}

std::vector<std::u16string> ListMultiplayerMaps() {
    return ListMultiplayerMaps(core::GamePak());
}

std::vector<std::u16string> ListMapVariants(core::TPak& pak, std::u16string_view folder) {
    std::vector<std::u16string> variants = VariantsOf(pak, folder);
    // A folder name that VariantsOf refuses also gives an empty list and ends here.
    TREV_ASSERT(!variants.empty(), "Multiplayer: Missing map WRI !");
    return variants;
}

std::vector<std::u16string> ListMapVariants(std::u16string_view folder) {
    return ListMapVariants(core::GamePak(), folder);
}

std::u16string FirstMapVariant(core::TPak& pak, std::u16string_view folder) {
    // front() needs an entry, which the assertion in ListMapVariants stands for.
    return ListMapVariants(pak, folder).front();
}

std::u16string FirstMapVariant(std::u16string_view folder) {
    return FirstMapVariant(core::GamePak(), folder);
}

// Splits at the last backslash: "Island\2" gives "Island" and "2", while "Island" alone gives an
// empty variant.
std::pair<std::u16string, std::u16string> SplitMapName(std::u16string_view mapText) {
    const size_t split = mapText.rfind(u'\\');
    if (split == std::u16string_view::npos) return {std::u16string(mapText), std::u16string()};
    return {std::u16string(mapText.substr(0, split)), std::u16string(mapText.substr(split + 1))};
}

// "Island" first becomes "Island\" and leads to Missions\_multiplayer\Island\MultiDesc.wri;
// "Island\2" leads to MultiDesc2.wri in the same folder. The map text is not checked here, so a
// caller with a text from outside must do that first.
std::string MapDescriptionFile(std::u16string_view mapText) {
    std::string text = platform::Utf16ToUtf8(mapText);
    if (text.find('\\') == std::string::npos) text += '\\';
    const size_t split = text.rfind('\\');
    return core::LocalizeGamePakName("Missions\\_multiplayer\\" + text.substr(0, split + 1) + "MultiDesc" +
                                     text.substr(split + 1) + ".wri");
}

std::optional<MapDescriptionReading> LoadMapDescription(core::TPak& pak, std::u16string_view mapText,
                                                        const MapOptionLayout& layout) {
    // Cleared before the checks, so a refused or unreadable map does not leave the teams and
    // positions of the previous one behind.
    ClearMapDescription();
    // The map text comes from the host: only a listed map's listed variant names a file.
    const auto [folder, variant] = SplitMapName(mapText);
    // The variants are looked up only once the folder is known to be a listed one.
    if (!HoldsFolded(MapFolders(pak), folder) || !HoldsFolded(VariantsOf(pak, folder), variant)) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = pak.ReadFileBuffer(MapDescriptionFile(mapText));
    // A file that cannot be read gives no reading, like an unknown map. A file with bad content is
    // different: ReadMapDescription throws.
    if (!bytes) return std::nullopt;
    return ReadMapDescription(*bytes, layout);
}

std::optional<MapDescriptionReading> LoadMapDescription(std::u16string_view mapText, const MapOptionLayout& layout) {
    return LoadMapDescription(core::GamePak(), mapText, layout);
}

void LoadMultiDescTexts() {
    world::MultiDescTexts.LoadFromFile(core::LocalizeGamePakName("Texts\\MultiDesc.wri"));
}

}  // namespace net
