/*
 * Three controls take their looks from picture templates here: a list box, a combo box and a text
 * edit, along with the screen-sized form that carries the combo's open list. Init splits the
 * control's name into template, element and key, looks the element up and hands its record to
 * SetElement, which measures it, builds or attaches the pictures and sets the size. Events change
 * plain fields such as selection, caret and text, and UpdateSelection, Draw and Tick then carry
 * those into the child text controls and the scroll bar. The controls share WidgetState, whose
 * focus decides who gets keys and whose hover marks the control that holds the mouse.
 */
#include "shell/image_compound.h"

#include <algorithm>

#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_canvas.h"
#include "shell/element_pictures.h"
#include "shell/floating_hint.h"
#include "shell/message_loop.h"
#include "shell/ui_tables.h"

namespace shell {

// Named apart: the sources are compiled in batches.
namespace image_compound {

// The right and bottom edges are excluded: left 10 with w 5 accepts x 10 to 14. Rectangles that
// touch therefore share no point, and an empty one contains none.
bool Within(int32_t x, int32_t y, int32_t left, int32_t top, int32_t w, int32_t h) {
    return x >= left && x < left + w && y >= top && y < top + h;
}

bool Within(int32_t x, int32_t y, const OElement& record) {
    return Within(x, y, record.x, record.y, record.width, record.height);
}

// Folds a to z alone, so an accented first letter is not matched by its plain form in the
// type-ahead search.
char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// UTF-8 continuation bytes belong to the character before them.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// Moves to the start of the character before byte offset `at`, and stays at 0 when there is none.
// In "aé" (three bytes) offset 3 gives 1, because byte 2 only continues the character begun at 1.
int32_t StepBack(const std::string& text, int32_t at) {
    if (at <= 0) return 0;
    --at;
    while (at > 0 && IsContinuation(text[static_cast<size_t>(at)])) --at;
    return at;
}
// The counterpart of StepBack: from offset 1 in "aé" it gives 3, past both bytes. An offset at or
// beyond the end gives the length.
int32_t StepForward(const std::string& text, int32_t at) {
    const auto length = static_cast<int32_t>(text.size());
    if (at >= length) return length;
    ++at;
    while (at < length && IsContinuation(text[static_cast<size_t>(at)])) ++at;
    return at;
}

// Read afresh at each call, so a later Realign works with the current screen size.
int32_t ScreenHeight() {
    return engine::DisplayState.screenHeight;
}
int32_t ScreenWidth() {
    return engine::DisplayState.screenWidth;
}

}  // namespace image_compound

namespace ic = image_compound;

// --- TDXImageListBox ---

void TDXImageListBox::Init() {
    TDXControl::Init();
    hotTrack = typeAhead = false;
    const TWidgetName parts = ParseFrameName(name);
    templateName = parts.templateName;
    elementName = parts.element;
    key = parts.key;
    // Must exist before SetElement runs, which gives it its record and reads its width and height.
    scrollBar = Create<TDXImageScrollBar>(this, 0, 0, 0, 0, templateName + ":|" + key + "Vsc");
    scrollBar->onChange = [this](TDXImageScrollBar*) { ScrollChanged(); };
    windowRecord = rowRecord = scrollRecord = OElement{};
    // Until a "strings" record is read, the zero height makes Realign come out at no rows.
    rowRecord.height = 0;
    if (!templateName.empty() && !elementName.empty()) {
        OElement found;
        FindTemplateElement(templateName, elementName, found);
        SetElement(found);
    }
    // While this is false SetElement does not realign and Realign does not touch the selection. It
    // is set only now that the scroll bar and records stand, and the Realign below makes the rows.
    itemsMade_ = true;
    items.clear();
    // Both start equal, so UpdateSelection on the still empty list reports no change.
    selection = lastSelection = -1;
    tabStop = true;
    Realign();
    UpdateSelection();
}

void TDXImageListBox::Done() {
    if (!templateName.empty() && !elementName.empty())
        FreeElementPictures(ElementPictureKey(templateName, windowRecord.pictureName, key));
}

// Without a template or element name only the record is copied and nothing is built. Otherwise the
// window is measured first, because the scroll bar takes its height from it. The control's width
// covers both, with the bar standing at the window's right edge.
void TDXImageListBox::SetElement(const OElement& element) {
    if (elementName.empty()) elementName = element.pictureName;
    CopyOElement(element, windowRecord);
    if (templateName.empty() || elementName.empty()) return;
    MeasureTemplateElement(windowRecord, true);
    FindTemplateElement(templateName, "scroll", scrollRecord);
    scrollBar->SetElement(scrollRecord, windowRecord.height);
    FindTemplateElement(templateName, "strings", rowRecord);
    BuildElementPictures(templateName, windowRecord, key, true, this, false, false);
    left = windowRecord.x;
    top = windowRecord.y;
    width = windowRecord.width + scrollBar->width;
    height = std::max(scrollBar->height, windowRecord.height);
    if (itemsMade_) Realign();
    scrollBar->left = windowRecord.width;
    scrollBar->top = 0;
}

// Makes one text control for each visible row, not for each item; Draw fills them from topLine on.
// The old rows are destroyed at each call, so no pointer to a row may be kept across it.
void TDXImageListBox::Realign() {
    TDXControl::Realign();
    if (!rowRecord.colourName.empty()) {
        font = engine::GetColorFont(rowRecord.colourName, textColour);
        const std::string& colourName = rowRecord.colourName;
        // The selection colour's name is the row colour's name with its last five characters
        // replaced by " back": "list text" gives "list back". A shorter name leaves an empty stem.
        const std::string stem = colourName.substr(0, colourName.size() >= 5 ? colourName.size() - 5 : 0);
        selectionColour = GetUIColor(stem + " back");
    }
    // The added 2 also keeps the divisor below from being zero when there is no font. With a line
    // height of 14 and a record 100 high, rows are 16 high and 6 of them fit.
    rowHeight = (font ? font->lineHeight : 0) + 2;
    rowCount = rowRecord.height / rowHeight;
    for (TDXImageText* row : rows) row->Destroy();
    rows.clear();
    for (int32_t i = 0; i < rowCount; ++i) {
        auto* row = Create<TDXImageText>(this, rowRecord.x, rowRecord.y + i * rowHeight, rowRecord.width, rowHeight,
                                         name + " TDXImageTEXT");
        row->coded = true;
        row->font = engine::GetColorFont(rowRecord.colourName, row->textColour);
        row->outlineBack = outlineRows;
        rows.push_back(row);
    }
    if (itemsMade_) UpdateSelection();
}

void TDXImageListBox::Clear() {
    // Draw stops at the last item and leaves the rows after it as they are, so old texts would
    // stay on the screen if they were not blanked here.
    for (TDXImageText* row : rows) row->SetText("");
    items.clear();
    topLine = 0;
    selection = -1;
    UpdateSelection();
}

// Brings selection, topLine and scroll bar back into agreement. Call it after each change to the
// items or the selection; callers may leave the selection out of range, since it is clamped here.
void TDXImageListBox::UpdateSelection() {
    const auto count = static_cast<int32_t>(items.size());
    // An empty list gives -1, because count - 1 is the smaller value. A list with items turns -1
    // into 0, so something is then selected.
    selection = std::min(std::max(selection, 0), count - 1);
    if (selection < topLine) topLine = selection;
    // Scrolls just far enough to show the selection in the last row: with 6 rows, topLine 0 and
    // selection 8 it becomes 3, showing items 3 to 8.
    if (selection - topLine > rowCount - 1) topLine = selection - rowCount + 1;
    topLine = std::max(topLine, 0);
    if (selection != lastSelection) {
        // Stored before the call, so a handler that comes back into UpdateSelection with the
        // selection unchanged does not set off another report.
        lastSelection = selection;
        if (onChange) onChange(this);
    }
    scrollBar->minimum = 0;
    // The largest topLine that still fills all rows: 20 items in 6 rows give 14. A list that fits
    // gives 0.
    scrollBar->maximum = std::max(count - rowCount, 0);
    scrollBar->SetPosition(topLine);
    if (parent) parent->Invalidate();
}

// A short-lived coded text control turns the item's text into plain text, so the caller gets it as
// GetPlainText reads it and not as it stands in items. Empty when nothing is selected.
std::string TDXImageListBox::GetSelectedText() {
    if (selection < 0 || selection >= static_cast<int32_t>(items.size())) return {};
    auto* plain = Create<TDXImageText>(this, 0, 0, 0, 0, "PTEXT");
    plain->coded = true;
    plain->text = platform::Utf16ToUtf8(items[static_cast<size_t>(selection)]);
    std::string out = plain->GetPlainText();
    plain->Destroy();
    return out;
}

void TDXImageListBox::ScrollChanged() {
    // When the position came from UpdateSelection the two are already equal and nothing is left to
    // do. Scrolling by the bar moves topLine alone, so the selection may leave the view until the
    // next UpdateSelection brings it back.
    if (topLine == scrollBar->position) return;
    topLine = scrollBar->position;
    Invalidate();
}

// Hands texts and colours to the row controls: with topLine 3, row 2 gets item 5. Rows are touched
// only where something differs. With `unlocked` set the canvas is neither locked nor unlocked
// here; otherwise a failed lock skips the whole update.
void TDXImageListBox::Draw() {
    if (!unlocked && !canvas->Lock()) return;
    const auto count = static_cast<int32_t>(items.size());
    for (int32_t r = 0; r < rowCount; ++r) {
        const int32_t item = topLine + r;
        if (item >= count) break;
        TDXImageText* row = rows[static_cast<size_t>(r)];
        const std::string itemText = platform::Utf16ToUtf8(items[static_cast<size_t>(item)]);
        if (row->text != itemText) row->SetText(itemText);
        const int32_t back = item == selection ? selectionColour : -1;
        if (row->backColour != back) row->SetBackColour(back);
    }
    if (!unlocked) canvas->Unlock();
}

// With rows starting at y 4, 16 high, and topLine 3, a y of 40 gives 36 / 16 = 2 and so item 5.
// The result may lie past the last item; UpdateSelection clamps it.
int32_t TDXImageListBox::RowAt(int32_t y) const {
    if (rowHeight <= 0) return topLine;
    // Truncated toward zero: a y just above the rows gives the top line.
    return (y - rowRecord.y) / rowHeight + topLine;
}

bool TDXImageListBox::HandleEvent(TDXEvent& event) {
    switch (event.kind) {
        case EventLeftDown:
            // Marks the press as held by this list: without hotTrack, later mouse moves drag the
            // selection along until the release clears it.
            WidgetState.hover = this;
            SetFocus(this);
            selection = RowAt(event.y);
            UpdateSelection();
            if ((event.shift & DoubleClicked) && onDoubleClick) onDoubleClick(this);
            return true;
        case EventLeftUp:
            if (onChoose) onChoose(this);
            if (WidgetState.hover == this) WidgetState.hover = nullptr;
            return true;
        case EventMouseMove:
            // With hotTrack the selection follows the pointer without a press, but only over the
            // rows and only while this list does not hold the mouse.
            if (hotTrack) {
                if (ic::Within(event.x, event.y, rowRecord.x, rowRecord.y, rowRecord.width, rowCount * rowHeight) &&
                    WidgetState.hover != this) {
                    selection = RowAt(event.y);
                    UpdateSelection();
                    return true;
                }
                return false;
            }
            if (WidgetState.hover == this) {
                SetFocus(this);
                selection = RowAt(event.y);
                UpdateSelection();
                return true;
            }
            return false;
        case EventKeyDown: {
            if (WidgetState.focus != this) return false;
            const int32_t before = selection;
            bool taken = false;
            switch (event.key) {
                case platform::VkReturn:
                    if (onChoose) {
                        onChoose(this);
                        taken = true;
                    }
                    break;
                case platform::VkEscape:
                    if (onEscape) {
                        onEscape(this);
                        taken = true;
                    }
                    break;
                // A page is one row less than the rows shown, so one item stays in common: with 6
                // rows, 10 goes to 5. This and the keys below may overshoot either end, which
                // UpdateSelection corrects.
                case platform::VkPrior: selection = selection - rowCount + 1; break;
                case platform::VkNext: selection = selection + rowCount - 1; break;
                case platform::VkEnd: selection = static_cast<int32_t>(items.size()) - 1; break;
                case platform::VkHome: selection = 0; break;
                case platform::VkUp: selection = selection - 1; break;
                case platform::VkDown: selection = selection + 1; break;
                default: break;
            }
            const bool letter = (event.key >= 'A' && event.key <= 'Z') || (event.key >= 'a' && event.key <= 'z');
            if (typeAhead && letter) {
                const char16_t wanted = ic::AsciiUpper(static_cast<char16_t>(event.key));
                // The search starts from the top each time, so pressing the same letter again
                // stays on the same first match.
                for (size_t i = 0; i < items.size(); ++i) {
                    if (!items[i].empty() && ic::AsciiUpper(items[i][0]) == wanted) {
                        selection = static_cast<int32_t>(i);
                        taken = true;
                        break;
                    }
                }
            }
            if (selection != before) UpdateSelection();
            // Keys that only move the selection are reported as not taken; true is returned for a
            // type-ahead hit and for Enter or Escape with a handler set.
            return taken;
        }
        default: return false;
    }
}

// --- TDXDropForm ---

bool TDXDropForm::HandleEvent(TDXEvent& event) {
    // The form spans the screen, so a left press that reaches it closes the list wherever it
    // falls. Returning true uses that press up, and focus goes back to the owning combo if that is
    // a tab stop.
    if (event.kind != EventLeftDown) return false;
    Hide();
    SetFocus(owner && owner->tabStop ? owner : nullptr);
    return true;
}

// --- TDXImageComboBox ---

std::string TDXImageComboBox::GroupKey(const OElement& record) const {
    // Box, button and pressed button share template and key and differ in picture name alone,
    // which lets each group be shown, hidden and freed by itself.
    return ElementPictureKey(templateName, record.pictureName, key);
}

void TDXImageComboBox::Init() {
    TDXControl::Init();
    pressedShown = false;
    textShown = true;
    const TWidgetName parts = ParseFrameName(name);
    templateName = parts.templateName;
    pictureName = parts.element;
    key = parts.key;
    auto* form =
        Create<TDXDropForm>(WidgetState.desktop, 0, 0, ic::ScreenWidth(), ic::ScreenHeight(), "DropForm of " + name);
    form->owner = this;
    // The form belongs to the desktop, not to this control, and may end first. Later methods
    // therefore go through the handle and test Get() for null. The list box is a child of the
    // form, so test the form before touching the list from here.
    dropForm = ControlHandle<TDXDropForm>(form);
    // Keeps the template name up to and including its first blank, so that "blue combo" opens a
    // list named "blue listbox:window|" plus the key. A name without a blank gives plain
    // "listbox:window|".
    const size_t blank = templateName.find(' ');
    const std::string prefix = blank == std::string::npos ? std::string() : templateName.substr(0, blank + 1);
    listBox = Create<TDXImageListBox>(form, 0, 0, 0, 0, prefix + "listbox:window|" + key);
    listBox->hotTrack = true;
    listBox->Realign();
    listBox->owner = this;
    listBox->onChoose = [this](TDXImageListBox*) { ListChosen(); };
    tabStop = true;
    // Hiding the combo does not by itself hide a form that lies under the desktop, so the open
    // list is closed here.
    onHide = [this](TDXControl*) { CloseDropDown(); };
    box = captionRecord = dropButton = dropButtonClick = OElement{};
    if (!templateName.empty() && !pictureName.empty()) {
        OElement found;
        FindTemplateElement(templateName, pictureName, found);
        // Cleared so that SetElement takes the name from the record found. If that record has
        // none, the name stays empty and SetElement stops before building pictures.
        pictureName.clear();
        SetElement(found);
    }
}

void TDXImageComboBox::Done() {
    if (!templateName.empty() && !pictureName.empty())
        for (const OElement* record : {&box, &dropButton, &dropButtonClick}) FreeElementPictures(GroupKey(*record));
    // The desktop may have ended the form already.
    if (TDXDropForm* form = dropForm.Get()) form->Destroy();
}

// Makes three records out of one: for a picture "box" they are "box", "box db" for the button and
// "box db click" for the pressed button. All are measured before any is placed, since the buttons
// need the box's width.
void TDXImageComboBox::SetElement(const OElement& element) {
    if (pictureName.empty()) pictureName = element.pictureName;
    CopyOElement(element, box);
    box.pictureName = pictureName;
    CopyOElement(element, dropButton);
    dropButton.pictureName = pictureName + " db";
    CopyOElement(element, dropButtonClick);
    dropButtonClick.pictureName = pictureName + " db click";
    if (templateName.empty() || pictureName.empty()) return;
    for (OElement* record : {&box, &dropButton, &dropButtonClick}) MeasureTemplateElement(*record, true);
    // Both button pictures lie in the same place at the box's right edge, so only one of them may
    // be shown at a time.
    for (OElement* record : {&dropButton, &dropButtonClick}) {
        record->x = box.width;
        record->y = 0;
    }
    BuildElementPictures(templateName, box, key, true, this, false, false);
    BuildElementPictures(templateName, dropButton, key, true, this, true, false);
    BuildElementPictures(templateName, dropButtonClick, key, true, this, true, false);
    FindTemplateElement(templateName, "caption", captionRecord);
    // SetElement can run again, so the old caption goes first; the new one takes over the current
    // text and its visibility.
    if (caption) caption->Destroy();
    caption = Create<TDXImageText>(this, captionRecord.x, captionRecord.y, captionRecord.width, captionRecord.height,
                                   name + " Combo caption");
    caption->font = engine::GetColorFont(captionRecord.colourName, caption->textColour);
    caption->verticalCentre = true;
    caption->textShown = textShown;
    caption->SetText(text);
    // The control starts unpressed, matching pressedShown.
    ShowElementPictures(GroupKey(dropButtonClick), false);
    width = box.width + dropButton.width;
    height = box.height;
}

// The form starts at 0, 0 of the screen, so screen coordinates serve directly as the list's
// position in it.
void TDXImageComboBox::Realign() {
    TDXControl::Realign();
    TDXDropForm* form = dropForm.Get();
    if (!listBox || !form) return;
    listBox->left = ScreenLeft();
    listBox->top = ScreenTop() + height;
    listBox->Realign();
    form->SetBounds(0, 0, ic::ScreenWidth(), ic::ScreenHeight());
    // Opens the list above the box when it would pass the bottom edge: box at 700, 20 high, list
    // 100 high, screen 768. The list would end at 820, so its top moves to 600.
    if (listBox->top + listBox->height > ic::ScreenHeight()) listBox->top = ScreenTop() - listBox->height;
}

// Fires no onChange and leaves chosenIndex alone; both belong to ListChosen, when the user picks
// an item.
void TDXImageComboBox::SetText(std::string_view value) {
    if (text == value) return;
    text = value;
    if (caption) caption->SetText(text);
}

void TDXImageComboBox::SetDisabled(bool flag) {
    disabled = flag;
    // Deliberately the opposite of what is wanted, so that the next Draw sees a mismatch and
    // switches the button picture. Disabling stores false here; Draw then hides the button and
    // stores true.
    dropButtonHidden = !flag;
}

void TDXImageComboBox::SetTextVisible(bool flag) {
    textShown = flag;
    if (!caption) return;
    caption->textShown = flag;
    caption->Invalidate();
}

void TDXImageComboBox::SetBackColour(int32_t colour) {
    if (caption) caption->SetBackColour(colour);
}

void TDXImageComboBox::ToggleDropDown() {
    TDXDropForm* form = dropForm.Get();
    if (!form) return;
    // The list opens under the box where the box stands now: a form that placed itself after its boxes were made
    // (one centred on the screen as it shows) has moved them since their last alignment.
    if (!form->visible) Realign();
    form->SetVisible(!form->visible);
}

void TDXImageComboBox::CloseDropDown() {
    TDXDropForm* form = dropForm.Get();
    if (form && form->visible) form->Hide();
}

// Text and index are set, the list closed and the focus returned before onChange runs, so the
// handler sees the finished state. An empty list gives -1, which clears the text but keeps the old
// chosenIndex. Choosing the same item again is reported too.
void TDXImageComboBox::ListChosen() {
    const int32_t chosen = listBox->selection;
    if (chosen < 0) {
        SetText("");
    } else {
        SetText(platform::Utf16ToUtf8(listBox->items[static_cast<size_t>(chosen)]));
        chosenIndex = chosen;
    }
    CloseDropDown();
    SetFocus(tabStop ? this : nullptr);
    if (onChange) onChange(this);
}

// Returns false in each case, even when it has acted on the event. A press on the box toggles the
// list at once, while a press on the button only shows the pressed picture and waits for the
// release.
bool TDXImageComboBox::HandleEvent(TDXEvent& event) {
    if (disabled) return false;
    switch (event.kind) {
        case EventLeftDown: {
            SetFocus(this);
            const bool onButton = ic::Within(event.x, event.y, dropButton);
            if (onButton && !pressedShown) {
                ShowElementPictures(GroupKey(dropButton), false);
                ShowElementPictures(GroupKey(dropButtonClick), true);
                pressedShown = true;
                if (parent) parent->Invalidate();
            }
            if (ic::Within(event.x, event.y, 0, 0, box.width, box.height)) {
                ToggleDropDown();
            } else if (onButton) {
                WidgetState.hover = this;
            }
            break;
        }
        case EventLeftUp:
            if (pressedShown) {
                ShowElementPictures(GroupKey(dropButtonClick), false);
                ShowElementPictures(GroupKey(dropButton), true);
                pressedShown = false;
                if (parent) parent->Invalidate();
                // The list toggles only when the release also falls on the button, so dragging off
                // it cancels the press.
                if (ic::Within(event.x, event.y, dropButton)) ToggleDropDown();
            }
            WidgetState.hover = nullptr;
            break;
        case EventMouseMove:
            if (!enabled) break;
            WidgetState.hover = event.inside ? this : nullptr;
            if (!hint.empty() && !FloatingHint.Get() && WidgetState.hover == this) ShowDelayedHint(this, hint);
            break;
        default: break;
    }
    return false;
}

// Brings the button picture in line with `disabled`. dropButtonHidden remembers what was last
// done, so the switch happens once per change and not at each draw.
void TDXImageComboBox::Draw() {
    if (disabled && !dropButtonHidden) {
        ShowElementPictures(GroupKey(dropButton), false);
        dropButtonHidden = true;
        if (parent) parent->Invalidate();
    } else if (!disabled && dropButtonHidden) {
        ShowElementPictures(GroupKey(dropButton), true);
        dropButtonHidden = false;
        if (parent) parent->Invalidate();
    }
}

// --- TDXImageEdit ---

void TDXImageEdit::Init() {
    TDXControl::Init();
    undoText.clear();
    forbidden.clear();
    // A negative maxLength limits typing by the width of the control instead of by a count; a
    // negative maxLines sets no limit on lines.
    maxLength = maxLines = -1;
    caret = EditCaretAtEnd;
    tabStop = true;
    const TWidgetName parts = ParseFrameName(name);
    templateName = parts.templateName;
    pictureName = parts.element;
    key = parts.key;
    frameRecord = captionRecord = OElement{};
    if (!templateName.empty() && !pictureName.empty()) {
        OElement found;
        FindTemplateElement(templateName, pictureName, found);
        pictureName.clear();
        SetElement(found);
    }
    // Making an edit clears the focus, so give the focus to a control only after the edits of a
    // form have been created.
    SetFocus(nullptr);
}

void TDXImageEdit::Done() {}

// The child controls are destroyed and made anew at each call. The frame comes first because the
// text is placed relative to its left and top; the cursor starts hidden and is blinked by Tick.
void TDXImageEdit::SetElement(const OElement& element) {
    if (pictureName.empty()) pictureName = element.pictureName;
    CopyOElement(element, frameRecord);
    if (templateName.empty() || pictureName.empty()) return;
    FindTemplateElement(templateName, pictureName, frameRecord);
    if (frame) frame->Destroy();
    frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, templateName + ":|edit" + key);
    MeasureTemplateElement(frameRecord, true);
    frame->SetElement(frameRecord, false);
    FindTemplateElement(templateName, "caption", captionRecord);
    if (textControl) textControl->Destroy();
    textControl = Create<TDXImageText>(this, captionRecord.x + frame->left, captionRecord.y + frame->top,
                                       captionRecord.width, captionRecord.height, name + " caption");
    textControl->font = engine::GetColorFont(captionRecord.colourName, textControl->textColour);
    textControl->verticalCentre = true;
    textControl->wordWrap = false;
    if (cursor) cursor->Destroy();
    cursor = Create<TDXImageText>(this, 0, 0, 25, captionRecord.height, name + " kurzor");
    cursor->font = engine::GetColorFont(captionRecord.colourName, cursor->textColour);
    cursor->coded = false;
    cursor->text = "_";
    cursor->verticalCentre = true;
    cursor->Hide();
    width = frameRecord.width;
    height = frameRecord.height;
}

