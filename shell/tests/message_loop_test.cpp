// Forms and the message loop: the show step with its screen-mode conflict, Tab focus, centring, modal runs with the
// pause flag and the frame callback, the order of messages, frames and ticks in one pass, the stored thread errors,
// the quit inside a modal run, the accelerators, and the framework's start-up.
#include "shell/message_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/pending_errors.h"
#include "engine/surf.h"
#include "platform/error.h"
#include "platform/event_script.h"
#include "platform/headless_window.h"
#include "platform/scoped_hook.h"
#include "platform/window.h"
#include "shell/screen_modes.h"
#include "world/game_state.h"

namespace shell {
namespace {

using platform::Message;

// Points to the log of the running test and is null between tests, so that a control that notes
// something outside a test writes nowhere.
std::vector<std::string>* gLoopLog = nullptr;

void LoopNote(const std::string& line) {
    if (gLoopLog) gLoopLog->push_back(line);
}

// Turns the outcome into text, so that a missing error shows up as a readable difference. Errors
// of other types are not caught and fail the test.
std::string LoopErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "(no error)";
}

// A form that notes its steps; a command sets the modal result, and `showResult` is set from FormShow.
class NoteForm : public TDXForm {
public:
    // Notes the focus at the moment of the call, which shows that the show step has moved it
    // before FormShow runs. A showResult of 0 means none, as a modalResult of 0 keeps a modal run
    // going.
    void FormShow() override {
        LoopNote(name + " show, focus " + (WidgetState.focus ? WidgetState.focus->name : "none"));
        if (showResult) modalResult = showResult;
    }
    void FormHide() override { LoopNote(name + " hide"); }
    // KeyHandled is how a handler says that it took the key; the form's own dispatch reads it
    // afterwards.
    void KeyDown(int32_t key, int32_t) override {
        LoopNote(name + " KeyDown " + std::to_string(key));
        if (takesKeys) KeyHandled = true;
    }
    // Notes the pause flag while the modal run is still going, since ShowModal restores it before
    // the test could look. Setting modalResult is what ends the run.
    void Command(int32_t id) override {
        LoopNote(name + " command " + std::to_string(id) + (GamePaused ? " paused" : " running"));
        modalResult = id;
    }
    void Tick() override { LoopNote(name + " tick"); }

