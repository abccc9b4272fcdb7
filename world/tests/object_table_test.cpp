// Object numbering, the walk over the table, the release of records and the lists beside the table.
#include "world/object_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/fixtures/world_state.h"

namespace world {
namespace {

using ObjectTableTest = fixtures::WorldTest;

// Fills slots 1..count with crates, then empties the slots listed.
void FillTable(int32_t count, std::initializer_list<int32_t> emptied = {}) {
    // ASSERT_NE only leaves this helper when it fails, so the calling test carries on with a
    // shorter table. Asking for each number in turn raises the count to n one step at a time.
    for (int32_t n = 1; n <= count; ++n) ASSERT_NE(NewNumberedRecord<tcrate>(n), nullptr) << n;
    // Releasing a record empties its slot but leaves the count alone: filling 10 and emptying 4
    // still gives an ObjectCount of 10.
    for (int32_t n : emptied) ReleaseObjectRecord(ObjectAt(n));
}

TEST_F(ObjectTableTest, RequestedNumbers) {
    struct Case {
        const char* what;
        int32_t filled;                // slots 1..filled hold objects
        std::vector<int32_t> emptied;  // ... except these
        int32_t requested;
        std::optional<int32_t> number;  // none: refused
        int32_t countAfter;             // ObjectCount afterwards
    };
    // A request of 0 takes the count plus one and does not look for gaps, while a positive request
    // names its slot. That is why a table with a count of 2000 and slot 1500 empty refuses 0 but
    // grants 1500.
    const Case cases[] = {
        {"next number", 10, {}, 0, 11, 11},
        {"a number above the count raises it", 10, {}, 1800, 1800, 1800},
        {"a free slot below the count", 10, {4}, 4, 4, 10},
        {"a taken slot", 10, {}, 7, std::nullopt, 10},
        {"the last slot", 10, {}, 2000, 2000, 2000},
        {"a full table gives no next number", 2000, {1500}, 0, std::nullopt, 2000},
        {"a full table with a free slot requested", 2000, {1500}, 1500, 1500, 2000},
        {"above the table", 10, {}, 2001, std::nullopt, 10},
        // 70000 narrowed to 16 bits would be 4464, a free slot: the full value must be refused.
        {"checked before it is narrowed", 10, {}, 70000, std::nullopt, 10},
        {"a negative number goes off the table", 10, {}, -1, -1, 10},
        {"the lowest off-table number", 10, {}, -32768, -32768, 10},
        // -65536 narrowed would be 0, the next free number.
        {"below what a number holds", 10, {}, -65536, std::nullopt, 10},
    };
    // Each row starts from a reset world, because a number granted in one row would raise the
    // count for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorldState();
        FillTable(c.filled);
        for (int32_t n : c.emptied) ReleaseObjectRecord(ObjectAt(n));
        // Taken after the emptying, so that a refused request can be held to exactly this number
        // of records.
        const int32_t liveBefore = RecordAllocator::LiveCount();

        // Asking for a number does not reserve it. The creation that follows makes the same
        // request and must get the same answer, for example 11 both times for a request of 0 after
        // 10 objects.
        EXPECT_EQ(ChooseObjectNumber(c.requested), c.number);
        tmapobject* object = NewNumberedRecord<tvehicle>(c.requested);
        if (!c.number) {
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(RecordAllocator::LiveCount(), liveBefore);  // nothing allocated
        } else {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->id, *c.number);
            EXPECT_EQ(object->kind, ObjectKind::Vehicle);
            // A negative number is kept as the object's id but has no slot, so only positive
            // numbers can be looked up with ObjectAt.
            if (*c.number > 0) {
                EXPECT_EQ(ObjectAt(*c.number), object);
            }
        }
        // The count is the highest number used and not the number of objects: 10 crates and a
        // vehicle at 1800 give 1800. Refused and off-table requests leave it as it was.
        EXPECT_EQ(ObjectCount(), c.countAfter);
    }
}

