/*
 * Interprets line scripts that play clips and sounds. Loading fills the lines and resets the
 * state; after that Tick either advances the playing clip or calls Step until a command yields,
 * and Draw shows the frame Tick last set. Step adds one to line_ after each command, so commands
 * that wait or jump leave line_ one short of the line they want next. KeyPressed works between
 * ticks: it releases a waiting line, sets the shared SequenceConditions that "if" reads, and
 * handles Escape and End. Mistakes in a script are gathered in errors_.
 */
#include "engine/sequence_script.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/data_setup.h"
#include "core/pak.h"
#include "core/pak_text.h"
#include "engine/layer_blit.h"
#include "engine/sound_calls.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace engine {

// The order must follow the SequenceCondition codes, because SetSequenceCondition uses them as
// indices, while Fetch searches by name.
std::array<TSequenceCondition, SequenceConditionCount> SequenceConditions = {{
    {"k_down", true, 0},
    {"k_up", true, 0},
    {"k_enter", true, 0},
    {"k_r", true, 0},
    {"k_ctrlx", true, 0},
    {"k_esc", true, 0},
    {"strelko_alive", false, 0},
    {"yaromil_alive", false, 0},
    {"adette_alive", false, 0},
    {"k_left", true, 0},
    {"k_right", true, 0},
}};

int32_t SequenceResult = 0;

void SetSequenceCondition(int32_t index) {
    if (index < 0 || index >= SequenceConditionCount) return;
    // This keeps at most one key pending: Up followed by Enter leaves k_enter at 1 and k_up at 0,
    // even if no "if" has read k_up yet.
    if (SequenceConditions[static_cast<size_t>(index)].autoReset)
        for (TSequenceCondition& condition : SequenceConditions) condition.value = 0;
    SequenceConditions[static_cast<size_t>(index)].value = 1;
}

namespace {

struct SeqWord {
    std::string_view word;
    int32_t command;
};
constexpr SeqWord SeqWords[] = {
    {"load", SeqLoad},
    {"play", SeqPlay},
    {"free", SeqFree},
    {"freeall", SeqFreeAll},
    {"tag", SeqTag},
    {"end", SeqEnd},
    {"sound", SeqSound},
    {"s_wait", SeqSoundWait},
    {"label", SeqLabel},
    {"jmp", SeqJump},
    {"if", SeqIf},
    {"jmp_y", SeqJumpYes},
    {"jmp_n", SeqJumpNo},
    {"key", SeqKey},
    {"nop", SeqNop},
    {"result", SeqResult},
    {"bgsound", SeqBackgroundSound},
    {"esc_entry", SeqEscEntry},
};

constexpr std::string_view SeqVideoPrefix = "videos\\";

}  // namespace

// For a line such as play "videos\a b" the word is play, and the argument is the video folder
// followed by a b. Blanks after the first one belong to the argument. The quotes go before the
// prefix is tested, so a quoted path is recognised too.
TSeqLine SplitSequenceLine(std::string_view line) {
    TSeqLine split;
    const size_t blank = line.find(' ');
    split.word = std::string(line.substr(0, blank));
    if (blank != std::string_view::npos) {
        for (char c : line.substr(blank + 1))
            if (c != '"') split.argument += c;
        if (split.argument.size() >= SeqVideoPrefix.size() &&
            platform::EqualsFolded(std::string_view(split.argument).substr(0, SeqVideoPrefix.size()), SeqVideoPrefix))
            split.argument = core::VideoFolder() + split.argument.substr(SeqVideoPrefix.size());
    }
    for (const SeqWord& w : SeqWords)
        if (w.word == split.word) split.command = w.command;
    return split;
}

// At 25 frames per second 1039 ms give 25975 / 1000, so frame 25. In 32 bits the product would
// overflow after about a day of elapsed time. The clamp turns a negative result into frame 0.
int32_t SequenceFrameAt(uint32_t start, uint32_t now, int32_t fps) {
    const int64_t frame = int64_t{platform::TicksElapsed(start, now)} * fps / 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, std::numeric_limits<int32_t>::max()));
}

TVexXSeq::TVexXSeq(int32_t fps) : fps_(fps == -1 ? SequenceDefaultFps : fps) {}

TVexXSeq::~TVexXSeq() {
    FreeAll();
}

void TVexXSeq::Load(std::string_view name) {
    std::vector<std::string> lines;
    core::LoadStringList(core::GamePak(), lines, name);
    LoadLines(std::move(lines));
}

void TVexXSeq::LoadLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    Reset();
}

void TVexXSeq::Reset() {
    SequenceResult = 0;
    FreeAll();
    line_ = 0;
    finished_ = false;
    errors_.clear();
    // A key awaited by the sequence before would otherwise move the new one past a line that waits for nothing.
    waitingForKey_ = false;
}

// The errors and SequenceResult are left alone, so they can still be read after the end. Tick does
// nothing more until a Reset.
void TVexXSeq::Stop() {
    FreeAll();
    line_ = 0;
    finished_ = true;
}

