/*
 * Turns the text of an input script into a list of SDL events and waits, each stamped with its
 * time. The text is cut into lines, which go in order to one parser; it carries the running time,
 * the pointer's place, the held buttons and the held modifier keys from line to line, so what a
 * line produces depends on the lines before it. The event builders further down fill in zeroed SDL
 * events and know nothing of that state. The first bad line ends the parse with an Error, and no
 * partial list comes back.
 */
#include "platform/event_script.h"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/error.h"
#include "platform/key_table.h"
#include "platform/text.h"

namespace platform {

namespace {

class ScriptParser {
public:
    ScriptParser(const std::string& name) : name_(name) {}

    // Words are taken off the front of line_ as they are read. Each branch has to use up the rest,
    // either by calling End or by clearing line_ itself, or stray words would pass unnoticed.
    void Line(std::string_view line, int number) {
        number_ = number;
        line_ = Trim(line);
        if (line_.empty() || line_.front() == '#') return;
        uint32_t delay = 0;
        // A negative delay fails here, since from_chars takes no minus sign for an unsigned type.
        if (!Number(Word(), delay)) Fail("a delay in milliseconds expected");
        // Delays add up: lines with 100, 50 and 0 get the times 100, 150 and 150.
        at_ += delay;
        const std::string word = Word();
        const std::string event = FoldUpper(word);
        if (event == "KEY" || event == "KEYDOWN" || event == "KEYUP") {
            Key(event);
        } else if (event == "TEXT") {
            Text();
        } else if (event == "MOVE") {
            // The declarators are initialised from left to right, so x is read before y. As
            // arguments of one call the two reads would have no fixed order.
            int x = Int(), y = Int();
            End();
            // The move is measured from the last point, so x_ and y_ change only after the event
            // is made: from 10,10 to 15,8 gives xrel 5 and yrel -2.
            Add(MotionEvent(x, y, buttons_, x - x_, y - y_));
            x_ = x;
            y_ = y;
        } else if (event == "DOWN" || event == "UP" || event == "CLICK" || event == "DBLCLICK") {
            Button(event);
        } else if (event == "WHEEL") {
            int steps = Int(), x = Int(), y = Int();
            End();
            Add(WheelEvent(steps, x, y));
        } else if (event == "FOCUS") {
            std::string state = FoldUpper(Word());
            if (state != "ON" && state != "OFF") Fail("focus on or off expected");
            End();
            Window(state == "ON" ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
        } else if (event == "MINIMISE") {
            End();
            Window(SDL_WINDOWEVENT_MINIMIZED);
        } else if (event == "RESTORE") {
            End();
            Window(SDL_WINDOWEVENT_RESTORED);
        } else if (event == "CLOSE") {
            End();
            Window(SDL_WINDOWEVENT_CLOSE);
        } else if (event == "QUIT") {
            End();
            SDL_Event e{};
            e.type = SDL_QUIT;
            Add(e);
        } else if (event == "UNTIL") {
            Until();
        } else {
            // The message shows the word as the script spells it, not the folded copy used for
            // comparing.
            Fail("unknown event \"" + word + "\"");
        }
    }

    // Moves the list out, so this is the last call on a parser.
    std::vector<ScriptedEvent> Take() { return std::move(events_); }

private:
    static std::string_view Trim(std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        // A carriage return is cut as well, because lines are split at the line feed alone and a
        // script may have CRLF line ends.
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
            text.remove_suffix(1);
        }
        return text;
    }

    // Takes the next word off line_ and leaves the rest. At the end of the line it returns an
    // empty string, which the callers report as a missing argument.
    std::string Word() {
        line_ = Trim(line_);
        size_t end = line_.find_first_of(" \t");
        std::string word(line_.substr(0, end));
        line_ = end == std::string_view::npos ? std::string_view() : line_.substr(end);
        return word;
    }

    // The whole word must be a decimal number that fits 32 bits: "12x" stops short of the end and
    // is refused, as is an empty word.
    static bool Number(const std::string& word, uint32_t& value) {
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        return !word.empty() && error == std::errc() && end == word.data() + word.size();
    }

    // Signed, unlike Number, so that a wheel can turn by -1 and a point can lie left of or above
    // the picture. A value too large for an int is reported as not a number.
    int Int() {
        std::string word = Word();
        int value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
            Fail(word.empty() ? "a number expected" : "\"" + word + "\" is not a number");
        }
        return value;
    }

    void End() {
        if (!Trim(line_).empty()) Fail("unexpected \"" + std::string(Trim(line_)) + "\"");
    }

    [[noreturn]] void Fail(const std::string& what) {
        throw Error(name_ + " line " + std::to_string(number_) + ": " + what);
    }

