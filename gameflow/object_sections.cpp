#include "gameflow/object_sections.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "gameflow/flow_hooks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/object_state_items.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/hex_summaries.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_creation.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_shared_readers.h"
#include "world/rules_sides.h"
#include "world/rules_vehicles.h"
#include "world/skills.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace flow {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tcrate;
using world::tmapobject;
using world::tvehicle;

constexpr int32_t SectorsResetStatus = 428;
constexpr int32_t ObjectsLoadingStatus = 426;
// The speaker letter of a human whose definition names none.
constexpr char DefaultSpeaker = 64;
// A crate due more ticks ahead than this falls in later: its hex is not checked now.
constexpr int32_t CrateCheckTicks = 59;
// Building kind 22 once had two more types of its own, now types 11 and 44.
constexpr int32_t RenumberedBuildingKind = 22;
constexpr int32_t MaxCrateMaterial = 4;
constexpr int32_t MinPosition = -32768;
constexpr int32_t MaxPosition = 32767;

// The kind keyword of an entry and back.
uint8_t KindKeyword(uint8_t kind) {
    switch (kind) {
        case world::ObjectKind::Human: return kw::HUMAN;
        case world::ObjectKind::Vehicle: return kw::VEHICLE;
        case world::ObjectKind::Building: return kw::BUILDING;
        default: return kw::CRATE;
    }
}

