/*
 * Lets scripts change how sides regard each other and where the player looks. The attitude and
 * allied-victory handlers check side numbers before indexing the world tables, and the setters
 * answer whether those numbers were valid. The camera handlers come in two kinds: the gliding ones
 * leave a hex in CameraTarget, while the immediate ones move ViewOrigin through CentreViewNow.
 * Both handlers that take units get their hex from FindUnitsCentre.
 */
#include "script/builtins_sides.h"

#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"

namespace zorl {
namespace {

// ---- Attitudes

void BuiltinSetAttitude(tvar& result, BuiltinArgs& args) {
    const int32_t a = args.Int(0), b = args.Int(1);
    const bool sides = world::IsSideNumber(a) && world::IsSideNumber(b);
    if (sides) {
        // The attitude is kept in one byte, so only the low eight bits of the argument survive:
        // 257 is stored as 1.
        const auto attitude = static_cast<uint8_t>(args.Int(2));
        world::SideAttitudes[a][b] = attitude;
        // The table is directional: unless the fourth argument is true, only the entry of a
        // towards b changes and the opposite one keeps its value.
        if (args.Bool(3)) world::SideAttitudes[b][a] = attitude;
    }
    set_var_bool(result, sides);
}

void BuiltinGetAttitude(tvar& result, BuiltinArgs& args) {
    const int32_t a = args.Int(0), b = args.Int(1);
    // An invalid side number reads as 0, which a script can't tell from a stored 0.
    set_var_int(result, world::IsSideNumber(a) && world::IsSideNumber(b) ? world::SideAttitudes[a][b] : 0);
}

void BuiltinSetAlliedVictory(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(0);
    if (world::IsSideNumber(side)) world::AlliedVictory[side] = args.Bool(1) ? 1 : 0;
    set_var_bool(result, world::IsSideNumber(side));
}

void BuiltinGetAlliedVictory(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(0);
    set_var_bool(result, world::IsSideNumber(side) && world::AlliedVictory[side] != 0);
}

// ---- The camera

void BuiltinCenterOnXY(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    const bool onMap = HexOnMap(x, y);
    if (onMap) {
        world::CameraTarget = {x, y};
        world::CameraGlide = 0;
    }
    set_var_bool(result, onMap);
}

bool TargetUnitsCentre(const BuiltinArgs& args) {
    world::CameraHex centre;
    if (!FindUnitsCentre(args.List(0), centre)) return false;
    world::CameraTarget = centre;
    return true;
}

void BuiltinCenterOnUnits(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, TargetUnitsCentre(args));
}

void BuiltinCenterNowOnXY(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    const bool onMap = HexOnMap(x, y);
    if (onMap) CentreViewNow(x, y);
    set_var_bool(result, onMap);
}

void BuiltinCenterNowOnUnits(tvar& result, BuiltinArgs& args) {
    const bool found = TargetUnitsCentre(args);
    if (found) {
        CentreViewNow(world::CameraTarget.x, world::CameraTarget.y);
        // TargetUnitsCentre has put the hex in CameraTarget on the way; it is reset once the view
        // has jumped, or the target would stay set.
        world::CameraTarget = {};
    }
    set_var_bool(result, found);
}

struct SideRow {
    int32_t id;
    BuiltinHandler handler;
};

constexpr SideRow SideBuiltins[] = {
    {80, BuiltinSetAttitude}, {81, BuiltinGetAttitude},   {82, BuiltinSetAlliedVictory}, {83, BuiltinGetAlliedVictory},
    {84, BuiltinCenterOnXY},  {85, BuiltinCenterOnUnits}, {86, BuiltinCenterNowOnXY},    {87, BuiltinCenterNowOnUnits},
};

}  // namespace

bool FindUnitsCentre(const ListNode* units, world::CameraHex& centre) {
    // The sums are 64-bit so that adding up many coordinates can't overflow before the division.
    int64_t columns = 0, rows = 0, count = 0;
    for (const ListNode* node = units; node != nullptr; node = node->next) {
        const world::tmapobject* unit = ObjectOfNumber(var_to_int(node->value));
        if (unit == nullptr || !unit->placed) continue;
        const world::tclovek* human = world::As<world::tclovek>(unit);
        if (human != nullptr && human->container) continue;
        columns += unit->x;
        rows += unit->y;
        ++count;
    }
    if (count == 0) return false;
    // Units at (10, 4) and (13, 5) give 23 / 2 and 9 / 2, so the centre is (11, 4).
    const auto x = static_cast<int32_t>(columns / count), y = static_cast<int32_t>(rows / count);
    if (!HexOnMap(x, y)) return false;
    centre = {x, y};
    return true;
}

void CentreViewNow(int32_t x, int32_t y) {
    const world::ScreenPos screen = world::HexToScreen(x, y);
    world::ViewOrigin.x = screen.x - world::ViewOrigin.width1 / 2;
    world::ViewOrigin.y = screen.y - world::ViewOrigin.height1 / 2;
    // Near a map edge the clamp wins over centring, so the hex may end up away from the middle of
    // the view.
    world::ClampViewToMap();
}

void InstallSideBuiltins() {
    for (const SideRow& row : SideBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