    // Stamps the event with the running time, so all events made by one line share the same time.
    void Add(const SDL_Event& event) { events_.push_back({at_, event, {}, {}}); }

    void Window(uint8_t which) { Add(WindowEvent(which)); }

    // The argument is the whole rest of the line, so a form or file name may contain blanks. A
    // tick is checked here, which makes a bad number fail while parsing and not during the wait,
    // but it is stored as text like the others.
    void Until() {
        const std::string kind = FoldUpper(Word());
        const std::string argument(Trim(line_));
        line_ = {};
        if (kind != "FORM" && kind != "FILE" && kind != "TICK") Fail("form, file or tick expected");
        if (argument.empty()) Fail(kind == "TICK" ? "a tick expected" : "a name expected");
        uint32_t tick = 0;
        if (kind == "TICK" && !Number(argument, tick)) Fail("\"" + argument + "\" is not a tick");
        ScriptedEvent wait{at_, SDL_Event{}, {}, {}};
        // A non-empty untilKind is what marks the entry as a wait; its event stays zeroed.
        wait.untilKind = kind == "FORM" ? "form" : kind == "FILE" ? "file" : "tick";
        wait.untilArgument = argument;
        events_.push_back(std::move(wait));
    }

    // Num Lock counts as on in each key event. A held modifier is reported as its left key even
    // when the right one was pressed, because both sides share one flag.
    uint16_t Mods() const {
        uint16_t mods = KMOD_NUM;
        if (ctrl_) mods |= KMOD_LCTRL;
        if (shift_) mods |= KMOD_LSHIFT;
        if (alt_) mods |= KMOD_LALT;
        return mods;
    }

    // SDL's names go first, so "1" is the key labelled 1 and not virtual key 1. A number that is
    // no key name, such as 112, is then looked up as a virtual key.
    SDL_Scancode Scancode(const std::string& name) {
        SDL_Scancode scancode = SDL_GetScancodeFromName(name.c_str());
        uint32_t virtualKey = 0;
        if (scancode == SDL_SCANCODE_UNKNOWN && Number(name, virtualKey)) {
            scancode = ScancodeOfVirtualKey(static_cast<int>(virtualKey));
        }
        if (scancode == SDL_SCANCODE_UNKNOWN) Fail("unknown key \"" + name + "\"");
        return scancode;
    }

    // The flag changes before the event is made, so the press of a modifier already carries its
    // own bit and the release no longer does.
    void KeyChange(SDL_Scancode scancode, bool down) {
        if (scancode == SDL_SCANCODE_LCTRL || scancode == SDL_SCANCODE_RCTRL) ctrl_ = down;
        if (scancode == SDL_SCANCODE_LSHIFT || scancode == SDL_SCANCODE_RSHIFT) shift_ = down;
        if (scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT) alt_ = down;
        Add(KeyEvent(scancode, down, Mods()));
    }

    // The name is the rest of the line, since names such as "Left Ctrl" contain a blank. For
    // example, "key ctrl+shift+F5" gives Ctrl down, Shift down, F5 down, F5 up, Shift up, Ctrl up.
    // Prefixes are split off for KEY alone.
    void Key(const std::string& event) {
        std::string name(Trim(line_));
        line_ = {};
        if (name.empty()) Fail("a key name expected");
        std::vector<SDL_Scancode> wrappers;
        if (event == "KEY") {
            const struct {
                const char* prefix;
                SDL_Scancode scancode;
            } prefixes[] = {
                {"CTRL+", SDL_SCANCODE_LCTRL}, {"ALT+", SDL_SCANCODE_LALT}, {"SHIFT+", SDL_SCANCODE_LSHIFT}};
            // Goes round again after each prefix found, so they may stand in any order.
            for (bool found = true; found;) {
                found = false;
                for (const auto& p : prefixes) {
                    size_t length = std::strlen(p.prefix);
                    // The name must be longer than the prefix: a bare "ctrl+" stays whole and is
                    // reported as an unknown key.
                    if (name.size() > length && FoldUpper(name.substr(0, length)) == p.prefix) {
                        wrappers.push_back(p.scancode);
                        name.erase(0, length);
                        found = true;
                    }
                }
            }
        }
        SDL_Scancode scancode = Scancode(name);
        if (event == "KEYDOWN" || event == "KEYUP") {
            KeyChange(scancode, event == "KEYDOWN");
            return;
        }
        for (SDL_Scancode wrapper : wrappers) KeyChange(wrapper, true);
        KeyChange(scancode, true);
        KeyChange(scancode, false);
        for (auto it = wrappers.rbegin(); it != wrappers.rend(); ++it) KeyChange(*it, false);
    }