// Reports at once, and sets notifiedText so that Tick does not report the same text again. Typing
// and backspace change `text` directly instead and leave the report to Tick. The caret is not
// moved here; PlaceCursor clamps it.
void TDXImageEdit::SetText(std::string_view value) {
    if (text == value) return;
    text = value;
    notifiedText = text;
    if (onChange) onChange(this);
}

void TDXImageEdit::SetWordWrap(bool flag) {
    if (textControl) textControl->wordWrap = flag;
}

// Inserts one character at the caret, or drops it silently when it is forbidden or there is no
// room. The caret counts UTF-8 bytes, so it advances by the encoded size, which is 2 for "é".
void TDXImageEdit::TypeCharacter(char16_t code) {
    const auto length = static_cast<int32_t>(text.size());
    if (caret < 0 || caret > length) caret = length;
    const std::string c = platform::Utf16ToUtf8(std::u16string(1, code));
    if (forbidden.find(c) != std::string::npos) return;
    if (maxLength < 0) {
        const engine::TDXFont* font = textControl ? textControl->font : nullptr;
        // The two extra underscores keep room at the end for the cursor, which is itself an
        // underscore.
        const int32_t wide = font ? font->TextWidth(platform::Utf8ToUtf16(text + c + "__")) : 0;
        // With a maxLength the count is in UTF-16 units, not bytes, so "é" counts as one.
        if (wide > width) return;
    } else if (static_cast<int32_t>(platform::Utf8ToUtf16(text).size()) + 1 > maxLength) {
        return;
    }
    // No blank is accepted at the start of the text or straight after another blank.
    if (c == " " && (caret == 0 || text[static_cast<size_t>(caret) - 1] == ' ')) return;
    // Must be saved before the insertion: PlaceCursor falls back to it when the new character
    // makes the text wrap into too many lines.
    undoText = text;
    text.insert(static_cast<size_t>(caret), c);
    caret += static_cast<int32_t>(c.size());
    // Runs PlaceCursor now, so a character that breaks the line limit is taken back before the
    // text is next drawn.
    Tick();
    Invalidate();
}

