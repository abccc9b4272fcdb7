/*
 * Turns a creation record into a live object: a numbered record is taken from the table, the
 * common values are copied from the head, the kind's own values follow, then sprites, palettes and
 * derived stats, and last the map. Later steps read what earlier ones set, so the order matters: a
 * driver's side must be known before the palettes, a human's class and gender before the face.
 * Human, vehicle and building creation hold the shared CreatingObject flag meanwhile, and a
 * Behemoth runs vehicle creation again for its turrets. The face functions at the end build a
 * portrait or adjust and redraw an existing one.
 */
#include "world/object_creation.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/random_streams.h"
#include "engine/display_cells.h"
#include "platform/error.h"
#include "world/bases.h"
#include "world/character_names.h"
#include "world/creation_checks.h"
#include "world/face_galleries.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/ground_cover.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/portraits.h"
#include "world/rules_buildings.h"
#include "world/rules_micrologic.h"
#include "world/rules_people.h"
#include "world/rules_sides.h"
#include "world/rules_vehicles.h"
#include "world/sight.h"
#include "world/skills.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace world {

namespace {

// The static is built on first use, so the setter and RemoveGameObject share one hook whatever the
// start-up order; it starts empty, which selects the default removal.
RemoveGameObjectHook& RemoveGameObjectSeam() {
    static RemoveGameObjectHook hook;
    return hook;
}

// Sets CreatingObject for the life of a creation. A turret vehicle made inside a Behemoth's creation clears it as it
// ends, before the Behemoth's creation does.
class CreatingObjectScope {
public:
    CreatingObjectScope() { CreatingObject = true; }
    // Clearing in the destructor covers every way out, including the early nil returns and the
    // throw for an unknown building type.
    ~CreatingObjectScope() { CreatingObject = false; }
    // A copy would clear the flag when it died, while the creation was still running, so copying
    // is forbidden.
    CreatingObjectScope(const CreatingObjectScope&) = delete;
    CreatingObjectScope& operator=(const CreatingObjectScope&) = delete;
};

// A Behemoth's turret slots: weapon, offset (a, b) before turning, mount angle.
struct TurretSlotSpec {
    uint8_t weapon;
    int16_t a;
    int16_t b;
    int8_t mountAngle;
};
// Angles count 36 steps to a full turn, six for each hex direction. Slot 1, at index 0, holds
// weapon 56 at offset (1, -1) with mount angle 4. The last three slots share the centre hex and
// are mounted 12 steps apart.
constexpr TurretSlotSpec BehemothTurretSlots[9] = {
    {56, 1, -1, 4},   {56, 1, 2, 14}, {56, -1, 1, 22}, {56, -1, -2, 32}, {57, 2, 1, 8},
    {57, -2, -1, 26}, {58, 0, 0, 0},  {58, 0, 0, 12},  {58, 0, 0, 24},
};
constexpr int32_t BehemothTurretChassis = 26;
constexpr int32_t SpawnedBehemothChassis = 25;

// The type later indexes DefBuildings.building, so it must stay within both the count and the
// table's limit; 0 is refused too.
bool IsKnownBuildingType(int32_t type) {
    return type >= 1 && type <= BuildingCount && type <= MaxBuilding;
}

[[noreturn]] void RaiseBuildingDefinitionError(int32_t type) {
    throw platform::Error("Building definition error: druh=" + std::to_string(type));
}

// A class outside the table gives type 0, which matches neither the 1..4 range nor type 6 tested
// by the callers, so such a human is made male and gets an ordinary voice.
int32_t ClassTypeOfHuman(int32_t humanClass) {
    if (humanClass < 0 || humanClass > MaxClass) return 0;
    return DefHuman.humanClass[static_cast<size_t>(humanClass)].classType;
}

// The common part of every new record: the head's values and the creation values of every kind.
void FillCreationValues(tmapobject& o, const tcreatehead& head, uint8_t kind) {
    // Shared by numbered and detached records, so it does not write the id. Kind-specific code
    // must run after it, since that code overrides some of these values, such as unitMode for
    // buildings and turretAngle for humans.
    o.ident = head.ident;
    o.placed = head.placed;
    o.kind = kind;
    o.side = head.side;
    o.nation = head.nation;
    o.dir = head.dir;
    o.x = head.x;
    o.y = head.y;
    o.lives = head.lives;
    o.planFlag = true;
    o.unitMode = true;
    o.state = TrafficState::Standing;
    o.postX = o.x;
    o.postY = o.y;
    o.prevX = o.x;
    o.prevY = o.y;
    o.lastOrderLetter = ' ';
    o.activityFlag = true;
    o.activityValue1 = 1;
    o.activityValue2 = 1;
    o.moveDir = 6;
    o.moveFacing = o.dir;
    // Six directions map onto 36 angle steps: direction 5 gives 30.
    o.turretAngle = static_cast<int8_t>(o.dir * 6);
    o.lastAttackerId = -1;
    o.lastAttackerSide = 255;
    o.sideMark.Fill(-1);
    o.stateValue = MicroLogicParams.nervousBase;
}

// A side outside 0..MaxSide gives colour 0 instead of reading past the table.
uint32_t SideColourOf(int32_t side) {
    return side >= 0 && side <= MaxSide ? DefSides.side[static_cast<size_t>(side)].color : 0;
}

// The name list a human's nation and class choose; 0 for none.
int32_t NameListFor(const tclovek& human) {
    switch (human.nation) {
        case 1: return NameColumn::American;
        case 2: return human.humanClass == 11 ? NameColumn::DesertWarrior : NameColumn::Arabian;
        case 3: return NameColumn::Russian;
        default: return 0;
    }
}

// Draws the portrait and, when the human needs them, its animation variants.
void DrawFace(tclovek& human) {
    if (!human.portrait) return;
    Portraits& portraits = CurrentPortraits();
    portraits.GenerujPortret(human.portrait);
    // The variants cost extra pictures, so a face that needs no animation stops at the single
    // portrait drawn above.
    if (NeedsAnimatedFace(human)) {
        portraits.AcquireAnimPictures(human.portrait);
        portraits.GenerateVariants(human.portrait);
    }
}

// The skin and hair colours and the head code the human's sprite takes from its portrait; none without one.
void TakeHeadFromPortrait(tclovek& human) {
    if (!human.portrait) return;
    Portraits& portraits = CurrentPortraits();
    human.skinColor = portraits.SkinColor(human.portrait, 50);
    human.hairColor = portraits.HairColor(human.portrait, 35);
    // The code is cut to length first; its first character then gives the variant and its second
    // is dropped. A code starting "3x7" gives headVariant 3 and a headCode starting "37". A first
    // character that is no digit gives variant 0.
    std::string code = portraits.MakeHeadCode(human.portrait).substr(0, HeadCodeLength);
    human.headVariant = !code.empty() && code[0] >= '0' && code[0] <= '9' ? static_cast<uint8_t>(code[0] - '0') : 0;
    if (code.size() > 1) code.erase(1, 1);
    human.headCode = code;
}

void SetUpHumanFace(tclovek& human, thumancreate& record) {
    human.faceSource = record.faceSource;
    // A gallery face is looked up by name and index, so it leaves random stream 13 alone.
    const bool seeded = record.faceSource == FaceSource::Generated || record.faceSource == FaceSource::GivenPortrait;
    bool restore = false;
    uint32_t saved = 0;
    if (seeded) {
        // Seed 0 means none was recorded yet. The stream's present state is then stored as the
        // seed, so the same draws can be repeated later, and the stream simply runs on. As 0 is
        // taken for that meaning, a state of 0 is replaced by 1 in both the stream and the record.
        if (record.faceSeed == 0) {
            uint32_t seed = core::RandomStreamSeed(13);
            if (seed == 0) {
                seed = 1;
                core::SetRandomStreamSeed(13, seed);
            }
            record.faceSeed = static_cast<int32_t>(seed);
        } else {
            // A recorded seed is replayed. The stream's state is kept and put back after the face
            // is built, so rebuilding an old face does not shift later draws.
            saved = core::RandomStreamSeed(13);
            restore = true;
            core::SetRandomStreamSeed(13, static_cast<uint32_t>(record.faceSeed));
        }
    }
    // Copied after the block above, so the human holds the seed really used and not the 0 the
    // record may have come with.
    human.faceSeed = record.faceSeed;
    switch (record.faceSource) {
        case FaceSource::Generated:
            human.galleryName.clear();
            human.faceIndex = 0;
            MakeFacePortrait(human, PortraitHandle());
            break;
        case FaceSource::Gallery:
            human.galleryName = record.galleryName;
            human.faceIndex = record.faceIndex;
            MakeFacePortrait(human, PortraitHandle());
            break;
        case FaceSource::GivenPortrait:
            human.galleryName.clear();
            human.faceIndex = 0;
            MakeFacePortrait(human, std::move(record.givenPortrait));
            // The human owns the portrait now. The record is emptied and its source goes back to
            // 0, while the human keeps the source copied at the start.
            record.givenPortrait.reset();
            record.faceSource = 0;
            break;
        default: break;
    }
    TakeHeadFromPortrait(human);
    if (restore) core::SetRandomStreamSeed(13, saved);
    // A voice the record brings (a character of the campaign store) stays; else the portrait's, else one chosen.
    human.voice = record.voice;
    if (human.portrait && human.voice == 0)
        human.voice = static_cast<uint8_t>(CurrentPortraits().Voice(human.portrait));
    // Called even when a voice is already set, because class type 6 replaces it with 255; for
    // other classes a voice other than 0 stays.
    AssignVoice(human);
}

// A negative store is an absolute amount, otherwise it is a percentage. With perPercent 1000, a
// store of 50 gives 50000, while -730 gives exactly 730.
int32_t InitialFuel(int32_t energyStore, int32_t perPercent) {
    return energyStore < 0 ? -energyStore : energyStore * perPercent;
}

// Runs after the Behemoth's side, direction and hex are final, since each turret copies them. The
// slots count from 1, the spec table from 0.
void AddBehemothTurrets(tvehicle& behemoth) {
    for (int32_t slot = 1; slot <= 9; ++slot) {
        const TurretSlotSpec& spec = BehemothTurretSlots[slot - 1];
        const ShapeEntry offset = RotateOffset(ShapeEntry{spec.a, spec.b}, behemoth.dir);
        tvehiclecreate r;
        r.id = 0;
        // The turrets stay off the map; the hull alone is placed there, and they are reached
        // through turretSlots.
        r.placed = false;
        r.chassis = BehemothTurretChassis;
        r.engine = EngineKind::Aldurium;
        r.control = VehicleControl::Computer;
        r.energyStore = 100;
        r.nation = 3;
        r.lives = 1000;
        r.side = behemoth.side;
        r.dir = behemoth.dir;
        r.weapon = spec.weapon;
        r.x = behemoth.x + offset.dx;
        r.y = behemoth.y + offset.dy;
        // This re-enters NewVehicleObject, so the rules must not give the turret chassis the
        // Behemoth vehicle type, or each turret would start making turrets of its own.
        tvehicle* turret = NewVehicleObject(r);
        // A turret that gets no number is skipped and its slot left as it was, so code walking
        // turretSlots must expect gaps.
        if (turret == nullptr) continue;
        turret->mountAngle = spec.mountAngle;
        // These are the table's offsets before turning; only r.x and r.y hold the turned ones. The
        // links below run both ways, from turret to parent and from slot to turret.
        turret->mountOffsetA = static_cast<int8_t>(spec.a);
        turret->mountOffsetB = static_cast<int8_t>(spec.b);
        turret->parentVehicle() = &behemoth;
        turret->hullAngle = static_cast<int16_t>(behemoth.dir * 6);
        behemoth.turretSlots[slot] = turret;
    }
}

// The values of steps that a detached building shares with a building of the table: the hex bookkeeping, the type
// and lives, the weapons and the lab parts.
void FillBuildingValues(tbuilding& b, const tbuildingcreate& record) {
    // Entries 1, 2 and 4, 5 both start as the building's own hex. FillCreationValues must have run
    // before, as it sets x and y and would otherwise overwrite unitMode and state.
    b.fromToPos[1] = static_cast<int16_t>(b.x);
    b.fromToPos[2] = static_cast<int16_t>(b.y);
    b.fromToPos[4] = static_cast<int16_t>(b.x);
    b.fromToPos[5] = static_cast<int16_t>(b.y);
    b.state = TrafficState::Standing;
    b.unitMode = false;
    b.maxLives = 1000;
    b.lives = record.lives;
    b.buildingType = static_cast<uint8_t>(record.buildingType);
}

void FillBuildingWeaponsAndLab(tbuilding& b, const tbuildingcreate& record) {
    b.firing = 0;
    b.expShield = 0;
    b.shotKind = 0;
    b.turretWeapon = 0;
    // The turret starts half a turn away from the building's direction: direction 4 gives (24 +
    // 18) % 36 = 6.
    b.turretAngle = static_cast<int8_t>((b.dir * 6 + 18) % 36);
    b.mason = record.mason;
    b.occupantCount = 0;
    b.changed = true;
    b.userInterface.Fill(1);
    const int32_t kind = BuildingKindOf(b.buildingType);
    b.isLab = kind >= BuildingKind::Lab && kind <= BuildingKind::LabFull;
    if (!b.isLab) return;
    const auto basicPart = [&](uint8_t part) {
        // A part number of 0 in the record falls back to the type FindBuildingTypeOfNation finds
        // for the building's nation, so the nation must be set by now.
        return part != 0 ? part : static_cast<uint8_t>(FindBuildingTypeOfNation(9, b.nation));
    };
    b.labPartA = basicPart(record.labPartA);
    b.labPartB = basicPart(record.labPartB);
    b.labPartADir = static_cast<uint8_t>((b.dir + 3) % 6);
    b.labPartBDir = b.dir;
    // Each part's hex lies two steps from the centre, the second part using directions three
    // further round. For direction 0 the first goes 1 then 2, the second 4 then 5. The modulo
    // keeps directions in 0..5.
    const HexPos a = StepHex(StepHex(HexPos{b.x, b.y}, (b.dir + 1) % 6), (b.dir + 2) % 6);
    const HexPos c = StepHex(StepHex(HexPos{b.x, b.y}, (b.dir + 4) % 6), (b.dir + 5) % 6);
    b.labPartAHex[1] = a.x;
    b.labPartAHex[2] = a.y;
    b.labPartBHex[1] = c.x;
    b.labPartBHex[2] = c.y;
}

bool RelinksExtensions(int32_t kind) {
    return kind == BuildingKind::Workshop || kind == BuildingKind::Factory ||
           (kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser);
}

}  // namespace