    int32_t showResult = 0;
    bool takesKeys = false;
};

// A plain control: a panel, a tab stop, a hint.
class Panel : public TDXControl {
public:
    // Noted when the control is destroyed, which lets a test see at what point of a pass the loop
    // frees it.
    void Done() override { LoopNote(name + " done"); }
};

// Runs the real loop on a headless window with a bare desktop, without the main window's set-up.
// Controls, forms, messages and frames all write into one log, so a test compares the whole order
// of a run at once.
class FormLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetState = {};
        ShellDisplayState = {};
        engine::ThreadErrors().Clear();
        GamePaused = false;
        world::MultiplayerGame = false;
        PendingFrameCallback = nullptr;
        FloatingHint = {};
        engine::DisplayState.screenWidth = 640;
        engine::DisplayState.screenHeight = 480;
        platform::SetWindowSystem(&windows);
        gLoopLog = &log;
        // The window comes before the desktop, so the procedure can be called while there is no
        // tree yet; Procedure checks for that.
        windows.CreateMainWindow("t", 640, 480, false, [this](const Message& m) { return Procedure(m); });
        desktop.reset(TDXControl::Create<TDXDesktop>(nullptr, 0, 0, 640, 480, "Desktop"));
        WidgetState.desktop = desktop.get();
    }
    void TearDown() override {
        // The desktop goes first, while the window and the widget state that its controls may use
        // still stand. The log pointer is cleared after it, as controls note their end.
        desktop.reset();
        windows.DestroyMainWindow();
        gLoopLog = nullptr;
        // The window system is a member of the fixture, so the global pointer must let go of it
        // before the fixture ends.
        platform::SetWindowSystem(nullptr);
        WidgetState = {};
        ShellDisplayState = {};
        engine::ThreadErrors().Clear();
        GamePaused = false;
        world::MultiplayerGame = false;
        PendingFrameCallback = nullptr;
        FloatingHint = {};
        ScreenModes = {};
        engine::DisplayState = {};
        engine::InterfaceIndex = 0;
    }

    // The window procedure: notes what reaches it, hands input to the tree, and runs `onMessage`.
    platform::LResult Procedure(const Message& m) {
        // TearDown destroys the window after the tree, so there is nothing left to hand this
        // message to.
        if (m.kind == platform::MsgDestroy) return 0;
        if (m.kind == platform::MsgCommand) {
            LoopNote("command " + std::to_string(m.wParam));
        } else if (m.kind == platform::MsgKeyDown || m.kind == platform::MsgSysKeyDown) {
            // Key-downs of both kinds are noted, key-ups are not; the expected logs list presses
            // alone.
            LoopNote("key " + std::to_string(m.wParam));
        } else if (m.kind >= UserMessage) {
            LoopNote("message " + std::to_string(m.kind - UserMessage));
        }
        // The tree sees the message before the test's own handler, so onMessage finds the effects
        // already in place.
        if (desktop) desktop->DispatchMessage(m.kind, m.wParam, m.lParam);
        if (onMessage) onMessage(m);
        return 0;
    }

    NoteForm* Form(const std::string& name, int32_t width = 100, int32_t height = 100) {
        return TDXControl::Create<NoteForm>(desktop.get(), 0, 0, width, height, name);
    }
    static Panel* Child(TDXControl* parent, const std::string& name, bool tabStop = false) {
        // At the parent's corner and 10 x 10, so a click at (5, 5) hits it.
        Panel* panel = TDXControl::Create<Panel>(parent, 0, 0, 10, 10, name);
        panel->tabStop = tabStop;
        return panel;
    }
    // A per-frame hook that notes each frame and draws it; the quit is posted after `frames` of them.
    platform::ScopedHook<PerFrameHook> FramesThenQuit(int frames) {
        // The hook lasts as long as the returned object, so the caller must keep it in a variable.
        // The count lives in the lambda and goes on over several loop runs; a test that runs the
        // loop once per case needs a new one each time. Returning true reports a drawn frame,
        // after which the forms tick.
        return platform::ScopedHook(&SetPerFrameHook, [this, frames, drawn = 0]() mutable {
            LoopNote("frame");
            if (++drawn == frames) windows.PostQuitMessage(0);
            // A run that outlives its quit would never end: end it and say so.
            if (drawn > frames + 10) {
                ADD_FAILURE() << "the loop went on after the quit";
                windows.PostQuitMessage(0);
            }
            return true;
        });
    }
    void Post(uint32_t number) { windows.PostMessage(UserMessage + number, 0, 0); }

    // The start of the range that Windows leaves to a program's own messages, so the numbers of
    // Post cannot meet those of the window system.
    static constexpr uint32_t UserMessage = 0x0400;
    platform::HeadlessWindowSystem windows;
    std::vector<std::string> log;
    std::function<void(const Message&)> onMessage;
    ControlPtr<TDXDesktop> desktop;
};

TEST_F(FormLoopTest, TheShowStepMovesTheFocusCallsFormShowAndBringsTheFormToTheFront) {
    NoteForm* a = Form("A");
    NoteForm* b = Form("B");
    Child(a, "plain");
    Child(a, "first", true);
    // The plain child comes first but is no tab stop, so the focus goes past it.
    a->Show();
    EXPECT_EQ(log, (std::vector<std::string>{"A show, focus first"}));
    b->Show();
    a->Hide();
    a->Show();
    // The last child is drawn on top, so being in front means being last in the list.
    EXPECT_EQ(desktop->children.back(), a);
    EXPECT_EQ(WidgetState.activeForm, a);
    EXPECT_EQ(log.back(), "A show, focus first");
    EXPECT_EQ(log[log.size() - 2], "A hide");
}

