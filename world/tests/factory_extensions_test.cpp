// Factory extensions: the slot geometry, snapping an extension to the nearest slot, the links between a factory and
// the extensions on its slots, and what a workshop or factory can build with them.
#include "world/factory_extensions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/rules_vehicles.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// The tests follow an extension from geometry to use: where the five slots of a factory lie, which
// slot a new extension snaps to, how links between factory and extension are rebuilt from the map,
// and what the linked extensions let a factory or base produce. Placed() makes a building that
// counts as placed without entering it in a map cell, which is enough for the tests that search
// records or are handed a building. OnMap() also fills the cell, which the linking test relies on,
// so a map must exist before it is called. Slots are numbered from 1 to 5.
class FactoryExtensionsTest : public PredicateTest {
protected:
    static tbuilding* Placed(int32_t kind, int32_t side, int32_t nation, int32_t x, int32_t y, int32_t dir = 0) {
        tbuilding* building = Building(kind, side, x, y);
        building->nation = static_cast<uint8_t>(nation);
        building->dir = static_cast<uint8_t>(dir);
        building->placed = true;
        return building;
    }

    // A placed building standing on its hex of the map.
    static tbuilding* OnMap(int32_t kind, int32_t side, int32_t nation, int32_t x, int32_t y, int32_t dir = 0) {
        tbuilding* building = Placed(kind, side, nation, x, y, dir);
        MapCell(x, y).occupant = building;
        return building;
    }
};

TEST_F(FactoryExtensionsTest, EachSlotOfEachFacingWorkedByHand) {
    // The offset from the factory's hex to the slot's hex, and the direction the extension
    // standing there must face.
    struct Slot {
        int32_t dx;
        int32_t dy;
        int32_t facing;
    };
    // Steps: direction 0 (0, -1), 1 (1, 0), 2 (1, 1), 3 (0, 1), 4 (-1, 0), 5 (-1, -1).
    const std::array<std::array<Slot, 5>, 6> slots{{
        {{{3, 3, 5}, {-3, 0, 1}, {4, 0, 4}, {-4, -4, 2}, {0, 4, 0}}},   // facing 0: directions 2, 4, 1, 5, 3
        {{{0, 3, 0}, {-3, -3, 2}, {4, 4, 5}, {0, -4, 3}, {-4, 0, 1}}},  // facing 1: directions 3, 5, 2, 0, 4
        {{{-3, 0, 1}, {0, -3, 3}, {0, 4, 0}, {4, 0, 4}, {-4, -4, 2}}},  // facing 2: directions 4, 0, 3, 1, 5
        {{{-3, -3, 2}, {3, 0, 4}, {-4, 0, 1}, {4, 4, 5}, {0, -4, 3}}},  // facing 3: directions 5, 1, 4, 2, 0
        {{{0, -3, 3}, {3, 3, 5}, {-4, -4, 2}, {0, 4, 0}, {4, 0, 4}}},   // facing 4: directions 0, 2, 5, 3, 1
        {{{3, 0, 4}, {0, 3, 0}, {0, -4, 3}, {-4, 0, 1}, {4, 4, 5}}},    // facing 5: directions 1, 3, 0, 4, 2
    }};
    for (int32_t facing = 0; facing < 6; ++facing) {
        for (int32_t slot = 1; slot <= 5; ++slot) {
            SCOPED_TRACE("facing " + std::to_string(facing) + ", slot " + std::to_string(slot));
            // The array counts from 0 while slots count from 1, hence the subtraction.
            const Slot& expected = slots[static_cast<size_t>(facing)][static_cast<size_t>(slot - 1)];
            int32_t x = 10;
            int32_t y = 20;
            int32_t f = facing;
            // The position and facing are passed in for the factory and come back changed to those
            // of the slot, so they are set afresh for each slot.
            ExtensionSlotHex(x, y, f, slot);
            EXPECT_EQ(x, 10 + expected.dx);
            EXPECT_EQ(y, 20 + expected.dy);
            EXPECT_EQ(f, expected.facing);
        }
    }
    // A slot number outside 1 to 5 leaves all three values as they were, so a caller gets the
    // factory's own hex back and no error.
    for (int32_t slot : {0, 6, -1, 100}) {
        int32_t x = 10;
        int32_t y = 20;
        int32_t f = 3;
        ExtensionSlotHex(x, y, f, slot);
        EXPECT_EQ(x, 10) << slot;
        EXPECT_EQ(y, 20) << slot;
        EXPECT_EQ(f, 3) << slot;
    }
}

