// Every seam of the world takes a fake through its setter, and the guard puts the neutral default back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/scoped_hook.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_preparation.h"
#include "world/movement_data.h"
#include "world/object_table.h"
#include "world/record_teardown.h"
#include "world/rules_loader.h"

namespace world {
namespace {

using WorldSeamsTest = fixtures::WorldTest;

TEST_F(WorldSeamsTest, EveryHookTakesAFakeAndTheGuardRestoresTheDefault) {
    std::vector<std::string> calls;
    {
        const platform::ScopedHook side(SetSideMessageHook,
                                        [&](std::u16string_view, int32_t, bool) { calls.push_back("side"); });
        const platform::ScopedHook movement(SetRebuildMovementDataHook, [&] { calls.push_back("movement"); });
        const platform::ScopedHook release(SetRenderReleaseHook,
                                           [&](RenderResource, void*) { calls.push_back("release"); });
        const platform::ScopedHook teardown(SetRecordTeardownHook, [&](tmapobject&) { calls.push_back("teardown"); });
        PostSideMessage(0, u"hello", 0, false);
        CreateMapGrid(2, 2);
        PrepareMapTerrain();
        tclovek* human = NewNumberedRecord<tclovek>(0);
        int resource = 0;
        human->pic1.reset(&resource);
        ReleaseObjectRecord(human);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"side", "movement", "teardown", "release"}));
    EXPECT_FALSE(SetSideMessageHook(nullptr));
    // The movement-data rebuild of the world is the default the guard puts back.
    RebuildMovementDataHook movement = SetRebuildMovementDataHook(nullptr);
    using RebuildFunction = void (*)();
    ASSERT_NE(movement.target<RebuildFunction>(), nullptr);
    EXPECT_EQ(*movement.target<RebuildFunction>(), &RebuildMovementData);
    SetRebuildMovementDataHook(std::move(movement));
    EXPECT_FALSE(SetRenderReleaseHook(nullptr));
    // The world's own teardown (the order queue goes with its record) is the default the guard puts back.
    RecordTeardownHook restored = SetRecordTeardownHook(nullptr);
    using TeardownFunction = void (*)(tmapobject&);
    ASSERT_NE(restored.target<TeardownFunction>(), nullptr);
    EXPECT_EQ(*restored.target<TeardownFunction>(), &TearDownObjectRecord);
    SetRecordTeardownHook(std::move(restored));
}

}  // namespace
}  // namespace world
