/*
 * Keeps one folder for each player profile and lets the player choose, add, rename and erase them
 * in a modal dialog. The folder names are the data: RefreshList reads them into the list box, and
 * the commands change the disk first and then bring the list into line. A chosen entry goes
 * through OnSelect to world::SetProfileName. New names come from a short-lived TEditor run by
 * AskName, where an empty answer means that nothing is to be done. Both forms make their controls
 * without a size in FormCreate and place them from templates in FormShow.
 */
#include "frontend/profile_form.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/file_list.h"
#include "core/folder_tree.h"
#include "core/path_services.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "ingame/dialogs/query_dialog.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/ui_templates.h"
#include "world/game_state.h"

namespace frontend {

using shell::OElement;
using shell::TDXControl;
using shell::TDXImageButton;

namespace {

// Joins template, caption and key into one control name: "Profile", text 496 and "1" give
// "Profile:|", the text, then "$1".
std::string ButtonName(const std::string& templateName, int32_t captionText, const std::string& key) {
    return templateName + ":|" + platform::Utf16ToUtf8(core::GetText(captionText)) + "$" + key;
}

void ApplyElement(TDXImageButton* button, std::string_view templateName, std::string_view elementName) {
    OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    button->SetElement(element, true);
}

}  // namespace

// The length is counted in UTF-16 units, not in bytes: ten Cyrillic letters take 20 bytes in UTF-8
// and still pass. A single blank at the end passes the three tests here, so world::IsProfileName
// decides on it.
bool IsTypedProfileName(std::string_view name) {
    if (platform::Utf8ToUtf16(name).size() > static_cast<size_t>(ProfileNameLength)) return false;
    if (name.find_first_of(RejectedNameCharacters) != std::string_view::npos) return false;
    if (name.starts_with(' ') || name.find("  ") != std::string_view::npos) return false;
    return world::IsProfileName(name);
}

std::string ProfilesFolder() {
    return platform::ProgramFolder() + "UserProfiles\\";
}

std::string ProfileFolder(const std::string& name) {
    return ProfilesFolder() + name;
}

void DeleteFolderRecursive(const std::string& folder) {
    core::DeleteFolderTree(folder);
}

// --- TEditor ---

void TEditor::Draw() {}

void TEditor::FormCreate() {
    frame = TDXControl::Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Add_or_Rename:|Wind");
    okButton = TDXControl::Create<TDXImageButton>(this, 0, 0, 0, 0, ButtonName("Add_or_Rename", ingame::OkText, "1"));
    okButton->SetCommandId(ProfileOkCommand);
    nameField = TDXControl::Create<shell::TDXImageEdit>(this, 0, 0, 0, 0, "Profile edit:|Ed");
    nameField->onEnter = [this](shell::TDXImageEdit*) { OnEnter(); };
    nameField->maxLength = ProfileNameLength;
}

void TEditor::FormShow() {
    OElement window;
    shell::FindTemplateElement("Add_or_Rename", "window", window);
    frame->SetElement(window, true);
    ApplyElement(okButton, "Add_or_Rename", "ok");
    OElement field;
    shell::FindTemplateElement("Profile edit", "window", field);
    // The look comes from the field's own template and the place from the editor's, so SetBounds
    // has to follow SetElement.
    nameField->SetElement(field);
    OElement place;
    shell::FindTemplateElement("Add_or_Rename", "edit", place);
    nameField->SetBounds(place.x, place.y, place.width, place.height);
    // AskName checks the finished name with world::IsProfileName alone; the typing rules are given
    // to the field here and through maxLength.
    nameField->forbidden = RejectedNameCharacters;
    nameField->enabled = true;
    // The form takes its size from the frame, which has one only after SetElement, and centring
    // needs that size.
    SetBounds(0, 0, frame->width, frame->height);
    CenterOnScreen();
    laidOutIndex = engine::InterfaceIndex;
}

// Other commands are ignored, so AskName can take any other modal result as no answer.
void TEditor::Command(int32_t id) {
    if (id == ProfileOkCommand) modalResult = ProfileOkCommand;
}

void TEditor::OnEnter() {
    Command(ProfileOkCommand);
}

// --- TProfile ---

void TProfile::Draw() {}

void TProfile::FormCreate() {
    frame = TDXControl::Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Profile:|wind");
    list = TDXControl::Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "Profile listbox:|Lst");
    list->onChange = [this](shell::TDXImageListBox*) { OnSelect(); };
    list->onDoubleClick = [this](shell::TDXImageListBox*) { CloseWithOk(); };
    list->onEscape = [this](shell::TDXImageListBox*) { CloseWithOk(); };
    okButton = TDXControl::Create<TDXImageButton>(this, 0, 0, 0, 0, ButtonName("Profile", ingame::OkText, "3"));
    okButton->SetCommandId(ProfileOkCommand);
    okButton->escapeFlag = true;
    // One number serves twice for the new, erase and rename buttons: as the text of the caption
    // and as the command sent.
    newButton = TDXControl::Create<TDXImageButton>(this, 0, 0, 0, 0, ButtonName("Profile", NewProfileCommand, "1"));
    newButton->SetCommandId(NewProfileCommand);
    eraseButton = TDXControl::Create<TDXImageButton>(this, 0, 0, 0, 0, ButtonName("Profile", EraseProfileCommand, "2"));
    eraseButton->SetCommandId(EraseProfileCommand);
    renameButton =
        TDXControl::Create<TDXImageButton>(this, 0, 0, 0, 0, ButtonName("Profile", RenameProfileCommand, "5"));
    renameButton->SetCommandId(RenameProfileCommand);
    // Matches no interface index from 0 up, so the first FormShow lays the form out.
    laidOutIndex = -1;
}

