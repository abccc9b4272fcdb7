/*
 * Writes and reads the FOGOBJ block of a game-state file, which holds the remembered buildings and
 * crates. The writer takes its records from the fog memory hooks; the reader clears the old
 * objects through the world hooks, then builds one record at a time and hands it to the fog memory
 * hooks. A building entry is a definition followed by a game-state part, and one item table
 * decides what that part may hold in both directions. A building being read belongs to a local
 * holder until it is handed over.
 */
#include "gameflow/fog_object_section.h"

#include <memory>

#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/object_sections.h"
#include "gameflow/object_state_items.h"
#include "world/object_table.h"
#include "world/shape.h"
#include "world/world_hooks.h"

namespace flow {
namespace {

// The game-state items a remembered building keeps, in file order; FOG_SHAPE follows them.
constexpr uint8_t RememberedItems[] = {kw::ACTION, kw::MOVE,        kw::STATE, kw::WEAPON_LOADING, kw::ATTACK,
                                       kw::PLAN,   kw::ANIM_STATES, kw::DYING, kw::DRAW,           kw::TURRET_WEAPON};

// FOG_SHAPE is not in the table, so the reader has to test for it before asking here.
bool IsRememberedItem(uint8_t k) {
    for (uint8_t item : RememberedItems) {
        if (item == k) return true;
    }
    return false;
}

// Frees a building read from the file unless it was handed over.
struct FogBuildingHolder {
    world::tbuilding* building = nullptr;
    // Runs however the scope is left, including by an exception in the middle of an entry.
    // Clearing the pointer is how a reader marks the building as handed over.
    ~FogBuildingHolder() { world::ReleaseObjectRecord(building); }
};

// These are the limits of int16_t, the type the offsets are cast to. Without the check, 40000 in
// the file would become -25536.
constexpr int32_t FogMinOffset = -32768;
constexpr int32_t FogMaxOffset = 32767;

// Reads a count and then that many dx, dy pairs: "2 0 0 1 -1" gives the hexes (0, 0) and (1, -1).
// The count is checked before NewShape so that a bad number does not set the size of the shape. A
// count of 0 gives a shape without hexes.
world::tshape ReadFogShape(GsReader& r) {
    const int32_t count = r.ReadInt();
    if (count < 0) GsBadNumber(r, count, kw::FOG_SHAPE);
    if (count > MaxFogShapeHexes) GsTooMany(r, "hexes", kw::FOG_SHAPE, MaxFogShapeHexes);
    world::tshape shape = world::NewShape(count);
    for (int32_t i = 0; i < count; ++i) {
        shape[i].dx = static_cast<int16_t>(GsCheckRange(r, r.ReadInt(), FogMinOffset, FogMaxOffset, kw::FOG_SHAPE));
        shape[i].dy = static_cast<int16_t>(GsCheckRange(r, r.ReadInt(), FogMinOffset, FogMaxOffset, kw::FOG_SHAPE));
    }
    return shape;
}

void ReadRememberedBuilding(GsLoadContext& c) {
    GsReader& r = c.reader;
    FogBuildingHolder holder;
    holder.building = ReadDetachedBuildingDefinition(c);
    world::tbuilding& b = *holder.building;
    if (r.ReadKeyword() != kw::GAME_STATE) r.KeywordExpected("GAME_STATE");
    FogObjectRecord record;
    for (uint8_t k = GsNextItem(r, kw::END_OF_GAME_STATE); k != kw::END_OF_GAME_STATE;
         k = GsNextItem(r, kw::END_OF_GAME_STATE)) {
        // A second FOG_SHAPE replaces the first, and without one the shape stays empty.
        if (k == kw::FOG_SHAPE) {
            record.shape = ReadFogShape(r);
            continue;
        }
        // Checked before the shared item reader sees the keyword, so state items outside the table
        // are reported and not applied to the building.
        if (!IsRememberedItem(k)) r.UnexpectedKeyword(k);
        ReadObjectStateItem(c, b, k);
        // A remembered building stands on no hex, whatever its activity says.
        b.placed = false;
    }
    if (r.ReadKeyword() != kw::END_OF_FOG_BUILDING) r.KeywordExpected("END_OF_FOG_BUILDING");
    record.building = holder.building;
    // The hooks own the building from the next call on, and the default ones free it there. If the
    // holder still pointed to it, it would be released twice.
    holder.building = nullptr;
    CurrentFogMemoryHooks().LoadFogObject(record);
}

// The items may come in any order; one that is absent leaves its value at 0, and a repeated one
// overwrites the earlier value. The building pointer stays null, which is what marks the record as
// a crate.
void ReadRememberedCrate(GsReader& r) {
    FogObjectRecord record;
    for (uint8_t k = GsNextItem(r, kw::END_OF_FOG_CRATE); k != kw::END_OF_FOG_CRATE;
         k = GsNextItem(r, kw::END_OF_FOG_CRATE)) {
        switch (k) {
            case kw::POS:
                record.x = r.ReadInt();
                record.y = r.ReadInt();
                record.dir = r.ReadInt();
                break;
            case kw::SIZE: record.amount = r.ReadInt(); break;
            case kw::CRATE_TYPE: record.material = r.ReadInt(); break;
            default: r.UnexpectedKeyword(k);
        }
    }
    CurrentFogMemoryHooks().LoadFogObject(record);
}

void WriteRememberedCrate(GsWriter& w, const FogObjectRecord& record) {
    w.WriteKeywordLine(kw::FOG_CRATE);
    w.Indent();
    WriteIntsItem(w, kw::POS, {record.x, record.y, record.dir});
    WriteIntItem(w, kw::SIZE, record.amount);
    WriteIntItem(w, kw::CRATE_TYPE, record.material);
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_FOG_CRATE);
}

}  // namespace

