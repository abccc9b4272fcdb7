// The network statistics page and the console's network report. The page is a full-screen grey form of white text
// that a multiplayer game started in the test-run state shows instead of the game screen: it drives the lockstep
// tick loop itself (no world is simulated, the released commands are thrown away), feeds filler commands into the
// game to load the network, and shows the players, the host's and the client's packet and byte counters, the tick
// counter and the heap. NetStat writes the client's and the server's identities and the server address.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/lockstep.h"
#include "shell/dx_control.h"

namespace net {
class TMulti;
class TServer;
}  // namespace net

namespace frontend {

// The page's buttons: leave the game and go back to the form the game started from; forget the server address.
inline constexpr int32_t MultiDebugLeaveCommand = 803;
inline constexpr int32_t MultiDebugForgetServerCommand = 930;
// While at least this many received ticks wait, the page runs another tick in the same frame.
inline constexpr int32_t MultiDebugBacklogLimit = 20;
// The heap line is refreshed at most this often.
inline constexpr uint32_t MultiDebugMemoryMs = 1000;
// The longest command text.
inline constexpr size_t MultiDebugCommandLimit = 255;

// NetStat: "Multiplayer not active." while the game's client does not run, else "Client ID:" + the local player
// index, "Server ID:" + the host's player index and "Server address: " + the host's address with its port.
void MultiStatusText();
void MultiStatusText(const net::TMulti& multi);

// The filler command of a tick: "qwertyqwertyqw" + the tick, appended to itself `doublings` times, cut to 255.
std::string MultiDebugFiller(int32_t tick, int32_t doublings);

// One text of the page at its place in the form.
struct MultiDebugText {
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    bool operator==(const MultiDebugText&) const = default;
};
// The page's texts in drawing order, from the client, the host (none on a machine that does not host) and the heap
// line.
std::vector<MultiDebugText> MultiDebugPage(const net::TMulti& multi, const net::TServer* host,
                                           const std::string& memoryLine);

// What the page's tick calls; the game's lockstep hooks and client by default.
struct MultiDebugCalls {
    std::function<void()> frameHook;
    std::function<bool()> waitForTick;
    std::function<std::optional<net::LockstepCommand>()> nextCommand;
    // The commands still in the game's command list, and the received ticks the gate last left waiting.
    std::function<int32_t()> commandsLeft;
    std::function<int32_t()> waitingTicks;
    std::function<void(const std::string& text)> addMyCommand;
};
MultiDebugCalls GameMultiDebugCalls();

class TMultiDebugForm : public shell::TDXForm {
public:
    // The buttons "Bt1" (803) and "Bt2" (930).
    void FormCreate() override;
    // Grey, then the page's texts in white.
    void Draw() override;
    // One frame: the multiplayer frame work, then ticks while the gate lets them run, until fewer than 20 wait.
    void Tick() override;
    // The multiplayer key hook first; F9 sends the local date and time to all players.
    void KeyDown(int32_t key, int32_t shift) override;
    // 803: the client leaves, the page hides and the remembered form shows. 930: the server address is forgotten.
    void Command(int32_t id) override;

    // The heap line, refreshed when more than 1000 ms passed since it was made.
    const std::string& MemoryLine();

    MultiDebugCalls calls = GameMultiDebugCalls();
    // The form to go back to with 803.
    shell::ControlHandle<shell::TDXForm> returnForm;

protected:
    ~TMultiDebugForm() override = default;

private:
    std::string memoryLine_;
    uint32_t memoryLineTime_ = 0;
    bool memoryLineMade_ = false;
};

}  // namespace frontend
