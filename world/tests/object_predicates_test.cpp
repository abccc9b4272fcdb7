// The object predicates the movement and placement code asks.
#include "world/object_predicates.h"

#include <gtest/gtest.h>

#include "tests/fixtures/world_state.h"

namespace world {
namespace {

using ObjectPredicatesTest = fixtures::WorldTest;

TEST_F(ObjectPredicatesTest, BehemothClearerAndTimeLapser) {
    tvehicle* behemoth = Put<tvehicle>(0, 1, 0, 0);
    behemoth->vehicleType = VehicleType::Behemoth;
    tvehicle* mastodont = Put<tvehicle>(0, 1, 0, 0);
    mastodont->vehicleType = VehicleType::Mastodont;
    tvehicle* clearer = Put<tvehicle>(0, 1, 0, 0);
    clearer->shotKind = 12;
    clearer->weapon = 49;
    tvehicle* shooter = Put<tvehicle>(0, 1, 0, 0);
    shooter->shotKind = 11;
    shooter->weapon = 10;
    tbuilding* turret = Put<tbuilding>(0, 1, 0, 0);
    turret->turretWeapon = 49;
    turret->shotKind = 12;
    tbuilding* plain = Put<tbuilding>(0, 1, 0, 0);
    plain->turretWeapon = 10;
    tclovek* human = Put<tclovek>(0, 1, 0, 0);
    human->shotKind = 12;
    human->kind = ObjectKind::Vehicle;  // the record's own kind decides, not the field
    struct Case {
        const char* what;
        const tmapobject* object;
        bool behemoth, clearer, lapser;
    };
    const Case cases[] = {
        {"Behemoth", behemoth, true, false, false},
        {"mastodont", mastodont, false, false, false},
        {"clearer with a time lapser", clearer, false, true, true},
        {"other weapon", shooter, false, false, false},
        {"turret with a time lapser", turret, false, false, true},
        {"turret without", plain, false, false, false},
        {"human", human, false, false, false},
        {"nil", nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBehemoth(c.object), c.behemoth) << c.what;
        EXPECT_EQ(IsEnvironmentClearer(c.object), c.clearer) << c.what;
        EXPECT_EQ(HasTimeLapser(c.object), c.lapser) << c.what;
    }
}

}  // namespace
}  // namespace world
