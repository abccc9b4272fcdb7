/*
 * Runs the shell's control tree: building and tearing down, showing, painting, ticking and input.
 * Paint walks the children from first to last and input walks them from last to first, so the end
 * of the list is drawn on top and asked first. WidgetState is shared by the whole tree and holds
 * the desktop, the focus, the hovered control, the active form and the stack of forms waiting
 * under it; showing, input and Destroy keep it in step. Forms add a screen mode, a tab order and a
 * modal loop, and TDXForm::Init must have run before one is shown.
 */
#include "shell/dx_control.h"

#include <algorithm>
#include <array>
#include <exception>

#include "engine/display_cells.h"
#include "engine/surf.h"
#include "platform/error.h"
#include "shell/dx_canvas.h"
#include "shell/message_loop.h"
#include "shell/screen_modes.h"
#include "shell/ui_templates.h"
#include "world/game_state.h"

namespace shell {

// Its control pointers own nothing. Destroy clears those that name the control going away, so a
// new pointer added here needs the same treatment there.
TWidgetState WidgetState;

namespace {

bool ControlKeyHeld(int virtualKey) {
    return (platform::CurrentWindowSystem().GetKeyState(virtualKey) & platform::KeyHeld) != 0;
}

// The keys of the shift set that the key state tells: Shift, Alt, Ctrl.
uint8_t ControlKeyShift() {
    uint8_t shift = 0;
    if (ControlKeyHeld(platform::VkShift)) shift |= ShiftHeld;
    if (ControlKeyHeld(platform::VkMenu)) shift |= AltHeld;
    if (ControlKeyHeld(platform::VkControl)) shift |= CtrlHeld;
    return shift;
}

// The shift set of a mouse message: the Mk flags of wParam, Alt from the key state.
uint8_t ControlMouseShift(platform::WParam wParam) {
    uint8_t shift = 0;
    if (wParam & platform::MkShift) shift |= ShiftHeld;
    if (wParam & platform::MkControl) shift |= CtrlHeld;
    if (wParam & platform::MkLButton) shift |= LeftButtonHeld;
    if (wParam & platform::MkRButton) shift |= RightButtonHeld;
    if (wParam & platform::MkMButton) shift |= MiddleButtonHeld;
    if (ControlKeyHeld(platform::VkMenu)) shift |= AltHeld;
    return shift;
}

template <class T>
void RemoveControlFrom(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TDXControl::TDXControl() = default;

TDXControl::~TDXControl() = default;

void TDXControl::Construct(TDXControl* parentControl, int32_t newLeft, int32_t newTop, int32_t newWidth,
                           int32_t newHeight, std::string controlName) {
    left = newLeft;
    top = newTop;
    width = newWidth;
    height = newHeight;
    name = std::move(controlName);
    parent = parentControl;
    // Top-level forms start hidden, child controls visible.
    visible = parent == nullptr || parent != WidgetState.desktop;
    enabled = true;
    // The control is listed with its parent and gets its canvas before Init runs, so that Init can
    // already make children, draw or ask for screen positions.
    if (parent) parent->children.push_back(this);
    canvas = std::make_unique<TDXCanvas>(this);
    try {
        Init();
        Realign();
    } catch (...) {
        // Destroy also deletes the object and takes it off the parent's list, so after the rethrow
        // the caller must not touch the pointer.
        Destroy();
        throw;
    }
}

// A failed lookup costs the control itself: it is destroyed before the error goes on, just as in
// Construct.
void TDXControl::BindNamedLayout(const std::string& layoutName) {
    try {
        BindLayout(layoutName);
    } catch (...) {
        Destroy();
        throw;
    }
}

// Deletes the control and its whole subtree, so it must have been allocated with new. An error
// from hiding does not stop the teardown; the first one is kept and thrown at the end, when
// nothing is left half linked.
void TDXControl::Destroy() {
    std::exception_ptr hideError;
    try {
        Hide();
    } catch (...) {
        hideError = std::current_exception();
    }
    ReleaseResources(true, false);
    Done();
    if (parent) RemoveControlFrom(parent->children, this);
    // The children still listed go with it: none is left with a parent that is gone.
    while (!children.empty()) {
        // The child takes itself off this list inside its own Destroy, so the loop takes the last
        // entry afresh each time instead of iterating.
        TDXControl* child = children.back();
        try {
            child->Destroy();
        } catch (...) {
            if (!hideError) hideError = std::current_exception();
        }
        // Destroy always takes the child off the list; this guards against a child that put itself back.
        RemoveControlFrom(children, child);
    }
    // Surfaces someone else still holds no longer name this control.
    for (engine::TSurf* surface : surfaces) surface->ownerControl = nullptr;
    surfaces.clear();
    // Done after the hide step and the children, since those still use the form stack and the
    // active form. From here no shared pointer to this control may remain.
    RemoveControlFrom(WidgetState.activeFormStack, this);
    if (WidgetState.focus == this) WidgetState.focus = nullptr;
    if (WidgetState.hover == this) WidgetState.hover = nullptr;
    if (WidgetState.activeForm == this) WidgetState.activeForm = nullptr;
    if (WidgetState.desktop == this) WidgetState.desktop = nullptr;
    canvas.reset();
    delete this;
    // The members are gone by now; the stored error is a local variable and can still be used.
    if (hideError) std::rethrow_exception(hideError);
}

void TDXControl::Init() {
    colorNamePrefix.clear();
}

void TDXControl::Invalidate() {
    // Paint uses up one count per pass, so a control is drawn in one pass with windowed surfaces
    // and in two passes otherwise.
    redrawCounter = ShellDisplayState.windowedSurfaces ? 1 : 2;
}

void TDXControl::Draw() {
    // Just a root control clears itself, to black, and not while one of its children is visible
    // and expected to cover it.
    if (parent) return;
    for (const TDXControl* child : children) {
        if (child->visible) return;
    }
    canvas->FillRect(0, 0, 0, width, height);
}

// Derives enter and leave from the position and overwrites the event's kind with them, so a press
// that first reaches a control arrives at onEvent as an enter. The result is true just when the
// hover changed; other events reach onEvent too but count as not taken.
bool TDXControl::HandleEvent(TDXEvent& event) {
    if (!onEvent || event.kind >= EventMouseLeave) return false;
    const bool in = event.x >= 0 && event.x < width && event.y >= 0 && event.y < height;
    bool result = false;
    if (WidgetState.hover == this && !in) {
        event.kind = EventMouseLeave;
        WidgetState.hover = nullptr;
        result = true;
    } else if (WidgetState.hover == nullptr && in) {
        event.kind = EventMouseEnter;
        WidgetState.hover = this;
        result = true;
    }
    onEvent(this, event);
    return result;
}

void TDXControl::Realign() {
    Invalidate();
}

void TDXControl::SetVisible(TDXControl* control, bool flag) {
    if (!control) throw platform::Error("Unable to show/hide NIL control");
    // Repeated calls end here, so the form stack, onShow and onHide see real changes only.
    if (control->visible == flag) return;
    control->visible = flag;
    if (auto* form = dynamic_cast<TDXForm*>(control)) {
        // A form class that replaces Init without calling TDXForm::Init leaves this flag unset and
        // has no show and hide steps. The message tells its author to move the set-up code into
        // FormCreate.
        if (!form->initRan) {
            throw platform::Error("Zabit Yrsela: zase jsi predefinoval Init nejakeho formu (" + form->name +
                                  "). Init se u formu nesmi redefinovat, inicializacni kod si u tohoto formu "
                                  "premisti do FormCreate");
        }
        // Hiding a form directly would leave ShowModal's loop running for a form no one can see. A
        // modal form is closed by setting modalResult; ShowModal clears the modal flag before its
        // own Hide.
        if (!flag && form->modal) {
            throw platform::Error("Zabit Yrsela : Modalni dialog (" + form->name +
                                  ") nelze schovavat pomoci Hide protoze tim se neukonci modalni smycka a skryte ale "
                                  "zakerne se to pak projevuje hned na nekolika mistech! Spravny postup na ukonceni "
                                  "modalniho okna je naplneni promenne ModalResult, form potom automaticky zmizi a "
                                  "vse se korektne ukonci.");
        }
    }
    // The parent has to redraw, as it is what fills the area a hidden control leaves.
    if (control->parent)
        control->parent->Invalidate();
    else
        control->Invalidate();

    const bool topLevel = control->parent != nullptr && control->parent == WidgetState.desktop;
    // Showing B over the active form A disables A and pushes it; hiding B pops A and enables it
    // again. If A is hidden while B is up, it just leaves the stack, so hiding B afterwards leaves
    // no active form.
    if (topLevel) {
        if (flag) {
            control->RealignTree();
            if (WidgetState.activeForm) {
                WidgetState.activeForm->enabled = false;
                WidgetState.activeFormStack.push_back(WidgetState.activeForm);
            }
            WidgetState.activeForm = control;
        } else if (WidgetState.activeForm == control) {
            if (WidgetState.activeFormStack.empty()) {
                WidgetState.activeForm = nullptr;
            } else {
                WidgetState.activeForm = WidgetState.activeFormStack.back();
                WidgetState.activeFormStack.pop_back();
                WidgetState.activeForm->enabled = true;
            }
        } else {
            RemoveControlFrom(WidgetState.activeFormStack, control);
        }
    }
    if (!flag) control->ReleaseResources(false, true);
    if (flag && control->onShow) control->onShow(control);
    if (!flag && control->placeholder && control->parent && !dynamic_cast<TFakeControl*>(control)) {
        Create<TFakeControl>(control->parent, control->left, control->top, control->width, control->height,
                             "FakeControl_" + control->name);
    }
    // Checked last because the layout applied by RealignTree and the onShow handler can still give
    // the form its size.
    if (topLevel && (control->width == 0 || control->height == 0)) {
        throw platform::Error("Cannot show form \"" + control->name + "\", because its size (" +
                              std::to_string(control->width) + "," + std::to_string(control->height) + ") is invalid.");
    }
}

// Force, or this control's own releaseSurfaces, applies to the whole subtree below it. The
// children are passed false for callOnHide, so onHide runs for the hidden control and not for
// those inside it.
void TDXControl::ReleaseResources(bool force, bool callOnHide) {
    if (WidgetState.focus == this) WidgetState.focus = nullptr;
    if (WidgetState.hover == this) {
        WidgetState.hover = nullptr;
        MouseLeave();
    }
    if (force || releaseSurfaces) {
        for (engine::TSurf* surface : surfaces) surface->Deactivate();
    }
    // Walked by index with the size read each time, because a handler called on the way may change
    // the list, which would break an iterator.
    for (size_t i = 0; i < children.size(); ++i) children[i]->ReleaseResources(force || releaseSurfaces, false);
    if (callOnHide && onHide) onHide(this);
}

void TDXControl::SetFocus(TDXControl* control) {
    // Both the old and the new control are redrawn, since either may look different with the
    // focus. Null just takes the focus away.
    if (WidgetState.focus) WidgetState.focus->Invalidate();
    WidgetState.focus = control;
    if (control) control->Invalidate();
}

void TDXControl::Paint() {
    if (!visible) return;
    if (this == WidgetState.desktop) WidgetState.drewThisPass = false;
    // Every form above a form that drew is drawn again over it.
    if (parent && parent == WidgetState.desktop && WidgetState.drewThisPass) Invalidate();
    // A control with nothing to redraw still passes the call on, as a child may have been
    // invalidated on its own.
    if (redrawCounter == 0) {
        for (size_t i = 0; i < children.size(); ++i) children[i]->Paint();
        return;
    }
    // Counted down before Draw, so that an Invalidate made while drawing holds for the next pass.
    // TDXAnimPanel relies on this when its Draw invalidates the parent to keep the animation
    // going.
    --redrawCounter;
    WidgetState.drewThisPass = true;
    Draw();
    if (onPaint) onPaint(this);
    // A control that draws draws its whole subtree over itself.
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->Invalidate();
        children[i]->Paint();
    }
}

void TDXControl::TickTree() {
    Tick();
    for (size_t i = 0; i < children.size(); ++i) {
        // A hidden child is skipped with its whole subtree, so animations inside a hidden form
        // stand still.
        if (children[i]->visible) children[i]->TickTree();
    }
}

bool TDXControl::DispatchMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    using namespace platform;
    switch (message) {
        case MsgKeyDown:
        case MsgSysKeyDown: return DispatchKey(message, EventKeyDown, wParam);
        case MsgKeyUp:
        case MsgSysKeyUp: return DispatchKey(message, EventKeyUp, wParam);
        case MsgChar: return DispatchKey(message, EventChar, wParam);
        default: break;
    }
    TDXEvent event;
    event.isMouse = 1;
    event.shift = ControlMouseShift(wParam);
    switch (message) {
        case MsgMouseMove: event.kind = EventMouseMove; break;
        case MsgLButtonDown: event.kind = EventLeftDown; break;
        case MsgRButtonDown: event.kind = EventRightDown; break;
        case MsgLButtonDblClk:
            // A double click is delivered as a second press with an extra flag, so handlers that
            // ignore the flag still see two presses.
            event.kind = EventLeftDown;
            event.shift |= DoubleClicked;
            break;
        case MsgRButtonDblClk:
            event.kind = EventRightDown;
            event.shift |= DoubleClicked;
            break;
        case MsgLButtonUp: event.kind = EventLeftUp; break;
        case MsgRButtonUp: event.kind = EventRightUp; break;
        case MsgMouseWheel:
            event.kind = EventWheel;
            event.wheel = SignedHighWord(wParam);
            break;
        default:
            // The middle button's messages, and whatever is not input.
            return false;
    }
    // The low half holds x and the high half y: 0x00640032 is the point (50, 100).
    const uint32_t position = static_cast<uint32_t>(lParam);
    return DispatchMouse(event, {LowWord(position), HighWord(position)});
}

bool TDXControl::DispatchKey(uint32_t message, uint8_t kind, platform::WParam wParam) {
    TDXEvent event;
    event.kind = kind;
    event.key = static_cast<int32_t>(wParam);
    event.shift = ControlKeyShift();
    TDXControl* focus = WidgetState.focus;
    // Tab, Alt combinations and keys without a focus control go past this block and through the
    // tree. Here a key-down the focus declines counts as taken once the active form has had it,
    // while a declined key-up or character ends as not taken.
    if (!(event.shift & AltHeld) && event.key != platform::VkTab && focus) {
        // The focus control alone; a key-down it declines goes to the active form.
        if (focus->HandleEvent(event)) return true;
        if (kind != EventKeyDown) return false;
        auto* form = dynamic_cast<TDXForm*>(WidgetState.activeForm);
        if (!form) return false;
        form->KeyDown(event.key, event.shift);
        return true;
    }
    // The topmost child is asked first, and the first one to take the key ends the walk; this
    // control's own handler comes last.
    for (size_t i = children.size(); i-- > 0;) {
        if (i >= children.size()) continue;  // a handler took children away
        TDXControl* child = children[i];
        if (child->visible && child->enabled && child->DispatchMessage(message, wParam, 0)) return true;
    }
    return HandleEvent(event);
}

void TDXControl::FillInside(TDXEvent& event) const {
    event.inside = event.x >= 0 && event.x < width && event.y >= 0 && event.y < height ? 1 : 0;
}

// The event is passed by value, so each level sets coordinates relative to itself without
// disturbing the level above.
bool TDXControl::DispatchMouse(TDXEvent event, platform::Point position) {
    if (this == WidgetState.desktop) WidgetState.lastMouse = position;
    event.x = event.x2 = position.x - ScreenLeft();
    event.y = event.y2 = position.y - ScreenTop();

    TDXControl* hover = WidgetState.hover;
    // Keeping the hover control in charge lets HandleEvent notice that the pointer has left it.
    // That event is used up by the leave; the control now under the pointer gets its enter with
    // the next mouse message.
    if (hover && hover->visible && hover->enabled) {
        // The hovered control takes every mouse event, wherever it is.
        if (this != WidgetState.desktop) return false;
        event.x = event.x2 = position.x - hover->ScreenLeft();
        event.y = event.y2 = position.y - hover->ScreenTop();
        hover->FillInside(event);
        hover->HandleEvent(event);
        return true;
    }
    // A hover control that was hidden or disabled can take nothing more, so it is told of the
    // leave and the event goes on to a normal search.
    if (hover) {
        WidgetState.hover = nullptr;
        hover->MouseLeave();
    }
    if (mousePreview) {
        FillInside(event);
        if (mousePreview(event)) return true;
    }
    for (size_t i = children.size(); i-- > 0;) {
        if (i >= children.size()) continue;
        TDXControl* child = children[i];
        if (!child->visible || !child->enabled) continue;
        const engine::Rectangle rect = child->ScreenRect();
        // The right and bottom edges are outside: a control at 10 with width 20 takes x from 10 to
        // 29, so neighbours do not overlap.
        if (position.x < rect.left || position.x >= rect.right || position.y < rect.top || position.y >= rect.bottom)
            continue;
        if (child->DispatchMouse(event, position)) return true;
    }
    event.x = event.x2 = position.x - ScreenLeft();
    event.y = event.y2 = position.y - ScreenTop();
    FillInside(event);
    return HandleEvent(event);
}

int32_t TDXControl::ScreenLeft() const {
    int32_t sum = 0;
    for (const TDXControl* c = this; c; c = c->parent) sum += c->left;
    return sum;
}

int32_t TDXControl::ScreenTop() const {
    int32_t sum = 0;
    for (const TDXControl* c = this; c; c = c->parent) sum += c->top;
    return sum;
}

engine::Rectangle TDXControl::ScreenRect() const {
    const int32_t x = ScreenLeft(), y = ScreenTop();
    return {x, y, x + width, y + height};
}

void TDXControl::SetBounds(int32_t newLeft, int32_t newTop, int32_t newWidth, int32_t newHeight) {
    left = newLeft;
    top = newTop;
    width = newWidth;
    height = newHeight;
}

void TDXControl::BindLayout(std::string_view layoutName) {
    // Keeps a pointer to the template, which must therefore stay where it is. The bounds change
    // later, when ApplyLayout runs.
    layout = &GetUIParam(layoutName);
}

void TDXControl::ApplyLayout() {
    if (layout) {
        // Templates with at most two entries use entry 1 whatever the interface; larger ones are
        // picked by the current interface index.
        const int32_t index = layout->count <= 2 ? 1 : engine::InterfaceIndex;
        TREV_ASSERT(index >= 0 && index < UIParamEntries, "Interface index out of range");
        const UIParamEntry& entry = layout->entries[static_cast<size_t>(index)];
        SetBounds(entry.x, entry.y, entry.width, entry.height);
    }
    Realign();
}

void TDXControl::RealignTree() {
    // The control gets its bounds before its children, so a child's Realign can go by the parent's
    // new size.
    ApplyLayout();
    for (size_t i = 0; i < children.size(); ++i) children[i]->RealignTree();
}

void TDXControl::BringToFront() {
    if (!parent) return;
    RemoveControlFrom(parent->children, this);
    // The last place in the list is painted last and gets input first, so the control is in front
    // for both.
    parent->children.push_back(this);
}

void TDXControl::SendToBack() {
    if (!parent) return;
    RemoveControlFrom(parent->children, this);
    parent->children.insert(parent->children.begin(), this);
}

void RegisterControlSurface(TDXControl* control, engine::TSurf* surface, bool add) {
    if (!control) return;
    if (add) {
        // The list holds plain pointers and does not look for duplicates; removing takes out every
        // entry of the surface, so none is left dangling.
        control->surfaces.push_back(surface);
    } else {
        RemoveControlFrom(control->surfaces, surface);
    }
}

void TDXForm::Init() {
    TDXControl::Init();
    backgroundColor = -1;
    FormCreate();
    // Set after FormCreate, so handlers assigned there are replaced by these steps; a form does
    // its own work in FormShow and FormHide.
    onShow = [this](TDXControl*) { ShowStep(); };
    onHide = [this](TDXControl*) { FormHide(); };
    initRan = true;
}

void TDXForm::Draw() {
    if (backgroundColor != -1) canvas->FillRect(0, 0, backgroundColor, width, height);
}

bool TDXForm::HandleEvent(TDXEvent& event) {
    if (event.kind == EventKeyDown) {
        if (event.key == platform::VkTab) FocusNext();
        // KeyDown reports through this shared flag, so it has to be cleared first or an earlier
        // key's answer would count. A form directly on the desktop takes the key-down either way,
        // which keeps it from the forms underneath. Tab moves the focus and still reaches KeyDown.
        KeyHandled = false;
        KeyDown(event.key, event.shift);
        return KeyHandled || (parent != nullptr && parent == WidgetState.desktop);
    }
    if (event.kind == EventKeyUp) KeyUp(event.key, event.shift);
    return false;
}

void TDXForm::ShowStep() {
    if (requiredScreenMode != ScreenModeNone && requiredScreenMode != ScreenModes.current) {
        if (TDXControl* desktop = WidgetState.desktop) {
            for (TDXControl* child : desktop->children) {
                auto* other = dynamic_cast<TDXForm*>(child);
                // This form is already marked visible here, but it passes the test because its own
                // mode equals the required one. Forms without a mode fit with any.
                if (!other || !other->visible || other->requiredScreenMode == ScreenModeNone ||
                    other->requiredScreenMode == requiredScreenMode)
                    continue;
                throw platform::Error("Unable to show form \"" + name + "\" because another visible form \"" +
                                      other->name + "\" uses different screen mode");
            }
        }
        SwitchScreenMode(requiredScreenMode);
    }
    // The focus is set before FormShow, so the form's own code can still move it.
    FocusNext();
    FormShow();
    BringToFront();
}

namespace {

constexpr size_t MaxFormTabStops = 1024;

void CollectFormTabStops(const TDXControl* control, std::vector<TDXControl*>& stops) {
    for (TDXControl* child : control->children) {
        if (stops.size() >= MaxFormTabStops) return;
        if (!child->visible || !child->enabled) continue;
        // A control comes before its descendants, so the order follows the child lists depth
        // first. Hidden or disabled controls drop out together with what they contain.
        if (child->tabStop) stops.push_back(child);
        CollectFormTabStops(child, stops);
    }
}

}  // namespace

void TDXForm::FocusNext() {
    std::vector<TDXControl*> stops;
    CollectFormTabStops(this, stops);
    if (stops.empty()) return;
    auto current = std::find(stops.begin(), stops.end(), WidgetState.focus);
    // With stops A, B and C the focus goes from C round to A; a focus outside the form, or none,
    // also gives A.
    TDXControl* next = current == stops.end() || current + 1 == stops.end() ? stops.front() : *(current + 1);
    SetFocus(next);
}

void TDXForm::CenterOnScreen() {
    left = (engine::DisplayState.screenWidth - width) / 2;
    top = (engine::DisplayState.screenHeight - height) / 2;
}

void TDXForm::CenterBySide() {
    const int32_t screenHeight = engine::DisplayState.screenHeight;
    // Heights other than 480 and 600 use the third column, the values for 768 lines.
    const size_t heightClass = screenHeight == 480 ? 0 : screenHeight == 600 ? 1 : 2;
    std::string side;
    GetInterfaceSide(side);
    int32_t bandTop = 0;
    int32_t bandHeight = screenHeight;
    if (side == "Alien") {
        constexpr std::array<int32_t, 3> alienBottoms = {480, 600, 768};
        bandTop = 100;
        bandHeight = alienBottoms[heightClass] - bandTop;
    } else if (side == "Amer" || side == "Rus") {
        constexpr std::array<int32_t, 3> barTops = {15, 19, 24};
        constexpr std::array<int32_t, 3> barBottoms = {360, 450, 575};
        bandTop = barTops[heightClass];
        bandHeight = barBottoms[heightClass] - bandTop;
    }
    left = (engine::DisplayState.screenWidth - width) / 2;
    top = (bandHeight - height) / 2 + bandTop;
    // A form too tall for the band is centred on the whole screen instead. At height 600 with
    // "Amer" the band is 19 to 450; a form 480 high gives -24 + 19 = -5, so it goes to 60.
    if (top < 0) CenterOnScreen();
}

int32_t TDXForm::ShowModal() {
    // Moved out and cleared, so the callback serves this one modal run and a dialog opened from
    // inside it does not inherit it.
    frameCallback = std::move(PendingFrameCallback);
    PendingFrameCallback = nullptr;
    const bool wasPaused = GamePaused;
    // A multiplayer game keeps running behind the dialog. The earlier value is kept, so nested
    // dialogs leave the game paused until the outer one ends.
    GamePaused = !world::MultiplayerGame;
    ResetKeyScrollStates();
    // An error on the way (one a thread stored, a screen mode conflict) leaves no modal flag and no pause behind.
    struct ModalRunGuard {
        TDXForm* form;
        bool paused;
        ~ModalRunGuard() {
            form->modal = false;
            GamePaused = paused;
        }
    } guard{this, wasPaused};
    // Cleared before Show because the show handlers may already set a result; then the loop is
    // skipped and the form closes at once.
    modalResult = 0;
    Show();
    if (modalResult == 0) {
        modal = true;
        RunMessageLoop(this);
        // Must be off before Hide below, since SetVisible throws for a form that is still modal.
        modal = false;
    }
    GamePaused = wasPaused;
    Hide();
    return modalResult;
}

void TFakeControl::Draw() {
    // Draws nothing of its own; it just stays in the tree for three draws and then hides itself.
    placeholder = true;
    ++drawCount;
    if (drawCount == 3) Hide();
}

void TDXDesktop::Init() {
    TDXControl::Init();
    // With this set, releasing the desktop's resources forces the release of the surfaces in the
    // whole tree below it.
    releaseSurfaces = true;
}

}  // namespace shell
