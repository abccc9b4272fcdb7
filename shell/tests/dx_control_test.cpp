// The control tree: the active-form stack and its errors, destruction with the children, geometry and layouts,
// mouse routing with hover, enter and leave, the mouse preview, key routing, and the paint pass counters.
#include "shell/dx_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "platform/error.h"
#include "platform/event_script.h"
#include "platform/headless_window.h"
#include "platform/window.h"
#include "shell/screen_modes.h"
#include "shell/ui_tables.h"
#include "tests/fixtures/memory_pack.h"

namespace shell {
namespace {

using platform::PackWords;

// An exception that is no platform::Error passes through and fails the test. The fixed text for an
// action that throws nothing lets both outcomes be checked with one string comparison.
std::string ControlErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "(no error)";
}

// What the probes saw, in order.
std::vector<std::string>* gProbeLog = nullptr;

// Notes are dropped while no log is set, so a probe may live outside the time between SetUp and
// the end of TearDown.
void ProbeNote(const std::string& line) {
    if (gProbeLog) gProbeLog->push_back(line);
}

// A control that notes its draws, ticks, leaves, Done and the events it is given. With `takes` set it takes every
// event it is given instead of the base handling.
class Probe : public TDXControl {
public:
    // The base Draw is not called, so a probe puts nothing on a surface. These tests can therefore
    // paint without a back surface for it.
    void Draw() override {
        ++draws;
        ProbeNote(name + " draw");
    }
    void Tick() override { ProbeNote(name + " tick"); }
    void MouseLeave() override {
        ++leaves;
        ProbeNote(name + " leave");
    }
    void Done() override { ProbeNote(name + " done"); }
    // The event is stored before it is taken or declined, so `events` also holds those the probe
    // passed on. The copy shows the event as it arrived, before the base handling gets the
    // reference.
    bool HandleEvent(TDXEvent& event) override {
        events.push_back(event);
        if (takes) return true;
        return TDXControl::HandleEvent(event);
    }

    int draws = 0;
    int leaves = 0;
    // While this is set the hover handling of the base is skipped too: a first move then arrives
    // as a plain move (kind 4), not as enter (kind 6).
    bool takes = false;
    std::vector<TDXEvent> events;
};

// Keys are noted as text in the shared log, while Probe keeps its events in a list of its own. A
// test that needs the order between the two cannot read it from these records.
class ProbeForm : public TDXForm {
public:
    void Draw() override {
        ++draws;
        ProbeNote(name + " draw");
    }
    void KeyDown(int32_t key, int32_t shift) override {
        ProbeNote(name + " KeyDown " + std::to_string(key) + " " + std::to_string(shift));
    }
    void KeyUp(int32_t key, int32_t) override { ProbeNote(name + " KeyUp " + std::to_string(key)); }
    void Done() override { ProbeNote(name + " done"); }

    int draws = 0;
};

// A form that replaces Init without calling the form's own.
class FormWithOwnInit : public TDXForm {
public:
    // Building the control this way works. The omission shows up at the first Show, which throws
    // the error that VisibilityErrors expects and does not make the form active.
    void Init() override { TDXControl::Init(); }
};

// The widget and display states, the window system, the UI tables and the interface index are
// global. SetUp and TearDown put them back, so that no test sees the forms, hover or layouts of
// the one before.
class ControlTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetState = {};
        ShellDisplayState = {};
        platform::SetWindowSystem(&windows);
        gProbeLog = &log;
        desktop.reset(TDXControl::Create<TDXDesktop>(nullptr, 0, 0, 640, 480, "Desktop"));
        // The global holds a plain pointer and the fixture's `desktop` owns the tree, so the
        // global has to be cleared once the tree is gone.
        WidgetState.desktop = desktop.get();
    }
    void TearDown() override {
        // The tree goes first, while the log, the widget state and the window system are still in
        // place: destroying probes calls their Done, which writes to the log.
        desktop.reset();
        gProbeLog = nullptr;
        WidgetState = {};
        ShellDisplayState = {};
        platform::SetWindowSystem(nullptr);
        ResetUITables();
        engine::InterfaceIndex = 0;
    }

    // The form belongs to the desktop's tree and starts hidden, so a test that needs it active,
    // painted or hit by the mouse has to call Show.
    ProbeForm* Form(const std::string& name, int32_t left = 0, int32_t top = 0, int32_t width = 100,
                    int32_t height = 100) {
        return TDXControl::Create<ProbeForm>(desktop.get(), left, top, width, height, name);
    }
    // Unlike a form, a child starts visible. Later children lie above earlier ones, so the order
    // of these calls decides which one the mouse finds first.
    static Probe* Child(TDXControl* parent, const std::string& name, int32_t left, int32_t top, int32_t width,
                        int32_t height) {
        return TDXControl::Create<Probe>(parent, left, top, width, height, name);
    }

    // Feeds a key event and takes the messages it made, so that the key state is as of it.
    void Key(SDL_Scancode scancode, bool down) {
        windows.Feed(platform::KeyEvent(scancode, down));
        platform::Message message;
        // The messages are thrown away and not dispatched. The controls see just what a test sends
        // them itself, while the key state that goes with the event stays.
        while (windows.PeekMessage(message, true)) {
        }
    }
    // The position is in screen pixels, packed as two 16-bit words as in a window message. The
    // result tells whether some control took the event.
    bool Mouse(uint32_t message, int32_t x, int32_t y, platform::WParam flags = 0) {
        return desktop->DispatchMessage(message, flags, static_cast<platform::LParam>(PackWords(x, y)));
    }
    // Paints until nothing is left to draw, then forgets what was noted.
    void Settle() {
        // Four passes are more than the two that a single invalidation needs on a flip chain, so
        // no draw is left over to show up in a later log.
        for (int i = 0; i < 4; ++i) desktop->Paint();
        log.clear();
    }

    // This and `log` stand before `desktop`, and members are destroyed in reverse order, so both
    // outlive the control tree.
    platform::HeadlessWindowSystem windows;
    std::vector<std::string> log;
    ControlPtr<TDXDesktop> desktop;
};