    // Only the first and the last quote delimit the text, so quotes inside it need no escape. An
    // empty text passes and adds no event.
    void Text() {
        std::string_view rest = Trim(line_);
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one.
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') Fail("a text in double quotes expected");
        std::string_view text = rest.substr(1, rest.size() - 2);
        line_ = {};
        // One event holds at most 31 bytes; a character is never split.
        while (!text.empty()) {
            size_t length = std::min<size_t>(text.size(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
            // A byte of the form 10xxxxxx just after the cut means that the cut falls inside a
            // character, so it moves back. With 30 ASCII bytes and then a two-byte character, the
            // cut goes from 31 to 30 and that character opens the next event.
            while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
                --length;
            }
            // Only continuation bytes up to the cut: no character starts there, and no event would take anything.
            if (length == 0) Fail("invalid UTF-8 in text");
            Add(TextEvent(text.substr(0, length)));
            text.remove_prefix(length);
        }
    }

    void Button(const std::string& event) {
        std::string which = FoldUpper(Word());
        if (which != "LEFT" && which != "RIGHT") Fail("left or right expected");
        int x = Int(), y = Int();
        End();
        const uint8_t button = which == "LEFT" ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        // A pointer reports its way to where it is pressed before the press, as a mouse does.
        if (x != x_ || y != y_) {
            // Carries the buttons held before this line, so an "up" at another point first drags
            // there with the button still down.
            Add(MotionEvent(x, y, buttons_, x - x_, y - y_));
            x_ = x;
            y_ = y;
        }
        // buttons_ changes before anything later is built, so a move after "down left" carries the
        // left button in its state.
        auto press = [&](bool down, uint8_t clicks) {
            if (down) {
                buttons_ |= SDL_BUTTON(button);
            } else {
                buttons_ &= ~SDL_BUTTON(button);
            }
            Add(ButtonEvent(button, down, x, y, clicks));
            x_ = x;
            y_ = y;
        };
        if (event == "DOWN") press(true, 1);
        if (event == "UP") press(false, 1);
        if (event == "CLICK" || event == "DBLCLICK") {
            press(true, 1);
            press(false, 1);
        }
        // A double click is four events: a press and release with click count 1 from the block
        // above, then a pair with count 2.
        if (event == "DBLCLICK") {
            press(true, 2);
            press(false, 2);
        }
    }

    std::string name_;
    int number_ = 0;
    // A view into the caller's text, used only while Line runs.
    std::string_view line_;
    uint32_t at_ = 0;
    std::vector<ScriptedEvent> events_;
    bool ctrl_ = false, shift_ = false, alt_ = false;
    uint32_t buttons_ = 0;
    // The pointer starts at 0,0, so a first click at that point makes no motion event.
    int x_ = 0, y_ = 0;
};

}  // namespace

SDL_Event KeyEvent(SDL_Scancode scancode, bool down, uint16_t mod, SDL_Keycode sym, uint8_t repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    // SDL's keycode for a letter is its lower-case character, so the scancode's distance from A is
    // added to 'a': the C key gives 'c'.
    e.key.keysym.sym = sym != UsLayoutKey                                           ? sym
                       : (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) ? 'a' + (scancode - SDL_SCANCODE_A)
                                                                                    : SDL_SCANCODE_TO_KEYCODE(scancode);
    e.key.keysym.mod = mod;
    return e;
}

// The event starts zeroed and its last byte is never written, so the text stays terminated. A
// longer text is cut at a byte, not at a character; Text splits it beforehand for that reason.
SDL_Event TextEvent(std::string_view utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, utf8.data(), std::min<size_t>(utf8.size(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1));
    return e;
}

SDL_Event ButtonEvent(uint8_t button, bool down, int x, int y, uint8_t clicks) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MotionEvent(int x, int y, uint32_t buttons, int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = buttons;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

SDL_Event WheelEvent(int steps, int x, int y, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = steps;
    e.wheel.preciseY = static_cast<float>(steps);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

SDL_Event WindowEvent(uint8_t which, int data1, int data2) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Blank lines and remarks are counted too, so the numbers in messages match the file.
std::vector<ScriptedEvent> ParseEventScript(std::string_view text, const std::string& name) {
    ScriptParser parser(name);
    int number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        parser.Line(text.substr(0, end), ++number);
        // A last line without a line feed is still parsed, and a line feed at the very end makes
        // no extra line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return parser.Take();
}

std::vector<ScriptedEvent> LoadEventScript(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Error("Cannot open the events script " + path);
    std::ostringstream text;
    text << file.rdbuf();
    // The temporary string lives until the call returns. That is long enough, as the events hold
    // copies and no views into it.
    return ParseEventScript(text.str(), path);
}

}  // namespace platform
