// The control tree of the interface. Every screen, panel, dialog and widget is a TDXControl: a rectangle relative to
// its parent, children drawn back to front, redraw counters that make the tree redraw only what changed, and the
// routing of window input into TDXEvent records with keyboard focus, mouse hover (enter and leave) and hit testing
// topmost first. The one root is the desktop; top-level controls (the forms) are its children, and the form shown
// last is the active one, the others it covers waiting on a stack.
//
// Ownership: a control belongs to its parent's child list (the desktop to whoever made it). Controls are made with
// Create<T> or CreateNamed<T> and ended with Destroy, which also ends the children still in the list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/rectangle.h"
#include "platform/window.h"
#include "shell/key_to_char.h"
#include "shell/ui_tables.h"

namespace engine {
class TSurf;
}

namespace shell {

class TDXCanvas;
class TDXControl;
class TDXForm;

// Event kinds.
inline constexpr uint8_t EventLeftDown = 0;
inline constexpr uint8_t EventRightDown = 1;
inline constexpr uint8_t EventLeftUp = 2;
inline constexpr uint8_t EventRightUp = 3;
inline constexpr uint8_t EventMouseMove = 4;
inline constexpr uint8_t EventMouseLeave = 5;
inline constexpr uint8_t EventMouseEnter = 6;
inline constexpr uint8_t EventKeyDown = 7;
inline constexpr uint8_t EventKeyUp = 8;
inline constexpr uint8_t EventChar = 9;
inline constexpr uint8_t EventWheel = 11;

// The shift set of an event beyond the keys of key_to_char.h (ShiftHeld 1, AltHeld 2, CtrlHeld 4).
inline constexpr int32_t LeftButtonHeld = 0x08;
inline constexpr int32_t RightButtonHeld = 0x10;
inline constexpr int32_t MiddleButtonHeld = 0x20;
inline constexpr int32_t DoubleClicked = 0x40;

// One input event as a control receives it.
struct TDXEvent {
    uint8_t kind = 0;
    uint8_t isMouse = 0;
    uint8_t inside = 0;  // the position lies inside the receiving control
    int32_t x = 0;       // relative to the receiving control
    int32_t y = 0;
    int32_t x2 = 0;  // the same position again
    int32_t y2 = 0;
    int32_t key = 0;  // virtual key (key down and up) or character code
    uint8_t shift = 0;
    int32_t wheel = 0;  // signed delta of a wheel event, else 0
};

using ControlHandler = std::function<void(TDXControl* sender)>;
// Called with a copy of the event; its answer is not asked for.
using ControlEventHandler = std::function<void(TDXControl* sender, TDXEvent event)>;
// Offered every mouse event of the control before its children; true takes the event.
using MousePreviewHandler = std::function<bool(TDXEvent& event)>;

// What all controls share.
struct TWidgetState {
    TDXControl* desktop = nullptr;
    TDXControl* focus = nullptr;  // receives the keys first
    TDXControl* hover = nullptr;  // has the mouse: every mouse event goes to it alone
    TDXControl* activeForm = nullptr;
    std::vector<TDXControl*> activeFormStack;  // the forms active before, the most recent last
    platform::Point lastMouse;                 // client position of the last mouse message the desktop saw
    bool drewThisPass = false;
};
extern TWidgetState WidgetState;

class TDXControl {
public:
    TDXControl(const TDXControl&) = delete;
    TDXControl& operator=(const TDXControl&) = delete;

    // A control of type T in `parent` (none: the desktop itself), its rectangle relative to the parent's top-left
    // corner. It joins the parent's children as the topmost; a top-level control (child of the desktop) starts
    // hidden, any other visible. Then Init and Realign run. When they raise, the control is destroyed again.
    template <class T, class... Args>
    static T* Create(TDXControl* parent, int32_t left, int32_t top, int32_t width, int32_t height, std::string name,
                     Args&&... args) {
        T* control = new T(std::forward<Args>(args)...);
        control->Construct(parent, left, top, width, height, std::move(name));
        return control;
    }
    // Created with an empty rectangle in `form`, then bound to the UI parameter of its name; a name the table
    // lacks raises the table's error (and the control is destroyed again).
    template <class T, class... Args>
    static T* CreateNamed(TDXControl* form, const std::string& name, Args&&... args) {
        T* control = Create<T>(form, 0, 0, 0, 0, name, std::forward<Args>(args)...);
        control->BindNamedLayout(name);
        return control;
    }