void TProfile::FormShow() {
    // With an unchanged look the layout, the list and its selection stay as they were; the
    // commands below update the list themselves.
    if (engine::InterfaceIndex == laidOutIndex) return;
    OElement window;
    shell::FindTemplateElement("Profile", "window", window);
    frame->SetElement(window, true);
    ApplyElement(okButton, "Profile", "ok");
    ApplyElement(newButton, "Profile", "new");
    ApplyElement(eraseButton, "Profile", "erase");
    ApplyElement(renameButton, "Profile", "rename");
    OElement listWindow;
    shell::FindTemplateElement("Profile listbox", "window", listWindow);
    OElement place;
    shell::FindTemplateElement("Profile", "listbox", place);
    // The list's look comes from its own template, but its position from the place the dialog's
    // template sets aside for it.
    listWindow.x = place.x;
    listWindow.y = place.y;
    list->SetElement(listWindow);
    SetBounds(left, top, frame->width, frame->height);
    CenterOnScreen();
    laidOutIndex = engine::InterfaceIndex;
    RefreshList();
}

void TProfile::RefreshList() {
    list->Clear();
    const core::TFileList folders = core::ListFolderFiles(ProfilesFolder(), "", "*");
    const std::string current = world::GetProfileName();
    int32_t selected = -1;
    for (size_t i = 0; i < folders.Count(); ++i) {
        const std::string& name = folders.Get(i).name;
        if (name == "." || name == "..") continue;
        list->items.push_back(platform::Utf8ToUtf16(name));
        // The index counts list items, not folder entries. With ".", "..", "Ann" and "Bob" in the
        // folder and Bob current, i is 3 but the selection becomes 1. Without a match it stays -1.
        if (name == current) selected = static_cast<int32_t>(list->items.size()) - 1;
    }
    list->selection = selected;
    list->UpdateSelection();
    // With no profile there is nothing to rename or erase, so both buttons go until the list has
    // an entry.
    const bool any = !list->items.empty();
    renameButton->SetVisible(any);
    eraseButton->SetVisible(any);
}

std::string TProfile::SelectedName() const {
    // Covers -1 for no selection as well as an index past the end, such as 2 when two items are
    // left.
    if (list->selection < 0 || list->selection >= static_cast<int32_t>(list->items.size())) return {};
    // The folder's own name: the list's plain text would drop what reads as colour codes.
    return platform::Utf16ToUtf8(list->items[static_cast<size_t>(list->selection)]);
}

