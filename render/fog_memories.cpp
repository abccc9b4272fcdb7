/*
 * Keeps a list of remembered buildings and crates, each with its own pictures, apart from the live
 * objects. The Remember functions and LoadFogObject build a memory and pass it to Append, which
 * marks its hexes on the map; forgetting goes through Remove, which releases what the memory owns
 * and clears marks no longer needed. The marks let lookups skip hexes without a memory, so list
 * and marks must change together. FogMemoryPictures has the sprites made through the view stage
 * hooks and hands them to its caller.
 */
#include "render/fog_memories.h"

#include <utility>

#include "render/ground_spots.h"
#include "render/object_layer.h"
#include "render/reg_pic.h"
#include "render/sprite_palettes.h"
#include "render/view_stages.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace render {

namespace {

// Entry n of both lists describes the same memory. Append and Remove are the places that change
// them, and each changes both.
struct FogMemories {
    std::vector<FogMemory> memories;
    std::vector<world::FogObject> objects;  // beside the memories, in the same order
};

FogMemories& Memories() {
    static FogMemories list;
    return list;
}

TRegPic* Pic(const world::RegisteredPic& handle) {
    return static_cast<TRegPic*>(handle.get());
}

bool Full() {
    return int32_t(Memories().memories.size()) >= MaxFogMemories;
}

// Hexes off the map are passed over, so a footprint may reach beyond the edge.
void SetMark(int32_t x, int32_t y, uint8_t value) {
    if (world::IsHexOnMap(x, y)) world::MapCell(x, y).fogObject = value;
}

// The footprint entries hold map positions here, not offsets, because PlacedFootprint has already
// moved the shape to the object's place. They can therefore be compared with x and y directly.
bool Covers(const FogMemory& m, int32_t x, int32_t y) {
    if (m.kind == world::FogObjectKind::Crate) return m.x == x && m.y == y;
    for (const world::ShapeEntry& e : m.footprint.entries)
        if (e.dx == x && e.dy == y) return true;
    return false;
}

// The hexes of a memory: its footprint, or a crate's own hex.
std::vector<world::HexPos> HexesOf(const FogMemory& m) {
    std::vector<world::HexPos> hexes;
    if (m.kind == world::FogObjectKind::Crate) {
        hexes.push_back({m.x, m.y});
    } else {
        for (const world::ShapeEntry& e : m.footprint.entries) hexes.push_back({e.dx, e.dy});
    }
    return hexes;
}

// Side, building type and footprint are filled for buildings alone; a crate keeps the defaults and
// is described by its position.
world::FogObject ObjectOf(const FogMemory& m) {
    world::FogObject o;
    o.kind = m.kind;
    o.x = m.x;
    o.y = m.y;
    if (m.kind == world::FogObjectKind::Building) {
        o.footprint = HexesOf(m);
        if (m.snapshot != nullptr) {
            o.side = m.snapshot->side;
            o.buildingType = m.snapshot->buildingType;
        }
    }
    return o;
}

// Does not check for room, so callers must ask Full first. The object entry is made from the
// memory before the memory is moved into the list; the other way round it would read an emptied
// one.
void Append(FogMemory memory) {
    for (const world::HexPos& h : HexesOf(memory)) {
        RefreshSpotsAt(h.x, h.y);
        SetMark(h.x, h.y, 1);
    }
    FogMemories& list = Memories();
    list.objects.push_back(ObjectOf(memory));
    list.memories.push_back(std::move(memory));
}

// Fills the gap with the last memory instead of shifting the rest: with five memories, removing
// number 1 puts number 4 in its place. Numbers and references taken earlier may then mean another
// memory.
void Remove(size_t n) {
    FogMemories& list = Memories();
    FogMemory& m = list.memories[n];
    // Copied first, because freeing the footprint would lose the hexes whose marks are settled at
    // the end.
    const std::vector<world::HexPos> hexes = HexesOf(m);
    if (m.kind == world::FogObjectKind::Building) {
        world::FreeShape(m.footprint);
        FreeFogSnapshot(m.snapshot);
    } else {
        ReleasePicPair(m.pic1, m.pic2);
    }
    // Skipped for the last entry, which would otherwise be moved onto itself. Once the entry is
    // replaced, m no longer refers to the removed memory.
    if (n + 1 != list.memories.size()) {
        list.memories[n] = std::move(list.memories.back());
        list.objects[n] = std::move(list.objects.back());
    }
    list.memories.pop_back();
    list.objects.pop_back();
    // A hex keeps its mark while another memory (one a saved game brought) still covers it.
    for (const world::HexPos& h : hexes) {
        // Runs after the removal, so the removed memory cannot count as still covering its own
        // hexes.
        if (!world::IsHexOnMap(h.x, h.y)) continue;
        bool covered = false;
        for (const FogMemory& other : list.memories)
            if (Covers(other, h.x, h.y)) {
                covered = true;
                break;
            }
        SetMark(h.x, h.y, covered ? 1 : 0);
    }
}

world::tshape PlacedFootprint(const world::tmapobject& object) {
    return world::ShapeAt(object.footprint, object.x, object.y);
}

}  // namespace

