// SDL events into window messages. What comes out depends only on the event and on the state this translation has
// kept: the keys and buttons it saw held, the client size and whether the program is active. SDL's own keyboard
// state is never read (events pushed into SDL's queue do not change it).
#pragma once

#include <SDL2/SDL_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace platform {

// A message with the key cells it changes; the queue writes them to the key state when the message is taken.
struct TranslatedMessage {
    struct KeyCell {
        uint8_t virtualKey;
        int16_t state;
    };
    Message message;
    std::array<KeyCell, 6> keys{};
    uint8_t keyCount = 0;
};

class InputTranslator {
public:
    InputTranslator();

    // Appends the messages of one event (none for events the window does not take). SDL_QUIT gives MsgQuit.
    void Translate(const SDL_Event& event, std::vector<TranslatedMessage>& out);

    // Positions are kept inside 0..width-1, 0..height-1.
    void SetClientSize(Size size);
    // Where the client area shows in the window, in the window's pixels: positions of events map from it onto the
    // client area (scaled where its size differs). Empty (the default): event positions are client positions.
    void SetPictureArea(const WindowRect& area);
    Size ClientSize() const { return {clientWidth_.load(), clientHeight_.load()}; }
    // Marks the program active; true when it was not.
    bool Activate();
    bool Active() const { return active_.load(); }

    // Any thread.
    int16_t KeyState(int virtualKey) const;
    Point LastMousePosition() const { return {mouseX_.load(), mouseY_.load()}; }

private:
    void TranslateKey(const SDL_KeyboardEvent& key, std::vector<TranslatedMessage>& out);
    void TranslateButton(const SDL_MouseButtonEvent& button, std::vector<TranslatedMessage>& out);
    void TranslateWindow(const SDL_WindowEvent& window, std::vector<TranslatedMessage>& out);
    bool Held(int virtualKey) const { return (KeyState(virtualKey) & KeyHeld) != 0; }
    void SetCell(TranslatedMessage& message, int virtualKey, int16_t state);
    WParam MouseFlags() const;
    LParam Position(int x, int y);

    std::array<std::atomic<int16_t>, 256> keys_;
    WParam buttons_ = 0;
    std::atomic<int32_t> clientWidth_{0};
    std::atomic<int32_t> clientHeight_{0};
    WindowRect pictureArea_{};
    std::atomic<int32_t> mouseX_{0};
    std::atomic<int32_t> mouseY_{0};
    std::atomic<bool> active_{false};
};

}  // namespace platform
