// Our default rules, as the build lays out the game-initialisation folder: they load in both editions, and the
// values the game's code relies on hang together.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/edition.h"
#include "platform/file_io.h"
#include "tests/fixtures/rules_text.h"
#include "world/object_predicates.h"
#include "world/rules_biographies.h"
#include "world/rules_buildings.h"
#include "world/rules_effects.h"
#include "world/rules_environments.h"
#include "world/rules_grass.h"
#include "world/rules_grounds.h"
#include "world/rules_micrologic.h"
#include "world/rules_nations.h"
#include "world/rules_objects.h"
#include "world/rules_people.h"
#include "world/rules_shapes.h"
#include "world/rules_sides.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"

namespace world {
namespace {

// Runs checks on the rule files that ship with the game rather than on text made up for a test.
// SetUp copies the regular files of the build's folder into the fixture's in-memory file set, and
// each test then calls LoadGameRules and reads the global tables that it fills. Two tests walk
// through both editions and reset the tables before each load; the others load once in the edition
// already in effect. Most checks compare one table with another, such as a part's name with its
// display name, so changing one data file may call for a change in a second.
class DefaultRulesTest : public fixtures::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        for (const auto& entry : std::filesystem::directory_iterator(TREV_GAMEINIT_DIR)) {
            if (!entry.is_regular_file()) continue;
            // The key is the path in the game's own form, with backslashes and starting at data,
            // not the path on the build machine.
            files_["data\\gameinit\\" + entry.path().filename().string()] = platform::ReadFileBytes(entry.path());
        }
    }
};

TEST_F(DefaultRulesTest, LoadInBothEditions) {
    // The rules live in globals, so the reset inside the loop keeps values loaded for Small from
    // satisfying the checks for Full.
    for (core::EditionKind kind : {core::EditionKind::Small, core::EditionKind::Full}) {
        core::ScopedEdition edition(kind);
        ResetGameRules();
        EXPECT_NO_THROW(LoadGameRules()) << core::EditionConstantsOf(kind).name;
    }
    // These checks stand after the loop, so they see the tables left by its last pass, the Full
    // edition.
    EXPECT_EQ(DefObjects.objectLabel, "Object");
    EXPECT_EQ(DefinedSideCount, 8);
    EXPECT_EQ(NationCount, 3);
    EXPECT_EQ(SkillCount, 4);
    EXPECT_EQ(GenderCount, 2);
    EXPECT_EQ(AttributeCount, 2);
    EXPECT_EQ(HumanColorCount, 2);
    EXPECT_EQ(ClassCount, 21);
    // Grounds and grasses have a lower bound only, so the data may gain more of them without a
    // change here.
    EXPECT_GE(GroundCount, 9);
    EXPECT_GE(GrassCount, 1);
    EXPECT_EQ(TechNames[5], u"Stimulant drugs");
    // The first index is the kind of part and 1 stands for engines, so this is the name of engine
    // 3.
    EXPECT_EQ(VehicleNames[1][3], u"Aldurite");
    EXPECT_EQ(BuildNames[0], u"Depot");
}