int32_t FogMemoryCount() {
    return int32_t(Memories().memories.size());
}

// There is no range check: n must be from 0 to FogMemoryCount() - 1. The reference holds only
// until the list next changes.
const FogMemory& FogMemoryAt(int32_t n) {
    return Memories().memories[size_t(n)];
}

// A view of the list itself, not a copy; adding or removing a memory can leave it pointing at old
// storage.
std::span<const world::FogObject> FogObjectList() {
    return Memories().objects;
}

// Every field of tbuilding, in declaration order. A field added to the record must be added here (and the size
// below mended): the test next to this list compares the record's size with it.
world::tbuilding* SnapshotForFog(const world::tbuilding& b, const world::tshape& footprint) {
    // The caller owns the record and gives it back through FreeFogSnapshot, which also releases
    // the pictures and palettes set up here. Most fields are plain copies; those that tie the live
    // building to other objects, such as orders, requests, occupants and sounds, are emptied
    // instead.
    world::tbuilding* snapshot = world::RecordAllocator::New<world::tbuilding>();
    world::tbuilding& s = *snapshot;
    s.id = 0;  // detached: in no table
    s.ident = b.ident;
    s.side = b.side;
    s.nation = b.nation;
    s.placed = false;  // a memory stands on no hex
    s.dir = b.dir;
    s.x = b.x;
    s.y = b.y;
    s.lives = b.lives;
    s.expShield = b.expShield;
    s.unitSize = b.unitSize;
    s.footprint = footprint;  // the memory's own copy
    s.maxLives = b.maxLives;
    s.speed = b.speed;
    s.defence = b.defence;
    s.sight = b.sight;
    s.concealment = b.concealment;
    s.damage = b.damage;
    s.shotKind = b.shotKind;
    s.minRange = b.minRange;
    s.maxRange = b.maxRange;
    s.orders = nullptr;  // the order queue owns the live building's nodes
    s.ordersTail = nullptr;
    s.fireTarget = b.fireTarget;
    s.fireTargetId = b.fireTargetId;
    s.fireX = b.fireX;
    s.fireY = b.fireY;
    s.fireMode = b.fireMode;
    s.actionTarget = b.actionTarget;
    s.planFlag = b.planFlag;
    s.noStop = b.noStop;
    s.plan = b.plan;
    s.expireStopsAttack = b.expireStopsAttack;
    s.unitMode = b.unitMode;
    s.postX = b.postX;
    s.postY = b.postY;
    s.rememberX = b.rememberX;
    s.rememberY = b.rememberY;
    s.rememberIn = b.rememberIn;
    s.homesickCount = b.homesickCount;
    s.autoFailCount = b.autoFailCount;
    s.lastOrderLetter = b.lastOrderLetter;
    s.taskHandle = b.taskHandle;
    s.activity = b.activity;
    s.activityParam1 = b.activityParam1;
    s.activityParam2 = b.activityParam2;
    s.activityParam3 = b.activityParam3;
    s.activityFlag = b.activityFlag;
    s.activityValue1 = b.activityValue1;
    s.activityValue2 = b.activityValue2;
    s.request = nullptr;  // the make-way requests stay the live building's
    s.serveFor = nullptr;
    s.phase = b.phase;
    s.dying = b.dying;
    s.animState2 = b.animState2;
    s.animState3 = b.animState3;
    s.animState4 = b.animState4;
    s.prevX = b.prevX;
    s.prevY = b.prevY;
    s.moveDir = b.moveDir;
    s.moveFacing = b.moveFacing;
    s.betweenHexes = b.betweenHexes;
    s.state = b.state;
    s.stateValue = b.stateValue;
    s.burstLeft = b.burstLeft;
    s.reloadLeft = b.reloadLeft;
    s.shotPhase = b.shotPhase;
    s.turretAngle = b.turretAngle;
    s.aiming = b.aiming;
    s.aimHold = b.aimHold;
    s.lastAttackerId = b.lastAttackerId;
    s.lastHitTick = b.lastHitTick;
    s.lastAttackerSide = b.lastAttackerSide;
    s.sideMark = b.sideMark;
    s.seenBy = b.seenBy;
    s.tendedBy = b.tendedBy;
    s.transport = b.transport;
    s.laserLinks = b.laserLinks;
    s.drainX = b.drainX;
    s.drainY = b.drainY;
    s.actionClock = b.actionClock;
    s.skipsTick = b.skipsTick;
    s.material = b.material;
    s.scatterX = b.scatterX;
    s.scatterY = b.scatterY;
    s.idleTicks = b.idleTicks;
    s.placeCount = b.placeCount;
    s.completedAt = b.completedAt;
    s.alertUntilMs = b.alertUntilMs;
    s.hitFlashMs = b.hitFlashMs;
    s.selected = b.selected;
    s.selectMarks = b.selectMarks;
    s.changed = false;
    s.fromToPos = b.fromToPos;
    // New pictures rather than the live building's, because FreeFogSnapshot releases this pair
    // when the memory goes.
    s.pic1 = CreateRegPic(FogBuildingPicName);
    s.pic2 = CreateRegPic(FogBuildingPicName);
    s.unitOptions = b.unitOptions;
    s.useSideOptions = b.useSideOptions;
    s.deadRecord = b.deadRecord;
    s.sortNumber = b.sortNumber;
    s.craters = b.craters;
    s.drawX = b.drawX;
    s.drawY = b.drawY;
    s.drawValue = b.drawValue;
    s.fromToXY = b.fromToXY;
    s.carriedFlag = b.carriedFlag;
    s.poolNumber = b.poolNumber;
    s.mark = b.mark;
    s.displayNumber = b.displayNumber;
    s.screenX = b.screenX;
    s.screenY = b.screenY;
    s.aimX = b.aimX;
    s.aimY = b.aimY;
    s.aimZ = b.aimZ;
    s.aimTick = b.aimTick;
    s.sounds.fill(-1);  // a memory plays nothing: the sounds stay the live building's
    s.buildingType = b.buildingType;
    s.level = b.level;
    s.baseNumber = b.baseNumber;
    s.mason = b.mason;
    // The units inside belong to the live building, so the count and the list are emptied together
    // and stay in agreement.
    s.occupantCount = 0;
    s.occupants.Fill({});
    s.entrances = {};  // the snapshot shares no shape with the live building
    s.ring = {};
    s.isLab = b.isLab;
    s.labPartA = b.labPartA;
    s.labPartADir = b.labPartADir;
    s.labPartAHex = b.labPartAHex;
    s.labPartB = b.labPartB;
    s.labPartBDir = b.labPartBDir;
    s.labPartBHex = b.labPartBHex;
    s.extensionSlots = b.extensionSlots;
    s.userInterface = b.userInterface;
    s.research = b.research;
    s.researchTech = b.researchTech;
    s.suspend = b.suspend;
    s.turretWeapon = b.turretWeapon;
    s.firing = b.firing;
    s.buildingMaterial = b.buildingMaterial;
    s.teleportExitX = b.teleportExitX;
    s.teleportExitY = b.teleportExitY;
    s.dismantle = b.dismantle;
    s.initialLives = b.initialLives;
    s.lowPowerMark = b.lowPowerMark;
    s.advantage = b.advantage;
    s.name = b.name;
    s.lastSoundActivity = 0;
    // Comes after the fields are set and gives the snapshot palettes under the fog label;
    // FreeFogSnapshot frees them on the snapshot's side.
    copy_building_palettes(b, s, FogPaletteLabel);
    return snapshot;
}

