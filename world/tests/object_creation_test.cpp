// Object creation from creation records on a small flat map: the values each kind starts with, the draws it makes,
// the turret vehicles of a Behemoth, lab parts and bases of buildings, refused creations that leave the table as it
// was, and the faces and voices of humans.
#include "world/object_creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/random_streams.h"
#include "engine/display_cells.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_biographies.h"
#include "world/rules_buildings.h"
#include "world/rules_micrologic.h"
#include "world/rules_sides.h"
#include "world/rules_vehicles.h"
#include "world/skills.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// Row 10 of the 20 x 20 map runs from column 5 to 24; (12, 10) lies well inside.
constexpr int32_t SiteX = 12;
constexpr int32_t SiteY = 10;
// SetUp gives these two chassis numbers their vehicle types. Records with 25 create a Behemoth,
// and 26 is the chassis its turrets are expected to get.
constexpr int32_t CreatedBehemothChassis = 25;
constexpr int32_t CreatedTurretChassis = 26;

// Each test fills a creation record, passes it to one of the creation functions and compares the
// new object, the object table, the map cell and the recorded hook calls. The three record
// builders give complete plain records, so a test changes only the fields it is about.
class ObjectCreationTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        fake_ = &RecordHooks();
        MakeFlatMap(20, 20);
        SkillCount = 4;
        // The valid types are thus 1 to BuildingCount, each with a footprint of one hex. The test
        // of unknown types relies on this when it takes 0 and BuildingCount + 1 as the nearest
        // wrong values.
        BuildingCount = BuildingKind::Eon + 1;
        for (int32_t type = 1; type <= BuildingCount; ++type) {
            DefBuildings.building[type].nation = 1;
            DefBuildings.building[type].shape.entries = {{0, 0}};
        }
        DefVehicles.chassis[CreatedBehemothChassis].vehicleType = VehicleType::Behemoth;
        DefVehicles.chassis[CreatedTurretChassis].vehicleType = VehicleType::Combined;
        // Only chassis without a type get type 1, so the two set just above keep theirs. Setting
        // those after this loop would work too, but the loop must not overwrite them.
        for (int32_t chassis = 1; chassis <= 30; ++chassis) {
            if (DefVehicles.chassis[chassis].vehicleType == 0) DefVehicles.chassis[chassis].vehicleType = 1;
            DefVehicles.chassis[chassis].unitSize = 1;
        }
        // An unusual number, so that finding 37 in the stateValue of a new object shows it was
        // taken from here.
        MicroLogicParams.nervousBase = 37;
    }
    void TearDown() override {
        SetRemoveGameObjectHook(nullptr);
        PredicateTest::TearDown();
    }

    // The name is filled because an empty one is made from the name lists. Tests of names, faces
    // or skills replace the fields they need.
    static thumancreate HumanRecord(int32_t humanClass = 1, int32_t nation = 1, int32_t gender = 1) {
        thumancreate r;
        r.x = SiteX;
        r.y = SiteY;
        r.side = 1;
        r.nation = static_cast<uint8_t>(nation);
        r.lives = 1000;
        r.name = "Named";
        r.gender = static_cast<uint8_t>(gender);
        r.humanClass = static_cast<uint8_t>(humanClass);
        r.faceSource = FaceSource::Gallery;  // a gallery the fake does not hold: no portrait, no face draws
        r.galleryName = "none";
        r.faceIndex = 1;
        return r;
    }
    // Side 2 differs from the sides given to the drivers in these tests (4 and 5), so a side taken
    // over from a driver can be told from the record's own.
    static tvehiclecreate VehicleRecord(int32_t chassis = 1, int32_t engine = EngineKind::Combustion) {
        tvehiclecreate r;
        r.x = SiteX;
        r.y = SiteY;
        r.side = 2;
        r.nation = 1;
        r.lives = 1000;
        r.chassis = chassis;
        r.engine = engine;
        r.control = VehicleControl::Manual;
        r.weapon = 20;
        r.energyStore = 100;
        return r;
    }
    // The record holds a building type, not a kind, hence the conversion. The 800 lives come back
    // as initialLives in the lab test.
    static tbuildingcreate BuildingRecord(int32_t kind) {
        tbuildingcreate r;
        r.x = SiteX;
        r.y = SiteY;
        r.side = 1;
        r.nation = 1;
        r.lives = 800;
        r.buildingType = TypeOfKind(kind);
        r.level = 1;
        return r;
    }

    fixtures::RecordingWorldHooks* fake_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// The common part

