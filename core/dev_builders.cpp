/*
 * Builds packs from the development tree by filling the shared build lists and then constructing a
 * TPak that works from them. The lists are global and keep their entries after a build, so what is
 * cleared between two builds decides what the next pack contains. Folders and files have separate
 * lists, each paired with a list of roots. The language suffix in the sound and video paths comes
 * from MakeSuffix, so ParseLanguageParam has to run earlier.
 */
#include "core/dev_builders.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/file_list.h"
#include "core/pak.h"
#include "core/pak_build.h"
#include "core/text_sources.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace core {

namespace {

constexpr std::string_view GameData = "r:\\gamedata\\";

// A missing file throws here, so callers for which the file is optional must test for it first.
std::vector<std::string> ReadLines(const std::string& path) {
    std::optional<std::filesystem::path> file = platform::ResolveExisting(path);
    if (!file) throw platform::FileError("Cannot open file " + path);
    return SplitTextLines(platform::ReadFileBytes(*file));
}

std::string Trim(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(start, end - start + 1));
}

// The ground file a map.txt line names after "MAP_GBI" and one separator, or none.
std::optional<std::string> GroundFile(const std::string& line) {
    size_t at = line.find("MAP_GBI");
    if (at == std::string::npos) return std::nullopt;
    // The tag has 7 characters and the separator 1, hence 8: "MAP_GBI abc.bmp" gives "abc.bmp". A
    // line that ends right after the tag gives an empty name, not none; the length test keeps
    // substr from throwing.
    return Trim(at + 8 <= line.size() ? std::string_view(line).substr(at + 8) : std::string_view());
}

std::vector<std::string> Subfolders(const std::string& folder) {
    std::vector<std::string> names;
    // The empty file mask lists no files, so only folder names come back, in sorted order.
    TFileList list = ListFolderFiles(folder, "", "*");
    for (size_t i = 0; i < list.Count(); ++i) names.push_back(list.Get(i).name);
    return names;
}

// Builds (or brings up to date) the pack from the build lists.
void BuildFromLists(const std::string& packName, std::string debugName = "BuildPak") {
    // The constructor does the work; the object is destroyed on return, before the caller changes
    // the lists.
    TPak pack(std::move(debugName), BuildListRoot, packName);
}

// Leaves the folder lists alone, so folders already added still go into the next pack.
void ClearFileLists() {
    PakBuildFiles.clear();
    PakBuildFileRoots.clear();
}

// Folder and root are added together, which keeps equal indexes in the two lists belonging to each
// other.
void AddFolder(std::string folder, std::string_view root) {
    PakBuildFolders.push_back(std::move(folder));
    PakBuildFolderRoots.emplace_back(root);
}

void AddFile(std::string file, std::string_view root) {
    PakBuildFiles.push_back(std::move(file));
    PakBuildFileRoots.emplace_back(root);
}

// The mission number: the last word of the last line of description.txt that holds "CAMPAIGN"; -1 for none.
int32_t MissionNumber(const std::string& descriptionPath) {
    int32_t number = -1;
    for (const std::string& line : ReadLines(descriptionPath)) {
        if (line.find("CAMPAIGN") == std::string::npos) continue;
        std::string trimmed = Trim(line);
        size_t blank = trimmed.find_last_of(" \t");
        std::string word = blank == std::string::npos ? trimmed : trimmed.substr(blank + 1);
        // Later matching lines overwrite earlier ones. "CAMPAIGN 7" gives 7; a last word that is
        // not a number gives 0.
        number = static_cast<int32_t>(std::strtol(word.c_str(), nullptr, 10));
    }
    return number;
}

}  // namespace