TEST_F(FormLoopTest, AFormOfAnotherScreenModeSwitchesUnlessAVisibleFormWantsADifferentOne) {
    // Indexed by the mode's constant. The entry for the video mode is 640 x 480, which the width
    // below confirms.
    ScreenModes.sizes = {{{0, 0}, {800, 600}, {640, 480}, {1024, 768}}};
    ScreenModes.current = ScreenModeMenu;
    NoteForm* any = Form("Any");
    NoteForm* menu = Form("Menu");
    NoteForm* video = Form("Video");
    NoteForm* game = Form("Game");
    menu->requiredScreenMode = ScreenModeMenu;
    video->requiredScreenMode = ScreenModeVideo;
    game->requiredScreenMode = ScreenModeGame;

    // A form without a mode of its own goes with any.
    any->Show();
    video->Show();
    EXPECT_EQ(ScreenModes.current, ScreenModeVideo);
    EXPECT_EQ(engine::DisplayState.screenWidth, 640);
    // Hidden forms do not take part in the check, so the menu form can change the mode next.
    video->Hide();

    menu->Show();
    EXPECT_EQ(ScreenModes.current, ScreenModeMenu);
    EXPECT_EQ(LoopErrorOf([&] { game->Show(); }),
              "Unable to show form \"Game\" because another visible form \"Menu\" uses different screen mode");
    EXPECT_EQ(ScreenModes.current, ScreenModeMenu);
    // The check comes after the form is made visible and active, so the error leaves it shown
    // while the mode stays as it was. A caller that catches the error has to deal with that.
    EXPECT_TRUE(game->visible);
    EXPECT_EQ(WidgetState.activeForm, game);
}

TEST_F(FormLoopTest, TabMovesTheFocusThroughTheVisibleEnabledTabStopsAndWraps) {
    NoteForm* form = Form("F");
    Panel* none = Child(form, "no stop");
    form->Show();
    TDXControl::SetFocus(none);
    // The focus may rest on a control that is no tab stop, and with no stop to go to it stays
    // there.
    form->FocusNext();
    EXPECT_EQ(WidgetState.focus, none) << "no tab stops: nothing changes";

    Panel* group = Child(form, "group");
    Panel* inner = Child(group, "inner", true);
    // The stop under it is visible itself, but its parent is not, so the search must not enter the
    // group.
    Panel* hiddenGroup = Child(form, "hidden group");
    Child(hiddenGroup, "under hidden", true);
    hiddenGroup->visible = false;
    Panel* off = Child(form, "disabled", true);
    off->enabled = false;
    Panel* last = Child(form, "last", true);
    // Depth first: a group that is no tab stop itself still gives its children.
    struct Step {
        TDXControl* from;
        TDXControl* to;
    };
    // The stops in order are inner and last. From last the search wraps to inner, and a focus that
    // is not among the stops, or no focus at all, also starts at the first.
    const std::vector<Step> steps = {{none, inner}, {inner, last}, {last, inner}, {nullptr, inner}};
    for (const Step& s : steps) {
        TDXControl::SetFocus(s.from);
        TDXEvent tab;
        tab.kind = EventKeyDown;
        tab.key = platform::VkTab;
        // Sent as an event and not as a call of FocusNext, so the form's own handling of Tab is
        // tested too.
        form->HandleEvent(tab);
        EXPECT_EQ(WidgetState.focus, s.to) << (s.from ? s.from->name : "none");
    }
}

TEST_F(FormLoopTest, OnlyTheFirst1024TabStopsTakePart) {
    NoteForm* form = Form("F");
    std::vector<Panel*> stops;
    // Six more than can take part: s0 to s1023 are in the list, s1024 to s1029 are not.
    for (int i = 0; i < 1030; ++i) stops.push_back(Child(form, "s" + std::to_string(i), true));
    form->Show();
    // Index 1023 is the last that counts, so it wraps to the first. Index 1025 is not found in the
    // list and is treated like a focus outside it, which leads to the first as well.
    for (size_t from : {size_t{1023}, size_t{1025}}) {
        TDXControl::SetFocus(stops[from]);
        form->FocusNext();
        EXPECT_EQ(WidgetState.focus, stops[0]) << from;
    }
}