TEST_F(ObjectCreationTest, EveryKindStartsWithTheCreationValues) {
    tcratecreate r;
    r.x = SiteX;
    r.y = SiteY;
    r.dir = 2;
    r.ident = "CRATE1";
    r.amount = 3;
    r.material = Material::Cans;
    // The kind comes from the argument and not from the record, so a crate record can make a
    // vehicle here. Number 0 asks for a free one, which in the empty table is 1.
    tmapobject* o = NewGameObject(r, ObjectKind::Vehicle, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(ObjectsChanged);
    EXPECT_EQ(o->id, 1);
    EXPECT_EQ(ObjectAt(1), o);
    EXPECT_EQ(o->kind, ObjectKind::Vehicle);
    EXPECT_EQ(o->ident.str(), "CRATE1");
    EXPECT_TRUE(o->planFlag);
    EXPECT_TRUE(o->unitMode);
    EXPECT_EQ(o->state, TrafficState::Standing);
    EXPECT_EQ(std::vector<int32_t>({o->postX, o->postY, o->prevX, o->prevY}),
              std::vector<int32_t>({SiteX, SiteY, SiteX, SiteY}));
    EXPECT_EQ(o->lastOrderLetter, ' ');
    EXPECT_TRUE(o->activityFlag);
    EXPECT_EQ(o->activityValue1, 1);
    EXPECT_EQ(o->activityValue2, 1);
    EXPECT_EQ(o->moveDir, 6);
    EXPECT_EQ(o->moveFacing, 2);
    // Angles count 6 units per direction, so direction 2 gives 12.
    EXPECT_EQ(o->turretAngle, 12);
    EXPECT_EQ(o->lastAttackerId, -1);
    EXPECT_EQ(o->lastAttackerSide, 255);
    for (int16_t mark : o->sideMark) EXPECT_EQ(mark, -1);
    EXPECT_EQ(o->stateValue, 37);

    // A negative number goes off the table; a taken slot and a kind outside 1..4 give nothing.
    tmapobject* off = NewGameObject(r, ObjectKind::Crate, -1);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(OffTableObjects().front(), off);
    // Number 1 is held by the first object and 5 is no kind. The count of live records is taken
    // before both attempts, so a record allocated and then forgotten on refusal would show.
    const int32_t live = RecordAllocator::LiveCount();
    EXPECT_EQ(NewGameObject(r, ObjectKind::Human, 1), nullptr);
    EXPECT_EQ(NewGameObject(r, 5, 0), nullptr);
    EXPECT_EQ(RecordAllocator::LiveCount(), live);
}

TEST_F(ObjectCreationTest, ARefusedNumberMakesLoadsAndPlacesNothing) {
    // This object holds number 5, which all four records below ask for. The recorded calls are
    // cleared after it, so that the list holds only what the refused creations did.
    Put<tclovek>(5, 1, 3, 3);
    fake_->ClearCalls();
    const int32_t live = RecordAllocator::LiveCount();

    thumancreate human = HumanRecord();
    human.id = 5;
    // With placed set, a human put on the map before its number was refused would show up as the
    // occupant checked at the end.
    human.placed = true;
    EXPECT_EQ(NewHumanObject(human, false), nullptr);
    // A Behemoth is the strictest vehicle to refuse: had creation gone on, nine turrets would
    // follow and raise the live count too.
    tvehiclecreate vehicle = VehicleRecord(CreatedBehemothChassis);
    vehicle.id = 5;
    EXPECT_EQ(NewVehicleObject(vehicle), nullptr);
    tbuildingcreate building = BuildingRecord(BuildingKind::Depot);
    building.id = 5;
    EXPECT_EQ(NewBuildingObject(building), nullptr);
    tcratecreate crate;
    crate.id = 5;
    EXPECT_EQ(NewCrateObject(crate), nullptr);

    // A refusal must also leave this flag down, since it outlasts the call and a later creation
    // would find it still set.
    EXPECT_FALSE(CreatingObject);
    EXPECT_EQ(RecordAllocator::LiveCount(), live);
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{});
    EXPECT_EQ(MapCell(SiteX, SiteY).occupant, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Humans

TEST_F(ObjectCreationTest, AggressivityIsDrawnForMinus99AndClampedOtherwise) {
    // The expected value is drawn ahead from a known seed, and each case sets the same seed again,
    // so creation has to take this draw first from stream 15. A draw of 0 to 99 less 50 gives -50
    // to 49.
    core::SetRandomStreamSeed(15, 4242);
    const int32_t drawn = core::RandomStream15(100) - 50;
    struct Case {
        int32_t given;
        int32_t expected;
    };
    // -99 is a request for a draw and is not clamped, while -60, also below the range, is cut to
    // -50.
    const Case cases[] = {{-99, drawn}, {80, 50}, {-60, -50}, {-50, -50}, {10, 10}};
    for (const Case& c : cases) {
        core::SetRandomStreamSeed(15, 4242);
        thumancreate r = HumanRecord();
        r.aggressivity = c.given;
        tclovek* human = NewHumanObject(r, false);
        ASSERT_NE(human, nullptr);
        EXPECT_EQ(human->aggressivity, c.expected) << c.given;
    }
    EXPECT_GE(drawn, -50);
    EXPECT_LE(drawn, 49);
}

TEST_F(ObjectCreationTest, GenderAndVoiceFollowClassTypeGenderAndNation) {
    // The draw a is 0, 1 or 2 and picks a pair of voices, within which the gender picks one: a = 2
    // gives 5 for gender 1 and 6 for gender 2. Nation 3 adds 10, so gender 2 there gets 16.
    core::SetRandomStreamSeed(7, 999);
    const int32_t a = core::RandomStream7(3);
    struct Case {
        int32_t humanClass;  // fixture types: 1..4 themselves, 12 apeman (6), 13 animal (7)
        int32_t nation;
        int32_t gender;
        int32_t expectedGender;
        int32_t expectedVoice;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 2 * a + 1},  {4, 3, 2, 2, 2 * a + 2 + 10},
        {2, 2, 2, 2, 2 * a + 2},  {12, 3, 2, 1, 255},  // an apeman: gender 1 and voice 255 whatever it was given
        {13, 1, 2, 1, 2 * a + 1},
    };
    for (const Case& c : cases) {
        core::SetRandomStreamSeed(7, 999);
        thumancreate r = HumanRecord(c.humanClass, c.nation, c.gender);
        tclovek* human = NewHumanObject(r, false);
        ASSERT_NE(human, nullptr);
        EXPECT_EQ(human->gender, c.expectedGender) << "class " << c.humanClass;
        EXPECT_EQ(human->voice, c.expectedVoice) << "class " << c.humanClass;
    }
}

TEST_F(ObjectCreationTest, AVoiceOfThePortraitIsKeptAndNoneIsDrawnThen) {
    // The gallery has two faces, so index 1 of the record is found and the portrait brings voice
    // 6. The unchanged seed of stream 7 proves that no voice was drawn and thrown away, which
    // would shift later draws.
    fake_->voice = 6;
    fake_->gallerySizes["faces"] = 2;
    core::SetRandomStreamSeed(7, 999);
    thumancreate r = HumanRecord();
    r.galleryName = "faces";
    tclovek* human = NewHumanObject(r, false);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->voice, 6);
    EXPECT_EQ(core::RandomStreamSeed(7), 999u);
}

