// The records of the battlefield: the common part `tmapobject` that every game object begins with, the kind records
// of humans (`tclovek`), vehicles, buildings and crates, the creation records that the creation checks and the
// creation functions take, and the records of the three lists kept beside the object table (corpses, environment
// elements, battle flags).
//
// The field widths are those the game computes with: they decide where values wrap and whether they are signed.
// Fields that other parts of the program own stay opaque here: the order queue is
// declared only, the make-way requests are theirs (world/make_way.h), and what the renderer keeps in a record
// (registered pictures, the face portrait, the smoke emitter) is an owned handle that the renderer releases through a
// hook, so the world needs no drawing code.
//
// Every record starts zero-filled; the creation functions then set their creation values. Records are made and
// freed only by the record allocator at the end of this file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error.h"
#include "world/hex_geometry.h"
#include "world/make_way.h"
#include "world/object_ref.h"
#include "world/shape.h"

namespace world {

// ---------------------------------------------------------------------------------------------------------------
// Small building blocks

// A fixed array indexed First..Last. Every per-entry array of the records is indexed as the game numbers its
// entries: from 1 (skills 1..4, materials 1..4, extension slots 1..5), and sides from 0 (0..8).
// An index outside the range is an assertion failure, never a read past the array.
template <class T, int32_t First, int32_t Last>
class IndexedArray {
public:
    static constexpr int32_t first = First;
    static constexpr int32_t last = Last;
    static constexpr size_t size = static_cast<size_t>(Last - First + 1);

    T& operator[](int32_t i) {
        TREV_ASSERT(i >= First && i <= Last, "array index out of range");
        return items_[static_cast<size_t>(i - First)];
    }
    const T& operator[](int32_t i) const {
        TREV_ASSERT(i >= First && i <= Last, "array index out of range");
        return items_[static_cast<size_t>(i - First)];
    }
    void Fill(const T& value) { items_.fill(value); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    friend bool operator==(const IndexedArray&, const IndexedArray&) = default;

private:
    std::array<T, size> items_{};
};

// One entry per side 0..8 (0 is nature).
inline constexpr int32_t SideCount = 9;
template <class T>
using SideArray = IndexedArray<T, 0, 8>;

// A text of at most N characters; a longer text is cut to its first N characters when it is stored. Characters are
// counted as UTF-8 sequences, so a cut never splits one.
template <size_t N>
class ShortText {
public:
    static constexpr size_t capacity = N;

    ShortText() = default;
    ShortText(std::string_view text) { Assign(text); }
    ShortText(const char* text) { Assign(text); }
    ShortText(const std::string& text) { Assign(text); }
    ShortText& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    ShortText& operator=(const char* text) { return *this = std::string_view(text); }
    ShortText& operator=(const std::string& text) { return *this = std::string_view(text); }

    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }
    bool empty() const { return text_.empty(); }

