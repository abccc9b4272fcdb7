/*
 * Builds the chat window's controls once without sizes and places them from template elements when
 * the form is shown, again only if the interface index has changed since. Buttons and the edit's
 * Enter and Escape all end in one command handler, which sends or drops the line and hides the
 * form. The form is looked up by name through the game screen at each use, so callers must allow
 * for null.
 */
#include "net/chat_form.h"

#include <string>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "ingame/screen/game_screen.h"
#include "net/diplomacy_form.h"
#include "net/multi.h"
#include "platform/text.h"
#include "shell/dx_canvas.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"
#include "shell/ui_templates.h"

namespace net {

namespace {

constexpr const char* ChatTemplate = "MultiChat";

// A name that isn't found is not reported to the caller; LayOut guards the sizes it reads instead.
shell::OElement ChatElement(std::string_view templateName, std::string_view elementName) {
    shell::OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    return element;
}

// The command ids double as text numbers, so 693 gives both the send button's id and its caption.
// A caption "Send" with key "1" makes "MultiChat:|Send$1".
std::string ChatButtonName(int32_t captionText, const char* key) {
    return std::string(ChatTemplate) + ":|" + platform::Utf16ToUtf8(core::GetText(captionText)) + "$" + key;
}

}  // namespace

void TChatForm::FormCreate() {
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, std::string(ChatTemplate) + ":|wind");
    sendButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, ChatButtonName(ChatSendCommand, "1"));
    sendButton->SetCommandId(ChatSendCommand);
    diplomacyButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, ChatButtonName(ChatDiplomacyCommand, "2"));
    diplomacyButton->SetCommandId(ChatDiplomacyCommand);
    cancelButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, ChatButtonName(ChatCancelCommand, "3"));
    cancelButton->SetCommandId(ChatCancelCommand);
    edit = Create<shell::TDXImageEdit>(this, 0, 0, 0, 0, "MultiChat edit:|ed");
    edit->onEnter = [this](shell::TDXImageEdit*) { Command(ChatSendCommand); };
    edit->onEscape = [this](shell::TDXImageEdit*) { Command(ChatCancelCommand); };
    titleLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "MultiChat nadpis");
    titleLabel->autoColor = false;
    // Matches no laid out look, so the first FormShow runs LayOut.
    laidOutIndex = -1;
}

void TChatForm::LayOut() {
    const shell::OElement window = ChatElement(ChatTemplate, "window");
    // The frame comes first because the form's size is read back from it; a frame without a size
    // leaves the form's own.
    frame->SetElement(window, true);
    const int32_t formWidth = frame->width > 0 ? frame->width : width;
    const int32_t formHeight = frame->height > 0 ? frame->height : height;
    for (auto [button, element] :
         {std::pair{sendButton, "send"}, std::pair{diplomacyButton, "change"}, std::pair{cancelButton, "cancel"}}) {
        button->SetElement(ChatElement(ChatTemplate, element), true);
    }
    shell::PlaceLabel(*titleLabel, ChatElement(ChatTemplate, "caption"), 0);
    titleLabel->SetCaption(core::GetText(ChatTitleText));
    // The title centred over its width of text, the edit centred in the window.
    if (const engine::TDXFont* font = titleLabel->canvas->font) {
        // Measured after the caption is set. A form 400 wide and a text of 100 put the label at
        // 150; without a font it stays where the template placed it.
        const int32_t textWidth = font->TextWidth(titleLabel->caption);
        titleLabel->SetBounds((formWidth - textWidth) / 2, titleLabel->top, textWidth, titleLabel->height);
    }

    // The edit lays its frame and text out in its own coordinates; the place moves the edit itself.
    const shell::OElement editWindow = ChatElement("MultiChat edit", "window");
    const shell::OElement at = ChatElement(ChatTemplate, "edit");
    edit->SetElement(editWindow);
    const int32_t editWidth = edit->width > 0 ? edit->width : editWindow.width;
    const int32_t editHeight = edit->height > 0 ? edit->height : editWindow.height;
    // Only the height position comes from the template's "edit" element; its x is not used.
    edit->SetBounds((formWidth - editWidth) / 2, at.y, editWidth, editHeight);
    SetBounds(left, top, formWidth, formHeight);
    laidOutIndex = engine::InterfaceIndex;
}

void TChatForm::FormShow() {
    // Must precede the centring, since LayOut may change the form's size.
    if (laidOutIndex != engine::InterfaceIndex) LayOut();
    CenterOnScreen();
    SetFocus(edit);
}

void TChatForm::Command(int32_t id) {
    switch (id) {
        case ChatSendCommand:
            // An empty line sends nothing, yet the form still closes; a line of spaces counts as
            // text and is sent.
            if (!edit->text.empty()) Multi().SendChat(platform::Utf8ToUtf16(edit->text));
            edit->SetText("");
            Hide();
            break;
        // The edit is not cleared here, so a half-typed line survives the visit to the diplomacy
        // window.
        case ChatDiplomacyCommand:
            Hide();
            ShowDiplomacyForm();
            Show();
            break;
        case ChatCancelCommand:
            edit->SetText("");
            Hide();
            break;
        default: break;
    }
}

TChatForm* ChatForm() {
    ingame::TGameScreen* screen = ingame::GameScreen();
    // Null without a game screen, without a form of that name, or when that form is of another
    // type.
    return screen ? dynamic_cast<TChatForm*>(screen->InGameForm("ChatForm")) : nullptr;
}

void ShowChatForm() {
    if (TChatForm* form = ChatForm()) form->Show();
}

}  // namespace net