uint8_t KindOfKeyword(uint8_t k) {
    switch (k) {
        case kw::HUMAN: return world::ObjectKind::Human;
        case kw::VEHICLE: return world::ObjectKind::Vehicle;
        case kw::BUILDING: return world::ObjectKind::Building;
        case kw::CRATE: return world::ObjectKind::Crate;
        default: return world::ObjectKind::None;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

// The ticks until the crate's tick value; -1 without one or once it has passed.
int32_t CrateTicksAhead(const tcrate& crate) {
    if (crate.appearTick() < 0 || crate.appearTick() < world::CurrentTick) return -1;
    return crate.appearTick() - world::CurrentTick;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

// Every value a definition may hold, whatever the kind: the reader takes every item into its place and the kind
// chooses the record it creates from.
struct DefinitionValues {
    world::tcreatehead head;
    bool deadRecord = false;
    std::bitset<256> itemsRead;
    world::thumancreate human;
    int32_t voice = 0;
    world::tvehiclecreate vehicle;
    world::tbuildingcreate building;
    world::tcratecreate crate;
    int32_t crateTicks = 0;
    // A human of a saved game made off the map because its hex was taken or is none: its state must put it inside.
    bool madeOffMap = false;
};

void SetDefinitionStartValues(DefinitionValues& d, int32_t number) {
    d.head.id = number;
    d.head.placed = true;
    d.human.speaker = DefaultSpeaker;
    d.human.lastMission = world::CurrentMission;
    d.crate.material = world::Material::Cans;
}

int32_t ReadChecked(GsReader& r, int32_t lo, int32_t hi, uint8_t keyword) {
    return GsCheckRange(r, r.ReadInt(), lo, hi, keyword);
}

void ReadFour(GsReader& r, world::IndexedArray<int32_t, 1, 4>& values) {
    for (int32_t& v : values) v = r.ReadInt();
}

int32_t ReadBuildingType(GsReader& r) {
    int32_t type = ReadChecked(r, 1, world::BuildingCount, kw::TYPE);
    if (world::BuildingKindOf(type) == RenumberedBuildingKind) {
        if (type == 13) type = 11;
        if (type == 46) type = 44;
    }
    return type;
}

// One item of DEFINITION; false at END_OF_DEFINITION.
bool ReadDefinitionItem(GsReader& r, uint8_t k, DefinitionValues& d) {
    world::thumancreate& h = d.human;
    d.itemsRead.set(k);
    switch (k) {
        case kw::END_OF_DEFINITION: return false;
        case kw::IDENT: d.head.ident = r.ReadString(); break;
        case kw::UNPLACED: d.head.placed = false; break;
        case kw::DEADUNIT: d.deadRecord = true; break;
        case kw::POS: {
            // A position is a hex, or where a unit inside another is kept: the 16 bits of the positions the
            // objects keep, so that no step from it runs past an integer.
            d.head.x = ReadChecked(r, MinPosition, MaxPosition, kw::POS);
            d.head.y = ReadChecked(r, MinPosition, MaxPosition, kw::POS);
            const int32_t dir = r.ReadInt();
            d.head.dir = static_cast<uint8_t>(dir >= 0 && dir <= 5 ? dir : 0);
            break;
        }
        case kw::SIDE: d.head.side = static_cast<uint8_t>(ReadChecked(r, 0, world::MaxSide, kw::SIDE)); break;
        case kw::NATION: d.head.nation = static_cast<uint8_t>(ReadChecked(r, 0, world::MaxNation, kw::NATION)); break;
        case kw::HP: d.head.lives = r.ReadInt(); break;
        case kw::NAME: h.name = r.ReadString(); break;
        case kw::SEX: h.gender = static_cast<uint8_t>(r.ReadInt()); break;
        case kw::ATTR:
            h.attributes[1] = r.ReadInt();
            h.attributes[2] = r.ReadInt();
            break;
        case kw::CLASS: h.humanClass = static_cast<uint8_t>(ReadChecked(r, 1, world::MaxClass, kw::CLASS)); break;
        case kw::IMPORTANCE: h.importance = static_cast<uint8_t>(r.ReadInt()); break;
        case kw::GALERY:
            h.faceSource = world::FaceSource::Gallery;
            h.galleryName = r.ReadString();
            h.faceIndex = r.ReadInt();
            break;
        case kw::LAST_MISSION: h.lastMission = r.ReadInt(); break;
        case kw::BSKILLS: ReadFour(r, h.baseSkills); break;
        case kw::EXPERIENCES:
            ReadFour(r, h.skills);
            h.skillsAreExperience = true;
            break;
        case kw::SKILLS:  // older files: experience values alone
            ReadFour(r, h.skills);
            h.baseSkills.Fill(0);
            h.skillsAreExperience = true;
            break;
        case kw::AGGRESSIVITY: h.aggressivity = r.ReadInt(); break;
        case kw::SPEAKER: {
            // An empty letter is a human without a speaker (the writer's form of letter 0).
            const std::string letter = r.ReadString();
            h.speaker = letter.empty() ? '\0' : letter[0];
            break;
        }
        case kw::VOICE: d.voice = r.ReadInt(); break;
        case kw::CRAWL: h.crawl = true; break;
        case kw::RANDOM_SEED: h.faceSeed = r.ReadInt(); break;
        // The colours and the face come from the creation.
        case kw::COLORS:
            r.ReadInt();
            r.ReadInt();
            break;
        case kw::COLOR_CODE: r.ReadString(); break;
        case kw::FACE: r.ReadInt(); break;
        case kw::STATE: r.ReadInt(); break;  // older files
        case kw::CHASSIS: d.vehicle.chassis = ReadChecked(r, 1, world::MaxChassis, kw::CHASSIS); break;
        case kw::COMBINATION:
            d.vehicle.engine = ReadChecked(r, 1, world::MaxEngine, kw::COMBINATION);
            d.vehicle.control = ReadChecked(r, 1, world::MaxControl, kw::COMBINATION);
            d.vehicle.weapon = ReadChecked(r, 0, world::MaxWeapon, kw::COMBINATION);
            break;
        case kw::TYPE: d.building.buildingType = ReadBuildingType(r); break;
        case kw::LEVEL: d.building.level = static_cast<uint8_t>(r.ReadInt()); break;
        case kw::BASE: d.building.baseNumber = static_cast<int16_t>(r.ReadInt()); break;
        case kw::PARAMS:
            d.building.labPartA = static_cast<uint8_t>(r.ReadInt());
            d.building.labPartB = static_cast<uint8_t>(r.ReadInt());
            break;
        case kw::SIZE:
            d.crate.amount = r.ReadInt();
            d.crateTicks = r.ReadInt();
            break;
        case kw::CRATE_TYPE:
            d.crate.material = static_cast<uint8_t>(ReadChecked(r, 1, MaxCrateMaterial, kw::CRATE_TYPE));
            break;
        case kw::HUMAN:
        case kw::VEHICLE:
        case kw::BUILDING:
        case kw::CRATE: break;  // the kind part opens; its items are read as they come
        case GsEndOfFile: r.KeywordExpected("END_OF_DEFINITION");
        case GsNotKeyword: r.UnknownKeyword();
        default: r.UnexpectedKeyword(k);
    }
    return true;
}

// A placed human whose hex holds an object already: it is inside a building (which keeps the human on its own hex)
// or, in a saved game, a vehicle, or it would stand on another object. In a saved game, a placed human on no hex of
// the map is inside too: a script that puts a human into a building leaves it the position it was made with, which
// for a human made off the map is none. Its state says which (INSIDE). A mission's map seats a human in a vehicle
// through the creation check, as a script does.
bool HexTakenForPlacedHuman(const world::thumancreate& record, GsFileKind fileKind) {
    if (!record.placed) return false;
    if (!world::IsHexOnMap(record.x, record.y)) return fileKind == GsFileKind::SavedGame;
    const tmapobject* occupant = world::MapCell(record.x, record.y).occupant;
    if (occupant == nullptr) return false;
    return fileKind == GsFileKind::SavedGame || world::As<tbuilding>(occupant) != nullptr;
}

tmapobject* CreateHuman(DefinitionValues& d, GsFileKind fileKind) {
    world::thumancreate& record = d.human;
    static_cast<world::tcreatehead&>(record) = d.head;
    d.madeOffMap = HexTakenForPlacedHuman(record, fileKind);
    if (d.madeOffMap) {
        // Made off the map; the reference of its state puts it inside.
        if (!world::CheckIdentifierFree(record)) return nullptr;
        record.placed = false;
    } else if (!world::CanCreateHuman(record)) {
        return nullptr;
    }
    const int32_t lastMission = record.lastMission;
    tclovek* human = world::NewHumanObject(record, d.deadRecord);
    if (human == nullptr) return nullptr;
    // The creation brings a human up to the mission being played; a saved one is where it was.
    if (fileKind == GsFileKind::SavedGame) human->lastMission = static_cast<uint8_t>(lastMission);
    // The creation pins the experience of a skill at the top level to that level's threshold; a human that has gone on
    // gaining it in the game keeps what it gained.
    if (fileKind == GsFileKind::SavedGame && record.skillsAreExperience) {
        for (int32_t i = 1; i <= world::HumanSkills; ++i) human->experience[i] = record.skills[i];
    }
    if (d.madeOffMap) human->placed = true;
    // The creation gives a human without a voice one of its own; the file's voice is the one it had.
    if (d.voice != 0) human->voice = static_cast<uint8_t>(d.voice);
    return human;
}

// A vehicle of a saved game stands where the game left it: its hex is on the map and free (a human made earlier on
// it, its driver, has left it again), whatever stands around it; its driver is the one its state names.
bool CanPlaceSavedVehicle(world::tvehiclecreate& record) {
    if (!world::CheckIdentifierFree(record)) return false;
    record.driver = nullptr;
    if (!record.placed) return true;
    if (!world::IsHexOnMap(record.x, record.y)) {
        world::LastPlacementError = "Vehicle out of map!";
        return false;
    }
    if (world::MapCell(record.x, record.y).occupant != nullptr) {
        world::LastPlacementError = "Cannot create on another object!";
        return false;
    }
    return true;
}

tmapobject* CreateVehicle(DefinitionValues& d, GsFileKind fileKind) {
    world::tvehiclecreate& record = d.vehicle;
    static_cast<world::tcreatehead&>(record) = d.head;
    const bool placeable =
        fileKind == GsFileKind::SavedGame ? CanPlaceSavedVehicle(record) : world::CanCreateVehicle(record);
    if (!placeable) return nullptr;
    return world::NewVehicleObject(record);
}

tmapobject* CreateBuilding(DefinitionValues& d) {
    world::tbuildingcreate& record = d.building;
    static_cast<world::tcreatehead&>(record) = d.head;
    int32_t messageId = 0;
    if (!world::CanCreateBuilding(record, true, messageId, true)) return nullptr;
    return world::NewBuildingObject(record);
}

tmapobject* CreateCrate(DefinitionValues& d, GsFileKind fileKind) {
    world::tcratecreate& record = d.crate;
    static_cast<world::tcreatehead&>(record) = d.head;
    // A crate off the map waits to fall in, and one that is due falls in when its tick comes.
    record.placeLater = !record.placed;
    record.timed = d.crateTicks > 0 || record.placeLater;
    if (d.crateTicks <= CrateCheckTicks && !world::CanCreateCrate(record)) return nullptr;
    tcrate* crate = world::NewCrateObject(record);
    if (crate != nullptr && d.crateTicks > 0) {
        // In 64 bits: a tick beyond the last one a game can reach means a crate that never falls in.
        const int64_t due =
            fileKind == GsFileKind::MissionMap ? d.crateTicks : int64_t{world::CurrentTick} + d.crateTicks;
        crate->appearTick() = static_cast<int32_t>(std::min<int64_t>(due, INT32_MAX));
    }
    return crate;
}

std::span<const uint8_t> RequiredItems(uint8_t kind) {
    static constexpr uint8_t human[] = {kw::CLASS};
    static constexpr uint8_t vehicle[] = {kw::CHASSIS, kw::COMBINATION};
    static constexpr uint8_t building[] = {kw::TYPE};
    switch (kind) {
        case world::ObjectKind::Human: return human;
        case world::ObjectKind::Vehicle: return vehicle;
        case world::ObjectKind::Building: return building;
        default: return {};
    }
}

// The table's objects leave the map grid before they are freed: the grid keeps plain pointers to its occupants.
void EmptyObjectTable() {
    if (world::tmapgrid* grid = world::MapGrid) {
        world::ForEachHex(*grid, [](int32_t x, int32_t y) {
            world::tmapcell& cell = world::MapCell(x, y);
            const tmapobject* o = cell.occupant;
            if (o != nullptr && world::ObjectAt(o->id) == o) {
                cell.occupant = nullptr;
                world::RefreshHexSummary(x, y);
            }
        });
    }
    for (int32_t n = 1; n <= world::ObjectTableSize; ++n) world::ReleaseObjectRecord(world::ObjectAt(n));
}

// The keyword that follows an entry, not echoed: the echo writes it once it knows the entry is kept.
uint8_t ReadKeywordUnechoed(GsReader& r) {
    GsWriter* const echo = r.Echo();
    r.SetEcho(nullptr);
    const uint8_t k = r.ReadKeyword();
    r.SetEcho(echo);
    return k;
}

// Reads one UNIT entry after its keyword (read unechoed); gives the keyword that follows it, unechoed.
uint8_t ReadUnitEntry(GsLoadContext& c) {
    GsReader& r = c.reader;
    GsWriter* const echo = r.Echo();
    r.SetEcho(nullptr);
    const int32_t number = r.ReadInt();
    const uint8_t word = r.ReadKeyword();
    const uint8_t kind = KindOfKeyword(word);
    if (kind == world::ObjectKind::None) {
        if (r.Mode() == GsMode::Binary) {
            if (word == GsNotKeyword) r.UnknownKeyword();
            r.UnexpectedKeyword(word);
        }
        // An entry of a kind this game does not know: every word up to the next entry. The echo leaves it out
        // whole, as it makes nothing: the binary form has no words to pass it over by.
        uint8_t k = word;
        while (k != kw::UNIT && k != kw::END_OF_NEW_UNITS && k != GsEndOfFile) k = r.ReadKeyword();
        r.SetEcho(echo);
        return k;
    }
    r.SetEcho(echo);
    if (echo != nullptr) {
        echo->WriteKeyword(kw::UNIT);
        echo->WriteInt(number);
        echo->WriteKeyword(word);
    }
    bool madeOffMap = false;
    tmapobject* object = ReadObjectDefinition(c, number, kind, &madeOffMap);
    const bool inside = ReadObjectState(c, object, kind);
    if (object != nullptr && world::As<tclovek>(object) != nullptr) {
        if (madeOffMap && !inside) {
            const char* why = world::IsHexOnMap(object->x, object->y) ? "Cannot create on another object!"
                                                                      : "Coordinates out of map!";
            r.Fatal("Unit " + std::to_string(number) +
                    (c.kind == GsFileKind::SavedGame ? " cannot be made again: " : " cannot be made: ") + why);
        }
        // A human inside a vehicle or building that comes later in the file (or that it boarded from a
        // neighbouring hex) was put on its hex by the creation: an occupant is on no hex.
        if (!madeOffMap && inside && object->placeCount > 0) world::RemoveMovingObject(*object, false);
    }
    return ReadKeywordUnechoed(r);
}

tmapobject* NewScratchRecord(uint8_t kind) {
    switch (kind) {
        case world::ObjectKind::Human: return world::NewDetachedRecord<tclovek>();
        case world::ObjectKind::Vehicle: return world::NewDetachedRecord<tvehicle>();
        case world::ObjectKind::Building: return world::NewDetachedRecord<tbuilding>();
        default: return world::NewDetachedRecord<tcrate>();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Writing

void WriteHumanDefinition(GsWriteContext& c, const tclovek& h) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::HUMAN);
    w.Indent();
    w.WriteKeyword(kw::NAME);
    w.WriteString(h.name.str());
    w.NewLine();
    WriteIntItem(w, kw::SEX, h.gender);
    WriteIntsItem(w, kw::ATTR, {h.attributes[1], h.attributes[2]});
    WriteIntItem(w, kw::CLASS, h.humanClass);
    if (h.importance > 0) WriteIntItem(w, kw::IMPORTANCE, h.importance);
    if (h.faceSource == world::FaceSource::Gallery) {
        w.WriteKeyword(kw::GALERY);
        w.WriteString(h.galleryName);
        w.WriteInt(h.faceIndex);
        w.NewLine();
    }
    // Always written: a file without it gives the mission being played, which a human made before the mission's
    // number was known does not have.
    WriteIntItem(w, kw::LAST_MISSION, h.lastMission);
    WriteIntsItem(w, kw::BSKILLS, {h.baseSkill[1], h.baseSkill[2], h.baseSkill[3], h.baseSkill[4]});
    WriteIntsItem(w, kw::EXPERIENCES, {h.experience[1], h.experience[2], h.experience[3], h.experience[4]});
    WriteIntsItem(w, kw::COLORS, {h.skinColor, h.hairColor});
    w.WriteKeyword(kw::COLOR_CODE);
    w.WriteString(h.headCode.str());
    w.NewLine();
    WriteIntItem(w, kw::FACE, h.faceIndex);
    if (h.aggressivity != 0) WriteIntItem(w, kw::AGGRESSIVITY, h.aggressivity);
    // No speaker is an empty letter: a NUL character would end a text file there.
    w.WriteKeyword(kw::SPEAKER);
    w.WriteString(h.speaker == '\0' ? std::string() : std::string(1, h.speaker));
    w.NewLine();
    if (h.voice != 0) WriteIntItem(w, kw::VOICE, h.voice);
    if (h.crawl) w.WriteKeywordLine(kw::CRAWL);
    WriteIntItem(w, kw::RANDOM_SEED, h.faceSeed);
    w.Unindent();
}

void WriteVehicleDefinition(GsWriteContext& c, const tvehicle& v) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::VEHICLE);
    w.Indent();
    // The mastodon is kept as a chassis of its own; the file names the chassis of the rules, as a creation does.
    WriteIntItem(w, kw::CHASSIS, v.chassis == world::MastodonChassis ? world::MastodonChassisInRules : v.chassis);
    WriteIntsItem(w, kw::COMBINATION, {v.engine, v.control, v.weapon});
    w.Unindent();
}

void WriteBuildingDefinition(GsWriteContext& c, const tbuilding& b) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::BUILDING);
    w.Indent();
    w.WriteKeyword(kw::TYPE);
    w.WriteInt(b.buildingType);
    w.WriteKeyword(kw::LEVEL);
    w.WriteInt(b.level);
    w.WriteKeyword(kw::BASE);
    w.WriteInt(b.baseNumber);
    if (b.isLab) {
        w.WriteKeyword(kw::PARAMS);
        w.WriteInt(b.labPartA);
        w.WriteInt(b.labPartB);
    }
    w.NewLine();
    w.Unindent();
}

