/*
 * Describes the state of a multiplayer game in two parallel ways, as text lines in a ring and as
 * one weighted sum, and settles a mismatch of sums by a vote. TraceTickState and StateChecksum
 * cover the same values, so a change to one belongs in the other as well, or the trace stops
 * explaining the sum. In a game tick SyncTraceStep runs first and SyncVoteStep after it. The vote
 * dumps the ring, waits, and then either clears the failure or sets the mission result.
 */
#include "gameflow/sync_trace.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/log_channels.h"
#include "core/random_streams.h"
#include "platform/wall_clock.h"
#include "script/script_game_state.h"
#include "script/values.h"
#include "simulation/command_layouts.h"
#include "simulation/command_queue.h"
#include "simulation/delayed_events.h"
#include "simulation/sync_check.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/side_options.h"

namespace flow {

SyncTraceRing SyncTrace;
bool SyncTraceDumped = false;

namespace {

// The result code of a machine the vote finds out of step: a multiplayer defeat.
constexpr int32_t OutOfStepResult = 10;

// The random streams whose states stay out of the check value and show as "+" in the trace: those the interface,
// the sounds and the shell draw from, which may stand elsewhere on another machine.
bool IsUncheckedStream(int stream) {
    switch (stream) {
        case 2:
        case 7:
        case 9:
        case 17:
        case 18:
        case 19:
        case 20: return true;
        default: return false;
    }
}

// A trace line being built: decimal numbers appended without the locale.
class TraceLine {
public:
    // A line starts with the tick on construction but reaches the ring only through Add; one that
    // is dropped without it leaves nothing behind.
    TraceLine() { Number(world::CurrentTick) << ": "; }
    TraceLine& operator<<(std::string_view text) {
        text_ += text;
        return *this;
    }
    TraceLine& operator<<(char c) {
        text_ += c;
        return *this;
    }
    TraceLine& Number(int64_t value) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        text_.append(digits, end);
        return *this;
    }
    void Add() { AddTraceLine(text_); }

private:
    std::string text_;
};

// The running sum of the check value.
class CheckSum {
public:
    void Add(int64_t value) {
        // The weight makes the order count: 5 then 7 gives 5 x 1 + 7 x 2 = 19, while 7 then 5
        // gives 17. The 21st value has weight 1 again. Adding or leaving out a value shifts the
        // weights of those after it, so all peers must run the same sequence.
        weight_ = weight_ == 20 ? 1 : weight_ + 1;
        sum_ += static_cast<uint32_t>(value) * weight_;
    }
    uint32_t Value() const { return sum_; }

private:
    uint32_t sum_ = 0;
    uint32_t weight_ = 0;
};

int32_t SkillSum(const world::tclovek& human) {
    int32_t sum = 0;
    for (const uint8_t level : human.skillLevel) sum += level;
    return sum;
}

// The object a human is inside; nil when it is outside.
const world::tmapobject* ContainerOf(const world::tclovek& human) {
    return human.container.get();
}

// The second line of a human's, vehicle's or building's trace, and the values the check takes from the activity on.
void TraceActivity(const world::tmapobject& o) {
    // At tick 105 an object with activity 0, no plan, no orders and a no-stop value of 0 gives
    // "105:  0. |0"; with activity 4 and parameters 7 and 0 it gives "105:  4.7.0 |0".
    TraceLine line;
    line << ' ';
    line.Number(o.activity) << '.';
    if (o.activity > 0) {
        line.Number(o.activityParam1) << '.';
        line.Number(o.activityParam2);
    }
    if (o.plan != 0) {
        line << " P";
        line.Number(o.plan);
    }
    if (o.plan > 0) {
        line << ' ';
        // Plan 33 is 21 in hexadecimal and comes out as " P33 +1+2". A negative plan is shown by
        // its number alone.
        for (uint32_t p = static_cast<uint32_t>(o.plan); p != 0; p >>= 4) {
            line << '+';
            line.Number(p & 15);
        }
    }
    for (const world::OrderNode* order = o.orders; order != nullptr; order = order->next) {
        line << ' ' << static_cast<char>(order->letter);
    }
    line << " |";
    line.Number(o.noStop);
    line.Add();
}

void SumActivity(CheckSum& sum, const world::tmapobject& o) {
    // The conditions match those of TraceActivity. How many values an object adds depends on its
    // state, so one order more on a machine also shifts the weights of what is summed after it.
    sum.Add(o.activity);
    if (o.activity > 0) {
        sum.Add(o.activityParam1);
        sum.Add(o.activityParam2);
    }
    if (o.plan != 0) sum.Add(o.plan);
    for (const world::OrderNode* order = o.orders; order != nullptr; order = order->next) sum.Add(order->letter);
    sum.Add(o.noStop);
}

// "side/nation; " after the kind's two values.
void TraceOwner(TraceLine& line, const world::tmapobject& o) {
    line << ") /";
    line.Number(o.side) << '/';
    line.Number(o.nation) << "; ";
}

void TracePosition(TraceLine& line, const world::tmapobject& o) {
    line << "XYS:";
    line.Number(o.x) << ',';
    line.Number(o.y) << ',';
    line.Number(o.dir);
}

void TraceObject(const world::tmapobject& o) {
    TraceLine line;
    if (const auto* human = world::As<world::tclovek>(&o)) {
        line << "Human ";
        line.Number(o.id) << " (";
        line.Number(human->humanClass) << ';';
        line.Number(SkillSum(*human));
        TraceOwner(line, o);
        // A human inside something is traced by its container in place of its position, and
        // without its state; SumObject makes the same choice.
        if (const world::tmapobject* container = ContainerOf(*human)) {
            line << "inside ";
            line.Number(container->id) << "; L";
            line.Number(o.lives);
        } else {
            TracePosition(line, o);
            line << "; L";
            line.Number(o.lives) << " z";
            line.Number(o.state);
        }
    } else if (const auto* vehicle = world::As<world::tvehicle>(&o)) {
        line << "Vehicle ";
        line.Number(o.id) << " (";
        line.Number(vehicle->fuel) << ';';
        line.Number(vehicle->weapon);
        TraceOwner(line, o);
        TracePosition(line, o);
        line << "; L";
        line.Number(o.lives) << " z";
        line.Number(o.state);
    } else if (const auto* building = world::As<world::tbuilding>(&o)) {
        line << "Building ";
        line.Number(o.id) << " (";
        line.Number(building->buildingType) << ';';
        line.Number(building->turretWeapon);
        TraceOwner(line, o);
        TracePosition(line, o);
        line << " L";
        line.Number(o.lives) << " z";
        line.Number(o.state);
    } else if (world::As<world::tcrate>(&o) != nullptr) {
        line << "Crates ";
        line.Number(o.id) << "; XY:";
        line.Number(o.x) << ',';
        line.Number(o.y);
        line.Add();
        return;
    } else {
        // For an object of another kind the line begun above is dropped, so nothing goes into the
        // ring; SumObject passes over it too.
        return;
    }
    line.Add();
    TraceActivity(o);
}

void SumObject(CheckSum& sum, const world::tmapobject& o) {
    if (const auto* human = world::As<world::tclovek>(&o)) {
        // The leading 1 marks the kind; vehicles, buildings and crates lead with 2, 3 and 4, so a
        // change of kind alone shows in the sum.
        for (const int64_t v : {int64_t{1}, int64_t{o.id}, int64_t{human->humanClass}, int64_t{SkillSum(*human)},
                                int64_t{o.side}, int64_t{o.nation}}) {
            sum.Add(v);
        }
        if (const world::tmapobject* container = ContainerOf(*human)) {
            sum.Add(container->id);
            sum.Add(o.lives);
        } else {
            for (const int64_t v : {int64_t{o.x}, int64_t{o.y}, int64_t{o.dir}, int64_t{o.lives}, int64_t{o.state}}) {
                sum.Add(v);
            }
        }
        SumActivity(sum, o);
        return;
    }
    int64_t kind = 0, first = 0, second = 0;
    if (const auto* vehicle = world::As<world::tvehicle>(&o)) {
        kind = 2;
        first = vehicle->fuel;
        second = vehicle->weapon;
    } else if (const auto* building = world::As<world::tbuilding>(&o)) {
        kind = 3;
        first = building->buildingType;
        second = building->turretWeapon;
    } else if (world::As<world::tcrate>(&o) != nullptr) {
        for (const int64_t v : {int64_t{4}, int64_t{o.id}, int64_t{o.x}, int64_t{o.y}}) sum.Add(v);
        return;
    } else {
        return;
    }
    for (const int64_t v : {kind, int64_t{o.id}, first, second, int64_t{o.side}, int64_t{o.nation}, int64_t{o.x},
                            int64_t{o.y}, int64_t{o.dir}, int64_t{o.lives}, int64_t{o.state}}) {
        sum.Add(v);
    }
    SumActivity(sum, o);
}

// The sides in play, in order.
template <class F>
void ForEachSideInPlay(F&& f) {
    // Side 0 is never visited. The fixed order from 1 to 8 matters to the check value, whose
    // weights depend on it.
    for (int32_t side = 1; side <= 8; ++side) {
        if (world::SideActive[side] != 0) f(side);
    }
}

std::string TwoDigits(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The value that player p sent for the failed tick, or none when p is not active or sent none.
bool SentValue(const sim::SyncCheckRecord& record, int32_t p, uint32_t& value) {
    if (!world::PlayerTable.players[p].active) return false;
    if (record.received[static_cast<size_t>(p)] == 0) return false;
    value = record.values[static_cast<size_t>(p)];
    return true;
}

}  // namespace

void AddTraceLine(std::string_view text) {
    SyncTrace.lines[static_cast<size_t>(SyncTrace.next)].assign(text);
    SyncTrace.next = (SyncTrace.next + 1) % SyncTraceSize;
}

// A tick takes three lines, plus two for each placed human, vehicle or building and one for each
// placed crate. With 50 of the former and 10 crates that is 113 lines, so the ring holds about 88
// ticks.
void TraceTickState() {
    {
        TraceLine line;
        line << "Rand";
        for (int stream = 1; stream <= core::RandomStreamCount; ++stream) {
            if (IsUncheckedStream(stream)) {
                line << " +";
            } else {
                line << ' ';
                line.Number(static_cast<int32_t>(core::RandomStreamSeed(stream)));
            }
        }
        line.Add();
    }
    {
        TraceLine line;
        line << "Searchcredits ";
        line.Number(sim::PathSearchBudget) << ", first ";
        line.Number(sim::WorldPassStart) << ",  specs ";
        line.Number(world::MapMarkerList.count) << ",  bases ";
        line.Number(static_cast<int64_t>(world::BaseList.size()));
        line.Add();
    }
    {
        TraceLine line;
        line << "LS ";
        ForEachSideInPlay([&](int32_t side) { line.Number(side); });
        const auto flags = [&](std::string_view name, const world::SideArray<uint8_t>& option) {
            line << name;
            ForEachSideInPlay([&](int32_t side) { line << (option[side] != 0 ? '+' : '-'); });
        };
        flags(" HF ", world::SideHoldMode);
        flags(" RW ", world::SideWoundedRetreat);
        flags(" RN ", world::SideNonSoldierRetreat);
        flags(" RV ", world::SideVehicleRetreat);
        line.Add();
    }
    for (const world::tmapobject& o : world::TableObjects()) {
        if (o.placed) TraceObject(o);
    }
}

uint32_t StateChecksum() {
    CheckSum sum;
    for (int stream = 1; stream <= core::RandomStreamCount; ++stream) {
        if (!IsUncheckedStream(stream)) sum.Add(core::RandomStreamSeed(stream));
    }
    sum.Add(sim::PathSearchBudget);
    sum.Add(sim::WorldPassStart);
    sum.Add(world::MapMarkerList.count);
    sum.Add(static_cast<int64_t>(world::BaseList.size()));
    // The checks at ticks 5, 25, 45, 65 and 85 go without the side values; the one at 105 is the
    // first to include them.
    if (world::CurrentTick > SyncSideValuesAfter) {
        ForEachSideInPlay([&](int32_t side) { sum.Add(side); });
        const auto option = [&](const world::SideArray<uint8_t>& values, int64_t on, int64_t off) {
            // With sides 1 and 3 in play and hold mode on for side 3 only, the first call adds 13
            // and then 7.
            ForEachSideInPlay([&](int32_t side) { sum.Add(values[side] != 0 ? on : off); });
        };
        option(world::SideHoldMode, 7, 13);
        option(world::SideWoundedRetreat, 5, 3);
        option(world::SideNonSoldierRetreat, 17, 23);
        option(world::SideVehicleRetreat, 19, 1);
    }
    for (const world::tmapobject& o : world::TableObjects()) {
        if (o.placed) SumObject(sum, o);
    }
    return sum.Value();
}

int32_t LocalPlayerNumber() {
    return core::LogPlayerNumber.load();
}

void PostSyncCheck() {
    sim::ParsedCommand command;
    command.tick = world::CurrentTick;
    command.mode = '>';
    command.letter = sim::SyncCheckLetter;
    command.params = {world::CurrentTick, LocalPlayerNumber(), static_cast<int32_t>(StateChecksum()), 0};
    sim::PostCommand(sim::FormatCommandText(command));
}

void SyncTraceStep() {
    if (!world::MultiplayerGame) return;
    // The trace runs at every tick, not just the checked ones, so that the lines also cover the
    // ticks between two checks.
    if (world::CurrentTick % SyncCheckPeriod == SyncCheckPhase) PostSyncCheck();
    TraceTickState();
}

void DumpSyncTrace() {
    const std::string dashes(68, '-');
    const platform::WallTime now = platform::LocalWallTime();
    const std::string stamp = std::to_string(now.year) + "-" + TwoDigits(now.month) + "-" + TwoDigits(now.day) + " " +
                              TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
    core::WriteLog(core::LogZorl, "");
    core::WriteLog(core::LogZorl, "");
    core::WriteLog(core::LogZorl, dashes);
    core::WriteLog(core::LogZorl, "DUMPED: " + stamp);
    core::WriteLog(core::LogZorl, dashes);
    core::WriteLog(core::LogZorl, "");
    for (int32_t i = 0; i < SyncTraceSize; ++i) {
        // Starting at next gives the oldest line first when the ring has gone round. If it has
        // not, the slots from next on are still empty and are skipped, so the output begins with
        // slot 0.
        std::string& slot = SyncTrace.lines[static_cast<size_t>((SyncTrace.next + i) % SyncTraceSize)];
        if (slot.empty()) continue;
        core::WriteLog(core::LogZorl, slot);
        std::string().swap(slot);
    }
    core::WriteLog(core::LogZorl, dashes);
    core::WriteLog(core::LogZorl, "");
    core::WriteLog(core::LogZorl, "", true);
    SyncTrace.next = 0;
    SyncTraceDumped = true;
}

void SyncVoteStep() {
    if (!world::MultiplayerGame || sim::SyncFailure == nullptr) return;
    // The dump comes before the wait below: the trace goes on during those ticks and could push
    // the lines around the failure out of the ring.
    if (!SyncTraceDumped) DumpSyncTrace();
    const sim::SyncCheckRecord& record = *sim::SyncFailure;
    // A failure at tick 205 is judged from tick 306 on. The wide type keeps the subtraction from
    // overflowing.
    if (static_cast<int64_t>(world::CurrentTick) - record.tick <= SyncVoteDelay) return;

    const int32_t count = std::clamp(world::PlayerTable.count, 0, world::MaxPlayers);
    bool found = false;
    uint32_t winner = 0;
    int32_t winnerHolders = 0;
    for (int32_t p = 0; p < count; ++p) {
        uint32_t value = 0;
        if (!SentValue(record, p, value)) continue;
        int32_t holders = 0;
        for (int32_t q = 0; q < count; ++q) {
            uint32_t other = 0;
            if (SentValue(record, q, other) && other == value) ++holders;
        }
        // The count includes the player itself, so a sent value has at least one holder. In a tie
        // the value met first stays: when two players differ, the one with the lower number wins.
        // Scanning in player order brings machines with the same record to the same winner.
        if (holders > winnerHolders) {
            found = true;
            winner = value;
            winnerHolders = holders;
        }
    }
    const int32_t local = LocalPlayerNumber();
    uint32_t localValue = 0;
    // The range test must come first, as SentValue indexes by the number. A local player outside
    // the table, or one whose value is not there, cannot win and takes the defeat below.
    const bool localSent = local >= 0 && local < count && SentValue(record, local, localValue);
    if (found && localSent && localValue == winner) {
        // Clearing both lets a later mismatch be dumped and voted on anew.
        sim::SyncFailure = nullptr;
        SyncTraceDumped = false;
        return;
    }
    zorl::tvar& result = zorl::ScriptGameState.missionResult;
    // SyncFailure stays set on this path, so a later call comes here again; starting from an empty
    // list each time keeps the result at two elements.
    zorl::set_var_empty_list(result);
    zorl::ListNode* cursor = nullptr;
    zorl::list_append_int(result, cursor, OutOfStepResult);
    zorl::ScopedVar text;
    zorl::set_var_string(text.v, zorl::empty_str_rec());
    zorl::list_append_var(result, cursor, text.v);
}

// Swapping with fresh strings gives the memory of the slots back as well. A failure held in
// sim::SyncFailure is not touched here.
void ResetSyncTrace() {
    for (std::string& line : SyncTrace.lines) std::string().swap(line);
    SyncTrace.next = 0;
    SyncTraceDumped = false;
}

}  // namespace flow
