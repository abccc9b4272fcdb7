/*
 * Keeps the state of the data set-up in one function-local static and fills it in stages.
 * ParseLanguageParam runs first, then SetUpData opens the packs, runs requested builders and
 * settles the language before it derives the video folder. The text readers reach the packs
 * through installed functions, so CloseDataPaks takes those away before it destroys the packs.
 */
#include "core/data_setup.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/dev_builders.h"
#include "core/log_channels.h"
#include "core/pak_build.h"
#include "core/pak_vfs.h"
#include "core/reg_tree.h"
#include "core/text_sources.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace core {

namespace {

struct DataState {
    std::unique_ptr<TM> tm;
    std::unique_ptr<TPak> facePak;
    std::unique_ptr<TPak> gamePak;
    std::string videoSuffix = "\\";
    std::string makeLanguage;
    std::string makeSuffix = "\\";
    std::string videoFolder;
    std::string userProfileFolder;
};

DataState& TheDataState() {
    static DataState state;
    return state;
}

// The language a text names as "#" + language (letter case aside), if any.
std::optional<std::string_view> NamedLanguage(std::string_view text) {
    // The whole text has to match: "#ger" gives GER, while "#GERX" or "GER" gives none. The
    // returned view points into the constant Languages table, so it outlives `text`.
    std::string upper = platform::FoldUpper(text);
    for (std::string_view language : Languages) {
        if (upper == "#" + std::string(language)) return language;
    }
    return std::nullopt;
}

// Sets the code and the video suffix together so that they agree: "GER" gives "#GER" and ".GER\".
void ChooseLanguage(std::string_view language) {
    SetLanguageCode("#" + std::string(language));
    TheDataState().videoSuffix = "." + std::string(language) + "\\";
}

// The end of the program that the "make" words ask for after their build. Beeping is left out: there is no speaker.
[[noreturn]] void EndAfterBuild() {
    FlushAllLogs();
    std::exit(1);
}

}  // namespace

std::string VideoFolderSuffix() {
    return TheDataState().videoSuffix;
}
void SetVideoFolderSuffix(std::string suffix) {
    TheDataState().videoSuffix = std::move(suffix);
}
std::string MakeLanguage() {
    return TheDataState().makeLanguage;
}
std::string MakeSuffix() {
    return TheDataState().makeSuffix;
}
std::string VideoFolder() {
    return TheDataState().videoFolder;
}
std::string UserProfileFolder() {
    return TheDataState().userProfileFolder;
}

void ParseLanguageParam(const std::vector<std::string>& parameters) {
    if (!parameters.empty()) {
        if (std::optional<std::string_view> language = NamedLanguage(parameters[0])) ChooseLanguage(*language);
    }
    std::optional<std::filesystem::path> file =
        platform::ResolveExisting(GameFolder() + std::string(MakeParamsFileName));
    // A missing, unreadable or empty file leaves the builders' language empty and their suffix
    // "\"; start-up goes on.
    if (!file) return;
    std::vector<std::string> lines;
    try {
        lines = SplitTextLines(platform::ReadFileBytes(*file));
    } catch (const std::exception&) {
        return;
    }
    if (lines.empty()) return;
    if (std::optional<std::string_view> language = NamedLanguage(lines[0])) {
        TheDataState().makeLanguage = "#" + std::string(*language);
        TheDataState().makeSuffix = "." + std::string(*language) + "\\";
        SetMakeLanguageCode(TheDataState().makeLanguage);
    }
}

// Replaces a language already chosen by the first parameter: with "#GER" given and only the FRA
// table in the pack, the result is FRA. Without a matching table the earlier choice stays.
void DetectTextLanguage(const TPak& gamePak) {
    for (std::string_view language : Languages) {
        if (gamePak.Directory().Find("Texts\\#" + std::string(language) + "\\Texts.bin")) {
            ChooseLanguage(language);
            return;
        }
    }
}

void FindLanguageParam(const std::vector<std::string>& parameters) {
    if (!LanguageCode().empty()) return;
    // The order of Languages decides, not that of the parameters: "#POL #GER" gives GER.
    for (std::string_view language : Languages) {
        for (const std::string& parameter : parameters) {
            if (NamedLanguage(parameter) == language) {
                ChooseLanguage(language);
                return;
            }
        }
    }
}

void SetUpData(const std::vector<std::string>& parameters) {
    DataState& state = TheDataState();
    state.tm = std::make_unique<TM>();

    // Unlike the words below, this one must be exactly the first parameter, and the run continues
    // after it. The block destroys the build object before the same pack is opened for reading.
    if (!parameters.empty() && parameters[0] == "make_facepak") {
        TPak build("FacePak", "r:\\xichted\\data", "Data3");
    }
    state.facePak = std::make_unique<TPak>("FacePak", "", "Data3");

    // Joins at most three parameters in lower case and searches them for substrings, so
    // "-MAKE_COMMON" counts too. EndAfterBuild does not return, so "make_missions" wins when both
    // words are given.
    std::string words;
    for (size_t i = 0; i < parameters.size() && i < 3; ++i) words += (i ? " " : "") + parameters[i];
    words = platform::FoldLower(words);
    if (words.find("make_missions") != std::string::npos) {
        BuildMapPaks();
        EndAfterBuild();
    }
    if (words.find("make_common") != std::string::npos) {
        BuildCommonPak();
        EndAfterBuild();
    }

    // Opened only after the builders' branches, so "make_common" builds Data1 while this state
    // holds no open game pack.
    state.gamePak = std::make_unique<TPak>("GamePak", "", "Data1");
    DetectTextLanguage(*state.gamePak);
    FindLanguageParam(parameters);
    OpenEditorSettings();
    state.userProfileFolder = GameFolder() + "UserProfiles\\";
    // Copies the suffix, so it must follow the language steps; a later SetVideoFolderSuffix does
    // not change the folder.
    state.videoFolder = "Videos" + state.videoSuffix;

    // Each function fetches the pack anew when called and holds no reference of its own to it.
    SetGamePakEntryReader([](std::string_view name) { return GamePak().ReadFileBuffer(name); });
    SetGamePakEntryTest([](std::string_view name) { return GamePak().Vfs().FileExists(name); });
    SetFacePakEntryReader([](std::string_view name) { return FacePak().ReadFileBuffer(name); });
    SetGamePakLocalizer([](std::string_view name) { return LocalizedFileName(GamePak(), name); });
}

bool DataPaksOpen() {
    return TheDataState().gamePak && TheDataState().facePak;
}

// Usable only while the pack is open, from its opening in SetUpData until CloseDataPaks;
// DataPaksOpen tells whether both packs are there.
TPak& GamePak() {
    return *TheDataState().gamePak;
}

TPak& FacePak() {
    return *TheDataState().facePak;
}

void CloseDataPaks() {
    SetGamePakEntryReader({});
    SetGamePakEntryTest({});
    SetFacePakEntryReader({});
    SetGamePakLocalizer({});
    TheDataState().facePak.reset();
    TheDataState().gamePak.reset();
}

void ResetDataSetup() {
    CloseDataPaks();
    TheDataState() = DataState();
    SetMakeLanguageCode("");
}

}  // namespace core
