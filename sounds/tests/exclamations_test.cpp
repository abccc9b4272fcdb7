// The units' voice exclamations: what each event says and for whom, when nothing is said, who speaks in which voice
// and file, the variants, the line and its subtitle, and that the game's random streams never move for them.
#include "sounds/exclamations.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/console_output.h"
#include "core/data_setup.h"
#include "core/random_streams.h"
#include "engine/dialog_cells.h"
#include "engine/exclamation_switches.h"
#include "platform/scoped_hook.h"
#include "script/script_game_state.h"
#include "simulation/damage.h"
#include "sounds/tests/sounds_fixture.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_display_names.h"
#include "world/rules_effects.h"

namespace engine {
namespace {

// The next draw of range `range` from the machine-local stream is `value`, found by trying seeds from 1; the seed.
uint32_t SeedNextDraw(int32_t range, int32_t value) {
    // The search ends only when a seed gives the value, so the value must be one that the range
    // can yield.
    for (uint32_t seed = 1;; ++seed) {
        core::SeedMachineLocalRandom(seed);
        if (core::MachineLocalRandom(range) == value) {
            // The trial draw has moved the stream on, so the seed is set again to make that value
            // the next one.
            core::SeedMachineLocalRandom(seed);
            return seed;
        }
    }
}

// How many draws of range 100 (0 to 2) were taken since the stream was seeded with `seed`: the next two draws are
// found among the stream's first values.
int32_t DrawsTakenSince(uint32_t seed) {
    // These two draws move the stream themselves, and the seed is set anew below. The function can
    // therefore be asked once after an action, and leaves the stream four draws past the seed.
    const int32_t next[2] = {core::MachineLocalRandom(100), core::MachineLocalRandom(100)};
    core::SeedMachineLocalRandom(seed);
    int32_t values[4];
    for (int32_t& v : values) v = core::MachineLocalRandom(100);
    // After one draw, for instance, the next two equal values[1] and values[2]. A pair is compared
    // because a single number can easily repeat. Four values allow for 0 to 2 draws taken; with no
    // match the result is -1, which no expected count equals.
    for (int32_t taken = 0; taken < 3; ++taken)
        if (values[taken] == next[0] && values[taken + 1] == next[1]) return taken;
    return -1;
}

// A pair of a variant: voice, redirection.
struct Pair {
    uint8_t voice;
    // Signed, so that a test can give a link below 1. 0 means no redirection.
    int8_t link;
};

// Sets up a world in which the soldier #7 of the player's side may speak: tick 100, all
// exclamations defined, and no sound files held, so that a line shows up as a timed id in the
// recorder. A test then changes the one thing it is about. The switches and dialog variables are
// global, so TearDown puts them back for the next test.
class ExclamationsTest : public GameSoundsTest {
protected:
    void SetUp() override {
        GameSoundsTest::SetUp();
        // Well past the first ticks of a game, in which nobody speaks.
        world::CurrentTick = 100;
        world::PlayerSide = 1;
        // The classes that the firing rows use. Class 2 alone gets type 2, and the others share
        // type 1.
        for (int32_t c : {1, 2, 5, 8, 9}) world::DefHuman.humanClass[static_cast<size_t>(c)].classType = c == 2 ? 2 : 1;
        // Two types next to each other for the quiet rows: a human of type 6 speaks, one of type 7
        // does not.
        world::DefHuman.humanClass[12].classType = 6;
        world::DefHuman.humanClass[13].classType = 7;
        // Voices 1 and 3 share the name "man", so their files are the same although their numbers
        // differ. 101 is the voice that speaks only when forced.
        world::VoiceItems[1] = {1, "man"};
        world::VoiceItems[2] = {2, "woman"};
        world::VoiceItems[3] = {3, "man"};
        world::VoiceItems[4] = {101, "quiet"};
        world::VoiceItems[5] = {2, "second"};  // a number given twice: the first name counts
        world::VoiceItems[6] = {11, "ivan"};
        world::VoiceCount = 6;
        // Every number the table of events gives says itself in voices 1, 2, 3 and 101.
        // Every exclamation the events give is said in voices 1, 2, 3 and 101; the first is "SE".
        for (int32_t n = 1; n <= 53; ++n)
            Define(n, n == 1 ? "SE" : "X" + std::to_string(n % 10), {{{1, 0}, {2, 0}, {3, 0}, {101, 0}}});
        world::ExclamationCount = 53;
        human = Soldier(7, 1);
        sounds.defaultLength = 5000;
        core::SeedMachineLocalRandom(1);
    }
    void TearDown() override {
        zorl::ScriptGameState.stopTalking = zorl::ScriptGameState.inGameVideo = false;
        ExclamationsOff = VideoExclamations = false;
        sim::VoicePriorityCall = false;
        DialogSoundId = -1;
        DialogSpeaker = 0;
        DialogText.clear();
        DialogSubtitleShown = false;
        MarkedDialogSpeaker = 0;
        // The test of the language folders changes this suffix, and the other tests expect paths
        // that begin with "Dialogs\".
        core::SetVideoFolderSuffix("\\");
        core::ResetRandomStreams();
        GameSoundsTest::TearDown();
    }

    // Exclamation n with its name and variants (each a list of pairs); no flags.
    static void Define(int32_t n, const std::string& code, const std::vector<std::vector<Pair>>& variants) {
        world::ExclamationRecord& e = world::Exclamations[static_cast<size_t>(n)];
        // Clears the flags too, so `enemy`, `display` and `log` must be set after Define and not
        // before it.
        e = {};
        e.code = code;
        e.groupCount = static_cast<uint8_t>(variants.size());
        // The record's count takes the full number of variants, but at most three are stored. The
        // pairs are not limited here, so the caller keeps each list within the length of a row.
        for (size_t v = 0; v < variants.size() && v < 3; ++v)
            for (size_t p = 0; p < variants[v].size(); ++p)
                e.items[v][p] = world::ExclamationItem{variants[v][p].voice, variants[v][p].link};
    }

