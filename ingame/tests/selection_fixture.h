// The battlefield of the selection tests, on the tiny rules with three building types added (two factory extensions
// and a breastwork), player side 1, the view 400 x 300 at the map's corner:
//   a1, a2  soldiers of side 1 (a2 right of the view), e  an engineer of side 1,
//   v  a manual vehicle of side 1 with weapon 8 and its driver d (a soldier),
//   w  a workshop with its two occupants o1, o2 (mechanics),
//   f  a factory with its two extensions x1, x2, bw a breastwork, bk a bunker, dp a depot,
//   en an enemy soldier of side 2, c  a dead character's record, t  a tiger of nature,
//   v2 a computer-controlled vehicle of side 1 with weapon 48.
// The objects are records in their slots, marked placed, with their screen points set by hand; the world hooks record
// their calls and the sound calls their plays. The selection, its counts, groups and history start empty.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "core/state_table.h"
#include "ingame/ingame_state.h"
#include "ingame/input/input_state.h"
#include "ingame/input/selection.h"
#include "ingame/screen/screen_cells.h"
#include "script/script_game_state.h"
#include "simulation/command_queue.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"

namespace ingame {

namespace tiny = fixtures::tiny;

inline constexpr int32_t TrackExtensionType = 30;
inline constexpr int32_t LaserExtensionType = 31;
inline constexpr int32_t BreastworkType = 32;

class SelectionTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeBareMap(40, 30);
        AddBuildingType(TrackExtensionType, "a_track", world::BuildingKind::ExtTrack);
        AddBuildingType(LaserExtensionType, "a_laser", world::BuildingKind::ExtLaser);
        AddBuildingType(BreastworkType, "a_breastwork", world::BuildingKind::Breastwork);
        Forget();
        world::PlayerSide = 1;
        world::CurrentTick = 100;
        world::ViewOrigin = {0, 0, 400, 300, 400, 300};
        core::SeedMachineLocalRandom(1);