TEST_F(ObjectTableTest, NextUnnumberedObjectFollowsTheHighestRequested) {
    FillTable(10);
    ASSERT_NE(NewNumberedRecord<tclovek>(1800), nullptr);
    tmapobject* next = NewNumberedRecord<tclovek>(0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->id, 1801);
    EXPECT_EQ(ObjectCount(), 1801);
    // Slots between stay empty and are still free on request.
    EXPECT_EQ(ObjectAt(500), nullptr);
    // The gap from 11 to 1799 is passed over only by requests for the next number; naming a slot
    // in it still works.
    EXPECT_EQ(ChooseObjectNumber(500), 500);
}

TEST_F(ObjectTableTest, OffTableObjectsAreNewestFirstAndOutsideEveryPass) {
    FillTable(3);
    tmapobject* first = NewNumberedRecord<tcrate>(OffTableNumber);
    tmapobject* second = NewNumberedRecord<tcrate>(OffTableNumber);
    // Another negative number joins the same list. Its place there comes from when it was made and
    // not from its number, so -7 stands in front of the two earlier crates.
    tmapobject* third = NewNumberedRecord<tcrate>(-7);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(ObjectCount(), 3);
    std::vector<tmapobject*> listed(OffTableObjects().begin(), OffTableObjects().end());
    EXPECT_EQ(listed, (std::vector<tmapobject*>{third, second, first}));

    std::vector<int32_t> walked;
    for (tmapobject& object : TableObjects()) walked.push_back(object.id);
    EXPECT_EQ(walked, (std::vector<int32_t>{1, 2, 3}));

    // Released from the middle of the list; the others keep their order.
    ReleaseObjectRecord(second);
    listed.assign(OffTableObjects().begin(), OffTableObjects().end());
    EXPECT_EQ(listed, (std::vector<tmapobject*>{third, first}));
    EXPECT_EQ(RecordAllocator::LiveCount(), 3 + 2 + 3);  // the table, the list, the icon prototypes
}

TEST_F(ObjectTableTest, WalkSkipsEmptySlotsAndObjectsRemovedOnTheWay) {
    FillTable(8, {2, 5});
    std::vector<int32_t> walked;
    // Held in a variable so that both ends come from one walk, taken while the count is 8. The
    // crate made on the way gets number 9, although 2, 5 and 6 are free by then, and so lies
    // beyond the end.
    const TableWalk walk = TableObjects();
    for (auto it = walk.begin(); it != walk.end(); ++it) {
        walked.push_back(it->id);
        EXPECT_EQ(it.Number(), it->id);
        // Removing a later object on the way: the walk passes its slot over.
        if (it->id == 3) ReleaseObjectRecord(ObjectAt(6));
        // An object made on the way above the count at the start is not met.
        if (it->id == 4) {
            ASSERT_NE(NewNumberedRecord<tcrate>(0), nullptr);
        }
    }
    // 2 and 5 were empty from the start, 6 was emptied while the walk stood at 3, and 9 came too
    // late.
    EXPECT_EQ(walked, (std::vector<int32_t>{1, 3, 4, 7, 8}));
    EXPECT_EQ(ObjectCount(), 9);
}

TEST_F(ObjectTableTest, ReadingANumberOutsideTheTableGivesNil) {
    FillTable(3);
    // The last number, 4, is a valid slot that was never filled. It reads the same as a number
    // outside the table, so a null result does not tell a caller which of the two it met.
    for (int32_t n : {0, -1, 2001, 70000, -70000, 4}) EXPECT_EQ(ObjectAt(n), nullptr) << n;
}