void TVexXSeq::Tick() {
    if (finished_) return;
    if (!current_) playing_ = false;
    SoundCalls& sounds = CurrentSoundCalls();
    // An ended background sound gets a new id when it is played again; an id of 0 means the script
    // has none running.
    if (backgroundId_ != 0 && !sounds.IsPlaying(backgroundId_))
        backgroundId_ = sounds.Play(backgroundFile_, false, 0, false);
    // No script line runs while a clip plays. A clip of 50 frames at 25 per second reaches frame
    // 50 after 2000 ms; it is then held at frame 49, and the script goes on at the following tick.
    if (playing_) {
        frame_ = SequenceFrameAt(startTick_, platform::GetTickCount(), fps_);
        const int32_t count = current_->FrameCount();
        if (frame_ >= count) {
            frame_ = count - 1;
            playing_ = false;
        }
        return;
    }
    // A loop in a script needs a line that yields, such as "nop" or "play", for the tick to
    // return.
    while (Step()) {
    }
}

bool TVexXSeq::Step() {
    if (line_ < 0 || static_cast<size_t>(line_) >= lines_.size()) {
        finished_ = true;
        return false;
    }
    const TSeqLine line = SplitSequenceLine(lines_[static_cast<size_t>(line_)]);
    bool goesOn = true;
    SoundCalls& sounds = CurrentSoundCalls();
    switch (line.command) {
        case SeqLoad: LoadClip(line.argument); break;
        // Yields even when the clip could not be played; the next tick then simply goes on with
        // the following line.
        case SeqPlay:
            PlayClip(line.argument);
            goesOn = false;
            break;
        case SeqFree: FreeClip(line.argument); break;
        case SeqFreeAll: FreeAll(); break;
        // With any argument other than "key" this line does nothing.
        case SeqTag:
            if (line.argument == "key") {
                waitingForKey_ = true;
                // Cancels the increment at the end of Step, so the same line runs again each tick
                // until KeyPressed moves past it.
                --line_;
                goesOn = false;
            }
            break;
        // Yields just as "nop" does; the sequence counts as finished once Step finds no line left.
        case SeqEnd: goesOn = false; break;
        case SeqSound: StartSound(line.argument, foregroundId_, foregroundFile_); break;
        case SeqSoundWait:
            // Tested anew on each tick while the voice lasts. Without a voice the script passes
            // straight on.
            if (foregroundId_ != 0 && sounds.IsPlaying(foregroundId_)) {
                --line_;
                goesOn = false;
            }
            break;
        case SeqLabel: break;
        case SeqJump: Jump(line.argument); break;
        case SeqIf: Fetch(line.argument); break;
        // The register keeps its value after the test, so "jmp_y" and "jmp_n" can both follow a
        // single "if".
        case SeqJumpYes:
            if (register_ == 1) Jump(line.argument);
            break;
        case SeqJumpNo:
            if (register_ == 0) Jump(line.argument);
            break;
        case SeqKey:
            waitingForKey_ = true;
            --line_;
            goesOn = false;
            break;
        case SeqNop: goesOn = false; break;
        case SeqResult: TakeResult(line.argument); break;
        case SeqBackgroundSound: StartSound(line.argument, backgroundId_, backgroundFile_); break;
        case SeqEscEntry: break;
        // The unknown line is skipped, but it ends the tick's run.
        default:
            errors_.push_back("process next action: unknow action" + line.word);
            errors_.push_back("process next action: unknow parsed action " + std::to_string(SeqUnknown));
            goesOn = false;
            break;
    }
    ++line_;
    return goesOn;
}

void TVexXSeq::KeyPressed(int32_t key) {
    // Any key releases the wait. line_ still stands on the waiting line, so one step forward leads
    // past it.
    if (waitingForKey_) {
        ++line_;
        waitingForKey_ = false;
    }
    switch (key) {
        case SeqKeyEnter: SetSequenceCondition(CondKeyEnter); break;
        case SeqKeyLeft: SetSequenceCondition(CondKeyLeft); break;
        case SeqKeyUp: SetSequenceCondition(CondKeyUp); break;
        case SeqKeyRight: SetSequenceCondition(CondKeyRight); break;
        case SeqKeyDown: SetSequenceCondition(CondKeyDown); break;
        default: break;
    }
    if (key != SeqKeyEscape && key != SeqKeyEnd) return;
    // Escape and End look for the first "esc_entry" from the top, wherever the script stands, and
    // override the step made above. The clips stay loaded and the background sound plays on; only
    // the voice is cut. Without such a line the whole sequence stops.
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (SplitSequenceLine(lines_[i]).command != SeqEscEntry) continue;
        // The script goes on at the "esc_entry" line itself, which does nothing: the line before it is not one the
        // script meant to run on Escape, and there is none before the first line.
        line_ = static_cast<int32_t>(i);
        current_ = nullptr;
        playing_ = false;
        if (foregroundId_ != 0) CurrentSoundCalls().Stop(foregroundId_, false);
        foregroundId_ = 0;
        return;
    }
    Stop();
}

