// The music: the switch of a playing track after the limits of its class and of the new one, the requested classes,
// the silence of a load and of the countdown, the pacing of the steps, the menu track, the mood and the track pick.
#include "sounds/music.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/random_streams.h"
#include "engine/music_cells.h"
#include "gameflow/game_tick.h"
#include "platform/clock.h"
#include "sounds/tests/sounds_fixture.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/rules_effects.h"
#include "world/rules_sides.h"
#include "world/side_contacts.h"

namespace engine {
namespace {

class MusicTest : public GameSoundsTest {
protected:
    void SetUp() override {
        GameSoundsTest::SetUp();
        platform::SetClock(&clock);
        savedSideCount = world::DefinedSideCount;
        world::DefinedSideCount = 2;
        world::PlayerSide = 1;
        MusicState = {};
        MusicState.gameLoaded = true;
        GameMusicMode = true;
        MusicClass = MusicNation = 0;
        flow::MusicCountdown = 0;
        Tracks({{0, 1, "fight"}, {0, 2, "home"}, {0, 3, "roam"}, {0, 4, "won"}, {0, 5, "named"}});
        sounds.defaultLength = 1000000;
        core::SeedRandomStreams(5);
    }
    void TearDown() override {
        MusicState = {};
        GameMusicMode = false;
        MusicClass = MusicNation = 0;
        flow::MusicCountdown = 0;
        world::GameStateLoading = false;
        world::SingleSelectedObject = nullptr;
        world::SideContactTable = {};
        world::DefinedSideCount = savedSideCount;
        core::ResetRandomStreams();
        platform::SetClock(nullptr);
        GameSoundsTest::TearDown();
    }

    // The rules' music table of the entries (nation, class, name).
    static void Tracks(const std::vector<std::tuple<int8_t, int8_t, std::string>>& entries) {
        world::MusicCount = 0;
        world::MusicCategoryCount = {};
        for (const auto& [nation, musicClass, name] : entries) {
            world::DefMusic[static_cast<size_t>(++world::MusicCount)] = {nation, musicClass, name};
            ++world::MusicCategoryCount[static_cast<size_t>(nation)][static_cast<size_t>(musicClass)];
        }
    }

    // A step 100 ms after the last.
    void Step(int32_t times = 1) {
        for (int32_t i = 0; i < times; ++i) {
            clock.Advance(MusicStepMs);
            UpdateMusic(false);
        }
    }

    static void Battle(bool on) { world::SideContactTable.InBattle[1][2] = on; }

    std::string LastPlay() const { return sounds.plays.empty() ? "" : sounds.plays.back().name; }

    platform::FakeClock clock{5000};
    int32_t savedSideCount = 0;
};

TEST_F(MusicTest, ABattleTakesOverAfterSixteenStepsOfBattleMood) {
    Step();
    ASSERT_EQ(sounds.Names(), std::vector<std::string>{"hudba\\roam.wav"});
    EXPECT_EQ(sounds.plays[0].volume, -410);
    EXPECT_FALSE(sounds.plays[0].loop);
    EXPECT_EQ(sounds.fadeSteps, (std::vector<fixtures::RecordingSoundCalls::Setting>{{1, MusicFadeStep, 0}}));
    Battle(true);
    Step(15);
    EXPECT_EQ(MusicState.changeCounter, 15);
    EXPECT_EQ(sounds.plays.size(), 1u);
    EXPECT_TRUE(sounds.stoppedSoftly.empty());
    Step();
    EXPECT_EQ(sounds.stoppedSoftly, std::vector<int32_t>{1});
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"hudba\\roam.wav", "hudba\\fight.wav"}));
    EXPECT_EQ(MusicState.playingClass, MusicClassOf::Battle);
    EXPECT_EQ(MusicState.changeCounter, 0);
}

TEST_F(MusicTest, APlayingBattleTrackHoldsOutFortyFiveStepsOfAnotherMood) {
    world::tbuilding& depot = *Put<world::tbuilding>(0, 1, 2, 2);
    auto base = std::make_unique<world::BaseRecord>();
    base->side = 1;
    base->depot = &depot;
    world::BaseList.push_back(std::move(base));
    world::SingleSelectedObject = Put<world::tclovek>(0, 1, 5, 2);
    Battle(true);
    Step();
    ASSERT_EQ(sounds.Names(), std::vector<std::string>{"hudba\\fight.wav"});
    Battle(false);
    Step(45);
    EXPECT_EQ(MusicState.currentClass, MusicClassOf::NearBase);
    EXPECT_EQ(sounds.plays.size(), 1u);
    Step();
    EXPECT_EQ(sounds.stoppedSoftly, std::vector<int32_t>{1});
    EXPECT_EQ(LastPlay(), "hudba\\home.wav");
}

