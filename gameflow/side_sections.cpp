/*
 * Saves and restores the per-side world tables as keyword sections of the game-state text. A
 * writer puts the table bounds on a PARAMS line, then the full table, then lines under keywords of
 * their own. Its reader takes keywords in a loop up to the section's end word and stores straight
 * into the world tables. The bounds come from the file, so a smaller table can be read, and cells
 * the file does not mention keep their value. Values carry no labels, so a writer and its reader
 * must change together.
 */
#include "gameflow/side_sections.h"

#include "gameflow/gsformat/gs_keywords.h"
#include "world/game_state.h"

namespace flow {
namespace {

// The highest side index, not a count: sides 0 to 8 make nine columns, so the loops run with <=.
constexpr int32_t SideTablesTop = 8;

// The highest side a table of the file covers: refused above the sides there are.
int32_t ReadSideTablesTop(GsReader& r, uint8_t section, uint8_t keyword) {
    // A value of 5 means six columns, 0 to 5. The range check after the upper limit also covers
    // negative numbers.
    const int32_t sides = r.ReadInt();
    if (sides > SideTablesTop) GsTooMany(r, "sides", section, SideTablesTop);
    return GsCheckNumber(r, sides, 0, SideTablesTop, keyword);
}

// The result goes straight into a table index, hence the check before use.
int32_t ReadTableSide(GsReader& r, uint8_t keyword) {
    return GsCheckNumber(r, r.ReadInt(), 0, SideTablesTop, keyword);
}

}  // namespace

// Goes over the table twice: first 27 flags per technology (3 for each of 9 sides), then the
// progress lines. Technologies count from 1, so row 0 is not written.
void WriteTechs(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::TECHS);
    w.Indent();
    w.WriteKeyword(kw::PARAMS);
    w.WriteInt(world::TechnologyCount);
    w.WriteInt(SideTablesTop);
    w.NewLine();
    w.Indent();
    for (int32_t t = 1; t <= world::TechnologyCount; ++t) {
        for (int32_t s = 0; s <= SideTablesTop; ++s) {
            const world::TechState& state = world::SideTechState[t][s];
            w.WriteBool(state.untouched != 0);
            w.WriteBool(state.enabled != 0);
            w.WriteBool(state.researched != 0);
        }
        w.NewLine();
    }
    w.Unindent();
    for (int32_t t = 1; t <= world::TechnologyCount; ++t) {
        for (int32_t s = 0; s <= SideTablesTop; ++s) {
            const int32_t progress = world::SideTechState[t][s].progress;
            // A progress left out is not read back as 0: the reader leaves that cell alone.
            if (progress <= 0) continue;
            w.WriteKeyword(kw::RESEARCH);
            w.WriteInt(t);
            w.WriteInt(s);
            w.WriteInt(progress);
            w.NewLine();
        }
    }
    for (int32_t s = 0; s <= SideTablesTop; ++s) {
        if (world::ArtifactResearch[s] == 0) continue;
        w.WriteKeyword(kw::ARTIFACT);
        // F tells the reader that a single side follows; after T it takes two numbers and sets no
        // side.
        w.WriteBool(false);
        w.WriteInt(s);
        w.NewLine();
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_TECHS);
}

// Keywords are taken in whatever order they come, and a later value overwrites an earlier one.
void ReadTechs(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = GsNextItem(r, kw::END_OF_TECHS); k != kw::END_OF_TECHS; k = GsNextItem(r, kw::END_OF_TECHS)) {
        switch (k) {
            case kw::PARAMS: {
                const int32_t count = r.ReadInt();
                if (count > world::TechnologyCount) GsTooMany(r, "technologies", kw::TECHS, world::TechnologyCount);
                GsCheckNumber(r, count, 0, world::TechnologyCount, kw::PARAMS);
                const int32_t sides = ReadSideTablesTop(r, kw::TECHS, kw::PARAMS);
                // The bounds alone tell how many flags to take before the next keyword. With a
                // count below TechnologyCount the remaining technologies keep their flags.
                for (int32_t t = 1; t <= count; ++t) {
                    for (int32_t s = 0; s <= sides; ++s) {
                        world::TechState& state = world::SideTechState[t][s];
                        state.untouched = r.ReadBool() ? 1 : 0;
                        state.enabled = r.ReadBool() ? 1 : 0;
                        state.researched = r.ReadBool() ? 1 : 0;
                    }
                }
                break;
            }
            case kw::RESEARCH: {
                const int32_t t = GsCheckNumber(r, r.ReadInt(), 1, world::TechnologyCount, kw::RESEARCH);
                const int32_t s = ReadTableSide(r, kw::RESEARCH);
                world::SideTechState[t][s].progress = r.ReadInt();
                break;
            }
            case kw::ARTIFACT:
                if (r.ReadBool()) {
                    // Both numbers must still be consumed, or they would stand where the next
                    // keyword is expected.
                    r.ReadInt();
                    r.ReadInt();
                } else {
                    world::ArtifactResearch[ReadTableSide(r, kw::ARTIFACT)] = 1;
                }
                break;
            default: r.UnexpectedKeyword(k);
        }
    }
}

