// The action rules: which actions a unit may take on an object or a hex, what a plain click means, and how a click
// under the fog finds the remembered object it aims at.
#include "world/action_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_positions.h"
#include "world/object_table.h"
#include "world/rules_environments.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// Sides: 1 the actor's, 2 an enemy, 3 a friend, 4 neutral, 0 nature.
constexpr int32_t Own = 1;
// Foe gets no entry in SideAttitudes from SetUp below, so its relation to the actor's side is
// whatever the base fixture leaves there. Ally and Neutral are written explicitly, each in both
// directions.
constexpr int32_t Foe = 2;
constexpr int32_t Ally = 3;
constexpr int32_t Neutral = 4;

// What one case asks: the actor, the target (nil: the hex) and the flags.
struct Scene {
    tmapobject* a = nullptr;
    tmapobject* t = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    // The cases keep the ally test unless they pass false. Paired cases ask the same question with
    // both values, to tell a rule that the flag switches off from one that holds "flag or not".
    bool requireAllied = true;
    // When true, a target that has a container may still be attacked; the rider cases of the
    // combat test show both answers.
    bool allowInside = false;
};

// One row of a rule table: the question, the action type and the expected answer. The name reaches
// the failure output through SCOPED_TRACE, so it should say which condition the row isolates.
struct RuleCase {
    const char* name;
    int32_t type;
    bool allowed;
    // A function rather than a ready Scene: Check calls it when the row's turn comes. The lambdas
    // that make these functions copy their pointers and coordinates, so the rows stay valid after
    // the helper lambda has returned, but the objects behind the pointers must live until Check is
    // done.
    std::function<Scene()> scene;
};

// Builds a small world of sides, units, buildings, crates and remembered objects on top of
// PredicateTest. The helpers fall into two groups: those that go through Stand give an object a
// hex and the placed flag, while Inside puts a human into a container without doing so. Many
// expectations turn on that difference, so pick the helper by whether the target should count as
// standing on the map.
class ActionRulesTest : public PredicateTest {
protected:
    // The base SetUp runs first, since the map, attitudes and definition tables changed here build
    // on its state. The map must exist before any helper calls MapCell or reads rowFirstColumn.
    void SetUp() override {
        PredicateTest::SetUp();
        RecordHooks();
        MakeFlatMap(60, 40);
        // The chained assignment sets the attitude both ways. With one direction missing, a rule
        // that looks from the target's side to the actor's would see a different relation than one
        // that looks the other way.
        SideAttitudes[Own][Ally] = SideAttitudes[Ally][Own] = Attitude::Friend;
        SideAttitudes[Own][Neutral] = SideAttitudes[Neutral][Own] = Attitude::Neutral;
        // Barracks, depots, labs and control towers take people.
        for (int32_t kind :
             {BuildingKind::Depot, BuildingKind::Barracks, BuildingKind::Lab, BuildingKind::ControlTower})
            DefBuildings.building[TypeOfKind(kind)].humans = 1;
        // Set 1: trees that break; set 2: rocks that do not.
        tdefenviroment& trees = DefEnvironments.element[1];
        trees.defined = true;
        trees.name = "Tree";
        trees.type = 2;
        trees.count = 3;
        trees.destroyable = true;
        // destroyable is not assigned for the rocks, in contrast to the trees above. The cases
        // rely on the two sets behaving differently: a camera hides in a tree but not in a rock,
        // and a clearing vehicle attacks a tree but merely moves at a rock.
        tdefenviroment& rocks = DefEnvironments.element[2];
        rocks.defined = true;
        rocks.name = "Rock";
        rocks.type = 3;
        rocks.count = 2;
    }

    // Objects standing on their hex of the map; each new one not given a hex takes the next free one of the rows
    // from 30 on, two columns apart, away from the hexes the cases name.
    template <class T>
    T* Stand(T* object) {
        // The pair (0, 0) stands for "no hex given", so an object cannot be asked to stand on hex
        // (0, 0) itself. An object with either coordinate nonzero keeps its hex, and nothing
        // checks whether another object already occupies it.
        if (object->x == 0 && object->y == 0) {
            // A row takes 29 objects, at steps 0 to 28; the last stands 1 + 2 x 28 = 57 columns
            // after the row's first one, within the width of 60. The 30th object opens the next
            // row but one, so rows 30, 32, 34, 36 and 38 are used in turn. A test that needs more
            // than 5 x 29 = 145 automatic hexes would run past the map's 40 rows.
            if (nextStep_ == 29) {
                nextStep_ = 0;
                nextRow_ += 2;
            }
            object->y = nextRow_;
            // Columns are counted from the row's own first column, because rows need not start at
            // column 0. The first object of a row lands one column in, the second three columns
            // in; the postfix increment moves the counter on after its use.
            object->x = MapGrid->rowFirstColumn[static_cast<size_t>(nextRow_)] + 1 + 2 * nextStep_++;
        }
        // The flag and the cell's occupant are set together, so the object can be found both from
        // its record and from its hex. This has to follow the choice of the hex, as the cell is
        // looked up by the final x and y.
        object->placed = true;
        MapCell(object->x, object->y).occupant = object;
        return object;
    }
    // A human standing on the map at an automatic hex. Use Inside instead for one who should be in
    // a building or vehicle and not placed.
    tclovek* Man(int32_t humanClass, int32_t side = Own) { return Stand(Human(humanClass, side)); }
    // The default is a computer-controlled vehicle, which needs neither a driver nor an operator.
    // Engine and fuel are left alone here, so the fuel cases use Tank instead.
    tvehicle* Car(int32_t side = Own, uint8_t weapon = 20, uint8_t control = VehicleControl::Computer) {
        tvehicle* vehicle = Stand(Vehicle(control, side));
        vehicle->weapon = weapon;
        return vehicle;
    }
    // A manual vehicle without driver, with a combustion engine missing `missing` of its 10000 fuel.
    tvehicle* Tank(int32_t side, int32_t missing) {
        // Manual control without a driver is what the driving cases need: a soldier may take such
        // a vehicle, while a computer-controlled one is refused.
        tvehicle* vehicle = Car(side, 20, VehicleControl::Manual);
        vehicle->engine = EngineKind::Combustion;
        vehicle->fuelCapacity = 10000;
        // The parameter is the gap and not the fuel left, for example Tank(Own, 500) holds 9500.
        // Passing 0 gives a full tank.
        vehicle->fuel = 10000 - missing;
        return vehicle;
    }
    tbuilding* House(int32_t kind, int32_t side = Own) {
        tbuilding* building = Stand(Building(kind, side));
        // A fixed maximum gives the lives set by the cases a known share: 800 is 80 percent, a
        // building to repair, and 250 is 25 percent, which the cases treat as too weak to enter or
        // to deliver to.
        building->maxLives = 1000;
        return building;
    }
    // Without coordinates the crate gets an automatic hex from Stand. The hex tests pass
    // coordinates, because they ask about the place and not about the crate's record.
    tcrate* Crate(int32_t material, int32_t amount = 1, int32_t x = 0, int32_t y = 0) {
        tcrate* crate = Put<tcrate>(0, 0, x, y);
        crate->material = static_cast<uint8_t>(material);
        crate->amount() = amount;
        return Stand(crate);
    }
    static void Element(int32_t x, int32_t y, uint8_t set) {
        tenvcreate record;
        record.x = x;
        record.y = y;
        record.set = set;
        record.variant = 1;
        record.occupiesHex = true;
        // ASSERT_NE ends only this helper when the element cannot be made; the calling test goes
        // on after recording the failure. The macro also requires a function that returns void, so
        // the helper cannot hand back the element.
        ASSERT_NE(NewEnvironmentElement(record), nullptr);
    }
    // Stand is not called, so the human occupies no map cell. It is reached through the container,
    // and the tests on unplaced targets use it for that reason.
    tclovek* Inside(int32_t humanClass, int32_t side, tmapobject* container) {
        tclovek* human = Human(humanClass, side);
        PutInside(human, container);
        return human;
    }
    // A control tower of the side holding a mechanic with a free link.
    tbuilding* TowerWithOperator(int32_t side = Own) {
        tbuilding* tower = House(BuildingKind::ControlTower, side);
        tclovek* mechanic = Inside(HumanClass::Mechanic, side, tower);
        // The skill level is set after the mechanic is inside. Without an operator of this kind
        // the tower is refused as a link target, which the emptyTower cases check.
        mechanic->skillLevel[3] = 5;
        return tower;
    }
    // A remembered object under the fog; its hexes are marked.
    void Remember(uint8_t kind, int32_t x, int32_t y, int32_t side = Foe, int32_t buildingKind = BuildingKind::Depot,
                  std::vector<HexPos> footprint = {}) {
        // Builds the remembered record on its own, with no live object behind it. The rules under
        // the fog therefore have nothing but this record and the marks on the hexes to go by.
        FogObject object;
        object.kind = kind;
        object.x = x;
        object.y = y;
        object.side = static_cast<uint8_t>(side);
        // The type is filled in for crates as well, from the default kind Depot; for them it
        // carries no meaning, and object.kind tells the two apart.
        object.buildingType = TypeOfKind(buildingKind);
        // An empty footprint means a single-hex object. Filling it in here lets the marking loop
        // and the stored record treat small and wide objects alike.
        if (footprint.empty()) footprint.push_back({x, y});
        object.footprint = footprint;
        for (const HexPos& h : footprint) MapCell(h.x, h.y).fogObject = 1;
        // Marks the object's own hex even if a caller's footprint leaves it out. Marks are never
        // cleared here, so two remembered objects may share a hex.
        MapCell(x, y).fogObject = 1;
        // Records are appended, so the order of the Remember calls is the order of the list.
        // TheScanGoesOnWithTheMovedHex depends on it.
        RecordHooks().fogObjects.push_back(object);
    }
    static void SetArtefactState(int32_t side, int32_t state) {
        // The picked number and the middle index of ArtifactUse below have to agree, since the
        // state is stored for artefact 2 of the side. Each call overwrites both, so a test that
        // wants no pick must clear PickedArtifact afterwards.
        PickedArtifact = 2;
        ArtifactUse[side][2][0] = static_cast<int16_t>(state);
    }

