/*
 * Turns save file names into list lines and back, and runs the form that picks, names and deletes
 * saves. Refill reads the save folder into TR entries, sorts them and writes one line per save;
 * SelectionChanged recovers the name from the chosen line into saveName, tries the preview and
 * puts the name without its tag into the edit. Command then closes the form with OK or cancel, or
 * deletes a save and stays open. Load and save mode are told apart by edit->enabled. FormCreate
 * has to run first, since the other methods use the controls it makes.
 */
#include "ingame/dialogs/load_form.h"

#include <algorithm>
#include <cctype>

#include "core/data_setup.h"
#include "core/file_list.h"
#include "core/pak_link.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "gameflow/saved_games.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/dialogs/save_deletion.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_canvas.h"
#include "shell/dx_widgets.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "world/game_state.h"

namespace ingame {

using shell::OElement;
using shell::TDXControl;

namespace {

// Separates the key from the name in a list line. SaveListItem writes it and AfterColumn searches
// for the same four characters, trailing blank included, so both must keep using this one
// constant.
constexpr std::string_view ItemColumn = "#60 ";
constexpr std::string_view QuickRestartName = "___tmp";
// Refill leaves this name out only when it has no .tvp extension, and EditChanged hides OK while
// the edit holds exactly this text.
constexpr std::string_view InterruptName = "___interrupt";
constexpr std::string_view LoadCaptionColour = "nadpis loadu-zelenej text";
// The caption's text flags: centred and word-wrapped.
constexpr uint16_t CaptionFlags = 0x14;

// std::toupper is undefined for negative values other than EOF, and bytes of UTF-8 text above 127
// are negative where char is signed, hence the cast.
char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// The sizes are compared first because std::equal reads as many characters of b as a has.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}
// A bare ".tvp" does not count, so cutting four characters off a match always leaves a name.
bool EndsWithTvp(std::string_view name) {
    return name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), ".tvp");
}

std::string RemoveFirst(std::string text, char c) {
    if (const size_t at = text.find(c); at != std::string::npos) text.erase(at, 1);
    return text;
}
// A line without the separator comes back whole.
std::string AfterColumn(std::string_view item) {
    const size_t at = item.find(ItemColumn);
    return at == std::string_view::npos ? std::string(item) : std::string(item.substr(at + ItemColumn.size()));
}

OElement Element(std::string_view templateName, std::string_view name) {
    OElement element;
    shell::FindTemplateElement(templateName, name, element);
    return element;
}

std::string SaveFolder() {
    return flow::SaveRoot("");
}

std::string ButtonName(int32_t text, std::string_view key) {
    return "Load:|" + platform::Utf16ToUtf8(core::GetText(text)) + "$" + std::string(key);
}

}  // namespace

// Characters 0 to 4 are read, so shorter names are turned away first. Case is ignored in the
// checks but kept in the result: "am05 x" gives "am 05 ". The other helpers take an empty key to
// mean that the name has no tag.
std::string SaveCampaignKey(std::string_view name) {
    if (name.size() < 5) return {};
    const std::string side{Upper(name[0]), Upper(name[1])};
    if (side != "AM" && side != "RU" && side != "AR" && side != "AP") return {};
    // One digit of the two is enough: "Am1x " passes, "Amxx " does not.
    if (!IsDigit(name[2]) && !IsDigit(name[3])) return {};
    const char last = Upper(name[4]);
    if (last != ' ' && last != 'A' && last != 'B') return {};
    return std::string(name.substr(0, 2)) + " " + std::string(name.substr(2, 3));
}

// "Am05 hill" gives "hill". A non-empty key proves at least five characters, so the cut stays in
// range; a name that is only a tag gives an empty description.
std::string SaveDescription(std::string_view name) {
    return SaveCampaignKey(name).empty() ? std::string(name) : std::string(name.substr(5));
}