TEST_F(DefaultRulesTest, ValuesTheCodeReliesOn) {
    LoadGameRules();
    EXPECT_EQ(DefSides.side[0].name, "Nature");
    // Side 0 is the one side with nation 0; sides 1 to MaxSide must each name a nation from 1 to
    // 3.
    EXPECT_EQ(DefSides.side[0].defaultNation, 0);
    for (int32_t s = 1; s <= MaxSide; ++s) {
        const tdefside& side = DefSides.side[static_cast<size_t>(s)];
        EXPECT_FALSE(side.name.empty()) << s;
        EXPECT_GE(side.defaultNation, 1) << s;
        EXPECT_LE(side.defaultNation, 3) << s;
        EXPECT_NE(side.minimapColor, 0u) << s;
    }
    const char* nations[] = {"Nature", "American", "Arabian", "Russian"};
    // Row 0 is Nature, which is why four names are compared here although NationCount is 3.
    for (size_t n = 0; n < 4; ++n) EXPECT_EQ(DefNations.nation[n].name, nations[n]);

    // The class types the code takes the class numbers to have.
    const int32_t types[MaxClass + 1] = {0, 1, 2, 3, 4, 1, 1, 1, 1, 1, 1, 5, 6, 7, 8, 6, 6, 6, 7, 7, 7, 7};
    // The leading 0 in the list lets a class number index it directly. Classes 5 to 10 share type
    // 1, class 11 has type 5, and classes 15 to 17 share type 6 with class 12.
    for (int32_t n = 1; n <= MaxClass; ++n) {
        const tdefclass& c = DefHuman.humanClass[static_cast<size_t>(n)];
        EXPECT_EQ(c.classType, types[n]) << "class " << n;
        // The name shown for a class is the one the rules give it.
        EXPECT_EQ(platform::Utf8ToUtf16(c.name), PeopleNames[static_cast<size_t>(n)]) << "class " << n;
        EXPECT_GE(c.attackCount, 0);
        EXPECT_LE(c.attackCount, MaxClassAttacks);
        // Attacks are stored from 0, while the failure messages number them from 1.
        for (int32_t k = 0; k < c.attackCount; ++k) {
            const AttackBlock& a = c.attacks[static_cast<size_t>(k)];
            EXPECT_GE(a.frequency[0], 1) << "class " << n << " attack " << k + 1;
            EXPECT_LE(a.minRange, a.range) << "class " << n << " attack " << k + 1;
            EXPECT_NE(a.anim[1], 0) << "class " << n << " attack " << k + 1;
            // Aimed shots and rockets fire 30 and 10 ticks before the end of their burst.
            if (a.anim[1] == 3) {
                // A shot 30 ticks before the end needs a burst longer than that: with 31 it falls
                // on tick 1, with 30 it would fall on tick 0.
                EXPECT_GT(a.frequency[0], 30) << "class " << n;
            }
            if (a.anim[1] == 5) {
                // The same reasoning with 10 ticks makes 11 the shortest burst that passes.
                EXPECT_GT(a.frequency[0], 10) << "class " << n;
            }
        }
        // A bonus names its line in BonusNames.
        for (auto [byte, value] : {std::pair{c.speedBonusByte, c.speedBonus},
                                   {c.defenceBonusByte, c.defenceBonus},
                                   {c.sightBonusByte, c.sightBonus}}) {
            // A bonus of 0 has nothing to show, so its byte may hold any value.
            if (value == 0) continue;
            // This has to be an ASSERT, because the next line uses the byte as an index into
            // BonusNames.
            ASSERT_LE(byte, MaxBonusName) << "class " << n;
            EXPECT_FALSE(BonusNames[byte].empty()) << "class " << n;
        }
    }
    EXPECT_EQ(DefHuman.humanClass[11].nation, 2);
    EXPECT_FALSE(DefHuman.humanClass[11].symbols[2][0].empty());
}

// Pins exact figures, and does so inside the loop so that each edition is measured by itself.
// Adding or removing an entry in the data means changing the matching figure here.
TEST_F(DefaultRulesTest, EverySectionHoldsWhatTheDataGivesInBothEditions) {
    for (core::EditionKind kind : {core::EditionKind::Small, core::EditionKind::Full}) {
        core::ScopedEdition edition(kind);
        ResetGameRules();
        // A load that throws leaves tables that are partly filled, so the test stops here instead
        // of reporting a row of misleading counts.
        ASSERT_NO_THROW(LoadGameRules()) << core::EditionConstantsOf(kind).name;
        EXPECT_EQ(BuildingCount, 100);
        EXPECT_EQ(DefBuildings.effect[7].name, "flare");
        EXPECT_EQ(DefBuildings.building[4].animCount, 2);
        EXPECT_EQ(DefBuildings.building[4].animMarkerCount, 1);
        EXPECT_EQ(DefBuildings.building[28].anims[0]->frameCount[3], 1);
        EXPECT_EQ(WheelCount, 6);
        EXPECT_EQ(ChassisCount, 25);
        EXPECT_EQ(EngineCount, 3);
        EXPECT_EQ(ControlCount, 5);
        EXPECT_EQ(WeaponCount, 61);
        EXPECT_EQ(EnvironmentCount, 10);
        EXPECT_EQ(MicroLogicParams.homeDelay, 350);
        EXPECT_EQ(DefinedTechnologyCount, 71);
        EXPECT_EQ(UpgradeCount, 50);
        EXPECT_EQ(NameDatabase.names.size(), 49u);
        EXPECT_EQ(ExplosionCount, 8);
        EXPECT_EQ(ExclamationCount, 53);
        EXPECT_EQ(VoiceCount, 13);
        EXPECT_EQ(MusicCount, 4);
    }
}