void WriteRestricts(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::RESTRICTS);
    w.Indent();
    w.WriteKeyword(kw::PARAMS);
    w.WriteInt(0);
    // The last row's index, one below the number of rows, because the reader loops up to and
    // including it.
    w.WriteInt(world::RestrictionCount - 1);
    w.WriteInt(SideTablesTop);
    w.NewLine();
    w.Indent();
    for (int32_t row = 0; row < world::RestrictionCount; ++row) {
        for (int32_t s = 0; s <= SideTablesTop; ++s) w.WriteBool(world::RestrictTable[row][s] != 0);
        w.NewLine();
    }
    w.Unindent();
    for (int32_t s = 0; s <= SideTablesTop; ++s) {
        for (int32_t entry = 1; entry <= world::ArtifactEntryCount; ++entry) {
            const std::array<int16_t, 2>& values = world::ArtifactUse[s][entry];
            // An entry goes out whole when either value is set: 0 and 5 are written as 2 0 5.
            if (values[0] == 0 && values[1] == 0) continue;
            w.WriteKeyword(kw::ARTIFACT);
            w.WriteInt(s);
            w.WriteInt(entry);
            w.WriteInt(2);
            w.WriteInt(values[0]);
            w.WriteInt(values[1]);
            w.NewLine();
        }
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_RESTRICTS);
}

void ReadRestricts(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = GsNextItem(r, kw::END_OF_RESTRICTS); k != kw::END_OF_RESTRICTS;
         k = GsNextItem(r, kw::END_OF_RESTRICTS)) {
        switch (k) {
            case kw::PARAMS: {
                const int32_t first = GsCheckNumber(r, r.ReadInt(), 0, world::RestrictionCount - 1, kw::PARAMS);
                const int32_t last = GsCheckNumber(r, r.ReadInt(), 0, world::RestrictionCount - 1, kw::PARAMS);
                const int32_t sides = ReadSideTablesTop(r, kw::RESTRICTS, kw::PARAMS);
                // First 2 and last 4 read three lines; a first row above the last reads none.
                for (int32_t row = first; row <= last; ++row) {
                    for (int32_t s = 0; s <= sides; ++s) world::RestrictTable[row][s] = r.ReadBool() ? 1 : 0;
                }
                break;
            }
            case kw::ARTIFACT: {
                const int32_t s = ReadTableSide(r, kw::ARTIFACT);
                const int32_t entry = GsCheckNumber(r, r.ReadInt(), 1, world::ArtifactEntryCount, kw::ARTIFACT);
                // Consumes the number written as 2, so that the next two reads land on the entry's
                // values.
                r.ReadInt();
                std::array<int16_t, 2>& values = world::ArtifactUse[s][entry];
                values[0] = static_cast<int16_t>(r.ReadInt());
                values[1] = static_cast<int16_t>(r.ReadInt());
                break;
            }
            default: r.UnexpectedKeyword(k);
        }
    }
}

void WriteAttitudes(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::ATTITUDES);
    w.Indent();
    w.WriteKeyword(kw::PARAMS);
    w.WriteInt(SideTablesTop);
    w.NewLine();
    w.Indent();
    for (int32_t a = 0; a <= SideTablesTop; ++a) {
        // Each direction has its own cell: a to b and b to a are written separately and may
        // differ.
        for (int32_t b = 0; b <= SideTablesTop; ++b) w.WriteInt(world::SideAttitudes[a][b]);
        w.NewLine();
    }
    w.Unindent();
    w.WriteKeyword(kw::FLAG);
    w.WriteInt(SideTablesTop);
    for (int32_t s = 0; s <= SideTablesTop; ++s) w.WriteBool(world::AlliedVictory[s] != 0);
    w.NewLine();
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_ATTITUDES);
}

void ReadAttitudes(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = GsNextItem(r, kw::END_OF_ATTITUDES); k != kw::END_OF_ATTITUDES;
         k = GsNextItem(r, kw::END_OF_ATTITUDES)) {
        switch (k) {
            case kw::PARAMS: {
                const int32_t sides = ReadSideTablesTop(r, kw::ATTITUDES, kw::PARAMS);
                for (int32_t a = 0; a <= sides; ++a) {
                    // One bound limits rows and columns alike: with 3 the reader takes 4 x 4 = 16
                    // numbers.
                    for (int32_t b = 0; b <= sides; ++b) world::SideAttitudes[a][b] = static_cast<uint8_t>(r.ReadInt());
                }
                break;
            }
            case kw::FLAG: {
                const int32_t sides = ReadSideTablesTop(r, kw::ATTITUDES, kw::FLAG);
                for (int32_t s = 0; s <= sides; ++s) world::AlliedVictory[s] = r.ReadBool() ? 1 : 0;
                break;
            }
            default: r.UnexpectedKeyword(k);
        }
    }
}

}  // namespace flow