    friend bool operator==(const ShortText&, const ShortText&) = default;
    friend bool operator==(const ShortText& a, std::string_view b) { return a.text_ == b; }

private:
    void Assign(std::string_view text);
    std::string text_;
};

// The byte length of the first n characters of a UTF-8 text (the whole text when it has fewer). A lead byte counts
// with the continuation bytes that follow it; any other byte counts as a character of its own.
size_t Utf8PrefixBytes(std::string_view text, size_t n);

template <size_t N>
void ShortText<N>::Assign(std::string_view text) {
    text_.assign(text.substr(0, Utf8PrefixBytes(text, N)));
}

// What the renderer keeps in a record. The world only holds and moves these; it never looks inside.
enum class RenderResource : uint8_t {
    RegisteredPicture = 1,  // `pic1`, `pic2` of objects, corpses, environment elements and battle flags
    FacePortrait = 2,       // a human's `portrait`
    SmokeEmitter = 3,       // a vehicle's `smoke`
    FaceGallery = 4,        // a face gallery, kept by the gallery cache
};

// Frees one renderer resource. The renderer installs it at start-up; tests install a recording one. Nil: nothing is
// called (there is then nothing the world could have been handed).
// Returns the previous hook.
using RenderReleaseHook = std::function<void(RenderResource kind, void* resource)>;
RenderReleaseHook SetRenderReleaseHook(RenderReleaseHook hook);
const RenderReleaseHook& GetRenderReleaseHook();

// An owned renderer resource: moved, never copied; released through the hook when it is reset or destroyed.
template <RenderResource K>
class RenderHandle {
public:
    RenderHandle() = default;
    explicit RenderHandle(void* resource) : resource_(resource) {}
    RenderHandle(const RenderHandle&) = delete;
    RenderHandle& operator=(const RenderHandle&) = delete;
    RenderHandle(RenderHandle&& other) noexcept : resource_(std::exchange(other.resource_, nullptr)) {}
    RenderHandle& operator=(RenderHandle&& other) noexcept {
        if (this != &other) {
            reset();
            resource_ = std::exchange(other.resource_, nullptr);
        }
        return *this;
    }
    ~RenderHandle() { reset(); }

    void* get() const { return resource_; }
    explicit operator bool() const { return resource_ != nullptr; }
    // Gives the resource up without releasing it.
    void* release() { return std::exchange(resource_, nullptr); }
    // Releases the resource held (if any) and takes the new one.
    void reset(void* resource = nullptr) {
        void* old = std::exchange(resource_, resource);
        if (old == nullptr) return;
        if (const RenderReleaseHook& hook = GetRenderReleaseHook()) hook(K, old);
    }

private:
    void* resource_ = nullptr;
};

using RegisteredPic = RenderHandle<RenderResource::RegisteredPicture>;
using PortraitHandle = RenderHandle<RenderResource::FacePortrait>;
using SmokeHandle = RenderHandle<RenderResource::SmokeEmitter>;

// Owned by the order queue; the record only holds the head.
struct OrderNode;

// ---------------------------------------------------------------------------------------------------------------
// Enumerations

struct ObjectKind {
    enum : uint8_t { None = 0, Human = 1, Vehicle = 2, Building = 3, Crate = 4 };
};

struct Material {
    enum : uint8_t { None = 0, Cans = 1, Oil = 2, Aldurite = 3, Artefact = 4, AnyOfThree = 5 };
};

struct VehicleControl {
    enum : uint8_t { Manual = 1, Remote = 2, Computer = 3, Rider = 4, Apeman = 5 };
};

struct VehicleType {
    enum : uint8_t { Combined = 1, Behemoth = 2, Mastodont = 3 };
};

struct EngineKind {
    enum : uint8_t { Combustion = 1, Solar = 2, Aldurium = 3 };
};

// `ROTATE_TYPE` of a weapon.
struct RotateType {
    enum : uint8_t { Firm = 1, Limited = 2, Free = 3, FreeGyro = 4, Bulldozer = 5, Head = 6, Rotate = 7 };
};

// `state`: the traffic state the path search reads for an occupant.
struct TrafficState {
    enum : uint8_t { Moving = 1, BlockedWaiting = 2, IdleGivingWay = 3, Standing = 4 };
};

struct Gender {
    enum : uint8_t { Male = 1, Female = 2 };
};

// `faceSource` of a human, and of a human creation record (which adds a portrait given ready-made).
struct FaceSource {
    enum : uint8_t { Generated = 0, Gallery = 1, GivenPortrait = 2 };
};

// `protectedIn` of a human.
struct Protection {
    enum : uint8_t { None = 0, Breastwork = 1, Fortified = 2 };
};

// The chassis of the ridden mastodon as stored in a vehicle record, and the chassis a creation record names it by.
inline constexpr uint8_t MastodonChassis = 31;
inline constexpr uint8_t MastodonChassisInRules = 15;
inline constexpr uint8_t TurretVehicleChassis = 26;

// Lives at or below which a unit counts as unfit, and as wounded or damaged.
inline constexpr int32_t UnfitLives = 250;
inline constexpr int32_t WoundedLives = 500;

inline constexpr size_t IdentLength = 12;
inline constexpr size_t NameLength = 30;
inline constexpr size_t BuildingNameLength = 9;
inline constexpr size_t HeadCodeLength = 8;
inline constexpr int32_t MaxOccupants = 16;

// ---------------------------------------------------------------------------------------------------------------
// The common part

// A double-laser link: the partner's number (0 free) and the hexes between the two.
struct LaserLink {
    int32_t partner = 0;
    tshape path;
};

// The four sound slots of an object record: a vehicle's engine, a building's state sound or a human's dialogue line;
// the weapon sound; special effects and selection sounds; the looping weapon-selection sound.
struct SoundSlot {
    enum : uint8_t { Engine = 0, Weapon = 1, Special = 2, Extra = 3 };
};
inline constexpr size_t SoundSlotCount = 4;

struct tmapobject {
    tmapobject() = default;
    tmapobject(const tmapobject&) = delete;
    tmapobject& operator=(const tmapobject&) = delete;