// A null entry becomes "none", which lets an empty active form be compared by name like any other.
std::vector<std::string> Names(const std::vector<TDXControl*>& controls) {
    std::vector<std::string> names;
    for (const TDXControl* c : controls) names.push_back(c ? c->name : "none");
    return names;
}

TEST_F(ControlTreeTest, TheActiveFormStack) {
    ProbeForm* a = Form("A");
    ProbeForm* b = Form("B");
    int shows = 0, hides = 0;
    for (ProbeForm* f : {a, b}) {
        f->onShow = [&](TDXControl*) { ++shows; };
        f->onHide = [&](TDXControl*) { ++hides; };
    }
    // The starting state matters for the counts below: A begins hidden, so its first SetVisible is
    // a real change and counts as one show.
    EXPECT_FALSE(a->visible);
    EXPECT_TRUE(Child(a, "inner", 0, 0, 1, 1)->visible);

    struct Step {
        const char* what;
        ProbeForm* form;
        bool show;
        const char* active;
        std::vector<std::string> stack;
        bool aEnabled;
        int shows;
        int hides;
    };
    // The steps build on each other and the counts are running totals, so a step cannot be moved
    // or dropped alone. When A is hidden under B, hides goes from 1 to 2 but B stays active and A
    // stays disabled. Hiding B then finds an empty stack, which is why nothing becomes active and
    // A is still disabled at the end.
    const std::vector<Step> steps = {
        {"show A", a, true, "A", {}, true, 1, 0},
        {"B over A disables and pushes A", b, true, "B", {"A"}, false, 2, 0},
        {"showing a visible form again calls no OnShow", b, true, "B", {"A"}, false, 2, 0},
        {"hiding B gives A back, enabled", b, false, "A", {}, true, 2, 1},
        {"B over A again", b, true, "B", {"A"}, false, 3, 1},
        {"hiding A under B only takes it off the stack", a, false, "B", {}, false, 3, 2},
        {"hiding B leaves no active form", b, false, "none", {}, false, 3, 3},
    };
    for (const Step& s : steps) {
        s.form->SetVisible(s.show);
        EXPECT_EQ(Names({WidgetState.activeForm})[0], s.active) << s.what;
        EXPECT_EQ(Names(WidgetState.activeFormStack), s.stack) << s.what;
        EXPECT_EQ(a->enabled, s.aEnabled) << s.what;
        EXPECT_EQ(shows, s.shows) << s.what;
        EXPECT_EQ(hides, s.hides) << s.what;
    }
}

