/*
 * Runs two modal forms that each end by setting modalResult: one chooses a side, a saved game or
 * the way back, the other picks a skirmish from a list of folders. Both create their controls with
 * empty bounds and place them from the interface templates when shown, repeating that work only
 * after engine::InterfaceIndex has changed since the last layout. Button presses come back through
 * Command as ids, which become the result. The skirmish form also refills its list at every
 * showing and keeps the selected name in chosenMission.
 */
#include "frontend/side_choice.h"

#include "core/data_setup.h"
#include "core/file_list.h"
#include "core/reg_tree.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "ingame/dialogs/query_dialog.h"
#include "platform/text.h"
#include "shell/dx_canvas.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/ui_templates.h"
#include "world/game_state.h"

namespace frontend {

using shell::OElement;
using shell::TDXControl;
using shell::TDXImageButton;

namespace {

// The description's text style: word-wrapped (4) and centred (2).
constexpr uint16_t DescriptionStyle = 6;
constexpr int32_t SideFormWidth = 800;
constexpr int32_t SideFormHeight = 600;

void Apply(TDXImageButton* button, std::string_view templateName, std::string_view elementName) {
    OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    button->SetElement(element, true);
}

// The control string carries template, caption and key: template "Skirmish" with key "1" gives
// "Skirmish:|", the caption in UTF-8, then "$1". Bounds stay zero until Apply gives the button its
// element.
TDXImageButton* MakeButton(TDXControl* form, const std::string& templateName, int32_t captionText,
                           const std::string& key, int32_t command) {
    auto* button = TDXControl::Create<TDXImageButton>(
        form, 0, 0, 0, 0, templateName + ":|" + platform::Utf16ToUtf8(core::GetText(captionText)) + "$" + key);
    button->SetCommandId(command);
    return button;
}

// Event coordinates are relative to the form, so its screen origin is added before comparing. The
// right and bottom edges are exclusive: a control at 100 with width 50 covers 100 to 149. A hidden
// control never matches.
bool Over(const TDXControl* control, const shell::TDXEvent& event, const TDXControl* form) {
    const int32_t x = event.x + form->ScreenLeft();
    const int32_t y = event.y + form->ScreenTop();
    return control->visible && x >= control->ScreenLeft() && x < control->ScreenLeft() + control->width &&
           y >= control->ScreenTop() && y < control->ScreenTop() + control->height;
}

}  // namespace

// --- TChoiceSide ---

void TChoiceSide::FormCreate() {
    frame = TDXControl::Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Choose side:|wind");
    americanButton = TDXControl::Create<TDXImageButton>(this, 0, 0, 0, 0, "Choose side:| $1");
    americanButton->SetCommandId(AmericanCommand);
    russianButton = TDXControl::Create<TDXImageButton>(this, 0, 0, 0, 0, "Choose side:| $2");
    russianButton->SetCommandId(RussianCommand);
    description = TDXControl::Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Choose side why");
    description->autoColor = false;
    cancelButton = MakeButton(this, "Choose side", ingame::CancelText, "Cancel", SideBackCommand);
    cancelButton->escapeFlag = true;
    loadButton = MakeButton(this, "Choose side", LoadCaptionText, "Load", LoadGameCommand);
    // Marks the layout as not done, so that the first FormShow places the controls.
    laidOutIndex = -1;
}

void TChoiceSide::FormShow() {
    if (engine::InterfaceIndex == laidOutIndex) return;
    OElement window;
    shell::FindTemplateElement("Choose side", "window", window);
    frame->SetElement(window, true);
    Apply(americanButton, "Choose side", "amer");
    Apply(russianButton, "Choose side", "rus");
    Apply(loadButton, "Choose side", "load");
    Apply(cancelButton, "Choose side", "cancel");
    OElement why;
    shell::FindTemplateElement("Choose side", "why", why);
    description->left = why.x;
    description->top = why.y;
    description->width = why.width;
    description->textFlags = DescriptionStyle;
    description->canvas->font = engine::GetColorFont(why.colourName, description->textColor);
    laidOutIndex = engine::InterfaceIndex;
    // The position is kept, while the size is the fixed 800 by 600 and does not come from the
    // window element.
    SetBounds(left, top, SideFormWidth, SideFormHeight);
}

void TChoiceSide::Draw() {
    canvas->FillRect(0, 0, 0, width, height);
}

// Off both buttons the text stays 0 and the last description remains. The caption is set only when
// it differs, as mouse moves come in long runs. The result is false whatever the base handler
// returned.
bool TChoiceSide::HandleEvent(shell::TDXEvent& event) {
    if (event.kind == shell::EventMouseMove) {
        int32_t text = 0;
        if (Over(americanButton, event, this)) text = AmericanDescriptionText;
        if (Over(russianButton, event, this)) text = RussianDescriptionText;
        if (text != 0) {
            const std::u16string caption = core::GetText(text);
            if (description->caption != caption) description->SetCaption(caption);
        }
    }
    TDXForm::HandleEvent(event);
    return false;
}

void TChoiceSide::Command(int32_t id) {
    switch (id) {
        case LoadGameCommand: modalResult = SideLoad; break;
        case SideBackCommand:
            modalResult = SideBack;
            russianButton->pressed = americanButton->pressed = loadButton->pressed = false;
            break;
        case AmericanCommand: modalResult = SideAmerican; break;
        // The question is put until it is confirmed once for a profile, since the setting's name
        // ends in the profile name and a missing value reads as NotConfirmed. Answer 0 stores the
        // confirmation and accepts the side; another answer leaves modalResult as it was.
        case RussianCommand: {
            const std::string setting = RussianQuestionSetting + world::GetProfileName();
            if (core::ProfileSettings().ReadString(setting, NotConfirmed) != NotConfirmed) {
                modalResult = SideRussian;
            } else if (ingame::ShowQuery(core::GetText(RussianQuestionText), ingame::QueryYesNo, false) == 0) {
                core::ProfileSettings().WriteString(setting, Confirmed);
                modalResult = SideRussian;
            }
            break;
        }
        default: break;
    }
}

// --- TSkirmish ---

void TSkirmish::FormCreate() {
    frame = TDXControl::Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Skirmish:|wind");
    list = TDXControl::Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "Skirmish listbox:|Lst");
    list->onChange = [this](shell::TDXImageListBox*) { OnSelect(); };
    loadButton = MakeButton(this, "Skirmish", ingame::OkText, "1", 1);
    cancelButton = MakeButton(this, "Skirmish", ingame::CancelText, "2", 2);
    laidOutIndex = -1;
}