// Checks each building type by itself and then against the other types. A type number and a kind
// are different things: the type is the index into the building table, while the kind is shared
// between types and picks the display name.
TEST_F(DefaultRulesTest, BuildingTypesHangTogether) {
    LoadGameRules();
    for (int32_t n = 1; n <= BuildingCount; ++n) {
        const tdefbuilding& b = DefBuildings.building[static_cast<size_t>(n)];
        ASSERT_FALSE(b.name.empty()) << "type " << n;
        // Both bounds on the kind are ASSERTs because it indexes BuildNames just below.
        ASSERT_GE(b.kind, 0) << "type " << n;
        ASSERT_LE(b.kind, MaxBuildName) << "type " << n;
        EXPECT_EQ(platform::Utf8ToUtf16(b.name), BuildNames[static_cast<size_t>(b.kind)]) << "type " << n;
        // The shape must have a cell before its first one is read on the next line. That first
        // cell has to be the origin, 0 0.
        ASSERT_FALSE(b.shape.Empty()) << "type " << n;
        EXPECT_EQ(b.shape[0], (ShapeEntry{0, 0})) << "type " << n;
        EXPECT_FALSE(b.entrances.Empty()) << "type " << n;
        for (const ShapeEntry& e : b.entrances.entries) {
            // An entrance is a cell outside the building's own shape. The entry is packed first
            // because in_shape takes a cell in that form.
            EXPECT_FALSE(in_shape(PackShapeEntry(e), b.shape)) << "type " << n << " entrance inside";
        }
        EXPECT_GE(b.defence, 1) << "type " << n;
        // There is an upper bound only, so a type with technology 0 passes.
        EXPECT_LE(b.technology, DefinedTechnologyCount) << "type " << n;
        // Each type that a building becomes is one of its own nation.
        if (b.upgradedTo != -1) {
            // upgradedTo holds a kind, not a type number, so the target has to be searched for. If
            // a type of nation 1 has kind 2 and upgradedTo 3, some type of nation 1 must have kind
            // 3 and upgradedFrom 2. A link in one direction is not enough, and -1 means that there
            // is no upgrade.
            bool found = false;
            for (int32_t j = 1; j <= BuildingCount; ++j) {
                const tdefbuilding& to = DefBuildings.building[static_cast<size_t>(j)];
                found = found || (to.nation == b.nation && to.kind == b.upgradedTo && to.upgradedFrom == b.kind);
            }
            EXPECT_TRUE(found) << "type " << n;
        }
    }
    // Solar and aldurite plants take their output from the upgrades; others give -POWER.
    for (int32_t n = 1; n <= BuildingCount; ++n) {
        const tdefbuilding& b = DefBuildings.building[static_cast<size_t>(n)];
        // Output is the negated POWER, so a plant of these kinds must have a negative value: -20
        // gives 20, while 20 would make it a consumer.
        if (b.kind >= 26 && b.kind <= 28) {
            EXPECT_LT(b.power, 0) << "type " << n;
        }
    }
}