    // A soldier (class 1, voice 1, nation 1) of the side in slot `number`, its screen at (250, 130).
    static world::tclovek* Soldier(int32_t number, int32_t side) {
        // The soldier is put on hex (2, 2), while the screen place is set by hand below. That
        // place decides where an enemy's line is heard: (250, 130) becomes (25, 13).
        world::tclovek* h = Put<world::tclovek>(number, side, 2, 2);
        h->humanClass = 1;
        h->voice = 1;
        h->nation = 1;
        h->name = "Brown";
        h->screenX = 250;
        h->screenY = 130;
        return h;
    }

    static void Order(world::tmapobject& object, char letter) {
        world::AddOrder(object, false)->letter = static_cast<uint8_t>(letter);
    }

public:
    // The tables' cases reach the recording sound calls.
    using GameSoundsTest::sounds;
    world::tclovek* human = nullptr;
};

// ---- What an event says

struct ChoiceRow {
    const char* name;
    std::function<world::tmapobject*(world::tclovek&)> make;  // the object of the event, from the soldier #7
    int32_t category;
    // What the code means depends on the category: code 3 is a finished job in category 2 and a
    // hit in category 7.
    int32_t code;
    int32_t letter;
    // Whether the event is raised as forced. The choice can differ from it both ways: an attack
    // order raised unforced is said forced, and code 34 raised forced is not.
    bool forced;
    int32_t tick;
    int32_t draw;     // the next draw's value, -1 for none prepared
    int32_t range;    // of that draw
    int32_t number;   // the exclamation said, 0 none
    int32_t speaker;  // its speaker's number, 0 the object itself
    bool saysForced;  // whether it is said forced
    // -1 leaves the count unchecked, for the row whose draw has the range 3 and so can't be
    // compared with draws of range 100.
    int32_t draws;    // the draws of range 100 taken
};

world::tmapobject* Self(world::tclovek& h) {
    return &h;
}
std::function<world::tmapobject*(world::tclovek&)> WithLives(int32_t lives) {
    // Captured by value, because the parameter is gone by the time a row calls the function. The
    // other makers do the same.
    return [lives](world::tclovek& h) {
        h.lives = lives;
        return &h;
    };
}
std::function<world::tmapobject*(world::tclovek&)> WithOrders(std::string letters, int32_t lives = 1000) {
    return [letters, lives](world::tclovek& h) {
        // One order per letter, in the order of the string: "&M" attacks first and then moves, and
        // counts as attacking.
        for (char c : letters) world::AddOrder(h, false)->letter = static_cast<uint8_t>(c);
        // Set even when the row doesn't mention lives: the default of 1000 keeps the soldier above
        // the limit of 250, so that the orders alone decide.
        h.lives = lives;
        return &h;
    };
}
std::function<world::tmapobject*(world::tclovek&)> OfClass(int32_t humanClass) {
    return [humanClass](world::tclovek& h) {
        h.humanClass = static_cast<uint8_t>(humanClass);
        return &h;
    };
}
// A vehicle #20 with a control kind, the soldier as its driver or operator (or neither).
std::function<world::tmapobject*(world::tclovek&)> Vehicle(uint8_t control, bool driver, bool remote) {
    return [=](world::tclovek& h) -> world::tmapobject* {
        auto* v = world::NewNumberedRecord<world::tvehicle>(20);
        v->lives = 1000;
        // As the rows show, 1 speaks through the driver, 2 through the remote operator, and 3
        // through nobody, even with both set.
        v->control = control;
        if (driver) v->driver = &h;
        if (remote) v->remoteOperator = &h;
        return v;
    };
}
world::tmapobject* InVehicle(world::tclovek& h) {
    auto* v = world::NewNumberedRecord<world::tvehicle>(20);
    // The event is still about the soldier, not the vehicle. His container alone changes what he
    // says, from exclamation 1 to 3.
    h.container = v;
    return &h;
}
world::tmapobject* InBuilding(world::tclovek& h) {
    auto* b = world::NewNumberedRecord<world::tbuilding>(21);
    // As with the vehicle, the soldier is the object, and his container turns the exclamation into
    // 5.
    h.container = b;
    return &h;
}
// A building #21 with the soldier and two more humans (#8, #9) inside, the soldier second.
world::tmapobject* OccupiedBuilding(world::tclovek& h) {
    auto* b = world::NewNumberedRecord<world::tbuilding>(21);
    b->lives = 1000;
    // Occupants are counted from 1, so a draw of 1 out of 3 picks slot 2, the soldier. Had the
    // draw been used as the slot itself, #8 would speak.
    b->occupantCount = 3;
    b->occupants[1] = world::NewNumberedRecord<world::tclovek>(8);
    b->occupants[2] = &h;
    b->occupants[3] = world::NewNumberedRecord<world::tclovek>(9);
    return b;
}
world::tmapobject* EmptyBuilding(world::tclovek&) {
    auto* b = world::NewNumberedRecord<world::tbuilding>(21);
    b->lives = 1000;
    return b;
}

// The soldier's number is 7: the chatter's periods are reached at these ticks.
constexpr int32_t N = 7;

TEST_F(ExclamationsTest, EachEventSaysItsExclamation) {
    const auto V = Vehicle;
    // Several rows come in pairs on both sides of a limit. A human is free with more than 250
    // lives and no sleep: 251 speaks, 250 does not. A draw speaks when it is below its limit: 29
    // of 30 for a finished job, 49 of 50 for the chatter, 1 of 2 for code 34. If a limit changes
    // in the code, both rows of its pair have to move with it.
    const ChoiceRow rows[] = {
        // Category 0: selected.
        {"a soldier with no orders", Self, 0, 0, 0, false, 100, -1, 0, 1, 0, false, 0},
        {"in a vehicle", InVehicle, 0, 0, 0, false, 100, -1, 0, 3, 0, false, 0},
        {"in a building", InBuilding, 0, 0, 0, false, 100, -1, 0, 5, 0, false, 0},
        {"attacking: A", WithOrders("A"), 0, 0, 0, false, 100, -1, 0, 2, 0, false, 0},
        {"attacking: %", WithOrders("%"), 0, 0, 0, false, 100, -1, 0, 2, 0, false, 0},
        {"attacking: &", WithOrders("&M"), 0, 0, 0, false, 100, -1, 0, 2, 0, false, 0},
        {"attacking: |", WithOrders("|"), 0, 0, 0, false, 100, -1, 0, 2, 0, false, 0},
        {"moving", WithOrders("M"), 0, 0, 0, false, 100, -1, 0, 1, 0, false, 0},
        {"250 lives: not free", WithLives(250), 0, 0, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"251 lives: free", WithLives(251), 0, 0, 0, false, 100, -1, 0, 1, 0, false, 0},
        {"asleep: not free",
         [](world::tclovek& h) {
             // The soldier is otherwise the one of the first row, who speaks, so the sleep alone
             // silences him.
             h.sleepTicks = 5;
             return &h;
         },
         0, 0, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"a remote vehicle: its operator", V(2, false, true), 0, 0, 0, false, 100, -1, 0, 4, N, false, 0},
        {"a remote vehicle without operator", V(2, true, false), 0, 0, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"a driven vehicle: its driver", V(1, true, false), 0, 0, 0, false, 100, -1, 0, 3, N, false, 0},
        {"a manual vehicle without driver", V(1, false, true), 0, 0, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"a computer vehicle", V(3, true, true), 0, 0, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"a building: the occupant drawn", OccupiedBuilding, 0, 0, 0, false, 100, 1, 3, 5, N, false, -1},
        {"an empty building", EmptyBuilding, 0, 0, 0, false, 100, -1, 0, 0, 0, false, 0},
        // Category 1: ordered, by the order letter.
        {"*", Self, 1, 1, '*', false, 100, -1, 0, 9, 0, true, 0},
        {"A", Self, 1, 1, 'A', false, 100, -1, 0, 9, 0, true, 0},
        {"p", Self, 1, 1, 'p', false, 100, -1, 0, 9, 0, true, 0},
        {"|", Self, 1, 1, '|', false, 100, -1, 0, 9, 0, true, 0},
        {"B", Self, 1, 1, 'B', false, 100, -1, 0, 10, 0, false, 0},
        {"M", Self, 1, 1, 'M', false, 100, -1, 0, 7, 0, false, 0},
        {"a", Self, 1, 1, 'a', false, 100, -1, 0, 7, 0, false, 0},
        {"T", Self, 1, 1, 'T', false, 100, -1, 0, 13, 0, false, 0},
        {"i", Self, 1, 1, 'i', false, 100, -1, 0, 12, 0, false, 0},
        {"l", Self, 1, 1, 'l', false, 100, -1, 0, 11, 0, false, 0},
        {"another letter", Self, 1, 1, 'x', false, 100, -1, 0, 6, 0, false, 0},
        {"one order, not free", WithOrders("M", 100), 1, 1, 'M', false, 100, -1, 0, 7, 0, false, 0},
        {"two orders", WithOrders("MM"), 1, 1, 'M', false, 100, -1, 0, 0, 0, false, 0},
        {"two orders, code 2", WithOrders("MM"), 1, 2, 'M', false, 100, -1, 0, 7, 0, false, 0},
        {"no orders, not free", WithLives(100), 1, 1, 'M', false, 100, -1, 0, 0, 0, false, 0},
        {"dead, code 2", WithLives(0), 1, 2, 'M', false, 100, -1, 0, 0, 0, false, 0},
        // Category 2: work and events.
        {"job done, a draw of 29", Self, 2, 3, 0, false, 100, 29, 100, 16, 0, false, 1},
        {"job done, a draw of 30", Self, 2, 3, 0, false, 100, 30, 100, 0, 0, false, 1},
        {"job done with orders: no draw", WithOrders("M"), 2, 3, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"code 4", Self, 2, 4, 0, false, 100, -1, 0, 24, 0, true, 0},
        {"code 5", Self, 2, 5, 0, false, 100, -1, 0, 26, 0, true, 0},
        {"code 6", Self, 2, 6, 0, false, 100, -1, 0, 25, 0, true, 0},
        {"code 7", Self, 2, 7, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"code 8", Self, 2, 8, 0, false, 100, -1, 0, 28, 0, true, 0},
        {"code 9", Self, 2, 9, 0, false, 100, -1, 0, 27, 0, true, 0},
        {"code 10", Self, 2, 10, 0, false, 100, -1, 0, 20, 0, true, 0},
        {"code 11", Self, 2, 11, 0, false, 100, -1, 0, 20, 0, true, 0},
        {"code 12", Self, 2, 12, 0, false, 100, -1, 0, 23, 0, true, 0},
        {"code 13", Self, 2, 13, 0, false, 100, -1, 0, 21, 0, true, 0},
        {"code 14", Self, 2, 14, 0, false, 100, -1, 0, 22, 0, true, 0},
        {"code 14, not free", WithLives(250), 2, 14, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"code 15", Self, 2, 15, 0, false, 100, -1, 0, 18, 0, false, 0},
        {"code 16, a draw of 29", Self, 2, 16, 0, false, 100, 29, 100, 17, 0, false, 1},
        {"code 16, a draw of 30", Self, 2, 16, 0, false, 100, 30, 100, 0, 0, false, 1},
        // Category 3: a group order.
        {"group order", Self, 3, 0, 0, false, 100, -1, 0, 8, 0, false, 0},
        {"group order, not free", WithLives(200), 3, 0, 0, false, 100, -1, 0, 0, 0, false, 0},
        // Category 4: firing, by class.
        {"class 1", OfClass(1), 4, 0, 0, false, 100, -1, 0, 30, 0, true, 0},
        {"class 5", OfClass(5), 4, 0, 0, false, 100, -1, 0, 31, 0, true, 0},
        {"class 8", OfClass(8), 4, 0, 0, false, 100, -1, 0, 33, 0, true, 0},
        {"class 9", OfClass(9), 4, 0, 0, false, 100, -1, 0, 32, 0, true, 0},
        {"class 2", OfClass(2), 4, 0, 0, false, 100, -1, 0, 29, 0, true, 0},
        {"a vehicle firing", V(1, true, false), 4, 0, 0, false, 100, -1, 0, 0, 0, false, 0},
        // Category 5: a level gained.
        {"skill 1", Self, 5, 20, 0, false, 100, -1, 0, 44, 0, true, 0},
        {"skill 2", Self, 5, 21, 0, false, 100, -1, 0, 46, 0, true, 0},
        {"skill 3", Self, 5, 22, 0, false, 100, -1, 0, 45, 0, true, 0},
        {"skill 4", Self, 5, 23, 0, false, 100, -1, 0, 47, 0, true, 0},
        {"skill code 24", Self, 5, 24, 0, false, 100, -1, 0, 0, 0, false, 0},
        // Category 6: discoveries.
        {"code 24", Self, 6, 24, 0, false, 100, -1, 0, 41, 0, true, 0},
        {"code 25", Self, 6, 25, 0, false, 100, -1, 0, 40, 0, true, 0},
        {"code 26", Self, 6, 26, 0, false, 100, -1, 0, 39, 0, true, 0},
        {"code 27", Self, 6, 27, 0, false, 100, -1, 0, 43, 0, true, 0},
        {"code 28", Self, 6, 28, 0, false, 100, -1, 0, 42, 0, true, 0},
        // Category 7: hits.
        {"hit code 3", Self, 7, 3, 0, false, 100, -1, 0, 34, 0, true, 0},
        {"hit code 3, not free, forced", WithLives(100), 7, 3, 0, true, 100, -1, 0, 34, 0, true, 0},
        {"hit code 3, not free", WithLives(100), 7, 3, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"hit code 17", Self, 7, 17, 0, false, 100, -1, 0, 35, 0, true, 0},
        {"hit code 18, not free, forced", WithLives(100), 7, 18, 0, true, 100, -1, 0, 36, 0, true, 0},
        {"hit code 19", Self, 7, 19, 0, false, 100, -1, 0, 37, 0, true, 0},
        {"a vehicle hit, code 17", V(1, true, false), 7, 17, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"a vehicle hit, code 3", V(1, true, false), 7, 3, 0, false, 100, -1, 0, 34, 0, true, 0},
        // Category 8: chatter on the ticks when (tick + number) mod 30 = 0.
        {"chatter, a draw of 49", Self, 8, 0, 0, false, 30 - N, 49, 100, 15, 0, false, 1},
        {"chatter, a draw of 50", Self, 8, 0, 0, false, 30 - N, 50, 100, 0, 0, false, 1},
        {"chatter at mod 1: no draw", Self, 8, 0, 0, false, 31 - N, 0, 100, 0, 0, false, 0},
        {"chatter, dead", WithLives(0), 8, 0, 0, false, 30 - N, 0, 100, 0, 0, false, 0},
        // Category 9: timed calls, 34 x the number.
        {"code 29 forced: no draw", Self, 9, 29, 0, true, 100, -1, 0, 48, 0, true, 0},
        {"code 29, a draw of 9", Self, 9, 29, 0, false, 35 * 7 - 34 * N, 9, 100, 48, 0, true, 1},
        {"code 29, a draw of 10", Self, 9, 29, 0, false, 35 * 7 - 34 * N, 10, 100, 0, 0, false, 1},
        {"code 29 off its period", Self, 9, 29, 0, false, 35 * 7 - 34 * N + 1, 0, 100, 0, 0, false, 0},
        {"code 30", Self, 9, 30, 0, false, 100, -1, 0, 49, 0, true, 0},
        {"code 31, a draw of 39", Self, 9, 31, 0, false, 140 - N, 39, 100, 50, 0, true, 1},
        {"code 31, a draw of 40", Self, 9, 31, 0, false, 140 - N, 40, 100, 0, 0, false, 1},
        {"code 32, a draw of 39", Self, 9, 32, 0, false, 350 - 34 * N, 39, 100, 51, 0, true, 1},
        {"code 33 forced", Self, 9, 33, 0, true, 101, -1, 0, 52, 0, true, 0},
        {"code 33, a draw of 39", Self, 9, 33, 0, false, 350 - 34 * N, 39, 100, 52, 0, true, 1},
        {"code 34, a draw of 1", Self, 9, 34, 0, false, 525 - 34 * N, 1, 100, 38, 0, false, 1},
        {"code 34, a draw of 2", Self, 9, 34, 0, false, 525 - 34 * N, 2, 100, 0, 0, false, 1},
        {"code 34 forced", Self, 9, 34, 0, true, 101, -1, 0, 38, 0, false, 0},
        {"code 35", Self, 9, 35, 0, false, 100, -1, 0, 53, 0, true, 0},
        {"code 36", Self, 9, 36, 0, false, 100, -1, 0, 0, 0, false, 0},
        {"code 35, not free", WithLives(250), 9, 35, 0, false, 100, -1, 0, 0, 0, false, 0},
        // Any other category.
        {"category 10", Self, 10, 0, 0, false, 100, -1, 0, 0, 0, false, 0},
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the objects of the previous row, so that #7, #20 and #21 can be made again. The
        // soldier that SetUp stored in `human` belongs to the old state and is not used in this
        // test.
        world::ResetWorldState();
        world::PlayerSide = 1;
        // The ticks are worked back from the soldier's number. The chatter row has 30 - 7 = 23,
        // and 23 + 7 = 30. For most timed calls 34 * 7 = 238 is added: tick 7 gives 245, tick 112
        // gives 350 and tick 287 gives 525. Code 31 adds the plain number: 133 + 7 = 140.
        world::CurrentTick = row.tick;
        world::tclovek* soldier = Soldier(N, 1);
        world::tmapobject* object = row.make(*soldier);
        // Rows without a prepared value get a fixed seed. Its draws don't matter, as long as the
        // count of draws starts from a known place.
        const uint32_t seed = row.draw >= 0 ? SeedNextDraw(row.range, row.draw) : 5;
        // Needed for the fixed seed; after a search it sets the same seed once more.
        core::SeedMachineLocalRandom(seed);
        const std::optional<ExclamationChoice> choice =
            ChooseExclamation(row.category, *object, row.code, row.letter, row.forced);
        if (row.number == 0) {
            EXPECT_EQ(choice, std::nullopt);
        } else {
            // An assertion and not an expectation, as the lines below read the optional.
            ASSERT_TRUE(choice.has_value());
            EXPECT_EQ(choice->number, row.number);
            // Compares the object itself, looked up by its number in the world's table, so an
            // event of a vehicle or building must name the human inside it or at its controls.
            EXPECT_EQ(choice->speaker, row.speaker == 0 ? object : world::ObjectAt(row.speaker));
            EXPECT_EQ(choice->forced, row.saysForced);
        }
        // Makes sure that the draw is taken after the other conditions. "Chatter, dead" prepares a
        // 0, which would speak, and expects no draw at all.
        if (row.draws >= 0) {
            EXPECT_EQ(DrawsTakenSince(seed), row.draws);
        }
    }
}

// ---- When nothing is said

struct QuietRow {
    const char* name;
    // Gets the fixture as well as the soldier, because some rows need a sound of the recorder to
    // be playing.
    std::function<void(ExclamationsTest&, world::tclovek&)> set;
    bool speaks;
};

TEST_F(ExclamationsTest, NothingIsSaidWhileTheGameKeepsTheUnitsQuiet) {
    using T = ExclamationsTest;
    const QuietRow rows[] = {
        {"as it is", [](T&, world::tclovek&) {}, true},
        {"tick 9", [](T&, world::tclovek&) { world::CurrentTick = 9; }, false},
        {"tick 10", [](T&, world::tclovek&) { world::CurrentTick = 10; }, true},
        {"loading", [](T&, world::tclovek&) { world::GameStateLoading = true; }, false},
        {"creating an object", [](T&, world::tclovek&) { world::CreatingObject = true; }, false},
        {"creating, with the damage's priority call",
         [](T&, world::tclovek&) { world::CreatingObject = sim::VoicePriorityCall = true; }, true},
        {"exclamations off", [](T&, world::tclovek&) { ExclamationsOff = true; }, false},
        {"stop_talking, video exclamations off", [](T&, world::tclovek&) { zorl::ScriptGameState.stopTalking = true; },
         false},
        {"stop_talking, video exclamations on: the line itself keeps quiet",
         [](T&, world::tclovek&) { zorl::ScriptGameState.stopTalking = VideoExclamations = true; }, false},
        {"ingame_video, video exclamations off", [](T&, world::tclovek&) { zorl::ScriptGameState.inGameVideo = true; },
         false},
        {"ingame_video, video exclamations on",
         [](T&, world::tclovek&) { zorl::ScriptGameState.inGameVideo = VideoExclamations = true; }, true},
        {"the marked speaker talking",
         [](T& t, world::tclovek&) {
             // A second human whose slot holds a sound of the recorder counts as talking. The next
             // row has the same speaker marked but no sound in the slot, and the soldier may
             // speak.
             world::tclovek* other = Soldier(9, 1);
             other->sounds[world::SoundSlot::Engine] = t.sounds.AddTimedId(5000);
             MarkedDialogSpeaker = 9;
         },
         false},
        {"the marked speaker silent",
         [](T&, world::tclovek&) {
             Soldier(9, 1);
             MarkedDialogSpeaker = 9;
         },
         true},
        {"class type 7", [](T&, world::tclovek& h) { h.humanClass = 13; }, false},
        {"class type 6", [](T&, world::tclovek& h) { h.humanClass = 12; }, true},
        {"its own line playing",
         [](T& t, world::tclovek& h) { h.sounds[world::SoundSlot::Engine] = t.sounds.AddTimedId(5000); }, false},
    };
    // The rows share one world and the soldier from SetUp, so each switch that a row may turn is
    // put back by hand here. A new row that touches something else needs its reset added.
    for (const QuietRow& row : rows) {
        SCOPED_TRACE(row.name);
        world::CurrentTick = 100;
        world::GameStateLoading = world::CreatingObject = sim::VoicePriorityCall = false;
        ExclamationsOff = VideoExclamations = false;
        zorl::ScriptGameState.stopTalking = zorl::ScriptGameState.inGameVideo = false;
        MarkedDialogSpeaker = 0;
        // #9 is made by the rows of the marked speaker, and its number must be free before the
        // next of them makes it again.
        if (world::tmapobject* other = world::ObjectAt(9)) world::ReleaseObjectRecord(other);
        human->humanClass = 1;
        // -1 is the slot without a sound. It clears the line that the previous row left playing,
        // which would keep the soldier quiet.
        human->sounds.fill(-1);
        sounds.plays.clear();
        sounds.timedIds.clear();
        row.set(*this, *human);
        // Counted after the row's setup, since that may add a timed id of its own that isn't
        // speech.
        const size_t timedBefore = sounds.timedIds.size();
        SayExclamation(0, human, 0, 0, false);
        // A line with its file is recorded as a play, one without it as a timed id, so either
        // counts as speech.
        const bool spoke = !sounds.plays.empty() || sounds.timedIds.size() > timedBefore;
        EXPECT_EQ(spoke, row.speaks);
    }
    // Emptied first, so that the check for no object sees nothing from the last row.
    sounds.plays.clear();
    sounds.timedIds.clear();
    SayExclamation(0, nullptr, 0, 0, false);
    EXPECT_TRUE(sounds.plays.empty() && sounds.timedIds.empty());
}

TEST_F(ExclamationsTest, TheChatterSpeaksOverTheUnitsOwnLineAndStopsIt) {
    // 23 + 7 = 30, a tick at which the soldier's chatter is due.
    world::CurrentTick = 30 - N;
    const int32_t line = sounds.AddTimedId(5000);
    human->sounds[world::SoundSlot::Engine] = line;
    // The chatter needs a draw below 50, and 0 makes it certain.
    SeedNextDraw(100, 0);
    SayExclamation(8, human, 0, 0, false);
    EXPECT_EQ(sounds.stoppedAtOnce, std::vector<int32_t>{line});
    // The first id is the line started by the test, the second the chatter, which now holds the
    // slot.
    ASSERT_EQ(sounds.timedIds.size(), 2u);
    EXPECT_EQ(human->sounds[world::SoundSlot::Engine], sounds.timedIds[1].first);
    // Any other category keeps quiet over it.
    human->sounds[world::SoundSlot::Engine] = sounds.AddTimedId(5000);
    SayExclamation(0, human, 0, 0, false);
    // The third id is the one added just above, so the call itself added none.
    EXPECT_EQ(sounds.timedIds.size(), 3u);
}

// ---- Who speaks

TEST_F(ExclamationsTest, AVehicleSpeaksThroughItsDriverElseItsOperator) {
    // The recorder plays the files listed here; a line whose file is not listed becomes a timed id
    // instead.
    sounds.held = {"Dialogs\\AM\\Exclamations\\SE-man-1.wav", "Dialogs\\RU\\Exclamations\\SE-woman-1.wav"};
    auto* vehicle = Put<world::tvehicle>(20, 1, 3, 3);
    world::tclovek* operatorHuman = Soldier(8, 1);
    // Another nation and voice than the driver's, so that the file's name tells which of the two
    // spoke.
    operatorHuman->nation = 3;
    operatorHuman->voice = 2;
    vehicle->remoteOperator = operatorHuman;
    PlayExclamation(1, vehicle, false);
    ASSERT_EQ(sounds.Names(), std::vector<std::string>{"Dialogs\\RU\\Exclamations\\SE-woman-1.wav"});
    // The sound belongs to the human who speaks, and the slot of the vehicle stays empty.
    EXPECT_EQ(operatorHuman->sounds[world::SoundSlot::Engine], sounds.plays[0].id);
    EXPECT_EQ(vehicle->sounds[world::SoundSlot::Engine], -1);

    // The operator is still set, so this shows that the driver comes first.
    vehicle->driver = human;
    PlayExclamation(1, vehicle, false);
    ASSERT_EQ(sounds.plays.size(), 2u);
    EXPECT_EQ(sounds.plays[1].name, "Dialogs\\AM\\Exclamations\\SE-man-1.wav");
    EXPECT_EQ(human->sounds[world::SoundSlot::Engine], sounds.plays[1].id);

    // A vehicle with neither, a building and a crate say nothing.
    vehicle->driver = nullptr;
    vehicle->remoteOperator = nullptr;
    PlayExclamation(1, vehicle, false);
    PlayExclamation(1, Put<world::tbuilding>(21, 1, 4, 4), false);
    PlayExclamation(1, nullptr, false);
    EXPECT_EQ(sounds.plays.size(), 2u);
    // Not even a silent line without its file was started.
    EXPECT_TRUE(sounds.timedIds.empty());
}

TEST_F(ExclamationsTest, TheQuietVoiceSpeaksOnlyWhenForced) {
    sounds.held = {"Dialogs\\AM\\Exclamations\\SE-quiet-1.wav"};
    human->voice = 101;
    PlayExclamation(1, human, false);
    EXPECT_TRUE(sounds.plays.empty());
    PlayExclamation(1, human, true);
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"Dialogs\\AM\\Exclamations\\SE-quiet-1.wav"});
}