TEST_F(ObjectCreationTest, NameAndIdentAreCutAndASkillPathIsChosen) {
    thumancreate r = HumanRecord();
    // Both texts are longer than their fields: 35 characters are cut to 30 and the ident of 16 to
    // 12.
    r.name = std::string(35, 'n');
    r.ident = "ABCDEFGHIJKLMNOP";
    // Without skillsAreExperience the skills are levels added to the base: 3 + 9 = 12 is held at
    // 10, and 1 + 2 = 3.
    r.baseSkills[1] = 3;
    r.skills[1] = 9;  // 12, capped at 10
    r.baseSkills[2] = 1;
    r.skills[2] = 2;
    tclovek* byLevel = NewHumanObject(r, false);
    ASSERT_NE(byLevel, nullptr);
    EXPECT_EQ(byLevel->name.str(), std::string(30, 'n'));
    EXPECT_EQ(byLevel->ident.str(), "ABCDEFGHIJKL");
    EXPECT_EQ(byLevel->skillLevel[1], 10);
    EXPECT_EQ(byLevel->skillLevel[2], 3);
    EXPECT_EQ(byLevel->experience[1], SkillThreshold(10 - 3));  // a level of 10 holds T[10 - base]
    // Experience counts from the base level, so level 3 on base 1 needs at least the second
    // threshold.
    EXPECT_GE(byLevel->experience[2], SkillThreshold(2));

    thumancreate e = HumanRecord();
    // Now the skills hold experience and the levels are derived from it. Two thresholds reached on
    // base 1 give level 3, and one point below the first threshold gains skill 3 nothing.
    e.skillsAreExperience = true;
    e.baseSkills[1] = 1;
    e.skills[1] = SkillThreshold(2);  // reaches T[1] and T[2]
    e.skills[3] = SkillThreshold(1) - 1;
    tclovek* byExperience = NewHumanObject(e, false);
    ASSERT_NE(byExperience, nullptr);
    EXPECT_EQ(byExperience->skillLevel[1], 3);
    EXPECT_EQ(byExperience->skillLevel[3], 0);
    EXPECT_EQ(byExperience->experience[1], SkillThreshold(2));
}

TEST_F(ObjectCreationTest, MissedMissionsAreCreditedAndTheLimitsSet) {
    // With last mission 2 and current mission 6, the missions between them, 3, 4 and 5, are
    // credited at creation.
    CurrentMission = 6;
    core::SetRandomStreamSeed(15, 77);
    thumancreate late = HumanRecord();
    late.lastMission = 2;
    tclovek* human = NewHumanObject(late, false);
    ASSERT_NE(human, nullptr);
    // Creation writes to the record it is given: the last mission is back at 0, so using the same
    // record again would not credit the missions a second time.
    EXPECT_EQ(late.lastMission, 0);
    EXPECT_EQ(human->lastMission, 6);
    for (int32_t limit : human->skillLimit) EXPECT_EQ(limit, 2500 * 30);

    // A twin made without a last mission, given missions 3 to 5 by hand from the same stream, ends alike.
    core::SetRandomStreamSeed(15, 77);
    thumancreate fresh = HumanRecord();
    // With current mission 0 the twin's creation has no missed missions to credit, which leaves
    // them to the loop below.
    CurrentMission = 0;
    tclovek* twin = NewHumanObject(fresh, false);
    ASSERT_NE(twin, nullptr);
    CurrentMission = 6;
    // The limits are overwritten before the credit, so that whatever the twin's own creation left
    // there has no part in the comparison.
    twin->skillLimit.Fill(-1);
    for (int32_t m = 3; m <= 5; ++m) AddMissionExperience(*twin, m);
    EXPECT_EQ(human->experience, twin->experience);
    // Guards the comparison above, which two humans without any experience would also pass.
    EXPECT_GT(human->experience[1] + human->experience[2] + human->experience[3] + human->experience[4], 0);
}

TEST_F(ObjectCreationTest, AHumanCreatedIntoAVehicleBecomesItsDriver) {
    tvehiclecreate v = VehicleRecord();
    v.placed = true;
    tvehicle* vehicle = NewVehicleObject(v);
    ASSERT_NE(vehicle, nullptr);
    thumancreate r = HumanRecord();
    r.placed = true;
    r.side = 4;
    // The container wins over the hex: the human becomes the driver, the vehicle changes from side
    // 2 to 4 and the cell keeps the vehicle as its occupant.
    r.container = vehicle;
    tclovek* human = NewHumanObject(r, false);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(vehicle->driver.get(), human);
    EXPECT_EQ(vehicle->side, 4);
    EXPECT_EQ(human->container.get(), vehicle);
    // Inside a vehicle the post is no hex: postX is -1 as a mark and postY holds the vehicle's
    // number. Code that reads a post has to test for -1 first.
    EXPECT_EQ(human->postX, -1);
    EXPECT_EQ(human->postY, vehicle->id);
    EXPECT_EQ(MapCell(SiteX, SiteY).occupant, vehicle);

    // Without a container a placed human stands on its hex.
    thumancreate alone = HumanRecord();
    alone.placed = true;
    alone.x = SiteX + 2;
    tclovek* standing = NewHumanObject(alone, false);
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(MapCell(SiteX + 2, SiteY).occupant, standing);
    EXPECT_EQ(standing->postX, SiteX + 2);
}

