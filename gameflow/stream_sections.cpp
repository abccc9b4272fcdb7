/*
 * Turns three groups of live state into keyword text and back: the waiting delayed effects, the
 * random streams with the wind, and the statistics of the sides. Writer and reader of a section
 * share one order of values, so a change in one needs the same change in the other. A writer puts
 * out both the opening and the end keyword; the reader starts after the opening one and stops at
 * the end one. Readers store straight into the simulation and world state, and leave in the load
 * context what is settled later: object references and seeds.
 */
#include "gameflow/stream_sections.h"

#include <memory>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "simulation/delayed_events.h"
#include "world/object_records.h"
#include "world/stats_history.h"

namespace flow {
namespace {

constexpr int32_t MicrologicValues = 2;
constexpr int32_t StatsLayout = 10;
constexpr int32_t OldStatsLayoutA = 14;
constexpr int32_t OldStatsLayoutB = 17;
constexpr int32_t LongestStatsRun = 32767;
constexpr int32_t StatsSides = 9;

using StatsValues = std::array<int16_t, 9>;

// The order here is the order of the numbers in a "LINE". SampleOf undoes it index by index, so a
// value moved here must move there too.
StatsValues ValuesOf(const world::StatsSample& s) {
    return {s.humans,           s.vehicles, s.buildings, s.humanStrength, s.vehicleStrength,
            s.buildingStrength, s.cans,     s.oil,       s.aldurium};
}

world::StatsSample SampleOf(const StatsValues& v) {
    world::StatsSample s;
    s.humans = v[0], s.vehicles = v[1], s.buildings = v[2];
    s.humanStrength = v[3], s.vehicleStrength = v[4], s.buildingStrength = v[5];
    s.cans = v[6], s.oil = v[7], s.aldurium = v[8];
    return s;
}

// A missing event vector and an empty one count alike, so a sample saved with an empty vector
// comes back with none.
bool HasStatsEvents(const world::StatsSample& s) {
    return s.events && !s.events->empty();
}

void WriteStatsRun(GsWriter& w, int32_t run) {
    w.WriteKeyword(kw::COPY);
    w.WriteInt(run);
    w.NewLine();
}

void WriteStatsSample(GsWriter& w, const world::StatsSample& s) {
    const StatsValues values = ValuesOf(s);
    if (values == StatsValues{} && !HasStatsEvents(s)) {
        w.WriteKeywordLine(kw::LINES);
        return;
    }
    w.WriteKeyword(kw::LINE);
    for (int16_t v : values) w.WriteInt(v);
    const int32_t events = s.events ? static_cast<int32_t>(s.events->size()) : 0;
    w.WriteInt(events);
    w.NewLine();
    if (events == 0) return;
    w.Indent();
    for (const world::StatsEvent& e : *s.events) {
        w.WriteInt(e.kind);
        w.WriteInt(e.value);
    }
    w.NewLine();
    w.Unindent();
}

// Holds repeats back until a differing sample, a full run or the end of the list forces them out.
// Samples A A A B give A, "COPY 2", then B. The first sample has nothing before it and is never
// counted as a repeat, so the reader has something to copy.
void WriteSideStats(GsWriter& w, const world::StatsList& list) {
    int32_t run = 0;
    const world::StatsSample* before = nullptr;
    for (const world::StatsSample& s : list) {
        // Events on the earlier sample do not matter: a copy takes the nine values only, so a
        // plain repeat of it still fits.
        if (before != nullptr && !HasStatsEvents(s) && ValuesOf(s) == ValuesOf(*before)) {
            if (++run == LongestStatsRun) {
                WriteStatsRun(w, run);
                run = 0;
            }
        } else {
            // The waiting run must go out before the new sample, because a "COPY" refers to the
            // sample read last.
            if (run > 0) WriteStatsRun(w, run);
            run = 0;
            WriteStatsSample(w, s);
        }
        before = &s;
    }
    if (run > 0) WriteStatsRun(w, run);
}

// Where one side's samples go: the side's list, made on the first sample when it is missing (a side without samples
// keeps no list it did not have), or nowhere for the older layouts.
class StatsTarget {
public:
    // Clearing here makes a load replace the side's statistics instead of adding to them. A second
    // "SIDE" for the same side drops what the first one gave.
    explicit StatsTarget(std::unique_ptr<world::StatsList>* slot) : slot_(slot) {
        if (slot_ != nullptr && *slot_) (*slot_)->clear();
    }
    bool Kept() const { return slot_ != nullptr; }
    // Empty and List dereference the slot, so they may be called only when Kept is true.
    bool Empty() const { return !*slot_ || (*slot_)->empty(); }
    world::StatsList& List() {
        if (!*slot_) *slot_ = std::make_unique<world::StatsList>();
        return **slot_;
    }

private:
    std::unique_ptr<world::StatsList>* slot_;
};

// One side's samples, until the next "SIDE" or the section's end (returned). `layout` values per "LINE"; only
// StatsLayout keeps what it reads.
uint8_t ReadSideStats(GsReader& r, StatsTarget& target, int32_t layout) {
    // The keyword that ends the loop is already consumed, so the caller must go on with the
    // returned one.
    for (;;) {
        const uint8_t k = GsNextItem(r, kw::END_OF_DEBRIEFING);
        switch (k) {
            case kw::SIDE:
            case kw::END_OF_DEBRIEFING: return k;
            case kw::LINES:
                if (target.Kept()) target.List().emplace_back();
                break;
            case kw::COPY: {
                // Read before the test for a dropped layout, so that the count is consumed either
                // way and the next item starts at a keyword.
                const int32_t count = GsCheckRange(r, r.ReadInt(), 0, LongestStatsRun, kw::COPY);
                if (!target.Kept()) break;
                if (target.Empty()) r.UnexpectedKeyword(k);
                world::StatsList& list = target.List();
                const StatsValues values = ValuesOf(list.back());
                for (int32_t i = 0; i < count; ++i) list.push_back(SampleOf(values));
                break;
            }
            case kw::LINE: {
                if (!target.Kept()) {
                    // Consumes 14 or 17 numbers and no event count; the older layouts are read as
                    // having none.
                    for (int32_t i = 0; i < layout; ++i) r.ReadInt();
                    break;
                }
                StatsValues values{};
                for (int16_t& v : values) v = static_cast<int16_t>(r.ReadInt());
                const int32_t events = r.ReadCount(kw::LINE, 2);
                world::StatsSample& s = target.List().emplace_back(SampleOf(values));
                if (events > 0) {
                    s.events = std::make_unique<std::vector<world::StatsEvent>>();
                    s.events->reserve(static_cast<size_t>(events));
                    for (int32_t i = 0; i < events; ++i) {
                        const uint8_t kind = static_cast<uint8_t>(r.ReadInt());
                        const uint8_t value = static_cast<uint8_t>(r.ReadInt());
                        s.events->push_back({kind, value});
                    }
                }
                break;
            }
            default: r.UnexpectedKeyword(k);
        }
    }
}

}  // namespace

// The list can be followed in one direction only, newest first, so the effects are gathered and
// then written backwards. With nothing waiting, not even the opening keyword appears.
void WriteDelayedEvents(GsWriteContext& c) {
    std::vector<const sim::DelayedEvent*> oldestFirst;
    for (const sim::DelayedEvent* e = sim::DelayedEventList.get(); e != nullptr; e = e->next.get()) {
        oldestFirst.push_back(e);
    }
    if (oldestFirst.empty()) return;
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::ATTACKS);
    w.Indent();
    for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
        const sim::DelayedEvent& e = **it;
        const world::tmapobject* source = e.source.get();
        w.WriteKeyword(kw::ATTACK);
        w.WriteInt(e.due);
        w.WriteInt(e.kind);
        w.WriteInt(source != nullptr ? source->id : 0);
        for (int32_t d : e.damage) w.WriteInt(d);
        w.WriteInt(e.x);
        w.WriteInt(e.y);
        w.WriteInt(e.spread);
        w.WriteInt(e.sourceId);
        w.WriteInt(e.sourceSide);
        w.NewLine();
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_ATTACKS);
}

