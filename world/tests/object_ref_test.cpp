// References to records: they follow an object through renumbering, reach objects off the table and detached ones,
// and read as none once the record is freed, even when its storage holds a new record.
#include "world/object_ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/fixtures/world_state.h"
#include "world/object_table.h"

namespace world {
namespace {

using ObjectRefTest = fixtures::WorldTest;

TEST_F(ObjectRefTest, AStaleReferenceReadsAsNoneAfterTheRecordIsFreed) {
    tclovek* human = NewNumberedRecord<tclovek>(0);
    Ref<tclovek> ref = human;
    ObjectRef common = ref;
    ASSERT_EQ(ref.get(), human);
    ReleaseObjectRecord(human);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(common);

    // The freed block holds the next human; the old references still read as none, a new one reaches it.
    tclovek* next = NewNumberedRecord<tclovek>(0);
    ASSERT_EQ(next, human) << "the block is reused, so only the generation tells the two apart";
    EXPECT_FALSE(ref);
    EXPECT_FALSE(common);
    EXPECT_EQ(Ref<tclovek>(next).get(), next);
}

TEST_F(ObjectRefTest, AReferenceFollowsARenumberedRecord) {
    for (int32_t n = 1; n <= 3; ++n) NewNumberedRecord<tvehicle>(n);
    tvehicle* vehicle = static_cast<tvehicle*>(ObjectAt(2));
    tclovek* driver = NewNumberedRecord<tclovek>(0);
    vehicle->driver = driver;
    driver->container = vehicle;
    ObjectRef byRecord = vehicle;
    ASSERT_TRUE(MoveToNewNumber(*vehicle));
    EXPECT_EQ(vehicle->id, 5);
    EXPECT_EQ(byRecord.get(), vehicle);
    EXPECT_EQ(driver->container.get(), vehicle);
    // A new object in the old slot is not the one the reference names.
    tmapobject* newcomer = NewNumberedRecord<tvehicle>(2);
    EXPECT_NE(byRecord.get(), newcomer);
}

TEST_F(ObjectRefTest, ReferencesReachObjectsOutsideTheTable) {
    // Every crate made in play carries -1; a reference still tells them apart.
    tcrate* a = NewNumberedRecord<tcrate>(OffTableNumber);
    tcrate* b = NewNumberedRecord<tcrate>(OffTableNumber);
    tbuilding* detached = NewDetachedRecord<tbuilding>();
    Ref<tcrate> ra = a;
    Ref<tcrate> rb = b;
    Ref<tbuilding> rd = detached;
    EXPECT_EQ(ra.get(), a);
    EXPECT_EQ(rb.get(), b);
    EXPECT_FALSE(ra == rb);
    EXPECT_EQ(detached->id, 0);
    EXPECT_EQ(rd.get(), detached);

    ReleaseObjectRecord(a);
    EXPECT_FALSE(ra);
    EXPECT_EQ(rb.get(), b);
    ReleaseObjectRecord(detached);
    EXPECT_FALSE(rd);
}

TEST_F(ObjectRefTest, KindReferencesRefuseOtherKinds) {
    tmapobject* human = NewNumberedRecord<tclovek>(0);
    tmapobject* crate = NewNumberedRecord<tcrate>(0);
    ObjectRef someone = human;
    EXPECT_EQ(RefAs<tclovek>(someone).get(), human);
    EXPECT_FALSE(RefAs<tvehicle>(someone));
    // The kind is the record's own, whatever its kind field was overwritten with.
    crate->kind = ObjectKind::Human;
    EXPECT_EQ(As<tclovek>(crate), nullptr);
    EXPECT_EQ(As<tcrate>(crate), crate);
    EXPECT_EQ(As<tclovek>(static_cast<tmapobject*>(nullptr)), nullptr);
}

TEST_F(ObjectRefTest, ReferencesCompareByTheRecordTheyReach) {
    tclovek* h = NewNumberedRecord<tclovek>(0);
    Ref<tclovek> a = h;
    ObjectRef b = h;
    Ref<tclovek> none;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == h);
    EXPECT_TRUE(none == nullptr);
    ReleaseObjectRecord(h);
    // Both stale now: they reach none, as a reference never set does.
    EXPECT_TRUE(a == none);
    EXPECT_TRUE(a == nullptr);
}

// The renderer's resources held by records go back to the renderer when their record is freed.
std::vector<std::pair<RenderResource, void*>> released;
void RecordRelease(RenderResource kind, void* resource) {
    released.emplace_back(kind, resource);
}

TEST_F(ObjectRefTest, RendererResourcesAreReleasedWithTheirRecord) {
    released.clear();
    SetRenderReleaseHook(&RecordRelease);
    int pic = 0, portrait = 0, smoke = 0, moved = 0;
    tclovek* human = NewNumberedRecord<tclovek>(0);
    human->pic1.reset(&pic);
    human->portrait.reset(&portrait);
    tvehicle* vehicle = NewNumberedRecord<tvehicle>(OffTableNumber);
    vehicle->smoke.reset(&smoke);

    // A portrait handed over from a creation record moves; it is released once, by its new owner.
    thumancreate create;
    create.givenPortrait.reset(&moved);
    human->portrait = std::move(create.givenPortrait);
    EXPECT_EQ(released, (std::vector<std::pair<RenderResource, void*>>{{RenderResource::FacePortrait, &portrait}}));

    released.clear();
    ReleaseObjectRecord(human);
    ReleaseObjectRecord(vehicle);
    using R = RenderResource;
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<std::pair<R, void*>>{
                            {R::RegisteredPicture, &pic}, {R::FacePortrait, &moved}, {R::SmokeEmitter, &smoke}}));
}

// What other parts hold in a record (the order queue) is handed to them before the record goes.
std::vector<int32_t> tornDown;
void RecordTeardown(tmapobject& record) {
    tornDown.push_back(record.id);
}

TEST_F(ObjectRefTest, TheTeardownHookSeesTheRecordBeforeItGoes) {
    tornDown.clear();
    SetRecordTeardownHook(&RecordTeardown);
    NewNumberedRecord<tbuilding>(4);
    NewNumberedRecord<tcrate>(-3);
    ReleaseObjectRecord(ObjectAt(4));
    EXPECT_EQ(tornDown, (std::vector<int32_t>{4}));
    ClearObjectTable();
    EXPECT_EQ(tornDown, (std::vector<int32_t>{4, -3}));
}

}  // namespace
}  // namespace world