TEST_F(ObjectCreationTest, AnEmptyNameComesFromTheListOfNationAndClass) {
    // The lists hold positions in this array counted from 1, so {1} means Smith and {2} means
    // John.
    NameDatabase.names = {"Smith", "John"};
    NameDatabase.lists[1][1][1] = {1};  // row 1: surname Smith, male first name John, both band 1
    NameDatabase.lists[1][2][1] = {2};
    NameDatabase.bandWeight = {0, 100, 100, 100, 100};
    struct Case {
        int32_t nation;
        int32_t humanClass;
        int32_t list;  // the only column with weights; 0 none
        std::string name;
    };
    // In the last case column 1 has weights and the name still stays empty: nation 0 with class 1
    // gets no name, while class 12 of the same nation gets a surname.
    const Case cases[] = {
        {1, 1, 1, "John Smith"}, {2, 11, 2, "John Smith"}, {2, 1, 3, "John Smith"},
        {3, 4, 4, "John Smith"}, {0, 12, 1, "Smith"},  // an apeman of nature: row 28, the surname alone
        {0, 1, 1, ""},
    };
    for (const Case& c : cases) {
        // Only the column named by the case gets a weight, in each row. If creation read another
        // column for this nation and class, it would meet nothing but zeros and the full name
        // could not come out.
        for (int32_t row = 1; row <= MaxNationalityRow; ++row) {
            NameDatabase.row[row].weight.fill(0);
            NameDatabase.row[row].weight[static_cast<size_t>(c.list - 1)] = 10;
        }
        thumancreate r = HumanRecord(c.humanClass, c.nation);
        r.name = "";
        tclovek* human = NewHumanObject(r, false);
        ASSERT_NE(human, nullptr);
        EXPECT_EQ(human->name.str(), c.name) << "nation " << c.nation << " class " << c.humanClass;
    }
}

TEST_F(ObjectCreationTest, TheFaceSeedIsTakenFromStream13OrPutInItsPlace) {
    // The stored head code is shorter than the one given here: the second and the last of the nine
    // characters are missing from it.
    fake_->headCode = "41Bxyz789";
    core::SetRandomStreamSeed(13, 0);
    thumancreate fresh = HumanRecord();
    fresh.faceSource = FaceSource::Generated;
    tclovek* human = NewHumanObject(fresh, false);
    ASSERT_NE(human, nullptr);
    // The seed used is written back to the record as well as to the human, so the same face can be
    // asked for again. The human's face source changes to GivenPortrait once the portrait exists.
    EXPECT_EQ(fresh.faceSeed, 1);  // a stream state of 0 is taken as 1
    EXPECT_EQ(human->faceSeed, 1);
    EXPECT_EQ(human->faceSource, FaceSource::GivenPortrait);
    ASSERT_TRUE(human->portrait);
    EXPECT_EQ(human->skinColor, fake_->skinColor);
    EXPECT_EQ(human->hairColor, fake_->hairColor);
    EXPECT_EQ(human->headCode.str(), "4Bxyz78");
    EXPECT_EQ(human->headVariant, 4);

    // A given seed stands in for the generation; the stream's own state is put back.
    core::SetRandomStreamSeed(13, 5555);
    thumancreate seeded = HumanRecord();
    seeded.faceSource = FaceSource::Generated;
    seeded.faceSeed = 321;
    tclovek* other = NewHumanObject(seeded, false);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->faceSeed, 321);
    EXPECT_EQ(core::RandomStreamSeed(13), 5555u);
}

// A face that cannot be found does not refuse the human. The gallery name is kept, and the
// colours, code and variant stay at zero or empty.
TEST_F(ObjectCreationTest, AMissingGalleryFaceLeavesTheHeadEmpty) {
    thumancreate r = HumanRecord();  // gallery "none" holds no face
    tclovek* human = NewHumanObject(r, false);
    ASSERT_NE(human, nullptr);
    EXPECT_FALSE(human->portrait);
    EXPECT_EQ(human->galleryName, "none");
    EXPECT_EQ(human->skinColor, 0);
    EXPECT_EQ(human->hairColor, 0);
    EXPECT_TRUE(human->headCode.empty());
    EXPECT_EQ(human->headVariant, 0);
}

TEST_F(ObjectCreationTest, AGivenPortraitIsTakenOverFromTheRecord) {
    thumancreate r = HumanRecord();
    r.faceSource = FaceSource::GivenPortrait;
    r.givenPortrait = CurrentPortraits().CreatePortret(1);
    ASSERT_TRUE(r.givenPortrait);
    // The bare pointer is noted before creation because the record gives its portrait up. The same
    // address in the human shows that the portrait moved and was not copied.
    void* given = r.givenPortrait.get();
    tclovek* human = NewHumanObject(r, true);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->portrait.get(), given);
    EXPECT_FALSE(r.givenPortrait);
    // With its face source at 0 and no portrait left, the record must be filled again before it
    // can give another human this face.
    EXPECT_EQ(r.faceSource, 0);
    EXPECT_TRUE(human->deadRecord);
}

