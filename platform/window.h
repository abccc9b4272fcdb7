// The program's one window, its message queue and the keyboard and mouse input, as the display and the control tree
// expect them: messages of (kind, wParam, lParam) packed as the original system packed them, virtual-key codes,
// character messages, timers and the key state tables. Two backends: SDL (a real window) and headless (scripted
// events on a fake clock). Nothing outside platform/ sees SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

using WParam = uint32_t;
using LParam = int32_t;
using LResult = int32_t;

struct Message {
    uint32_t kind = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    friend bool operator==(const Message&, const Message&) = default;
};

// Message kinds.
inline constexpr uint32_t MsgDestroy = 0x0002;
inline constexpr uint32_t MsgMove = 0x0003;  // lParam: client origin on the screen, signed 16-bit x | y << 16
inline constexpr uint32_t MsgSize = 0x0005;  // wParam SizeRestored/SizeMinimised; lParam client w | h << 16
inline constexpr uint32_t MsgClose = 0x0010;
inline constexpr uint32_t MsgQuit = 0x0012;         // wParam: the exit code given to PostQuitMessage
inline constexpr uint32_t MsgActivateApp = 0x001C;  // wParam 1 active, 0 inactive
inline constexpr uint32_t MsgSetCursor = 0x0020;
inline constexpr uint32_t MsgGetMinMaxInfo = 0x0024;
inline constexpr uint32_t MsgHitTest = 0x0084;
inline constexpr uint32_t MsgKeyDown = 0x0100;  // wParam virtual key; lParam repeat 1, bit 29 Alt, 30 was down, 31 up
inline constexpr uint32_t MsgKeyUp = 0x0101;
inline constexpr uint32_t MsgChar = 0x0102;  // wParam one UTF-16 unit
inline constexpr uint32_t MsgSysKeyDown = 0x0104;
inline constexpr uint32_t MsgSysKeyUp = 0x0105;
inline constexpr uint32_t MsgCommand = 0x0111;     // wParam the command id
inline constexpr uint32_t MsgSysCommand = 0x0112;  // wParam SysCommandMaximise and others
inline constexpr uint32_t MsgTimer = 0x0113;       // wParam the timer id
// Mouse messages: wParam low word the Mk flags, lParam the client position as unsigned 16-bit x | y << 16.
inline constexpr uint32_t MsgMouseMove = 0x0200;
inline constexpr uint32_t MsgLButtonDown = 0x0201;
inline constexpr uint32_t MsgLButtonUp = 0x0202;
inline constexpr uint32_t MsgLButtonDblClk = 0x0203;
inline constexpr uint32_t MsgRButtonDown = 0x0204;
inline constexpr uint32_t MsgRButtonUp = 0x0205;
inline constexpr uint32_t MsgRButtonDblClk = 0x0206;
inline constexpr uint32_t MsgMButtonDown = 0x0207;
inline constexpr uint32_t MsgMButtonUp = 0x0208;
inline constexpr uint32_t MsgMButtonDblClk = 0x0209;
inline constexpr uint32_t MsgMouseWheel = 0x020A;  // wParam high word: the signed delta, 120 a step
inline constexpr uint32_t MsgClear = 0x0303;

inline constexpr WParam SizeRestored = 0;
inline constexpr WParam SizeMinimised = 1;
inline constexpr WParam SysCommandMaximise = 0xF030;

// Flags in the low word of a mouse message's wParam.
inline constexpr WParam MkLButton = 0x01;
inline constexpr WParam MkRButton = 0x02;
inline constexpr WParam MkShift = 0x04;
inline constexpr WParam MkControl = 0x08;
inline constexpr WParam MkMButton = 0x10;

inline constexpr int WheelStep = 120;

// Virtual-key codes the system names.
inline constexpr int VkCancel = 3;  // Ctrl+Pause (Break)
inline constexpr int VkBack = 8;
inline constexpr int VkTab = 9;
inline constexpr int VkClear = 12;  // keypad 5 without Num Lock
inline constexpr int VkReturn = 13;
inline constexpr int VkShift = 16;
inline constexpr int VkControl = 17;
inline constexpr int VkMenu = 18;  // Alt
inline constexpr int VkPause = 19;
inline constexpr int VkCapital = 20;
inline constexpr int VkEscape = 27;
inline constexpr int VkSpace = 32;
inline constexpr int VkPrior = 33;
inline constexpr int VkNext = 34;
inline constexpr int VkEnd = 35;
inline constexpr int VkHome = 36;
inline constexpr int VkLeft = 37;
inline constexpr int VkUp = 38;
inline constexpr int VkRight = 39;
inline constexpr int VkDown = 40;
inline constexpr int VkSnapshot = 44;
inline constexpr int VkInsert = 45;
inline constexpr int VkDelete = 46;
inline constexpr int VkNumpad0 = 96;
inline constexpr int VkF1 = 112;
inline constexpr int VkF3 = 114;
inline constexpr int VkF5 = 116;
inline constexpr int VkF6 = 117;
inline constexpr int VkF7 = 118;
inline constexpr int VkF8 = 119;
inline constexpr int VkF9 = 120;
inline constexpr int VkF10 = 121;
inline constexpr int VkF11 = 122;
inline constexpr int VkF12 = 123;
inline constexpr int VkNumLock = 144;
inline constexpr int VkScroll = 145;
inline constexpr int VkLShift = 160;
inline constexpr int VkRShift = 161;
inline constexpr int VkLControl = 162;
inline constexpr int VkRControl = 163;
inline constexpr int VkLMenu = 164;
inline constexpr int VkRMenu = 165;
inline constexpr int VkOem3 = 192;  // the grave accent key