// The old hook is returned so a caller can put it back; setting an empty one restores the default
// removal.
RemoveGameObjectHook SetRemoveGameObjectHook(RemoveGameObjectHook hook) {
    return std::exchange(RemoveGameObjectSeam(), std::move(hook));
}

void RemoveGameObject(tmapobject& object) {
    if (const RemoveGameObjectHook& hook = RemoveGameObjectSeam()) {
        hook(object);
        return;
    }
    // The two-argument form is a separate overload, so this does not call itself.
    RemoveGameObject(object, true);
}

tmapobject* NewGameObject(const tcreatehead& head, uint8_t kind, int32_t requested) {
    ObjectsChanged = true;
    GameScreenRefreshRequest = true;  // the face panel lists the new object
    tmapobject* o = NewNumberedRecord(kind, requested);
    if (o == nullptr) return nullptr;
    FillCreationValues(*o, head, kind);
    return o;
}

tclovek* NewHumanObject(thumancreate& record, bool deadRecord) {
    CreatingObjectScope creating;
    tclovek* human = As<tclovek>(NewGameObject(record, ObjectKind::Human, record.id));
    if (human == nullptr) return nullptr;
    WorldHooks& hooks = CurrentWorldHooks();

    human->name = record.name;
    human->gender = record.gender;
    human->humanClass = record.humanClass;
    human->deadRecord = deadRecord;
    const int32_t classType = ClassTypeOfHuman(human->humanClass);
    // Corrected before the face, voice and name are chosen, since all three depend on gender.
    if (classType < 1 || classType > 4) human->gender = Gender::Male;

    human->importance = record.importance;
    int32_t aggressivity = record.aggressivity;
    // -99 asks for a random value: a draw of 30 gives -20. The clamp also limits values the record
    // brings, so 80 becomes 50.
    if (aggressivity == -99) aggressivity = core::RandomStream15(100) - 50;
    human->aggressivity = std::clamp(aggressivity, -50, 50);

    human->selectedAttack = 1;
    human->sleepTicks = 0;
    human->tamer = nullptr;
    human->apemanParams.Fill(0);

    human->attributes[1] = static_cast<int16_t>(record.attributes[1]);
    human->attributes[2] = static_cast<int16_t>(record.attributes[2]);
    // The smaller count keeps the loops inside the human's arrays when the rules name more skills
    // than a human holds.
    const int32_t skills = std::min(SkillCount, HumanSkills);
    for (int32_t i = 1; i <= skills; ++i) human->baseSkill[i] = static_cast<uint8_t>(record.baseSkills[i]);
    if (record.skillsAreExperience) {
        // A file's experience values are the four a human holds, whatever skills the rules name: the units gain
        // experience in all four.
        for (int32_t i = 1; i <= HumanSkills; ++i) human->experience[i] = record.skills[i];
        RecomputeSkillLevels(*human);
    } else {
        // Here the record's skills are points on top of the base: base 2 with 3 more gives level
        // 5, cut at MaxSkillLevel. The levels come first here, while the other branch starts from
        // experience.
        for (int32_t i = 1; i <= skills; ++i) {
            human->skillLevel[i] =
                static_cast<uint8_t>(std::clamp(record.baseSkills[i] + record.skills[i], 0, MaxSkillLevel));
        }
        SetAllSkillLevels(*human);
    }

    // Needs side, nation, class, gender and deadRecord already set, and must precede the sprite
    // loading, which is handed the head colours and code taken from the portrait.
    SetUpHumanFace(*human, record);

    human->container = record.container;
    human->crawl = record.crawl;
    // The conditional applies to the whole test: a crawling human, or one of class 14 or 21, gets
    // size 2, everyone else 1.
    human->unitSize = human->crawl || human->humanClass == 14 || human->humanClass == 21 ? 2 : 1;
    human->footprint = tshape();
    human->tendedBy = nullptr;
    human->cargoMaterial = 0;
    human->cargoAmount = 0;
    human->chargeMarker = 0;
    human->taskDelay = 0;
    human->remoteCount = 0;
    human->maxLives = 1000;
    human->turretAngle = 0;
    human->speaker = record.speaker;
    human->animLegs = true;
    human->stepAnimation = true;

    hooks.LoadHumanSprites(*human);
    hooks.priprav_paletu_pro_cloveka(*human);
    RecomputeHumanStats(*human);

    if (human->name.empty()) {
        // Without a nation, only class type 6 gets a generated name, taken from the American male
        // list; other humans of nation 0 stay nameless.
        if (human->nation == 0) {
            if (classType == 6) {
                int32_t nationality = 28;
                human->name = GenerateCharacterName(NameColumn::American, Gender::Male, nationality);
            }
        } else if (const int32_t list = NameListFor(*human); list != 0) {
            int32_t nationality = 0;
            human->name = GenerateCharacterName(list, human->gender, nationality);
        }
    }

    human->lastMission = static_cast<uint8_t>(record.lastMission);
    // Cleared once the human has the value, so a record used again does not carry the old mission
    // number into the next human.
    record.lastMission = 0;
    CatchUpMissedMissions(*human);

    // For a human inside something, the post holds no hex but -1 and the container's number:
    // container 37 gives (-1, 37). During loading the post keeps the human's own hex from the
    // common values.
    if (human->container && !GameStateLoading) {
        human->postX = -1;
        human->postY = human->container->id;
    }
    if (human->placed) {
        if (!human->container) {
            // A human in a container is not put on the map. Only a vehicle is linked back here,
            // and since its side may change, its palettes are recoloured and the map redrawn.
            PlaceObjectOnMap(*human, true);
        } else if (tvehicle* vehicle = As<tvehicle>(human->container.get())) {
            vehicle->driver = human;
            vehicle->side = human->side;
            hooks.recolor_vehicle_palettes(*vehicle);
            MarkAllHexesForRedraw();
        }
    }
    return human;
}

