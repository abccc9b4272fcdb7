// Crates next to a carrier, loads put down as crates around humans and cargo vehicles, and a wreck's store cut down
// and thrown around its hex, on a small bare map.
#include "world/cargo_drops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

constexpr uint8_t CargoBayWeapon = 12;

class CargoDropsTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        hooks_ = &RecordHooks();
        MakeBareMap(24, 24);
    }

    static tclovek* Engineer(int32_t x, int32_t y, int32_t dir, int32_t material, int32_t amount = 10) {
        tclovek* h = Human(HumanClass::Engineer, 1, x, y);
        h->unitSize = 1;
        h->dir = static_cast<uint8_t>(dir);
        h->cargoMaterial = material;
        h->cargoAmount = amount;
        Place(*h);
        return h;
    }
    // A placed cargo vehicle of the size facing dir, with `cans` and `artefacts` units aboard.
    static tvehicle* Truck(int32_t x, int32_t y, int32_t dir, uint8_t size, int32_t cans, int32_t artefacts = 0) {
        tvehicle* v = Vehicle(VehicleControl::Manual, 1, x, y);
        v->unitSize = size;
        v->dir = static_cast<uint8_t>(dir);
        v->weapon = CargoBayWeapon;
        v->cargo[Material::Cans] = cans;
        v->cargo[Material::Artefact] = artefacts;
        v->cargoTotal = cans + artefacts;
        Place(*v);
        return v;
    }
    static tcrate* Crate(HexPos at, uint8_t material, int32_t tens) {
        tcratecreate record;
        record.id = -1;
        record.placed = true;
        record.x = at.x;
        record.y = at.y;
        record.amount = tens;
        record.material = material;
        tcrate* crate = NewCrateObject(record);
        EXPECT_NE(crate, nullptr);
        return crate;
    }
    static void Place(tmapobject& o) {
        o.placed = true;
        PlaceObjectOnMap(o, false);
    }
    // Off the grid and out of the table, without what a removal does besides.
    static void Discard(tmapobject& o) {
        RemoveObjectFromMap(o, false);
        ReleaseObjectRecord(&o);
    }
    static tcrate* CrateAt(HexPos at) { return As<tcrate>(MapCell(at.x, at.y).occupant); }
    static int32_t CrateCount() {
        return static_cast<int32_t>(std::distance(OffTableObjects().begin(), OffTableObjects().end()));
    }
    std::vector<std::string> Events() const { return hooks_->Calls(fixtures::HookGroup::Scripts); }

    fixtures::RecordingWorldHooks* hooks_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// Finding a crate

TEST_F(CargoDropsTest, AHumanTakesTheFirstCrateOfTheMaterialAroundItElseTheLastOfAnotherItPassed) {
    // The human at (10, 10) faces direction 1; its neighbours are scanned in the directions 0, 1, 2, 3, 4, 5.
    struct Crated {
        int32_t dir;  // the direction from the human
        uint8_t material;
        bool future;  // appears only later
    };
    struct Case {
        const char* name;
        std::vector<Crated> crates;
        int32_t asked;
        int32_t foundDir;  // -1 none
    };
    const Case cases[] = {
        {"only cans in front, oil asked", {{1, Material::Cans, false}}, Material::Oil, 1},
        {"oil further round wins over cans", {{1, Material::Cans, false}, {4, Material::Oil, false}}, Material::Oil, 4},
        {"any: the scan starts left of the front", {{1, Material::Oil, false}, {0, Material::Cans, false}}, 0, 0},
        {"the last other material passed",
         {{1, Material::Cans, false}, {3, Material::Aldurite, false}},
         Material::Oil,
         3},
        {"a crate of the future is not there",
         {{1, Material::Oil, true}, {5, Material::Cans, false}},
         Material::Oil,
         5},
        {"only a crate of the future", {{2, Material::Oil, true}}, 0, -1},
        {"nothing around", {}, 0, -1},
    };
    CurrentTick = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* h = Engineer(10, 10, 1, Material::None);
        std::vector<tcrate*> made;
        for (const Crated& k : c.crates) {
            tcrate* crate = Crate(StepHex({10, 10}, k.dir), k.material, 1);
            if (k.future) crate->appearTick() = CurrentTick + 1;
            made.push_back(crate);
        }
        tcrate* found = FindCrateNearby(h, c.asked);
        if (c.foundDir < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_EQ(found, CrateAt(StepHex({10, 10}, c.foundDir)));
            EXPECT_NE(found, nullptr);
        }
        for (tcrate* crate : made) Discard(*crate);
        Discard(*h);
    }
}