TEST_F(ControlTreeTest, VisibilityErrors) {
    EXPECT_EQ(ControlErrorOf([] { TDXControl::SetVisible(nullptr, true); }), "Unable to show/hide NIL control");

    // The 10 x 10 size is valid, so the error can only come from the replaced Init and not from
    // the size check tested further down.
    auto* own = TDXControl::Create<FormWithOwnInit>(desktop.get(), 0, 0, 10, 10, "Vlastni");
    EXPECT_EQ(ControlErrorOf([&] { own->Show(); }),
              "Zabit Yrsela: zase jsi predefinoval Init nejakeho formu (Vlastni). Init se u formu nesmi "
              "redefinovat, inicializacni kod si u tohoto formu premisti do FormCreate");
    // The check comes after the change: it is visible now, though it never became active.
    EXPECT_TRUE(own->visible);
    EXPECT_EQ(WidgetState.activeForm, nullptr);
    own->visible = false;  // so that the desktop's end does not raise it again

    ProbeForm* modal = Form("Dialog");
    modal->Show();
    // The flag is set by hand after a normal Show, which gives a form that counts as modal without
    // a modal loop running in the test.
    modal->modal = true;
    EXPECT_EQ(ControlErrorOf([&] { modal->Hide(); }),
              "Zabit Yrsela : Modalni dialog (Dialog) nelze schovavat pomoci Hide protoze tim se neukonci modalni "
              "smycka a skryte ale zakerne se to pak projevuje hned na nekolika mistech! Spravny postup na "
              "ukonceni modalniho okna je naplneni promenne ModalResult, form potom automaticky zmizi a vse se "
              "korektne ukonci.");
    // After the refused Hide both flags are set by hand, so that the next Hide is an ordinary
    // change from visible to hidden, whatever the refused one left behind. It also clears the
    // active form before the next part starts.
    modal->modal = false;
    modal->visible = true;
    modal->Hide();

    // The size error comes after the form became visible and active, on hiding as on showing.
    ProbeForm* flat = Form("X", 0, 0, 0, 30);
    EXPECT_EQ(ControlErrorOf([&] { flat->Show(); }), "Cannot show form \"X\", because its size (0,30) is invalid.");
    EXPECT_TRUE(flat->visible);
    EXPECT_EQ(WidgetState.activeForm, flat);
    // The error does not undo the work: the form is hidden and no longer active afterwards. That
    // also lets the desktop be torn down without a visible form of invalid size.
    EXPECT_EQ(ControlErrorOf([&] { flat->Hide(); }), "Cannot show form \"X\", because its size (0,30) is invalid.");
    EXPECT_FALSE(flat->visible);
    EXPECT_EQ(WidgetState.activeForm, nullptr);
    // A child control of no size is no form.
    Probe* dot = Child(flat, "dot", 0, 0, 0, 0);
    EXPECT_EQ(ControlErrorOf([&] { dot->Hide(); }), "(no error)");
}

TEST_F(ControlTreeTest, DestroyFreesTheChildrenLeftInItsList) {
    ProbeForm* form = Form("F");
    form->Show();
    Probe* panel = Child(form, "panel", 0, 0, 50, 50);
    Child(panel, "first", 0, 0, 5, 5);
    Probe* second = Child(panel, "second", 10, 0, 5, 5);
    Child(second, "grandchild", 0, 0, 2, 2);
    Probe* other = Child(form, "other", 60, 0, 5, 5);
    // Hover and focus are set directly on two different descendants of the panel. Destroying the
    // panel has to clear both, though neither points to the panel itself.
    WidgetState.hover = second;
    TDXControl::SetFocus(panel->children[0]);

    panel->Destroy();
    // Done first, then the children, last first; the hovered one is told it lost the mouse.
    EXPECT_EQ(log,
              (std::vector<std::string>{"second leave", "panel done", "second done", "grandchild done", "first done"}));
    // `panel`, `second` and the controls below them are freed by now. From here on the test may
    // look at names in the lists and the log, but not through those pointers.
    EXPECT_EQ(Names(form->children), (std::vector<std::string>{"other"}));
    EXPECT_EQ(WidgetState.hover, nullptr);
    EXPECT_EQ(WidgetState.focus, nullptr);

    // A control with the placeholder flag leaves its stand-in behind, which the parent's end takes along.
    other->placeholder = true;
    other->Destroy();
    ASSERT_EQ(Names(form->children), (std::vector<std::string>{"FakeControl_other"}));
    log.clear();
    form->Destroy();
    EXPECT_EQ(log, (std::vector<std::string>{"F done"}));
    EXPECT_TRUE(desktop->children.empty());
    EXPECT_EQ(WidgetState.activeForm, nullptr);
}

