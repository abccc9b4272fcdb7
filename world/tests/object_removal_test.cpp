// Removing objects and clearing the world on a small bare map: dead-character records and the numbers they use up,
// removal deferred during an object's own tick, artefacts left as crates, the humans a building puts out, masons and
// depots, the sight a vehicle gives up with its driver, and a long seeded run of creations and removals after which
// nothing is left on the grid or in the vision counters.
#include "world/object_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "core/text_table.h"
#include "world/bases.h"
#include "world/battle_flags.h"
#include "world/corpses.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/movement_data.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/tests/predicate_fixture.h"
#include "world/ticking_object.h"
#include "world/unit_stats.h"

namespace world {
namespace {

// A manual vehicle with this weapon sees 9 hexes with a driver and nothing without.
constexpr uint8_t PlainSightWeapon = 0;

// Static builders shared by the tests below. They set record fields by hand and go through Place
// for the grid, so a test can also build a state such as a human who has coordinates but stands on
// no hex.
class ObjectRemovalTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        hooks_ = &RecordHooks();
        MakeBareMap(24, 24);
        ClearMessageLog();
    }
    void TearDown() override {
        // The tick test leaves its object's number in these globals. Numbers start again at 1 for
        // the next test, so a leftover value would make a removal there only be noted instead of
        // carried out.
        TickingObjectId = 0;
        DeferredRemovalId = 0;
        PredicateTest::TearDown();
    }

    // With place false the human gets coordinates but no hex, and the placed flag is left as Human
    // set it. Tests that put such a human inside something set the flag themselves.
    static tclovek* Walker(int32_t x, int32_t y, int32_t side = 1, bool place = true) {
        tclovek* h = Human(HumanClass::Soldier, side, x, y);
        h->unitSize = 1;
        h->name = "Walker";
        if (place) Place(*h);
        return h;
    }
    // A placed manual vehicle with a driver inside (not on the grid), both with their values computed.
    static tvehicle* DrivenVehicle(int32_t x, int32_t y, tclovek** driverOut = nullptr) {
        tvehicle* v = Vehicle(VehicleControl::Manual, 1, x, y);
        v->unitSize = 1;
        v->weapon = PlainSightWeapon;
        tclovek* driver = Human(HumanClass::Soldier, 1, x, y);
        driver->unitSize = 1;
        // The placed flag and the grid are separate: the driver counts as placed while the vehicle
        // is the one that occupies the hex.
        driver->placed = true;
        PutInside(driver, v);
        // Needs the weapon and the driver set first, because the sight comes from both: 9 hexes
        // with a driver, nothing without one.
        RecomputeVehicleStats(*v);
        Place(*v);
        if (driverOut != nullptr) *driverOut = driver;
        return v;
    }
    static tbuilding* PlacedBuilding(int32_t kind, int32_t x, int32_t y, int32_t side = 1) {
        tbuilding* b = Building(kind, side, x, y);
        // The footprint is one hex at offset (0, 0), so a building at (10, 10) occupies only that
        // hex and its neighbours stay free for the humans it puts out.
        b->footprint.entries = {{0, 0}};
        b->unitSize = 0;
        Place(*b);
        return b;
    }
    static void Place(tmapobject& o) {
        o.placed = true;
        PlaceObjectOnMap(o, true);
    }

    // The sum of every vision counter of the map; 0 once no sight is applied.
    static int64_t VisionTotal() {
        int64_t total = 0;
        ForEachHex([&](int32_t x, int32_t y) {
            // Absolute values keep errors from cancelling out: a counter left at 1 and another at
            // -1 add up to 2, not 0.
            for (int32_t v : MapCell(x, y).vision) total += std::abs(v);
        });
        return total;
    }
    // Counts hexes, not objects, so an object that covers several hexes adds one for each.
    static int32_t OccupiedHexes() {
        int32_t n = 0;
        ForEachHex([&](int32_t x, int32_t y) { n += MapCell(x, y).occupant != nullptr ? 1 : 0; });
        return n;
    }
    // Dead-character records sit in the table like other objects but are skipped here. Whatever is
    // off the table is counted without that check.
    static int32_t LiveObjects() {
        int32_t n = 0;
        for (tmapobject& o : TableObjects()) n += o.deadRecord ? 0 : 1;
        return n + static_cast<int32_t>(std::distance(OffTableObjects().begin(), OffTableObjects().end()));
    }
    // Gives none for an empty list, for more than one object and for an object that is not a
    // crate, so a non-null result also proves that nothing else was dropped.
    static tcrate* OnlyCrate() {
        const auto& list = OffTableObjects();
        if (list.empty() || std::next(list.begin()) != list.end()) return nullptr;
        return As<tcrate>(list.front());
    }

