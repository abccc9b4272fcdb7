// The simulation's hooks: every member reaches the hooks installed, and SetSimHooks(nullptr) or the end of the guard
// brings back the neutral default, which does nothing and answers none or 0.
#include "simulation/sim_hooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scoped_hook.h"

namespace sim {
namespace {

// Records the name of each member called; its answers are never the neutral ones.
class RecordingSimHooks final : public SimHooks {
public:
    // Names are appended in call order and the fake never empties the list itself, so a test
    // clears it before the call it wants to look at.
    std::vector<std::string> calls;

    void PlayDetectionSound(int32_t) override { calls.push_back("PlayDetectionSound"); }
    void PlayCreatureSound(world::tmapobject&, int32_t) override { calls.push_back("PlayCreatureSound"); }
    void PlaySpecialSound(world::tmapobject&, int32_t) override { calls.push_back("PlaySpecialSound"); }
    void PlayVehicleEngineSound(world::tvehicle&) override { calls.push_back("PlayVehicleEngineSound"); }
    void StopVehicleEngineSound(world::tvehicle&) override { calls.push_back("StopVehicleEngineSound"); }
    void PlayHumanWeaponSound(world::tclovek&) override { calls.push_back("PlayHumanWeaponSound"); }
    void PlayVehicleWeaponSound(world::tvehicle&) override { calls.push_back("PlayVehicleWeaponSound"); }
    void PlayBuildingWeaponSound(world::tbuilding&) override { calls.push_back("PlayBuildingWeaponSound"); }
    void StopWeaponSound(world::tmapobject&) override { calls.push_back("StopWeaponSound"); }
    void RestartBuildingSound(world::tbuilding&) override { calls.push_back("RestartBuildingSound"); }
    void SetSmokeLevel(world::tmapobject&, int32_t) override { calls.push_back("SetSmokeLevel"); }
    void SmokeTick(world::tmapobject&) override { calls.push_back("SmokeTick"); }
    void AddMaterializationEffect(int32_t, int32_t, int32_t) override { calls.push_back("AddMaterializationEffect"); }
    void AddWarpEffect(int32_t, int32_t, int32_t) override { calls.push_back("AddWarpEffect"); }
    void AddExplosion(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        calls.push_back("AddExplosion");
    }
    void LaunchShot(world::tmapobject&, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        calls.push_back("LaunchShot");
    }
    void UpdateFactoryChoices() override { calls.push_back("UpdateFactoryChoices"); }
    void RequestPanelRefresh(Panel) override { calls.push_back("RequestPanelRefresh"); }
    void NoteUnitHit(world::tmapobject&, world::tmapobject&) override { calls.push_back("NoteUnitHit"); }
    // Answers 2 where the default answers 0. The value lets a test tell which of the two objects
    // replied, without looking at the recorded names.
    uint8_t McTaskKind(int32_t) override {
        calls.push_back("McTaskKind");
        return 2;
    }
    void McNoteBlockedUnit(int32_t, world::tmapobject&) override { calls.push_back("McNoteBlockedUnit"); }
    void McOnOrderDropped(world::tmapobject&) override { calls.push_back("McOnOrderDropped"); }
    void McOnVehicleConstructed(world::tvehicle&) override { calls.push_back("McOnVehicleConstructed"); }
    void McOnVehicleRepaired(world::tclovek&, world::tvehicle&) override { calls.push_back("McOnVehicleRepaired"); }
    // The answer is a filled optional holding true. The default's is an empty optional, so the two
    // stay distinct even though a bool alone could not express "no answer".
    std::optional<bool> McAttackState(int32_t) override {
        calls.push_back("McAttackState");
        return true;
    }
    void NetSendCommand(std::string_view) override { calls.push_back("NetSendCommand"); }
    std::optional<TickCommand> NetTakeTickCommand() override {
        calls.push_back("NetTakeTickCommand");
        // The second value, 1, is the one the first test reads back as the command's player. The
        // text only has to make a complete command, as no test here compares it.
        return TickCommand{"000000>M0001:0005 to:0010,0011 ", 1};
    }
};

class SimHooksTest : public ::testing::Test {
protected:
    // Each member called once through CurrentSimHooks(), under its name.
    struct Member {
        // Must be spelled exactly as the string the fake pushes for this member, because the first
        // test compares the two.
        const char* name;
        // Looks up CurrentSimHooks() when it runs, not when the list is built. The same rows
        // therefore exercise the fake while it is installed and the default afterwards. The void
        // signature drops the answers, so members that return something are checked separately.
        std::function<void()> call;
    };
    // Builds the rows afresh on each call. Most lambdas capture this to pass the fixture's own
    // objects, so the rows must not outlive the fixture. A member added to SimHooks needs both an
    // override in the fake and a row here to be covered by the tests.
    std::vector<Member> Members() {
        return {
            {"PlayDetectionSound", [] { CurrentSimHooks().PlayDetectionSound(0); }},
            {"PlayCreatureSound", [this] { CurrentSimHooks().PlayCreatureSound(human, 1); }},
            {"PlaySpecialSound", [this] { CurrentSimHooks().PlaySpecialSound(human, 3); }},
            {"PlayVehicleEngineSound", [this] { CurrentSimHooks().PlayVehicleEngineSound(vehicle); }},
            {"StopVehicleEngineSound", [this] { CurrentSimHooks().StopVehicleEngineSound(vehicle); }},
            {"PlayHumanWeaponSound", [this] { CurrentSimHooks().PlayHumanWeaponSound(human); }},
            {"PlayVehicleWeaponSound", [this] { CurrentSimHooks().PlayVehicleWeaponSound(vehicle); }},
            {"PlayBuildingWeaponSound", [this] { CurrentSimHooks().PlayBuildingWeaponSound(building); }},
            {"StopWeaponSound", [this] { CurrentSimHooks().StopWeaponSound(vehicle); }},
            {"RestartBuildingSound", [this] { CurrentSimHooks().RestartBuildingSound(building); }},
            {"SetSmokeLevel", [this] { CurrentSimHooks().SetSmokeLevel(vehicle, 2); }},
            {"SmokeTick", [this] { CurrentSimHooks().SmokeTick(vehicle); }},
            {"AddMaterializationEffect", [] { CurrentSimHooks().AddMaterializationEffect(4, 5, 6); }},
            {"AddWarpEffect", [] { CurrentSimHooks().AddWarpEffect(4, 5, 1); }},
            {"AddExplosion", [] { CurrentSimHooks().AddExplosion(4, 5, 6, 5, 1, 0, 0); }},
            {"LaunchShot", [this] { CurrentSimHooks().LaunchShot(vehicle, 8, 4, 5, 6, -1); }},
            {"UpdateFactoryChoices", [] { CurrentSimHooks().UpdateFactoryChoices(); }},
            {"RequestPanelRefresh", [] { CurrentSimHooks().RequestPanelRefresh(Panel::Research); }},
            {"NoteUnitHit", [this] { CurrentSimHooks().NoteUnitHit(human, vehicle); }},
            {"McTaskKind", [] { CurrentSimHooks().McTaskKind(0x105); }},
            {"McNoteBlockedUnit", [this] { CurrentSimHooks().McNoteBlockedUnit(0x105, human); }},
            {"McOnOrderDropped", [this] { CurrentSimHooks().McOnOrderDropped(human); }},
            {"McOnVehicleConstructed", [this] { CurrentSimHooks().McOnVehicleConstructed(vehicle); }},
            {"McOnVehicleRepaired", [this] { CurrentSimHooks().McOnVehicleRepaired(human, vehicle); }},
            {"McAttackState", [] { CurrentSimHooks().McAttackState(0x105); }},
            {"NetSendCommand", [] { CurrentSimHooks().NetSendCommand("000012>S0001:0005 "); }},
            {"NetTakeTickCommand", [] { CurrentSimHooks().NetTakeTickCommand(); }},
        };
    }