tcrate* NewCrateObject(const tcratecreate& record) {
    tcrate* crate = As<tcrate>(NewGameObject(record, ObjectKind::Crate, record.id));
    if (crate == nullptr) return nullptr;
    // The head's ident, side and lives are overridden, so whatever the record holds there has no
    // effect on a crate.
    crate->ident = "";
    crate->state = TrafficState::Standing;
    crate->unitSize = 1;
    crate->amount() = record.amount;
    crate->side = 0;
    crate->concealment = 0;
    crate->speed = 0;
    crate->maxRange = 0;
    crate->defence = 5;
    crate->lives = 200;
    crate->maxLives = 200;
    crate->material = record.material;
    crate->scatterX = static_cast<int8_t>(core::RandomStream15(11) - 10);
    crate->scatterY = static_cast<int8_t>(core::RandomStream15(11) - 10);
    // When the scattered position falls off the map, both offsets are mirrored: at x 3, an offset
    // of -7 would reach -4, so it becomes 7 and y flips with it.
    if (!IsHexOnMap(crate->x + crate->scatterX, crate->y + crate->scatterY)) {
        crate->scatterX = static_cast<int8_t>(-crate->scatterX);
        crate->scatterY = static_cast<int8_t>(-crate->scatterY);
    }
    if (crate->material == Material::Oil) {
        crate->damage[1] = 400;
        crate->damage[2] = 300;
        crate->damage[3] = 300;
    }
    crate->pic1.reset();
    crate->pic2.reset();
    crate->placed = true;
    // placeLater counts only for a timed crate. An untimed one is placed at once and carries -1 as
    // its tick; a delayed one skips the map placement below.
    if (!record.timed) {
        crate->appearTick() = -1;
    } else if (!record.placeLater) {
        crate->appearTick() = CurrentTick + 65;
    } else {
        crate->appearTick() = CurrentTick + 525;
        crate->placed = false;
    }
    if (crate->placed) PlaceObjectOnMap(*crate, false);
    return crate;
}