// Each non-empty result is five characters long and has the form SaveCampaignKey accepts.
// SaveDescription and SaveListItem cut at that length, so a longer or shorter tag would break
// them.
std::string SaveMissionPrefix(int32_t side, int32_t mission) {
    static constexpr const char* Sides[] = {"Am", "Ar", "Ru", "Ap"};
    static constexpr const char* Late[] = {"12a", "13a", "14a", "15a", "12b"};
    if (side < 1 || side > 4 || mission < 1 || mission > 20) return {};
    std::string tag = Sides[side - 1];
    // Missions up to 15 become two digits and a blank, so 7 gives "07 ". Later ones index Late
    // from 0: 16 gives "12a" and 20 gives "12b".
    if (mission <= 15) {
        tag += static_cast<char>('0' + mission / 10);
        tag += static_cast<char>('0' + mission % 10);
        tag += ' ';
    } else {
        tag += Late[mission - 16];
    }
    return tag;
}

// "Am05 hill" becomes "Am 05 #60 {Am05 }hill", and the untagged "hill" becomes five blanks, "#60 "
// and "hill". The braces mark the tag so that SelectionChanged can cut it out for display while
// SaveNameOfItem can still restore the full name.
std::string SaveListItem(std::string_view name) {
    const std::string key = SaveCampaignKey(name);
    if (key.empty()) return "     " + std::string(ItemColumn) + std::string(name);
    return key + std::string(ItemColumn) + "{" + std::string(name.substr(0, 5)) + "}" + std::string(name.substr(5));
}

std::string SaveNameOfItem(std::string_view item) {
    return RemoveFirst(RemoveFirst(AfterColumn(item), '{'), '}');
}

// Works in place. With times 10, 30, 20 in date mode, the first pass swaps to 30, 10, 20 and the
// second to 30, 20, 10.
void SortSaveEntries(std::vector<TR>& entries, int32_t mode) {
    const auto outOfOrder = [mode](const TR& a, const TR& b) {
        switch (mode) {
            // The text modes sort ascending by character value, so capitals come before small
            // letters and saves with an empty key come first in campaign mode. The date mode, also
            // used for an unknown mode, compares the other way round and puts the newest first.
            case SortByDescription: return a.description > b.description;
            case SortByCampaign: return a.key > b.key;
            default: return a.dosTime < b.dosTime;
        }
    };
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (outOfOrder(entries[i], entries[j])) std::swap(entries[i], entries[j]);
}

// --- TLoadImg ---

void TLoadImg::Init() {
    // The image starts with no size; TLoadForm::Layout gives it the size of the preview.
    TDXControl::Init();
    image = Create<shell::TDXImage>(this, 0, 0, 0, 0, "Load Preview");
}

// --- TLoadForm ---

void TLoadForm::FormCreate() {
    // The controls are made at zero size here; Layout gives them their places from the templates
    // when the form is shown.
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "LoadForm:|Win");
    caption = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "LoadForm:|Caption");
    caption->autoColor = false;
    list = Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "Load listbox:|Lst");
    list->onChange = [this](shell::TDXImageListBox*) { SelectionChanged(); };
    list->onDoubleClick = [this](shell::TDXImageListBox*) { PressOk(); };
    okButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, ButtonName(OkText, "Ok"));
    // The number of a button's text doubles as its command id, which is what Command switches on.
    okButton->SetCommandId(OkText);
    deleteButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, ButtonName(DeleteSaveText, "Delete"));
    deleteButton->SetCommandId(DeleteSaveText);
    cancelButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, ButtonName(CancelText, "Cancel"));
    cancelButton->SetCommandId(CancelText);
    // The order must follow the sort modes 1 to 3, because box i stands for mode i + 1. The text
    // numbers run 611, 613, 612 and cannot serve as that index.
    constexpr std::pair<const char*, int32_t> Boxes[] = {
        {"$1", SortByDescriptionText}, {"$2", SortByCampaignText}, {"$3", SortByDateText}};
    for (size_t i = 0; i < sortBoxes.size(); ++i) {
        sortBoxes[i] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "Load:|",
                                                                  core::GetText(Boxes[i].second), Boxes[i].first);
    }
    preview = Create<TLoadImg>(this, 0, 0, 0, 0, "LoadPreviewImage");
    edit = Create<shell::TDXImageEdit>(this, 0, 0, 0, 0, "Load edit:|Edit");
    edit->forbidden = std::string(RefusedSaveNameCharacters);
    edit->onChange = [this](shell::TDXImageEdit*) { EditChanged(); };
    edit->onEnter = [this](shell::TDXImageEdit*) { PressOk(); };
    lastLayoutIndex = -1;
}

