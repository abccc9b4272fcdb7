#include "gameflow/unit_state_file.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/text_sources.h"
#include "gameflow/gsformat/bin_stream.h"
#include "platform/file_io.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"

namespace flow {

namespace {

using world::tmapobject;

constexpr std::string_view UnitStateTag = "Unit State 1";

// One field of the object record: its value as a number of the file and back.
struct UnitCell {
    std::string_view name;
    bool real;
    double (*get)(const tmapobject& o);
    void (*set)(tmapobject& o, double v);
};

// clang-format off
#define UNIT_CELL(field, isReal, read, write)                                                \
    UnitCell{#field, isReal, [](const tmapobject& o) -> double { return read; },              \
             [](tmapobject& o, double v) { write; }}
#define UNIT_INT(field)                                                                      \
    UNIT_CELL(field, false, static_cast<double>(o.field),                                    \
              o.field = static_cast<std::remove_reference_t<decltype(o.field)>>(v))
#define UNIT_REAL(field)                                                                     \
    UNIT_CELL(field, true, static_cast<double>(o.field),                                     \
              o.field = static_cast<std::remove_reference_t<decltype(o.field)>>(v))
#define UNIT_REF(field)                                                                      \
    UNIT_CELL(field, false, o.field ? static_cast<double>(o.field->id) : 0.0,                \
              o.field = world::ObjectAt(static_cast<int32_t>(v)))

const UnitCell unitCells[] = {
    UNIT_INT(autoFailCount), UNIT_INT(activityValue1), UNIT_INT(activityValue2), UNIT_INT(fireMode),
    UNIT_INT(fireTargetId), UNIT_REF(fireTarget), UNIT_INT(fireX), UNIT_INT(fireY),
    UNIT_INT(lastAttackerId), UNIT_INT(idleTicks), UNIT_REAL(actionClock),
    UNIT_INT(seenBy[0]), UNIT_INT(seenBy[1]), UNIT_INT(seenBy[2]), UNIT_INT(seenBy[3]), UNIT_INT(seenBy[4]),
    UNIT_INT(seenBy[5]), UNIT_INT(seenBy[6]), UNIT_INT(seenBy[7]), UNIT_INT(seenBy[8]), UNIT_INT(sight),
};
// clang-format on

#undef UNIT_INT
#undef UNIT_REAL
#undef UNIT_REF
#undef UNIT_CELL

std::vector<std::string_view> CellNames() {
    std::vector<std::string_view> names;
    for (const UnitCell& c : unitCells) names.push_back(c.name);
    return names;
}

template <class Visit>
void ForEachMapHex(Visit&& visit) {
    if (world::MapGrid == nullptr) return;
    world::ForEachHex(*world::MapGrid, [&](int32_t x, int32_t y) { visit(world::MapGrid->Cell(x, y)); });
}

}  // namespace

std::span<const std::string_view> UnitStateCells() {
    static const std::vector<std::string_view> names = CellNames();
    return names;
}

void WriteUnitStateFile(std::string_view path) {
    BinWriter out;
    out.OpenWrite(path);
    out.WriteString(UnitStateTag);
    std::vector<const tmapobject*> objects;
    for (const tmapobject& o : world::TableObjects()) objects.push_back(&o);
    out.WriteInt(static_cast<int32_t>(objects.size()));
    for (const tmapobject* o : objects) {
        out.WriteInt(o->id);
        for (const UnitCell& c : unitCells) {
            if (c.real) {
                out.WriteReal(c.get(*o));
            } else {
                out.WriteInt(static_cast<int32_t>(c.get(*o)));
            }
        }
    }
    int32_t hexes = 0;
    ForEachMapHex([&](const world::tmapcell&) { ++hexes; });
    out.WriteInt(hexes);
    ForEachMapHex([&](const world::tmapcell& cell) {
        for (uint8_t kind : cell.lastSeenKind) out.WriteByte(kind);
        for (int32_t count : cell.vision) out.WriteInt(count);
    });
    out.CloseWrite();
}

void LoadUnitStateFile(std::string_view path) {
    core::EntryBytes bytes = core::ReadGamePakEntry(path);
    if (!bytes) throw platform::FileError("File not found: " + std::string(path));
    BinReader in;
    in.OpenBytes(std::move(*bytes), std::string(path));
    if (in.ReadString() != UnitStateTag) in.Fail("Not a unit state file");
    const int32_t count = in.ReadInt();
    if (count < 0 || count > world::ObjectTableSize) in.Fail("Bad number " + std::to_string(count) + " of units");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = in.ReadInt();
        tmapobject* o = world::ObjectAt(id);
        if (o == nullptr) in.Fail("Bad number " + std::to_string(id) + " in the unit state");
        for (const UnitCell& c : unitCells) c.set(*o, c.real ? in.ReadReal() : in.ReadInt());
    }
    int32_t hexes = 0;
    ForEachMapHex([&](const world::tmapcell&) { ++hexes; });
    const int32_t stored = in.ReadInt();
    if (stored != hexes) in.Fail("Bad number " + std::to_string(stored) + " of hexes in the unit state");
    ForEachMapHex([&](world::tmapcell& cell) {
        for (uint8_t& kind : cell.lastSeenKind) kind = in.ReadByte();
        for (int32_t& count : cell.vision) count = in.ReadInt();
    });
}

}  // namespace flow