tvehicle* NewVehicleObject(const tvehiclecreate& record) {
    CreatingObjectScope creating;
    tvehicle* v = As<tvehicle>(NewGameObject(record, ObjectKind::Vehicle, record.id));
    if (v == nullptr) return nullptr;
    WorldHooks& hooks = CurrentWorldHooks();

    v->chassis = static_cast<uint8_t>(record.chassis == MastodonChassisInRules ? MastodonChassis : record.chassis);
    // The rules are indexed by the record's own number, not by v->chassis, because the Mastodon's
    // number may just have been translated. A number outside the table leaves size, movement and
    // vehicle type as the new record had them.
    if (record.chassis >= 0 && record.chassis <= MaxChassis) {
        const tdefchassis& chassis = DefVehicles.chassis[static_cast<size_t>(record.chassis)];
        v->unitSize = chassis.unitSize;
        v->movementType = chassis.movementType;
        v->vehicleType = chassis.vehicleType;
    }
    // For the two special types the engine, control and weapon in the record are ignored; the
    // Mastodont also loses its nation.
    switch (v->vehicleType) {
        case VehicleType::Behemoth:
            v->engine = EngineKind::Aldurium;
            v->control = VehicleControl::Computer;
            v->weapon = 59;
            break;
        case VehicleType::Mastodont:
            v->nation = 0;
            v->engine = EngineKind::Aldurium;
            v->control = VehicleControl::Rider;
            v->weapon = 61;
            break;
        default:
            v->engine = static_cast<uint8_t>(record.engine);
            v->control = static_cast<uint8_t>(record.control);
            v->weapon = static_cast<uint8_t>(record.weapon);
            break;
    }

    // Read after the switch, since the special types have just replaced the weapon. A weapon
    // beyond the table gets rotate type 0.
    v->rotateType = v->weapon <= MaxWeapon ? DefVehicles.weapon[v->weapon].rotateType : 0;
    const bool behemoth = v->vehicleType == VehicleType::Behemoth;
    // Movement type 4 is tested first, so it gives 24 even for a Behemoth; other Behemoths take 36
    // and the rest 16.
    v->turnTicks = v->movementType == 4 ? 24 : behemoth ? 36 : 16;
    v->driverLockTick = 0;
    v->maxLives = 1000;
    v->driver = record.driver;
    v->remoteOperator = nullptr;
    v->cargoTotal = 0;
    v->cargo.Fill(0);

    // Capacity matches a store of 100: 50 gives 50000 of 100000 for combustion and 5000 of 10000
    // for solar.
    switch (v->engine) {
        case EngineKind::Combustion:
            v->fuelCapacity = 100000;
            v->fuel = InitialFuel(record.energyStore, 1000);
            break;
        case EngineKind::Solar:
            v->fuelCapacity = 10000;
            v->fuel = InitialFuel(record.energyStore, 100);
            break;
        case EngineKind::Aldurium:
            v->fuelCapacity = 0;
            // This engine has no tank, so a fuel of 1 keeps outOfFuel false below.
            v->fuel = 1;
            break;
        default: break;
    }
    v->outOfFuel = v->fuel == 0;

    const uint8_t rt = v->rotateType;
    const bool turns = rt == RotateType::Firm || rt == RotateType::Free || rt == RotateType::FreeGyro || behemoth;
    // A weapon that cannot turn starts at 0, replacing the angle from the common values; with
    // direction 4 a turning one starts at 24.
    v->turretAngle = turns ? static_cast<int8_t>(v->dir * 6) : 0;
    v->hullAngle = v->turretAngle;

    v->smoke = hooks.InitSmokeEmitter(12, 0);
    v->animFlag = true;
    v->anim = 0;
    v->lean.Fill(0);

    // The driver's side wins over the record's, and must do so before the palettes are prepared
    // and the turrets copy it. The container link completes the pair of references.
    if (tclovek* driver = v->driver.get()) {
        v->side = driver->side;
        driver->container = v;
    }

    hooks.LoadVehicleSprites(*v);
    hooks.priprav_paletu_pro_vozidlo(*v);
    RecomputeVehicleStats(*v);
    if (v->placed) PlaceObjectOnMap(*v, true);

    if (behemoth && !GameStateLoading) AddBehemothTurrets(*v);
    return v;
}

