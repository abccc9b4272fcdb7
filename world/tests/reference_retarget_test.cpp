// Retargeting the references of placed objects: orders dropped up to a kept letter or moved to a replacement but for
// the letters that keep their old target, tamers and posts, the medic, and the turrets of a Behemoth; and a human
// leaving a building and the orders a building forgets when it is empty.
#include "world/reference_retarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "world/containers.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

class ReferenceRetargetTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        RecordHooks();
    }

    // Placed matters: RetargetReferences leaves the references of an unplaced object alone, as the
    // test of targets and the medic shows.
    static tclovek* PlacedHuman(int32_t humanClass = HumanClass::Soldier) {
        tclovek* h = Human(humanClass, 1, 5, 5);
        h->placed = true;
        return h;
    }
    // Adds one order per letter, in the order of the string. The target may be null.
    static void Orders(tmapobject& o, const std::string& letters, tmapobject* target) {
        for (char letter : letters) {
            OrderNode* node = AddOrder(o, true);
            node->letter = static_cast<uint8_t>(letter);
            node->target = target;
        }
    }
    // The object's orders as letter and target number ("a2 E3").
    static std::string OrderText(const tmapobject& o) {
        std::string text;
        for (const OrderNode* node = o.orders; node != nullptr; node = node->next) {
            if (!text.empty()) text += ' ';
            text += static_cast<char>(node->letter);
            // An order without a target prints a dash, as in "M-"; an empty queue gives an empty
            // string.
            text += node->target ? std::to_string(node->target->id) : "-";
        }
        return text;
    }
};

// Orders aimed at the lost object are dropped from the front, those aimed elsewhere are passed
// over, and the first kept letter ends the walk. With E kept, AbEbA loses its first A, passes b
// and stops at E, so the last order still aims at object 2.
TEST_F(ReferenceRetargetTest, WithoutReplacementOrdersGoUpToTheFirstKeptOne) {
    struct Case {
        const char* orders;  // letters; upper-case targets a, lower-case another object
        std::string keep;
        const char* left;
    };
    // a is number 2, the other object number 3; "A" stands for an order aimed at a.
    const Case cases[] = {
        {"A", "", ""},  {"AAA", "", ""}, {"AEA", "E", "E2 a2"}, {"bAbA", "", "b3 b3"}, {"AbEbA", "E", "b3 E2 b3 a2"},
        {"EA", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orders);
        tclovek* p = PlacedHuman();
        tvehicle* a = Vehicle(VehicleControl::Manual);
        tvehicle* other = Vehicle(VehicleControl::Manual);
        // A becomes letter a aimed at object a; E keeps its capital and aims there too; b aims at
        // the other vehicle.
        for (const char* k = c.orders; *k != 0; ++k) {
            const bool atA = *k == 'A' || *k == 'E';
            Orders(*p, std::string(1, *k == 'A' ? 'a' : *k), atA ? static_cast<tmapobject*>(a) : other);
        }
        RetargetReferences(a, nullptr, c.keep);
        EXPECT_EQ(OrderText(*p), c.left);
        ClearOrders(p);
        ReleaseObjectRecord(p);
        ReleaseObjectRecord(a);
        ReleaseObjectRecord(other);
        // Releasing a record does not lower ObjectCount, so 3 means that this round made just its
        // three objects. Numbering then restarts, because the expected strings need a to be number
        // 2 in every round.
        ASSERT_EQ(ObjectCount(), 3);
        RestartObjectNumbering();
    }
}

// No order is removed here; each keeps its place and at most changes its target. Case counts: E
// stays with object 2 while e moves to 3.
TEST_F(ReferenceRetargetTest, WithReplacementOnlyTheKeepingLettersStayWithTheOldTarget) {
    tclovek* p = PlacedHuman();
    tvehicle* a = Vehicle(VehicleControl::Manual);
    tvehicle* b = Vehicle(VehicleControl::Manual);
    Orders(*p, "EOUXlrMaeth", a);
    RetargetReferences(a, b);
    EXPECT_EQ(OrderText(*p), "E2 O2 U2 X2 l2 r2 M3 a3 e3 t3 h3");
}

