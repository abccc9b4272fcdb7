#include "gameflow/unit_state_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/text_sources.h"
#include "gameflow/gsformat/bin_stream.h"
#include "platform/file_io.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"

namespace flow {

namespace {

using world::tmapobject;

constexpr std::string_view UnitStateTag = "Unit State 4";
constexpr std::string_view ThirdUnitStateTag = "Unit State 3";
constexpr std::string_view SecondUnitStateTag = "Unit State 2";
constexpr std::string_view FirstUnitStateTag = "Unit State 1";

// Puts a number of the file into a field when the field's type can hold it exactly (a real: any finite value in
// its range); false, leaving the field as it was, for anything else.
template <class Field>
bool SetInRange(Field& field, double v) {
    if constexpr (std::is_floating_point_v<Field>) {
        if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<Field>::max()))) return false;
    } else {
        if (!(v >= static_cast<double>(std::numeric_limits<Field>::lowest()) &&
              v <= static_cast<double>(std::numeric_limits<Field>::max())) ||
            v != std::trunc(v))
            return false;
    }
    field = static_cast<Field>(v);
    return true;
}

// One field of the object record: its value as a number of the file and back; `set` answers false for a number
// the field cannot hold.
struct UnitCell {
    std::string_view name;
    bool real;
    double (*get)(const tmapobject& o);
    bool (*set)(tmapobject& o, double v);
};

// clang-format off
#define UNIT_CELL(field, isReal, read, write)                                                \
    UnitCell{#field, isReal, [](const tmapobject& o) -> double { return read; },              \
             [](tmapobject& o, double v) -> bool { write; }}
#define UNIT_INT(field)                                                                      \
    UNIT_CELL(field, false, static_cast<double>(o.field), return SetInRange(o.field, v))
#define UNIT_REAL(field)                                                                     \
    UNIT_CELL(field, true, static_cast<double>(o.field), return SetInRange(o.field, v))
#define UNIT_REF(field)                                                                      \
    UNIT_CELL(field, false, o.field ? static_cast<double>(o.field->id) : 0.0,                \
              o.field = world::ObjectAt(static_cast<int32_t>(v)); return true)

const UnitCell unitCells[] = {
    UNIT_INT(autoFailCount), UNIT_INT(activityValue1), UNIT_INT(activityValue2), UNIT_INT(fireMode),
    UNIT_INT(fireTargetId), UNIT_REF(fireTarget), UNIT_INT(fireX), UNIT_INT(fireY),
    UNIT_INT(lastAttackerId), UNIT_INT(idleTicks), UNIT_REAL(actionClock),
    UNIT_INT(seenBy[0]), UNIT_INT(seenBy[1]), UNIT_INT(seenBy[2]), UNIT_INT(seenBy[3]), UNIT_INT(seenBy[4]),
    UNIT_INT(seenBy[5]), UNIT_INT(seenBy[6]), UNIT_INT(seenBy[7]), UNIT_INT(seenBy[8]), UNIT_INT(sight),
    // From version 2 on: the damage that earns no experience, the ticks away from its post, the third animation
    // state (a crate's or a human's tick of appearing, which the map state keeps only while it lies ahead), the third
    // activity parameter (which the map state keeps only in a few activities), the container of the remembered
    // place, and the unit's own options, which the commands set.
    UNIT_INT(expShield), UNIT_INT(homesickCount), UNIT_INT(animState3), UNIT_INT(activityParam3),
    UNIT_INT(rememberIn),
    UNIT_INT(unitOptions[1]), UNIT_INT(unitOptions[2]), UNIT_INT(unitOptions[3]), UNIT_INT(unitOptions[4]),
    UNIT_INT(unitOptions[5]), UNIT_INT(unitOptions[6]), UNIT_INT(unitOptions[7]), UNIT_INT(unitOptions[8]),
    UNIT_INT(unitOptions[9]), UNIT_INT(unitOptions[10]), UNIT_INT(unitOptions[11]), UNIT_INT(unitOptions[12]),
    UNIT_INT(useSideOptions),
};
// The cells of a version 1 file: those before the unit's options.
constexpr size_t FirstVersionCells = 21;
// clang-format on

#undef UNIT_INT
#undef UNIT_REAL
#undef UNIT_REF
#undef UNIT_CELL

// A number of the file as the message shows it.
std::string NumberText(double v) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