void WriteCrateDefinition(GsWriteContext& c, const tcrate& crate) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::CRATE);
    w.Indent();
    w.WriteKeyword(kw::SIZE);
    w.WriteInt(crate.amount());
    w.WriteInt(CrateTicksAhead(crate));
    w.WriteKeyword(kw::CRATE_TYPE);
    w.WriteInt(crate.material);
    w.NewLine();
    w.Unindent();
}

void WriteObjectState(GsWriteContext& c, const tmapobject& object) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::GAME_STATE);
    w.Indent();
    WriteObjectStateItems(c, object);
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_GAME_STATE);
}

void WriteObject(GsWriteContext& c, const tmapobject& o) {
    GsWriter& w = c.writer;
    const uint8_t kind = world::AllocatedKind(o);
    WriteIntItem(w, kw::UNIT, o.id);
    w.Indent();
    w.WriteKeywordLine(KindKeyword(kind));
    w.WriteKeywordLine(kw::DEFINITION);
    w.Indent();
    if (!o.ident.empty()) {
        w.WriteKeyword(kw::IDENT);
        w.WriteString(o.ident.str());
        w.NewLine();
    }
    if (!o.placed || o.activity == world::actRecycled) w.WriteKeywordLine(kw::UNPLACED);
    if (o.deadRecord) w.WriteKeywordLine(kw::DEADUNIT);
    WriteIntsItem(w, kw::POS, {o.x, o.y, o.dir});
    WriteIntItem(w, kw::SIDE, o.side);
    WriteIntItem(w, kw::NATION, o.nation);
    WriteIntItem(w, kw::HP, o.lives);
    switch (kind) {
        case world::ObjectKind::Human: WriteHumanDefinition(c, static_cast<const tclovek&>(o)); break;
        case world::ObjectKind::Vehicle: WriteVehicleDefinition(c, static_cast<const tvehicle&>(o)); break;
        case world::ObjectKind::Building: WriteBuildingDefinition(c, static_cast<const tbuilding&>(o)); break;
        default: WriteCrateDefinition(c, static_cast<const tcrate&>(o)); break;
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_DEFINITION);
    WriteObjectState(c, o);
    w.Unindent();
}