TEST_F(ControlTreeTest, GeometryAndOrder) {
    ProbeForm* form = Form("F", 100, 50);
    Probe* panel = Child(form, "panel", 10, 20, 60, 60);
    Probe* button = Child(panel, "button", 3, 4, 5, 6);
    // Each level adds its offset: 100 + 10 + 3 = 113 across and 50 + 20 + 4 = 74 down. With a size
    // of 5 x 6 the right and bottom edges are 118 and 80, the first pixels outside.
    EXPECT_EQ(button->ScreenLeft(), 113);
    EXPECT_EQ(button->ScreenTop(), 74);
    EXPECT_EQ(button->ScreenRect(), (engine::Rectangle{113, 74, 118, 80}));
    EXPECT_EQ(button->GetBoundsRect(), (engine::Rectangle{3, 4, 8, 10}));
    EXPECT_EQ(button->Right(), 8);
    EXPECT_EQ(button->Bottom(), 10);

    Child(form, "b", 0, 0, 1, 1);
    Child(form, "c", 0, 0, 1, 1);
    // The end of the list is the front. Moving the panel there turns panel, b, c into b, c, panel;
    // sending entry 1, which is c, to the back gives c, b, panel.
    panel->BringToFront();
    EXPECT_EQ(Names(form->children), (std::vector<std::string>{"b", "c", "panel"}));
    form->children[1]->SendToBack();
    EXPECT_EQ(Names(form->children), (std::vector<std::string>{"c", "b", "panel"}));
}

TEST_F(ControlTreeTest, LayoutsByInterfaceIndex) {
    fixtures::MemoryPack pack;
    pack.Put(std::string(UIParamsFileName),
             "Two\r\n2\r\n1\r\n1 2 3 4\r\n2\r\n10 20 30 40\r\n"
             "Three\r\n3\r\n1\r\n1 2 3 4\r\n2\r\n10 20 30 40\r\n3\r\n5 6 7 8\r\n");
    // The tables have to be loaded before CreateNamed, which looks the name up and throws when it
    // is not there.
    LoadUIParams();
    ProbeForm* form = Form("F");
    auto* two = TDXControl::CreateNamed<Probe>(form, "Two");
    auto* three = TDXControl::CreateNamed<Probe>(form, "Three");
    // Creating a control by name does not place it yet. Its bounds stay empty until the tree is
    // realigned or the form is shown.
    EXPECT_EQ(two->GetBoundsRect(), (engine::Rectangle{0, 0, 0, 0}));

    // The file gives left, top, width and height, the expected rectangles left, top, right and
    // bottom. Entry 3 of "Three" is 5 6 7 8, so its right edge is 5 + 7 = 12 and its bottom 6 + 8
    // = 14.
    const struct {
        int32_t index;
        engine::Rectangle two, three;
    } cases[] = {
        {2, {1, 2, 4, 6}, {10, 20, 40, 60}},  // at most two entries: entry 1, whatever the index
        {3, {1, 2, 4, 6}, {5, 6, 12, 14}},
        {1, {1, 2, 4, 6}, {1, 2, 4, 6}},
    };
    for (const auto& c : cases) {
        engine::InterfaceIndex = c.index;
        form->RealignTree();
        EXPECT_EQ(two->GetBoundsRect(), c.two) << c.index;
        EXPECT_EQ(three->GetBoundsRect(), c.three) << c.index;
        EXPECT_EQ(three->redrawCounter, 1) << "Realign invalidates";
    }
    // Showing a top-level form lays its tree out.
    engine::InterfaceIndex = 2;
    // The last case left "Three" on entry 1, so finding it on entry 2 now proves that Show itself
    // did the layout.
    form->Show();
    EXPECT_EQ(three->GetBoundsRect(), (engine::Rectangle{10, 20, 40, 60}));

    EXPECT_EQ(ControlErrorOf([&] { TDXControl::CreateNamed<Probe>(form, "Missing"); }),
              "Unknown UI parameter \"Missing\"");
    // The failed creation must not leave a half-made control in the parent's list.
    EXPECT_EQ(Names(form->children), (std::vector<std::string>{"Two", "Three"}));
}

// The kinds used here are 0 for a left press, 5 for leave and 6 for enter. The position is
// relative to the control that got the event, so it can lie outside that control's size on leave.
struct SeenEvent {
    uint8_t kind;
    int32_t x, y;
    uint8_t inside;
    friend bool operator==(const SeenEvent&, const SeenEvent&) = default;
};

// The test library uses this to print a failed comparison. Without the casts the one-byte fields
// would be written as characters instead of numbers.
std::ostream& operator<<(std::ostream& out, const SeenEvent& e) {
    return out << "{kind " << int(e.kind) << " at " << e.x << "," << e.y << " inside " << int(e.inside) << "}";
}

