/*
 * Makes the tool-tip box, places it by its owner and runs it until the pointer leaves.
 * ShowFloatingHint measures the text, creates the control in the owner's form and records it in
 * FloatingHint; ShowDelayedHint adds a start time and a delay. From then on Tick hides or redraws
 * the box, Draw paints nothing until the delay is over, and Done clears the global handle.
 */
#include "shell/floating_hint.h"

#include <algorithm>

#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "platform/clock.h"
#include "shell/dx_canvas.h"
#include "shell/message_loop.h"

namespace shell {

void TDXHint::Init() {
    TDXControl::Init();
    freeWhenHidden = true;
    followOwner = true;
    backColour = HintBackColour;
    // With both values at -1 Draw paints at once.
    delay = -1;
    startTime = -1;
}

void TDXHint::Done() {
    // A newer hint may have taken the place meanwhile; its handle must stay.
    if (FloatingHint.Get() == this) FloatingHint = {};
}

void TDXHint::Draw() {
    if (startTime != -1) {
        // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        const uint32_t elapsed = platform::GetTickCount() - static_cast<uint32_t>(startTime);
        if (delay == -1 || int64_t{elapsed} <= int64_t{delay} * HintDelayStepMs) return;
    }
    canvas->FillRect(0, 0, borderColour, width, height);
    canvas->FillRect(1, 1, backColour, width - 2, height - 2);
    // Without the lock the box appears without its text.
    if (!canvas->Lock()) return;
    canvas->TextOut(3, 3, borderColour, highlightColour, 0, text, engine::TextWrap, height - 1, width - 1);
    canvas->Unlock();
}

void TDXHint::Tick() {
    if (followOwner && WidgetState.hover != owner.Get()) Hide();
    // Needed each frame, so that a delayed box appears once its time has passed.
    Invalidate();
}

TDXHint* ShowFloatingHint(TDXControl* control, std::u16string_view text) {
    TDXControl* form = control;
    while (form && form->parent && form->parent != WidgetState.desktop) form = form->parent;
    // The walk may also end at a control without a parent, which is no form.
    if (!form || !form->parent) return nullptr;

    int32_t colour = 0;
    engine::TDXFont* font = engine::GetColorFont(HintColourName, colour);
    const engine::TWrappedText wrapped = font->WrapText(text, engine::DisplayState.screenWidth / 3);
    const int32_t lines = static_cast<int32_t>(wrapped.lines.size());
    int32_t widest = wrapped.widest;
    if (lines == 1) widest = std::min(widest, font->TextWidth(text));
    const int32_t boxWidth = widest + 4;
    const int32_t boxHeight = font->lineHeight * lines + 4;

    const int32_t controlLeft = control->ScreenLeft(), controlTop = control->ScreenTop();
    int32_t top = controlTop - boxHeight;
    if (top < 0) top = controlTop + control->height;
    int32_t left = controlLeft;
    // In a form 800 wide at 0, a box of 100 for a control at 760, 30 wide, starts at 690.
    if (left + boxWidth >= form->ScreenLeft() + form->width) left = controlLeft + control->width - boxWidth;

    // Placement was worked out in screen coordinates; the control takes them relative to its form.
    TDXHint* hint = TDXControl::Create<TDXHint>(form, left - form->ScreenLeft(), top - form->ScreenTop(), boxWidth,
                                                boxHeight, "FloatingHint of " + control->name);
    hint->canvas->font = font;
    hint->owner = ControlHandle<TDXControl>(control);
    hint->text = text;
    hint->borderColour = 0;
    hint->highlightColour = HintHighlightColour;
    hint->placeholder = form->name == "GameScreen";
    FloatingHint = ControlHandle<TDXControl>(hint);
    return hint;
}

TDXHint* ShowDelayedHint(TDXControl* control, std::u16string_view text) {
    TDXHint* hint = ShowFloatingHint(control, text);
    if (!hint) return nullptr;
    hint->startTime = static_cast<int32_t>(platform::GetTickCount());
    hint->delay = DelayedHintSteps;
    return hint;
}

}  // namespace shell