std::vector<std::string_view> CellNames() {
    std::vector<std::string_view> names;
    for (const UnitCell& c : unitCells) names.push_back(c.name);
    return names;
}

// The make-way requests of the objects, each list newest first: its length, then per request the count of its
// users and the bytes of its path; then per object the request it serves: 0 none, 1 and the owner's number and the
// place in the owner's list, 2 and the place in the list of requests their owners gave up (written after the lists).
void WriteMakeWay(BinWriter& out, const std::vector<const tmapobject*>& objects) {
    std::vector<const world::tmakeway*> givenUp;
    for (const tmapobject* o : objects) {
        int32_t count = 0;
        for (const world::tmakeway* r = o->request; r != nullptr; r = r->next) ++count;
        out.WriteInt(count);
        for (const world::tmakeway* r = o->request; r != nullptr; r = r->next) {
            out.WriteInt(r->users);
            for (uint8_t b : r->path) out.WriteByte(b);
        }
    }
    for (const tmapobject* o : objects) {
        const world::tmakeway* served = o->serveFor.get();
        if (served == nullptr) {
            out.WriteInt(0);
        } else if (const tmapobject* owner = served->owner.get()) {
            int32_t place = 0;
            for (const world::tmakeway* r = owner->request; r != nullptr && r != served; r = r->next) ++place;
            out.WriteInt(1);
            out.WriteInt(owner->id);
            out.WriteInt(place);
        } else {
            const auto known = std::find(givenUp.begin(), givenUp.end(), served);
            out.WriteInt(2);
            out.WriteInt(static_cast<int32_t>(known - givenUp.begin()));
            if (known == givenUp.end()) givenUp.push_back(served);
        }
    }
    out.WriteInt(static_cast<int32_t>(givenUp.size()));
    for (const world::tmakeway* r : givenUp) {
        out.WriteInt(r->users);
        for (uint8_t b : r->path) out.WriteByte(b);
    }
}

// The requests the map state made (each object's own one and those its followers serve) give way to the requests as
// they stood.
void ReadMakeWay(BinReader& in, const std::vector<tmapobject*>& objects) {
    for (tmapobject* o : objects) world::DropMakeWayRequest(*o);
    for (tmapobject* o : objects) world::CancelMakeWayRequests(*o);
    auto readRequest = [&in](world::tmakeway& r) {
        r.users = in.ReadInt();
        for (uint8_t& b : r.path) b = in.ReadByte();
    };
    std::vector<std::vector<world::tmakeway*>> lists;
    for (tmapobject* o : objects) {
        const int32_t count = in.ReadInt();
        // Each request takes its count of users and its path: a count past what the file holds is a damaged file.
        if (count < 0 || static_cast<size_t>(count) > (in.Size() - in.Position()) / (4 + world::MakeWayPathBytes))
            in.Fail("Bad number " + std::to_string(count) + " of make-way requests");
        std::vector<world::tmakeway*>& list = lists.emplace_back(static_cast<size_t>(count));
        std::vector<std::pair<int32_t, std::array<uint8_t, world::MakeWayPathBytes>>> read(static_cast<size_t>(count));
        for (auto& [users, path] : read) {
            users = in.ReadInt();
            for (uint8_t& b : path) b = in.ReadByte();
        }
        // Made oldest first: each new request goes in front of the list.
        for (size_t i = read.size(); i-- > 0;) {
            world::tmakeway* r = world::NewMakeWayRequest(*o);
            r->users = read[i].first;
            r->path = read[i].second;
            list[i] = r;
        }
    }
    struct Serve {
        int32_t kind = 0;
        int32_t owner = 0;
        int32_t place = 0;
    };
    std::vector<Serve> serves(objects.size());
    for (Serve& s : serves) {
        s.kind = in.ReadInt();
        if (s.kind == 1) {
            s.owner = in.ReadInt();
            s.place = in.ReadInt();
        } else if (s.kind == 2) {
            s.place = in.ReadInt();
        } else if (s.kind != 0) {
            in.Fail("Bad make-way request kind " + std::to_string(s.kind));
        }
    }
    const int32_t givenUpCount = in.ReadInt();
    if (givenUpCount < 0 || static_cast<size_t>(givenUpCount) > objects.size())
        in.Fail("Bad number " + std::to_string(givenUpCount) + " of given-up requests");
    std::vector<world::tmakeway*> givenUp;
    for (int32_t i = 0; i < givenUpCount; ++i) {
        world::tmakeway* r = world::NewMakeWayRequest(*objects.front());
        world::FreeMakeWayRequest(r, false);
        readRequest(*r);
        givenUp.push_back(r);
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const Serve& s = serves[i];
        world::tmakeway* served = nullptr;
        if (s.kind == 1) {
            const auto owner =
                std::find_if(objects.begin(), objects.end(), [&s](const tmapobject* o) { return o->id == s.owner; });
            if (owner == objects.end() || s.place < 0 ||
                static_cast<size_t>(s.place) >= lists[static_cast<size_t>(owner - objects.begin())].size())
                in.Fail("Bad make-way request of object " + std::to_string(s.owner));
            served = lists[static_cast<size_t>(owner - objects.begin())][static_cast<size_t>(s.place)];
        } else if (s.kind == 2) {
            if (s.place < 0 || s.place >= givenUpCount)
                in.Fail("Bad given-up make-way request " + std::to_string(s.place));
            served = givenUp[static_cast<size_t>(s.place)];
        }
        objects[i]->serveFor = served;
    }
}

