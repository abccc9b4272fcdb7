// The data set-up: the two packs open for the whole run (the game pack "Data1" and the face pack "Data3"), the
// language of texts and videos, the folders that follow from it, and the command-line words that run the development
// pack builders.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/pak.h"

namespace core {

// The languages, always tried in this order.
inline constexpr std::array<std::string_view, 6> Languages = {"FRA", "GER", "ITA", "SPA", "CZE", "POL"};
// The file in the game folder whose first line names the development builders' language.
inline constexpr std::string_view MakeParamsFileName = "_make_params.txt";

// The data set-up object; one exists for the run.
class TM {};

// The folder suffix of the videos: "\" without a language, else "." + language + "\" (".GER\").
std::string VideoFolderSuffix();
void SetVideoFolderSuffix(std::string suffix);
// The development builders' language code ("#GER" or "") and folder suffix (".GER\" or "\").
std::string MakeLanguage();
std::string MakeSuffix();
// "Videos" + the video folder suffix, and the game folder + "UserProfiles\"; set at the end of the data set-up.
std::string VideoFolder();
std::string UserProfileFolder();

// Language choice, first step (start of the pack system): a first parameter that is "#" + a language (letter case
// aside) sets the language; the first line of the make-parameters file sets the builders' language the same way.
void ParseLanguageParam(const std::vector<std::string>& parameters);
// Second step: the first language whose text table "Texts\#" + language + "\Texts.bin" the game pack holds.
void DetectTextLanguage(const TPak& gamePak);
// Third step, only while no language is set: the first language that any parameter names as "#" + language.
void FindLanguageParam(const std::vector<std::string>& parameters);

// The data set-up of start-up. `parameters` are the command-line parameters after the program's name. Opens the face
// pack, runs the builders that "make" words ask for (ending the program with exit code 1 after "make_missions" and
// "make_common"), opens the game pack (a missing one ends the program with "File not found: " + path), chooses the
// language, opens the editor settings, sets the folders and lets the text readers read the two packs.
void SetUpData(const std::vector<std::string>& parameters);
bool DataPaksOpen();
TPak& GamePak();
TPak& FacePak();
// End of the run: closes the face pack, then the game pack, and takes the text readers off them.
void CloseDataPaks();

// Tests: closes the packs and forgets the language, the suffixes and the folders.
void ResetDataSetup();

}  // namespace core