TEST_F(CargoDropsTest, ALargeVehicleReadsItsThreeRearHexesInOrderWhateverTheMaterial) {
    struct Case {
        uint8_t size;
        int32_t k;  // steps to the rear row
    };
    const Case cases[] = {{3, 1}, {4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        const int32_t dir = 1;
        const HexPos here{12, 12};
        tvehicle* v = Vehicle(VehicleControl::Manual, 1, here.x, here.y);
        v->unitSize = c.size;
        v->dir = dir;
        const HexPos rear = StepHex(here, dir + 3, c.k);
        const HexPos order[] = {StepHex(here, dir + 3, c.k + 1), StepHex(rear, dir + 2), StepHex(rear, dir + 4)};
        std::vector<tcrate*> crates;
        for (const HexPos& at : order) crates.push_back(Crate(at, Material::Aldurite, 1));
        // A crate of the asked material beside the vehicle is not behind it.
        tcrate* beside = Crate(StepHex(here, dir + 1), Material::Oil, 1);
        for (tcrate* expected : crates) {
            EXPECT_EQ(FindCrateNearby(v, Material::Oil), expected);
            Discard(*expected);
        }
        EXPECT_EQ(FindCrateNearby(v, Material::Oil), nullptr);
        Discard(*beside);
        ReleaseObjectRecord(v);
    }
    tvehicle* small = Vehicle(VehicleControl::Manual, 1, 12, 12);
    small->unitSize = 2;
    Crate({11, 12}, Material::Cans, 1);
    Crate({10, 12}, Material::Cans, 1);
    EXPECT_EQ(FindCrateNearby(small, 0), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Dropping a load

TEST_F(CargoDropsTest, AHumanDropsOneTenOnTheFirstNeighbourThatTakesItAndCarriesNothing) {
    // The human at (10, 10) faces direction 1: front (11, 10), then directions 2, 0, 3, 4, 5.
    struct Case {
        const char* name;
        int32_t amount;  // cargoAmount before
        int32_t dying;
        int32_t frontBlocker;  // 0 free, 1 a human, 2 a crate of cans of 3, 3 a crate of oil of 3, 4 oil of 5
        int32_t dropDir;
        int32_t tens;  // of the crate there afterwards
    };
    const Case cases[] = {
        {"front free", 10, 0, 0, 1, 1},
        {"front free, 3 units only", 3, 0, 0, 1, 1},
        {"front free, dying: no reservation", 7, 1, 0, 1, 1},
        {"a human in front", 10, 0, 1, 2, 1},
        {"a crate of another material in front", 10, 0, 2, 2, 1},
        {"a crate of oil of 3 in front is topped up", 10, 0, 3, 1, 4},
        {"a full crate of oil in front", 10, 0, 4, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* h = Engineer(10, 10, 1, Material::Oil, c.amount);
        h->dying = c.dying;
        h->transport = h;
        tmapobject* blocker = nullptr;
        if (c.frontBlocker == 1) {
            blocker = Human(HumanClass::Soldier, 1, 11, 10);
            blocker->unitSize = 1;
            Place(*blocker);
        } else if (c.frontBlocker > 1) {
            const uint8_t material = c.frontBlocker == 2 ? Material::Cans : Material::Oil;
            blocker = Crate({11, 10}, material, c.frontBlocker == 4 ? 5 : 3);
        }
        DropCargo(h);
        EXPECT_EQ(h->cargoMaterial, Material::None);
        EXPECT_EQ(h->cargoAmount, 0);
        EXPECT_EQ(h->transport.get(), nullptr);
        tcrate* crate = CrateAt(StepHex({10, 10}, c.dropDir));
        ASSERT_NE(crate, nullptr);
        EXPECT_EQ(crate->material, Material::Oil);
        EXPECT_EQ(crate->amount(), c.tens);
        EXPECT_EQ(crate->reservedBy(), c.dying == 0 ? static_cast<uint32_t>(h->id) : 0u);
        const bool merged = c.frontBlocker == 3;
        EXPECT_EQ(CrateCount(), (c.frontBlocker >= 2 ? 1 : 0) + (merged ? 0 : 1));
        if (!merged) {
            EXPECT_EQ(crate->appearTick(), -1);
            EXPECT_EQ(crate->expShield, 1);
            Discard(*crate);
        }
        if (blocker != nullptr) Discard(*blocker);
        Discard(*h);
    }
}

TEST_F(CargoDropsTest, AVehicleDropsFiftiesBehindItAndLosesWhatIsLeftBelowTen) {
    // Size 3 facing direction 1 at (10, 10): the hex two behind is (8, 10), beside it in direction 2 is (9, 11).
    tvehicle* v = Truck(10, 10, 1, 3, 73);
    DropCargo(v);
    ASSERT_NE(CrateAt({8, 10}), nullptr);
    ASSERT_NE(CrateAt({9, 11}), nullptr);
    EXPECT_EQ(CrateAt({8, 10})->amount(), 5);
    EXPECT_EQ(CrateAt({9, 11})->amount(), 2);
    EXPECT_EQ(CrateAt({9, 11})->reservedBy(), static_cast<uint32_t>(v->id));
    EXPECT_EQ(CrateCount(), 2);
    EXPECT_EQ(v->cargo[Material::Cans], 0);
    EXPECT_EQ(v->cargoTotal, 0);

    // Size 4 drops three behind; 9 units never make a crate.
    tvehicle* big = Truck(14, 16, 1, 4, 9);
    DropCargo(big);
    EXPECT_EQ(CrateCount(), 2);
    EXPECT_EQ(big->cargoTotal, 9);
    big->cargo[Material::Cans] = 10;
    big->cargoTotal = 10;
    DropCargo(big);
    ASSERT_NE(CrateAt({11, 16}), nullptr);
    EXPECT_EQ(CrateAt({11, 16})->amount(), 1);
}

TEST_F(CargoDropsTest, AVehicleTopsUpACrateOfItsMaterialButNeverMergesTheArtefact) {
    // 30 cans behind a crate of cans of 3: 20 units fill it, the other 10 go beside it.
    tvehicle* v = Truck(10, 10, 1, 3, 30);
    tcrate* cans = Crate({8, 10}, Material::Cans, 3);
    DropCargo(v);
    EXPECT_EQ(cans->amount(), 5);
    ASSERT_NE(CrateAt({9, 11}), nullptr);
    EXPECT_EQ(CrateAt({9, 11})->amount(), 1);
    EXPECT_EQ(v->cargoTotal, 0);
    EXPECT_TRUE(Events().empty());

    // 30 artefacts behind a crate of cans of 2 and beside a crate of artefacts of 1: the artefact goes to the
    // next free hex as a crate of its own and raises event 43.
    tvehicle* w = Truck(14, 16, 1, 3, 0, 30);
    Crate({12, 16}, Material::Cans, 2);
    Crate({13, 17}, Material::Artefact, 1);
    DropCargo(w);
    tcrate* artefact = CrateAt({12, 15});  // one step from (12, 16) in direction 0
    ASSERT_NE(artefact, nullptr);
    EXPECT_EQ(artefact->material, Material::Artefact);
    EXPECT_EQ(artefact->amount(), 3);
    EXPECT_EQ(CrateAt({12, 16})->amount(), 2);
    EXPECT_EQ(CrateAt({13, 17})->amount(), 1);
    EXPECT_EQ(w->cargoTotal, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"RaiseScriptEvent(43, " + std::to_string(w->id) + ", 3)"}));
}

TEST_F(CargoDropsTest, AHumanWithTheArtefactRaisesTheEventAndPassesAnArtefactCrate) {
    tclovek* h = Engineer(10, 10, 1, Material::Artefact);
    Crate({11, 10}, Material::Artefact, 1);
    DropCargo(h);
    tcrate* crate = CrateAt({11, 11});
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->material, Material::Artefact);
    EXPECT_EQ(crate->amount(), 1);
    EXPECT_EQ(CrateAt({11, 10})->amount(), 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"RaiseScriptEvent(43, " + std::to_string(h->id) + ", 1)"}));
}