// From version 3 on, per object (in the order above): the mark and the display number the scripts set, and a
// building's name (empty for the other kinds).
void WriteScriptLabels(BinWriter& out, const std::vector<const tmapobject*>& objects) {
    for (const tmapobject* o : objects) {
        out.WriteInt(o->mark);
        out.WriteInt(o->displayNumber);
        const auto* building = world::As<world::tbuilding>(o);
        out.WriteString(building != nullptr ? building->name.str() : std::string());
    }
}

void ReadScriptLabels(BinReader& in, const std::vector<tmapobject*>& objects) {
    for (tmapobject* o : objects) {
        const int32_t mark = in.ReadInt();
        if (mark < 0 || mark > UINT8_MAX)
            in.Fail("Bad mark " + std::to_string(mark) + " of object " + std::to_string(o->id));
        o->mark = static_cast<uint8_t>(mark);
        const int32_t number = in.ReadInt();
        if (number < INT16_MIN || number > INT16_MAX)
            in.Fail("Bad display number " + std::to_string(number) + " of object " + std::to_string(o->id));
        o->displayNumber = static_cast<int16_t>(number);
        const std::string name = in.ReadString();
        if (auto* building = world::As<world::tbuilding>(o)) {
            building->name = name;
        } else if (!name.empty()) {
            in.Fail("A name for object " + std::to_string(o->id) + ", which is no building");
        }
    }
}

// From version 4 on, per object (in the order above): the number of the unit that tends it (a healer or repairer at
// work on it), 0 none. Nothing else holds it, and an idle healer looks for a patient nobody tends.
void WriteTenders(BinWriter& out, const std::vector<const tmapobject*>& objects) {
    for (const tmapobject* o : objects) out.WriteInt(o->tendedBy ? o->tendedBy->id : 0);
}

void ReadTenders(BinReader& in, const std::vector<tmapobject*>& objects) {
    for (tmapobject* o : objects) {
        const int32_t number = in.ReadInt();
        tmapobject* tender = number == 0 ? nullptr : world::ObjectAt(number);
        if (number != 0 && tender == nullptr)
            in.Fail("Bad tending unit " + std::to_string(number) + " of object " + std::to_string(o->id));
        o->tendedBy = tender;
    }
}

template <class Visit>
void ForEachMapHex(Visit&& visit) {
    if (world::MapGrid == nullptr) return;
    world::ForEachHex(*world::MapGrid, [&](int32_t x, int32_t y) { visit(world::MapGrid->Cell(x, y)); });
}

void WriteCells(BinWriter& out, const tmapobject& o) {
    for (const UnitCell& c : unitCells) {
        if (c.real) {
            out.WriteReal(c.get(o));
        } else {
            out.WriteInt(static_cast<int32_t>(c.get(o)));
        }
    }
}

void ReadCells(BinReader& in, std::span<const UnitCell> cells, tmapobject& o, std::string_view what) {
    for (const UnitCell& c : cells) {
        const double v = c.real ? in.ReadReal() : in.ReadInt();
        if (!c.set(o, v))
            in.Fail("Bad number " + NumberText(v) + " for " + std::string(c.name) + " of " + std::string(what) +
                    " in the unit state");
    }
}

