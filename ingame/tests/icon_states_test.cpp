// The command icon states over acting objects set up by hand on the tiny rules: the scratch copies, the side tables
// and the input mode as the panel model would leave them, and the expected {ordinal: state, text number, value} of
// the icons each row names. Every text k of the fixture's text table reads "#k", so a reason names its number.
#include "ingame/input/icon_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "gameflow/game_state_hash.h"
#include "ingame/input/panel_model.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/side_options.h"
#include "world/side_summary.h"

namespace ingame {
namespace {

namespace tiny = fixtures::tiny;
using shell::IconStateKind;

// Building types the tiny rules lack, all of nation 1: a control tower (kind 36), an armoury, a barracks, an oil power
// plant (category 23), a half and a full laboratory, a turret and three laboratory parts.
constexpr int32_t TowerType = 40, ArmouryType = 41, BarracksType = 42, OilPowerType = 43, LabHalfType = 44;
// The type numbers index the building rules; SetUp fills the entries. The three part types go into
// a laboratory's part fields, and the artefact rows depend on the kind each of them gets there,
// such as 15 for OptoPartType.
constexpr int32_t LabFullType = 45, TurretType = 46, OptoPartType = 47, ComputerPartType = 48, WeaponPartType = 49;

// Icons the rows name.
constexpr int32_t Stop = 3, FortStop = 4, Attack = 5, AttackGround = 6, AttackPrior = 7, AttackNo = 8;
// The numbers are icon ordinals, used both to look up a state and to name the icon in a failure
// message.
constexpr int32_t ExitVehicle = 9, Free = 10, Hold = 11, StandGround = 12, SleepOn = 13, Walk = 18, Crawl = 19;
constexpr int32_t PlaceExp = 21, FireExp = 22, RecycleVehicle = 24, TameAr = 28, Move = 2, SabreOn = 48;
constexpr int32_t CarabineOn = 49, SelfDestruction = 50, CargoUnload = 51, CargoUnload2 = 52, VehTransport = 197;
constexpr int32_t LinkToCT = 211, UnLink = 212, CT_UnLink = 214, MakeInvisible = 215, Patrol = 234, Bury = 237;
constexpr int32_t Maintenance = 238;
constexpr int32_t SpaceOn = 16, TimeOn = 17, RebuildToBunker = 72, RebuildToTurret = 73, CP_Soldier = 148;
constexpr int32_t CP_Mechanic = 149, CP_AmericanSniper = 152, CP_RussianBazooker = 153, CP_ArabianMortarer = 154;
constexpr int32_t CP_Kamikaze = 155, LabWeapon = 160, LabComputer = 162, LabOpto = 165, TransportStop = 181;
constexpr int32_t UpgradeLab1 = 182, OptoResearch1 = 184, OptoResearch2 = 185, CompResearch1 = 192;
constexpr int32_t CompResearch2 = 193, DepotTransport = 198, ActionPause = 208, ActionResume = 209;
constexpr int32_t ActionCancel = 210, PlaceWeapon = 216, PlaceWeapon2 = 217, CancelPlaceWeapon = 218;
constexpr int32_t UseArtefact3 = 221, Patrol2 = 235, B_Depot = 57, B_WorkShop = 58, B_Armoury = 59, B_BasicLab = 60;
constexpr int32_t B_OilDrillingTower = 66, B_BWorks = 68, B_Bunker = 69, B_Turret = 70, FE_Radar = 170;
constexpr int32_t BuildFortification = 204;

// What an icon is expected to show: its state, the number of its reason text (0 none) and its value.
struct Expect {
    int32_t ordinal;
    // In the rows 0 is hidden, 1 normal and 2 disabled. State 2 is the one the table rows pair
    // with a reason text; leaving out text and value demands that both are 0.
    int32_t state;
    int32_t text = 0;
    int32_t value = 0;
};

// The number of a reason text of the fixture's table ("#k"); 0 for none, -1 for one it did not make.
int32_t TextNumber(const std::u16string& text) {
    if (text.empty()) return 0;
    // Anything that does not start with '#' did not come from the fixture's table. The answer -1
    // matches no expected number, so such a text fails the check.
    if (text[0] != u'#') return -1;
    int32_t n = 0;
    // Reads the digits from the left: "#437" gives 4, then 43, then 437.
    for (size_t i = 1; i < text.size(); ++i) n = n * 10 + (text[i] - u'0');
    return n;
}

class IconStatesTest : public fixtures::SimulationTest {
protected:
    // Replaces the game's texts with "#1" to "#999", so that a reason can be compared by number.
    // The icon states and shared selection are cleared before the extra types are added, and side
    // 1 becomes the player's side, which the helpers below take for granted.
    void SetUp() override {
        SimulationTest::SetUp();
        std::string texts;
        for (int32_t k = 1; k <= 999; ++k) texts += std::to_string(k) + "\t#" + std::to_string(k) + "\n";
        core::LoadTextTable(core::BuildTextTable(texts, "fixture"), "fixture");
        shell::ResetCommandIcons();
        Forget();
        world::PlayerSide = 1;
        AddType(TowerType, world::BuildingKind::ControlTower);
        AddType(ArmouryType, world::BuildingKind::Armoury);
        AddType(BarracksType, world::BuildingKind::Barracks);
        // The kinds written as plain numbers matter to the rows: 15, 12 and 10 are the part kinds
        // that the laboratory and artefact rules compare.
        AddType(OilPowerType, 26);
        AddType(LabHalfType, world::BuildingKind::LabHalf);
        AddType(LabFullType, world::BuildingKind::LabFull);
        AddType(TurretType, world::BuildingKind::Turret);
        AddType(OptoPartType, 15);
        AddType(ComputerPartType, 12);
        AddType(WeaponPartType, 10);
    }
    static void AddType(int32_t type, int32_t kind) {
        world::tdefbuilding& b = world::DefBuildings.building[static_cast<size_t>(type)];
        // Empties the entry first, so that nothing but the name, nation and kind set here can
        // influence a rule.
        b = {};
        b.ident = "a_type" + std::to_string(type);
        b.nation = 1;
        b.kind = kind;
    }
    void TearDown() override {
        // Drops the pointers to objects while the objects still exist; the base fixture takes the
        // world down last.
        Forget();
        shell::ResetCommandIcons();
        core::ResetTextTable();
        SimulationTest::TearDown();
    }
    // Clears the globals that a row may set: the acting object, the selection, hold modes, side
    // summaries, bases and factory lists. It runs before and after each test, so no row depends on
    // the one before.
    static void Forget() {
        world::IconPrototypes.current = nullptr;
        world::MainSelectedObject = nullptr;
        world::SingleSelectedObject = nullptr;
        world::SideHoldMode.Fill(0);
        world::ClearSideSummary();
        world::BaseList.clear();
        FactoryChoiceLists = {};
    }

public:
    using SimulationTest::Put;