tbuilding* NewBuildingObject(tbuildingcreate& record) {
    CreatingObjectScope creating;
    // The type is checked before a slot is taken, so that a refused building leaves no half-made record behind.
    if (!IsKnownBuildingType(record.buildingType)) RaiseBuildingDefinitionError(record.buildingType);
    tbuilding* b = As<tbuilding>(NewGameObject(record, ObjectKind::Building, record.id));
    if (b == nullptr) return nullptr;
    WorldHooks& hooks = CurrentWorldHooks();
    const tdefbuilding& type = DefBuildings.building[static_cast<size_t>(record.buildingType)];

    FillBuildingValues(*b, record);
    b->level = record.level;
    b->unitSize = 0;
    // A footprint in the record is used as it stands, without turning; only the type's own shape
    // is rotated. The ring is built from the result, so it must come after.
    b->footprint = record.footprint.Empty() ? RotatedShape(type.shape, b->dir) : record.footprint;
    b->entrances = RotatedShape(type.entrances, b->dir);
    b->ring = ShapeRing(b->footprint);
    // A number below 0 asks for a new base, but an unplaced building gets 0 and so registers none.
    b->baseNumber = b->placed ? record.baseNumber : 0;
    if (b->baseNumber < 0) RegisterBase(*b);

    FillBuildingWeaponsAndLab(*b, record);
    // Workshops, factories and their extensions can change which extension belongs where, so the
    // whole side is linked again; this is left out while a game is loading.
    if (!GameStateLoading && RelinksExtensions(type.kind)) LinkFactoryExtensions(b->side);

    hooks.LoadBuildingSpriteSets(*b);
    hooks.priprav_paletu_pro_budovu(*b);
    RecomputeBuildingStats(*b);

    // A cell has one occupant, so the ground is cleared before PutOnMap. Hexes beyond the map edge
    // are skipped, and dead-character records are left standing.
    for (const ShapeEntry& e : b->footprint.entries) {
        const int32_t hx = b->x + e.dx;
        const int32_t hy = b->y + e.dy;
        if (!IsHexOnMap(hx, hy)) continue;
        tmapobject* standing = MapCell(hx, hy).occupant;
        if (standing != nullptr && standing != b && !standing->deadRecord) RemoveGameObject(*standing);
    }

    if (b->placed) PutOnMap(*b, true);
    b->teleportExitX = 0;
    b->teleportExitY = 0;
    b->dismantle = 0;
    // Taken last, so it holds the lives left after the stats and the placement.
    b->initialLives = b->lives;
    return b;
}

