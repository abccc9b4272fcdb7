/*
 * Steps a small state machine that decides which music track plays and when one gives way to
 * another. UpdateMusic settles the class wanted now, from the requested class or the mood, and
 * compares it with the class playing; a counter of differing steps delays the change until a limit
 * is passed. The state lives in MusicState, where playingClass 0 goes with musicId 0.
 * PlayMusicTrack bypasses the picking and marks its track Named, which UpdateMusic later replaces
 * by the same counter or once it has ended.
 */
#include "sounds/music.h"

#include <limits>

#include "core/random_streams.h"
#include "engine/music_cells.h"
#include "engine/sound_calls.h"
#include "gameflow/game_tick.h"
#include "platform/clock.h"
#include "sounds/plain_sounds.h"
#include "sounds/sound_volumes.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_effects.h"
#include "world/side_contacts.h"

namespace engine {

MusicStateRecord MusicState;
bool GameMusicMode = false;

namespace {

// A class the scripts set may be any number; one outside the table has no limits and no tracks.
int32_t LimitOf(const std::array<int32_t, 6>& limits, int32_t musicClass) {
    // A limit of 0 lets a class outside the table be replaced on the first differing step, since a
    // counter of 1 is already above it.
    if (musicClass < 0 || musicClass >= static_cast<int32_t>(limits.size())) return 0;
    return limits[static_cast<size_t>(musicClass)];
}

int32_t TrackCount(int32_t nation, int32_t musicClass) {
    if (nation < 0 || nation >= world::MusicCategories || musicClass < 0 || musicClass >= world::MusicCategories)
        return 0;
    return world::MusicCategoryCount[static_cast<size_t>(nation)][static_cast<size_t>(musicClass)];
}

}  // namespace

void SetMusicMode(bool gameMusic) {
    GameMusicMode = gameMusic;
}

void MusicGameLoaded() {
    MusicState.gameLoaded = true;
}

int16_t MusicMood() {
    if (world::SideInBattle(world::PlayerSide)) return MusicClassOf::Battle;
    const world::tmapobject* selected = world::SingleSelectedObject.get();
    if (selected == nullptr) return MusicState.currentClass == MusicClassOf::Battle ? MusicClassOf::Away : 0;
    const int32_t distance = world::DistanceToNearestBase(world::PlayerSide, selected->x, selected->y);
    return distance < NearBaseDistance ? MusicClassOf::NearBase : MusicClassOf::Away;
}

std::string PickMusicTrack(int32_t musicClass, int32_t nation) {
    int32_t count = 0;
    if (nation == 0) {
        for (int32_t n = 0; n < world::MusicCategories; ++n) count += TrackCount(n, musicClass);
    } else {
        count = TrackCount(nation, musicClass);
    }
    if (count <= 0) return {};
    // k is counted down over the matching entries only: with 5 matches and a draw of 3, k is 4 and
    // the fourth match brings it to 0. The count and the table must agree, or the loop can end
    // without a name.
    int32_t k = core::RandomStream18(count) + 1;
    for (int32_t i = 1; i <= world::MusicCount; ++i) {
        const world::tdefmusic& entry = world::DefMusic[static_cast<size_t>(i)];
        if (entry.b != musicClass || (nation != 0 && entry.a != nation)) continue;
        if (--k == 0) return entry.name;
    }
    return {};
}

void UpdateMusic(bool force) {
    MusicStateRecord& m = MusicState;
    SoundCalls& calls = CurrentSoundCalls();
    // 1
    const uint32_t now = platform::GetTickCount();
    if (!force && platform::TicksElapsed(m.lastStep, now) < MusicStepMs) return;
    m.lastStep = now;
    // 2
    if (!GameMusicMode) {
        if (calls.IsPlaying(m.musicId)) return;
        PlayMusicTrack(MenuTrack);
    }
    // 3
    if (world::GameStateLoading || !m.gameLoaded || flow::MusicCountdown > 0) {
        // Clearing the id makes StopAll run once rather than on each held step, so sounds started
        // later during the hold go on.
        if (m.musicId != 0 && m.playingClass != MusicClassOf::Named) {
            calls.StopAll();
            m.musicId = 0;
            m.playingClass = m.currentClass = 0;
        }
        return;
    }
    // 4
    if (MusicClass != 0) {
        m.currentClass = MusicClass;
        // The largest number exceeds every limit, so a requested class takes over within this
        // step, even from OneOff with its hold of 10000.
        m.changeCounter = m.currentClass == m.playingClass ? 0 : std::numeric_limits<int32_t>::max();
    } else {
        const int16_t mood = MusicMood();
        if (mood != 0) m.currentClass = mood;
        if (m.currentClass == m.playingClass) {
            m.changeCounter = 0;
        } else if (m.changeCounter < std::numeric_limits<int32_t>::max()) {
            ++m.changeCounter;
        }
    }
    // 5
    if (m.changeCounter > LimitOf(MusicSwitchInLimit, m.currentClass) ||
        m.changeCounter > LimitOf(MusicHoldLimit, m.playingClass)) {
        // Either limit is enough. With NearBase playing, Battle comes in on the 16th differing
        // step (16 > 15); with Battle playing, Away comes in on the 46th, because Battle's hold
        // limit of 45 is passed long before Away's switch-in limit of 1000.
        if (m.musicId != 0) calls.Stop(m.musicId, true);
        m.playingClass = 0;
        m.musicId = 0;
    }
    // 6
    if (m.playingClass != 0 && !calls.IsPlaying(m.musicId)) {
        m.playingClass = 0;
        m.musicId = 0;
        // Rewriting the request itself keeps the next steps from asking for OneOff again and
        // playing a second such track.
        if (MusicClass == MusicClassOf::OneOff) MusicClass = m.currentClass = MusicClassOf::NearBase;
    }
    // 7
    if (m.playingClass == 0) {
        if (m.currentClass == 0) m.currentClass = MusicClassOf::Away;
        const std::string track = PickMusicTrack(m.currentClass, MusicNation);
        if (!track.empty()) {
            m.musicId = calls.Play(std::string(MusicFolder) + track + ".wav", MusicClass == MusicClassOf::Named,
                                   MusicVolume, false);
            calls.SetFadeStep(m.musicId, MusicFadeStep);
        }
        m.playingClass = m.currentClass;
        m.changeCounter = 0;
    }
    // 8
    m.trackName.clear();
}

void ReleaseChosenMusic() {
    if (flow::MusicCountdown > 0 && MusicClass == MusicClassOf::Named) MusicClass = 0;
}

void StopMusic() {
    if (MusicState.musicId != 0) CurrentSoundCalls().Stop(MusicState.musicId, true);
    MusicState.musicId = 0;
    MusicState.playingClass = 0;
}

void PlayMusicTrack(std::string_view name) {
    MusicStateRecord& m = MusicState;
    m.trackName = std::string(name);
    StopMusic();
    // The name carries its own extension here, as MenuTrack does, while picked tracks get ".wav"
    // added.
    if (!name.empty() && SafeSoundName(name))
        m.musicId = CurrentSoundCalls().Play(std::string(MusicFolder) + std::string(name), false, MusicVolume, false);
    m.playingClass = MusicClassOf::Named;
}

bool IsMusicPlaying() {
    return CurrentSoundCalls().IsPlaying(MusicState.musicId) || !MusicState.trackName.empty();
}

void ApplyMusicVolume() {
    if (MusicState.musicId != 0) CurrentSoundCalls().SetVolume(MusicState.musicId, MusicVolume);
}

}  // namespace engine
