// What the script threads' waits ask of the rest of the game: whether a sound is still playing, whether a group
// task still exists, and whether the player skipped the dialogue. The neutral answers are: not playing (so that
// wait ends at the next tick), whatever the installed group-task calls answer, and the script variable
// `dialogue_skipped`; the sound system and the game install theirs.
#pragma once

#include <cstdint>

namespace zorl {

class WaitQueries {
public:
    virtual ~WaitQueries() = default;
    virtual bool SoundPlaying(int32_t /*sound*/) { return false; }
    // Neutral: the installed group-task calls (`CurrentGroupTaskCalls`).
    virtual bool McExists(int32_t handle);
    // Neutral: the script variable `dialogue_skipped`.
    virtual bool DialogueSkipped();
};

WaitQueries& ScriptWaitQueries();
// Installs the queries (kept by the caller); null restores the neutral ones.
void SetWaitQueries(WaitQueries* queries);

}  // namespace zorl
