/*
 * Shows the mission's message log as rows of a list box and leads from a row back to the log entry
 * it came from. Layout must run before Refill, because it supplies the colours, the row width and
 * the font in the hidden label `measure` that WrapLogText measures with; FormShow keeps that order
 * and skips Layout while layoutKey still matches. Refill rebuilds the whole list from
 * world::MessageLog and notes the log's size in lastListed, which Tick compares to decide on the
 * next refill. Each row starts with its entry's index in braces, and GoToSelected reads that index
 * back.
 */
#include "ingame/dialogs/log_form.h"

#include <algorithm>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_canvas.h"
#include "shell/image_compound.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/ui_tables.h"
#include "world/message_log.h"
#include "world/message_log_jump.h"

namespace ingame {

using shell::TDXControl;

namespace {

// The form holds the keyboard focus itself while it is shown, and passes the list's keys on to the list: none of its
// parts takes the focus, neither when the form is shown nor by a click.
void ClearTabStops(shell::TDXControl* control) {
    // The control passed in keeps its own tabStop; the recursion clears it on everything below.
    for (shell::TDXControl* child : control->children) {
        child->tabStop = false;
        ClearTabStops(child);
    }
}

bool HoldsFocus(const shell::TDXControl* control) {
    // Climbs from the focused control to the root, so focus on a child or grandchild counts as the
    // form's too. With no focus at all the answer is false.
    for (const shell::TDXControl* c = shell::WidgetState.focus; c != nullptr; c = c->parent)
        if (c == control) return true;
    return false;
}

// The colour names of the groups, in LogGroup order.
constexpr const char* GroupColourNames[] = {"Log dialogs", "Log query",   "Log queryanswer", "Log querychoosenanswer",
                                            "Log hints",   "Log messages"};

// The box that hides a group: 0 dialogue and questions, 1 messages, 2 hints.
size_t HidingBox(LogGroup group) {
    switch (group) {
        case LogGroup::Hint: return 2;
        case LogGroup::Message: return 1;
        // Questions, offered answers and chosen answers share the dialogue box, so a conversation
        // is hidden as a whole.
        default: return 0;
    }
}

int32_t PlainWidth(const engine::TDXFont* font, std::u16string_view text) {
    // Without a font every text measures 0, so at a positive width WrapLogText never breaks a row.
    return font ? font->TextWidth(text) : 0;
}

std::u16string Decimal(int32_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

}  // namespace

LogGroup LogGroupOfKind(uint8_t kind) {
    switch (kind) {
        case 0: return LogGroup::Dialogue;
        case 8: return LogGroup::Question;
        case 9: return LogGroup::OfferedAnswer;
        case 10: return LogGroup::ChosenAnswer;
        case 1: return LogGroup::Hint;
        // Any kind not listed above, 2 to 7 included, is treated as a plain message.
        default: return LogGroup::Message;
    }
}

// Goes through the text once, with the open row in `line`. Blanks and colons are appended without
// measuring; any other character is measured together with the row so far, and starts a new row
// when the sum reaches `width`.
std::vector<std::u16string> WrapLogText(std::u16string_view text, const engine::TDXFont* font, int32_t width) {
    std::vector<std::u16string> rows;
    std::u16string line;
    std::u16string code;  // the position code of the continuation lines
    size_t breakAt = 0;   // the length of the line up to and with its last blank; 0 for none
    int32_t indent = 0;
    bool speakerFound = false;
    bool continuation = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u' ') {
            line += c;
            // The blank stays at the end of the row it closes, so the next row starts with a word.
            breakAt = line.size();
            continue;
        }
        if (c == u':') {
            if (!speakerFound && i + 1 < SpeakerNameLimit) {
                speakerFound = true;
                line += c;
                // Later rows are indented by this width and have it added when measured. If "Bob:
                // " measures 30, the code becomes "#30 " and each continuation row has 30 less
                // room.
                indent = PlainWidth(font, line + u" ");
                code = u"#" + Decimal(indent) + u" ";
            } else {
                line += c;
            }
            continue;
        }
        const int32_t needed = PlainWidth(font, line + c) + (continuation ? indent : 0);
        if (needed < width) {
            line += c;
            continue;
        }
        // The line starts anew. Without a break point it breaks before this character, unless that would leave a
        // row without a character of its own: then the character stays, and the row is wider than the list.
        const size_t prefixLength = continuation ? code.size() : 0;
        // breakAt must lie past the position code, or the row pushed would hold nothing but the
        // code. With "one two" and breakAt 4, the row is "one " and "two" moves on with the new
        // character.
        if (breakAt > prefixLength) {
            rows.push_back(line.substr(0, breakAt));
            line = code + line.substr(breakAt) + c;
        } else if (line.size() > prefixLength) {
            rows.push_back(line);
            line = code + c;
        } else {
            line += c;
        }
        // The old break point counted characters of the row just closed. The part carried over
        // holds no blank, so the new row starts without one.
        breakAt = 0;
        continuation = true;
    }
    // An empty text gives no rows at all, and the last row is pushed without a width test.
    if (!line.empty()) rows.push_back(line);
    return rows;
}