TEST_F(ObjectCreationTest, FaceChangesRedrawThePortrait) {
    // This colour is the 255 expected in the SetTeamColor call below.
    DefSides.side[2].color = 0x0000FF;
    const int32_t previousLook = std::exchange(engine::InterfaceIndex, 4);  // the American look
    thumancreate r = HumanRecord(13);
    r.side = 2;
    r.faceSource = FaceSource::GivenPortrait;
    r.givenPortrait = CurrentPortraits().CreatePortret(1);
    tclovek* human = NewHumanObject(r, true);
    ASSERT_NE(human, nullptr);
    // Side 2 is not the player's side in a multiplayer game, so the recolouring stops after the
    // portrait itself. In the single-player part that follows, the animation pictures and variants
    // are made as well.
    PlayerSide = 1;
    MultiplayerGame = true;  // not the player's side: no animation frames
    fake_->ClearCalls();
    RecolorFace(*human);
    EXPECT_EQ(fake_->Calls(fixtures::HookGroup::Portraits),
              (std::vector<std::string>{"SetTeamColor(\"p1\", 255)", "GenerujPortret(\"p1\")"}));
    MultiplayerGame = false;
    fake_->ClearCalls();
    RebuildFacePortrait(*human);
    EXPECT_EQ(fake_->Calls(fixtures::HookGroup::Portraits),
              (std::vector<std::string>{"SetNation(\"p1\", 1)", "PickClothing(\"p1\", \"\")", "GenerujPortret(\"p1\")",
                                        "AcquireAnimPictures(\"p1\")", "GenerateVariants(\"p1\")"}));
    fake_->ClearCalls();
    RefreshFaceForClass(*human);
    // Only two components and the closing call are checked, so other components may be set between
    // them, but the variants have to come last, after the changed portrait.
    const std::vector<std::string> calls = fake_->Calls(fixtures::HookGroup::Portraits);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetComponentByName(\"p1\", 1, \"us-pozadi\")"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetComponentByName(\"p1\", 14, \"vakm-us\")"), calls.end());
    EXPECT_EQ(calls.back(), "GenerateVariants(\"p1\")");

    // Without a portrait there is nothing to redraw.
    human->portrait.reset();
    fake_->ClearCalls();
    RecolorFace(*human);
    RebuildFacePortrait(*human);
    RefreshFaceForClass(*human);
    EXPECT_EQ(fake_->Calls(fixtures::HookGroup::Portraits), std::vector<std::string>{});
    engine::InterfaceIndex = previousLook;
    PlayerSide = 0;
}

// Outside a multiplayer game the side does not matter. In one, only a human of the player's side
// gets animated. This test has no fixture, so it sets both globals back itself.
TEST(NeedsAnimatedFaceTest, OnlyThePlayersSideInAMultiplayerGame) {
    tclovek human;
    human.side = 3;
    PlayerSide = 2;
    MultiplayerGame = false;
    EXPECT_TRUE(NeedsAnimatedFace(human));
    MultiplayerGame = true;
    EXPECT_FALSE(NeedsAnimatedFace(human));
    PlayerSide = 3;
    EXPECT_TRUE(NeedsAnimatedFace(human));
    MultiplayerGame = false;
    PlayerSide = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Crates

TEST_F(ObjectCreationTest, TimedCratesWaitForTheirTick) {
    CurrentTick = 1000;
    struct Case {
        bool timed;
        bool placeLater;
        int32_t appearTick;
        bool placed;
    };
    // The tick is counted from 1000: 65 ticks on for a timed crate, 525 for one placed later, and
    // -1 for no timer. Being timed alone does not keep a crate off the map; placeLater does.
    const Case cases[] = {{false, false, -1, true}, {true, false, 1065, true}, {true, true, 1525, false}};
    int32_t x = 8;
    for (const Case& c : cases) {
        tcratecreate r;
        // Number -1 keeps the crates off the table, and the rising column gives each its own hex,
        // so one cannot be taken for the occupant of another's cell.
        r.id = -1;
        r.x = ++x;
        r.y = SiteY;
        r.side = 3;
        r.amount = 4;
        r.material = Material::Cans;
        r.timed = c.timed;
        r.placeLater = c.placeLater;
        tcrate* crate = NewCrateObject(r);
        ASSERT_NE(crate, nullptr);
        EXPECT_EQ(crate->appearTick(), c.appearTick);
        EXPECT_EQ(crate->placed, c.placed);
        EXPECT_EQ(MapCell(x, SiteY).occupant, c.placed ? crate : nullptr);
        // Crates belong to no side: the 3 of the record is dropped.
        EXPECT_EQ(crate->side, 0);
        EXPECT_EQ(crate->amount(), 4);
        EXPECT_EQ(crate->lives, 200);
        EXPECT_EQ(crate->defence, 5);
        EXPECT_EQ(crate->damage[1], 0);
    }
}

TEST_F(ObjectCreationTest, AnOilCrateHurtsAndAScatterOffTheMapIsNegated) {
    tcratecreate oil;
    oil.x = SiteX;
    oil.y = SiteY;
    oil.material = Material::Oil;
    tcrate* crate = NewCrateObject(oil);
    ASSERT_NE(crate, nullptr);
    // Damage depends on the material. The cans of the test above have 0 in the first of these
    // entries, where oil has 400.
    EXPECT_EQ(std::vector<int32_t>({crate->damage[1], crate->damage[2], crate->damage[3]}),
              std::vector<int32_t>({400, 300, 300}));

    // The map's first hex: every scatter but (0, 0) points off the map.
    const int32_t firstX = MapGrid->rowFirstColumn[0];
    for (uint32_t seed : {11u, 12u, 13u}) {
        // The scatter is drawn x first, then y, each from -10 to 0. The seed is set again after
        // this preview so that creation repeats the same two draws. Negating them turns a scatter
        // that leaves the map at its first corner back towards the inside.
        core::SetRandomStreamSeed(15, seed);
        const int32_t sx = core::RandomStream15(11) - 10;
        const int32_t sy = core::RandomStream15(11) - 10;
        ASSERT_FALSE(sx == 0 && sy == 0) << "pick another seed";
        core::SetRandomStreamSeed(15, seed);
        tcratecreate r;
        r.x = firstX;
        r.y = 0;
        tcrate* edge = NewCrateObject(r);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->scatterX, -sx) << seed;
        EXPECT_EQ(edge->scatterY, -sy) << seed;
    }
}