void ReadDelayedEvents(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = GsNextItem(r, kw::END_OF_ATTACKS); k != kw::END_OF_ATTACKS;
         k = GsNextItem(r, kw::END_OF_ATTACKS)) {
        if (k != kw::ATTACK) r.UnexpectedKeyword(k);
        // Each number gets its own statement because C++ does not fix the order in which call
        // arguments are evaluated; reads placed inside the call could be swapped.
        const int32_t due = r.ReadInt();
        const uint8_t kind = static_cast<uint8_t>(r.ReadInt());
        const int32_t source = r.ReadInt();
        std::array<int32_t, 3> damage{};
        for (int32_t& d : damage) d = r.ReadInt();
        const int32_t x = r.ReadInt();
        const int32_t y = r.ReadInt();
        const uint8_t spread = static_cast<uint8_t>(r.ReadInt());
        const int32_t sourceId = r.ReadInt();
        const int32_t sourceSide = r.ReadInt();
        // The source starts as null, and the next line registers the address of the event's own
        // link, to be filled later from the object number.
        sim::DelayedEvent* e = sim::AddDelayedEvent(due, kind, nullptr, damage, x, y, spread, sourceId, sourceSide);
        c.refs.Add(source, &e->source);
    }
}

void WriteRandoms(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::RANDOMS);
    w.Indent();
    w.WriteKeyword(kw::MICROLOGIC);
    w.WriteInt(MicrologicValues);
    w.WriteInt(sim::PathSearchBudget);
    w.WriteInt(sim::WorldPassStart);
    w.NewLine();
    // Must come before the loop, so that the seed written for the selected stream is the running
    // generator's present state and not an older one.
    core::SaveRandomStream();
    for (int stream = 1; stream <= core::RandomStreamCount; ++stream) {
        w.WriteKeyword(kw::RANDOM_SEED);
        w.WriteInt(stream);
        // A state of 4294967295 is written as -1, and the cast back in ReadRandoms restores the
        // same 32 bits.
        w.WriteInt(static_cast<int32_t>(core::RandomStreamSeed(stream)));
        w.NewLine();
    }
    const WindRecord wind = CurrentWindHooks().GetWind();
    w.WriteKeyword(kw::WIND_TIME);
    for (int32_t t : wind.time) w.WriteInt(t);
    w.NewLine();
    w.WriteKeyword(kw::WIND_STRENGTH);
    for (double s : wind.strength) w.WriteReal(s);
    w.NewLine();
    w.WriteKeyword(kw::WIND_SCATTER);
    w.WriteReal(wind.scatter);
    w.NewLine();
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_RANDOMS);
}