// Ties the four part tables to the display names, to the factories that make the parts and to
// CanConstructVehicle. A chassis or weapon without a name is an unused number and is skipped.
TEST_F(DefaultRulesTest, EveryChassisMakesAVehicleAndEveryPartHasItsName) {
    LoadGameRules();
    // The kinds are 0 for chassis, 1 for engines, 2 for controls and 3 for weapons, the order in
    // which VehicleNames stores them.
    auto nameOf = [](size_t kind, int32_t n) { return VehicleNames[kind][static_cast<size_t>(n)]; };
    // A part a nation builds needs the factory extension it names in that nation; 0 and the workshop's kind need
    // none. Only the parts of the mastodont, the Behemoth and the rider are made by no factory (-1).
    auto extensionExists = [](int32_t kind, uint8_t nation) {
        if (kind == 0 || kind == BuildingKind::Workshop) return true;
        // A producedIn of -1 finds nothing in this search, since building kinds start at 0. Parts
        // that no factory makes must therefore be tested apart, as chassis 15 and 25 and weapons
        // 56 and 61 are.
        for (int32_t j = 1; j <= BuildingCount; ++j) {
            const tdefbuilding& b = DefBuildings.building[static_cast<size_t>(j)];
            if (b.kind == kind && b.nation == nation) return true;
        }
        return false;
    };
    for (int32_t c = 1; c <= ChassisCount; ++c) {
        const tdefchassis& chassis = DefVehicles.chassis[static_cast<size_t>(c)];
        if (chassis.name.empty()) continue;
        EXPECT_EQ(platform::Utf8ToUtf16(chassis.name), nameOf(0, c)) << "chassis " << c;
        if (c == 15 || c == 25) {
            EXPECT_EQ(chassis.producedIn, -1) << "chassis " << c;
        } else {
            EXPECT_TRUE(extensionExists(chassis.producedIn, chassis.nation)) << "chassis " << c;
        }
        EXPECT_NE(chassis.unitSize, 0) << "chassis " << c;
        EXPECT_GT(chassis.speed, 0) << "chassis " << c;
        bool fits = false;
        // Tries engine and control pairs until one is accepted; the test on fits in both loop
        // conditions ends the search at the first success.
        for (int32_t e = 1; e <= EngineCount && !fits; ++e) {
            for (int32_t k = 1; k <= ControlCount && !fits; ++k) {
                // The reason starts again at 0 for each pair, so a 471 left by an earlier pair
                // cannot count for this one.
                int32_t reason = 0;
                // Passing -1 leaves the weapon out. The call must both return true and give reason
                // 471, so a true with some other reason does not count as a fit.
                fits = CanConstructVehicle(c, e, k, -1, reason) && reason == 471;
            }
        }
        EXPECT_TRUE(fits) << "chassis " << c;
    }
    for (int32_t n = 1; n <= EngineCount; ++n) {
        EXPECT_EQ(platform::Utf8ToUtf16(DefVehicles.engine[static_cast<size_t>(n)].name), nameOf(1, n)) << n;
        EXPECT_NE(DefVehicles.engine[static_cast<size_t>(n)].producedIn, -1) << "engine " << n;
    }
    for (int32_t n = 1; n <= ControlCount; ++n) {
        EXPECT_EQ(platform::Utf8ToUtf16(DefVehicles.control[static_cast<size_t>(n)].name), nameOf(2, n)) << n;
        // Comparing two truth values checks both directions: control 4 must have -1, and no other
        // control may have it.
        EXPECT_EQ(DefVehicles.control[static_cast<size_t>(n)].producedIn == -1, n == 4) << "control " << n;
    }
    for (int32_t w = 1; w <= WeaponCount; ++w) {
        const tdefweapon& weapon = DefVehicles.weapon[static_cast<size_t>(w)];
        if (weapon.name.empty()) continue;
        EXPECT_EQ(platform::Utf8ToUtf16(weapon.name), nameOf(3, w)) << "weapon " << w;
        if (w == 56 || w == 61) {
            EXPECT_EQ(weapon.producedIn, -1) << "weapon " << w;
        } else {
            EXPECT_TRUE(extensionExists(weapon.producedIn, weapon.nation)) << "weapon " << w;
        }
        // The attack fields carry meaning only where hasAttack is set, so other weapons are not
        // held to these limits.
        if (weapon.hasAttack) {
            EXPECT_GE(weapon.attack.frequency[0], 1) << "weapon " << w;
            EXPECT_NE(weapon.attack.anim[1], 0) << "weapon " << w;
        }
        // Some chassis of its nation carries it.
        bool carried = false;
        for (int32_t c = 1; c <= ChassisCount && !carried; ++c) {
            for (int32_t k = 1; k <= ControlCount && !carried; ++k) {
                for (int32_t e = 1; e <= EngineCount && !carried; ++e) {
                    int32_t reason = 0;
                    // Here the return value alone decides; unlike the chassis search above, the
                    // reason is not looked at.
                    carried = CanConstructVehicle(c, e, k, w, reason);
                }
            }
        }
        EXPECT_TRUE(carried) << "weapon " << w;
    }
}