// The record must hold a building; WriteFogObjects tests this first. The building is only read and
// stays with its owner.
void WriteRememberedBuilding(GsWriteContext& c, const FogObjectRecord& record) {
    GsWriter& w = c.writer;
    const world::tbuilding& b = *record.building;
    w.WriteKeywordLine(kw::FOG_BUILDING);
    w.Indent();
    w.WriteKeywordLine(kw::DEFINITION);
    w.Indent();
    WriteIntsItem(w, kw::POS, {b.x, b.y, b.dir});
    WriteIntItem(w, kw::SIDE, b.side);
    WriteIntItem(w, kw::NATION, b.nation);
    WriteIntItem(w, kw::HP, b.lives);
    WriteBuildingDefinition(c, b);
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_DEFINITION);
    w.WriteKeywordLine(kw::GAME_STATE);
    w.Indent();
    // Goes through the same table the reader checks against, so a new entry there is both written
    // and accepted. The table's order fixes the order in the file, though the reader takes any.
    for (uint8_t k : RememberedItems) WriteObjectStateItem(c, b, k);
    w.WriteKeyword(kw::FOG_SHAPE);
    // The count goes first because the reader sizes the shape from it. Three hexes give seven
    // numbers: 3 and six offsets.
    w.WriteInt(record.shape.Count());
    for (const world::ShapeEntry& e : record.shape.entries) {
        w.WriteInt(e.dx);
        w.WriteInt(e.dy);
    }
    w.NewLine();
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_GAME_STATE);
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_FOG_BUILDING);
}

// With nothing remembered, the opening and closing lines are still written and read back as an
// empty block.
void WriteFogObjects(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::FOGOBJ);
    w.Indent();
    for (const FogObjectRecord& record : CurrentFogMemoryHooks().RememberedObjects()) {
        if (record.building != nullptr) {
            WriteRememberedBuilding(c, record);
        } else {
            WriteRememberedCrate(w, record);
        }
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_FOGOBJ);
}

// The FOGOBJ keyword must already have been read. Clearing first makes the loaded objects replace
// the old ones instead of adding to them.
void ReadFogObjects(GsLoadContext& c) {
    GsReader& r = c.reader;
    world::CurrentWorldHooks().ClearFogObjects();
    for (uint8_t k = GsNextItem(r, kw::END_OF_FOGOBJ); k != kw::END_OF_FOGOBJ; k = GsNextItem(r, kw::END_OF_FOGOBJ)) {
        // Each entry reader must consume its own closing keyword, or this loop would meet it and
        // report it as unexpected.
        switch (k) {
            case kw::FOG_BUILDING: ReadRememberedBuilding(c); break;
            case kw::FOG_CRATE: ReadRememberedCrate(r); break;
            default: r.UnexpectedKeyword(k);
        }
    }
}

}  // namespace flow