    // The human copy acts, operational and armed.
    world::tclovek& ActingHuman(int32_t nation, int32_t humanClass) {
        // Works on the scratch copy, which is not an object of the world's table. The reference is
        // returned so that a row can go on changing the copy before the frame is run.
        world::tclovek& h = *world::IconPrototypes.human;
        h.side = 1;
        h.nation = static_cast<uint8_t>(nation);
        h.humanClass = static_cast<uint8_t>(humanClass);
        h.shotKind = 1;
        // Pointing `current` at a copy is what makes it act. One copy acts at a time, so a later
        // Acting call takes over from an earlier one.
        world::IconPrototypes.current = world::IconPrototypes.human;
        input.operational = input.armed = true;
        return h;
    }
    // The vehicle copy acts, operational, armed as its weapon is.
    world::tvehicle& ActingVehicle(int32_t weapon) {
        // The defaults describe a vehicle that shows the ordinary icons: manual control, an
        // ordinary type, operational and armed. Rows change single fields to leave that state.
        world::tvehicle& v = *world::IconPrototypes.vehicle;
        v.side = 1;
        v.nation = 1;
        v.weapon = static_cast<uint8_t>(weapon);
        v.control = world::VehicleControl::Manual;
        v.vehicleType = world::VehicleType::Combined;
        v.shotKind = 1;
        world::IconPrototypes.current = world::IconPrototypes.vehicle;
        input.operational = input.armed = true;
        return v;
    }
    // The building copy acts, operational and selected, with the panel category of its kind, as number 7.
    world::tbuilding& ActingBuilding(int32_t type, int32_t nation = 1) {
        world::tbuilding& b = *world::IconPrototypes.building;
        // Artefact bindings name a building by its number, so the rows that bind to 7 mean this
        // copy.
        b.id = 7;
        b.side = 1;
        b.nation = static_cast<uint8_t>(nation);
        b.buildingType = static_cast<uint8_t>(type);
        world::IconPrototypes.current = world::IconPrototypes.building;
        input.operational = input.buildingSelected = true;
        // The category is worked out from the building's type, so this has to follow the type
        // assignment. Frame passes it on to the update.
        wantedCategory = shell::GetObjectCategory(&b);
        return b;
    }
    static world::tbuilding* RealBuilding(int32_t side, int32_t type, int32_t nation = 1) {
        // Creates an object in the world's table, unlike the scratch copies. Rules that search the
        // world, such as the one for placing a bunker's weapon, find these.
        world::tbuilding* b = Put<world::tbuilding>(0, side, 6, 6);
        b->placed = true;
        b->nation = static_cast<uint8_t>(nation);
        b->buildingType = static_cast<uint8_t>(type);
        return b;
    }
    // The human enters the building copy (the copy holds it as an occupant; the human is inside the copy).
    static void Inside(world::tclovek& human, world::tbuilding& building) {
        human.container = &building;
        // Occupants are counted from 1: the count is raised first, so the first one lands in slot
        // 1. Both directions are linked, since a rule may start from either the human or the
        // building.
        building.occupants[++building.occupantCount] = &human;
    }
    static world::tclovek* RealHuman(int32_t side, int32_t humanClass) {
        world::tclovek* h = Put<world::tclovek>(0, side, 3, 3);
        h->placed = true;
        h->humanClass = static_cast<uint8_t>(humanClass);
        return h;
    }

    // Runs one update the way a row describes it. The category goes in as it stands and may come
    // back changed, which is why rows can check it afterwards.
    void Frame(InputMode mode, bool shift) {
        input.mode = mode;
        input.shift = shift;
        UpdateCommandIconStates(input, wantedCategory);
    }

    // Every named icon as expected; with othersHidden every other icon hidden.
    static void Check(const std::vector<Expect>& expected, bool othersHidden) {
        // Marks the ordinals the row names, so that the second loop can demand Hidden for the
        // remaining ones without repeating the first check.
        std::vector<bool> named(shell::CommandIconCount, false);
        for (const Expect& e : expected) {
            named[static_cast<size_t>(e.ordinal)] = true;
            const shell::TIconState& s = IconStateOf(e.ordinal);
            EXPECT_EQ(s.state, e.state) << "state of icon " << e.ordinal;
            EXPECT_EQ(TextNumber(s.extraText), e.text) << "text of icon " << e.ordinal;
            EXPECT_EQ(s.value, e.value) << "value of icon " << e.ordinal;
        }
        // Most rows look at a few icons of a rule and leave the others open; the full check is for
        // rows where nothing else may appear.
        if (!othersHidden) return;
        for (int32_t k = 0; k < shell::CommandIconCount; ++k) {
            if (named[static_cast<size_t>(k)]) continue;
            EXPECT_EQ(IconStateOf(k).state, IconStateKind::Hidden) << "icon " << k;
        }
    }