    int16_t id = 0;                // object number: 1..2000 in the table, negative off the table, 0 detached
    ShortText<IdentLength> ident;  // script identifier; empty or unique among live objects (case ignored)
    uint8_t kind = ObjectKind::None;
    uint8_t side = 0;
    uint8_t nation = 0;
    bool placed = false;  // occupies hexes on the map
    uint8_t dir = 0;      // facing 0..5
    int32_t x = 0;
    int32_t y = 0;
    int32_t lives = 0;
    int32_t expShield = 0;  // damage that earns attackers no combat experience
    uint8_t unitSize = 0;   // 0 footprint, 1 one hex, 2 two hexes, 3 and 4 large chassis
    tshape footprint;       // buildings: rotated footprint, owned; empty for other kinds
    int16_t maxLives = 0;
    int32_t speed = 0;
    int32_t defence = 0;
    int32_t sight = 0;
    uint8_t concealment = 0;
    IndexedArray<int32_t, 1, 3> damage;  // against humans, vehicles, buildings
    uint8_t shotKind = 0;
    uint8_t minRange = 0;
    uint8_t maxRange = 0;
    OrderNode* orders = nullptr;      // head of the order queue; the queue frees its nodes
    OrderNode* ordersTail = nullptr;  // last node of the order queue (nil when empty), kept by the queue's functions
    ObjectRef fireTarget;
    int32_t fireTargetId = 0;
    int32_t fireX = 0;
    int32_t fireY = 0;
    uint8_t fireMode = 0;
    ObjectRef actionTarget;
    bool planFlag = false;
    int32_t noStop = 0;  // work counter of the current order; a dead-character record: the number the human had
    int32_t plan = 0;    // packed first moves, 0 nothing to do, -1 no path
    int32_t expireStopsAttack = 0;
    bool unitMode = false;
    int32_t postX = 0;  // the post; -1 with postY = the number of the human's own vehicle
    int32_t postY = 0;
    int32_t rememberX = 0;
    int32_t rememberY = 0;
    int16_t rememberIn = 0;
    int32_t homesickCount = 0;
    int32_t autoFailCount = 0;
    char lastOrderLetter = 0;
    int32_t taskHandle = 0;  // owning group task; 0 none
    uint32_t activity = 0;   // crates: the number of the unit that reserved it
    int32_t activityParam1 = 0;
    int32_t activityParam2 = 0;
    int32_t activityParam3 = 0;
    bool activityFlag = false;
    int32_t activityValue1 = 0;   // length of the activity in ticks
    int32_t activityValue2 = 0;   // step counter of the activity
    tmakeway* request = nullptr;  // make-way requests the object issued, newest first
    MakeWayRef serveFor;          // the make-way request the object obeys; none once it is freed
    uint32_t phase = 0;
    int32_t dying = 0;
    int32_t animState2 = 0;  // crates: `amount`
    int32_t animState3 = 0;  // crates: `appearTick`
    int32_t animState4 = 0;
    int32_t prevX = 0;
    int32_t prevY = 0;
    uint8_t moveDir = 0;  // buildings: `idleTurn`
    uint8_t moveFacing = 0;
    bool betweenHexes = false;
    uint8_t state = 0;  // TrafficState
    int32_t stateValue = 0;
    uint8_t burstLeft = 0;
    uint8_t reloadLeft = 0;
    int8_t shotPhase = 0;
    int8_t turretAngle = 0;  // 36 steps
    bool aiming = false;
    int32_t aimHold = 0;
    int32_t lastAttackerId = 0;
    int32_t lastHitTick = 0;
    uint8_t lastAttackerSide = 0;
    SideArray<int16_t> sideMark;
    SideArray<uint8_t> seenBy;
    ObjectRef tendedBy;
    ObjectRef transport;
    IndexedArray<LaserLink, 1, 4> laserLinks;
    int32_t drainX = 0;
    int32_t drainY = 0;
    float actionClock = 0;
    bool skipsTick = false;
    uint8_t material = 0;  // crates only
    int8_t scatterX = 0;   // crates: drawing offset; humans: `contaminated`
    int8_t scatterY = 0;
    int32_t idleTicks = 0;
    int32_t placeCount = 0;
    int32_t completedAt = 0;  // wall-clock milliseconds, for the display only
    int32_t alertUntilMs = 0;
    int32_t hitFlashMs = 0;
    bool selected = false;
    uint8_t selectMarks = 0;  // the selected-by counter: players of the local player's side that selected it
    bool changed = false;
    int32_t becameMainTick = 0;             // the tick it last became the main selected object (interface state)
    IndexedArray<int16_t, 1, 6> fromToPos;  // movement bookkeeping; a new building: own hex in 1, 2 and 4, 5
    RegisteredPic pic1;
    RegisteredPic pic2;
    IndexedArray<uint8_t, 1, 12> unitOptions;
    uint8_t useSideOptions = 0;
    bool deadRecord = false;
    int32_t sortNumber = 0;
    IndexedArray<int32_t, 1, 2> craters;  // the two crater values the object leaves; 0 none
    int32_t drawX = 0;                    // drawing offset in pixels from the hex's screen position
    int32_t drawY = 0;
    int32_t drawValue = 0;                 // the third drawing value kept with the offset
    IndexedArray<int32_t, 1, 4> fromToXY;  // movement pixel positions: from (1, 2) and to (3, 4)
    int32_t carriedFlag = 0;               // the flag value kept beside the dying counter
    int32_t poolNumber = 0;                // the resource pool the object belongs to; 0 none
    uint8_t mark = 0;                      // a free value the mission scripts keep with the object
    int16_t displayNumber = 0;             // drawn with the object on the battlefield when above 0
    // Display state the drawing keeps (outside the hash): the current screen position of a human or vehicle (or
    // a building's or crate's hex centre), the point shots and beams leave from, and the tick it was last refreshed.
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t aimX = 0;
    int32_t aimY = 0;
    int32_t aimZ = 0;
    int32_t aimTick = 0;
    // Display state the game sounds keep (outside the hash): the ids of the object's four sounds (SoundSlot), -1
    // for an empty slot.
    std::array<int32_t, SoundSlotCount> sounds{-1, -1, -1, -1};

private:
    friend const RecordStamp* StampOf(const tmapobject& record);
    friend class RecordAllocator;
    const RecordStamp* stamp_ = nullptr;  // set by the allocator
};

inline const RecordStamp* StampOf(const tmapobject& record) {
    return record.stamp_;
}

// Steps between the hexes of two objects (HexDistance of their positions).
inline int32_t ObjectDistance(const tmapobject& a, const tmapobject& b) {
    return HexDistance(a.x, a.y, b.x, b.y);
}

// ---------------------------------------------------------------------------------------------------------------
// The kind records

struct tvehicle;
struct tbuilding;

struct tclovek : tmapobject {
    ShortText<NameLength> name;
    uint8_t gender = 0;
    uint8_t humanClass = 0;
    IndexedArray<int16_t, 1, 2> attributes;
    IndexedArray<uint8_t, 1, 4> skillLevel;  // per skill 1..4, each 0..10
    IndexedArray<uint8_t, 1, 4> baseSkill;
    IndexedArray<int32_t, 1, 4> experience;
    IndexedArray<int32_t, 1, 4> skillLimit;  // -1 none
    uint8_t lastMission = 0;
    int32_t skinColor = 0;
    int32_t hairColor = 0;
    ShortText<HeadCodeLength> headCode;
    uint8_t headVariant = 0;
    int16_t importance = 0;
    uint8_t faceSource = 0;  // FaceSource
    std::string galleryName;
    int32_t faceIndex = 0;
    PortraitHandle portrait;
    int32_t faceSeed = 0;
    int32_t workRate = 0;
    ObjectRef container;  // the vehicle or building the human is inside
    bool crawl = false;
    int32_t cargoMaterial = 0;  // Material
    int32_t cargoAmount = 0;
    int32_t other1 = 0;        // the class a running retraining gives
    int32_t chargeMarker = 0;  // position in MapMarkerList of the charge laid; 0 none
    int32_t aggressivity = 0;
    // Wild creatures and apemen: state, taming counter, smoothed fear, smoothed attraction.
    IndexedArray<int32_t, 1, 4> apemanParams;
    bool animLegs = false;
    bool other2 = false;  // working pose
    uint8_t protectedIn = 0;
    bool stepAnimation = false;  // the step-animation flag of order execution; a new human starts with it set
    int32_t taskDelay = 0;
    uint8_t remoteCount = 0;
    ObjectRef tamer;  // the tamer: a human, or a mastodon whose rider tamed the creature
    int32_t leapState = 0;
    char speaker = 0;
    uint8_t voice = 0;
    int32_t selectedAttack = 0;
    int32_t sleepTicks = 0;
    int32_t other3 = 0;  // the number a builder asks for the building it creates