void BuildMapPaks() {
    platform::CreateFolders(GameFolder() + "Disk2\\");
    for (std::string_view campaign : {"__am", "__ru"}) {
        const std::string base = std::string(GameData) + "missions\\" + std::string(campaign) + "\\";
        const std::string letters(campaign.substr(2));
        std::vector<std::string> names = Subfolders(base);
        for (const std::string& name : names) {
            // Names with "^" or "_" are no missions of their own; one with "_" can still join a
            // mission as its companion below.
            if (name.find('^') != std::string::npos || name.find('_') != std::string::npos) continue;
            std::optional<std::string> companion;
            for (const std::string& other : names) {
                // The first listed name that contains the mission's name plus "_" is taken, as
                // "m1_x" is for "m1".
                if (other.find(name + "_") != std::string::npos) {
                    companion = other;
                    break;
                }
            }
            // Without this, the previous mission's folders would go into this mission's packs.
            ClearPakBuildLists();
            std::vector<std::string> folders{name};
            if (companion) folders.push_back(*companion);
            for (const std::string& folder : folders) {
                for (const std::string& line : ReadLines(base + folder + "\\map.txt")) {
                    std::optional<std::string> ground = GroundFile(line);
                    if (!ground) continue;
                    AddFile(std::string(GameData) + "GroundBI\\" + *ground, GameData);
                    // Drops the last four characters: "abc.bmp" gives the pack "Disk2\abc_data".
                    std::string stem = ground->size() > 4 ? ground->substr(0, ground->size() - 4) : std::string();
                    BuildFromLists("Disk2\\" + stem + "_data");
                    // The ground file must leave the lists, or it would also go into the next
                    // ground pack and the mission pack. Only the first ground line of each map.txt
                    // counts, hence the break.
                    ClearFileLists();
                    break;
                }
            }
            // Added only after the ground packs are built, so that those hold just their ground
            // file.
            for (const std::string& folder : folders) AddFolder(base + folder + "\\", GameData);
            char number[16];
            // At least two digits: mission 7 gives "07\", 12 gives "12\". With the suffix ".GER\"
            // and the letters "am", the folder becomes "r:\sound\dialogs.GER\am\07\".
            std::snprintf(number, sizeof number, "%.2d\\", MissionNumber(base + name + "\\description.txt"));
            AddFolder("r:\\sound\\dialogs" + MakeSuffix() + letters + "\\" + number, "r:\\sound\\");
            BuildFromLists("Disk2\\" + letters + name);
        }
    }
}

// Clears only the file lists, so the folder lists must be empty on entry, as ClearPakBuildLists
// leaves them at start-up.
void BuildCommonPak() {
    static constexpr std::string_view Folders[] = {
        "Buildings",    "Buildings_small", "Campaigns",        "Cursors",  "Cursors_small", "Data",   "Efects",
        "Efects_small", "Enviroment",      "Enviroment_small", "Fonts",    "Gallery",       "Grass",  "Grass_small",
        "GroundAnim",   "Intro",           "Interface",        "Misc",     "Misc_small",    "People", "People_small",
        "Texts",        "Titles",          "Textures",         "Vehicles", "Vehicles_small"};
    for (std::string_view folder : Folders) AddFolder(std::string(GameData) + std::string(folder) + "\\", GameData);
    ClearFileLists();
    const std::string maps = std::string(GameData) + "missions\\_multiplayer\\";
    for (const std::string& name : Subfolders(maps)) {
        if (name.find('^') != std::string::npos) continue;
        // Folders without a map.txt are passed over here, because ReadLines would throw and end
        // the whole build.
        if (!platform::ResolveExisting(maps + name + "\\map.txt")) continue;
        AddFolder(std::string(GameData) + "Missions\\_multiplayer\\" + name + "\\", GameData);
        // Takes every ground line, not just the first, since all grounds go into this one pack.
        for (const std::string& line : ReadLines(maps + name + "\\map.txt")) {
            if (std::optional<std::string> ground = GroundFile(line)) {
                AddFile(std::string(GameData) + "GroundBI\\" + *ground, GameData);
            }
        }
    }
    BuildFromLists("Data1");
}

void BuildSoundPack() {
    constexpr std::string_view Sound = "r:\\Sound\\";
    const std::string language = MakeSuffix();
    ClearPakBuildLists();
    // The suffix applies to both sides' exclamations but not to the nature sounds: with ".GER\"
    // the first is "Dialogs.GER\Am\Exclamations\".
    for (const std::string& folder :
         {std::string(Sound) + "Effects\\", std::string(Sound) + "Dialogs" + language + "Am\\Exclamations\\",
          std::string(Sound) + "Dialogs\\Nature\\", std::string(Sound) + "Dialogs" + language + "Ru\\Exclamations\\",
          std::string(Sound) + "Hudba\\"}) {
        AddFolder(folder, Sound);
    }
    for (std::string_view file : {"Data4.wav", "Data4a.wav", "Data4b.wav"})
        AddFile(std::string(Sound) + std::string(file), Sound);
    AddFile(std::string(GameData) + "videos" + language + "plocha_c.wav", GameData);
    BuildFromLists("Data2", "newpak in BuildSoundPak");
}

void BuildIntroPack() {
    ClearPakBuildLists();
    AddFolder(std::string(GameData) + "videos" + MakeSuffix(), GameData);
    platform::CreateFolders(GameFolder() + "Disk2\\");
    // The switch outlives this call, so both the normal path and the exception path turn it off;
    // otherwise later builds would run with it on.
    SetIntroBuild(true);
    try {
        BuildFromLists("Disk2\\Data5", "newpak in BuildIntros");
    } catch (...) {
        SetIntroBuild(false);
        throw;
    }
    SetIntroBuild(false);
}

}  // namespace core
