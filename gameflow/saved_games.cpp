#include "gameflow/saved_games.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/task_records.h"
#include "core/data_setup.h"
#include "core/folder_tree.h"
#include "core/keyword_reader.h"
#include "core/keyword_writer.h"
#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_build.h"
#include "core/pak_link.h"
#include "core/pakformat/pack_entry.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/pack_format.h"
#include "core/path_services.h"
#include "core/text_sources.h"
#include "engine/display_cells.h"
#include "gameflow/campaign_store.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/bin_stream.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/mission_start.h"
#include "gameflow/node_file.h"
#include "gameflow/unit_state_file.h"
#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "script/compile_mission.h"
#include "script/mission_result.h"
#include "script/saved_script_state.h"
#include "script/script_events.h"
#include "script/unit_names.h"
#include "simulation/command_interpreter.h"
#include "simulation/delayed_events.h"
#include "simulation/world_tick.h"
#include "world/common_hints.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/side_contacts.h"
#include "world/side_options.h"

namespace flow {

namespace fs = std::filesystem;

namespace {

// A save's pack compresses fast: the game stands still while it is written, and every zlib level reads back alike.
core::PakBuildFlags SavePackFlags() {
    core::PakBuildFlags flags;
    flags.compressionLevel = 1;
    return flags;
}

// The game flow's log channel takes the errors a save swallows.
constexpr uint8_t SaveLogChannel = 7;

constexpr std::string_view DescriptionFile = "description.txt";
constexpr std::string_view MapFile = "map.bin";
constexpr std::string_view MapNamedFile = "map.txt";
constexpr std::string_view ScriptFile = "zorl.txt";
constexpr std::string_view DialogFile = "dialogs.bin";
constexpr std::string_view UnitIdentFile = "unit_idents.txt";
constexpr std::string_view InputFile = "input.txt";
constexpr std::string_view PreviewFile = "Preview.tga";
constexpr std::string_view QuickSaveFolder = "QuickSave\\";
constexpr std::string_view DialogLogTag = "Dialogs Log 1.0";

constexpr std::string_view quickSaveFiles[] = {DescriptionFile, InputFile,     ScriptFile, MapFile,
                                               NodeFileName,    UnitIdentFile, DialogFile, UnitStateFileName};

constexpr std::string_view sideOptionCells[] = {"SideHoldMode",       "SideWoundedRetreat", "SideNonSoldierRetreat",
                                                "SideVehicleRetreat", "SideUnitOptions",    "SideContactTable"};

bool IsOneOf(std::string_view name, std::string_view saveName) {
    return platform::CompareFolded(name, saveName) == 0;
}

bool IsRegularFile(std::string_view name) {
    const std::optional<fs::path> disk = platform::ResolveExisting(name);
    std::error_code ec;
    return disk && fs::is_regular_file(*disk, ec);
}

void RemoveFile(std::string_view name) {
    if (const std::optional<fs::path> disk = platform::ResolveExisting(name)) {
        std::error_code ec;
        fs::remove(*disk, ec);
    }
}

// The profile folder below the game folder, as the pack search finds a pack by: "UserProfiles\" + profile.
std::string ProfileLinkFolder() {
    const std::string profile = world::GetProfileName();
    return profile.empty() ? std::string("UserProfiles") : "UserProfiles\\" + profile;
}

bool IsTempSave(std::string_view name) {
    return !name.empty() && name[0] == TempSaveMark;
}

[[noreturn]] void BadName(std::string_view name) {
    throw SavedGameError(std::string(BadSaveNameText) + std::string(name));
}

// A file name of a description: safe, else the load stops before anything is read by it.
std::string CheckedDataName(std::string name) {
    if (core::IsEndMark(name) || !core::IsSafeDataName(name)) BadName(core::IsEndMark(name) ? std::string() : name);
    return name;
}

std::string Backslashed(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// The store output file as the description keeps it: relative to the game pack's root when it lies below it.
std::string RelativeOutputName(std::string_view file) {
    const std::string path = Backslashed(file);
    const std::string root = Backslashed(core::GameFolder());
    return platform::StartsWithFolded(path, root) ? path.substr(root.size()) : path;
}

// The store output a description names, where a victory writes: a ".txt" below "Missions\" or the profile folder
// of the game pack's root. None for anything else.
std::optional<std::string> ConfinedOutputFile(const std::string& name) {
    if (!core::IsSafeDataName(name)) return std::nullopt;
    const std::string path = Backslashed(name);
    if (path.size() < 4 || platform::CompareFolded(std::string_view(path).substr(path.size() - 4), ".txt") != 0)
        return std::nullopt;
    if (!platform::StartsWithFolded(path, "Missions\\") &&
        !platform::StartsWithFolded(path, ProfileLinkFolder() + "\\"))
        return std::nullopt;
    return core::GameFolder() + path;
}

void LogSaveError(std::string_view what, std::string_view name, std::string_view message) {
    core::WriteLog(SaveLogChannel, std::string(what) + " " + std::string(name) + ": " + std::string(message), true);
}

// The pack linked into the game pack while a save is read from it; unlinked when it goes, whatever happened.
class LinkedSavePack {
public:
    explicit LinkedSavePack(std::string name) : name_(std::move(name)) { core::AddPakFile(core::GamePak(), name_); }
    ~LinkedSavePack() {
        if (!linked_) return;
        try {
            core::RemovePakFile(core::GamePak(), name_);
        } catch (const std::exception&) {
            // The error that left the scope is the one that counts.
        }
    }
    LinkedSavePack(const LinkedSavePack&) = delete;
    LinkedSavePack& operator=(const LinkedSavePack&) = delete;
    void Unlink() {
        linked_ = false;
        core::RemovePakFile(core::GamePak(), name_);
    }

private:
    std::string name_;
    bool linked_ = true;
};

// A save's files as they are made, kept from one save to the next so that the room of the large ones is made once.
struct SaveImage {
    std::string description;
    std::string identifiers;
    std::string input;
    std::string script;
    std::vector<uint8_t> map;
    std::vector<uint8_t> nodes;
    std::vector<uint8_t> units;
    std::vector<uint8_t> dialogs;
    std::vector<uint8_t> preview;
    // The copy of the quick-restart save: the names below "QuickSave\" and their bytes.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> quickSave;
    std::vector<uint8_t> pack;
};

SaveImage& TheSaveImage() {
    static SaveImage image;
    return image;
}

std::span<const uint8_t> TextBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Reads the quick-restart save's files: from its pack when it has one (linked for the copy), else from its plain
// folder. Files it does not hold are passed over.
void ReadQuickRestartSave(const std::string& root, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    const std::string tmp(QuickRestartSaveName);
    if (IsRegularFile(root + tmp + ".tvp")) {
        LinkedSavePack link(ProfileLinkFolder() + "\\GameSaves\\" + tmp);
        for (std::string_view file : quickSaveFiles) {
            if (core::EntryBytes bytes = core::ReadGamePakEntry(file)) files.emplace_back(file, std::move(*bytes));
        }
        link.Unlink();
        return;
    }
    for (std::string_view file : quickSaveFiles) {
        const std::optional<fs::path> from = platform::ResolveExisting(root + tmp + "\\" + std::string(file));
        if (!from) continue;
        files.emplace_back(file, platform::ReadFileBytes(*from));
    }
}

bool QuickRestartSaveExists(const std::string& root) {
    const std::string tmp(QuickRestartSaveName);
    return IsRegularFile(root + tmp + ".tvp") || IsFolder(root + tmp);
}

// The description of the running game, making each file it names into the image as its item is reached.
std::string WriteSaveFiles(SaveImage& image) {
    core::tsoubor d;
    core::CreateTextBuffer(d);
    core::WriteTokenLine(d, "SAVE");
    core::IndentMore(d, 2);
    if (CurrentCampaignNode) {
        if (CampaignAnswer > 1) {
            core::WriteToken(d, "ANSWER");
            core::WriteIntToken(d, CampaignAnswer);
        }
        core::WriteToken(d, "CAMPAIGN");
        core::WriteToken(d, CampaignName);
        core::WriteToken(d, CurrentCampaignNode->name);
        core::WriteNewLine(d);
    }
    // A battlefield made without a mission (a test's, a scenario's) names none.
    if (!zorl::ScriptMission().empty()) {
        core::WriteToken(d, "MISSION");
        core::WriteToken(d, zorl::ScriptMission());
        core::WriteNewLine(d);
    }
    image.identifiers.clear();
    if (!zorl::UnitNameList().empty()) {
        image.identifiers = UnitIdentifiersText();
        core::WriteToken(d, "UNIT_IDENTIFIERS");
        core::WriteToken(d, UnitIdentFile);
        core::WriteNewLine(d);
    }
    image.input.clear();
    if (!StoreInputFile.empty()) {
        image.input = CampaignStoreText(0);
        core::WriteToken(d, "INPUT_FILE");
        core::WriteToken(d, InputFile);
    }
    if (!StoreOutputFile.empty()) {
        core::WriteToken(d, "OUTPUT_FILE");
        core::WriteToken(d, RelativeOutputName(StoreOutputFile));
    }
    WriteGameStateBytes(image.map, image.nodes);
    core::WriteToken(d, "MAP");
    core::WriteToken(d, MapNamedFile);
    core::WriteNewLine(d);
    image.script = zorl::ScriptStateText();
    core::WriteToken(d, "ZORL");
    core::WriteToken(d, ScriptFile);
    core::WriteNewLine(d);
    if (zorl::SavedAndLoaded) core::WriteToken(d, "SAVED_AND_LOADED");
    WriteDialogLogBytes(image.dialogs);
    core::WriteToken(d, "DIALOGS");
    core::WriteToken(d, DialogFile);
    core::WriteNewLine(d);
    // The units' run state that no item of the map state holds.
    WriteUnitStateBytes(image.units);
    core::WriteToken(d, "UNIT_STATE");
    core::WriteToken(d, UnitStateFileName);
    core::WriteNewLine(d);
    // The wind as it stands: the map state's reader puts fixed strengths in its place, and the length of the next
    // segment, so the tick of the wind's next draws from its random stream, follows from them.
    const WindRecord wind = CurrentWindHooks().GetWind();
    core::WriteToken(d, "WIND");
    for (int32_t t : wind.time) core::WriteIntToken(d, t);
    for (double v : wind.strength) core::WriteFloatToken(d, v);
    core::WriteFloatToken(d, wind.scatter);
    core::WriteNewLine(d);
    if (engine::GamePaused) core::WriteTokenLine(d, "GAMEWASPAUSED");
    // A game saved before its first script step still has its starting blocks to run.
    if (!zorl::FirstTickDone) core::WriteTokenLine(d, "SCRIPTS_NOT_STARTED");
    // The side options steer the units and enter the check value; no section of the map state holds them.
    core::WriteToken(d, "SIDE_OPTIONS");
    for (const auto* table : {&world::SideHoldMode, &world::SideWoundedRetreat, &world::SideNonSoldierRetreat,
                              &world::SideVehicleRetreat}) {
        for (uint8_t v : *table) core::WriteIntToken(d, v);
    }
    core::WriteNewLine(d);
    for (const auto& options : sim::SideUnitOptions) {
        for (uint8_t v : options) core::WriteIntToken(d, v);
    }
    core::WriteNewLine(d);
    // Nor do they hold the contacts between the sides, which the scripts ask and the ageing of each tick changes.
    const world::SideContactRecord& contacts = world::SideContactTable;
    core::WriteToken(d, "SIDE_CONTACTS");
    for (const auto& row : contacts.LastContact) {
        for (int32_t v : row) core::WriteIntToken(d, v);
    }
    core::WriteNewLine(d);
    for (const auto& row : contacts.Intensity) {
        for (uint8_t v : row) core::WriteIntToken(d, v);
    }
    core::WriteNewLine(d);
    for (const auto& row : contacts.InBattle) {
        for (bool v : row) core::WriteIntToken(d, v ? 1 : 0);
    }
    core::WriteNewLine(d);
    // The weights of the last strength comparison are read by the attack task after its next one; no section holds
    // them.
    core::WriteToken(d, "MC_WEIGHTS");
    for (const auto* weights : {&ai::McWeights.w1, &ai::McWeights.w2}) {
        for (double v : *weights) core::WriteFloatToken(d, v);
    }
    core::WriteNewLine(d);
    core::WriteTokenLine(d, "END_OF_SAVE");
    return core::TakeWrittenText(d);
}

void ReadSideOptions(core::tsoubor& file) {
    auto next = [&file] {
        const int32_t v = core::ReadInt(file);
        if (v < 0 || v > 255) throw SavedGameError("Bad side option " + std::to_string(v) + " in saved game");
        return static_cast<uint8_t>(v);
    };
    for (auto* table : {&world::SideHoldMode, &world::SideWoundedRetreat, &world::SideNonSoldierRetreat,
                        &world::SideVehicleRetreat}) {
        for (uint8_t& v : *table) v = next();
    }
    for (auto& options : sim::SideUnitOptions) {
        for (uint8_t& v : options) v = next();
    }
}

void ReadSideContacts(core::tsoubor& file) {
    world::SideContactRecord contacts;
    for (auto& row : contacts.LastContact) {
        for (int32_t& v : row) v = core::ReadInt(file);
    }
    auto next = [&file](int32_t most) {
        const int32_t v = core::ReadInt(file);
        if (v < 0 || v > most) throw SavedGameError("Bad side contact " + std::to_string(v) + " in saved game");
        return v;
    };
    for (auto& row : contacts.Intensity) {
        for (uint8_t& v : row) v = static_cast<uint8_t>(next(255));
    }
    for (auto& row : contacts.InBattle) {
        for (bool& v : row) v = next(1) != 0;
    }
    world::SideContactTable = contacts;
}

// The quick-restart copy a save holds becomes the quick-restart save again.
void RestoreQuickRestartSave(std::string_view name, const std::string& prefix, bool fromPack) {
    const std::string root = SaveRoot(QuickRestartSaveName);
    const std::string folder = root + std::string(QuickRestartSaveName) + "\\";
    try {
        if (fromPack) core::DeleteFolderTree(folder);
        if (!CreateFolderPath(folder)) throw platform::FileError("Cannot create " + folder);
        for (std::string_view file : quickSaveFiles) {
            const std::string from = prefix + std::string(QuickSaveFolder) + std::string(file);
            const core::EntryBytes bytes = core::ReadGamePakEntry(from);
            if (!bytes) continue;
            platform::OutputFile out =
                platform::OutputFile::Open(platform::ResolveForCreate(folder + std::string(file)));
            out.Write(*bytes);
            out.Close();
        }
        if (fromPack) {
            core::BuildPakFile(SavePakDebugName, folder, root + std::string(QuickRestartSaveName) + ".tvp",
                               SavePackFlags());
            core::DeleteFolderTree(folder);
        }
        QuickRestartAvailable = true;
    } catch (const std::exception& e) {
        if (fromPack) core::DeleteFolderTree(folder);
        LogSaveError("LoadSavedGame", name, e.what());
    }
}

void ReadSavedMap(const std::string& prefix, const std::string& map) {
    const std::string twin = MissionMapTwinName(map);
    if (core::GamePakHasEntry(prefix + twin)) {
        LoadGameStateFile(prefix, twin, GsMode::Binary, GsFileKind::SavedGame);
    } else {
        LoadGameStateFile(prefix, map, GsMode::Text, GsFileKind::SavedGame);
    }
    PrepareMissionAfterMap(zorl::ScriptMission());
}

// The files a description names that a save cannot be read without.
struct DescriptionNames {
    std::optional<std::string> map;
    std::optional<std::string> script;
};

DescriptionNames ReadDescriptionNames(std::vector<uint8_t> description) {
    description.insert(description.begin(), ' ');  // so that a comment may open the text
    core::tsoubor text;
    core::OpenTextData(text, std::move(description));
    DescriptionNames names;
    for (std::string word = core::ReadToken(text); !core::IsEndMark(word) && word != "END_OF_SAVE";
         word = core::ReadToken(text)) {
        if (word != "MAP" && word != "ZORL") continue;
        std::string file = core::ReadToken(text);
        if (core::IsEndMark(file)) break;
        // The names join paths below: one the load would refuse is refused here.
        (word == "MAP" ? names.map : names.script) = CheckedDataName(std::move(file));
    }
    return names;
}

[[noreturn]] void DamagedSave(std::string_view name, const std::string& why) {
    throw SavedGameError("The saved game " + std::string(name) + " cannot be read: " + why);
}

// The size a binary map state gives its grid in its main definitions, which it opens with (SMALL_VERSION may come
// before it); none when it does not open so.
std::optional<std::pair<int32_t, int32_t>> StateMapSize(const std::vector<uint8_t>& state) {
    size_t at = 0;
    if (state.size() < 2 || state[at++] != kw::MAIN_DEFINITIONS) return std::nullopt;
    if (state[at] == kw::SMALL_VERSION) ++at;
    if (state.size() < at + 9 || state[at] != kw::SIZE) return std::nullopt;
    return std::pair{static_cast<int32_t>(platform::LoadU32(state.data() + at + 1)),
                     static_cast<int32_t>(platform::LoadU32(state.data() + at + 5))};
}

// What can be known of a save before the running game is given up for it: its pack (when it has one) is whole, every
// entry of it decodes, its description names a map, its script state is not cut, and its node file holds the nodes
// of the map its map state makes.
void CheckSaveBeforeLoad(std::string_view name) {
    const std::string folder = SaveRoot(name) + SaveBaseName(name);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> packed;
    const bool inPack = SavePackExists(name);
    if (inPack) {
        const std::string path = folder + ".tvp";
        const std::optional<fs::path> disk = platform::ResolveExisting(path);
        if (!disk) DamagedSave(name, "File not found: " + path);
        const std::vector<uint8_t> pack = platform::ReadFileBytes(*disk);
        try {
            const core::PackDirectory directory = core::ParsePackDirectory(pack, path);
            for (const core::PackEntry& entry : directory.entries) {
                try {
                    packed.emplace_back(entry.name, core::ReadPackEntry(entry, directory.directoryOffset, pack));
                } catch (const platform::Error& e) {
                    DamagedSave(name, entry.name + ": " + e.what());
                }
            }
        } catch (const core::PackHeaderError& e) {
            DamagedSave(name, e.what());
        }
    }
    // A file of the save as the load will find it: the entry of the pack, or the file of the plain folder.
    const auto file = [&](std::string_view file) -> std::optional<std::vector<uint8_t>> {
        if (inPack) {
            for (auto& [entry, bytes] : packed) {
                if (platform::EqualsFolded(entry, file)) return std::move(bytes);
            }
            return std::nullopt;
        }
        const std::optional<fs::path> disk = platform::ResolveExisting(folder + "\\" + std::string(file));
        std::error_code ec;
        if (!disk || !fs::is_regular_file(*disk, ec)) return std::nullopt;
        return platform::ReadFileBytes(*disk);
    };
    std::optional<std::vector<uint8_t>> description = file(DescriptionFile);
    if (!description) DamagedSave(name, "it holds no " + std::string(DescriptionFile));
    const DescriptionNames names = ReadDescriptionNames(std::move(*description));
    if (!names.map) DamagedSave(name, "the saved game has no map");
    if (names.script) {
        const std::optional<std::vector<uint8_t>> script = file(*names.script);
        if (!script) DamagedSave(name, "File not found: " + *names.script);
        if (!zorl::ScriptStateComplete(*script)) {
            DamagedSave(name, "The saved script state " + *names.script + " ends early");
        }
    }
    // The map state the load reads: the binary twin when the save has one.
    const std::optional<std::vector<uint8_t>> state = file(MissionMapTwinName(*names.map));
    if (!state) return;
    const std::optional<std::pair<int32_t, int32_t>> size = StateMapSize(*state);
    if (!size) return;
    size_t nodes = 0;
    try {
        nodes = world::MapGridNodeCount(size->first, size->second);
    } catch (const world::MapSizeError& e) {
        DamagedSave(name, e.what());
    }
    const std::optional<std::vector<uint8_t>> nodeFile = file(NodeFileName);
    if (!nodeFile || !NodeBytesHoldNodes(*nodeFile, nodes)) {
        DamagedSave(name, "The node file " + std::string(NodeFileName) + " does not hold the nodes of the map");
    }
}

}  // namespace

std::span<const std::string_view> QuickSaveFiles() {
    return quickSaveFiles;
}

std::span<const std::string_view> SideOptionCells() {
    return sideOptionCells;
}

std::string SaveBaseName(std::string_view name) {
    return std::string(IsTempSave(name) ? name.substr(1) : name);
}

std::string SaveRoot(std::string_view name) {
    // Without a profile the profile folder is the folder of the profiles, which ends in its separator already.
    std::string root = ProfileFolder();
    if (root.empty() || (root.back() != '\\' && root.back() != '/')) root += '\\';
    return root + (IsTempSave(name) ? "TempSaves\\" : "GameSaves\\");
}

std::string SaveLinkName(std::string_view name) {
    return ProfileLinkFolder() + (IsTempSave(name) ? "\\TempSaves\\" : "\\GameSaves\\") + SaveBaseName(name);
}

bool SavePackExists(std::string_view name) {
    return IsRegularFile(SaveRoot(name) + SaveBaseName(name) + ".tvp");
}

bool IsGoodSaveName(std::string_view name) {
    const std::string base = SaveBaseName(name);
    if (base.empty()) return false;
    if (base.find_first_of("\\/:") != std::string::npos) return false;
    return base.find("..") == std::string::npos;
}

bool CreateFolderPath(std::string_view path) {
    try {
        platform::CreateFolders(path);
    } catch (const std::exception&) {
        return false;
    }
    return IsFolder(path);
}

void DeleteFilesIn(std::string_view folder) {
    const std::optional<fs::path> disk = platform::ResolveExisting(folder);
    std::error_code ec;
    if (!disk || !fs::is_directory(*disk, ec)) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(*disk, ec)) {
        if (!entry.is_directory(ec)) fs::remove(entry.path(), ec);
    }
}

bool IsFolder(std::string_view path) {
    const std::optional<fs::path> disk = platform::ResolveExisting(path);
    std::error_code ec;
    return disk && fs::is_directory(*disk, ec);
}

// ---- Saving

bool SaveGame(std::string_view name, std::string_view previewFile) {
    if (!IsGoodSaveName(name)) {
        LogSaveError("SaveGame", name, std::string(BadSaveNameText) + std::string(name));
        return false;
    }
    const std::string base = SaveBaseName(name);
    const bool tempSave = IsTempSave(name);
    if (!tempSave && IsOneOf(base, AutoSaveName)) core::DeleteFolderTree(SaveRoot(name) + std::string(AutoSaveName));
    const std::string root = SaveRoot(name);
    // The working folder that saves were once built in, should an earlier one have left it behind.
    core::DeleteFolderTree(root + "temp\\");
    SaveImage& image = TheSaveImage();
    image.quickSave.clear();
    image.preview.clear();
    std::optional<fs::path> preview;
    try {
        if (!CreateFolderPath(root)) throw platform::FileError("Cannot create " + root);
        image.description = WriteSaveFiles(image);
        if (!previewFile.empty()) {
            preview = platform::ResolveExisting(previewFile);
            if (!preview) throw platform::FileError("File not found: " + std::string(previewFile));
            image.preview = platform::ReadFileBytes(*preview);
        }
        if (!tempSave && !IsOneOf(base, QuickRestartSaveName) && QuickRestartAvailable &&
            QuickRestartSaveExists(root)) {
            ReadQuickRestartSave(root, image.quickSave);
        }
        // The pack holds what a folder of the files would give it: the files, then those below "QuickSave\", each
        // in the directory's key order.
        std::vector<std::string> quickNames;
        quickNames.reserve(image.quickSave.size());
        for (const auto& [file, bytes] : image.quickSave) quickNames.push_back(std::string(QuickSaveFolder) + file);
        std::vector<core::PakMemoryFile> files;
        auto add = [&files](std::string_view file, std::span<const uint8_t> bytes) { files.push_back({file, bytes}); };
        add(DescriptionFile, TextBytes(image.description));
        if (!image.identifiers.empty()) add(UnitIdentFile, TextBytes(image.identifiers));
        if (!StoreInputFile.empty()) add(InputFile, TextBytes(image.input));
        add(MapFile, image.map);
        if (world::MapGrid != nullptr) add(NodeFileName, image.nodes);
        add(ScriptFile, TextBytes(image.script));
        add(DialogFile, image.dialogs);
        add(UnitStateFileName, image.units);
        if (preview) add(PreviewFile, image.preview);
        const auto keyOrder = [](const core::PakMemoryFile& a, const core::PakMemoryFile& b) {
            const int folded = platform::CompareFolded(a.name, b.name);
            return folded != 0 ? folded < 0 : a.name < b.name;
        };
        std::sort(files.begin(), files.end(), keyOrder);
        const size_t firstQuick = files.size();
        for (size_t i = 0; i < image.quickSave.size(); ++i) add(quickNames[i], image.quickSave[i].second);
        std::sort(files.begin() + static_cast<std::ptrdiff_t>(firstQuick), files.end(), keyOrder);
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        core::BuildPakFileFromMemory(files, root + base + ".tvp",
                                     platform::ToDosTime(std::chrono::duration_cast<std::chrono::seconds>(now).count()),
                                     image.pack, SavePackFlags());
    } catch (const std::exception& e) {
        // The preview went into the save, or is lost with it.
        if (preview) RemoveFile(previewFile);
        LogSaveError("SaveGame", name, e.what());
        return false;
    }
    if (preview) RemoveFile(previewFile);
    if (tempSave) QuickRestartAvailable = true;
    return true;
}

bool SaveQuickRestart() {
    if (!SaveGame(QuickRestartSaveName)) return false;
    QuickRestartAvailable = true;
    return true;
}

// ---- Loading

void LoadSavedGame(std::string_view name, bool fromPack) {
    if (!IsGoodSaveName(name)) BadName(name);
    QuickRestartAvailable = false;
    CurrentCampaignNode = nullptr;
    CampaignAnswer = 1;
    const std::string prefix = fromPack ? std::string() : SaveRoot(name) + SaveBaseName(name) + "\\";

    if (IsOneOf(SaveBaseName(name), QuickRestartSaveName)) {
        QuickRestartAvailable = true;
    } else if (core::GamePakHasEntry(prefix + std::string(QuickSaveFolder) + std::string(MapFile))) {
        RestoreQuickRestartSave(name, prefix, fromPack);
    }

    StoreInputFile.clear();
    StoreOutputFile.clear();
    std::string dialogs;
    bool scriptsStarted = true;
    core::tsoubor file;
    core::OpenTextFile(file, prefix + std::string(DescriptionFile));
    for (std::string word = core::ReadToken(file); word != "END_OF_SAVE"; word = core::ReadToken(file)) {
        if (core::IsEndMark(word)) {
            throw SavedGameError("END_OF_SAVE expected in " + prefix + std::string(DescriptionFile));
        } else if (word == "MISSION") {
            LoadMissionDescription(CheckedDataName(core::ReadToken(file)), false);
        } else if (word == "ANSWER") {
            CampaignAnswer = core::ReadInt(file);
        } else if (word == "CAMPAIGN") {
            const std::string campaign = CheckedDataName(core::ReadToken(file));
            const std::string node = CheckedDataName(core::ReadToken(file));
            if (campaign != CampaignName) LoadCampaignDefinition(campaign);
            CurrentCampaignNode = FindCampaignSave(node + ".txt");
        } else if (word == "INPUT_FILE") {
            StoreInputFile = prefix + CheckedDataName(core::ReadToken(file));
        } else if (word == "OUTPUT_FILE") {
            std::string output = core::ReadToken(file);
            if (core::IsEndMark(output)) output.clear();
            if (std::optional<std::string> confined = ConfinedOutputFile(output)) {
                StoreOutputFile = *confined;
            } else {
                StoreOutputFile.clear();
                LogSaveError("LoadSavedGame", name, "the output file " + output + " is refused");
            }
        } else if (word == "MAP") {
            ReadSavedMap(prefix, CheckedDataName(core::ReadToken(file)));
        } else if (word == "UNIT_IDENTIFIERS") {
            LoadUnitIdentifiers(prefix + CheckedDataName(core::ReadToken(file)));
        } else if (word == "ZORL") {
            zorl::ZORL_load_state(prefix + CheckedDataName(core::ReadToken(file)));
            zorl::FirstTickDone = true;
        } else if (word == "DIALOGS") {
            dialogs = prefix + CheckedDataName(core::ReadToken(file));
        } else if (word == "SAVED_AND_LOADED") {
            zorl::SavedAndLoaded = true;
        } else if (word == "GAMEWASPAUSED") {
            engine::GamePaused = true;
        } else if (word == "WIND") {
            WindRecord wind;
            for (int32_t& t : wind.time) t = core::ReadInt(file);
            for (double& v : wind.strength) v = core::ReadFloat(file);
            wind.scatter = core::ReadFloat(file);
            CurrentWindHooks().SetWind(wind);
        } else if (word == "UNIT_STATE") {
            LoadUnitStateFile(prefix + CheckedDataName(core::ReadToken(file)));
        } else if (word == "SCRIPTS_NOT_STARTED") {
            scriptsStarted = false;
        } else if (word == "SIDE_OPTIONS") {
            ReadSideOptions(file);
        } else if (word == "SIDE_CONTACTS") {
            ReadSideContacts(file);
        } else if (word == "MC_WEIGHTS") {
            for (auto* weights : {&ai::McWeights.w1, &ai::McWeights.w2}) {
                for (double& v : *weights) v = core::ReadFloat(file);
            }
        }
        // SAVE and the words of other versions are passed over.
    }
    core::CloseTextFile(file);
    if (!scriptsStarted) zorl::FirstTickDone = false;
    if (!dialogs.empty()) LoadDialogLog(dialogs);
}

void StartSavedGame(std::string_view name) {
    // A save that is plainly damaged is refused while the running game is still there.
    if (!IsGoodSaveName(name)) BadName(name);
    CheckSaveBeforeLoad(name);
    StartInProgress = true;
    try {
        ResetGameState();
        std::optional<LinkedSavePack> link;
        if (SavePackExists(name)) link.emplace(SaveLinkName(name));
        LoadSavedGame(name, link.has_value());
        // A map that made no grid leaves no battlefield to prepare.
        if (world::MapGrid == nullptr) DamagedSave(name, "the saved game has no map");
        const std::string base = SaveBaseName(name);
        if (!IsOneOf(base, QuickRestartSaveName) && !IsOneOf(base, InterruptSaveName)) zorl::SavedAndLoaded = true;
        // The preparation starts the world pass afresh, as a new game does; a loaded game goes on where it stood.
        const int32_t budget = sim::PathSearchBudget;
        const int32_t passStart = sim::WorldPassStart;
        PrepareLoadedGame();
        sim::PathSearchBudget = budget;
        sim::WorldPassStart = passStart;
        CurrentGameFlowHooks().AfterStart();
        ShowLoadingStatus(GameStartedStatus);
        if (link) {
            link->Unlink();
            link.reset();
        }
    } catch (...) {
        StartInProgress = false;
        EndGameCleanup();
        throw;
    }
    StartInProgress = false;
}

bool RestartFromQuickSave() {
    if (!QuickRestartAvailable) return false;
    StartSavedGame(QuickRestartSaveName);
    world::ShowCommonHintOnce(RestartHint);
    return true;
}

// ---- The unit identifiers and the dialog log

std::string UnitIdentifiersText() {
    core::tsoubor file;
    core::CreateTextBuffer(file);
    core::WriteTokenLine(file, "UNIT_IDENTIFIERS");
    core::IndentMore(file, 2);
    for (const zorl::UnitName& unit : zorl::UnitNameList()) {
        core::WriteToken(file, unit.ident);
        core::WriteIntToken(file, unit.number);
        core::WriteNewLine(file);
    }
    core::IndentLess(file, 2);
    core::WriteTokenLine(file, "END_OF_UNIT_IDENTIFIERS");
    return core::TakeWrittenText(file);
}

void WriteUnitIdentifiers(std::string_view path) {
    const std::string text = UnitIdentifiersText();
    platform::OutputFile out = platform::OutputFile::Open(platform::ResolveForCreate(path));
    out.Write(text);
    out.Close();
}

void LoadUnitIdentifiers(std::string_view path) {
    zorl::ZORL_free_unit_names();
    core::tsoubor file;
    core::OpenTextFile(file, path);
    core::ReadToken(file);
    std::vector<zorl::UnitName> names;
    for (std::string ident = core::ReadToken(file); ident != "END_OF_UNIT_IDENTIFIERS"; ident = core::ReadToken(file)) {
        if (core::IsEndMark(ident)) throw SavedGameError("END_OF_UNIT_IDENTIFIERS expected in " + std::string(path));
        names.push_back({ident, core::ReadInt(file)});
    }
    core::CloseTextFile(file);
    zorl::ZORL_set_unit_names(std::move(names));
}

namespace {

void WriteDialogs(BinWriter& out) {
    out.WriteString(DialogLogTag);
    const std::vector<world::TDialogLog> none;
    const std::vector<world::TDialogLog>& log = world::MessageLog ? *world::MessageLog : none;
    out.WriteInt(static_cast<int32_t>(log.size()));
    for (const world::TDialogLog& entry : log) {
        out.WriteWideString(entry.text);
        out.WriteInt(entry.kind);
        out.WriteInt(entry.jumpKind);
        out.WriteInt(entry.x);
        out.WriteInt(entry.y);
    }
}

}  // namespace

void WriteDialogLog(std::string_view path) {
    BinWriter out;
    out.OpenWrite(path);
    WriteDialogs(out);
    out.CloseWrite();
}

void WriteDialogLogBytes(std::vector<uint8_t>& out) {
    BinWriter writer;
    writer.OpenBuffer(out);
    WriteDialogs(writer);
    writer.CloseWrite();
}

void LoadDialogLog(std::string_view path) {
    world::ClearMessageLog();
    core::EntryBytes bytes = core::ReadGamePakEntry(path);
    if (!bytes) throw platform::FileError("File not found: " + std::string(path));
    BinReader in;
    in.OpenBytes(std::move(*bytes), std::string(path));
    if (in.ReadString() != DialogLogTag) return;
    const int32_t count = in.ReadInt();
    // Each entry takes at least 18 bytes: a count past what the file holds is a damaged file.
    if (count < 0 || static_cast<size_t>(count) > (in.Size() - in.Position()) / 18) {
        in.Fail("Bad count " + std::to_string(count) + " in the dialog log");
    }
    for (int32_t i = 0; i < count; ++i) {
        world::TDialogLog entry;
        entry.text = in.ReadWideString();
        entry.kind = static_cast<uint8_t>(in.ReadInt());
        entry.jumpKind = static_cast<uint8_t>(in.ReadInt());
        entry.x = in.ReadInt();
        entry.y = in.ReadInt();
        world::MessageLog->push_back(std::move(entry));
    }
}

}  // namespace flow