TEST_F(ObjectTableTest, NewRecordsStartZeroFilledEvenInAReusedBlock) {
    // Dirty a record of each kind, free it, and take its block again.
    tclovek* human = NewNumberedRecord<tclovek>(5);
    human->side = 3;
    human->lives = 777;
    human->sideMark[8] = -1;
    human->seenBy[0] = 9;
    human->name = "Fritz";
    human->skillLevel[4] = 10;
    human->galleryName = "g";
    human->planFlag = true;
    human->actionClock = 1.5f;
    human->laserLinks[4].partner = 12;
    human->laserLinks[4].path = NewShape(3);
    human->unitOptions[12] = 1;
    human->fromToPos[6] = 40;
    // The record refers to itself when it is released. Its block is taken again at the same
    // address, and the new record's container must still read as none and not as the new record.
    human->container = human;
    ReleaseObjectRecord(human);

    // A different number from the first time, so that an id left over from the old record could
    // not pass for a fresh one.
    tclovek* again = NewNumberedRecord<tclovek>(9);
    EXPECT_EQ(again, human) << "the freed block is taken again, which makes this test meaningful";
    EXPECT_EQ(again->id, 9);
    EXPECT_EQ(again->side, 0);
    EXPECT_EQ(again->lives, 0);
    EXPECT_EQ(again->sideMark[8], 0);
    EXPECT_EQ(again->seenBy[0], 0);
    EXPECT_TRUE(again->name.empty());
    EXPECT_EQ(again->skillLevel[4], 0);
    EXPECT_TRUE(again->galleryName.empty());
    EXPECT_FALSE(again->planFlag);
    EXPECT_EQ(again->actionClock, 0.0f);
    EXPECT_EQ(again->laserLinks[4].partner, 0);
    EXPECT_TRUE(again->laserLinks[4].path.Empty());
    EXPECT_EQ(again->unitOptions[12], 0);
    EXPECT_EQ(again->fromToPos[6], 0);
    EXPECT_FALSE(again->container);
    EXPECT_EQ(again->orders, nullptr);

    // For the building and the vehicle only the starting values are checked; nothing was written
    // to such records beforehand. The kind comes from the record type given to NewNumberedRecord.
    tbuilding* building = NewNumberedRecord<tbuilding>(0);
    EXPECT_EQ(building->kind, ObjectKind::Building);
    EXPECT_EQ(building->occupantCount, 0);
    EXPECT_FALSE(building->occupants[16]);
    EXPECT_EQ(building->research[4], 0);
    EXPECT_TRUE(building->footprint.Empty());
    tvehicle* vehicle = NewNumberedRecord<tvehicle>(0);
    EXPECT_EQ(vehicle->cargo[4], 0);
    EXPECT_FALSE(vehicle->turretSlots[9]);
    EXPECT_FALSE(vehicle->smoke);
}

TEST_F(ObjectTableTest, RenumberingMovesTheObjectAndUsesUpTheNextNumber) {
    FillTable(4);
    tmapobject* object = ObjectAt(2);
    // The object itself stays where it is in memory and only changes slots: 2 becomes empty, 5
    // holds the same pointer, and the count rises although there are still four objects. The later
    // steps build on this count, taking 6, 7 and 8 in turn.
    ASSERT_TRUE(MoveToNewNumber(*object));
    EXPECT_EQ(object->id, 5);
    EXPECT_EQ(ObjectAt(5), object);
    EXPECT_EQ(ObjectAt(2), nullptr);
    EXPECT_EQ(ObjectCount(), 5);

    // An off-table object moves into the table.
    tmapobject* crate = NewNumberedRecord<tcrate>(OffTableNumber);
    ASSERT_TRUE(MoveToNewNumber(*crate));
    EXPECT_EQ(crate->id, 6);
    EXPECT_TRUE(OffTableObjects().empty());

    // A number used up without an object stays empty.
    ASSERT_TRUE(UseUpObjectNumber());
    EXPECT_EQ(ObjectCount(), 7);
    EXPECT_EQ(ObjectAt(7), nullptr);
    EXPECT_EQ(NewNumberedRecord<tcrate>(0)->id, 8);
}

TEST_F(ObjectTableTest, AFullTableGivesNoNewNumber) {
    // No slot is free here, but the refusals below depend on the count: it stands at 2000, so the
    // next number would be 2001.
    FillTable(2000);
    tmapobject* object = ObjectAt(10);
    // 2001 would lie past the table: the object keeps its number.
    EXPECT_FALSE(MoveToNewNumber(*object));
    EXPECT_EQ(object->id, 10);
    EXPECT_EQ(ObjectAt(10), object);
    EXPECT_FALSE(UseUpObjectNumber());
    EXPECT_EQ(ObjectCount(), 2000);
}

