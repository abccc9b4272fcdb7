// The load and save form: the saves of the current profile in a list with a preview of the selected one, sorted by
// description, by campaign and mission or by date, deleted on request, and in save mode a typed name that the running
// mission's campaign tag prefixes. The caller sets the mode (SetSaveMode) before the modal run and takes the name
// (ChosenName) after it closed with OK.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ingame/screen/game_screen.h"
#include "shell/dx_control.h"

namespace shell {
class TDXImage;
class TDXImageButton;
class TDXImageCheckbox;
class TDXImageEdit;
class TDXImageFrame;
class TDXImageListBox;
class TDXLabel;
}  // namespace shell

namespace ingame {

// The commands and texts of the form.
inline constexpr int32_t LoadCaptionText = 590;
inline constexpr int32_t SaveCaptionText = 591;
inline constexpr int32_t SortByDescriptionText = 611;
inline constexpr int32_t SortByDateText = 612;
inline constexpr int32_t SortByCampaignText = 613;
inline constexpr int32_t DeleteSaveText = 616;
inline constexpr int32_t AskDeleteSaveText = 618;
inline constexpr int32_t AskOverwriteSaveText = 619;
inline constexpr int32_t SaveDeletedText = 620;
// The characters a typed save name refuses.
inline constexpr std::string_view RefusedSaveNameCharacters = ".\\/:*?\"<>|";

// The campaign key of a save name that carries a campaign tag ("Am05 x" gives "Am 05 "), else empty: the first two
// characters AM, RU, AR or AP in any case, then two characters of which one is a digit, then a blank, A or B.
std::string SaveCampaignKey(std::string_view name);
// The name without its five tag characters (the name itself without a tag).
std::string SaveDescription(std::string_view name);
// The running mission's prefix of a campaign side 1..4 and a mission 1..20 ("Am05 ", "Ru12a"), else empty.
std::string SaveMissionPrefix(int32_t side, int32_t mission);
// The list's line of a save: its key (or five blanks) + "#60 " + the name with its tag in braces.
std::string SaveListItem(std::string_view name);
// The save name of a line: after "#60 ", the first "{" and the first "}" removed.
std::string SaveNameOfItem(std::string_view item);

// One listed save while the list is built.
struct TR {
    std::string key;
    std::string fileName;  // without ".TVP"
    std::string description;
    uint32_t dosTime = 0;
};
// The sort modes.
inline constexpr int32_t SortByDescription = 1;
inline constexpr int32_t SortByCampaign = 2;
inline constexpr int32_t SortByDate = 3;
// The exchange sort of the list: every position i against every later j, exchanged when out of order.
void SortSaveEntries(std::vector<TR>& entries, int32_t mode);

// The picture of the selected save: one image inside.
class TLoadImg : public shell::TDXControl {
public:
    void Init() override;

    shell::TDXImage* image = nullptr;  // "Load Preview"

protected:
    ~TLoadImg() override = default;
};

class TLoadForm : public shell::TDXForm, public LoadFormAccess {
public:
    void FormCreate() override;
    void FormShow() override;
    void KeyDown(int32_t key, int32_t shift) override;
    void Command(int32_t id) override;

    void SetSaveMode(bool save) override;
    std::string ChosenName() const override;
    // Deletes the save's pack or folder; unless it is the interrupted game's, the list is made again.
    void DeleteSave(const std::string& name);

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXLabel* caption = nullptr;
    shell::TDXImageListBox* list = nullptr;
    shell::TDXImageButton* okButton = nullptr;
    shell::TDXImageButton* deleteButton = nullptr;
    shell::TDXImageButton* cancelButton = nullptr;
    std::array<shell::TDXImageCheckbox*, 3> sortBoxes{};
    TLoadImg* preview = nullptr;
    shell::TDXImageEdit* edit = nullptr;
    std::string saveName;
    int32_t sortMode = SortByDate;
    int32_t lastLayoutIndex = -1;
    std::vector<std::string> campaignKeys;
    std::string selectAfterRefill;

protected:
    ~TLoadForm() override = default;

private:
    bool SaveMode() const;
    void Layout();
    void RescanKeys();
    void Refill();
    void SelectionChanged();
    void EditChanged();
    void SortBoxChanged(int32_t mode);
    void PressOk();
    bool settingSort_ = false;
};

}  // namespace ingame
