/*
 * Turns the world's corpse list into keyword lines and makes corpses from such lines again.
 * WriteCorpses lays out the section and leaves each entry to WriteCorpse; ReadCorpses finds the
 * entries, and ReadCorpse gathers one into a description before the world makes the corpse. Both
 * readers start after their opening keyword has been taken and run up to their own closing one, so
 * the two halves must agree on the keywords and on the order of values within a line.
 */
#include "gameflow/corpse_section.h"

#include <string>
#include <vector>

#include "gameflow/gsformat/gs_keywords.h"
#include "world/corpses.h"
#include "world/object_table.h"
#include "world/rules_nations.h"
#include "world/rules_people.h"
#include "world/rules_sides.h"
#include "world/rules_vehicles.h"

namespace flow {
namespace {

constexpr int32_t CorpseMinPosition = -32768;
constexpr int32_t CorpseMaxPosition = 32767;

// The check sees the full 32-bit number and callers narrow only its result, so a side of 256 is
// refused instead of wrapping to 0 in a uint8_t.
int32_t ReadCorpseValue(GsReader& r, int32_t lo, int32_t hi, uint8_t keyword) {
    return GsCheckRange(r, r.ReadInt(), lo, hi, keyword);
}

void WriteCorpseInts(GsWriter& w, uint8_t k, std::initializer_list<int32_t> values) {
    w.WriteKeyword(k);
    for (int32_t v : values) w.WriteInt(v);
    w.NewLine();
}

// Whole lines may change places, since ReadCorpse picks them by keyword, but the values inside
// COLORS, POS and STATE are read by position.
void WriteCorpse(GsWriter& w, const world::tcorpse& corpse) {
    w.WriteKeywordLine(kw::MEAT_DEF);
    w.Indent();
    WriteCorpseInts(w, kw::SIDE, {corpse.side});
    WriteCorpseInts(w, kw::NATION, {corpse.nation});
    WriteCorpseInts(w, kw::SEX, {corpse.gender});
    WriteCorpseInts(w, kw::CLASS, {corpse.humanClass});
    WriteCorpseInts(w, kw::CHASSIS, {corpse.chassis});
    WriteCorpseInts(w, kw::COLORS, {corpse.skinColor, corpse.hairColor});
    w.WriteKeyword(kw::COLOR_CODE);
    w.WriteString(corpse.headCode.str());
    w.NewLine();
    WriteCorpseInts(w, kw::POS, {corpse.x, corpse.y, corpse.dir, corpse.moveDir});
    WriteCorpseInts(w, kw::STATE, {corpse.corpseLook, corpse.age});
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_MEAT_DEF);
}

void ReadCorpse(GsReader& r) {
    // A line missing from the entry leaves its field at the default set here, and a repeated line
    // overwrites the earlier values.
    world::CorpseDescription d;
    for (uint8_t k = GsNextItem(r, kw::END_OF_MEAT_DEF); k != kw::END_OF_MEAT_DEF;
         k = GsNextItem(r, kw::END_OF_MEAT_DEF)) {
        switch (k) {
            case kw::SIDE: d.side = static_cast<uint8_t>(ReadCorpseValue(r, 0, world::MaxSide, k)); break;
            case kw::NATION: d.nation = static_cast<uint8_t>(ReadCorpseValue(r, 0, world::MaxNation, k)); break;
            case kw::SEX: d.gender = static_cast<uint8_t>(r.ReadInt()); break;
            case kw::CLASS: d.humanClass = static_cast<uint8_t>(ReadCorpseValue(r, 0, world::MaxClass, k)); break;
            case kw::CHASSIS: d.chassis = static_cast<uint8_t>(ReadCorpseValue(r, 0, world::MaxChassis, k)); break;
            case kw::COLORS:
                d.skinColor = r.ReadInt();
                d.hairColor = r.ReadInt();
                break;
            case kw::COLOR_CODE: d.headCode = r.ReadString().substr(0, world::HeadCodeLength); break;
            case kw::POS:
                d.x = ReadCorpseValue(r, CorpseMinPosition, CorpseMaxPosition, k);
                d.y = ReadCorpseValue(r, CorpseMinPosition, CorpseMaxPosition, k);
                d.dir = static_cast<uint8_t>(r.ReadInt());
                d.moveDir = static_cast<uint8_t>(r.ReadInt());
                break;
            case kw::STATE:
                d.corpseLook = r.ReadInt();
                d.age = r.ReadInt();
                break;
            default: r.UnexpectedKeyword(k);
        }
    }
    world::NewCorpse(d);
}

}  // namespace

void WriteCorpses(GsWriteContext& c) {
    GsWriter& w = c.writer;
    // The list is newest first; the file is oldest first.
    std::vector<const world::tcorpse*> oldestFirst;
    for (const std::unique_ptr<world::tcorpse>& corpse : world::CorpseList()) oldestFirst.push_back(corpse.get());
    w.WriteKeywordLine(kw::COLDMEAT);
    w.Indent();
    // The vector has the list's order, so it is walked backwards: a list C, B, A is written A, B,
    // C, and putting each at the head on reading gives C, B, A again.
    for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) WriteCorpse(w, **it);
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_COLDMEAT);
}

void ReadCorpses(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = GsNextItem(r, kw::END_OF_COLDMEAT); k != kw::END_OF_COLDMEAT;
         k = GsNextItem(r, kw::END_OF_COLDMEAT)) {
        if (k != kw::MEAT_DEF) r.UnexpectedKeyword(k);
        ReadCorpse(r);
    }
}

}  // namespace flow