    IconRuleInput input;
    // Kept by the fixture between frames, so a test with several frames feeds each the category
    // the last one left.
    uint8_t wantedCategory = 0;
};

void Research(int32_t technology, int32_t side = 1) {
    // Sets the researched flag alone and leaves `enabled` as it was, so a row can change the two
    // separately.
    world::SideTechState[technology][side].researched = 1;
}

// ---------------------------------------------------------------------------------------------------------------
// The table: one frame each

struct Row {
    const char* name;
    // Runs inside the test, after SetUp. The world may be touched only here, because the rows
    // themselves are built before a fixture exists.
    std::function<void(IconStatesTest&)> setUp;
    InputMode mode;
    bool shift;
    std::vector<Expect> expected;
    bool othersHidden = false;
    // A category of 0 is a real expectation, so -1 stands for not checking it.
    int32_t category = -1;  // the wanted panel category after the frame; -1 unchecked
};
// GoogleTest finds this function by its argument type and prints the row's name instead of the raw
// bytes of the structure.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

// A vehicle with weapon 31 and a mechanic as driver, whose links hold `held` vehicles.
void TowerVehicle(IconStatesTest& t, int32_t held) {
    world::tvehicle& v = t.ActingVehicle(world::ControlTowerWeapon);
    world::tclovek* driver = IconStatesTest::RealHuman(1, tiny::Mechanic);
    // Skill level 2 in this slot gives the mechanic two links. With `held` at 0, 1 and 2 the rows
    // cover no link used, one used and none left.
    driver->skillLevel[3] = 2;
    driver->remoteCount = static_cast<uint8_t>(held);
    // The driver and the vehicle point at each other, as they would with a human really sitting in
    // it.
    driver->container = &v;
    v.driver = driver;
}

// A remote vehicle of the player's side that the info panel shows while nothing acts.
world::tvehicle* DescribedRemoteVehicle(IconStatesTest& t) {
    world::tvehicle* v = IconStatesTest::Put<world::tvehicle>(0, 1, 5, 5);
    v->placed = true;
    v->control = world::VehicleControl::Remote;
    v->weapon = tiny::Rifle;
    // The vehicle is only described by the info panel: `current` stays null, so the icons must
    // come from the rules for a described object.
    t.input.infoSubject = v;
    return v;
}
// A control tower of the player's side with a mechanic inside holding `held` of its two links; held -1: nobody
// inside.
void Tower(int32_t held) {
    world::tbuilding* b = IconStatesTest::Put<world::tbuilding>(0, 1, 8, 8);
    b->placed = true;
    b->buildingType = TowerType;
    // The tower itself stays in the world. This lets a row tell a tower without an operator (text
    // 468) from no tower at all (text 467).
    if (held < 0) return;
    world::tclovek* m = IconStatesTest::RealHuman(1, tiny::Mechanic);
    m->skillLevel[3] = 2;
    m->remoteCount = static_cast<uint8_t>(held);
    m->container = b;
    b->occupants[++b->occupantCount] = m;
}

// The hold-mode toggles of an operational vehicle: H the player's side's option, the vehicle's free flag, the side's
// selected-holding flag.
Row HoldToggles(const char* name, bool holdMode, bool free, bool selectionHeld, std::vector<Expect> expected) {
    // With the side's hold mode off, StandGround is shown; with it on, Free and Hold take its
    // place. The value 1 marks the toggle in force, and the side's selected-holding flag adds it
    // to Hold even when the vehicle is free. The lambda captures by value because it runs long
    // after this function has returned.
    return {name,
            [=](IconStatesTest& t) {
                t.ActingVehicle(tiny::Rifle).unitMode = free;
                world::SideHoldMode[1] = holdMode ? 1 : 0;
                world::SideSummary[1].selectionHeld = selectionHeld;
            },
            InputMode::Normal, false, std::move(expected)};
}

// A human with a crawl flag and activity.
Row Crawling(const char* name, bool crawl, uint32_t activity, int32_t walkValue, int32_t crawlValue) {
    return {name,
            [=](IconStatesTest& t) {
                // The crawl flag gives Crawl the value 1 and Walk 0. In activity 16 the flag does
                // not count: the human shows as walking although it is still set.
                world::tclovek& h = t.ActingHuman(1, tiny::Soldier);
                h.crawl = crawl;
                h.activity = activity;
            },
            InputMode::Normal,
            false,
            {{Walk, 1, 0, walkValue}, {Crawl, 1, 0, crawlValue}}};
}

// An enemy soldier selected alone with the target mark for the player's side.
Row TargetMark(const char* name, int16_t mark, int32_t priorValue, int32_t noValue) {
    return {name,
            [=](IconStatesTest&) {
                world::tclovek* en = IconStatesTest::RealHuman(2, tiny::Soldier);
                // Marks are kept per side, and index 1 is the player's. Mark 0 gives AttackPrior
                // the value 1, mark -2 gives it to AttackNo, and mark -1 gives it to neither,
                // while both icons stay usable.
                en->sideMark[1] = mark;
                world::SingleSelectedObject = en;
            },
            InputMode::Normal,
            false,
            {{AttackPrior, 1, 0, priorValue}, {AttackNo, 1, 0, noValue}},
            true,
            1};
}

// A human of side 1 with a queue of two moves (the first repeating when `loop`) acts as its copy.
void HumanWithOrders(IconStatesTest& t, bool orders, bool loop) {
    world::tclovek* real = IconStatesTest::RealHuman(1, tiny::Soldier);
    if (orders) {
        world::AddOrder(*real, false)->letter = 'M';
        world::AddOrder(*real, false)->letter = 'M';
        // The repeat flag sits on the first order of the queue, and that is where the Patrol value
        // comes from.
        real->orders->repeat = loop;
    }
    // The orders belong to the real soldier. The acting copy has no queue of its own and leads to
    // them through this shared number.
    t.ActingHuman(1, tiny::Soldier).id = real->id;
}

std::vector<Row> Rows() {
    using M = InputMode;
    return {
        {"NothingSelected", [](IconStatesTest&) {}, M::Normal, false, {}, true, 0},
        {"NotOperationalVehicleKeepsOnlyItsCargoIcons",
         [](IconStatesTest& t) {
             world::tvehicle& v = t.ActingVehicle(tiny::CargoBay);
             // The amount is the same as in the next row. Being not operational moves the
             // unloading from CargoUnload to CargoUnload2.
             v.cargoTotal = 10;
             t.input.operational = false;
         },
         M::Normal,
         false,
         {{CargoUnload, 0}, {CargoUnload2, 1}, {Stop, 1}},
         true},
        {"OperationalCargoVehicle",
         [](IconStatesTest& t) { t.ActingVehicle(tiny::CargoBay).cargoTotal = 10; },
         M::Normal,
         false,
         {{CargoUnload, 1}, {CargoUnload2, 0}, {VehTransport, 1}, {Attack, 0}, {Move, 1}, {Stop, 1}}},
        {"EmptyCargoVehicle",
         [](IconStatesTest& t) { t.ActingVehicle(tiny::CargoBay); },
         M::Normal,
         false,
         {{CargoUnload, 0}, {CargoUnload2, 0}}},
        {"BehemothHasNoHoldToggles",
         [](IconStatesTest& t) {
             t.ActingVehicle(tiny::Rifle).vehicleType = world::VehicleType::Behemoth;
             // Hold mode is on, so an ordinary vehicle would show Free and Hold here. Their
             // absence is owed to the vehicle type.
             world::SideHoldMode[1] = 1;
         },
         M::Normal,
         false,
         {{StandGround, 0}, {Free, 0}, {Hold, 0}, {Attack, 1}, {RecycleVehicle, 0}}},
        HoldToggles("HoldModeOffHeld", false, false, false, {{StandGround, 1, 0, 1}, {Free, 0}, {Hold, 0, 0, 1}}),
        HoldToggles("HoldModeOffFree", false, true, false, {{StandGround, 1}, {Free, 0, 0, 1}, {Hold, 0}}),
        HoldToggles("HoldModeOnHeld", true, false, false, {{StandGround, 0, 0, 1}, {Free, 1}, {Hold, 1, 0, 1}}),
        HoldToggles("HoldModeOnFree", true, true, false, {{StandGround, 0}, {Free, 1, 0, 1}, {Hold, 1}}),
        HoldToggles("HoldModeOnFreeSideHolding", true, true, true,
                    {{StandGround, 0}, {Free, 1, 0, 1}, {Hold, 1, 0, 1}}),
        {"RecycleNeedsAWorkshop",
         [](IconStatesTest& t) {
             t.ActingVehicle(tiny::Rifle);
             // A flag in the side's summary is enough for recycling; no workshop has to stand in
             // the world.
             world::SideSummary[1].hasWorkshop = true;
         },
         M::Normal,
         false,
         {{RecycleVehicle, 1}}},
        {"MaintenanceByAMechanicDriver",
         [](IconStatesTest& t) { TowerVehicle(t, 0); },
         M::Normal,
         false,
         {{Maintenance, 1}, {CT_UnLink, 0}, {213, 1}}},
        {"MaintenanceHiddenWhileUnlinkIsUsable",
         [](IconStatesTest& t) { TowerVehicle(t, 1); },
         M::Normal,
         false,
         {{Maintenance, 0}, {CT_UnLink, 1}, {213, 1}}},
        {"AllLinksInUseLinkDisabled",
         [](IconStatesTest& t) { TowerVehicle(t, 2); },
         M::Normal,
         false,
         {{Maintenance, 0}, {CT_UnLink, 1}, {213, 2, 469}}},
        {"LinkToCTWithoutTowers",
         [](IconStatesTest& t) { DescribedRemoteVehicle(t); },
         M::Normal,
         false,
         {{LinkToCT, 2, 467}, {UnLink, 0}},
         true,
         9},
        {"LinkToCTWithoutOperator",
         [](IconStatesTest& t) {
             DescribedRemoteVehicle(t);
             // A tower with nobody inside gives the reason 468, which differs from having no
             // tower.
             Tower(-1);
         },
         M::Normal,
         false,
         {{LinkToCT, 2, 468}},
         true,
         9},
        {"LinkToCTAllLinksInUse",
         [](IconStatesTest& t) {
             DescribedRemoteVehicle(t);
             // The operator's two links are both taken, so the icon stays disabled, this time with
             // text 469.
             Tower(2);
         },
         M::Normal,
         false,
         {{LinkToCT, 2, 469}},
         true,
         9},
        {"LinkToCTWithAFreeLink",
         [](IconStatesTest& t) {
             DescribedRemoteVehicle(t);
             // The first tower is full and the second has one of two links free. The icon is
             // usable, so the search has to go on past a tower that cannot help.
             Tower(2);
             Tower(1);
         },
         M::Normal,
         false,
         {{LinkToCT, 1}},
         true,
         9},
        {"LinkedDescribedVehicleOffersUnlink",
         [](IconStatesTest& t) {
             world::tvehicle* v = DescribedRemoteVehicle(t);
             // A vehicle that already has an operator offers to undo the link instead of making
             // one.
             v->remoteOperator = IconStatesTest::RealHuman(1, tiny::Mechanic);
         },
         M::Normal,
         false,
         {{UnLink, 1}, {LinkToCT, 0}},
         true,
         9},
        {"DescribedCargoVehicleWhileAwaitingTarget",
         [](IconStatesTest& t) {
             world::tvehicle* v = DescribedRemoteVehicle(t);
             v->weapon = tiny::CargoBay;
             v->cargoTotal = 5;
             // Nation 2 together with technology 43 is the setting for SelfDestruction. The mode
             // is AwaitingTarget, so the row also shows that a described vehicle keeps its
             // unloading and this icon while a target is awaited.
             v->nation = 2;
             Research(43);
         },
         M::AwaitingTarget,
         false,
         {{Stop, 1}, {FortStop, 1}, {CargoUnload2, 1}, {SelfDestruction, 1}},
         true,
         9},
        {"ExitADrivenVehicle",
         [](IconStatesTest& t) {
             t.ActingVehicle(tiny::Rifle).driver = IconStatesTest::RealHuman(1, tiny::Soldier);
             // The category is set by hand because ActingVehicle does not derive one. The next row
             // has the same category but no driver, and the exit icon goes.
             t.wantedCategory = 9;
         },
         M::Normal,
         false,
         {{ExitVehicle, 1}}},
        {"NoExitFromADriverlessVehicle",
         [](IconStatesTest& t) {
             t.ActingVehicle(tiny::Rifle);
             t.wantedCategory = 9;
         },
         M::Normal,
         false,
         {{ExitVehicle, 0}}},
        {"ExitADescribedVehicle",
         [](IconStatesTest& t) {
             world::tvehicle* v = DescribedRemoteVehicle(t);
             // The helper makes a remote vehicle; one with a driver has to be under manual
             // control.
             v->control = world::VehicleControl::Manual;
             v->driver = IconStatesTest::RealHuman(1, tiny::Soldier);
         },
         M::Normal,
         false,
         {{ExitVehicle, 1}},
         true,
         9},
        Crawling("Standing", false, 0, 1, 0),
        Crawling("Crawling", true, 0, 0, 1),
        Crawling("CrawlFlagInActivity16", true, 16, 1, 0),
        {"ChargeToPlace",
         [](IconStatesTest& t) {
             t.ActingHuman(2, tiny::Soldier);
             Research(18);
         },
         M::Normal,
         false,
         {{PlaceExp, 1}, {FireExp, 0}}},
        {"ChargeToFire",
         [](IconStatesTest& t) {
             // A charge marker other than 0 means a charge has been placed, so the icon for
             // placing gives way to the one for firing.
             t.ActingHuman(2, tiny::Soldier).chargeMarker = 3;
             Research(18);
         },
         M::Normal,
         false,
         {{PlaceExp, 0}, {FireExp, 1}}},
        {"ChargeTechnologyOnlyEnabled",
         [](IconStatesTest& t) {
             t.ActingHuman(2, tiny::Soldier);
             // The technology may be researched but has not been: the icon is shown disabled with
             // reason 170 and not hidden.
             world::SideTechState[18][1].enabled = 1;
         },
         M::Normal,
         false,
         {{PlaceExp, 2, 170}, {FireExp, 0}}},
        {"InvisibleWithoutOptoLab",
         [](IconStatesTest& t) {
             t.ActingHuman(1, tiny::Soldier);
             // The technology alone leaves the icon disabled with text 437. The next row adds the
             // side's laboratory flag, and that makes it usable.
             Research(16);
         },
         M::Normal,
         false,
         {{MakeInvisible, 2, 437}}},
        {"InvisibleWithOptoLab",
         [](IconStatesTest& t) {
             t.ActingHuman(1, tiny::Soldier);
             Research(16);
             world::SideSummary[1].labOpto = true;
         },
         M::Normal,
         false,
         {{MakeInvisible, 1}}},
        {"DesertWarriorWithSabre",
         [](IconStatesTest& t) { t.ActingHuman(3, world::HumanClass::DesertWarrior).selectedAttack = 1; },
         M::Normal,
         false,
         {{TameAr, 1}, {SabreOn, 0}, {CarabineOn, 1}}},
        {"DesertWarriorWithCarabine",
         [](IconStatesTest& t) { t.ActingHuman(3, world::HumanClass::DesertWarrior).selectedAttack = 2; },
         M::Normal,
         false,
         {{TameAr, 1}, {SabreOn, 1}, {CarabineOn, 0}}},
        {"SoldierKeepsTheDefaults",
         [](IconStatesTest& t) { t.ActingHuman(3, tiny::Soldier); },
         M::Normal,
         false,
         {{TameAr, 1}, {SabreOn, 1}, {CarabineOn, 1}, {SleepOn, 0}, {Attack, 1}, {AttackGround, 0}}},
        {"PatrolWithShiftAndALoop",
         [](IconStatesTest& t) { HumanWithOrders(t, true, true); },
         M::Normal,
         true,
         {{Patrol, 1, 0, 1}, {Stop, 0}}},
        {"PatrolWithShiftWithoutALoop",
         [](IconStatesTest& t) { HumanWithOrders(t, true, false); },
         M::Normal,
         true,
         {{Patrol, 1, 0, 0}, {Stop, 0}}},
        {"NoPatrolWithoutShift",
         [](IconStatesTest& t) { HumanWithOrders(t, true, true); },
         M::Normal,
         false,
         {{Patrol, 0, 0, 1}, {Stop, 1}}},
        {"NoPatrolWithoutOrders",
         [](IconStatesTest& t) { HumanWithOrders(t, false, false); },
         M::Normal,
         true,
         {{Patrol, 0}, {Stop, 1}}},
        TargetMark("TargetMarkZero", 0, 1, 0),
        TargetMark("TargetMarkMinusOne", -1, 0, 0),
        TargetMark("TargetMarkMinusTwo", -2, 0, 1),
        {"NoTargetMarksForAFriend",
         [](IconStatesTest&) {
             world::tclovek* friendly = IconStatesTest::RealHuman(2, tiny::Soldier);
             // The soldier is still of another side, so it is the attitude and not the side number
             // that takes the target marks away.
             world::SideAttitudes[1][2] = world::Attitude::Friend;
             world::SingleSelectedObject = friendly;
         },
         M::Normal,
         false,
         {},
         true,
         0},
        {"NoTargetMarksWhileSomethingActs",
         [](IconStatesTest& t) {
             t.ActingHuman(1, tiny::Soldier);
             // An enemy is selected exactly as in the target mark rows, but the acting human keeps
             // those icons hidden.
             world::SingleSelectedObject = IconStatesTest::RealHuman(2, tiny::Soldier);
         },
         M::Normal,
         false,
         {{AttackPrior, 0}, {AttackNo, 0}}},
        {"BuryACorpse",
         [](IconStatesTest&) {
             world::tclovek* corpse = IconStatesTest::RealHuman(1, tiny::Soldier);
             // The dead flag turns an object of the player's own side into one that can be buried.
             // The row after next selects a living one and gets nothing.
             corpse->deadRecord = true;
             world::SingleSelectedObject = corpse;
         },
         M::Normal,
         false,
         {{Bury, 1}, {AttackPrior, 0}},
         true},
        {"NoBuryForTheLiving",
         [](IconStatesTest&) { world::SingleSelectedObject = IconStatesTest::RealHuman(1, tiny::Soldier); },
         M::Normal,
         false,
         {},
         true},
    };
}

// ---- Buildings and builders

// Two bases of side 1 when `two`, else one.
void Bases(bool two) {
    // A depot offers transport only when its side has a second base to send to, hence the choice
    // between one and two. Forget empties the list again.
    for (int32_t k = 0; k < (two ? 2 : 1); ++k) {
        world::BaseList.push_back(std::make_unique<world::BaseRecord>());
        world::BaseList.back()->side = 1;
    }
}
Row Depot(const char* name, bool transporting, bool twoBases, std::vector<Expect> expected) {
    return {name,
            [=](IconStatesTest& t) {
                world::tbuilding& b = t.ActingBuilding(tiny::Depot);
                // A transport partner is what marks the depot as busy; the stop icon then replaces
                // the transport icon.
                if (transporting) b.transport = IconStatesTest::RealBuilding(1, tiny::Depot);
                Bases(twoBases);
            },
            InputMode::Normal, false, std::move(expected)};
}
Row Works(const char* name, int32_t type, uint32_t activity, bool selected, std::vector<Expect> expected) {
    return {name,
            [=](IconStatesTest& t) {
                // The rows use activity 26 for a laboratory at work and 30 for a paused building,
                // while the oil plant counts as working with activity 0. The plant offers Pause
                // even when it is not selected; the laboratory offers nothing then, and Cancel
                // only appears for the laboratory.
                t.ActingBuilding(type).activity = activity;
                t.input.buildingSelected = selected;
            },
            InputMode::Normal, false, std::move(expected)};
}
// A bunker carrying `weapon` whose weapons list has `chosen` as its current entry (0: no list).
Row Bunker(const char* name, int32_t weapon, int32_t chosen, uint32_t activity, bool workshop,
           std::vector<Expect> expected) {
    return {name,
            [=](IconStatesTest& t) {
                world::tbuilding& b = t.ActingBuilding(tiny::Bunker);
                b.turretWeapon = static_cast<uint8_t>(weapon);
                b.activity = activity;
                // The current choice counts from 1, so 2 is the second entry, the one holding
                // `chosen`. If that equals the weapon already mounted, PlaceWeapon2 is disabled
                // with text 440; a different one makes it usable.
                if (chosen != 0)
                    FactoryChoiceLists.lists[ChoiceList::Weapons] = {{{u"a", tiny::Rifle}, {u"b", chosen}}, 2};
                // Needs a real workshop in the world, unlike recycling, which goes by the side's
                // summary. Without one PlaceWeapon is disabled with text 439.
                if (workshop) IconStatesTest::RealBuilding(1, tiny::Workshop);
            },
            InputMode::Normal, false, std::move(expected)};
}
// An armoury, the main selection, with its occupants.
Row Armoury(const char* name, std::function<void()> research, std::vector<std::pair<int32_t, int32_t>> occupants,
            std::vector<Expect> expected) {
    return {name,
            [=](IconStatesTest& t) {
                world::tbuilding& b = t.ActingBuilding(ArmouryType);
                // The acting building is the scratch copy, while the main selection is a real
                // object of the same type. The occupants are placed in the copy.
                world::MainSelectedObject = IconStatesTest::RealBuilding(1, ArmouryType);
                for (const auto& [humanClass, nation] : occupants) {
                    world::tclovek* h = IconStatesTest::RealHuman(1, humanClass);
                    h->nation = static_cast<uint8_t>(nation);
                    h->selected = true;
                    // The marker is given to each occupant, so whether FireExp appears depends on
                    // their class: a soldier gets it, a mechanic does not and is offered soldier
                    // training instead.
                    h->chargeMarker = 2;
                    IconStatesTest::Inside(*h, b);
                }
                research();
            },
            InputMode::Normal, false, std::move(expected)};
}
// A barracks, the main selection, with one selected occupant of the class in the activity.
Row BarracksOccupant(const char* name, int32_t humanClass, uint32_t activity, std::vector<Expect> expected) {
    return {name,
            [=](IconStatesTest& t) {
                world::tbuilding& b = t.ActingBuilding(BarracksType);
                world::MainSelectedObject = IconStatesTest::RealBuilding(1, BarracksType);
                world::tclovek* h = IconStatesTest::RealHuman(1, humanClass);
                h->selected = true;
                // Activity 22 is a change of class under way. The training icons then disappear
                // even though the mechanic is still selected and inside.
                h->activity = activity;
                IconStatesTest::Inside(*h, b);
            },
            InputMode::Normal, false, std::move(expected)};
}
// A laboratory of the type, nation and parts.
Row Lab(
    const char* name, int32_t type, int32_t nation, int32_t partA, int32_t partB, std::vector<Expect> expected,
    std::function<void()> more = [] {}) {
    return {name,
            [=](IconStatesTest& t) {
                world::tbuilding& b = t.ActingBuilding(type, nation);
                b.labPartA = static_cast<uint8_t>(partA);
                b.labPartB = static_cast<uint8_t>(partB);
                // Runs after the laboratory is complete, so a row can add a restriction without
                // repeating the set-up.
                more();
            },
            InputMode::Normal, false, std::move(expected)};
}
// Artefact entry 3 of the player's side with the use kind and binding, over a laboratory.
Row Artefact(const char* name, int32_t type, int32_t partA, int16_t use, int16_t binding, Expect expected) {
    return {name,
            [=](IconStatesTest& t) {
                t.ActingBuilding(type).labPartA = static_cast<uint8_t>(partA);
                // The binding is read in three ways. A positive one is a building's number, here
                // 7. Zero fits a laboratory. A negative one names a part kind, so -15 matches
                // OptoPartType (kind 15) but not ComputerPartType (kind 12), and a basic
                // laboratory does not match even with the part. Use kind 2 gives a usable icon, 1
                // a disabled one with text 465, and 0 none.
                world::ArtifactUse[1][3] = {use, binding};
            },
            InputMode::Normal,
            false,
            {expected}};
}
// An engineer of the nation as the acting human.
Row Engineer(const char* name, int32_t nation, std::function<void()> tables, std::vector<Expect> expected) {
    return {name,
            [=](IconStatesTest& t) {
                t.ActingHuman(nation, tiny::Engineer);
                // The callback runs after the engineer is set, and its changes concern side 1, the
                // side ActingHuman gives him.
                tables();
            },
            InputMode::Normal, false, std::move(expected)};
}
void Forbid(int32_t buildingKind) {
    // The second index is the side, so the ban holds for the player's side and leaves the others
    // alone.
    world::RestrictTable[buildingKind][1] = 0;
}

std::vector<Row> BuildingRows() {
    using M = InputMode;
    const auto none = [] {};
    return {
        {"UnderConstruction",
         [](IconStatesTest& t) {
             t.ActingBuilding(tiny::Factory).activity = 18;
             // The building is selected and real as well, so nothing but its unfinished state can
             // be hiding the icons.
             t.input.operational = false;
             world::MainSelectedObject = IconStatesTest::RealBuilding(1, tiny::Factory);
         },
         M::Normal,
         false,
         {},
         true},
        Depot("DepotOneBase", false, false, {{DepotTransport, 0}, {TransportStop, 0}}),
        Depot("DepotTwoBases", false, true, {{DepotTransport, 1}, {TransportStop, 0}}),
        Depot("DepotTransporting", true, true, {{DepotTransport, 0}, {TransportStop, 1}}),
        Works("OilPlantWorking", OilPowerType, 0, false, {{ActionPause, 1}, {ActionResume, 0}, {ActionCancel, 0}}),
        Works("OilPlantSelected", OilPowerType, 0, true, {{ActionPause, 1}, {ActionResume, 0}, {ActionCancel, 0}}),
        Works("OilPlantPaused", OilPowerType, 30, true, {{ActionPause, 0}, {ActionResume, 1}, {ActionCancel, 0}}),
        Works("LabResearching", tiny::Lab, 26, true, {{ActionPause, 1}, {ActionResume, 0}, {ActionCancel, 1}}),
        Works("LabPaused", tiny::Lab, 30, true, {{ActionPause, 0}, {ActionResume, 1}, {ActionCancel, 1}}),
        Works("LabResearchingNotSelected", tiny::Lab, 26, false,
              {{ActionPause, 0}, {ActionResume, 0}, {ActionCancel, 0}}),
        // Every technology starts enabled for every side: these rows take technology 32 away first.
        {"RebuildWithoutABase",
         [](IconStatesTest& t) {
             t.ActingBuilding(tiny::Depot);
             // Together with the two rows below this separates the conditions. Without a base both
             // icons are disabled with text 459, even with the technology off. With a base the
             // turret icon follows the technology: hidden when it is off, disabled with text 138
             // when it is enabled but not researched.
             world::SideTechState[32][1].enabled = 0;
         },
         M::Normal,
         false,
         {{RebuildToTurret, 2, 459}, {RebuildToBunker, 2, 459}}},
        {"RebuildWithABase",
         [](IconStatesTest& t) {
             t.ActingBuilding(tiny::Depot).baseNumber = 1;
             world::SideTechState[32][1].enabled = 0;
         },
         M::Normal,
         false,
         {{RebuildToTurret, 0}, {RebuildToBunker, 1}}},
        {"RebuildWithABaseAndTheTechnologyEnabled",
         [](IconStatesTest& t) { t.ActingBuilding(tiny::Depot).baseNumber = 1; },
         M::Normal,
         false,
         {{RebuildToTurret, 2, 138}}},
        {"RebuildToTurretNotPermitted",
         [](IconStatesTest& t) {
             t.ActingBuilding(tiny::Depot);
             // No base is set, which would otherwise show both icons disabled with text 459. The
             // ban comes first and hides them.
             Forbid(world::BuildingKind::Turret);
             Forbid(world::BuildingKind::Bunker);
         },
         M::Normal,
         false,
         {{RebuildToTurret, 0}, {RebuildToBunker, 0}}},
        Bunker("BunkerWithItsChosenWeapon", tiny::Gun, tiny::Gun, 0, false,
               {{PlaceWeapon2, 2, 440}, {PlaceWeapon, 0}, {FortStop, 1}, {CancelPlaceWeapon, 0}}),
        Bunker("BunkerWithAnotherChosenWeapon", tiny::Gun, tiny::CargoBay, 0, false, {{PlaceWeapon2, 1}}),
        Bunker("BunkerWithoutWeaponOrWorkshop", 0, 0, 0, false, {{PlaceWeapon, 2, 439}, {FortStop, 0}}),
        Bunker("BunkerWithoutWeaponWithWorkshop", 0, 0, 0, true, {{PlaceWeapon, 1}}),
        Bunker("BunkerPlacingItsWeapon", 0, 0, 37, true, {{PlaceWeapon, 0}, {CancelPlaceWeapon, 1}}),
        Armoury("ArmouryChargesWhileASoldierCanBeTrained", [] { Research(18); }, {{tiny::Mechanic, 2}},
                {{CP_Soldier, 1}, {FireExp, 0}}),
        Armoury("ArmouryChargesOfASoldier", [] { Research(18); }, {{tiny::Soldier, 2}},
                {{CP_Soldier, 0}, {FireExp, 1}, {Stop, 1}, {FortStop, 1}, {Attack, 1}}),
        Armoury("ArmourySleepAndTimeShift",
                [] {
                    // The sniper would offer SleepOn, but technology 28 brings TimeOn and takes
                    // SleepOn away. The following row leaves 28 out and gets SleepOn back.
                    Research(13);
                    Research(28);
                },
                {{world::HumanClass::Sniper, 1}, {world::HumanClass::Bazooker, 1}},
                {{SleepOn, 0}, {TimeOn, 1}, {SpaceOn, 0}}),
        Armoury("ArmourySleepWithoutTimeShift", [] { Research(13); }, {{world::HumanClass::Sniper, 1}},
                {{SleepOn, 1}, {TimeOn, 0}}),
        {"ClasslessHumanInsideABarracks",
         [](IconStatesTest& t) {
             world::tbuilding& b = t.ActingBuilding(BarracksType);
             world::tclovek* real = IconStatesTest::RealHuman(1, 0);
             world::MainSelectedObject = real;
             // The copy is filled by hand because ActingHuman would make the human act; here the
             // barracks must stay the acting building, with the human as its occupant.
             world::tclovek& copy = *world::IconPrototypes.human;
             copy.side = 1;
             IconStatesTest::Inside(copy, b);
         },
         M::Normal,
         false,
         {{CP_Soldier, 1},
          {CP_AmericanSniper, 1},
          {CP_RussianBazooker, 1},
          {CP_ArabianMortarer, 1},
          {CP_Kamikaze, 0},
          {CP_Mechanic, 0}}},
        BarracksOccupant("BarracksSelectedMechanic", tiny::Mechanic, 0, {{CP_Soldier, 1}, {CP_Kamikaze, 0}}),
        BarracksOccupant("BarracksMechanicChangingClass", tiny::Mechanic, 22, {{CP_Soldier, 0}}),
        Lab("BasicLabUpgrade", tiny::Lab, 1, OptoPartType, ComputerPartType,
            {{UpgradeLab1, 1},
             {OptoResearch1, 1},
             {OptoResearch2, 0},
             {CompResearch1, 0},
             {CompResearch2, 1},
             {LabComputer, 1}}),
        Lab("BasicLabHalfNotPermitted", tiny::Lab, 1, 0, 0, {{UpgradeLab1, 0}},
            [] { Forbid(world::BuildingKind::LabHalf); }),
        Lab("HalfLabWithComputerPart", LabHalfType, 1, ComputerPartType, 0,
            {{LabComputer, 0}, {LabOpto, 1}, {LabWeapon, 1}, {UpgradeLab1, 0}}),
        Lab("HalfLabNationThree", LabHalfType, 3, OptoPartType, 0, {{LabComputer, 1}, {LabOpto, 0}}),
        Lab("HalfLabNationTwo", LabHalfType, 2, OptoPartType, 0, {{LabComputer, 0}, {LabOpto, 0}}),
        Lab("HalfLabComputerNotPermitted", LabHalfType, 1, OptoPartType, 0, {{LabComputer, 0}}, [] { Forbid(12); }),
        Artefact("ArtefactBoundToTheBuilding", tiny::Factory, 0, 2, 7, {UseArtefact3, 1}),
        Artefact("ArtefactNotUsableYet", tiny::Factory, 0, 1, 7, {UseArtefact3, 2, 465}),
        Artefact("ArtefactOfAnotherBuilding", tiny::Factory, 0, 2, 8, {UseArtefact3, 0}),
        Artefact("ArtefactUnused", tiny::Factory, 0, 0, 7, {UseArtefact3, 0}),
        Artefact("ArtefactOfAnyLab", tiny::Lab, 0, 2, 0, {UseArtefact3, 1}),
        Artefact("ArtefactOfTheOptoPart", LabHalfType, OptoPartType, 2, -15, {UseArtefact3, 1}),
        Artefact("ArtefactOfTheOptoPartOtherPart", LabHalfType, ComputerPartType, 2, -15, {UseArtefact3, 0}),
        Artefact("ArtefactOfAPartOnABasicLab", tiny::Lab, OptoPartType, 2, -15, {UseArtefact3, 0}),
        {"FactoryPatrolWithALoop",
         [](IconStatesTest& t) {
             world::tbuilding* real = IconStatesTest::RealBuilding(1, tiny::Factory);
             world::AddOrder(*real, false)->letter = 'j';
             real->orders->repeat = true;
             // As with the soldier, the queue hangs on the real factory and the acting copy
             // reaches it through the number.
             t.ActingBuilding(tiny::Factory).id = real->id;
         },
         M::Normal,
         true,
         {{Patrol2, 1, 0, 1}, {Stop, 0}}},
        {"FactoryWithoutOrdersNoPatrol",
         [](IconStatesTest& t) { t.ActingBuilding(tiny::Factory); },
         M::Normal,
         true,
         {{Patrol2, 0}}},
        Engineer("AmericanEngineer", 1, none,
                 {{B_Depot, 1},
                  {B_WorkShop, 1},
                  {B_Armoury, 1},
                  {B_BasicLab, 1},
                  {B_OilDrillingTower, 1},
                  {B_Bunker, 1},
                  {B_BWorks, 1},
                  {B_Turret, 2, 138},
                  {FE_Radar, 2, 158},
                  {BuildFortification, 1}}),
        Engineer("TurretNotEnabled", 1, [] { world::SideTechState[32][1].enabled = 0; }, {{B_Turret, 0}}),
        Engineer("TurretResearched", 3, [] { Research(32); }, {{B_Turret, 1}}),
        Engineer("TurretNotForNationTwo", 2, [] { Research(32); }, {{B_Turret, 0}}),
        Engineer("TurretNotPermitted", 1,
                 [] {
                     Research(32);
                     // The research is done, so without the ban the icon would be usable. A ban
                     // outweighs it.
                     Forbid(world::BuildingKind::Turret);
                 },
                 {{B_Turret, 0}}),
        Engineer("RadarByTechnology15", 1, [] { Research(15); }, {{FE_Radar, 1}}),
        Engineer("RadarOnlyFifteenEnabled", 2,
                 [] {
                     // Either of technologies 6 and 15 being enabled keeps the radar icon visible,
                     // disabled with text 158 until one is researched. With both off, in the next
                     // row, it is hidden.
                     world::SideTechState[6][1].enabled = 0;
                     world::SideTechState[15][1].enabled = 1;
                 },
                 {{FE_Radar, 2, 158}}),
        Engineer("RadarNeitherEnabled", 1,
                 [] {
                     world::SideTechState[6][1].enabled = 0;
                     world::SideTechState[15][1].enabled = 0;
                 },
                 {{FE_Radar, 0}}),
        Engineer("RadarNotForNationThree", 3, [] { Research(6); }, {{FE_Radar, 0}}),
        Engineer("RadarOfNationTwoByTheRadio", 2,
                 [] {
                     Research(6);
                     // The ban on kind 20 has no effect on nation 2, which still gets the radar
                     // through technology 6.
                     Forbid(20);
                 },
                 {{FE_Radar, 1}}),
        Engineer("FortificationOnlyDisabled", 1,
                 [] {
                     Forbid(world::BuildingKind::Bunker);
                     Forbid(world::BuildingKind::Breastwork);
                     // The turret is not usable yet, only disabled, and that is enough to keep the
                     // group icon BuildFortification visible. The next row turns the technology
                     // off as well, and with nothing left to show the group icon goes too.
                     world::SideTechState[32][1].enabled = 1;
                 },
                 {{B_Turret, 2, 138}, {BuildFortification, 1}}),
        Engineer("FortificationNothing", 1,
                 [] {
                     Forbid(world::BuildingKind::Bunker);
                     Forbid(world::BuildingKind::Breastwork);
                     world::SideTechState[32][1].enabled = 0;
                 },
                 {{BuildFortification, 0}}),
    };
}

// Adds the row parameter to the ordinary fixture, so table rows and the hand-written tests below
// share the same helpers.
class IconStateTable : public IconStatesTest, public testing::WithParamInterface<Row> {};

TEST_P(IconStateTable, Frame) {
    const Row& row = GetParam();
    // The set-up has to come first: it may change the mode-independent input and the category that
    // Frame passes on.
    row.setUp(*this);
    Frame(row.mode, row.shift);
    Check(row.expected, row.othersHidden);
    if (row.category >= 0) {
        EXPECT_EQ(wantedCategory, row.category);
    }
}

// The rows are built while the tests are being registered, before SetUp runs. Their names become
// part of the test names, so within one list they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, IconStateTable, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
// A second instantiation of the same test; its own prefix keeps these names apart from those of
// the first list.
INSTANTIATE_TEST_SUITE_P(Buildings, IconStateTable, testing::ValuesIn(BuildingRows()),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST_F(IconStatesTest, CraneVehicleBuildsAsAHumanOfItsNation) {
    Research(32);
    // These changes make the build icons differ from one another: some researched, one enabled,
    // one forbidden. If they were alike, equal lists would prove little.
    Research(6);
    world::SideTechState[38][1].enabled = 1;
    Forbid(world::BuildingKind::Armoury);
    // Copies the states out as pairs, because the next frame overwrites them. With the ordinal in
    // each pair a mismatch shows which icon differs.
    const auto buildIcons = [] {
        std::vector<std::pair<int32_t, int32_t>> states;
        for (int32_t k : {57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69, 70,
                          166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 202, 204, 205})
            states.emplace_back(k, IconStateOf(k).state);
        return states;
    };
    for (int32_t nation : {1, 2, 3}) {
        ActingHuman(nation, tiny::Engineer);
        Frame(InputMode::Normal, false);
        const auto engineer = buildIcons();
        // The helper sets nation 1, so the nation is overwritten afterwards. With the construction
        // weapon the vehicle must give the same list as the engineer before it.
        ActingVehicle(world::ConstructionWeapon).nation = static_cast<uint8_t>(nation);
        Frame(InputMode::Normal, false);
        EXPECT_EQ(buildIcons(), engineer) << "nation " << nation;
        ActingVehicle(tiny::Rifle).nation = static_cast<uint8_t>(nation);
        Frame(InputMode::Normal, false);
        // The armoury is forbidden, yet its icon is Normal for a vehicle with another weapon.
        EXPECT_EQ(IconStateOf(B_Armoury).state, IconStateKind::Normal) << "the default, not the build rule";
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Frames in sequence

TEST_F(IconStatesTest, AwaitingTargetKeepsTextsAndValues) {
    ActingHuman(1, tiny::Soldier).crawl = true;
    Research(16);
    Frame(InputMode::Normal, false);
    Check({{MakeInvisible, 2, 437}, {Crawl, 1, 0, 1}, {Walk, 1}, {Stop, 1}}, false);
    // Waiting changes the states and leaves the rest: MakeInvisible is hidden but keeps text 437,
    // and Crawl is hidden but keeps the value 1. Only the two stop icons stay visible.
    Frame(InputMode::AwaitingTarget, false);
    Check({{MakeInvisible, 0, 437}, {Crawl, 0, 0, 1}, {Walk, 0}, {Stop, 1}, {FortStop, 1}}, true);
}

TEST_F(IconStatesTest, FormationKeepsTheLastFrameButTheLastStep) {
    ActingHuman(1, tiny::Soldier).crawl = true;
    Frame(InputMode::Normal, false);
    Check({{Crawl, 1, 0, 1}, {Stop, 1}, {Bury, 0}}, false);
    // The human stops acting and a corpse is selected alone: only the burial follows.
    world::IconPrototypes.current = nullptr;
    world::tclovek* corpse = RealHuman(1, tiny::Soldier);
    corpse->deadRecord = true;
    world::SingleSelectedObject = corpse;
    Frame(InputMode::Formation, false);
    Check({{Crawl, 1, 0, 1}, {Stop, 1}, {Move, 1}, {Bury, 1}}, false);
    // Back in Normal mode the held states are dropped, which shows that the frame before had kept
    // them and not worked them out anew.
    Frame(InputMode::Normal, false);
    Check({{Bury, 1}}, true);
}

TEST_F(IconStatesTest, FramesLeaveTheGameStateAlone) {
    // A tower vehicle acting with Shift and a human's queue, a described remote vehicle and an enemy selected alone.
    TowerVehicle(*this, 1);
    HumanWithOrders(*this, true, true);
    DescribedRemoteVehicle(*this);
    Tower(1);
    world::SingleSelectedObject = RealHuman(2, tiny::Soldier);
    // Taken once the whole scene stands, so that later differences can come only from the updates.
    const uint64_t hash = flow::GameStateHash();
    for (InputMode mode : {InputMode::Normal, InputMode::AwaitingTarget, InputMode::Formation}) {
        Frame(mode, true);
        // Each mode runs twice, first with the human copy acting and then with nothing acting, so
        // that the rules for the described vehicle and the single selection are reached too. The
        // copy is put back for the next mode.
        world::IconPrototypes.current = nullptr;
        Frame(mode, true);
        world::IconPrototypes.current = world::IconPrototypes.human;
    }
    EXPECT_EQ(flow::GameStateHash(), hash);
}

// ---------------------------------------------------------------------------------------------------------------
// The research icons

struct ResearchCase {
    const char* name;
    // Fills the table of predicted technology flags that the function under test is given. The
    // side's real technology state is not used for this.
    std::function<void(IconTechTable&)> setUp;
    int32_t technology;
    int32_t nation;
    int32_t state;
    int32_t text;
};

TEST_F(IconStatesTest, ResearchIconStates) {
    // Technology 10 needs 6 (whose research icon's second text is 158) and 8 (128); technology 24 needs 6 and 12.
    // Every technology below is listed for nations 1 and 2, and nation 1 is present on side 1.
    const auto define = [](int32_t t, std::array<uint8_t, 2> requires_) {
        // Overwrites the whole entry, so that no requirement from the tiny rules remains. The
        // nation list counts from 0: its first two elements are nations 1 and 2.
        world::tdeftech& rules = world::DefTechnologies[static_cast<size_t>(t)];
        rules = {};
        rules.availableToNation = {true, true, false};
        rules.required = requires_;
    };
    for (int32_t t : {6, 8, 12, 48, 49, 50}) define(t, {0, 0});
    // The order of the requirements counts: the first one missing supplies the reason. With
    // neither researched the text is 158, from technology 6; once 6 is done it is 128, from
    // technology 8.
    define(10, {6, 8});
    define(24, {6, 12});
    world::tdeftech& nationThree = world::DefTechnologies[30];
    nationThree = {};
    nationThree.availableToNation = {false, false, true};
    const auto enable = [](IconTechTable& p, std::initializer_list<int32_t> ts) {
        for (int32_t t : ts) p[t].enabled = true;
    };
    const auto research = [](IconTechTable& p, std::initializer_list<int32_t> ts) {
        // Sets both flags, since a researched technology is expected to be enabled as well.
        for (int32_t t : ts) p[t].enabled = p[t].researched = true;
    };
    // Technologies 48, 49 and 50 are levels of one line. A researched level disappears once the
    // next is enabled and is otherwise shown with state 3, as the top level is.
    const std::vector<ResearchCase> cases = {
        {"LowerLevelResearchedNextEnabled",
         [&](IconTechTable& p) {
             research(p, {48});
             enable(p, {49});
         },
         48, 1, 0, 0},
        {"LowerLevelResearchedNextNotEnabled", [&](IconTechTable& p) { research(p, {48}); }, 48, 1, 3, 0},
        {"TopLevelResearched",
         [&](IconTechTable& p) {
             research(p, {48, 49, 50});
         },
         50, 1, 3, 0},
        {"ResearchedNotListed", [&](IconTechTable& p) { research(p, {8}); }, 8, 3, 0, 0},
        {"NotEnabled", [](IconTechTable&) {}, 8, 1, 0, 0},
        {"Enabled", [&](IconTechTable& p) { enable(p, {8}); }, 8, 1, 1, 0},
        {"FirstRequirementMissing", [&](IconTechTable& p) { enable(p, {10}); }, 10, 1, 2, 158},
        {"SecondRequirementMissing",
         [&](IconTechTable& p) {
             enable(p, {10});
             research(p, {6});
         },
         10, 1, 2, 128},
        {"RequirementsResearched",
         [&](IconTechTable& p) {
             enable(p, {10});
             research(p, {6, 8});
         },
         10, 1, 1, 0},
        {"ArtefactNotAllowed",
         [&](IconTechTable& p) {
             enable(p, {24});
             // The requirements are met, so what remains is the missing permission for the
             // artefact research, text 464. The next case lacks technology 12 and reports 164
             // instead: requirements are looked at before the permission.
             research(p, {6, 12});
         },
         24, 1, 2, 464},
        {"ArtefactSecondRequirementMissing",
         [&](IconTechTable& p) {
             enable(p, {24});
             research(p, {6});
         },
         24, 1, 2, 164},
        {"NoPresentNationMayUseIt", [&](IconTechTable& p) { enable(p, {30}); }, 30, 3, 0, 0},
    };
    // Nation 3 is left absent on purpose. Technology 30 belongs to that nation alone, so it stays
    // hidden although it is enabled.
    world::SideSummary[1].nationPresent[1] = true;
    for (const ResearchCase& c : cases) {
        // A new table for each case, so that flags set by one do not carry over to the next.
        IconTechTable predicted;
        c.setUp(predicted);
        const shell::TIconState s = ResearchIconState(c.technology, 1, c.nation, predicted);
        EXPECT_EQ(s.state, c.state) << c.name;
        EXPECT_EQ(TextNumber(s.extraText), c.text) << c.name;
    }
    // The artefact research once the script allows it for the player's side, whatever the side asked for.
    IconTechTable predicted;
    enable(predicted, {24});
    research(predicted, {6, 12});
    // Permission for side 2 must not help side 1: the icon is still disabled. Setting the entry of
    // side 1 then makes it usable and clears the reason text.
    world::ArtifactResearch[2] = 1;
    EXPECT_EQ(ResearchIconState(24, 1, 1, predicted).state, IconStateKind::Disabled);
    world::ArtifactResearch[1] = 1;
    const shell::TIconState allowed = ResearchIconState(24, 1, 1, predicted);
    EXPECT_EQ(allowed.state, IconStateKind::Normal);
    EXPECT_TRUE(allowed.extraText.empty());
    // Nation 3 becomes present: technology 30 is no longer blocked.
    world::SideSummary[1].nationPresent[3] = true;
    IconTechTable three;
    enable(three, {30});
    EXPECT_EQ(ResearchIconState(30, 1, 3, three).state, IconStateKind::Normal);
}

// ---------------------------------------------------------------------------------------------------------------
// The sub-panel questions

TEST_F(IconStatesTest, SubPanelCountsItsIconsStates) {
    // LabBasicResearch (206) opens the basic research icons (0, 75..81, 97, 126..128); IconGroupCancel (0) does not
    // count. Move (2) opens no sub-panel.
    struct Case {
        int32_t ordinal;
        uint8_t state;
        bool shows;
        bool offers;
    };
    // Normal and Disabled icons count for both questions, while a Marked one is shown but not
    // offered. Icon 85 belongs to another panel and does not count, whatever its state.
    const std::vector<Case> cases = {
        {0, IconStateKind::Normal, false, false}, {75, IconStateKind::Hidden, false, false},
        {75, IconStateKind::Normal, true, true},  {128, IconStateKind::Disabled, true, true},
        {97, IconStateKind::Marked, true, false}, {85, IconStateKind::Normal, false, false},
    };
    for (const Case& c : cases) {
        // Starts each case from the reset states, so that the one icon set next decides the
        // answer.
        shell::ResetCommandIcons();
        IconStateOf(c.ordinal).state = c.state;
        EXPECT_EQ(SubPanelShowsIcon(206), c.shows) << c.ordinal;
        EXPECT_EQ(SubPanelOffersIcon(206), c.offers) << c.ordinal;
    }
    // With each icon set to Normal the answer for Move can be false only because it opens no
    // sub-panel.
    for (int32_t k = 0; k < shell::CommandIconCount; ++k) IconStateOf(k).state = IconStateKind::Normal;
    EXPECT_FALSE(SubPanelShowsIcon(Move));
    EXPECT_FALSE(SubPanelOffersIcon(Move));
}

}  // namespace
}  // namespace ingame
