/*
 * Keeps the one input record, resets its per-game part, and turns cursor kind numbers into picture
 * set names and engine cursor slots. The kind lookups share two tables, built together on the
 * first valid query and constant afterwards. The placement state is not stored here: its accessors
 * read and write the engine's preview directly.
 */
#include "ingame/input/input_state.h"

#include <array>

#include "engine/assets/game_graphics.h"
#include "engine/drawing_state.h"
#include "shell/icon_tables.h"

namespace ingame {

static_assert(NoIconOrdinal == shell::CommandIconCount, "every icon ordinal lies below the answer for none");
// The round trip holds only while an ordinal fits the low byte: 238 becomes 0xBBEE, whose low byte
// 0xEE is 238 again.
static_assert(IconOfKeyCode(IconKeyCode(shell::CommandIconCount - 1)) == shell::CommandIconCount - 1);

GameInputRecord GameInput;

PlacementState CurrentPlacementState() {
    // The cast checks nothing, so a number outside 0..2 in the preview comes back as an unnamed
    // enumerator.
    return static_cast<PlacementState>(engine::PlacementPreview.state);
}

void SetPlacementState(PlacementState state) {
    engine::PlacementPreview.state = static_cast<int32_t>(state);
}

void ResetInputState() {
    GameInputRecord& input = GameInput;
    input.cursorKind = 1;
    input.cursorFrame = 1;
    input.cursorAnimated = false;
    input.flags = 0;
    input.dragging = false;
    input.leftReleased = input.leftPressed = input.rightReleased = input.rightPressed = false;
    input.inputMode = InputMode::Normal;
}

namespace {

struct CursorKindRow {
    int32_t kind;
    std::string_view pictureSet;
};

// The kinds in number order; numbers missing here name no picture set.
constexpr CursorKindRow CursorKindRows[] = {
    {1, "default"},
    {2, "attack"},
    {3, "move"},
    {4, "heal"},
    {5, "RepairVehicle"},
    {6, "StandBy"},
    {7, "build"},
    {8, "LayMine"},
    {9, "RepairBuilding"},
    {10, "tame"},
    {11, "refuel"},
    {12, "Enter"},
    {14, "infect"},
    {15, "TameAnimal"},
    {16, "Patrol"},
    {17, "PushVehicle"},
    {18, "Collect"},
    {19, "Move-UnpassableTerrain"},
    {20, "SelectTarget"},
    {21, "PlaceTeleportExit"},
    {22, "EnterTeleport"},
    {23, "FollowUnit"},
    {24, "ZkazAldurit"},
    {25, "PlaceHCamera"},
    {26, "Select"},
    {27, "SelectBuilding"},
    {28, "SelectVehicle"},
    {29, "SelectHuman"},
    {30, "SelectMaterial"},
    {52, "attack-default"},
    {53, "Move-default"},
    {54, "heal-default"},
    {55, "RepairVehicle-default"},
    {57, "build-default"},
    {59, "RepairBuilding-default"},
    {60, "Tame-default"},
    {61, "refuel-default"},
    {62, "Enter-default"},
    {65, "TameAnimal-default"},
    {66, "Patrol-default"},
    {67, "PushVehicle-default"},
    {68, "Collect-default"},
    {72, "EnterTeleport-default"},
    {73, "FollowUnit-default"},
    {74, "Default-CenterOnUnit"},
    {82, "Unload-Default"},
    {83, "Transport-Default"},
    {84, "UnpassableTerrain-Default"},
};

// Kind -> picture set, and kind -> engine slot (found once by name).
struct CursorKindTables {
    // Indexed by the kind itself, hence the extra element; entry 0 and the gaps such as 13 stay
    // empty. The views point at string literals, so they never dangle.
    std::array<std::string_view, MaxCursorKind + 1> pictureSet{};
    std::array<int32_t, MaxCursorKind + 1> slot{};
};

// The engine's names are read only during the first call; a name added later keeps slot 0 here.
const CursorKindTables& KindTables() {
    static const CursorKindTables tables = [] {
        CursorKindTables made;
        const std::vector<std::string>& names = engine::CursorNames();
        for (const CursorKindRow& row : CursorKindRows) {
            made.pictureSet[static_cast<size_t>(row.kind)] = row.pictureSet;
            for (size_t i = 0; i < names.size(); ++i) {
                // Slots count from 1 so that 0 can mean none: a match at index 0 gives slot 1. The
                // comparison is case-sensitive, and with duplicate names the last one wins.
                if (names[i] == row.pictureSet) made.slot[static_cast<size_t>(row.kind)] = static_cast<int32_t>(i) + 1;
            }
        }
        return made;
    }();
    return tables;
}

// Must come before any table access, since a negative kind cast to size_t would index far outside
// the arrays.
bool IsCursorKind(int32_t kind) {
    return kind >= 1 && kind <= MaxCursorKind;
}

}  // namespace

std::string_view CursorPictureSet(int32_t kind) {
    return IsCursorKind(kind) ? KindTables().pictureSet[static_cast<size_t>(kind)] : std::string_view{};
}

int32_t CursorSlotOfKind(int32_t kind) {
    return IsCursorKind(kind) ? KindTables().slot[static_cast<size_t>(kind)] : 0;
}

bool CursorKindAnimates(int32_t kind) {
    // Kind 19 has a picture set yet is left out, as are the kinds from 52 up.
    return (kind >= 2 && kind <= 12) || (kind >= 14 && kind <= 18) || (kind >= 20 && kind <= 30);
}

}  // namespace ingame