tbuilding* NewDetachedBuilding(const tbuildingcreate& record) {
    if (!IsKnownBuildingType(record.buildingType)) RaiseBuildingDefinitionError(record.buildingType);
    tbuilding* b = NewDetachedRecord<tbuilding>();
    // Must come before FillBuildingValues, which replaces lives, state and unitMode. No stats,
    // base registration or extension linking follow for a detached record.
    FillCreationValues(*b, record, ObjectKind::Building);
    b->id = 0;
    FillBuildingValues(*b, record);
    // A remembered image keeps the level and the base of the building it shows, as a saved game holds them; a base
    // is never asked for.
    b->level = record.level;
    b->baseNumber = std::max<int16_t>(record.baseNumber, 0);
    FillBuildingWeaponsAndLab(*b, record);
    WorldHooks& hooks = CurrentWorldHooks();
    hooks.LoadBuildingSpriteSets(*b);
    hooks.priprav_paletu_pro_budovu(*b);
    return b;
}

tvehicle* SpawnVehicleAt(int32_t x, int32_t y, int32_t dir, int32_t side) {
    tvehiclecreate r;
    r.chassis = SpawnedBehemothChassis;
    r.placed = true;
    r.x = x;
    r.y = y;
    r.dir = static_cast<uint8_t>(dir);
    r.side = static_cast<uint8_t>(side);
    r.nation = 3;
    r.lives = 1000;
    r.energyStore = 100;
    // Asked before anything is allocated, so a refused hex leaves the table unchanged. Engine,
    // control and weapon are not set above, because NewVehicleObject picks them itself for a
    // Behemoth.
    if (!CanCreateVehicle(r)) return nullptr;
    tvehicle* v = NewVehicleObject(r);
    if (v != nullptr) TrampleGroundUnder(v, v->x, v->y, v->dir);
    return v;
}