bool TDXImageEdit::HandleEvent(TDXEvent& event) {
    switch (event.kind) {
        case EventLeftDown:
            if (!event.inside) {
                SetFocus(nullptr);
                WidgetState.hover = nullptr;
            } else if (enabled) {
                SetFocus(this);
            }
            return false;
        case EventMouseMove:
            if (enabled) WidgetState.hover = event.inside ? this : nullptr;
            return false;
        case EventKeyDown: {
            if (WidgetState.focus != this) return false;
            const auto length = static_cast<int32_t>(text.size());
            // Turns the at-end marker or a caret beyond the text into a real offset, without
            // changing the caret for keys that do not move it.
            const int32_t at = caret < 0 ? length : std::min(caret, length);
            switch (event.key) {
                case platform::VkReturn:
                    if (onEnter) onEnter(this);
                    return true;
                case platform::VkEnd: caret = length; break;
                case platform::VkHome: caret = 0; break;
                case platform::VkLeft: caret = ic::StepBack(text, at); break;
                case platform::VkRight: caret = ic::StepForward(text, at); break;
                case platform::VkDelete:
                    if (at < length) {
                        // Works on a copy because SetText does nothing when the value equals
                        // `text`. The caret is set first, so the onChange handler already finds it
                        // in place.
                        std::string shorter = text;
                        shorter.erase(static_cast<size_t>(at), static_cast<size_t>(ic::StepForward(text, at) - at));
                        caret = at;
                        SetText(shorter);
                        Invalidate();
                    }
                    break;
                default: break;
            }
            return false;
        }
        case EventChar: {
            if (WidgetState.focus != this) return false;
            switch (event.key) {
                case 8: {
                    const auto length = static_cast<int32_t>(text.size());
                    const int32_t at = caret < 0 ? length : std::min(caret, length);
                    // Erases the whole character before the caret in `text` itself, so unlike
                    // Delete the change is reported by Tick and not at once.
                    if (at > 0) {
                        const int32_t from = ic::StepBack(text, at);
                        text.erase(static_cast<size_t>(from), static_cast<size_t>(at - from));
                        caret = from;
                        Invalidate();
                    }
                    return false;
                }
                case 9:
                case 96: return false;
                case 27:
                    if (onEscape) onEscape(this);
                    return true;
                default:
                    // Control characters are no text, as in the plain edit: the Enter key's own character 13
                    // follows its press, and typed in it would stand unseen and put the cursor on a line of its own.
                    if (event.key >= 32 && event.key != 127 && event.key < 0x10000)
                        TypeCharacter(static_cast<char16_t>(event.key));
                    return false;
            }
        }
        default: return false;
    }
}