TEST_F(ControlTreeTest, HoverTurnsTheFirstEventIntoEnterAndTheFirstOutsideIntoLeave) {
    ProbeForm* form = Form("F", 100, 100, 200, 200);
    form->Show();
    Probe* button = Child(form, "button", 10, 10, 50, 50);
    Probe* neighbour = Child(form, "neighbour", 100, 100, 50, 50);
    std::vector<SeenEvent> seen;
    // The button stands at (110, 110) on the screen. A move to (120, 120) is therefore noted as
    // 10, 10, the press at (130, 125) as 20, 15, and the move to (205, 205) as 95, 95 with inside
    // 0.
    button->onEvent = [&](TDXControl*, TDXEvent e) { seen.push_back({e.kind, e.x, e.y, e.inside}); };

    EXPECT_TRUE(Mouse(platform::MsgMouseMove, 120, 120));  // in
    EXPECT_EQ(WidgetState.hover, button);
    EXPECT_TRUE(Mouse(platform::MsgLButtonDown, 130, 125, platform::MkLButton));
    // Out, over the neighbour: the hovered button takes it as leave, and nobody else sees it.
    EXPECT_TRUE(Mouse(platform::MsgMouseMove, 205, 205));
    // The move that ends the hover is used up by the leave, although (205, 205) lies inside the
    // neighbour, which starts at (200, 200). The neighbour gets its first event with the next
    // move.
    EXPECT_EQ(WidgetState.hover, nullptr);
    EXPECT_EQ(neighbour->events.size(), 0u);
    Mouse(platform::MsgMouseMove, 210, 210);
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{6, 10, 10, 1}, {0, 20, 15, 1}, {5, 95, 95, 0}}));
    EXPECT_EQ(neighbour->events.size(), 1u);
    EXPECT_EQ(WidgetState.lastMouse, (platform::Point{210, 210}));

    // A first press over it arrives as enter, not as a press.
    seen.clear();
    Mouse(platform::MsgLButtonDown, 111, 111, platform::MkLButton);
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{6, 1, 1, 1}}));

    // Hiding the hovered control tells it and forgets it.
    button->Hide();
    // The earlier move out of the button was delivered as an event of kind 5 and did not call
    // MouseLeave. The count is 1 because of Hide alone.
    EXPECT_EQ(button->leaves, 1);
    EXPECT_EQ(WidgetState.hover, nullptr);

    // A hovered control that became disabled is told on the next event, which is routed as if there was none.
    button->Show();
    Mouse(platform::MsgMouseMove, 120, 120);
    ASSERT_EQ(WidgetState.hover, button);
    // Setting the field directly tells nobody, so the hover still points to the button until the
    // next mouse message. Unlike a normal leave, that message is not used up: the neighbour gets
    // it as well.
    button->enabled = false;
    neighbour->events.clear();
    Mouse(platform::MsgMouseMove, 205, 205);
    EXPECT_EQ(button->leaves, 2);
    EXPECT_EQ(WidgetState.hover, nullptr);
    EXPECT_EQ(neighbour->events.size(), 1u);
}

TEST_F(ControlTreeTest, HitTestingTakesTheTopmostDeepestControl) {
    ProbeForm* form = Form("F", 10, 10, 100, 100);
    form->Show();
    Probe* low = Child(form, "low", 0, 0, 50, 50);
    Probe* high = Child(form, "high", 20, 20, 50, 50);
    Probe* inner = Child(high, "inner", 5, 5, 10, 10);
    Probe* hidden = Child(form, "hidden", 0, 0, 100, 100);
    // This control and the disabled one cover the whole form and are created last, so they lie
    // above everything else. If either were not skipped, it would receive every case inside the
    // form.
    hidden->visible = false;
    Probe* disabled = Child(form, "disabled", 0, 0, 100, 100);
    disabled->enabled = false;
    for (Probe* p : {low, high, inner}) p->takes = true;

    // On the screen low covers 10 to 60, high 30 to 80 and inner 35 to 45 on both axes, the end
    // excluded. So (44, 44) is 9, 9 in inner, while (45, 45) falls to high as 45 - 30 = 15. (60,
    // 60) is already outside low.
    const struct {
        int32_t x, y;
        const char* receiver;
        int32_t relativeX, relativeY;
    } cases[] = {
        {15, 15, "low", 5, 5},    {35, 35, "inner", 0, 0},   // high lies over low; inner inside high
        {44, 44, "inner", 9, 9},                             // the last pixel of inner
        {45, 45, "high", 15, 15},                            // right and bottom edges are outside
        {60, 60, "high", 30, 30}, {105, 105, "none", 0, 0},  // the form's own, which takes nothing
        {200, 200, "none", 0, 0},                            // off the form
    };
    for (const auto& c : cases) {
        // Each case starts with empty lists, so that a second receiver for the same point shows up
        // as an error below.
        for (Probe* p : {low, high, inner}) p->events.clear();
        const bool handled = Mouse(platform::MsgMouseMove, c.x, c.y);
        std::string receiver = "none";
        for (Probe* p : {low, high, inner}) {
            if (p->events.empty()) continue;
            EXPECT_EQ(receiver, "none") << "two receivers at " << c.x << "," << c.y;
            receiver = p->name;
            EXPECT_EQ(p->events[0].x, c.relativeX) << p->name;
            EXPECT_EQ(p->events[0].y, c.relativeY) << p->name;
            EXPECT_EQ(p->events[0].x2, c.relativeX) << p->name;
            EXPECT_EQ(p->events[0].inside, 1) << p->name;
        }
        EXPECT_EQ(receiver, c.receiver) << c.x << "," << c.y;
        EXPECT_EQ(handled, std::string(c.receiver) != "none") << c.x << "," << c.y;
    }
    EXPECT_TRUE(hidden->events.empty());
    EXPECT_TRUE(disabled->events.empty());
}

