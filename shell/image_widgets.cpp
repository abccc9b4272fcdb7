/*
 * Provides the basic skinned controls: frame, button, checkbox, coded text line and loading
 * picture. The skinned ones split their name into template, element, caption and key, look the
 * element up, and build one picture group per state, all lying in the same place. Events then
 * change state flags and ask for a redraw, and Draw compares them with flags for what is on screen
 * and swaps the visible group when they differ. Those shown flags must therefore be kept in step
 * with every group that is shown or hidden. Done frees the groups by the keys they were built
 * under.
 */
#include "shell/image_widgets.h"

#include <algorithm>
#include <limits>

#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/sound_calls.h"
#include "engine/sound_system.h"
#include "engine/surf.h"
#include "platform/rounding.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_canvas.h"
#include "shell/element_pictures.h"
#include "shell/key_to_char.h"
#include "shell/plain_widgets.h"

namespace shell {

namespace {

// An end at or before the start gives an empty string instead of a wrapped, huge length; an end
// beyond the text is cut by substr.
std::string Cut(std::string_view text, size_t from, size_t to) {
    if (from >= text.size() || to <= from) return {};
    return std::string(text.substr(from, to - from));
}

// Makes a state record: a copy of the element whose picture is the widget's picture + the suffix.
void MakeStateRecord(const OElement& element, const std::string& picture, std::string_view suffix, OElement& record) {
    CopyOElement(element, record);
    record.pictureName = picture + std::string(suffix);
}

}  // namespace

// "Main:Frame|k1" gives template "Main", element "Frame" and key "k1". Without a colon the whole
// name is the template, and with an empty element the Init methods build nothing.
TWidgetName ParseFrameName(std::string_view name) {
    TWidgetName parts;
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
        parts.templateName = name;
        return parts;
    }
    parts.templateName = name.substr(0, colon);
    const size_t bar = name.find('|', colon + 1);
    if (bar == std::string_view::npos) {
        parts.element = name.substr(colon + 1);
        return parts;
    }
    parts.element = Cut(name, colon + 1, bar);
    parts.key = name.substr(bar + 1);
    return parts;
}

// "Main:Ok|Start$b1" gives template "Main", element "Ok", caption "Start" and key "b1". Unlike in
// ParseFrameName, a name without a colon starts with the element.
TWidgetName ParseButtonName(std::string_view name) {
    TWidgetName parts;
    const size_t colon = name.find(':');
    const size_t bar = name.find('|');
    const size_t dollar = name.find('$');
    const size_t elementFrom = colon == std::string_view::npos ? 0 : colon + 1;
    if (colon != std::string_view::npos) parts.templateName = name.substr(0, colon);
    // The element ends at whichever mark comes first; npos is the largest value, so a missing mark
    // loses the comparison.
    size_t elementTo = std::min(bar, dollar);
    if (elementTo == std::string_view::npos) elementTo = name.size();
    parts.element = Cut(name, elementFrom, elementTo);
    if (bar != std::string_view::npos) {
        // A dollar sign before the bar does not end the caption, which then runs to the end of the
        // name. The key takes everything after the first dollar sign.
        const size_t captionTo = dollar != std::string_view::npos && dollar > bar ? dollar : name.size();
        parts.caption = Cut(name, bar + 1, captionTo);
    }
    if (dollar != std::string_view::npos) parts.key = name.substr(dollar + 1);
    return parts;
}

void InvalidateOwnerOf(TDXControl* control, bool grandparent) {
    TDXControl* owner = control->parent;
    // Falls back to the parent when there is no grandparent; a control without a parent
    // invalidates nothing.
    if (grandparent && owner && owner->parent) owner = owner->parent;
    if (owner) owner->Invalidate();
}

// --- TDXImageFrame ---

TDXImageFrame::~TDXImageFrame() = default;

void TDXImageFrame::Done() {
    if (!templateName.empty() && !pictureName.empty())
        FreeElementPictures(ElementPictureKey(templateName, record.pictureName, key));
}