// The edit's enabled flag is the only store of the mode, so disabling the edit for another reason
// would turn a save run into a load run.
bool TLoadForm::SaveMode() const {
    return edit->enabled;
}

void TLoadForm::SetSaveMode(bool save) {
    edit->enabled = save;
}

// While the form is open the edit shows a selected save without its tag. Command writes saveName,
// tag included, into the edit on OK, so the result is meant to be read after that.
std::string TLoadForm::ChosenName() const {
    return edit->text;
}

// Runs from FormShow when the interface index differs from that of the last layout, and takes all
// places afresh from the templates.
void TLoadForm::Layout() {
    frame->SetElement(Element("Load", "window"), true);
    okButton->SetElement(Element("Load", "load"), true);
    deleteButton->SetElement(Element("Load", "delete"), true);
    cancelButton->SetElement(Element("Load", "back"), true);
    constexpr const char* BoxElements[] = {"sort by description", "sort by campaign&mission", "sort by date"};
    for (size_t i = 0; i < sortBoxes.size(); ++i) {
        sortBoxes[i]->SetElement(Element("Load", BoxElements[i]), true);
        // i is captured by value because the handler runs long after the loop has ended.
        sortBoxes[i]->onChange = [this, i](shell::TDXImageCheckbox*) { SortBoxChanged(static_cast<int32_t>(i) + 1); };
    }
    // A new layout puts the sorting back to date. This also refills the list, so the first line
    // selected below is the newest save.
    SortBoxChanged(SortByDate);
    OElement listWindow = Element("Load listbox", "window");
    const OElement listPlace = Element("Load", "listbox");
    // One template describes the list box itself, while the "Load" template says where it stands
    // in the form, so only x and y are carried over. The edit below is placed the same way.
    listWindow.x = listPlace.x;
    listWindow.y = listPlace.y;
    list->SetElement(listWindow);
    if (!list->items.empty()) {
        list->selection = 0;
        list->UpdateSelection();
    }
    const OElement picture = Element("Load", "picture");
    preview->SetBounds(picture.x, picture.y, picture.width, picture.height);
    preview->image->SetBounds(0, 0, picture.width, picture.height);
    const OElement captionElement = Element("Load", "caption");
    int32_t colour = caption->textColor;
    caption->canvas->font = engine::GetColorFont(captionElement.colourName, colour);
    caption->textColor = colour;
    caption->textFlags = CaptionFlags;
    caption->SetBounds(captionElement.x, captionElement.y, captionElement.width,
                       caption->canvas->font ? caption->canvas->font->lineHeight : 0);
    OElement editWindow = Element("Load edit", "window");
    const OElement editPlace = Element("Load", "edit");
    editWindow.x = editPlace.x;
    editWindow.y = editPlace.y;
    edit->SetElement(editWindow);
}

void TLoadForm::FormShow() {
    // 1
    edit->SetText("");
    preview->Hide();
    // The folder is read again on each show, since saves can come and go between two runs of the
    // form.
    RescanKeys();
    Refill();
    // 2
    if (engine::InterfaceIndex != lastLayoutIndex) {
        // Has to come before the bounds are set below, because they take the frame's size, which
        // is set here.
        Layout();
        lastLayoutIndex = engine::InterfaceIndex;
    }
    // 3
    SetBounds(left, top, frame->width, frame->height);
    CenterBySide();
    // 4
    if (engine::InterfaceIndex != 0) {
        const OElement captionElement = Element("Load", "caption");
        int32_t colour = caption->textColor;
        // The font and text are chosen on each show and not in Layout alone, because the mode can
        // change between two runs while the interface index stays the same.
        caption->canvas->font =
            engine::GetColorFont(SaveMode() ? captionElement.colourName : std::string(LoadCaptionColour), colour);
        caption->textColor = colour;
        caption->SetCaption(core::GetText(SaveMode() ? SaveCaptionText : LoadCaptionText));
    }
    // 5
    SelectionChanged();
    // With nothing selected, SelectionChanged returns before it touches the edit, so the OK button
    // is brought in line with the edit's text here.
    EditChanged();
    if (SaveMode()) {
        SetFocus(edit);
    } else {
        list->UpdateSelection();
    }
}