TEST_F(MusicTest, ARequestedOneOffClassPlaysOneTrackThenTheMusicNearTheBase) {
    MusicClass = MusicClassOf::OneOff;
    sounds.lengths["hudba\\won.wav"] = 2000;
    Step();
    ASSERT_EQ(sounds.Names(), std::vector<std::string>{"hudba\\won.wav"});
    Step(10);
    EXPECT_EQ(sounds.plays.size(), 1u);
    clock.Advance(2000);
    Step();
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"hudba\\won.wav", "hudba\\home.wav"}));
    EXPECT_EQ(MusicClass, MusicClassOf::NearBase);
    EXPECT_EQ(MusicState.currentClass, MusicClassOf::NearBase);
    EXPECT_FALSE(sounds.plays.back().loop);
}

TEST_F(MusicTest, OnlyARequestedNamedClassLoops) {
    MusicClass = MusicClassOf::Named;
    Step();
    ASSERT_EQ(sounds.Names(), std::vector<std::string>{"hudba\\named.wav"});
    EXPECT_TRUE(sounds.plays[0].loop);
    MusicClass = MusicClassOf::Battle;
    Step();
    EXPECT_EQ(LastPlay(), "hudba\\fight.wav");
    EXPECT_FALSE(sounds.plays.back().loop);
}

// While a game state loads (and before the first game), or while the countdown runs, the mood's track stops with
// every sound; a track a screen named plays on.
TEST_F(MusicTest, ALoadOrTheCountdownSilencesTheMoodsTrackButNotANamedOne) {
    struct Case {
        const char* name;
        void (*silence)();
    };
    const Case cases[] = {
        {"loading", [] { world::GameStateLoading = true; }},
        {"no game yet", [] { MusicState.gameLoaded = false; }},
        {"countdown", [] { flow::MusicCountdown = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Step();
        ASSERT_EQ(MusicState.playingClass, MusicClassOf::Away);
        sounds.stopAlls = 0;
        c.silence();
        Step();
        EXPECT_EQ(sounds.stopAlls, 1);
        EXPECT_EQ(MusicState.musicId, 0);
        EXPECT_EQ(MusicState.playingClass, 0);
        EXPECT_EQ(MusicState.currentClass, 0);

        PlayMusicTrack("Briefing.wav");
        Step(3);
        EXPECT_EQ(sounds.stopAlls, 1);
        EXPECT_EQ(MusicState.playingClass, MusicClassOf::Named);
        EXPECT_NE(MusicState.musicId, 0);
        StopMusic();
        world::GameStateLoading = false;
        MusicState.gameLoaded = true;
        flow::MusicCountdown = 0;
    }
}

TEST_F(MusicTest, AStepWithinAHundredMillisecondsOfTheLastWaitsUnlessForced) {
    sounds.defaultLength = 10;
    UpdateMusic(false);
    ASSERT_EQ(sounds.plays.size(), 1u);
    clock.Advance(99);
    UpdateMusic(false);
    EXPECT_EQ(sounds.plays.size(), 1u);
    UpdateMusic(true);
    EXPECT_EQ(sounds.plays.size(), 2u);
    // The forced step counts as the last.
    clock.Advance(99);
    UpdateMusic(false);
    EXPECT_EQ(sounds.plays.size(), 2u);
    clock.Advance(1);
    UpdateMusic(false);
    EXPECT_EQ(sounds.plays.size(), 3u);
}

TEST_F(MusicTest, OutsideTheGameTheMenuTrackPlaysWhenNothingDoes) {
    GameMusicMode = false;
    MusicState.gameLoaded = false;
    sounds.lengths["hudba\\Menu.wav"] = 1000;
    Step();
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0], (fixtures::RecordingSoundCalls::Played{"hudba\\Menu.wav", false, -410, false,
                                                                      std::nullopt, 1, sounds.plays[0].start}));
    EXPECT_TRUE(IsMusicPlaying());
    Step(5);
    EXPECT_EQ(sounds.plays.size(), 1u);
    clock.Advance(1000);
    Step();
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"hudba\\Menu.wav", "hudba\\Menu.wav"}));
    EXPECT_EQ(sounds.stopAlls, 0);
}