void TDXImageFrame::Init() {
    TDXControl::Init();
    const TWidgetName parts = ParseFrameName(name);
    templateName = parts.templateName;
    pictureName = parts.element;
    key = parts.key;
    if (!parts.element.empty()) {
        OElement found;
        FindTemplateElement(templateName, parts.element, found);
        // Emptied so that the name is settled by the element just found; if it stays empty,
        // SetElement disables and hides the frame.
        pictureName.clear();
        SetElement(found, true);
    }
}

void TDXImageFrame::SetElement(const OElement& element, bool measure) {
    TakeElementPicture(*this, element);
    MakeStateRecord(element, pictureName, "", record);
    if (templateName.empty() || pictureName.empty()) {
        enabled = false;
        Hide();
        return;
    }
    BuildElementPictures(templateName, record, key, true, this, false, measure);
    // Read from the record after the build, which gets the record to measure.
    SetBounds(record.x, record.y, record.width, record.height);
}

// --- TDXImageButton ---

TDXImageButton::~TDXImageButton() = default;

// Leaves under the same condition as SetElement, which builds no groups when one of the two names
// is empty.
void TDXImageButton::Done() {
    if (templateName.empty() || pictureName.empty()) return;
    for (const std::string& groupKey : {NormalKey(), ClickKey(), OverKey(), DisableKey()})
        FreeElementPictures(groupKey);
}

std::string TDXImageButton::NormalKey() const {
    return ElementPictureKey(templateName, normal.pictureName, key);
}
std::string TDXImageButton::ClickKey() const {
    return ElementPictureKey(templateName, clickRecord.pictureName, key);
}
std::string TDXImageButton::OverKey() const {
    return ElementPictureKey(templateName, over.pictureName, key);
}
std::string TDXImageButton::DisableKey() const {
    return ElementPictureKey(templateName, disable.pictureName, key);
}

void TDXImageButton::Init() {
    TDXControl::Init();
    const TWidgetName parts = ParseButtonName(name);
    templateName = parts.templateName;
    pictureName = parts.element;
    caption = parts.caption;
    key = parts.key;
    hotKey = ImageButtonNoHotKey;
    pressed = enterFlag = escapeFlag = hot = tracking = grandparent = false;
    clickShown = overShown = disableShown = false;
    if (!parts.element.empty()) {
        OElement found;
        FindTemplateElement(templateName, parts.element, found);
        pictureName.clear();
        SetElement(found, true);
    }
}

void TDXImageButton::SetElement(const OElement& element, bool measure) {
    TakeElementPicture(*this, element);
    OElement given = element;
    // A caption from the widget's name wins over the element's own. It has to be in place before
    // the state copies are made, since they carry it to their pictures.
    if (!caption.empty()) given.caption = caption;
    MakeStateRecord(given, pictureName, "", normal);
    MakeStateRecord(given, pictureName, " click", clickRecord);
    MakeStateRecord(given, pictureName, " over", over);
    MakeStateRecord(given, pictureName, " disable", disable);
    if (templateName.empty() || pictureName.empty()) {
        enabled = false;
        Hide();
        return;
    }
    for (OElement* record : {&normal, &clickRecord, &over, &disable})
        BuildElementPictures(templateName, *record, key, true, this, false, measure);
    // A missing normal picture measures next to nothing: the click picture gives the size.
    const OElement& sized = normal.width + normal.height < 10 ? clickRecord : normal;
    SetBounds(given.x, given.y, sized.width, sized.height);
    // Leaves the normal picture as the visible one, which is what three cleared flags mean to
    // Draw.
    ShowElementPictures(ClickKey(), false);
    ShowElementPictures(OverKey(), false);
    ShowElementPictures(DisableKey(), false);
    clickShown = overShown = disableShown = false;
}