TEST_F(FormLoopTest, CenteringBySide) {
    struct Case {
        const char* what;
        int32_t interfaceIndex;
        int32_t screenWidth, screenHeight;
        int32_t width, height;
        int32_t left, top;
    };
    // Left is half the spare width: (640 - 200) / 2 = 220. Top is the band's start plus half its
    // spare height: 100 + (380 - 100) / 2 = 240, or 24 + (551 - 100) / 2 = 249 with the half cut
    // off. In the last case the band gives 100 + (380 - 701) / 2 = -60, so the whole screen is
    // used: (480 - 701) / 2 = -110, cut towards zero.
    const std::vector<Case> cases = {
        {"Alien at 480: the band from 100 to 480", 0, 640, 480, 200, 100, 220, 240},
        {"Amer at 600: the band from 19, 431 high", 1, 800, 600, 300, 131, 250, 169},
        {"Rus at 768: the band from 24, 551 high", 2, 1024, 768, 101, 100, 461, 249},
        {"Arab: the whole screen", 3, 640, 480, 100, 100, 270, 190},
        {"a top above 0 falls back to the screen", 0, 640, 480, 100, 701, 270, -110},
    };
    NoteForm* form = Form("Dialog");
    for (const Case& c : cases) {
        engine::InterfaceIndex = c.interfaceIndex;
        engine::DisplayState.screenWidth = c.screenWidth;
        engine::DisplayState.screenHeight = c.screenHeight;
        form->SetBounds(0, 0, c.width, c.height);
        form->CenterBySide();
        EXPECT_EQ(form->left, c.left) << c.what;
        EXPECT_EQ(form->top, c.top) << c.what;
    }
}

TEST_F(FormLoopTest, ANestedFormTakesAKeyDownOnlyWhenItsHandlerSaysSoATopLevelFormAlways) {
    struct Case {
        bool topLevel;
        bool takesKeys;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{{false, false, false}, {false, true, true}, {true, false, true}}) {
        // Drops the notes of the case before, among them the one that the holder writes when it is
        // destroyed.
        log.clear();
        TDXControl* holder = TDXControl::Create<Panel>(desktop.get(), 0, 0, 100, 100, "holder");
        NoteForm* form = c.topLevel ? Form("F") : TDXControl::Create<NoteForm>(holder, 0, 0, 50, 50, "F");
        form->takesKeys = c.takesKeys;
        // The flags are set directly and not through Show, so no show step runs and the log holds
        // the key alone.
        holder->visible = true;
        form->visible = true;
        EXPECT_EQ(desktop->DispatchMessage(platform::MsgKeyDown, 'K', 0), c.taken) << c.topLevel << c.takesKeys;
        EXPECT_FALSE(desktop->DispatchMessage(platform::MsgKeyUp, 'K', 0));
        // The handler runs in all three cases; they differ in whether the key is reported as
        // taken. The key-up reaches no KeyDown. 75 is the code of K.
        EXPECT_EQ(log, (std::vector<std::string>{"F KeyDown 75"}));
        // A top-level form is a child of the desktop and has to be freed by itself, while a nested
        // one goes with its holder.
        if (c.topLevel) form->Destroy();
        holder->Destroy();
    }
}