    // 127: a scientist whose contamination of a source finished.
    int8_t& contaminated() { return scatterX; }
    int8_t contaminated() const { return scatterX; }
    // A dead-character record: the number the dead human had.
    int32_t& formerNumber() { return noStop; }
    int32_t formerNumber() const { return noStop; }
    // A wild creature's values in `apemanParams`: its state (the lowest byte counts), its taming counter
    // (0..30000), its smoothed fear and its smoothed attraction.
    int32_t& creatureState() { return apemanParams[1]; }
    int32_t creatureState() const { return apemanParams[1]; }
    int32_t& tamingCounter() { return apemanParams[2]; }
    int32_t tamingCounter() const { return apemanParams[2]; }
    int32_t& fear() { return apemanParams[3]; }
    int32_t fear() const { return apemanParams[3]; }
    int32_t& attraction() { return apemanParams[4]; }
    int32_t attraction() const { return apemanParams[4]; }
};

struct tvehicle : tmapobject {
    uint8_t chassis = 0;  // the mastodon is stored as MastodonChassis
    uint8_t engine = 0;   // EngineKind
    uint8_t control = 0;  // VehicleControl
    uint8_t weapon = 0;
    uint8_t vehicleType = 0;  // VehicleType
    uint8_t movementType = 0;
    uint8_t turnTicks = 0;
    uint8_t rotateType = 0;  // RotateType
    Ref<tclovek> driver;     // the driver or the rider
    int32_t driverLockTick = 0;
    Ref<tclovek> remoteOperator;
    int16_t hullAngle = 0;
    int32_t cargoTotal = 0;
    IndexedArray<int32_t, 1, 4> cargo;  // per material 1..4
    int32_t fuel = 0;
    int32_t fuelCapacity = 0;
    bool outOfFuel = false;
    // A Behemoth's nine turret vehicles; a turret vehicle's Behemoth in the first.
    IndexedArray<Ref<tvehicle>, 1, 9> turretSlots;
    int8_t mountAngle = 0;
    int8_t mountOffsetA = 0;
    int8_t mountOffsetB = 0;
    bool treeFlag = false;
    SmokeHandle smoke;
    bool animFlag = false;
    uint8_t anim = 0;
    IndexedArray<uint8_t, 1, 3> lean;
    int32_t weaponDestDir = 0;  // the direction the weapon turns to
    // Smoke of a damaged vehicle: three intensity values (all 0 while it does not smoke) and a ring of 15 elements
    // holding smokeCount elements from slot smokeStart on.
    IndexedArray<int32_t, 1, 3> smokeIntensity;
    struct SmokeElement {
        int32_t kind = 0;  // 0: an empty element, without values
        IndexedArray<int32_t, 1, 5> values;
        friend bool operator==(const SmokeElement&, const SmokeElement&) = default;
    };
    static constexpr int32_t SmokeRingSize = 15;
    std::array<SmokeElement, SmokeRingSize> smokeRing{};
    uint8_t smokeStart = 0;
    uint8_t smokeCount = 0;