TEST_F(ObjectCreationTest, AScatterOnTheMapIsKept) {
    // The larger map leaves room for the full scatter of up to 10 columns and rows to the left and
    // up from (30, 20), so the drawn values must arrive with their sign unchanged.
    MakeFlatMap(40, 40);
    core::SetRandomStreamSeed(15, 11);
    const int32_t sx = core::RandomStream15(11) - 10;
    const int32_t sy = core::RandomStream15(11) - 10;
    core::SetRandomStreamSeed(15, 11);
    tcratecreate r;
    r.x = 30;
    r.y = 20;
    ASSERT_TRUE(IsHexOnMap(30 + sx, 20 + sy));
    tcrate* crate = NewCrateObject(r);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->scatterX, sx);
    EXPECT_EQ(crate->scatterY, sy);
}

// ---------------------------------------------------------------------------------------------------------------
// Vehicles

TEST_F(ObjectCreationTest, FuelFollowsEngineAndEnergyStore) {
    struct Case {
        int32_t engine;
        int32_t energyStore;
        int32_t fuel;
        int32_t capacity;
        bool outOfFuel;
    };
    // A store of zero or more is a percentage of the capacity: 50 gives 50000 of 100000 or 5000 of
    // 10000. A negative one is the amount itself without its sign, so -7 gives 7. Aldurium has
    // capacity 0 but holds 1, which keeps it from counting as out of fuel.
    const Case cases[] = {
        {EngineKind::Combustion, 50, 50000, 100000, false}, {EngineKind::Combustion, -7, 7, 100000, false},
        {EngineKind::Combustion, 0, 0, 100000, true},       {EngineKind::Solar, 50, 5000, 10000, false},
        {EngineKind::Solar, -30, 30, 10000, false},         {EngineKind::Aldurium, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        tvehiclecreate r = VehicleRecord(1, c.engine);
        r.energyStore = c.energyStore;
        tvehicle* v = NewVehicleObject(r);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->fuel, c.fuel) << c.engine << " " << c.energyStore;
        EXPECT_EQ(v->fuelCapacity, c.capacity) << c.engine;
        EXPECT_EQ(v->outOfFuel, c.outOfFuel) << c.engine << " " << c.energyStore;
    }
}

TEST_F(ObjectCreationTest, ChassisAndWeaponSetTheVehiclesParts) {
    DefVehicles.chassis[MastodonChassisInRules].vehicleType = VehicleType::Mastodont;
    DefVehicles.chassis[3].movementType = 4;
    DefVehicles.weapon[20].rotateType = RotateType::Limited;
    DefVehicles.weapon[21].rotateType = RotateType::Free;
    tvehiclecreate mastodon = VehicleRecord(MastodonChassisInRules);
    mastodon.dir = 2;
    tvehicle* m = NewVehicleObject(mastodon);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->chassis, MastodonChassis);
    // All four values differ from what the record asks for, or are fixed whatever it says: nation
    // 1, a combustion engine, manual control and weapon 20 were given.
    EXPECT_EQ(std::vector<int32_t>({m->nation, m->engine, m->control, m->weapon}),
              std::vector<int32_t>({0, EngineKind::Aldurium, VehicleControl::Rider, 61}));
    EXPECT_EQ(m->turnTicks, 16);

    tvehiclecreate limited = VehicleRecord(3);
    // The direction is 2, as for the free turret below, yet both angles stay 0, where the free one
    // gets 6 x 2 = 12 for turret and hull.
    limited.dir = 2;
    tvehicle* l = NewVehicleObject(limited);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->turnTicks, 24);
    EXPECT_EQ(l->turretAngle, 0);  // a limited turret starts straight
    EXPECT_EQ(l->hullAngle, 0);

    tvehiclecreate free = VehicleRecord();
    free.dir = 2;
    free.weapon = 21;
    tvehicle* f = NewVehicleObject(free);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->turretAngle, 12);
    EXPECT_EQ(f->hullAngle, 12);
    EXPECT_EQ(f->maxLives, 1000);
    EXPECT_FALSE(CreatingObject);
}

TEST_F(ObjectCreationTest, ADriverGivesTheVehicleItsSide) {
    thumancreate h = HumanRecord();
    h.side = 5;
    tclovek* driver = NewHumanObject(h, false);
    ASSERT_NE(driver, nullptr);
    tvehiclecreate r = VehicleRecord();
    // This is the link made from the other end: the vehicle's record names an existing human. The
    // result must be the same on both sides, with the driver's side 5 replacing the record's 2.
    r.driver = driver;
    tvehicle* v = NewVehicleObject(r);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->side, 5);
    EXPECT_EQ(driver->container.get(), v);
}