TEST_F(FactoryExtensionsTest, AnExtensionSnapsToTheNearestSlotOfTheNearestFactoryOfItsNationAndSide) {
    // The slots of this factory are (23, 23), (17, 20), (24, 20), (16, 16) and (20, 24), in slot
    // order.
    tbuilding* north = Placed(BuildingKind::Factory, 1, 1, 20, 20, 0);  // #1
    // Facing 3 turns the slots round: they are (27, 17), (33, 20), (26, 20), (34, 24) and (30,
    // 16).
    tbuilding* east = Placed(BuildingKind::Factory, 2, 1, 30, 20, 3);   // #2
    Placed(BuildingKind::Workshop, 1, 1, 21, 21);                       // no slots to snap to
    Placed(BuildingKind::Factory, 1, 2, 20, 21);                        // another nation
    // This one and the two above it stand closer than the north factory to the point (20, 25) of
    // the first case, so accepting any of them would change the result.
    Building(BuildingKind::Factory, 1, 20, 22)->nation = 1;             // not placed
    struct Case {
        const char* name;
        int32_t x;
        int32_t y;
        int32_t side;
        tbuilding* factory;  // nil: none found
        int32_t toX;
        int32_t toY;
        int32_t facing;
    };
    // The factory is chosen first, by the distance to its own hex, and then the slot within it.
    // From (25, 20) both factories are five hexes away and the first one wins. From (24, 22) slots
    // 1 and 3 are both two hexes away, and the lower number wins. From (20, 10) the factory is
    // exactly ten hexes away and still accepted, with slots 3 and 4 tied at ten.
    const Case cases[] = {
        {"slot 5 of a factory facing 0", 20, 25, 1, north, 20, 24, 0},
        {"slot 4", 15, 15, 1, north, 16, 16, 2},
        {"the side's own factory though another is nearer", 27, 20, 1, north, 24, 20, 4},
        {"any side: the nearer factory", 27, 20, 0, east, 26, 20, 1},
        {"a tie between factories goes to the first", 25, 20, 0, north, 24, 20, 4},
        {"a tie between slots 1 and 3 goes to slot 1", 24, 22, 1, north, 23, 23, 5},
        {"the factory ten hexes away", 20, 10, 1, north, 24, 20, 4},
        {"eleven hexes away", 20, 9, 1, nullptr, 20, 9, -1},
        {"no factory of the side", 25, 20, 3, nullptr, 25, 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t x = c.x;
        int32_t y = c.y;
        // The value -1 is no real facing, so the rows without a factory show that a failed search
        // writes neither the facing nor the position.
        int32_t facing = -1;
        tbuilding* factory = nullptr;
        // The point is replaced by the slot's hex on success. Side 0 accepts factories of every
        // side.
        EXPECT_EQ(FindExtensionSlot(x, y, facing, 1, c.side, factory), c.factory != nullptr);
        EXPECT_EQ(factory, c.factory);
        EXPECT_EQ(x, c.toX);
        EXPECT_EQ(y, c.toY);
        EXPECT_EQ(facing, c.facing);
    }
    int32_t x = 20;
    int32_t y = 25;
    int32_t facing = -1;
    tbuilding* factory = nullptr;
    EXPECT_FALSE(FindExtensionSlot(x, y, facing, 3, 0, factory));  // no factory of the nation
}

TEST_F(FactoryExtensionsTest, OnlyFinishedExtensionsOfTheFactorysSideAndNationAreLinked) {
    // The map must exist first, because OnMap() writes into its cells.
    MakeFlatMap(30, 30);
    // Factory at (10, 10) facing 0: slots (13, 13), (7, 10), (14, 10), (6, 6), (10, 14).
    tbuilding* factory = OnMap(BuildingKind::Factory, 1, 1, 10, 10, 0);
    tbuilding* idle = OnMap(BuildingKind::ExtTrack, 1, 1, 13, 13);
    tbuilding* working = OnMap(BuildingKind::ExtTrack + 1, 1, 1, 7, 10);
    // An extension that is producing is still a finished one; only construction keeps it from
    // being linked.
    working->activity = actProduce;
    tbuilding* building = OnMap(BuildingKind::ExtTrack + 2, 1, 1, 14, 10);
    building->activity = actUnderConstruction;
    tbuilding* foreign = OnMap(BuildingKind::ExtTrack + 3, 1, 2, 6, 6);
    // The lab stands exactly on the hex of slot 5, so position alone must not be enough for a
    // link.
    tbuilding* lab = OnMap(BuildingKind::Lab, 1, 1, 10, 14);
    // Stale links from before: an extension that moved away and a workshop with a slot.
    tbuilding* away = OnMap(BuildingKind::ExtLaser, 1, 1, 20, 20);
    // The stale link is set in both directions, here and in slot 5 of the factory, and both ends
    // have to be cleared.
    away->extensionOf() = factory;
    tbuilding* workshop = OnMap(BuildingKind::Workshop, 1, 1, 20, 5);
    workshop->extensionSlots[3] = away;
    factory->extensionSlots[5] = away;

    LinkFactoryExtensions(2);  // another side's links leave these alone
    EXPECT_EQ(away->extensionOf().get(), factory);
    EXPECT_EQ(workshop->extensionSlots[3].get(), away);

    // Old links of the side are dropped before new ones are made. Slot 5 must therefore end up
    // empty although nothing suitable stands there to overwrite it.
    LinkFactoryExtensions(1);
    EXPECT_EQ(factory->extensionSlots[1].get(), idle);
    EXPECT_EQ(factory->extensionSlots[2].get(), working);
    EXPECT_EQ(factory->extensionSlots[3].get(), nullptr);  // under construction
    EXPECT_EQ(factory->extensionSlots[4].get(), nullptr);  // another nation
    EXPECT_EQ(factory->extensionSlots[5].get(), nullptr);  // no extension
    EXPECT_EQ(idle->extensionOf().get(), factory);
    EXPECT_EQ(working->extensionOf().get(), factory);
    EXPECT_EQ(building->extensionOf().get(), nullptr);
    EXPECT_EQ(foreign->extensionOf().get(), nullptr);
    // The lab must not gain a link on its own side either.
    EXPECT_EQ(lab->extensionSlots[1].get(), nullptr);
    EXPECT_EQ(away->extensionOf().get(), nullptr);
    // The workshop's slot is cleared too, so the clearing is not limited to factories.
    EXPECT_EQ(workshop->extensionSlots[3].get(), nullptr);

    // Of another side on the slot: not linked either, also when every side is linked.
    foreign->nation = 1;
    // Nation now matches and only the side differs. Linking every side at once still pairs a
    // factory only with extensions of its own side.
    foreign->side = 2;
    LinkFactoryExtensions(0);
    EXPECT_EQ(factory->extensionSlots[4].get(), nullptr);
    // The second pass clears the links again and must rebuild the good one.
    EXPECT_EQ(factory->extensionSlots[1].get(), idle);
}

TEST_F(FactoryExtensionsTest, AFactoryHasItsOwnKindsAndTheFinishedExtensionsInItsSlots) {
    tbuilding* factory = Placed(BuildingKind::Factory, 1, 1, 10, 10);
    tbuilding* workshop = Placed(BuildingKind::Workshop, 1, 1, 20, 10);
    tbuilding* track = Placed(BuildingKind::ExtTrack, 1, 1, 13, 13);
    tbuilding* laser = Placed(BuildingKind::ExtLaser, 1, 1, 7, 10);
    // The links are written directly and do not agree with the positions: the track extension
    // stands on the hex of slot 1 but is held in slot 2. The question is answered from the links
    // alone.
    factory->extensionSlots[2] = track;
    factory->extensionSlots[5] = laser;
    // The link stays in place during an upgrade, so the activity has to be checked as well as the
    // slot.
    laser->activity = actUnderConstruction;  // an upgrade under way
    tbuilding* lab = Placed(BuildingKind::Lab, 1, 1, 30, 10);
    struct Case {
        const char* name;
        const tmapobject* building;
        int32_t kind;
        bool has;
    };
    // Kind 0 asks for no particular building, and a factory or workshop satisfies it while a lab
    // does not. A factory also covers the workshop's kind, but not the other way round.
    const Case cases[] = {
        {"factory, kind 0", factory, 0, true},
        {"factory, the workshop's kind", factory, BuildingKind::Workshop, true},
        {"factory, its own kind", factory, BuildingKind::Factory, true},
        {"factory, an extension in a slot", factory, BuildingKind::ExtTrack, true},
        {"factory, an extension under construction", factory, BuildingKind::ExtLaser, false},
        {"factory, an extension it lacks", factory, BuildingKind::ExtTrack + 1, false},
        {"workshop, kind 0", workshop, 0, true},
        {"workshop, its own kind", workshop, BuildingKind::Workshop, true},
        {"workshop, the factory's kind", workshop, BuildingKind::Factory, false},
        {"a lab", lab, 0, false},
        {"an extension", track, BuildingKind::ExtTrack, false},
        {"nil", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FactoryHasExtension(c.building, c.kind), c.has);
    }
}

TEST_F(FactoryExtensionsTest, ABaseOffersAKindThroughAnOperationalFactoryOfTheNation) {
    tbuilding* workshop = Placed(BuildingKind::Workshop, 1, 1, 5, 10);  // #1: found first for kinds it has
    workshop->baseNumber = 1;
    tbuilding* factory = Placed(BuildingKind::Factory, 1, 1, 10, 10);
    factory->baseNumber = 1;
    factory->extensionSlots[1] = Placed(BuildingKind::ExtTrack, 1, 1, 13, 13);
    tbuilding* bunker = Placed(BuildingKind::Bunker, 1, 1, 15, 15);
    bunker->baseNumber = 1;
    // Three weapons cover the outcomes: 20 needs an extension the base has, 21 needs nothing
    // special, and 22 needs an extension it lacks.
    DefVehicles.weapon[20].producedIn = BuildingKind::ExtTrack;
    DefVehicles.weapon[21].producedIn = 0;
    DefVehicles.weapon[22].producedIn = BuildingKind::ExtLaser;

    EXPECT_TRUE(BaseHasFactoryWith(1, BuildingKind::ExtTrack, 1));
    EXPECT_TRUE(BaseHasFactoryWith(1, BuildingKind::Factory, 1));
    EXPECT_FALSE(BaseHasFactoryWith(1, BuildingKind::ExtLaser, 1));
    EXPECT_FALSE(BaseHasFactoryWith(1, BuildingKind::ExtTrack, 2));
    EXPECT_FALSE(BaseHasFactoryWith(2, BuildingKind::ExtTrack, 1));
    // Base 0 means no base and is refused, although kind 0 would suit any factory.
    EXPECT_FALSE(BaseHasFactoryWith(0, 0, 0));
    // The bunker only tells which base is searched; it produces nothing itself.
    EXPECT_EQ(FindFactoryForPart(bunker, 20), factory);
    // Kind 0 is met by workshop and factory alike, so the first one found is returned.
    EXPECT_EQ(FindFactoryForPart(bunker, 21), workshop);
    EXPECT_EQ(FindFactoryForPart(bunker, 22), nullptr);
    // A number that names no weapon gives no factory, whatever the base holds.
    for (int32_t weapon : {0, -1, 201}) EXPECT_EQ(FindFactoryForPart(bunker, weapon), nullptr) << weapon;

    // A factory that cannot work, or stands off the map, offers nothing.
    factory->activity = actUnderConstruction;
    EXPECT_FALSE(BaseHasFactoryWith(1, BuildingKind::ExtTrack, 1));
    EXPECT_EQ(FindFactoryForPart(bunker, 20), nullptr);
    // Each obstacle is undone before the next one is set, so every check fails for a single
    // reason.
    factory->activity = 0;
    factory->placed = false;
    EXPECT_FALSE(BaseHasFactoryWith(1, BuildingKind::ExtTrack, 1));
    factory->placed = true;
    // With lives at 200 the factory no longer counts as operational, although it is placed and
    // idle again.
    factory->lives = 200;
    EXPECT_FALSE(BaseHasFactoryWith(1, BuildingKind::ExtTrack, 1));

    bunker->baseNumber = 0;
    // Weapon 21 found the workshop earlier, so the missing base number is the sole cause of this
    // result.
    EXPECT_EQ(FindFactoryForPart(bunker, 21), nullptr);
    EXPECT_EQ(FindFactoryForPart(nullptr, 21), nullptr);
}

TEST_F(FactoryExtensionsTest, AFactoryFitsADesignOnlyWithTheNationResearchAndExtensionsOfEveryPart) {
    // One design of nation 1: chassis 4 made in the factory itself, engine 2 with technology 7 made in the track
    // extension, control 1 needing nothing, weapon 6 with technology 9 made in the laser extension.
    tdefchassis& chassis = DefVehicles.chassis[4];
    chassis.nation = 1;
    // The weight of 2 stays within the 5 given to the engine, the control and weapon 6, so weight
    // is not what decides the rows using weapon 6.
    chassis.weight = 2;
    chassis.producedIn = BuildingKind::Factory;
    tdefengine& engine = DefVehicles.engine[2];
    engine.maxWeight = 5;
    engine.technology = 7;
    engine.producedIn = BuildingKind::ExtTrack;
    DefVehicles.control[1].maxWeight = 5;
    tdefweapon& weapon = DefVehicles.weapon[6];
    weapon.nation = 1;
    weapon.maxWeight = 5;
    weapon.technology = 9;
    weapon.producedIn = BuildingKind::ExtLaser;

    struct Case {
        const char* name;
        int32_t kind;
        int32_t nation;
        bool engineTech;
        bool weaponTech;
        bool laser;
        int32_t weapon;
        bool fits;
    };
    // Weapon -1 means a design without a weapon, so neither its technology nor its extension is
    // looked at. Weapon 0 is not the same: it counts as a part that does not fit. In the row of
    // nation 2 the extensions belong to nation 2 as well, which leaves the design's own nation as
    // the reason for the refusal.
    const Case cases[] = {
        {"everything there", BuildingKind::Factory, 1, true, true, true, 6, true},
        {"the weapon's technology missing", BuildingKind::Factory, 1, true, false, true, 6, false},
        {"the engine's technology missing", BuildingKind::Factory, 1, false, true, true, 6, false},
        {"the weapon's extension missing", BuildingKind::Factory, 1, true, true, false, 6, false},
        {"a factory of another nation", BuildingKind::Factory, 2, true, true, true, 6, false},
        {"a workshop cannot make the chassis", BuildingKind::Workshop, 1, true, true, true, 6, false},
        {"no weapon: nothing of it to check", BuildingKind::Factory, 1, true, false, false, -1, true},
        {"weapon 0: the parts do not fit", BuildingKind::Factory, 1, true, true, true, 0, false},
        {"a lab", BuildingKind::Lab, 1, true, true, true, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new building with new slots, so a laser extension from an earlier row
        // cannot help a later one.
        tbuilding* factory = Placed(c.kind, 3, c.nation, 10, 10);
        factory->extensionSlots[1] = Placed(BuildingKind::ExtTrack, 3, c.nation, 13, 13);
        if (c.laser) factory->extensionSlots[2] = Placed(BuildingKind::ExtLaser, 3, c.nation, 7, 10);
        // The first index is the technology and the second the side. Both entries are written in
        // every row, since the table keeps its values between rows.
        SideTechState[7][3].researched = c.engineTech ? 1 : 0;
        SideTechState[9][3].researched = c.weaponTech ? 1 : 0;
        EXPECT_EQ(FactoryFitsVehicle(factory, 4, 2, 1, c.weapon), c.fits);
    }
    EXPECT_FALSE(FactoryFitsVehicle(nullptr, 4, 2, 1, 6));
}

}  // namespace
}  // namespace world