    // Every member of the default does nothing: none of them reaches the fake.
    void ExpectTheDefault() {
        // The first test arrives here with names left from its last checks of the answers. Without
        // the clear, the emptiness check below would fail even if the default were back.
        fake.calls.clear();
        for (const Member& m : Members()) m.call();
        // The streamed front() is evaluated only when the expectation fails, which means the list
        // has at least one name. On success the list is empty and front() would be undefined.
        EXPECT_TRUE(fake.calls.empty()) << fake.calls.front();
        // The loop above throws the answers away, so the three members that return something are
        // called again to compare their neutral values: 0 for the kind and an empty optional for
        // the other two.
        EXPECT_EQ(CurrentSimHooks().McTaskKind(0x105), 0);
        EXPECT_EQ(CurrentSimHooks().NetTakeTickCommand(), std::nullopt);
        EXPECT_EQ(CurrentSimHooks().McAttackState(0x105), std::nullopt);
    }

    // As a fixture member the fake outlives the test body, and so also a guard declared in it.
    // Each test gets its own fixture and starts with an empty list.
    RecordingSimHooks fake;
    // The three objects are default-constructed and only serve as arguments for the reference
    // parameters. The fake ignores them, so they need no place on a map.
    world::tclovek human;
    world::tvehicle vehicle;
    world::tbuilding building;
};

TEST_F(SimHooksTest, EveryMemberReachesTheInstalledHooksUntilTheGuardEnds) {
    {
        // Takes the getter, the setter and the object to install. The inner block sets its
        // lifetime: the fake is current from here to the closing brace.
        platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &fake);
        for (const Member& m : Members()) {
            // Clearing before every row makes the comparison exact. A member that reached the
            // wrong override, reached two of them or reached none would leave a list other than
            // the single expected name.
            fake.calls.clear();
            m.call();
            EXPECT_EQ(fake.calls, std::vector<std::string>{m.name});
        }
        EXPECT_EQ(CurrentSimHooks().McTaskKind(0x105), 2);
        EXPECT_EQ(CurrentSimHooks().McAttackState(0x105), std::optional<bool>(true));
        const std::optional<TickCommand> command = CurrentSimHooks().NetTakeTickCommand();
        // Stops the test when the optional is empty, since the next line dereferences it.
        ASSERT_TRUE(command);
        EXPECT_EQ(command->player, 1);
    }
    // Stands outside the block on purpose: the guard's destructor has to run before the default
    // can be expected.
    ExpectTheDefault();
}

TEST_F(SimHooksTest, SettingNoHooksBringsBackTheDefault) {
    // Installs the fake without a guard, so this test covers the setter alone. The later call with
    // nullptr is what uninstalls it before the fixture, and the fake with it, is destroyed.
    SetSimHooks(&fake);
    // Compares addresses, which shows that the accessor hands out the installed object itself.
    ASSERT_EQ(&CurrentSimHooks(), &fake);
    SetSimHooks(nullptr);
    ExpectTheDefault();
}

}  // namespace
}  // namespace sim
