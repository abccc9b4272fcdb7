// Video sequences: the small line scripts of the briefings and intros. A script loads and plays clips of either kind,
// starts a voice and a background sound, waits for keys or for the voice to end, branches on the keys pressed and on
// whether three campaign characters still live, and sets the result number that picks the variant of the next
// campaign mission.
//
// Each line is a command word, one blank and an argument (double quotes dropped; "videos\" at its start, in any
// case, becomes the language's video folder). The interpreter runs lines until one yields, once per tick, and plays a
// clip by the tick count at its frames per second. Errors of a script never stop it: they go to its error list.
// Everything runs on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer.h"
#include "engine/uni_video.h"

namespace engine {

// The conditions the scripts branch on. A key sets its own; a condition that resets itself is cleared when "if"
// fetches it, and setting one clears all eleven first. The three character conditions are set by the campaign screen
// before a sequence starts.
inline constexpr int32_t SequenceConditionCount = 11;
enum SequenceCondition : int32_t {
    CondKeyDown = 0,
    CondKeyUp = 1,
    CondKeyEnter = 2,
    CondKeyR = 3,
    CondKeyCtrlX = 4,
    CondKeyEsc = 5,
    CondStrelkoAlive = 6,
    CondYaromilAlive = 7,
    CondAdetteAlive = 8,
    CondKeyLeft = 9,
    CondKeyRight = 10,
};
struct TSequenceCondition {
    std::string_view name;
    bool autoReset = false;
    uint8_t value = 0;
};
// Machine-local interface state, kept by no table of game state.
extern std::array<TSequenceCondition, SequenceConditionCount> SequenceConditions;
// The result of the last sequence: 0 after a reset, set by the script's "result" and by the sequence form's
// question; the game screen passes it on as the answer number of the next campaign mission.
extern int32_t SequenceResult;
// Sets condition i to 1; a condition that resets itself clears all of them first.
void SetSequenceCondition(int32_t index);

// The key codes a sequence reacts to.
inline constexpr int32_t SeqKeyEnter = 13;
inline constexpr int32_t SeqKeyEscape = 27;
inline constexpr int32_t SeqKeyEnd = 35;
inline constexpr int32_t SeqKeyLeft = 37;
inline constexpr int32_t SeqKeyUp = 38;
inline constexpr int32_t SeqKeyRight = 39;
inline constexpr int32_t SeqKeyDown = 40;

// The command words, by their codes.
enum SeqCommand : int32_t {
    SeqUnknown = -1,
    SeqLoad = 1,
    SeqPlay = 2,
    SeqFree = 3,
    SeqFreeAll = 4,
    SeqTag = 5,
    SeqEnd = 6,
    SeqSound = 7,
    SeqSoundWait = 8,
    SeqLabel = 9,
    SeqJump = 10,
    SeqIf = 11,
    SeqJumpYes = 12,
    SeqJumpNo = 13,
    SeqKey = 14,
    SeqNop = 15,
    SeqResult = 16,
    SeqBackgroundSound = 17,
    SeqEscEntry = 18,
};

struct TSeqLine {
    std::string word;
    std::string argument;
    int32_t command = SeqUnknown;
};
// The command word is what precedes the first blank (all of a line without one), the argument what follows that
// blank, without its double quotes. Words are compared case-sensitively.
TSeqLine SplitSequenceLine(std::string_view line);

inline constexpr int32_t SequenceDefaultFps = 25;

class TVexXSeq {
public:
    // Frames per second of the clips; -1 gives 25.
    explicit TVexXSeq(int32_t fps = -1);
    // Frees the clips and stops both sounds.
    ~TVexXSeq();
    TVexXSeq(const TVexXSeq&) = delete;
    TVexXSeq& operator=(const TVexXSeq&) = delete;

    // Reads the script's lines from the game pack (a missing script is the pack's open error), then resets.
    void Load(std::string_view name);
    // The same with lines given.
    void LoadLines(std::vector<std::string> lines);
    // SequenceResult 0, clips freed, sounds stopped, first line, not finished, no errors, no key awaited. The
    // conditions and the register stay.
    void Reset();
    // One tick: restarts the background sound when it has ended; while a clip plays, moves its frame on by the tick
    // count; otherwise runs lines until one yields.
    void Tick();
    // Runs the current line; true when the same tick goes on with the next one.
    bool Step();
    void KeyPressed(int32_t key);
    // The current clip's frame, or the layer cleared to 0 without one.
    void Draw(TLayer* layer);
    // Frees everything, back to the first line, finished.
    void Stop();

    bool Finished() const { return finished_; }
    const std::vector<std::string>& Errors() const { return errors_; }

    const std::vector<std::string>& Lines() const { return lines_; }
    int32_t LineIndex() const { return line_; }
    int32_t Fps() const { return fps_; }
    int32_t CurrentFrame() const { return frame_; }
    bool Playing() const { return playing_; }
    TUniVideo* CurrentClip() const { return current_; }
    const std::vector<std::unique_ptr<TUniVideo>>& Clips() const { return clips_; }
    int32_t ForegroundSound() const { return foregroundId_; }
    int32_t BackgroundSound() const { return backgroundId_; }
    uint8_t Register() const { return register_; }
    bool WaitingForKey() const { return waitingForKey_; }

private:
    TUniVideo* FindClip(std::string_view name) const;
    void LoadClip(const std::string& name);
    void PlayClip(const std::string& name);
    void FreeClip(const std::string& name);
    void FreeAll();
    void StartSound(const std::string& file, int32_t& id, std::string& remembered);
    void Jump(const std::string& label);
    void Fetch(const std::string& name);
    void TakeResult(const std::string& text);

    std::vector<std::string> lines_;
    std::vector<std::unique_ptr<TUniVideo>> clips_;
    TUniVideo* current_ = nullptr;
    uint32_t startTick_ = 0;
    bool playing_ = false;
    int32_t frame_ = 0;
    int32_t fps_ = SequenceDefaultFps;
    int32_t line_ = 0;
    int32_t backgroundId_ = 0;
    int32_t foregroundId_ = 0;
    std::string backgroundFile_;
    std::string foregroundFile_;
    uint8_t register_ = 0;
    std::vector<std::string> errors_;
    bool waitingForKey_ = false;
    bool finished_ = false;
};

// The frame a clip shows `elapsed` milliseconds after its start: elapsed x fps div 1000, in 64 bits.
int32_t SequenceFrameAt(uint32_t start, uint32_t now, int32_t fps);

}  // namespace engine