TEST_F(ControlTreeTest, MouseMessagesBecomeEvents) {
    ProbeForm* form = Form("F", 0, 0, 640, 480);
    form->Show();
    Probe* all = Child(form, "all", 0, 0, 640, 480);
    all->takes = true;
    using namespace platform;
    // The expected shift adds up bits: 1 Shift, 2 Alt, 4 Ctrl, 8 left, 0x10 right, 0x20 middle
    // button, 0x40 double click. Right with Shift and Ctrl is 0x10 + 1 + 4 = 0x15, a left double
    // click 8 + 0x40 = 0x48. The wheel distance is the signed high word of wParam, so one step
    // towards the user is -120.
    const struct {
        const char* what;
        uint32_t message;
        WParam wParam;
        bool altHeld;
        uint8_t kind, shift;
        int32_t wheel;
    } cases[] = {
        {"move", MsgMouseMove, 0, false, 4, 0, 0},
        {"left down with both buttons", MsgLButtonDown, MkLButton | MkRButton, false, 0, 0x18, 0},
        {"right down with Shift and Ctrl", MsgRButtonDown, MkRButton | MkShift | MkControl, false, 1, 0x15, 0},
        {"left double click", MsgLButtonDblClk, MkLButton, false, 0, 0x48, 0},
        {"right double click", MsgRButtonDblClk, MkRButton, false, 1, 0x50, 0},
        {"left up", MsgLButtonUp, 0, false, 2, 0, 0},
        {"right up with the middle button held", MsgRButtonUp, MkMButton, false, 3, 0x20, 0},
        {"move with Alt", MsgMouseMove, 0, true, 4, 2, 0},
        {"wheel towards the user", MsgMouseWheel, PackWords(MkShift, -WheelStep), false, 11, 1, -120},
        {"wheel away", MsgMouseWheel, PackWords(0, 2 * WheelStep), false, 11, 0, 240},
    };
    for (const auto& c : cases) {
        // The message's own flags have no bit for Alt, so it has to come from the key state. It is
        // released again at the end of the case, or the following cases would carry it too.
        if (c.altHeld) Key(SDL_SCANCODE_LALT, true);
        all->events.clear();
        EXPECT_TRUE(form->DispatchMessage(c.message, c.wParam, static_cast<LParam>(PackWords(30, 40)))) << c.what;
        ASSERT_EQ(all->events.size(), 1u) << c.what;
        const TDXEvent& e = all->events[0];
        EXPECT_EQ(e.kind, c.kind) << c.what;
        EXPECT_EQ(e.shift, c.shift) << c.what;
        EXPECT_EQ(e.wheel, c.wheel) << c.what;
        EXPECT_EQ(e.isMouse, 1) << c.what;
        EXPECT_EQ(e.key, 0) << c.what;
        if (c.altHeld) Key(SDL_SCANCODE_LALT, false);
    }
    // The position is two unsigned words: far right of the screen is no negative position.
    all->events.clear();
    // The form and its child must be larger than any 16-bit position for the point to hit them.
    // Read as signed words, 0xFFF0 and 0x8000 would be -16 and -32768 and miss both.
    form->SetBounds(0, 0, 70000, 70000);
    all->SetBounds(0, 0, 70000, 70000);
    EXPECT_TRUE(desktop->DispatchMessage(MsgMouseMove, 0, static_cast<LParam>(PackWords(0xFFF0, 0x8000))));
    ASSERT_EQ(all->events.size(), 1u);
    EXPECT_EQ(all->events[0].x, 0xFFF0);
    EXPECT_EQ(all->events[0].y, 0x8000);
    // The middle button's own messages are nobody's.
    for (uint32_t m : {MsgMButtonDown, MsgMButtonUp, MsgMButtonDblClk})
        EXPECT_FALSE(desktop->DispatchMessage(m, MkMButton, 0)) << m;
    EXPECT_EQ(all->events.size(), 1u);
}