// Takes the pointer by reference and sets it to null, so a second call does nothing. Pictures and
// palettes go first, since they are reached through the record that is freed last.
void FreeFogSnapshot(world::tbuilding*& snapshot) {
    if (snapshot == nullptr) return;
    ReleasePicPair(snapshot->pic1, snapshot->pic2);
    free_building_palettes(*snapshot);
    free_building_weapon_palette(*snapshot);
    world::RecordAllocator::Free(snapshot);
    snapshot = nullptr;
}

void RememberFogBuilding(world::tbuilding& building) {
    // Whatever is remembered on its hexes goes first, so that the new memory is never removed by its own forgetting.
    world::tshape footprint = PlacedFootprint(building);
    for (const world::ShapeEntry& e : footprint.entries) ForgetFogObjectsAt(e.dx, e.dy);
    // Asked after the forgetting, which may have made room: in a full list a building can still
    // replace its own older memory. If the list is full even so, the old memory is gone and no new
    // one is kept.
    if (Full()) return;
    FogMemory m;
    m.kind = world::FogObjectKind::Building;
    m.x = building.x;
    m.y = building.y;
    // The snapshot must take the footprint before the next line moves it into the memory.
    m.snapshot = SnapshotForFog(building, footprint);
    m.footprint = std::move(footprint);
    Append(std::move(m));
}

