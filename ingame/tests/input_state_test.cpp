// The input state's start of a game, the icon key codes and the cursor kinds' picture sets.
#include "ingame/input/input_state.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/assets/game_graphics.h"

namespace ingame {
namespace {

TEST(IconKeyCodes, EveryOrdinalComesBackAndNoVirtualKeyNamesAnIcon) {
    for (int32_t ordinal = 0; ordinal <= 238; ++ordinal) {
        EXPECT_EQ(IconOfKeyCode(IconKeyCode(ordinal)), ordinal) << "ordinal " << ordinal;
    }
    for (int32_t key = 0; key < 256; ++key) EXPECT_EQ(IconOfKeyCode(key), NoIconOrdinal) << "key " << key;
}

// Every field changed; the start of a game brings back what the start asks for and leaves the rest.
TEST(InputStateReset, TheStartOfAGameGivesTheStartValues) {
    GameInputRecord& input = GameInput;
    input = {};
    input.cursorKind = 53;
    input.cursorFrame = 4;
    input.cursorAnimated = true;
    input.flags = MouseShift | MouseLeft | MouseDoubleClick;
    input.dragging = true;
    input.leftReleased = input.leftPressed = input.rightReleased = input.rightPressed = true;
    input.inputMode = InputMode::Formation;
    input.pendingAction = 5;
    input.formation.members = {{12, 0, 0}, {13, 1, 0}};
    input.lastGroupKey = 3;
    input.lastGroupKeyTime = 9000;

    ResetInputState();

    EXPECT_EQ(input.cursorKind, 1);
    EXPECT_EQ(input.cursorFrame, 1);
    EXPECT_FALSE(input.cursorAnimated);
    EXPECT_EQ(input.flags, 0);
    EXPECT_FALSE(input.dragging);
    EXPECT_FALSE(input.leftReleased || input.leftPressed || input.rightReleased || input.rightPressed);
    EXPECT_EQ(input.inputMode, InputMode::Normal);
    // The group key's time stays: only the program's start clears it.
    EXPECT_EQ(input.lastGroupKeyTime, 9000u);
    input = {};
}

// Every kind with a picture set finds the engine's cursor slot of that name, each kind its own slot; the numbers
// between them name none.
TEST(CursorKinds, EachPictureSetIsOneOfTheEnginesCursors) {
    const std::vector<std::string>& names = engine::CursorNames();
    std::set<int32_t> slots;
    int32_t kinds = 0;
    for (int32_t kind = 0; kind <= MaxCursorKind + 1; ++kind) {
        const std::string_view set = CursorPictureSet(kind);
        const int32_t slot = CursorSlotOfKind(kind);
        if (set.empty()) {
            EXPECT_EQ(slot, 0) << "kind " << kind;
            continue;
        }
        ++kinds;
        ASSERT_GE(slot, 1) << "kind " << kind << " " << set;
        ASSERT_LE(slot, static_cast<int32_t>(names.size()));
        EXPECT_EQ(names[static_cast<size_t>(slot - 1)], set) << "kind " << kind;
        EXPECT_TRUE(slots.insert(slot).second) << "kind " << kind << " shares slot " << slot;
    }
    EXPECT_EQ(CursorPictureSet(1), "default");
    EXPECT_EQ(CursorPictureSet(13), "");
    EXPECT_EQ(CursorPictureSet(84), "UnpassableTerrain-Default");
    EXPECT_GT(kinds, 0);
}

}  // namespace
}  // namespace ingame