    Ref<tvehicle>& parentVehicle() { return turretSlots[1]; }
    const Ref<tvehicle>& parentVehicle() const { return turretSlots[1]; }
    // A mastodon keeps its being-tamed flag and its taming counter (0..30000) in the cargo fields.
    int32_t& beingTamed() { return cargoTotal; }
    int32_t& tamingCounter() { return cargo[1]; }
};

struct tbuilding : tmapobject {
    uint8_t buildingType = 0;
    uint8_t level = 0;
    int16_t baseNumber = 0;  // 0 none
    Ref<tclovek> mason;      // the builder inside while under construction (not an occupant)
    uint8_t occupantCount = 0;
    IndexedArray<Ref<tclovek>, 1, MaxOccupants> occupants;  // 1..occupantCount in the order they entered
    tshape entrances;
    tshape ring;
    bool isLab = false;
    uint8_t labPartA = 0;
    uint8_t labPartADir = 0;
    IndexedArray<int32_t, 1, 2> labPartAHex;
    uint8_t labPartB = 0;
    uint8_t labPartBDir = 0;
    IndexedArray<int32_t, 1, 2> labPartBHex;
    // A factory's five extension slots; an extension keeps its factory in the first.
    IndexedArray<Ref<tbuilding>, 1, 5> extensionSlots;
    IndexedArray<int32_t, 1, 4> userInterface;
    IndexedArray<int32_t, 1, 4> research;  // current product: chassis, engine, control, weapon
    uint8_t researchTech = 0;
    uint8_t suspend = 0;
    uint8_t turretWeapon = 0;
    uint8_t firing = 0;
    uint8_t buildingMaterial = 0;  // 1..3 one material, 5 any of the three
    int32_t teleportExitX = 0;
    int32_t teleportExitY = 0;
    uint8_t dismantle = 0;
    int32_t initialLives = 0;
    bool lowPowerMark = false;
    std::string advantage;               // empty: none
    ShortText<BuildingNameLength> name;  // shown over the building when not empty
    // Display state the game sounds keep (outside the hash): the activity the building's state sound was chosen for.
    uint32_t lastSoundActivity = 0;