TEST_F(ObjectTableTest, ClearingChangedFlagsTouchesTableObjectsOnly) {
    // Slot 2 is emptied so that the clearing has to step over a gap to reach object 3.
    FillTable(3, {2});
    tmapobject* crate = NewNumberedRecord<tcrate>(OffTableNumber);
    ObjectAt(1)->changed = true;
    ObjectAt(3)->changed = true;
    crate->changed = true;
    ClearObjectChangedFlags();
    EXPECT_FALSE(ObjectAt(1)->changed);
    EXPECT_FALSE(ObjectAt(3)->changed);
    EXPECT_TRUE(crate->changed);
}

TEST_F(ObjectTableTest, ClearingTheTableFreesEveryRecordInAndOffIt) {
    FillTable(5);
    // References are used because they read as none once their record is released. Plain pointers
    // would dangle after the clearing and could not be checked.
    ObjectRef inTable = ObjectAt(3);
    ObjectRef offTable = NewNumberedRecord<tcrate>(OffTableNumber);
    GameStateLoading = CreatingObject = ObjectsChanged = true;
    LastPlacementError = "Too close to the edge";
    ClearObjectTable();
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_FALSE(inTable);
    EXPECT_FALSE(offTable);
    EXPECT_TRUE(OffTableObjects().empty());
    EXPECT_FALSE(GameStateLoading || CreatingObject || ObjectsChanged);
    EXPECT_TRUE(LastPlacementError.empty());
    // Numbering starts again at 1, so numbers remembered from before the clearing may later name
    // different objects.
    EXPECT_EQ(NewNumberedRecord<tcrate>(0)->id, 1);
}

TEST_F(ObjectTableTest, IdentAndNameAreCutToTheirLength) {
    struct Case {
        const char* given;
        const char* ident;  // at most 12 characters
    };
    const Case cases[] = {
        {"", ""},
        {"twelve_chars", "twelve_chars"},
        {"thirteen_char", "thirteen_cha"},
        // Counted in characters: a two-byte letter is never split.
        {"\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99",
         "\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99\xc5\x99"},
        // A stray continuation byte or a cut-off sequence counts as one character.
        {"\x80\xc5", "\x80\xc5"},
    };
    tclovek* human = NewNumberedRecord<tclovek>(0);
    for (const Case& c : cases) {
        // Each assignment replaces the whole text, so one record serves all rows. The limit counts
        // characters: twelve two-byte letters are kept whole and take 24 bytes.
        human->ident = c.given;
        EXPECT_EQ(human->ident.str(), c.ident) << c.given;
    }
    // A name has its own limit of 30 characters, so the last of the 31 is dropped.
    human->name = std::string(31, 'n');
    EXPECT_EQ(human->name.str(), std::string(30, 'n'));
    // The ident in tcreatehead is cut to 12 characters as well, so a long one matches the ident of
    // an object given the same text.
    tcreatehead head;
    head.ident = "an_identifier_too_long";
    EXPECT_EQ(head.ident.str(), "an_identifie");
}