void TDXImageButton::LoadElement(std::string_view templateNameGiven, std::string_view elementName,
                                 std::string_view newCaption) {
    // Otherwise SetElement would put the old caption over the new one, which travels in the
    // element here.
    caption.clear();
    OElement found;
    FindTemplateElement(templateNameGiven, elementName, found);
    found.caption = newCaption;
    SetElement(found, true);
}

void TDXImageButton::SetCommandId(int32_t id) {
    commandId = id;
    if (visible) Invalidate();
}

// Sends the command to the nearest form up the parent chain and to no other; without a form
// nothing happens. The flags are cleared first, so the button is already at rest while the command
// runs.
void TDXImageButton::Click() {
    hot = false;
    tracking = false;
    for (TDXControl* up = parent; up; up = up->parent) {
        if (auto* form = dynamic_cast<TDXForm*>(up)) {
            form->Command(commandId);
            return;
        }
    }
}

bool TDXImageButton::HandleEvent(TDXEvent& event) {
    const bool inside = event.inside != 0;
    switch (event.kind) {
        case EventLeftDown:
            WidgetState.hover = this;
            pressed = tracking = true;
            Invalidate();
            return true;
        case EventLeftUp:
            if (!inside) hot = false;
            // A release counts while some control is recorded as hovered, as the press did for
            // this one. Letting go outside ends the press without a sound or a command.
            if (WidgetState.hover) {
                tracking = pressed = false;
                Invalidate();
                WidgetState.hover = nullptr;
                if (inside) {
                    engine::CurrentSoundCalls().Play(ButtonClickSound, false, engine::EffectsVolume, false);
                    Click();
                }
            }
            return false;
        case EventMouseMove:
            if (inside && !hot) {
                hot = true;
                WidgetState.hover = this;
                Invalidate();
            } else if (!inside && hot) {
                hot = false;
                WidgetState.hover = nullptr;
                Invalidate();
            }
            // While the button is held, leaving and coming back switch the pressed look off and
            // on. The hover is set again because the branch above may just have cleared it, and
            // the release needs it.
            if (tracking) {
                WidgetState.hover = this;
                if (inside != pressed) {
                    pressed = inside;
                    hot = false;
                    Invalidate();
                }
            }
            return false;
        case EventKeyDown: {
            bool taken = false;
            // Ctrl blocks the hot key but not the Escape and Enter flags below.
            if (!(event.shift & CtrlHeld) && hotKey != ImageButtonNoHotKey &&
                event.key == static_cast<uint8_t>(hotKey)) {
                Click();
                taken = true;
            }
            if ((escapeFlag && event.key == platform::VkEscape) || (enterFlag && event.key == platform::VkReturn)) {
                Click();
                taken = true;
            }
            return taken;
        }
        default: return false;
    }
}

// Expects one of the four state keys. The others are hidden first, and the redraw goes to the
// parent or grandparent, as the flag says.
void TDXImageButton::ShowOnly(const std::string& shownKey) {
    for (const std::string& groupKey : {NormalKey(), ClickKey(), OverKey(), DisableKey()})
        if (groupKey != shownKey) ShowElementPictures(groupKey, false);
    ShowElementPictures(shownKey, true);
    InvalidateOwnerOf(this, grandparent);
}

void TDXImageButton::Draw() {
    if (!enabled) {
        if (!disableShown) ShowOnly(DisableKey());
        // Raising overShown as well makes the idle branch below restore the normal picture once
        // the button is enabled again.
        disableShown = overShown = true;
        clickShown = false;
    } else if (!hot || tracking) {
        if (pressed) {
            if (!clickShown || overShown) ShowOnly(ClickKey());
            clickShown = true;
            overShown = disableShown = false;
        } else {
            if (clickShown || overShown) ShowOnly(NormalKey());
            clickShown = overShown = disableShown = false;
        }
    } else {
        if (!overShown) ShowOnly(OverKey());
        overShown = true;
        clickShown = disableShown = false;
    }
}

// --- TDXImageCheckbox ---

TDXImageCheckbox::~TDXImageCheckbox() = default;

