#include "ingame/dialogs/query_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/log_channels.h"
#include "core/text_table.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "shell/dx_canvas.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/ui_templates.h"

namespace ingame {

using shell::OElement;
using shell::TDXControl;
using shell::TDXImageButton;
using shell::TDXImageFrame;
using shell::TDXLabel;

namespace {

constexpr int32_t DialogGrey = 0x808080;
// The extra width of a button over its widest caption.
constexpr int32_t CaptionPadding = 10;
// The space below each objective line.
constexpr int32_t ObjectiveLineGap = 10;
// The longest objective text shown.
constexpr size_t ObjectiveTextLimit = 2000;

// The colour names and text flags of the objective kinds.
struct ObjectiveKind {
    char kind;
    const char* colourName;
    uint16_t flags;
};
constexpr ObjectiveKind ObjectiveKinds[] = {
    {'T', "Mis. obj. caption text", shell::WordWrapFlag},
    {'N', "Mis. obj. new text", shell::WordWrapFlag},
    {'O', "Mis. obj. old text", shell::WordWrapFlag},
    {'X', "Mis. obj. outstriked text", shell::WordWrapFlag | engine::TextStrikeThrough},
};

OElement Measured(std::string_view templateName, std::string_view elementName) {
    OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    shell::MeasureTemplateElement(element, true);
    return element;
}

void Remeasure(OElement& element) {
    shell::MeasureTemplateElement(element, true);
}

// The hot key of a caption as the key code that chooses it: the character after its first "|", upper-cased.
char HotKeyOf(std::u16string_view caption) {
    const char16_t c = engine::GetHotkeyChar(caption);
    if (c == u'#') return shell::ImageButtonNoHotKey;
    const char16_t upper = core::WideUpperCase(std::u16string(1, c))[0];
    return upper < 0x80 ? static_cast<char>(upper) : shell::ImageButtonNoHotKey;
}

TDXImageButton* MakeButton(TDialogForm* dialog, const std::string& templateName, std::u16string_view caption,
                           int32_t index) {
    return TDXControl::Create<TDXImageButton>(
        dialog, 0, 0, 0, 0, templateName + ":|" + platform::Utf16ToUtf8(caption) + "$" + std::to_string(index));
}

// The dialog of one call: made on the desktop, freed (with everything in it) when the call ends, also by an error,
// and the keyboard focus put back where it was.
class DialogRun {
public:
    explicit DialogRun(std::string_view frameName) : focus_(shell::WidgetState.focus) {
        dialog = TDXControl::Create<TDialogForm>(shell::WidgetState.desktop, 0, 0, 0, 0, "DialogForm");
        dialog->frame = TDXControl::Create<TDXImageFrame>(dialog, 0, 0, 0, 0, std::string(frameName));
    }
    ~DialogRun() {
        try {
            dialog->Destroy();
        } catch (const platform::Error&) {
            // Only a dialog without a size fails to hide, and its show failed the same way first: that error is on
            // its way out, and the dialog is gone all the same.
        }
        TDXControl::SetFocus(focus_.Get());
    }
    DialogRun(const DialogRun&) = delete;
    DialogRun& operator=(const DialogRun&) = delete;

    // Takes the frame's size, centred in the side's free band, without a background; runs it with the system cursor
    // hidden.
    int32_t Run() {
        dialog->SetBounds(0, 0, dialog->frame->width, dialog->frame->height);
        dialog->CenterBySide();
        dialog->backgroundColor = -1;
        platform::CurrentWindowSystem().SetSystemCursor(platform::SystemCursor::Hidden);
        return dialog->ShowModal();
    }