void ReadRandoms(GsLoadContext& c) {
    GsReader& r = c.reader;
    WindHooks& windHooks = CurrentWindHooks();
    for (uint8_t k = GsNextItem(r, kw::END_OF_RANDOMS); k != kw::END_OF_RANDOMS;
         k = GsNextItem(r, kw::END_OF_RANDOMS)) {
        switch (k) {
            case kw::MICROLOGIC: {
                const int32_t count = r.ReadCount(kw::MICROLOGIC, 1);
                for (int32_t i = 0; i < count; ++i) {
                    const int32_t value = r.ReadInt();
                    if (i == 0) sim::PathSearchBudget = value;
                    if (i == 1) sim::WorldPassStart = value;
                }
                break;
            }
            case kw::RANDOM_SEED: {
                const int32_t stream = GsCheckNumber(r, r.ReadInt(), 1, core::RandomStreamCount, kw::RANDOM_SEED);
                core::SetRandomStreamSeed(stream, static_cast<uint32_t>(r.ReadInt()));
                break;
            }
            case kw::WIND_TIME: {
                // Fetching the whole record, changing one part and setting it again keeps the
                // other parts, so the three wind items may come in any order.
                WindRecord wind = windHooks.GetWind();
                for (int32_t& t : wind.time) t = r.ReadInt();
                windHooks.SetWind(wind);
                break;
            }
            case kw::WIND_STRENGTH: {
                for (size_t i = 0; i < LoadedWindStrength.size(); ++i) r.ReadReal();
                WindRecord wind = windHooks.GetWind();
                wind.strength = LoadedWindStrength;
                windHooks.SetWind(wind);
                break;
            }
            case kw::WIND_SCATTER: {
                r.ReadReal();
                WindRecord wind = windHooks.GetWind();
                wind.scatter = LoadedWindScatter;
                windHooks.SetWind(wind);
                break;
            }
            default: r.UnexpectedKeyword(k);
        }
    }
    // Comes after the loop, when the seeds are in place; done earlier, the generator would run on
    // with a state from before them.
    core::LoadRandomStream();
    std::array<uint32_t, core::RandomStreamCount> seeds{};
    for (int stream = 1; stream <= core::RandomStreamCount; ++stream)
        seeds[stream - 1] = core::RandomStreamSeed(stream);
    c.randomSeeds = seeds;
}

void WriteDebriefing(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::DEBRIEFING);
    w.Indent();
    for (int32_t side = 0; side < StatsSides; ++side) {
        w.WriteKeyword(kw::SIDE);
        w.WriteInt(side);
        w.WriteInt(StatsLayout);
        w.NewLine();
        w.Indent();
        if (const world::StatsList* list = world::StatsHistory[static_cast<size_t>(side)].get())
            WriteSideStats(w, *list);
        w.Unindent();
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_DEBRIEFING);
}

void ReadDebriefing(GsLoadContext& c) {
    GsReader& r = c.reader;
    // Called once only: each further keyword comes back from ReadSideStats. Another GsNextItem in
    // the loop would skip a "SIDE" or run past the end.
    uint8_t k = GsNextItem(r, kw::END_OF_DEBRIEFING);
    while (k != kw::END_OF_DEBRIEFING) {
        if (k != kw::SIDE) r.UnexpectedKeyword(k);
        const int32_t side = GsCheckNumber(r, r.ReadInt(), 0, StatsSides - 1, kw::SIDE);
        const int32_t layout = r.ReadInt();
        if (layout != StatsLayout && layout != OldStatsLayoutA && layout != OldStatsLayoutB) {
            r.Fatal("Load debriefing error.");
        }
        // A null slot marks a side whose samples are read and dropped; the history of that side is
        // then left as it was.
        StatsTarget target(layout == StatsLayout ? &world::StatsHistory[static_cast<size_t>(side)] : nullptr);
        k = ReadSideStats(r, target, layout);
    }
}

}  // namespace flow