void TDXImageCheckbox::Done() {
    if (templateName.empty() || pictureName.empty()) return;
    for (const std::string& groupKey : {OnKey(), NormalKey(), DisableOnKey(), DisableKey()})
        FreeElementPictures(groupKey);
}

std::string TDXImageCheckbox::OnKey() const {
    return ElementPictureKey(templateName, on.pictureName, key);
}
std::string TDXImageCheckbox::NormalKey() const {
    return ElementPictureKey(templateName, normal.pictureName, key);
}
std::string TDXImageCheckbox::DisableOnKey() const {
    return ElementPictureKey(templateName, disableOn.pictureName, key);
}
std::string TDXImageCheckbox::DisableKey() const {
    return ElementPictureKey(templateName, disable.pictureName, key);
}

TDXImageCheckbox* TDXImageCheckbox::CreateWithCaption(TDXControl* parent, int32_t left, int32_t top, int32_t width,
                                                      int32_t height, std::string_view head, std::u16string_view text,
                                                      std::string_view keyPart) {
    auto* box = Create<TDXImageCheckbox>(parent, left, top, width, height,
                                         std::string(head) + platform::Utf16ToUtf8(text) + std::string(keyPart));
    // Set again from the text itself, because the parse of the name ends the caption at a dollar
    // sign.
    box->caption = text;
    box->label->SetCaption(u"");
    box->label->SetCaption(text);
    return box;
}

void TDXImageCheckbox::Init() {
    TDXControl::Init();
    // Made before the element is applied, since SetElement writes the label's font, colour and
    // caption.
    label = Create<TDXLabel>(this, 0, 0, 0, 0, "CheckText");
    const TWidgetName parts = ParseButtonName(name);
    templateName = parts.templateName;
    pictureName = parts.element;
    caption = platform::Utf8ToUtf16(parts.caption);
    key = parts.key;
    checked = false;
    checkedShown = false;
    if (!parts.element.empty()) {
        OElement found;
        FindTemplateElement(templateName, parts.element, found);
        pictureName.clear();
        SetElement(found, true);
    }
}

void TDXImageCheckbox::SetElement(const OElement& element, bool measure) {
    TakeElementPicture(*this, element);
    OElement given = element;
    // The label draws the caption in the element's colour and font; the groups carry none.
    label->canvas->font = engine::GetColorFont(given.colourName, label->textColor);
    label->autoColor = false;
    label->autoSize = true;
    // Has to come before the copies below, or the state groups would carry the colour too.
    given.colourName.clear();
    MakeStateRecord(given, pictureName, " on", on);
    MakeStateRecord(given, pictureName, "", normal);
    MakeStateRecord(given, pictureName, " disable on", disableOn);
    MakeStateRecord(given, pictureName, " disable", disable);
    if (templateName.empty() || pictureName.empty()) {
        enabled = false;
        Hide();
        return;
    }
    for (OElement* record : {&on, &normal, &disableOn, &disable})
        BuildElementPictures(templateName, *record, key, true, this, false, measure);
    ShowElementPictures(OnKey(), false);
    ShowElementPictures(DisableKey(), false);
    ShowElementPictures(DisableOnKey(), false);
    // Matches the normal picture left visible. If the box is already checked, the difference makes
    // the next Draw swap the pictures.
    checkedShown = false;
    // Cleared first, so that setting it measures the label.
    label->SetCaption(u"");
    label->SetCaption(caption);
    left = given.x;
    top = given.y;
    PlaceLabel();
}

// The label starts one and a half boxes from the left and is centred on the box's height. A 16 x
// 16 box with a 50 x 12 label puts it at 24, 2 and makes the control 74 wide; without a caption
// the control is as wide as the box. Needs the built "on" record and a measured label.
void TDXImageCheckbox::PlaceLabel() {
    const int32_t boxSpan = platform::RoundHalfEven32(1.5 * on.width);
    label->left = boxSpan;
    label->top = (on.height - label->height) / 2;
    width = caption.empty() ? on.width : boxSpan + label->width;
    height = on.height;
    Invalidate();
}