// Settles the caret and moves the cursor control to it. With word wrap it also enforces maxLines,
// so a call can change the text.
void TDXImageEdit::PlaceCursor() {
    if (!textControl || !cursor) return;
    const engine::TDXFont* font = textControl->font;
    const auto length = static_cast<int32_t>(text.size());
    caret = std::min(std::max(caret == EditCaretAtEnd ? length : caret, 0), length);
    const std::u16string before = platform::Utf8ToUtf16(text.substr(0, static_cast<size_t>(caret)));
    // Wrapping counts UTF-16 units while the caret counts bytes, so the position is converted by
    // measuring the text before it.
    const auto at = static_cast<int32_t>(before.size());
    if (!font) {
        cursor->left = textControl->left;
        cursor->top = textControl->top;
        return;
    }
    if (!textControl->wordWrap) {
        cursor->left = textControl->left + font->TextWidth(before);
        cursor->top = textControl->top;
        return;
    }
    const std::u16string wide = platform::Utf8ToUtf16(text);
    // Wraps as if a blank and one more letter followed, so a last line too full for them already
    // opens the next one and the cursor moves there.
    const engine::TWrappedText wrapped = font->WrapText(wide + u" m", textControl->width);
    const auto lineCount = static_cast<int32_t>(wrapped.lines.size());
    // Once SetText has put undoText back, the two are equal, so the Tick below does not enter this
    // branch again for that text.
    if (maxLines >= 0 && lineCount > maxLines && text != undoText) {
        SetText(undoText);
        // Goes back over the character just taken away. Typing "c" after "ab" left the caret at 3;
        // the restored length is 2, so 3 steps back to 2.
        caret = ic::StepBack(text, std::min(caret, static_cast<int32_t>(text.size()) + 1));
        Tick();
        return;
    }
    int32_t line = 1;
    if (caret == length) {
        line = std::max(lineCount, 1);
    } else {
        for (int32_t k = 2; k <= lineCount; ++k) {
            const engine::TTextLine& l = wrapped.lines[static_cast<size_t>(k - 1)];
            const int32_t start = l.start - 1;
            if (start <= at && start + l.length >= at) {
                line = k;
                break;
            }
        }
    }
    const int32_t start = lineCount > 0 ? wrapped.lines[static_cast<size_t>(line - 1)].start - 1 : 0;
    // The line opened by the added letter can begin at or past the caret; the piece is then empty
    // and the cursor stands at the left edge.
    const std::u16string piece =
        at > start ? wide.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)) : std::u16string();
    cursor->left = textControl->left + font->TextWidth(piece);
    cursor->top = textControl->top + (line - 1) * (font->lineHeight + 1);
}