TEST_F(FormLoopTest, AModalRunEndsOnTheResultAButtonsCommandSets) {
    NoteForm* dialog = Form("Dialog");
    Panel* button = Child(dialog, "button");
    button->onEvent = [dialog](TDXControl*, TDXEvent event) {
        if (event.kind == EventLeftUp) dialog->Command(485);
    };
    // Both clicks wait in the queue before the run starts, so the modal loop itself has to fetch
    // them and pass them down to the button.
    windows.Feed(platform::ButtonEvent(SDL_BUTTON_LEFT, true, 5, 5));
    windows.Feed(platform::ButtonEvent(SDL_BUTTON_LEFT, false, 5, 5));
    // A stop for a run that would not end. No frame appears in the log below: the result is seen
    // after the messages and before a frame is drawn.
    auto frames = FramesThenQuit(100);
    GamePaused = false;
    EXPECT_EQ(dialog->ShowModal(), 485);
    EXPECT_FALSE(GamePaused) << "restored";
    EXPECT_FALSE(dialog->visible);
    EXPECT_FALSE(dialog->modal);
    EXPECT_EQ(log, (std::vector<std::string>{"Dialog show, focus none", "Dialog command 485 paused", "Dialog hide"}));
}

TEST_F(FormLoopTest, AResultSetWhenShownIsReturnedWithoutALoop) {
    NoteForm* dialog = Form("Dialog");
    dialog->showResult = 7;
    // Waits to be found again at the end, as proof that the loop was not entered.
    Post(1);
    auto frames = FramesThenQuit(1);
    EXPECT_EQ(dialog->ShowModal(), 7);
    EXPECT_FALSE(dialog->visible);
    EXPECT_EQ(log, (std::vector<std::string>{"Dialog show, focus none", "Dialog hide"}));
    Message waiting;
    ASSERT_TRUE(windows.PeekMessage(waiting, false));
    EXPECT_EQ(waiting.kind, UserMessage + 1) << "no message was taken";
}

TEST_F(FormLoopTest, InAMultiplayerGameAModalRunLeavesThePauseClear) {
    world::MultiplayerGame = true;
    // The opposite of what the run needs: the command must note "running", and the old value must
    // be back afterwards.
    GamePaused = true;
    int resets = 0;
    platform::ScopedHook scroll(&SetKeyScrollResetHook, [&] { ++resets; });
    NoteForm* dialog = Form("Dialog");
    Post(1);
    // The command is given from inside the message's handling, so the run ends in the same pass.
    onMessage = [dialog](const Message&) { dialog->Command(3); };
    EXPECT_EQ(dialog->ShowModal(), 3);
    EXPECT_TRUE(GamePaused) << "restored";
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Dialog show, focus none", "message 1", "Dialog command 3 running",
                                             "Dialog hide"}));
}

TEST_F(FormLoopTest, TheFrameCallbackRunsOncePerDrawnFrameAndCanEndTheRun) {
    NoteForm* dialog = Form("Dialog");
    int calls = 0;
    // Put in place before ShowModal, which moves it into the form; the global is empty afterwards,
    // so a later form does not inherit it.
    PendingFrameCallback = [&calls](TDXForm* form) {
        LoopNote("callback");
        if (++calls == 2) form->modalResult = 9;
    };
    // The first pass draws nothing (and leaves a message to wake on), the next ones draw.
    bool first = true;
    // Returning false stands for a frame that could not be drawn. That pass must run neither the
    // tick nor the callback, so the log starts with the message.
    platform::ScopedHook present(&SetPerFrameHook, [&] {
        if (first) {
            first = false;
            Post(1);
            return false;
        }
        LoopNote("frame");
        return true;
    });
    int mouseLayers = 0;
    platform::ScopedHook mouse(&SetMouseLayerHook, [&] { ++mouseLayers; });
    EXPECT_EQ(dialog->ShowModal(), 9);
    EXPECT_FALSE(PendingFrameCallback) << "taken by the form";
    EXPECT_EQ(log, (std::vector<std::string>{"Dialog show, focus none", "message 1", "frame", "Dialog tick", "callback",
                                             "frame", "Dialog tick", "callback", "Dialog hide"}));
    // The undrawn pass counts as well, so this hook runs whether or not the frame is drawn: one
    // pass without and two with a frame.
    EXPECT_EQ(mouseLayers, 3) << "each pass that reached the frame step";
}