TEST_F(ReferenceRetargetTest, TargetsAndTheMedicFollowOnlyOnPlacedObjects) {
    // Without a replacement the pointer is null, so the same comparisons check both that
    // references move and that they are cleared.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "moved" : "dropped");
        tvehicle* a = Vehicle(VehicleControl::Manual);
        tmapobject* replacement = replaced ? Vehicle(VehicleControl::Manual) : nullptr;
        tclovek* p = PlacedHuman();
        tclovek* unplaced = Human(HumanClass::Soldier);
        for (tclovek* h : {p, unplaced}) {
            h->actionTarget = a;
            h->fireTarget = a;
            h->transport = a;
            h->tendedBy = a;
        }
        RetargetReferences(a, replacement);
        EXPECT_EQ(p->actionTarget.get(), replacement);
        EXPECT_EQ(p->fireTarget.get(), replacement);
        EXPECT_EQ(p->transport.get(), replacement);
        // Cleared in both rounds: the one tending is not handed over to the replacement as the
        // other three references are.
        EXPECT_FALSE(p->tendedBy);
        EXPECT_EQ(unplaced->actionTarget.get(), a);
        // Once the target is freed, the reference nobody cleared reads as none.
        ReleaseObjectRecord(a);
        EXPECT_FALSE(unplaced->actionTarget);
        EXPECT_FALSE(unplaced->tendedBy);
        ReleaseObjectRecord(p);
        ReleaseObjectRecord(unplaced);
        ReleaseObjectRecord(replacement);
    }
}

// With a replacement a tiger goes to the new tamer but an apeman stays with the old one. Without
// one, a dead tamer is dropped, and a living mastodon passes the creature to its rider if the
// rider lives. A dead mastodon gives "none" even with a rider at 300 lives, so the tamer's own
// lives decide first. Recolouring goes with losing the tamer altogether.
TEST_F(ReferenceRetargetTest, TamersPassOnByTheKindOfCreatureAndTheTamersLives) {
    struct Case {
        const char* name;
        int32_t creatureClass;
        bool mastodonTamer;
        int32_t tamerLives;
        int32_t riderLives;
        bool replacement;
        const char* tamerAfter;  // "old", "new", "rider", "none"
        bool recoloured;
    };
    const Case cases[] = {
        {"tiger to the new tamer", HumanClass::Tiger, false, 1000, 0, true, "new", false},
        {"apeman keeps its tamer with a replacement", HumanClass::Apeman, false, 1000, 0, true, "old", false},
        {"mastodon with a living rider", HumanClass::Apeman, true, 500, 300, false, "rider", false},
        {"mastodon whose rider is dead", HumanClass::Apeman, true, 500, 0, false, "old", false},
        {"dead mastodon", HumanClass::Apeman, true, 0, 300, false, "none", true},
        {"dead human tamer", HumanClass::Tiger, false, 0, 0, false, "none", true},
        {"living human tamer", HumanClass::Tiger, false, 10, 0, false, "old", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmapobject* tamer = nullptr;
        // Made in every round but seated only on a mastodon; in the others it must play no part.
        tclovek* rider = Human(HumanClass::DesertWarrior);
        if (c.mastodonTamer) {
            tvehicle* mastodon = Vehicle(VehicleControl::Rider);
            mastodon->chassis = MastodonChassis;
            mastodon->driver = rider;
            tamer = mastodon;
        } else {
            tamer = Human(HumanClass::Scientist);
        }
        tamer->lives = c.tamerLives;
        rider->lives = c.riderLives;
        tclovek* newTamer = Human(HumanClass::Scientist);
        tclovek* creature = PlacedHuman(c.creatureClass);
        creature->tamer = tamer;
        fixtures::RecordingWorldHooks& hooks = RecordHooks();
        // Cleared after the setup, so that only calls made by RetargetReferences are counted.
        hooks.ClearCalls();

        RetargetReferences(tamer, c.replacement ? newTamer : nullptr);

        // A question mark would mean that the tamer is an object the test did not foresee.
        const std::string after = creature->tamer == tamer      ? "old"
                                  : creature->tamer == newTamer ? "new"
                                  : creature->tamer == rider    ? "rider"
                                  : !creature->tamer            ? "none"
                                                                : "?";
        EXPECT_EQ(after, c.tamerAfter);
        // Checks how many drawing calls were made, not which one.
        const std::vector<std::string> calls = hooks.Calls(fixtures::HookGroup::Drawing);
        EXPECT_EQ(calls.size(), c.recoloured ? 1u : 0u);
        for (tmapobject* o : {static_cast<tmapobject*>(rider), tamer, static_cast<tmapobject*>(newTamer),
                              static_cast<tmapobject*>(creature)}) {
            ReleaseObjectRecord(o);
        }
    }
}

// A postX of -1 means that postY holds the number of a vehicle and not a hex row. With a
// replacement only that number changes; without one the post becomes the human's own hex, here 7,
// 9.
TEST_F(ReferenceRetargetTest, APostOnTheVehicleMovesOrFallsBackToTheOwnHex) {
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "moved" : "dropped");
        tvehicle* a = Vehicle(VehicleControl::Manual);
        tvehicle* b = Vehicle(VehicleControl::Manual);
        tclovek* p = PlacedHuman();
        p->x = 7;
        p->y = 9;
        p->postX = -1;
        p->postY = a->id;
        RetargetReferences(a, replaced ? b : nullptr);
        EXPECT_EQ(p->postX, replaced ? -1 : 7);
        EXPECT_EQ(p->postY, replaced ? b->id : 9);
        for (tmapobject* o : {static_cast<tmapobject*>(a), static_cast<tmapobject*>(b), static_cast<tmapobject*>(p)}) {
            ReleaseObjectRecord(o);
        }
    }
}