TEST_F(ExclamationsTest, OtherSidesAreHeardOnlyForAnEnemyExclamationAndAtTheirPlace) {
    sounds.held = {"Dialogs\\AM\\Exclamations\\SE-man-1.wav", "Dialogs\\AM\\Exclamations\\HT-man-1.wav"};
    Define(4, "HT", {{{1, 0}}});
    // Set after Define, which clears the flags.
    world::Exclamations[4].enemy = true;
    // A redirection to the enemy exclamation is heard as that one.
    Define(5, "RE", {{{1, 4}}});
    human->side = 2;
    // Being forced does not make another side's ordinary exclamation heard.
    PlayExclamation(1, human, true);
    EXPECT_TRUE(sounds.plays.empty());
    PlayExclamation(4, human, false);
    // Exclamation 5 has no enemy flag of its own. Its pair for voice 1 leads to 4, and both the
    // name and the flag are taken from there.
    PlayExclamation(5, human, false);
    ASSERT_EQ(sounds.plays.size(), 2u);
    for (const auto& p : sounds.plays) {
        EXPECT_EQ(p.name, "Dialogs\\AM\\Exclamations\\HT-man-1.wav");
        // The soldier's screen place (250, 130) divided by 10.
        EXPECT_EQ(p.position, std::make_pair(25, 13));
        EXPECT_EQ(p.volume, -520);
    }
    // Nature is never the player's side.
    world::PlayerSide = 0;
    human->side = 0;
    PlayExclamation(1, human, false);
    EXPECT_EQ(sounds.plays.size(), 2u);
    // The player's own side: not positioned, at the speech volume.
    world::PlayerSide = human->side = 1;
    PlayExclamation(1, human, false);
    ASSERT_EQ(sounds.plays.size(), 3u);
    EXPECT_EQ(sounds.plays[2].position, std::nullopt);
    EXPECT_EQ(sounds.plays[2].volume, -130);
    EXPECT_FALSE(sounds.plays[2].loop);
}