TEST_F(FormLoopTest, MessagesComeBeforeTheFrameAndTheFormsTickAfterItThenMarkedControlsGo) {
    NoteForm* a = Form("A");
    NoteForm* b = Form("B");
    NoteForm* hidden = Form("Hidden");
    a->Show();
    b->Show();
    // A ends up behind B in the list of children, so B ticks first although A was shown first. The
    // hidden form does not tick.
    a->BringToFront();  // list order, not the order of showing
    Panel* hint = Child(a, "hint");
    hint->freeWhenHidden = true;
    FloatingHint = ControlHandle<TDXControl>(hint);
    Panel* kept = Child(a, "kept");
    // Marked like the hint but still visible, so it must survive.
    kept->freeWhenHidden = true;
    Panel* underHidden = Child(hidden, "under hidden");
    underHidden->freeWhenHidden = true;
    // Hidden and marked, but under a form that is hidden itself, where the search does not go.
    underHidden->visible = false;
    Post(1);
    Post(2);
    Post(3);
    onMessage = [](const Message& m) {
        // Hides the hint in the middle of the messages. It is freed at the end of the pass, so
        // code that still holds it while messages, frame and ticks run does not lose it.
        if (m.kind == UserMessage + 2) HideFloatingHint();
    };
    // Drops the notes of the two Show calls, so that the log starts with the loop.
    log.clear();
    auto frames = FramesThenQuit(1);
    RunMessageLoop(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"message 1", "message 2", "message 3", "frame", "B tick", "A tick",
                                             "hint done"}));
    // The handle must not go on pointing to the freed control.
    EXPECT_EQ(FloatingHint.Get(), nullptr);
    EXPECT_EQ(a->children, (std::vector<TDXControl*>{kept}));
    EXPECT_EQ(hidden->children, (std::vector<TDXControl*>{underHidden})) << "hidden children are not searched";
}

TEST_F(FormLoopTest, AStoredThreadErrorIsRaisedWithItsPrefixAndStaysStored) {
    using engine::ThreadErrorSlot;
    struct Case {
        ThreadErrorSlot slot;
        const char* text;
    };
    // The prefix depends on the slot; after the colon the window procedure's has one blank, the
    // others have two.
    const std::vector<Case> cases = {
        {ThreadErrorSlot::WindowProcedure, "WndProc: x"},
        {ThreadErrorSlot::Mouse, "Mouse thread error:  x"},
        {ThreadErrorSlot::Sound, "Sound thread error:  x"},
        {ThreadErrorSlot::Music, "Music thread error:  x"},
        {ThreadErrorSlot::Multiplayer, "Multiplayer fatal error:  x"},
    };
    auto frames = FramesThenQuit(1);
    for (const Case& c : cases) {
        // An error stays stored after it was raised, so without this the case before would be
        // raised again in place of the new one.
        engine::ThreadErrors().Clear();
        engine::ThreadErrors().Set(c.slot, "x");
        EXPECT_EQ(LoopErrorOf([] { RunMessageLoop(nullptr); }), c.text);
        EXPECT_EQ(engine::ThreadErrors().Get(c.slot), "x");
    }
    EXPECT_TRUE(log.empty()) << "raised before any message or frame";

    // The first in order goes first; a modal run that raises leaves no modal flag and no pause behind.
    engine::ThreadErrors().Set(ThreadErrorSlot::Mouse, "m");
    NoteForm* dialog = Form("Dialog");
    // The error leaves ShowModal in the middle of the run, so the flags have to be put back on
    // that way out too.
    EXPECT_EQ(LoopErrorOf([&] { dialog->ShowModal(); }), "Mouse thread error:  m");
    EXPECT_FALSE(dialog->modal);
    EXPECT_FALSE(GamePaused);
}

