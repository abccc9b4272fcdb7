/*
 * Turns a line's name and subtitle into a sound id and the dialogue record. PlayDialogLine writes
 * the same id to the speaker's engine slot and to DialogSoundId, so the line can be ended through
 * either: by the speaker's next line or by StopDialogLine. CleanDialogText and DialogFileName also
 * serve the exclamations.
 */
#include "sounds/dialog_lines.h"

#include "core/data_setup.h"
#include "engine/dialog_cells.h"
#include "engine/sound_calls.h"
#include "sounds/plain_sounds.h"
#include "sounds/sound_volumes.h"

namespace engine {
namespace {

bool IsOpening(char16_t c) {
    return c == u'(' || c == u'[';
}

bool IsClosing(char16_t c) {
    return c == u')' || c == u']';
}

// The position of the bracket closing the one at `open`, skipping inner pairs; npos when it is never closed.
size_t ClosingBracket(const std::u16string& text, size_t open) {
    int32_t depth = 0;
    // In "(a [b] c)" the "[" raises the depth to 1, the "]" brings it back to 0 and the ")" is the
    // match. The two kinds are not told apart, so "(a]" counts as closed.
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (IsOpening(text[i])) {
            ++depth;
        } else if (IsClosing(text[i])) {
            if (depth == 0) return i;
            --depth;
        }
    }
    return std::u16string::npos;
}

}  // namespace

std::string DialogFileName(std::string_view name) {
    return "Dialogs" + core::VideoFolderSuffix() + std::string(name) + ".wav";
}

int32_t PlayDialogLine(world::tmapobject& speaker, std::string_view name, std::u16string_view text, bool mark) {
    SoundCalls& calls = CurrentSoundCalls();
    int32_t& slot = speaker.sounds[world::SoundSlot::Engine];
    if (slot != -1 && calls.IsPlaying(slot)) calls.Stop(slot, false);

    int32_t id = 0;
    const std::string file = DialogFileName(name);
    if (name != SilentLineName && SafeSoundName(file) && calls.PackHolds(file)) {
        id = calls.Play(file, false, SpeechVolume, false);
    } else {
        // The raw text is measured, bracketed parts included: 20 characters last 70 * 20 + 1000 =
        // 2400 ms.
        id = calls.AddTimedId(SilentLineMsPerCharacter * static_cast<int32_t>(text.size()) + SilentLineExtraMs);
    }

    slot = id;
    DialogSoundId = id;
    DialogSpeaker = speaker.id;
    DialogText = CleanDialogText(text);
    DialogSubtitleShown = false;
    if (mark) MarkedDialogSpeaker = speaker.id;
    return id;
}

void PlayRadioSound(std::string_view name) {
    if (name == SilentLineName) return;
    const std::string file = DialogFileName(name);
    if (SafeSoundName(file) && CurrentSoundCalls().PackHolds(file))
        CurrentSoundCalls().Play(RadioSoundName, false, SpeechVolume, false);
}

void StopDialogLine() {
    if (DialogSoundId != -1) CurrentSoundCalls().Stop(DialogSoundId, false);
}

std::u16string CleanDialogText(std::u16string_view text) {
    std::u16string s(text);
    for (;;) {
        const size_t open = s.find_first_of(u"([");
        if (open == std::u16string::npos) break;
        const size_t close = ClosingBracket(s, open);
        // Without this exit the search would find the same unclosed bracket again and never end.
        if (close == std::u16string::npos) break;
        s.replace(open, close - open + 1, u" ");
    }
    for (size_t at = s.find(u"***"); at != std::u16string::npos; at = s.find(u"***", at + 1)) s.replace(at, 3, u" ");

    std::u16string out;
    for (char16_t c : s) {
        // At most one blank can remain at the end, so removing a single one below is enough.
        if (c == u' ' && (out.empty() || out.back() == u' ')) continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

}  // namespace engine