// Needs to be called regularly: it places and blinks the cursor and sends the delayed onChange.
// Without focus the caret returns to the end and the cursor is hidden, so a caret position does
// not outlast the focus.
void TDXImageEdit::Tick() {
    if (enabled) {
        PlaceCursor();
    } else {
        caret = EditCaretAtEnd;
    }
    const uint32_t now = platform::GetTickCount();
    if (WidgetState.focus == this) {
        // The unsigned difference stays right when the tick count wraps: 5 minus 0xFFFFFFFB gives
        // 10.
        if (cursor && now - lastBlink > EditBlinkMs) {
            cursor->SetVisible(!cursor->visible);
            lastBlink = now;
            Invalidate();
        }
    } else {
        caret = EditCaretAtEnd;
        if (cursor && cursor->visible) cursor->Hide();
    }
    // The delay runs from the last report made here, not from the last key. With changeDelay 500
    // and a report at 1000, changes at 1100 and 1300 go out together once 1500 is passed. A
    // negative delay counts as 0.
    if (text != notifiedText && now - notifiedAt > static_cast<uint32_t>(std::max(changeDelay, 0))) {
        notifiedText = text;
        notifiedAt = now;
        Invalidate();
        if (onChange) onChange(this);
    }
}

void TDXImageEdit::Draw() {
    // `text` is the master copy and the text control only shows it, so changes made by keys reach
    // the screen through this comparison.
    if (textControl && textControl->text != text) {
        textControl->SetText(text);
        if (parent) parent->Invalidate();
    }
    Invalidate();
}

}  // namespace shell