TEST_F(FormLoopTest, AQuitDuringAModalRunEndsItAndThenTheMainLoop) {
    NoteForm* dialog = Form("Dialog");
    int32_t result = -1;
    onMessage = [&](const Message& m) {
        // Starts the modal run while the main loop is dispatching the message, so one loop runs
        // inside the other.
        if (m.kind == UserMessage + 1) result = dialog->ShowModal();
    };
    Post(1);
    // The quit is posted after the first frame, which the inner loop draws. It must end that loop
    // with 0 and still reach the outer one. The log holds a single frame, so the outer loop drew
    // none of its own.
    auto frames = FramesThenQuit(1);
    RunMessageLoop(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(dialog->visible);
    EXPECT_EQ(
        log, (std::vector<std::string>{"message 1", "Dialog show, focus none", "frame", "Dialog tick", "Dialog hide"}));
}

TEST_F(FormLoopTest, AltF4AndAltEnterReachTheWindowProcedureAsCommands) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<std::string> seen;
    };
    using platform::KeyEvent;
    const SDL_Event altDown = KeyEvent(SDL_SCANCODE_LALT, true);
    const SDL_Event altUp = KeyEvent(SDL_SCANCODE_LALT, false);
    // Alt's own press still arrives as a key; the key that completes an accelerator is replaced by
    // its command.
    const std::string alt = "key " + std::to_string(platform::VkMenu);
    const std::string f4 = "key " + std::to_string(platform::VkF1 + 3);
    // A held key that repeats gives its command again, hence 1002 twice. With Ctrl down as well
    // there is no accelerator, and F4 arrives as a plain key.
    const std::vector<Case> cases = {
        {"Alt+F4",
         {altDown, KeyEvent(SDL_SCANCODE_F4, true), KeyEvent(SDL_SCANCODE_F4, false), altUp},
         {alt, "command 1001"}},
        {"Alt+Enter held",
         {altDown, KeyEvent(SDL_SCANCODE_RETURN, true),
          KeyEvent(SDL_SCANCODE_RETURN, true, KMOD_NUM, platform::UsLayoutKey, 1), KeyEvent(SDL_SCANCODE_RETURN, false),
          altUp},
         {alt, "command 1002", "command 1002"}},
        {"F4 alone", {KeyEvent(SDL_SCANCODE_F4, true), KeyEvent(SDL_SCANCODE_F4, false)}, {f4}},
        {"Ctrl+Alt+F4",
         {KeyEvent(SDL_SCANCODE_LCTRL, true), altDown, KeyEvent(SDL_SCANCODE_F4, true),
          KeyEvent(SDL_SCANCODE_F4, false), altUp, KeyEvent(SDL_SCANCODE_LCTRL, false)},
         {"key " + std::to_string(platform::VkControl), alt, f4}},
    };
    for (const Case& c : cases) {
        log.clear();
        // The events include the releases, so no key is held when the next case begins.
        for (const SDL_Event& e : c.events) windows.Feed(e);
        auto frames = FramesThenQuit(1);
        RunMessageLoop(nullptr);
        // The frame that posts the quit is the last note of each run, after the messages under
        // test.
        log.pop_back();  // the frame
        EXPECT_EQ(log, c.seen) << c.what;
    }
}

TEST_F(FormLoopTest, TheFrameworkStartUpRegistersSurfacesWithTheirOwners) {
    // StartFramework installs a hook of its own for the whole process; this guard puts the earlier
    // one back when the test ends.
    platform::ScopedHook registration(&engine::SetSurfaceRegistrationHook, engine::SurfaceRegistrationHook{});
    // Something to clear, so that the empty stack below is the work of the start-up.
    WidgetState.activeFormStack.push_back(desktop.get());
    StartFramework();
    EXPECT_TRUE(WidgetState.activeFormStack.empty());
    Panel* owner = Child(desktop.get(), "owner");
    {
        // The surface lives for this block alone. Making it must enter it in the owner's list and
        // destroying it must take it out, or the owner would keep a pointer to a dead object.
        engine::TSurf surface("own", owner);
        EXPECT_EQ(owner->surfaces, (std::vector<engine::TSurf*>{&surface}));
    }
    EXPECT_TRUE(owner->surfaces.empty());
}

}  // namespace
}  // namespace shell