void WriteObjectsSection(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::NEW_UNITS);
    w.Indent();
    int32_t highest = 0;
    for (const tmapobject& o : world::TableObjects()) {
        WriteObject(c, o);
        highest = o.id;
    }
    for (const tmapobject* o : world::OffTableObjects()) WriteObject(c, *o);
    // The numbers of objects gone since the last one left: the game goes on handing out numbers after them, and so
    // must a load of it.
    if (world::ObjectCount() > highest) WriteIntItem(w, kw::LAST, world::ObjectCount());
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_NEW_UNITS);
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

void ReadObjectsSection(GsLoadContext& c) {
    GsReader& r = c.reader;
    ScreenSectorHooks& sectors = CurrentScreenSectorHooks();
    if (!sectors.SectorsReady()) {
        ShowLoadingStatus(SectorsResetStatus);
        sectors.FreeSectorsAndReset();
    }
    ShowLoadingStatus(ObjectsLoadingStatus);
    EmptyObjectTable();
    // A mission's map gets its border classes from the map's shape when the game starts (a saved game holds them):
    // its objects are checked against those, as a saved game's are, so that the load takes what the start made.
    if (c.kind == GsFileKind::MissionMap) world::RebuildBorderClasses();
    // The keywords between the entries are echoed by hand: an entry the reader passes over leaves no trace.
    uint8_t k = ReadKeywordUnechoed(r);
    int32_t lastNumber = 0;
    while (k != kw::END_OF_NEW_UNITS) {
        switch (k) {
            case kw::UNIT: k = ReadUnitEntry(c); break;
            case kw::LAST:
                if (GsWriter* echo = r.Echo()) echo->WriteKeyword(kw::LAST);
                lastNumber = ReadChecked(r, 0, world::ObjectTableSize, kw::LAST);
                k = ReadKeywordUnechoed(r);
                break;
            case GsEndOfFile: r.KeywordExpected("END_OF_NEW_UNITS");
            case GsNotKeyword: r.UnknownKeyword();
            default: r.UnexpectedKeyword(k);
        }
    }
    world::RaiseObjectCount(lastNumber);
    if (GsWriter* echo = r.Echo()) echo->WriteKeyword(kw::END_OF_NEW_UNITS);
}

