/*
 * Keeps shared drawing tables, options and animated-ground slots, and releases replaced sets
 * through an installable hook.
 */
#include "engine/drawing_state.h"

namespace engine {

namespace {

// Never destroyed: the slots are globals too and may still release a set when the program ends.
AnimatedGroundReleaseHook& ReleaseHook() {
    static auto* hook = new AnimatedGroundReleaseHook;
    return *hook;
}

}  // namespace

AnimatedGroundReleaseHook SetAnimatedGroundReleaseHook(AnimatedGroundReleaseHook hook) {
    return std::exchange(ReleaseHook(), std::move(hook));
}

// The slot holds the new set before the hook gets the old one. An empty slot calls nothing, and
// without a hook the old set is only dropped.
void AnimatedGroundHandle::reset(void* set) {
    void* old = std::exchange(set_, set);
    if (old == nullptr) return;
    if (const AnimatedGroundReleaseHook& hook = ReleaseHook()) hook(old);
}

std::array<uint16_t, 65536> FogShadeTable{};
std::array<uint16_t, 65536> GreyShadeTable{};
const uint16_t* CurrentFogTable = FogShadeTable.data();
const uint16_t* CurrentGreyTable = GreyShadeTable.data();
std::array<uint8_t, 9> ExtraOptions = {1, 1, 1, 1, 1, 1, 1, 1, 1};
std::array<AnimatedGroundHandle, 9> AnimatedGroundSlots{};
TPlacementPreview PlacementPreview;
bool BlankGround = false;

// The current-table pointers return to the built-in tables, now zeroed. Clearing the slots runs
// the release hook, so it must still be installed here.
void ResetDrawingState() {
    FogShadeTable.fill(0);
    GreyShadeTable.fill(0);
    CurrentFogTable = FogShadeTable.data();
    CurrentGreyTable = GreyShadeTable.data();
    ExtraOptions.fill(1);
    for (AnimatedGroundHandle& slot : AnimatedGroundSlots) slot.reset();
    PlacementPreview = TPlacementPreview{};
    BlankGround = false;
}

}  // namespace engine