// Untagged saves add an empty key, so the vector holds one entry for each name that is not
// skipped. The extension can stay on, as the key is made from the first five characters.
void TLoadForm::RescanKeys() {
    campaignKeys.clear();
    const core::TFileList files = core::ListFolderFiles(SaveFolder(), "*.TVP", "*");
    for (size_t i = 0; i < files.Count(); ++i) {
        const std::string& name = files.Get(i).name;
        if (name == "." || name == ".." || EqualNoCase(name, QuickRestartName) || EqualNoCase(name, "___tmp.tvp"))
            continue;
        campaignKeys.push_back(SaveCampaignKey(name));
    }
}

// Rebuilds the list and keeps the selection by the line's text, not its index, because a new sort
// order or a deleted save moves the lines.
void TLoadForm::Refill() {
    // 1
    const std::string remembered = list->selection >= 0 && list->selection < static_cast<int32_t>(list->items.size())
                                       ? platform::Utf16ToUtf8(list->items[static_cast<size_t>(list->selection)])
                                       : std::string();
    list->Clear();
    // 2
    std::vector<TR> entries;
    const core::TFileList files = core::ListFolderFiles(SaveFolder(), "*.TVP", "*");
    for (size_t i = 0; i < files.Count(); ++i) {
        const core::TFileInfo& file = files.Get(i);
        if (file.name == "." || file.name == "..") continue;
        const bool pack = EndsWithTvp(file.name);
        const std::string name = pack ? file.name.substr(0, file.name.size() - 4) : file.name;
        // The name is compared after the extension is cut, so this hides the quick restart save
        // with or without ".tvp".
        if (EqualNoCase(name, QuickRestartName) || (!pack && EqualNoCase(name, InterruptName))) continue;
        entries.push_back({SaveCampaignKey(name), name, SaveDescription(name), file.dosTime});
    }
    // 3
    SortSaveEntries(entries, sortMode);
    // 4
    list->selection = -1;
    for (const TR& entry : entries) {
        const std::string item = SaveListItem(entry.fileName);
        // The size before the push is the index this line is about to get. If the remembered line
        // is gone, the selection stays at -1.
        if (item == remembered) list->selection = static_cast<int32_t>(list->items.size());
        list->items.push_back(platform::Utf8ToUtf16(item));
    }
    list->UpdateSelection();
    // 5
    if (!selectAfterRefill.empty()) {
        // A name requested in selectAfterRefill overrides the remembered line. The text from the
        // brace on is compared, so only tagged saves can match: "{Am05 }hill" matches "Am05 hill".
        for (size_t i = 0; i < list->items.size(); ++i) {
            const std::string item = platform::Utf16ToUtf8(list->items[i]);
            const size_t brace = item.find('{');
            const std::string tail = brace == std::string::npos ? std::string() : item.substr(brace);
            if (RemoveFirst(RemoveFirst(tail, '{'), '}') == selectAfterRefill) {
                list->selection = static_cast<int32_t>(i);
                break;
            }
        }
        // Cleared even without a match, so a request counts for one refill only.
        selectAfterRefill.clear();
        list->UpdateSelection();
    }
}

void TLoadForm::SelectionChanged() {
    // 1
    if (list->selection < 0 || list->selection >= static_cast<int32_t>(list->items.size())) {
        deleteButton->Hide();
        preview->Hide();
        return;
    }
    deleteButton->Show();
    // 2
    const std::string item = platform::Utf16ToUtf8(list->items[static_cast<size_t>(list->selection)]);
    const std::string name = SaveNameOfItem(item);
    edit->SetText(name);
    // Keeps the full name for loading and deleting, since the edit's text loses its tag further
    // down.
    saveName = name;
    // 3: the preview, from the save's pack linked for the moment, or from its folder. A name that could reach out of
    // the save folder links and reads nothing.
    bool shown = false;
    if (platform::IsSafeDataName(name) && core::DataPaksOpen()) {
        const bool pack = flow::SavePackExists(name);
        const std::string link = flow::SaveLinkName(name);
        bool linked = false;
        try {
            if (pack) {
                core::AddPakFile(core::GamePak(), link);
                // Set only after AddPakFile has returned, so a pack that failed to link is not
                // removed below.
                linked = true;
            }
            const std::string path = pack ? std::string("Preview.tga") : link + "\\Preview.tga";
            if (core::GamePakHasEntry(path)) {
                preview->image->LoadImage("|" + path, -1);
                // Read now: the pack goes again below.
                shown = preview->image->picture && preview->image->picture->Activate();
            }
        } catch (const platform::Error&) {
            // A damaged save shows no preview; loading it tells what is wrong.
            shown = false;
        }
        // Stands after the catch so that the pack is unlinked as well when reading the picture
        // throws a platform::Error.
        if (linked) core::RemovePakFile(core::GamePak(), link);
    }
    preview->SetVisible(shown);
    // 4
    const std::string shownName = AfterColumn(item);
    const size_t brace = shownName.find('{');
    // Seven characters go: the two braces and the five of the tag, so "{Am05 }hill" shows as
    // "hill". The min keeps substr from throwing when the line ends sooner.
    edit->SetText(brace == std::string::npos
                      ? shownName
                      : shownName.substr(0, brace) + shownName.substr(std::min(brace + 7, shownName.size())));
    Invalidate();
}