tmapobject* ReadObjectDefinition(GsLoadContext& c, int32_t number, uint8_t kind, bool* madeOffMap) {
    GsReader& r = c.reader;
    if (r.ReadKeyword() != kw::DEFINITION) r.KeywordExpected("DEFINITION");
    DefinitionValues d;
    SetDefinitionStartValues(d, number);
    while (ReadDefinitionItem(r, r.ReadKeyword(), d)) {
    }
    // The items whose value has no start value inside the range the reader takes: an object made without one could
    // be played, but the game saved from it would never load again.
    for (uint8_t item : RequiredItems(kind)) {
        if (!d.itemsRead.test(item)) r.KeywordExpected(GsKeywordText(item));
    }
    // The checks leave the message alone on yes: the last refusal's stays for the mission's author.
    std::string lastRefusal = std::exchange(world::LastPlacementError, std::string());
    tmapobject* object = nullptr;
    switch (kind) {
        case world::ObjectKind::Human: object = CreateHuman(d, c.kind); break;
        case world::ObjectKind::Vehicle: object = CreateVehicle(d, c.kind); break;
        case world::ObjectKind::Building: object = CreateBuilding(d); break;
        default: object = CreateCrate(d, c.kind); break;
    }
    // A mission's map may hold objects its start does not make; a saved game holds only objects the game had, and
    // one made no more would leave another game.
    if (object == nullptr && c.kind == GsFileKind::SavedGame) {
        const std::string why = world::LastPlacementError.empty() ? "no free number" : world::LastPlacementError;
        r.Fatal("Unit " + std::to_string(number) + " cannot be made again: " + why);
    }
    if (object != nullptr) world::LastPlacementError = std::move(lastRefusal);
    if (madeOffMap != nullptr) *madeOffMap = d.madeOffMap;
    return object;
}

