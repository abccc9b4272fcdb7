// The VEHICLES section: what each entry keyword resets, the value words, the swapped trample values, the chassis
// masks, and the rule that decides whether four parts make a vehicle.
#include "world/rules_vehicles.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/fixtures/rules_text.h"

namespace world {
namespace {

using fixtures::RulesTest;

// Checks the vehicle part tables in the global DefVehicles from two sides. The VehicleRuleTest
// cases write parts straight into the tables and ask CanConstructVehicle for a verdict and a
// reason number. The other tests load rules text through the fixture and compare the records, the
// highest number seen for each kind of part, and the error messages. Records survive from one
// entry or load to the next except for the fields a keyword resets, so many texts define a number
// twice to tell reset fields from kept ones.
std::string Vehicles(const std::string& inside) {
    return fixtures::RulesText("VEHICLES", inside);
}

// Chassis 1 American, 2 Arabian, 3 Russian, all of weight 5. Engines and controls 1 and 2 take weights 3..7, 3 only
// 6..9 and 4 only 1..4; weapon 1 (American) takes 3..7, 2 only 6..9, 3 only 1..4; weapon 4 is Arabian, 5 Russian,
// 31 Arabian.
class VehicleRuleTest : public RulesTest {
protected:
    // The parts are written directly, without rules text, so the rule is tested apart from the
    // parser. The base set-up runs first, so nothing it does can overwrite them.
    void SetUp() override {
        RulesTest::SetUp();
        for (uint8_t n = 1; n <= 3; ++n) {
            DefVehicles.chassis[n].nation = n;
            DefVehicles.chassis[n].weight = 5;
        }
        // The parameter is auto because engines, controls and weapons are separate types that
        // share only the names of the two bounds.
        auto weights = [](auto& part, int32_t lo, int32_t hi) {
            part.minWeight = lo;
            part.maxWeight = hi;
        };
        for (size_t n : {1, 2}) {
            weights(DefVehicles.engine[n], 3, 7);
            weights(DefVehicles.control[n], 3, 7);
        }
        // With every chassis at weight 5, a range of 6..9 fails on its lower bound and 1..4 on its
        // upper one, so each part can trigger exactly one of the two weight reasons.
        weights(DefVehicles.engine[3], 6, 9);
        weights(DefVehicles.engine[4], 1, 4);
        weights(DefVehicles.control[3], 6, 9);
        weights(DefVehicles.control[4], 1, 4);
        weights(DefVehicles.control[5], 3, 7);
        // Weapon 200 and control 5 are the last numbers their tables accept; one case below builds
        // a vehicle from both to show that the upper ends are included.
        const std::pair<size_t, uint8_t> weapons[] = {{1, 1}, {4, 2}, {5, 3}, {31, 2}, {200, 1}};
        for (auto [n, nation] : weapons) {
            weights(DefVehicles.weapon[n], 3, 7);
            DefVehicles.weapon[n].nation = nation;
        }
        weights(DefVehicles.weapon[2], 6, 9);
        weights(DefVehicles.weapon[3], 1, 4);
    }
};

TEST_F(VehicleRuleTest, ReasonsComeInTheirOrder) {
    struct Case {
        int32_t chassis, engine, control, weapon;
        bool fits;
        int32_t reason;
    };
    // Reason 471 goes with a vehicle that fits. Weight reasons come in pairs, lower bound then
    // upper: 473 and 474 for the engine, 475 and 476 for the control, 477 and 478 for the weapon.
    // The pairing reasons follow: 479 for an Arabian chassis with control 2 and weapon 31, 480 for
    // a Russian chassis with control 2, 481 for a Russian chassis with engine 2, and 482 when
    // weapon and chassis differ in nation. Rows with two faults fix which test comes first.
    const Case cases[] = {
        {1, 1, 1, 1, true, 471},
        {1, 1, 5, 200, true, 471},
        {1, 1, 1, 0, false, 0},
        {0, -1, 1, 1, false, 0},  // a part 0 comes before the engine test
        {1, -1, 1, 1, false, 472},
        {-1, -1, 9, 999, false, 472},  // the engine test comes before the table bounds
        {1, 3, 1, 1, false, 473},
        {1, 4, 1, 1, false, 474},
        {1, 3, 3, 1, false, 473},  // the engine's bounds before the control's
        {1, 1, 3, 1, false, 475},
        {1, 1, 4, 1, false, 476},
        {1, 1, 4, 3, false, 476},
        {1, 1, 1, 2, false, 477},
        {1, 1, 1, 3, false, 478},
        // No weapon: no weapon bounds and no weapon nation.
        {2, 1, 1, -1, true, 471},
        {1, 1, 1, -7, true, 471},
        {2, 1, 2, 31, false, 479},
        {2, 1, 1, 31, true, 471},
        {1, 1, 2, 31, false, 482},  // only an Arabian chassis is refused 479
        {3, 2, 2, 5, false, 480},   // the control test comes before the engine test
        {3, 2, 1, 5, false, 481},
        {3, 1, 1, 5, true, 471},
        {3, 1, 2, -1, false, 480},
        {1, 1, 1, 4, false, 482},
        {2, 1, 1, 1, false, 482},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a call that returned without setting the reason would fail the
        // comparison below.
        int32_t reason = -1;
        EXPECT_EQ(CanConstructVehicle(c.chassis, c.engine, c.control, c.weapon, reason), c.fits)
            << c.chassis << " " << c.engine << " " << c.control << " " << c.weapon;
        EXPECT_EQ(reason, c.reason) << c.chassis << " " << c.engine << " " << c.control << " " << c.weapon;
    }
}

TEST_F(VehicleRuleTest, NumbersNoTableHoldsAreRefusedWithoutAReason) {
    // Each row has one bad number, mostly one past the end of its table. A negative control is
    // refused, whereas a negative weapon means no weapon. Chassis -1 gives reason 0 here because
    // the engine is valid; with engine -1 the answer would be 472.
    const std::array<int32_t, 4> cases[] = {
        {101, 1, 1, 1}, {-1, 1, 1, 1}, {1, 6, 1, 1}, {1, 1, 6, 1}, {1, 1, -2, 1}, {1, 1, 1, 201}, {INT32_MIN, 1, 1, 1},
    };
    for (const auto& c : cases) {
        int32_t reason = -1;
        EXPECT_FALSE(CanConstructVehicle(c[0], c[1], c[2], c[3], reason)) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_EQ(reason, 0) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
}

TEST_F(RulesTest, ChassisValuesAndWhatAChassisTypeResets) {
    // The first CHASSIS_TYPE 4 fills the record and the bare one at the end resets part of it. The
    // entry for 2 in between shows that a lower number does not bring ChassisCount down from 4.
    Load(Vehicles(
        "VEHICLES_LABEL Vehicle SPEED_LABEL Speed\n"
        "CHASSIS CHASSIS_LABEL Chassis\n"
        "CHASSIS_TYPE 4 NAME Heavy SYMBOL hv NATION Russian MOVEMENT_TYPE Behemoth VEHICLE_TYPE Mastodont\n"
        "UNIT_SIZE 7 WHEELS 3 1 2 250 TRAMPLE Big 1 2 3 4 RIDER_SYMBOL rd WEIGHT 9 CANS 30 OIL 20 ALDURIUM 10\n"
        "TIME 500 SOUND_NAME roar SOUND_TYPE 257 SPEED 14 DEFEND 600 PROTECTION 3 PRODUCED_IN 3 TECHNOLOGY 36\n"
        "ANIM_ENGINE 1 2 3 4 5 6 ANIM_CONTROL 11 12 13 14 15 16 17 18 19 20 SEL_XY 4 -40\n"
        "CHASSIS_TYPE 2 NAME Light\n"
        "CHASSIS_TYPE 4\n"
        "END_OF_CHASSIS"));
    EXPECT_EQ(DefVehicles.vehiclesLabel, "Vehicle");
    EXPECT_EQ(DefVehicles.speedLabel, "Speed");
    EXPECT_EQ(DefVehicles.chassisLabel, "Chassis");
    EXPECT_EQ(ChassisCount, 4);
    const tdefchassis& c = DefVehicles.chassis[4];
    // Reset by the second CHASSIS_TYPE 4:
    EXPECT_EQ(c.name, "");
    EXPECT_EQ(c.symbol, "");
    // An unset chassis nation is 255, unlike a weapon's, which is 0.
    EXPECT_EQ(c.nation, 255);
    EXPECT_EQ(c.movementType, 0);
    // Only the wheel count is reset. The three wheel numbers stay in the array, so a nonzero entry
    // there does not show that the chassis has that wheel.
    EXPECT_EQ(c.wheelCount, 0);
    EXPECT_EQ(c.trampleType, 0);
    EXPECT_EQ(c.riderSymbol, "");
    EXPECT_EQ(c.vehicleType, 1);
    EXPECT_EQ(c.unitSize, 0);
    EXPECT_EQ(c.weight, 0);
    // The costs were 30, 20 and 10, so one sum is enough to show that none of them was kept.
    EXPECT_EQ(c.cansCost + c.oilCost + c.aldurCost, 0);
    EXPECT_EQ(c.soundName, "none");
    EXPECT_EQ(c.soundType, 0);
    EXPECT_EQ(c.producedIn, -1);
    EXPECT_EQ(c.technology, 0);
    // Kept:
    EXPECT_EQ(c.wheels[0], 1);
    EXPECT_EQ(c.wheels[2], 250);
    // TRAMPLE stores its second and third numbers in each other's place: 1 2 3 4 becomes 1, 3, 2,
    // 4.
    EXPECT_EQ(c.trampleValues, (std::array<int32_t, 4>{1, 3, 2, 4}));
    EXPECT_EQ(c.buildTime, 500);
    EXPECT_EQ(c.speed, 14);
    EXPECT_EQ(c.defence, 600);
    EXPECT_EQ(c.protection, 3);
    // Both animation lists are cut in half and joined by row. Row 0 takes the first three engine
    // numbers and the first five control numbers, row 1 takes the remaining three and five.
    EXPECT_EQ(c.partAnim[0], (std::array<int32_t, 8>{1, 2, 3, 11, 12, 13, 14, 15}));
    EXPECT_EQ(c.partAnim[1], (std::array<int32_t, 8>{4, 5, 6, 16, 17, 18, 19, 20}));
    EXPECT_EQ(c.selX, 4);
    EXPECT_EQ(c.selY, -40);
}

TEST_F(RulesTest, ChassisValueWordsAsRead) {
    // No second CHASSIS_TYPE follows here, so the fields which the previous test sees reset can be
    // checked as read. SOUND_TYPE keeps only the low byte: 257 - 256 = 1.
    Load(
        Vehicles("CHASSIS CHASSIS_TYPE 3 NATION Arabian MOVEMENT_TYPE Behemoth VEHICLE_TYPE Mastodont UNIT_SIZE 7\n"
                 "WHEELS 2 7 8 TRAMPLE Big 1 2 3 4 SOUND_TYPE 257 WEIGHT 9 END_OF_CHASSIS"));
    const tdefchassis& c = DefVehicles.chassis[3];
    EXPECT_EQ(c.nation, 2);
    EXPECT_EQ(c.movementType, 3);
    EXPECT_EQ(c.vehicleType, 3);
    EXPECT_EQ(c.unitSize, 3);
    EXPECT_EQ(c.wheelCount, 2);
    EXPECT_EQ(c.trampleType, 3);
    EXPECT_EQ(c.trampleValues, (std::array<int32_t, 4>{1, 3, 2, 4}));
    EXPECT_EQ(c.soundType, 1);
    EXPECT_EQ(c.weight, 9);

    struct Word {
        const char* keyword;
        const char* word;
        int32_t value;
    };
    // One word can have a different value under each keyword: Behemoth is 3 as a movement type but
    // 2 as a vehicle type, and Mastodont is 3 as a vehicle type but 6 for trampling. UNIT_SIZE
    // maps 1, 7, 19 and CUSTOM to 1, 3, 5 and 0.
    const Word words[] = {
        {"MOVEMENT_TYPE", "Wheeled", 1}, {"MOVEMENT_TYPE", "Halftracked", 3},
        {"MOVEMENT_TYPE", "Foot", 4},    {"MOVEMENT_TYPE", "Special_tracks", 6},
        {"MOVEMENT_TYPE", "Hover", 7},   {"UNIT_SIZE", "1", 1},
        {"UNIT_SIZE", "19", 5},          {"UNIT_SIZE", "CUSTOM", 0},
        {"VEHICLE_TYPE", "Behemoth", 2}, {"TRAMPLE", "Mastodont", 6},
    };
    for (const Word& w : words) {
        // TRAMPLE reads four numbers after its word, so it gets zeros; without them it would run
        // into END_OF_CHASSIS. The other keywords take the word alone.
        Load(Vehicles(std::string("CHASSIS CHASSIS_TYPE 1 ") + w.keyword + " " + w.word +
                      (std::string(w.keyword) == "TRAMPLE" ? " 0 0 0 0" : "") + " END_OF_CHASSIS"));
        const tdefchassis& one = DefVehicles.chassis[1];
        const int32_t got = std::string(w.keyword) == "MOVEMENT_TYPE" ? one.movementType
                            : std::string(w.keyword) == "UNIT_SIZE"   ? one.unitSize
                            : std::string(w.keyword) == "TRAMPLE"     ? one.trampleType
                                                                      : one.vehicleType;
        EXPECT_EQ(got, w.value) << w.keyword << " " << w.word;
    }
}

TEST_F(RulesTest, AChassisSubsectionReadAgainClearsOnlyTheNames) {
    Load(Vehicles("CHASSIS CHASSIS_TYPE 5 NAME Trike WEIGHT 2 SPEED 30 END_OF_CHASSIS"));
    // The second CHASSIS starts its count again and blanks the name of record 5, although the text
    // never mentions 5. Weight and speed stay, so an old record still holds numbers above the new
    // ChassisCount.
    Load(Vehicles("CHASSIS CHASSIS_TYPE 1 NAME Jeep END_OF_CHASSIS"));
    EXPECT_EQ(ChassisCount, 1);
    EXPECT_EQ(DefVehicles.chassis[5].name, "");
    EXPECT_EQ(DefVehicles.chassis[5].weight, 2);
    EXPECT_EQ(DefVehicles.chassis[5].speed, 30);
    EXPECT_EQ(DefVehicles.chassis[1].name, "Jeep");
}

TEST_F(RulesTest, EnginesControlsAndTheirChassisMasks) {
    // In a CHASSIS mask the position of each '+' is a chassis number: -+-+ allows 2 and 4. The
    // control's mask has 99 dashes before its '+', which puts it at 100, the last chassis.
    Load(
        Vehicles("ENGINES ENGINES_LABEL Engine\n"
                 "ENGINE_TYPE 2 NAME Solar SYMBOL so CANS 5 OIL 6 ALDURIUM 7 TIME 80 PRODUCED_IN 4 SOUND_NAME hum\n"
                 "SOUND_TYPE 258 WEIGHT 1 6 CHASSIS -+-+ TECHNOLOGY 35\n"
                 "ENGINE_TYPE 3 NAME x CANS 9 WEIGHT 2 3 CHASSIS ++ ENGINE_TYPE 3 END_OF_ENGINES\n"
                 "CONTROLS CONTROLS_LABEL Control\n"
                 "CONTROL_TYPE 4 NAME Rider CHASSIS " +
                 std::string(99, '-') + "+x- WEIGHT 0 9 CANS 1 TECHNOLOGY 2 TIME 10 CONTROL_TYPE 1 END_OF_CONTROLS"));
    EXPECT_EQ(EngineCount, 3);
    EXPECT_EQ(DefVehicles.enginesLabel, "Engine");
    const tdefengine& solar = DefVehicles.engine[2];
    EXPECT_EQ(solar.name, "Solar");
    EXPECT_EQ(solar.cansCost, 5);
    EXPECT_EQ(solar.oilCost, 6);
    EXPECT_EQ(solar.aldurCost, 7);
    EXPECT_EQ(solar.buildTime, 80);
    EXPECT_EQ(solar.producedIn, 4);
    EXPECT_EQ(solar.soundName, "hum");
    EXPECT_EQ(solar.soundType, 2);
    EXPECT_EQ(solar.minWeight, 1);
    EXPECT_EQ(solar.maxWeight, 6);
    EXPECT_EQ(solar.technology, 35);
    // Chassis numbers start at 1 and the mask at index 0, hence p - 1. All the positions are
    // checked, so a stray bit beyond the four characters would show too.
    for (int32_t p = 1; p <= MaxChassis; ++p) {
        EXPECT_EQ(solar.allowedChassis[static_cast<size_t>(p - 1)], p == 2 || p == 4) << p;
    }
    // ENGINE_TYPE resets names, costs, production, technology and sound, but not the weights or the mask.
    const tdefengine& again = DefVehicles.engine[3];
    EXPECT_EQ(again.name, "");
    EXPECT_EQ(again.cansCost, 0);
    EXPECT_EQ(again.soundName, "none");
    EXPECT_EQ(again.producedIn, -1);
    EXPECT_EQ(again.maxWeight, 3);
    // Index 1 is chassis 2, set by the ++ of the first ENGINE_TYPE 3 and still set after the
    // second.
    EXPECT_TRUE(again.allowedChassis[1]);

    // The later CONTROL_TYPE 1 leaves the count at 4, the highest number seen.
    EXPECT_EQ(ControlCount, 4);
    const tdefcontrol& rider = DefVehicles.control[4];
    EXPECT_EQ(rider.name, "Rider");
    EXPECT_EQ(rider.maxWeight, 9);
    EXPECT_EQ(rider.technology, 2);
    EXPECT_EQ(rider.buildTime, 10);
    EXPECT_EQ(rider.producedIn, -1);
    // A '+' at 100 counts; characters past it that are not '+' do not matter.
    for (int32_t p = 1; p <= MaxChassis; ++p) {
        EXPECT_EQ(rider.allowedChassis[static_cast<size_t>(p - 1)], p == 100) << p;
    }
}

TEST_F(RulesTest, WeaponsKeepTheirNationOverAWeaponType) {
    // Weapon 7 is filled, then named again with nothing after it, so the checks below split its
    // fields into reset and kept. Weapon 8 has no NATION and shows the value of an unset one.
    Load(
        Vehicles("WEAPONS WEAPON_LABEL Weapon FIRE_SYMBOL 10 flash\n"
                 "WEAPON_TYPE 7 NAME Rockets NATION Russian WEIGHT 3 8 ROTATE_TYPE Free_gyro DISCHARGE K6 SIGHT 9\n"
                 "CANS 40 OIL 10 ALDURIUM 5 TIME 300 PRODUCED_IN 18 MODIFY_CHASSIS 513 SOUND_TYPE -1 TECHNOLOGY 40\n"
                 "SEL_XY 1 2 ATTACK MINMAX_RANGE 2 12 DAMAGE 50 200 150 END_OF_ATTACK\n"
                 "WEAPON_TYPE 8 NAME Gun\n"
                 "WEAPON_TYPE 7 END_OF_WEAPONS"));
    EXPECT_EQ(WeaponCount, 8);
    EXPECT_EQ(DefVehicles.fireSymbol[10], "flash");
    EXPECT_EQ(DefVehicles.weapon[8].nation, 0);
    const tdefweapon& w = DefVehicles.weapon[7];
    EXPECT_EQ(w.nation, 3);
    EXPECT_EQ(w.name, "");
    EXPECT_EQ(w.minWeight, 0);
    EXPECT_EQ(w.maxWeight, 0);
    EXPECT_EQ(w.rotateType, 0);
    // Only the flag is cleared. The attack numbers stay, as the range and damage below show, so
    // hasAttack and not a nonzero range tells whether the weapon has an attack.
    EXPECT_FALSE(w.hasAttack);
    EXPECT_EQ(w.producedIn, -1);
    EXPECT_EQ(w.chassisModifier, 0);
    EXPECT_EQ(w.cansCost, 0);
    EXPECT_EQ(w.soundType, 0);
    // Kept:
    EXPECT_EQ(w.dischargeType, 3);
    EXPECT_EQ(w.sight, 9);
    EXPECT_EQ(w.buildTime, 300);
    // MINMAX_RANGE takes two numbers, and range holds the second.
    EXPECT_EQ(w.attack.range, 12);
    EXPECT_EQ(w.attack.damage[1], 200);
    EXPECT_EQ(w.selY, 2);

    // w refers to the global record, so it shows the new values after this load. MODIFY_CHASSIS
    // and SOUND_TYPE keep the low byte: 513 - 512 = 1, and -1 becomes 255.
    Load(
        Vehicles("WEAPONS WEAPON_TYPE 7 ROTATE_TYPE Free_gyro MODIFY_CHASSIS 513 SOUND_TYPE -1 "
                 "ATTACK RANGE 4 END_OF_ATTACK END_OF_WEAPONS"));
    EXPECT_EQ(w.rotateType, 4);
    EXPECT_EQ(w.chassisModifier, 1);
    EXPECT_EQ(w.soundType, 255);
    EXPECT_TRUE(w.hasAttack);
}

TEST_F(RulesTest, WheelsAndTracks) {
    // All four keywords write to one table and share one count. SPEC 5 sets the count to 5, HOVER
    // 3 does not lower it, and number 4 is never defined. The keyword decides the kind: 2 for
    // TRACK, 3 for SPEC, 4 for HOVER.
    Load(
        Vehicles("WHEELS_AND_TRACKS WHEEL 1 10 small TRACK 2 20 belt SPEC 5 30 legs HOVER 3 40 skirt "
                 "END_OF_WHEELS_AND_TRACKS"));
    EXPECT_EQ(WheelCount, 5);
    EXPECT_EQ(DefVehicles.wheel[2].kind, 2);
    EXPECT_EQ(DefVehicles.wheel[2].value, 20);
    EXPECT_EQ(DefVehicles.wheel[2].name, "belt");
    EXPECT_EQ(DefVehicles.wheel[5].kind, 3);
    EXPECT_EQ(DefVehicles.wheel[3].kind, 4);
}

TEST_F(RulesTest, VehicleErrors) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Spellings such as unknow are part of the expected text. Number 101 has its own message for a
    // chassis, while 0 gets the general range error. A keyword is accepted only in its own
    // subsection: SIGHT belongs to weapons but fails under CHASSIS and inside ATTACK. In a mask, a
    // '+' at 101 is an error, though other characters there are ignored. The last text is not
    // wrapped and ends inside CHASSIS, so the unexpected identifier is empty.
    const Case cases[] = {
        {Vehicles("CHASSIS\nCHASSIS_TYPE 101"), "cislo>maxchassis! (at line 2)"},
        {Vehicles("CHASSIS CHASSIS_TYPE 0"), "Value 0 out of range 1..100 in VEHICLES CHASSIS (at line 1)"},
        {Vehicles("CHASSIS CHASSIS_TYPE 1\nMOVEMENT_TYPE Flying"), "unknow movement type! Flying (at line 2)"},
        {Vehicles("CHASSIS CHASSIS_TYPE 1 VEHICLE_TYPE Car"), "unknow vehicle type! Car (at line 1)"},
        {Vehicles("CHASSIS CHASSIS_TYPE 1 UNIT_SIZE 3"), "unknow unit size! 3 (at line 1)"},
        {Vehicles("CHASSIS CHASSIS_TYPE 1 TRAMPLE Huge 1 2 3 4"), "unknow trample type! Huge (at line 1)"},
        {Vehicles("CHASSIS CHASSIS_TYPE 1 WHEELS 9 1 2 3 4 5 6 7 8 9"),
         "Value 9 out of range 1..8 in VEHICLES CHASSIS (at line 1)"},
        {Vehicles("CHASSIS CHASSIS_TYPE 1 WHEELS 2 1 256"),
         "Value 256 out of range 0..255 in VEHICLES CHASSIS (at line 1)"},
        {Vehicles("CHASSIS CHASSIS_TYPE 1 WEIGHT 300"),
         "Value 300 out of range 0..255 in VEHICLES CHASSIS (at line 1)"},
        {Vehicles("CHASSIS CHASSIS_TYPE 1 SIGHT 3"), "Unexpected identifier SIGHT in VEHICLES CHASSIS (at line 1)"},
        {Vehicles("ENGINES ENGINE_TYPE 6"), "Value 6 out of range 1..5 in VEHICLES ENGINES (at line 1)"},
        {Vehicles("ENGINES ENGINE_TYPE 1 CHASSIS " + std::string(100, '-') + "+"),
         "Value 101 out of range 1..100 in VEHICLES ENGINES (at line 1)"},
        {Vehicles("ENGINES NATION Russian"), "Unexpected identifier NATION in VEHICLES ENGINES (at line 1)"},
        {Vehicles("CONTROLS CONTROL_TYPE 0"), "Value 0 out of range 1..5 in VEHICLES CONTROLS (at line 1)"},
        {Vehicles("CONTROLS SOUND_NAME x"), "Unexpected identifier SOUND_NAME in VEHICLES CONTROLS (at line 1)"},
        {Vehicles("WEAPONS WEAPON_TYPE 201"), "Value 201 out of range 1..200 in VEHICLES WEAPONS (at line 1)"},
        {Vehicles("WEAPONS FIRE_SYMBOL 11 x"), "Value 11 out of range 1..10 in VEHICLES WEAPONS (at line 1)"},
        {Vehicles("WEAPONS WEAPON_TYPE 1 ROTATE_TYPE Spin"), "unknow rotate type! Spin (at line 1)"},
        {Vehicles("WEAPONS WEAPON_TYPE 1 DISCHARGE R4"), "unknow discharge type! R4 (at line 1)"},
        {Vehicles("WEAPONS WEAPON_TYPE 1 ATTACK\nSIGHT 3"),
         "Unexpected identifier SIGHT in VEHICLES WEAPONS ATTACK (at line 2)"},
        {Vehicles("WHEELS_AND_TRACKS LEG 1 2 x"),
         "Unexpected identifier LEG in VEHICLES WHEELS AND TRACKS (at line 1)"},
        {Vehicles("WHEELS_AND_TRACKS WHEEL 51 2 x"),
         "Value 51 out of range 1..50 in VEHICLES WHEELS AND TRACKS (at line 1)"},
        {Vehicles("CHASSIS_TYPE 1"), "Unexpected identifier CHASSIS_TYPE in VEHICLES (at line 1)"},
        {"GAMEINIT VEHICLES CHASSIS CHASSIS_TYPE 1\n", "Unexpected identifier  in VEHICLES CHASSIS (at line 2)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

TEST_F(RulesTest, AnUnknownNationWordInAChassisIsAPlainError) {
    // The read error is caught first, so it fails the test even if its type derives from
    // platform::Error. The expected message has no line number, unlike the errors in the table
    // above.
    try {
        Load(Vehicles("CHASSIS CHASSIS_TYPE 1 NATION Martian END_OF_CHASSIS"));
        FAIL() << "no error";
    } catch (const core::EReadException& e) {
        FAIL() << "a read error: " << e.what();
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "unknow nation Martian");
    }
}

}  // namespace
}  // namespace world