    // Asks CanDoAction once for each row. A wrong answer does not stop the loop, because EXPECT_EQ
    // is not fatal, so one run reports every failing row by name.
    static void Check(const std::vector<RuleCase>& cases) {
        for (const RuleCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Scene lists requireAllied before allowInside, while CanDoAction takes allowInside
            // first. Both are bool, so a swap in the call below would compile without complaint
            // and test the wrong flag.
            const Scene s = c.scene();
            EXPECT_EQ(CanDoAction(s.a, s.t, s.x, s.y, s.allowInside, s.requireAllied, c.type), c.allowed)
                << "type " << c.type;
        }
    }

private:
    // The next automatic hex. googletest makes a new fixture object for each test, so the
    // numbering starts again at row 30, and the hex an object gets depends on the order of
    // creation within its own test.
    int32_t nextRow_ = 30;
    int32_t nextStep_ = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// CanDoAction without a target

TEST_F(ActionRulesTest, RulesOnAHex) {
    // The special hexes lie in row 5 at odd columns, with free ground between them. The case
    // beside the contamination source uses that: (12, 5) is one column from the marker at (11, 5)
    // and must be refused.
    Element(3, 5, 1);  // a tree
    Element(5, 5, 2);  // a rock
    Crate(Material::Cans, 1, 7, 5);
    Crate(Material::Artefact, 1, 9, 5);
    ASSERT_TRUE(AddMapMarker(11, 5, AlduriumSourceMarker, -1));
    // Takes the hex out of the sight of the actor's team. Vision is indexed by team and not by
    // side, hence the lookup through SideTeam. The ground attack on (20, 20) passes, and the same
    // order on this hex does not.
    MapCell(13, 5).vision[static_cast<size_t>(SideTeam[Own])] = -1;
    // The lab covers two hexes and the cases ask about the second, (16, 5). A lookup that compared
    // only the building's own hex, (15, 5), would fail them.
    Remember(FogObjectKind::Building, 15, 5, Foe, BuildingKind::Lab, {{15, 5}, {16, 5}});
    Remember(FogObjectKind::Crate, 18, 5);
    // The inner lambda copies the actor and the hex, so each row keeps its own question after this
    // helper has returned. The target is null throughout, which makes CanDoAction judge the hex.
    auto on = [](tmapobject* a, int32_t x, int32_t y) { return [=] { return Scene{a, nullptr, x, y}; }; };
    tclovek* soldier = Man(HumanClass::Soldier);
    tclovek* engineer = Man(HumanClass::Engineer);
    tclovek* scientist = Man(HumanClass::Scientist);
    tclovek* arabian = Man(HumanClass::Scientist);
    // The nation is all that sets this scientist apart from the one above. The pair shows that
    // contaminating a source needs the nation as well as the class.
    arabian->nation = 2;
    tvehicle* linked = Car(Own, 20, VehicleControl::Remote);
    // The tower already holds the mechanic made by TowerWithOperator; the operator assigned here
    // is a second one. The unlinked vehicle below differs only in having no remoteOperator.
    linked->remoteOperator = Inside(HumanClass::Mechanic, Own, TowerWithOperator());
    tvehicle* unlinked = Car(Own, 20, VehicleControl::Remote);
    // Most rules come as a pair that changes one condition. A crate of cans yields cans and "any
    // material" but neither oil nor aldurite, and the artefact passes as "any material". The two
    // shifts pass on a tree and even at (40, 40), where a move is refused as off the map. The last
    // rows name types that need a target, or have no rule, and expect no.
    const std::vector<RuleCase> cases = {
        {"move onto free ground", ActionType::Move, true, on(soldier, 20, 20)},
        {"attack free ground", ActionType::Attack, true, on(soldier, 20, 20)},
        {"a charge on free ground", ActionType::PlaceDelayedCharge, true, on(soldier, 20, 20)},
        {"a remote charge on free ground", ActionType::PlaceRemoteCharge, true, on(soldier, 20, 20)},
        {"no move onto a tree", ActionType::Move, false, on(soldier, 3, 5)},
        {"no charge on a rock", ActionType::PlaceRemoteCharge, false, on(soldier, 5, 5)},
        {"no move off the map", ActionType::Move, false, on(soldier, 40, 40)},
        {"a vehicle with its operator", ActionType::IsRemoteLinked, true, on(linked, 0, 0)},
        {"a vehicle without operator", ActionType::IsRemoteLinked, false, on(unlinked, 0, 0)},
        {"cans from a crate of cans", ActionType::GetCans, true, on(engineer, 7, 5)},
        {"no oil from a crate of cans", ActionType::GetOil, false, on(engineer, 7, 5)},
        {"no aldurite from a crate of cans", ActionType::GetAldurite, false, on(engineer, 7, 5)},
        {"any material from cans", ActionType::GetAnyMaterial, true, on(engineer, 7, 5)},
        {"any material from the artefact", ActionType::GetAnyMaterial, true, on(engineer, 9, 5)},
        {"a soldier carries nothing", ActionType::GetCans, false, on(soldier, 7, 5)},
        {"nothing from a hex without crate", ActionType::GetAnyMaterial, false, on(engineer, 20, 20)},
        {"space shift anywhere", ActionType::SpaceShift, true, on(soldier, 3, 5)},
        {"time shift anywhere", ActionType::TimeShift, true, on(soldier, 40, 40)},
        {"a scientist sets a teleport exit", ActionType::SetTeleportExit, true, on(scientist, 20, 20)},
        {"an engineer sets no teleport exit", ActionType::SetTeleportExit, false, on(engineer, 20, 20)},
        {"a camera in a tree", ActionType::HideCamera, true, on(soldier, 3, 5)},
        {"no camera in a rock", ActionType::HideCamera, false, on(soldier, 5, 5)},
        {"no camera on free ground", ActionType::HideCamera, false, on(soldier, 20, 20)},
        {"an arabian scientist on a source", ActionType::Contaminate, true, on(arabian, 11, 5)},
        {"another scientist on a source", ActionType::Contaminate, false, on(scientist, 11, 5)},
        {"an arabian scientist beside a source", ActionType::Contaminate, false, on(arabian, 12, 5)},
        {"a remembered enemy lab", ActionType::TargetFogBuilding, true, on(soldier, 16, 5)},
        {"no remembered crate there", ActionType::TargetFogCrate, false, on(soldier, 16, 5)},
        {"a remembered crate", ActionType::TargetFogCrate, true, on(soldier, 18, 5)},
        {"ground in sight of the team", ActionType::AttackGround, true, on(soldier, 20, 20)},
        {"ground the team cannot see", ActionType::AttackGround, false, on(soldier, 13, 5)},
        {"no ground attack into a tree", ActionType::AttackGround, false, on(soldier, 3, 5)},
        {"an engineer captures a remembered lab", ActionType::CaptureFogBuilding, true, on(engineer, 16, 5)},
        {"a soldier captures nothing", ActionType::CaptureFogBuilding, false, on(soldier, 16, 5)},
        {"no capture on open ground", ActionType::CaptureFogBuilding, false, on(engineer, 20, 20)},
        {"type 36 has no rule", ActionType::Unused36, false, on(soldier, 20, 20)},
        {"no target for an enter", ActionType::EnterBuilding, false, on(soldier, 20, 20)},
        {"no link without target", ActionType::LinkToOperator, false, on(linked, 20, 20)},
    };
    Check(cases);
}

// The state stored for the picked artefact selects what it may be used on. The table below goes
// through the states with targets of different kind and relation, and the answer must not depend
// on requireAllied.
TEST_F(ActionRulesTest, TheArtefactStateDecidesItsTargets) {
    tclovek* user = Man(HumanClass::Soldier);
    tclovek* enemy = Man(HumanClass::Soldier, Foe);
    tclovek* ally = Man(HumanClass::Soldier, Ally);
    // Belongs to the actor's own side, unlike ally. State 8 must accept both, so the relation it
    // asks for includes the side itself.
    tclovek* friendOfOwnSide = Man(HumanClass::Engineer, Own);
    tvehicle* enemyVehicle = Car(Foe);
    tvehicle* allyVehicle = Car(Ally);
    tbuilding* enemyBuilding = House(BuildingKind::Depot, Foe);
    tbuilding* allyBuilding = House(BuildingKind::Depot, Ally);
    struct Case {
        int32_t state;
        tmapobject* target;
        bool allowed;
    };
    // The rows form groups. State 3 takes a bare hex and state 4 an object, whoever owns it.
    // States 5, 6 and 7 ask for a human, a vehicle and a building. From 8 to 11 the target must be
    // friendly, with 9, 10 and 11 narrowing to human, vehicle and building; 12 to 15 repeat this
    // for enemies. States 0, 2 and 16 are refused for the enemy soldier.
    const Case cases[] = {
        {3, nullptr, true},         {3, enemy, false},         {3, ally, false},
        {4, nullptr, false},        {4, enemyBuilding, true},  {4, ally, true},
        {5, enemy, true},           {5, ally, true},           {5, enemyVehicle, false},
        {6, allyVehicle, true},     {6, enemy, false},         {7, enemyBuilding, true},
        {7, enemyVehicle, false},   {8, ally, true},           {8, enemy, false},
        {8, friendOfOwnSide, true}, {9, ally, true},           {9, allyVehicle, false},
        {10, allyVehicle, true},    {10, enemyVehicle, false}, {11, allyBuilding, true},
        {11, enemyBuilding, false}, {12, enemy, true},         {12, ally, false},
        {12, enemyBuilding, true},  {13, enemy, true},         {13, enemyVehicle, false},
        {14, enemyVehicle, true},   {14, allyVehicle, false},  {15, enemyBuilding, true},
        {15, allyBuilding, false},  {16, enemy, false},        {2, enemy, false},
        {0, enemy, false},
    };
    for (const Case& c : cases) {
        // The trace prints #0 for a null target, that is for the hex (20, 20).
        SCOPED_TRACE(testing::Message() << "state " << c.state << " on #" << (c.target ? c.target->id : 0));
        SetArtefactState(Own, c.state);
        // "Allied always": the flag does not matter.
        for (bool requireAllied : {true, false})
            EXPECT_EQ(CanDoAction(user, c.target, 20, 20, false, requireAllied, ActionType::UseArtefact), c.allowed);
    }
    // Without a pick the side's states do not count.
    SetArtefactState(Own, 3);
    // Must come after SetArtefactState, which sets the pick to 2. State 3 on a hex was allowed in
    // the table, so the refusal below comes from the missing pick alone.
    PickedArtifact = 0;
    EXPECT_FALSE(CanDoAction(user, nullptr, 20, 20, false, true, ActionType::UseArtefact));
}

// ---------------------------------------------------------------------------------------------------------------
// CanDoAction with a target

TEST_F(ActionRulesTest, RulesOfCombatHealingAndRepair) {
    // Hex coordinates are left at (0, 0), since these rules are about the target object. The flag
    // order follows Scene, with requireAllied first.
    auto of = [](tmapobject* a, tmapobject* t, bool requireAllied = true, bool allowInside = false) {
        return [=] { return Scene{a, t, 0, 0, requireAllied, allowInside}; };
    };
    tclovek* soldier = Man(HumanClass::Soldier);
    tclovek* enemy = Man(HumanClass::Soldier, Foe);
    tclovek* scientist = Man(HumanClass::Scientist);
    tclovek* mechanic = Man(HumanClass::Mechanic);
    tclovek* engineer = Man(HumanClass::Engineer);
    tclovek* woundedAlly = Man(HumanClass::Soldier, Ally);
    woundedAlly->lives = 600;
    tclovek* woundedEnemy = Man(HumanClass::Soldier, Foe);
    woundedEnemy->lives = 600;
    // A creature of side 0. The scientist may heal it with the ally test on, whereas the enemy
    // soldier with the same 600 lives is refused, so nature does not count as hostile here.
    tclovek* woundedTiger = Man(HumanClass::Tiger, 0);
    woundedTiger->lives = 600;
    tvehicle* riding = Car(Foe);
    // A human counted as standing though inside: a rider on its mount.
    tclovek* rider = Man(HumanClass::Soldier, Foe);
    // Man has already placed the rider, and setting the container by hand leaves it placed. With
    // Inside it would be an unplaced target, which is refused before allowInside can matter.
    rider->container = riding;
    tvehicle* damaged = Car(Own);
    damaged->lives = 700;
    tvehicle* damagedEnemy = Car(Foe);
    damagedEnemy->lives = 700;
    tbuilding* damagedDepot = House(BuildingKind::Depot);
    damagedDepot->lives = 800;
    tbuilding* damagedEnemyDepot = House(BuildingKind::Depot, Foe);
    damagedEnemyDepot->lives = 800;
    tbuilding* site = House(BuildingKind::Barracks);
    // The activity makes this a construction site. Helping to build needs it: the damaged depot
    // with 800 lives is a matter for repair and refuses HelpConstruct.
    site->activity = actUnderConstruction;
    tbuilding* enemySite = House(BuildingKind::Barracks, Foe);
    enemySite->activity = actUnderConstruction;
    Research(Own, 1);
    tclovek* apeman = Man(HumanClass::Apeman, 0);
    tclovek* tiger = Man(HumanClass::Tiger, 0);
    tclovek* warrior = Man(HumanClass::DesertWarrior);
    tvehicle* mastodon = Car(Foe);
    // This beast is a vehicle record, while the tiger is a human one. TameBeast has to accept
    // both, so a rule that looked at human classes alone would miss the mastodon.
    mastodon->chassis = MastodonChassis;
    tclovek* sniper = Man(HumanClass::Sniper);
    tvehicle* driven = Car(Foe, 20, VehicleControl::Manual);
    // The driver is put inside and also assigned as driver. The manual vehicle on the next line
    // has neither, and the dart is allowed at the first and refused at the second.
    driven->driver = Inside(HumanClass::Soldier, Foe, driven);
    tvehicle* empty = Car(Foe, 20, VehicleControl::Manual);
    // Where a rule depends on the relation, the enemy is asked twice: healing the wounded enemy
    // fails with the ally test and passes without it, and the same holds for repairing the enemy
    // vehicle. The rows for a wrong class or a healthy target keep the default flags, so it is the
    // class or the state that refuses.
    const std::vector<RuleCase> cases = {
        {"move to anyone", ActionType::Move, true, of(soldier, enemy)},
        {"build at anyone", ActionType::PlaceBuilding, true, of(soldier, enemy)},
        {"a charge at anyone", ActionType::PlaceDelayedCharge, true, of(soldier, enemy)},
        {"a remote charge at anyone", ActionType::PlaceRemoteCharge, true, of(soldier, enemy)},
        {"a ground attack at anyone", ActionType::AttackGround, true, of(soldier, woundedAlly)},
        {"attack an enemy", ActionType::Attack, true, of(soldier, enemy)},
        {"attack a friend too", ActionType::Attack, true, of(soldier, woundedAlly)},
        {"no attack at a human inside", ActionType::Attack, false, of(soldier, rider)},
        {"an attack at a human inside when allowed", ActionType::Attack, true, of(soldier, rider, true, true)},
        {"heal an ally", ActionType::Heal, true, of(scientist, woundedAlly)},
        {"heal no enemy", ActionType::Heal, false, of(scientist, woundedEnemy)},
        {"heal an enemy without the ally test", ActionType::Heal, true, of(scientist, woundedEnemy, false)},
        {"heal a wild tiger", ActionType::Heal, true, of(scientist, woundedTiger)},
        {"heal no healthy ally", ActionType::Heal, false, of(scientist, soldier)},
        {"a soldier heals no one", ActionType::Heal, false, of(soldier, woundedAlly)},
        {"repair an own vehicle", ActionType::RepairVehicle, true, of(mechanic, damaged)},
        {"repair no enemy vehicle", ActionType::RepairVehicle, false, of(mechanic, damagedEnemy)},
        {"repair an enemy vehicle without the test", ActionType::RepairVehicle, true,
         of(mechanic, damagedEnemy, false)},
        {"an engineer repairs no vehicle", ActionType::RepairVehicle, false, of(engineer, damaged)},
        {"repair an own building", ActionType::RepairBuilding, true, of(engineer, damagedDepot)},
        {"repair no enemy building", ActionType::RepairBuilding, false, of(engineer, damagedEnemyDepot)},
        {"a soldier repairs no building", ActionType::RepairBuilding, false, of(soldier, damagedDepot)},
        {"help an own construction", ActionType::HelpConstruct, true, of(engineer, site)},
        {"no help to an enemy's", ActionType::HelpConstruct, false, of(engineer, enemySite)},
        {"no help to a finished building", ActionType::HelpConstruct, false, of(engineer, damagedDepot)},
        {"tame an apeman", ActionType::TameApeman, true, of(scientist, apeman)},
        {"tame no tiger as an apeman", ActionType::TameApeman, false, of(warrior, tiger)},
        {"tame a tiger", ActionType::TameBeast, true, of(warrior, tiger)},
        {"tame a mastodon", ActionType::TameBeast, true, of(warrior, mastodon)},
        {"tame no apeman as a beast", ActionType::TameBeast, false, of(scientist, apeman)},
        {"a dart at a human", ActionType::SleepDart, true, of(sniper, enemy)},
        {"a dart at a driven vehicle", ActionType::SleepDart, true, of(sniper, driven)},
        {"no dart at an empty vehicle", ActionType::SleepDart, false, of(sniper, empty)},
        {"a soldier has no darts", ActionType::SleepDart, false, of(soldier, enemy)},
        {"shift a human", ActionType::SpaceShift, true, of(soldier, enemy)},
        {"shift a vehicle in time", ActionType::TimeShift, true, of(soldier, empty)},
        {"shift no building", ActionType::SpaceShift, false, of(soldier, damagedDepot)},
        {"type 36 never", ActionType::Unused36, false, of(soldier, enemy, false, true)},
        {"an unlisted type", ActionType::TeleportScientist, false, of(soldier, enemy)},
    };
    Check(cases);
}

// Covers fetching, delivering and handing over materials, refuelling, tending and driving. Actors
// are humans, vehicles and once a depot, since several of these rules accept more than one kind of
// carrier.
TEST_F(ActionRulesTest, RulesOfCargoFuelAndDriving) {
    auto of = [](tmapobject* a, tmapobject* t, bool requireAllied = true) {
        return [=] { return Scene{a, t, 0, 0, requireAllied}; };
    };
    tclovek* soldier = Man(HumanClass::Soldier);
    tclovek* engineer = Man(HumanClass::Engineer);
    tclovek* mechanic = Man(HumanClass::Mechanic);
    tclovek* withCans = Man(HumanClass::Engineer);
    withCans->cargoMaterial = Material::Cans;
    tclovek* withArtefact = Man(HumanClass::Engineer);
    withArtefact->cargoMaterial = Material::Artefact;
    tclovek* withOil = Man(HumanClass::Engineer);
    withOil->cargoMaterial = Material::Oil;
    tclovek* allyEngineer = Man(HumanClass::Engineer, Ally);
    tclovek* enemyEngineer = Man(HumanClass::Engineer, Foe);
    tclovek* allySoldier = Man(HumanClass::Soldier, Ally);
    // In these cases weapon 32 marks a vehicle that carries cargo: it may fetch oil, receive cans
    // and collect two artefacts at once. The vehicle named gun keeps the default weapon.
    tvehicle* bay = Car(Own, 32);
    tvehicle* allyBay = Car(Ally, 32);
    tvehicle* oilBay = Car(Own, 32);
    oilBay->cargo[Material::Oil] = 30;
    // The total is kept equal to the sum of the cargo slots, here 30 of oil and nothing else, so a
    // rule may read either one.
    oilBay->cargoTotal = 30;
    tvehicle* dryBay = Car(Own, 32);
    dryBay->cargo[Material::Cans] = 10;
    dryBay->cargoTotal = 10;
    // The flag, not an amount of fuel, makes the vehicle dry. Its 10 cans would otherwise be
    // deliverable, and the shipping depot it is refused at does serve the engineer.
    dryBay->outOfFuel = true;
    tbuilding* depot = House(BuildingKind::Depot);
    tbuilding* allyDepot = House(BuildingKind::Warehouse, Ally);
    tbuilding* enemyDepot = House(BuildingKind::Depot, Foe);
    tbuilding* newDepot = House(BuildingKind::Fort);
    newDepot->activity = actUnderConstruction;
    tbuilding* weakDepot = House(BuildingKind::Depot);
    weakDepot->lives = 250;
    tbuilding* shippingDepot = House(BuildingKind::Depot);
    // TakeFromDepot needs a depot with a transport assigned. The plain depot above serves GetCans
    // and still refuses TakeFromDepot, so the two actions have separate conditions.
    shippingDepot->transport = oilBay;
    tbuilding* lab = House(BuildingKind::Lab);
    tcrate* cans = Crate(Material::Cans);
    tcrate* oil = Crate(Material::Oil);
    tcrate* aldurite = Crate(Material::Aldurite);
    tcrate* artefact = Crate(Material::Artefact, 1);
    // Two artefacts in one crate separate the carriers: the engineer takes a crate with one and
    // leaves this one, while the cargo vehicle takes it.
    tcrate* twoArtefacts = Crate(Material::Artefact, 2);
    tvehicle* thirsty = Tank(Own, 500);
    tvehicle* full = Tank(Own, 0);
    tvehicle* stranded = Tank(Foe, 500);
    // The tank still holds 9500, so TendStranded goes by this flag. The vehicle named thirsty has
    // the same 500 missing without the flag and is refused. The side is an enemy's, which does not
    // prevent the tending.
    stranded->outOfFuel = true;
    tvehicle* wreck = Tank(Own, 0);
    wreck->lives = 250;
    // A vehicle record despite its name: one still under construction, which nobody may drive yet.
    tvehicle* building = Tank(Own, 0);
    building->activity = actUnderConstruction;
    tvehicle* gun = Car(Own);
    // The two tanks stand on either side of a third of the capacity. Here 3 x 3334 = 10002 exceeds
    // 10000 and the vehicle may refuel; for the next one 3 x 3333 = 9999 does not, and it is
    // refused at the same depot.
    tvehicle* needsFuel = Tank(Own, 3334);
    tvehicle* almostFull = Tank(Own, 3333);
    tbuilding* factory = House(BuildingKind::Factory);
    tbuilding* oilMine = House(BuildingKind::OilMine);
    tbuilding* enemyMine = House(BuildingKind::OilMine, Foe);
    tbuilding* linkedExtension = House(BuildingKind::ExtTrack);
    // An extension gives fuel through the building it belongs to. extensionOf() is assigned like a
    // field; the loose extension below has no such link and is refused.
    linkedExtension->extensionOf() = factory;
    tbuilding* looseExtension = House(BuildingKind::ExtTrack);
    tbuilding* barracks = House(BuildingKind::Barracks);
    tbuilding* unfinishedFactory = House(BuildingKind::Factory);
    unfinishedFactory->activity = actUnderConstruction;
    // A depot in the role of the actor. It may fetch a crate but not from itself, a case that
    // matters because actor and target would both pass as depots.
    tbuilding* depotActor = House(BuildingKind::Depot);
    // "Flag or not" rows pass requireAllied as false and still expect no: fetching from,
    // delivering to and giving to an enemy are barred in any case, while fuel from the enemy mine
    // is allowed once the test is off. GiveCargo tells humans from vehicles: an engineer of the
    // own side is refused, one of an ally accepted, and so is the own cargo vehicle.
    const std::vector<RuleCase> cases = {
        {"cans from an own depot", ActionType::GetCans, true, of(engineer, depot)},
        {"oil from an allied warehouse", ActionType::GetOil, true, of(bay, allyDepot)},
        {"nothing from an enemy depot, flag or not", ActionType::GetAldurite, false, of(engineer, enemyDepot, false)},
        {"nothing from a depot under construction", ActionType::GetCans, false, of(engineer, newDepot)},
        {"cans from a crate of cans", ActionType::GetCans, true, of(engineer, cans)},
        {"oil from a crate of oil", ActionType::GetOil, true, of(engineer, oil)},
        {"aldurite from a crate of aldurite", ActionType::GetAldurite, true, of(engineer, aldurite)},
        {"no cans from a crate of oil", ActionType::GetCans, false, of(engineer, oil)},
        {"no oil from the artefact", ActionType::GetOil, false, of(engineer, artefact)},
        {"any material from the artefact", ActionType::GetAnyMaterial, true, of(engineer, artefact)},
        {"a depot fetches a crate", ActionType::GetCans, true, of(depotActor, cans)},
        {"a depot does not fetch from itself", ActionType::GetCans, false, of(depotActor, depotActor)},
        {"a soldier fetches nothing", ActionType::GetAnyMaterial, false, of(soldier, depot)},
        {"no material from a lab", ActionType::GetAnyMaterial, false, of(engineer, lab)},
        {"give oil to a thirsty vehicle", ActionType::GiveOil, true, of(withOil, thirsty)},
        {"a bay gives its oil", ActionType::GiveOil, true, of(oilBay, thirsty)},
        {"no oil to a full vehicle", ActionType::GiveOil, false, of(withOil, full)},
        {"no oil without oil", ActionType::GiveOil, false, of(withCans, thirsty)},
        {"no oil to an enemy", ActionType::GiveOil, false, of(withOil, stranded)},
        {"tend a stranded vehicle", ActionType::TendStranded, true, of(mechanic, stranded)},
        {"an engineer tends none", ActionType::TendStranded, false, of(engineer, stranded)},
        {"a running vehicle needs no tending", ActionType::TendStranded, false, of(mechanic, thirsty)},
        {"drive an empty vehicle", ActionType::Drive, true, of(soldier, full)},
        {"drive no wreck", ActionType::Drive, false, of(soldier, wreck)},
        {"drive nothing under construction", ActionType::Drive, false, of(soldier, building)},
        {"drive no computer vehicle", ActionType::Drive, false, of(soldier, gun)},
        {"a vehicle drives nothing", ActionType::Drive, false, of(bay, full)},
        {"collect a crate", ActionType::CollectCrate, true, of(engineer, cans)},
        {"an engineer collects one artefact", ActionType::CollectCrate, true, of(engineer, artefact)},
        {"an engineer leaves two artefacts", ActionType::CollectCrate, false, of(engineer, twoArtefacts)},
        {"a bay collects two artefacts", ActionType::CollectCrate, true, of(bay, twoArtefacts)},
        {"a soldier collects nothing", ActionType::CollectCrate, false, of(soldier, cans)},
        {"collect no depot", ActionType::CollectCrate, false, of(engineer, depot)},
        {"deliver cans to a depot", ActionType::DeliverCargo, true, of(withCans, depot)},
        {"deliver to an allied warehouse", ActionType::DeliverCargo, true, of(withCans, allyDepot)},
        {"deliver to no enemy, flag or not", ActionType::DeliverCargo, false, of(withCans, enemyDepot, false)},
        {"deliver no artefact", ActionType::DeliverCargo, false, of(withArtefact, depot)},
        {"deliver to no weak depot", ActionType::DeliverCargo, false, of(withCans, weakDepot)},
        {"deliver to no depot under construction", ActionType::DeliverCargo, false, of(withCans, newDepot)},
        {"a dry vehicle delivers nothing", ActionType::DeliverCargo, false, of(dryBay, depot)},
        {"take from a shipping depot", ActionType::TakeFromDepot, true, of(engineer, shippingDepot)},
        {"take from no depot without transport", ActionType::TakeFromDepot, false, of(engineer, depot)},
        {"a dry vehicle takes nothing", ActionType::TakeFromDepot, false, of(dryBay, shippingDepot)},
        {"fuel from a depot at 3334 missing", ActionType::TakeFuel, true, of(needsFuel, depot)},
        {"no fuel at 3333 missing", ActionType::TakeFuel, false, of(almostFull, depot)},
        {"fuel from a factory", ActionType::TakeFuel, true, of(needsFuel, factory)},
        {"fuel from an oil mine", ActionType::TakeFuel, true, of(needsFuel, oilMine)},
        {"no fuel from an enemy mine", ActionType::TakeFuel, false, of(needsFuel, enemyMine)},
        {"enemy fuel without the ally test", ActionType::TakeFuel, true, of(needsFuel, enemyMine, false)},
        {"fuel from a linked extension", ActionType::TakeFuel, true, of(needsFuel, linkedExtension)},
        {"no fuel from a loose extension", ActionType::TakeFuel, false, of(needsFuel, looseExtension)},
        {"no fuel from barracks", ActionType::TakeFuel, false, of(needsFuel, barracks)},
        {"no fuel from an unfinished factory", ActionType::TakeFuel, false, of(needsFuel, unfinishedFactory)},
        {"fuel from a bay with oil", ActionType::TakeFuel, true, of(needsFuel, oilBay)},
        {"no fuel from a bay without oil", ActionType::TakeFuel, false, of(needsFuel, bay)},
        {"a human takes no fuel", ActionType::TakeFuel, false, of(engineer, depot)},
        {"give cans to an allied engineer", ActionType::GiveCargo, true, of(withCans, allyEngineer)},
        {"give cans to an own bay", ActionType::GiveCargo, true, of(withCans, bay)},
        {"give nothing to an own engineer", ActionType::GiveCargo, false, of(withCans, engineer)},
        {"give nothing to an enemy, flag or not", ActionType::GiveCargo, false, of(withCans, enemyEngineer, false)},
        {"give nothing to a soldier", ActionType::GiveCargo, false, of(withCans, allySoldier)},
        {"give no artefact", ActionType::GiveCargo, false, of(withArtefact, allyEngineer)},
        {"a bay gives nothing", ActionType::GiveCargo, false, of(oilBay, allyBay)},
    };
    Check(cases);
}

// Covers entering, capturing, teleports, bases, and the links between control towers and remote
// vehicles. The objects come in near twins that differ in one property, such as an occupant, the
// activity or the base number.
TEST_F(ActionRulesTest, RulesOfBuildingsTeleportsAndRemoteControl) {
    auto of = [](tmapobject* a, tmapobject* t, bool requireAllied = true) {
        return [=] { return Scene{a, t, 0, 0, requireAllied}; };
    };
    tclovek* soldier = Man(HumanClass::Soldier);
    tclovek* engineer = Man(HumanClass::Engineer);
    tclovek* apemanEngineer = Man(HumanClass::ApemanEngineer);
    tclovek* scientist = Man(HumanClass::Scientist);
    // Research is given to the actor's side before the table is checked. The click test that
    // expects HackComputer does the same, so keep the two in step when the rule for hacking
    // changes.
    Research(Own, 33);
    tclovek* arabian = Man(HumanClass::Scientist);
    arabian->nation = 2;
    tclovek* russian = Man(HumanClass::Scientist);
    russian->nation = 3;
    tclovek* allyRussian = Man(HumanClass::Scientist, Ally);
    allyRussian->nation = 3;
    tclovek* enemyRussian = Man(HumanClass::Scientist, Foe);
    enemyRussian->nation = 3;
    tbuilding* barracks = House(BuildingKind::Barracks);
    tbuilding* enemyEmpty = House(BuildingKind::Barracks, Foe);
    tbuilding* enemyHeld = House(BuildingKind::Barracks, Foe);
    // One occupant is the whole difference between enemyHeld and enemyEmpty. It turns both
    // entering and capturing from yes to no.
    Inside(HumanClass::Soldier, Foe, enemyHeld);
    tbuilding* weakBarracks = House(BuildingKind::Barracks);
    weakBarracks->lives = 250;
    tbuilding* workshop = House(BuildingKind::Workshop);
    tbuilding* factory = House(BuildingKind::Factory);
    tbuilding* newFactory = House(BuildingKind::Factory);
    newFactory->activity = actUnderConstruction;
    tbuilding* depot = House(BuildingKind::Depot);
    tbuilding* staffedLab = House(BuildingKind::Lab);
    Inside(HumanClass::Scientist, Own, staffedLab);
    tbuilding* emptyLab = House(BuildingKind::Lab);
    tbuilding* teleport = House(BuildingKind::Teleport);
    tbuilding* enemyTeleport = House(BuildingKind::Teleport, Foe);
    tbuilding* alduriteMine = House(BuildingKind::AlduriteMine, Foe);
    tvehicle* gun = Car(Own);
    tvehicle* behemoth = Car(Own);
    // Only the vehicle type differs from gun. The teleport accepts gun and refuses this one.
    behemoth->vehicleType = VehicleType::Behemoth;
    tvehicle* enemyComputer = Car(Foe);
    tvehicle* ownComputer = Car(Own);
    tbuilding* tower = TowerWithOperator();
    tbuilding* otherTower = TowerWithOperator();
    tbuilding* emptyTower = House(BuildingKind::ControlTower);
    tvehicle* freeRemote = Car(Own, 20, VehicleControl::Remote);
    tvehicle* enemyRemote = Car(Foe, 20, VehicleControl::Remote);
    tvehicle* heldRemote = Car(Own, 20, VehicleControl::Remote);
    // The tower's mechanic sits in slot 1, where the list of occupants begins. The pointer is
    // needed because unlinking compares the vehicle's operator with the people inside the acting
    // tower: tower holds this one, otherTower does not.
    tclovek* holder = As<tbuilding>(tower)->occupants[1].get();
    heldRemote->remoteOperator = holder;
    // A vehicle can hold operators as a tower does when it carries this weapon. Unlinking stays
    // with the holder: the tower may not release heldByCar although both belong to the same side.
    tvehicle* commandCar = Car(Own, ControlTowerWeapon, VehicleControl::Manual);
    tclovek* carOperator = Inside(HumanClass::Mechanic, Own, commandCar);
    carOperator->skillLevel[3] = 4;
    tvehicle* heldByCar = Car(Own, 20, VehicleControl::Remote);
    heldByCar->remoteOperator = carOperator;
    // A base whose depot stands at (10, 10); a lab of the side stands within its reach, outside it.
    const int16_t base = AddBase(Own, 100, 10);
    tbuilding* baseDepot = Stand(Building(BuildingKind::Depot, Own, 10, 10));
    baseDepot->baseNumber = base;
    // Base numbers start at 1 and the list at 0, hence the minus one. The depot knows its base by
    // number and the base points back to the depot; both are set so that a rule may start from
    // either end.
    BaseList[static_cast<size_t>(base - 1)]->depot = baseDepot;
    // The lab stands 4 columns and 2 rows from the depot and is given no base number, so it can
    // still join. The enemy lab after it is near as well, and its side is what refuses it.
    tbuilding* nearLab = Stand(Building(BuildingKind::Lab, Own, 14, 12));
    tbuilding* enemyLab = Stand(Building(BuildingKind::Lab, Foe, 14, 14));
    const int16_t enemyBase = AddBase(Foe, 100, 10);
    tbuilding* enemyBaseLab = House(BuildingKind::Lab, Foe);
    // A base number protects a lab from CaptureEmpty, even when nobody is inside. The depot and
    // the fort below belong to the same base and may still be captured.
    enemyBaseLab->baseNumber = enemyBase;
    tbuilding* enemyBaseDepot = House(BuildingKind::Depot, Foe);
    enemyBaseDepot->baseNumber = enemyBase;
    tbuilding* enemyBaseFort = House(BuildingKind::Fort, Foe);
    enemyBaseFort->baseNumber = enemyBase;
    // Some rows have the building act. A lab with a scientist may send people into the barracks
    // and an empty lab may not; a teleport picks a scientist just as the scientist picks a
    // teleport, and both directions want nation 3 and no enemy.
    const std::vector<RuleCase> cases = {
        {"a soldier enters own barracks", ActionType::EnterBuilding, true, of(soldier, barracks)},
        {"a soldier enters empty enemy barracks", ActionType::EnterBuilding, true, of(soldier, enemyEmpty)},
        {"no enter into held enemy barracks", ActionType::EnterBuilding, false, of(soldier, enemyHeld)},
        {"no enter into weak barracks", ActionType::EnterBuilding, false, of(soldier, weakBarracks)},
        {"no enter into a teleport", ActionType::EnterBuilding, false, of(soldier, teleport)},
        {"a staffed lab sends its people", ActionType::EnterBuilding, true, of(staffedLab, barracks)},
        {"an empty lab sends nobody", ActionType::EnterBuilding, false, of(emptyLab, barracks)},
        {"a vehicle enters nothing", ActionType::EnterBuilding, false, of(gun, barracks)},
        {"a russian scientist picks an own teleport", ActionType::PickTeleport, true, of(russian, teleport)},
        {"no enemy teleport, flag or not", ActionType::PickTeleport, false, of(russian, enemyTeleport, false)},
        {"another scientist picks none", ActionType::PickTeleport, false, of(scientist, teleport)},
        {"a soldier uses a teleport", ActionType::UseTeleport, true, of(soldier, enemyTeleport)},
        {"a vehicle uses a teleport", ActionType::UseTeleport, true, of(gun, teleport)},
        {"a behemoth uses none", ActionType::UseTeleport, false, of(behemoth, teleport)},
        {"no teleport in a depot", ActionType::UseTeleport, false, of(soldier, depot)},
        {"a teleport picks a russian scientist", ActionType::PickScientist, true, of(teleport, allyRussian)},
        {"no enemy scientist, flag or not", ActionType::PickScientist, false, of(teleport, enemyRussian, false)},
        {"no scientist of another nation", ActionType::PickScientist, false, of(teleport, scientist)},
        {"hack an enemy computer vehicle", ActionType::HackComputer, true, of(scientist, enemyComputer)},
        {"hack no own vehicle", ActionType::HackComputer, false, of(scientist, ownComputer)},
        {"hack no manual vehicle", ActionType::HackComputer, false, of(scientist, commandCar)},
        {"contaminate an aldurite mine", ActionType::Contaminate, true, of(arabian, alduriteMine)},
        {"contaminate no depot", ActionType::Contaminate, false, of(arabian, depot)},
        {"another scientist contaminates nothing", ActionType::Contaminate, false, of(russian, alduriteMine)},
        {"an engineer dismantles", ActionType::Dismantle, true, of(engineer, factory)},
        {"an apeman engineer dismantles nothing", ActionType::Dismantle, false, of(apemanEngineer, factory)},
        {"no dismantling a vehicle", ActionType::Dismantle, false, of(engineer, gun)},
        {"recycle in a workshop", ActionType::Recycle, true, of(gun, workshop)},
        {"recycle in a factory", ActionType::Recycle, true, of(gun, factory)},
        {"no recycling in an unfinished factory", ActionType::Recycle, false, of(gun, newFactory)},
        {"no recycling in a depot", ActionType::Recycle, false, of(gun, depot)},
        {"a human recycles nothing", ActionType::Recycle, false, of(engineer, workshop)},
        {"a tower links a free remote vehicle", ActionType::LinkVehicle, true, of(tower, freeRemote)},
        {"no link to a held one", ActionType::LinkVehicle, false, of(tower, heldRemote)},
        {"no link to an enemy's", ActionType::LinkVehicle, false, of(tower, enemyRemote)},
        {"an enemy's without the ally test", ActionType::LinkVehicle, true, of(tower, enemyRemote, false)},
        {"no link to a computer vehicle", ActionType::LinkVehicle, false, of(tower, ownComputer)},
        {"an empty tower links nothing", ActionType::LinkVehicle, false, of(emptyTower, freeRemote)},
        {"the holding tower unlinks", ActionType::UnlinkVehicle, true, of(tower, heldRemote)},
        {"a tower does not unlink the command vehicle's", ActionType::UnlinkVehicle, false, of(tower, heldByCar)},
        {"another tower unlinks nothing", ActionType::UnlinkVehicle, false, of(otherTower, heldRemote)},
        {"the command vehicle unlinks its own", ActionType::UnlinkVehicle, true, of(commandCar, heldByCar)},
        {"nothing to unlink", ActionType::UnlinkVehicle, false, of(tower, freeRemote)},
        {"a building within reach joins the base", ActionType::LinkToBase, true, of(baseDepot, nearLab)},
        {"an enemy building joins no base", ActionType::LinkToBase, false, of(baseDepot, enemyLab)},
        {"a depot is no member", ActionType::LinkToBase, false, of(baseDepot, depot)},
        {"a human links nothing to a base", ActionType::LinkToBase, false, of(engineer, nearLab)},
        {"capture an empty enemy lab without base", ActionType::CaptureEmpty, true, of(engineer, enemyLab)},
        {"no capture of a lab of a base", ActionType::CaptureEmpty, false, of(engineer, enemyBaseLab)},
        {"capture a depot of a base", ActionType::CaptureEmpty, true, of(engineer, enemyBaseDepot)},
        {"capture a fort of a base", ActionType::CaptureEmpty, true, of(engineer, enemyBaseFort)},
        {"no capture of held barracks", ActionType::CaptureEmpty, false, of(engineer, enemyHeld)},
        {"no capture of an own building", ActionType::CaptureEmpty, false, of(engineer, emptyLab)},
        {"an apeman engineer captures nothing", ActionType::CaptureEmpty, false, of(apemanEngineer, enemyLab)},
        {"a soldier captures nothing", ActionType::CaptureEmpty, false, of(soldier, enemyLab)},
    };
    Check(cases);
}

// LinkToOperator is decided before the general checks on the actor and on placement. That is why a
// missing actor and an unplaced vehicle still get a yes, provided the tower has an operator and
// the ally test allows it.
TEST_F(ActionRulesTest, TheOperatorLinkIsTheAnswerOfTheEarlyReturns) {
    tbuilding* tower = TowerWithOperator();
    tbuilding* enemyTower = TowerWithOperator(Foe);
    tbuilding* emptyTower = House(BuildingKind::ControlTower);
    tvehicle* vehicle = Car(Own, 20, VehicleControl::Remote);
    tclovek* human = Man(HumanClass::Mechanic);
    tvehicle* offMap = Car(Own, 20, VehicleControl::Remote);
    // Only the flag is cleared; the hex still names the vehicle as its occupant. The test is thus
    // about the flag and not about the map cell.
    offMap->placed = false;
    struct Case {
        const char* name;
        tmapobject* a;
        tmapobject* t;
        bool requireAllied;
        bool allowed;
    };
    const Case cases[] = {
        {"a vehicle links to a tower with a free mechanic", vehicle, tower, true, true},
        {"a human does not", human, tower, true, false},
        {"no actor", nullptr, tower, true, true},
        {"an unplaced vehicle still does", offMap, tower, true, true},
        {"no enemy tower", vehicle, enemyTower, true, false},
        {"an enemy tower without the ally test", vehicle, enemyTower, false, true},
        {"no tower without operator", vehicle, emptyTower, true, false},
        {"no target", vehicle, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CanDoActionAt takes the action type third, before the two flags, whereas CanDoAction
        // takes it last.
        EXPECT_EQ(CanDoActionAt(c.a, c.t, ActionType::LinkToOperator, false, c.requireAllied), c.allowed);
    }
    // Without an actor nothing else passes.
    EXPECT_FALSE(CanDoActionAt(nullptr, tower, ActionType::Move, false, false));
}

// Goes through the action types with targets that are not placed. The engineer must get no for
// each of them, and the vehicle must get yes for LinkToOperator alone.
TEST_F(ActionRulesTest, AnUnplacedTargetAnswersNoButForTheOperatorLink) {
    tclovek* engineer = Man(HumanClass::Engineer);
    engineer->cargoMaterial = Material::Cans;
    tbuilding* barracks = House(BuildingKind::Barracks, Foe);
    tclovek* inside = Inside(HumanClass::Soldier, Foe, barracks);
    tbuilding* tower = House(BuildingKind::ControlTower);
    Inside(HumanClass::Mechanic, Own, tower)->skillLevel[3] = 5;
    // House has placed the tower, so the flag is taken back after the mechanic went in. The tower
    // then meets the conditions for a link and lacks nothing but its place on the map.
    tower->placed = false;
    // Computer-controlled by default, yet the link to the operator is expected to pass. That
    // answer does not look at the vehicle's kind of control.
    tvehicle* vehicle = Car(Own);
    // State 4 takes objects of either relation in the table of the artefact test. With it set, a
    // refusal of UseArtefact here cannot be blamed on the state.
    SetArtefactState(Own, 4);
    for (int32_t type = 1; type <= 51; ++type) {
        SCOPED_TRACE(type);
        // allowInside is true and requireAllied false, the most permissive pair. A no under these
        // flags comes from the placement and not from one of the optional tests.
        EXPECT_FALSE(CanDoActionAt(engineer, inside, type, true, false));
        EXPECT_EQ(CanDoActionAt(vehicle, tower, type, true, false), type == ActionType::LinkToOperator);
    }
    // The same actor on itself, and the placed target, do pass.
    EXPECT_FALSE(CanDoActionAt(engineer, engineer, ActionType::Move, false, false));
    // The same flags and the same engineer as the line above. A placed building is accepted as the
    // target of a move, while the engineer as its own target is not.
    EXPECT_TRUE(CanDoActionAt(engineer, barracks, ActionType::Move, false, false));
}

// ---------------------------------------------------------------------------------------------------------------
// DefaultActionAt

TEST_F(ActionRulesTest, TheClickChoosesByTheChain) {
    Element(5, 7, 1);  // a tree
    Element(7, 7, 2);  // a rock
    Remember(FogObjectKind::Crate, 9, 7);
    Remember(FogObjectKind::Building, 11, 7, Foe, BuildingKind::Lab);
    struct Case {
        const char* name;
        std::function<Scene()> scene;
        int32_t action;
    };
    // Leaves the flags of Scene at their defaults, as the loop below does not read them;
    // DefaultActionAt gets its own constant.
    auto click = [](tmapobject* a, tmapobject* t, int32_t x = 0, int32_t y = 0) {
        return [=] { return Scene{a, t, x, y}; };
    };
    tclovek* soldier = Man(HumanClass::Soldier);
    tclovek* engineer = Man(HumanClass::Engineer);
    tclovek* woundedEngineer = Man(HumanClass::Engineer);
    // Low lives change the choice and not the permission: on the same enemy lab the healthy
    // engineer attacks, and this one moves.
    woundedEngineer->lives = 200;
    tclovek* mechanic = Man(HumanClass::Mechanic);
    tclovek* oilEngineer = Man(HumanClass::Engineer);
    oilEngineer->cargoMaterial = Material::Oil;
    tvehicle* clearer = Car(Own);
    clearer->shotKind = ClearingShotKind;
    tbuilding* emptyDepot = House(BuildingKind::Depot);
    tbuilding* staffedBarracks = House(BuildingKind::Barracks);
    Inside(HumanClass::Soldier, Own, staffedBarracks);
    tbuilding* enemyDepot = House(BuildingKind::Depot, Foe);
    const int16_t enemyBase = AddBase(Foe, 100, 10);
    tbuilding* enemyBaseLab = House(BuildingKind::Lab, Foe);
    // Belonging to a base rules out the capture, as in the building test. The click therefore
    // falls through to the attack, whereas the empty enemy depot without a base is entered.
    enemyBaseLab->baseNumber = enemyBase;
    tclovek* enemy = Man(HumanClass::Soldier, Foe);
    tclovek* hiding = Man(HumanClass::Soldier, Foe);
    hiding->activity = actHide;
    // The fixture needs both the activity and this parameter for a hiding human. The own soldier
    // below gets the same pair, so the different answers, MoveOntoHiding and Move, follow from the
    // side.
    hiding->activityParam1 = 1;
    tclovek* ownHiding = Man(HumanClass::Soldier);
    ownHiding->activity = actHide;
    ownHiding->activityParam1 = 1;
    tclovek* ally = Man(HumanClass::Soldier, Ally);
    tclovek* wild = Man(HumanClass::Baggie, 0);
    tclovek* neutral = Man(HumanClass::Soldier, Neutral);
    // One vehicle fits two actions: it lacks 500 fuel and has no driver. An engineer with oil
    // gives the oil, one without it drives, which fixes the order of the two steps in the chain.
    tvehicle* thirsty = Tank(Own, 500);
    tbuilding* barracks = House(BuildingKind::Barracks);
    tbuilding* enemyHeld = House(BuildingKind::Barracks, Foe);
    Inside(HumanClass::Soldier, Foe, enemyHeld);
    // In the own barracks and not placed. A click on this human gives Move, although the barracks
    // itself would be entered.
    tclovek* inside = Inside(HumanClass::Soldier, Own, barracks);
    tcrate* crate = Crate(Material::Cans);
    tvehicle* enemyWreck = Tank(Foe, 0);
    // Damaged, manual and without a driver. The mechanic's click repairs it although its side is
    // an enemy's, and the soldier's click is a walk, not an attack.
    enemyWreck->lives = 200;
    tvehicle* enemyComputer = Car(Foe);
    enemyComputer->lives = 200;
    Research(Own, 33);
    tclovek* hacker = Man(HumanClass::Scientist);
    // Each row pins one link of the chain, so the expected action says which rule comes first as
    // well as which rule exists. The building rows show that an actor must be able to act: an
    // empty depot answers None on open ground and on an enemy, and a staffed one answers Move.
    // Car(Own) in the tree row is made while this table is being built, so it takes its automatic
    // hex at that moment.
    const Case cases[] = {
        {"one's own selected unit", click(soldier, soldier), ActionType::None},
        {"an engineer on an empty enemy depot", click(engineer, enemyDepot), ActionType::EnterBuilding},
        {"a fighting engineer on an enemy lab of a base", click(engineer, enemyBaseLab), ActionType::Attack},
        {"a wounded engineer on it moves", click(woundedEngineer, enemyBaseLab), ActionType::Move},
        {"a clearing vehicle on a tree", click(clearer, nullptr, 5, 7), ActionType::Attack},
        {"a clearing vehicle on a rock moves", click(clearer, nullptr, 7, 7), ActionType::Move},
        {"a gun vehicle on a tree moves", click(Car(Own), nullptr, 5, 7), ActionType::Move},
        {"a hiding enemy", click(soldier, hiding), ActionType::MoveOntoHiding},
        {"a hiding friend is followed", click(soldier, ownHiding), ActionType::Move},
        {"oil before driving", click(oilEngineer, thirsty), ActionType::GiveOil},
        {"driving an empty vehicle", click(engineer, thirsty), ActionType::Drive},
        {"a remembered crate with a carrier", click(engineer, nullptr, 9, 7), ActionType::CollectCrate},
        {"a remembered crate without one", click(soldier, nullptr, 9, 7), ActionType::Move},
        {"a remembered enemy lab", click(soldier, nullptr, 11, 7), ActionType::TargetFogBuilding},
        {"an engineer captures the remembered lab", click(engineer, nullptr, 11, 7), ActionType::CaptureFogBuilding},
        {"open ground", click(soldier, nullptr, 20, 20), ActionType::Move},
        {"an empty building on open ground", click(emptyDepot, nullptr, 20, 20), ActionType::None},
        {"a staffed building on open ground", click(staffedBarracks, nullptr, 20, 20), ActionType::Move},
        {"an unplaced target", click(soldier, inside), ActionType::Move},
        {"an enemy", click(soldier, enemy), ActionType::Attack},
        {"held enemy barracks", click(soldier, enemyHeld), ActionType::Attack},
        {"an enemy for a building without weapon", click(emptyDepot, enemy), ActionType::None},
        {"a weak enemy computer vehicle is hacked", click(hacker, enemyComputer), ActionType::HackComputer},
        {"own barracks", click(soldier, barracks), ActionType::EnterBuilding},
        {"a wild creature", click(soldier, wild), ActionType::Attack},
        {"a neutral", click(soldier, neutral), ActionType::Attack},
        {"an ally is followed", click(soldier, ally), ActionType::Move},
        {"a crate is walked to", click(soldier, crate), ActionType::Move},
        {"an engineer collects the crate", click(engineer, crate), ActionType::CollectCrate},
        {"a mechanic on a damaged empty enemy vehicle", click(mechanic, enemyWreck), ActionType::RepairVehicle},
        // An empty vehicle is nobody's enemy: the soldier walks to it.
        {"a soldier on it walks", click(soldier, enemyWreck), ActionType::Move},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scene s = c.scene();
        EXPECT_EQ(DefaultActionAt(s.a, s.t, s.x, s.y, false), c.action);
    }
}

// Choosing a default action is a question, not an order. The answer here is to enter an enemy
// building, so a version that carried it out would show in the side, the lives or the engineer's
// container.
TEST_F(ActionRulesTest, TheClickLeavesTheRecordsAlone) {
    tclovek* engineer = Man(HumanClass::Engineer);
    tbuilding* enemyDepot = House(BuildingKind::Depot, Foe);
    const int32_t lives = enemyDepot->lives;
    EXPECT_EQ(DefaultActionOn(engineer, enemyDepot, false), ActionType::EnterBuilding);
    // A null actor is answered with None rather than being an error.
    EXPECT_EQ(DefaultActionOn(nullptr, enemyDepot, false), ActionType::None);
    EXPECT_EQ(enemyDepot->lives, lives);
    EXPECT_EQ(enemyDepot->side, Foe);
    EXPECT_EQ(engineer->container.get(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Remembered objects under the fog

TEST_F(ActionRulesTest, TargetHexMovesToARememberedEnemyBuilding) {
    // Five hexes in one row, so the distance to the building's own hex (10, 10) is the difference
    // in columns: 2 for (12, 10) and 4 for (14, 10). The limit tested is 3, which lets the first
    // move and leaves the second, although both hexes are marked.
    const std::vector<HexPos> wide = {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}};
    Remember(FogObjectKind::Building, 10, 10, Foe, BuildingKind::Factory, wide);
    Remember(FogObjectKind::Building, 20, 20, Ally, BuildingKind::Factory, {{20, 20}, {21, 20}});
    Remember(FogObjectKind::Crate, 5, 5);
    struct Case {
        const char* name;
        int32_t x, y, kind;
        bool answer;
        int32_t endX, endY;
    };
    // A refused query must give the coordinates back unchanged, so end equals start in each row
    // that expects false, including the hex off the map.
    const Case cases[] = {
        {"a footprint hex within 3", 12, 10, FogTargetKind::Building, true, 10, 10},
        {"the building's own hex", 10, 10, FogTargetKind::Building, true, 10, 10},
        {"a footprint hex 4 away", 14, 10, FogTargetKind::Building, false, 14, 10},
        {"an allied building", 21, 20, FogTargetKind::Building, false, 21, 20},
        {"a crate is no building", 5, 5, FogTargetKind::Building, false, 5, 5},
        {"a crate on the exact hex", 5, 5, FogTargetKind::Crate, true, 5, 5},
        {"a building is no crate", 11, 10, FogTargetKind::Crate, false, 11, 10},
        {"an unmarked hex", 3, 3, FogTargetKind::Crate, false, 3, 3},
        {"off the map", -4, 50, FogTargetKind::Crate, false, -4, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies are needed because ResolveTargetHex takes the coordinates by reference and writes
        // the found hex into them.
        int32_t x = c.x;
        int32_t y = c.y;
        EXPECT_EQ(ResolveTargetHex(x, y, c.kind, Own), c.answer);
        EXPECT_EQ(x, c.endX);
        EXPECT_EQ(y, c.endY);
    }
    // A hex no longer marked is not looked up, though an object is still listed.
    MapCell(5, 5).fogObject = 0;
    int32_t x = 5;
    int32_t y = 5;
    EXPECT_FALSE(ResolveTargetHex(x, y, FogTargetKind::Crate, Own));
}

// The list is scanned to its end and each hit replaces the hex that later entries are compared
// with. A caller may thus end up further away than the limit for one step.
TEST_F(ActionRulesTest, TheScanGoesOnWithTheMovedHex) {
    // The first building moves (12, 10) to (10, 10); the second holds (10, 10) and takes it to its own hex.
    Remember(FogObjectKind::Building, 10, 10, Foe, BuildingKind::Factory, {{10, 10}, {11, 10}, {12, 10}});
    // Traced: (12, 10) lies on the first footprint, 2 columns from (10, 10), and moves there. That
    // hex lies on this footprint, again 2 columns from (8, 10), and moves on, 4 columns in total.
    // Listed the other way round, this building would be tested with (12, 10), which it does not
    // cover, and the result would stay at (10, 10).
    Remember(FogObjectKind::Building, 8, 10, Foe, BuildingKind::Factory, {{8, 10}, {9, 10}, {10, 10}});
    int32_t x = 12;
    int32_t y = 10;
    EXPECT_TRUE(ResolveTargetHex(x, y, FogTargetKind::Building, Own));
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 10);
}

// ResolveFogBuildingHex separates finding from permitting. It moves the hex to the remembered
// building even when the building may not be captured, so a caller has to use the returned answer
// and must not read a changed hex as success.
TEST_F(ActionRulesTest, FogCaptureRefusesOwnBuildingsBreastworksAndBunkers) {
    Remember(FogObjectKind::Building, 10, 10, Foe, BuildingKind::Breastwork, {{10, 10}, {11, 10}});
    Remember(FogObjectKind::Building, 10, 14, Foe, BuildingKind::Bunker);
    Remember(FogObjectKind::Building, 10, 18, Own, BuildingKind::Lab, {{10, 18}, {11, 18}});
    Remember(FogObjectKind::Building, 20, 10, Foe, BuildingKind::Lab, {{20, 10}, {21, 10}});
    Remember(FogObjectKind::Building, 20, 14, Neutral, BuildingKind::Depot, {{20, 14}, {21, 14}});
    Remember(FogObjectKind::Crate, 20, 18);
    // There is no expected row: each footprint lies within one row, so y must come back as it went
    // in.
    struct Case {
        const char* name;
        int32_t x, y;
        bool answer;
        int32_t endX;
    };
    // The breastwork and the own lab go from column 11 to 10 and still answer false.
    // ResolveTargetHex, by contrast, leaves the hex alone for an allied building. The crate is not
    // a building, so its hex stays at 20, and the neutral depot shows that the owner need not be
    // an enemy.
    const Case cases[] = {
        {"a remembered breastwork", 11, 10, false, 10},
        {"a remembered bunker", 10, 14, false, 10},
        {"an own lab", 11, 18, false, 10},
        {"an enemy lab", 21, 10, true, 20},
        {"a neutral depot", 21, 14, true, 20},
        {"a remembered crate", 20, 18, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t x = c.x;
        int32_t y = c.y;
        EXPECT_EQ(ResolveFogBuildingHex(x, y, Own), c.answer);
        EXPECT_EQ(x, c.endX);
        EXPECT_EQ(y, c.y);
    }
}

}  // namespace
}  // namespace world
