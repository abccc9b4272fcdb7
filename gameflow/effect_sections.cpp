/*
 * Carries effect records between the drawing's hooks and the text as plain numbers, without
 * looking at their meaning. Writers fetch the saved records and print them; readers fill one
 * record at a time and hand it over at once with the load's deferred references, so records read
 * before an error have already been passed on. Four sections share the PARAMS templates and the
 * old craters use the reading one, while missiles have a nested entry of their own. Each reader
 * begins after its section's opening keyword.
 */
#include "gameflow/effect_sections.h"

#include <optional>
#include <span>
#include <vector>

#include "gameflow/flow_hooks.h"
#include "gameflow/gsformat/gs_keywords.h"

namespace flow {
namespace {

void WriteEffectValues(GsWriter& w, std::span<const int32_t> values) {
    for (int32_t v : values) w.WriteInt(v);
}

// The span's length decides how many numbers are taken, since PARAMS and DRAW lines carry no
// count; a record of another size would shift everything read after it.
void ReadEffectValues(GsReader& r, std::span<int32_t> values) {
    for (int32_t& v : values) v = r.ReadInt();
}

// A section of "PARAMS" lines of one record each, written from the records given.
template <class Record>
void WriteEffectParams(GsWriter& w, uint8_t section, uint8_t end, const std::vector<Record>& records) {
    w.WriteKeywordLine(section);
    w.Indent();
    for (const Record& record : records) {
        w.WriteKeyword(kw::PARAMS);
        WriteEffectValues(w, record);
        w.NewLine();
    }
    w.Unindent();
    w.WriteKeywordLine(end);
}

// Reads "PARAMS" lines until `end`, handing each record to `load`; more than `most` records are refused.
template <class Record, class Load>
void ReadEffectParams(GsLoadContext& c, uint8_t section, uint8_t end, const char* items, int32_t most, Load load) {
    GsReader& r = c.reader;
    int32_t count = 0;
    for (uint8_t k = GsNextItem(r, end); k != end; k = GsNextItem(r, end)) {
        if (k != kw::PARAMS) r.UnexpectedKeyword(k);
        // Counted before the values are read: with a limit of 100 the 101st line is refused, and
        // INT32_MAX leaves a section practically unlimited.
        if (++count > most) GsTooMany(r, items, section, most);
        Record record{};
        ReadEffectValues(r, record);
        load(record);
    }
}

void ReadMissileSmoke(GsReader& r, MissileRecord& missile) {
    const int32_t count = r.ReadCount(kw::SMOKE_ELEMENTS, 3);
    // Refused before the loop can index past the array. A smaller count, such as 4, fills the
    // first four triples and leaves the others as the new record had them.
    if (count > SmokeTripleCount) GsTooMany(r, "smoke triples", kw::SMOKE_ELEMENTS, SmokeTripleCount);
    for (int32_t i = 0; i < count; ++i) ReadEffectValues(r, missile.smoke[static_cast<size_t>(i)]);
}

}  // namespace

void WriteMissiles(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::MISSILES);
    w.Indent();
    for (const MissileRecord& missile : CurrentEffectStateHooks().SavedMissiles()) {
        w.WriteKeywordLine(kw::ONE_MISSILE);
        w.Indent();
        w.WriteKeyword(kw::PARAMS);
        WriteEffectValues(w, missile.params);
        w.NewLine();
        w.WriteKeyword(kw::DRAW);
        WriteEffectValues(w, missile.draw);
        w.NewLine();
        w.WriteKeyword(kw::SMOKE_ELEMENTS);
        // Every triple is written, used or not, so the count is constant; ReadMissileSmoke needs
        // it to know how many follow.
        w.WriteInt(SmokeTripleCount);
        for (const std::array<int32_t, 3>& triple : missile.smoke) WriteEffectValues(w, triple);
        w.NewLine();
        w.Unindent();
        w.WriteKeywordLine(kw::END_OF_ONE_MISSILE);
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_MISSILES);
}