TEST_F(ObjectCreationTest, ABehemothGetsNineTurretsTurnedToItsFacing) {
    tvehiclecreate r = VehicleRecord(CreatedBehemothChassis);
    r.dir = 1;
    r.side = 3;
    tvehicle* behemoth = NewVehicleObject(r);
    ASSERT_NE(behemoth, nullptr);
    EXPECT_EQ(behemoth->weapon, 59);
    EXPECT_EQ(behemoth->turnTicks, 36);
    EXPECT_FALSE(CreatingObject);
    // Facing 1 turns an offset (a, b) to (a - b, a).
    struct Slot {
        int32_t weapon;
        int32_t dx;
        int32_t dy;
        int32_t a;
        int32_t b;
        int32_t mountAngle;
    };
    // Slot 1 has offset (1, -1), which turns to (1 + 1, 1) = (2, 1). The turret keeps the unturned
    // offset, and only its hex follows the facing, so x and y can be worked out again from the
    // offsets when the facing changes.
    const Slot slots[9] = {
        {56, 2, 1, 1, -1, 4},    {56, -1, 1, 1, 2, 14}, {56, -2, -1, -1, 1, 22},
        {56, 1, -1, -1, -2, 32}, {57, 1, 2, 2, 1, 8},   {57, -1, -2, -2, -1, 26},
        {58, 0, 0, 0, 0, 0},     {58, 0, 0, 0, 0, 12},  {58, 0, 0, 0, 0, 24},
    };
    for (int32_t i = 1; i <= 9; ++i) {
        const Slot& s = slots[i - 1];
        tvehicle* turret = behemoth->turretSlots[i].get();
        ASSERT_NE(turret, nullptr) << "slot " << i;
        EXPECT_EQ(turret->weapon, s.weapon) << "slot " << i;
        EXPECT_EQ(turret->x, SiteX + s.dx) << "slot " << i;
        EXPECT_EQ(turret->y, SiteY + s.dy) << "slot " << i;
        EXPECT_EQ(turret->mountOffsetA, s.a) << "slot " << i;
        EXPECT_EQ(turret->mountOffsetB, s.b) << "slot " << i;
        EXPECT_EQ(turret->mountAngle, s.mountAngle) << "slot " << i;
        EXPECT_EQ(turret->parentVehicle().get(), behemoth) << "slot " << i;
        // Facing 1 at 6 units per direction. The side follows the Behemoth's record, but the
        // nation is 3 although that record says 1.
        EXPECT_EQ(turret->hullAngle, 6);
        EXPECT_EQ(turret->chassis, CreatedTurretChassis);
        EXPECT_EQ(turret->side, 3);
        EXPECT_EQ(turret->nation, 3);
        EXPECT_FALSE(turret->placed);
    }
    // The Behemoth and its nine turrets each take a number in the table. Being unplaced, the
    // turrets do not occupy the hexes they are given.
    EXPECT_EQ(ObjectCount(), 10);
}

TEST_F(ObjectCreationTest, ABehemothMadeWhileLoadingGetsNoTurrets) {
    GameStateLoading = true;
    tvehicle* behemoth = NewVehicleObject(VehicleRecord(CreatedBehemothChassis));
    // The flag is lowered before the first check, so a failing assertion cannot leave it set for
    // the tests that follow.
    GameStateLoading = false;
    ASSERT_NE(behemoth, nullptr);
    for (const Ref<tvehicle>& slot : behemoth->turretSlots) EXPECT_FALSE(slot);
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(ObjectCreationTest, ASpawnedBehemothNeedsARoomyHex) {
    // A hex off the map gives no vehicle, and the empty table shows that neither a body nor
    // turrets were left behind.
    EXPECT_EQ(SpawnVehicleAt(-5, -5, 0, 2), nullptr);
    EXPECT_EQ(ObjectCount(), 0);
    // No chassis is passed, yet the result is a full Behemoth, placed and with its ninth and last
    // turret in place.
    tvehicle* spawned = SpawnVehicleAt(SiteX, SiteY, 0, 2);
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(spawned->placed);
    EXPECT_EQ(spawned->side, 2);
    EXPECT_EQ(spawned->vehicleType, VehicleType::Behemoth);
    EXPECT_TRUE(spawned->turretSlots[9]);
    EXPECT_EQ(MapCell(SiteX, SiteY).occupant, spawned);
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings

TEST_F(ObjectCreationTest, ALabHasItsPartsBesideIt) {
    tbuildingcreate r = BuildingRecord(BuildingKind::Lab);
    r.dir = 0;
    r.labPartB = 5;
    tbuilding* lab = NewBuildingObject(r);
    ASSERT_NE(lab, nullptr);
    EXPECT_TRUE(lab->isLab);
    // A part given as 0 is filled in, while a part with a number, like the 5 of part B, is kept.
    EXPECT_EQ(lab->labPartA, TypeOfKind(9));  // 0: the nation's basic lab part
    EXPECT_EQ(lab->labPartB, 5);
    EXPECT_EQ(lab->labPartADir, 3);
    EXPECT_EQ(lab->labPartBDir, 0);
    // Directions 1 (right) and 2 (lower right); 4 (left) and 5 (upper left).
    EXPECT_EQ(std::vector<int32_t>({lab->labPartAHex[1], lab->labPartAHex[2]}),
              std::vector<int32_t>({SiteX + 2, SiteY + 1}));
    EXPECT_EQ(std::vector<int32_t>({lab->labPartBHex[1], lab->labPartBHex[2]}),
              std::vector<int32_t>({SiteX - 2, SiteY - 1}));
    // A lab facing direction 0 starts at 18, which is three directions of 6 units, and not at 0.
    EXPECT_EQ(lab->turretAngle, 18);
    EXPECT_EQ(lab->initialLives, 800);
    EXPECT_FALSE(CreatingObject);

    tbuildingcreate depot = BuildingRecord(BuildingKind::Depot);
    tbuilding* notLab = NewBuildingObject(depot);
    ASSERT_NE(notLab, nullptr);
    EXPECT_FALSE(notLab->isLab);
    EXPECT_EQ(notLab->labPartA, 0);
}

TEST_F(ObjectCreationTest, AFootprintIsTheTypesTurnedUnlessOneIsGiven) {
    // Two hexes are needed here, because the single hex of the set-up looks the same in every
    // direction and would hide a missing turn.
    DefBuildings.building[TypeOfKind(BuildingKind::Warehouse)].shape.entries = {{0, 0}, {1, 0}};
    tbuildingcreate r = BuildingRecord(BuildingKind::Warehouse);
    r.dir = 1;
    r.placed = true;
    tbuilding* b = NewBuildingObject(r);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->footprint, RotatedShape(DefBuildings.building[TypeOfKind(BuildingKind::Warehouse)].shape, 1));
    EXPECT_EQ(b->ring, ShapeRing(b->footprint));
    EXPECT_EQ(b->unitSize, 0);
    EXPECT_TRUE(b->placed);
    EXPECT_EQ(MapCell(SiteX, SiteY).occupant, b);

    tbuildingcreate given = BuildingRecord(BuildingKind::Warehouse);
    given.x = SiteX + 4;
    // A footprint in the record is used as it stands, in place of the shape of the type.
    given.footprint.entries = {{0, 0}, {0, 1}};
    tbuilding* g = NewBuildingObject(given);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->footprint, given.footprint);
}