// --- TLogForm ---

void TLogForm::FormCreate() {
    prefix = std::to_string(engine::DisplayState.screenWidth) + "_";
    frame = TDXControl::Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, prefix + "Log:|wind");
    // The button's picture carries no word of its own: it says the OK of the texts, as the other forms' OK buttons.
    okButton = TDXControl::Create<shell::TDXImageButton>(
        this, 0, 0, 0, 0, prefix + "Log:|" + platform::Utf16ToUtf8(core::GetText(LogOkCommand)) + "$BtOk");
    okButton->SetCommandId(LogOkCommand);
    okButton->escapeFlag = true;
    // The order must match HidingBox: 0 dialogue, 1 messages, 2 hints. Refill looks up the check
    // boxes by that index.
    const int32_t texts[] = {LogDialogueBoxText, LogMessagesBoxText, LogHintsBoxText};
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, prefix + "Log:|",
                                                              core::GetText(texts[i]), "$Ch" + std::to_string(i + 1));
        boxes[i]->onChange = [this](shell::TDXImageCheckbox*) { Refill(); };
    }
    list = TDXControl::Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, prefix + "Loglistbox:|Loglistbox");
    list->onDoubleClick = [this](shell::TDXImageListBox*) { GoToSelected(); };
    measure = TDXControl::Create<shell::TDXLabel>(this, 0, 0, 0, 0, "PLabel");
    // This label is never shown; it exists to carry the font on its canvas for measuring rows.
    measure->autoColor = false;
    measure->Hide();
    lastListed = -1;
    selectedEntry = -1;
    // -1 stands for a form not laid out yet, so the first FormShow calls Layout.
    layoutKey = -1;
    ClearTabStops(this);
}

void TLogForm::Layout() {
    prefix = std::to_string(engine::DisplayState.screenWidth) + "_";
    const std::string logTemplate = prefix + "Log";
    const std::string listTemplate = prefix + "Loglistbox";
    auto element = [](const std::string& templateName, const char* elementName) {
        shell::OElement found;
        shell::FindTemplateElement(templateName, elementName, found);
        return found;
    };
    frame->templateName = logTemplate;
    frame->SetElement(element(logTemplate, "window"), true);
    okButton->templateName = logTemplate;
    okButton->SetElement(element(logTemplate, "ok"), true);
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->templateName = logTemplate;
        boxes[i]->SetElement(element(logTemplate, ("hide" + std::to_string(i + 1)).c_str()), true);
    }
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = shell::GetUIColor(GroupColourNames[i]);
    list->templateName = listTemplate;
    list->SetElement(element(listTemplate, "window"));
    const shell::OElement box = element(logTemplate, "box");
    // The position comes from the "box" element of the form's template, the size from the list's
    // own template. SetElement must therefore run first, as width and height are read back here.
    list->SetBounds(box.x, box.y, list->width, list->height);
    strings = element(listTemplate, "strings");
    int32_t colour = 0;
    measure->canvas->font = engine::GetColorFont(strings.colourName, colour);
    // The form takes the size of its frame, so this has to follow the frame's SetElement.
    SetBounds(left, top, frame->width, frame->height);
    layoutKey = engine::InterfaceIndex * engine::DisplayState.screenWidth;
}

void TLogForm::FormShow() {
    if (layoutKey != engine::InterfaceIndex * engine::DisplayState.screenWidth) Layout();
    Refill();
    const shell::UIParam& place = shell::GetUIParam("LogForm");
    // With two entries or fewer, entry 1 is used whatever the interface; otherwise the interface
    // index picks one, held to 0..9.
    const int32_t index = place.count <= 2 ? 1 : engine::InterfaceIndex;
    const shell::UIParamEntry& entry = place.entries[static_cast<size_t>(std::clamp(index, 0, 9))];
    SetBounds(entry.x, entry.y, width, height);
    selectedEntry = -1;
    ClearTabStops(this);
    // If the form already holds the focus, the control remembered earlier is kept; otherwise
    // FormHide would hand the focus back to the form itself.
    if (!HoldsFocus(this)) focusBefore = shell::ControlHandle<TDXControl>(shell::WidgetState.focus);
    SetFocus(this);
}

void TLogForm::FormHide() {
    if (TDXControl* desktop = shell::WidgetState.desktop) desktop->Invalidate();
    // The hide has taken the form's focus away; a focus another control took meanwhile stays where it is.
    if (shell::WidgetState.focus == nullptr || HoldsFocus(this)) SetFocus(focusBefore.Get());
    focusBefore = {};
}

