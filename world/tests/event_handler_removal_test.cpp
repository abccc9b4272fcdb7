// A script event's handler runs at once, in the middle of the world step that raised it. A handler that removes the
// records the step works on and makes new ones (which take the freed blocks) must find the new records untouched by
// the rest of the step, and the records still there must get the rest of the step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "world/boarding.h"
#include "world/cargo_drops.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_creation.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/tests/predicate_fixture.h"
#include "world/unit_stats.h"

namespace world {
namespace {

constexpr uint8_t CargoBayWeapon = 12;
constexpr int16_t HandlerMark = 7;
constexpr uint8_t HandlerSide = 5;

class EventHandlerRemovalTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        hooks_ = &RecordHooks();
        MakeBareMap(24, 24);
    }

    static void Place(tmapobject& o) {
        o.placed = true;
        PlaceObjectOnMap(o, true);
    }
    static tclovek* Walker(int32_t x, int32_t y, int32_t side, int32_t cargo = Material::None) {
        tclovek* h = Human(cargo == Material::None ? HumanClass::Soldier : HumanClass::Engineer, side, x, y);
        h->unitSize = 1;
        h->cargoMaterial = cargo;
        h->cargoAmount = cargo == Material::None ? 0 : 10;
        RecomputeObjectStats(*h);
        Place(*h);
        return h;
    }
    static tvehicle* Car(int32_t x, int32_t y, int32_t side, int32_t artefacts = 0) {
        tvehicle* v = Vehicle(VehicleControl::Manual, side, x, y);
        v->unitSize = 1;
        v->weapon = artefacts > 0 ? CargoBayWeapon : 0;
        v->cargo[Material::Artefact] = artefacts;
        v->cargoTotal = artefacts;
        RecomputeVehicleStats(*v);
        Place(*v);
        return v;
    }

    // The handler's new record of the kind of `gone`, made after `gone` is removed, so that it takes its block.
    // Every field the step writes after its event is set to a value the step never writes.
    static tmapobject* Replace(tmapobject& gone, tmapobject& keeper) {
        const uint8_t kind = gone.kind;
        RemoveGameObject(gone, false);
        tmapobject* made = nullptr;
        if (kind == ObjectKind::Vehicle) {
            tvehicle* v = Vehicle(VehicleControl::Manual, HandlerSide, 3, 3);
            for (int16_t& mark : v->sideMark) mark = HandlerMark;
            made = v;
        } else if (kind == ObjectKind::Human) {
            tclovek* h = Human(HumanClass::Soldier, HandlerSide, 3, 3);
            h->noStop = 9;
            h->activity = 9;
            h->activityFlag = false;
            h->taskHandle = 7;
            made = h;
        } else {
            tcratecreate record;
            record.id = -1;
            record.x = 3;
            record.y = 3;
            record.amount = 1;
            record.material = Material::Cans;
            made = NewCrateObject(record);
        }
        made->transport = &keeper;
        return made;
    }
    static void ExpectUntouched(const tmapobject& made, const tmapobject& keeper) {
        EXPECT_EQ(made.transport.get(), &keeper);
        EXPECT_EQ(made.orders, nullptr);
        if (const tvehicle* v = As<tvehicle>(&made)) {
            EXPECT_EQ(v->side, HandlerSide);
            EXPECT_EQ(v->driver.get(), nullptr);
            for (int16_t mark : v->sideMark) EXPECT_EQ(mark, HandlerMark);
        } else if (const tclovek* h = As<tclovek>(&made)) {
            EXPECT_EQ(h->side, HandlerSide);
            EXPECT_EQ(h->noStop, 9);
            EXPECT_EQ(h->activity, 9);
            EXPECT_FALSE(h->activityFlag);
        } else if (const tcrate* c = As<tcrate>(&made)) {
            EXPECT_EQ(c->reservedBy(), 0u);
        }
    }

    fixtures::RecordingWorldHooks* hooks_ = nullptr;
};

