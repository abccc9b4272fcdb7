#include "engine/drawing_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scoped_hook.h"

namespace engine {
namespace {

// The animated ground slots own their sets: each set goes back through the release hook exactly once, whether the
// slot is reset, given another set, moved over or cleared with the drawing state.
TEST(AnimatedGroundSlots, ReleaseEachSetOnceThroughTheHook) {
    int sets[4] = {};
    std::vector<void*> released;
    {
        platform::ScopedHook guard(SetAnimatedGroundReleaseHook, [&](void* set) { released.push_back(set); });
        ResetDrawingState();

        AnimatedGroundSlots[0].reset(&sets[0]);
        AnimatedGroundSlots[0].reset(&sets[1]);  // the first set goes
        EXPECT_EQ(released, (std::vector<void*>{&sets[0]}));

        AnimatedGroundSlots[8] = AnimatedGroundHandle(&sets[2]);
        AnimatedGroundSlots[8] = std::move(AnimatedGroundSlots[0]);  // slot 8's set goes, slot 0 is left empty
        EXPECT_EQ(released, (std::vector<void*>{&sets[0], &sets[2]}));
        EXPECT_FALSE(AnimatedGroundSlots[0]);
        EXPECT_EQ(AnimatedGroundSlots[8].get(), &sets[1]);

        AnimatedGroundSlots[4].reset(&sets[3]);
        ResetDrawingState();
        EXPECT_EQ(released, (std::vector<void*>{&sets[0], &sets[2], &sets[3], &sets[1]}));  // in slot order
        for (const AnimatedGroundHandle& slot : AnimatedGroundSlots) EXPECT_FALSE(slot);
    }
    // The guard put the empty hook back: a set released now reaches nobody.
    AnimatedGroundSlots[1].reset(&sets[0]);
    ResetDrawingState();
    EXPECT_EQ(released.size(), 4u);
}

}  // namespace
}  // namespace engine