    // Hides the control, releases its resources with force and without OnHide, runs Done, leaves the parent's
    // children, destroys the children still in its list (last first) and frees the control. An error of the hide
    // step is raised once all that is done.
    void Destroy();

    // Slots.
    virtual void Init();
    virtual void Done() {}
    // Draw in the coming paint pass: once with windowed surfaces, else twice (both buffers of a flip chain).
    virtual void Invalidate();
    // Draws the control itself; the base draws nothing, and a control without parent fills its rectangle with 0
    // unless a child is visible.
    virtual void Draw();
    // The base turns the first mouse event inside into enter and the first outside (while hovered) into leave, and
    // passes every mouse event to OnEvent; true for enter and leave.
    virtual bool HandleEvent(TDXEvent& event);
    virtual void Tick() {}
    // The hover went without an event (hidden, disabled).
    virtual void MouseLeave() {}
    // Lays out what depends on the size; the base invalidates.
    virtual void Realign();

    // Visibility, with the active-form stack for top-level controls. Raises "Unable to show/hide NIL control" for
    // no control, the two checks of a form, and the size error of a top-level control with width or height 0
    // (after the change was made).
    static void SetVisible(TDXControl* control, bool flag);
    void SetVisible(bool flag) { SetVisible(this, flag); }
    void Show() { SetVisible(this, true); }
    void Hide() { SetVisible(this, false); }
    // Gives up the focus and the hover (calling MouseLeave), with `force` or the release-surfaces flag deactivates
    // the control's surfaces, and goes on into the children; then OnHide when asked for.
    void ReleaseResources(bool force, bool callOnHide);
    // The old focus control and the new one are invalidated.
    static void SetFocus(TDXControl* control);

    // The paint pass (the display calls it on the desktop every frame) and the per-frame tick walk.
    void Paint();
    void TickTree();
    // Window input (kind, wParam, lParam as the window procedure gets them) routed into the tree. True when a
    // control took it.
    bool DispatchMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);

    // Geometry.
    int32_t ScreenLeft() const;
    int32_t ScreenTop() const;
    void SetBounds(int32_t newLeft, int32_t newTop, int32_t newWidth, int32_t newHeight);
    int32_t Right() const { return left + width; }
    int32_t Bottom() const { return top + height; }
    engine::Rectangle GetBoundsRect() const { return {left, top, left + width, top + height}; }
    // The rectangle on the screen.
    engine::Rectangle ScreenRect() const;
    // Binds the UI parameter of the name (raises for a name the table lacks).
    void BindLayout(std::string_view layoutName);
    // Takes the layout record's rectangle for the interface index in use (entry 1 when the record has at most two
    // entries), then Realign.
    void ApplyLayout();
    void RealignTree();
    void BringToFront();
    void SendToBack();

    // The fields, in the order of the definition.
    bool visible = true;
    UIParam* layout = nullptr;
    std::vector<TDXControl*> children;  // back to front
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool enabled = true;
    TDXControl* parent = nullptr;
    ControlHandler onPaint;
    ControlHandler onShow;
    ControlHandler onHide;
    std::unique_ptr<TDXCanvas> canvas;
    bool tabStop = false;
    std::string name;
    ControlEventHandler onEvent;
    MousePreviewHandler mousePreview;
    std::string colorNamePrefix;
    int32_t statusHint = 0;
    bool placeholder = false;              // when hidden, leave a TFakeControl in its place
    bool releaseSurfaces = false;          // when hidden, release the surfaces of this control and all below it
    bool freeWhenHidden = false;           // destroyed by the per-frame clean-up once hidden
    std::vector<engine::TSurf*> surfaces;  // the surfaces made with this control as owner
    int32_t redrawCounter = 0;