TEST_F(ExclamationsTest, ADisplayExclamationBecomesTheSubtitleUnlessALineIsCurrent) {
    world::Exclamations[1].display = true;
    // The key is "EX_" and the file's name without its ending. The remark in brackets is cut from
    // the subtitle together with one of its spaces, which leaves "Yes sir".
    world::ExclamationTexts = {{"EX_SE-man-1", {u"Yes (quietly) sir"}}};
    // Any number but 0 would do; the new subtitle has to clear it.
    MarkedDialogSpeaker = 3;
    PlayExclamation(1, human, false);
    // No file is held, so the subtitle appears for a line that has only its time.
    ASSERT_EQ(sounds.timedIds.size(), 1u);
    EXPECT_EQ(DialogSoundId, sounds.timedIds[0].first);
    EXPECT_EQ(DialogSpeaker, N);
    EXPECT_EQ(DialogText, u"Yes sir");
    EXPECT_FALSE(DialogSubtitleShown);
    EXPECT_EQ(MarkedDialogSpeaker, 0);

    // While that line is current the next one is only heard.
    DialogSubtitleShown = true;
    const int32_t current = DialogSoundId;
    world::tclovek* other = Soldier(8, 1);
    PlayExclamation(1, other, false);
    EXPECT_EQ(DialogSoundId, current);
    EXPECT_EQ(DialogSpeaker, N);
    EXPECT_TRUE(DialogSubtitleShown);
    // The other soldier's line runs in his own slot all the same.
    EXPECT_EQ(other->sounds[world::SoundSlot::Engine], sounds.timedIds.back().first);
}