// Stream 18 from seed 0x80000000: the generator's next seed is 0x80000000 * 134775813 + 1 = 0x80000001 (mod 2^32),
// and the draw of range n is the upper half of 0x80000001 * n: 2 for n = 4, 1 for n = 2, 0 for n = 1.
TEST_F(MusicTest, TheTrackPickCountsTheEntriesOfTheClassAndNationInTableOrder) {
    Tracks({{0, 1, "any"}, {0, 2, "calm"}, {1, 1, "am"}, {2, 1, "ar"}, {2, 1, "ar2"}, {1, 3, "far"}});
    struct Case {
        int32_t musicClass, nation;
        const char* track;
        bool draws;
    };
    const Case cases[] = {
        {1, 0, "ar", true},   // four of class 1 over all nations: k = 3, the third of them in the table
        {1, 2, "ar2", true},  // two of nation 2: k = 2
        {1, 1, "am", true},   // one of nation 1: k = 1
        {2, 1, "", false},    // none of class 2 for nation 1
        {4, 0, "", false},    // no track of the class
        {9, 0, "", false},    // a class the scripts made up
        {1, 7, "", false},    // a nation the scripts made up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.musicClass) + " " + std::to_string(c.nation));
        core::SetRandomStreamSeed(18, 0x80000000u);
        EXPECT_EQ(PickMusicTrack(c.musicClass, c.nation), c.track);
        EXPECT_EQ(core::RandomStreamSeed(18), c.draws ? 0x80000001u : 0x80000000u);
    }

    // A class without a track plays nothing and leaves the stream.
    MusicClass = MusicClassOf::OneOff;
    core::SetRandomStreamSeed(18, 0x80000000u);
    Step();
    EXPECT_TRUE(sounds.plays.empty());
    EXPECT_EQ(core::RandomStreamSeed(18), 0x80000000u);
}

TEST_F(MusicTest, TheMoodFollowsTheBattleAndTheSelectedObjectsDistanceToThePlayersDepots) {
    auto addBase = [](world::tbuilding* depot, uint8_t side) {
        auto base = std::make_unique<world::BaseRecord>();
        base->side = side;
        base->depot = depot;
        world::BaseList.push_back(std::move(base));
    };
    addBase(Put<world::tbuilding>(0, 1, 2, 2), 1);
    addBase(Put<world::tbuilding>(0, 2, 36, 3), 2);  // another side's depot next to the object counts for nothing
    world::tclovek* selected = Put<world::tclovek>(0, 1, 35, 2);

    struct Case {
        const char* name;
        bool battle;
        int32_t x;  // the selected object's column, 0 for none selected
        int16_t currentClass;
        int16_t mood;
    };
    const Case cases[] = {
        {"in battle", true, 35, 3, MusicClassOf::Battle},
        {"33 hexes from the depot", false, 35, 3, MusicClassOf::NearBase},
        {"34 hexes from the depot", false, 36, 2, MusicClassOf::Away},
        {"none selected after a battle", false, 0, 1, MusicClassOf::Away},
        {"none selected otherwise", false, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Battle(c.battle);
        selected->x = c.x;
        world::SingleSelectedObject = c.x != 0 ? selected : nullptr;
        MusicState.currentClass = c.currentClass;
        EXPECT_EQ(MusicMood(), c.mood);
    }

    // Without a mood the class stays.
    Step();
    EXPECT_EQ(MusicState.currentClass, MusicClassOf::NearBase);
}

TEST_F(MusicTest, ANamedTrackPlaysOnceUntilStoppedAndTakesTheMusicVolume) {
    PlayMusicTrack("Briefing.wav");
    ASSERT_EQ(sounds.Names(), std::vector<std::string>{"hudba\\Briefing.wav"});
    EXPECT_FALSE(sounds.plays[0].loop);
    EXPECT_EQ(MusicState.playingClass, MusicClassOf::Named);
    EXPECT_TRUE(IsMusicPlaying());
    MusicVolume = -900;
    ApplyMusicVolume();
    EXPECT_EQ(sounds.volumes, (std::vector<fixtures::RecordingSoundCalls::Setting>{{1, -900, 0}}));
    PlayMusicTrack("Other.wav");
    EXPECT_EQ(sounds.stoppedSoftly, std::vector<int32_t>{1});
    StopMusic();
    EXPECT_EQ(sounds.stoppedSoftly, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(MusicState.musicId, 0);
    EXPECT_EQ(MusicState.playingClass, 0);
    // The name waits for the next step: until then the music counts as playing.
    EXPECT_TRUE(IsMusicPlaying());
    Step();
    sounds.stoppedSoftly.clear();
    StopMusic();
    EXPECT_FALSE(IsMusicPlaying());

    // A name that is no safe data name plays nothing.
    sounds.plays.clear();
    PlayMusicTrack("..\\..\\x.wav");
    EXPECT_TRUE(sounds.plays.empty());
}

}  // namespace
}  // namespace engine