void TDXImageCheckbox::SetCaption(std::u16string_view text) {
    caption = text;
    label->SetCaption(text);
    PlaceLabel();
}

void TDXImageCheckbox::SetChecked(bool flag) {
    // Set even when the value stays the same: Draw compares checkedShown with checked and does not
    // look at enabled, so this makes it choose the picture anew after a change of enabled.
    checkedShown = !flag;
    if (flag == checked) return;
    // Stored before onChange, so a handler sees the new state and may call SetChecked again, as
    // CheckBoxGroupChanged does.
    checked = flag;
    checkedShown = !flag;
    if (onChange) onChange(this);
    Invalidate();
}

bool TDXImageCheckbox::HandleEvent(TDXEvent& event) {
    if (!event.isMouse) return false;
    if (event.kind == EventLeftDown) {
        SetChecked(!checked);
        if (tabStop) SetFocus(this);
    } else if (event.kind == EventMouseMove && enabled) {
        WidgetState.hover = event.inside ? this : nullptr;
    }
    return false;
}

void TDXImageCheckbox::Draw() {
    if (checkedShown == checked) return;
    std::string shown;
    // The enabled flag is read at the moment of the swap; changing it alone does not bring Draw
    // past the test above.
    if (enabled) {
        shown = checked ? OnKey() : NormalKey();
    } else {
        shown = checked ? DisableOnKey() : DisableKey();
    }
    for (const std::string& groupKey : {OnKey(), NormalKey(), DisableOnKey(), DisableKey()})
        if (groupKey != shown) ShowElementPictures(groupKey, false);
    ShowElementPictures(shown, true);
    checkedShown = checked;
    if (parent) parent->Invalidate();
}

void CheckBoxGroupChanged(std::span<TDXImageCheckbox* const> boxes, int32_t& key, int32_t n, bool& quiet,
                          const std::function<void()>& chosen) {
    // n counts from 1; a number outside the group is ignored.
    if (n < 1 || n > static_cast<int32_t>(boxes.size())) return;
    TDXImageCheckbox* box = boxes[static_cast<size_t>(n - 1)];
    if (box->checked) {
        // Stored before the others are cleared: if their onChange leads back here, their number no
        // longer equals key and they return at once.
        key = n;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (static_cast<int32_t>(i) + 1 != n) boxes[i]->SetChecked(false);
        if (!quiet && chosen) chosen();
        return;
    }
    if (n != key) return;
    // The chosen box was clicked off, so it is checked again, as a group keeps its choice. If that
    // change leads back here, quiet stops it from being reported as a new choice.
    quiet = true;
    box->SetChecked(true);
    quiet = false;
}

// --- TDXImageText ---

namespace {

// The number of a "#" sequence: its digits, saturated; 0 without any.
int32_t SequenceNumber(std::string_view sequence) {
    int64_t number = 0;
    for (char c : sequence) {
        // Characters other than digits are skipped, so "c255 " gives 255 and a minus sign has no
        // effect.
        if (c < '0' || c > '9') continue;
        // Cut at every digit, so that a long row of digits cannot overflow the 64-bit number
        // either.
        number = std::min<int64_t>(number * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
    }
    return static_cast<int32_t>(number);
}

bool SequenceSetsColour(std::string_view sequence) {
    return sequence.find_first_of("Cc") != std::string_view::npos;
}

// The end of the "#" sequence that starts at `hash`: the position after its blank, or the end of the text.
size_t SequenceEnd(std::string_view text, size_t hash) {
    // In "a#12 b" the hash is at 1 and the blank at 4, so the result is 5, the position of the b.
    const size_t blank = text.find(' ', hash + 1);
    return blank == std::string_view::npos ? text.size() : blank + 1;
}

}  // namespace

void TDXImageText::Init() {
    TDXControl::Init();
    // -1 means no background; Draw then paints nothing behind the text.
    backColour = -1;
    textShown = true;
    wordWrap = false;
    verticalCentre = false;
}

void TDXImageText::SetText(std::string_view value) {
    text = value;
    Invalidate();
}

void TDXImageText::SetBackColour(int32_t colour) {
    backColour = colour;
    Invalidate();
}

// Drops the sequences and the brace characters but keeps what stands between braces, which Draw
// leaves out: "#12 ab{x}c" gives "abxc" here and shows as "abc". A text not marked as coded gives
// an empty string.
std::string TDXImageText::GetPlainText() const {
    if (!coded) return {};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '#') {
            i = SequenceEnd(text, i);
            continue;
        }
        if (c != '{' && c != '}') out += c;
        ++i;
    }
    return out;
}