// The test marks only the Behemoth as placed; its turrets are reached through turretSlots. The
// second turret aims at something other than a and has to keep its target.
TEST_F(ReferenceRetargetTest, ABehemothsTurretsAimAtTheReplacement) {
    tvehicle* behemoth = Vehicle(VehicleControl::Computer);
    behemoth->vehicleType = VehicleType::Behemoth;
    behemoth->placed = true;
    tvehicle* a = Vehicle(VehicleControl::Manual);
    tvehicle* b = Vehicle(VehicleControl::Manual);
    tvehicle* aiming = Vehicle(VehicleControl::Computer);
    tvehicle* elsewhere = Vehicle(VehicleControl::Computer);
    aiming->fireTarget = a;
    elsewhere->fireTarget = behemoth;
    behemoth->turretSlots[1] = aiming;
    behemoth->turretSlots[2] = elsewhere;
    RetargetReferences(a, b);
    EXPECT_EQ(aiming->fireTarget, b);
    EXPECT_EQ(elsewhere->fireTarget, behemoth);
}

// A null old object must not match anything, and retargeting an object to itself must not count as
// losing it, which would drop the order and clear the target.
TEST_F(ReferenceRetargetTest, NothingForNoObjectOrTheSameObject) {
    tclovek* p = PlacedHuman();
    tvehicle* a = Vehicle(VehicleControl::Manual);
    p->actionTarget = a;
    Orders(*p, "a", a);
    RetargetReferences(nullptr, a);
    RetargetReferences(a, a);
    EXPECT_EQ(p->actionTarget, a);
    EXPECT_EQ(OrderText(*p), "a2");
}

// ---------------------------------------------------------------------------------------------------------------
// Leaving a building

TEST_F(ReferenceRetargetTest, LeavingABuildingClosesTheGapAndRefusesAStranger) {
    tbuilding* b = Building(BuildingKind::Barracks);
    tclovek* first = Human(HumanClass::Soldier);
    tclovek* second = Human(HumanClass::Soldier);
    tclovek* third = Human(HumanClass::Soldier);
    // Occupants fill the slots from 1, so the three stand in 1, 2 and 3. When the second leaves,
    // the third moves down to slot 2 and slot 3 is emptied, keeping 1 to occupantCount without
    // gaps.
    for (tclovek* h : {first, second, third}) PutInside(h, b);
    MainSelectedObject = b;
    InfoRefreshPending = false;

    LeaveContainer(*b, *second);
    EXPECT_EQ(b->occupantCount, 2);
    EXPECT_EQ(b->occupants[1], first);
    EXPECT_EQ(b->occupants[2], third);
    EXPECT_FALSE(b->occupants[3]);
    EXPECT_FALSE(second->container);
    EXPECT_TRUE(InfoFullRefreshPending);

    tclovek* stranger = Human(HumanClass::Soldier);
    // Caught by hand so that the message can be checked as well as the throw. The failure line is
    // reached only if LeaveContainer returns normally.
    try {
        LeaveContainer(*b, *stranger);
        ADD_FAILURE() << "a stranger left the building";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Leave building error!");
    }
    // The refusal comes before anything is changed.
    EXPECT_EQ(b->occupantCount, 2);

    // The mason has the building as container but is not in the occupant list. Leaving clears
    // b->mason and his container, and the count stays at 2.
    tclovek* mason = Human(HumanClass::Engineer);
    mason->container = b;
    b->mason = mason;
    LeaveContainer(*b, *mason);
    EXPECT_FALSE(b->mason);
    EXPECT_FALSE(mason->container);
    EXPECT_EQ(b->occupantCount, 2);
}

TEST_F(ReferenceRetargetTest, AnEmptyBuildingForgetsOnlyItsMoveAndEnterOrders) {
    tbuilding* b = Building(BuildingKind::Barracks);
    tclovek* h = Human(HumanClass::Soldier);
    PutInside(h, b);
    Orders(*b, "MpeMq", nullptr);
    // One soldier is still inside, so this call leaves the queue as it is.
    DropEnterOrders(*b);
    EXPECT_EQ(OrderText(*b), "M- p- e- M- q-");
    // The last occupant leaving empties the building.
    LeaveContainer(*b, *h);
    // LeaveContainer triggers the clean-up itself. Both M orders and the e order go wherever they
    // stand in the queue, and p and q keep their order.
    EXPECT_EQ(OrderText(*b), "p- q-");
}

}  // namespace
}  // namespace world