void RememberFogBuildingAt(world::tbuilding& building) {
    for (const world::ShapeEntry& e : PlacedFootprint(building).entries) ForgetFogObjectsAt(e.dx, e.dy);
    RememberFogBuilding(building);
}

// As with buildings, the old memory on the hex goes before the check for room. The object must
// really be a tcrate, because the amount is read through an unchecked cast.
void RememberFogCrate(world::tmapobject& crate) {
    ForgetFogObjectsAt(crate.x, crate.y);
    if (Full()) return;
    FogMemory m;
    m.kind = world::FogObjectKind::Crate;
    m.x = crate.x;
    m.y = crate.y;
    m.dir = crate.dir;
    m.amount = static_cast<const world::tcrate&>(crate).amount();
    m.material = crate.material;
    m.pic1 = CreateRegPic(FogCratePicName);
    m.pic2 = CreateRegPic(FogCratePicName);
    Append(std::move(m));
}

void RememberFogCrateAt(world::tmapobject& crate) {
    ForgetFogObjectsAt(crate.x, crate.y);
    RememberFogCrate(crate);
}

// Forgets whole memories: naming one hex of a building removes it from every hex it covers. The
// ground spots are refreshed even where nothing is remembered.
void ForgetFogObjectsAt(int32_t x, int32_t y) {
    if (!world::IsHexOnMap(x, y)) return;
    RefreshSpotsAt(x, y);
    // The mark saves the search through the list. This holds only as long as Append and Remove
    // keep the marks right.
    if (world::MapCell(x, y).fogObject == 0) return;
    // Goes from the end down because Remove moves the last memory into the gap. With four
    // memories, removing number 2 brings number 3 there, which has already been checked. The
    // search does not stop at the first find, since loaded memories may overlap.
    for (size_t n = Memories().memories.size(); n-- > 0;)
        if (n < Memories().memories.size() && Covers(Memories().memories[n], x, y)) Remove(n);
}

// A null object or one without a footprint is passed over; for the rest each hex of the footprint
// is cleared in turn.
void ForgetFogObjectsUnder(world::tmapobject* object) {
    if (object == nullptr || object->footprint.Empty()) return;
    for (const world::ShapeEntry& e : PlacedFootprint(*object).entries) ForgetFogObjectsAt(e.dx, e.dy);
}

void RefreshSpotsAt(int32_t x, int32_t y) {
    RefreshSpotFog(x, y);
}

// The mark does not tell crates from buildings, so a marked hex can still give no crate. The
// number returned is good until the next removal, which may move another memory to it.
std::optional<int32_t> FogCrateAt(int32_t x, int32_t y) {
    if (!world::IsHexOnMap(x, y) || world::MapCell(x, y).fogObject == 0) return std::nullopt;
    const FogMemories& list = Memories();
    for (size_t n = 0; n < list.memories.size(); ++n) {
        const FogMemory& m = list.memories[n];
        if (m.kind == world::FogObjectKind::Crate && m.x == x && m.y == y) return int32_t(n);
    }
    return std::nullopt;
}

// Removing from the end moves no entries, and going through Remove also clears the marks and
// releases pictures and snapshots.
void ClearFogObjects() {
    while (!Memories().memories.empty()) Remove(Memories().memories.size() - 1);
}