void TLogForm::AddRow(int32_t index, LogGroup group, std::u16string_view text) {
    // Entry 12 in colour 255 becomes "{12}#C255 text". GoToSelected parses the number in braces,
    // so the two must change together.
    list->items.push_back(u"{" + Decimal(index) + u"}#C" + Decimal(colours[static_cast<size_t>(group)]) + u" " +
                          std::u16string(text));
}

void TLogForm::Refill() {
    list->Clear();
    const std::vector<world::TDialogLog>* log = world::MessageLog.get();
    const int32_t count = log ? static_cast<int32_t>(log->size()) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const world::TDialogLog& entry = (*log)[static_cast<size_t>(i)];
        // Empty entries get no row but still count in lastListed, which follows the log and not
        // the list.
        if (entry.text.empty()) continue;
        const LogGroup group = LogGroupOfKind(entry.kind);
        if (boxes[HidingBox(group)]->checked) continue;
        switch (group) {
            case LogGroup::Hint: {
                const std::u16string& t = entry.text;
                // A hint is split by carriage returns; the first two parts are joined without a
                // separator and the rest is dropped. For "A\rB\rC" first is 1, second is 3 and
                // tail is 1, which gives "AB".
                const size_t first = t.find(u'\r');
                if (first == std::u16string::npos) {
                    AddRow(i, group, t);
                } else {
                    const size_t second = t.find(u'\r', first + 1);
                    const size_t tail = second == std::u16string::npos ? std::u16string::npos : second - first - 1;
                    AddRow(i, group, t.substr(0, first) + t.substr(first + 1, tail));
                }
                break;
            }
            case LogGroup::Message: AddRow(i, group, entry.text); break;
            default:
                // All rows of a wrapped entry carry the same index, so a double click on any of
                // them leads to the same entry.
                for (const std::u16string& row : WrapLogText(entry.text, measure->canvas->font, strings.width))
                    AddRow(i, group, row);
                break;
        }
    }
    list->UpdateSelection();
    list->Realign();
    if (!list->items.empty()) {
        list->selection = static_cast<int32_t>(list->items.size()) - 1;
        list->UpdateSelection();
        // The maximum is read after Realign and the new selection, so that it belongs to the
        // refilled list.
        list->scrollBar->SetPosition(list->scrollBar->maximum);
    }
    lastListed = count - 1;
}

void TLogForm::Tick() {
    if (!visible) return;
    const int32_t count = world::MessageLog ? static_cast<int32_t>(world::MessageLog->size()) : 0;
    // An empty or absent log gives count 0 and lastListed -1, so nothing is refilled. After a fill
    // from five entries lastListed is 4, and a sixth entry triggers the next one.
    if (count != lastListed + 1) Refill();
}

void TLogForm::GoToSelected() {
    if (list->selection < 0 || list->selection >= static_cast<int32_t>(list->items.size())) return;
    const std::u16string& item = list->items[static_cast<size_t>(list->selection)];
    const size_t open = item.find(u'{');
    const size_t close = item.find(u'}', open == std::u16string::npos ? 0 : open);
    if (open == std::u16string::npos || close == std::u16string::npos) return;
    int32_t index = 0;
    // Builds the number digit by digit: "{42}" gives 4, then 4 * 10 + 2 = 42. Anything but a digit
    // between the braces cancels the jump.
    for (size_t i = open + 1; i < close; ++i) {
        if (item[i] < u'0' || item[i] > u'9') return;
        index = index * 10 + (item[i] - u'0');
        if (index > 1000000000) return;
    }
    selectedEntry = index;
    world::GoToLogMessage(index);
}

void TLogForm::KeyDown(int32_t key, int32_t shift) {
    switch (key) {
        case platform::VkReturn:
        case platform::VkEscape:
            Hide();
            shell::KeyHandled = true;
            break;
        case platform::VkPrior:
        case platform::VkNext:
        case platform::VkLeft:
        case platform::VkUp:
        case platform::VkRight:
        case platform::VkDown: {
            // The list gets the focus for this one event and the previous holder gets it back, so
            // that Enter and Esc still arrive here afterwards.
            TDXControl* focus = shell::WidgetState.focus;
            TDXControl::SetFocus(list);
            shell::TDXEvent event;
            event.kind = shell::EventKeyDown;
            event.key = key;
            event.shift = static_cast<uint8_t>(shift);
            list->HandleEvent(event);
            TDXControl::SetFocus(focus);
            shell::KeyHandled = true;
            break;
        }
        default: break;
    }
}

void TLogForm::Command(int32_t id) {
    if (id == LogOkCommand) Hide();
}

}  // namespace ingame