void SumCratesUnderFootprint(const tbuildingcreate& record, int32_t (&sums)[5]) {
    std::fill(std::begin(sums), std::end(sums), 0);
    const auto count = [&](int32_t hx, int32_t hy) {
        if (!IsHexOnMap(hx, hy)) return;
        const tcrate* crate = As<tcrate>(MapCell(hx, hy).occupant);
        if (crate == nullptr) return;
        // Keeps the index within the four materials. Two crates of material 1 with amounts 5 and 3
        // add up to 80 in sums[1].
        if (crate->material > 3) return;
        sums[crate->material] += 10 * crate->amount();
    };
    // Unlike NewBuildingObject, an empty footprint does not fall back to the type's shape here.
    if (record.footprint.Empty()) {
        count(record.x, record.y);
        return;
    }
    for (const ShapeEntry& e : record.footprint.entries) count(record.x + e.dx, record.y + e.dy);
}

// ---------------------------------------------------------------------------------------------------------------
// Faces and voices

void MakeFacePortrait(tclovek& human, PortraitHandle given) {
    const int32_t look = engine::InterfaceIndex;  // the portraits take the interface's look
    const bool special = HasSpecialLook(&human);
    const int32_t colour = static_cast<int32_t>(SideColourOf(human.side));
    switch (human.faceSource) {
        case FaceSource::Generated:
            human.portrait = NewRandomPortrait(human.gender, human.nation, human.humanClass, colour, special, look);
            // The finished face now counts as given, so another call for this human takes the
            // passed portrait instead of drawing a new random face.
            human.faceSource = FaceSource::GivenPortrait;
            break;
        case FaceSource::Gallery:
            human.portrait = NewGalleryPortrait(human.galleryName, human.faceIndex, human.nation, human.humanClass,
                                                colour, special, look);
            break;
        // The handle is moved, so the human takes over the caller's reference; an empty handle
        // ends the work at the test below.
        default: human.portrait = std::move(given); break;
    }
    if (!human.portrait) return;
    Portraits& portraits = CurrentPortraits();
    portraits.AcquirePictures(human.portrait);
    portraits.SetShaded(human.portrait, human.deadRecord);
    DrawFace(human);
}