// Loaded memories are appended without forgetting what lies on their hexes, so two may cover the
// same hex; Remove allows for that when it settles the marks.
void LoadFogObject(flow::FogObjectRecord& record) {
    if (record.building != nullptr) {
        // Takes the building over and leaves null in the record, so it has one owner. From here it
        // must end up either in the list or, when that is full, released.
        world::tbuilding* building = std::exchange(record.building, nullptr);
        if (Full()) {
            world::ReleaseObjectRecord(building);
            return;
        }
        FogMemory m;
        m.kind = world::FogObjectKind::Building;
        m.x = building->x;
        m.y = building->y;
        // The saved shape already holds map positions, as RememberedObjects writes it from the
        // memory's footprint, so it is not placed again.
        m.footprint = record.shape;
        building->footprint = record.shape;
        building->placed = false;
        building->pic1 = CreateRegPic(FogBuildingPicName);
        building->pic2 = CreateRegPic(FogBuildingPicName);
        // The loaded building becomes the snapshot itself, without SnapshotForFog, so its pictures
        // and palettes have to be made here. FreeFogSnapshot later releases them like any other
        // snapshot's.
        priprav_paletu_pro_budovu(*building);
        priprav_paletu_pro_zbran_budovy(*building);
        m.snapshot = building;
        Append(std::move(m));
        return;
    }
    if (Full()) return;
    FogMemory m;
    m.kind = world::FogObjectKind::Crate;
    m.x = record.x;
    m.y = record.y;
    m.dir = uint8_t(record.dir);
    m.amount = record.amount;
    m.material = uint8_t(record.material);
    m.pic1 = CreateRegPic(FogCratePicName);
    m.pic2 = CreateRegPic(FogCratePicName);
    Append(std::move(m));
}

// The building pointers are lent: the snapshots still belong to the list and must not be freed by
// the receiver. Passing such a record to LoadFogObject would give one snapshot two owners. A
// building's own position travels in the snapshot, not in x and y.
std::vector<flow::FogObjectRecord> RememberedObjects() {
    std::vector<flow::FogObjectRecord> records;
    for (const FogMemory& m : Memories().memories) {
        flow::FogObjectRecord r;
        if (m.kind == world::FogObjectKind::Building) {
            r.building = m.snapshot;
            r.shape = m.footprint;
        } else {
            r.x = m.x;
            r.y = m.y;
            r.dir = m.dir;
            r.amount = m.amount;
            r.material = m.material;
        }
        records.push_back(std::move(r));
    }
    return records;
}

void FogMemoryPictures(const std::function<void(TRegPic* pic)>& add) {
    ViewStageHooks& s = ViewStages();
    for (FogMemory& m : Memories().memories) {
        if (m.kind == world::FogObjectKind::Building) {
            // A building memory without a snapshot has nothing to draw from and is left out.
            if (m.snapshot == nullptr) continue;
            s.makeBuildingSprite(*m.snapshot, DrawRemembered);
            if (TRegPic* pic = Pic(m.snapshot->pic1)) add(pic);
            continue;
        }
        // A scratch crate carries the memory's look and pictures through the crate maker.
        world::tcrate crate;
        crate.kind = world::ObjectKind::Crate;
        crate.placed = true;
        crate.x = m.x;
        crate.y = m.y;
        crate.dir = m.dir;
        crate.amount() = m.amount;
        crate.material = m.material;
        crate.appearTick() = -1;
        // The pictures are moved into the scratch crate and back after the sprite is made, so
        // whatever the maker did to them stays with the memory. Without the way back they would be
        // left in a crate that ends with this pass of the loop.
        crate.pic1 = std::move(m.pic1);
        crate.pic2 = std::move(m.pic2);
        s.makeCrateSprite(crate, DrawRemembered);
        m.pic1 = std::move(crate.pic1);
        m.pic2 = std::move(crate.pic2);
        // Hands on the first picture alone, and only if there is one.
        if (TRegPic* pic = Pic(m.pic1)) add(pic);
    }
}

// Sets two of the view stage hooks, so that the view can collect the remembered pictures and empty
// the list without calling this code by name.
void InstallFogMemories() {
    ViewStageHooks& s = ViewStages();
    s.fogMemoryPictures = FogMemoryPictures;
    s.clearFogObjects = ClearFogObjects;
}

// Restores just the two hooks that InstallFogMemories set and leaves the others as they are. The
// memories stay in the list, so ClearFogObjects must be called separately to release them.
void RemoveFogMemories() {
    const ViewStageHooks neutral = NeutralViewStages();
    ViewStageHooks& s = ViewStages();
    s.fogMemoryPictures = neutral.fogMemoryPictures;
    s.clearFogObjects = neutral.clearFogObjects;
}

}  // namespace render
