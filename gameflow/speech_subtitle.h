// The speaker line, the subtitle and the talking portrait of the dialog line that plays (engine/dialog_cells.h).
// The overlay pass of the game view draws the two texts as coded text and the portrait from the values kept here.
// Display state, kept by no table of game state; the talking animation draws from the machine-local random stream,
// so no machine of a game disturbs the others' streams by the frames it shows. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace flow {

// The colour code of the speaker's side and the speaker's display name, with ":" after it while subtitles are on.
extern std::u16string SpeechSpeakerLine;
// The dialog text while subtitles are on (engine::ExtraOptions[EoSubtitles]), else empty.
extern std::u16string SpeechSubtitleText;
// The object whose portrait talks; 0 none.
extern int32_t SpeakingObject;
// The talking portrait: the mouth frame (1..4 while talking), the eye frame (0..2) and the brow state (0..2).
extern int32_t TalkMouthFrame;
extern int32_t TalkEyeFrame;
extern int32_t TalkBrowState;
// The game tick of the talking animation's last step.
extern int32_t TalkStepTick;

// Once per display frame of a running game:
// 1. With no line (DialogSoundId -1), the speaker gone from the object table or the line's sound no longer playing
//    (no sound system counts as not playing): DialogSoundId := -1, both texts empty, SpeakingObject := 0; done.
// 2. A human speaker whose name is neither empty nor a single blank sets the speaker line; any other speaker leaves
//    it as it was.
// 3. The subtitle text follows the subtitle switch.
// 4. When CurrentTick differs from TalkStepTick by more than 3 (so never while the game stands), the animation
//    steps: TalkStepTick := CurrentTick, then, r(n) a draw below n: the brow (from 0, when r(100) < 2, 1 if
//    r(100) < 50 else 2; from 1 back to 0 when r(100) < 8; from 2 back to 0 when r(100) < 3); one r(100) that
//    decides nothing; the mouth 1 + r(4); the eyes (from 0, when r(100) < 3, 1 if r(100) < 50 else 2; from 1 back
//    to 0 when r(100) < 50; from 2 back to 0 when r(100) < 4).
// 5. SpeakingObject := DialogSpeaker.
void UpdateSpeechSubtitle();

}  // namespace flow