// Call it after human.side has changed; until then the portrait shows the colour it was built
// with.
void RecolorFace(tclovek& human) {
    if (!human.portrait) return;
    CurrentPortraits().SetTeamColor(human.portrait, static_cast<int32_t>(SideColourOf(human.side)));
    DrawFace(human);
}

void RebuildFacePortrait(tclovek& human) {
    if (!human.portrait) return;
    Portraits& portraits = CurrentPortraits();
    // The nation goes in before the clothing is picked, as the choice depends on both nation and
    // class.
    portraits.SetNation(human.portrait, human.nation);
    portraits.PickClothing(human.portrait, ClothingName(human.humanClass));
    DrawFace(human);
}

void RefreshFaceForClass(tclovek& human) {
    if (!human.portrait) return;
    const int32_t look = engine::InterfaceIndex;  // the portraits take the interface's look
    SetPortraitBackground(human.portrait, HasSpecialLook(&human), look, true);
    SetAnimalFace(human.portrait, human.humanClass, look, true);
    DrawFace(human);
}

void AssignVoice(tclovek& human) {
    // Tested before the existing voice, so it replaces one that is already set.
    if (ClassTypeOfHuman(human.humanClass) == 6) {
        human.voice = 255;
        return;
    }
    if (human.voice != 0) return;
    const int32_t a = core::RandomStream7(3);
    // Odd voices are male and even ones female: a draw of 1 gives 3 or 4. Adding 10 for nation 3
    // keeps that split, giving 13 or 14.
    int32_t voice = human.gender == Gender::Male ? 2 * a + 1 : 2 * a + 2;
    if (human.nation == 3) voice += 10;
    human.voice = static_cast<uint8_t>(voice);
}

bool NeedsAnimatedFace(const tclovek& human) {
    return !MultiplayerGame || human.side == PlayerSide;
}

}  // namespace world