    TDialogForm* dialog = nullptr;

private:
    shell::ControlHandle<TDXControl> focus_;
};

}  // namespace

// --- TDialogForm ---

void TDialogForm::Draw() {
    Invalidate();
}

void TDialogForm::FormCreate() {
    backgroundColor = DialogGrey;
}

void TDialogForm::KeyDown(int32_t key, int32_t shift) {
    if ((key == platform::VkReturn || key == platform::VkSpace) && buttonCount == 1) {
        modalResult = 1;
    } else if (key == platform::VkEscape && allowEscape) {
        modalResult = -1;
    } else if (!(shift & shell::CtrlHeld)) {
        // The dialog holds the focus, so a button's hot key comes here: it chooses the button that shows it.
        for (TDXImageButton* button : buttons) {
            if (!button->visible || !button->enabled || button->hotKey == shell::ImageButtonNoHotKey ||
                key != static_cast<uint8_t>(button->hotKey))
                continue;
            button->Click();
            return;
        }
    }
}

void TDialogForm::Command(int32_t id) {
    modalResult = id;
}

// --- The answer lists ---

const std::vector<std::u16string>& QueryCaptionList::Captions() const {
    const uint32_t generation = core::TextTableGeneration();
    if (!made_ || generation != generation_) {
        captions_.clear();
        for (int32_t number : numbers_) captions_.push_back(core::GetText(number));
        generation_ = generation;
        made_ = true;
    }
    return captions_;
}

const QueryCaptionList QueryYesNo({YesText, NoText});
const QueryCaptionList QueryOk({OkText});
const QueryCaptionList QueryOkGoTo({OkText, GoToText});
const QueryCaptionList QueryCancel({CancelText});
const QueryCaptionList QueryOkCancel({OkText, CancelText});

// --- The query ---

int32_t ShowQuery(std::u16string_view text, std::span<const std::u16string> captions, bool allowEscape) {
    if (captions.size() > MaxQueryAnswers) throw platform::Error("ShowQuery: at most 11 answers");
    if (captions.empty()) return 0;
    const auto count = static_cast<int32_t>(captions.size());

    DialogRun run("Query");
    TDialogForm* dialog = run.dialog;
    dialog->buttonCount = count;
    TDXControl::SetFocus(dialog);
    dialog->allowEscape = allowEscape || count == 1;
    for (int32_t i = 0; i < count; ++i) {
        TDXImageButton* button = MakeButton(dialog, "Query", captions[static_cast<size_t>(i)], i);
        button->hotKey = HotKeyOf(captions[static_cast<size_t>(i)]);
        dialog->buttons.push_back(button);
    }

    OElement window = Measured("Query", "window");
    OElement textBox;
    shell::FindTemplateElement("Query", "textbox", textBox);
    OElement button = Measured("Query", "button");
    const int32_t textBottom = textBox.y + textBox.height;
    const int32_t minimumRows = window.ny;
    const int32_t marginX = std::abs(window.width - textBox.width);
    const int32_t gap = std::abs(button.y - textBottom);
    const int32_t bottomMargin = window.height - (button.y + button.height);

    // The button widens by whole middle steps until the widest caption fits.
    size_t longest = 0;
    for (size_t i = 1; i < captions.size(); ++i)
        if (captions[i].size() > captions[longest].size()) longest = i;
    int32_t colour = 0;
    const engine::TDXFont* buttonFont = engine::GetColorFont(button.colourName, colour);
    const int32_t needed = (buttonFont ? buttonFont->TextWidth(captions[longest]) : 0) + CaptionPadding;
    // Without a middle step no number of steps would widen it.
    if (button.width - button.stepX < needed && button.stepX > 0) {
        int32_t k = 1;
        while (button.width + k * button.stepX <= needed) ++k;
        button.nx += k;
        Remeasure(button);
    }

    std::string side;
    shell::GetInterfaceSide(side);
    const bool alien = side == "Alien";
    const bool widen = textBox.width < button.width;
    TDXLabel* label = TDXControl::Create<TDXLabel>(dialog, textBox.x, textBox.y, widen ? button.width : textBox.width,
                                                   0, "DialogLabelQ");
    dialog->textLabel = label;
    if (widen && window.stepX > 0) {
        window.nx = (label->width + marginX) / window.stepX + 1;
        Remeasure(window);
        label->width = window.width - marginX;
    }
    // The text box's own font and colour, not the look's label colours.
    label->autoColor = false;
    label->canvas->font = engine::GetColorFont(textBox.colourName, label->textColor);
    label->highlightColor = -1;
    label->outlineColor = 0;
    if (alien) label->width = textBox.width;
    label->textFlags = shell::WordWrapFlag;
    label->SetCaption(text);
    if (label->height > textBox.height) label->left = (window.width - label->width) / 2;

    if (alien) {
        window.ny = count;
        Remeasure(window);
    } else if (window.stepY > 0) {
        const int32_t height = count * button.height + label->Bottom() + gap + bottomMargin;
        window.ny = 1;
        Remeasure(window);
        while (window.height <= height) {
            ++window.ny;
            Remeasure(window);
        }
        if (window.ny < minimumRows) {
            window.ny = minimumRows;
            Remeasure(window);
        }
    }
    dialog->frame->SetElement(window, true);
    dialog->SetBounds(0, 0, dialog->frame->width, dialog->frame->height);

    // One column of touching buttons, the last one the bottom margin above the lower edge.
    for (int32_t i = count - 1; i >= 0; --i) {
        TDXImageButton* b = dialog->buttons[static_cast<size_t>(i)];
        b->SetElement(button, true);
        b->SetBounds((dialog->width - b->width) / 2, dialog->height - bottomMargin - (count - i) * button.height,
                     b->width, b->height);
        b->SetCommandId(i + 1);
    }
    return run.Run() - 1;
}

// --- The mission objectives ---

void ShowMissionObjectives(std::span<const std::string> lines) {
    const std::string templateName = "Mission objectives";
    DialogRun run(templateName);
    TDialogForm* dialog = run.dialog;
    dialog->allowEscape = true;
    OElement window = Measured(templateName, "window");
    OElement textBox;
    shell::FindTemplateElement(templateName, "textbox", textBox);
    const OElement continueElement = Measured(templateName, "continue");
    const OElement endElement = Measured(templateName, "endmission");

    const std::u16string continueCaption = core::GetText(ContinueText);
    const std::u16string endCaption = core::GetText(EndMissionText);
    TDXImageButton* continueButton = MakeButton(dialog, templateName, continueCaption, 0);
    continueButton->SetCommandId(ContinueText);
    continueButton->hotKey = HotKeyOf(continueCaption);
    TDXImageButton* endButton = MakeButton(dialog, templateName, endCaption, 1);
    endButton->SetCommandId(EndMissionText);
    endButton->hotKey = HotKeyOf(endCaption);
    dialog->buttons = {continueButton, endButton};

    const int32_t gap = continueElement.y - (textBox.y + textBox.height);
    const int32_t bottomMargin = window.height - (continueElement.y + continueElement.height);
    int32_t y = textBox.y;
    for (size_t i = 0; i < lines.size(); ++i) {
        TDXLabel* label =
            TDXControl::Create<TDXLabel>(dialog, textBox.x, y, textBox.width, 0, "DialogLabel" + std::to_string(i));
        const std::string& line = lines[i];
        label->textFlags = shell::WordWrapFlag;
        const char kind = line.empty() ? '\0' : line[0];
        for (const ObjectiveKind& k : ObjectiveKinds) {
            if (k.kind != kind) continue;
            label->autoColor = false;
            label->canvas->font = engine::GetColorFont(k.colourName, label->textColor);
            label->textFlags = k.flags;
        }
        std::u16string caption =
            platform::Utf8ToUtf16(line.empty() ? std::string_view() : std::string_view(line).substr(1));
        if (caption.size() > ObjectiveTextLimit) caption.resize(ObjectiveTextLimit);
        label->SetCaption(caption);
        dialog->lines.push_back(label);
        y += label->height + ObjectiveLineGap;
    }

    const int32_t formHeight = y + bottomMargin + continueElement.height + gap;
    if (window.height < formHeight && window.stepY != 0) {
        int32_t k = 1;
        while (window.height + k * window.stepY <= formHeight) ++k;
        window.ny += k;
        Remeasure(window);
    }
    dialog->frame->SetElement(window, true);
    continueButton->SetElement(continueElement, true);
    const int32_t buttonTop = window.height - continueElement.height - bottomMargin;
    if (zorl::ScriptGameState.endTheMissionAllowed) {
        endButton->SetElement(endElement, true);
        endButton->top = buttonTop;
    } else {
        // Not there at all: neither seen nor reached by its hot key.
        endButton->Hide();
        continueButton->left = (window.width - continueButton->width) / 2;
    }
    continueButton->top = buttonTop;
    if (run.Run() == EndMissionText) zorl::ZORL_raise_event(EndTheMissionEvent);
}

void NoteObjectivesChanged() {}

// --- The missing pack ---

void MissingPackHandler(const std::string& /*packName*/) {
    platform::CurrentWindowSystem().SetSystemCursor(platform::SystemCursor::Wait);
    if (ShowQuery(core::GetText(MissingPackQuestionText), QueryOkCancel, false) == 0) return;
    const std::string starter = platform::ProgramFolder() + std::string(StarterProgramName);
    if (!platform::StartProgram(starter, {std::string(StarterArgument)}))
        core::WriteLog(core::LogCrash, "MissingPackHandler: cannot start " + starter);
    core::FlushAllLogs();
    std::fflush(nullptr);
    // A game may be alive with its threads: the static destructors are not run.
    std::_Exit(0);
}

}  // namespace ingame