        a1 = Human(1, 1, tiny::Soldier, 100, 100);
        a2 = Human(2, 1, tiny::Soldier, 500, 100);
        e = Human(3, 1, tiny::Engineer, 200, 100);
        v = Put<world::tvehicle>(4, 1, 4, 4);
        v->placed = true;
        v->control = world::VehicleControl::Manual;
        v->weapon = 8;
        v->shotKind = 1;
        v->screenX = 300, v->screenY = 200;
        d = Human(5, 1, tiny::Soldier, 300, 200);
        Seat(*d, *v);
        w = Building(6, 1, tiny::Workshop, 250, 120);
        o1 = Human(7, 1, tiny::Mechanic, 250, 120);
        o2 = Human(8, 1, tiny::Mechanic, 250, 120);
        Occupy(*w, {o1, o2});
        f = Building(9, 1, tiny::Factory, 50, 250);
        x1 = Building(10, 1, TrackExtensionType, 60, 250);
        x2 = Building(11, 1, LaserExtensionType, 70, 250);
        f->extensionSlots[1] = x1, f->extensionSlots[2] = x2;
        x1->extensionOf() = f, x2->extensionOf() = f;
        bw = Building(12, 1, BreastworkType, 120, 250);
        bk = Building(13, 1, tiny::Bunker, 140, 250);
        dp = Building(14, 1, tiny::Depot, 160, 250);
        en = Human(15, 2, tiny::Soldier, 180, 180);
        c = Put<world::tclovek>(16, 1, 5, 5);
        c->humanClass = tiny::Soldier;
        c->deadRecord = true;
        t = Human(17, 0, tiny::Tiger, 190, 190);
        v2 = Put<world::tvehicle>(18, 1, 6, 6);
        v2->placed = true;
        v2->control = world::VehicleControl::Computer;
        v2->weapon = 48;
        v2->shotKind = 1;
        v2->screenX = 320, v2->screenY = 220;
        names = {{a1, "a1"}, {a2, "a2"}, {e, "e"},   {v, "v"},   {d, "d"},   {w, "w"},
                 {o1, "o1"}, {o2, "o2"}, {f, "f"},   {x1, "x1"}, {x2, "x2"}, {bw, "bw"},
                 {bk, "bk"}, {dp, "dp"}, {en, "en"}, {c, "c"},   {t, "t"},   {v2, "v2"}};
    }
    void TearDown() override {
        Forget();
        SimulationTest::TearDown();
    }

    // The interface's own state back to its start.
    static void Forget() {
        core::ResetCells(InGameStateCells());
        SelectionHistory = {};
        GameInput = {};
        CommPanelRefreshRequested = false;
        zorl::ClearScriptGameState();
        sim::ClearCommandQueue();
        world::MainSelectedObject = nullptr;
        world::SingleSelectedObject = nullptr;
    }

    static void AddBuildingType(int32_t type, const char* ident, int32_t kind) {
        world::tdefbuilding& b = world::DefBuildings.building[static_cast<size_t>(type)];
        b = {};
        b.ident = ident;
        b.nation = 1;
        b.kind = kind;
        b.isExtension = kind >= world::BuildingKind::ExtTrack && kind <= world::BuildingKind::ExtLaser;
    }

    static world::tclovek* Human(int32_t number, int32_t side, int32_t humanClass, int32_t sx, int32_t sy) {
        world::tclovek* h = Put<world::tclovek>(number, side, number, 1);
        h->placed = true;
        h->humanClass = static_cast<uint8_t>(humanClass);
        h->screenX = sx, h->screenY = sy;
        return h;
    }
    static world::tbuilding* Building(int32_t number, int32_t side, int32_t type, int32_t sx, int32_t sy) {
        world::tbuilding* b = Put<world::tbuilding>(number, side, number, 2);
        b->placed = true;
        b->buildingType = static_cast<uint8_t>(type);
        b->screenX = sx, b->screenY = sy;
        return b;
    }
    static void Seat(world::tclovek& human, world::tvehicle& vehicle) {
        human.container = &vehicle;
        vehicle.driver = &human;
    }
    static void Occupy(world::tbuilding& building, std::initializer_list<world::tclovek*> humans) {
        for (world::tclovek* h : humans) {
            h->container = &building;
            building.occupants[++building.occupantCount] = h;
        }
    }

    // The name of an object of the fixture, "none" for nil.
    std::string Name(const world::tmapobject* object) const {
        if (object == nullptr) return "none";
        const auto found = names.find(object);
        return found != names.end() ? found->second : "#" + std::to_string(object->id);
    }
    // The names of the objects whose selected byte is set, in table order.
    std::string Selected() const {
        std::string text;
        for (const world::tmapobject& object : world::TableObjects()) {
            if (object.selected) text += (text.empty() ? "" : " ") + Name(&object);
        }
        return text;
    }
    // The sounds played since the last call, without the "Effects\" folder, joined by ", ".
    std::string Sounds() {
        std::string text;
        for (const std::string& name : sounds.Names()) {
            text += (text.empty() ? "" : ", ") + (name.starts_with("Effects\\") ? name.substr(8) : name);
        }
        sounds.plays.clear();
        return text;
    }

    world::tclovek *a1 = nullptr, *a2 = nullptr, *e = nullptr, *d = nullptr, *o1 = nullptr, *o2 = nullptr;
    world::tclovek *en = nullptr, *c = nullptr, *t = nullptr;
    world::tvehicle *v = nullptr, *v2 = nullptr;
    world::tbuilding *w = nullptr, *f = nullptr, *x1 = nullptr, *x2 = nullptr, *bw = nullptr, *bk = nullptr;
    world::tbuilding* dp = nullptr;
    std::map<const world::tmapobject*, std::string> names;
    fixtures::RecordingSoundCalls sounds;
};

// The machine-local stream's next value for range n after `draws` draws from `seed`, worked out with the
// generator's own rule (seed * 134775813 + 1, then the upper half of seed * n).
inline int32_t LocalDrawAfter(uint32_t seed, int32_t draws, int32_t n) {
    for (int32_t i = 0; i <= draws; ++i) seed = seed * 134775813u + 1u;
    return static_cast<int32_t>((uint64_t{seed} * static_cast<uint32_t>(n)) >> 32);
}

}  // namespace ingame