void ReadMissiles(GsLoadContext& c) {
    GsReader& r = c.reader;
    EffectStateHooks& effects = CurrentEffectStateHooks();
    int32_t count = 0;
    // Filled from ONE_MISSILE to END_OF_ONE_MISSILE and empty between entries, so it also tells
    // whether an entry is open.
    std::optional<MissileRecord> missile;
    auto open = [&](uint8_t k) -> MissileRecord& {
        if (!missile) r.UnexpectedKeyword(k);
        return *missile;
    };
    for (uint8_t k = GsNextItem(r, kw::END_OF_MISSILES); k != kw::END_OF_MISSILES;
         k = GsNextItem(r, kw::END_OF_MISSILES)) {
        switch (k) {
            case kw::ONE_MISSILE:
                // An entry must be closed before the next begins, or emplace would replace the
                // unfinished one and lose it.
                if (missile) r.KeywordExpected(GsKeywordText(kw::END_OF_ONE_MISSILE));
                if (++count > MaxMissiles) GsTooMany(r, "shots", kw::MISSILES, MaxMissiles);
                missile.emplace();
                break;
            case kw::PARAMS: ReadEffectValues(r, open(k).params); break;
            case kw::DRAW: ReadEffectValues(r, open(k).draw); break;
            case kw::SMOKE_ELEMENTS: ReadMissileSmoke(r, open(k)); break;
            case kw::END_OF_ONE_MISSILE:
                // The shot is handed over only here, so its lines may come in any order; the reset
                // lets the next entry open.
                effects.LoadMissile(open(k), c.refs);
                missile.reset();
                break;
            default: r.UnexpectedKeyword(k);
        }
    }
    // The section's end leaves the loop without a look at the entry, so an unclosed one is caught
    // here.
    if (missile) r.KeywordExpected(GsKeywordText(kw::END_OF_ONE_MISSILE));
}

void WriteExplosions(GsWriteContext& c) {
    WriteEffectParams(c.writer, kw::EXPLOSIONS, kw::END_OF_EXPLOSIONS, CurrentEffectStateHooks().SavedExplosions());
}

void ReadExplosions(GsLoadContext& c) {
    EffectStateHooks& effects = CurrentEffectStateHooks();
    // Cleared before the first line is read, so even an empty section drops the explosions from
    // before the load.
    effects.ClearExplosions();
    ReadEffectParams<ExplosionRecord>(c, kw::EXPLOSIONS, kw::END_OF_EXPLOSIONS, "explosions", MaxExplosions,
                                      [&](const ExplosionRecord& e) { effects.LoadExplosion(e, c.refs); });
}

void WriteGroundSpots(GsWriteContext& c) {
    WriteEffectParams(c.writer, kw::CRATERS_NEW, kw::END_OF_CRATERS_NEW, CurrentEffectStateHooks().SavedGroundSpots());
}

void ReadGroundSpots(GsLoadContext& c) {
    EffectStateHooks& effects = CurrentEffectStateHooks();
    ReadEffectParams<GroundSpotRecord>(c, kw::CRATERS_NEW, kw::END_OF_CRATERS_NEW, "ground spots", INT32_MAX,
                                       [&](const GroundSpotRecord& s) { effects.LoadGroundSpot(s, c.refs); });
}

void ReadOldCraters(GsLoadContext& c) {
    // The lines are still parsed, four values each, to bring the reader past the section; the
    // empty callback drops them.
    ReadEffectParams<std::array<int32_t, 4>>(c, kw::CRATERS, kw::END_OF_CRATERS, "craters", INT32_MAX,
                                             [](const std::array<int32_t, 4>&) {});
}

void WriteLaserBeams(GsWriteContext& c) {
    WriteEffectParams(c.writer, kw::LASER_EFECTS, kw::END_OF_LASER_EFECTS, CurrentEffectStateHooks().SavedLaserBeams());
}

void ReadLaserBeams(GsLoadContext& c) {
    EffectStateHooks& effects = CurrentEffectStateHooks();
    effects.ClearLaserBeams();
    ReadEffectParams<LaserBeamRecord>(c, kw::LASER_EFECTS, kw::END_OF_LASER_EFECTS, "laser beams", MaxLaserBeams,
                                      [&](const LaserBeamRecord& b) { effects.LoadLaserBeam(b, c.refs); });
}

void WriteLapserEffects(GsWriteContext& c) {
    WriteEffectParams(c.writer, kw::LAPSER_EFECTS, kw::END_OF_LAPSER_EFECTS,
                      CurrentEffectStateHooks().SavedLapserEffects());
}

void ReadLapserEffects(GsLoadContext& c) {
    EffectStateHooks& effects = CurrentEffectStateHooks();
    effects.ClearLapserEffects();
    // A record names two objects by number, and these may not have been read yet, hence the
    // deferred references in the callback.
    ReadEffectParams<LapserRecord>(c, kw::LAPSER_EFECTS, kw::END_OF_LAPSER_EFECTS, "time-lapser effects",
                                   MaxLapserEffects,
                                   [&](const LapserRecord& e) { effects.LoadLapserEffect(e, c.refs); });
}

}  // namespace flow