// OK's visibility is also the permission PressOk checks, so Enter and a double click obey the same
// rule as the button.
void TLoadForm::EditChanged() {
    const std::string& text = edit->text;
    okButton->SetVisible(!text.empty() && text != InterruptName);
}

void TLoadForm::SortBoxChanged(int32_t mode) {
    // SetChecked below can call the boxes' onChange, which leads back here; the flag makes such
    // nested calls return at once.
    if (settingSort_) return;
    settingSort_ = true;
    // One choice of three: switching the current one off switches it on again.
    sortMode = mode;
    for (size_t i = 0; i < sortBoxes.size(); ++i) sortBoxes[i]->SetChecked(static_cast<int32_t>(i) + 1 == mode);
    settingSort_ = false;
    Refill();
    Invalidate();
}

void TLoadForm::PressOk() {
    if (okButton->visible) Command(OkText);
}

void TLoadForm::KeyDown(int32_t key, int32_t /*shift*/) {
    if (key == platform::VkReturn) {
        PressOk();
    } else if (key == platform::VkEscape) {
        Command(CancelText);
    }
}

void TLoadForm::Command(int32_t id) {
    switch (id) {
        case OkText: {
            if (!SaveMode()) {
                // Selecting a save left only its untagged text in the edit, so the full name goes
                // back in for ChosenName.
                edit->SetText(saveName);
                modalResult = OkText;
                break;
            }
            std::string typed = edit->text;
            while (!typed.empty() && typed.back() == ' ') typed.pop_back();
            // In campaign 1, mission 5, the typed "hill" becomes "Am05 hill". Outside the known
            // sides and missions the prefix is empty and the typed name stands alone.
            saveName = SaveMissionPrefix(world::CurrentCampaign, world::CurrentMission) + typed;
            for (const std::u16string& item : list->items) {
                const std::string existing = SaveNameOfItem(platform::Utf16ToUtf8(item));
                if (!EqualNoCase(existing, saveName)) continue;
                // Answer 0 means yes. Any other answer returns with modalResult untouched, so the
                // form stays open for another name.
                if (ShowQuery(core::GetText(AskOverwriteSaveText), QueryYesNo, true) != 0) return;
                // DeleteSave can rebuild list->items, which this loop walks, so the loop must end
                // right after it; existing is a separate copy for the same reason.
                DeleteSave(existing);
                break;
            }
            edit->SetText(saveName);
            modalResult = OkText;
            break;
        }
        case CancelText: modalResult = CancelText; break;
        case DeleteSaveText:
            if (ShowQuery(core::GetText(AskDeleteSaveText), QueryYesNo, true) == 0) {
                DeleteSave(saveName);
                ShowQuery(core::GetText(SaveDeletedText), QueryOk, true);
            }
            break;
        default: return;
    }
    if (modalResult != 0) okButton->hot = cancelButton->hot = deleteButton->hot = false;
}

void TLoadForm::DeleteSave(const std::string& name) {
    // DeleteSaveFiles refuses a name that could reach out of the save folder.
    if (!platform::IsSafeDataName(name)) return;
    DeleteSaveFiles(name);
    // Compared before the refresh below, because name can refer to saveName, which
    // SelectionChanged assigns. Do not read name after that call.
    if (name == InterruptName) return;
    RescanKeys();
    Refill();
    list->Realign();
    SelectionChanged();
    Invalidate();
}

}  // namespace ingame