TEST_F(ExclamationsTest, ALogExclamationWritesTheSpeakersNameAndItsText) {
    std::vector<std::string> lines;
    // The hook writes to `lines` by reference. It is declared later and so ends first, and can't
    // be called with the list already gone.
    platform::ScopedHook console(core::SetConsoleOutputHook, [&lines](const std::string& l) { lines.push_back(l); });
    world::ExclamationTexts = {{"EX_LG-man-1", {u"Built it."}}, {"EX_SE-man-1", {u"Ready."}}};  // sorted
    Define(2, "LG", {{{1, 0}}});
    Define(3, "NT", {{{1, 0}}});
    for (int32_t n : {2, 3}) world::Exclamations[static_cast<size_t>(n)].log = true;
    PlayExclamation(1, human, false);  // a text, no LOG
    PlayExclamation(3, human, false);  // LOG, no text
    EXPECT_TRUE(lines.empty());
    PlayExclamation(2, human, false);
    // Exactly one line: neither the text without the flag nor the flag without a text wrote
    // anything.
    EXPECT_EQ(lines, std::vector<std::string>{"Brown: Built it."});
}

// ---- Variants and files

TEST_F(ExclamationsTest, TheVariantFollowsTheDraw) {
    // With two variants the first takes the draws 0 to 66 and the second 67 to 99. With three the
    // limits are 50 and 83, so the shares are 50, 33 and 17 of 100. A single variant needs no
    // draw, and counts of 0 or 4 give no variant and take none.
    const struct {
        int32_t count;
        int32_t draw;  // -1: no draw is taken
        int32_t variant;
    } cases[] = {
        {1, -1, 1}, {2, 66, 1}, {2, 67, 2}, {3, 49, 1}, {3, 50, 2}, {3, 82, 2}, {3, 83, 3}, {0, -1, 0}, {4, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " variants, draw " + std::to_string(c.draw));
        world::Exclamations[9].groupCount = static_cast<uint8_t>(c.count);
        // Where no draw is expected, the 0 is just a way to get a known seed to count from.
        const uint32_t seed = SeedNextDraw(100, c.draw < 0 ? 0 : c.draw);
        EXPECT_EQ(PickExclamationVariant(9), c.variant);
        EXPECT_EQ(DrawsTakenSince(seed), c.draw < 0 ? 0 : 1);
    }
    // Numbers outside the table, below it and above, give no variant.
    EXPECT_EQ(PickExclamationVariant(0), 0);
    EXPECT_EQ(PickExclamationVariant(61), 0);
}