TEST_F(DefaultRulesTest, TechnologiesAndUpgradesHangTogether) {
    LoadGameRules();
    for (int32_t n = 1; n <= DefinedTechnologyCount; ++n) {
        const tdeftech& t = DefTechnologies[static_cast<size_t>(n)];
        EXPECT_EQ(platform::Utf8ToUtf16(t.name), TechNames[static_cast<size_t>(n)]) << n;
        EXPECT_GT(t.researchTime, 0) << n;
        for (uint8_t r : t.required) {
            // The list of required technologies uses 0 for an empty slot, so there is no lower
            // bound.
            EXPECT_LE(r, DefinedTechnologyCount) << n;
            // This catches a technology that names itself directly; longer loops are left to the
            // walk below.
            EXPECT_NE(r, n) << n;
        }
        // Every nation that may research it has a laboratory part of its kind.
        for (uint8_t nation = 1; nation <= 3; ++nation) {
            // Nations count from 1 but the flags are stored from 0, so nation 3 reads flag 2.
            if (!t.availableToNation[nation - 1u]) continue;
            bool lab = false;
            for (int32_t j = 1; j <= BuildingCount; ++j) {
                const tdefbuilding& b = DefBuildings.building[static_cast<size_t>(j)];
                lab = lab || (b.kind == t.laboratory && b.nation == nation);
            }
            EXPECT_TRUE(lab) << "technology " << n << " nation " << int{nation};
        }
    }
    // No technology waits on itself through others.
    std::array<int, MaxTechnology + 1> state{};  // 0 unseen, 1 on the path, 2 done
    // Walks the requirements depth first and returns false on meeting a technology that is still
    // on the path. If 5 needs 7 and 7 needs 5, the walk marks 5, then 7, then finds 5 marked 1 and
    // fails. It is a std::function because the lambda calls itself by name.
    std::function<bool(int32_t)> acyclic = [&](int32_t n) {
        if (state[static_cast<size_t>(n)] == 1) return false;
        if (state[static_cast<size_t>(n)] == 2) return true;
        state[static_cast<size_t>(n)] = 1;
        for (uint8_t r : DefTechnologies[static_cast<size_t>(n)].required) {
            if (r != 0 && !acyclic(r)) return false;
        }
        // Marked done only after all its requirements have passed, so later walks that reach it
        // stop here at once. After a failure the marks stay at 1, and a later start that reaches
        // them fails too.
        state[static_cast<size_t>(n)] = 2;
        return true;
    };
    for (int32_t n = 1; n <= DefinedTechnologyCount; ++n) EXPECT_TRUE(acyclic(n)) << n;

    // The statistics divide by these, or multiply by them as percentages.
    for (int32_t n : {1, 3, 4, 5, 10, 11, 12, 14, 15, 16, 17, 21, 22, 28, 34, 37, 44, 48}) {
        // Level 0 is the value in force before any upgrade is gained, so a zero here would already
        // spoil the statistics at the start of a game.
        EXPECT_GT(Upgrades[static_cast<size_t>(n)].level[0], 0) << "upgrade " << n;
    }
    for (int32_t n = 1; n <= UpgradeCount; ++n) {
        const UpgradeRecord& u = Upgrades[static_cast<size_t>(n)];
        // The starting level needs no technology; levels 1 and up must each name one.
        EXPECT_EQ(u.tech[0], 0) << n;
        for (int32_t l = 1; l <= MaxUpgradeLevel; ++l) {
            // Levels may stay equal but must not fall, so gaining a level never makes a value
            // smaller.
            EXPECT_GE(u.level[static_cast<size_t>(l)], u.level[static_cast<size_t>(l - 1)]) << n;
            EXPECT_GE(u.tech[static_cast<size_t>(l)], 1) << n;
            // With 71 technologies defined, number 30 passes this pair of checks and fails the
            // narrower range of 48 to 68 below.
            EXPECT_LE(u.tech[static_cast<size_t>(l)], DefinedTechnologyCount) << n;
            // Only these technologies raise upgrades when researched.
            EXPECT_GE(u.tech[static_cast<size_t>(l)], 48) << n;
            EXPECT_LE(u.tech[static_cast<size_t>(l)], 68) << n;
        }
        // A loaded game computes every unit afresh: a level gained must recompute every kind of unit at once, or
        // the units keep values a load would not give them.
        EXPECT_TRUE(u.uhp && u.uvp && u.ubp) << n;
    }
    for (int32_t n : {26, 30, 31, 33, 35}) EXPECT_TRUE(Upgrades[static_cast<size_t>(n)].los) << "sight upgrade " << n;
}