TEST_F(ControlTreeTest, AMousePreviewThatTakesTheEventKeepsItFromTheChildren) {
    ProbeForm* form = Form("F", 10, 10, 100, 100);
    form->Show();
    Probe* panel = Child(form, "panel", 0, 0, 50, 50);
    Probe* button = Child(panel, "button", 0, 0, 20, 20);
    button->takes = true;
    bool take = true;
    std::vector<SeenEvent> previewed;
    // The preview sits on the panel, between the form and the button, and gets positions relative
    // to the panel: (15, 15) less the form's offset of 10 is 5, 5. `take` is captured by
    // reference, so changing it later switches the answer.
    panel->mousePreview = [&](TDXEvent& e) {
        previewed.push_back({e.kind, e.x, e.y, e.inside});
        return take;
    };
    // The message counts as handled although the button never saw it, because the preview took it.
    EXPECT_TRUE(Mouse(platform::MsgLButtonDown, 15, 15));
    EXPECT_TRUE(button->events.empty());
    take = false;
    EXPECT_TRUE(Mouse(platform::MsgLButtonDown, 16, 16));
    EXPECT_EQ(button->events.size(), 1u);
    EXPECT_EQ(previewed, (std::vector<SeenEvent>{{0, 5, 5, 1}, {0, 6, 6, 1}}));
}

TEST_F(ControlTreeTest, KeyRouting) {
    ProbeForm* form = Form("F", 0, 0, 100, 100);
    form->Show();
    Probe* focused = Child(form, "focused", 0, 0, 10, 10);
    Probe* below = Child(form, "below", 0, 0, 10, 10);
    Probe* top = Child(form, "top", 0, 0, 10, 10);
    Probe* topHidden = Child(form, "topHidden", 0, 0, 10, 10);
    topHidden->visible = false;
    // The hidden probe takes events as well, so it would show up in the lists if the routing
    // reached it.
    for (Probe* p : {focused, below, top, topHidden}) p->takes = true;
    TDXControl::SetFocus(focused);
    EXPECT_EQ(focused->redrawCounter, 1);

    // The events are listed probe by probe in this fixed order, followed by the log, and not in
    // the order they arrived. Everything is cleared on the way, so each call reports what happened
    // since the last one. Checks on a probe's `events` have to come before it.
    auto receivers = [&] {
        std::vector<std::string> names;
        for (Probe* p : {focused, below, top, topHidden}) {
            for (const TDXEvent& e : p->events) names.push_back(p->name + " " + std::to_string(e.kind));
            p->events.clear();
        }
        for (const std::string& line : log) names.push_back(line);
        log.clear();
        return names;
    };
    using namespace platform;
    // Without Alt and Tab the focus control alone.
    EXPECT_TRUE(desktop->DispatchMessage(MsgKeyDown, 'A', 0));
    EXPECT_TRUE(desktop->DispatchMessage(MsgChar, 'a', 0));
    // The system form of the message is sent while Alt is up and still goes to the focus control.
    // The held key decides the route, not the kind of message.
    EXPECT_TRUE(desktop->DispatchMessage(MsgSysKeyUp, 'A', 0));
    EXPECT_EQ(receivers(), (std::vector<std::string>{"focused 7", "focused 9", "focused 8"}));

    // Tab travels down the tree: the topmost visible enabled control first.
    EXPECT_TRUE(desktop->DispatchMessage(MsgKeyDown, VkTab, 0));
    EXPECT_EQ(receivers(), (std::vector<std::string>{"top 7"}));
    top->enabled = false;
    EXPECT_TRUE(desktop->DispatchMessage(MsgKeyDown, VkTab, 0));
    EXPECT_EQ(receivers(), (std::vector<std::string>{"below 7"}));
    // So does a key with Alt held, whose shift set says so.
    Key(SDL_SCANCODE_LALT, true);
    EXPECT_TRUE(desktop->DispatchMessage(MsgSysKeyDown, 'X', 0));
    ASSERT_EQ(below->events.size(), 1u);
    EXPECT_EQ(below->events[0].shift, AltHeld);
    EXPECT_EQ(below->events[0].isMouse, 0);
    EXPECT_EQ(receivers(), (std::vector<std::string>{"below 7"}));
    Key(SDL_SCANCODE_LALT, false);

    // A key-down the focus control declines goes to the active form's KeyDown; other kinds to nobody.
    focused->takes = false;
    Key(SDL_SCANCODE_LSHIFT, true);
    EXPECT_TRUE(desktop->DispatchMessage(MsgKeyDown, 'Q', 0));
    // The declined key-up ends here although the form has a KeyUp that would note it. In the
    // expected list the form's KeyDown follows "focused 8" just because the log is appended last.
    EXPECT_FALSE(desktop->DispatchMessage(MsgKeyUp, 'Q', 0));
    EXPECT_EQ(receivers(), (std::vector<std::string>{"focused 7", "focused 8", "F KeyDown 81 1"}));
    Key(SDL_SCANCODE_LSHIFT, false);

    // Without a focus control the tree has it; when no control takes it, the top-level form under them does.
    TDXControl::SetFocus(nullptr);
    // `focused` declines since the step before and `top` is still disabled, so no control is left
    // that takes the key. It then reaches the form as 'Q', code 81, with shift 0.
    below->takes = false;
    EXPECT_TRUE(desktop->DispatchMessage(MsgKeyDown, 'Q', 0));
    EXPECT_EQ(receivers(), (std::vector<std::string>{"focused 7", "below 7", "F KeyDown 81 0"}));
}

