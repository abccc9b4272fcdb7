// The ENVIROMENTS section: entries named again keep their pictures, the set names, the flags and the errors.
#include "world/rules_environments.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/fixtures/rules_text.h"

namespace world {
namespace {

using fixtures::RulesTest;

std::string Environments(const std::string& inside) {
    return fixtures::RulesText("ENVIROMENTS", inside);
}

TEST_F(RulesTest, EnvironmentValuesAndAnEntryNamedAgain) {
    Load(
        Environments("ENVIROMENT_LABEL Environment ENVIROMENT_SYMBOL env ENVIROMENT_SET 3 Forest\n"
                     "ENVIROMENT_TYPE 7 NAME Oak IDENT oak SYMBOL oak1 SET -2 TYPE Single_tree COUNT 4 ANIM_COUNT 2\n"
                     "OBSTACLE GROUND CAMERA DESTROY NOCAMERA ZBUFFER FIRMNESS_RANGE 10 20 BRANCH_FIRMNESS_RANGE 3 5\n"
                     "PIC 1 SHAPE 2 0 0 1 0 XY_OFF -4 12\n"
                     "PIC 400 XY_OFF 1 2\n"
                     "ENVIROMENT_TYPE 2 TYPE Boulder\n"
                     "ENVIROMENT_TYPE 7\n"));
    EXPECT_EQ(DefEnvironments.label, "Environment");
    EXPECT_EQ(DefEnvironments.symbol, "env");
    EXPECT_EQ(DefEnvironments.setName[3], "Forest");
    EXPECT_EQ(EnvironmentCount, 7);
    const tdefenviroment& oak = DefEnvironments.element[7];
    EXPECT_TRUE(oak.defined);
    // ENVIROMENT_TYPE resets only the name and the set.
    EXPECT_EQ(oak.name, "");
    EXPECT_EQ(oak.set, 0);
    EXPECT_EQ(oak.ident, "oak");
    EXPECT_EQ(oak.symbol, "oak1");
    EXPECT_EQ(oak.type, 2);
    EXPECT_EQ(oak.count, 4);
    EXPECT_EQ(oak.animCount, 2);
    EXPECT_TRUE(oak.obstacle);
    EXPECT_TRUE(oak.ground);
    EXPECT_FALSE(oak.camera);
    EXPECT_TRUE(oak.destroyable);
    EXPECT_EQ(oak.firmnessRange, (std::array<int32_t, 2>{10, 20}));
    EXPECT_EQ(oak.branchFirmnessRange, (std::array<int32_t, 2>{3, 5}));
    EXPECT_EQ(oak.pictureShape[0], (tshape{{{0, 0}, {1, 0}}}));
    EXPECT_EQ(oak.pictureOffset[0], (std::array<int32_t, 2>{-4, 12}));
    EXPECT_EQ(oak.pictureOffset[399], (std::array<int32_t, 2>{1, 2}));
    EXPECT_EQ(DefEnvironments.element[2].type, 3);
    EXPECT_FALSE(DefEnvironments.element[1].defined);

    // A section read again clears the defined flags and the set names, and keeps the rest.
    Load(Environments("ENVIROMENT_TYPE 2 NOOBSTACLE"));
    EXPECT_EQ(EnvironmentCount, 2);
    EXPECT_FALSE(DefEnvironments.element[7].defined);
    EXPECT_EQ(DefEnvironments.element[7].ident, "oak");
    EXPECT_EQ(DefEnvironments.setName[3], "");
    // The current picture is not reset by ENVIROMENT_TYPE: it starts at 1 with the section.
    Load(Environments("ENVIROMENT_TYPE 5 XY_OFF 8 9"));
    EXPECT_EQ(DefEnvironments.element[5].pictureOffset[0], (std::array<int32_t, 2>{8, 9}));
}

TEST_F(RulesTest, EnvironmentErrors) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {Environments("ENVIROMENT_TYPE 101"), "Value 101 out of range 1..100 in ENVIROMENTS (at line 1)"},
        {Environments("\nENVIROMENT_SET 101 x"), "EnvSet out of range 101 in ENVIROMENTS (at line 2)"},
        {Environments("ENVIROMENT_SET 0 x"), "EnvSet out of range 0 in ENVIROMENTS (at line 1)"},
        {Environments("ENVIROMENT_TYPE 1 SET 128"), "Value 128 out of range -128..127 in ENVIROMENTS (at line 1)"},
        // ZBUFFER takes no value: a number after it is the next keyword.
        {Environments("ENVIROMENT_TYPE 1 ZBUFFER 5"), "Unexpected identifier 5 in ENVIROMENTS (at line 1)"},
        // A picture out of range is refused when it is used.
        {Environments("ENVIROMENT_TYPE 1 PIC 401 COUNT 2 SHAPE 0"),
         "Value 401 out of range 1..400 in ENVIROMENTS (at line 1)"},
        {Environments("ENVIROMENT_TYPE 1 PIC 0\nXY_OFF 1 1"), "Value 0 out of range 1..400 in ENVIROMENTS (at line 2)"},
        {Environments("ENVIROMENT_TYPE 1 COLOR 3"), "Unexpected identifier COLOR in ENVIROMENTS (at line 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
    // An unknown type is a plain error, without a line.
    try {
        Load(Environments("ENVIROMENT_TYPE 1 TYPE Bush"));
        FAIL() << "no error";
    } catch (const core::EReadException& e) {
        FAIL() << "a read error: " << e.what();
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "unknow enviroment type Bush");
    }
}

}  // namespace
}  // namespace world