    // Expires when the control is freed; what ControlHandle watches.
    std::weak_ptr<const void> LifeToken() const { return lifeToken_; }

protected:
    TDXControl();
    virtual ~TDXControl();

private:
    void Construct(TDXControl* parentControl, int32_t newLeft, int32_t newTop, int32_t newWidth, int32_t newHeight,
                   std::string controlName);
    void BindNamedLayout(const std::string& layoutName);
    bool DispatchKey(uint32_t message, uint8_t kind, platform::WParam wParam);
    bool DispatchMouse(TDXEvent event, platform::Point position);
    void FillInside(TDXEvent& event) const;

    std::shared_ptr<const void> lifeToken_ = std::make_shared<const bool>(true);
};

// A reference to a control that reads as none once the control is destroyed, for holders that its parent's
// destruction may outlive.
template <class T>
class ControlHandle {
public:
    ControlHandle() = default;
    explicit ControlHandle(T* control) : control_(control) {
        if (control) life_ = control->LifeToken();
    }
    T* Get() const { return life_.expired() ? nullptr : control_; }

private:
    T* control_ = nullptr;
    std::weak_ptr<const void> life_;
};

// Destroys a control: the owner of a control that no parent holds (the desktop, or a test's).
struct ControlDestroyer {
    void operator()(TDXControl* control) const { control->Destroy(); }
};
template <class T>
using ControlPtr = std::unique_ptr<T, ControlDestroyer>;

// The registration of a surface with its owner control (add to its surfaces list, or take it off); the framework's
// start-up installs it as the surfaces' registration hook.
void RegisterControlSurface(TDXControl* control, engine::TSurf* surface, bool add);

// The base of every screen and dialog: a control with a create step, show and hide steps, key and command handlers,
// an optional background colour, a required screen mode and a modal result.
class TDXForm : public TDXControl {
public:
    // Background colour none; FormCreate; the show and hide steps become OnShow and OnHide; then the init-ran flag,
    // without which showing or hiding the form raises. Forms set themselves up in FormCreate, never in Init.
    void Init() override;
    // Fills the whole form with the background colour unless it is -1.
    void Draw() override;
    // Key down: Tab moves the focus first; then KeyDown with KeyHandled cleared, and the key is taken when the
    // handler set KeyHandled or the form is top-level. Key up: KeyUp, not taken. Nothing else is taken.
    bool HandleEvent(TDXEvent& event) override;
    virtual void FormCreate() {}
    // Each time the form is shown, after the screen mode switch and the focus move.
    virtual void FormShow() {}
    virtual void FormHide() {}
    virtual void KeyDown(int32_t /*key*/, int32_t /*shift*/) {}
    virtual void KeyUp(int32_t /*key*/, int32_t /*shift*/) {}
    // A command number sent by buttons and menus.
    virtual void Command(int32_t /*id*/) {}

    // The focus goes to the tab stop after the focus control among the visible, enabled controls below the form (in
    // depth-first order, at most 1024), or to the first when the focus is on the last or on none of them. Without
    // tab stops nothing changes.
    void FocusNext();
    void CenterOnScreen();
    // Centres the form in the free band the interface side leaves on the screen; on the screen when that puts its
    // top above 0.
    void CenterBySide();
    // Shows the form and runs the message loop until its modal result is other than 0 (none when FormShow already
    // set one), or until the quit message (then 0). Meanwhile GamePaused is set in a single-player game and clear in a
    // multiplayer one; it is restored afterwards, and the form is hidden. The form takes PendingFrameCallback.
    int32_t ShowModal();

    bool initRan = false;
    bool modal = false;
    int32_t backgroundColor = -1;  // 0x00RRGGBB, -1 none
    int32_t modalResult = 0;
    uint8_t requiredScreenMode = 0;
    std::function<void(TDXForm* form)> frameCallback;

protected:
    ~TDXForm() override = default;

private:
    // The screen mode switch (raising when another visible form wants another mode), FocusNext, FormShow, and the
    // form to the front.
    void ShowStep();
};

// Stands in the place of a hidden control for three of its own draws, then hides itself; draws nothing.
class TFakeControl : public TDXControl {
public:
    void Draw() override;

    int32_t drawCount = 0;

protected:
    ~TFakeControl() override = default;
};

// The root of the tree; draws nothing, and hiding it releases every surface below it.
class TDXDesktop : public TDXControl {
public:
    void Init() override;
    void Draw() override {}

protected:
    ~TDXDesktop() override = default;
};

}  // namespace shell