// Key state bits.
inline constexpr int16_t KeyHeld = static_cast<int16_t>(0x8000);
inline constexpr int16_t KeyToggled = 1;

inline constexpr uint32_t PackWords(int low, int high) {
    return (static_cast<uint32_t>(low) & 0xFFFFu) | ((static_cast<uint32_t>(high) & 0xFFFFu) << 16);
}
inline constexpr int LowWord(uint32_t value) {
    return static_cast<int>(value & 0xFFFFu);
}
inline constexpr int HighWord(uint32_t value) {
    return static_cast<int>(value >> 16);
}
inline constexpr int SignedLowWord(uint32_t value) {
    return static_cast<int16_t>(value & 0xFFFFu);
}
inline constexpr int SignedHighWord(uint32_t value) {
    return static_cast<int16_t>(value >> 16);
}

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// left/top inside, right/bottom just outside.
struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

enum class SystemCursor { Hidden, Arrow, Cross, Wait };

// The window procedure: every message taken from the queue reaches it through DispatchMessage.
using WindowProc = std::function<LResult(const Message&)>;

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The window "title" with a client area of width x height, not resizable, hidden until ShowMainWindow.
    // In window mode it is decorated and centred on the desktop; in full screen it covers the desktop. False when no
    // window can be made (no display): LastError says why.
    virtual bool CreateMainWindow(const std::string& title, int width, int height, bool fullScreen,
                                  WindowProc procedure) = 0;
    virtual std::string LastError() const = 0;
    virtual bool HasWindow() const = 0;
    // Shows the window; the first show activates the program: the procedure gets activate application 1 at once.
    virtual void ShowMainWindow() = 0;
    // The procedure gets destroy at once; then the window is gone.
    virtual void DestroyMainWindow() = 0;
    // In full screen the window covers the desktop; a window keeps the size it was made with for the whole run.
    virtual void SetFullScreen(bool fullScreen) = 0;
    // The picture the display shows is this size from now on: the client area, in which mouse positions come, is
    // the picture. The window system places it in the window (full screen: scaled to the desktop, the aspect kept;
    // a window: centred, scaled down only when it is larger) and maps the pointer onto it.
    virtual void SetPictureSize(Size picture) = 0;
    virtual bool IsFullScreen() const = 0;
    // The outer rectangle on the screen (with the decoration). Moving it to another size changes the client area by
    // as much.
    virtual WindowRect GetWindowRect() const = 0;
    virtual void MoveMainWindow(const WindowRect& rect) = 0;
    virtual Size ClientSize() const = 0;
    // 0 x 0 when nothing can tell (no display to reach).
    virtual Size DesktopSize() const = 0;
    virtual void SetSystemCursor(SystemCursor cursor) = 0;
    // The program holds the focus (as the last activate application said).
    virtual bool IsForeground() const = 0;
    // Any thread. The last mouse position seen, on the screen.
    virtual Point GetCursorPos() const = 0;
    virtual Point ScreenToClient(Point point) const = 0;
    virtual Point ClientToScreen(Point point) const = 0;

    // The queue. Posted messages and input come in arrival order; a quit only once nothing else waits, then the
    // timers. `remove` false leaves the message where it is.
    virtual bool PeekMessage(Message& message, bool remove) = 0;
    // Waits for a message and takes it; false for the quit message.
    virtual bool GetMessage(Message& message) = 0;
    // Returns once a message waits.
    virtual void WaitMessage() = 0;
    // Any thread.
    virtual bool PostMessage(uint32_t kind, WParam wParam, LParam lParam) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;
    // A timer message with the id comes on an empty queue once the interval has passed, never two at a time.
    // Setting an id again restarts it.
    virtual void SetTimer(uint32_t id, uint32_t intervalMs) = 0;
    virtual void KillTimer(uint32_t id) = 0;
    virtual LResult DispatchMessage(const Message& message) = 0;
    // What a message does without the procedure: close destroys the window; everything else gives 0.
    virtual LResult DefWindowProc(const Message& message) = 0;
    // Characters are made while the input is translated, so this does nothing.
    void TranslateMessage(const Message&) {}
    // KeyHeld and KeyToggled as of the key message taken last.
    virtual int16_t GetKeyState(int virtualKey) const = 0;
    // Any thread. KeyHeld as of the key event translated last.
    virtual int16_t GetAsyncKeyState(int virtualKey) const = 0;
};

// The window system in use. The default is headless, without a script, and never ends a run by itself.
// SetWindowSystem(nullptr) puts the default back; the caller keeps the one set alive while it is set.
WindowSystem& CurrentWindowSystem();
void SetWindowSystem(WindowSystem* system);

// TREV_HEADLESS=1.
bool IsHeadless();
// The window system the environment asks for: headless with TREV_HEADLESS=1, else SDL; with the script TREV_EVENTS
// names. Raises platform::Error for a script that cannot be read.
std::unique_ptr<WindowSystem> MakeWindowSystem();

}  // namespace platform