    fixtures::RecordingWorldHooks* hooks_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// Dead characters and object numbers

TEST_F(ObjectRemovalTest, ADyingCharacterLeavesARecordOrUsesUpANumberAsEveryMachineDoes) {
    struct Case {
        const char* name;
        int32_t side;
        bool running;
        bool multiplayer;
        bool keepRecord;
        bool tableFull;
        bool record;      // a dead-character record is made
        bool logEntry;    // the log gets the death
        int32_t counted;  // how much ObjectCount grows
    };
    // The three results do not go together. A full table stops the record but not the log entry,
    // and in multiplayer the death of another side's human raises the count without making a
    // record, so machines with different player sides still agree on the next number.
    const Case cases[] = {
        {"player's human", 1, true, false, true, false, true, true, 1},
        {"table full", 1, true, false, true, true, false, true, 0},
        {"another side, single player", 2, true, false, true, false, false, false, 0},
        {"another side, multiplayer", 2, true, true, true, false, false, false, 1},
        {"another side, multiplayer, table full", 2, true, true, true, true, false, false, 0},
        {"player's human, multiplayer", 1, true, true, true, false, true, true, 1},
        {"game not running", 1, false, false, true, false, false, false, 0},
        {"no record asked", 1, true, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the world also drops the map grid, so each case builds the map and the movement
        // data again before it creates anything.
        ClearWorld();
        MakeFlatMap(24, 24);
        RebuildMovementData();
        ClearMessageLog();
        PlayerSide = 1;
        GameRunning = c.running;
        MultiplayerGame = c.multiplayer;
        tclovek* h = Walker(7, 8, c.side);
        h->name = "Jane Doe";
        h->sortNumber = 77;
        h->humanClass = HumanClass::Engineer;
        h->experience[2] = 1234;
        h->portrait = hooks_->CreatePortret(1);
        const int32_t oldNumber = h->id;
        if (c.tableFull) {
            // A human at the last number leaves none free for a dead-character record.
            ASSERT_NE(Put<tclovek>(ObjectTableSize, 3, 1, 1), nullptr);
        }
        // Read after the table may have been filled and before the removal, so the difference
        // measured later is due to the removal alone.
        const int32_t before = ObjectCount();
        // Drops the calls made while setting up, the creation of the portrait among them, so that
        // the exact call count below covers only the removal.
        hooks_->ClearCalls();

        RemoveGameObject(*h, c.keepRecord);

        EXPECT_EQ(ObjectAt(oldNumber), nullptr);
        EXPECT_EQ(ObjectCount(), before + c.counted);
        // The record takes the next unused number, not the one just freed. A lone human numbered 1
        // gives a count of 1 beforehand, and its record appears at 2.
        tclovek* record = As<tclovek>(ObjectAt(before + 1));
        if (c.record) {
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(record->deadRecord);
            EXPECT_FALSE(record->placed);
            // The record has a number of its own, so the one the human had in life is kept
            // separately.
            EXPECT_EQ(record->formerNumber(), oldNumber);
            EXPECT_EQ(record->name.str(), "Jane Doe");
            EXPECT_EQ(record->sortNumber, 77);
            EXPECT_EQ(record->humanClass, HumanClass::Engineer);
            EXPECT_EQ(record->experience[2], 1234);
            EXPECT_EQ(record->x, 7);
            EXPECT_TRUE(record->portrait);
            const std::vector<std::string> portraitCalls = hooks_->Calls(fixtures::HookGroup::Portraits);
            // A copy of the human's portrait, shaded and drawn again.
            ASSERT_EQ(portraitCalls.size(), 3u);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(portraitCalls[0].rfind("ClonePortret(", 0), 0u);
            // Keeps the argument part of the second call. If the copy were written as 5, this
            // would be "(5, true)"; the last seven characters are then ", true)", and cutting at
            // the comma leaves "(5", from which the expected drawing call "GenerujPortret(5)" is
            // built.
            const std::string copy = portraitCalls[1].substr(portraitCalls[1].find('('));
            EXPECT_EQ(portraitCalls[1], "SetShaded" + copy);
            EXPECT_EQ(copy.substr(copy.size() - 7), ", true)");
            EXPECT_EQ(portraitCalls[2], "GenerujPortret" + copy.substr(0, copy.find(',')) + ")");
            // The clone call must name another portrait than the later calls do. If they matched,
            // the human's own portrait would have been shaded instead of a copy.
            EXPECT_NE(portraitCalls[0], "ClonePortret" + copy.substr(0, copy.find(',')) + ")");
        } else {
            // This also covers the case where the count grew: the number is used up, yet nothing
            // is found under it.
            EXPECT_EQ(record, nullptr);
        }
        ASSERT_NE(MessageLog, nullptr);
        if (c.logEntry) {
            ASSERT_EQ(MessageLog->size(), 1u);
            const TDialogLog& entry = MessageLog->front();
            EXPECT_EQ(entry.text, core::GetText(DeadCharacterText) + u": Jane Doe");
            EXPECT_EQ(entry.kind, DeadCharacterLogKind);
            // The entry leads to the hex where the human stood, since the human can no longer be
            // looked up.
            EXPECT_EQ(entry.jumpKind, LogJump::ToHex);
            EXPECT_EQ(entry.x, 7);
            EXPECT_EQ(entry.y, 8);
        } else {
            EXPECT_TRUE(MessageLog->empty());
        }
    }
}

TEST_F(ObjectRemovalTest, ADeadCharacterRecordIsFreedAtOnceAndMakesNoOtherRecord) {
    GameRunning = true;
    PlayerSide = 1;
    tclovek* h = Walker(5, 5);
    RemoveGameObject(*h, true);
    tclovek* record = As<tclovek>(ObjectAt(2));
    ASSERT_NE(record, nullptr);
    hooks_->ClearCalls();
    // The game is running, the side is the player's and a record is asked for, which is what made
    // a record for the living human. Only the dead-record state makes the difference here.
    RemoveGameObject(*record, true);
    EXPECT_EQ(ObjectAt(2), nullptr);
    // The count is not lowered when a record is freed: the human had 1, its record had 2, and both
    // slots are empty now.
    EXPECT_EQ(ObjectCount(), 2);
    // Compares every recorded call, so the removal of a dead-character record may do nothing else
    // through the hooks. The argument is the record's own number, 2.
    EXPECT_EQ(hooks_->Calls(), std::vector<std::string>{"FreeFaceImage(2)"});
}

TEST_F(ObjectRemovalTest, RemovalDuringTheObjectsOwnTickIsOnlyNoted) {
    tclovek* h = Walker(5, 5);
    tclovek* other = Walker(9, 9);
    // Stands in for the tick loop. While this number is set, removing that object only stores its
    // number in DeferredRemovalId, and the record stays in the table and on its hex, so the code
    // ticking it can go on using it.
    TickingObjectId = h->id;
    RemoveGameObject(*h, true);
    EXPECT_EQ(ObjectAt(1), h);
    EXPECT_EQ(MapCell(5, 5).occupant, h);
    EXPECT_EQ(DeferredRemovalId, h->id);
    // Another object goes at once.
    RemoveGameObject(*other, true);
    EXPECT_EQ(ObjectAt(2), nullptr);
    // An immediate removal must not overwrite the number that is still waiting.
    EXPECT_EQ(DeferredRemovalId, h->id);
}

// ---------------------------------------------------------------------------------------------------------------
// Artefacts

TEST_F(ObjectRemovalTest, ACarriedArtefactFallsAsACrateWhereACrateMayBeMade) {
    struct Case {
        const char* name;
        int32_t driverCargo;  // material the driver carries
        int32_t vehicleArtefacts;
        bool blocked;         // an element lies on the hex
        int32_t crateAmount;  // 0: no crate
    };
    // The vehicle's artefacts count in tens, rounded down: 25 give a crate of 2 and 9 give none.
    // An artefact carried by the driver is worth 1 by itself, and 9 more in the vehicle do not
    // raise that to 2.
    const Case cases[] = {
        {"driver carries it", Material::Artefact, 0, false, 1},
        {"vehicle carries 25", Material::None, 25, false, 2},
        {"vehicle carries 9, driver one", Material::Artefact, 9, false, 1},
        {"vehicle carries 9", Material::None, 9, false, 0},
        {"driver carries oil", Material::Oil, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* driver = nullptr;
        tvehicle* v = DrivenVehicle(10, 10, &driver);
        driver->cargoMaterial = c.driverCargo;
        v->cargo[Material::Artefact] = c.vehicleArtefacts;
        RemoveGameObject(*v, true);
        tcrate* crate = OnlyCrate();
        if (c.crateAmount == 0) {
            EXPECT_TRUE(OffTableObjects().empty());
        } else {
            ASSERT_NE(crate, nullptr);
            EXPECT_EQ(crate->id, OffTableNumber);
            EXPECT_EQ(crate->material, Material::Artefact);
            EXPECT_EQ(crate->amount(), c.crateAmount);
            EXPECT_EQ(crate->appearTick(), -1);
            EXPECT_EQ(crate->x, 10);
            EXPECT_EQ(crate->y, 10);
            // The crate takes over the hex, so the vehicle must have left the grid before the
            // crate is made.
            EXPECT_EQ(MapCell(10, 10).occupant, crate);
            // Frees the hex and empties the list, as the next case uses the same hex and expects
            // to find one crate at most.
            RemoveGameObject(*crate, true);
        }
        driver->cargoMaterial = Material::None;  // the driver stays, unplaced, and goes without a crate
        ASSERT_EQ(ObjectAt(driver->id), driver);
        RemoveGameObject(*driver, false);
        EXPECT_TRUE(OffTableObjects().empty());
    }
}

TEST_F(ObjectRemovalTest, AnArtefactFindsNoCrateOnAnOccupiedHex) {
    tclovek* standing = Walker(11, 10);
    tclovek* carrier = Walker(11, 10, 1, false);  // inside nothing, off the grid, at the hex another holds
    // The crate would have to lie on the carrier's own hex, which the standing human occupies. No
    // other hex is tried, so the artefact is lost.
    carrier->cargoMaterial = Material::Artefact;
    RemoveGameObject(*carrier, false);
    EXPECT_TRUE(OffTableObjects().empty());
    // Removing an object that is off the grid must not empty the hex at its coordinates, because
    // another object may hold it.
    EXPECT_EQ(MapCell(11, 10).occupant, standing);
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings, masons and depots

TEST_F(ObjectRemovalTest, ABuildingPutsItsHumansOutAroundItAndRemovesOneThatCannotStand) {
    tbuilding* b = PlacedBuilding(BuildingKind::Barracks, 10, 10);
    std::vector<tclovek*> inside;
    for (int32_t i = 0; i < 3; ++i) {
        tclovek* h = Walker(10, 10, 1, false);
        h->placed = true;
        // Lives of 900, 800 and 700 tell the humans apart, so a mix-up of their order would show
        // in the results.
        h->lives = 900 - 100 * i;
        PutInside(h, b);
        inside.push_back(h);
    }
    const HexPos third = StepHex(HexPos{10, 10}, 3);
    tclovek* blocker = Walker(third.x, third.y);
    // Saved now, because this human's record is freed along with the building and can't be read
    // afterwards.
    const int32_t thirdNumber = inside[2]->id;

    RemoveGameObject(*b, true);

    EXPECT_EQ(ObjectAt(1), nullptr);
    // The human in seat j steps out in direction j and loses the fixed damage. The second one, for
    // example, stands one step in direction 2 with 800 lives less that damage.
    for (int32_t j = 1; j <= 2; ++j) {
        SCOPED_TRACE(j);
        tclovek* h = inside[static_cast<size_t>(j - 1)];
        const HexPos at = StepHex(HexPos{10, 10}, j);
        EXPECT_EQ(h->x, at.x);
        EXPECT_EQ(h->y, at.y);
        EXPECT_EQ(h->lives, 900 - 100 * (j - 1) - PutOutOfBuildingDamage);
        EXPECT_FALSE(h->container);
        EXPECT_TRUE(h->placed);
        EXPECT_EQ(MapCell(at.x, at.y).occupant, h);
    }
    // The third human's hex is taken by the blocker. It is removed rather than sent to another
    // neighbour, and the blocker stays where it is.
    EXPECT_EQ(ObjectAt(thirdNumber), nullptr);
    EXPECT_EQ(MapCell(third.x, third.y).occupant, blocker);
    EXPECT_EQ(MapCell(10, 10).occupant, nullptr);
}

TEST_F(ObjectRemovalTest, PuttingOutNeverTakesLivesBelowZero) {
    tbuilding* b = PlacedBuilding(BuildingKind::Barracks, 10, 10);
    tclovek* h = Walker(10, 10, 1, false);
    h->placed = true;
    // Fewer lives than the damage would take, so the result stops at 0. The human is still there
    // to be read: running out of lives here does not remove the record.
    h->lives = 150;
    PutInside(h, b);
    RemoveGameObject(*b, false);
    EXPECT_EQ(h->lives, 0);
}

TEST_F(ObjectRemovalTest, RemovingTheMasonClearsItButKeepsTheOccupants) {
    tbuilding* b = PlacedBuilding(BuildingKind::Barracks, 10, 10);
    tclovek* first = Walker(10, 10, 1, false);
    tclovek* second = Walker(10, 10, 1, false);
    PutInside(first, b);
    PutInside(second, b);
    tclovek* mason = Walker(10, 10, 1, false);
    mason->placed = true;
    // The mason is tied to the building by its container and the mason field alone. Without
    // PutInside it takes no seat, so its removal must not shift the occupants or lower their
    // count.
    mason->container = b;
    b->mason = mason;
    RemoveGameObject(*mason, true);
    EXPECT_FALSE(b->mason);
    EXPECT_EQ(b->occupantCount, 2);
    // Seats are numbered from 1.
    EXPECT_EQ(b->occupants[1], first);
    EXPECT_EQ(b->occupants[2], second);
}

TEST_F(ObjectRemovalTest, ABuildingsMasonStepsOutOnTheFirstEntranceItCanWalkOn) {
    struct Case {
        const char* name;
        bool entranceBlocked;
        bool ringBlocked;
        bool masonLeft;
        HexPos at;
    };
    // Offsets are added to the building's hex (10, 10): the entrance (2, 0) gives (12, 10) and the
    // ring (-1, 0) gives (9, 10). Entrances are tried before the ring, and with both blocked the
    // mason is removed. The position in the last case is not read.
    const Case cases[] = {
        {"entrance", false, false, true, {12, 10}},
        {"ring", true, false, true, {9, 10}},
        {"nowhere", true, true, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tbuilding* b = PlacedBuilding(BuildingKind::Barracks, 10, 10);
        b->entrances.entries = {{2, 0}};
        b->ring.entries = {{-1, 0}};
        std::vector<tclovek*> blockers;
        if (c.entranceBlocked) blockers.push_back(Walker(12, 10));
        if (c.ringBlocked) blockers.push_back(Walker(9, 10));
        tclovek* mason = Walker(10, 10, 1, false);
        mason->placed = true;
        mason->planFlag = true;
        mason->container = b;
        b->mason = mason;
        // The mason may be freed with the building, so the test asks this reference first and uses
        // the plain pointer only when it still reaches the record.
        const Ref<tclovek> ref = mason;

        RemoveGameObject(*b, false);

        if (c.masonLeft) {
            ASSERT_TRUE(ref);
            EXPECT_EQ(mason->x, c.at.x);
            EXPECT_EQ(mason->y, c.at.y);
            // The post moves along with the mason; otherwise it would still name the hex of the
            // removed building.
            EXPECT_EQ(mason->postX, c.at.x);
            EXPECT_EQ(mason->postY, c.at.y);
            EXPECT_FALSE(mason->container);
            EXPECT_EQ(MapCell(c.at.x, c.at.y).occupant, mason);
            RemoveGameObject(*mason, false);
        } else {
            EXPECT_FALSE(ref);
        }
        for (tclovek* blocker : blockers) RemoveGameObject(*blocker, false);
        // Also proves that the case cleaned up after itself, since the next one builds on the same
        // hexes.
        EXPECT_EQ(OccupiedHexes(), 0);
    }
}

TEST_F(ObjectRemovalTest, ADepotsRemovalDissolvesItsBase) {
    MultiBaseMode = true;
    tbuilding* depot = PlacedBuilding(BuildingKind::Depot, 10, 10);
    RegisterBase(*depot);
    tbuilding* lab = PlacedBuilding(BuildingKind::Lab, 13, 10);
    // The depot must be registered first, as this call gives the lab its base. The checks that
    // follow make sure that the zeros at the end come from the removal and not from a base that
    // was never set up.
    AssignBuildingsToBases();
    ASSERT_EQ(BaseCount(), 1);
    ASSERT_EQ(lab->baseNumber, 1);
    RemoveGameObject(*depot, false);
    EXPECT_EQ(BaseCount(), 0);
    EXPECT_EQ(lab->baseNumber, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Drivers and sight

TEST_F(ObjectRemovalTest, AVehicleThatLosesItsDriverGivesUpTheSightItHad) {
    for (const bool placedDriver : {true, false}) {
        SCOPED_TRACE(placedDriver ? "placed driver" : "unplaced driver");
        tclovek* driver = nullptr;
        tvehicle* v = DrivenVehicle(10, 10, &driver);
        // The sight belongs to the vehicle, so it must be withdrawn whether or not the driver's
        // own placed flag is set.
        driver->placed = placedDriver;
        ASSERT_GT(v->sight, 0);
        ASSERT_GT(VisionTotal(), 0);
        RemoveGameObject(*driver, false);
        EXPECT_FALSE(v->driver);
        // The sight becomes -1 rather than 0, and the map's counters must already be back at zero
        // by then.
        EXPECT_EQ(v->sight, -1);
        EXPECT_EQ(VisionTotal(), 0);
        // The vehicle's own removal withdraws nothing more.
        RemoveGameObject(*v, false);
        // Withdrawing the same sight twice would push counters below zero, which the sum of
        // absolute values would show.
        EXPECT_EQ(VisionTotal(), 0);
        EXPECT_EQ(OccupiedHexes(), 0);
    }
}

TEST_F(ObjectRemovalTest, RemovingADrivenVehicleLeavesItsDriverOutsideAndUnplaced) {
    tclovek* driver = nullptr;
    tvehicle* v = DrivenVehicle(10, 10, &driver);
    RemoveGameObject(*v, false);
    ASSERT_EQ(ObjectAt(driver->id), driver);
    // Unlike the humans of a building, a driver is not put on a neighbouring hex. It stays in the
    // table, outside the vehicle and off the grid, for the caller to place or remove.
    EXPECT_FALSE(driver->placed);
    EXPECT_FALSE(driver->container);
    EXPECT_EQ(VisionTotal(), 0);
    EXPECT_EQ(OccupiedHexes(), 0);
}

TEST_F(ObjectRemovalTest, ABehemothTakesItsTurretsAlong) {
    tvehicle* behemoth = Vehicle(VehicleControl::Computer, 1, 10, 10);
    behemoth->vehicleType = VehicleType::Behemoth;
    behemoth->unitSize = 1;
    Place(*behemoth);
    // References instead of pointers, because the turrets are freed with the behemoth and a
    // reference then reads as none.
    std::vector<Ref<tvehicle>> turrets;
    for (int32_t slot = 1; slot <= 9; ++slot) {
        tvehicle* turret = Vehicle(VehicleControl::Computer, 1, 10, 10);
        // The link goes both ways: the turret names its parent, and the parent holds the turret in
        // slots 1 to 9.
        turret->parentVehicle() = behemoth;
        behemoth->turretSlots[slot] = turret;
        turrets.emplace_back(turret);
    }
    RemoveGameObject(*behemoth, false);
    for (const Ref<tvehicle>& turret : turrets) EXPECT_FALSE(turret);
    EXPECT_EQ(LiveObjects(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Clearing the world

TEST_F(ObjectRemovalTest, ClearWorldLeavesNothing) {
    const int32_t recordsBefore = RecordAllocator::LiveCount();  // the world's scratch records
    GameRunning = false;
    PlayerSide = 1;
    Walker(3, 3);
    DrivenVehicle(6, 6);
    tbuilding* depot = PlacedBuilding(BuildingKind::Depot, 10, 10);
    RegisterBase(*depot);
    tclovek* inside = Walker(10, 10, 1, false);
    inside->placed = true;
    PutInside(inside, depot);
    tcratecreate crate;
    crate.id = -1;
    crate.placed = true;
    crate.x = 14;
    crate.y = 14;
    crate.amount = 2;
    crate.material = Material::Cans;
    ASSERT_NE(NewCrateObject(crate), nullptr);
    // A detached record is in neither the table nor the off-table list, so clearing the world does
    // not reach it and it has to be freed by hand at the end.
    tbuilding* detached = NewDetachedRecord<tbuilding>();
    (void)detached;
    // The corpse is a record of its own, made while the human it is taken from still lives in the
    // depot.
    ASSERT_NE(NewHumanCorpse(*inside), nullptr);
    tenvcreate element;
    element.x = 16;
    element.y = 16;
    element.set = 1;
    element.variant = 1;
    ASSERT_NE(NewEnvironmentElement(element), nullptr);
    ASSERT_EQ(AddBattleFlag(1, 18, 18), 1);
    ASSERT_FALSE(BaseList.empty());

    ClearWorld();

    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_TRUE(OffTableObjects().empty());
    EXPECT_TRUE(CorpseList().empty());
    EXPECT_EQ(EnvElementCount(), 0);
    EXPECT_EQ(BattleFlagCount, 0);
    EXPECT_TRUE(BaseList.empty());
    EXPECT_TRUE(PoolList.empty());
    // The grid itself is gone, not just emptied, so a new map is needed before anything is placed
    // again.
    EXPECT_EQ(MapGrid, nullptr);
    EXPECT_EQ(RecordAllocator::LiveCount(), recordsBefore + 1);  // the detached record is not the world's
    EXPECT_TRUE(MessageLog->empty());
    RecordAllocator::Free(detached);
}

// ---------------------------------------------------------------------------------------------------------------
// A long seeded run

// Creates and removes objects of every kind at random, with references between them that nobody clears, and checks
// after every step that the grid holds only live records. Under the sanitizers a read of a freed record fails the run.
class RandomRemovalRun {
public:
    explicit RandomRemovalRun(uint32_t seed) : rng_(seed) {}

    // Takes the remainder directly, so a seed gives the same run with any standard library, which
    // the standard distributions do not promise. n must not be 0.
    uint32_t Draw(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

    // A free hex inside the map, away from its edge; false when the draw found none.
    bool FreeHex(HexPos& h) {
        for (int32_t tries = 0; tries < 20; ++tries) {
            // Rows 2 to 21 of 24, and columns 2 to 19 counted from the row's first column, as that
            // column differs between rows. The right-hand neighbour checked below therefore stays
            // inside the map too.
            const int32_t y = 2 + static_cast<int32_t>(Draw(20));
            const int32_t x = MapGrid->rowFirstColumn[static_cast<size_t>(y)] + 2 + static_cast<int32_t>(Draw(18));
            if (IsHexFree(x, y) && IsHexFree(x + 1, y)) {
                h = {x, y};
                return true;
            }
        }
        return false;
    }

    // Every live object, in the table and off it.
    static std::vector<tmapobject*> Live() {
        // A snapshot of plain pointers, dead-character records included. It is out of date after
        // the next removal, so callers take a new one.
        std::vector<tmapobject*> all;
        for (tmapobject& o : TableObjects()) all.push_back(&o);
        for (tmapobject* o : OffTableObjects()) all.push_back(o);
        return all;
    }

    tmapobject* Any() {
        const std::vector<tmapobject*> all = Live();
        // The empty case is settled first, because drawing from 0 would divide by zero.
        return all.empty() ? nullptr : all[Draw(static_cast<uint32_t>(all.size()))];
    }

    // Points a few references of a random object at another, placed or not.
    void Entangle() {
        tmapobject* p = Any();
        tmapobject* q = Any();
        // p and q may be the same object. A dead-character record is not given references, but it
        // may be the target of one.
        if (p == nullptr || q == nullptr || p->deadRecord) return;
        switch (Draw(5)) {
            case 0: p->actionTarget = q; break;
            case 1: p->fireTarget = q; break;
            case 2: p->transport = q; break;
            case 3: {
                OrderNode* node = AddOrder(*p, true);
                // Picks one of the six letters; the index ends at 5, so the string's terminator is
                // not drawn.
                node->letter = static_cast<uint8_t>("aEMlet"[Draw(6)]);
                node->target = q;
                break;
            }
            default:
                if (tclovek* h = As<tclovek>(p)) {
                    h->tendedBy = q;
                    h->tamer = q;
                    h->postX = -1;
                    // With postX at -1, postY takes an object number instead of a row. A plain
                    // number does not turn into none when its object is freed, so the run covers
                    // that kind of link as well.
                    h->postY = q->id;
                }
                break;
        }
    }

    std::mt19937 rng_;
};

TEST_F(ObjectRemovalTest, ASeededRunOfCreationsAndRemovalsLeavesNoTrace) {
    for (const bool driversFirst : {false, true}) {
        SCOPED_TRACE(driversFirst ? "drivers removed first" : "in number order");
        RandomRemovalRun run(driversFirst ? 38u : 83u);
        PlayerSide = 1;
        for (int32_t step = 0; step < 500; ++step) {
            SCOPED_TRACE(step);
            // Drawn anew for each step, so that some deaths leave dead-character records and
            // others do not.
            GameRunning = run.Draw(2) == 0;
            HexPos h{};
            // Of nine values, five create, two entangle and two remove, so the world fills up over
            // the run. A creation that finds no free hex is skipped.
            switch (run.Draw(9)) {
                case 0:
                    if (run.FreeHex(h)) Walker(h.x, h.y, 1 + static_cast<int32_t>(run.Draw(2)));
                    break;
                case 1:
                    if (run.FreeHex(h)) {
                        tclovek* driver = nullptr;
                        DrivenVehicle(h.x, h.y, &driver);
                        driver->placed = run.Draw(2) == 0;
                        if (run.Draw(3) == 0) driver->cargoMaterial = Material::Artefact;
                    }
                    break;
                case 2:
                    if (run.FreeHex(h)) {
                        tbuilding* b = PlacedBuilding(BuildingKind::Barracks, h.x, h.y);
                        // The entrance is the right-hand neighbour that FreeHex found free. Later
                        // objects may still take it, so masons end up on the entrance, on the ring
                        // or removed.
                        b->entrances.entries = {{1, 0}};
                        b->ring.entries = {{-1, 0}, {0, -1}};
                        const uint32_t n = run.Draw(4);
                        for (uint32_t i = 0; i < n; ++i) {
                            tclovek* inside = Walker(h.x, h.y, 1, false);
                            inside->placed = true;
                            PutInside(inside, b);
                        }
                        if (run.Draw(2) == 0) {
                            tclovek* mason = Walker(h.x, h.y, 1, false);
                            mason->placed = true;
                            mason->container = b;
                            b->mason = mason;
                        }
                    }
                    break;
                case 3:
                    if (run.FreeHex(h)) {
                        tcratecreate crate;
                        crate.id = -1;
                        crate.placed = true;
                        crate.x = h.x;
                        crate.y = h.y;
                        crate.amount = 1 + static_cast<int32_t>(run.Draw(5));
                        crate.material = static_cast<uint8_t>(1 + run.Draw(4));
                        crate.timed = run.Draw(3) == 0;
                        // The second draw happens only for timed crates, so reordering this
                        // condition would change the rest of the run for a given seed.
                        crate.placeLater = crate.timed && run.Draw(2) == 0;
                        NewCrateObject(crate);
                    }
                    break;
                case 4:
                    if (run.FreeHex(h)) {
                        tvehicle* behemoth = Vehicle(VehicleControl::Computer, 2, h.x, h.y);
                        behemoth->vehicleType = VehicleType::Behemoth;
                        behemoth->unitSize = 1;
                        behemoth->weapon = PlainSightWeapon;
                        RecomputeVehicleStats(*behemoth);
                        Place(*behemoth);
                        for (int32_t slot = 1; slot <= 9; ++slot) {
                            tvehicle* turret = Vehicle(VehicleControl::Computer, 2, h.x, h.y);
                            turret->parentVehicle() = behemoth;
                            behemoth->turretSlots[slot] = turret;
                        }
                    }
                    break;
                case 5:
                case 6: run.Entangle(); break;
                default:
                    // The choice may fall on a turret, an occupant, a driver or a dead-character
                    // record, and a single removal can take further objects with it.
                    if (tmapobject* o = run.Any()) RemoveGameObject(*o, run.Draw(2) == 0);
                    break;
            }
            // The grid holds live records only.
            const std::vector<tmapobject*> live = RandomRemovalRun::Live();
            int32_t stale = 0;
            ForEachHex([&](int32_t x, int32_t y) {
                const tmapobject* o = MapCell(x, y).occupant;
                // Compares addresses without reading through the occupant, so a leftover pointer
                // is counted rather than followed.
                if (o != nullptr && std::find(live.begin(), live.end(), o) == live.end()) ++stale;
            });
            ASSERT_EQ(stale, 0);
        }
        // Keeps the removals that follow from adding dead-character records.
        GameRunning = false;
        ASSERT_GT(VisionTotal(), 0);  // the run left sight on the map to take away
        // In this pass the vehicles lose their sight through their drivers while still on the map.
        // In the other pass drivers and vehicles go in whatever order is drawn.
        if (driversFirst) {
            for (tmapobject* o : RandomRemovalRun::Live()) {
                const tvehicle* v = As<tvehicle>(o);
                if (v == nullptr) continue;
                if (tclovek* driver = v->driver.get()) RemoveGameObject(*driver, false);
            }
        }
        // Draws from a fresh list each time, since one removal may free several objects and an
        // older list would still hold them. The loop ends when no object is left.
        for (tmapobject* o = run.Any(); o != nullptr; o = run.Any()) RemoveGameObject(*o, false);
        EXPECT_EQ(OccupiedHexes(), 0);
        EXPECT_EQ(VisionTotal(), 0);
        // Resets the numbering and drops the grid, so the second pass starts on a new map as the
        // first one did.
        ClearWorld();
        MakeFlatMap(24, 24);
        RebuildMovementData();
    }
}

}  // namespace
}  // namespace world
