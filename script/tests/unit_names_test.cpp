// The map's unit-identifier list: identifiers found whatever their case, the lower number of two alike, and a list
// that follows the object table only when it is built again.
#include "script/unit_names.h"

#include <gtest/gtest.h>

#include "world/object_table.h"
#include "world/world_reset.h"

namespace zorl {
namespace {

class UnitNamesTest : public ::testing::Test {
protected:
    UnitNamesTest() { world::ResetWorldState(); }
    ~UnitNamesTest() override {
        ZORL_free_unit_names();
        world::ResetWorldState();
    }

    // An object of kind T in slot `number` with the identifier given.
    template <class T>
    static T* Put(int32_t number, const char* ident = "") {
        T* object = world::NewNumberedRecord<T>(number);
        object->ident = ident;
        return object;
    }
};

TEST_F(UnitNamesTest, IdentifiersAreFoundByNameWhateverTheirCase) {
    Put<world::tclovek>(2, "Alpha");
    Put<world::tvehicle>(3, "HERO");
    Put<world::tbuilding>(5, "hero");  // the same identifier on a higher number
    Put<world::tclovek>(6);            // no identifier
    Put<world::tclovek>(9, "Zed9");
    ZORL_build_unit_names();

    const struct {
        const char* name;
        int32_t number;  // 0: none
    } cases[] = {{"alpha", 2}, {"ALPHA", 2}, {"Hero", 3},  {"zed9", 9},
                 {"", 0},      {"Alph", 0},  {"Heros", 0}, {"Bravo", 0}};
    for (const auto& c : cases) EXPECT_EQ(ZORL_find_unit_name(c.name), c.number) << c.name;
}

TEST_F(UnitNamesTest, TheListChangesOnlyWhenBuiltAgain) {
    Put<world::tclovek>(4, "Scout");
    EXPECT_EQ(ZORL_find_unit_name("scout"), 0);
    ZORL_build_unit_names();
    EXPECT_EQ(ZORL_find_unit_name("scout"), 4);

    world::ObjectAt(4)->ident = "Runner";
    EXPECT_EQ(ZORL_find_unit_name("scout"), 4);
    ZORL_build_unit_names();
    EXPECT_EQ(ZORL_find_unit_name("scout"), 0);
    EXPECT_EQ(ZORL_find_unit_name("runner"), 4);

    ZORL_free_unit_names();
    EXPECT_EQ(ZORL_find_unit_name("runner"), 0);
}

}  // namespace
}  // namespace zorl