TEST_F(CargoDropsTest, ADropWithNoHexLeftKeepsTheLoadAndOnlyCargoCarriersDrop) {
    // Every neighbour of the human holds a full crate of cans.
    tclovek* h = Engineer(10, 10, 1, Material::Oil);
    for (int32_t d = 0; d < 6; ++d) Crate(StepHex({10, 10}, d), Material::Cans, 5);
    DropCargo(h);
    EXPECT_EQ(h->cargoMaterial, Material::Oil);
    EXPECT_EQ(CrateCount(), 6);

    // A mastodon keeps its taming counter in the cargo fields: it has no cargo bay and drops nothing.
    tvehicle* mastodon = Truck(16, 16, 1, 3, 500);
    mastodon->weapon = 0;
    mastodon->cargoTotal = 1;
    DropCargo(mastodon);
    EXPECT_EQ(CrateCount(), 6);
    EXPECT_EQ(mastodon->cargo[Material::Cans], 500);
}

TEST_F(CargoDropsTest, ADroppedCrateDrawsItsDirectionBeforeItsOwnScatter) {
    core::SetRandomStreamSeed(15, 4242);
    const int32_t dir = core::RandomStream15(6);
    const int32_t sx = core::RandomStream15(11) - 10;
    const int32_t sy = core::RandomStream15(11) - 10;
    core::SetRandomStreamSeed(15, 4242);
    tclovek* h = Engineer(10, 10, 1, Material::Cans);
    DropCargo(h);
    tcrate* crate = CrateAt({11, 10});
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->dir, dir);
    EXPECT_EQ(crate->scatterX, sx);
    EXPECT_EQ(crate->scatterY, sy);
}