TEST_F(ExclamationsTest, TheFileNameComesFromTheVoicesPairAndOneRedirection) {
    // Lowered from 53, so that the link to 7 below points outside the table.
    world::ExclamationCount = 6;
    Define(1, "SE", {{{1, 0}, {2, 0}}, {{1, 0}, {2, 0}}});
    // Position 2 redirects to 3, position 3 to 4 (which redirects again), 4 out of the table, 5 back below 1.
    Define(2, "RD", {{{1, 0}, {2, 3}, {3, 4}, {11, 7}, {101, -1}}});
    // Neither pair names the speaker's voice 2, yet the redirection works. In the target the pair
    // at the same position counts, here the second, and the file still takes the name of the
    // speaker's own voice, "woman".
    Define(3, "TH", {{{5, 0}, {6, 0}}, {{5, 0}, {6, 0}}});
    Define(4, "FO", {{{5, 0}, {6, 0}, {7, 5}}});
    Define(5, "NV", {});
    Define(6, "TV", {{{1, 0}, {2, 5}}});
    const struct {
        const char* name;
        int32_t number;
        int32_t voice;
        int32_t draw;  // the first draw of range 100
        // The number beside the name says how far the search came. A link outside the table leaves
        // the exclamation asked for, 2; a link that reached another one gives that one's number
        // even when no file results, as with 4 and 5.
        ExclamationFile file;
    } cases[] = {
        {"a direct pair", 1, 1, 10, {"SE-man-1", 1}},
        {"a direct pair, the second variant", 1, 2, 90, {"SE-woman-2", 1}},
        {"one redirection: the other's name and variant", 2, 2, 90, {"TH-woman-2", 3}},
        {"a redirection that redirects again", 2, 3, 0, {"", 4}},
        {"a redirection outside the table", 2, 11, 0, {"", 2}},
        {"a redirection below 1", 2, 101, 0, {"", 2}},
        {"a redirection to an exclamation without variants", 6, 2, 0, {"", 5}},
        {"a voice without a pair", 1, 3, 0, {"", 1}},
        {"a voice without a name", 1, 7, 0, {"", 1}},
        {"an exclamation without variants", 5, 1, 0, {"", 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exclamation 2 has a single variant and takes no draw, so after its redirection the
        // prepared 90 goes to exclamation 3 and picks its second variant.
        SeedNextDraw(100, c.draw);
        EXPECT_EQ(ExclamationFileName(c.number, c.voice), c.file);
    }
    // Voice 2 was also listed as "second" in SetUp, and that later entry is passed over.
    EXPECT_EQ(VoiceName(2), "woman");
    EXPECT_EQ(VoiceName(3), "man");
    EXPECT_EQ(VoiceName(0), "");
}

TEST_F(ExclamationsTest, TheLineLiesInTheNationsFolderOfTheLanguage) {
    // The suffix follows "Dialogs" directly and brings its own backslash, giving "Dialogs.GER\".
    core::SetVideoFolderSuffix(".GER\\");
    // Nations 1 and 2 share the folder AM and 3 has RU. The other numbers go to Nature, where
    // there is no folder Exclamations in between.
    const struct {
        int32_t nation;
        const char* file;
    } cases[] = {
        {1, "Dialogs.GER\\AM\\Exclamations\\SE-man-1.wav"}, {2, "Dialogs.GER\\AM\\Exclamations\\SE-man-1.wav"},
        {3, "Dialogs.GER\\RU\\Exclamations\\SE-man-1.wav"}, {0, "Dialogs.GER\\Nature\\SE-man-1.wav"},
        {4, "Dialogs.GER\\Nature\\SE-man-1.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nation);
        // Just the expected path is held. Any other path would end as a timed id and leave the
        // list of names empty.
        sounds.held = {c.file};
        sounds.plays.clear();
        human->nation = static_cast<uint8_t>(c.nation);
        human->sounds.fill(-1);
        PlayExclamation(1, human, false);
        EXPECT_EQ(sounds.Names(), std::vector<std::string>{c.file});
    }
}

TEST_F(ExclamationsTest, ALineWithoutItsFileHoldsTheSlotForTheTextsTime) {
    // The length matters, not the words: twenty characters hold the slot for 2400, and an empty
    // text, further down, for 1000.
    const std::u16string text = u"abcdefghij abcdefghi";
    ASSERT_EQ(text.size(), 20u);
    for (const char* file : {"SE-man-1", "?"}) {
        SCOPED_TRACE(file);
        sounds.timedIds.clear();
        // A file called "?" is held on purpose. The name "?" must still be treated as a line
        // without a file, so nothing is played.
        sounds.held = {"Dialogs\\AM\\Exclamations\\?.wav"};
        PlayExclamationSound(*human, file, text, false);
        ASSERT_EQ(sounds.timedIds.size(), 1u);
        EXPECT_EQ(sounds.timedIds[0].second, 2400);
        EXPECT_EQ(human->sounds[world::SoundSlot::Engine], sounds.timedIds[0].first);
        EXPECT_TRUE(sounds.plays.empty());
    }
    // The line still playing stops at once first.
    sounds.stoppedAtOnce.clear();
    // Read before the call, which replaces the id in the slot.
    const int32_t previous = human->sounds[world::SoundSlot::Engine];
    PlayExclamationSound(*human, "SE-man-1", u"", false);
    EXPECT_EQ(sounds.stoppedAtOnce, std::vector<int32_t>{previous});
    EXPECT_EQ(sounds.timedIds.back().second, 1000);
    // stop_talking and a speaker that is no human: nothing.
    zorl::ScriptGameState.stopTalking = true;
    PlayExclamationSound(*human, "SE-man-1", text, true);
    zorl::ScriptGameState.stopTalking = false;
    // Called directly, this method does not look for a driver as PlayExclamation does; the speaker
    // itself must be a human.
    PlayExclamationSound(*Put<world::tvehicle>(20, 1, 3, 3), "SE-man-1", text, true);
    // One id from the last round of the loop and one from the empty text; the two calls above
    // added none.
    EXPECT_EQ(sounds.timedIds.size(), 2u);
    EXPECT_EQ(DialogSoundId, -1);
}

// ---- The game's streams

TEST_F(ExclamationsTest, TheGamesStreamsKeepTheirSeedsOverAThousandExclamations) {
    // These four are the ones that the loop reaches through selecting, the building, a finished
    // job and the chatter. They get several variants, so that saying them takes a draw; with one
    // variant the test would prove less.
    Define(1, "SE", {{{1, 0}}, {{1, 0}}, {{1, 0}}});
    Define(5, "SB", {{{1, 0}}, {{1, 0}}});
    Define(16, "DN", {{{1, 0}}, {{1, 0}}});
    Define(15, "CH", {{{1, 0}}, {{1, 0}}, {{1, 0}}});
    auto* building = Put<world::tbuilding>(21, 1, 4, 4);
    // Two occupants, so that selecting the building has to draw between them.
    building->occupantCount = 2;
    building->occupants[1] = human;
    building->occupants[2] = Soldier(8, 1);
    core::SeedRandomStreams(4711);
    std::vector<uint32_t> seeds;
    // Read after the seeding and before the first exclamation. Streams are numbered from 1, so
    // stream s is kept at index s - 1.
    for (int stream = 1; stream <= core::RandomStreamCount; ++stream) seeds.push_back(core::RandomStreamSeed(stream));

    size_t said = 0;
    for (int32_t i = 0; i < 1000; ++i) {
        // The tick moves on with each round, so that the chatter and the timed calls reach the
        // ticks at which they draw.
        world::CurrentTick = 100 + i;
        // Both possible speakers are freed, as a line still in the slot would keep them quiet in
        // the next round.
        human->sounds.fill(-1);
        building->occupants[2]->sounds.fill(-1);
        // The rounds go through the categories 0, 2, 8 and 9 in turn, each 250 times.
        const int32_t category = i % 4 == 0 ? 0 : i % 4 == 1 ? 2 : i % 4 == 2 ? 8 : 9;
        // Rounds divisible by 8 are also divisible by 4, so the building is used with category 0,
        // in every second of its rounds.
        world::tmapobject* object = i % 8 == 0 ? static_cast<world::tmapobject*>(building) : human;
        SayExclamation(category, object, category == 2 ? 3 : 34, 0, false);
        // No file is held, so each line adds one timed id, and the list is never emptied: its size
        // is the number said so far.
        said = sounds.timedIds.size();
    }
    // The 250 selections speak without fail, so a higher count shows that events depending on a
    // draw spoke too.
    EXPECT_GT(said, 250u);
    for (int stream = 1; stream <= core::RandomStreamCount; ++stream)
        EXPECT_EQ(core::RandomStreamSeed(stream), seeds[static_cast<size_t>(stream - 1)]) << "stream " << stream;
}

}  // namespace
}  // namespace engine