TEST_F(EventHandlerRemovalTest, AHandlerThatRemovesTheStepsRecordsLeavesTheNewOnesInTheirBlocksAlone) {
    // The records of one step: the one the handler removes and the other one, which stays.
    struct Records {
        tmapobject* gone;
        tmapobject* kept;
    };
    struct Case {
        const char* name;
        int32_t event;
        std::function<Records()> make;
        std::function<void(const Records&)> run;
    };
    const Case cases[] = {
        {"capture: the vehicle", VehicleCapturedEvent,
         [] {
             tclovek* h = Walker(10, 10, 1);
             h->taskHandle = 7;
             return Records{Car(12, 10, 2), h};
         },
         [](const Records& r) { CaptureObject(*r.kept, *As<tvehicle>(r.gone)); }},
        {"capture: the capturer", VehicleCapturedEvent,
         [] {
             tclovek* h = Walker(10, 10, 1);
             h->taskHandle = 7;
             return Records{h, Car(12, 10, 2)};
         },
         [](const Records& r) { CaptureObject(*r.gone, *As<tvehicle>(r.kept)); }},
        {"boarding: the vehicle", VehicleCapturedEvent,
         [] {
             return Records{Car(11, 10, 2), Walker(10, 10, 1)};
         },
         [](const Records& r) { BoardVehicle(*As<tclovek>(r.kept), *As<tvehicle>(r.gone)); }},
        {"boarding: the human", VehicleCapturedEvent,
         [] {
             return Records{Walker(10, 10, 1), Car(11, 10, 2)};
         },
         [](const Records& r) { BoardVehicle(*As<tclovek>(r.gone), *As<tvehicle>(r.kept)); }},
        {"a human's artefact drop: the human", ArtefactUnloadedEvent,
         [] {
             return Records{Walker(10, 10, 1, Material::Artefact), Car(20, 20, 1)};
         },
         [](const Records& r) { DropCargo(r.gone); }},
        {"a vehicle's artefact drop: the vehicle", ArtefactUnloadedEvent,
         [] {
             return Records{Car(10, 10, 1, 10), Car(20, 20, 1)};
         },
         [](const Records& r) { DropCargo(r.gone); }},
        {"an artefact drop: the crate", ArtefactUnloadedEvent,
         [] {
             return Records{nullptr, Walker(10, 10, 1, Material::Artefact)};
         },
         [](const Records& r) { DropCargo(r.kept); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        MainSelectedObject = nullptr;
        MakeBareMap(24, 24);
        Records records = c.make();
        tmapobject* made = nullptr;
        const tmapobject* gone = records.gone;
        hooks_->scriptHandler = [&](int32_t event, std::span<const int32_t>) {
            ASSERT_EQ(event, c.event);
            if (records.gone == nullptr) {  // the crate just dropped, next to the carrier
                for (tmapobject* o : OffTableObjects()) {
                    if (As<tcrate>(o) != nullptr) records.gone = o;
                }
                ASSERT_NE(records.gone, nullptr);
                gone = records.gone;
            }
            made = Replace(*records.gone, *records.kept);
        };
        hooks_->ClearCalls();
        c.run(records);
        hooks_->scriptHandler = nullptr;
        ASSERT_NE(made, nullptr) << "the event was not raised";
        ASSERT_EQ(made, gone) << "the new record did not take the freed block";
        ExpectUntouched(*made, *records.kept);
        // Nothing after the event is told about the new record.
        const std::vector<std::string> calls = hooks_->Calls();
        bool afterEvent = false;
        for (const std::string& call : calls) {
            if (call.starts_with("RaiseScriptEvent(")) afterEvent = true;
            if (afterEvent && made->id != 0 && made->id != -1) {
                EXPECT_EQ(call.find("#" + std::to_string(made->id) + ")"), std::string::npos) << call;
                EXPECT_EQ(call.find("#" + std::to_string(made->id) + ","), std::string::npos) << call;
            }
        }
    }
}

TEST_F(EventHandlerRemovalTest, TheRecordThatStaysGetsTheRestOfTheStep) {
    // The capturer goes: the captured vehicle still loses its side marks and is recoloured, and no group task hears
    // of the capture.
    tclovek* h = Walker(10, 10, 1);
    h->taskHandle = 7;
    tvehicle* v = Car(12, 10, 2);
    for (int16_t& mark : v->sideMark) mark = 3;
    hooks_->scriptHandler = [&](int32_t, std::span<const int32_t>) { RemoveGameObject(*h, false); };
    hooks_->ClearCalls();
    CaptureObject(*h, *v);
    hooks_->scriptHandler = nullptr;
    for (int16_t mark : v->sideMark) EXPECT_EQ(mark, -1);
    EXPECT_EQ(v->side, 1);
    EXPECT_TRUE(hooks_->Calls(fixtures::HookGroup::Tasks).empty());
    const std::vector<std::string> drawing = hooks_->Calls(fixtures::HookGroup::Drawing);
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(drawing.back(), "recolor_vehicle_palettes(#" + std::to_string(v->id) + ")");
}

}  // namespace
}  // namespace world
