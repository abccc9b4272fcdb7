/*
 * Brings a mission from its name to a playable state. The first stage walks the description word
 * by word, filling shared globals and loading the map on the way, then loads texts and sounds; the
 * second does colours, palettes and scripts, and stands apart because a loaded saved game runs it
 * too. Errors leave as exceptions, so the steps behind a failed one do not run. One speech pack
 * name is remembered between missions, and linking and unlinking go through one replaceable hook.
 */
#include "gameflow/mission_start.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "core/data_setup.h"
#include "core/keyword_reader.h"
#include "core/pak_link.h"
#include "core/path_services.h"
#include "core/text_sources.h"
#include "core/unicode_string_list.h"
#include "engine/color_profile.h"
#include "engine/sound_system.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_file.h"
#include "platform/text.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/mission_result.h"
#include "script/mission_texts.h"
#include "simulation/world_tick.h"
#include "world/common_hints.h"
#include "world/game_state.h"

namespace flow {

bool QuickRestartAvailable = false;
bool MissionLoaded = false;
std::string MissionAuthor;
std::string MissionTextName;
std::string StoreInputName;
std::string StoreOutputName;
bool StoreFilesEnabled = false;
std::string MissionSpeechPack;

namespace {

constexpr int32_t PalettesReadyStatus = 421;
constexpr int32_t GrassPalettesReadyStatus = 422;
// The environment sounds of every mission are those of this map.
constexpr std::string_view MissionEnvSoundMap = "Am05cont";
// What the errors of a description name as their source.
constexpr std::string_view DescriptionSourceName = "description";

// The data packs and the sound unit are tested apart, so a program running just one of them still
// gets its half.
void LinkSpeechPackDefault(const std::string& name, bool link) {
    if (core::DataPaksOpen()) {
        if (link) {
            core::AddPakFile(core::GamePak(), name);
        } else {
            core::RemovePakFile(core::GamePak(), name);
        }
    }
    if (engine::SoundUnitStarted()) engine::LinkSoundPack(name, link);
}

// Handing out a reference to the static lets SetSpeechPackLinkHook swap the hook in place; an
// empty hook selects the default linking.
SpeechPackLinkHook& SpeechLinkHook() {
    static SpeechPackLinkHook hook;
    return hook;
}

void LinkSpeechPack(const std::string& name, bool link) {
    if (SpeechLinkHook()) {
        SpeechLinkHook()(name, link);
    } else {
        LinkSpeechPackDefault(name, link);
    }
}

std::string MissionFolder(std::string_view missionName) {
    return "Missions\\" + std::string(missionName) + "\\";
}

// Raises the description's error under its source name at the line.
[[noreturn]] void DescriptionError(const std::string& message, int32_t line) {
    // Source and line are set before the error is raised, because the compile error's message
    // names them.
    zorl::ZORL_set_source(-1, DescriptionSourceName);
    zorl::ZORL_set_line(line);
    zorl::ZORL_compile_error("DESCRIPTION: " + message + " at " + std::to_string(line));
}

[[noreturn]] void DescriptionWordExpected(std::string_view expected, const std::string& found, int32_t line) {
    // The end of the text shows as nothing.
    const std::string shown = core::IsEndMark(found) ? std::string() : found;
    DescriptionError(std::string(expected) + " expected but '" + shown + "' found", line);
}

void CheckDescriptionName(const std::string& name, int32_t line) {
    if (!core::IsSafeDataName(name)) DescriptionError("bad file name '" + name + "'", line);
}

// A file name of the description: the next token, checked.
std::string ReadDescriptionName(core::tsoubor& file) {
    std::string name = core::ReadToken(file);
    CheckDescriptionName(core::IsEndMark(name) ? std::string() : name, file.lineNumber);
    return name;
}

// The entries of a source list after its SOURCE_CODES, up to END_OF_SOURCE_CODES, appended to `list`.
void ReadSourceEntries(core::tsoubor& file, std::vector<std::string>& list) {
    // The end of the text is none of the three words, so it raises an error and the loop cannot
    // run on. "ENABLED a DISABLED b END_OF_SOURCE_CODES" adds "+a" and "-b".
    for (;;) {
        const std::string word = core::ReadToken(file);
        if (word == "END_OF_SOURCE_CODES") return;
        if (word != "ENABLED" && word != "DISABLED") {
            DescriptionWordExpected("END_OF_SOURCE_CODES", word, file.lineNumber);
        }
        const std::string name = ReadDescriptionName(file);
        list.push_back((word == "ENABLED" ? "+" : "-") + name);
    }
}

// The campaign folders by campaign number; other numbers have none.
std::string_view CampaignFolder(int32_t campaign) {
    switch (campaign) {
        case 1: return "Am";
        case 2: return "Ar";
        case 3: return "Ru";
        default: return {};
    }
}

// The mission's texts: a campaign mission's text file of its campaign folder in this language when the pack holds
// it, else the mission folder's "Texts.txt" when present; then the hint list.
void LoadMissionTexts(const std::string& folder) {
    // An empty textFile means nothing found yet, so the campaign's file wins over the folder's.
    // Campaign 2, mission 5 asks for the localized name of "Campaigns\Ar\Txt05.wri"; mission 12
    // needs no added zero. Campaign 0 goes straight to "Texts.txt".
    std::string textFile;
    const std::string_view campaignFolder = CampaignFolder(world::CurrentCampaign);
    if (!campaignFolder.empty()) {
        const int32_t mission = world::CurrentMission;
        const std::string number = (mission < 10 ? "0" : "") + std::to_string(mission);
        const std::string name =
            core::LocalizeGamePakName("Campaigns\\" + std::string(campaignFolder) + "\\Txt" + number + ".wri");
        if (core::GamePakHasEntry(name)) textFile = name;
    }
    if (textFile.empty() && core::GamePakHasEntry(folder + "Texts.txt")) textFile = folder + "Texts.txt";
    if (!textFile.empty()) zorl::MissionTextList().LoadFromFile(textFile);

    if (world::HintTexts == nullptr) world::HintTexts = std::make_unique<core::TUnicodeStringList>();
    world::HintTexts->LoadFromFile(core::LocalizeGamePakName("Campaigns\\hints.wri"));
}

// The order matters: UnlinkMissionSpeechPack works on the name still held in MissionSpeechPack and
// empties it, so the new name can be stored only afterwards. Stored earlier, the pack just linked
// would be unlinked again. In a multiplayer game a remembered pack stays linked.
void LinkMissionSpeechPack(std::string_view missionName) {
    if (world::MultiplayerGame) return;
    const std::string pack = MissionSpeechPackName(missionName);
    LinkSpeechPack(pack, true);
    UnlinkMissionSpeechPack();  // a previous mission's pack, once the new one is in
    MissionSpeechPack = pack;
}

}  // namespace

// Scans its own copy with its own reader and sets none of the mission globals, so it can be used
// without starting anything. A MAP with nothing behind it counts as no map.
std::optional<std::string> DescriptionMapName(std::vector<uint8_t> description) {
    description.insert(description.begin(), ' ');  // so that a comment may open the text
    core::tsoubor text;
    core::OpenTextData(text, std::move(description));
    for (std::string word = core::ReadToken(text); !core::IsEndMark(word) && word != "END_OF_MISSION";
         word = core::ReadToken(text)) {
        if (word == "MAP") {
            std::string name = core::ReadToken(text);
            if (core::IsEndMark(name)) break;
            return name;
        }
    }
    return std::nullopt;
}

std::string MissionMapTwinName(std::string_view mapName) {
    // Without a "." find gives npos and substr takes the whole name, so "map" gives "map.bin";
    // "a.b.txt" is cut at its first dot and gives "a.bin".
    return std::string(mapName.substr(0, mapName.find('.'))) + ".bin";
}

void LoadMissionMap(std::string_view folder, std::string_view mapName) {
    const std::string twin = MissionMapTwinName(mapName);
    if (core::GamePakHasEntry(std::string(folder) + twin)) {
        LoadGameStateFile(folder, twin, GsMode::Binary, GsFileKind::MissionMap);
    } else {
        LoadGameStateFile(folder, mapName, GsMode::Text, GsFileKind::MissionMap);
    }
}

std::string MissionSpeechPackName(std::string_view missionName) {
    // Each step works on the result of the one before: "_Ru\Ru_cont_2" becomes "_ru\ru_cont_2",
    // "ru\ru_cont_2", "ruru_cont_2" and at last "ruru_2".
    std::string name = platform::FoldLower(missionName);
    name.erase(0, name.find_first_not_of('_'));
    if (const size_t slash = name.find('\\'); slash != std::string::npos) name.erase(slash, 1);
    if (const size_t cont = name.find("_cont"); cont != std::string::npos) name.erase(cont, 5);
    return name;
}

SpeechPackLinkHook SetSpeechPackLinkHook(SpeechPackLinkHook hook) {
    return std::exchange(SpeechLinkHook(), std::move(hook));
}

void UnlinkMissionSpeechPack() {
    if (MissionSpeechPack.empty()) return;
    // The name is emptied before the hook runs, so a second call finds nothing to do, even if the
    // hook throws.
    LinkSpeechPack(std::exchange(MissionSpeechPack, std::string()), false);
}

std::vector<std::string> ReadSourceList(std::string_view path) {
    core::tsoubor file;
    core::OpenTextFile(file, path);
    std::vector<std::string> list;
    if (core::ReadToken(file) == "SOURCE_CODES") ReadSourceEntries(file, list);
    core::CloseTextFile(file);
    return list;
}

void LoadMissionDescription(std::string_view missionName, bool loadMap) {
    const std::string mission(missionName);
    // Before anything is opened: the name joins the paths of every file of the mission.
    CheckDescriptionName(mission, 0);
    const std::string folder = MissionFolder(mission);

    zorl::SetScriptMission(mission);
    LinkMissionSpeechPack(mission);

    core::tsoubor file;
    core::OpenTextFile(file, folder + "description.txt");
    // Clears what an earlier mission left, so that a word missing from the description means its
    // default: no sources, standalone, campaign and mission 0, no author, no store files.
    world::MissionScriptSources.clear();
    world::StandaloneMission = true;
    world::CurrentCampaign = 0;
    world::CurrentMission = 0;
    MissionAuthor.clear();
    StoreFilesEnabled = false;
    StoreInputName.clear();
    StoreOutputName.clear();

    // The words may come in any order. The end of the text matches none of them and raises the
    // error of the last branch, so a description must close with END_OF_MISSION.
    for (;;) {
        const std::string word = core::ReadToken(file);
        if (word == "END_OF_MISSION") break;
        if (word == "MISSION" || word == "UNCOMPILED") continue;
        if (word == "MAP") {
            const std::string map = ReadDescriptionName(file);
            // The name is read and checked even when the map is not loaded; left unread, it would
            // be taken for the next keyword.
            if (loadMap) LoadMissionMap(folder, map);
        } else if (word == "TEXTS") {
            MissionTextName = core::ReadToken(file);
            zorl::MissionTextList().Clear();
        } else if (word == "SOURCES") {
            const std::string name = ReadDescriptionName(file);
            // Replaces the list, whereas SOURCE_CODES adds to it: a SOURCES word after
            // SOURCE_CODES drops the entries given in place.
            world::MissionScriptSources = ReadSourceList(folder + name);
        } else if (word == "SOURCE_CODES") {
            ReadSourceEntries(file, world::MissionScriptSources);
        } else if (word == "COMPILED") {
            core::ReadToken(file);
        } else if (word == "CAMPAIGN") {
            const int32_t campaign = core::ReadInt(file);
            const int32_t number = core::ReadInt(file);
            world::CurrentCampaign = static_cast<uint8_t>(campaign);
            world::CurrentMission = static_cast<uint8_t>(number);
            // "CAMPAIGN 0 5" leaves the mission standalone, although its number becomes 5.
            if (campaign != 0) world::StandaloneMission = false;
        } else if (word == "AUTOR") {
            MissionAuthor = core::ReadToken(file);
        } else if (word == "ENABLED_INPUT_OUTPUT" || word == "DISABLED_INPUT_OUTPUT") {
            StoreInputName = ReadDescriptionName(file);
            StoreOutputName = ReadDescriptionName(file);
            StoreFilesEnabled = word == "ENABLED_INPUT_OUTPUT";
        } else {
            DescriptionWordExpected("END_OF_MISSION", word, file.lineNumber);
        }
    }
    core::CloseTextFile(file);

    // Has to follow the loop: the text file is chosen by the campaign and mission numbers, and
    // CAMPAIGN may be the last word before the end.
    LoadMissionTexts(folder);
    LoadEnvironmentSounds(MissionEnvSoundMap);
}

void StartMission(std::string_view missionName, bool loadMap) {
    QuickRestartAvailable = false;
    zorl::SavedAndLoaded = false;  // a started mission is played without loading until a saved game is loaded
    // A new game keeps no path budget of the last one and starts its object pass at object 1, unless the map says
    // otherwise.
    sim::ResetWorldTick();
    LoadMissionDescription(missionName, loadMap);
    PrepareMissionAfterMap(missionName);
}

void PrepareMissionAfterMap(std::string_view missionName) {
    engine::LoadColorProfiles(MissionFolder(missionName) + "colors.txt");
    CurrentPaletteHooks().reprepare_all_palettes();
    ShowLoadingStatus(PalettesReadyStatus);
    CurrentPaletteHooks().prepare_grass_palettes();
    ShowLoadingStatus(GrassPalettesReadyStatus);
    zorl::PrepareMissionScripts();
    // Set last, so that an error in a step above leaves the flag at its earlier value.
    MissionLoaded = true;
}

}  // namespace flow
