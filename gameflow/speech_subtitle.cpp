/*
 * Keeps the speaker line, the subtitle text and the talking face in step with the dialog sound.
 * Each call of UpdateSpeechSubtitle first asks LinePlays; once the line is over it clears the
 * texts and the speaker, otherwise it refreshes them and, when enough ticks have passed, moves the
 * face on by random draws.
 */
#include "gameflow/speech_subtitle.h"

#include <cstdlib>

#include "core/random_streams.h"
#include "engine/dialog_cells.h"
#include "engine/drawing_state.h"
#include "engine/sound_system.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/side_colour_code.h"

namespace flow {

std::u16string SpeechSpeakerLine;
std::u16string SpeechSubtitleText;
int32_t SpeakingObject = 0;
int32_t TalkMouthFrame = 0;
int32_t TalkEyeFrame = 0;
int32_t TalkBrowState = 0;
int32_t TalkStepTick = 0;

namespace {

// Steps at most once every four game ticks.
constexpr int64_t TalkStepTicks = 3;

int32_t TalkDraw(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::Subtitles, n);
}

// One of the two-way expressions: from 0, when r(100) < `leave`, state 1 or 2 by halves; from 1 back to 0 when
// r(100) < `back1`, from 2 when r(100) < `back2`.
void StepExpression(int32_t& state, int32_t leave, int32_t back1, int32_t back2) {
    if (state == 0) {
        if (TalkDraw(100) < leave) state = TalkDraw(100) < 50 ? 1 : 2;
    } else if (state == 1) {
        if (TalkDraw(100) < back1) state = 0;
    } else if (state == 2) {
        if (TalkDraw(100) < back2) state = 0;
    }
}

void StepTalking() {
    StepExpression(TalkBrowState, 2, 8, 3);
    // The result is dropped, but the draw moves the stream on; without it the mouth and eye draws
    // would take other numbers.
    TalkDraw(100);
    TalkMouthFrame = 1 + TalkDraw(4);
    StepExpression(TalkEyeFrame, 3, 50, 4);
}

bool LinePlays() {
    if (engine::DialogSoundId == -1) return false;
    // UpdateSpeechSubtitle dereferences the speaker without a test of its own and relies on this
    // one.
    if (world::ObjectAt(engine::DialogSpeaker) == nullptr) return false;
    return engine::SoundUnitStarted() && engine::SoundSystem().IsPlaying(engine::DialogSoundId);
}

}  // namespace

void UpdateSpeechSubtitle() {
    if (!LinePlays()) {
        // Later calls then stop at the first test until a new sound id is set.
        engine::DialogSoundId = -1;
        SpeechSpeakerLine.clear();
        SpeechSubtitleText.clear();
        SpeakingObject = 0;
        return;
    }
    const bool subtitles = engine::ExtraOptions[engine::EoSubtitles] != 0;
    const world::tmapobject& speaker = *world::ObjectAt(engine::DialogSpeaker);
    if (speaker.kind == world::ObjectKind::Human) {
        const std::string& name = static_cast<const world::tclovek&>(speaker).name.str();
        if (!name.empty() && name != " ") {
            SpeechSpeakerLine = world::SideColourCode(speaker.side) + world::CharacterDisplayName(name);
            if (subtitles) SpeechSpeakerLine += u':';
        }
    }
    if (subtitles)
        SpeechSubtitleText = engine::DialogText;
    else
        SpeechSubtitleText.clear();
    // Last step at 100: tick 103 waits, 104 steps. The absolute difference also lets the face move
    // on when the tick has jumped back.
    if (std::abs(int64_t{world::CurrentTick} - TalkStepTick) > TalkStepTicks) {
        TalkStepTick = world::CurrentTick;
        StepTalking();
    }
    SpeakingObject = engine::DialogSpeaker;
}

}  // namespace flow