TEST_F(ObjectCreationTest, ANegativeBaseNumberFoundsABase) {
    tbuildingcreate r = BuildingRecord(BuildingKind::Depot);
    r.placed = true;
    // -1 asks for a new base. The building then holds the real number, 1 for the first base, and
    // the -1 is not stored.
    r.baseNumber = -1;
    tbuilding* depot = NewBuildingObject(r);
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(BaseList.size(), 1u);
    EXPECT_EQ(depot->baseNumber, 1);

    // An unplaced building belongs to no base.
    tbuildingcreate unplaced = BuildingRecord(BuildingKind::Depot);
    unplaced.x = SiteX + 4;
    unplaced.baseNumber = -1;
    tbuilding* later = NewBuildingObject(unplaced);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->baseNumber, 0);
    EXPECT_EQ(BaseList.size(), 1u);
}

TEST_F(ObjectCreationTest, AnUnknownBuildingTypeLeavesTheTableAsItWas) {
    Put<tclovek>(0, 1, 3, 3);
    const int32_t live = RecordAllocator::LiveCount();
    for (int32_t type : {0, BuildingCount + 1}) {
        // The three ways to ask for a number: the next free one, off the table, and a fixed one.
        // Each could leave a different trace behind, in the count, the off-table list or slot 7.
        for (int32_t id : {0, -1, 7}) {
            tbuildingcreate r = BuildingRecord(BuildingKind::Depot);
            r.buildingType = type;
            r.id = id;
            r.placed = true;
            // Lowered in each round, since the object put in at the start or an earlier round may
            // have raised it, and a failed creation must not report a change.
            ObjectsChanged = false;
            try {
                NewBuildingObject(r);
                ADD_FAILURE() << "no error for type " << type;
            } catch (const platform::Error& e) {
                EXPECT_EQ(std::string(e.what()), "Building definition error: druh=" + std::to_string(type));
            }
            EXPECT_EQ(ObjectCount(), 1) << type << " " << id;
            EXPECT_TRUE(OffTableObjects().empty());
            EXPECT_EQ(ObjectAt(7), nullptr);
            EXPECT_FALSE(CreatingObject);
            EXPECT_FALSE(ObjectsChanged);
        }
        tbuildingcreate detached = BuildingRecord(BuildingKind::Depot);
        detached.buildingType = type;
        EXPECT_THROW(NewDetachedBuilding(detached), platform::Error);
    }
    // Checked once after every attempt, detached ones included, so a record that was allocated
    // before the error and not given back would show here.
    EXPECT_EQ(RecordAllocator::LiveCount(), live);
    EXPECT_EQ(MapCell(SiteX, SiteY).occupant, nullptr);
}

TEST_F(ObjectCreationTest, ADetachedBuildingStaysOutOfTableAndMap) {
    tbuildingcreate r = BuildingRecord(BuildingKind::Lab);
    // Both wishes are ignored for a detached building: it takes no hex, founds no base and has an
    // empty footprint and ring. The values that need no map, such as the lab part and the state
    // value, are still set.
    r.placed = true;
    r.baseNumber = -1;
    tbuilding* b = NewDetachedBuilding(r);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->id, 0);
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_TRUE(OffTableObjects().empty());
    EXPECT_EQ(MapCell(SiteX, SiteY).occupant, nullptr);
    EXPECT_TRUE(b->footprint.Empty());
    EXPECT_TRUE(b->ring.Empty());
    EXPECT_EQ(b->baseNumber, 0);
    EXPECT_TRUE(BaseList.empty());
    EXPECT_EQ(b->buildingType, TypeOfKind(BuildingKind::Lab));
    EXPECT_EQ(b->labPartA, TypeOfKind(9));
    EXPECT_EQ(b->stateValue, 37);
    // No table holds this building, so whoever asked for it has to give it back to the allocator.
    RecordAllocator::Free(b);
}

TEST_F(ObjectCreationTest, CratesUnderAFootprintAreSummedByMaterial) {
    const std::pair<int32_t, int32_t> crates[] = {{Material::Cans, 2}, {Material::Cans, 3}, {Material::Oil, 1}};
    int32_t x = SiteX;
    for (const auto& [material, amount] : crates) {
        tcratecreate c;
        c.x = x++;
        c.y = SiteY;
        c.material = static_cast<uint8_t>(material);
        c.amount = amount;
        ASSERT_NE(NewCrateObject(c), nullptr);
    }
    tbuildingcreate r = BuildingRecord(BuildingKind::Depot);
    // The three crates lie on the first three hexes. The fourth hex is empty and must add nothing.
    r.footprint.entries = {{0, 0}, {1, 0}, {2, 0}, {0, 1}};
    // Starting from 9 shows that the function clears all five sums itself. Each unit of a crate
    // counts 10: (2 + 3) x 10 = 50 cans and 1 x 10 = 10 oil.
    int32_t sums[5] = {9, 9, 9, 9, 9};
    SumCratesUnderFootprint(r, sums);
    EXPECT_EQ(std::vector<int32_t>(std::begin(sums), std::end(sums)), std::vector<int32_t>({0, 50, 10, 0, 0}));
}

}  // namespace
}  // namespace world