// The current clip stays set after it has ended, so its last frame remains on screen until another
// clip is played or it is freed.
void TVexXSeq::Draw(TLayer* layer) {
    if (current_)
        current_->Draw(frame_, layer);
    else
        clear_layer(layer, 0);
}

// The pointer stays valid while clips_ grows, because the vector holds owners and not the clips
// themselves; current_ relies on this.
TUniVideo* TVexXSeq::FindClip(std::string_view name) const {
    for (const std::unique_ptr<TUniVideo>& clip : clips_)
        if (clip->Name() == name) return clip.get();
    return nullptr;
}

// Loading a name twice keeps the first clip. One that fails to open is dropped here and never
// enters clips_.
void TVexXSeq::LoadClip(const std::string& name) {
    if (FindClip(name)) return;
    // Clip names come from the script: one that is not a plain name inside the packs is never looked up.
    if (platform::IsSafeDataName(name)) {
        auto clip = std::make_unique<TUniVideo>();
        clip->Open(name);
        clip->SetName(name);
        if (clip->IsLoaded()) {
            clips_.push_back(std::move(clip));
            return;
        }
    }
    errors_.push_back("C_load_video: unable to load " + name);
}

void TVexXSeq::PlayClip(const std::string& name) {
    // A clip that was not loaded beforehand is reported but still loaded now. If that fails as
    // well, the list gains three errors, and the clip shown before stays current.
    if (!FindClip(name)) {
        errors_.push_back("C_play_video: playing not loaded " + name);
        LoadClip(name);
    }
    TUniVideo* clip = FindClip(name);
    if (!clip) {
        errors_.push_back("C_play_video: unable to play " + name);
        return;
    }
    current_ = clip;
    startTick_ = platform::GetTickCount();
    playing_ = true;
    frame_ = 0;
}

void TVexXSeq::FreeClip(const std::string& name) {
    TUniVideo* clip = FindClip(name);
    if (!clip) {
        errors_.push_back("C_free_video: unable to free " + name);
        return;
    }
    // current_ only borrows the clip, so it has to let go before the erase destroys it.
    if (clip == current_) {
        current_ = nullptr;
        playing_ = false;
    }
    std::erase_if(clips_, [clip](const std::unique_ptr<TUniVideo>& c) { return c.get() == clip; });
}

// The destructor comes through here too, so the sound calls must still be usable when a sequence
// is destroyed.
void TVexXSeq::FreeAll() {
    current_ = nullptr;
    playing_ = false;
    clips_.clear();
    SoundCalls& sounds = CurrentSoundCalls();
    if (foregroundId_ != 0) sounds.Stop(foregroundId_, false);
    if (backgroundId_ != 0) sounds.Stop(backgroundId_, false);
    foregroundId_ = 0;
    backgroundId_ = 0;
}

// `id` and `remembered` are the voice's or the background's pair of members. A sound still playing
// wins: the new request is dropped without an error. Tick uses the remembered background path to
// start that sound again.
void TVexXSeq::StartSound(const std::string& file, int32_t& id, std::string& remembered) {
    SoundCalls& sounds = CurrentSoundCalls();
    if (id != 0 && sounds.IsPlaying(id)) return;
    // Sound names come from the script: one that is not a plain name inside the packs is never played.
    if (!platform::IsSafeDataName(file)) {
        errors_.push_back("process next action: bad sound name " + file);
        return;
    }
    remembered = core::GamePak().FullPath(file);
    id = sounds.Play(remembered, false, 0, false);
}

void TVexXSeq::Jump(const std::string& label) {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const TSeqLine target = SplitSequenceLine(lines_[i]);
        if (target.command == SeqLabel && target.argument == label) {
            // One before the label, as Step adds one afterwards; a label on the first line gives
            // -1 and then 0. Of two equal labels the upper one is taken.
            line_ = static_cast<int32_t>(i) - 1;
            return;
        }
    }
    errors_.push_back("process next action: missing label " + label);
}

// Reading a key's condition uses it up, so a second "if" on it gives 0 until the key is pressed
// again. An unknown name leaves the register as it was and reports nothing.
void TVexXSeq::Fetch(const std::string& name) {
    for (TSequenceCondition& condition : SequenceConditions) {
        if (condition.name != name) continue;
        register_ = condition.value;
        if (condition.autoReset) condition.value = 0;
        return;
    }
}

void TVexXSeq::TakeResult(const std::string& text) {
    int32_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a minus but no plus, so the plus is skipped by hand and "+-5" has to be
    // refused separately. "+5" gives 5 and "-3" gives -3; an empty text, "12a" or a number too
    // large leaves SequenceResult unchanged.
    const bool plus = begin != end && *begin == '+';
    if (plus) ++begin;
    const auto [at, error] = std::from_chars(begin, end, value);
    if (begin == end || (plus && *begin == '-') || error != std::errc() || at != end) {
        errors_.push_back("process next action: bad result " + text);
        return;
    }
    SequenceResult = value;
}

}  // namespace engine