// From version 4 on: the cells of the objects off the table (the crates made in play, all of one number), in the
// order of OffTableObjects, which the load of the map state makes again.
void WriteOffTableCells(BinWriter& out) {
    int32_t count = 0;
    for ([[maybe_unused]] const tmapobject* o : world::OffTableObjects()) ++count;
    out.WriteInt(count);
    for (const tmapobject* o : world::OffTableObjects()) WriteCells(out, *o);
}

void ReadOffTableCells(BinReader& in) {
    int32_t count = 0;
    for ([[maybe_unused]] const tmapobject* o : world::OffTableObjects()) ++count;
    const int32_t stored = in.ReadInt();
    if (stored != count)
        in.Fail("Bad number " + std::to_string(stored) + " of objects off the table in the unit state, not " +
                std::to_string(count));
    int32_t place = 0;
    for (tmapobject* o : world::OffTableObjects()) ReadCells(in, unitCells, *o, "crate " + std::to_string(++place));
}

}  // namespace

std::span<const std::string_view> UnitStateCells() {
    static const std::vector<std::string_view> names = CellNames();
    return names;
}

namespace {

void WriteUnitState(BinWriter& out) {
    out.WriteString(UnitStateTag);
    std::vector<const tmapobject*> objects;
    for (const tmapobject& o : world::TableObjects()) objects.push_back(&o);
    out.WriteInt(static_cast<int32_t>(objects.size()));
    for (const tmapobject* o : objects) {
        out.WriteInt(o->id);
        WriteCells(out, *o);
    }
    int32_t hexes = 0;
    ForEachMapHex([&](const world::tmapcell&) { ++hexes; });
    out.WriteInt(hexes);
    ForEachMapHex([&](const world::tmapcell& cell) {
        for (uint8_t kind : cell.lastSeenKind) out.WriteByte(kind);
        for (int32_t count : cell.vision) out.WriteInt(count);
        out.WriteByte(cell.explored);
    });
    WriteMakeWay(out, objects);
    WriteScriptLabels(out, objects);
    WriteOffTableCells(out);
    WriteTenders(out, objects);
}

}  // namespace

void WriteUnitStateFile(std::string_view path) {
    BinWriter out;
    out.OpenWrite(path);
    WriteUnitState(out);
    out.CloseWrite();
}

void WriteUnitStateBytes(std::vector<uint8_t>& out) {
    BinWriter writer;
    writer.OpenBuffer(out);
    WriteUnitState(writer);
    writer.CloseWrite();
}

void LoadUnitStateFile(std::string_view path) {
    core::EntryBytes bytes = core::ReadGamePakEntry(path);
    if (!bytes) throw platform::FileError("File not found: " + std::string(path));
    BinReader in;
    in.OpenBytes(std::move(*bytes), std::string(path));
    const std::string tag = in.ReadString();
    const bool first = tag == FirstUnitStateTag;
    const bool second = tag == SecondUnitStateTag;
    const bool third = tag == ThirdUnitStateTag;
    if (tag != UnitStateTag && !first && !second && !third) in.Fail("Not a unit state file");
    const std::span<const UnitCell> cells(unitCells, first ? FirstVersionCells : std::size(unitCells));
    std::vector<tmapobject*> objects;
    const int32_t count = in.ReadInt();
    if (count < 0 || count > world::ObjectTableSize) in.Fail("Bad number " + std::to_string(count) + " of units");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = in.ReadInt();
        tmapobject* o = world::ObjectAt(id);
        if (o == nullptr) in.Fail("Bad number " + std::to_string(id) + " in the unit state");
        objects.push_back(o);
        ReadCells(in, cells, *o, "unit " + std::to_string(id));
    }
    int32_t hexes = 0;
    ForEachMapHex([&](const world::tmapcell&) { ++hexes; });
    const int32_t stored = in.ReadInt();
    if (stored != hexes) in.Fail("Bad number " + std::to_string(stored) + " of hexes in the unit state");
    ForEachMapHex([&](world::tmapcell& cell) {
        for (uint8_t& kind : cell.lastSeenKind) kind = in.ReadByte();
        for (int32_t& count : cell.vision) count = in.ReadInt();
        // The load's placing of the units swept their sight over the fresh map, marking hexes explored that the
        // game had not explored.
        if (!first) cell.explored = in.ReadByte();
    });
    if (!first) ReadMakeWay(in, objects);
    if (!first && !second) ReadScriptLabels(in, objects);
    if (tag == UnitStateTag) {
        ReadOffTableCells(in);
        ReadTenders(in, objects);
    }
}

}  // namespace flow