    uint8_t& idleTurn() { return moveDir; }
    uint8_t idleTurn() const { return moveDir; }
    Ref<tbuilding>& extensionOf() { return extensionSlots[1]; }
    const Ref<tbuilding>& extensionOf() const { return extensionSlots[1]; }
};

// A crate is the common part alone; these name the fields it uses for its own values.
struct tcrate : tmapobject {
    int32_t& amount() { return animState2; }  // tens of material, 1..5
    int32_t amount() const { return animState2; }
    int32_t& appearTick() { return animState3; }  // tick at which an unplaced crate is put on the map; -1 none
    int32_t appearTick() const { return animState3; }
    uint32_t& reservedBy() { return activity; }  // number of the unit that reserved the crate; 0 none
    uint32_t reservedBy() const { return activity; }
};

// The kind record type for each kind.
template <class T>
struct KindOf;
template <>
struct KindOf<tclovek> {
    static constexpr uint8_t value = ObjectKind::Human;
};
template <>
struct KindOf<tvehicle> {
    static constexpr uint8_t value = ObjectKind::Vehicle;
};
template <>
struct KindOf<tbuilding> {
    static constexpr uint8_t value = ObjectKind::Building;
};
template <>
struct KindOf<tcrate> {
    static constexpr uint8_t value = ObjectKind::Crate;
};

// The kind record of an object, or nil when the object is nil or of another kind. The record's kind is the kind it
// was allocated as, whatever its `kind` field says.
inline uint8_t AllocatedKind(const tmapobject& record) {
    const RecordStamp* stamp = StampOf(record);
    return stamp == nullptr ? uint8_t{ObjectKind::None} : stamp->kind;
}

template <class T>
T* As(tmapobject* record) {
    return record != nullptr && AllocatedKind(*record) == KindOf<T>::value ? static_cast<T*>(record) : nullptr;
}
template <class T>
const T* As(const tmapobject* record) {
    return record != nullptr && AllocatedKind(*record) == KindOf<T>::value ? static_cast<const T*>(record) : nullptr;
}
// The same for a reference: a reference to the kind record, or none.
template <class T>
Ref<T> RefAs(const ObjectRef& ref) {
    return Ref<T>(As<T>(ref.get()));
}

// ---------------------------------------------------------------------------------------------------------------
// Creation records

// The head of every creation record but the environment's.
struct tcreatehead {
    // Requested object number: 0 the next free number, 1..2000 that number, negative an object off the table.
    // Kept at its full width so that the numbering can refuse a number out of range before anything narrows it.
    int32_t id = 0;
    bool placed = false;
    ShortText<IdentLength> ident;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t dir = 0;
    uint8_t side = 0;
    uint8_t nation = 0;
    int32_t lives = 0;
};

struct thumancreate : tcreatehead {
    std::string name;
    uint8_t gender = 0;
    uint8_t humanClass = 0;
    uint8_t importance = 0;
    uint8_t faceSource = 0;  // FaceSource
    std::string galleryName;
    int32_t faceIndex = 0;
    PortraitHandle givenPortrait;  // the portrait of FaceSource::GivenPortrait, handed to the human
    int32_t faceSeed = 0;          // 0 takes the current state of random stream 13
    IndexedArray<int32_t, 1, 2> attributes;
    IndexedArray<int32_t, 1, 4> baseSkills;
    IndexedArray<int32_t, 1, 4> skills;
    bool skillsAreExperience = false;
    int32_t lastMission = 0;   // a mission number; creation clears it
    int32_t aggressivity = 0;  // -99 draws one
    Ref<tvehicle> container;   // filled by the creation check: the vehicle to board
    bool crawl = false;
    char speaker = 0;
    uint8_t voice = 0;  // 0: the portrait's voice, else one the creation chooses; another value is kept
};

struct tvehiclecreate : tcreatehead {
    int32_t chassis = 0;
    int32_t engine = 0;
    int32_t control = 0;
    int32_t weapon = 0;
    int32_t energyStore = 0;  // percent of the tank; a negative value is the absolute amount
    Ref<tclovek> driver;      // filled by the creation check: the human who boards
};

// labPartA and labPartB both at this value let a mine's resource search look at every side's sources.
inline constexpr uint8_t LabPartAnySources = 255;

struct tbuildingcreate : tcreatehead {
    int32_t buildingType = 0;
    uint8_t level = 0;
    int16_t baseNumber = 0;  // 0 none, positive that base, negative a new base
    Ref<tclovek> mason;
    uint8_t labPartA = 0;  // 0: the nation's basic lab part
    uint8_t labPartB = 0;
    tshape footprint;  // a ready footprint; empty: the type's own
    bool footprintMade = false;
};

struct tcratecreate : tcreatehead {
    int32_t amount = 0;  // tens of material
    int32_t unused = 0;
    bool timed = false;  // falls in after a delay
    uint8_t material = 0;
    bool placeLater = false;  // waits unplaced for the long delay
};

struct tenvcreate {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t set = 0;      // environment set 1..100 of the rules
    uint8_t variant = 0;  // picture 1 .. the set's COUNT
    uint8_t variantCheck = 0;
    uint8_t elementType = 0;   // filled by the creation check: the set's TYPE
    bool occupiesHex = false;  // filled by the creation check
};

// ---------------------------------------------------------------------------------------------------------------
// Records of the lists beside the table

struct tcorpse {
    uint8_t nation = 0;
    uint8_t gender = 0;      // 0 for a vehicle's corpse
    uint8_t humanClass = 0;  // 0 for a vehicle's corpse
    uint8_t side = 0;
    uint8_t chassis = 0;  // 0 for a human's corpse
    int32_t x = 0;
    int32_t y = 0;
    ScreenPos fromScreen;  // screen position of the hex the body came from
    ScreenPos ownScreen;   // screen position of its own hex
    uint8_t dir = 0;
    uint8_t moveDir = 0;
    int32_t skinColor = 0;
    int32_t hairColor = 0;
    ShortText<HeadCodeLength> headCode;
    uint8_t headVariant = 0;
    int32_t corpseLook = 0;
    int32_t picVariant = 0;
    int32_t age = 0;  // ticks
    RegisteredPic pic1;
    RegisteredPic pic2;
};

struct tenvelement {
    int32_t listIndex = 0;  // 1-based position in EnvElementList
    int32_t x = 0;
    int32_t y = 0;
    uint8_t set = 0;
    uint8_t variant = 0;
    uint8_t elementType = 0;
    bool occupiesHex = false;
    RegisteredPic pic1;
    RegisteredPic pic2;
};

struct tbattleflag {
    int32_t x = 0;
    int32_t y = 0;
    int16_t side = 0;
    int16_t flagId = 0;  // unique, never reused while a mission runs
    IndexedArray<int16_t, 1, 5> params;
    int32_t stateWord = 0;
    RegisteredPic pic1;
    RegisteredPic pic2;
};

// ---------------------------------------------------------------------------------------------------------------
// The record allocator

// Frees what a record holds for other parts of the program (order queue, make-way requests) just before the record
// itself is freed. Those parts install it; nil: nothing is called.
// Returns the previous hook.
using RecordTeardownHook = std::function<void(tmapobject& record)>;
RecordTeardownHook SetRecordTeardownHook(RecordTeardownHook hook);

class RecordAllocator {
public:
    // A new zero-filled record of kind T with its `kind` set; number 0, in no table or list.
    template <class T>
    static T* New();
    // Frees a record: the teardown hook runs, the owned handles are released, every reference to it reads as none
    // from now on. The caller has taken it out of the table and the lists. Nil is accepted.
    static void Free(tmapobject* record);
    // The live records (tests and the world reset).
    static int32_t LiveCount();
    // Frees every live record.
    static void FreeAll();

private:
    static tmapobject* NewOfKind(uint8_t kind);
};

template <class T>
T* RecordAllocator::New() {
    return static_cast<T*>(NewOfKind(KindOf<T>::value));
}

}  // namespace world