// ---------------------------------------------------------------------------------------------------------------
// Wrecks

TEST_F(CargoDropsTest, AWreckStoreIsCutBeforeItIsThrown) {
    struct Case {
        WreckAmounts in;
        WreckAmounts out;
    };
    const Case cases[] = {
        {{1, 500, 400, 80, 7}, {1, 250, 80, 40, 7}},       {{1, 800, 700, 0, 0}, {1, 300, 110, 0, 0}},
        {{0, 50, 50, 50, 50}, {0, 50, 50, 50, 50}},        {{1, 51, 51, 51, 0}, {1, 25, 10, 25, 0}},
        {{1, 2000, 600, 2000, 0}, {1, 300, 110, 1000, 0}},
    };
    for (const Case& c : cases) {
        WreckAmounts a = c.in;
        ShrinkWreckMaterials(a);
        SCOPED_TRACE(c.in.cans);
        EXPECT_EQ(a.flag, c.out.flag);
        EXPECT_EQ(a.cans, c.out.cans);
        EXPECT_EQ(a.oil, c.out.oil);
        EXPECT_EQ(a.aldurite, c.out.aldurite);
        EXPECT_EQ(a.artefacts, c.out.artefacts);
    }
}

TEST_F(CargoDropsTest, AScatterThrowsFiftiesInMaterialOrderDrawingPlaceThenDirection) {
    core::SetRandomStreamSeed(6, 77);
    core::SetRandomStreamSeed(15, 99);
    // Every hex within 2 of (10, 10) is free: the first draw that lands within reach gives the first crate.
    int32_t x0 = 0;
    int32_t y0 = 0;
    do {
        x0 = 10 - 2 + core::RandomStream6(5);
        y0 = 10 - 2 + core::RandomStream6(5);
    } while (HexDistance(10, 10, x0, y0) > 2);
    const int32_t dir0 = core::RandomStream15(6);
    core::SetRandomStreamSeed(6, 77);
    core::SetRandomStreamSeed(15, 99);

    WreckAmounts a{1, 250, 80, 40, 0};
    ScatterWreckCrates(a, 10, 10, 2);
    // The crates, oldest first, by material and tens.
    std::vector<std::pair<int32_t, int32_t>> made;
    std::vector<tcrate*> crates;
    for (tmapobject* o : OffTableObjects()) crates.insert(crates.begin(), As<tcrate>(o));
    for (const tcrate* crate : crates) {
        made.emplace_back(crate->material, crate->amount());
        EXPECT_LE(HexDistance(10, 10, crate->x, crate->y), 2);
        EXPECT_EQ(crate->appearTick(), -1);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected{{1, 5}, {1, 5}, {1, 5}, {1, 5},
                                                            {1, 5}, {2, 5}, {2, 3}, {3, 4}};
    EXPECT_EQ(made, expected);
    EXPECT_EQ(a.cans + a.oil + a.aldurite, 0);
    ASSERT_FALSE(crates.empty());
    EXPECT_EQ(crates.front()->x, x0);
    EXPECT_EQ(crates.front()->y, y0);
    EXPECT_EQ(crates.front()->dir, dir0);
}

TEST_F(CargoDropsTest, AScatterWithoutRoomLosesTheRestAndSmallAmountsMakeNothing) {
    // Radius 0: one hex, one crate; the other 150 cans stay unthrown.
    WreckAmounts a{1, 200, 0, 0, 0};
    ScatterWreckCrates(a, 10, 10, 0);
    EXPECT_EQ(CrateCount(), 1);
    EXPECT_EQ(a.cans, 150);
    // Nothing reaches ten units: no crate, on a free map.
    WreckAmounts small{1, 9, 9, 9, 9};
    ScatterWreckCrates(small, 5, 5, 2);
    EXPECT_EQ(CrateCount(), 1);
    EXPECT_EQ(small.cans, 9);
}

}  // namespace
}  // namespace world