world::tbuilding* ReadDetachedBuildingDefinition(GsLoadContext& c) {
    GsReader& r = c.reader;
    if (r.ReadKeyword() != kw::DEFINITION) r.KeywordExpected("DEFINITION");
    DefinitionValues d;
    SetDefinitionStartValues(d, 0);
    while (ReadDefinitionItem(r, r.ReadKeyword(), d)) {
    }
    d.head.placed = false;
    world::tbuildingcreate& record = d.building;
    static_cast<world::tcreatehead&>(record) = d.head;
    return world::NewDetachedBuilding(record);
}

bool ReadObjectState(GsLoadContext& c, tmapobject* object, uint8_t kind) {
    GsReader& r = c.reader;
    bool inside = false;
    if (r.ReadKeyword() != kw::GAME_STATE) r.KeywordExpected("GAME_STATE");
    if (object == nullptr) {
        // Read into a record of no table, so that the file goes on; the references into it resolve before it goes.
        object = NewScratchRecord(kind);
        c.droppedStates.push_back(object);
    }
    if (tvehicle* vehicle = world::As<tvehicle>(object)) vehicle->driverLockTick = 0;
    for (uint8_t k = r.ReadKeyword(); k != kw::END_OF_GAME_STATE; k = r.ReadKeyword()) {
        switch (k) {
            case GsEndOfFile: r.KeywordExpected("END_OF_GAME_STATE");
            case GsNotKeyword: r.UnknownKeyword();
            default: inside = inside || k == kw::INSIDE; ReadObjectStateItem(c, *object, k);
        }
    }
    return inside;
}