void TProfile::OnSelect() {
    const std::string name = SelectedName();
    // An entry that names no profile (a folder made by hand) is shown but never made current.
    if (world::IsProfileName(name)) world::SetProfileName(name);
}

void TProfile::CloseWithOk() {
    Command(ProfileOkCommand);
}

// A name that is not in the list leaves the selection as RefreshList set it.
void TProfile::SelectEntry(const std::string& name) {
    const std::u16string wide = platform::Utf8ToUtf16(name);
    for (size_t i = 0; i < list->items.size(); ++i)
        if (list->items[i] == wide) list->selection = static_cast<int32_t>(i);
    list->UpdateSelection();
}

std::string TProfile::AskName(const std::string& editorName, const std::string& text) {
    // The pointer owns the editor and releases it on every return, so the name is copied out of
    // the field before the function ends.
    shell::ControlPtr<TEditor> editor(TDXControl::Create<TEditor>(shell::WidgetState.desktop, 0, 0, 0, 0, editorName));
    editor->nameField->SetText(text);
    // Only OK closes the editor; ended otherwise (the window closed under it), it names nothing.
    if (editor->ShowModal() != ProfileOkCommand) return {};
    std::string name = editor->nameField->text;
    // "." and ".." pass the typing rule, but as folder names they are this folder and the program folder.
    if (!world::IsProfileName(name)) name.clear();
    return name;
}

void TProfile::DeleteCurrentProfile() {
    // Without a selected entry nothing is deleted, even if a current profile is set.
    if (list->selection < 0 || list->selection >= static_cast<int32_t>(list->items.size())) return;
    const std::string name = world::GetProfileName();
    if (world::IsProfileName(name)) DeleteFolderRecursive(ProfileFolder(name));
    list->items.erase(list->items.begin() + list->selection);
    list->UpdateSelection();
}

void TProfile::Command(int32_t id) {
    switch (id) {
        case ProfileOkCommand:
            // Applies the selection once more, so that an entry selected by SelectEntry counts as
            // well as a clicked one. An empty list closes the dialog without touching the current
            // profile.
            if (!list->items.empty() && list->selection >= 0) OnSelect();
            modalResult = ProfileOkCommand;
            break;
        case ProfileCancelCommand: modalResult = ProfileCancelCommand; break;
        case NewProfileCommand: {
            const std::string name = AskName("Add player", "");
            if (name.empty()) break;
            core::ForceDirectories(ProfileFolder(name));
            RefreshList();
            SelectEntry(name);
            // Adding a profile also ends the dialog, with 496 instead of the 485 of OK, so the
            // caller can tell the two apart. An empty name has left the dialog open before this.
            modalResult = NewProfileCommand;
            break;
        }
        case RenameProfileCommand: {
            const std::string selected = SelectedName();
            if (selected.empty()) break;
            const std::string name = AskName("Rename player", selected);
            // A cancelled editor and an unchanged name both end quietly; the latter would
            // otherwise be found in the list and reported as taken.
            if (name.empty() || name == selected) break;
            // A taken name is refused before the disk is touched. The comparison counts case, so
            // "ann" is not stopped by "Ann".
            for (const std::u16string& entry : list->items) {
                if (entry == platform::Utf8ToUtf16(name)) {
                    ingame::ShowQuery(core::GetText(NameTakenText), ingame::QueryOk, true);
                    return;
                }
            }
            const std::optional<std::filesystem::path> from = platform::ResolveExisting(ProfileFolder(selected));
            if (from) {
                // The error code keeps a failed rename from throwing. The list is read from the
                // disk again afterwards, so it then still shows the old name.
                std::error_code ec;
                std::filesystem::rename(*from, platform::ResolveForCreate(ProfileFolder(name)), ec);
            }
            RefreshList();
            SelectEntry(name);
            break;
        }
        case EraseProfileCommand:
            // Answer 0 is the one that erases; with any other the profile stays.
            if (ingame::ShowQuery(core::GetText(EraseQuestionText), ingame::QueryYesNo, true) == 0)
                DeleteCurrentProfile();
            break;
        default: break;
    }
}

}  // namespace frontend