void TSkirmish::FormShow() {
    if (engine::InterfaceIndex != laidOutIndex) {
        OElement window;
        shell::FindTemplateElement("Skirmish", "window", window);
        frame->SetElement(window, true);
        Apply(loadButton, "Skirmish", "load");
        Apply(cancelButton, "Skirmish", "cancel");
        OElement listWindow;
        shell::FindTemplateElement("Skirmish listbox", "window", listWindow);
        OElement place;
        shell::FindTemplateElement("Skirmish", "listbox", place);
        // The list box's look comes from its own template, but its position is taken from the
        // "listbox" element of the form's template.
        listWindow.x = place.x;
        listWindow.y = place.y;
        list->SetElement(listWindow);
        // The form takes its size from the frame, so the frame's element must be set first.
        SetBounds(left, top, frame->width, frame->height);
        CenterBySide();
        laidOutIndex = engine::InterfaceIndex;
    }
    // Outside the layout check, so the folders are read again at each showing.
    RefreshList();
}

// The button ids serve as results directly: 1 for load, 2 for cancel. chosenMission is not cleared
// on cancel, so it counts only with result 1.
void TSkirmish::Command(int32_t id) {
    modalResult = id;
}

void TSkirmish::OnSelect() {
    chosenMission = list->GetSelectedText();
}

void TSkirmish::RefreshList() {
    // A null pack falls back to the game's own pak.
    const core::TFileList folders = core::ListPakFiles(pack ? *pack : core::GamePak(), SkirmishFolder, "", "*");
    list->Clear();
    for (size_t i = 0; i < folders.Count(); ++i) {
        const std::string& name = folders.Get(i).name;
        if (!name.empty() && name[0] != HiddenSkirmishMark) list->items.push_back(platform::Utf8ToUtf16(name));
    }
    // The names were pushed straight into items, so the selection and layout are brought up to
    // date once, after the loop.
    list->UpdateSelection();
    list->Realign();
}

}  // namespace frontend