TEST_F(DefaultRulesTest, NamesCanBeDrawnForEveryColumnAndEveryExclamationCanBeSaid) {
    LoadGameRules();
    // Weights are running totals down the rows, so the last row holds the sum for each column. The
    // bands below are stored in the same way.
    const NationalityRow& totals = NameDatabase.row[MaxNationalityRow];
    int32_t bands = NameDatabase.bandWeight[MaxNameBand];
    EXPECT_GT(bands, 0);
    for (size_t column = 0; column < MaxNameColumn; ++column) {
        EXPECT_GT(totals.weight[column], 0) << "column " << column + 1;
        // Every row a column can draw holds names of every kind in a band that is drawn.
        for (size_t r = 1; r <= MaxNationalityRow; ++r) {
            const uint16_t below = NameDatabase.row[r - 1].weight[column];
            // A row's own share is its total minus that of the row before. With totals of 0, 30,
            // 30 and 100, row 2 has a share of 0, is never drawn and may lack names.
            if (NameDatabase.row[r].weight[column] == below) continue;
            for (size_t kind = 1; kind <= MaxNameKind; ++kind) {
                bool any = false;
                for (size_t band = 1; band <= MaxNameBand; ++band) {
                    const bool drawn = NameDatabase.bandWeight[band] > NameDatabase.bandWeight[band - 1];
                    // One drawn band with names is enough for each kind; names in a band of zero
                    // share do not help, because that band is never picked.
                    any = any || (drawn && !NameDatabase.lists[r][kind][band].empty());
                }
                EXPECT_TRUE(any) << "row " << NameDatabase.row[r].code << " kind " << kind;
            }
        }
    }

    for (int32_t n = 1; n <= ExclamationCount; ++n) {
        const ExclamationRecord& e = Exclamations[static_cast<size_t>(n)];
        EXPECT_EQ(e.code.size(), 2u) << n;
        EXPECT_GE(e.groupCount, 1) << e.code;
        for (size_t g = 0; g < e.groupCount; ++g) {
            for (const ExclamationItem& item : e.items[g]) {
                // Voice 0 marks an unused slot in the fixed array of items.
                if (item.voice == 0) continue;
                bool known = false;
                // An item refers to a voice by the number given in its entry, not by its position
                // in the table, so the table has to be searched.
                for (int32_t v = 1; v <= VoiceCount; ++v)
                    known = known || VoiceItems[static_cast<size_t>(v)].number == item.voice;
                EXPECT_TRUE(known) << e.code << " voice " << int{item.voice};
                // Links have no lower bound here, as negative ones are valid values.
                EXPECT_LE(item.link, ExclamationCount) << e.code;
            }
        }
    }
    int32_t tracks = 0;
    for (const auto& row : MusicCategoryCount) {
        for (int16_t count : row) tracks += count;
    }
    // Each track must be counted in exactly one category, so the categories add up to the number
    // of tracks.
    EXPECT_EQ(tracks, MusicCount);
    for (int32_t n = 1; n <= MaxShapeDefinition; ++n)
        EXPECT_FALSE(ShapeDefinitions[static_cast<size_t>(n)].Empty()) << n;
    EXPECT_FALSE(DefEnvironments.setName[1].empty());
    for (int32_t n = 1; n <= EnvironmentCount; ++n) {
        const tdefenviroment& e = DefEnvironments.element[static_cast<size_t>(n)];
        EXPECT_TRUE(e.defined) << n;
        // A set number is valid only if the rules name that set, since the name is looked up by
        // it.
        EXPECT_FALSE(DefEnvironments.setName[static_cast<size_t>(e.set)].empty()) << n;
    }
    // The pictures come from the first of the two files and stay over the second.
    EXPECT_EQ(DefEnvironments.element[1].pictureOffset[1], (std::array<int32_t, 2>{0, -22}));
    EXPECT_EQ(DefEnvironments.element[6].pictureShape[0].Count(), 2);
}

}  // namespace
}  // namespace world
