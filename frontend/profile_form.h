// The profile dialog: the list of the players' profiles (the folders below "UserProfiles" in the program folder),
// the choice of the current one, and adding, renaming and erasing profiles; and the editor of a profile's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageEdit;
class TDXImageFrame;
class TDXImageListBox;
}  // namespace shell

namespace frontend {

// The texts and commands of the dialog.
inline constexpr int32_t ProfileOkCommand = 485;
inline constexpr int32_t ProfileCancelCommand = 486;
inline constexpr int32_t NewProfileCommand = 496;
inline constexpr int32_t RenameProfileCommand = 497;
inline constexpr int32_t EraseProfileCommand = 498;
inline constexpr int32_t EraseQuestionText = 499;
inline constexpr int32_t NameTakenText = 501;
// The longest profile name, and the characters a name cannot hold, in the order the editor is given them.
inline constexpr int32_t ProfileNameLength = 10;
inline constexpr const char* RejectedNameCharacters = "\\/:*?\"<>|";

// Whether a whole name passes the name editor's typing rule: at most ProfileNameLength characters, none of
// RejectedNameCharacters, no blank first or after another; and a name SetProfileName takes.
bool IsTypedProfileName(std::string_view name);

// "UserProfiles\" in the program folder, and a profile's folder in it.
std::string ProfilesFolder();
std::string ProfileFolder(const std::string& name);

// The name editor, made as "Add player" or "Rename player" for one modal run and destroyed after it.
class TEditor : public shell::TDXForm {
public:
    void Draw() override;
    void FormCreate() override;
    void FormShow() override;
    void Command(int32_t id) override;
    // Enter in the name field.
    void OnEnter();

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageEdit* nameField = nullptr;
    shell::TDXImageButton* okButton = nullptr;
    int32_t laidOutIndex = -1;

protected:
    ~TEditor() override = default;
};

class TProfile : public shell::TDXForm {
public:
    void Draw() override;
    void FormCreate() override;
    void FormShow() override;
    void Command(int32_t id) override;

    // Rebuilds the list from the profile folders; the selection is the last entry equal to the current profile.
    void RefreshList();
    // The list's change: the selected entry becomes the current profile.
    void OnSelect();
    // The list's double click and Esc.
    void CloseWithOk();
    // Deletes the current profile's folder with all it holds and takes the selected entry off the list.
    void DeleteCurrentProfile();

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* newButton = nullptr;
    shell::TDXImageButton* eraseButton = nullptr;
    shell::TDXImageButton* renameButton = nullptr;
    shell::TDXImageButton* okButton = nullptr;
    shell::TDXImageListBox* list = nullptr;
    int32_t laidOutIndex = -1;

protected:
    ~TProfile() override = default;

private:
    // Runs a name editor of that name with the text in its field; the name typed, empty when it cannot name a
    // profile.
    std::string AskName(const std::string& editorName, const std::string& text);
    // The selected entry, empty without a selection.
    std::string SelectedName() const;
    // Selects the entry equal to the name (case counts).
    void SelectEntry(const std::string& name);
};

// Deletes the folder with everything below it, never following a link.
void DeleteFolderRecursive(const std::string& folder);

}  // namespace frontend