void TDXImageText::Draw() {
    // Painted before the test of textShown, so a control with hidden text still shows its
    // background or outline.
    if (backColour != -1) {
        if (outlineBack) {
            canvas->Rectangle(0, 0, backColour, 1, width, height);
        } else {
            canvas->FillRect(0, 0, backColour, width, height);
        }
    }
    if (!textShown || !canvas->Lock()) return;
    canvas->font = font;
    if (!coded) {
        const int32_t lineHeight = font ? font->lineHeight : 0;
        // With height 20 and line height 14 the text starts at 3. A missing font counts as height
        // 0.
        const int32_t y = verticalCentre ? (height - lineHeight) / 2 : 0;
        canvas->TextOut(2, y, textColour, textColour, 0, platform::Utf8ToUtf16(text), wordWrap ? engine::TextWrap : 0,
                        height - y, width - 2);
        canvas->Unlock();
        return;
    }
    // A run is drawn when the next sequence is met, so this extra one brings out the last run.
    const std::string source = text + "#0 ";
    std::string run;
    int32_t x = 0;
    int32_t colour = textColour;
    for (size_t i = 0; i < source.size();) {
        const char c = source[i];
        if (c == '{') {
            const size_t close = source.find('}', i + 1);
            i = close == std::string::npos ? source.size() : close + 1;
            continue;
        }
        if (c != '#') {
            run += c;
            ++i;
            continue;
        }
        // For "#c255 On#40 Off" this draws "On" at 0 in colour 255, then "Off" at 40 in the same
        // colour. x does not move on by the width of a run, so a colour change in the middle of a
        // line needs its own position sequence.
        if (!run.empty()) canvas->TextOut(x, 0, colour, colour, 0, platform::Utf8ToUtf16(run), 0, height, width - x);
        run.clear();
        const size_t end = SequenceEnd(source, i);
        // The closing blank is still part of the sequence, which does no harm because
        // SequenceNumber passes over it.
        const std::string_view sequence = std::string_view(source).substr(i + 1, end - i - 1);
        if (SequenceSetsColour(sequence)) {
            colour = SequenceNumber(sequence);
        } else {
            x = SequenceNumber(sequence);
        }
        i = end;
    }
    canvas->Unlock();
}

// --- TDXLoadProgress ---

TDXLoadProgress::TDXLoadProgress() = default;
TDXLoadProgress::~TDXLoadProgress() = default;

// The surface belongs to the control from here until Done resets it; Draw accepts that it is
// missing.
void TDXLoadProgress::Init() {
    TDXControl::Init();
    surface = std::make_unique<engine::TSurf>("LoadProgressSurf", this);
    surface->InitImage("LoadingProgress.tga");
}

void TDXLoadProgress::Done() {
    surface.reset();
}

void TDXLoadProgress::Draw() {
    // Activated before the picture's width and height are read; if that fails, nothing is drawn
    // this time and the next Draw tries again.
    if (!surface || !surface->Activate()) return;
    // The canvas cuts the picture to the control.
    canvas->Draw(surface.get(), 0, 0, 0, {0, 0, surface->width, surface->height});
}

}  // namespace shell