TEST_F(ControlTreeTest, PaintCounters) {
    ProbeForm* a = Form("A");
    ProbeForm* b = Form("B");
    a->Show();
    b->Show();
    Probe* child = Child(a, "child", 0, 0, 10, 10);
    int painted = 0;
    child->onPaint = [&](TDXControl*) {
        ++painted;
        ProbeNote("child OnPaint");
    };
    // Creating and showing the forms leaves draws pending. They have to be used up first, or they
    // would be counted in the first case.
    Settle();

    // A is disabled under B but still visible, so it goes on being drawn. Redrawing A or its child
    // paints over that part of the screen, and B, which lies above, has to follow. Redrawing B
    // leaves A alone.
    const struct {
        const char* what;
        bool windowed;
        TDXControl* invalidated;
        std::vector<std::string> drawn;  // over all passes
    } cases[] = {
        {"windowed: one draw, the subtree with it, and the form above again",
         true,
         a,
         {"A draw", "child draw", "child OnPaint", "B draw"}},
        {"a flip chain: two", false, b, {"B draw", "B draw"}},
        {"the form above draws alone", true, b, {"B draw"}},
        {"a counter of 0 paints only the children", true, child, {"child draw", "child OnPaint", "B draw"}},
    };
    for (const auto& c : cases) {
        ShellDisplayState.windowedSurfaces = c.windowed;
        c.invalidated->Invalidate();
        // More passes are run than any case needs, so a control that went on drawing after its
        // counter ran out would show as extra lines.
        for (int i = 0; i < 4; ++i) desktop->Paint();
        EXPECT_EQ(log, c.drawn) << c.what;
        log.clear();
    }
    // Nothing hidden is drawn, nor below it.
    ShellDisplayState.windowedSurfaces = true;
    a->Hide();
    Settle();
    a->Invalidate();
    // The child's own visible flag is still set. It stays undrawn because its parent is hidden,
    // even though it was invalidated itself.
    child->Invalidate();
    desktop->Paint();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(WidgetState.drewThisPass);
}

TEST_F(ControlTreeTest, TheTickWalkSkipsHiddenSubtrees) {
    ProbeForm* form = Form("F");
    form->Show();
    Probe* shown = Child(form, "shown", 0, 0, 1, 1);
    Child(shown, "shownChild", 0, 0, 1, 1);
    Probe* hidden = Child(form, "hidden", 0, 0, 1, 1);
    Child(hidden, "hiddenChild", 0, 0, 1, 1);
    Child(form, "last", 0, 0, 1, 1);
    hidden->visible = false;
    // Parents come before their children, in list order. "hiddenChild" is visible itself but is
    // left out with its parent, while the walk goes on to "last". The form's own tick leaves no
    // line, as ProbeForm does not note ticks.
    form->TickTree();
    EXPECT_EQ(log, (std::vector<std::string>{"shown tick", "shownChild tick", "last tick"}));
}

TEST_F(ControlTreeTest, AFakeControlStandsInForThreeDraws) {
    ProbeForm* form = Form("F", 0, 0, 100, 100);
    form->Show();
    Probe* panel = Child(form, "Panel", 5, 6, 7, 8);
    panel->placeholder = true;
    panel->Hide();
    ASSERT_EQ(form->children.size(), 2u);
    auto* fake = dynamic_cast<TFakeControl*>(form->children[1]);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->name, "FakeControl_Panel");
    EXPECT_EQ(fake->GetBoundsRect(), panel->GetBoundsRect());
    EXPECT_TRUE(fake->visible);

    // Hiding the stand-in leaves no stand-in of its own.
    for (int pass = 1; pass <= 3; ++pass) {
        EXPECT_TRUE(fake->visible) << pass;
        fake->Invalidate();
        desktop->Paint();
        EXPECT_EQ(fake->drawCount, pass);
        EXPECT_TRUE(fake->placeholder);
    }
    EXPECT_FALSE(fake->visible);
    EXPECT_EQ(form->children.size(), 2u);
}

}  // namespace
}  // namespace shell