TEST_F(ObjectTableTest, EnvironmentElementsKeepTheirPositions) {
    std::vector<tenvelement*> made;
    for (int32_t i = 0; i < 4; ++i) {
        auto element = std::make_unique<tenvelement>();
        element->x = i;
        // On success the list takes ownership and empties the caller's pointer. The plain pointer
        // returned stays usable for as long as the element is in the list.
        made.push_back(AppendEnvElement(element));
        EXPECT_EQ(element, nullptr);
        EXPECT_EQ(made.back()->listIndex, i + 1);
    }
    // Taking the second moves the last into its place.
    std::unique_ptr<tenvelement> taken = TakeEnvElement(made[1]);
    ASSERT_EQ(taken.get(), made[1]);
    // Positions count from 1, and 0 marks an element that is in no list.
    EXPECT_EQ(taken->listIndex, 0);
    EXPECT_EQ(EnvElementCount(), 3);
    EXPECT_EQ(EnvElementAt(2), made[3]);
    EXPECT_EQ(made[3]->listIndex, 2);
    // Taking the last leaves the others; one not in the list is refused.
    EXPECT_NE(TakeEnvElement(made[3]), nullptr);
    // This element was taken out before and now belongs to the test, so a second taking must find
    // nothing. Otherwise two owners would free it.
    EXPECT_EQ(TakeEnvElement(taken.get()), nullptr);
    EXPECT_EQ(EnvElementCount(), 2);
    EXPECT_EQ(EnvElementAt(1), made[0]);
    // After the first taking the order was made[0], made[3], made[2]. Taking made[3] from position
    // 2 therefore brings made[2] down from 3 to 2. made[3] was freed with the unnamed result of
    // that call and may only be compared, not read.
    EXPECT_EQ(EnvElementAt(2), made[2]);
    EXPECT_EQ(EnvElementAt(3), nullptr);
}

TEST_F(ObjectTableTest, AFullEnvironmentListLeavesTheElementWithTheCaller) {
    for (int32_t i = 0; i < EnvElementCapacity; ++i) {
        auto element = std::make_unique<tenvelement>();
        ASSERT_NE(AppendEnvElement(element), nullptr);
    }
    auto extra = std::make_unique<tenvelement>();
    // The refusal shows as a null result, and the element must still be in the caller's pointer,
    // so that it can be used or freed there.
    EXPECT_EQ(AppendEnvElement(extra), nullptr);
    EXPECT_NE(extra, nullptr);
    EXPECT_EQ(EnvElementCount(), EnvElementCapacity);
}

TEST_F(ObjectTableTest, CorpsesAreNewestFirst) {
    auto make = [](int32_t age) {
        auto corpse = std::make_unique<tcorpse>();
        corpse->age = age;
        return corpse;
    };
    PushCorpse(make(1));
    tcorpse* middle = PushCorpse(make(2));
    PushCorpse(make(3));
    // The result is not kept, so the corpse is freed at the end of this statement and middle must
    // not be used afterwards.
    EXPECT_NE(TakeCorpse(middle), nullptr);
    // This corpse lives on the stack. TakeCorpse has to look for it in the list and not simply
    // wrap the pointer it is given, since an owning pointer would try to delete it.
    tcorpse stranger;
    EXPECT_EQ(TakeCorpse(&stranger), nullptr);
    std::vector<int32_t> ages;
    for (const auto& corpse : CorpseList()) ages.push_back(corpse->age);
    EXPECT_EQ(ages, (std::vector<int32_t>{3, 1}));
}

// The distance of two objects is that of their hexes, whichever kinds they are and whichever comes first.
TEST_F(ObjectTableTest, ObjectDistanceIsTheHexDistanceOfTheirPositions) {
    struct Case {
        int32_t x1, y1, x2, y2;
    };
    const Case cases[] = {{3, 4, 6, 2}, {3, 4, 6, 7}, {0, 0, 0, 0}, {-2, 5, 4, -1}};
    tclovek* human = NewNumberedRecord<tclovek>(0);
    // The building is detached and has no place in the table; the distance needs only the two
    // positions.
    tbuilding* building = NewDetachedRecord<tbuilding>();
    for (const Case& c : cases) {
        human->x = c.x1;
        human->y = c.y1;
        building->x = c.x2;
        building->y = c.y2;
        EXPECT_EQ(ObjectDistance(*human, *building), HexDistance(c.x1, c.y1, c.x2, c.y2));
        EXPECT_EQ(ObjectDistance(*building, *human), HexDistance(c.x1, c.y1, c.x2, c.y2));
    }
    human->x = 3, human->y = 4, building->x = 6, building->y = 2;
    // A fixed number, because the loop only compares two functions that could be wrong together.
    // From (3, 4) to (6, 2) x rises by 3 and y falls by 2. No single hex step does both, so the
    // steps add up to 3 + 2 = 5.
    EXPECT_EQ(ObjectDistance(*human, *building), 5);
}

}  // namespace
}  // namespace world