void FinishObjectsAfterLoad() {
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    for (tmapobject& o : world::TableObjects()) {
        tclovek* human = world::As<tclovek>(&o);
        if (human == nullptr) continue;
        // Creation already put the human on its hex (and MOVE on the one it comes from): it is taken off first, so
        // that it is put on the map once, with the state the file gave it.
        if (human->placed && !human->container) {
            if (human->placeCount > 0) world::RemoveMovingObject(*human, false);
            world::PutOnMap(*human, true);
        }
        world::RecomputeHumanStats(*human);
        // A dead character's record holds what was kept of the human when it died, not what a creation works out.
        if (human->deadRecord) world::ClearDeadCharacterDerivedValues(*human);
    }
    for (tmapobject& o : world::TableObjects()) {
        tvehicle* vehicle = world::As<tvehicle>(&o);
        if (vehicle == nullptr) continue;
        world::RecomputeVehicleStats(*vehicle);
        hooks.recolor_vehicle_palettes(*vehicle);
    }
    for (tmapobject& o : world::TableObjects()) {
        tbuilding* building = world::As<tbuilding>(&o);
        if (building == nullptr) continue;
        world::RecomputeBuildingStats(*building);
        // The file holds no maximum of lives: a new building under construction has as many as it has lives, as its
        // construction keeps it; every other building has the full 1000 its creation gave it.
        const world::tdefbuilding* def = building->buildingType <= world::MaxBuilding
                                             ? &world::DefBuildings.building[building->buildingType]
                                             : nullptr;
        if (def != nullptr && def->upgradedFrom == -1 && world::IsUnderConstruction(building))
            building->maxLives = static_cast<int16_t>(std::clamp<int32_t>(building->lives, 1, 1000));
    }
    world::RecomputeAfterLoad();
}

}  // namespace flow
